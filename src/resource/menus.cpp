// The MENU block reader, the reading of all menu files and the writer of the user's menu files.
#include "resource/menus.h"

#include <new>
#include <string>

#include "foundation/ge_base_file.h"
#include "resource/command_resource.h"
#include "resource/command_tokens.h"
#include "resource/commands.h"
#include "resource/resource_set.h"
#include "resource/string_table.h"
#include "resource/symbol_table.h"
#include "resource/text_parser.h"
#include "system/ge_browse_files.h"
#include "system/ge_file_services.h"

namespace {

// Only the first ten characters are compared, so any name that starts with PLUGIN_CMD counts as a
// plug-in command and skips the symbol lookup below.
bool IsPluginCommandName(const String& name) { return name.Left(10) == String("PLUGIN_CMD"); }

// Reads "{" items "}" into container; count receives the commands and non-empty sub-menus.
bool ReadMenuItems(TextParser& parser, BaseContainer* container, const String& title, int32 depth,
                   int32* count)
{
  *count = 0;
  // The title is stored before the depth and brace checks. An empty title, as at the top level of
  // a menu, stores nothing.
  if (title.Content()) container->SetString(MENU_TITLE, title);
  // The top level is depth 0, so sub-menus down to depth 64 are read and one at depth 65 fails.
  if (depth > MENU_MAX_DEPTH) return CommandSyntaxError(parser);
  if (parser.Scan() != TOKEN_LBRACE) return CommandSyntaxError(parser);
  bool separator_pending = false;
  bool last_was_separator = true; // so that separators at the start are dropped
  // Writes at most one separator, and only just before a command or a non-empty sub-menu, so
  // separators at the end of a block are never stored.
  auto flush_separator = [&] {
    if (separator_pending) container->InsData(MENU_SEPARATOR, ContainerData(int32(1)));
    separator_pending = false;
    last_was_separator = false;
  };
  for (;;) {
    const int32 kind = parser.Scan();
    // Running out of input ends the block as read, even without a closing brace.
    if (parser.GetState() != TEXTPARSER_READING) return true;
    if (kind == TOKEN_SEMICOLON) continue;
    if (kind == TOKEN_RBRACE) return true;
    if (kind != TOKEN_IDENT) return CommandSyntaxError(parser);
    if (parser.IsIdent("SEPARATOR")) {
      if (parser.Scan() != TOKEN_SEMICOLON) return CommandSyntaxError(parser);
      // Runs of separators collapse: "a; SEPARATOR; SEPARATOR; b;" gives a, one separator, b.
      if (!last_was_separator) separator_pending = last_was_separator = true;
    } else if (parser.IsIdent("SUBMENU")) {
      const int32 title_kind = parser.Scan();
      int32 item_kind;
      if (title_kind == TOKEN_STRING)
        item_kind = MENU_SUBMENU_TEXT;
      else if (title_kind == TOKEN_IDENT)
        item_kind = MENU_SUBMENU;
      else
        return CommandSyntaxError(parser);
      BaseContainer submenu;
      int32 items = 0;
      // The title is the text of the token just scanned: a bare name for MENU_SUBMENU, the quoted
      // text for MENU_SUBMENU_TEXT. An error inside the sub-menu fails the whole block.
      if (!ReadMenuItems(parser, &submenu, CommandTokenString(parser), depth + 1, &items)) return false;
      // A sub-menu left without items, for example one whose commands were all unknown, is dropped
      // and not counted, and no pending separator is written for it.
      if (items > 0) {
        flush_separator();
        container->InsContainer(item_kind, submenu);
        (*count)++;
      }
    } else {
      const String name = CommandTokenString(parser);
      // Any other identifier must be a known symbol; an unknown one is reported with its line and
      // left out.
      if (!IsPluginCommandName(name) && ResourceFindSymbol(name) == 0) {
        CommandDebugMessage("MenuCommand not found %s, (%d)", name, parser.GetLine());
        continue; // its ";" is then skipped as an empty item
      }
      flush_separator();
      (*count)++;
      container->InsData(MENU_COMMAND, ContainerData(name));
      if (parser.Scan() != TOKEN_SEMICOLON) return CommandSyntaxError(parser);
    }
  }
}

// Writes the tree in the form ReadMenuItems reads, indented two spaces per depth, with the braces
// at depth and the entries at depth + 1.
bool WriteMenuContainer(BaseFile& file, const BaseContainer& container, int32 depth)
{
  const std::string indent(size_t(2 * depth), ' ');
  const std::string inner(size_t(2 * (depth + 1)), ' ');
  bool ok = CommandWriteText(file, indent + "{\n");
  ContainerBrowser browser(&container);
  int32 id;
  ContainerData* value;
  while (ok && browser.GetNext(&id, &value)) {
    switch (id) {
      case MENU_SUBMENU:
      case MENU_SUBMENU_TEXT: {
        const BaseContainer* submenu = value->GetContainer();
        // A sub-menu entry that holds no container writes nothing.
        if (!submenu) break;
        const String title = submenu->GetString(MENU_TITLE);
        // Mirrors the reader: an identifier title goes out bare, a literal title quoted.
        const std::string text =
          id == MENU_SUBMENU ? title.GetCStringCopy(GE_7BITHEX) : CommandQuoteText(title);
        ok = CommandWriteText(file, inner + "SUBMENU " + text + "\n") &&
             WriteMenuContainer(file, *submenu, depth + 1);
        break;
      }
      case MENU_SEPARATOR: ok = CommandWriteText(file, inner + "SEPARATOR;\n"); break;
      case MENU_COMMAND:
        ok = CommandWriteText(file, inner + value->GetString().GetCStringCopy(GE_7BITHEX) + ";\n");
        break;
      default: break; // the title and anything the menu editor added
    }
  }
  return ok && CommandWriteText(file, indent + "}\n");
}

// For a menu named M_File this gives prefs/hlv_M_File.res, a name RevertAllMenus reads back.
Filename UserMenuFile(const CResourceObject& menu)
{
  String name("hlv_");
  name.Append(menu.GetName());
  name.Append(String(".res"));
  return Filename::Add(GeGetPrefsPath(), Filename(name));
}

int32 MenuSyntaxError(TextParser& parser)
{
  CommandSyntaxError(parser);
  return MENU_BLOCK_FAILED;
}

} // namespace

int32 ReadMenuBlock(TextParser& parser, bool revert)
{
  CResource* menus = GetCResource(CRESOURCE_MENUS);
  if (parser.Scan() != TOKEN_IDENT || !menus) return MenuSyntaxError(parser);
  const String name = CommandTokenString(parser);
  const int32 id = ResourceFindSymbol(name);
  CResourceObject* menu = menus->FindById(id);
  // In revert mode no item is read: the menu found is marked for deletion and the rest of the file
  // is passed over.
  if (revert) {
    if (menu) menu->SetState(CRESOURCE_STATE_DELETE);
    return MENU_BLOCK_STOP_FILE;
  }
  if (menu) {
    // An existing menu is emptied, so a later file replaces its items instead of adding to them;
    // this is how a user file read after the program's takes over a menu.
    menu->GetData()->FlushAll();
  } else {
    menu = new (std::nothrow) CResourceObject;
    if (!menu) return MenuSyntaxError(parser);
    menu->SetName(name);
    menu->SetId(SymbolTable::FindValue(GeGetProgramSymbols(), name));
    // A menu the set did not take is deleted here.
    if (!menus->AddObject(menu)) {
      delete menu;
      return MenuSyntaxError(parser);
    }
  }
  int32 count = 0;
  // The item count is not needed at the top level; only the reader's failure fails the block.
  return ReadMenuItems(parser, menu->GetData(), String(), 0, &count) ? MENU_BLOCK_DONE : MENU_BLOCK_FAILED;
}

bool RevertAllMenus(CResource* set, bool revert, bool mark)
{
  bool result = true;
  BrowseFiles program;
  program.Init(Filename::Add(Filename::Add(GeGetResourcePath(), Filename("res")), Filename("menus")), false);
  while (program.GetNext()) {
    if (program.IsDir() || !program.GetName().CheckSuffix(String("res"))) continue;
    // The read comes before "&& result", so every file is read even after one has failed.
    result = ReadCommandResource(program.GetFullFilename(), false, false) && result;
  }
  // Between the two passes, revert sets every menu of the set back to unchanged.
  if (revert && set)
    for (int32 i = 0; i < set->GetCount(); i++) set->GetByIndex(i)->SetState(CRESOURCE_STATE_UNCHANGED);
  BrowseFiles user;
  user.Init(GeGetPrefsPath(), false);
  while (user.GetNext()) {
    const Filename name = user.GetName();
    if (user.IsDir() || !name.CheckSuffix(String("res"))) continue;
    // Only user files whose names start with hlv_m_, in either case, are read back, such as
    // hlv_M_File.res.
    if (name.GetFullString().Left(6).ToLower() != String("hlv_m_")) continue;
    result = ReadCommandResource(user.GetFullFilename(), revert && mark, false) && result;
  }
  return result;
}

void SaveAllMenus(CResource* set)
{
  if (!set) return;
  for (int32 i = 0; i < set->GetCount(); i++) {
    CResourceObject* menu = set->GetByIndex(i);
    const Filename file = UserMenuFile(*menu);
    if (menu->GetState() == CRESOURCE_STATE_DELETE) {
      // The state is cleared only when a file existed and was removed; a menu marked for deletion
      // that has no user file keeps its mark.
      if (GeFileExist(file) && GeFileKill(file)) menu->SetState(CRESOURCE_STATE_UNCHANGED);
    } else if (menu->GetState() == CRESOURCE_STATE_CHANGED) {
      if (WriteMenuFile(*menu, file)) menu->SetState(CRESOURCE_STATE_UNCHANGED);
    }
  }
}

bool WriteMenuFile(const CResourceObject& menu, const Filename& file)
{
  CommandMakeFolderFor(file);
  BaseFile out;
  if (!out.Open(file, GE_WRITE, FILE_IGNOREOPEN)) return false;
  // The header names the menu after MENU so that ReadMenuBlock finds it when the file is read
  // back.
  const bool written = CommandWriteText(out, "// HLV Menu Resource\n\nMENU " +
                                               menu.GetName().GetCStringCopy(GE_7BITHEX) + "\n") &&
                       WriteMenuContainer(out, *menu.GetData(), 0);
  // The file takes the old one's place only at a clean close.
  return out.Close() && written && out.GetError() == FILEERROR_NONE;
}
