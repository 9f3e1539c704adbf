// BMP: round trips, the writer's layout, hand-made files of every depth and encoding, damaged files, and
// files exchanged with ImageMagick where it is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/ge_filename.h"
#include "image_test_files.h"

namespace {

using namespace image_test;

// Appends v little-endian, low byte first, keeping only its low `bytes` bytes: Put(b, 0x0102, 2)
// appends 2, then 1.
void Put(Bytes& b, uint32 v, int bytes)
{
  for (int i = 0; i < bytes; ++i) b.push_back(uchar(v >> (8 * i)));
}

// A file with a 40-byte (or infoSize) header, the palette entries and the pixel data.
Bytes MakeBmp(int32 w, int32 h, int bits, uint32 compression, const Bytes& palette, const Bytes& data,
              uint32 colours = 0, uint32 infoSize = 40)
{
  // The file-size field stays zero, and the cases that load show the loader does not need it.
  Bytes b = {'B', 'M'};
  Put(b, 0, 4);
  Put(b, 0, 4);
  Put(b, 0, 4); // pixel data right after the palette
  // The fields below always fill a 40-byte info header; the resize that follows pads it with zeros
  // or cuts it to infoSize.
  Put(b, infoSize, 4);
  Put(b, uint32(w), 4);
  Put(b, uint32(h), 4);
  Put(b, 1, 2);
  Put(b, uint32(bits), 2);
  Put(b, compression, 4);
  Put(b, uint32(data.size()), 4);
  Put(b, 0, 4);
  Put(b, 0, 4);
  Put(b, colours, 4);
  Put(b, 0, 4);
  // With 124 the masks and colour-space fields are all zero; with 12 the header is cut to 26 bytes
  // that still hold 4-byte width and height fields, a case expected to fail with -2.
  b.resize(14 + infoSize, 0);
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

class BmpTest : public ::testing::Test
{
protected:
  // Every test needs the formats registered, so SetUp stops the test unless registration returns
  // 1.
  void SetUp() override { ASSERT_EQ(RegisterImageFormats(), 1); }
};

} // namespace

TEST_F(BmpTest, RoundTripAndLayout)
{
  BaseBitmap bmp;
  ASSERT_EQ(bmp.Init(5, 3, 24), 1);
  for (int32 y = 0; y < 3; ++y)
    for (int32 x = 0; x < 5; ++x) bmp.DrawPixel(x, y, x * 50, y * 80, 200 - x * y);
  const std::string path = TempPath("round.bmp");
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_BMP, nullptr, 0), 1);
  const Bytes f = ReadFile(path);
  // 54 header bytes, then each 15-byte row of 5 pixels rounded up to a multiple of 4.
  ASSERT_EQ(f.size(), 54u + 16u * 3u); // rows of 15 bytes and one of padding
  // Bytes 38 and 39 are the low half of the horizontal pixels-per-metre field: 72 dpi times 11808
  // / 300 gives 2833.
  EXPECT_EQ(f[38] | f[39] << 8, 72 * 11808 / 300);
  EXPECT_EQ(f[54], 200 - 0); // bottom row first, blue first: pixel (0, 2) is blue 200
  BaseBitmap back;
  ASSERT_EQ(back.Load(Filename(path.c_str())), 1);
  EXPECT_EQ(Pixels(back), Pixels(bmp));
}

TEST_F(BmpTest, HandMadeFiles)
{
  const Bytes grey2 = {0, 0, 0, 0, 255, 255, 255, 0};
  struct Case
  {
    const char* what;
    Bytes file;
    int32 result;
    Bytes pixels;
  };
  // Palette index 0 is black and 1 white; "1 bit" reads 0xA0 = 1010 0000 as pixels 1, 0, 1; the
  // bit fields read 0x00070809 through masks 0xFF0000, 0xFF00 and 0xFF as red 7, green 8, blue 9;
  // "RLE 4 literal" is an absolute run of 3 nibbles taken from 0x10 0x10.
  const Case cases[] = {
    // Top-down 24-bit: the first stored row is the top.
    {"top-down", MakeBmp(1, -2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}), 1, {3, 2, 1, 6, 5, 4}},
    {"bottom-up", MakeBmp(1, 2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}), 1, {6, 5, 4, 3, 2, 1}},
    {"8 bits, 2 colours", MakeBmp(2, 1, 8, 0, grey2, {1, 0, 0, 0}, 2), 1, {255, 255, 255, 0, 0, 0}},
    {"1 bit", MakeBmp(3, 1, 1, 0, grey2, {0xA0, 0, 0, 0}), 1, {255, 255, 255, 0, 0, 0, 255, 255, 255}},
    {"32 bits drop the fourth byte", MakeBmp(1, 1, 32, 0, {}, {9, 8, 7, 99}), 1, {7, 8, 9}},
    {"124-byte header", MakeBmp(1, 1, 24, 0, {}, {9, 8, 7, 0}, 0, 124), 1, {7, 8, 9}},
    {"bit fields 8-8-8",
     MakeBmp(1, 1, 32, 3, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0}, {9, 8, 7, 0}),
     1,
     {7, 8, 9}},
    // Run-length 8 bits: two pixels of 1, end of row; end of bitmap leaves the second row black.
    {"RLE 8",
     MakeBmp(2, 2, 8, 1, grey2, {2, 1, 0, 0, 0, 1}, 2),
     1,
     {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}},
    {"RLE 4 literal",
     MakeBmp(3, 1, 4, 2, grey2, {0, 3, 0x10, 0x10, 0, 0, 0, 1}, 2),
     1,
     {255, 255, 255, 0, 0, 0, 255, 255, 255}},
    {"OS/2 header", MakeBmp(1, 1, 24, 0, {}, {1, 2, 3, 0}, 0, 12), -2, {}},
    {"other masks", MakeBmp(1, 1, 16, 3, {0, 0xF8, 0, 0, 0xE0, 7, 0, 0, 0x1F, 0, 0, 0}, {0, 0}), -2, {}},
    {"truncated rows",
     [] {
       // Four 24-bit pixels make 12-byte rows with no padding, 48 bytes in all; dropping the last
       // byte leaves the top row short.
       Bytes b = MakeBmp(4, 4, 24, 0, {}, Bytes(48, 1));
       b.resize(b.size() - 1);
       return b;
     }(),
     -4,
     {}},
    {"huge size", MakeBmp(0x7FFFFFFF, 0x7FFFFFF, 24, 0, {}, {1, 2, 3, 0}), -4, {}},
    {"short palette", MakeBmp(1, 1, 8, 0, {0, 0}, {}), -4, {}},
    {"JPEG inside", MakeBmp(1, 1, 24, 4, {}, {1, 2, 3, 0}), -2, {}},
  };
  // Each case starts from a 2 by 2 bitmap, so a width of 0 after a failure shows the loader
  // emptied it.
  for (const Case& c : cases) {
    BaseBitmap bmp;
    ASSERT_EQ(bmp.Init(2, 2, 24), 1);
    EXPECT_EQ(LoadBytes(c.file, &bmp, "hand.bmp"), c.result) << c.what;
    if (c.result == 1)
      EXPECT_EQ(Pixels(bmp), c.pixels) << c.what;
    else
      EXPECT_EQ(bmp.GetWidth(), 0) << c.what;
  }
}

TEST_F(BmpTest, ExchangeWithImageMagick)
{
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  BaseBitmap bmp;
  ASSERT_EQ(bmp.Init(13, 7, 24), 1);
  for (int32 y = 0; y < 7; ++y)
    for (int32 x = 0; x < 13; ++x) bmp.DrawPixel(x, y, x * 19, y * 37, (x ^ y) * 11);
  const std::string ours = TempPath("ours.bmp"), raw = TempPath("ours.rgb");
  ASSERT_EQ(bmp.Save(Filename(ours.c_str()), FILTER_BMP, nullptr, 0), 1);
  // The raw rgb output has no header, so it compares byte for byte with the pixel bytes.
  ASSERT_EQ(std::system(("convert '" + ours + "' -depth 8 rgb:'" + raw + "' 2>/dev/null").c_str()), 0);
  EXPECT_EQ(ReadFile(raw), Pixels(bmp));
  // Theirs: the default header, and the 40-byte one.
  for (const char* prefix : {"", "bmp3:"}) {
    const std::string theirs = TempPath("theirs.bmp");
    ASSERT_EQ(std::system(("convert '" + ours + "' " + prefix + "'" + theirs + "' 2>/dev/null").c_str()), 0);
    BaseBitmap back;
    ASSERT_EQ(back.Load(Filename(theirs.c_str())), 1) << prefix;
    EXPECT_EQ(Pixels(back), Pixels(bmp)) << prefix;
  }
}
