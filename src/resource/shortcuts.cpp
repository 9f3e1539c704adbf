// The SHORTCUTS block reader and writer, the start-up read, the save at shut-down, the backup around
// plug-in loading and the queries of the GUI.
#include "resource/shortcuts.h"

#include <cstring>
#include <new>
#include <string>

#include "foundation/ge_base_file.h"
#include "resource/command_resource.h"
#include "resource/command_tokens.h"
#include "resource/commands.h"
#include "resource/resource_set.h"
#include "resource/string_table.h"
#include "resource/text_parser.h"
#include "system/ge_file_services.h"

namespace {

// Pairs a key's name in the SHORTCUTS text with the code stored in a command's data.
struct KeyName
{
  const char* name;
  int32 code;
};

// Keys written by name instead of as a single character; both lookups walk this table linearly and
// take the first match.
constexpr KeyName KEY_NAMES[] = {
  {"UP", 0x8000},        {"DOWN", 0x8001},  {"RIGHT", 0x8002}, {"LEFT", 0x8003},   {"PGUP", 0x8004},
  {"PGDOWN", 0x8005},    {"HOME", 0x8006},  {"END", 0x8007},   {"INSERT", 0x8008}, {"DELETE", 0x8009},
  {"BACKSPACE", 0x8010}, {"ENTER", 0x8011}, {"TAB", 0x8012},   {"F1", 0x8013},     {"F2", 0x8014},
  {"F3", 0x8015},        {"F4", 0x8016},    {"F5", 0x8017},    {"F6", 0x8018},     {"F7", 0x8019},
  {"F8", 0x8020},        {"F9", 0x8021},    {"F10", 0x8022},   {"F11", 0x8023},    {"F12", 0x8024},
  {"ESC", 0x8025},       {"SPACE", 0x8026}, {"LMB", 0xF000},   {"RMB", 0xF001},    {"MMB", 0xF002},
  {"MX1", 0xF003},       {"MX2", 0xF004},
};

// Reading accepts ALT3 as well; writing gives bit 16 as CMD.
constexpr KeyName QUALIFIER_NAMES[] = {
  {"CTRL", QUALIFIER_CTRL}, {"SHIFT", QUALIFIER_SHIFT}, {"ALT", QUALIFIER_ALT},
  {"ALT2", QUALIFIER_ALT2}, {"CMD", QUALIFIER_CMD},     {"ALT3", QUALIFIER_CMD},
};
// Only the first five qualifier entries are written, so ALT3, which shares the CMD bit, is
// accepted on reading but always written back as CMD.
constexpr int32 WRITTEN_QUALIFIERS = 5;

// Case-sensitive match; 0 means the name is no qualifier, which tells ReadShortcut to try a key
// name next.
int32 QualifierBit(const char* name)
{
  for (const KeyName& q : QUALIFIER_NAMES)
    if (std::strcmp(q.name, name) == 0) return q.code;
  return 0;
}

// The in-memory shortcut copy made by BackupShortcuts, owned here until RestoreShortcuts or
// FreeShortcutBackup deletes it. g_loaded gates SaveShortcuts, so the user file is written only
// after LoadShortcuts ran.
MemoryFileBuffer* g_backup = nullptr;
bool g_loaded = false;

// The user's file under the preferences path; LoadShortcuts prefers it to the shipped default.
Filename UserShortcutFile() { return Filename::Add(GeGetPrefsPath(), Filename("hlv_shortcuts.res")); }

// One shortcut; false after a syntax error. ended_by_comma tells how it ended.
bool ReadShortcut(TextParser& parser, int32* qualifiers, int32* key, bool* ended_by_comma)
{
  *qualifiers = 0;
  *key = 0;
  // Each pass reads one part and then one separator: "CTRL+SHIFT+A;" ORs CTRL and SHIFT into
  // qualifiers and sets key to 'A'.
  for (;;) {
    const int32 kind = parser.Scan();
    if (kind == TOKEN_IDENT || kind == TOKEN_STRING) {
      const char* text = parser.GetText();
      // Qualifier names are tried first, then key names, then a single character, so a qualifier
      // name can never be taken as a key.
      if (const int32 bit = QualifierBit(text)) {
        *qualifiers |= bit;
      } else if (const int32 code = ShortcutKeyCode(text)) {
        *key = code;
      } else {
        // Any other text must be exactly one character; a space is stored as SHORTCUT_KEY_SPACE
        // instead of its character code.
        const String character = CommandTokenString(parser);
        if (character.GetLength() != 1) return CommandSyntaxError(parser);
        *key = character[0] == ' ' ? int32(SHORTCUT_KEY_SPACE) : int32(character[0]);
      }
    } else if (kind == TOKEN_NUMBER) {
      // A number token stands for a digit key and must be one digit long: "5" stores the character
      // code of '5'.
      if (parser.GetTextLength() != 1) return CommandSyntaxError(parser);
      *key = uchar(parser.GetText()[0]);
    } else {
      return CommandSyntaxError(parser);
    }
    const int32 next = parser.Scan();
    if (next == TOKEN_COMMA || next == TOKEN_SEMICOLON) {
      // A shortcut of qualifiers alone, such as "CTRL;", has no key and is rejected.
      if (*key == 0) return CommandSyntaxError(parser);
      *ended_by_comma = next == TOKEN_COMMA;
      return true;
    }
    // A plus after the key is an error, so the key comes last and there is at most one.
    if (next != TOKEN_PLUS || *key != 0) return CommandSyntaxError(parser);
  }
}

// For the second shortcut of a line, the one already in the first slot moves to the second slot
// and the new one takes the first: "A, B" leaves B first and A second.
void StoreShortcut(CResourceObject* command, bool second, int32 qualifiers, int32 key)
{
  BaseContainer* data = command->GetData();
  if (second) {
    data->SetInt(COMMAND_SQL2, data->GetInt(COMMAND_SQAL));
    data->SetInt(COMMAND_SKY2, data->GetInt(COMMAND_SKEY));
  }
  data->SetInt(COMMAND_SQAL, qualifiers);
  data->SetInt(COMMAND_SKEY, key);
}

// Qualifiers in table order, each followed by "+", then the key's name or the key as one quoted
// character (narrowed to 16 bits).
std::string ShortcutText(int32 qualifiers, int32 key)
{
  std::string text;
  for (int32 i = 0; i < WRITTEN_QUALIFIERS; i++)
    if (qualifiers & QUALIFIER_NAMES[i].code) text += std::string(QUALIFIER_NAMES[i].name) + "+";
  if (const char* name = ShortcutKeyName(key)) return text + name;
  uint16 character = uint16(key);
  return text + CommandQuoteText(String::FromRepeatedChar(1, character));
}

CResourceObject* FindCommand(int32 id)
{
  CommandSet* commands = GetCommandSet();
  return commands ? commands->FindById(id) : nullptr;
}

} // namespace

// Null for keys without a name, which ShortcutText then writes as a character.
const char* ShortcutKeyName(int32 key)
{
  for (const KeyName& k : KEY_NAMES)
    if (k.code == key) return k.name;
  return nullptr;
}

// 0 when no name matches, which is also the value for no key.
int32 ShortcutKeyCode(const char* name)
{
  for (const KeyName& k : KEY_NAMES)
    if (std::strcmp(k.name, name) == 0) return k.code;
  return 0;
}

// Reads "{ name shortcut[, shortcut]; ... }" into the command set. Shortcuts of an unknown command
// are still parsed, so the parser stays in step, but nothing is stored. A syntax error ends the
// block with false and keeps what was stored before it.
bool ReadShortcutsBlock(TextParser& parser)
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
    if (!command) CommandDebugMessage("Shortcut for %s not found", name);
    int32 qualifiers, key;
    bool comma = false;
    if (!ReadShortcut(parser, &qualifiers, &key, &comma)) return false;
    if (command) StoreShortcut(command, false, qualifiers, key);
    // A semicolon ended the line; only a comma brings a second shortcut.
    if (!comma) continue;
    if (!ReadShortcut(parser, &qualifiers, &key, &comma)) return false;
    if (command) StoreShortcut(command, true, qualifiers, key);
  }
}

// g_loaded is set whatever the read finds, so SaveShortcuts may write from now on.
void LoadShortcuts()
{
  const Filename user = UserShortcutFile();
  const Filename file = GeFileExist(user) ? user
                                          : Filename::Add(Filename::Add(GeGetResourcePath(), Filename("res")),
                                                          Filename("hlv_shortcuts_win.res"));
  ReadCommandResource(file, false, false);
  g_loaded = true;
}

// Writes only when some command carries the COMMAND_SCCH mark, unless forced.
void WriteShortcuts(CResource* set, const Filename& file, bool force)
{
  if (!set) return;
  bool marked = false;
  for (int32 i = 0; i < set->GetCount() && !marked; i++)
    marked = set->GetByIndex(i)->GetData()->GetInt(COMMAND_SCCH) != 0;
  if (!marked && !force) return;

  CommandMakeFolderFor(file);
  BaseFile out;
  if (!out.Open(file, GE_WRITE, FILE_NODIALOG)) return;
  bool ok = CommandWriteText(out, "// HLV Shortcut Resource\n// Command\tShortcut\n\nSHORTCUTS\n{\n");
  for (int32 i = 0; ok && i < set->GetCount(); i++) {
    CResourceObject* command = set->GetByIndex(i);
    const BaseContainer* data = command->GetData();
    const int32 first = data->GetInt(COMMAND_SKEY);
    const int32 second = data->GetInt(COMMAND_SKY2);
    // Commands without any shortcut are left out of the file.
    if (first == 0 && second == 0) continue;
    // The second shortcut first: the reader makes the one written last the first.
    std::string line = "  " + command->GetName().GetCStringCopy(GE_7BITHEX) + "\t";
    if (second != 0) line += ShortcutText(data->GetInt(COMMAND_SQL2), second);
    if (second != 0 && first != 0) line += ",";
    if (first != 0) line += ShortcutText(data->GetInt(COMMAND_SQAL), first);
    ok = CommandWriteText(out, line + ";\n");
  }
  ok = ok && CommandWriteText(out, "}\n");
  // The marks are cleared only after a complete write and close; after a failure they remain, so
  // the next save tries again.
  if (!out.Close() || !ok) return;
  for (int32 i = 0; i < set->GetCount(); i++) set->GetByIndex(i)->GetData()->RemoveData(COMMAND_SCCH);
}

void SaveShortcuts()
{
  // Nothing is saved before the command resource is started and the shortcuts were loaded.
  if (CommandResourceIsStarted() && g_loaded) WriteShortcuts(GetCommandSet(), UserShortcutFile(), false);
}

// A forced write of every shortcut into memory, replacing any earlier backup; like every
// successful write it clears the change marks. 1 once the buffer exists.
int32 BackupShortcuts()
{
  FreeShortcutBackup();
  g_backup = new (std::nothrow) MemoryFileBuffer;
  if (!g_backup) return 0;
  Filename name("shortcuts");
  name.SetMemoryWrite(g_backup);
  WriteShortcuts(GetCommandSet(), name, true);
  return 1;
}

// Reads the backup back into the commands and frees it; 1 whenever a backup existed, even if its
// buffer could not be opened.
int32 RestoreShortcuts()
{
  if (!g_backup) return 0;
  Filename name("shortcuts");
  if (name.SetMemoryRead(g_backup->data, g_backup->size)) ReadCommandResource(name, false, true);
  FreeShortcutBackup();
  return 1;
}

void FreeShortcutBackup()
{
  if (!g_backup) return;
  g_backup->Free();
  delete g_backup;
  g_backup = nullptr;
}

// Until LoadShortcuts runs again, SaveShortcuts writes nothing.
void ResetShortcutsLoaded() { g_loaded = false; }

// True when either slot has exactly this key and these qualifiers; key 0 never matches, so empty
// slots claim nothing.
bool CommandHasShortcut(int32 id, int32 key, int32 qualifiers)
{
  if (key == 0) return false;
  CResourceObject* command = FindCommand(id);
  if (!command) return false;
  const BaseContainer* data = command->GetData();
  return (data->GetInt(COMMAND_SQAL) == qualifiers && data->GetInt(COMMAND_SKEY) == key) ||
         (data->GetInt(COMMAND_SQL2) == qualifiers && data->GetInt(COMMAND_SKY2) == key);
}

// Index 0 is the first slot and 1 the second; either output pointer may be null.
bool GetCommandShortcut(int32 id, int32 index, int32* key, int32* qualifiers)
{
  CResourceObject* command = FindCommand(id);
  if (!command || (index != 0 && index != 1)) return false;
  const BaseContainer* data = command->GetData();
  if (key) *key = data->GetInt(index == 0 ? COMMAND_SKEY : COMMAND_SKY2);
  if (qualifiers) *qualifiers = data->GetInt(index == 0 ? COMMAND_SQAL : COMMAND_SQL2);
  return true;
}

// Linear scan over every command of the view destination; qualifiers are not compared, so any
// shortcut on that key counts.
bool IsDestinationShortcutKey(int32 key)
{
  CommandSet* commands = GetCommandSet();
  // Key 0 is no key: commands without a shortcut must not claim it.
  if (!commands || key == 0) return false;
  for (int32 i = 0; i < commands->GetCount(); i++) {
    const BaseContainer* data = commands->GetByIndex(i)->GetData();
    if (data->GetInt(COMMAND_DEST) == SHORTCUT_DESTINATION_VIEW &&
        (data->GetInt(COMMAND_SKEY) == key || data->GetInt(COMMAND_SKY2) == key))
      return true;
  }
  return false;
}
