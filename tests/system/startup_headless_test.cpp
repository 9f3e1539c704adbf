// The program started without a display on a fresh program folder of its own: it runs its whole
// start-up and shut-down, makes "prefs", starts, tells and unloads a plug-in library, and exits 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "program_process_support.h"

namespace {

namespace fs = std::filesystem;
using program_test::ReadFile;

// The number of the first line that starts with the prefix; -1 when none does.
int LineStarting(const std::string& text, const std::string& prefix)
{
  std::stringstream lines(text);
  std::string line;
  for (int number = 0; std::getline(lines, line); ++number)
    if (line.rfind(prefix, 0) == 0) return number;
  return -1;
}

// Runs the program to its end; its exit code, -1 when it did not end normally.
int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const fs::path& output, const fs::path& folder)
{
  const pid_t pid = program_test::Spawn(arguments, environment, output, folder);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StartupHeadless, AFreshProgramFolderRunsEveryStep)
{
  const fs::path program = HALVANE_PROGRAM_PATH;
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built";
  std::string made = (fs::temp_directory_path() / "hlv-startup-XXXXXX").string();
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const fs::path base = made;
  const fs::path home = base / "home";
  fs::create_directories(home / "plugins");
  fs::create_directory(base / "run");
  fs::permissions(base / "run", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(fs::path(HALVANE_SOURCE_DIR) / "resource", home / "resource");
  fs::copy_file(fs::path(HALVANE_TEST_PLUGIN_DIR) / "accepting.so", home / "plugins" / "accepting.so");

  std::vector<std::string> environment =
    program_test::EnvironmentWithout({"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "HALVANE_HOME=",
                                      "XDG_RUNTIME_DIR=", "XDG_DATA_HOME=", "HLV_TEST_PLUGIN_LOG="});
  const fs::path log = base / "plugin.log";
  environment.push_back("HALVANE_HOME=" + home.string());
  environment.push_back("XDG_RUNTIME_DIR=" + (base / "run").string());
  environment.push_back("XDG_DATA_HOME=" + (base / "data").string());
  environment.push_back("HALVANE_EXIT_AFTER_STARTUP=1");
  environment.push_back("HLV_TEST_PLUGIN_LOG=" + log.string());

  EXPECT_EQ(RunProgram({program.string()}, environment, base / "out", base), 0) << ReadFile(base / "out");
  EXPECT_TRUE(fs::is_directory(home / "prefs"));
  // Started (initialised, then told of the start), told 1001 at the end, then ended and unloaded.
  const std::string actions = ReadFile(log);
  const int init = LineStarting(actions, "1 ");
  const int ending = LineStarting(actions, "6 1001");
  const int end = LineStarting(actions, "3 0");
  EXPECT_GE(init, 0) << actions;
  EXPECT_GT(ending, init) << actions;
  EXPECT_LT(ending, end);
  std::error_code ignored;
  fs::remove_all(base, ignored);
}

} // namespace
