// The frame rate and time range that new documents and render settings start with, taken from a
// string table written by the test into the program's resource folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "resource/string_table.h"
#include "resource/symbol_table.h"
#include "scene/base_document.h"
#include "scene/render_data.h"
#include "system/ge_frame_rate.h"
#include "system/ge_scripted_message_box.h"
#include "system/ge_startup_path.h"

namespace {

class DefaultFrameRateTest : public ::testing::Test
{
protected:
  // With the message boxes routed to the scripted service, any box can be checked in the test; the
  // folder is cleared first so nothing from an earlier run remains.
  void SetUp() override
  {
    GeSetMessageBoxService(&boxes_);
    resource_ = GeGetStartupPath().GetFullString().GetUtf8() + "/resource";
    std::filesystem::remove_all(resource_);
    const char* noSymbols = "enum\n{};\n";
    // Only this symbol file defines the frame-rate entry; the others are written as empty enums.
    Write("hlv_symbols.zrh", "enum\n{\n  IDS_DEFAULT_FRAMERATE = 11975,\n};\n");
    Write("hlv_symbols_tk.zrh", noSymbols);
    Write("hlv_symbols_painter.zrh", noSymbols);
    Write("modules/zorbel/gui_coremsg.h", noSymbols);
    Write("strings_us/hlv_language.str", "English (US)\n");
    // Symbols load once per test; the string table is reloaded for each case.
    ASSERT_EQ(SymbolModuleInit(), 1);
  }
  void TearDown() override
  {
    StringTableModuleFree();
    SymbolModuleFree();
    std::filesystem::remove_all(resource_);
    GeSetMessageBoxService(nullptr);
  }

  void Write(const std::string& relative, const std::string& text) const
  {
    const std::filesystem::path path = resource_ + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // Loads a string table whose frame-rate entry is the text.
  void LoadRate(const std::string& text)
  {
    // The old table is freed first so the rewritten file is the one read.
    StringTableModuleFree();
    Write("strings_us/hlv_strings.str", "STRINGTABLE\n{\n  IDS_DEFAULT_FRAMERATE \"" + text + "\";\n}\n");
    int32 code = 0;
    ASSERT_TRUE(SelectLanguage(&code));
    ASSERT_EQ(StringTableModuleInit(), 1);
  }

  std::string resource_;
  ScriptedMessageBox boxes_;
};

} // namespace

TEST_F(DefaultFrameRateTest, TheTablesRateOrThirty)
{
  struct Case
  {
    const char* text;
    int32 fps;
  };
  // A zero, negative or non-numeric entry falls back to 30, e.g. "-24" gives 30.
  for (const Case& c : {Case{"25", 25}, Case{"30", 30}, Case{"0", 30}, Case{"-24", 30}, Case{"fast", 30}}) {
    LoadRate(c.text);
    EXPECT_EQ(GeGetDefaultFrameRate(), c.fps) << c.text;
    // The document and render settings are built after LoadRate so they start from the loaded
    // rate.
    BaseDocument doc;
    EXPECT_EQ(doc.GetFps(), c.fps) << c.text;
    EXPECT_EQ(doc.GetMaxTime(), BaseTime(c.fps == 30 ? 3.0f : 4.0f, 1.0f))
      << "3 s at 30 fps, else 4 s: " << c.text;
    RenderData rd;
    EXPECT_EQ(rd.GetSettings().GetInt(RDATA_FRAMERATE), c.fps) << c.text;
  }
  // Entries that cannot be used fall back to 30 without showing a message box.
  EXPECT_TRUE(boxes_.GetShown().empty());
}
