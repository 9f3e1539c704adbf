// The system layer's drawports: pixel formats of every depth, lines, spans, dithering, the clipping at
// every entry, the factory and the packed-bitmap import.
#include "system/win_drawport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "bitmap/base_bitmap.h"

namespace {

// Allocates a drawport of the given kind and depth and sizes it, expecting Init to answer 1. A
// failed allocation is reported and returned as null.
std::unique_ptr<DrawPort> Make(int32 depth, int32 w = 16, int32 h = 16, int32 kind = DRAWPORT_KIND_PLAIN)
{
  std::unique_ptr<DrawPort> port(WinDrawPort::Alloc(kind, depth, nullptr));
  EXPECT_TRUE(port);
  if (port) {
    EXPECT_EQ(port->Init(w, h), 1);
  }
  return port;
}

// Collects every pixel that does not read back as black, so tests compare drawn shapes as sets in
// any order.
std::set<std::pair<int32, int32>> Lit(DrawPort& port)
{
  std::set<std::pair<int32, int32>> lit;
  for (int32 y = 0; y < port.height; ++y)
    for (int32 x = 0; x < port.width; ++x) {
      UWORD r, g, b;
      port.GetPixel(x, y, &r, &g, &b);
      if (r || g || b) lit.insert({x, y});
    }
  return lit;
}

} // namespace

TEST(WinDrawPortTest, FactoryAndLayout)
{
  struct Case
  {
    int32 kind, depth, storedKind, storedDepth, stride; // for a 10 x 3 image
    bool colourMap;
  };
  // Strides round up to 4 bytes: 10 pixels of 1 bit take 2 bytes -> 4, 4 bits take 5 -> 8, 8 bits
  // take 10 -> 12, 24 bits take 30 -> 32. Depth 12 is stored as 16, kind 3 at 8 bits as 16, and
  // kind 5 at 32 bits as kind 2. Only kind 2 at 1, 4 and 8 bits has a colour map.
  const Case cases[] = {
    {2, 1, 2, 1, 4, true},     {2, 4, 2, 4, 8, true},      {2, 8, 2, 8, 12, true},
    {1, 8, 1, 8, 12, false},   {2, 16, 2, 16, 20, false},  {2, 24, 2, 24, 32, false},
    {5, 32, 2, 32, 40, false}, {2, 96, 2, 96, 120, false}, {2, 12, 2, 16, 20, false},
    {3, 8, 3, 16, 20, false},  {3, 24, 3, 24, 32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    std::unique_ptr<DrawPort> port = Make(c.depth, 10, 3, c.kind);
    EXPECT_EQ(port->kind, c.storedKind);
    EXPECT_EQ(port->depth, c.storedDepth);
    EXPECT_EQ(port->bytesPerRow, c.stride);
    EXPECT_EQ(port->colourMap != nullptr, c.colourMap);
    // Rows are stored last row first.
    EXPECT_EQ(port->Row(2), port->pixels);
    // The header starts like a Windows bitmap info header: size 40, then width and a positive
    // height, which matches the bottom-up rows checked above.
    const uchar* header = static_cast<WinDrawPort*>(port.get())->GetBitmapInfo();
    int32 words[3];
    std::memcpy(words, header, 12);
    EXPECT_EQ(words[0], 40);
    EXPECT_EQ(words[1], 10);
    EXPECT_EQ(words[2], 3);
  }
  std::unique_ptr<DrawPort> opengl(WinDrawPort::Alloc(DRAWPORT_KIND_OPENGL, 32, nullptr));
  ASSERT_NE(opengl, nullptr);
  EXPECT_EQ(opengl->kind, DRAWPORT_KIND_OPENGL);
  // An OpenGL port allocates no pixel memory.
  EXPECT_EQ(opengl->pixels, nullptr);
  // Paint ports are refused by this factory.
  EXPECT_EQ(WinDrawPort::Alloc(DRAWPORT_KIND_PAINT, 24, nullptr), nullptr);
  std::unique_ptr<DrawPort> tiny = Make(24, 0, 0);
  // A zero size is raised to 1 x 1.
  EXPECT_EQ(tiny->width, 1);
  EXPECT_EQ(tiny->height, 1);
  // A size whose rows cannot be addressed is refused, not wrapped.
  std::unique_ptr<DrawPort> huge(WinDrawPort::Alloc(2, 96, nullptr));
  // Init answers -3 for this size and allocates no pixels.
  EXPECT_EQ(huge->Init(0x7FFFFFFF, 0x7FFFFFFF), -3);
  EXPECT_EQ(huge->pixels, nullptr);
}

TEST(WinDrawPortTest, PixelsReadBackPerDepth)
{
  struct Case
  {
    int32 depth, r, g, b, a;
    UWORD er, eg, eb;
  };
  // 16 bits keeps five bits of red, so 255 reads back as 248. At 1 and 4 bits the palette is still
  // all zero, so every pixel reads black.
  const Case cases[] = {
    {8, 10, 20, 30, 77, 77, 77, 77}, // depth 8 stores the alpha argument and reads it as grey
    {16, 255, 0, 0, 0, 248, 0, 0},    {24, 1, 2, 3, 0, 1, 2, 3},        {32, 250, 128, 7, 0, 250, 128, 7},
    {1, 255, 255, 255, 255, 0, 0, 0}, {4, 255, 255, 255, 255, 0, 0, 0}, {96, 255, 255, 255, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    std::unique_ptr<DrawPort> port =
      Make(c.depth, 8, 8, c.depth == 8 ? DRAWPORT_KIND_CHANNEL : DRAWPORT_KIND_PLAIN);
    port->SetPixel(0, 0, c.r, c.g, c.b, c.a);
    UWORD r, g, b;
    port->GetPixel(0, 0, &r, &g, &b);
    EXPECT_EQ(r, c.er);
    EXPECT_EQ(g, c.eg);
    EXPECT_EQ(b, c.eb);
    // GetPixelARGB packs the same channels, with alpha forced to 0xFF.
    EXPECT_EQ(port->GetPixelARGB(0, 0), 0xFF000000u | c.er << 16 | c.eg << 8 | c.eb);
  }
}

TEST(WinDrawPortTest, SixteenBitsAlphaDitherAndRuns)
{
  std::unique_ptr<DrawPort> port = Make(16, 8, 8);
  // Dither (x 1, y 0) is 48 / 8 = 6: 100 + 6 = 106 -> 13 x 8 = 104; black stays black.
  port->SetPixel(1, 0, 100, 0, 0, 200);
  // Black with an alpha argument sets only the alpha flag.
  port->SetPixel(0, 1, 0, 0, 0, 200);
  UWORD r, g, b;
  port->GetPixel(1, 0, &r, &g, &b);
  EXPECT_EQ(r, 104);
  uchar run[6];
  // Reads two pixels from (0, 1) as three bytes each, so byte 2 is the first pixel's blue.
  port->GetPixelRun(0, 1, 2, run, 3);
  EXPECT_EQ(run[2], 1); // the alpha flag rides in bit 0 of blue
  port->GetPixelRun(1, 0, 1, run, 3);
  EXPECT_EQ(run[2], 1);
  // Runs and fills do not dither.
  const uchar in[6] = {100, 100, 100, 100, 100, 100};
  port->SetPixelRun(0, 2, 2, in, 3);
  port->FillRect(0, 3, 1, 3, 100, 100, 100);
  port->GetPixel(1, 2, &r, &g, &b);
  // Without dither, 100 truncates to 12 x 8 = 96.
  EXPECT_EQ(r, 96);
  port->GetPixel(1, 3, &r, &g, &b);
  EXPECT_EQ(r, 96);
  // Spans dither: at (1, 4) the dither is OrderedDither[1][4] / 8 = 6.
  std::unique_ptr<DrawPort> span = Make(16, 8, 8);
  // Row 4 from x 0 to 7 with red 100 and no step; coordinates and colours are passed shifted left
  // by 8.
  span->DrawSpanGouraud(4, 0, 7 << 8, 0, 0, 100 << 8, 0, 0, 0, 0, 0);
  span->GetPixel(1, 4, &r, &g, &b);
  EXPECT_EQ(r, (100 + OrderedDither[1][4] / 8) / 8 * 8);
  span->GetPixel(0, 4, &r, &g, &b);
  // At pixel 0 the dither does not lift 100 into the next step of 8, so it reads 96.
  EXPECT_EQ(r, 96);
}

TEST(WinDrawPortTest, NinetySixBits)
{
  std::unique_ptr<DrawPort> port = Make(96, 4, 1);
  // Three floats per pixel: pixel 0 is 0.5, 1.0, -1.0, and pixel 1 starts at 2.0.
  const float row[12] = {0.5f, 1.0f, -1.0f, 2.0f, 0.0f, 0.25f, 0, 0, 0, 0, 0, 0};
  port->SetLine(0, reinterpret_cast<const uchar*>(row), 96);
  UWORD r, g, b;
  port->GetPixel(0, 0, &r, &g, &b);
  // 0.5 reads as 127, and values outside 0..1 clamp to 255 and 0.
  EXPECT_EQ(r, 127);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 0);
  Vector v;
  // The vector is scaled by 256: 0.5 -> 128 and 2.0 -> 512.
  port->GetPixelVector(&v, 0, 0);
  EXPECT_EQ(v.x, 128.0f);
  port->GetPixelVector(&v, 1, 0);
  EXPECT_EQ(v.x, 512.0f);
  float raw[6];
  // Format 0 copies the raw floats, 24 bytes for two pixels.
  port->GetPixelRun(0, 0, 2, reinterpret_cast<uchar*>(raw), 0);
  EXPECT_EQ(std::memcmp(raw, row, 24), 0);
}

TEST(WinDrawPortTest, LinesWalkTheirPath)
{
  struct Case
  {
    int32 x1, y1, x2, y2;
    std::set<std::pair<int32, int32>> pixels;
  };
  // Both ends are drawn, with one pixel per step along the longer axis. Rounding is not symmetric,
  // so the reversed case lists its own pixels, and a zero-length line lights its single pixel.
  const Case cases[] = {
    {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}}},
    {0, 0, 1, 3, {{0, 0}, {1, 1}, {1, 2}, {1, 3}}},
    {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
    {2, 5, 2, 1, {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
    {3, 3, 3, 3, {{3, 3}}},
  };
  for (int32 depth : {16, 24, 32})
    for (const Case& c : cases) {
      std::unique_ptr<DrawPort> port = Make(depth);
      port->SetPenRGB(255, 255, 255);
      port->DrawLine(c.x1, c.y1, c.x2, c.y2);
      EXPECT_EQ(Lit(*port), c.pixels) << depth << ": " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(WinDrawPortTest, XorLinesRestoreAndSkipTheJoint)
{
  for (int32 depth : {16, 24, 32}) {
    std::unique_ptr<DrawPort> port = Make(depth);
    port->FillRect(0, 0, 15, 15, 40, 90, 200);
    // Keeps a copy of every byte before the two XOR passes.
    std::vector<uchar> before(port->pixels, port->pixels + port->bytesPerRow * port->height);
    port->DrawLineXor(1, 2, 13, 9, 1);
    EXPECT_NE(std::vector<uchar>(port->pixels, port->pixels + before.size()), before);
    // A second XOR pass over the same line restores every byte.
    port->DrawLineXor(1, 2, 13, 9, 1);
    EXPECT_EQ(std::vector<uchar>(port->pixels, port->pixels + before.size()), before);
    // Without the first pixel, the start stays; a one-pixel line then changes nothing.
    port->DrawLineXor(1, 2, 5, 2, 0);
    // The start pixel (1, 2) still matches the untouched fill at (0, 0), while the end pixel (5,
    // 2) is inverted.
    EXPECT_EQ(port->GetPixelARGB(1, 2), port->GetPixelARGB(0, 0));
    EXPECT_NE(port->GetPixelARGB(5, 2), port->GetPixelARGB(0, 0));
    port->DrawLineXor(7, 7, 7, 7, 0);
    EXPECT_EQ(port->GetPixelARGB(7, 7), port->GetPixelARGB(0, 0));
  }
}

TEST(WinDrawPortTest, EveryEntryClipsToTheImage)
{
  // Coordinates far outside: nothing outside is touched (the sanitiser build checks the memory), what
  // lies inside is drawn.
  for (int32 depth : {1, 4, 8, 16, 24, 32, 96}) {
    std::unique_ptr<DrawPort> port = Make(depth, 8, 8);
    // The Z buffer is set up so that the entries that write depth are clipped as well.
    ASSERT_TRUE(port->InitZBuffer());
    port->ClearZBuffer(-5, -5, 100, 100);
    port->SetPenRGB(255, 255, 255);
    port->DrawLine(-100000, 4, 100000, 4);
    // Ends at the int32 limits, whose difference, 4294967294, does not fit in 32 bits.
    port->DrawLine(-2147483647, -2147483647, 2147483647, 2147483647);
    port->DrawLineXor(-20, -20, 30, 30, 0);
    port->DrawLineZ(-50, 1, 0, 50, 1, 0);
    port->DrawPoint(-1, 0);
    // x 8 and y 8 are each one past the last pixel of this 8 x 8 image.
    port->DrawPointZ(8, 0, 0);
    port->SetPixel(0, 8, 1, 1, 1, 1);
    port->FillRect(-10, -10, 1000, 2, 9, 9, 9);
    const uchar run[3 * 20] = {};
    port->SetPixelRun(-5, 3, 20, run, 3);
    uchar back[3 * 20];
    port->GetPixelRun(-5, 3, 20, back, 3);
    // A span from -100000 to 100000 on row 5, then a span on row -1.
    port->DrawSpanGouraud(5, -100000 << 8, 100000 << 8, 0, 0, 0, 0, 0, 0, 0, 0);
    port->DrawSpanGouraud(-1, 0, 7 << 8, 0, 0, 0, 0, 0, 0, 0, 0);
    UWORD r = 1, g = 1, b = 1;
    port->GetPixel(-1, 100, &r, &g, &b);
    // A read outside the image answers black rather than leaving the outputs as they were.
    EXPECT_EQ(r + g + b, 0);
  }
  std::unique_ptr<DrawPort> port = Make(32, 8, 8);
  port->SetPenRGB(255, 255, 255);
  // Only the part inside the image is drawn: the eight pixels of row 4.
  port->DrawLine(-100, 4, 100, 4);
  std::set<std::pair<int32, int32>> row;
  for (int32 x = 0; x < 8; ++x) row.insert({x, 4});
  EXPECT_EQ(Lit(*port), row);
}

TEST(WinDrawPortTest, SpansDepthTestAndTransparency)
{
  std::unique_ptr<DrawPort> port = Make(32, 8, 8);
  ASSERT_TRUE(port->InitZBuffer());
  port->ClearZBuffer(0, 0, 8, 8);
  // Right to left, both ends included, values stepping from the first pixel.
  port->DrawSpanGouraud(0, 5 << 8, 2 << 8, 100, 0, 10 << 8, 1 << 8, 0, 0, 0, 0);
  EXPECT_EQ(port->GetPixelARGB(5, 0) & 0xFF0000, 10u << 16);
  // Red changes by 1 per pixel from x 5, so x 2 reads 10 - 3 = 7; pixel 1 lies outside the span.
  EXPECT_EQ(port->GetPixelARGB(2, 0) & 0xFF0000, 7u << 16);
  EXPECT_EQ(port->GetPixelARGB(1, 0) & 0xFFFFFF, 0u);
  // Equal depth replaces; with depthInvert it does not.
  port->DrawSpanGouraud(0, 2 << 8, 2 << 8, 100, 0, 50 << 8, 0, 0, 0, 0, 0);
  EXPECT_EQ(port->GetPixelARGB(2, 0) & 0xFF0000, 50u << 16);
  port->depthInvert = 1;
  // With depthInvert, equal depth no longer passes, so red stays 50.
  port->DrawSpanGouraud(0, 2 << 8, 2 << 8, 100, 0, 60 << 8, 0, 0, 0, 0, 0);
  EXPECT_EQ(port->GetPixelARGB(2, 0) & 0xFF0000, 50u << 16);
  port->depthInvert = 0;
  // Level 2 draws a checkerboard, level 4 two of sixteen pixels, level 5 nothing.
  for (int32 level : {2, 4, 5}) {
    std::unique_ptr<DrawPort> p = Make(32, 4, 4);
    p->transparencyLevel = level;
    // Full-width spans on every row, so the pattern, indexed [level][x][y], alone decides each
    // pixel.
    for (int32 y = 0; y < 4; ++y) p->DrawSpanGouraud(y, 0, 3 << 8, 0, 0, 255 << 8, 0, 0, 0, 0, 0);
    int32 drawn = 0;
    for (int32 y = 0; y < 4; ++y)
      for (int32 x = 0; x < 4; ++x) {
        const bool lit = (p->GetPixelARGB(x, y) & 0xFFFFFF) != 0;
        drawn += lit;
        EXPECT_EQ(lit, ScreenDoorPatterns[level][x][y] == 1);
      }
    // Level 2 lights 8 of 16 pixels, level 4 lights 2, and level 5 lights none.
    EXPECT_EQ(drawn, level == 2 ? 8 : level == 4 ? 2 : 0);
  }
}

// A span cut at either edge of the image draws the pixels that the same span draws where it is whole
// (an image 8 pixels wider, the span shifted by 8, so that dither and mask line up), in both directions.
TEST(WinDrawPortTest, SpansCutAtTheEdgesKeepTheirValues)
{
  std::unique_ptr<DrawPort> texture = Make(16, 64, 64);
  for (int32 y = 0; y < 64; ++y)
    for (int32 x = 0; x < 64; ++x) texture->SetPixel(x, y, x * 4, y * 4, 200, 0);
  struct Case
  {
    int32 from, to; // pixels of the narrow image
  };
  // Spans run both ways: wholly inside, past the left edge, and past both edges.
  const Case cases[] = {{12, 2}, {2, 12}, {-3, 5}, {5, -3}, {-4, 11}, {11, -4}};
  for (int32 depth : {16, 24, 32})
    for (bool textured : {false, true})
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << depth << " bits, textured " << textured << ", " << c.from << " to " << c.to);
        std::unique_ptr<DrawPort> narrow = Make(depth, 8, 1), wide = Make(depth, 24, 1);
        for (DrawPort* port : {narrow.get(), wide.get()}) {
          ASSERT_TRUE(port->InitZBuffer());
          port->ClearZBuffer(0, 0, port->width, 1);
          port->SetTexture(texture.get(), 1, 1);
          const int32 shift = port == wide.get() ? 8 : 0;
          const int32 x1 = (c.from + shift) << 8, x2 = (c.to + shift) << 8;
          if (textured)
            port->DrawSpanTextured(0, x1, x2, 1000, 300, 120 << 8, 9 << 8, 60 << 8, -5 << 8, 255 << 8, 0,
                                   9000, 2500, 20000, 700);
          else
            port->DrawSpanGouraud(0, x1, x2, 1000, 300, 120 << 8, 9 << 8, 60 << 8, -5 << 8, 255 << 8, 0);
        }
        for (int32 x = 0; x < 8; ++x) {
          EXPECT_EQ(narrow->GetPixelARGB(x, 0), wide->GetPixelARGB(x + 8, 0)) << "x " << x;
          // Depths must match too, so cutting a span changes neither its colours nor its Z values.
          EXPECT_EQ(narrow->zBuffer[x], wide->zBuffer[x + 8]) << "x " << x;
        }
      }
}

TEST(WinDrawPortTest, TexturedSpans)
{
  std::unique_ptr<DrawPort> texture = Make(16, 256, 256);
  // Column 3 is red, column 4 transparent.
  for (int32 y = 0; y < 256; ++y) {
    texture->SetPixel(3, y, 255, 0, 0, 0);
    texture->SetPixel(4, y, 255, 255, 255, 255);
  }
  std::unique_ptr<DrawPort> port = Make(32, 8, 1);
  port->SetTexture(texture.get(), 0, 0);
  port->FillRect(0, 0, 7, 0, 1, 2, 3);
  // u = 3 x 256 .. : every column of the texture covers 256 values of u.
  port->DrawSpanTextured(0, 0, 1 << 8, 0, 0, 255 << 8, 0, 255 << 8, 0, 255 << 8, 0, 3 * 256, 256, 0, 0);
  const uint32 texel = port->GetPixelARGB(0, 0) & 0xFFFFFF;
  // The red texel reads 248 at 16 bits and is scaled by the span red 255: 248 x 255 / 256 = 247.
  EXPECT_EQ(texel >> 16, uint32(255 * 248 / 256));
  EXPECT_EQ(texel & 0xFFFF, 0u);
  EXPECT_EQ(port->GetPixelARGB(1, 0) & 0xFFFFFF, 0x010203u); // transparent texel: unchanged
  // Outside 0..1 without wrap: the span colour.
  port->DrawSpanTextured(0, 2 << 8, 2 << 8, 0, 0, 10 << 8, 0, 20 << 8, 0, 30 << 8, 0, 70000, 0, 0, 0);
  EXPECT_EQ(port->GetPixelARGB(2, 0) & 0xFFFFFF, 0x0A141Eu);
  // A texture of another depth is not read; rows beyond a short texture count as outside.
  std::unique_ptr<DrawPort> wrong = Make(24, 256, 256);
  port->SetTexture(wrong.get(), 0, 0);
  port->DrawSpanTextured(0, 3 << 8, 3 << 8, 0, 0, 10 << 8, 0, 20 << 8, 0, 30 << 8, 0, 0, 0, 0, 0);
  EXPECT_EQ(port->GetPixelARGB(3, 0) & 0xFFFFFF, 0x0A141Eu);
  std::unique_ptr<DrawPort> flat = Make(16, 256, 2);
  port->SetTexture(flat.get(), 0, 0);
  // v 60000 lies far past row 1 of this two-row texture.
  port->DrawSpanTextured(0, 4 << 8, 4 << 8, 0, 0, 10 << 8, 0, 20 << 8, 0, 30 << 8, 0, 0, 0, 60000, 0);
  EXPECT_EQ(port->GetPixelARGB(4, 0) & 0xFFFFFF, 0x0A141Eu);
}

TEST(WinDrawPortTest, LineZDepthAndPattern)
{
  std::unique_ptr<DrawPort> port = Make(32, 8, 1);
  ASSERT_TRUE(port->InitZBuffer());
  port->ClearZBuffer(0, 0, 8, 1);
  port->SetPenRGB(255, 0, 0);
  port->DrawLineZ(0, 0, 0, 7, 0, 700);
  // Depth runs from 0 at x 0 to 700 at x 7, 100 per pixel, so x 3 holds 300.
  EXPECT_EQ(port->zBuffer[7], 700);
  EXPECT_EQ(port->zBuffer[3], 300);
  port->ClearZBuffer(0, 0, 8, 1);
  port->FillRect(0, 0, 7, 0, 0, 0, 0);
  port->transparencyLevel = 1;
  // Level 1 draws every other pixel, here the even ones.
  port->DrawLineZ(0, 0, 0, 7, 0, 0);
  for (int32 x = 0; x < 8; ++x) EXPECT_EQ((port->GetPixelARGB(x, 0) & 0xFF0000) != 0, x % 2 == 0) << x;
}

TEST(WinDrawPortTest, SetLineAndGetLine)
{
  const uchar rgb[6] = {1, 2, 3, 4, 5, 6};
  for (int32 depth : {24, 32}) {
    std::unique_ptr<DrawPort> port = Make(depth, 2, 2);
    // Format 24 is packed RGB, three bytes per pixel.
    port->SetLine(1, rgb, 24);
    uchar back[6];
    port->GetLine(1, back);
    EXPECT_EQ(std::memcmp(back, rgb, 6), 0);
    port->SetLine(0, rgb, 8); // ignored
    port->GetLine(0, back);
    // Row 0 was never written, so it still reads 0.
    EXPECT_EQ(back[0], 0);
  }
  std::unique_ptr<DrawPort> indexed = Make(4, 2, 1);
  // At 4 bits the high nibble is pixel 0 and the low one pixel 1, so 0x1F selects entries 1 and
  // 15.
  const uchar nibbles[4] = {0x1F, 0, 0, 0};
  indexed->SetLine(0, nibbles, 4);
  indexed->SetPaletteEntry(15, 9, 8, 7);
  uchar back[6];
  indexed->GetLine(0, back);
  EXPECT_EQ(back[0], 0); // entry 1 of the all-zero table
  EXPECT_EQ(back[3], 9);
  EXPECT_EQ(back[5], 7);

  // A row of its own size only (5 pixels of 1 bit: one byte, the image's row holds four): nothing past
  // it is read (the sanitizer run sees an over-read), and the pixels arrive.
  for (int32 depth : {1, 4, 8}) {
    std::unique_ptr<DrawPort> narrow = Make(depth, 5, 1);
    // Bytes for 5 pixels, rounded up: 1 bit takes 1, 4 bits take 3, and 8 bits take 5.
    auto row = std::make_unique<uchar[]>((5 * size_t(depth) + 7) / 8);
    std::memset(row.get(), 0xFF, (5 * size_t(depth) + 7) / 8);
    narrow->SetLine(0, row.get(), depth);
    narrow->SetPaletteEntry(depth == 1 ? 1 : (1 << depth) - 1, 9, 8, 7);
    uchar pixels[15];
    narrow->GetLine(0, pixels);
    // Byte 12 is the red of pixel 4, the last one, so it shows that the whole short row arrived.
    EXPECT_EQ(depth == 1 ? 255 : 9, pixels[12]) << depth;
  }
}

TEST(WinDrawPortTest, PackedBitmapImport)
{
  // A 2 x 2 8-bit bitmap with two colours.
  std::vector<uchar> dib(40 + 8 + 8, 0);
  // Writes a 32-bit field in host byte order at a byte offset.
  auto put32 = [&](int32 at, uint32 v) { std::memcpy(dib.data() + at, &v, 4); };
  // Header size 40, width 2, height 2, one plane, 8 bits, and at offset 32 a palette of two
  // entries.
  put32(0, 40);
  put32(4, 2);
  put32(8, 2);
  dib[12] = 1;
  dib[14] = 8;
  put32(32, 2);
  dib[40 + 4 + 2] = 200; // entry 1: red 200
  dib[48] = 1;           // bottom row, first pixel: entry 1
  BaseBitmap bitmap;
  ASSERT_TRUE(WinDrawPort::ImportPackedBitmap(&bitmap, dib.data(), int64(dib.size())));
  EXPECT_EQ(bitmap.GetDepth(), 8);
  UWORD r, g, b;
  // Rows are bottom-up, so the first stored row is y 1.
  bitmap.GetPixelRGB(0, 1, &r, &g, &b);
  EXPECT_EQ(r, 200);
  struct Broken
  {
    int32 at;
    uint32 value;
  };
  // Each case breaks one field: header size 12, width 0, height -2, 12 bits, compression 1, 257
  // colours, or a width of 100 that the data cannot hold.
  const Broken broken[] = {{0, 12}, {4, 0}, {8, uint32(-2)}, {14, 12}, {16, 1}, {32, 257}, {4, 100}};
  for (const Broken& k : broken) {
    std::vector<uchar> bad = dib;
    if (k.at == 14)
      bad[14] = uchar(k.value);
    else
      std::memcpy(bad.data() + k.at, &k.value, 4);
    EXPECT_FALSE(WinDrawPort::ImportPackedBitmap(&bitmap, bad.data(), int64(bad.size()))) << k.at;
  }
  // One byte short of the pixel data.
  EXPECT_FALSE(WinDrawPort::ImportPackedBitmap(&bitmap, dib.data(), int64(dib.size()) - 1));
  EXPECT_EQ(bitmap.GetDepth(), 8); // untouched by the refusals
}

TEST(WinDrawPortTest, LargeFillsMatchSmallOnes)
{
  // Fills of 8 MB and more take the streaming path; every depth's pattern lands on its pixels.
  for (int32 depth : {16, 24, 32}) {
    SCOPED_TRACE(depth);
    // At 16 bits a row takes 2051 x 2 = 4102 bytes, padded to 4104, so 2100 rows make 8,618,400
    // bytes, just over 8 MiB.
    std::unique_ptr<DrawPort> port = Make(depth, 2051, 2100);
    port->FillRect(0, 0, 2050, 2099, 5, 6, 7);
    port->FillRect(1, 1, 2049, 2098, 200, 100, 50);
    uchar small[3], big[3];
    std::unique_ptr<DrawPort> reference = Make(depth, 4, 4);
    reference->FillRect(0, 0, 3, 3, 200, 100, 50);
    reference->GetPixelRun(0, 0, 1, small, 3);
    // Samples odd and even columns and the last inner one, each against the bytes of a small fill
    // of the same colour.
    for (int32 x : {1, 2, 3, 17, 1000, 2049}) {
      port->GetPixelRun(x, 1000, 1, big, 3);
      EXPECT_EQ(std::memcmp(big, small, 3), 0) << x;
    }
    port->GetPixelRun(2049, 2098, 1, big, 3);
    EXPECT_EQ(std::memcmp(big, small, 3), 0);
    for (const auto& edge : {std::pair<int32, int32>{0, 5}, {2050, 5}, {5, 0}, {5, 2099}}) {
      port->GetPixelRun(edge.first, edge.second, 1, big, 3);
      // The border keeps the first fill, and at 16 bits a red of 5 truncates to 0 in five bits.
      EXPECT_EQ(big[0], depth == 16 ? 0 : 5) << edge.first << "," << edge.second;
    }
  }
}
