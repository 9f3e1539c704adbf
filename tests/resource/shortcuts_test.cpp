// Shortcuts: the SHORTCUTS block reader, the writer, that written shortcuts read back identically, the
// backup around plug-in loading and the queries of the GUI.
#include "resource/shortcuts.h"

#include "resource/command_fixture.h"

namespace {

// Every test starts from three commands: IDM_A and IDM_C with destination IDD_X, and IDM_B with
// IDD_VIEW. This lets the view-destination query tell them apart.
class ShortcutsTest : public CommandFixture
{
protected:
  void SetUp() override
  {
    CommandFixture::SetUp();
    ASSERT_TRUE(ReadText("COMMANDS { IDM_A IDD_X; IDM_B IDD_VIEW; IDM_C IDD_X; }"));
  }

  // 'sqal', 'skey', 'sql2', 'sky2' of a command.
  std::vector<int32> Keys(const char* name)
  {
    const BaseContainer* data = Command(name)->GetData();
    return {data->GetInt(COMMAND_SQAL), data->GetInt(COMMAND_SKEY), data->GetInt(COMMAND_SQL2),
            data->GetInt(COMMAND_SKY2)};
  }

  Filename WrittenFile() { return Filename((folder_ / "written.res").string().c_str()); }
};

struct ShortcutCase
{
  const char* entry; // inside SHORTCUTS { }
  std::vector<int32> keys;
};

TEST_F(ShortcutsTest, EntriesGiveQualifiersAndKeys)
{
  const ShortcutCase cases[] = {
    {"IDM_A CTRL+SHIFT+S;", {3, 0x53, 0, 0}},
    {"IDM_A CTRL+SHIFT+s;", {3, 0x73, 0, 0}},
    {"IDM_A F5, CTRL+F5;", {2, 0x8017, 0, 0x8017}},
    {"IDM_A \" \";", {0, 0x8026, 0, 0}},
    {"IDM_A SPACE;", {0, 0x8026, 0, 0}},
    {"IDM_A 1;", {0, 0x31, 0, 0}},
    {"IDM_A ALT3+A;", {16, 0x41, 0, 0}},
    {"IDM_A CMD+A;", {16, 0x41, 0, 0}},
    {"IDM_A \"CTRL\"+\"ALT2\"+LMB;", {10, 0xF000, 0, 0}},
    {"IDM_A \"\\u0024\";", {0, '$', 0, 0}},
    {"IDM_A \"\\u0022\";", {0, '"', 0, 0}},
    {"IDM_A \"$\"\";", {0, '"', 0, 0}},
    {"IDM_A ALT+\";\";", {4, ';', 0, 0}},
    {"IDM_A -;", {0, '-', 0, 0}},
  };
  for (const ShortcutCase& c : cases) {
    SCOPED_TRACE(c.entry);
    // The command's data is cleared before each case, so keys left from the previous case cannot
    // satisfy the comparison.
    Command("IDM_A")->GetData()->FlushAll();
    ASSERT_TRUE(ReadText(std::string("SHORTCUTS { ") + c.entry + " }"));
    EXPECT_EQ(Keys("IDM_A"), c.keys);
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ShortcutsTest, SyntaxErrorsKeepEarlierEntries)
{
  // Each entry is faulty: a two-digit key, a qualifier with no key, two keys joined by "+", two
  // quoted characters, a third shortcut, a missing "+", an empty shortcut, a number as command
  // name, and a brace.
  const char* const entries[] = {
    "IDM_B 12;",     "IDM_B CTRL;", "IDM_B A+B;", "IDM_B \"ab\";", "IDM_B F1, F2, F3;",
    "IDM_B CTRL S;", "IDM_B ,;",    "12 A;",      "IDM_B {;",
  };
  for (const char* entry : entries) {
    SCOPED_TRACE(entry);
    boxes_.Clear();
    Command("IDM_A")->GetData()->FlushAll();
    // The faulty entry is on the fourth line of the text. The TAB shortcut read on the line before
    // it must still be stored afterwards.
    EXPECT_FALSE(ReadText(std::string("SHORTCUTS\n{\n  IDM_A TAB;\n  ") + entry + "\n}\n"));
    ExpectSyntaxError(4);
    EXPECT_EQ(Keys("IDM_A"), (std::vector<int32>{0, 0x8012, 0, 0}));
  }
}

TEST_F(ShortcutsTest, UnknownCommandsAreReadButNotStored)
{
  // IDM_NONE is no command, yet its two shortcuts are parsed through so the reader goes on to
  // IDM_A.
  ASSERT_TRUE(ReadText("SHORTCUTS { IDM_NONE CTRL+X, Y; IDM_A Z; }"));
  EXPECT_EQ(Keys("IDM_A"), (std::vector<int32>{0, 'Z', 0, 0}));
}

TEST_F(ShortcutsTest, WrittenShortcutsReadBackIdentically)
{
  ASSERT_TRUE(
    ReadText("SHORTCUTS { IDM_A F5, CTRL+SHIFT+ALT+ALT2+ALT3+F5; IDM_B \"\\u0024\", \"\\u0022\"; }"));
  // A command with only a second shortcut reads back with it as the first.
  Command("IDM_C")->GetData()->SetInt(COMMAND_SKY2, ',');
  // COMMAND_SCCH marks the command as changed. It is what makes the non-forced write below produce
  // a file, and the write removes it again.
  Command("IDM_C")->GetData()->SetInt(COMMAND_SQL2, QUALIFIER_CTRL);
  Command("IDM_C")->GetData()->SetInt(COMMAND_SCCH, 1);
  const std::vector<int32> a = Keys("IDM_A");
  const std::vector<int32> b = Keys("IDM_B");

  WriteShortcuts(GetCommandSet(), WrittenFile(), false);
  const std::string written = Read(folder_ / "written.res");
  // ALT3 is written back as CMD, the two shortcuts are joined by a comma with no blank, and
  // IDM_C's second-only shortcut is written as its first.
  EXPECT_EQ(written, "// HLV Shortcut Resource\n// Command\tShortcut\n\nSHORTCUTS\n{\n"
                     "  IDM_A\tF5,CTRL+SHIFT+ALT+ALT2+CMD+F5;\n"
                     "  IDM_B\t\"\\u0024\",\"\\u0022\";\n"
                     "  IDM_C\tCTRL+\",\";\n"
                     "}\n");
  EXPECT_EQ(Command("IDM_C")->GetData()->FindIndex(COMMAND_SCCH), -1);

  for (const char* name : {"IDM_A", "IDM_B", "IDM_C"}) Command(name)->GetData()->FlushAll();
  ASSERT_TRUE(ReadCommandResource(WrittenFile(), false, false));
  EXPECT_EQ(Keys("IDM_A"), a);
  EXPECT_EQ(Keys("IDM_B"), b);
  EXPECT_EQ(Keys("IDM_C"), (std::vector<int32>{QUALIFIER_CTRL, ',', 0, 0}));
}

TEST_F(ShortcutsTest, NothingIsWrittenWithoutAChangeUnlessForced)
{
  ASSERT_TRUE(ReadText("SHORTCUTS { IDM_A F1; }"));
  Write(folder_ / "written.res", "old");
  WriteShortcuts(GetCommandSet(), WrittenFile(), false);
  EXPECT_EQ(Read(folder_ / "written.res"), "old");
  WriteShortcuts(GetCommandSet(), WrittenFile(), true);
  EXPECT_NE(Read(folder_ / "written.res").find("IDM_A\tF1;"), std::string::npos);
}

TEST_F(ShortcutsTest, BackupRestoresShortcutsByName)
{
  ASSERT_TRUE(ReadText("SHORTCUTS { IDM_A CTRL+F1, F2; }"));
  const std::vector<int32> before = Keys("IDM_A");
  // Without a backup, the restore reports 0 and changes nothing.
  EXPECT_EQ(RestoreShortcuts(), 0);
  ASSERT_EQ(BackupShortcuts(), 1);
  Command("IDM_A")->GetData()->FlushAll();
  EXPECT_EQ(RestoreShortcuts(), 1);
  EXPECT_EQ(Keys("IDM_A"), before);
  EXPECT_EQ(RestoreShortcuts(), 0); // the backup is used once
}

TEST_F(ShortcutsTest, QueriesOfTheGui)
{
  ASSERT_TRUE(ReadText("SHORTCUTS { IDM_A CTRL+A, B; IDM_B SHIFT+V; }"));
  // Id 100 answers with IDM_A's shortcuts. A shortcut matches only with the same qualifiers, and
  // key 0 matches nothing.
  EXPECT_TRUE(CommandHasShortcut(100, 'B', 0));
  EXPECT_TRUE(CommandHasShortcut(100, 'A', QUALIFIER_CTRL));
  EXPECT_FALSE(CommandHasShortcut(100, 'A', 0));
  EXPECT_FALSE(CommandHasShortcut(100, 0, 0));
  EXPECT_FALSE(CommandHasShortcut(999, 'B', 0));
  int32 key = 0, qualifiers = 0;
  // Number 1 gives the CTRL+A shortcut that is listed first. Number 2 returns false.
  ASSERT_TRUE(GetCommandShortcut(100, 1, &key, &qualifiers));
  EXPECT_EQ(key, 'A');
  EXPECT_EQ(qualifiers, QUALIFIER_CTRL);
  EXPECT_FALSE(GetCommandShortcut(100, 2, &key, &qualifiers));
  // Only commands of the view destination count, whatever the qualifiers; key 0 is no key.
  EXPECT_TRUE(IsDestinationShortcutKey('V'));
  // B belongs to IDM_A, whose destination is IDD_X, while V belongs to IDM_B with IDD_VIEW.
  EXPECT_FALSE(IsDestinationShortcutKey('B'));
  EXPECT_FALSE(IsDestinationShortcutKey(0));
}

TEST_F(ShortcutsTest, KeyNames)
{
  EXPECT_STREQ(ShortcutKeyName(0x8024), "F12");
  EXPECT_STREQ(ShortcutKeyName(0xF004), "MX2");
  EXPECT_EQ(ShortcutKeyName('a'), nullptr);
  // Key names are matched with their case, so "backspace" gives 0. A plain character such as 'a'
  // has no name.
  EXPECT_EQ(ShortcutKeyCode("BACKSPACE"), 0x8010);
  EXPECT_EQ(ShortcutKeyCode("backspace"), 0);
}

} // namespace
