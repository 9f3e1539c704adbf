// The writable folder of the program, decided from the environment and the program folder's rights.
#include "system/ge_writable_folder.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "system/ge_startup_folder.h"
#include "system/ge_startup_path.h"

Filename GeGetWritableFolder()
{
  const char* home = std::getenv("HALVANE_HOME");
  const char* program = GeGetStartupFolderText();
  // The program folder is used whenever HALVANE_HOME is set and non-empty (its value is never
  // read), or when the startup folder is writable.
  if ((home && *home) || (*program && access(program, W_OK) == 0)) return GeGetStartupPath();
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored and HOME/.config is used instead. Without a HOME the
  // startup path is the answer.
  if (config && *config == '/') {
    base = config;
  } else {
    const char* user = std::getenv("HOME");
    if (!user || !*user) return GeGetStartupPath();
    base = std::string(user) + "/.config";
  }
  return Filename::FilenameFromString(String::FromUtf8((base + "/halvane").c_str()));
}
