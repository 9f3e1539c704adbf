// The program folder as text: the folder of the executable, or HALVANE_HOME when it is set, always
// with its trailing '/'. The code-page loader and GeGetStartupPath build on it.
#pragma once

#include <cstddef>

// The folder text, decided on the first call, in a static buffer of 1024 bytes; empty when the folder
// is unknown or its path does not fit (a path that is too long is refused, never cut).
const char* GeGetStartupFolderText();

// The rule behind it, for tests: home (HALVANE_HOME, or null) wins over the executable's path, which
// is cut after its last '/'. Answers false and an empty text when the result does not fit.
bool GeResolveStartupFolder(const char* home, const char* executable, char* out, std::size_t capacity);
