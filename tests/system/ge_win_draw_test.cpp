// Window drawing on SDL's dummy driver, read back from the window's framebuffer.
#include "win_test_fixture.h"

#include "bitmap/base_bitmap.h"
#include "foundation/base_container.h"
#include "foundation/ge_debug_sink.h"
#include "system/ge_choosers.h"
#include "system/ge_win_clipboard.h"
#include "system/ge_win_display.h"
#include "system/ge_win_draw.h"
#include "system/ge_win_fonts.h"
#include "system/ge_win_framebuffer.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Colours are 0xRRGGBB words as read from framebuffer pixels. GREY is what the off-screen buffer
// shows where nothing was drawn.
constexpr uint32 GREY = 0xC0C0C0, BLACK = 0, WHITE = 0xFFFFFF, RED = 0xFF0000;

// Each test gets a window with drawing already begun and every pixel white, so it starts from a
// known framebuffer.
class WinDrawTest : public WinLayerTest
{
protected:
  void SetUp() override
  {
    WinLayerTest::SetUp();
    window = Make();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(GeWinWindow::DrawBegin(window), window);
    Clear(WHITE);
  }

  void TearDown() override
  {
    while (window && window->drawNesting > 0) GeWinWindow::DrawEnd(window);
    WinLayerTest::TearDown();
  }

  void Clear(uint32 colour)
  {
    GeWinFramebuffer* fb = GeWinGetFramebuffer(window);
    ASSERT_NE(fb, nullptr);
    // pitch counts pixels per stored row and may exceed width, so only the visible width of each
    // row is filled.
    for (int32 y = 0; y < fb->height; ++y) std::fill_n(fb->pixels + y * fb->pitch, fb->width, colour);
  }

  uint32 At(int32 x, int32 y)
  {
    GeWinFramebuffer* fb = GeWinGetFramebuffer(window);
    // There is no bounds check here, so callers must pass coordinates inside the framebuffer.
    return fb->pixels[y * fb->pitch + x];
  }

  std::vector<uint32> Pixels()
  {
    GeWinFramebuffer* fb = GeWinGetFramebuffer(window);
    std::vector<uint32> all;
    for (int32 y = 0; y < fb->height; ++y)
      all.insert(all.end(), fb->pixels + y * fb->pitch, fb->pixels + y * fb->pitch + fb->width);
    return all;
  }

  // The columns of a row that are not white.
  std::vector<int32> InkColumns(int32 x1, int32 x2, int32 y1, int32 y2)
  {
    // Each column is scanned top to bottom and recorded once, at its first non-white pixel, so the
    // result is an ascending list of the inked columns in y1..y2.
    std::vector<int32> columns;
    for (int32 x = x1; x <= x2; ++x)
      for (int32 y = y1; y <= y2; ++y)
        if (At(x, y) != WHITE) {
          columns.push_back(x);
          break;
        }
    return columns;
  }

  GeWinWindow* window = nullptr;
};

TEST_F(WinDrawTest, LinesAndRectanglesCoverTheirEndsAndCorners)
{
  // DrawLine includes both of its end points, so 10,10 and 20,15 are red, while 21,15 and 20,16
  // stay white.
  GeWinWindow::SetColor(window, 255, 0, 0);
  GeWinWindow::DrawLine(window, 10, 10, 20, 15);
  GeWinWindow::DrawLine(window, 30, 30, 30, 30); // a point
  GeWinWindow::SetColorIndex(window, 40);        // outside the table: black
  GeWinWindow::FillRect(window, 50, 50, 53, 55);
  GeWinWindow::FillRect(window, 70, 70, 65, 65); // reversed: the rectangle 70,70 to 66,66
  struct
  {
    int32 x, y;
    uint32 colour;
  } cases[] = {
    {10, 10, RED},   {20, 15, RED},   {21, 15, WHITE}, {20, 16, WHITE}, {30, 30, RED},
    {50, 50, BLACK}, {53, 55, BLACK}, {54, 55, WHITE}, {53, 56, WHITE}, {49, 50, WHITE},
    {66, 66, BLACK}, {69, 69, BLACK}, {65, 66, WHITE}, {70, 70, WHITE},
  };
  for (const auto& c : cases) EXPECT_EQ(At(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(WinDrawTest, FarCoordinatesDrawWhatReachesTheWindow)
{
  // Extreme coordinates test clipping without overflow. Colour index 8 draws red, as the
  // expectations below show.
  constexpr int32 MIN = INT32_MIN, MAX = INT32_MAX;
  GeWinWindow::SetColorIndex(window, 8);
  GeWinWindow::DrawLine(window, MIN, 50, MAX, 50);
  GeWinWindow::DrawLine(window, 60, MIN, 60, MAX);
  // The diagonal passes through 30,30 but not 31,30.
  GeWinWindow::DrawLine(window, MIN, MIN, MAX, MAX); // the diagonal through the origin
  EXPECT_EQ(At(0, 50), RED);
  EXPECT_EQ(At(99, 50), RED);
  EXPECT_EQ(At(60, 0), RED);
  EXPECT_EQ(At(30, 30), RED);
  EXPECT_EQ(At(31, 30), WHITE);
  GeWinWindow::SetClipping(window, MIN, MIN, MAX, MAX);
  // These calls with extreme arguments only need to return. The drawing that follows proves the
  // window still works.
  GeWinWindow::DrawText(window, String("far"), MIN, MAX, false);
  GeWinWindow::DrawTextBox(window, String("far"), MIN, MIN, MAX, MAX, GE_TEXT_SHORTEN);
  GeWinWindow::Scroll(window, MAX, MIN, MIN, MIN, MAX, MAX);
  GeWinWindow::OffScreenOn(window, 0, 0, MAX, MAX, true); // too large for memory: drawn directly
  GeWinWindow::OffScreenOff(window);
  EXPECT_FALSE(window->offScreenActive);
  GeWinWindow::SetColorIndex(window, 8); // the pass set the default colours
  // After all of this, a fill over the whole coordinate range still reaches the last pixel, 99,99.
  GeWinWindow::FillRect(window, MIN, MIN, MAX, MAX);
  EXPECT_EQ(At(99, 99), RED);
}

TEST_F(WinDrawTest, XorLineTwiceRestoresAndLeavesOutItsEnd)
{
  GeWinWindow::SetColorIndex(window, 1);
  // Colour index 1 fills white. A red square is then placed inside, so the XOR line crosses both
  // colours.
  GeWinWindow::FillRect(window, 0, 0, 40, 40);
  GeWinWindow::SetColorIndex(window, 8);
  GeWinWindow::FillRect(window, 5, 5, 15, 15);
  const std::vector<uint32> before = Pixels();
  GeWinWindow::SetColorIndex(window, 1); // white: inverts
  GeWinWindow::DrawXorLine(window, 0, 10, 30, 10);
  EXPECT_EQ(At(0, 10), BLACK);
  EXPECT_EQ(At(10, 10), 0x00FFFF); // red inverted
  // The XOR line leaves out its end point, so a second pass over the same points restores every
  // pixel exactly.
  EXPECT_EQ(At(30, 10), WHITE);    // the end point stays
  GeWinWindow::DrawXorLine(window, 0, 10, 30, 10);
  EXPECT_EQ(Pixels(), before);
}

TEST_F(WinDrawTest, ClippingHitsTheSameWindowPixelsOnAndOffScreen)
{
  // The same drawing is done once directly and once through an off-screen buffer covering 10..79.
  // Inside the clip the results must match.
  for (const bool offScreen : {false, true}) {
    SCOPED_TRACE(offScreen);
    Clear(WHITE);
    if (offScreen) GeWinWindow::OffScreenOn(window, 10, 10, 79, 79, true);
    // The clip rectangle is inclusive: columns 20..40, rows 25..45.
    GeWinWindow::SetClipping(window, 20, 25, 40, 45);
    GeWinWindow::SetColorIndex(window, 0);
    GeWinWindow::FillRect(window, 0, 0, 99, 99);
    GeWinWindow::SetColorIndex(window, 8);
    GeWinWindow::DrawLine(window, 0, 30, 99, 30);
    GeWinWindow::ClearClipping(window);
    if (offScreen) GeWinWindow::OffScreenOff(window);
    // Around the clip: white on the window, the cleared grey of the off-screen rectangle.
    const uint32 outside = offScreen ? GREY : WHITE;
    struct
    {
      int32 x, y;
      uint32 colour;
    } cases[] = {
      {20, 25, BLACK},   {40, 45, BLACK},   {19, 25, outside}, {20, 24, outside},
      {41, 45, outside}, {40, 46, outside}, {20, 30, RED},     {40, 30, RED},
      {19, 30, outside}, {41, 30, outside}, {5, 5, WHITE},     {80, 80, WHITE},
    };
    for (const auto& c : cases) EXPECT_EQ(At(c.x, c.y), c.colour) << c.x << "," << c.y;
  }
}

TEST_F(WinDrawTest, OffScreenBufferGrowsAndIsReused)
{
  // The first buffer is 20 × 20.
  GeWinWindow::OffScreenOn(window, 0, 0, 19, 19, false);
  GeWinWindow::OffScreenOff(window);
  ASSERT_NE(window->offScreen, nullptr);
  // 5..44 is 40 columns and 5..14 is 10 rows. The buffer grows to the larger of each size: 40 ×
  // max(20, 10) = 40 × 20.
  GeWinWindow::OffScreenOn(window, 5, 5, 44, 14, false); // wider, lower
  GeWinWindow::OffScreenOff(window);
  GeWinFramebuffer* grown = window->offScreen;
  EXPECT_EQ(grown->width, 40);
  EXPECT_EQ(grown->height, 20);
  // A smaller request reuses the same buffer and does not shrink it.
  GeWinWindow::OffScreenOn(window, 0, 0, 9, 9, false);
  EXPECT_EQ(window->offScreen, grown);
  EXPECT_EQ(grown->width, 40);
  GeWinWindow::OffScreenOff(window);
  // Refused rectangles change nothing.
  GeWinWindow::OffScreenOn(window, -1, 0, 10, 10, false);
  // A negative left edge, and a right edge left of the left edge, are both refused.
  GeWinWindow::OffScreenOn(window, 10, 0, 9, 10, false);
  EXPECT_FALSE(window->offScreenActive);
}

// A global, because the observer is a lambda without captures and so cannot reach a local.
std::vector<std::string> g_notes;

TEST_F(WinDrawTest, DrawEndWithoutBeginIsRefusedAndKeepsTheLock)
{
  // Closes the fixture's DrawBegin, so nesting is zero before the unmatched DrawEnd.
  GeWinWindow::DrawEnd(window); // the fixture's begin
  GeSetDebugObserver([](const char* text, int32, const char*) { g_notes.push_back(text); });
  GeGdiLock();
  // An unmatched DrawEnd reports "drawing not begun" through the debug observer and leaves nesting
  // at zero.
  GeWinWindow::DrawEnd(window);
  GeSetDebugObserver(nullptr);
  EXPECT_EQ(window->drawNesting, 0);
  EXPECT_EQ(g_notes, std::vector<std::string>{"drawing not begun"});
  // The lock is still this thread's: another thread gets it only after the unlock below.
  std::atomic<bool> released{false}, gotEarly{false};
  std::thread other([&] {
    GeGdiLock();
    // gotEarly becomes true only if the other thread got the lock before the main thread set
    // released and unlocked.
    gotEarly = !released;
    GeGdiUnlock();
  });
  released = true;
  GeGdiUnlock();
  other.join();
  EXPECT_FALSE(gotEarly);
  GeWinWindow::FillRect(window, 0, 0, 5, 5); // not begun: nothing
  EXPECT_EQ(At(0, 0), WHITE);
}

TEST_F(WinDrawTest, ShortenedTextEndsInDotsAndFits)
{
  const String text("A text far too wide for the box");
  // The width of "..." in font 0, the smallest room the shortened text can take.
  const int32 dots = GeWinGetTextWidth(0, String("..."));
  ASSERT_GT(dots, 0);
  struct
  {
    int32 width;
    const char* expected; // null: cut, ends in "...", fits
  } cases[] = {{60, nullptr}, {dots - 1, "..."}, {1000, "A text far too wide for the box"}};
  for (const auto& c : cases) {
    const String shown = GeWinShortenText(0, text, c.width);
    if (c.expected) {
      EXPECT_EQ(shown.GetUtf8(), c.expected) << c.width;
      continue;
    }
    EXPECT_LT(shown.GetLength(), text.GetLength());
    EXPECT_EQ(shown.GetUtf8().substr(shown.GetLength() - 3), "...");
    EXPECT_LE(GeWinGetTextWidth(0, shown), c.width);
    // Adding one more character would not leave the text far below the limit, so the cut drops at
    // most about one character beyond the dots.
    EXPECT_GT(GeWinGetTextWidth(0, shown + String("x")), c.width - GeWinGetTextWidth(0, String("x")) - dots);
  }
  // The box draws that text, left aligned, and nothing beyond its right edge.
  GeWinWindow::SetBackgroundColorIndex(window, 1);
  GeWinWindow::DrawTextBox(window, text, 10, 10, 69, 29, GE_TEXT_SHORTEN | GE_TEXT_LEFT | GE_TEXT_TOP);
  const std::vector<int32> box = InkColumns(0, 99, 10, 29);
  ASSERT_FALSE(box.empty());
  EXPECT_LE(box.back(), 69);
  Clear(WHITE);
  GeWinWindow::DrawText(window, GeWinShortenText(0, text, 60), 10, 10, true);
  EXPECT_EQ(InkColumns(0, 99, 10, 29), box);
}

TEST_F(WinDrawTest, TextBoxAsWideAsTheTextStartsAtItsLeft)
{
  const String text("Wide");
  // GE_TEXT_FIT for the right and bottom edges makes the box exactly as wide as the text, so right
  // alignment has no room to shift it from x = 20.
  GeWinWindow::DrawTextBox(window, text, 20, 10, GE_TEXT_FIT, GE_TEXT_FIT,
                           GE_TEXT_RIGHT | GE_TEXT_TRANSPARENT);
  const std::vector<int32> fitted = InkColumns(0, 99, 0, 40);
  Clear(WHITE);
  GeWinWindow::DrawText(window, text, 20, 10, true);
  EXPECT_EQ(InkColumns(0, 99, 0, 40), fitted);
  ASSERT_FALSE(fitted.empty());
  // Right alignment ends the text at the box's right edge.
  Clear(WHITE);
  GeWinWindow::DrawTextBox(window, text, 0, 10, 89, 30, GE_TEXT_RIGHT | GE_TEXT_TRANSPARENT);
  const std::vector<int32> right = InkColumns(0, 99, 0, 40);
  ASSERT_FALSE(right.empty());
  EXPECT_LE(right.back(), 89);
  // Allows up to three blank columns after the last glyph's ink, inside the right edge.
  EXPECT_GE(right.back(), 89 - 3);
}

TEST_F(WinDrawTest, FontMeasuresAndDefinedFonts)
{
  const String text("AVAV");
  // The width of "AVAV" equals the sum of its letters, so no kerning is applied between A and V.
  EXPECT_EQ(GeWinGetTextWidth(0, text),
            2 * GeWinGetTextWidth(0, String("A")) + 2 * GeWinGetTextWidth(0, String("V")));
  EXPECT_EQ(GeWinGetTextWidth(0, String()), 0);
  // The default font 1 is at least 11 and less than 20 pixels high.
  const int32 height = GeWinGetFontHeight(1);
  EXPECT_GE(height, 11);
  EXPECT_LT(height, 20);
  BaseContainer font;
  font.SetString(GE_FONT_FACENAME, String("DejaVu Sans"));
  // With a height of -30 and a weight of 700, the defined font measures over 30 pixels and reports
  // the Bold style.
  font.SetInt(GE_FONT_HEIGHT, -30);
  font.SetInt(GE_FONT_WEIGHT, 700);
  GeWinDefineFont(font, 1);
  EXPECT_GT(GeWinGetFontHeight(1), 30);
  EXPECT_STREQ(GeFontFamilyName(GeWinGetFont(1)), "DejaVu Sans");
  EXPECT_STREQ(GeFontStyleName(GeWinGetFont(1)), "Bold");
  // Font 2 is untouched by redefining font 1.
  EXPECT_STREQ(GeFontFamilyName(GeWinGetFont(2)), "DejaVu Sans Mono");
}

TEST_F(WinDrawTest, ScrollMovesPixelsAndPaintsTheUncoveredBandAtOnce)
{
  GeWinWindow::SetColorIndex(window, 8);
  // The red band covers columns 10..49 and rows 30..39.
  GeWinWindow::FillRect(window, 10, 30, 49, 39);
  events.clear();
  // Rows 30..49 move to 10..29, so the band lands on rows 10..19 and the white rows 40..49 land on
  // 20..29.
  GeWinWindow::Scroll(window, 0, -20, 10, 10, 49, 49); // up by 20
  EXPECT_EQ(At(10, 10), RED);
  EXPECT_EQ(At(49, 19), RED);
  EXPECT_EQ(At(10, 20), WHITE);
  // Scroll sends exactly one paint, for the uncovered band. Its right and bottom are exclusive:
  // rows 50 − 20 = 30 to 50, columns 10 to 50.
  const std::vector<RecordedEvent> paints = Of(WINEVENT_PAINT);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].rect.left, 10);
  EXPECT_EQ(paints[0].rect.top, 30);
  EXPECT_EQ(paints[0].rect.right, 50);
  EXPECT_EQ(paints[0].rect.bottom, 50);
}

// A 2 x 1 bitmap of each depth: a light pixel, then a black one.
struct DepthCase
{
  // depth is the bits per pixel; kind is the drawport kind passed to Init; row holds the raw bytes
  // of both pixels.
  int32 depth, kind;
  std::vector<uchar> row;
};

// Copies the floats' bytes in host order, four per value, so a 96-bit pixel is three floats.
std::vector<uchar> Floats(std::initializer_list<float> values)
{
  std::vector<uchar> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

TEST_F(WinDrawTest, BitmapsOfEveryDepthAreShownScaled)
{
  const DepthCase cases[] = {
    {1, DRAWPORT_KIND_PLAIN, {0x80}},
    {4, DRAWPORT_KIND_CHANNEL, {0xC0}},
    {8, DRAWPORT_KIND_CHANNEL, {200, 0}},
    {16, DRAWPORT_KIND_PLAIN, {0x00, 0xFC, 0, 0}}, // red, with the alpha flag
    {24, DRAWPORT_KIND_PLAIN, {10, 20, 30, 0, 0, 0}},
    {32, DRAWPORT_KIND_PLAIN, {10, 20, 30, 0, 0, 0}},
    {96, DRAWPORT_KIND_PLAIN, Floats({0.5f, 1.0f, 0.25f, 0, 0, 0})},
    {24, DRAWPORT_KIND_SECTION, {10, 20, 30, 0, 0, 0}},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.depth);
    BaseBitmap bitmap;
    ASSERT_EQ(bitmap.Init(2, 1, c.depth, c.kind), 1);
    bitmap.SetLine(0, c.row.data(), c.depth);
    UWORD r = 0, g = 0, b = 0;
    bitmap.GetPixelRGB(0, 0, &r, &g, &b);
    // The light pixel is packed as 0xRRGGBB from the bitmap's own reading, so each depth's
    // conversion is what the framebuffer is compared with.
    const uint32 light = uint32(r) << 16 | uint32(g) << 8 | b;
    ASSERT_NE(light, BLACK);
    Clear(WHITE);
    // Source 0..1 × 0..0 is stretched over 10..17 × 10..13, so each source pixel is 4 columns
    // wide: 10..13 light and 14..17 black.
    GeWinWindow::DrawBitmap(window, &bitmap, 10, 10, 17, 13, 0, 0, 1, 0);
    if (c.kind == DRAWPORT_KIND_SECTION) { // the source's size at the corner
      EXPECT_EQ(At(10, 10), light);
      EXPECT_EQ(At(11, 10), BLACK);
      EXPECT_EQ(At(12, 10), WHITE);
      EXPECT_EQ(At(10, 11), WHITE);
      continue;
    }
    for (int32 y = 10; y <= 13; ++y)
      for (int32 x = 10; x <= 17; ++x) ASSERT_EQ(At(x, y), x < 14 ? light : BLACK) << x << "," << y;
    EXPECT_EQ(At(18, 10), WHITE);
    EXPECT_EQ(At(10, 14), WHITE);
    // A source rectangle reaching outside the image draws nothing.
    Clear(WHITE);
    // A right edge of 2 lies past the last column of a 2-pixel image, and a left edge of -1 lies
    // before the first, so neither call draws.
    GeWinWindow::DrawBitmap(window, &bitmap, 10, 10, 17, 13, 0, 0, 2, 0);
    GeWinWindow::DrawBitmap(window, &bitmap, 10, 10, 17, 13, -1, 0, 1, 0);
    EXPECT_EQ(At(10, 10), WHITE);
  }
}

TEST_F(WinDrawTest, BitmapsAreClippedAndMayLeaveTheWindow)
{
  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(4, 4, 24), 1);
  bitmap.Clear(255, 0, 0);
  // The inclusive clip 0..11 lets the bitmap at 10..13 reach only columns and rows 10 and 11.
  GeWinWindow::SetClipping(window, 0, 0, 11, 11);
  GeWinWindow::DrawBitmap(window, &bitmap, 10, 10, 13, 13, 0, 0, 3, 3);
  EXPECT_EQ(At(11, 11), RED);
  EXPECT_EQ(At(12, 11), WHITE);
  GeWinWindow::ClearClipping(window);
  // Only 98..99 of this stretched bitmap lies in the window, and it must still be drawn. The next
  // bitmap lies wholly at negative coordinates and draws nothing.
  GeWinWindow::DrawBitmap(window, &bitmap, 98, 98, 197, 197, 0, 0, 3, 3); // mostly outside
  GeWinWindow::DrawBitmap(window, &bitmap, -50, -50, -1, -1, 0, 0, 3, 3);
  EXPECT_EQ(At(99, 99), RED);
  EXPECT_EQ(At(0, 0), WHITE);
}

TEST_F(WinDrawTest, CopiedBitmapComesBackFromTheClipboard)
{
  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(3, 2, 16), 1);
  bitmap.Clear(255, 128, 0);
  bitmap.CopyToClipboard();
  ASSERT_TRUE(GeClipboardHasBitmap());
  BaseBitmap pasted;
  ASSERT_TRUE(GeGetClipboardBitmap(&pasted));
  EXPECT_EQ(pasted.GetWidth(), 3);
  EXPECT_EQ(pasted.GetHeight(), 2);
  UWORD r = 0, g = 0, b = 0, er = 0, eg = 0, eb = 0;
  pasted.GetPixelRGB(2, 1, &r, &g, &b);
  // The pasted pixel is compared with the original bitmap's own reading, not with 255,128,0, so
  // the check does not depend on how 16 bits store that colour.
  bitmap.GetPixelRGB(2, 1, &er, &eg, &eb);
  EXPECT_EQ(std::vector<UWORD>({r, g, b}), std::vector<UWORD>({er, eg, eb}));
}

TEST_F(WinDrawTest, GeometryRoundTripsAndTitleAndWorkArea)
{
  // 10..210 and 20..170 give a client area 200 wide and 150 high.
  GeWinWindow::SetPosition(window, 10, 20, 210, 170, 0);
  int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0, state = -1;
  GeWinWindow::GetPosition(window, &x1, &y1, &x2, &y2, &state);
  EXPECT_EQ(std::vector<int32>({x1, y1, x2, y2, state}), std::vector<int32>({10, 20, 210, 170, 0}));
  GeWinWindow::GetClientPosition(window, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x2 - x1, 200); // the dummy display draws no borders
  EXPECT_EQ(y2 - y1, 150);
  // The framebuffer follows the new size, and drawing reaches its far corner.
  GeWinWindow::SetColorIndex(window, 0);
  // 199,149 is the last pixel of the resized 200 × 150 framebuffer.
  GeWinWindow::FillRect(window, 199, 149, 199, 149);
  EXPECT_EQ(GeWinGetFramebuffer(window)->width, 200);
  EXPECT_EQ(At(199, 149), BLACK);
  GeWinWindow::SetTitle(window, String::FromUtf8("Halvane \u00e9"));
  EXPECT_STREQ(SDL_GetWindowTitle(GeWinGetWindowHandle(window)), "Halvane \u00e9");
  ASSERT_TRUE(GeWinGetWorkArea(5000, 5000, &x1, &y1, &x2, &y2)); // the nearest display
  EXPECT_GT(x2, x1);
  EXPECT_GT(y2, y1);
}

TEST(WinDrawNotReady, MeasuresAnswerEight)
{
  // Without the WinLayerTest fixture, text width and font height both come back as 8, whatever the
  // text, and the work-area query fails.
  EXPECT_EQ(GeWinGetTextWidth(0, String("text")), 8);
  EXPECT_EQ(GeWinGetFontHeight(0), 8);
  int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  EXPECT_FALSE(GeWinGetWorkArea(0, 0, &x1, &y1, &x2, &y2));
}

} // namespace
