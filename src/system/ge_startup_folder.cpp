// The program folder from HALVANE_HOME or /proc/self/exe.
#include "system/ge_startup_folder.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
constexpr std::size_t FOLDER_CAPACITY = 1024;
}

bool GeResolveStartupFolder(const char* home, const char* executable, char* out, std::size_t capacity)
{
  if (!out || capacity == 0) return false;
  out[0] = 0;
  std::size_t length = 0;
  const char* source = nullptr;
  if (home && *home) {
    source = home;
    length = std::strlen(home);
  } else if (executable && *executable) {
    const char* slash = std::strrchr(executable, '/');
    if (!slash) return false;
    source = executable;
    // The length keeps the last '/': "/opt/h/bin/app" gives 11 bytes, "/opt/h/bin/".
    length = std::size_t(slash - executable) + 1;
  } else {
    return false;
  }
  // Only a home path can lack the final '/', since the executable's cut always ends on one.
  const bool needSlash = source[length - 1] != '/';
  // Room is needed for the text, a possible added '/' and the terminator: home "/h" needs 4 bytes.
  if (length + (needSlash ? 1 : 0) + 1 > capacity) return false;
  std::memcpy(out, source, length);
  if (needSlash) out[length++] = '/';
  out[length] = 0;
  return true;
}

const char* GeGetStartupFolderText()
{
  static char folder[FOLDER_CAPACITY];
  // A function-local static is initialised once, also when several threads ask at once.
  static const bool resolved = [] {
    char executable[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", executable, PATH_MAX);
    // readlink writes no terminator. On failure it answers -1, which leaves an empty text, so only
    // HALVANE_HOME can still give a folder.
    executable[length > 0 ? length : 0] = 0;
    return GeResolveStartupFolder(std::getenv("HALVANE_HOME"), executable, folder, sizeof folder);
  }();
  (void)resolved;
  return folder;
}
