// Commands and the command resource format. A command is a CResourceObject of the command set: its
// name is the command's symbol, its id the symbol's value, and its data holds the icon reference, the
// destination that executes it, its title, help text and shortcuts.
//
// Commands, their texts, menus, shortcuts and icon pools are all written in one text format, read by
// ReadCommandResource: a sequence of the blocks MENU name {...}, COMMANDS [group] {...}, SHORTCUTS
// {...}, COMMANDSTRINGS {...} and ICONPOOL name {...} in any order and number. Keywords are
// case-sensitive; "//" and "#" start comments.
#pragma once

#include "foundation/ge_filename.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"
#include "resource/resource_set.h"

// Data ids of a command.
enum : int32
{
  COMMAND_POOL = int32(GeFourCC("pool")), // icon pool number; -1 unknown yet, -3 plug-in commands
  COMMAND_INUM = int32(GeFourCC("inum")), // icon id within the pool: the command id
  COMMAND_DEST = int32(GeFourCC("dest")), // the destination that executes the command
  COMMAND_TITL = int32(GeFourCC("titl")),
  COMMAND_HELP = int32(GeFourCC("help")),
  COMMAND_SQAL = int32(GeFourCC("sqal")), // qualifiers and key of the first shortcut
  COMMAND_SKEY = int32(GeFourCC("skey")),
  COMMAND_SQL2 = int32(GeFourCC("sql2")), // of the second shortcut
  COMMAND_SKY2 = int32(GeFourCC("sky2")),
  COMMAND_SCCH = int32(GeFourCC("scch")), // shortcuts changed since the last save
};

enum : int32
{
  COMMAND_GROUP_DEFAULT = 10000, // a COMMANDS block without a group name
  COMMAND_GROUP_PLUGIN = 11000,
  COMMAND_POOL_UNKNOWN = -1,
  COMMAND_POOL_PLUGIN = -3,
  COMMAND_DEST_PLUGIN = 13975,
};

// Kind codes of the resource sets.
constexpr int32 CRESOURCE_COMMANDS = int32(GeFourCC("rcmd"));
constexpr int32 CRESOURCE_MENUS = int32(GeFourCC("rmnu"));
constexpr int32 CRESOURCE_DIALOGS = int32(GeFourCC("rdlg"));
constexpr int32 CRESOURCE_ICONS = int32(GeFourCC("ricn"));
constexpr int32 CRESOURCE_DESCRIPTIONS = int32(GeFourCC("rdst"));

// The command set: a resource set with a third index, by title, that GetSorted walks.
class CommandSet : public CResource
{
public:
  CommandSet() : CResource(CRESOURCE_COMMANDS) {}
  ~CommandSet() override { title_index_.Free(); }

  void Flush() override;
  void Changed() override;
  // Filter 0: the index-th command in title order. Otherwise the index-th command in title order whose
  // group matches the filter: group / d == filter / d, d = 1000 for a filter that is a multiple of
  // 1000, else 1 (so 10000 matches the groups 10000 to 10999).
  CResourceObject* GetSorted(int32 reserved, int32 index, int32 filter) override;
  int32 GetFilteredCount(int32 filter) override;

  // Takes the first command with that id, in set order, into the removed-command set (it is not
  // deleted: pointers to it stay valid until the module ends). Always 1.
  int32 RemoveCommand(int32 id);

private:
  class TitleIndex : public CResourceIndex
  {
  public:
    int32 Compare(const void* a, const void* b) override;
  };
  bool BuildTitleIndex() { return title_index_.Build(entries_, count_); }
  TitleIndex title_index_;
};

// Compares two titles as the command list sorts them: a title longer than 4 characters that starts
// with "#$" carries a two-digit prefix that does not count, except that one whose characters 4 and 5
// are "--" sorts after every letter.
int32 CommandCompareTitles(const String& a, const String& b);

// Reads one command resource file into the program-wide sets. Unless skip_check is set, a missing
// file answers false without a message. A syntax error or a failed read shows the syntax-error box
// and answers false; what was read before stays. revert is handed to the MENU reader.
bool ReadCommandResource(const Filename& file, bool revert, bool skip_check);

// The command's title; empty when the command set does not exist or holds no such id.
String GetCommandName(int32 id);
// Registers (or updates) the plug-in command "PLUGIN_CMD_<id>" with its title and help text.
bool RegisterPluginCommand(int32 id, const String& title, const String& help);
// Tells the user about the commands that got no title from the command strings.
void ReportCommandsWithoutTitle();
