// The colour vocabulary, its defaults and the ".col" reader and writer.
#include "resource/color_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "resource/resource_test_folder.h"
#include "resource/string_table.h"
#include "system/ge_message_box.h"

namespace {

// After each test, the user copy of fixture.col is removed from the prefs folder. A changed list
// is written there, and a later list of the same name would read that copy first.
class ColorTableTest : public ResourceTestFolder
{
protected:
  void TearDown() override
  {
    std::error_code ignored;
    std::filesystem::remove(UserCopy(), ignored);
    ResourceTestFolder::TearDown();
  }

  // The user copy has the colour file's own name, placed in the prefs folder.
  static std::string UserCopy(const char* name = "fixture.col")
  {
    return (GeGetPrefsPath() + Filename(name)).GetFullString().GetUtf8();
  }

  void ExpectRgb(ColorList& list, int32 id, int r, int g, int b)
  {
    const ColorListEntry* entry = list.FindEntry(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_EQ(entry->kind, COLOR_ENTRY_RGB) << id;
    EXPECT_EQ(int(entry->r), r) << id;
    EXPECT_EQ(int(entry->g), g) << id;
    EXPECT_EQ(int(entry->b), b) << id;
  }

  // Expects one exclamation box whose text holds the file's path and then the line number.
  // Searching only after the path keeps digits inside the path from matching.
  void ExpectSyntaxError(int32 line, const std::string& file)
  {
    const auto shown = boxes_.GetShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].flags & DLG_ICONEXCLAMATION, DLG_ICONEXCLAMATION);
    const std::string text = shown[0].text.GetUtf8();
    const size_t at = text.find(Path(file));
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(line), at + Path(file).size()), std::string::npos) << text;
  }
};

// The vocabulary is an array of COLOR_VOCABULARY_SIZE records, with COLOR_3DTEXT first and
// COLOR_SYNTAX_STRING last. FindColorName searches it by name and FindColorId by id, and an
// unknown name gives null.
TEST_F(ColorTableTest, VocabularyAndDefaults)
{
  const ColorVocabularyRecord* vocabulary = GetColorVocabulary();
  EXPECT_EQ(vocabulary[0].id, COLOR_3DTEXT);
  EXPECT_EQ(vocabulary[1].id, COLOR_BG);
  EXPECT_EQ(vocabulary[COLOR_VOCABULARY_SIZE - 1].id, COLOR_SYNTAX_STRING);
  EXPECT_EQ(FindColorName("COLOR_SYNTAX_Zorbel")->id, 1152);
  EXPECT_EQ(FindColorId(COLOR_BG_TEXTUREVIEW)->name_string, 17037);
  EXPECT_EQ(FindColorName("COLOR_NOPE"), nullptr);

  ColorList list;
  list.SetDefaults();
  EXPECT_EQ(list.GetCount(), 116);
  // COLOR_3DTEXT, record 0, never gets an entry, yet other entries may reference it, as
  // COLOR_TEXT_DISABLED does below.
  EXPECT_EQ(list.FindEntry(COLOR_3DTEXT), nullptr);
  ExpectRgb(list, COLOR_BG, 192, 192, 192);
  ExpectRgb(list, COLOR_TEXT_SELECTED_DARK, 128, 0, 0);
  ExpectRgb(list, COLOR_FCURVE_LINES, 0, 0, 0);
  ExpectRgb(list, COLOR_TIMELINE, 0, 77, 155);
  const ColorListEntry* focus = list.FindEntry(COLOR_BGFOCUS);
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->kind, COLOR_ENTRY_REF);
  EXPECT_EQ(focus->target, COLOR_BG_DARK1);
  EXPECT_EQ(list.FindEntry(COLOR_TEXT_DISABLED)->target, COLOR_3DTEXT);
  // Setting the defaults does not count as a change. A FindEntry call with true as its second
  // argument does, even when nothing is written through the pointer.
  EXPECT_FALSE(list.IsChanged());
  list.FindEntry(COLOR_BG, true);
  EXPECT_TRUE(list.IsChanged());
  // Cleared so that the list does not count as changed when it is destroyed.
  list.SetChanged(false);
}

// A new reference to a base colour with a fixed value is stored as that colour's RGB, so reference
// 13 becomes 128,0,0.
TEST_F(ColorTableTest, NewReferencesToBaseColoursBecomeRgb)
{
  ColorList list;
  ASSERT_TRUE(list.SetEntry(ColorListEntry::Ref(COLOR_BG, 13)));
  ExpectRgb(list, COLOR_BG, 128, 0, 0);
  // 21..29 have no fixed value: the entry keeps its own.
  ColorListEntry high = ColorListEntry::Ref(COLOR_TEXT, 25);
  high.r = 1, high.g = 2, high.b = 3;
  ASSERT_TRUE(list.SetEntry(high));
  ExpectRgb(list, COLOR_TEXT, 1, 2, 3);
  // Beyond the base colours a reference stays one.
  ASSERT_TRUE(list.SetEntry(ColorListEntry::Ref(COLOR_EDGEWH, 30)));
  EXPECT_EQ(list.FindEntry(COLOR_EDGEWH)->kind, COLOR_ENTRY_REF);
  // Replacing an entry stores it unchanged.
  ASSERT_TRUE(list.SetEntry(ColorListEntry::Ref(COLOR_BG, 5)));
  EXPECT_EQ(list.FindEntry(COLOR_BG)->kind, COLOR_ENTRY_REF);
  EXPECT_EQ(list.FindEntry(COLOR_BG)->target, 5);
  // Three ids were set, COLOR_BG twice, so the replacement added no entry.
  EXPECT_EQ(list.GetCount(), 3);
}

// A bg_red of -1 marks a case in which COLOR_BG must end as a reference to COLOR_3DTEXT.
struct ColorFileCase
{
  const char* content;
  bool ok;
  int32 error_line; // when not ok
  int32 bg_red;     // COLOR_BG's red afterwards (192 is the default)
};

// Each case starts from the defaults, so the count stays 116. An entry is stored only once its
// closing brace is read, and entries finished before a fault stay, as COLOR_BG at 7 shows. RGB 300
// keeps 300 - 256 = 44. COLOR_3DTEXT may be a REF target but cannot have an entry of its own.
TEST_F(ColorTableTest, ReadsEntriesAndReportsSyntaxErrors)
{
  const ColorFileCase cases[] = {
    {"COLORS { COLOR_BG { RGB 300,0,0; } }", true, 0, 44},      // the low 8 bits, not clamped
    {"COLORS\n{\n;\n COLOR_BG { RGB 1,2,3; };;\n", true, 0, 1}, // stray ";", end of data ends
    {"COLORS { COLOR_BG { REF COLOR_3DTEXT; } }", true, 0, -1},
    {"COLORS\n{\n COLOR_3DTEXT { RGB 1,2,3; }\n}", false, 3, 192},
    {"COLORS\n{\n COLOR_BG { RGB 7,2,3; }\n COLOR_NOPE { RGB 1,2,3; }\n}", false, 4, 7},
    {"COLORS\n{\n COLOR_BG { RGB 7,2,3; }\n COLOR_TEXT { RGB 1,2,3 }\n}", false, 4, 7},
    {"COLORS\n{\n COLOR_BG { RGB 1,,3; }\n}", false, 3, 192},
    {"COLORS\n{\n COLOR_BG { REF COLOR_NOPE; }\n}", false, 3, 192},
    {"COLORS\n{\n COLOR_BG { HSV 1,2,3; }\n}", false, 3, 192},
    {"COLORS\n{\n COLOR_BG RGB 1,2,3; }\n}", false, 3, 192},
    {"COLORS\n{\n COLOR_BG { RGB 1,2,3;\n COLOR_TEXT { RGB 1,2,3; }\n}", false, 4, 192},
    {"COLOURS { }", false, 1, 192},
    {"COLORS\n\n COLOR_BG", false, 3, 192},
  };
  for (const ColorFileCase& c : cases) {
    SCOPED_TRACE(c.content);
    boxes_.Clear();
    Make("fixture.col", c.content);
    ColorList list;
    list.SetDefaults();
    // ReadFile returns false on a syntax error and keeps what was already read.
    EXPECT_EQ(list.ReadFile(Name("fixture.col")), c.ok);
    if (c.ok)
      EXPECT_TRUE(boxes_.GetShown().empty());
    else
      ExpectSyntaxError(c.error_line, "fixture.col");
    const ColorListEntry* bg = list.FindEntry(COLOR_BG);
    ASSERT_NE(bg, nullptr);
    if (c.bg_red < 0) {
      EXPECT_EQ(bg->kind, COLOR_ENTRY_REF);
      EXPECT_EQ(bg->target, COLOR_3DTEXT);
    } else {
      EXPECT_EQ(int(bg->r), c.bg_red);
    }
    EXPECT_EQ(list.GetCount(), 116);
  }
}

// The list built from fixture.res is named by its stem and reads fixture.col beside it. In a BMP
// name, $" stands for a quote, so the name reads back as pat "tern.tif.
TEST_F(ColorTableTest, SavedFileReadsBackTheSameEntries)
{
  Make("fixture.col", "COLORS { COLOR_BG { RGB 1,2,3; } COLOR_TEXT { BMP \"pat $\"tern.tif\"; }"
                      " COLOR_EDGEWH { REF COLOR_BG_DARK2; } }");
  ColorList list(Name("fixture.res"));
  EXPECT_EQ(list.GetName().GetUtf8(), "fixture");
  ASSERT_EQ(list.FindEntry(COLOR_TEXT)->kind, COLOR_ENTRY_BITMAP);
  EXPECT_EQ(list.FindEntry(COLOR_TEXT)->bitmap.GetUtf8(), "pat \"tern.tif");
  // References without a name to write: a base colour set by replacing an entry, and any other id.
  ASSERT_TRUE(list.SetEntry(ColorListEntry::Ref(COLOR_EDGEDK, 13)));
  ColorListEntry unnamed = ColorListEntry::Ref(COLOR_EDGEBL, 4242);
  unnamed.r = 7, unnamed.g = 8, unnamed.b = 9;
  ASSERT_TRUE(list.SetEntry(unnamed));
  // "$" before a quote would be the tokenizer's escape: it is written as "\u0024".
  ASSERT_TRUE(list.SetEntry(ColorListEntry::Bitmap(COLOR_BGEDIT, String("pattern $\".tif"))));
  ASSERT_EQ(list.FindEntry(COLOR_EDGEDK)->kind, COLOR_ENTRY_REF);

  ASSERT_TRUE(list.WriteFile(Name("written.col")));
  const std::string text = Content("written.col");
  // The written file opens with COLORS and a brace, closes with a brace, and uses only LF line
  // ends and ASCII bytes.
  EXPECT_EQ(text.substr(0, 9), "COLORS\n{\n");
  EXPECT_EQ(text.substr(text.size() - 2), "}\n");
  EXPECT_EQ(text.find('\r'), std::string::npos);
  for (char c : text) EXPECT_LT(uchar(c), 128) << text;
  // Names are padded with spaces so that every '{' lines up in one column.
  EXPECT_NE(text.find("\n\tCOLOR_BG                             { RGB 1,2,3; }\n"), std::string::npos)
    << text;
  EXPECT_NE(text.find("\tCOLOR_EDGEWH                         { REF COLOR_BG_DARK2; }\n"), std::string::npos);
  // They are written as the RGB value they stand for, so that the file reads back whole.
  EXPECT_NE(text.find("\tCOLOR_EDGEDK                         { RGB 128,0,0; }\n"), std::string::npos);
  EXPECT_NE(text.find("\tCOLOR_EDGEBL                         { RGB 7,8,9; }\n"), std::string::npos);
  // COLOR_3DTEXT has no entry and so no line; it appears only as a REF target of default entries.
  EXPECT_EQ(text.find("\tCOLOR_3DTEXT"), std::string::npos);
  EXPECT_NE(text.find("{ REF COLOR_3DTEXT; }"), std::string::npos);
  // One line per entry, in vocabulary order: COLOR_BG first, COLOR_SYNTAX_STRING last.
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  // 116 entry lines plus the COLORS line, the opening brace and the closing brace give 119
  // newlines.
  EXPECT_EQ(lines, 116u + 3u);
  EXPECT_LT(text.find("COLOR_BG "), text.find("COLOR_BG_DARK1"));
  EXPECT_LT(text.find("COLOR_BG_DARK2"), text.find("COLOR_BGEDIT"));

  ColorList back;
  ASSERT_TRUE(back.ReadFile(Name("written.col")));
  ASSERT_EQ(back.GetCount(), 116);
  EXPECT_EQ(back.FindEntry(COLOR_EDGEDK)->kind, COLOR_ENTRY_RGB);
  EXPECT_EQ(back.FindEntry(COLOR_EDGEDK)->r, 128);
  EXPECT_EQ(back.FindEntry(COLOR_EDGEBL)->b, 9);
  // The loop starts at 1 because record 0 is COLOR_3DTEXT, which has no entry to compare.
  for (int32 i = 1; i < COLOR_VOCABULARY_SIZE; i++) {
    const int32 id = GetColorVocabulary()[i].id;
    const ColorListEntry* a = list.FindEntry(id);
    const ColorListEntry* b = back.FindEntry(id);
    ASSERT_NE(b, nullptr) << id;
    // These two went out as RGB from references, so their kinds differ between the lists on
    // purpose.
    if (id == COLOR_EDGEDK || id == COLOR_EDGEBL) continue;
    EXPECT_EQ(a->kind, b->kind) << id;
    if (a->kind == COLOR_ENTRY_RGB) {
      // The three channels are packed into one number, so a mismatch in any of them shows as one
      // failure.
      EXPECT_EQ(a->r << 16 | a->g << 8 | a->b, b->r << 16 | b->g << 8 | b->b) << id;
    } else if (a->kind == COLOR_ENTRY_BITMAP) {
      EXPECT_EQ(a->bitmap.GetUtf8(), b->bitmap.GetUtf8()) << id;
    } else {
      EXPECT_EQ(a->target, b->target) << id;
    }
  }
  EXPECT_TRUE(boxes_.GetShown().empty());
}

// A changed list writes the user copy in the prefs folder when it goes out of scope. From then on
// that copy is read instead of the scheme's file, and ids it lacks are not taken from the scheme.
TEST_F(ColorTableTest, UserCopyWinsAndChangesAreSavedThere)
{
  Make("fixture.col", "COLORS { COLOR_BG { RGB 1,1,1; } COLOR_TEXT { RGB 9,9,9; } }");
  {
    ColorList list(Name("fixture.res"));
    ExpectRgb(list, COLOR_BG, 1, 1, 1);
    EXPECT_FALSE(std::filesystem::exists(UserCopy())); // an unchanged list is never written
  }
  {
    ColorList list(Name("fixture.res"));
    // FindEntry with true marks the list changed, and that mark is what makes the copy get written
    // at the end of the scope.
    ColorListEntry* bg = list.FindEntry(COLOR_BG, true);
    bg->r = 50;
    ColorList::EntryEdited(bg);
  }
  ASSERT_TRUE(std::filesystem::exists(UserCopy()));
  // The user's copy replaces the scheme's file completely: COLOR_TEXT comes from it, not from the
  // scheme's 9,9,9.
  Make("fixture.col", "COLORS { COLOR_BG { RGB 2,2,2; } COLOR_TEXT { RGB 9,9,9; } }");
  ColorList list(Name("fixture.res"));
  // The copy holds the edited red of 50 with the scheme file's earlier 1,1 for green and blue.
  // COLOR_TEXT 9,9,9 was written into the copy with it, and the scheme file's new 2,2,2 is never
  // read.
  ExpectRgb(list, COLOR_BG, 50, 1, 1);
  ExpectRgb(list, COLOR_TEXT, 9, 9, 9);
  std::filesystem::remove(UserCopy());
  // No folder is created here, because the save above already made the prefs folder.
  std::ofstream(UserCopy()) << "COLORS { COLOR_BG { RGB 3,3,3; } }";
  ColorList again(Name("fixture.res"));
  // The copy does not set COLOR_TEXT, and it is expected as 0,0,0 and not as the scheme file's
  // 9,9,9.
  ExpectRgb(again, COLOR_TEXT, 0, 0, 0);
  ExpectRgb(again, COLOR_BG, 3, 3, 3);

  // Without either file only the defaults.
  ColorList none(Name("missing.res"));
  EXPECT_EQ(none.GetCount(), 116);
  ExpectRgb(none, COLOR_BG, 192, 192, 192);
}

} // namespace
