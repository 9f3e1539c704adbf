// The code page: the built-in Windows-1252 table and the language's code page file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/ge_codepage.h"
#include "foundation/ge_string.h"

namespace {

namespace fs = std::filesystem;

// Writes a language file and a code page file below the test's program folder.
class CodePageFile : public testing::Test
{
protected:
  void SetUp() override
  {
    home_ = fs::path(std::getenv("HALVANE_HOME"));
    GeFreeCodePage();
  }
  void TearDown() override
  {
    GeFreeCodePage();
    fs::remove_all(home_ / "prefs");
    fs::remove_all(home_ / "resource");
  }
  void Write(const fs::path& relative, const std::string& content)
  {
    fs::create_directories((home_ / relative).parent_path());
    std::ofstream(home_ / relative, std::ios::binary) << content;
  }
  void WriteLanguage(const std::string& language, const std::string& codePage)
  {
    Write("prefs/hlv_language.prf", language + "\n");
    Write("resource/strings_" + language + "/unicode.win", codePage);
  }

  fs::path home_;
};

} // namespace

TEST(CodePage, BuiltInTableIsWindows1252)
{
  std::vector<uint16> characters(GE_CODEPAGE_ENTRIES), codes(GE_CODEPAGE_ENTRIES);
  GeFillBuiltInCodePage(characters.data(), codes.data());
  struct Case
  {
    int32 byte;
    uint16 character;
  } cases[] = {{'A', 'A'}, {0x80, 0x20AC}, {0x8A, 0x0160}, {0x9F, 0x0178}, {0xA0, 0xA0}, {0xFF, 0xFF},
               {129, 0},   {141, 0},       {143, 0},       {144, 0},       {157, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(characters[c.byte], c.character) << c.byte;
    if (c.character) {
      EXPECT_EQ(codes[c.character], c.byte) << c.byte;
    }
  }
  EXPECT_EQ(codes[0x0100], 0);
}

TEST_F(CodePageFile, MissingFilesLeaveTheBuiltInTable)
{
  std::vector<uint16> characters(GE_CODEPAGE_ENTRIES), codes(GE_CODEPAGE_ENTRIES);
  EXPECT_FALSE(GeLoadCodePageFile(characters.data(), codes.data(), "unicode.win"));
  Write("prefs/hlv_language.prf", "xx\n"); // language without a code page file
  EXPECT_FALSE(GeLoadCodePageFile(characters.data(), codes.data(), "unicode.win"));
  GeInitCodePage();
  EXPECT_EQ(GeCharToByteCode(0x20AC), 0x80);
}

TEST_F(CodePageFile, LanguageNameMayNotLeaveTheResourceFolder)
{
  Write("prefs/hlv_language.prf", "../x\n");
  Write("x/unicode.win", "41 0391\n");
  std::vector<uint16> characters(GE_CODEPAGE_ENTRIES), codes(GE_CODEPAGE_ENTRIES);
  EXPECT_FALSE(GeLoadCodePageFile(characters.data(), codes.data(), "unicode.win"));
  fs::remove_all(home_ / "x");
}

TEST_F(CodePageFile, FileFormIsRead)
{
  WriteLanguage("gr",
                "# a code page for tests\r\n"
                "   Font,12,Tahoma   # the GUI font\n"
                "Degree,B0\n"
                "Percent,0x25\n"
                "0x41 0x0391\n"
                "0xE9\t0x00E9\n"
                "0xE8 0x00E9\n"   // a second code for the same character: the first wins
                "0x8140 0x3000\n" // a two-byte code
                "D0 00D0\n"       // a code that begins with a keyword letter
                "not a line\n"
                "0x1FFFF 0x42\n"); // out of range: skipped
  GeInitCodePage();
  const uint16* characters = GeGetCharacterTable();
  ASSERT_NE(characters, nullptr);
  EXPECT_EQ(characters[0x41], 0x0391);
  EXPECT_EQ(characters[0xE8], 0x00E9);
  EXPECT_EQ(characters[0xD0], 0x00D0);
  EXPECT_EQ(characters[0x80], 0);  // not in the file
  EXPECT_EQ(characters['z'], 'z'); // 0-127 start as the identity
  EXPECT_EQ(GeCharToByteCode(0x00E9), 0xE9);
  EXPECT_EQ(GeCharToByteCode('A'), 'A'); // ASCII codes keep their characters' codes
  EXPECT_EQ(GeCharToByteCode(0x0391), 0x41);
  EXPECT_EQ(GeGetCodePageFontSize(), 12);
  EXPECT_EQ(GeGetCodePageFontName().GetCStringCopy(), "Tahoma");
  EXPECT_EQ(GeGetCodePageDegreeCode(), 0xB0);
  EXPECT_EQ(GeGetCodePagePercentCode(), 0x25);

  // Two-byte codes in both directions.
  const String s("A\x81\x40\xE8", -1, GE_XBIT);
  EXPECT_EQ(s.GetUtf8(), "Α\u3000é");
  EXPECT_EQ(s.GetCStringLen(GE_XBIT), 4);
  EXPECT_EQ(s.GetCStringCopy(GE_XBIT), "A\x81\x40\xE9");
  EXPECT_EQ(s.GetCStringCopy(GE_8BIT), "A_\xE9");
  char buffer[3];
  EXPECT_EQ(s.GetCString(buffer, sizeof buffer, GE_XBIT), 2);
  EXPECT_STREQ(buffer, "A_"); // the two-byte code does not fit
  EXPECT_EQ(String("\x81", -1, GE_XBIT).GetCStringCopy(), "_");
}

TEST_F(CodePageFile, FreeingReturnsToConversionsWithoutTables)
{
  GeInitCodePage();
  EXPECT_NE(GeGetByteCodeTable(), nullptr);
  GeFreeCodePage();
  EXPECT_EQ(GeGetByteCodeTable(), nullptr);
  EXPECT_EQ(String("\xE9").GetCStringCopy(), "_");
}
