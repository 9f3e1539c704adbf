// SymbolTable: the names and values of symbol headers, text files of C-style enum blocks through
// which resource files name their ids. The program has one table read at start-up from four headers
// below the resource folder; every plug-in resource folder has its own.
//
// Header format: at the top level ";" is skipped and "enum" must be followed directly by "{"; inside,
// members NAME or NAME = value separated by ",", a trailing "," allowed. A value is a decimal number or
// a single-quoted text of 0 to 4 characters packed big-endian ('abcd' is 0x61626364, 'ab' 0x6162). A
// member without a value gets the previous value + 1, starting at 0 in each block. Comments and "#"
// lines are skipped by the tokenizer. The end of the file ends the read successfully, also inside a
// block.
#pragma once

#include "foundation/ge_filename.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

struct SymbolTableEntry
{
  String name;
  int32 value = 0;
};

class SymbolTable
{
public:
  SymbolTable() = default;
  ~SymbolTable();
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  // A new table with the names of file; null when the file does not exist or does not read.
  static SymbolTable* Load(const Filename& file);
  // Adds the names of file (without checks for duplicates). A syntax error is reported with the
  // file's path and line and answers false; what was read before stays.
  static bool ReadFile(SymbolTable* table, const Filename& file);
  // The value of name; 0 when the table is null or holds no such name.
  static int32 FindValue(SymbolTable* table, const String& name);
  // The first name, in name order, with this value; empty when there is none or the table is null,
  // and for value 0 in the program's table.
  static String FindName(SymbolTable* table, int32 value);
  // Adds name unless the table holds it already (true, nothing changed). A value that another name
  // already has is refused with a message box and false.
  static bool AddUnique(SymbolTable* table, const String& name, int32 value);

  SymbolTableEntry* FindEntry(const String& name);
  // The entry at index of the array (in the current order), null when index is out of range.
  SymbolTableEntry* GetEntry(int32 index) const;
  int32 GetCount() const { return count_; }
  // False when memory runs out.
  bool Add(const String& name, int32 value);
  // Sorts by name (16-bit character values, case-sensitive) unless already sorted.
  void Sort();

private:
  SymbolTableEntry** entries_ = nullptr;
  int32 capacity_ = 0;
  int32 count_ = 0;
  bool sorted_ = false;
};

// The array of entries grows by this many slots.
constexpr int32 SYMBOLTABLE_GROWTH = 200;

// The program's table; null while the program's symbols are not loaded.
SymbolTable* GeGetProgramSymbols();
// The value of name in the program's table; 0 while the program's symbols are not loaded.
int32 ResourceFindSymbol(const String& name);

// Module entries (start order 2000): read "hlv_symbols.zrh", "hlv_symbols_tk.zrh",
// "hlv_symbols_painter.zrh" and "modules/zorbel/gui_coremsg.h" below the resource folder into the
// program's table; a missing or faulty file fails the start.
int32 SymbolModuleInit();
void SymbolModuleFree();
