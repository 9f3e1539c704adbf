// The parameter block grammar: what trees small description files give, and which files are faulty.
#include "resource/description_parser.h"

#include <string>

#include "resource/description_file_fixture.h"
#include "resource/text_parser.h"

namespace {

constexpr int32 TEST_DESCRIPTION_ID = 900100;

const char* const TEST_HEADER = R"(enum
{
  ID_A = 1000,
  ID_B,
  ID_C,
  ID_S,
  ID_G,
  ID_ONE = 1,
  ID_TWO,
};
)";

const char* const TEST_STRINGS = R"(STRINGTABLE Dtest
{
  ID_A "Alpha" "A";
  ID_B "Beta";
  ID_S "Sub";
  ID_ONE "One";
  ID_TWO "Two";
  SEPARATOR "Sep";
}
)";

// Fixture that writes a description file named Dtest from the shared header, a container body and
// the string table, then loads it. SetUp registers the id first, so each test below can load Dtest
// by name.
class DescriptionGrammarTest : public DescriptionFileTest
{
protected:
  void SetUp() override
  {
    DescriptionFileTest::SetUp();
    // The ASSERT ends the test at once if the id cannot be registered, since none of the loads
    // below could then succeed.
    ASSERT_TRUE(Register(TEST_DESCRIPTION_ID, "Dtest"));
  }
  // The tree of a CONTAINER block with this body.
  std::string TreeOf(const std::string& body)
  {
    WriteDescription("Dtest", TEST_HEADER, Container("Dtest", body), TEST_STRINGS);
    return DumpTree(Find("Dtest"));
  }
};

// One row of the grammar table: a body to parse and the dump it must give.
struct TreeCase
{
  // Passed to SCOPED_TRACE, so a failure names the row.
  const char* title;
  const char* body;
  // One line per element, with a child indented two spaces below its parent. Where the file gives
  // no identifier, the expected line begins with "auto" instead of a number.
  const char* tree;
};

// With the header's enum, ID_A to ID_G are 1000 to 1004 and ID_ONE, ID_TWO are 1 and 2. Worked
// example from the first row: MIN 50 before UNIT PERCENT and MAX 200 after it both end divided by
// 100, as 0.5 and 2. In the degrees row, MIN 90 becomes 90 × 0.0174533 = 1.5708. In the time row,
// 0.0004 rounds to 0s and 1.0006 rounds to 1.001s.
const TreeCase TREE_CASES[] = {
  {"limits before and after UNIT end in the same units; the type's step is rescaled",
   "REAL ID_A { MIN 50; UNIT PERCENT; MAX 200; }",
   "1000/19 | 1=\"Alpha\" 2=\"A\" 10=1 12='fpct' 9=0.01 5=0.5 6=2\n"},
  {"DEFAULT is not scaled; ANIM, HIDDEN, OPEN, PARENTID",
   "REAL ID_B { UNIT PERCENT; DEFAULT 50; ANIM MIX; HIDDEN; OPEN; PARENTID ID_G; }",
   "1001/19 | 1=\"Beta\" 2=\"Beta\" 10=2 12='fpct' 9=0.01 16=50 15=1 25=1 20=1004\n"},
  {"degrees", "REAL ID_A { MIN 90; UNIT DEGREE; }",
   "1000/19 | 1=\"Alpha\" 2=\"A\" 10=1 12='fdgr' 9=0.0174533 5=1.5708\n"},
  {"children of a group take no level of it, children of a sub-container do",
   "GROUP ID_G { LONG ID_A { } }\nSUBCONTAINER ID_S { LONG ID_B { } }",
   "1004/1 | 1=\"\" 2=\"\" 10=0\n"
   "  1000/15 | 1=\"Alpha\" 2=\"A\" 10=1\n"
   "1003/5 | 1=\"Sub\" 2=\"Sub\" 10=0\n"
   "  1003/5 1001/15 | 1=\"Beta\" 2=\"Beta\" 10=1\n"},
  {"group properties; DEFAULT in a group reads an integer",
   "GROUP ID_G { DEFAULT 1; LAYOUTGROUP; SCALE_V; COLUMNS 2; NAME ID_B; }",
   "1004/1 | 1=\"Beta\" 2=\"Beta\" 10=0 16=1 23=1 29=1 22=2\n"},
  {"a group without identifier gets an automatic id and no name", "GROUP { LONG ID_A { } }",
   "auto/1 | 1=\"\" 2=\"\" 10=0\n"
   "  1000/15 | 1=\"Alpha\" 2=\"A\" 10=1\n"},
  {"a vector limit with one number stands for three", "VECTOR ID_A { MIN 5; MAX 1 2 -3; STEP 0.5 ; }",
   "1000/23 | 1=\"Alpha\" 2=\"A\" 10=1 12='frea' 5=(5,5,5) 6=(1,2,-3) 9=(0.5,0.5,0.5)\n"},
  {"cycle entries by symbol, with a second name, and by number",
   "LONG ID_A { CYCLE { ID_ONE; ID_TWO, ID_B; 7, ID_A; } DEFAULT 2; }",
   "1000/15 | 1=\"Alpha\" 2=\"A\" 10=1 14={1:\"One\" 2:\"Beta\" 7:\"Alpha\"} 16=2\n"},
  {"port keywords; CREATEPORT with and without a count",
   "LONG ID_A { INPORT; OUTPORT; EDITPORT; STATICPORT; NEEDCONNECTION; MULTIPLE; PORTONLY; NOTMOVABLE; "
   "ITERATOR; CREATEPORT; MINPORTS 1; MAXPORTS 4; }\nLONG ID_B { CREATEPORT 3; }",
   "1000/15 | 1=\"Alpha\" 2=\"A\" 10=1 50=1 51=1 60=1 52=1 53=1 54=1 55=1 59=1 61=1 56=1 57=1 58=4\n"
   "1001/15 | 1=\"Beta\" 2=\"Beta\" 10=1 56=3\n"},
  {"separators and buttons; the word SEPARATOR names the separators' strings",
   "SEPARATOR { LINE; }\nBUTTON ID_C { }\nSEPARATOR { }",
   "auto/11 | 1=\"Sep\" 2=\"Sep\" 10=0 21=11 18=1\n"
   "1002/8 | 1=\"\" 2=\"\" 10=0 21=8\n"
   "auto/11 | 1=\"Sep\" 2=\"Sep\" 10=0 21=11\n"},
  {"an element declared again adds to the first, wherever it stands",
   "REAL ID_A { MIN 1; }\nGROUP ID_G { REAL ID_A { MAX 2; } }",
   "1000/19 | 1=\"Alpha\" 2=\"A\" 10=1 12='frea' 9=1 5=1 6=2\n"
   "1004/1 | 1=\"\" 2=\"\" 10=0\n"},
  {"SHOW and HIDE by path; a missing element is no error",
   "SUBCONTAINER ID_S { LONG ID_B { } }\nLONG ID_A { HIDDEN; }\nHIDE ID_S.ID_B;\nSHOW ID_A;\nHIDE ID_C;",
   "1003/5 | 1=\"Sub\" 2=\"Sub\" 10=0\n"
   "  1003/5 1001/15 | 1=\"Beta\" 2=\"Beta\" 10=1 15=1\n"
   "1000/15 | 1=\"Alpha\" 2=\"A\" 10=1 15=0\n"},
  {"keywords of the data type, one per form",
   "LONG ID_A { FLAGWORD; COUNT 3; FACTOR 1.5; LABEL ID_B; OFFSET 2; }",
   "1000/15 | 1=\"Alpha\" 2=\"A\" 10=1 1000=1 1001=3 1002=1.5 1003=\"Beta\" 1004=(2,2,2)\n"},
  {"text values name strings; times lie on whole milliseconds",
   "STRING ID_A { DEFAULT ID_B; }\nBASETIME ID_B { MIN 0.0004; MAX 2.5; DEFAULT 1.0006; }",
   "1000/130 | 1=\"Alpha\" 2=\"A\" 10=1 16=\"Beta\"\n"
   "1001/22 | 1=\"Beta\" 2=\"Beta\" 10=1 5=0s 6=2.5s 16=1.001s\n"},
  {"ACCEPT and REFUSE by number and by symbol; CUSTOMGUI SUBDESCRIPTION",
   "STRING ID_A { ACCEPT { 5155; ID_G; } REFUSE { 7; } CUSTOMGUI SUBDESCRIPTION; }",
   "1000/130 | 1=\"Alpha\" 2=\"A\" 10=1 17={5155:\"\" 1004:\"ID_G\"} 19={7:\"\"} 21=0\n"},
  {"kinds without values read no DEFAULT; stray semicolons are skipped",
   "SUBCONTAINER ID_S { DEFAULT; ; }\n;", "1003/5 | 1=\"Sub\" 2=\"Sub\" 10=0\n"},
};

TEST_F(DescriptionGrammarTest, FilesGiveTheirTrees)
{
  // The rows share one fixture, so the per-row Flush and the box clearing below keep one row's
  // description and reports out of the next.
  for (const TreeCase& row : TREE_CASES) {
    SCOPED_TRACE(row.title);
    // Each row is a fresh description: a failed one is not kept, a loaded one is dropped here.
    GetProgramDescriptionSet()->Flush();
    EXPECT_EQ(TreeOf(row.body), row.tree);
    // A well-formed row must raise no message box at all, so a missing string or a soft fault
    // would also fail the row.
    EXPECT_TRUE(ShownTexts().empty());
    // ShownTexts reads the accumulated boxes; without clearing, an earlier row's reports would
    // count against this one.
    boxes_.Clear();
  }
}

TEST_F(DescriptionGrammarTest, UnitsScaleByTheirFactors)
{
  // Here UNIT PERCENT comes before MIN, the reverse of the grammar table. Both orders must give
  // the same scaled limit.
  TreeOf("REAL ID_A { MIN 90; UNIT DEGREE; }\nREAL ID_B { UNIT PERCENT; MIN 50; }");
  DescriptionResource* description = Find("Dtest");
  ASSERT_NE(description, nullptr);
  // The first child of the root is ID_A, the degree element; its next sibling is ID_B.
  const DescriptionElement* degrees = description->GetRoot()->GetFirstChild();
  ASSERT_NE(degrees, nullptr);
  // 90 degrees times the factor 0.017453292 (π/180) gives 1.5707963.
  EXPECT_FLOAT_EQ(degrees->GetSettings().GetFloat(ELEM_MIN), 1.5707963f);
  EXPECT_FLOAT_EQ(ElementUnitScale(degrees->GetSettings()), 0.017453292f);
  // 50 percent divided by 100 gives 0.5.
  EXPECT_FLOAT_EQ(degrees->GetNextElement()->GetSettings().GetFloat(ELEM_MIN), 0.5f);
}

TEST_F(DescriptionGrammarTest, ScalingFollowsTheValueKind)
{
  // The container's own kind is DA_LONG, yet each entry below has a different value type. So the
  // scaling must go by each stored value's type, not by the container.
  BaseContainer settings(DA_LONG);
  settings.SetInt(ELEM_MIN, 7);
  settings.SetVector(ELEM_MAX, Vector(1.0f, -2.0f, 4.0f));
  BaseTime time;
  time.SetSecond(2.0f);
  settings.SetTime(ELEM_STEP, time);
  settings.SetString(ELEM_NAME, String("n"));
  // ELEM_DEFAULT is never set, so the loop also covers an id the container lacks.
  for (int32 id : {ELEM_MIN, ELEM_MAX, ELEM_STEP, ELEM_NAME, ELEM_DEFAULT})
    ScaleElementValue(settings, id, 0.5f);
  // 7 × 0.5 = 3.5, and the integer result drops the fraction to 3.
  EXPECT_EQ(settings.GetInt(ELEM_MIN), 3) << "integers are cut toward zero";
  // Each vector component is scaled: -2 × 0.5 = -1.
  EXPECT_EQ(settings.GetVector(ELEM_MAX).y, -1.0f);
  // A time is scaled through its seconds: 2s × 0.5 = 1s.
  EXPECT_FLOAT_EQ(settings.GetTime(ELEM_STEP).GetSecond(), 1.0f);
  // Strings are left unchanged by scaling.
  EXPECT_EQ(settings.GetString(ELEM_NAME), String("n"));
  EXPECT_EQ(settings.FindIndex(ELEM_DEFAULT), -1) << "a missing value stays missing";
}

TEST_F(DescriptionGrammarTest, AutomaticIdsAreUniqueAndIdsNameTheirDescription)
{
  // Two unnamed groups and a separator draw automatic ids; the LONG element keeps its symbol's id.
  TreeOf("GROUP { }\nGROUP { }\nSEPARATOR { }\nLONG ID_A { }");
  DescriptionResource* description = Find("Dtest");
  ASSERT_NE(description, nullptr);
  const DescriptionElement* first = description->GetRoot()->GetFirstChild();
  ASSERT_NE(first, nullptr);
  const DescriptionElement* second = first->GetNextElement();
  const DescriptionElement* separator = second->GetNextElement();
  const int32 a = first->GetId().GetLevel(0).id;
  const int32 b = second->GetId().GetLevel(0).id;
  // Automatic ids start at DESCRIPTION_AUTO_ID_FIRST and rise in file order.
  EXPECT_GE(a, DESCRIPTION_AUTO_ID_FIRST);
  EXPECT_GT(b, a);
  // The separator takes the next id from the same counter as the groups.
  EXPECT_GT(separator->GetId().GetLevel(0).id, b);
  // The creator stored in the first level is the id registered for Dtest in SetUp.
  EXPECT_EQ(separator->GetNextElement()->GetId().GetLevel(0).creator, TEST_DESCRIPTION_ID);
}

TEST_F(DescriptionGrammarTest, MissingStringsAreReportedAndReadingGoesOn)
{
  const std::string tree =
    TreeOf("LONG ID_A {\n  NAME ID_C;\n  CYCLE { 5; }\n}\nSTRING ID_B { DEFAULT ID_G; }");
  // A failed NAME keeps the element's own texts. The cycle entry and the string DEFAULT stay as
  // empty texts, and the element is still kept.
  EXPECT_EQ(
    tree, "1000/15 | 1=\"Alpha\" 2=\"A\" 10=1 14={5:\"\"}\n1001/130 | 1=\"Beta\" 2=\"Beta\" 10=1 16=\"\"\n");
  const auto texts = ShownTexts();
  // One report per missing string, in file order. The reports do not stop the reading, unlike the
  // faults below.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find("'ID_C'"), std::string::npos);
  EXPECT_NE(texts[0].find("Dtest.res"), std::string::npos);
  EXPECT_NE(texts[0].find("line 4"), std::string::npos);
  EXPECT_NE(texts[1].find("line 5"), std::string::npos);
  EXPECT_NE(texts[2].find("'ID_G'"), std::string::npos);
  for (const auto& shown : boxes_.GetShown()) EXPECT_EQ(shown.flags, DLG_ICONEXCLAMATION);
}

// One faulty body and the line its single report must name.
struct FaultCase
{
  const char* title;
  const char* body;
  int32 line;
};

// The body starts on line 3 of the file.
const FaultCase FAULT_CASES[] = {
  {"element block without its opening brace", "REAL ID_A MIN 1; }", 3},
  {"unknown keyword", "FOO;", 3},
  {"identifier that is no symbol", "REAL ID_NONE { }", 3},
  {"missing semicolon", "REAL ID_A { MIN 1 }", 3},
  {"LINE outside a separator", "REAL ID_A {\n  LINE;\n}", 4},
  {"UNIT outside reals and vectors", "LONG ID_A { UNIT PERCENT; }", 3},
  {"unknown unit", "REAL ID_A { UNIT FURLONG; }", 3},
  {"unknown ANIM word", "LONG ID_A { ANIM SOMETIMES; }", 3},
  {"element inside a value element", "REAL ID_A {\n  REAL ID_B { }\n}", 4},
  {"CUSTOMGUI that is not registered", "REAL ID_A { CUSTOMGUI NOSUCHGUI; }", 3},
  {"COLUMNS without a number", "GROUP ID_G { COLUMNS many; }", 3},
  {"COLUMNS outside a group", "SUBCONTAINER ID_S { COLUMNS 2; }", 3},
  {"keyword of an unknown form", "LONG ID_A { BROKEN; }", 3},
  {"ACCEPT of neither symbol nor description", "STRING ID_A { ACCEPT { Dnowhere; } }", 3},
  {"ACCEPT entry without semicolon", "STRING ID_A { ACCEPT { 5 } }", 3},
  {"INCLUDE of an unknown description", "\nINCLUDE Dnowhere;", 4},
  {"PARENTGROUP that is no symbol", "PARENTGROUP ID_NONE;", 3},
  {"MINPORTS without a number", "LONG ID_A { MINPORTS; }", 3},
  {"CYCLE entry that is a text", "LONG ID_A { CYCLE { \"text\"; } }", 3},
  {"CYCLE outside an integer", "REAL ID_A { CYCLE { 1; } }", 3},
  {"separator without a block", "SEPARATOR;", 3},
  {"vector limit with two numbers", "VECTOR ID_A { MIN 1 2; }", 3},
  {"value that is not a number", "REAL ID_A { MAX ID_B; }", 3},
};

TEST_F(DescriptionGrammarTest, FaultyBlocksAreReportedWithFileAndLineAndNotKept)
{
  for (const FaultCase& row : FAULT_CASES) {
    SCOPED_TRACE(row.title);
    // A fault drops the whole description, not just the faulty element.
    EXPECT_EQ(TreeOf(row.body), "");
    // Not even a partly read description stays in the set.
    EXPECT_EQ(GetProgramDescriptionSet()->GetCount(), 0);
    const auto texts = ShownTexts();
    // Exactly one report: reading stops at the first fault rather than reporting later ones too.
    ASSERT_EQ(texts.size(), 1u);
    // The report names the full path of the description file.
    EXPECT_NE(texts[0].find(Path("res/description/Dtest.res")), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("line " + std::to_string(row.line)), std::string::npos) << texts[0];
    EXPECT_EQ(boxes_.GetShown()[0].flags, DLG_ICONEXCLAMATION);
    boxes_.Clear();
  }
}

TEST_F(DescriptionGrammarTest, FaultyFilesOutsideBlocks)
{
  // These contents are written as whole files, without the CONTAINER wrapper that TreeOf adds.
  const struct
  {
    const char* title;
    const char* content;
  } rows[] = {
    {"the end of the file inside a block", "CONTAINER Dtest\n{\n  GROUP ID_G {\n    LONG ID_A {\n"},
    {"another word than CONTAINER", "DESCRIPTION Dtest { }\n"},
    {"CONTAINER without a name", "CONTAINER { }\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    // WriteDescription is called directly here; loading is then checked through Find.
    WriteDescription("Dtest", TEST_HEADER, row.content, TEST_STRINGS);
    EXPECT_EQ(Find("Dtest"), nullptr);
    EXPECT_EQ(ShownTexts().size(), 1u);
    boxes_.Clear();
  }
}

TEST_F(DescriptionGrammarTest, DeepNestingIsAFaultNotACrash)
{
  std::string body;
  // The 2000 GROUP blocks are never closed, so the file is faulty in any case. The test asks that
  // such depth ends in a single report instead of bringing the process down.
  for (int i = 0; i < 2000; i++) body += "GROUP {\n";
  EXPECT_EQ(TreeOf(body), "");
  EXPECT_EQ(ShownTexts().size(), 1u);
}

// A custom data type without a resource data type of its own: the description keyword, defaults and
// further keywords come from it.
class TestLinkType : public CustomDataType
{
public:
  // The description keyword and keywords come from this type, as the comment above says.
  int32 GetId() const override { return DA_ALIASLINK; }
  // No value of this type is ever made here, so the data members are no-ops that only satisfy the
  // interface.
  void* AllocData() override { return nullptr; }
  void FreeData(void*) override {}
  bool CopyData(const void*, void*, AliasTable*) override { return true; }
  int32 Compare(const void*, const void*) override { return 0; }
  bool WriteData(const void*, HyperFile*) override { return true; }
  bool ReadData(void*, HyperFile*, int32) override { return true; }
  // The word that opens an element of this type in a description file, as in "LINK ID_A".
  const char* GetResourceSymbol() const override { return "LINK"; }
  const ResourceDataTypeKeyword* GetProperties() const override
  {
    // HIDE_ICON is stored under key 10000, where the tree shows 10000=1. The all-zero row ends the
    // table.
    static const ResourceDataTypeKeyword properties[] = {{1, 10000, "HIDE_ICON"}, {0, 0, nullptr}};
    return properties;
  }
  // Called for each new element of this type. The test's tree shows this value as 21=1009415
  // without the file naming any custom GUI.
  void FillDefaults(BaseContainer* settings) override { settings->SetInt(ELEM_CUSTOMGUI, 1009415); }
};

TEST_F(DescriptionGrammarTest, CustomDataTypesNameElementsOfTheirOwn)
{
  // The type must be registered before TreeOf, or the LINK keyword would be unknown to the parser.
  ASSERT_TRUE(RegisterCustomDataTypePlugin(String("LINK"), 0, new TestLinkType, 0));
  EXPECT_EQ(TreeOf("LINK ID_A { HIDE_ICON; }"), "1000/133 | 1=\"Alpha\" 2=\"A\" 10=0 21=1009415 10000=1\n");
  GetProgramDescriptionSet()->Flush();
  // FLAGWORD worked under LONG in the grammar table. Under LINK only this type's table applies, so
  // the file is faulty.
  EXPECT_EQ(TreeOf("LINK ID_A { FLAGWORD; }"), "") << "the keywords of another type do not apply";
}

// A stand-in plug-in tree: a library entry with two custom GUIs below it, and one after it.
class TestLibraryEntry : public PluginEntry
{
public:
  using PluginEntry::PluginEntry;
  // Not a custom GUI type, so a search by symbol must pass over it, as the "library" lookup shows.
  int32 GetPluginType() const override { return PLUGINTYPE_ANY; }
};

// A custom GUI registration that answers one symbol and shows exactly one data type.
class TestGuiEntry : public CustomGuiRegistration
{
public:
  TestGuiEntry(int32 id, const char* symbol, int32 shows)
      : CustomGuiRegistration(id, String("gui")), symbol_(symbol), shows_(shows)
  {}
  const char* GetResourceSymbol() const override { return symbol_; }
  // Hands out a pointer to the one stored type. The pointer stays valid as long as this entry
  // lives.
  int32 GetResourceDataTypes(const int32** types) const override
  {
    *types = &shows_;
    return 1;
  }

private:
  const char* symbol_;
  // The single data type this GUI shows; checked against the element's kind when CUSTOMGUI names
  // it.
  int32 shows_;
};

TEST_F(DescriptionGrammarTest, CustomGuiIsFoundDepthFirstAndMustShowTheKind)
{
  // The library lives on the stack; the plug-in list must stop pointing at it before the test
  // returns.
  TestLibraryEntry library(1, String("library"));
  auto* slider = new TestGuiEntry(1000489, "REALSLIDER", DA_REAL);
  auto* text = new TestGuiEntry(200000007, "MULTISTRING", DA_STRING);
  slider->InsertUnderLast(&library);
  text->InsertUnderLast(&library);
  auto* later = new TestGuiEntry(55, "REALSLIDER", DA_LONG); // found only after the children above
  // The sibling comes after the library's children in a depth-first walk.
  library.AppendSibling(later);
  SetFirstPluginEntry(&library);

  // The first REALSLIDER met is the library's child, not the later sibling.
  EXPECT_EQ(FindCustomGuiPlugin(&library, "REALSLIDER"), slider);
  EXPECT_EQ(FindCustomGuiPlugin(&library, "MULTISTRING"), text);
  EXPECT_EQ(FindCustomGuiPlugin(&library, "library"), nullptr) << "only custom GUIs, by their symbol";

  // The two texts come from the string table, and 21= holds the ids of the GUI entries found.
  EXPECT_EQ(TreeOf("REAL ID_A { CUSTOMGUI REALSLIDER; }\nSTRING ID_B { CUSTOMGUI MULTISTRING; }"),
            "1000/19 | 1=\"Alpha\" 2=\"A\" 10=1 12='frea' 9=1 21=1000489\n"
            "1001/130 | 1=\"Beta\" 2=\"Beta\" 10=1 21=200000007\n");
  GetProgramDescriptionSet()->Flush();
  // The first REALSLIDER shows only DA_REAL. Its rejection makes the file faulty, even though the
  // later entry of the same symbol shows DA_LONG.
  EXPECT_EQ(TreeOf("LONG ID_A { CUSTOMGUI REALSLIDER; }"), "")
    << "the first REALSLIDER does not show integers";
  // Resetting the list before removing and deleting the sibling keeps the plug-in list from
  // pointing at freed entries.
  SetFirstPluginEntry(nullptr);
  later->Remove();
  delete later;
}

} // namespace
