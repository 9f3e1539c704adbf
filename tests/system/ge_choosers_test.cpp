// The choosers: what GeOsFileSelect, GeChooseColor and GeChooseFont open the chooser on, how they take
// an answer or a cancel, and the SDL service's cancel.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_vector.h"
#include "system/ge_choosers.h"
#include "system/ge_scripted_message_box.h"
#include "system/ge_sdl_message_box.h"

namespace {

class ChoosersTest : public testing::Test
{
protected:
  void SetUp() override { GeSetMessageBoxService(&boxes_); }
  void TearDown() override { GeSetMessageBoxService(nullptr); }

  ScriptedMessageBox boxes_;
};

} // namespace

TEST_F(ChoosersTest, FileSelectModesAndStart)
{
  struct Case
  {
    const char* name;
    int32 flags;
    int32 mode;
    const char* startFolder;
    const char* suggestedName;
  };
  const Case cases[] = {
    {"/home/u/scenes/a.hlv", 0, GE_FILECHOOSER_OPEN, "/home/u/scenes", "a.hlv"},
    {"/home/u/scenes/a.hlv", GE_FILESELECT_SAVE, GE_FILECHOOSER_SAVE, "/home/u/scenes", "a.hlv"},
    {"/home/u/scenes", GE_FILESELECT_FOLDER, GE_FILECHOOSER_FOLDER, "/home/u/scenes", ""},
    {"/home/u/scenes", GE_FILESELECT_SAVE | GE_FILESELECT_FOLDER, GE_FILECHOOSER_SAVE, "/home/u/scenes", ""},
    {"/home/u/scenes", GE_FILESELECT_START_FOLDER, GE_FILECHOOSER_OPEN, "/home/u/scenes", ""},
    {"a.hlv", 0, GE_FILECHOOSER_OPEN, "", "a.hlv"},
    {"", GE_FILESELECT_SAVE, GE_FILECHOOSER_SAVE, "", ""},
  };
  const String title("Pick one");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.flags));
    boxes_.Clear();
    boxes_.AddFileAnswer(String("/tmp/chosen/b.hlv"));
    Filename name(c.name);
    ASSERT_TRUE(GeOsFileSelect(&name, 0, 0, c.flags, &title));
    EXPECT_EQ(name.GetFullString().GetUtf8(), "/tmp/chosen/b.hlv");
    const auto asked = boxes_.GetFileRequests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].mode, c.mode);
    EXPECT_EQ(asked[0].title.GetUtf8(), "Pick one");
    EXPECT_EQ(asked[0].startFolder.GetUtf8(), c.startFolder);
    EXPECT_EQ(asked[0].suggestedName.GetUtf8(), c.suggestedName);
  }
}

TEST_F(ChoosersTest, FileSelectCancelLeavesTheName)
{
  Filename name("/home/u/a.hlv");
  boxes_.AddFileCancel();
  EXPECT_FALSE(GeOsFileSelect(&name, 0, 0, 0, nullptr));
  EXPECT_FALSE(GeOsFileSelect(&name, 0, 0, 0, nullptr)); // nothing queued: a cancel
  EXPECT_EQ(name.GetFullString().GetUtf8(), "/home/u/a.hlv");
  EXPECT_EQ(boxes_.GetFileRequests().size(), 2u);
  EXPECT_FALSE(GeOsFileSelect(nullptr, 0, 0, 0, nullptr));

  // A path the file system would refuse is no choice, and is never cut into another one.
  boxes_.AddFileAnswer(String(("/" + std::string(5000, 'a')).c_str()));
  EXPECT_FALSE(GeOsFileSelect(&name, 0, 0, 0, nullptr));
  EXPECT_EQ(name.GetFullString().GetUtf8(), "/home/u/a.hlv");
}

TEST_F(ChoosersTest, RefusedSuggestedNameAsksOnceMoreWithoutStart)
{
  Filename name("/home/u/bad:name");
  boxes_.AddFileInvalidName();
  boxes_.AddFileAnswer(String("/home/u/good.hlv"));
  EXPECT_TRUE(GeOsFileSelect(&name, 0, 0, GE_FILESELECT_SAVE, nullptr));
  EXPECT_EQ(name.GetFullString().GetUtf8(), "/home/u/good.hlv");
  auto asked = boxes_.GetFileRequests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].suggestedName.GetUtf8(), "bad:name");
  EXPECT_TRUE(asked[1].startFolder.IsEmpty());
  EXPECT_TRUE(asked[1].suggestedName.IsEmpty());
  EXPECT_EQ(asked[1].mode, GE_FILECHOOSER_SAVE);

  // Only once: a second refusal is a failure; the folder chooser has no name to drop.
  boxes_.Clear();
  boxes_.AddFileInvalidName();
  boxes_.AddFileInvalidName();
  boxes_.AddFileAnswer(String("/never"));
  EXPECT_FALSE(GeOsFileSelect(&name, 0, 0, 0, nullptr));
  EXPECT_EQ(boxes_.GetFileRequests().size(), 2u);
  boxes_.Clear();
  boxes_.AddFileInvalidName();
  EXPECT_FALSE(GeOsFileSelect(&name, 0, 0, GE_FILESELECT_FOLDER, nullptr));
  EXPECT_EQ(boxes_.GetFileRequests().size(), 1u);
  EXPECT_EQ(name.GetFullString().GetUtf8(), "/home/u/good.hlv");
}

TEST_F(ChoosersTest, TitleIsCutToItsBytes)
{
  const String longTitle(std::string(300, 't').c_str());
  Filename name;
  EXPECT_FALSE(GeOsFileSelect(&name, 0, 0, 0, &longTitle));
  const auto asked = boxes_.GetFileRequests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title.GetLength(), 255);
}

TEST(ChooserFilters, ListsBecomePairs)
{
  struct Case
  {
    std::string list;
    size_t count;
    const char* lastPattern;
  };
  const Case cases[] = {
    {"Scenes,*.hlv,All files,*.*", 2, "*.*"},
    {"Scenes,*.hlv,Dangling", 1, "*.hlv"},
    {"Images,*.tif;*.jpg,", 1, "*.tif;*.jpg"},
    {"", 0, ""},
    // The list is cut at 510 bytes, right after the first pair: the second one is lost whole.
    {"A," + std::string(507, 'p') + ",B,*.b", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.substr(0, 40));
    const auto filters = GeFileFilterList(String(c.list.c_str()));
    ASSERT_EQ(filters.size(), c.count);
    if (c.count && c.lastPattern) {
      EXPECT_EQ(filters.back().pattern.GetUtf8(), c.lastPattern);
    }
  }
  const auto filters = GeFileFilterList(String("Scenes,*.hlv"));
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].description.GetUtf8(), "Scenes");
}

TEST_F(ChoosersTest, ColourBytesInAndOut)
{
  Vector colour(1.0f, 0.5f, 0.0f);
  boxes_.AddColorAnswer({0, 51, 255});
  ASSERT_TRUE(GeChooseColor(&colour));
  ASSERT_EQ(boxes_.GetColorRequests().size(), 1u);
  EXPECT_EQ(boxes_.GetColorRequests()[0], (GeChooserColor{255, 127, 0}));
  EXPECT_EQ(colour.x, 0.0f);
  EXPECT_EQ(colour.y, 51.0f * (1.0f / 255.0f));
  EXPECT_EQ(colour.z, 1.0f);

  // A cancel, given or because nothing is queued, leaves the colour.
  boxes_.AddColorCancel();
  EXPECT_FALSE(GeChooseColor(&colour));
  EXPECT_FALSE(GeChooseColor(&colour));
  EXPECT_EQ(colour.y, 51.0f * (1.0f / 255.0f));
  EXPECT_FALSE(GeChooseColor(nullptr));

  // Components outside 0 to 1 (and NaN) are kept in a byte rather than wrapped.
  EXPECT_EQ(GeColorToChooser(Vector(-0.5f, 2.0f, std::numeric_limits<Real>::quiet_NaN())),
            (GeChooserColor{0, 255, 0}));
}

TEST_F(ChoosersTest, FontFromDescriptionAndBack)
{
  // Without a face name: the system font as "Arial" with weight 0.
  BaseContainer font;
  EXPECT_FALSE(GeChooseFont(&font, true));
  ASSERT_EQ(boxes_.GetFontRequests().size(), 1u);
  const auto first = boxes_.GetFontRequests()[0];
  EXPECT_EQ(first.font.faceName.GetUtf8(), "Arial");
  EXPECT_EQ(first.font.weight, 0);
  EXPECT_EQ(first.font.height, 16);
  EXPECT_EQ(first.font.width, 7);
  EXPECT_TRUE(first.trueTypeOnly);
  EXPECT_FALSE(font.GetString(GE_FONT_FACENAME).Content()); // cancelled: unchanged

  // With one: its values, width 0, a face name of at most 31 bytes, one byte of italic.
  font.SetString(GE_FONT_FACENAME, String(std::string(40, 'F').c_str()));
  font.SetInt(GE_FONT_HEIGHT, -13);
  font.SetInt(GE_FONT_WEIGHT, 400);
  font.SetInt(GE_FONT_ITALIC, 0x101);
  font.SetInt(GE_FONT_CHARSET, 238);
  const GeFontDescription asked = GeFontFromDescription(font);
  EXPECT_EQ(asked.faceName.GetLength(), 31);
  EXPECT_EQ(asked, (GeFontDescription{asked.faceName, -13, 0, 400, 1, 238}));

  GeFontDescription chosen{String("DejaVu Sans"), -20, 0, 700, 1, 0};
  boxes_.AddFontAnswer(chosen);
  ASSERT_TRUE(GeChooseFont(&font, false));
  EXPECT_FALSE(boxes_.GetFontRequests()[1].trueTypeOnly);
  EXPECT_EQ(font.GetString(GE_FONT_FACENAME).GetUtf8(), "DejaVu Sans");
  EXPECT_EQ(font.GetInt(GE_FONT_HEIGHT), -20);
  EXPECT_EQ(font.GetInt(GE_FONT_WEIGHT), 700);
  EXPECT_EQ(font.GetInt(GE_FONT_ITALIC), 1);
  EXPECT_EQ(font.GetInt(GE_FONT_CHARSET), 0);

  boxes_.AddFontCancel();
  EXPECT_FALSE(GeChooseFont(&font, false));
  EXPECT_EQ(font.GetInt(GE_FONT_WEIGHT), 700);
  EXPECT_FALSE(GeChooseFont(nullptr, false));
}

TEST(ChoosersWithoutAPerson, DefaultAndSdlServicesCancel)
{
  // Nothing installed: the unattended default cancels every chooser.
  Vector colour(0.25f, 0.5f, 0.75f);
  Filename name("/home/u/a.hlv");
  BaseContainer font;
  EXPECT_FALSE(GeChooseColor(&colour));
  EXPECT_FALSE(GeOsFileSelect(&name, 0, 0, 0, nullptr));
  EXPECT_FALSE(GeChooseFont(&font, false));

  // The SDL service has no chooser to show: it cancels at once, without a display.
  GeSetMessageBoxService(GeGetSdlMessageBoxService());
  EXPECT_FALSE(GeChooseColor(&colour));
  EXPECT_FALSE(GeOsFileSelect(&name, 0, 0, GE_FILESELECT_FOLDER, nullptr));
  EXPECT_FALSE(GeChooseFont(&font, true));
  GeSetMessageBoxService(nullptr);
  EXPECT_EQ(colour.y, 0.5f);
  EXPECT_EQ(name.GetFullString().GetUtf8(), "/home/u/a.hlv");
  EXPECT_FALSE(font.GetString(GE_FONT_FACENAME).Content());
}
