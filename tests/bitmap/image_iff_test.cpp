// IFF ILBM: round trips, the writer's layout, hand-made pictures of colour-mapped, extra-half-brite,
// hold-and-modify and packed planes, damaged files, and files exchanged with netpbm where it is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/ge_filename.h"
#include "image_test_files.h"

namespace {

using namespace image_test;

// Appends v big-endian, most significant byte first: 0x01020304 gives 1, 2, 3, 4.
void Be32(Bytes& b, uint32 v)
{
  for (int s = 24; s >= 0; s -= 8) b.push_back(uchar(v >> s));
}

// The length counts only the data; an odd length gets a pad byte so the next chunk starts on an
// even offset, so a 3-byte CAMG takes 12 bytes.
Bytes Chunk(const char* id, const Bytes& data)
{
  Bytes b(id, id + 4);
  Be32(b, uint32(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() & 1) b.push_back(0);
  return b;
}

// The 20-byte ILBM header: big-endian width and height, zero origin, plane count, masking,
// compression, a pad, zero transparent colour, aspect 44:44 and zero page size.
Bytes Bmhd(uint16 w, uint16 h, uchar planes, uchar masking = 0, uchar compression = 0)
{
  return {uchar(w >> 8),
          uchar(w),
          uchar(h >> 8),
          uchar(h),
          0,
          0,
          0,
          0,
          planes,
          masking,
          compression,
          0,
          0,
          0,
          44,
          44,
          0,
          0,
          0,
          0};
}

// The FORM length counts the ILBM type and all chunks but not its own 8 bytes.
Bytes Form(const std::vector<Bytes>& chunks)
{
  Bytes inner = {'I', 'L', 'B', 'M'};
  for (const Bytes& c : chunks) inner.insert(inner.end(), c.begin(), c.end());
  Bytes b = {'F', 'O', 'R', 'M'};
  Be32(b, uint32(inner.size()));
  b.insert(b.end(), inner.begin(), inner.end());
  return b;
}

// Plane rows of 2 bytes (widths up to 16) for the given pixel values, planes 0 .. planes - 1.
Bytes PlaneRows(const std::vector<uint32>& values, int planes)
{
  // Bit p of each value goes to plane p, pixel 0 in the top bit: {1, 0, 1} on one plane gives
  // 0xA000, stored as A0 00; one call makes one image row.
  Bytes b;
  for (int p = 0; p < planes; ++p) {
    uint32 bits = 0;
    for (size_t x = 0; x < values.size(); ++x)
      if (values[x] >> p & 1) bits |= 0x8000u >> x;
    b.push_back(uchar(bits >> 8));
    b.push_back(uchar(bits));
  }
  return b;
}

// The tests below use 0x80 for extra half-brite and 0x800 for hold-and-modify.
Bytes Camg(uint32 v)
{
  Bytes b;
  Be32(b, v);
  return Chunk("CAMG", b);
}

class IffTest : public ImageTest
{};

} // namespace

TEST_F(IffTest, RoundTripsAndLayout)
{
  for (int32 w : {1, 10, 16, 17, 33}) {
    BaseBitmap bmp;
    Paint(bmp, w, 3, false);
    const std::string path = TempPath("round.iff");
    ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_IFF, nullptr, SAVEBIT_ALPHA), 1);
    const Bytes f = ReadFile(path);
    // Bytes per plane row in whole 16-bit words: 17 pixels give 4.
    const size_t r = size_t((w + 15) / 16 * 2);
    ASSERT_EQ(f.size(), 48 + 3 * 24 * r);
    // 12 bytes of FORM header plus the 28-byte BMHD chunk put BODY at 40, so no chunk comes
    // between them.
    EXPECT_EQ(std::string(f.begin() + 40, f.begin() + 44), "BODY");
    // A 10-pixel row: plane rows of 2 bytes, 48 bytes per row.
    EXPECT_EQ(size_t(f[44]) << 24 | size_t(f[45]) << 16 | size_t(f[46]) << 8 | f[47], 3 * 24 * r);
    // Offset 28 is the plane count: 20 bytes of headers, then 8 into the BMHD data.
    EXPECT_EQ(f[28], 24);
    BaseBitmap back;
    ASSERT_EQ(back.Load(Filename(path.c_str())), 1);
    EXPECT_EQ(back.GetDepth(), 24);
    EXPECT_EQ(Pixels(back), Pixels(bmp)) << w;
  }
}

TEST_F(IffTest, HandMadePictures)
{
  BaseBitmap bmp;
  // One plane: a 4-bit bitmap with the map's colours.
  const Bytes map2 = {10, 20, 30, 200, 100, 50};
  ASSERT_EQ(LoadBytes(Form({Chunk("BMHD", Bmhd(3, 1, 1)), Chunk("CMAP", map2),
                            Chunk("BODY", PlaneRows({1, 0, 1}, 1))}),
                      &bmp, "h.iff"),
            1);
  EXPECT_EQ(bmp.GetDepth(), 4);
  EXPECT_EQ(Pixels(bmp), (Bytes{200, 100, 50, 10, 20, 30, 200, 100, 50}));

  // Extra half-brite: colour 32 + i is colour i at half brightness in steps of 17 (255 gives 119).
  Bytes map32(96, 0);
  map32[3] = 255, map32[4] = 68, map32[5] = 33;
  // Value 33 is colour 1 at half brightness: 255 / 17 = 15, halved to 7, times 17 is 119; 68 gives
  // 34 and 33 gives 0.
  ASSERT_EQ(LoadBytes(Form({Chunk("BMHD", Bmhd(2, 1, 6)), Chunk("CMAP", map32), Camg(0x80),
                            Chunk("BODY", PlaneRows({33, 1}, 6))}),
                      &bmp, "h.iff"),
            1);
  EXPECT_EQ(bmp.GetDepth(), 8);
  EXPECT_EQ(Pixels(bmp), (Bytes{119, 34, 0, 255, 68, 33}));

  // Hold-and-modify, 6 planes: each row starts from black; 16.. blue, 32.. red, 48.. green.
  Bytes ham = PlaneRows({32 + 15, 16 + 8, 48 + 1}, 6);
  const Bytes row2 = PlaneRows({16 + 2, 0, 0}, 6);
  ham.insert(ham.end(), row2.begin(), row2.end());
  ASSERT_EQ(
    LoadBytes(Form({Chunk("BMHD", Bmhd(3, 2, 6)), Chunk("CMAP", map2), Camg(0x800), Chunk("BODY", ham)}),
              &bmp, "h.iff"),
    1);
  EXPECT_EQ(bmp.GetDepth(), 24);
  // Row one: 47 sets red to 15 * 16 = 240 from black, 24 sets blue to 128, 49 sets green to 16;
  // row two starts black again, so 18 gives blue 32, then 0 is map colour 0.
  EXPECT_EQ(Pixels(bmp), (Bytes{240, 0, 0, 240, 0, 128, 240, 16, 128, 0, 0, 32, 10, 20, 30, 10, 20, 30}));
  // 8 planes: 64.. blue, 128.. red, 192.. green, steps of 4.
  ASSERT_EQ(LoadBytes(Form({Chunk("BMHD", Bmhd(3, 1, 8)), Chunk("CMAP", map2), Camg(0x800),
                            Chunk("BODY", PlaneRows({1, 128 + 63, 192 + 2}, 8))}),
                      &bmp, "h.iff"),
            1);
  // Value 1 is map colour 1; 191 then sets red to 63 * 4 = 252 and 194 green to 2 * 4 = 8, keeping
  // the other channels.
  EXPECT_EQ(Pixels(bmp), (Bytes{200, 100, 50, 252, 100, 50, 252, 8, 50}));

  // ByteRun1 (0x80 repeats 129 times, cut at the row), with a mask plane decoded and dropped.
  const Bytes packed = {0xFF, 0xA0, 0x80, 0xFF, 0x01, 0x0F, 0xF0, 0x00, 0x80, 0xFF, 0x00};
  ASSERT_EQ(LoadBytes(Form({Chunk("BMHD", Bmhd(12, 2, 1, 1, 1)), Chunk("CMAP", map2), Chunk("BODY", packed)}),
                      &bmp, "h.iff"),
            1);
  const Bytes a = {200, 100, 50}, z = {10, 20, 30};
  Bytes expected;
  auto add = [&](bool set) {
    expected.insert(expected.end(), set ? a.begin() : z.begin(), set ? a.end() : z.end());
  };
  for (int x = 0; x < 12; ++x) add(x % 8 == 0 || x % 8 == 2); // 0xA0 twice
  for (int x = 0; x < 12; ++x) add(x >= 4);                   // 0x0F, 0xF0
  EXPECT_EQ(Pixels(bmp), expected);

  // 24 planes: red, green, blue of 8 planes each.
  std::vector<uint32> values = {0x30201u, 0xFF00FFu};
  // Planes 0 to 7 hold red, 8 to 15 green and 16 to 23 blue, so 0x30201 is red 1, green 2, blue 3.
  ASSERT_EQ(
    LoadBytes(Form({Chunk("BMHD", Bmhd(2, 1, 24)), Chunk("BODY", PlaneRows(values, 24))}), &bmp, "h.iff"), 1);
  EXPECT_EQ(Pixels(bmp), (Bytes{1, 2, 3, 255, 0, 255}));
}

TEST_F(IffTest, DamagedFiles)
{
  const Bytes body = Chunk("BODY", PlaneRows({1, 0}, 1));
  Bytes longBody = body;
  // Byte 7 is the low byte of the BODY length, now 200 with only 2 data bytes after it.
  longBody[7] = 200; // the chunk says more than the file holds
  Bytes cut = Form({Chunk("BMHD", Bmhd(2, 1, 1))});
  // Expected results: -5 for the chunk-level cases, an empty unknown chunk included; -4 for
  // missing, overrunning, short or huge raw data; -2 for the packed cases, 9 planes and a form
  // type other than ILBM.
  struct Bad
  {
    const char* what;
    Bytes file;
    int32 result;
  } bad[] = {
    {"BMHD under 20 bytes", Form({Chunk("BMHD", Bytes(19)), body}), -5},
    {"image data before BMHD", Form({body}), -5},
    {"CAMG of 3 bytes", Form({Chunk("BMHD", Bmhd(2, 1, 1)), Chunk("CAMG", {0, 0, 0}), body}), -5},
    {"empty unknown chunk", Form({Chunk("BMHD", Bmhd(2, 1, 1)), Chunk("ANNO", {}), body}), -5},
    {"no image data", cut, -4},
    {"image data past the end", Form({Chunk("BMHD", Bmhd(2, 1, 1)), longBody}), -4},
    {"raw rows short", Form({Chunk("BMHD", Bmhd(2, 3, 1)), body}), -4},
    {"huge raw rows", Form({Chunk("BMHD", Bmhd(0xFFFF, 0xFFFF, 24)), body}), -4},
    {"packed rows short", Form({Chunk("BMHD", Bmhd(2, 2, 1, 0, 1)), Chunk("BODY", {0x01, 0x80})}), -2},
    {"huge packed rows", Form({Chunk("BMHD", Bmhd(0xFFFF, 0xFFFF, 24, 0, 1)), body}), -2},
    {"9 planes", Form({Chunk("BMHD", Bmhd(2, 1, 9)), body}), -2},
    {"another form type",
     [&] {
       Bytes f = Form({Chunk("BMHD", Bmhd(2, 1, 1)), body});
       // Bytes 8 to 11 are the form type, after FORM and its length.
       f[8] = 'P', f[9] = 'B', f[10] = 'M', f[11] = ' ';
       return f;
     }(),
     -2},
  };
  // Each file loads over a 2 by 2 bitmap, and every failure must leave it with width 0.
  for (const Bad& b : bad) {
    BaseBitmap bmp;
    ASSERT_EQ(bmp.Init(2, 2, 24), 1);
    EXPECT_EQ(LoadBytes(b.file, &bmp, "bad.iff"), b.result) << b.what;
    EXPECT_EQ(bmp.GetWidth(), 0) << b.what;
  }
}

TEST_F(IffTest, ExchangeWithNetpbm)
{
  if (!HaveTool("ilbmtoppm") || !HaveTool("ppmtoilbm")) GTEST_SKIP() << "netpbm is not installed";
  BaseBitmap bmp;
  Paint(bmp, 37, 9, false);
  const std::string ours = TempPath("ours.iff"), ppm = TempPath("ours.ppm");
  ASSERT_EQ(bmp.Save(Filename(ours.c_str()), FILTER_IFF, nullptr, 0), 1);
  ASSERT_EQ(std::system(("ilbmtoppm '" + ours + "' > '" + ppm + "' 2>/dev/null").c_str()), 0);
  const Bytes theirDecode = ReadFile(ppm);
  const Bytes rgb = Pixels(bmp);
  ASSERT_GE(theirDecode.size(), rgb.size());
  // Comparing only the last rgb.size() bytes skips the PPM header whatever its length.
  EXPECT_EQ(Bytes(theirDecode.end() - long(rgb.size()), theirDecode.end()), rgb);

  // Theirs: true colour, packed or not, and a colour-mapped picture of few colours.
  struct Variant
  {
    const char* options;
    int32 colours;
  } variants[] = {
    {"-24force", 0}, {"-24force -compress", 0}, {"-24force -nocompress", 0}, {"", 6}, {"-nocompress", 6}};
  for (const Variant& v : variants) {
    BaseBitmap src;
    Paint(src, 21, 5, false);
    if (v.colours)
      for (int32 y = 0; y < 5; ++y)
        for (int32 x = 0; x < 21; ++x) src.DrawPixel(x, y, (x % v.colours) * 40, 0, y * 50);
    const Bytes pixels = Pixels(src);
    // P6 header for 21 by 5 pixels of maximum 255, followed by the raw RGB bytes.
    Bytes p6 = {'P', '6', '\n', '2', '1', ' ', '5', '\n', '2', '5', '5', '\n'};
    p6.insert(p6.end(), pixels.begin(), pixels.end());
    const std::string in = TempPath("theirs.ppm"), theirs = TempPath("theirs.iff");
    WriteFile(in, p6);
    ASSERT_EQ(
      std::system(
        ("ppmtoilbm " + std::string(v.options) + " '" + in + "' > '" + theirs + "' 2>/dev/null").c_str()),
      0)
      << v.options;
    BaseBitmap back;
    ASSERT_EQ(back.Load(Filename(theirs.c_str())), 1) << v.options;
    EXPECT_EQ(Pixels(back), pixels) << v.options;
  }
}
