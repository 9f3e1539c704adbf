// The shipped resource tree: band 0-9999 starts on it without a message, and its strings and symbols
// answer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "resource/string_table.h"
#include "resource/symbol_table.h"
#include "shipped_resource_fixture.h"

namespace {

TEST_F(ShippedResourceTest, StringsAndSymbols)
{
  ASSERT_EQ(started_, 1);
  EXPECT_TRUE(ShownTexts().empty());

  EXPECT_EQ(ResourceFindSymbol(String("IDS_RESOURCE_SYNTAX_ERROR")), 13846);
  EXPECT_EQ(ResourceFindSymbol(String("IDS_FILEERROR_INVALID")), 11974);
  EXPECT_EQ(SymbolTable::FindName(GeGetProgramSymbols(), 11968).GetUtf8(), "IDS_FILEERROR_OPEN");

  EXPECT_EQ(GeLoadString(11968).GetUtf8(), "The file '#' could not be opened.");
  EXPECT_EQ(GeLoadStringArg(11971, String("/tmp/x.hlv")).GetUtf8(),
            "The file '/tmp/x.hlv' could not be read.");
  EXPECT_EQ(GeLoadStringArg2(13846, String("a.res"), String("7")).GetUtf8(),
            "Error in the resource file 'a.res' in line 7.");
  EXPECT_EQ(GeLoadString(99999999).GetUtf8(), "StrNotFound");
  EXPECT_EQ(GeLoadString(11000).GetUtf8(), "File");
  EXPECT_STREQ(GeGetOutOfMemoryText(), "There is not enough memory to complete the operation.");
  // The choosers' titles and filter lists, and the questions of the command module.
  EXPECT_EQ(GeLoadString(11418).GetUtf8(), "All files,*");
  // The colour scheme's failed gadget images.
  EXPECT_EQ(ResourceFindSymbol(String("IDS_SCHEME_FOCUS_IMAGE_FAILED")), 16685);
  for (int32 id : {11413, 11414, 11415, 11641, 11642, 11643, 13843, 13847, 16683, 16684, 16685})
    EXPECT_NE(GeLoadString(id).GetUtf8(), "StrNotFound") << id;
  // Every file error text the file layer shows is there.
  for (int32 id = 11968; id <= 11974; id++)
    EXPECT_NE(GeLoadString(id).GetUtf8().find('#'), std::string::npos) << id;

  EXPECT_EQ(GeGetProgramResource()->LoadString(11970).GetUtf8(), "The file '#' could not be closed.");
  EXPECT_EQ(GeGetProgramResource()->GetStringsFolder().GetFullString().GetUtf8(),
            (GeGetResourcePath() + Filename("strings_us")).GetFullString().GetUtf8());
}

TEST_F(ShippedResourceTest, StringsEndWithTheModules)
{
  ASSERT_EQ(started_, 1);
  ModuleRegister::EndBand(MODULEBAND_FIRST_LOW, MODULEBAND_SECOND_HIGH);
  EXPECT_TRUE(GeLoadString(11000).IsEmpty());
  EXPECT_TRUE(GeLoadStringArg2(13846, String("x"), String("1")).IsEmpty());
  // The file errors keep built-in texts, so that files missing at start-up are still reported.
  EXPECT_EQ(GeLoadStringArg(11968, String("x")).GetUtf8(), "The file 'x' could not be opened.");
  EXPECT_EQ(ResourceFindSymbol(String("IDS_FILEERROR_OPEN")), 0);
  // A second start-up (as the next test process's) finds everything again.
  ASSERT_TRUE(SelectLanguage(nullptr));
  ASSERT_EQ(ModuleRegister::StartBand(MODULEBAND_FIRST_LOW, MODULEBAND_FIRST_HIGH), 1);
  EXPECT_EQ(GeLoadString(10002).GetUtf8(), "There is not enough memory to complete the operation.");
}

TEST_F(ShippedResourceTest, SyntaxErrorUsesTheLoadedString)
{
  ASSERT_EQ(started_, 1);
  const std::string file = GeGetStartupPath().GetFullString().GetUtf8() + "/faulty.h";
  {
    std::ofstream(file) << "enum {\n A = B\n};\n";
  }
  SymbolTable table;
  EXPECT_FALSE(SymbolTable::ReadFile(&table, Filename(file.c_str())));
  const auto shown = boxes_.GetShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.GetUtf8(), "Error in the resource file '" + file + "' in line 2.");
  std::remove(file.c_str());
}

} // namespace
