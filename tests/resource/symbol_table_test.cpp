// Symbol headers: the enum grammar with its values, its syntax errors (reported with the file and
// the line, what was read before kept), and the lookups by name and by value.
#include <gtest/gtest.h>

#include <memory>

#include "resource/symbol_table.h"
#include "resource_test_folder.h"

namespace {

using Symbols = std::vector<std::pair<std::string, int32>>;

// Fixture over a resource test folder: Make writes a named file there, Name and Path refer to it,
// and boxes_ and ShownTexts give the message boxes shown so far, which the tests check for error
// reports.
class SymbolTableTest : public ResourceTestFolder
{
protected:
  // The entries of the table in file order.
  static Symbols Entries(const SymbolTable& table)
  {
    Symbols entries;
    // Walks indices 0 to GetCount() - 1 through GetEntry, so the list keeps the stored order,
    // duplicates included, and not any sorted order the lookups build.
    for (int32 i = 0; i < table.GetCount(); i++)
      entries.emplace_back(table.GetEntry(i)->name.GetUtf8(), table.GetEntry(i)->value);
    return entries;
  }
};

TEST_F(SymbolTableTest, ReadsEnumBlocks)
{
  struct Case
  {
    const char* content;
    Symbols symbols;
  };
  // Values count on from the previous entry within a block and restart at 0 in each new block: B =
  // 10 makes C 11, and D is 0 again. Quoted characters pack into an int with the first character
  // highest, so 'ab' is 0x6162 and '' is 0, after which W follows as 1.
  const Case cases[] = {
    {"enum { A, B = 10, C };\nenum { D };\n", {{"A", 0}, {"B", 10}, {"C", 11}, {"D", 0}}},
    {"enum\n{\n  X = 'abcd',\n  Y = 'ab',\n  Z = '',\n  W,\n};\n",
     {{"X", 0x61626364}, {"Y", 0x6162}, {"Z", 0}, {"W", 1}}},
    {"#ifndef H\n#define H\n// note\nenum { N = -5, M, };\n#endif\n", {{"N", -5}, {"M", -4}}},
    // An expression is one number token, read as its leading number.
    {"enum { E = 1000+1, F };\n", {{"E", 1000}, {"F", 1001}}},
    {";;enum {}\n;", {}},
    // The end of the file ends the read, inside a block too.
    {"enum { P, Q = 3,\n", {{"P", 0}, {"Q", 3}}},
    {"enum { P = ", {}},
    {"// only a comment\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Make("s.h", c.content);
    SymbolTable table;
    // Each case reads into a fresh table, and ReadFile returns true for all of these inputs, the
    // truncated ones included.
    EXPECT_TRUE(SymbolTable::ReadFile(&table, Name("s.h")));
    EXPECT_EQ(Entries(table), c.symbols);
  }
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(SymbolTableTest, SyntaxErrorsAreReportedWithFileAndLine)
{
  struct Case
  {
    const char* content;
    int32 line;
    Symbols kept;
  };
  const Case cases[] = {
    {"enum Named { A };\n", 1, {}},
    {"enum { A = 1,\n B = OTHER };\n", 2, {{"A", 1}}},
    {"enum { A = 'abcde' };\n", 1, {}},
    {"enum { A B };\n", 1, {{"A", 0}}},
    {"enum { A };\nstruct\n", 2, {{"A", 0}}},
    {"enum { A = \"text\" };\n", 1, {}},
    {"enum { 5 };\n", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // Cleared per case so the size check below counts only this read's message.
    boxes_.Clear();
    Make("bad.h", c.content);
    SymbolTable table;
    EXPECT_FALSE(SymbolTable::ReadFile(&table, Name("bad.h")));
    EXPECT_EQ(Entries(table), c.kept);
    const auto shown = boxes_.GetShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].flags, DLG_ICONEXCLAMATION);
    EXPECT_EQ(shown[0].text.GetUtf8(),
              "Error in Resource (" + Path("bad.h") + ", line " + std::to_string(c.line) + ")");
  }
}

TEST_F(SymbolTableTest, LoadAndLookups)
{
  // Load gives nullptr both for a missing file and for a file with a syntax error; only the
  // missing file is checked to show nothing.
  EXPECT_EQ(SymbolTable::Load(Name("missing.h")), nullptr);
  EXPECT_TRUE(ShownTexts().empty()); // a missing header is no message
  Make("bad.h", "enum { A = B };\n");
  EXPECT_EQ(SymbolTable::Load(Name("bad.h")), nullptr);

  Make("one.h", "enum { ZETA = 7, ALPHA = 7, BETA = 2, NIL = 0 };\n");
  Make("two.h", "enum { ALPHA = 7, GAMMA = 9 };\n");
  std::unique_ptr<SymbolTable> table(SymbolTable::Load(Name("one.h")));
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(SymbolTable::ReadFile(table.get(), Name("two.h")));
  // Four entries from one.h plus two from two.h: reading into a table appends and does not merge
  // equal names.
  EXPECT_EQ(table->GetCount(), 6); // both ALPHA entries stay

  // FindValue answers 0 for an unknown name, a case mismatch and a null table alike, so a 0 result
  // cannot tell those apart from NIL = 0.
  EXPECT_EQ(SymbolTable::FindValue(table.get(), String("BETA")), 2);
  EXPECT_EQ(SymbolTable::FindValue(table.get(), String("GAMMA")), 9);
  EXPECT_EQ(SymbolTable::FindValue(table.get(), String("beta")), 0); // case-sensitive
  EXPECT_EQ(SymbolTable::FindValue(table.get(), String("UNKNOWN")), 0);
  EXPECT_EQ(SymbolTable::FindValue(nullptr, String("BETA")), 0);
  // By value: the first name in name order.
  EXPECT_EQ(SymbolTable::FindName(table.get(), 7).GetUtf8(), "ALPHA");
  // NIL is the only name with value 0; 12345 matches none, and FindName then gives an empty
  // string.
  EXPECT_EQ(SymbolTable::FindName(table.get(), 0).GetUtf8(), "NIL");
  EXPECT_TRUE(SymbolTable::FindName(table.get(), 12345).IsEmpty());
  EXPECT_EQ(table->GetEntry(6), nullptr);
  EXPECT_EQ(table->GetEntry(-1), nullptr);

  // Additions clear the order; the next lookup sorts again.
  EXPECT_TRUE(table->Add(String("AAA"), 1));
  // AAA sorts before ALPHA but has value 1, so the repeated search for 7 still lands on ALPHA.
  EXPECT_EQ(SymbolTable::FindValue(table.get(), String("AAA")), 1);
  EXPECT_EQ(SymbolTable::FindName(table.get(), 7).GetUtf8(), "ALPHA");
}

TEST_F(SymbolTableTest, AddUnique)
{
  SymbolTable table;
  EXPECT_TRUE(SymbolTable::AddUnique(&table, String("PLUGIN_CMD_1000001"), 1000001));
  EXPECT_TRUE(SymbolTable::AddUnique(&table, String("PLUGIN_CMD_1000001"), 5)); // name known: no change
  EXPECT_EQ(table.GetCount(), 1);
  EXPECT_TRUE(ShownTexts().empty());
  // The value 1000001 is already held by another name: AddUnique refuses, leaves the table at one
  // entry and shows one warning.
  EXPECT_FALSE(SymbolTable::AddUnique(&table, String("PLUGIN_CMD_OTHER"), 1000001));
  EXPECT_EQ(table.GetCount(), 1);
  const auto shown = boxes_.GetShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.GetUtf8(), "Attention! ID does already exists:\rPLUGIN_CMD_OTHER == 1000001");
  EXPECT_EQ(shown[0].flags, DLG_ICONEXCLAMATION);
}

TEST_F(SymbolTableTest, GrowsBeyondOneStep)
{
  std::string content = "enum {\n";
  // Entries S0 up to S(3 * SYMBOLTABLE_GROWTH + 4), one per line, so the table has to grow several
  // times; S604 holds 604 because the block starts at 0 and each entry adds one.
  for (int i = 0; i < 3 * SYMBOLTABLE_GROWTH + 5; i++) content += " S" + std::to_string(i) + ",\n";
  content += "};\n";
  Make("many.h", content);
  SymbolTable table;
  ASSERT_TRUE(SymbolTable::ReadFile(&table, Name("many.h")));
  EXPECT_EQ(table.GetCount(), 3 * SYMBOLTABLE_GROWTH + 5);
  EXPECT_EQ(SymbolTable::FindValue(&table, String("S604")), 604);
}

} // namespace
