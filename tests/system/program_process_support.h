// Starting the program as a child process in the tests: its environment, the start with its standard
// output into a file, and reading that file.
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <spawn.h>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace program_test {

inline std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// This process's environment without the variables that start with one of the prefixes ("NAME=").
inline std::vector<std::string> EnvironmentWithout(std::initializer_list<const char*> prefixes)
{
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string item = *entry;
    bool dropped = false;
    for (const char* prefix : prefixes) dropped = dropped || item.rfind(prefix, 0) == 0;
    if (!dropped) environment.push_back(item);
  }
  return environment;
}

// Starts arguments[0] in folder with its standard output into the output file; in a process group of
// its own when asked, so that the whole group can be signalled. -1 when it did not start.
inline pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const std::filesystem::path& output, const std::filesystem::path& folder,
                   bool ownGroup = false)
{
  std::vector<char*> argv, envp;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

} // namespace program_test
