// The command resource module: its start reads the command, command-string, menu and icon files and
// fails when one of the command files is missing or faulty; its end offers to save changed menus.
#include "resource/command_resource.h"

#include "resource/command_fixture.h"
#include "resource/menus.h"

namespace {

class CommandResourceTest : public CommandFixture
{
protected:
  void SetUp() override
  {
    CommandFixture::SetUp();
    // Ending first drops any sets left from the fixture's own set-up, so each test starts with
    // nothing started and no command set.
    CommandResourceEnd(); // the start creates the sets itself
    const std::filesystem::path resource = Path(GeGetResourcePath());
    // IDM_A and IDM_B go in the default group; the painter file puts IDM_C in IDG_TOOLS, which the
    // tests read back as group 10500.
    Write(resource / "res" / "hlv_commands.res", "COMMANDS { IDM_A IDD_X; IDM_B IDD_X; }\n");
    Write(resource / "res" / "hlv_commands_painter.res", "COMMANDS IDG_TOOLS { IDM_C IDD_X; }\n");
    Write(resource / "strings_us" / "hlv_command_strings.str",
          "COMMANDSTRINGS { IDM_A \"A\" \"\" IDM_B \"B\" \"\" }\n");
    Write(resource / "strings_us" / "hlv_commands_painter.str", "COMMANDSTRINGS { IDM_C \"C\" \"\" }\n");
    // The menu lists IDM_A and IDM_C; the tests find it under id 300 and later replace it.
    Write(resource / "res" / "menus" / "hlv_m_test.res", "MENU M_TEST { IDM_A; IDM_C; }\n");
    Write(resource / "icons" / "hlv_icons.res", "ICONPOOL P { FILENAME \"p.tif\"; IDM_A; IDM_B; }\n");
  }

  void TearDown() override
  {
    CommandFixture::TearDown();
    // Errors are swallowed, so teardown also passes when a test has already removed one of these
    // files.
    std::error_code ignored;
    for (const char* folder : {"res", "strings_us", "icons"})
      std::filesystem::remove_all(Path(GeGetResourcePath()) / folder, ignored);
  }
};

TEST_F(CommandResourceTest, StartReadsEveryFile)
{
  ASSERT_EQ(CommandResourceStart(), 1);
  EXPECT_TRUE(CommandResourceIsStarted());
  EXPECT_TRUE(Shown().empty());
  // The three commands are IDM_A and IDM_B from the main file and IDM_C from the painter file, so
  // both command files were read.
  EXPECT_EQ(GetCommandSet()->GetCount(), 3);
  EXPECT_EQ(Command("IDM_C")->GetGroup(), 10500);
  // 102 is the id IDM_C gets, so the painter's command-string file was read too.
  EXPECT_EQ(GetCommandName(102), String("C"));
  ASSERT_NE(GetCResource(CRESOURCE_MENUS)->FindById(300), nullptr);
  EXPECT_EQ(GetCResource(CRESOURCE_ICONS)->GetCount(), 1);
  CommandResourceEnd();
  EXPECT_FALSE(CommandResourceIsStarted());
  // Ending frees the sets, so the getter gives null rather than an empty set.
  EXPECT_EQ(GetCommandSet(), nullptr);
}

TEST_F(CommandResourceTest, MissingCommandFileFailsTheStartAndSkipsTheMenus)
{
  std::filesystem::remove(Path(GeGetResourcePath()) / "res" / "hlv_commands_painter.res");
  // Without the painter command file the start returns 0, even though the main command file is
  // still read.
  EXPECT_EQ(CommandResourceStart(), 0);
  EXPECT_FALSE(CommandResourceIsStarted());
  EXPECT_EQ(GetCommandSet()->GetCount(), 2); // the other reads still ran
  EXPECT_EQ(GetCResource(CRESOURCE_MENUS)->GetCount(), 0);
}

TEST_F(CommandResourceTest, FaultyMenuFailsTheStart)
{
  // The menu entry lacks its ";", so the parse fails, the start returns 0 and exactly one message
  // box reports it.
  Write(Path(GeGetResourcePath()) / "res" / "menus" / "hlv_m_test.res", "MENU M_TEST { IDM_A }\n");
  EXPECT_EQ(CommandResourceStart(), 0);
  EXPECT_EQ(boxes_.GetShown().size(), 1u);
}

TEST_F(CommandResourceTest, EndSavesChangedMenusWhenTheUserAgrees)
{
  // Two rounds: the first refuses the save, the second accepts it. Each round starts, puts a
  // one-entry tree (IDM_B) into menu 300, queues the answer and ends, so End asks exactly once.
  for (const int32 answer : {DLG_R_NO, DLG_R_YES}) {
    ASSERT_EQ(CommandResourceStart(), 1);
    BaseContainer tree;
    tree.InsData(MENU_COMMAND, ContainerData(String("IDM_B")));
    ASSERT_TRUE(GetCResource(CRESOURCE_MENUS)->SetResourceObj(300, tree));
    boxes_.Clear();
    boxes_.AddAnswer(answer);
    CommandResourceEnd();
    ASSERT_EQ(boxes_.GetShown().size(), 1u);
    EXPECT_EQ(boxes_.GetShown()[0].flags, DLG_YESNO + DLG_ICONQUESTION);
    // The prefs file exists only after the yes round; the no round writes nothing.
    EXPECT_EQ(std::filesystem::exists(Path(GeGetPrefsPath()) / "hlv_M_TEST.res"), answer == DLG_R_YES);
  }
  // At the next start the user's menu replaces the program's.
  ASSERT_EQ(CommandResourceStart(), 1);
  CResourceObject* menu = GetCResource(CRESOURCE_MENUS)->FindById(300);
  ASSERT_NE(menu, nullptr);
  // One entry, IDM_B, instead of the shipped IDM_A and IDM_C, shows that the saved file was read
  // in place of the shipped menu.
  EXPECT_EQ(menu->GetData()->GetCount(), 1);
  EXPECT_EQ(menu->GetData()->GetString(MENU_COMMAND), String("IDM_B"));
}

} // namespace
