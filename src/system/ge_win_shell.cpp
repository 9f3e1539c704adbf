// Program start through posix_spawn.
#include "system/ge_win_shell.h"

#include "system/ge_win_system_services.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

bool GeSpawnProgram(const std::vector<std::string>& arguments, bool searchPath)
{
  if (arguments.empty() || arguments[0].empty()) return false;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int result = searchPath ? posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                                : posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (result != 0) return false;
  // The child is reaped when it ends, so that it never lingers as a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  }).detach();
  return true;
}

bool GeExecuteProgram(const std::string& program, const std::string& file)
{
  if (program.empty()) return false;
  return GeSpawnProgram({program, file}, false);
}

bool GeExecuteFile(const std::string& name)
{
  if (name.empty()) return false;
  SetMousePointer(MOUSE_BUSY);
  // "--" is not understood by xdg-open; a name beginning with '-' is made a path instead.
  const std::string target = name[0] == '-' ? "./" + name : name;
  const bool started = GeSpawnProgram({"xdg-open", target}, true);
  SetMousePointer(MOUSE_NORMAL);
  return started;
}
