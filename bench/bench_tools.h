// Other programs as the benchmarks' peers: finding one on the path and timing one run of it.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

extern char** environ;

// The first of the programs found on the path, or empty.
inline std::string FindTool(std::initializer_list<const char*> names)
{
  const char* path = std::getenv("PATH");
  if (!path) return {};
  for (const char* name : names) {
    const std::string dirs = path;
    std::size_t start = 0;
    while (start <= dirs.size()) {
      std::size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      const std::string candidate = dirs.substr(start, end - start) + "/" + name;
      if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
  }
  return {};
}

// The ImageMagick program on the path, or empty.
inline std::string FindImageMagick() { return FindTool({"magick", "convert"}); }

// Runs the program with its arguments (no shell) and answers the wall time in seconds, or -1.
inline double RunTimed(const std::vector<std::string>& arguments)
{
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1.0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
