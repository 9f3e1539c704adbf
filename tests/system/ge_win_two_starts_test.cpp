// Two starts of the program under a virtual X server: the second start's file argument, made
// absolute, arrives at the first, which then ends cleanly when asked to.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "program_process_support.h"

namespace {

namespace fs = std::filesystem;
using program_test::ReadFile;
using program_test::Spawn;

std::string FindOnPath(const char* name)
{
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const fs::path candidate = fs::path(folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

fs::path ProgramPath()
{
#ifdef HALVANE_PROGRAM_PATH
  return HALVANE_PROGRAM_PATH;
#else
  // The program is built beside the tests' folder.
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "halvane";
#endif
}

// The environment of the children: private runtime and data folders, and no forced video driver.
std::vector<std::string> ChildEnvironment(const fs::path& base)
{
  std::vector<std::string> environment =
    program_test::EnvironmentWithout({"SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=", "XDG_DATA_HOME=", "DISPLAY=",
                                      "WAYLAND_DISPLAY=", "HALVANE_HOME="});
  environment.push_back("XDG_RUNTIME_DIR=" + (base / "run").string());
  environment.push_back("XDG_DATA_HOME=" + (base / "data").string());
  // A program folder of its own that holds the program's resource files.
  const fs::path home = base / "home";
  std::error_code ignored;
  fs::create_directories(home, ignored);
  fs::create_directory_symlink(ProgramPath().parent_path() / "resource", home / "resource", ignored);
  environment.push_back("HALVANE_HOME=" + home.string());
  return environment;
}

// The child of parent that runs the program (xvfb-run starts it as its own child).
pid_t ChildRunning(pid_t parent, const fs::path& program)
{
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFile(entry.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::stringstream fields(stat.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    fields >> state >> ppid;
    std::error_code error;
    if (ppid == parent && fs::read_symlink(entry.path() / "exe", error) == program) return std::stoi(name);
  }
  return -1;
}

bool WaitFor(const std::function<bool()>& condition, int seconds)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

int WaitExit(pid_t pid, int seconds)
{
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds);
  if (!ended) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WinTwoStarts, SecondStartsFileArrivesAtTheFirst)
{
  const std::string xvfb = FindOnPath("xvfb-run");
  if (xvfb.empty()) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path program = fs::canonical(ProgramPath());
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built";

  std::string made = (fs::temp_directory_path() / "hlv-two-starts-XXXXXX").string();
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const fs::path base = made;
  fs::create_directory(base / "run");
  fs::permissions(base / "run", fs::perms::owner_all, fs::perm_options::replace);
  const auto environment = ChildEnvironment(base);

  const pid_t first = Spawn({xvfb, "-a", program.string()}, environment, base / "first.out", base, true);
  ASSERT_GT(first, 0);
  const fs::path socket = base / "run" / "halvane" / "instance.sock";
  const bool listening = WaitFor([&] { return fs::exists(socket); }, 30);
  pid_t firstProgram = -1;
  if (listening) WaitFor([&] { return (firstProgram = ChildRunning(first, program)) > 0; }, 10);

  if (listening) {
    // The second start names its file relative to its own folder; it hands it over and ends.
    const pid_t second =
      Spawn({program.string(), "scene one.hlv"}, environment, base / "second.out", base, true);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitExit(second, 30), 0);
    const std::string expected = "halvane: open " + (base / "scene one.hlv").string() + "\n";
    EXPECT_TRUE(WaitFor([&] { return ReadFile(base / "first.out").find(expected) != std::string::npos; }, 30))
      << ReadFile(base / "first.out");
  }
  if (firstProgram > 0)
    kill(firstProgram, SIGTERM); // a quit: the first ends cleanly
  else
    kill(-first, SIGTERM);
  const int code = WaitExit(first, 30);
  EXPECT_TRUE(listening) << "the first start never listened: " << ReadFile(base / "first.out");
  EXPECT_EQ(code, 0);
  std::error_code ignored;
  fs::remove_all(base, ignored);
}

TEST(WinTwoStarts, WithoutADisplayTheProgramStartsAndEndsCleanly)
{
  const fs::path program = ProgramPath();
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built";
  std::string made = (fs::temp_directory_path() / "hlv-headless-XXXXXX").string();
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const fs::path base = made;
  fs::create_directory(base / "run");
  fs::permissions(base / "run", fs::perms::owner_all, fs::perm_options::replace);
  const pid_t pid = Spawn({program.string(), "some.hlv"}, ChildEnvironment(base), base / "out", base, true);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitExit(pid, 30), 0);
  // The association was written into the user's data folder given to it.
  EXPECT_TRUE(fs::exists(base / "data" / "applications" / "halvane.desktop"));
  std::error_code ignored;
  fs::remove_all(base, ignored);
}

} // namespace
