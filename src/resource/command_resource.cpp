// The program-wide resource sets and the start and end of the command resource module.
#include "resource/command_resource.h"

#include <new>

#include "resource/commands.h"
#include "resource/description_resource.h"
#include "resource/dialog_resource.h"
#include "resource/ge_load_string.h"
#include "resource/icon_pool.h"
#include "resource/menus.h"
#include "resource/module_register.h"
#include "resource/resource_set.h"
#include "resource/shortcuts.h"
#include "resource/string_table.h"
#include "system/ge_message_box.h"

namespace {

// The question at the end whether changed menus are saved.
constexpr int32 IDS_SAVE_CHANGED_MENUS = 13843;

// The six sets live only here: CommandResourceCreateSets makes them, CommandResourceEnd deletes
// and nulls each one, so between the two they are non-null and outside them the accessors answer
// null.
CResource* g_menus = nullptr;
CommandSet* g_commands = nullptr;
CResource* g_dialogs = nullptr;
CResource* g_icons = nullptr;
CommandSet* g_removed = nullptr;
CResource* g_descriptions = nullptr;
bool g_started = false;

template <class T>
void DeleteSet(T*& set)
{
  delete set;
  set = nullptr;
}

Filename ResourceFile(const char* folder, const char* name)
{
  // Joins the resource path, the folder and the name; ("res", "hlv_commands.res") gives <resource
  // path>/res/hlv_commands.res.
  return Filename::Add(Filename::Add(GeGetResourcePath(), Filename(folder)), Filename(name));
}

// Hands the start and end functions to the start-up list at COMMAND_RESOURCE_PRIORITY.
ModuleRegister g_module(COMMAND_RESOURCE_PRIORITY, CommandResourceStart, CommandResourceEnd);

} // namespace

CResource* GetCResource(int32 kind)
{
  // Only four kinds are answered here; the removed-command set and the description set have their
  // own accessors, and 'rdst' gives null.
  if (kind == CRESOURCE_COMMANDS) return g_commands;
  if (kind == CRESOURCE_MENUS) return g_menus;
  if (kind == CRESOURCE_DIALOGS) return g_dialogs;
  if (kind == CRESOURCE_ICONS) return g_icons;
  return nullptr;
}

CommandSet* GetCommandSet() { return g_commands; }
CommandSet* GetRemovedCommandSet() { return g_removed; }
CResource* GetDescriptionSet() { return g_descriptions; }
bool CommandResourceIsStarted() { return g_started; }

// Each set is made only while its pointer is null, so a second call after a partial failure makes
// just the missing ones; a nothrow allocation that fails leaves null and the result false.
bool CommandResourceCreateSets()
{
  // The icon pool set answers 'rmnu' as its type, as it always has; GetCResource tells them apart.
  if (!g_menus) g_menus = new (std::nothrow) CResource(CRESOURCE_MENUS);
  if (!g_commands) g_commands = new (std::nothrow) CommandSet;
  if (!g_dialogs) g_dialogs = NewProgramDialogResourceSet();
  if (!g_icons) g_icons = new (std::nothrow) CResource(CRESOURCE_MENUS);
  if (!g_removed) g_removed = new (std::nothrow) CommandSet;
  if (!g_descriptions) g_descriptions = NewDescriptionSet();
  return g_menus && g_commands && g_dialogs && g_icons && g_removed && g_descriptions;
}

int32 CommandResourceStart()
{
  if (!CommandResourceCreateSets()) return 0;
  const Filename strings = Filename::Add(GeGetResourcePath(), Filename(GetStringsFolderName()));
  // Every read runs even when one before it failed, so that all faulty files are reported at once.
  bool result = ReadCommandResource(ResourceFile("res", "hlv_commands.res"), false, false);
  result = ReadCommandResource(ResourceFile("res", "hlv_commands_painter.res"), false, false) && result;
  result =
    ReadCommandResource(Filename::Add(strings, Filename("hlv_command_strings.str")), false, false) && result;
  result =
    ReadCommandResource(Filename::Add(strings, Filename("hlv_commands_painter.str")), false, false) && result;
  // Runs after the string files, so only commands that no COMMANDSTRINGS block titled are listed.
  ReportCommandsWithoutTitle();
  BindProgramDialogResourceSet(g_dialogs);
  // Menus are reverted only when all four command and string files read without error.
  if (result) {
    result = RevertAllMenus(g_menus, false, false);
  }
  // The icon file is read in any case and its result does not count toward the start's answer.
  ReadCommandResource(ResourceFile("icons", "hlv_icons.res"), false, false);
  if (result) g_started = true;
  return result ? 1 : 0;
}

void CommandResourceEnd()
{
  if (g_menus) {
    bool changed = false;
    // Stops at the first menu whose state is not unchanged; one such menu is enough to ask.
    for (int32 i = 0; i < g_menus->GetCount() && !changed; i++)
      changed = g_menus->GetByIndex(i)->GetState() != CRESOURCE_STATE_UNCHANGED;
    // The menus are saved only on a Yes answer; No or closing the box drops the changes.
    if (changed &&
        TextDialog(GeLoadString(IDS_SAVE_CHANGED_MENUS), DLG_YESNO + DLG_ICONQUESTION) == DLG_R_YES)
      SaveAllMenus(g_menus);
  }
  // Cleared before the sets go, so CommandResourceIsStarted answers false while they are deleted.
  g_started = false;
  ResetShortcutsLoaded();
  DeleteSet(g_menus);
  DeleteSet(g_commands);
  DeleteSet(g_removed);
  DeleteSet(g_dialogs);
  DeleteSet(g_icons);
  FreeShortcutBackup();
  DeleteSet(g_descriptions);
}
