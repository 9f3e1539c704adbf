// PICT: round trips with and without alpha, the writer's layout (row counts, frame, the TIFF fallback),
// hand-made pictures of every pixel map the reader takes, damaged files, and files exchanged with
// ImageMagick where it is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "image_test_files.h"

namespace {

using namespace image_test;

constexpr size_t kRowsAt = 634; // where our writer's first row count stands

void Words(Bytes& b, std::initializer_list<int32> values)
{
  for (int32 v : values) b.insert(b.end(), {uchar(v >> 8), uchar(v)});
}

uint32 Be16(const Bytes& b, size_t o) { return uint32(b[o]) << 8 | b[o + 1]; }

struct PixMapFields
{
  int32 op = 0x009A;
  int32 rowBytes = 0;
  int32 top = 0, left = 0, bottom = 1, right = 2;
  int32 packType = 4, pixelType = 16, pixelSize = 32, cmpCount = 3, cmpSize = 8;
  Bytes colourTable; // entries of value, red, green, blue words (PackBitsRect)
};

// A version 2 picture: the header, then one pixel-map opcode with the given fields and rows.
Bytes MakePict(const PixMapFields& pm, const Bytes& rows, const Bytes& before = {})
{
  Bytes b(512, 0);
  Words(b, {0, 0, 0, 10, 10, 0x0011, 0x02FF, 0x0C00, -2, 0});
  b.resize(552, 0);
  b.insert(b.end(), before.begin(), before.end());
  Words(b, {pm.op});
  if (pm.op == 0x009A) Words(b, {0, 255});
  Words(b, {pm.rowBytes | 0x8000, pm.top, pm.left, pm.bottom, pm.right, 0, pm.packType, 0, 0, 72, 0, 72, 0});
  Words(b, {pm.pixelType, pm.pixelSize, pm.cmpCount, pm.cmpSize, 0, 0, 0, 0, 0, 0});
  if (pm.op == 0x0098) {
    Words(b, {0, 0, 0, int32(pm.colourTable.size() / 8) - 1});
    b.insert(b.end(), pm.colourTable.begin(), pm.colourTable.end());
  }
  b.resize(b.size() + 18, 0);
  b.insert(b.end(), rows.begin(), rows.end());
  Words(b, {0x00FF});
  return b;
}

class PictTest : public ImageTest
{};

} // namespace

TEST_F(PictTest, RoundTripsAndLayout)
{
  struct Case
  {
    int32 w, h;
    bool alpha;
  } cases[] = {{2, 1, false}, {62, 3, true}, {63, 3, false}, {300, 4, true}};
  for (const Case& c : cases) {
    BaseBitmap bmp;
    Paint(bmp, c.w, c.h, c.alpha);
    const std::string path = TempPath("round.pct");
    ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_PICT, nullptr, SAVEBIT_ALPHA), 1);
    const Bytes f = ReadFile(path);
    EXPECT_EQ(Be16(f, 512), (f.size() - 512) & 0xFFFF);
    EXPECT_EQ(Be16(f, f.size() - 2), 0x00FF);
    EXPECT_EQ(f.size() % 2, 0u);
    EXPECT_EQ(Be16(f, 552 + 12 + 6) & 0x7FFF, uint32(c.w * 4)); // rowBytes
    EXPECT_EQ(Be16(f, 552 + 12 + 36), c.alpha ? 4u : 3u);       // cmpCount
    // Row counts are one byte up to 62 pixels (248 row bytes), two from 63.
    const bool wideCounts = c.w >= 63;
    size_t at = kRowsAt;
    for (int32 y = 0; y < c.h; ++y) at += (wideCounts ? 2 + Be16(f, at) : 1 + f[at]);
    EXPECT_EQ(at + (at & 1) + 2, f.size()) << c.w;
    BaseBitmap back;
    ASSERT_EQ(back.Load(Filename(path.c_str())), 1);
    EXPECT_EQ(Pixels(back), Pixels(bmp));
    EXPECT_EQ(Alpha(back), Alpha(bmp));
  }
}

TEST_F(PictTest, SaverLimitsAndResolution)
{
  BaseBitmap bmp;
  Paint(bmp, 1, 5, false);
  const std::string path = TempPath("limits.pct");
  EXPECT_EQ(bmp.Save(Filename(path.c_str()), FILTER_PICT, nullptr, 0), -2);
  // Wider than 4095: written as TIFF under the name given, and loads back as one.
  Paint(bmp, 4096, 10, false);
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_PICT, nullptr, 0), 1);
  const Bytes f = ReadFile(path);
  EXPECT_EQ(f[0], 'I');
  EXPECT_EQ(f[2], 42);
  BaseBitmap back;
  ASSERT_EQ(back.Load(Filename(path.c_str())), 1);
  EXPECT_EQ(Pixels(back), Pixels(bmp));
  // The frame in points: the size at 72 dpi, and dpi 0 or below is 72.
  Paint(bmp, 40, 20, false);
  for (int32 dpi : {0, -5, 72, 144}) {
    BaseContainer settings;
    settings.SetInt(BITMAPSETTING_DPI, dpi);
    ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_PICT, &settings, 0), 1);
    const Bytes p = ReadFile(path);
    const uint32 scale = dpi == 144 ? 2 : 1;
    EXPECT_EQ(Be16(p, 518), 20 / scale) << dpi;
    EXPECT_EQ(Be16(p, 520), 40 / scale) << dpi;
    EXPECT_EQ(Be16(p, 532), dpi == 144 ? 144u : 72u) << dpi;
  }
}

TEST_F(PictTest, HandMadePictures)
{
  BaseBitmap bmp;
  // 32 bits of four packed components: the first plane is alpha. The bounds start at row 20 and column
  // 5 and fill the bitmap from its corner; the opcodes before the image are skipped.
  PixMapFields argb;
  argb.top = 20, argb.bottom = 21, argb.left = 5, argb.right = 7;
  argb.rowBytes = 8, argb.cmpCount = 4;
  Bytes before;
  Words(before, {0x0000, 0x001E, 0x0001, 10, 0, 0, 1, 2, 0x00A1, 7, 2, 0});
  ASSERT_EQ(LoadBytes(MakePict(argb, {9, 7, 50, 60, 1, 2, 3, 4, 5, 6}, before), &bmp, "h.pct"), 1);
  EXPECT_EQ(bmp.GetWidth(), 2);
  EXPECT_EQ(bmp.GetHeight(), 1);
  EXPECT_EQ(Pixels(bmp), (Bytes{1, 3, 5, 2, 4, 6}));
  EXPECT_EQ(Alpha(bmp), (Bytes{50, 60}));

  // Packing mode 1: raw chunky pixels (pad first); mode 2: raw red, green, blue.
  PixMapFields raw;
  raw.rowBytes = 8, raw.packType = 1;
  ASSERT_EQ(LoadBytes(MakePict(raw, {0, 1, 2, 3, 0, 4, 5, 6}), &bmp, "h.pct"), 1);
  EXPECT_EQ(Pixels(bmp), (Bytes{1, 2, 3, 4, 5, 6}));
  raw.rowBytes = 6, raw.packType = 2;
  ASSERT_EQ(LoadBytes(MakePict(raw, {1, 2, 3, 4, 5, 6}), &bmp, "h.pct"), 1);
  EXPECT_EQ(Pixels(bmp), (Bytes{1, 2, 3, 4, 5, 6}));

  // 16 bits, PackBits on words: 0xFF repeats the next word twice.
  PixMapFields w16;
  w16.rowBytes = 8, w16.pixelSize = 16, w16.cmpSize = 5, w16.packType = 3, w16.right = 4;
  ASSERT_EQ(LoadBytes(MakePict(w16, {8, 0xFF, 0x7C, 0x00, 0x01, 0x00, 0x1F, 0x03, 0xE0}), &bmp, "h.pct"), 1);
  EXPECT_EQ(bmp.GetDepth(), 16);
  EXPECT_EQ(Pixels(bmp), (Bytes{248, 0, 0, 248, 0, 0, 0, 0, 248, 0, 248, 0}));

  // 8-bit PackBitsRect with its colour table; the control byte 0x80 repeats 129 times.
  PixMapFields indexed;
  indexed.op = 0x0098, indexed.packType = 0, indexed.pixelType = 0, indexed.pixelSize = 8;
  indexed.cmpCount = 1, indexed.cmpSize = 8, indexed.rowBytes = 130, indexed.right = 130;
  Words(indexed.colourTable, {7, 0x1100, 0x2200, 0x3300, 9, 0xFFFF, 0, 0x8000});
  ASSERT_EQ(LoadBytes(MakePict(indexed, {4, 0x80, 7, 0x00, 9}), &bmp, "h.pct"), 1);
  EXPECT_EQ(bmp.GetDepth(), 8);
  Bytes expected;
  for (int i = 0; i < 129; ++i) expected.insert(expected.end(), {0x11, 0x22, 0x33});
  expected.insert(expected.end(), {0xFF, 0, 0x80});
  EXPECT_EQ(Pixels(bmp), expected);

  // Row counts: one byte while rowBytes is at most 250, two above.
  for (int32 rowBytes : {250, 251}) {
    indexed.rowBytes = indexed.right = rowBytes;
    Bytes rows = rowBytes > 250 ? Bytes{0, 4} : Bytes{4};
    rows.insert(rows.end(), {0x80, 7, uchar(257 - (rowBytes - 129)), 9});
    ASSERT_EQ(LoadBytes(MakePict(indexed, rows), &bmp, "h.pct"), 1) << rowBytes;
    Bytes last(3);
    bmp.GetPixelRun(rowBytes - 1, 0, 1, last.data(), 3);
    EXPECT_EQ(last, (Bytes{0xFF, 0, 0x80})) << rowBytes;
  }
}

TEST_F(PictTest, DamagedAndForeignFiles)
{
  PixMapFields good;
  good.rowBytes = 8;
  PixMapFields empty = good;
  empty.bottom = 0;
  PixMapFields shortRaw = good;
  shortRaw.packType = 1, shortRaw.rowBytes = 4;
  PixMapFields twoBits = good;
  twoBits.op = 0x0098, twoBits.packType = 0, twoBits.pixelSize = 2;
  Bytes unknownOp;
  Words(unknownOp, {0x0020});
  Bytes version1 = MakePict(good, {});
  const Bytes pixMapCut(version1.begin(), version1.begin() + 560);
  version1[524] = 0x01;
  Bytes cut = MakePict(good, {6, 2, 1, 2, 3, 4, 5, 6});
  cut.resize(cut.size() - 6);
  Bytes bitmapOnly = MakePict(PixMapFields{}, {});
  bitmapOnly[553] = 0x98;
  bitmapOnly[554] &= 0x7F; // a PackBitsRect of a 1-bit bitmap
  struct Bad
  {
    const char* what;
    Bytes file;
    int32 result;
  } bad[] = {
    {"empty file", {}, -2},
    {"512 zero bytes and no version 2", version1, -2},
    {"only the header", Bytes(512, 0), -2},
    {"unknown opcode", MakePict(good, {}, unknownOp), -2},
    {"two-bit pixels", MakePict(twoBits, {}), -2},
    {"1-bit bitmap", bitmapOnly, -2},
    {"empty bounds", MakePict(empty, {}), -5},
    {"packed row ends early", MakePict(good, {2, 0xFE, 1}), -5},
    {"raw row shorter than its pixels", MakePict(shortRaw, {1, 2, 3, 4}), -5},
    {"rows cut short", cut, -4},
    {"opcodes cut short", pixMapCut, -4},
  };
  for (const Bad& b : bad) {
    BaseBitmap bmp;
    ASSERT_EQ(bmp.Init(2, 2, 24), 1);
    EXPECT_EQ(LoadBytes(b.file, &bmp, "bad.pct"), b.result) << b.what;
    EXPECT_EQ(bmp.GetWidth(), 0) << b.what;
  }
}

TEST_F(PictTest, ExchangeWithImageMagick)
{
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  BaseBitmap bmp;
  Paint(bmp, 70, 9, true);
  const std::string ours = TempPath("ours.pct"), raw = TempPath("raw.rgb"), theirs = TempPath("theirs.pct");
  ASSERT_EQ(bmp.Save(Filename(ours.c_str()), FILTER_PICT, nullptr, 0), 1);
  ASSERT_EQ(std::system(("convert 'pict:" + ours + "' -depth 8 rgb:'" + raw + "' 2>/dev/null").c_str()), 0);
  EXPECT_EQ(ReadFile(raw), Pixels(bmp));
  const std::string source = TempPath("source.rgb");
  WriteFile(source, Pixels(bmp));
  // Theirs, of true colour, a palette and a few colours, read to their own decode. A colour table holds
  // 16-bit components, which we take by their high byte and they round: one step apart at most.
  for (const char* variant : {"", "-colors 200 -type palette", "-colors 12 -type palette"}) {
    const std::string cmd = "convert -size 70x9 -depth 8 rgb:'" + source + "' " + variant +
                            " 'pict:" + theirs + "' 2>/dev/null && convert 'pict:" + theirs +
                            "' -depth 8 rgb:'" + raw + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << variant;
    BaseBitmap back;
    ASSERT_EQ(back.Load(Filename(theirs.c_str())), 1) << variant;
    const Bytes ourDecode = Pixels(back), theirDecode = ReadFile(raw);
    ASSERT_EQ(ourDecode.size(), theirDecode.size()) << variant;
    const int32 tolerance = *variant ? 1 : 0;
    for (size_t i = 0; i < ourDecode.size(); ++i)
      ASSERT_LE(std::abs(int32(ourDecode[i]) - int32(theirDecode[i])), tolerance) << variant << " byte " << i;
  }
}
