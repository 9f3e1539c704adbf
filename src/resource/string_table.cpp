// String tables, the language list and its selection, the "#" substitutions and the resource
// records of folders.
#include "resource/string_table.h"

#include <new>
#include <string>
#include <vector>

#include "foundation/ge_base_file.h"
#include "foundation/ge_debug_sink.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_sort_search.h"
#include "resource/command_resource.h"
#include "resource/description_resource.h"
#include "resource/dialog_resource.h"
#include "resource/module_register.h"
#include "resource/symbol_table.h"
#include "resource/text_parser.h"
#include "system/ge_browse_files.h"
#include "system/ge_file_services.h"
#include "system/ge_message_box.h"
#include "system/ge_startup_path.h"
#include "system/ge_writable_folder.h"

namespace {

constexpr const char* LANGUAGE_FILE = "hlv_language.str";
constexpr const char* LANGUAGE_PREFERENCE = "hlv_language.prf";
constexpr const char* STRINGS_PREFIX = "strings_";
// Must equal the length of STRINGS_PREFIX ("strings_" has 8 characters); Left and SubStr use it to
// split a folder name into prefix and language code.
constexpr int32 STRINGS_PREFIX_LENGTH = 8;
constexpr const char* DEFAULT_LANGUAGE = "us";

// Orders the table's array of entry pointers by id. Each argument points at a slot of that array,
// so it is a pointer to a pointer. The three-way test avoids subtracting ids, which could overflow
// for ids far apart.
class IdSort : public SortSearch
{
public:
  int32 Compare(const void* a, const void* b) override
  {
    const int32 ia = (*static_cast<StringTableEntry* const*>(a))->id;
    const int32 ib = (*static_cast<StringTableEntry* const*>(b))->id;
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
  }
};

std::vector<LanguageNode> languages;
// -1 means no language is selected; GetLanguageCode then answers "us". StringTableModuleInit
// refuses to start while it is -1.
int32 current_language = -1;
// Owned here: created by StringTableModuleInit and deleted by StringTableModuleFree.
StringTable* program_strings = nullptr;
bool strings_loaded = false;
// Refuses a table load that starts while another runs (a lookup made while a load reports an error).
int32 load_nesting = 0;
// GeGetOutOfMemoryText hands out this buffer. It keeps the English default until
// StringTableModuleInit copies string IDS_OUT_OF_MEMORY into it.
char out_of_memory_text[OUTOFMEMORY_TEXT_SIZE] = "Out of Memory";

// Function-local statics, so the references that lookups return stay valid for the program's whole
// run.
const String& EmptyString()
{
  static const String empty;
  return empty;
}

const String& NotFoundString()
{
  static const String not_found(GE_STRING_NOT_FOUND);
  return not_found;
}

String FromBytes(const std::string& bytes) { return String(bytes.data(), int32(bytes.size()), GE_XBIT); }

// Returns the first candidate in array order that is non-empty and exists; folder picks whether a
// folder or a file must exist. Later candidates are not tested once one matches.
bool FirstExisting(const Filename* candidates, int32 count, bool folder, Filename* result)
{
  for (int32 i = 0; i < count; i++) {
    if (candidates[i].Content() && GeFileExist(candidates[i], folder)) {
      *result = candidates[i];
      return true;
    }
  }
  return false;
}

// The first sub-folder of folder whose name starts with "strings_" without regard to case.
bool FirstStringsFolder(const Filename& folder, Filename* result)
{
  BrowseFiles browse;
  browse.Init(folder, false);
  while (browse.GetNext()) {
    if (!browse.IsDir()) continue;
    const String name = browse.GetName().GetFullString();
    if (name.Left(STRINGS_PREFIX_LENGTH).ToLower() == String(STRINGS_PREFIX)) {
      *result = browse.GetFullFilename();
      return true;
    }
  }
  return false;
}

// The texts of the file layer's errors and of the out-of-memory alert while no string table is
// loaded: a resource file that is missing or unreadable at start-up (a symbol header, a string table)
// is reported before the tables exist, and with an empty text the report would show nothing.
const String& BuiltInText(int32 id)
{
  // The array order follows the ids: index 0 is the out-of-memory text, and indexes 1 to 7 are
  // IDS_FILEERROR_FIRST to IDS_FILEERROR_LAST.
  static const String texts[] = {
    String("There is not enough memory to complete the operation."),
    String("The file '#' could not be opened."),
    String("The file '#' could not be created."),
    String("The file '#' could not be closed."),
    String("The file '#' could not be read."),
    String("The file '#' could not be written."),
    String("The position could not be set in the file '#'."),
    String("The file '#' was used in a way that is not allowed."),
  };
  if (id == IDS_OUT_OF_MEMORY) return texts[0];
  // Example: id 11970 gives 11970 - 11968 + 1 = 3, the "could not be closed" text.
  if (id >= IDS_FILEERROR_FIRST && id <= IDS_FILEERROR_LAST) return texts[id - IDS_FILEERROR_FIRST + 1];
  return EmptyString();
}

String Substitute(int32 id, const String* arguments, int32 count)
{
  const String& text = GeLoadString(id);
  // An empty text is returned without substitution. A missing id gives the not-found text, which
  // is not empty, so it is still filled.
  if (text.IsEmpty()) return String();
  return StringFillPlaceholders(text, arguments, count);
}

} // namespace

// The first line of a one-name file: the bytes up to the first control character, trailing blanks
// removed. False when the file does not read.
bool ReadNameFile(const Filename& file, std::string* name)
{
  BaseFile in;
  // Any failure (open, short read, close) returns false and leaves name untouched.
  if (!in.Open(file, GE_READ, FILE_IGNOREOPEN)) return false;
  const int32 length = in.GetLength();
  // A zero or negative length gives an empty buffer, so the name read is empty.
  std::string bytes(length > 0 ? size_t(length) : 0, '\0');
  if (length > 0 && in.ReadBytes(bytes.data(), length) != length) return false;
  if (!in.Close()) return false;
  size_t end = 0;
  while (end < bytes.size() && uchar(bytes[end]) >= 32) end++;
  while (end > 0 && bytes[end - 1] == ' ') end--;
  // Only spaces are trimmed at the end; leading blanks stay.
  name->assign(bytes, 0, end);
  return true;
}

// text is taken by value, so the caller's string is not changed.
String StringFillPlaceholders(String text, const String* arguments, int32 count)
{
  for (int32 i = 0; i < count; i++) {
    // Each search starts at the beginning, so a "#" inside an argument takes the next argument.
    int32 position;
    // With no "#" left, the loop ends early and the remaining arguments are dropped. Example:
    // "File # of #" with "a#" then "b" becomes "File a# of #" and then "File ab of #".
    if (!text.FindFirstChar('#', &position)) break;
    text.Delete(position, 1);
    text.Insert(position, arguments[i]);
  }
  return text;
}

// --- Folders -------------------------------------------------------------------------------------

Filename GeGetResourcePath() { return GeGetStartupPath() + Filename("resource"); }

Filename GeGetPrefsPath() { return GeGetWritableFolder() + Filename("prefs"); }

// Before any selection, GetLanguageCode gives "us", so this yields "strings_us".
String GetStringsFolderName() { return String(STRINGS_PREFIX) + GetLanguageCode(); }

// --- Languages -----------------------------------------------------------------------------------

bool SelectLanguage(int32* code) { return SelectLanguageFrom(GeGetResourcePath(), GeGetPrefsPath(), code); }

// Rebuilds the list from scratch on each call and clears the selection. A failed call therefore
// leaves no language selected.
bool SelectLanguageFrom(const Filename& resource, const Filename& prefs, int32* code)
{
  languages.clear();
  current_language = -1;
  BrowseFiles browse;
  browse.Init(resource, false);
  while (browse.GetNext()) {
    if (!browse.IsDir()) continue;
    const String folder = browse.GetName().GetFullString();
    // The prefix test ignores case, so "Strings_DE" counts. Names no longer than needed for the
    // prefix test are skipped before Left is used.
    if (folder.GetLength() < STRINGS_PREFIX_LENGTH ||
        folder.Left(STRINGS_PREFIX_LENGTH).ToLower() != String(STRINGS_PREFIX))
      continue;
    const Filename file = browse.GetFullFilename() + Filename(LANGUAGE_FILE);
    std::string name;
    // A folder without a readable language file is left out of the list, so it can never be
    // selected.
    if (!GeFileExist(file) || !ReadNameFile(file, &name)) {
      GeDebugSink("Missing hlv_language.str to identify the string directory!!!", __LINE__, __FILE__);
      continue;
    }
    LanguageNode node;
    // The code keeps its case: "strings_De" gives "De".
    node.code = folder.SubStr(STRINGS_PREFIX_LENGTH, folder.GetLength() - STRINGS_PREFIX_LENGTH);
    node.name = FromBytes(name);
    languages.push_back(node);
  }

  const Filename preference = prefs + Filename(LANGUAGE_PREFERENCE);
  std::string wanted;
  // The preference is matched to codes without regard to case; the first match in list order wins.
  if (GeFileExist(preference) && ReadNameFile(preference, &wanted)) {
    const String text = FromBytes(wanted);
    for (size_t i = 0; i < languages.size() && current_language < 0; i++)
      if (languages[i].code.CompareNoCase(text) == 0) current_language = int32(i);
  } else {
    GeDebugSink("Missing hlv_language.prf -> using language US", __LINE__, __FILE__);
  }
  // Runs when the preference is missing, unreadable or names no installed code; it is skipped once
  // a match is found.
  for (size_t i = 0; i < languages.size() && current_language < 0; i++)
    if (languages[i].code.CompareNoCase(String(DEFAULT_LANGUAGE)) == 0) current_language = int32(i);
  // The last fallback is the first folder in browse order.
  if (current_language < 0 && !languages.empty()) current_language = 0;

  if (current_language < 0) {
    TextDialog(String("Internal Error: String Resource not found!"), DLG_OK);
    return false;
  }
  const String& selected = languages[size_t(current_language)].code;
  int32 packed = 0;
  // Each character keeps 7 bits, and the previous value shifts up by 8. "us" gives (0x75 << 8) +
  // 0x73 = 0x7573. Characters after the fourth are ignored.
  for (int32 i = 0; i < selected.GetLength() && i < 4; i++)
    packed = (packed << 8) + (selected.GetChar(i) & 0x7F);
  // code may be null when only the selection is wanted.
  if (code) *code = packed;
  return true;
}

String GetLanguageCode()
{
  // Also guards against a list that StringTableModuleFree cleared while the index still pointed
  // into it.
  if (current_language < 0 || size_t(current_language) >= languages.size()) return String(DEFAULT_LANGUAGE);
  return languages[size_t(current_language)].code;
}

const LanguageNode* GetLanguageNode(int32 n)
{
  if (n < 0 || size_t(n) >= languages.size()) return nullptr;
  return &languages[size_t(n)];
}

bool WriteNamePreference(const char* fileName, const String& name)
{
  const Filename prefs = GeGetPrefsPath();
  // Creates the prefs folder when it is missing; a failed creation returns false before any file
  // is opened.
  if (!GeFileExist(prefs, true) && !GeFileCreateDir(prefs)) return false;
  BaseFile out;
  if (!out.Open(prefs + Filename(fileName), GE_WRITE, FILE_IGNOREOPEN)) return false;
  // The bare name, as the readers take it: no escapes, no line end.
  const std::string bytes = name.GetCStringCopy(GE_XBIT);
  // An empty name writes an empty file. The result returned is that of closing the file.
  if (!bytes.empty()) out.WriteBytes(bytes.data(), int32(bytes.size()));
  return out.Close();
}

bool SetLanguagePreference(const String& code) { return WriteNamePreference(LANGUAGE_PREFERENCE, code); }

const char* GeGetOutOfMemoryText() { return out_of_memory_text; }

// --- String tables -------------------------------------------------------------------------------

StringTable::StringTable(SymbolTable* symbols, const Filename& folder) : symbols_(symbols), folder_(folder) {}

StringTable::~StringTable()
{
  // Entries come from new and the array from GeAlloc, so each is released by its own matching
  // call.
  for (int32 i = 0; i < count_; i++) delete entries_[i];
  if (entries_) GeFree(entries_);
}

bool StringTable::FindFile(const char* name, Filename* file) const
{
  // The search order is the folder itself, the current language's folder, then the "us" folder.
  // The program's table passes the resource folder here.
  const Filename candidates[] = {
    folder_ + Filename(name),
    folder_ + Filename(GetStringsFolderName()) + Filename(name),
    folder_ + Filename(String(STRINGS_PREFIX) + String(DEFAULT_LANGUAGE)) + Filename(name),
  };
  return FirstExisting(candidates, 3, false, file);
}

bool StringTable::Load()
{
  // A load that starts while another runs is refused without marking the table read, so a later
  // call can still load it.
  if (load_nesting > 0) return false;
  // A table is read once: a failed read is not repeated by every lookup, which would report the same
  // error again each time.
  if (read_ || count_ > 0) return result_;
  load_nesting++;
  bool result = true;
  {
    Filename file;
    // The main file is required. The painter file is optional, so its absence leaves result true.
    result = FindFile("hlv_strings.str", &file) && ReadFile(file);
    if (result && FindFile("hlv_strings_painter.str", &file)) result = ReadFile(file);
    // The table is sorted even after a failure, so entries read before the error can still be
    // found.
    Sort();
  }
  load_nesting--;
  // Marked only after the nesting count drops, so the stored result covers the whole attempt.
  read_ = true;
  result_ = result;
  return result;
}

bool StringTable::ReadFile(const Filename& file)
{
  TextParser parser;
  // An open failure returns false without the syntax report below.
  if (parser.Open(file, FILE_DIALOG, false) != TEXTPARSER_OPEN_OK) return false;
  // The first token must be the identifier STRINGTABLE; any failure inside the block gives this
  // one report.
  if (!parser.IsIdent("STRINGTABLE") || !ReadBlock(parser)) {
    parser.ReportSyntaxError("Error in String Resource");
    return false;
  }
  return true;
}

bool StringTable::ReadBlock(TextParser& parser)
{
  if (parser.Scan() != TOKEN_LBRACE) return false;
  while (true) {
    const int32 kind = parser.Scan();
    // Data that ends inside the block is not an error by itself; the parser's end state decides.
    if (parser.GetState() != TEXTPARSER_READING) return parser.EndedCleanly();
    if (kind == TOKEN_SEMICOLON) continue;
    if (kind == TOKEN_RBRACE) return true;
    if (kind != TOKEN_IDENT) return false;
    // Without a table or with an unknown name, FindValue gives 0, so the text is stored under id
    // 0.
    const int32 id = SymbolTable::FindValue(symbols_, String(parser.GetText()));
    const int32 value = parser.Scan();
    // Another identifier in place of the value is an error. Other tokens, such as a number, pass
    // but are not stored.
    if (parser.GetState() != TEXTPARSER_READING || value == TOKEN_IDENT) return false;
    String text;
    const bool store = value == TOKEN_STRING;
    if (store) text = String(parser.GetText(), parser.GetTextLength(), GE_XBIT);
    // Every entry must end with ";". A repeated id is stored twice, and Find returns whichever
    // copy the search meets.
    if (parser.Scan() != TOKEN_SEMICOLON || parser.GetState() != TEXTPARSER_READING) return false;
    // Out of memory drops the entry; reading goes on.
    if (store) AddEntry(id, text);
  }
}

bool StringTable::AddEntry(int32 id, const String& text)
{
  // Grows by STRINGTABLE_GROWTH slots (0, 200, 400, ...). If the allocation fails, the old array
  // and count stay unchanged.
  if (count_ >= capacity_) {
    const int32 capacity = capacity_ + STRINGTABLE_GROWTH;
    auto** entries = static_cast<StringTableEntry**>(GeAlloc(sizeof(StringTableEntry*) * capacity));
    if (!entries) return false;
    if (entries_) {
      // Only the count_ pointers in use are copied, from the old array into the new one.
      MemCopy(entries_, entries, int32(sizeof(StringTableEntry*)) * count_);
      GeFree(entries_);
    }
    entries_ = entries;
    capacity_ = capacity;
  }
  StringTableEntry* entry = new (std::nothrow) StringTableEntry;
  if (!entry) return false;
  entry->id = id;
  entry->text = text;
  entries_[count_++] = entry;
  // Any added entry leaves the array unsorted until the next Sort.
  sorted_ = false;
  return true;
}

void StringTable::Sort()
{
  if (sorted_) return;
  IdSort sorter;
  sorter.Sort(entries_, count_, int32(sizeof(StringTableEntry*)));
  sorted_ = true;
}

const String* StringTable::Find(int32 id)
{
  // An empty table tries to load. After one load, Load answers the stored result without reading
  // again, so a table that read no entries does not reread on every lookup.
  if (count_ == 0) Load();
  if (count_ == 0) return nullptr;
  Sort();
  StringTableEntry key;
  key.id = id;
  // The search compares slots of the pointer array, so the key is passed as the address of a
  // pointer to it.
  StringTableEntry* key_pointer = &key;
  IdSort sorter;
  const void* found = sorter.Search(&key_pointer, entries_, count_, int32(sizeof(StringTableEntry*)));
  // The pointer refers into the entry and stays valid until the table is destroyed.
  return found ? &(*static_cast<StringTableEntry* const*>(found))->text : nullptr;
}

// --- Lookups -------------------------------------------------------------------------------------

const String& GeLoadString(int32 id)
{
  // Before StringTableModuleInit and after StringTableModuleFree, only the built-in English texts
  // answer; other ids get the empty String.
  if (!strings_loaded || !program_strings) return BuiltInText(id);
  const String* text = program_strings->Find(id);
  return text ? *text : NotFoundString();
}

String GeLoadStringArg(int32 id, const String& a) { return Substitute(id, &a, 1); }

String GeLoadStringArg2(int32 id, const String& a, const String& b)
{
  const String arguments[] = {a, b};
  return Substitute(id, arguments, 2);
}

String GeLoadStringArg3(int32 id, const String& a, const String& b, const String& c)
{
  const String arguments[] = {a, b, c};
  return Substitute(id, arguments, 3);
}

String GeLoadStringArg4(int32 id, const String& a, const String& b, const String& c, const String& d)
{
  const String arguments[] = {a, b, c, d};
  return Substitute(id, arguments, 4);
}

// --- Module --------------------------------------------------------------------------------------

int32 StringTableModuleInit()
{
  // A second call is a no-op once the table is loaded.
  if (strings_loaded) return 1;
  // SelectLanguage must run first, or the strings folder could not be resolved.
  if (current_language < 0) return 0;
  program_strings = new (std::nothrow) StringTable(GeGetProgramSymbols(), GeGetResourcePath());
  if (!program_strings) return 0;
  // Set before Load, so lookups made during the load go through this table. Its Load then refuses
  // to start again. On a load failure the table and this flag stay as they are.
  strings_loaded = true;
  if (!program_strings->Load()) return 0;

  // The out-of-memory alert cannot load anything when it is needed, so its text is kept ready.
  String text = GeLoadString(IDS_OUT_OF_MEMORY);
  // Each "|" becomes character 13, so "Out|of memory" shows on two lines.
  for (int32 i = 0; i < text.GetLength(); i++)
    if (text.GetChar(i) == '|') text[i] = uint16(13);
  // An empty text keeps the previous buffer; the copy is limited to OUTOFMEMORY_TEXT_SIZE bytes.
  if (text.Content()) text.GetCString(out_of_memory_text, OUTOFMEMORY_TEXT_SIZE, GE_XBIT);
  return 1;
}

// Also clears the language list, so a later StringTableModuleInit returns 0 until SelectLanguage
// runs again.
void StringTableModuleFree()
{
  strings_loaded = false;
  delete program_strings;
  program_strings = nullptr;
  languages.clear();
  current_language = -1;
}

// Start order 2010 comes after the symbol module's 2000, because the table is built over
// GeGetProgramSymbols.
static ModuleRegister string_table_module(2010, StringTableModuleInit, StringTableModuleFree);

// --- Resource records ----------------------------------------------------------------------------

namespace {

// The program's record answers from the program's tables.
class ProgramResource : public GeResource
{
public:
  const String& LoadString(int32 id) override { return GeLoadString(id); }
  DialogResourceSet* GetDialogResourceSet() override
  {
    // dynamic_cast gives null when the command resource's dialogs entry is not a
    // DialogResourceSet.
    return dynamic_cast<DialogResourceSet*>(GetCResource(CRESOURCE_DIALOGS));
  }
  Filename GetResourceFolder() override { return GeGetResourcePath() + Filename("res"); }
  Filename GetStringsFolder() override { return GeGetResourcePath() + Filename(GetStringsFolderName()); }
};

} // namespace

GeResource* GeGetProgramResource()
{
  // A single function-local instance; every caller gets the same record.
  static ProgramResource program;
  return &program;
}

GeResource::~GeResource()
{
  // The record owns its dialogs, strings and symbols, so it deletes all three here.
  delete dialogs_;
  delete strings_;
  delete symbols_;
}

bool GeResource::Init(const Filename& folder)
{
  // Drops any earlier state, so Init can run again on the same record.
  delete dialogs_;
  dialogs_ = nullptr;
  delete strings_;
  strings_ = nullptr;
  delete symbols_;
  symbols_ = SymbolTable::Load(folder + Filename("res") + Filename("hlv_symbols.h"));
  // A failure here leaves strings_ and dialogs_ null, so LoadString answers the empty String.
  if (!symbols_) return false;
  resource_folder_ = folder + Filename("res");
  const Filename strings_name(GetStringsFolderName());
  const Filename us(String(STRINGS_PREFIX) + String(DEFAULT_LANGUAGE));
  // The current language comes before "us", and the res folder comes before the folder itself.
  const Filename candidates[] = {
    resource_folder_ + strings_name,
    folder + strings_name,
    resource_folder_ + us,
    folder + us,
  };
  // As a last resort, any "strings_*" folder is taken: first from res, then from the folder.
  if (!FirstExisting(candidates, 4, true, &strings_folder_) &&
      !FirstStringsFolder(resource_folder_, &strings_folder_) &&
      !FirstStringsFolder(folder, &strings_folder_))
    return false;
  // The table's folder is the strings folder itself, so FindFile's first candidate finds the files
  // there.
  strings_ = new (std::nothrow) StringTable(symbols_, strings_folder_);
  // The set looks for its layouts in res/dialogs below the folder itself.
  dialogs_ = DialogResourceSet::Create(symbols_, folder, strings_folder_);
  // Both must be created. If one fails, the other stays set, and so does the strings folder.
  return strings_ != nullptr && dialogs_ != nullptr;
}

const String& GeResource::LoadString(int32 id)
{
  if (!strings_) return EmptyString();
  const String* text = strings_->Find(id);
  // Missing ids give the not-found text, unlike a record without a table, which gives the empty
  // String.
  return text ? *text : NotFoundString();
}

DialogResourceSet* GeResource::GetDialogResourceSet() { return dialogs_; }

// Every record answers the program-wide set, whatever its folder.
DescriptionSet* GeResource::GetDescriptionSet() { return GetProgramDescriptionSet(); }

Filename GeResource::GetResourceFolder() { return resource_folder_; }

Filename GeResource::GetStringsFolder() { return strings_folder_; }
