// The command resource reader, the COMMANDS and COMMANDSTRINGS blocks and the command set's title
// order.
#include "resource/commands.h"

#include <new>

#include "resource/command_resource.h"
#include "resource/command_tokens.h"
#include "resource/ge_load_string.h"
#include "resource/icon_pool.h"
#include "resource/menus.h"
#include "resource/shortcuts.h"
#include "resource/symbol_table.h"
#include "resource/text_parser.h"
#include "system/ge_file_services.h"
#include "system/ge_message_box.h"

namespace {

// "missing commandstrings" lists the names of commands without a title in this box.
constexpr int32 IDS_MISSING_COMMAND_STRINGS = 13847;

// A title with a sort prefix: "#$", two digits, then the text.
bool IsPrefixedTitle(const String& title)
{
  // Length above 4 makes sure the prefix and at least one text character are there; "#$01Open"
  // qualifies, "#$01" does not.
  return title.GetLength() > 4 && title[0] == '#' && title[1] == '$';
}

// The text a prefixed title sorts by: "--" after the prefix makes it sort after every letter.
String SortText(const String& title)
{
  // For "--" the whole title is kept with its first character set to '|', which lies above every
  // letter; "#$05--Tools" sorts as "|$05--Tools". Otherwise "#$05Open" sorts as "Open".
  if (title[4] == '-' && title[5] == '-') {
    String copy = title;
    copy.At(0) = uint16('|');
    return copy;
  }
  return title.SubStr(4, title.GetLength() - 4);
}

bool GroupMatches(int32 group, int32 filter)
{
  // Filter 10000 has divisor 1000, so group 10500 gives 10 == 10 and matches; filter 10500 has
  // divisor 1 and matches only 10500.
  const uint32 divisor = filter % 1000 == 0 ? 1000u : 1u;
  return uint32(group) / divisor == uint32(filter) / divisor;
}

// COMMANDS [group] { name destination; ... }
bool ReadCommandsBlock(TextParser& parser)
{
  CommandSet* commands = GetCommandSet();
  int32 group = COMMAND_GROUP_DEFAULT;
  parser.Scan();
  if (parser.GetKind() == TOKEN_IDENT) {
    group = ResourceFindSymbol(CommandTokenString(parser));
    parser.Scan();
  }
  if (parser.GetKind() != TOKEN_LBRACE) return CommandSyntaxError(parser);
  for (;;) {
    const int32 kind = parser.Scan();
    if (kind == TOKEN_SEMICOLON) continue;
    if (kind == TOKEN_RBRACE) return true;
    if (kind != TOKEN_IDENT) return CommandSyntaxError(parser);
    const String name = CommandTokenString(parser);
    const int32 id = ResourceFindSymbol(name);
    CResourceObject* command = nullptr;
    // A name without a symbol value is still parsed through its destination and semicolon, so the
    // block stays in step and the name is skipped.
    if (id != 0 && commands) {
      command = new (std::nothrow) CResourceObject;
      if (!command) return CommandSyntaxError(parser);
      command->SetName(name);
      command->SetId(SymbolTable::FindValue(GeGetProgramSymbols(), name));
      // A command the set refuses is deleted here, since the set took no ownership of it, and the
      // read stops with a syntax error.
      if (!commands->AddObject(command)) {
        delete command;
        return CommandSyntaxError(parser);
      }
      command->SetGroup(group);
      // The icon pool stays -1 until something sets it; the icon id is the command's symbol value.
      command->GetData()->SetInt(COMMAND_POOL, COMMAND_POOL_UNKNOWN);
      command->GetData()->SetInt(COMMAND_INUM, id);
    }
    if (parser.Scan() != TOKEN_IDENT) return CommandSyntaxError(parser);
    const int32 destination = ResourceFindSymbol(CommandTokenString(parser));
    if (command) command->GetData()->SetInt(COMMAND_DEST, destination);
    if (parser.Scan() != TOKEN_SEMICOLON) return CommandSyntaxError(parser);
  }
}

// COMMANDSTRINGS { name "title" "help" [;] ... }
bool ReadCommandStringsBlock(TextParser& parser)
{
  CommandSet* commands = GetCommandSet();
  if (parser.Scan() != TOKEN_LBRACE) return CommandSyntaxError(parser);
  for (;;) {
    const int32 kind = parser.Scan();
    if (kind == TOKEN_SEMICOLON) continue;
    if (kind == TOKEN_RBRACE) return true;
    if (kind != TOKEN_IDENT) return CommandSyntaxError(parser);
    const String name = CommandTokenString(parser);
    CResourceObject* command = commands ? commands->FindByName(name) : nullptr;
    // An unknown name only gives a debug message; both of its strings are still read so the parser
    // stays in step.
    if (!command) CommandDebugMessage("Command %s not found (CommandStringResource)", name);
    if (parser.Scan() != TOKEN_STRING) return CommandSyntaxError(parser);
    if (command) command->GetData()->SetString(COMMAND_TITL, CommandTokenString(parser));
    if (parser.Scan() != TOKEN_STRING) return CommandSyntaxError(parser);
    if (command) command->GetData()->SetString(COMMAND_HELP, CommandTokenString(parser));
  }
}

} // namespace

int32 CommandCompareTitles(const String& a, const String& b)
{
  const bool prefixed_a = IsPrefixedTitle(a);
  const bool prefixed_b = IsPrefixedTitle(b);
  // Without prefixes this is a plain case-insensitive compare; "#$02Save" against "Open" compares
  // "Save" with "Open", so "Open" comes first.
  if (!prefixed_a && !prefixed_b) return a.CompareNoCase(b);
  return (prefixed_a ? SortText(a) : a).CompareNoCase(prefixed_b ? SortText(b) : b);
}

int32 CommandSet::TitleIndex::Compare(const void* a, const void* b)
{
  // The index's elements point at the set's entry slots, so two dereferences reach each command.
  const CResourceObject* x = **static_cast<CResourceObject** const*>(a);
  const CResourceObject* y = **static_cast<CResourceObject** const*>(b);
  return CommandCompareTitles(x->GetData()->GetString(COMMAND_TITL), y->GetData()->GetString(COMMAND_TITL));
}

void CommandSet::Flush()
{
  CResource::Flush();
  // Frees the title index together with the set's entries.
  title_index_.Free();
}

void CommandSet::Changed()
{
  CResource::Changed();
  // Marks the title index invalid, so that the next sorted access builds it again from the changed
  // entries.
  title_index_.Invalidate();
}

CResourceObject* CommandSet::GetSorted(int32 reserved, int32 index, int32 filter)
{
  (void)reserved;
  // An index out of range, or a title index that cannot be built, answers null.
  if (index < 0 || index >= count_ || !BuildTitleIndex()) return nullptr;
  if (filter == 0) return title_index_.At(index);
  for (int32 i = 0; i < count_; i++) {
    CResourceObject* command = title_index_.At(i);
    // The post-decrement counts down on each match only; index 1 returns the second matching
    // command in title order.
    if (GroupMatches(command->GetGroup(), filter) && index-- == 0) return command;
  }
  return nullptr;
}

int32 CommandSet::GetFilteredCount(int32 filter)
{
  // Filter 0 counts every command without building the title index.
  if (filter == 0) return count_;
  if (!BuildTitleIndex()) return 0;
  int32 matches = 0;
  for (int32 i = 0; i < count_; i++)
    if (GroupMatches(title_index_.At(i)->GetGroup(), filter)) matches++;
  return matches;
}

int32 CommandSet::RemoveCommand(int32 id)
{
  for (int32 i = 0; i < count_; i++) {
    if (entries_[i]->GetId() != id) continue;
    CommandSet* removed = GetRemovedCommandSet();
    // Without room in the removed set the command stays where it is rather than being lost while
    // callers may still hold it.
    if (!removed || !removed->AddObject(entries_[i])) return 1;
    // The command is detached only after the removed set took it, so at any time exactly one of
    // the two sets holds it.
    Detach(i);
    return 1;
  }
  return 1;
}

bool ReadCommandResource(const Filename& file, bool revert, bool skip_check)
{
  // With skip_check the existence test is left out and the parser's open alone decides.
  if (!skip_check && !GeFileExist(file)) return false;
  TextParser parser;
  if (parser.Open(file, FILE_DIALOG) != TEXTPARSER_OPEN_OK) return false;
  bool failed = false;
  // Each pass starts at the current token: a block reader leaves the parser at its closing brace,
  // which the loop accepts before it scans on to the next keyword.
  while (parser.GetState() == TEXTPARSER_READING) {
    const int32 kind = parser.GetKind();
    if (kind == TOKEN_IDENT) {
      bool ok = true;
      if (parser.IsIdent("MENU")) {
        const int32 result = ReadMenuBlock(parser, revert);
        // A MENU block can end the read of the file early and still count as success; the rest of
        // the file is not read.
        if (result == MENU_BLOCK_STOP_FILE) return true;
        ok = result == MENU_BLOCK_DONE;
      } else if (parser.IsIdent("COMMANDS")) {
        ok = ReadCommandsBlock(parser);
      } else if (parser.IsIdent("SHORTCUTS")) {
        ok = ReadShortcutsBlock(parser);
      } else if (parser.IsIdent("COMMANDSTRINGS")) {
        ok = ReadCommandStringsBlock(parser);
      } else if (parser.IsIdent("ICONPOOL")) {
        ok = ReadIconPoolBlock(parser);
      } else {
        ok = CommandSyntaxError(parser);
      }
      if (!ok) {
        failed = true;
        break;
      }
    } else if (kind != TOKEN_RBRACE) {
      CommandSyntaxError(parser);
      failed = true;
      break;
    }
    parser.Scan();
  }
  // Success needs the parser to have reached its end state; a read that stopped in any other state
  // falls through to the report.
  if (!failed && parser.GetState() == TEXTPARSER_ENDED) return true;
  // A failed read is reported the same way as a syntax error; the parser shows one box at most.
  parser.ReportSyntaxError();
  return false;
}

String GetCommandName(int32 id)
{
  CommandSet* commands = GetCommandSet();
  CResourceObject* command = commands ? commands->FindById(id) : nullptr;
  return command ? command->GetData()->GetString(COMMAND_TITL) : String();
}

bool RegisterPluginCommand(int32 id, const String& title, const String& help)
{
  CommandSet* commands = GetCommandSet();
  if (!commands) return false;
  // The command name is built from the id; id 1000001 gives "PLUGIN_CMD_1000001".
  String name("PLUGIN_CMD_");
  name.Append(String::FromLong(id));
  if (!SymbolTable::AddUnique(GeGetProgramSymbols(), name, id)) return false;
  CResourceObject* command = commands->FindById(id);
  // An existing command with this id is reused, so registering the same id again replaces its
  // title, help, group, pool and destination.
  if (!command) {
    command = new (std::nothrow) CResourceObject;
    if (!command) return false;
    command->SetName(name);
    command->SetId(SymbolTable::FindValue(GeGetProgramSymbols(), name));
    if (!commands->AddObject(command)) {
      delete command;
      return false;
    }
  }
  BaseContainer* data = command->GetData();
  command->SetGroup(COMMAND_GROUP_PLUGIN);
  data->SetInt(COMMAND_POOL, COMMAND_POOL_PLUGIN);
  data->SetInt(COMMAND_INUM, id);
  data->SetInt(COMMAND_DEST, COMMAND_DEST_PLUGIN);
  data->SetString(COMMAND_TITL, title);
  data->SetString(COMMAND_HELP, help);
  return true;
}

void ReportCommandsWithoutTitle()
{
  CommandSet* commands = GetCommandSet();
  if (!commands) return;
  String missing;
  for (int32 i = 0; i < commands->GetCount(); i++) {
    CResourceObject* command = commands->GetByIndex(i);
    // Only a command with no title entry at all is listed; an empty title counts as present.
    if (command->GetData()->FindIndex(COMMAND_TITL) >= 0) continue;
    CommandDebugMessage("missing commandstrings for %s", command->GetName());
    // Each name is preceded by '|', so two missing commands A and B give "|A|B".
    missing.Append(uint16('|'));
    missing.Append(command->GetName());
  }
  if (missing.Content())
    TextDialog(GeLoadStringArg(IDS_MISSING_COMMAND_STRINGS, missing), DLG_ICONEXCLAMATION);
}
