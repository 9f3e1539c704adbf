// String tables and languages: the table grammar and its errors, where table files are found, the
// "#" substitution, the language list with its preference and fallback, and plug-in resource records.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "resource/string_table.h"
#include "resource/symbol_table.h"
#include "resource_test_folder.h"

namespace {

// The enum gives IDS_A 1, IDS_B 2 and IDS_C 3, the ids the tables below are checked under.
constexpr const char* SYMBOLS = "enum { IDS_A = 1, IDS_B, IDS_C };\n";

class StringTableTest : public ResourceTestFolder
{
protected:
  void SetUp() override
  {
    ResourceTestFolder::SetUp();
    Make("symbols.h", SYMBOLS);
    // Every table in these tests resolves its names through this one symbol table, which the
    // fixture owns.
    symbols_.reset(SymbolTable::Load(Name("symbols.h")));
    ASSERT_NE(symbols_, nullptr);
  }
  void TearDown() override
  {
    StringTableModuleFree(); // drops the language list the selection tests build
    ResourceTestFolder::TearDown();
  }

  static std::string Text(StringTable& table, int32 id)
  {
    const String* text = table.Find(id);
    return text ? text->GetUtf8() : "<none>";
  }

  std::unique_ptr<SymbolTable> symbols_;
};

TEST_F(StringTableTest, ReadsEntries)
{
  using Texts = std::map<int32, std::string>;
  struct Case
  {
    const char* content;
    Texts texts;
  };
  // In a text, "$"" stands for a quote, while "$" before anything else stays as it is. A stray ";"
  // between entries is skipped.
  const Case cases[] = {
    {"STRINGTABLE\n{\n  IDS_A \"alpha\";;\n  IDS_B \"say $\"hi$\" for $5\";\n}\n",
     {{1, "alpha"}, {2, "say \"hi\" for $5"}}},
    // A name no header defines is stored under 0; a value that is no text adds nothing.
    {"STRINGTABLE { IDS_UNKNOWN \"zero\"; IDS_A 5; IDS_B 'x'; IDS_C \"c\"; }", {{0, "zero"}, {3, "c"}}},
    // The end of the file inside the block ends it; nothing after "}" is read.
    {"STRINGTABLE { IDS_A \"a\";", {{1, "a"}}},
    {"STRINGTABLE { IDS_A \"a\"; } IDS_B \"never\" ;;;", {{1, "a"}}},
    {"// texts\nSTRINGTABLE { IDS_C \"multi\nline\"; }\n", {{3, "multi\nline"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Make("hlv_strings.str", c.content);
    // The table is given the test's root folder, where the hlv_strings.str just written lies.
    StringTable table(symbols_.get(), Filename(root_.string().c_str()));
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.GetCount(), int32(c.texts.size()));
    for (const auto& [id, text] : c.texts) EXPECT_EQ(Text(table, id), text);
  }
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(StringTableTest, SyntaxErrorsAreReportedAndKeepWhatWasRead)
{
  struct Case
  {
    const char* content;
    int32 line;
    const char* kept_a; // the text of IDS_A read before the error, or null
  };
  const Case cases[] = {
    {"STRINGTABLE { IDS_A IDS_B; }", 1, nullptr},
    {"STRINGTABLE {\n  IDS_A \"a\";\n  IDS_B \"b\"\n}\n", 4, "a"},
    {"STRINGTABLE { IDS_A \"a\"; IDS_B \"b\"", 1, "a"},
    {"STRINGTABLE { IDS_A \"a\"; = }", 1, "a"},
    {"TABLE { IDS_A \"a\"; }", 1, nullptr},
    {"\n\nSTRINGTABLE IDS_A", 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    boxes_.Clear();
    Make("hlv_strings.str", c.content);
    StringTable table(symbols_.get(), Filename(root_.string().c_str()));
    EXPECT_FALSE(table.Load());
    // What was read before the error stays in the table, so IDS_A keeps "a" in the cases that got
    // that far.
    EXPECT_EQ(Text(table, 1), c.kept_a ? c.kept_a : "<none>");
    const auto shown = boxes_.GetShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].flags, DLG_ICONEXCLAMATION);
    EXPECT_EQ(shown[0].text.GetUtf8(), "Error in String Resource (" + Path("hlv_strings.str") + ", line " +
                                         std::to_string(c.line) + ")");
  }
}

TEST_F(StringTableTest, FilesAreFoundInTheLanguageFolders)
{
  const Filename folder(root_.string().c_str());
  {
    StringTable table(symbols_.get(), folder);
    EXPECT_FALSE(table.Load()); // no hlv_strings.str anywhere
  }
  MakeFile("strings_us/hlv_strings.str", "STRINGTABLE { IDS_A \"us a\"; }");
  MakeFile("strings_us/hlv_strings_painter.str", "STRINGTABLE { IDS_B \"painter b\"; }");
  StringTable table(symbols_.get(), folder);
  // The texts of both files in strings_us end up in one table.
  EXPECT_EQ(Text(table, 2), "painter b"); // the first lookup loads
  EXPECT_EQ(Text(table, 1), "us a");
  EXPECT_EQ(Text(table, 3), "<none>");

  // A hlv_strings.str directly in the folder takes the place of the one in strings_us, while the
  // painter file there is still read.
  MakeFile("hlv_strings.str", "STRINGTABLE { IDS_A \"own a\"; }");
  StringTable own(symbols_.get(), folder);
  EXPECT_EQ(Text(own, 1), "own a");
  EXPECT_EQ(Text(own, 2), "painter b");

  // A syntax error in any of the files read makes the whole Load fail.
  MakeFile("strings_us/hlv_strings_painter.str", "STRINGTABLE { IDS_B }");
  StringTable faulty(symbols_.get(), folder);
  EXPECT_FALSE(faulty.Load());
}

TEST_F(StringTableTest, Placeholders)
{
  struct Case
  {
    const char* text;
    std::vector<const char*> arguments;
    const char* result;
  };
  // Each "#" takes the next argument in turn, always at the first "#" left in the running text.
  // With "#" and "5", the first mark becomes "#" again and the second argument fills it, leaving
  // "5 of #". Arguments without a mark are dropped.
  const Case cases[] = {
    {"# of #", {"3", "5"}, "3 of 5"},
    {"# of #", {"#", "5"}, "5 of #"},
    {"no marks", {"1", "2", "3", "4"}, "no marks"},
    {"#", {"a", "b"}, "a"},
    {"#-#-#-#", {"1", "2", "3", "4"}, "1-2-3-4"},
    {"", {"x"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<String> arguments;
    for (const char* argument : c.arguments) arguments.emplace_back(argument);
    const String filled = StringFillPlaceholders(String(c.text), arguments.data(), int32(arguments.size()));
    EXPECT_EQ(filled.GetUtf8(), c.result);
  }
}

TEST_F(StringTableTest, LanguageSelection)
{
  struct Case
  {
    std::vector<std::string> folders; // language folders with a language file
    const char* preference;           // content of hlv_language.prf, or null for none
    const char* code;
    int32 packed;
  };
  // A preference picks its folder whatever the case, and the code keeps the folder's spelling, so
  // "de" gives "DE". Only its first line counts and trailing blanks go. Without a matching
  // preference, "us" wins when present, else the only folder. The code's characters are packed one
  // to a byte, first highest: "DE" gives 0x4445.
  const Case cases[] = {
    {{"Strings_DE", "strings_us"}, "de\nignored", "DE", 0x4445},
    {{"strings_de", "strings_us"}, nullptr, "us", 0x7573},
    {{"strings_de"}, nullptr, "de", 0x6465},
    {{"strings_de", "STRINGS_US"}, "xx", "US", 0x5553},
    {{"strings_jpn1"}, "JPN1  ", "jpn1", 0x6A706E31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folders[0]);
    // Both folders are removed first because each case builds its own tree and language list.
    std::filesystem::remove_all(Path("resource"));
    std::filesystem::remove_all(Path("prefs"));
    for (const std::string& folder : c.folders)
      MakeFile("resource/" + folder + "/hlv_language.str", folder + " name  \r\nsecond line");
    // Neither a strings folder without hlv_language.str nor a plain file whose name starts with
    // strings_ yields a language node.
    MakeFile("resource/strings_fr/hlv_strings.str", "STRINGTABLE {}"); // no language file: no node
    MakeFile("resource/strings_notes.txt", "a file, not a folder");
    if (c.preference) MakeFile("prefs/hlv_language.prf", c.preference);
    int32 packed = 0;
    ASSERT_TRUE(SelectLanguageFrom(Name("resource"), Name("prefs"), &packed));
    EXPECT_EQ(GetLanguageCode().GetUtf8(), c.code);
    EXPECT_EQ(GetStringsFolderName().GetUtf8(), std::string("strings_") + c.code);
    EXPECT_EQ(packed, c.packed);
    // Names are the first line of each language file, trailing blanks removed.
    std::set<std::string> names, expected;
    for (int32 i = 0; const LanguageNode* node = GetLanguageNode(i); i++) {
      names.insert(node->name.GetUtf8());
      // For "Strings_DE name" with code "DE", the substring starts at 15 - 2 - 5 = 8 and must read
      // "DE name".
      EXPECT_EQ(node->name.GetUtf8().substr(node->name.GetLength() - node->code.GetLength() - 5),
                node->code.GetUtf8() + " name");
    }
    for (const std::string& folder : c.folders) expected.insert(folder + " name");
    EXPECT_EQ(names, expected);
    // A negative index gives no node, just as an index past the last node ends the loop above.
    EXPECT_EQ(GetLanguageNode(-1), nullptr);
  }
  EXPECT_TRUE(ShownTexts().empty());

  std::filesystem::remove_all(Path("resource"));
  std::filesystem::create_directories(Path("resource/strings_it"));
  // When the only strings folder has no language file, selection fails and the code stays "us". A
  // single message box with DLG_OK reports it.
  EXPECT_FALSE(SelectLanguageFrom(Name("resource"), Name("prefs"), nullptr));
  EXPECT_EQ(GetLanguageCode().GetUtf8(), "us");
  const auto shown = boxes_.GetShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.GetUtf8(), "Internal Error: String Resource not found!");
  EXPECT_EQ(shown[0].flags, DLG_OK);
}

TEST_F(StringTableTest, LanguagePreferenceIsStoredBare)
{
  // The preference is written as the bare code, with no line end, into hlv_language.prf in the
  // prefs path.
  ASSERT_TRUE(SetLanguagePreference(String("de")));
  const std::string file =
    (std::filesystem::path(GeGetPrefsPath().GetFullString().GetUtf8()) / "hlv_language.prf").string();
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "de");
  std::filesystem::remove(file);
}

TEST_F(StringTableTest, PluginResourceRecords)
{
  MakeFile("plugin/res/hlv_symbols.h", SYMBOLS);
  MakeFile("plugin/res/strings_us/hlv_strings.str", "STRINGTABLE { IDS_B \"plug-in b\"; }");
  GeResource resource;
  // Init reads res/hlv_symbols.h below the given folder and the texts of the selected language
  // from res/strings_us.
  ASSERT_TRUE(resource.Init(Name("plugin")));
  EXPECT_EQ(resource.LoadString(2).GetUtf8(), "plug-in b");
  // An id the symbols know but that has no text gives "StrNotFound", not an empty string.
  EXPECT_EQ(resource.LoadString(3).GetUtf8(), "StrNotFound");
  EXPECT_EQ(resource.GetResourceFolder().GetFullString().GetUtf8(), Path("plugin/res"));
  EXPECT_EQ(resource.GetStringsFolder().GetFullString().GetUtf8(), Path("plugin/res/strings_us"));
  EXPECT_EQ(SymbolTable::FindValue(resource.GetSymbolTable(), String("IDS_C")), 3);

  // Without a folder of the language or of "us", the first strings folder serves.
  MakeFile("other/res/hlv_symbols.h", SYMBOLS);
  // This strings folder lies in "other" itself rather than in its res folder, and it is still
  // found.
  MakeFile("other/Strings_FR/hlv_strings.str", "STRINGTABLE { IDS_A \"fr a\"; }");
  GeResource other;
  ASSERT_TRUE(other.Init(Name("other")));
  EXPECT_EQ(other.LoadString(1).GetUtf8(), "fr a");

  MakeFile("nostrings/res/hlv_symbols.h", SYMBOLS);
  GeResource nostrings;
  // With no strings folder, Init fails, and LoadString then gives an empty string instead of
  // "StrNotFound".
  EXPECT_FALSE(nostrings.Init(Name("nostrings")));
  EXPECT_TRUE(nostrings.LoadString(1).IsEmpty());
  GeResource nosymbols;
  // A folder without res/hlv_symbols.h below it fails as well.
  EXPECT_FALSE(nosymbols.Init(Name("other/Strings_FR")));
}

} // namespace
