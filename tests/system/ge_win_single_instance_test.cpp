// The command-line splitter, the argument table and the single-instance lock and hand-over.
#include <gtest/gtest.h>

#include "system/ge_win_command_line.h"
#include "system/ge_win_single_instance.h"

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace {

// The cases show that spaces and tabs separate arguments and that a leading quote groups up to the
// closing quote or the end of the line. A quote elsewhere is kept as a literal character, and ""
// gives an empty argument. Only the first 10 arguments are kept, and a 1500-character argument is
// cut to 1023 characters.
TEST(WinCommandLine, Splitting)
{
  const std::string long_argument(1500, 'x');
  struct Case
  {
    std::string text;
    std::vector<std::string> arguments;
  } cases[] = {
    {"", {}},
    {"   ", {}},
    {"a b\tc", {"a", "b", "c"}},
    {"\"my file.hlv\" next", {"my file.hlv", "next"}},
    {"\"unterminated rest of line", {"unterminated rest of line"}},
    {"a\"b c\"", {"a\"b", "c\""}}, // a quote groups only at the start of an argument
    {"\"\" x", {"", "x"}},
    {"0 1 2 3 4 5 6 7 8 9 10 11", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    {long_argument + " y", {std::string(1023, 'x'), "y"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GeSplitCommandLine(c.text.c_str()), c.arguments) << c.text.substr(0, 40);
  EXPECT_TRUE(GeSplitCommandLine(nullptr).empty());
}

// Joining and then splitting returns the list unchanged, including a path with spaces and an empty
// argument. Joining refuses an argument that contains a quote, and one of 1024 characters, which
// is one more than splitting keeps.
TEST(WinCommandLine, JoinedArgumentsSplitBackUnchanged)
{
  const std::vector<std::string> arguments = {"/usr/bin/halvane", "/home/u/a b.hlv", "", "PLUGIN_MESSAGE_1"};
  std::string text;
  ASSERT_TRUE(GeJoinCommandLine(arguments, text));
  EXPECT_EQ(GeSplitCommandLine(text.c_str()), arguments);
  EXPECT_FALSE(GeJoinCommandLine({"say \"hi\""}, text));
  EXPECT_FALSE(GeJoinCommandLine({std::string(1024, 'y')}, text));
}

// Of 14 entries, the 1024-character one is skipped, which leaves the program path and twelve "f".
// The table then stops at 10 entries, so index 10 and -1 give nullptr.
TEST(WinCommandLine, ArgumentTableRefusesWhatItCannotHoldWhole)
{
  const std::string too_long(1024, 'z');
  std::vector<const char*> argv = {"/bin/halvane", too_long.c_str()};
  for (int i = 0; i < 12; ++i) argv.push_back("f");
  GeSetArguments(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(GeGetArgumentCount(), 10); // the long one is left out, never cut
  EXPECT_STREQ(GeGetArgument(0), "/bin/halvane");
  EXPECT_STREQ(GeGetArgument(1), "f");
  EXPECT_EQ(GeGetArgument(10), nullptr);
  EXPECT_EQ(GeGetArgument(-1), nullptr);
}

// base is a fresh private folder made by mkdtemp. folder lies inside it but does not exist yet, so
// Acquire has to create it. TearDown removes the whole tree and ignores errors.
class WinSingleInstance : public testing::Test
{
protected:
  void SetUp() override
  {
    base = (std::filesystem::temp_directory_path() / "hlv-instance-XXXXXX").string();
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    folder = base + "/halvane";
  }
  void TearDown() override
  {
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  }
  std::string base, folder;
};

// Acquire creates the folder with mode 0700. The serving callback runs on another thread, so the
// texts are guarded by the mutex, and the test waits on the condition variable until the second
// start's text arrives unchanged.
TEST_F(WinSingleInstance, SecondStartHandsItsTextToTheFirst)
{
  GeSingleInstance first(folder);
  ASSERT_EQ(first.Acquire(), GE_INSTANCE_FIRST);
  struct stat info
  {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  std::mutex lock;
  std::condition_variable arrived;
  std::vector<std::string> texts;
  ASSERT_TRUE(first.StartServing([&](std::string text) {
    std::lock_guard<std::mutex> guard(lock);
    texts.push_back(std::move(text));
    arrived.notify_all();
  }));

  GeSingleInstance second(folder);
  ASSERT_EQ(second.Acquire(), GE_INSTANCE_SECOND);
  EXPECT_TRUE(second.SendHandOver("\"/bin/halvane\" \"/tmp/a b.hlv\""));
  std::unique_lock<std::mutex> guard(lock);
  arrived.wait(guard, [&] { return !texts.empty(); });
  EXPECT_EQ(texts[0], "\"/bin/halvane\" \"/tmp/a b.hlv\"");
}

// first is destroyed at the end of the inner block, so the next Acquire becomes first again.
TEST_F(WinSingleInstance, TheLockIsFreeAgainWhenTheFirstEnds)
{
  {
    GeSingleInstance first(folder);
    ASSERT_EQ(first.Acquire(), GE_INSTANCE_FIRST);
  }
  GeSingleInstance next(folder);
  EXPECT_EQ(next.Acquire(), GE_INSTANCE_FIRST); // a stale socket file does not stand in the way
}

// A folder made with mode 0755 gives GE_INSTANCE_ALONE. After chmod to 0700 the folder itself
// passes GeIsPrivateFolder, but a symlink pointing to it does not.
TEST_F(WinSingleInstance, AFolderOpenToOthersIsNotUsed)
{
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  GeSingleInstance instance(folder);
  EXPECT_EQ(instance.Acquire(), GE_INSTANCE_ALONE);
  const std::string link = base + "/link";
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
  EXPECT_FALSE(GeIsPrivateFolder(link)); // a link is never taken for the folder
  EXPECT_TRUE(GeIsPrivateFolder(folder));
}

// The folder exists with mode 0700, but nothing serves it, so SendHandOver returns false.
TEST_F(WinSingleInstance, NobodyListeningMeansTheHandOverFails)
{
  GeSingleInstance second(folder);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  EXPECT_FALSE(second.SendHandOver("x", 100));
}

// DefaultFolder builds its folder below XDG_RUNTIME_DIR. With base as the runtime folder it yields
// the fixture's folder. base is set to 0700 first, and the variable is restored or removed at the
// end.
TEST_F(WinSingleInstance, DefaultFolderIsPrivateBelowTheRuntimeFolder)
{
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  ASSERT_EQ(chmod(base.c_str(), 0700), 0);
  setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
  std::string found;
  EXPECT_TRUE(GeSingleInstance::DefaultFolder(found));
  EXPECT_EQ(found, folder);
  EXPECT_TRUE(GeIsPrivateFolder(found));
  if (old)
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
