// The fixture of the resource reader tests: a fresh folder for fixture files and scripted message
// boxes, so that a test sees what a reader reported and nobody is asked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/file_test_folder.h"
#include "system/ge_scripted_message_box.h"

class ResourceTestFolder : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    GeSetMessageBoxService(&boxes_);
  }
  void TearDown() override
  {
    GeSetMessageBoxService(nullptr);
    FileTestFolder::TearDown();
  }

  // Makes the folders on the way.
  void MakeFile(const std::string& relative, const std::string& content) const
  {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    Make(relative, content);
  }
  std::vector<std::string> ShownTexts() const
  {
    std::vector<std::string> texts;
    for (const auto& shown : boxes_.GetShown()) texts.push_back(shown.text.GetUtf8());
    return texts;
  }

  ScriptedMessageBox boxes_;
};
