// Menus: MENU blocks of the command resource format. Each menu is a CResourceObject of the menu set
// whose data is the menu tree: commands by name, separators and sub-menus. The program's menus lie in
// resource/res/menus; a menu the user changed is saved as prefs/hlv_<name>.res and read over the
// program's version at the next start (only names that begin with "M_" are read back).
//
// MENU name "{" { ";" | SEPARATOR ";" | SUBMENU (identifier or "text") "{" ... "}" | command ";" } "}"
#pragma once

#include "foundation/ge_filename.h"
#include "foundation/ge_types.h"

class CResource;
class CResourceObject;
class TextParser;

// Entry ids of a menu container; the same id repeats, the order of the entries is the menu's.
enum : int32
{
  MENU_SUBMENU = 1,      // BaseContainer: a sub-menu whose title is a symbol name
  MENU_SEPARATOR = 2,    // int32 1
  MENU_COMMAND = 3,      // String: the command's name
  MENU_TITLE = 4,        // String: the title of this sub-menu
  MENU_SUBMENU_TEXT = 5, // BaseContainer: a sub-menu with a literal title
};

// Sub-menus nest at most this deep; a deeper file is a syntax error rather than a stack overflow.
constexpr int32 MENU_MAX_DEPTH = 64;

// What the MENU block reader answers to ReadCommandResource.
enum : int32
{
  MENU_BLOCK_FAILED = 0, // syntax error, already reported
  MENU_BLOCK_DONE = 1,
  MENU_BLOCK_STOP_FILE = 2, // revert mode: the rest of the file is not read, the read succeeds
};

// Reads a MENU block into the menu set; the parser stands on the keyword MENU. With revert set an
// existing menu of that name is only marked for deletion.
int32 ReadMenuBlock(TextParser& parser, bool revert);

// Reads the program's menu files, then the user's (marking their menus for deletion instead when both
// revert and mark are set; revert also clears every state first). True when every read succeeded.
bool RevertAllMenus(CResource* set, bool revert, bool mark);
// Writes every changed menu to prefs/hlv_<name>.res and deletes the files of menus marked for
// deletion; a menu whose file could not be written or deleted keeps its state.
void SaveAllMenus(CResource* set);
// Writes one menu in the file form; false when the file reports an error.
bool WriteMenuFile(const CResourceObject& menu, const Filename& file);
