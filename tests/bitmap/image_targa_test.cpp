// TARGA: round trips with and without alpha, the writer's layout, hand-made files of every kind and
// order, damaged files, and files exchanged with ImageMagick where it is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/ge_filename.h"
#include "image_test_files.h"

namespace {

using namespace image_test;

struct TgaHeader
{
  uchar type = 2, bits = 24, descriptor = 0;
  uint16 w = 2, h = 2;
  uchar mapType = 0, mapBits = 0;
  uint16 mapFirst = 0, mapLength = 0;
  uchar idLength = 0;
};

Bytes MakeTga(const TgaHeader& hd, const Bytes& map, const Bytes& pixels)
{
  Bytes b = {hd.idLength,
             hd.mapType,
             hd.type,
             uchar(hd.mapFirst),
             uchar(hd.mapFirst >> 8),
             uchar(hd.mapLength),
             uchar(hd.mapLength >> 8),
             hd.mapBits,
             0,
             0,
             0,
             0,
             uchar(hd.w),
             uchar(hd.w >> 8),
             uchar(hd.h),
             uchar(hd.h >> 8),
             hd.bits,
             hd.descriptor};
  b.insert(b.end(), hd.idLength, 'i');
  b.insert(b.end(), map.begin(), map.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A 3 x 2 picture stored bottom row first, blue, green, red per pixel.
const Bytes kBottomUp = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
// The same picture's rows from the top: (bgr) -> rgb.
const Bytes kExpected = {12, 11, 10, 15, 14, 13, 18, 17, 16, 3, 2, 1, 6, 5, 4, 9, 8, 7};

class TgaTest : public ImageTest
{};

} // namespace

TEST_F(TgaTest, RoundTrips)
{
  struct Case
  {
    int32 w, h;
    bool alpha;
  } cases[] = {{1, 1, false}, {5, 3, false}, {7, 4, true}, {300, 2, true}};
  for (const Case& c : cases) {
    BaseBitmap bmp;
    Paint(bmp, c.w, c.h, c.alpha);
    const std::string path = TempPath("round.tga");
    ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_TGA, nullptr, SAVEBIT_ALPHA), 1);
    const Bytes file = ReadFile(path);
    const size_t pixelBytes = size_t(c.w) * c.h * (c.alpha ? 4 : 3);
    ASSERT_EQ(file.size(), 18 + pixelBytes + 26);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], c.alpha ? 32 : 24);
    EXPECT_EQ(file[17], c.alpha ? 0x08 : 0x00); // alpha bits stated
    EXPECT_EQ(std::string(file.end() - 18, file.end() - 1), "TRUEVISION-XFILE.");
    EXPECT_EQ(file.back(), 0);
    BaseBitmap back;
    ASSERT_EQ(back.Load(Filename(path.c_str())), 1);
    EXPECT_EQ(back.GetDepth(), c.alpha ? 32 : 24);
    EXPECT_EQ(Pixels(back), Pixels(bmp));
    EXPECT_EQ(Alpha(back), Alpha(bmp));
  }
  // Alpha only when asked for.
  BaseBitmap bmp;
  Paint(bmp, 3, 3, true);
  const std::string path = TempPath("noalpha.tga");
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_TGA, nullptr, 0), 1);
  EXPECT_EQ(ReadFile(path)[16], 24);
}

TEST_F(TgaTest, RowOrdersAndKinds)
{
  BaseBitmap bmp;
  TgaHeader hd;
  hd.w = 3;
  ASSERT_EQ(LoadBytes(MakeTga(hd, {}, kBottomUp), &bmp, "h.tga"), 1);
  EXPECT_EQ(Pixels(bmp), kExpected);
  // Top first: the rows swap places; right to left: the pixels within a row.
  Bytes topDown(kBottomUp.begin() + 9, kBottomUp.end());
  topDown.insert(topDown.end(), kBottomUp.begin(), kBottomUp.begin() + 9);
  hd.descriptor = 0x20;
  ASSERT_EQ(LoadBytes(MakeTga(hd, {}, topDown), &bmp, "h.tga"), 1);
  EXPECT_EQ(Pixels(bmp), kExpected);
  Bytes mirrored;
  for (int r = 0; r < 2; ++r)
    for (int x = 2; x >= 0; --x)
      mirrored.insert(mirrored.end(), kBottomUp.begin() + r * 9 + x * 3,
                      kBottomUp.begin() + r * 9 + x * 3 + 3);
  hd.descriptor = 0x10;
  hd.idLength = 5; // skipped
  ASSERT_EQ(LoadBytes(MakeTga(hd, {}, mirrored), &bmp, "h.tga"), 1);
  EXPECT_EQ(Pixels(bmp), kExpected);

  // Run-length: 0x81 is two copies of one pixel, 0x00 one literal pixel.
  TgaHeader rle;
  rle.type = 10;
  rle.w = 3;
  rle.h = 1;
  ASSERT_EQ(LoadBytes(MakeTga(rle, {}, {0x81, 1, 2, 3, 0x00, 4, 5, 6}), &bmp, "h.tga"), 1);
  EXPECT_EQ(Pixels(bmp), (Bytes{3, 2, 1, 3, 2, 1, 6, 5, 4}));

  // 16 bits: the 5-5-5 words as they are.
  TgaHeader w16;
  w16.bits = 16;
  w16.h = 1;
  ASSERT_EQ(LoadBytes(MakeTga(w16, {}, {0x00, 0x7C, 0x1F, 0x00}), &bmp, "h.tga"), 1);
  EXPECT_EQ(bmp.GetDepth(), 16);
  EXPECT_EQ(Pixels(bmp), (Bytes{248, 0, 0, 0, 0, 248}));

  // A colour map that starts at 250 with 10 entries sets 250 to 255 only.
  TgaHeader mapped;
  mapped.type = 1;
  mapped.bits = 8;
  mapped.mapType = 1;
  mapped.mapBits = 24;
  mapped.mapFirst = 250;
  mapped.mapLength = 10;
  mapped.h = 1;
  Bytes map;
  for (int i = 0; i < 10; ++i) map.insert(map.end(), {uchar(i), uchar(10 + i), uchar(20 + i)});
  ASSERT_EQ(LoadBytes(MakeTga(mapped, map, {250, 255}), &bmp, "h.tga"), 1);
  EXPECT_EQ(bmp.GetDepth(), 8);
  EXPECT_EQ(Pixels(bmp), (Bytes{20, 10, 0, 25, 15, 5}));

  // Grey images get the grey ramp; 32 bits a primary alpha channel of the fourth bytes.
  TgaHeader grey;
  grey.type = 3;
  grey.bits = 8;
  grey.h = 1;
  ASSERT_EQ(LoadBytes(MakeTga(grey, {}, {0, 200}), &bmp, "h.tga"), 1);
  EXPECT_EQ(Pixels(bmp), (Bytes{0, 0, 0, 200, 200, 200}));
  TgaHeader argb;
  argb.bits = 32;
  argb.h = 1;
  ASSERT_EQ(LoadBytes(MakeTga(argb, {}, {1, 2, 3, 99, 4, 5, 6, 7}), &bmp, "h.tga"), 1);
  EXPECT_EQ(Pixels(bmp), (Bytes{3, 2, 1, 6, 5, 4}));
  EXPECT_EQ(Alpha(bmp), (Bytes{99, 7}));
}

TEST_F(TgaTest, DamagedFiles)
{
  TgaHeader rle;
  rle.type = 10;
  rle.w = 2;
  rle.h = 1;
  TgaHeader mapped16;
  mapped16.type = 1;
  mapped16.bits = 16;
  mapped16.mapType = 1;
  TgaHeader mapShort;
  mapShort.type = 1;
  mapShort.bits = 8;
  mapShort.mapType = 1;
  mapShort.mapBits = 24;
  mapShort.mapLength = 200;
  TgaHeader zero;
  zero.w = 0;
  TgaHeader huge;
  huge.w = huge.h = 0xFFFF;
  TgaHeader hugeRle = huge;
  hugeRle.type = 10;
  struct Bad
  {
    const char* what;
    Bytes file;
    int32 result;
  } bad[] = {
    {"pixels cut short", MakeTga(TgaHeader(), {}, Bytes(11, 1)), -4},
    {"huge size, no pixels", MakeTga(huge, {}, {}), -4},
    {"huge size, a few runs", MakeTga(hugeRle, {}, {0xFF, 1, 2, 3}), -4},
    {"run past the image", MakeTga(rle, {}, {0x82, 1, 2, 3}), -5},
    {"runs cut short", MakeTga(rle, {}, {0x00, 1, 2}), -4},
    {"colour map of 16 bits per pixel", MakeTga(mapped16, {}, Bytes(8)), -2},
    {"colour map cut short", MakeTga(mapShort, Bytes(30), {}), -4},
    {"width 0", MakeTga(zero, {}, {}), -5},
  };
  for (const Bad& b : bad) {
    BaseBitmap bmp;
    ASSERT_EQ(bmp.Init(2, 2, 24), 1);
    EXPECT_EQ(LoadBytes(b.file, &bmp, "bad.tga"), b.result) << b.what;
    EXPECT_EQ(bmp.GetWidth(), 0) << b.what;
  }
}

// ImageMagick keeps a TARGA's stored row order and names it as the orientation: its pixels in rows from
// the top are those of -auto-orient.
TEST_F(TgaTest, ExchangeWithImageMagick)
{
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  BaseBitmap bmp;
  Paint(bmp, 37, 9, true);
  const std::string ours = TempPath("ours.tga"), raw = TempPath("raw.rgba");
  ASSERT_EQ(bmp.Save(Filename(ours.c_str()), FILTER_TGA, nullptr, SAVEBIT_ALPHA), 1);
  auto decode = [&raw](const std::string& file) {
    const std::string cmd = "convert '" + file + "' -auto-orient -depth 8 rgba:'" + raw + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0 ? ReadFile(raw) : Bytes();
  };
  auto split = [](const Bytes& rgba, Bytes* rgb, Bytes* alpha) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
      rgb->insert(rgb->end(), rgba.begin() + long(i), rgba.begin() + long(i) + 3);
      alpha->push_back(rgba[i + 3]);
    }
  };
  Bytes rgb, alpha;
  split(decode(ours), &rgb, &alpha);
  EXPECT_EQ(rgb, Pixels(bmp));
  EXPECT_EQ(alpha, Alpha(bmp));
  // Theirs, uncompressed and run-length, with and without alpha, in both row orders, read to their own
  // decode.
  const Bytes source = ReadFile(raw);
  const std::string in = TempPath("source.rgba");
  WriteFile(in, source);
  const char* variants[] = {"-compress none",
                            "-compress RLE",
                            "-alpha off -compress none",
                            "-alpha off -compress RLE",
                            "-orient TopLeft -compress none",
                            "-orient TopLeft -compress RLE"};
  for (const char* variant : variants) {
    const std::string theirs = TempPath("theirs.tga");
    const std::string cmd =
      "convert -size 37x9 -depth 8 rgba:'" + in + "' " + variant + " '" + theirs + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << variant;
    Bytes theirRgb, theirAlpha;
    split(decode(theirs), &theirRgb, &theirAlpha);
    BaseBitmap back;
    ASSERT_EQ(back.Load(Filename(theirs.c_str())), 1) << variant;
    EXPECT_EQ(Pixels(back), theirRgb) << variant;
    if (std::string(variant).find("alpha off") == std::string::npos) {
      EXPECT_EQ(Alpha(back), theirAlpha) << variant;
    }
  }
}
