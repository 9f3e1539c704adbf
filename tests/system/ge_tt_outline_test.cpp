// Glyph outlines: a tiny font whose contours are known exactly (tests/system/fonts, made by the script
// beside it), the structure of DejaVu Sans, and the font file functions.
#include <gtest/gtest.h>

#include "foundation/base_container.h"
#include "foundation/ge_base_file.h"
#include "system/ge_choosers.h"
#include "system/ge_tt_outline.h"
#include "system/ge_win_fonts.h"

#include <string>
#include <vector>

namespace {

const std::string TEST_FONT = std::string(HALVANE_SOURCE_DIR) + "/tests/system/fonts/halvane_test.ttf";

struct Seg
{
  int32 first, last, kind;
  bool operator==(const Seg&) const = default;
};

struct Pt
{
  Real x, y;
  bool operator==(const Pt&) const = default;
};

BaseContainer Face(const char* name)
{
  BaseContainer font;
  font.SetString(GE_FONT_FACENAME, String(name));
  return font;
}

std::vector<Seg> Segments(const TtOutline& o)
{
  std::vector<Seg> all;
  const int32 count = o.contourCount ? o.contours[o.contourCount - 1].lastSegment + 1 : 0;
  for (int32 i = 0; i < count; ++i)
    all.push_back({o.segments[i].firstPoint, o.segments[i].lastPoint, o.segments[i].kind});
  return all;
}

std::vector<Pt> Points(const TtOutline& o)
{
  std::vector<Pt> all;
  const std::vector<Seg> segments = Segments(o);
  const int32 count = segments.empty() ? 0 : segments.back().last + 1;
  for (int32 i = 0; i < count; ++i) {
    EXPECT_EQ(o.points[i].z, 0);
    all.push_back({o.points[i].x, o.points[i].y});
  }
  return all;
}

class TestFontOutline : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(GeAddFontFile(TEST_FONT.c_str()));
    const BaseContainer font = Face("Halvane Test");
    ASSERT_TRUE(outline.SetFont(&font));
    ASSERT_STREQ(GeFontFamilyName(outline.font), "Halvane Test");
  }

  TtOutline outline;
};

TEST_F(TestFontOutline, MetricsAreInFontUnits)
{
  EXPECT_EQ(outline.GetSize(), 1000);
  EXPECT_EQ(outline.GetAscent(), 800);
  EXPECT_EQ(outline.GetCharWidth('l'), 600);
  EXPECT_EQ(outline.GetCharWidth('o'), 700);
  EXPECT_EQ(outline.GetCharWidth(' '), 250);
  EXPECT_EQ(outline.GetCharWidth('z'), 0); // no glyph
}

TEST_F(TestFontOutline, KnownGlyphsGiveTheirContours)
{
  struct
  {
    char character;
    std::vector<Seg> segments;
    std::vector<Pt> points;
    std::vector<int32> contourStarts; // the first segment of each contour
  } cases[] = {
    // A square: the start point and one line record of three points, one segment of four.
    {'l', {{0, 3, OUTLINE_LINE}}, {{100, 0}, {500, 0}, {500, 700}, {100, 700}}, {0}},
    // Two contours, each from its own start point.
    {'o',
     {{0, 3, OUTLINE_LINE}, {4, 7, OUTLINE_LINE}},
     {{0, 0}, {600, 0}, {600, 600}, {0, 600}, {200, 200}, {200, 400}, {400, 400}, {400, 200}},
     {0, 1}},
    // Only controls: the start lies halfway between the last and the first, and the curve ends there.
    {'q',
     {{0, 5, OUTLINE_QUADRATIC}},
     {{150, 150}, {300, 0}, {600, 300}, {300, 600}, {0, 300}, {150, 150}},
     {0}},
    // Starts at the first on-curve point; a line of two, then the curve back to the start.
    {'c',
     {{0, 2, OUTLINE_LINE}, {2, 4, OUTLINE_QUADRATIC}},
     {{0, 400}, {0, 0}, {400, 0}, {400, 400}, {0, 400}},
     {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.character);
    ASSERT_TRUE(outline.GetOutline(c.character));
    ASSERT_EQ(outline.contourCount, int32(c.contourStarts.size()));
    for (int32 i = 0; i < outline.contourCount; ++i)
      EXPECT_EQ(outline.contours[i].firstSegment, c.contourStarts[i]);
    EXPECT_EQ(Segments(outline), c.segments);
    EXPECT_EQ(Points(outline), c.points);
  }
}

TEST_F(TestFontOutline, CharacterWithoutContoursKeepsThePreviousOutline)
{
  ASSERT_TRUE(outline.GetOutline('o'));
  EXPECT_FALSE(outline.GetOutline(' '));
  EXPECT_FALSE(outline.GetOutline('z'));
  EXPECT_EQ(outline.contourCount, 2);
  EXPECT_EQ(outline.points[4].x, 200);
  TtOutline empty;
  EXPECT_FALSE(empty.GetOutline('o')); // no font
  EXPECT_EQ(empty.GetCharWidth('o'), 0);
  EXPECT_EQ(empty.GetAscent(), 0);
}

TEST(TtOutline, CubicControlsBecomeCubicSegments)
{
  GeGlyphContours glyph;
  glyph.x = {0, 100, 200, 200, 100};
  glyph.y = {0, 0, 100, 200, 300};
  glyph.kinds = {GE_GLYPH_ON, GE_GLYPH_OFF_CUBIC, GE_GLYPH_OFF_CUBIC, GE_GLYPH_ON, GE_GLYPH_OFF_CUBIC};
  glyph.contourEnds = {4};
  TtOutline outline;
  ASSERT_TRUE(outline.SetOutline(glyph));
  // A lone control at the end stands for both controls of the closing curve.
  EXPECT_EQ(Segments(outline), (std::vector<Seg>{{0, 3, OUTLINE_CUBIC}, {3, 6, OUTLINE_CUBIC}}));
  EXPECT_EQ(Points(outline),
            (std::vector<Pt>{{0, 0}, {100, 0}, {200, 100}, {200, 200}, {100, 300}, {100, 300}, {0, 0}}));
  // A damaged contour list is refused.
  glyph.contourEnds = {7};
  EXPECT_FALSE(outline.SetOutline(glyph));
  EXPECT_EQ(outline.contourCount, 1);
}

TEST(TtOutline, NoFaceNameGivesTheArialSubstitute)
{
  TtOutline outline;
  ASSERT_TRUE(outline.SetFont(nullptr));
  EXPECT_STREQ(GeFontFamilyName(outline.font), "Liberation Sans");
  EXPECT_EQ(outline.GetSize(), 2048);
  // An unknown face is substituted too, and a second font replaces the first.
  const BaseContainer unknown = Face("No Such Face Anywhere On This Machine At All");
  ASSERT_TRUE(outline.SetFont(&unknown));
  EXPECT_NE(outline.font, nullptr);
}

TEST(TtOutline, DejaVuGlyphsChainTheirSegments)
{
  TtOutline outline;
  const BaseContainer font = Face("DejaVu Sans");
  ASSERT_TRUE(outline.SetFont(&font));
  ASSERT_STREQ(GeFontFamilyName(outline.font), "DejaVu Sans");
  EXPECT_EQ(outline.GetSize(), 2048);
  EXPECT_EQ(outline.GetAscent(), 1901);
  EXPECT_GT(outline.GetCharWidth('W'), outline.GetCharWidth('i'));
  for (UWORD c : std::u16string(u"AaBgo@8%&Wß€")) {
    SCOPED_TRACE(int(c));
    ASSERT_TRUE(outline.GetOutline(c));
    ASSERT_GT(outline.contourCount, 0);
    int32 nextPoint = 0, nextSegment = 0;
    for (int32 k = 0; k < outline.contourCount; ++k) {
      const OutlineContour& contour = outline.contours[k];
      ASSERT_EQ(contour.firstSegment, nextSegment);
      ASSERT_LE(contour.firstSegment, contour.lastSegment);
      int32 previousEnd = nextPoint; // the contour's start point
      for (int32 s = contour.firstSegment; s <= contour.lastSegment; ++s) {
        const OutlineSegment& segment = outline.segments[s];
        ASSERT_EQ(segment.firstPoint, previousEnd);
        ASSERT_GT(segment.lastPoint, segment.firstPoint);
        ASSERT_TRUE(segment.kind == OUTLINE_LINE || segment.kind == OUTLINE_QUADRATIC);
        previousEnd = segment.lastPoint;
      }
      nextPoint = previousEnd + 1;
      nextSegment = contour.lastSegment + 1;
    }
  }
  ASSERT_TRUE(outline.GetOutline('o'));
  EXPECT_EQ(outline.contourCount, 2);
}

TEST(TtOutline, FontFilesOpenForReadingOrNotAtAll)
{
  EXPECT_EQ(GeFontFileOpen(Filename(String("/nonexistent/font.pfb"))), nullptr);
  BaseFile* file = GeFontFileOpen(Filename(String::FromUtf8(TEST_FONT.c_str())));
  ASSERT_NE(file, nullptr);
  EXPECT_GT(GeFontFileGetLength(file), 12);
  uchar head[4] = {};
  EXPECT_EQ(GeFontFileRead(file, head, 4), 4);
  EXPECT_EQ(head[1], 1); // the sfnt version 1.0
  EXPECT_TRUE(GeFontFileClose(file));
  EXPECT_TRUE(GeFontFileClose(nullptr));
}

} // namespace
