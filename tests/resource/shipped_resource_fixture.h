// The fixture of the tests that run on the resource tree the program ships: the test's program folder
// gets a link "resource" to the source tree's resource folder, the language is selected and the
// modules of band 0-9999 are started as the program's start-up does; the tear-down ends them again.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugin/plugin_registrations.h"
#include "resource/module_register.h"
#include "resource/string_table.h"
#include "system/ge_scripted_message_box.h"
#include "system/ge_startup_path.h"

class ShippedResourceTest : public testing::Test
{
protected:
  static std::string SourceResource() { return std::string(HALVANE_SOURCE_DIR) + "/resource"; }

  void SetUp() override
  {
    GeSetMessageBoxService(&boxes_);
    link_ = GeGetStartupPath().GetFullString().GetUtf8() + "/resource";
    std::error_code ignored;
    std::filesystem::remove(link_, ignored);
    std::filesystem::create_directory_symlink(SourceResource(), link_);
    int32 code = 0;
    ASSERT_TRUE(SelectLanguage(&code));
    ASSERT_EQ(code, 0x7573);
    started_ = ModuleRegister::StartBand(MODULEBAND_FIRST_LOW, MODULEBAND_FIRST_HIGH);
  }

  void TearDown() override
  {
    ModuleRegister::EndBand(MODULEBAND_FIRST_LOW, MODULEBAND_SECOND_HIGH);
    // As the program's shut-down: the types the modules registered go last.
    FreeTypeRegistrations();
    std::error_code ignored;
    std::filesystem::remove(link_, ignored);
    GeSetMessageBoxService(nullptr);
  }

  std::vector<std::string> ShownTexts() const
  {
    std::vector<std::string> texts;
    for (const auto& shown : boxes_.GetShown()) texts.push_back(shown.text.GetUtf8());
    return texts;
  }

  ScriptedMessageBox boxes_;
  std::string link_;
  int32 started_ = 0;
};
