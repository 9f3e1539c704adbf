// The program folder as a Filename, from the folder text of the start-up.
#include "system/ge_startup_path.h"

#include "system/ge_startup_folder.h"

Filename GeGetStartupPath()
{
  // The folder text is a path of the file system, so it is UTF-8; the Filename drops its trailing '/'.
  return Filename::FilenameFromString(String::FromUtf8(GeGetStartupFolderText()));
}
