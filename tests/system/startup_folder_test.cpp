// The program folder text: HALVANE_HOME over the executable's folder, trailing '/' kept.
#include "system/ge_startup_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A non-empty home wins and gains a trailing '/' if it lacks one. Otherwise the folder is the
// executable's path up to and including its last '/'. An executable with no '/', or no input at
// all, fails and leaves out as "", overwriting "junk".
TEST(StartupFolder, HomeOverridesTheExecutablesFolder)
{
  const struct
  {
    const char* home;
    const char* executable;
    bool ok;
    const char* folder;
  } rows[] = {
    {"/tmp/home", "/opt/hlv/bin/halvane", true, "/tmp/home/"},
    {"/tmp/home/", "/opt/hlv/bin/halvane", true, "/tmp/home/"},
    {"", "/opt/hlv/bin/halvane", true, "/opt/hlv/bin/"},
    {nullptr, "/halvane", true, "/"},
    {nullptr, "halvane", false, ""},
    {nullptr, nullptr, false, ""},
  };
  for (const auto& row : rows) {
    char out[1024] = "junk";
    EXPECT_EQ(GeResolveStartupFolder(row.home, row.executable, out, sizeof out), row.ok) << row.folder;
    EXPECT_STREQ(out, row.folder);
  }
}

TEST(StartupFolder, TooLongIsRefusedNotCut)
{
  char out[16];
  EXPECT_TRUE(GeResolveStartupFolder("/0123456789abc", nullptr, out, sizeof out)); // 14 + '/' + 0
  EXPECT_STREQ(out, "/0123456789abc/");
  // 15 characters plus '/' plus the terminator need 17 bytes. The result is refused rather than
  // cut, and out is emptied.
  EXPECT_FALSE(GeResolveStartupFolder("/0123456789abcd", nullptr, out, sizeof out));
  EXPECT_STREQ(out, "");
}

TEST(StartupFolder, FollowsTheTestHome)
{
  const char* home = std::getenv("HALVANE_HOME");
  ASSERT_NE(home, nullptr);
  // The test run must set HALVANE_HOME, and the folder is that value with '/' added.
  EXPECT_EQ(std::string(GeGetStartupFolderText()), std::string(home) + "/");
}

} // namespace
