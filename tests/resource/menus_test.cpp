// Menus: the MENU block reader, the user's menu files, and that a saved menu reads back identically.
#include "resource/menus.h"

#include "resource/command_fixture.h"

namespace {

class MenusTest : public CommandFixture
{
protected:
  CResource* Menus() { return GetCResource(CRESOURCE_MENUS); }
  CResourceObject* Menu(const char* name) { return Menus()->FindByName(String(name)); }

  // The menu container as one line: commands by name, "-" for a separator, "[title ...]" for a
  // sub-menu (its id 1 or 5 before the bracket).
  static std::string Describe(const BaseContainer& container)
  {
    std::string text;
    ContainerBrowser browser(&container);
    int32 id;
    ContainerData* value;
    while (browser.GetNext(&id, &value)) {
      if (!text.empty()) text += " ";
      if (id == MENU_COMMAND)
        text += value->GetString().GetUtf8();
      else if (id == MENU_SEPARATOR)
        text += "-";
      else if (id == MENU_TITLE)
        text += "'" + value->GetString().GetUtf8() + "'";
      else if (id == MENU_SUBMENU || id == MENU_SUBMENU_TEXT)
        text += std::to_string(id) + "[" + Describe(*value->GetContainer()) + "]";
      else
        text += "?";
    }
    return text;
  }
};

struct MenuCase
{
  const char* text;
  const char* expected; // Describe of M_TEST
};

TEST_F(MenusTest, BlocksGiveTheMenuTree)
{
  // Leading, trailing and repeated separators collapse. Empty sub-menus and unknown commands are
  // dropped, while PLUGIN_CMD_ names are kept. In the fifth case, dropping the empty S leaves two
  // adjacent separators, which become one. A named sub-menu is stored under id 1 with its name as
  // title, and a quoted one under id 5.
  const MenuCase cases[] = {
    {"MENU M_TEST { SEPARATOR; IDM_A; SEPARATOR; SEPARATOR; IDM_B; SEPARATOR; }", "IDM_A - IDM_B"},
    {"MENU M_TEST { SUBMENU S { } IDM_A; }", "IDM_A"},
    {"MENU M_TEST { SUBMENU \"Text\" { IDM_A; } }", "5['Text' IDM_A]"},
    {"MENU M_TEST { IDM_A; SEPARATOR; SUBMENU FILE { IDM_B; SUBMENU \"x\" { IDM_C; } } IDM_D; }",
     "IDM_A - 1['FILE' IDM_B 5['x' IDM_C]] IDM_D"},
    {"MENU M_TEST { IDM_A; SEPARATOR; SUBMENU S { } SEPARATOR; IDM_B; }", "IDM_A - IDM_B"},
    {"MENU M_TEST { IDM_UNKNOWN; IDM_A; PLUGIN_CMD_1000001; }", "IDM_A PLUGIN_CMD_1000001"},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(ReadText(c.text));
    ASSERT_NE(Menu("M_TEST"), nullptr);
    // Each case reads M_TEST again, and the menu keeps id 300 because the block replaces the
    // existing menu instead of adding one.
    EXPECT_EQ(Menu("M_TEST")->GetId(), 300);
    EXPECT_EQ(Describe(*Menu("M_TEST")->GetData()), c.expected);
  }
  EXPECT_EQ(Menus()->GetCount(), 1); // a later block of the same name replaces the menu
  EXPECT_TRUE(Shown().empty());
}

struct MenuErrorCase
{
  const char* text;
  int32 line;
  const char* kept; // Describe of M_TEST after the error
};

TEST_F(MenusTest, SyntaxErrorsKeepTheItemsReadSoFar)
{
  const MenuErrorCase cases[] = {
    {"MENU M_TEST\n{\n  IDM_A;\n  IDM_B\n}\n", 5, "IDM_A IDM_B"}, // a command needs its ";"
    {"MENU M_TEST { IDM_A; SEPARATOR IDM_B; }", 1, "IDM_A"},
    {"MENU M_TEST { SUBMENU 12 { } }", 1, ""},
    {"MENU M_TEST { IDM_A; \"text\"; }", 1, "IDM_A"},
    {"MENU M_TEST IDM_A;", 1, ""},
    {"MENU { }", 1, nullptr},
  };
  for (const MenuErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    boxes_.Clear();
    // Emptied so a menu left by an earlier case is not mistaken for what this case kept.
    Menus()->Flush();
    EXPECT_FALSE(ReadText(c.text));
    ExpectSyntaxError(c.line);
    if (c.kept) {
      ASSERT_NE(Menu("M_TEST"), nullptr);
      EXPECT_EQ(Describe(*Menu("M_TEST")->GetData()), c.kept);
    }
  }
}

TEST_F(MenusTest, DeepNestingIsAnErrorNotAnOverflow)
{
  std::string text = "MENU M_TEST ";
  // 10000 nested, never-closed levels; the read must fail with exactly one shown message.
  for (int32 i = 0; i < 10000; i++) text += "{ SUBMENU S ";
  EXPECT_FALSE(ReadText(text));
  EXPECT_EQ(boxes_.GetShown().size(), 1u);
}

TEST_F(MenusTest, SavedMenusReadBackIdentically)
{
  ASSERT_TRUE(
    ReadText("MENU M_FILE { IDM_A; SEPARATOR; SUBMENU FILE { IDM_B; SUBMENU \"Quote \\u0022 and $ dollar\" "
             "{ IDM_C; } } SUBMENU \"$ Dollar\" { IDM_D; } IDM_D; }"));
  CResourceObject* menu = Menu("M_FILE");
  ASSERT_NE(menu, nullptr);
  const BaseContainer original(*menu->GetData());
  ASSERT_NE(Describe(original).find("Quote \" and $ dollar"), std::string::npos);

  // Marked changed so SaveAllMenus writes it; saving then resets the state.
  menu->SetChanged();
  SaveAllMenus(Menus());
  EXPECT_EQ(menu->GetState(), CRESOURCE_STATE_UNCHANGED);
  // A saved menu goes to the preferences folder as hlv_ plus the menu name plus .res.
  const std::filesystem::path file = Path(GeGetPrefsPath()) / "hlv_M_FILE.res";
  const std::string written = Read(file);
  EXPECT_EQ(
    written.rfind("// HLV Menu Resource\n\nMENU M_FILE\n{\n  IDM_A;\n  SEPARATOR;\n  SUBMENU FILE\n  {\n", 0),
    0u)
    << written;
  EXPECT_NE(written.find("    SUBMENU \"Quote \\u0022 and \\u0024 dollar\"\n    {\n      IDM_C;\n    }\n"),
            std::string::npos)
    << written;
  EXPECT_EQ(written.find('\r'), std::string::npos);

  // Emptying the data first means equality can only come from what the file read back.
  menu->GetData()->FlushAll();
  ASSERT_TRUE(ReadCommandResource(Filename(file.string().c_str()), false, false));
  EXPECT_TRUE(menu->GetData()->IsEqual(original)) << Describe(*menu->GetData());
}

TEST_F(MenusTest, UserMenusReplaceTheProgramsAndRevertMarksThemForDeletion)
{
  // Program menu file holding two menus, one of them without the M_ prefix.
  Write(Path(GeGetResourcePath()) / "res" / "menus" / "main.res",
        "MENU M_FILE { IDM_A; }\nMENU FILE { IDM_A; }");
  ASSERT_TRUE(RevertAllMenus(Menus(), false, false));
  ASSERT_NE(Menu("M_FILE"), nullptr);

  // The user changes both menus; only the one whose name starts with M_ is read back.
  BaseContainer changed;
  changed.InsData(MENU_COMMAND, ContainerData(String("IDM_B")));
  ASSERT_TRUE(Menus()->SetResourceObj(301, changed));
  ASSERT_TRUE(Menus()->SetResourceObj(302, changed));
  // No menu holds id 999, so setting it fails.
  EXPECT_FALSE(Menus()->SetResourceObj(999, changed));
  SaveAllMenus(Menus());
  // Both changed menus are saved, including FILE, although only M_ menus are read back later.
  EXPECT_TRUE(std::filesystem::exists(Path(GeGetPrefsPath()) / "hlv_FILE.res"));

  Menus()->Flush();
  ASSERT_TRUE(RevertAllMenus(Menus(), false, false));
  EXPECT_EQ(Describe(*Menu("M_FILE")->GetData()), "IDM_B");
  EXPECT_EQ(Describe(*Menu("FILE")->GetData()), "IDM_A");

  // Revert with marking: the program's version comes back and the user's file is to be deleted.
  ASSERT_TRUE(RevertAllMenus(Menus(), true, true));
  EXPECT_EQ(Describe(*Menu("M_FILE")->GetData()), "IDM_A");
  // Marked for deletion because a user file for M_FILE exists; FILE has none, so it stays
  // unchanged.
  EXPECT_EQ(Menu("M_FILE")->GetState(), CRESOURCE_STATE_DELETE);
  EXPECT_EQ(Menu("FILE")->GetState(), CRESOURCE_STATE_UNCHANGED);
  SaveAllMenus(Menus());
  EXPECT_EQ(Menu("M_FILE")->GetState(), CRESOURCE_STATE_UNCHANGED);
  // Saving a menu marked for deletion removes its user file and resets its state.
  EXPECT_FALSE(std::filesystem::exists(Path(GeGetPrefsPath()) / "hlv_M_FILE.res"));
  // Removes the program menu file written above so later tests do not read it.
  std::filesystem::remove_all(Path(GeGetResourcePath()) / "res");
}

TEST_F(MenusTest, RevertOfAMenuNeverReadMarksNothing)
{
  // In revert mode, reading adds no menus that were not already present, so the count stays 0.
  EXPECT_TRUE(ReadText("MENU M_TEST { IDM_A; }\nMENU M_FILE { IDM_A; }", true));
  EXPECT_EQ(Menus()->GetCount(), 0);
  ASSERT_TRUE(ReadText("MENU M_FILE { IDM_A; }"));
  // The rest of a file read in revert mode is not read.
  EXPECT_TRUE(ReadText("MENU M_FILE { broken\nMENU M_TEST {", true));
  // Only M_FILE, which was read normally, is marked. M_TEST was never read and the broken text
  // produced no message.
  EXPECT_EQ(Menu("M_FILE")->GetState(), CRESOURCE_STATE_DELETE);
  EXPECT_TRUE(Shown().empty());
}

} // namespace
