// Colour schemes: discovery and choice, the scheme file reader, colour resolution, and the scheme
// the program ships.
#include "resource/color_scheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "resource/resource_test_folder.h"
#include "resource/shipped_resource_fixture.h"
#include "resource/string_table.h"
#include "system/ge_message_box.h"

namespace {

// Each test starts with no schemes loaded and no preference file. TearDown rediscovers the schemes
// only if some were loaded before the test, so later tests that need them still find them.
class ColorSchemeTest : public ResourceTestFolder
{
protected:
  void SetUp() override
  {
    ResourceTestFolder::SetUp();
    // This must be read before FreeColorSchemes empties the list, because it alone decides whether
    // TearDown rediscovers.
    saved_ = GetColorSchemeCount() > 0;
    FreeColorSchemes();
    // A preference left by an earlier test would change which scheme discovery makes current.
    RemovePreference();
  }
  void TearDown() override
  {
    FreeColorSchemes();
    RemovePreference();
    // The test's preference is removed first, so it cannot steer the restored choice.
    if (saved_) DiscoverColorSchemes();
    ResourceTestFolder::TearDown();
  }

  static std::string Preference()
  {
    // The preference file sits in the prefs folder, the same folder that Discover passes as its
    // second argument.
    return (GeGetPrefsPath() + Filename("hlv_scheme.prf")).GetFullString().GetUtf8();
  }
  static void RemovePreference()
  {
    std::error_code ignored;
    std::filesystem::remove(Preference(), ignored);
  }
  static void WritePreference(const std::string& bytes)
  {
    // A fresh test folder may lack the prefs folder, and the stream below cannot open a file there
    // without it.
    std::filesystem::create_directories(std::filesystem::path(Preference()).parent_path());
    std::ofstream(Preference(), std::ios::binary) << bytes;
  }
  // Discovery reads the test folder's own resource tree and not the program's.
  bool Discover() { return DiscoverColorSchemesFrom(Name("resource"), GeGetPrefsPath()); }
  std::string CurrentName() const { return GetCurrentColorScheme()->GetName().GetUtf8(); }

  bool saved_ = false;
};

// Only dark/dark.res counts. The aqua folder is skipped in either letter case, readme.txt is not a
// .res file, sub.res is a folder and loose.res lies directly in schemes. The scheme is named from
// the file stem with a capital first letter, while its colour list keeps the lower-case stem and
// reads dark.col beside it.
TEST_F(ColorSchemeTest, DiscoverySkipsAquaAndNonSchemeFiles)
{
  MakeFile("resource/schemes/aqua/dark.res", "SCHEME { }");
  MakeFile("resource/schemes/dark/dark.res", "SCHEME { }");
  MakeFile("resource/schemes/dark/dark.col", "COLORS { COLOR_BG { RGB 10,20,30; } }");
  MakeFile("resource/schemes/dark/readme.txt", "not a scheme");
  MakeFile("resource/schemes/AQUA/aqua.res", "SCHEME { }");
  MakeFile("resource/schemes/dark/sub.res/x.res", "SCHEME { }"); // a folder, not a file
  MakeFile("resource/schemes/loose.res", "SCHEME { }");          // not in a scheme folder
  ASSERT_TRUE(Discover());
  ASSERT_EQ(GetColorSchemeCount(), 1);
  EXPECT_EQ(CurrentName(), "Dark");
  EXPECT_EQ(GetColorScheme(0)->GetColorList()->GetName().GetUtf8(), "dark");
  const ColorPair* bg = GetCurrentColorScheme()->GetColor(COLOR_BG);
  EXPECT_EQ(bg->first, COLORPAIR_RGB);
  // Red takes the highest byte: 10, 20 and 30 give 0x0A, 0x14 and 0x1E, so the value is 0x0A141E.
  EXPECT_EQ(bg->value, 0x0A141E);
  EXPECT_EQ(GetColorScheme(1), nullptr);
}

// An aqua scheme is the only one present, so nothing is listed, discovery returns false and no
// scheme is current.
TEST_F(ColorSchemeTest, NoSchemeFailsTheDiscovery)
{
  MakeFile("resource/schemes/aqua/aqua.res", "SCHEME { }");
  EXPECT_FALSE(Discover());
  EXPECT_EQ(GetCurrentColorScheme(), nullptr);
}

// One run of discovery: the preference file's bytes, or null for no file, and the scheme name
// expected to be current.
struct ChoiceCase
{
  const char* preference; // null: no preference file
  const char* chosen;
  int32 index; // of the chosen scheme in listing order
};

// The four files form two pairs of same-named schemes, Light and Default, so each case also checks
// which member of a pair wins. The preference matches without regard to case, and only its first
// line counts, with trailing spaces and CR dropped. An unmatched or empty preference falls back to
// Default.
TEST_F(ColorSchemeTest, ChoiceFollowsPreferenceThenDefaultThenFirst)
{
  MakeFile("resource/schemes/a/Light.res", "SCHEME { }");
  MakeFile("resource/schemes/a/default.res", "SCHEME { }");
  MakeFile("resource/schemes/b/light.res", "SCHEME { }");
  MakeFile("resource/schemes/b/default.res", "SCHEME { }");
  const ChoiceCase cases[] = {
    {nullptr, "Default", -1},   {"light\n", "Light", -1}, {"LIGHT  \r\ngarbage", "Light", -1},
    {"nothing", "Default", -1}, {"", "Default", -1},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.preference ? c.preference : "(none)");
    // Each case starts without a preference, so the previous case's file cannot leak in.
    RemovePreference();
    if (c.preference) WritePreference(c.preference);
    ASSERT_TRUE(Discover());
    ASSERT_EQ(GetColorSchemeCount(), 4);
    EXPECT_EQ(CurrentName(), c.chosen);
    // Of two schemes with the same name the later one in listing order is taken.
    ColorTable* later = nullptr;
    // The loop overwrites on every match, so later ends as the last match in listing order.
    for (int32 i = 0; i < GetColorSchemeCount(); i++)
      if (GetColorScheme(i)->GetName().CompareNoCase(String(c.chosen)) == 0) later = GetColorScheme(i);
    EXPECT_EQ(GetCurrentColorScheme(), later);
  }
  // Serial numbers identify each scheme of the run.
  EXPECT_NE(GetColorScheme(0)->GetSerial(), GetColorScheme(1)->GetSerial());
}

// No scheme is named default, so the only one, zebra.res, is chosen under the capitalised name
// Zebra.
TEST_F(ColorSchemeTest, WithoutDefaultTheFirstIsChosen)
{
  MakeFile("resource/schemes/z/zebra.res", "SCHEME { }");
  ASSERT_TRUE(Discover());
  EXPECT_EQ(CurrentName(), "Zebra");
}

// The name is written alone, with no newline, which is the form the choice cases above accept.
TEST_F(ColorSchemeTest, PreferenceHoldsTheBareName)
{
  ASSERT_TRUE(SetSchemePreference(String("Dark")));
  std::ifstream in(Preference(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "Dark");
}

// Image paths are taken relative to the scheme file's folder. An empty string gives an empty file
// name, and a bare FUTURE is accepted without a box. Coordinate entries run from 1 to 313, so
// entries 0 and 314 read -1 and a write to 314 is ignored. The names array is zero-based, so entry
// 313 is name 312.
TEST_F(ColorSchemeTest, SchemeFileGivesImagesAndCoordinates)
{
  MakeFile("resource/schemes/s/s.res",
           "SCHEME\n{\n  BITMAPS { NORMAL \"n.png\"; FOCUS \"f.png\"; DISABLED \"\"; FUTURE; }\n"
           "  COORDINATES { BUTTON_L_W 4; POPUPBUTTON_SYMBOL_SHIFTY -2; BAR_CX 0x10; }\n}\n");
  ColorTable scheme(Name("resource/schemes/s/s.res"));
  EXPECT_EQ(scheme.GetName().GetUtf8(), "S");
  EXPECT_TRUE(boxes_.GetShown().empty());
  EXPECT_EQ(scheme.GetImageFile(SCHEME_IMAGE_NORMAL).GetFullString().GetUtf8(),
            Path("resource/schemes/s/n.png"));
  EXPECT_EQ(scheme.GetImageFile(SCHEME_IMAGE_FOCUS).GetFullString().GetUtf8(),
            Path("resource/schemes/s/f.png"));
  EXPECT_FALSE(scheme.GetImageFile(SCHEME_IMAGE_DISABLED).Content());
  EXPECT_EQ(scheme.GetIndexEntry(1), 4);
  EXPECT_EQ(scheme.GetIndexEntry(313), -2);
  EXPECT_EQ(scheme.GetIndexEntry(FindSchemeCoordinate("BAR_CX")), 0); // decimal digits only
  EXPECT_EQ(scheme.GetIndexEntry(FindSchemeCoordinate("BAR_CENTERTEXT")), 0);
  // A coordinate that the file never sets keeps the default -1.
  EXPECT_EQ(scheme.GetIndexEntry(FindSchemeCoordinate("BUTTON_M_W")), -1);
  EXPECT_EQ(scheme.GetIndexEntry(0), -1);
  EXPECT_EQ(scheme.GetIndexEntry(314), -1);
  scheme.SetIndexEntry(314, 7);
  EXPECT_EQ(scheme.GetIndexEntry(314), -1);
  EXPECT_STREQ(GetSchemeCoordinateNames()[312], "POPUPBUTTON_SYMBOL_SHIFTY");
  EXPECT_EQ(FindSchemeCoordinate("TIMET_B3_Y"), 247);

  // A reload request rereads the file with the defaults first; the images themselves are not made.
  scheme.SetIndexEntry(2, 99);
  scheme.RequestReload();
  // BuildImages returns false here, and it also clears the reload request.
  EXPECT_FALSE(scheme.BuildImages());
  EXPECT_FALSE(scheme.IsReloadRequested());
  // Entry 2 was set only by hand, so the reread with defaults puts it back to -1, while entry 1
  // comes from the file again.
  EXPECT_EQ(scheme.GetIndexEntry(2), -1);
  EXPECT_EQ(scheme.GetIndexEntry(1), 4);
  EXPECT_EQ(scheme.GetNormalImage(), nullptr);
}

// line is the number that the box must show after the file's path. button_l_w is entry 1 as left
// after the read.
struct SchemeErrorCase
{
  const char* content;
  int32 line;
  int32 button_l_w; // what was read before the error stays
};

// Each case shows one exclamation box. A BUTTON_L_W finished with ';' before the fault is kept.
// Without its ';' or the block's '{' it is never stored and stays -1. COLORS is rejected inside a
// scheme file, an image name must be quoted, FUTURE takes no value and the file must open with
// SCHEME.
TEST_F(ColorSchemeTest, SchemeSyntaxErrorsKeepWhatWasRead)
{
  const SchemeErrorCase cases[] = {
    {"SCHEME\n{\n COORDINATES { BUTTON_L_W 4;\n NOT_A_NAME 3; }\n}", 4, 4},
    {"SCHEME\n{\n COORDINATES { BUTTON_L_W 4;\n BUTTON_M_W ; }\n}", 4, 4},
    {"SCHEME\n{\n COORDINATES { BUTTON_L_W 4 }\n}", 3, -1},
    {"SCHEME\n{\n COORDINATES BUTTON_L_W 4; }\n}", 3, -1},
    {"SCHEME\n{\n COORDINATES { BUTTON_L_W 4; }\n COLORS { }\n}", 4, 4},
    {"SCHEME\n{\n BITMAPS { NORMAL n.png; }\n}", 3, -1},
    {"SCHEME\n{\n BITMAPS { FUTURE \"x\"; }\n}", 3, -1},
    {"SCHEMA { }", 1, -1},
  };
  for (const SchemeErrorCase& c : cases) {
    SCOPED_TRACE(c.content);
    boxes_.Clear();
    MakeFile("s.res", c.content);
    ColorTable scheme(Name("s.res"));
    EXPECT_EQ(scheme.GetIndexEntry(1), c.button_l_w);
    const auto shown = boxes_.GetShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].flags & DLG_ICONEXCLAMATION, DLG_ICONEXCLAMATION);
    const std::string text = shown[0].text.GetUtf8();
    // The line number is searched only after the path, so digits inside the path cannot match it.
    const size_t at = text.find(Path("s.res"));
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(c.line), at + Path("s.res").size()), std::string::npos) << text;
  }
}

// A REF resolves to a pair naming its target id and not to the target's RGB. An id that the file
// does not set, here COLOR_3DTEXT, resolves to black.
TEST_F(ColorSchemeTest, ColoursResolveAndCacheUntilEdited)
{
  MakeFile("s.col", "COLORS { COLOR_BG { RGB 1,2,3; } COLOR_TEXT { REF COLOR_BG; }"
                    " COLOR_EDGEWH { BMP \"a.tif\"; } COLOR_EDGEDK { BMP \"A.TIF\"; } }");
  // Only s.col exists, and the scheme built from s.res takes its colours from the .col file with
  // the same stem.
  ColorTable scheme(Name("s.res"));
  const ColorPair* bg = scheme.GetColor(COLOR_BG);
  EXPECT_EQ(bg->first, COLORPAIR_RGB);
  EXPECT_EQ(bg->value, 0x010203);
  // The same pointer comes back on a second call, so the resolved pair is cached.
  EXPECT_EQ(scheme.GetColor(COLOR_BG), bg);
  const ColorPair* text = scheme.GetColor(COLOR_TEXT);
  EXPECT_EQ(text->first, COLOR_BG);
  EXPECT_EQ(text->value, 0);
  // No image can be loaded yet: a bitmap colour draws black.
  EXPECT_EQ(scheme.GetColor(COLOR_EDGEWH)->first, COLORPAIR_RGB);
  EXPECT_EQ(scheme.GetColor(COLOR_EDGEWH)->value, 0);
  const ColorPair* none = scheme.GetColor(COLOR_3DTEXT);
  EXPECT_EQ(none->first, COLORPAIR_RGB);
  EXPECT_EQ(none->value, 0);

  // FindEntry with true marks the list changed. EntryEdited then drops the cached pair, so the
  // next GetColor gives the new blue: 0x0102FF.
  ColorListEntry* entry = scheme.GetColorList()->FindEntry(COLOR_BG, true);
  entry->b = 0xFF;
  ColorList::EntryEdited(entry);
  EXPECT_EQ(scheme.GetColor(COLOR_BG)->value, 0x0102FF);
  scheme.GetColorList()->SetChanged(false); // keep the user's folder clean
}

class ShippedColorSchemeTest : public ShippedResourceTest
{};

TEST_F(ShippedColorSchemeTest, DefaultSchemeGivesItsColoursAndCoordinates)
{
  // The box texts are printed on failure to show what startup reported.
  ASSERT_EQ(started_, 1) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(ShownTexts().empty()) << testing::PrintToString(ShownTexts());
  ColorTable* scheme = GetCurrentColorScheme();
  ASSERT_NE(scheme, nullptr);
  EXPECT_EQ(scheme->GetName().GetUtf8(), "Default");
  EXPECT_EQ(scheme->GetColor(COLOR_BG)->first, COLORPAIR_RGB);
  EXPECT_EQ(scheme->GetColor(COLOR_BG)->value, 0xC0C0C0);
  EXPECT_EQ(scheme->GetColor(COLOR_TEXT)->value, 0x000000);
  EXPECT_EQ(scheme->GetColor(COLOR_TIMELINE)->value, 0x004D9B);
  // COLOR_MENU_BG is a reference, so its pair names COLOR_BG.
  EXPECT_EQ(scheme->GetColor(COLOR_MENU_BG)->first, COLOR_BG);
  // 116 is the same count that SetDefaults gives.
  EXPECT_EQ(scheme->GetColorList()->GetCount(), 116);
  EXPECT_EQ(scheme->GetIndexEntry(FindSchemeCoordinate("BUTTON_L_W")), 4);
  EXPECT_TRUE(scheme->GetImageFile(SCHEME_IMAGE_NORMAL).Content());
  // The three gadget images load; the answer waits for their canvases.
  EXPECT_FALSE(scheme->BuildImages());
  EXPECT_TRUE(ShownTexts().empty()) << testing::PrintToString(ShownTexts());
  for (BaseBitmap* image : {scheme->GetNormalImage(), scheme->GetFocusImage(), scheme->GetDisabledImage()}) {
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->GetWidth(), 198); // beyond the largest coordinate
  }
}

TEST_F(ColorSchemeTest, AnImageThatDoesNotLoadLeavesNone)
{
  // The TIF filter must be registered before Save can write n.tif. d.tif is never made, so the
  // disabled image cannot load.
  ASSERT_EQ(RegisterImageFormats(), 1);
  MakeFile("resource/schemes/s/s.res",
           "SCHEME { BITMAPS { NORMAL \"n.tif\"; DISABLED \"d.tif\"; FOCUS \"n.tif\"; } }");
  BaseBitmap image;
  // Init and Save each report success as 1.
  ASSERT_EQ(image.Init(4, 4, 24), 1);
  ASSERT_EQ(image.Save(Name("resource/schemes/s/n.tif"), FILTER_TIF, nullptr, 0), 1);
  ColorTable scheme(Name("resource/schemes/s/s.res"));
  // Normal loads, disabled does not: reported once, and no image stays.
  EXPECT_FALSE(scheme.BuildImages());
  EXPECT_EQ(boxes_.GetShown().size(), 1u);
  EXPECT_EQ(scheme.GetNormalImage(), nullptr);
  EXPECT_EQ(scheme.GetDisabledImage(), nullptr);
}

} // namespace
