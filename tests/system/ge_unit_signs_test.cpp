// The unit signs of angles and percentages, with and without the code page tables and with the
// replacements a language's code page gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/ge_codepage.h"
#include "foundation/ge_string.h"
#include "system/ge_win_system_services.h"

namespace {

namespace fs = std::filesystem;

class UnitSignsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    home_ = fs::path(std::getenv("HALVANE_HOME"));
    GeFreeCodePage();
  }
  void TearDown() override
  {
    // Reading a code page without replacements resets them for the tests that follow.
    WriteLanguage("");
    std::vector<uint16> characters(GE_CODEPAGE_ENTRIES), codes(GE_CODEPAGE_ENTRIES);
    GeLoadCodePageFile(characters.data(), codes.data(), "unicode.win");
    GeFreeCodePage();
    fs::remove_all(home_ / "prefs");
    fs::remove_all(home_ / "resource");
  }
  void WriteLanguage(const std::string& codePage)
  {
    fs::create_directories(home_ / "prefs");
    fs::create_directories(home_ / "resource/strings_xx");
    std::ofstream(home_ / "prefs/hlv_language.prf", std::ios::binary) << "xx\n";
    std::ofstream(home_ / "resource/strings_xx/unicode.win", std::ios::binary) << codePage;
  }

  fs::path home_;
};

} // namespace

TEST_F(UnitSignsTest, StandardSignsWithAndWithoutTables)
{
  EXPECT_EQ(GeGetDegreeSign().GetUtf8(), "\u00B0"); // no tables yet
  EXPECT_EQ(GeGetPercentSign().GetUtf8(), "%");
  GeInitCodePage(); // the built-in page: no language file
  EXPECT_EQ(GeGetDegreeSign().GetUtf8(), "\u00B0");
  EXPECT_EQ(GeGetPercentSign().GetUtf8(), "%");
  EXPECT_EQ(GeGetDegreeSign().GetCStringCopy(), "\xB0");
}

TEST_F(UnitSignsTest, ReplacementsOfTheLanguage)
{
  // A two-byte replacement for the degree sign, a one-byte one for the percent sign.
  WriteLanguage("Degree,8140\nPercent,E9\n0x8140 0x3000\n0xE9 0x066A\n");
  GeInitCodePage();
  EXPECT_EQ(GeGetDegreeSign().GetUtf8(), "\u3000");
  EXPECT_EQ(GeGetPercentSign().GetUtf8(), "\u066A");

  // Once the tables are gone the replacements cannot be read: the standard signs.
  GeFreeCodePage();
  EXPECT_EQ(GeGetDegreeSign().GetUtf8(), "\u00B0");
  EXPECT_EQ(GeGetPercentSign().GetUtf8(), "%");
}
