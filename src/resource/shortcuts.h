// Shortcuts: up to two keyboard or mouse shortcuts per command, kept in the command's data and written
// as SHORTCUTS blocks of the command resource format. The program's defaults are
// resource/res/hlv_shortcuts_win.res; the user's shortcuts are prefs/hlv_shortcuts.res, which replaces
// the defaults when it exists.
//
// SHORTCUTS "{" { ";" | command shortcut [ "," shortcut ] ";" } "}"; a shortcut is any number of
// qualifier "+" and then one key: a key name, a text of one character or a number of one character.
// The shortcut written last in an entry becomes the command's first one.
#pragma once

#include "foundation/ge_filename.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

class CResource;
class TextParser;

// Qualifier bits (high 16 bits of a packed shortcut). ALT3 and CMD share one bit.
enum : int32
{
  QUALIFIER_SHIFT = 1,
  QUALIFIER_CTRL = 2,
  QUALIFIER_ALT = 4,
  QUALIFIER_ALT2 = 8,
  QUALIFIER_CMD = 16,
};

// Key codes that the key names stand for (characters are their own codes).
enum : int32
{
  SHORTCUT_KEY_SPACE = 0x8026,
  SHORTCUT_KEY_F1 = 0x8013,
  SHORTCUT_KEY_LMB = 0xF000,
};

// The destination whose shortcut keys the views take (IsDestinationShortcutKey).
constexpr int32 SHORTCUT_DESTINATION_VIEW = 13562;

// The key name of a code ("F5", "LMB"), null for a code without one; and the code of a name, 0 when
// the name is none of them.
const char* ShortcutKeyName(int32 key);
int32 ShortcutKeyCode(const char* name);

// Reads a SHORTCUTS block; the parser stands on the keyword.
bool ReadShortcutsBlock(TextParser& parser);

// The start-up read: the user's file when it exists, else the defaults. Sets the loaded flag.
void LoadShortcuts();
// Writes the shortcuts of the set to file when a command is marked changed or force is set. The marks
// are removed once the file is written; a file that cannot be written leaves everything as it was.
void WriteShortcuts(CResource* set, const Filename& file, bool force);
// At shut-down, when the module started and the shortcuts were loaded: the user's file.
void SaveShortcuts();
// Keep the shortcuts in memory while plug-ins are loaded, and read them back by name afterwards (so
// commands that were removed and registered again keep theirs). 0 when there is no memory / no backup.
int32 BackupShortcuts();
int32 RestoreShortcuts();
void FreeShortcutBackup();
// Clears the loaded flag (the module end, so that a later start begins afresh).
void ResetShortcutsLoaded();

bool CommandHasShortcut(int32 id, int32 key, int32 qualifiers);
// index 0 or 1.
bool GetCommandShortcut(int32 id, int32 index, int32* key, int32* qualifiers);
// True when a command of the view destination has the key as one of its shortcuts.
bool IsDestinationShortcutKey(int32 key);
