// Starting programs and opening files with the desktop's "open". Programs are always started with an
// argument vector, never through a shell, so nothing in a file name can change what runs.
#pragma once

#include <string>
#include <vector>

// Starts arguments[0] with the given arguments, not waiting for it (it is reaped in the background).
// searchPath: look the program up in PATH (only for the system's own tools); otherwise
// arguments[0] must be a path. False when the program could not be started.
bool GeSpawnProgram(const std::vector<std::string>& arguments, bool searchPath);

// Runs program with file as its one argument.
bool GeExecuteProgram(const std::string& program, const std::string& file);
// Opens a file or an address with the desktop's "open" (xdg-open). The wait pointer shows meanwhile.
bool GeExecuteFile(const std::string& name);
