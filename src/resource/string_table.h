// String tables and language selection. Every text shown to a user is a resource string: an id looked
// up in the string tables of the chosen language. The string files of one language lie in a folder
// "strings_<code>" of the resource folder; the choice is stored in prefs/"hlv_language.prf" and takes
// effect at the next start; without a choice (or with one that is not installed) "us" is taken.
//
// String-table format (".str"): STRINGTABLE { NAME "text"; ... } where NAME is a symbol of the table's
// symbol headers (an unknown name stores the text under id 0), "$" before a double quote escapes it,
// stray ";" are allowed, and the end of the file inside the block ends it. A table reads
// "hlv_strings.str" and, when present, "hlv_strings_painter.str".
//
// GeLoadString and its "#" variants are declared in resource/ge_load_string.h.
#pragma once

#include <string>

#include "foundation/ge_filename.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"
#include "resource/ge_load_string.h"

class SymbolTable;
class DialogResourceSet;
class DescriptionSet;

// Ids of the program's own texts used below the GUI; these have built-in English texts that serve
// while no string table is loaded.
constexpr int32 IDS_OUT_OF_MEMORY = 10002;
constexpr int32 IDS_FILEERROR_FIRST = 11968; // open, create, close, read, write, seek, misuse
constexpr int32 IDS_FILEERROR_LAST = 11974;

// The entry array grows by this many slots.
constexpr int32 STRINGTABLE_GROWTH = 200;
// OutOfMemoryText holds at most this many bytes and its terminator.
constexpr int32 OUTOFMEMORY_TEXT_SIZE = 1024;

struct LanguageNode
{
  String code; // the folder name after "strings_", case kept
  String name; // the first line of the folder's "hlv_language.str"
};

struct StringTableEntry
{
  int32 id = 0;
  String text;
};

class StringTable
{
public:
  // symbols names the ids (not owned, may be null); folder is where the files are looked for: the
  // folder itself, then folder/strings_<current code>, then folder/strings_us.
  StringTable(SymbolTable* symbols, const Filename& folder);
  ~StringTable();
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  // Reads the table's files once (later calls answer the first result). False when "hlv_strings.str"
  // is in none of the places, does not start with STRINGTABLE, or has a syntax error (reported);
  // the entries read before stay.
  bool Load();
  // Reads one string-table file into the table (the entries are sorted by the next Find).
  bool ReadFile(const Filename& file);
  // The text of id, loading the table first when it is empty; null when there is none.
  const String* Find(int32 id);
  int32 GetCount() const { return count_; }
  const Filename& GetFolder() const { return folder_; }

private:
  bool ReadBlock(class TextParser& parser);
  bool AddEntry(int32 id, const String& text);
  void Sort();
  bool FindFile(const char* name, Filename* file) const;

  StringTableEntry** entries_ = nullptr;
  int32 count_ = 0;
  int32 capacity_ = 0;
  bool sorted_ = true;
  bool read_ = false;  // Load has run
  bool result_ = true; // and its result
  SymbolTable* symbols_;
  Filename folder_;
};

// The substitution of GeLoadStringArg and its variants: each argument in turn replaces the first "#"
// of the text so far; arguments beyond the last "#" are ignored.
String StringFillPlaceholders(String text, const String* arguments, int32 count);

// The resource folder of the program: program folder/"resource".
Filename GeGetResourcePath();
// The preferences folder: "prefs" below the folder the program writes to (the program folder, or the
// user's configuration folder when that is not writable; HALVANE_HOME overrides both).
Filename GeGetPrefsPath();
// "strings_" + the current language's code.
String GetStringsFolderName();

// Builds the language list from the "strings_*" folders of the resource folder and takes the
// preferred language, else "us", else the first one. On success code receives the first four
// characters of the code packed into an int32 ("us" is 0x7573). False, after a message box, when no
// language is installed.
bool SelectLanguage(int32* code);
// The same over the given folders (the program passes GeGetResourcePath and GeGetPrefsPath).
bool SelectLanguageFrom(const Filename& resource, const Filename& prefs, int32* code);
// The current language's code; "us" when none is selected.
String GetLanguageCode();
// The n-th installed language from 0; null when n is out of range.
const LanguageNode* GetLanguageNode(int32 n);
// Stores code in prefs/"hlv_language.prf" for the next start.
// Reads a file that holds one name: the bytes up to the first control character, trailing blanks
// removed. False when the file does not read.
bool ReadNameFile(const Filename& file, std::string* name);
// Writes a preference file that holds one name ("hlv_language.prf", "hlv_scheme.prf") below the prefs
// folder, creating the folder when needed.
bool WriteNamePreference(const char* fileName, const String& name);
bool SetLanguagePreference(const String& code);

// The text GeOutOfMemoryAlert shows: "Out of Memory" until the string tables give string 10002.
const char* GeGetOutOfMemoryText();

// Module entries (start order 2010, after the symbols): load the program's table from the resource
// folder; free it again. Between them GeLoadString answers.
int32 StringTableModuleInit();
void StringTableModuleFree();

// The resource record of one folder: its strings, symbols and dialogs. The program has one that
// answers from the program's own tables (GeGetProgramResource); plug-in folders get their own through
// Init.
class GeResource
{
public:
  GeResource() = default;
  virtual ~GeResource();
  GeResource(const GeResource&) = delete;
  GeResource& operator=(const GeResource&) = delete;

  // Reads folder/res/hlv_symbols.h and finds the folder's strings folder (folder/res/strings_<code>,
  // folder/strings_<code>, the same with "us", then the first "strings_*" of folder/res and of folder).
  // False when either is missing.
  bool Init(const Filename& folder);

  // The text of id in the record's tables; the empty String when it has none.
  virtual const String& LoadString(int32 id);
  // The folder's dialog layouts; the program's record answers the command resource module's set.
  virtual DialogResourceSet* GetDialogResourceSet();
  // The program-wide description set; none until descriptions exist.
  virtual DescriptionSet* GetDescriptionSet();
  virtual Filename GetResourceFolder();
  virtual Filename GetStringsFolder();

  SymbolTable* GetSymbolTable() const { return symbols_; }

private:
  StringTable* strings_ = nullptr;
  SymbolTable* symbols_ = nullptr;
  DialogResourceSet* dialogs_ = nullptr;
  Filename resource_folder_;
  Filename strings_folder_;
};

// The program's own resource record.
GeResource* GeGetProgramResource();
