// The raster record: creation and deletion, colour packing, and the generic operations reaching the
// pixels only through the record's own single-pixel operations.
#include "bitmap/ng_bitmap.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

// A replaced single-pixel pair over a map, as the canvas installs for depths it draws itself.
std::map<std::pair<int32, int32>, NgColor>* g_pixels = nullptr;

void MapPut(NgBitmap* b, int32 x, int32 y, NgColor c)
{
  (*g_pixels)[{x, y}] = c;
  NgGenericSetPixel(b, x, y, c);
}

NgColor MapGet(NgBitmap*, int32 x, int32 y)
{
  auto it = g_pixels->find({x, y});
  return it == g_pixels->end() ? 0 : it->second;
}

} // namespace

TEST(NgBitmapTest, CreateDeleteAndColours)
{
  NgBitmap* b = NgBitmapCreate(10, 5, 40, 24, nullptr, nullptr, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->externalPixels, 1);
  EXPECT_EQ(b->minX, 0x7FFFFFFF);
  EXPECT_EQ(b->maxY, int32(0x80000002));
  EXPECT_EQ(NgBlendReciprocals[0], 65535);
  EXPECT_EQ(NgBlendReciprocals[3], 21845);
  EXPECT_EQ(b->ops.MakeColor(b, 255, 0, 0, 255), 0xFFFF0000u);
  int32 r, g, bl, a;
  b->ops.SplitColor(b, 0x80402010u, &r, &g, &bl, &a);
  EXPECT_EQ(std::vector<int32>({a, r, g, bl}), std::vector<int32>({128, 64, 32, 16}));
  b->ops.PutPixel(b, 3, 7, 0);
  EXPECT_EQ(std::vector<int32>({b->minX, b->minY, b->maxX, b->maxY}), std::vector<int32>({3, 7, 3, 7}));
  b->ops.ResetChanged(b);
  EXPECT_EQ(b->minX, 0x7FFFFFFF);
  b->useCount = 2;
  EXPECT_EQ(NgBitmapDelete(b), 2);
  b->useCount = 0;
  EXPECT_EQ(NgBitmapDelete(b), 0);
  EXPECT_EQ(NgBitmapDelete(nullptr), 0);
}

TEST(NgBitmapTest, OneBitGlyphsAreReadOnly)
{
  uchar rows[2] = {0x80, 0x01}; // row 0: pixel 0 set; row 1: pixel 7 set
  NgBitmap record;
  NgBitmap* b = NgBitmapCreate(8, 2, 1, 1, rows, nullptr, &record);
  EXPECT_EQ(b->ops.GetPixel(b, 0, 0), 0xFF000000u);
  EXPECT_EQ(b->ops.GetPixel(b, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(b->ops.GetPixel(b, 7, 1), 0xFF000000u);
  b->ops.PutPixel(b, 1, 0, 0xFF000000u);
  EXPECT_EQ(rows[0], 0x80);
  EXPECT_EQ(b->ops.GetPixel(b, 8, 0), 0xFFFFFFFFu); // outside: reported, white
}

TEST(NgBitmapTest, GenericOperationsGoThroughSetPixel)
{
  std::map<std::pair<int32, int32>, NgColor> pixels;
  g_pixels = &pixels;
  NgBitmap record;
  NgBitmap* b = NgBitmapCreate(16, 16, 48, 24, nullptr, nullptr, &record);
  uchar zeros[4 * 4] = {1, 1, 1, 1};
  b->ops.ReadRow(b, 0, 3, 0, zeros); // generic get pixel: all zero
  EXPECT_EQ(std::vector<uchar>(zeros, zeros + 16), std::vector<uchar>(16, 0));
  b->ops.PutPixel = MapPut;
  b->ops.GetPixel = MapGet;
  b->ops.HLine(b, 5, 4, 0, 1);
  EXPECT_TRUE(pixels.empty());
  b->ops.FillRect(b, 0, 9, 0, 0, 7);
  EXPECT_EQ(pixels.size(), 10u);
  b->ops.VLine(b, 2, 3, 5, 9);
  EXPECT_EQ(pixels.size(), 13u);
  // Read, then write back in mode 0: the same colours.
  pixels[{1, 4}] = 0x11223344u;
  uchar run[4 * 3];
  b->ops.ReadRow(b, 0, 2, 4, run);
  EXPECT_EQ(run[4], 0x11); // alpha, then red
  EXPECT_EQ(run[5], 0x22);
  pixels.clear();
  b->ops.WriteRow(b, 0, 2, 4, run, NG_BLIT_COPY, 0, 0);
  EXPECT_EQ(pixels[std::make_pair(1, 4)], 0x11223344u);
  EXPECT_EQ(pixels[std::make_pair(2, 4)], 9u);
  // Mode 1 skips the key colour, mode 2 writes the fill where the entry differs from the key, mode 3
  // draws nothing.
  pixels.clear();
  const uchar entries[8] = {0, 0, 0, 0, 0, 5, 6, 7};
  b->ops.WriteRow(b, 0, 1, 0, entries, NG_BLIT_KEYED, 0, 0);
  EXPECT_EQ(pixels.count({0, 0}), 0u);
  EXPECT_EQ(pixels[std::make_pair(1, 0)], 0x00050607u);
  pixels.clear();
  b->ops.WriteRow(b, 0, 1, 0, entries, NG_BLIT_STENCIL, 0xABCDEFu, 0);
  EXPECT_EQ(pixels.count({0, 0}), 0u);
  EXPECT_EQ(pixels[std::make_pair(1, 0)], 0xABCDEFu);
  pixels.clear();
  b->ops.WriteRow(b, 0, 1, 0, entries, 3, 0, 0);
  EXPECT_TRUE(pixels.empty());
  g_pixels = nullptr;
}
