// Commands and command strings: the COMMANDS and COMMANDSTRINGS blocks, the file-level grammar, the
// title order and group filters, plug-in commands and their removal.
#include "resource/commands.h"

#include "resource/command_fixture.h"

namespace {

using CommandsTest = CommandFixture;

TEST_F(CommandsTest, CommandsBlockGivesGroupDestinationAndIcon)
{
  // The lone ";" after IDM_B's entry is an empty entry; the read still succeeds and shows no
  // message.
  ASSERT_TRUE(ReadText("COMMANDS { IDM_A IDD_X; }\nCOMMANDS IDG_TOOLS { IDM_B IDD_VIEW; ; }\n"));
  CResourceObject* a = Command("IDM_A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetId(), 100);
  EXPECT_EQ(a->GetGroup(), COMMAND_GROUP_DEFAULT);
  // IDD_X resolves to destination 500, and with no icon pool given the pool stays
  // COMMAND_POOL_UNKNOWN.
  EXPECT_EQ(a->GetData()->GetInt(COMMAND_DEST), 500);
  EXPECT_EQ(a->GetData()->GetInt(COMMAND_POOL), COMMAND_POOL_UNKNOWN);
  // The icon number defaults to the command's own id, 100.
  EXPECT_EQ(a->GetData()->GetInt(COMMAND_INUM), 100);
  ASSERT_NE(Command("IDM_B"), nullptr);
  EXPECT_EQ(Command("IDM_B")->GetGroup(), 10500);
  // The id index and the name lookup hand back the same object.
  EXPECT_EQ(GetCommandSet()->FindById(101), Command("IDM_B"));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(CommandsTest, UndefinedCommandsAreIgnoredAndDuplicatesKept)
{
  // IDM_UNKNOWN has no symbol and is dropped silently; IDM_A appears twice and both entries are
  // kept, giving a count of 2.
  ASSERT_TRUE(ReadText("COMMANDS { IDM_UNKNOWN IDD_X; IDM_A IDD_X; IDM_A IDD_VIEW; }"));
  EXPECT_EQ(GetCommandSet()->GetCount(), 2);
  EXPECT_EQ(Command("IDM_UNKNOWN"), nullptr);
}

TEST_F(CommandsTest, CommandStringsSetTitleAndHelp)
{
  ASSERT_TRUE(ReadText("COMMANDS { IDM_A IDD_X; IDM_B IDD_X; }\n"
                       "COMMANDSTRINGS {\n IDM_A \"Copy\" \"Copies\"\n IDM_B \"Move \\u00e9\" \"\";\n"
                       " IDM_NONE \"x\" \"y\";\n}\n"));
  EXPECT_EQ(Command("IDM_A")->GetData()->GetString(COMMAND_TITL), String("Copy"));
  EXPECT_EQ(Command("IDM_A")->GetData()->GetString(COMMAND_HELP), String("Copies"));
  EXPECT_EQ(Command("IDM_B")->GetData()->GetString(COMMAND_TITL).GetUtf8(), "Move \xC3\xA9");
  EXPECT_EQ(GetCommandName(100), String("Copy"));
  // Only ids 100 and 101 were read, so 103 names nothing and the result is an empty string.
  EXPECT_EQ(GetCommandName(103), String());
}

// One grammar case: the text to read and the line the error message must name.
struct SyntaxCase
{
  const char* text;
  int32 line; // of the error; 0 when the file reads
};

TEST_F(CommandsTest, FileGrammarErrorsAreReportedWithTheLine)
{
  const SyntaxCase cases[] = {
    {"COMMANDS { IDM_A IDD_X; }\n}\n", 0}, // a top-level "}" is skipped
    {"COMMANDS { IDM_A IDD_X }", 1},       // entry without ";"
    {"COMMANDS\n{\n  IDM_A;\n}", 3},       // no destination
    {"COMMANDS IDG_TOOLS IDM_A { }", 1},   // group followed by anything but "{"
    {"COMMANDS { \"IDM_A\" IDD_X; }", 1},
    {"COMMANDSTRINGS { IDM_A \"only title\" }", 1},
    {"COMMANDSTRINGS { IDM_A \"t\" \"h\" ; }\n;\n", 2}, // top-level ";"
    {"// comment\nUNKNOWN { }", 2},
    {"commands { IDM_A IDD_X; }", 1}, // keywords are case-sensitive
    {"COMMANDS { IDM_A IDD_X;\n", 2}, // the data ends inside the block
  };
  for (const SyntaxCase& c : cases) {
    SCOPED_TRACE(c.text);
    boxes_.Clear();
    // Clearing the boxes and flushing the set keeps one case's messages and commands out of the
    // next.
    GetCommandSet()->Flush();
    const bool ok = ReadText(c.text);
    // The read succeeds exactly when the case expects no error line.
    EXPECT_EQ(ok, c.line == 0);
    if (c.line == 0)
      EXPECT_TRUE(Shown().empty());
    else
      ExpectSyntaxError(c.line);
  }
}

TEST_F(CommandsTest, ErrorKeepsWhatWasReadBefore)
{
  EXPECT_FALSE(
    ReadText("COMMANDS { IDM_A IDD_X; }\nCOMMANDSTRINGS { IDM_A \"A\" \"a\" }\nCOMMANDS { IDM_B }\n"));
  ExpectSyntaxError(3);
  // The command and title read before the error survive it.
  ASSERT_NE(Command("IDM_A"), nullptr);
  EXPECT_EQ(Command("IDM_A")->GetData()->GetString(COMMAND_TITL), String("A"));
}

TEST_F(CommandsTest, MissingAndEmptyFiles)
{
  // A missing file gives false but no message; an empty text also gives false.
  EXPECT_FALSE(ReadCommandResource(Filename((folder_ / "none.res").string().c_str()), false, false));
  EXPECT_TRUE(Shown().empty()); // a missing file is no error to show
  EXPECT_FALSE(ReadText(""));
}

TEST_F(CommandsTest, TitleOrderDropsPrefixesAndSortsDashesLast)
{
  const String copy("Copy");
  const String move("#$05Move");
  const String dashes("#$09--");
  // "Copy" sorts before "#$05Move" only because the "#$" and the next two characters are dropped;
  // otherwise '#' would sort first. A title of "--" goes after every other title.
  EXPECT_LT(CommandCompareTitles(copy, move), 0);
  EXPECT_LT(CommandCompareTitles(move, dashes), 0);
  EXPECT_LT(CommandCompareTitles(copy, dashes), 0);
  EXPECT_EQ(CommandCompareTitles(String("abc"), String("ABC")), 0);
  // A three-character "#$1" is shorter than a prefix, so it is compared whole.
  EXPECT_LT(CommandCompareTitles(String("#$1"), String("#$2")), 0); // too short to carry a prefix

  ASSERT_TRUE(
    ReadText("COMMANDS { IDM_A IDD_X; IDM_B IDD_X; IDM_C IDD_X; }\n"
             "COMMANDSTRINGS { IDM_A \"#$09--\" \"\" IDM_B \"#$05Move\" \"\" IDM_C \"Copy\" \"\" }"));
  CommandSet* commands = GetCommandSet();
  // GetSorted takes an index into the title order: "Copy" (C), "Move" (B), "--" (A). An index
  // outside 0..2, including -1, gives null.
  EXPECT_EQ(commands->GetSorted(0, 0, 0), Command("IDM_C"));
  EXPECT_EQ(commands->GetSorted(0, 1, 0), Command("IDM_B"));
  EXPECT_EQ(commands->GetSorted(0, 2, 0), Command("IDM_A"));
  EXPECT_EQ(commands->GetSorted(0, 3, 0), nullptr);
  EXPECT_EQ(commands->GetSorted(0, -1, 0), nullptr);
}

TEST_F(CommandsTest, GroupFiltersMatchThousandsOrExactGroups)
{
  ASSERT_TRUE(ReadText("COMMANDS { IDM_A IDD_X; }\nCOMMANDS IDG_TOOLS { IDM_B IDD_X; }\n"
                       "COMMANDSTRINGS { IDM_A \"b\" \"\" IDM_B \"a\" \"\" }"));
  ASSERT_TRUE(RegisterPluginCommand(1000001, String("Plug"), String("help")));
  CommandSet* commands = GetCommandSet();
  // Filter 0 counts all three commands. 10000 counts IDM_A (default group) and IDM_B (group
  // 10500). 10500 counts only IDM_B, and 11000 only the plug-in command.
  EXPECT_EQ(commands->GetFilteredCount(0), 3);
  EXPECT_EQ(commands->GetFilteredCount(10000), 2);
  EXPECT_EQ(commands->GetFilteredCount(10500), 1);
  EXPECT_EQ(commands->GetFilteredCount(11000), 1);
  // Within a filter the order is still by title, so "a" (IDM_B) comes before "b" (IDM_A).
  EXPECT_EQ(commands->GetSorted(0, 0, 10000), Command("IDM_B")); // title "a" first
  EXPECT_EQ(commands->GetSorted(0, 1, 10000), Command("IDM_A"));
  EXPECT_EQ(commands->GetSorted(0, 2, 10000), nullptr);
  EXPECT_EQ(commands->GetSorted(0, 0, 10500), Command("IDM_B"));
}

TEST_F(CommandsTest, PluginCommandsRegisterOnceAndCanBeRemoved)
{
  ASSERT_TRUE(RegisterPluginCommand(1000001, String("First"), String("h1")));
  // A second registration with the same id adds no command; it only replaces the title and help.
  ASSERT_TRUE(RegisterPluginCommand(1000001, String("Second"), String("h2")));
  CommandSet* commands = GetCommandSet();
  ASSERT_EQ(commands->GetCount(), 1);
  CResourceObject* command = commands->FindByName(String("PLUGIN_CMD_1000001"));
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetId(), 1000001);
  EXPECT_EQ(command->GetGroup(), COMMAND_GROUP_PLUGIN);
  EXPECT_EQ(command->GetData()->GetInt(COMMAND_POOL), COMMAND_POOL_PLUGIN);
  EXPECT_EQ(command->GetData()->GetInt(COMMAND_DEST), COMMAND_DEST_PLUGIN);
  EXPECT_EQ(GetCommandName(1000001), String("Second"));
  // Registration also makes the symbol PLUGIN_CMD_<id>, which resolves back to the id.
  EXPECT_EQ(ResourceFindSymbol(String("PLUGIN_CMD_1000001")), 1000001);
  // A plug-in id that another symbol already has is refused.
  EXPECT_FALSE(RegisterPluginCommand(100, String("x"), String("")));

  EXPECT_EQ(commands->RemoveCommand(1000001), 1);
  EXPECT_EQ(commands->FindById(1000001), nullptr);
  // The removed command moves to the removed set under the same pointer.
  EXPECT_EQ(GetRemovedCommandSet()->FindById(1000001), command); // kept alive, not deleted
  // Removing id 5, which has no command, still returns 1.
  EXPECT_EQ(commands->RemoveCommand(5), 1);
}

TEST_F(CommandsTest, CommandsWithoutTitleAreReported)
{
  ASSERT_TRUE(
    ReadText("COMMANDS { IDM_A IDD_X; IDM_B IDD_X; IDM_C IDD_X; }\nCOMMANDSTRINGS { IDM_B \"B\" \"\" }"));
  // IDM_A and IDM_C have no title; both are reported in a single exclamation box, not one box
  // each.
  ReportCommandsWithoutTitle();
  ASSERT_EQ(boxes_.GetShown().size(), 1u);
  EXPECT_EQ(boxes_.GetShown()[0].flags & DLG_ICONEXCLAMATION, DLG_ICONEXCLAMATION);
}

TEST_F(CommandsTest, SetsAnswerByKind)
{
  EXPECT_NE(GetCResource(CRESOURCE_ICONS), nullptr);
  // The icon kind answers with a set whose type is the menu kind.
  EXPECT_EQ(GetCResource(CRESOURCE_ICONS)->GetType(), CRESOURCE_MENUS);
  EXPECT_EQ(GetCResource(CRESOURCE_COMMANDS)->GetType(), CRESOURCE_COMMANDS);
  EXPECT_EQ(GetCResource(CRESOURCE_DIALOGS)->GetType(), CRESOURCE_DIALOGS);
  EXPECT_EQ(GetDescriptionSet()->GetType(), CRESOURCE_DESCRIPTIONS);
  // A code that matches no kind gives null.
  EXPECT_EQ(GetCResource(int32(GeFourCC("abcd"))), nullptr);
  CommandResourceEnd();
  EXPECT_EQ(GetCResource(CRESOURCE_COMMANDS), nullptr);
  EXPECT_EQ(GetDescriptionSet(), nullptr);
  // With the sets gone, a name lookup gives an empty string rather than failing.
  EXPECT_EQ(GetCommandName(100), String());
}

} // namespace
