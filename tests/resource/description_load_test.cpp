// Reading descriptions from their files: strings, names, missing files, INCLUDE and its cycles, the
// registrations of the description module and the description the program ships.
#include <string>
#include <vector>

#include "resource/description_file_fixture.h"
#include "resource/parameter_id.h"
#include "resource/shipped_resource_fixture.h"

namespace {

// Three ids shared by Dbase and the descriptions that include it. ID_EXTRA only appears in
// includers.
const char* const BASE_HEADER = "enum { ID_SIZE = 2000, ID_SHARED = 2001, ID_EXTRA = 2002, };\n";
// Texts for two ids and for the description's own name, which becomes the group's name in the
// dumps.
const char* const BASE_STRINGS =
  "STRINGTABLE Dbase { ID_SIZE \"Size\"; ID_SHARED \"Shared\"; Dbase \"Base\"; }\n";
// The group named after the description holds ID_SIZE with a minimum. ID_SHARED sits beside the
// group, at the top level.
const char* const BASE_BLOCK = "CONTAINER Dbase\n{\n  GROUP Dbase\n  {\n    REAL ID_SIZE { MIN 1; }\n  }\n"
                               "  LONG ID_SHARED { }\n}\n";

// Everything comes from DescriptionFileTest: registering, writing the three files, finding,
// dumping trees and the shown message boxes.
class DescriptionLoadTest : public DescriptionFileTest
{};

TEST_F(DescriptionLoadTest, StringsAreReadFromTheFirstTableOnly)
{
  ASSERT_TRUE(Register(900200, "Dtest"));
  // ID_B takes 2 from the enum. Its text sits only in the second table, so the dump shows it with
  // empty names.
  WriteDescription(
    "Dtest", "enum { ID_A = 1, ID_B };\n", Container("Dtest", "LONG ID_A { }\nLONG ID_B { }"),
    "STRINGTABLE Dtest\n{\n  ID_A \"Alpha\" \"A\";\n  ;\n}\nSTRINGTABLE Dtest { ID_B \"Beta\"; }\n");
  DescriptionResource* description = Find("Dtest");
  ASSERT_NE(description, nullptr);
  // One entry only: the lone ";" adds nothing, and the second table is never read.
  ASSERT_EQ(description->GetStrings().GetCount(), 1);
  const CResourceObject* alpha = description->GetStrings().FindByName(String("ID_A"));
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->GetData()->GetString(0), String("Alpha"));
  EXPECT_EQ(alpha->GetData()->GetString(1), String("A"));
  EXPECT_EQ(DumpTree(description), "1/15 | 1=\"Alpha\" 2=\"A\" 10=1\n2/15 | 1=\"\" 2=\"\" 10=1\n");
  EXPECT_EQ(description->GetId(), 900200);
  // The description's name is itself a symbol whose value is its registered id.
  EXPECT_EQ(SymbolTable::FindValue(&description->GetSymbols(), String("Dtest")), 900200) << "its own name";
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(DescriptionLoadTest, AnotherNameInTheFilesIsReportedAndTheDescriptionStillLoads)
{
  ASSERT_TRUE(Register(900201, "Dtest"));
  // The block is named Dother, which is reported. The table is named dTEST, which matches Dtest
  // because case is ignored.
  WriteDescription("Dtest", "", "CONTAINER Dother { }\n", "STRINGTABLE dTEST { }\n");
  DescriptionResource* description = Find("Dtest");
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->GetName(), String("Dtest"));
  // The strings' name differs only in case, which counts as equal; the block's does not.
  ASSERT_EQ(ShownTexts().size(), 1u);
  // The one message is a warning box, and the description is still returned.
  EXPECT_EQ(boxes_.GetShown()[0].flags, DLG_ICONEXCLAMATION);
}

TEST_F(DescriptionLoadTest, MissingFilesAreSilentAndTriedAgain)
{
  ASSERT_TRUE(Register(900202, "Dtest"));
  DescriptionSet* set = GetProgramDescriptionSet();
  // Both lookups fail twice without a message. This shows a missing file leaves nothing behind
  // that would stop a later attempt.
  for (int attempt = 0; attempt < 2; attempt++) {
    EXPECT_EQ(set->FindDescriptionById(900202), nullptr);
    EXPECT_EQ(set->FindDescriptionByName(String("Dtest")), nullptr);
  }
  MakeFile("strings/description/Dtest.str", "STRINGTABLE Dtest { }\n");
  EXPECT_EQ(set->FindDescriptionById(900202), nullptr) << "the parameter block is still missing";
  EXPECT_TRUE(ShownTexts().empty());

  // Without a header only the description's own name is a symbol.
  MakeFile("res/description/Dtest.res", Container("Dtest", "GROUP Dtest { }"));
  DescriptionResource* description = set->FindDescriptionById(900202);
  ASSERT_NE(description, nullptr);
  // GROUP Dtest resolves to 900202 through the description's own name, the only symbol without a
  // header.
  EXPECT_EQ(DumpTree(description), "900202/1 | 1=\"\" 2=\"\" 10=0\n");
  EXPECT_EQ(set->FindDescriptionByName(String("Dtest")), description);
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(DescriptionLoadTest, FaultyStringsAreReportedWithTheirFile)
{
  ASSERT_TRUE(Register(900203, "Dtest"));
  const char* const faulty[] = {
    "STRINGTABLE Dtest\n{\n  ID_A Alpha;\n}\n",          // text without quotes
    "STRINGTABLE Dtest\n{\n  ID_A \"Alpha\" ID_B;\n}\n", // missing semicolon
    "\n\nSTRINGS Dtest { }\n",                           // another word
  };
  for (const char* strings : faulty) {
    SCOPED_TRACE(strings);
    WriteDescription("Dtest", "", Container("Dtest", ""), strings);
    EXPECT_EQ(Find("Dtest"), nullptr);
    const auto texts = ShownTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(Path("strings/description/Dtest.str")), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("line 3"), std::string::npos) << texts[0];
    // Cleared so each case counts only its own message.
    boxes_.Clear();
  }
}

TEST_F(DescriptionLoadTest, RegistrationsAreUniqueById)
{
  EXPECT_TRUE(Register(5155, "Obase"));
  // The id is taken, so the second name is refused and the first registration stays as it was.
  EXPECT_FALSE(Register(5155, "Oother"));
  ASSERT_NE(FindDescriptionRegistration(5155), nullptr);
  EXPECT_EQ(FindDescriptionRegistration(5155)->name, String("Obase"));
  EXPECT_EQ(FindDescriptionRegistration(5155)->resource, &resource_);
}

TEST_F(DescriptionLoadTest, IncludeLoadsTheOtherDescriptionFirstAndMerges)
{
  ASSERT_TRUE(Register(900210, "Dbase"));
  ASSERT_TRUE(Register(900211, "Dtest"));
  WriteDescription("Dbase", BASE_HEADER, BASE_BLOCK, BASE_STRINGS);
  // The same group again merges its children into the included one; the element with other settings
  // is added as a second copy; an included element declared again takes the new properties.
  WriteDescription("Dtest", "enum { ID_OWN = 3000 };\n",
                   Container("Dtest", "LONG ID_OWN { }\nINCLUDE Dbase;\nINCLUDE Dbase;\n"
                                      "REAL ID_SIZE { MAX 5; }\nGROUP Dbase { LONG ID_EXTRA { } }"),
                   "STRINGTABLE Dtest { ID_OWN \"Own\"; }\n");
  DescriptionSet* set = GetProgramDescriptionSet();
  // Dbase is not loaded before Dtest is read, so the INCLUDE has to load it.
  ASSERT_EQ(set->FindLoadedByName(String("Dbase")), nullptr);
  DescriptionResource* description = Find("Dtest");
  ASSERT_NE(description, nullptr);
  EXPECT_NE(set->FindLoadedByName(String("Dbase")), nullptr);
  EXPECT_EQ(DumpTree(description), "3000/15 | 1=\"Own\" 2=\"Own\" 10=1\n"
                                   "900210/1 | 1=\"Base\" 2=\"Base\" 10=0\n"
                                   "  2000/19 | 1=\"Size\" 2=\"Size\" 10=1 12='frea' 9=1 5=1 6=5\n"
                                   "  2002/15 | 1=\"\" 2=\"\" 10=1\n"
                                   "2001/15 | 1=\"Shared\" 2=\"Shared\" 10=1\n");
  // The included symbols and strings belong to the description now; the included tree is unchanged.
  EXPECT_EQ(SymbolTable::FindValue(&description->GetSymbols(), String("ID_SHARED")), 2001);
  EXPECT_NE(description->GetStrings().FindByName(String("ID_SIZE")), nullptr);
  // Dbase's own tree has neither the maximum nor ID_EXTRA. The includer changed only its merged
  // copies.
  EXPECT_EQ(DumpTree(Find("Dbase")), "900210/1 | 1=\"Base\" 2=\"Base\" 10=0\n"
                                     "  2000/19 | 1=\"Size\" 2=\"Size\" 10=1 12='frea' 9=1 5=1\n"
                                     "2001/15 | 1=\"Shared\" 2=\"Shared\" 10=1\n");
  // Root, then its second top-level element (the Dbase group after ID_OWN), then that group's
  // first child, ID_SIZE.
  const DescriptionElement* size = description->GetRoot()->GetFirstChild()->GetNextElement()->GetFirstChild();
  EXPECT_EQ(size->GetId().GetLevel(0).creator, 900210) << "an included element keeps its creator";
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(DescriptionLoadTest, IncludeMergesEqualElementsAndCopiesDifferentOnes)
{
  ASSERT_TRUE(Register(900212, "Dbase"));
  ASSERT_TRUE(Register(900213, "Dtest"));
  WriteDescription("Dbase", BASE_HEADER, BASE_BLOCK, BASE_STRINGS);
  // The second INCLUDE finds the group as it was and merges into it; ID_SHARED was changed in between,
  // so the included one is added again.
  WriteDescription("Dtest", "",
                   Container("Dtest", "INCLUDE Dbase;\nLONG ID_SHARED { HIDDEN; }\nINCLUDE Dbase;"), "");
  DescriptionResource* description = Find("Dtest");
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(DumpTree(description), "900212/1 | 1=\"Base\" 2=\"Base\" 10=0\n"
                                   "  2000/19 | 1=\"Size\" 2=\"Size\" 10=1 12='frea' 9=1 5=1\n"
                                   "2001/15 | 1=\"Shared\" 2=\"Shared\" 10=1 15=1\n"
                                   "2001/15 | 1=\"Shared\" 2=\"Shared\" 10=1\n");
}

TEST_F(DescriptionLoadTest, AcceptNamesDescriptionsByTheirIds)
{
  ASSERT_TRUE(Register(900214, "Dbase"));
  ASSERT_TRUE(Register(900215, "Dtest"));
  WriteDescription("Dbase", BASE_HEADER, BASE_BLOCK, BASE_STRINGS);
  WriteDescription("Dtest", "enum { ID_LINK = 1 };\n",
                   Container("Dtest", "STRING ID_LINK { ACCEPT { Dbase; Dtest; } }"), "");
  // Each ACCEPT name is stored as its registered id together with the name, including the
  // description's own.
  EXPECT_EQ(DumpTree(Find("Dtest")), "1/130 | 1=\"\" 2=\"\" 10=1 17={900214:\"Dbase\" 900215:\"Dtest\"}\n");
}

TEST_F(DescriptionLoadTest, CyclesOfIncludesFailEveryFileOfTheCycle)
{
  ASSERT_TRUE(Register(900220, "Done"));
  ASSERT_TRUE(Register(900221, "Dtwo"));
  ASSERT_TRUE(Register(900222, "Dself"));
  ASSERT_TRUE(Register(900223, "Dlink"));
  // Done and Dtwo include each other. Dself includes itself. Dlink reaches Done only through
  // ACCEPT.
  WriteDescription("Done", "", Container("Done", "INCLUDE Dtwo;"), "");
  WriteDescription("Dtwo", "", Container("Dtwo", "\nINCLUDE Done;"), "");
  WriteDescription("Dself", "", Container("Dself", "INCLUDE Dself;"), "");
  WriteDescription("Dlink", "", Container("Dlink", "STRING Dlink { ACCEPT { Done; } }"), "");

  EXPECT_EQ(Find("Done"), nullptr);
  auto texts = ShownTexts();
  // Dtwo is reported first, inside Done's load. The leading newline of its block is why the
  // expected line is 4.
  ASSERT_EQ(texts.size(), 2u) << "each file of the cycle is reported once";
  EXPECT_NE(texts[0].find(Path("res/description/Dtwo.res")), std::string::npos);
  EXPECT_NE(texts[0].find("line 4"), std::string::npos);
  EXPECT_NE(texts[1].find(Path("res/description/Done.res")), std::string::npos);
  // No description of the cycle stays in the set.
  EXPECT_EQ(GetProgramDescriptionSet()->GetCount(), 0);
  boxes_.Clear();

  EXPECT_EQ(Find("Dself"), nullptr);
  EXPECT_EQ(ShownTexts().size(), 1u);
  boxes_.Clear();

  // An ACCEPT by name that reaches the cycle fails like it.
  EXPECT_EQ(Find("Dlink"), nullptr);
  // Three messages: one for Dlink itself and two again for the cycle it reaches.
  EXPECT_EQ(ShownTexts().size(), 3u);
  EXPECT_EQ(GetLoadingDescriptionSet(), GetProgramDescriptionSet()) << "no load is left open";
}

TEST_F(DescriptionLoadTest, AFaultyIncludedFileStopsOnlyThatFileAndItsIncluder)
{
  ASSERT_TRUE(Register(900230, "Dbroken"));
  ASSERT_TRUE(Register(900231, "Dtest"));
  ASSERT_TRUE(Register(900232, "Dbase"));
  // NOTHING is no keyword, so Dbroken fails, and Dtest fails with it through its INCLUDE.
  WriteDescription("Dbroken", "", Container("Dbroken", "NOTHING;"), "");
  WriteDescription("Dtest", "", Container("Dtest", "INCLUDE Dbroken;"), "");
  WriteDescription("Dbase", BASE_HEADER, BASE_BLOCK, BASE_STRINGS);
  EXPECT_EQ(Find("Dtest"), nullptr);
  EXPECT_EQ(ShownTexts().size(), 2u);
  // An unrelated description still loads after those failures.
  EXPECT_NE(Find("Dbase"), nullptr);
}

// The shipped resource tree: the messages come from the program's string table, and the module
// registers the built-in descriptions.
class ShippedDescriptionTest : public ShippedResourceTest
{
protected:
  void SetUp() override
  {
    ShippedResourceTest::SetUp();
    ASSERT_EQ(started_, 1);
    ASSERT_NE(GetProgramDescriptionSet(), nullptr);
    // Data types left by earlier registrations are freed before the test types are registered
    // again.
    FreeCustomDataTypes();
    RegisterTestResourceTypes();
    // The shipped descriptions use the link besides the basic ones.
    ASSERT_TRUE(RegisterTestResourceType(DA_ALIASLINK, "LINK", nullptr));
  }
  void TearDown() override
  {
    // The base teardown runs first. The custom data types are freed after it.
    ShippedResourceTest::TearDown();
    FreeCustomDataTypes();
  }
};

TEST_F(ShippedDescriptionTest, TheModuleRegistersTheBuiltInDescriptionsAndTheIdType)
{
  ASSERT_EQ(DescriptionModuleStart(), 1);
  const struct
  {
    int32 id;
    const char* name;
  } expected[] = {
    {110050, "Obaselist"}, {5155, "Obase"},  {1001101, "GVbase"}, {int32(0x516C426D), "TLbitmap"},
    {544, "TLlayer"},      {547, "TLlayer"}, {5427, "SEmomix"},   {524, "TLsplinetext"},
  };
  for (const auto& row : expected) {
    SCOPED_TRACE(row.name);
    const DescriptionRegistration* registration = FindDescriptionRegistration(row.id);
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->name, String(row.name));
    EXPECT_EQ(registration->resource, GeGetProgramResource());
  }
  EXPECT_NE(FindCustomDataTypePlugin(CUSTOMDATATYPE_DESCID), nullptr);
  // A second start reports 0, and the registrations made by the first start remain.
  EXPECT_EQ(DescriptionModuleStart(), 0) << "the id type is registered once";
  EXPECT_EQ(FindDescriptionRegistration(5155)->name, String("Obase"));
}

TEST_F(ShippedDescriptionTest, NamedElementsDescribeTheirName)
{
  ASSERT_EQ(DescriptionModuleStart(), 1);
  // Read from the shipped files on first lookup by id.
  DescriptionResource* description = GetProgramDescriptionSet()->FindDescriptionById(110050);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(DumpTree(description), "110050/1 | 1=\"Basic Properties\" 2=\"Basic Properties\" 10=0 16=1\n"
                                   "  900/130 | 1=\"Name\" 2=\"Name\" 10=0\n");
  // The root takes the name of the group that carries the description's id.
  EXPECT_EQ(description->GetRoot()->GetSettings().GetString(ELEM_NAME), String("Basic Properties"));
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(ShippedDescriptionTest, EveryShippedDescriptionReads)
{
  // Under ids of their own, so that no registration of the module is needed; all names are registered
  // before the first is read, since descriptions include one another by name.
  std::vector<std::string> names;
  // One name for each .res file in the shipped description folder, taken from the file's stem.
  for (const auto& file : std::filesystem::directory_iterator(SourceResource() + "/res/description"))
    if (file.path().extension() == ".res") names.push_back(file.path().stem().string());
  ASSERT_FALSE(names.empty());
  for (size_t i = 0; i < names.size(); ++i)
    ASSERT_TRUE(RegisterDescription(990000 + int32(i), String(names[i].c_str()), nullptr));
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    DescriptionResource* description = GetProgramDescriptionSet()->FindDescriptionById(990000 + int32(i));
    ASSERT_NE(description, nullptr);
    EXPECT_NE(description->GetRoot()->GetFirstChild(), nullptr);
  }
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(ShippedDescriptionTest, MessagesUseTheProgramsTexts)
{
  TestFolderResource resource;
  // A throwaway resource folder under HALVANE_HOME, so the messages can quote a known path. It is
  // removed at the end.
  const std::string root = std::string(std::getenv("HALVANE_HOME")) + "/shipped-description";
  std::filesystem::create_directories(root + "/res/description");
  std::filesystem::create_directories(root + "/strings/description");
  resource.resource = Filename((root + "/res").c_str());
  resource.strings = Filename((root + "/strings").c_str());
  std::ofstream(root + "/res/description/Dtest.res") << "CONTAINER Dtest\n{\n  NAME ID_NONE;\n  FOO;\n}\n";
  std::ofstream(root + "/strings/description/Dtest.str") << "STRINGTABLE Dtest { }\n";
  // Registering with the folder resource makes the lookup read these files instead of the shipped
  // ones.
  ASSERT_TRUE(RegisterDescription(900240, String("Dtest"), &resource));

  EXPECT_EQ(GetProgramDescriptionSet()->FindDescriptionById(900240), nullptr);
  const std::string path = root + "/res/description/Dtest.res";
  EXPECT_EQ(ShownTexts(), (std::vector<std::string>{
                            "The string 'ID_NONE' is missing for the resource file '" + path + "' in line 3.",
                            "Error in the resource file '" + path + "' in line 4.",
                          }));
  std::filesystem::remove_all(root);
}

} // namespace
