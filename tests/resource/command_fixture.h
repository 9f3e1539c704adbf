// A fixture for the readers of the command resource format: a small program symbol table of its own,
// the module's sets, fixture files in a folder of their own and a scripted message box that records
// what the readers showed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/ge_filename.h"
#include "resource/command_resource.h"
#include "resource/commands.h"
#include "resource/resource_set.h"
#include "resource/string_table.h"
#include "resource/symbol_table.h"
#include "system/ge_message_box.h"
#include "system/ge_scripted_message_box.h"
#include "system/ge_startup_path.h"

class CommandFixture : public testing::Test
{
protected:
  // The symbols every fixture file may use.
  static constexpr const char* SYMBOLS =
    "enum\n{\n  IDD_X = 500,\n  IDD_VIEW = 13562,\n  IDG_TOOLS = 10500,\n"
    "  IDM_A = 100, IDM_B, IDM_C, IDM_D,\n  M_TEST = 300, M_FILE, FILE,\n};\n";

  void SetUp() override
  {
    GeSetMessageBoxService(&boxes_);
    const std::filesystem::path resource = Path(GeGetResourcePath());
    // The shipped-tree tests link the program folder's resource folder to the source tree; the
    // fixture files must never land there.
    std::error_code ignored;
    if (std::filesystem::is_symlink(resource)) std::filesystem::remove(resource, ignored);
    ASSERT_FALSE(std::filesystem::is_symlink(resource));
    Write(resource / "hlv_symbols.zrh", SYMBOLS);
    Write(resource / "hlv_symbols_tk.zrh", "enum { HLV_TEST_TK = 1 };\n");
    Write(resource / "hlv_symbols_painter.zrh", "enum { HLV_TEST_PAINTER = 2 };\n");
    Write(resource / "gui_coremsg.h", "enum { HLV_TEST_COREMSG = 3 };\n");
    Write(resource / "modules" / "zorbel" / "gui_coremsg.h", "enum { HLV_TEST_COREMSG = 3 };\n");
    SymbolModuleFree();
    ASSERT_EQ(SymbolModuleInit(), 1);
    ASSERT_TRUE(CommandResourceCreateSets());
    folder_ = Path(GeGetStartupPath()) / "fixtures";
    std::filesystem::create_directories(folder_);
  }

  void TearDown() override
  {
    // No question about changed menus at the end: nothing of a test is saved.
    if (CResource* menus = GetCResource(CRESOURCE_MENUS))
      for (int32 i = 0; i < menus->GetCount(); i++) menus->GetByIndex(i)->SetState(CRESOURCE_STATE_UNCHANGED);
    CommandResourceEnd();
    SymbolModuleFree();
    GeSetMessageBoxService(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::remove_all(Path(GeGetPrefsPath()), ignored);
    if (std::filesystem::is_symlink(Path(GeGetResourcePath()))) return;
    for (const char* name :
         {"hlv_symbols.zrh", "hlv_symbols_tk.zrh", "hlv_symbols_painter.zrh", "gui_coremsg.h"})
      std::filesystem::remove(Path(GeGetResourcePath()) / name, ignored);
    std::filesystem::remove_all(Path(GeGetResourcePath()) / "modules", ignored);
  }

  static std::filesystem::path Path(const Filename& name) { return name.GetFullString().GetUtf8(); }

  static void Write(const std::filesystem::path& file, const std::string& text)
  {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
  }

  static std::string Read(const std::filesystem::path& file)
  {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // A fixture file with this text; its name.
  Filename Fixture(const std::string& text, const char* name = "fixture.res")
  {
    Write(folder_ / name, text);
    return Filename((folder_ / name).string().c_str());
  }

  // Reads text as a command resource file.
  bool ReadText(const std::string& text, bool revert = false)
  {
    return ReadCommandResource(Fixture(text), revert, false);
  }

  CResourceObject* Command(const char* name) { return GetCommandSet()->FindByName(String(name)); }

  // The texts of the boxes shown so far, as UTF-8.
  std::vector<std::string> Shown() const
  {
    std::vector<std::string> texts;
    for (const ScriptedMessageBox::Shown& box : boxes_.GetShown()) texts.push_back(box.text.GetUtf8());
    return texts;
  }

  // Expects exactly one syntax-error box, with the exclamation icon, naming the fixture's full path
  // and the line.
  void ExpectSyntaxError(int32 line, const char* name = "fixture.res")
  {
    const std::vector<ScriptedMessageBox::Shown> shown = boxes_.GetShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].flags & DLG_ICONEXCLAMATION, DLG_ICONEXCLAMATION);
    const std::string text = shown[0].text.GetUtf8();
    const std::string path = (folder_ / name).string();
    const size_t at = text.find(path);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(line), at + path.size()), std::string::npos) << text;
  }

  ScriptedMessageBox boxes_;
  std::filesystem::path folder_;
};
