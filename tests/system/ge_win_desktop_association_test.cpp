// The scene-file association and program start with an argument vector.
#include <gtest/gtest.h>

#include "system/ge_win_desktop_association.h"
#include "system/ge_win_shell.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// Each test gets its own new directory under the system temp directory, and TearDown removes it,
// so association files from one test never reach another.
class WinDesktopTest : public testing::Test
{
protected:
  void SetUp() override
  {
    base = (std::filesystem::temp_directory_path() / "hlv-desktop-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX inside the string's own buffer, so after this call base
    // names the directory that was actually created.
    ASSERT_NE(mkdtemp(base.data()), nullptr);
  }
  void TearDown() override
  {
    std::error_code ignored;
    // The error_code overload keeps TearDown from throwing when removal fails, so a failed cleanup
    // does not hide the test's own result.
    std::filesystem::remove_all(base, ignored);
  }
  static std::string Read(const std::string& path)
  {
    // A file that cannot be opened reads as an empty string, so a later find() fails the
    // expectation instead of crashing.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string base;
};

TEST_F(WinDesktopTest, AssociationIsWrittenOnlyWhenMissingOrDifferent)
{
  bool changed = false;
  ASSERT_TRUE(GeWriteFileAssociation(base, "/opt/hlv/halvane", &changed));
  EXPECT_TRUE(changed);
  const std::string entry = base + "/applications/halvane.desktop";
  const std::string mime = base + "/mime/packages/halvane.xml";
  EXPECT_NE(Read(entry).find("Exec=\"/opt/hlv/halvane\" %f\n"), std::string::npos);
  EXPECT_NE(Read(entry).find("MimeType=application/x-halvane-document;"), std::string::npos);
  EXPECT_NE(Read(mime).find("<glob pattern=\"*.hlv\"/>"), std::string::npos);

  // The entry's timestamp is kept so the second call with the same program can be shown to leave
  // the file untouched.
  const auto stamp = std::filesystem::last_write_time(entry);
  ASSERT_TRUE(GeWriteFileAssociation(base, "/opt/hlv/halvane", &changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(std::filesystem::last_write_time(entry), stamp);

  ASSERT_TRUE(GeWriteFileAssociation(base, "/elsewhere/halvane", &changed));
  EXPECT_TRUE(changed);
  EXPECT_NE(Read(entry).find("/elsewhere/halvane"), std::string::npos);
}

TEST_F(WinDesktopTest, ALinkInPlaceOfTheEntryIsReplacedNotFollowed)
{
  // The link at the entry's path points here, so any write that followed the link would change
  // this file's text.
  const std::string victim = base + "/victim.txt";
  std::ofstream(victim) << "keep";
  std::filesystem::create_directories(base + "/applications");
  std::filesystem::create_symlink(victim, base + "/applications/halvane.desktop");
  ASSERT_TRUE(GeWriteFileAssociation(base, "/opt/hlv/halvane"));
  EXPECT_EQ(Read(victim), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(base + "/applications/halvane.desktop"));
  // Only the entry itself may remain in the directory after the link is replaced.
  for (const auto& item : std::filesystem::directory_iterator(base + "/applications"))
    EXPECT_EQ(item.path().filename(), "halvane.desktop"); // no temporary file left behind
}

TEST(WinDesktop, ExecValueQuoting)
{
  struct Case
  {
    const char* program;
    const char* value;
  } cases[] = {
    {"/opt/halvane", "\"/opt/halvane\" %f"},
    {"/opt/my apps/halvane", "\"/opt/my apps/halvane\" %f"},
    {"/opt/$x`y\"z", "\"/opt/\\\\$x\\\\`y\\\\\"z\" %f"},
    {"/opt/a\\b", "\"/opt/a\\\\\\\\b\" %f"},
  };
  for (const Case& c : cases) {
    std::string value;
    // Each case shows the quoting: the program is wrapped in double quotes and followed by %f.
    ASSERT_TRUE(GeDesktopExecValue(c.program, value)) << c.program;
    EXPECT_EQ(value, c.value) << c.program;
  }
  std::string value;
  // A newline in the program path is refused, because a desktop entry value must stay on one line.
  EXPECT_FALSE(GeDesktopExecValue("/opt/a\nb", value));
}

TEST_F(WinDesktopTest, ProgramsGetTheFileAsOneArgument)
{
  // A name that a shell would split and expand arrives as it is.
  const std::string target = base + "/a b; $(echo no) 'c'.txt";
  ASSERT_TRUE(GeExecuteProgram("/usr/bin/touch", target));
  // Polls for up to 200 × 10 ms = 2 s, so the file may appear some time after GeExecuteProgram
  // returns.
  for (int i = 0; i < 200 && !std::filesystem::exists(target); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(target));
  // A missing program and an empty path both give false.
  EXPECT_FALSE(GeExecuteProgram(base + "/missing-program", target));
  EXPECT_FALSE(GeExecuteProgram("", target));
}

} // namespace
