// What the start-up and document tests share: the program folder with the shipped resources linked
// in and the language selected, and scene files written by the native saver.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/ge_scripted_message_box.h"

namespace app_test {

// The test's program folder (the temporary HALVANE_HOME) and a path in it.
std::string ProgramFolder();
std::string InProgramFolder(const std::string& name);

// Links "resource" to the source tree's resources and selects the language; Unlink undoes it.
void LinkResources();
void UnlinkResources();

// A scene with one null object of that name, written by the native saver (which must be registered).
bool SaveNativeScene(const std::string& path, const char* objectName);
// The file's first bytes only: a scene cut short.
void CutFile(const std::string& from, const std::string& to, size_t keep);
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);

// The texts of the boxes shown so far.
std::vector<std::string> ShownTexts(const ScriptedMessageBox& boxes);

} // namespace app_test
