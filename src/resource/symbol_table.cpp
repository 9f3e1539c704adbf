// Symbol headers: the reader of enum blocks, the table with its lookups, and the program's table.
#include "resource/symbol_table.h"

#include <new>

#include "foundation/ge_memory.h"
#include "foundation/ge_sort_search.h"
#include "resource/module_register.h"
#include "resource/string_table.h"
#include "resource/text_parser.h"
#include "system/ge_file_services.h"
#include "system/ge_message_box.h"

namespace {

// The longest single-quoted text that packs into a value.
constexpr int32 SYMBOL_FOURCC_LENGTH = 4;

// Sort and FindEntry both use this order, so the binary search matches the sorted array.
class NameSort : public SortSearch
{
public:
  int32 Compare(const void* a, const void* b) override
  {
    const SymbolTableEntry* ea = *static_cast<SymbolTableEntry* const*>(a);
    const SymbolTableEntry* eb = *static_cast<SymbolTableEntry* const*>(b);
    return ea->name.Compare(eb->name);
  }
};

SymbolTable* program_symbols = nullptr;
bool program_symbols_loaded = false;

// One enum block after its "{"; the current token is the "{". False on a syntax error.
bool ReadEnumBlock(SymbolTable* table, TextParser& parser)
{
  // Starts at -1, so a first member without a value gets 0.
  int32 running = -1;
  parser.Scan();
  if (parser.GetState() != TEXTPARSER_READING) return parser.EndedCleanly();
  // An empty block "{}" is accepted.
  if (parser.GetKind() == TOKEN_RBRACE) return true;
  while (true) {
    if (parser.GetKind() != TOKEN_IDENT) return false;
    const String name(parser.GetText());
    parser.Scan();
    if (parser.GetState() != TEXTPARSER_READING) {
      // Data that ends right after a name still adds that name with the next value.
      table->Add(name, running + 1);
      return parser.EndedCleanly();
    }
    if (parser.GetKind() == TOKEN_EQUALS) {
      const int32 kind = parser.Scan();
      // The data ending here ends the block as anywhere inside it; the member has no value to take.
      if (parser.GetState() != TEXTPARSER_READING) return parser.EndedCleanly();
      if (kind == TOKEN_NUMBER) {
        // A number that GetLong cannot read is a syntax error.
        if (!parser.GetLong(&running)) return false;
      } else if (kind == TOKEN_CHARS) {
        // Single-quoted text of at most 4 characters packs big-endian, one byte each: 'ab' gives
        // 0x6162. Longer text is an error.
        if (parser.GetTextLength() > SYMBOL_FOURCC_LENGTH) return false;
        uint32 code = 0;
        for (int32 i = 0; i < parser.GetTextLength(); i++) code = (code << 8) | uchar(parser.GetText()[i]);
        running = int32(code);
      } else {
        return false;
      }
      parser.Scan();
    } else {
      // A member without "=" takes the previous value plus one. Example: { A, B = 5, C } gives A
      // 0, B 5, C 6.
      running++;
    }
    // Out of memory drops the member; reading goes on.
    table->Add(name, running);
    if (parser.GetState() != TEXTPARSER_READING) return parser.EndedCleanly();
    if (parser.GetKind() == TOKEN_RBRACE) return true;
    // Members must be separated by commas.
    if (parser.GetKind() != TOKEN_COMMA) return false;
    parser.Scan();
    if (parser.GetState() != TEXTPARSER_READING) return parser.EndedCleanly();
    // A trailing comma before "}" is accepted.
    if (parser.GetKind() == TOKEN_RBRACE) return true;
  }
}

} // namespace

SymbolTable::~SymbolTable()
{
  for (int32 i = 0; i < count_; i++) delete entries_[i];
  if (entries_) GeFree(entries_);
}

SymbolTable* SymbolTable::Load(const Filename& file)
{
  // A missing file gives null without any report.
  if (!GeFileExist(file)) return nullptr;
  SymbolTable* table = new (std::nothrow) SymbolTable;
  if (!table) return nullptr;
  // On a read failure the table is deleted, so the caller never sees a half-read table.
  if (!ReadFile(table, file)) {
    delete table;
    return nullptr;
  }
  return table;
}

// Adds to the given table without clearing it, so several files add up in one table.
bool SymbolTable::ReadFile(SymbolTable* table, const Filename& file)
{
  if (!table) return false;
  TextParser parser;
  if (parser.Open(file, FILE_DIALOG, false) != TEXTPARSER_OPEN_OK) return false;
  while (parser.GetState() == TEXTPARSER_READING) {
    // Stray semicolons between blocks are skipped.
    if (parser.GetKind() == TOKEN_SEMICOLON) {
      parser.Scan();
      continue;
    }
    // Only "enum" blocks may appear at top level; anything else is a reported syntax error.
    bool good = parser.IsIdent("enum");
    if (good) {
      parser.Scan();
      good = parser.GetState() == TEXTPARSER_READING && parser.GetKind() == TOKEN_LBRACE &&
             ReadEnumBlock(table, parser);
    }
    if (!good) {
      parser.ReportSyntaxError();
      return false;
    }
    // Steps past the block's closing brace to the next top-level token.
    parser.Scan();
  }
  if (!parser.EndedCleanly()) {
    parser.ReportSyntaxError();
    return false;
  }
  return true;
}

bool SymbolTable::Add(const String& name, int32 value)
{
  if (count_ >= capacity_) {
    // Grows by SYMBOLTABLE_GROWTH slots. If the allocation fails, the old array stays unchanged
    // and the member is dropped.
    const int32 capacity = capacity_ + SYMBOLTABLE_GROWTH;
    auto** entries = static_cast<SymbolTableEntry**>(GeAlloc(sizeof(SymbolTableEntry*) * capacity));
    if (!entries) return false;
    if (entries_) {
      MemCopy(entries_, entries, int32(sizeof(SymbolTableEntry*)) * count_);
      GeFree(entries_);
    }
    entries_ = entries;
    capacity_ = capacity;
  }
  SymbolTableEntry* entry = new (std::nothrow) SymbolTableEntry;
  if (!entry) return false;
  entry->name = name;
  // A name with content that arrives empty after the copy counts as a failed copy, and the entry
  // is dropped. The same name may be added twice.
  if (name.Content() && entry->name.IsEmpty()) {
    delete entry;
    return false;
  }
  entry->value = value;
  entries_[count_++] = entry;
  sorted_ = false;
  return true;
}

void SymbolTable::Sort()
{
  if (sorted_) return;
  NameSort sorter;
  sorter.Sort(entries_, count_, int32(sizeof(SymbolTableEntry*)));
  sorted_ = true;
}

SymbolTableEntry* SymbolTable::FindEntry(const String& name)
{
  // An empty table is not sorted and answers null.
  if (count_ == 0) return nullptr;
  Sort();
  SymbolTableEntry key;
  key.name = name;
  SymbolTableEntry* key_pointer = &key;
  NameSort sorter;
  const void* found = sorter.Search(&key_pointer, entries_, count_, int32(sizeof(SymbolTableEntry*)));
  return found ? *static_cast<SymbolTableEntry* const*>(found) : nullptr;
}

SymbolTableEntry* SymbolTable::GetEntry(int32 index) const
{
  return index >= 0 && index < count_ ? entries_[index] : nullptr;
}

// Gives 0 both for a missing table and for an unknown name, so a symbol whose value is 0 cannot be
// told apart.
int32 SymbolTable::FindValue(SymbolTable* table, const String& name)
{
  if (!table) return 0;
  const SymbolTableEntry* entry = table->FindEntry(name);
  return entry ? entry->value : 0;
}

String SymbolTable::FindName(SymbolTable* table, int32 value)
{
  // For the program's table, value 0 always gives the empty name.
  if (!table || (table == program_symbols && value == 0)) return String();
  // The scan runs in name order, so when several names share a value, the first name in sort order
  // is returned.
  table->Sort();
  for (int32 i = 0; i < table->count_; i++)
    if (table->entries_[i]->value == value) return table->entries_[i]->name;
  return String();
}

bool SymbolTable::AddUnique(SymbolTable* table, const String& name, int32 value)
{
  if (!table) return false;
  // A name already present succeeds without changing its value.
  if (table->FindEntry(name)) return true;
  for (int32 i = 0; i < table->count_; i++) {
    // A value already used under another name shows a warning and adds nothing.
    if (table->entries_[i]->value == value) {
      TextDialog(String("Attention! ID does already exists:|") + name + String(" == ") +
                   String::FromLong(value),
                 DLG_ICONEXCLAMATION);
      return false;
    }
  }
  return table->Add(name, value);
}

// Null until every symbol file has been read, even when some entries are already in the table.
SymbolTable* GeGetProgramSymbols() { return program_symbols_loaded ? program_symbols : nullptr; }

int32 ResourceFindSymbol(const String& name) { return SymbolTable::FindValue(GeGetProgramSymbols(), name); }

int32 SymbolModuleInit()
{
  if (program_symbols_loaded) return 1;
  // A table left by an earlier failed start is reused, not replaced.
  if (!program_symbols) program_symbols = new (std::nothrow) SymbolTable;
  if (!program_symbols) return 0;
  const Filename resource = GeGetResourcePath();
  const Filename files[] = {
    resource + Filename("hlv_symbols.zrh"),
    resource + Filename("hlv_symbols_tk.zrh"),
    resource + Filename("hlv_symbols_painter.zrh"),
    resource + Filename("modules") + Filename("zorbel") + Filename("gui_coremsg.h"),
  };
  bool all = true;
  // Every file is read, so each faulty one is reported; a missing one counts as a failure.
  for (const Filename& file : files) {
    // Every file is read, so that each faulty one is reported; a missing one counts as a failure.
    if (!SymbolTable::ReadFile(program_symbols, file)) all = false;
  }
  program_symbols_loaded = all;
  return all ? 1 : 0;
}

void SymbolModuleFree()
{
  delete program_symbols;
  program_symbols = nullptr;
  program_symbols_loaded = false;
}

// Start order 2000 puts the symbols before the string tables, whose module starts at 2010.
static ModuleRegister symbol_module(2000, SymbolModuleInit, SymbolModuleFree);
