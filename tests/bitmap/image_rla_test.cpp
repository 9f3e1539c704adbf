// RLA and RPF: round trips of 8 and 16 bits with mattes, the packer's packets, hand-made files read by
// their suffix, the header check, matte limits and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "bitmap/image_rla.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "image_test_files.h"

namespace {

using namespace image_test;

void Be(Bytes& b, uint32 v, int bytes)
{
  for (int i = bytes - 1; i >= 0; --i) b.push_back(uchar(v >> (8 * i)));
}

uint32 Be16(const Bytes& b, size_t o) { return uint32(b[o]) << 8 | b[o + 1]; }
uint32 Be32(const Bytes& b, size_t o) { return Be16(b, o) << 16 | Be16(b, o + 2); }

// A file of w x h pixels whose every scanline is the same records (count and packets each).
Bytes MakeRla(int32 w, int32 h, int32 mattes, int32 bits, const std::vector<Bytes>& records,
              const char* program = "")
{
  Bytes b(740, 0);
  auto put16 = [&](size_t at, uint32 v) { b[at] = uchar(v >> 8), b[at + 1] = uchar(v); };
  put16(10, uint32(w - 1));
  put16(14, uint32(h - 1));
  put16(22, uint32(mattes));
  put16(658, uint32(bits));
  put16(662, uint32(bits));
  std::memcpy(&b[400], program, std::strlen(program));
  Bytes line;
  for (const Bytes& r : records) {
    Be(line, uint32(r.size()), 2);
    line.insert(line.end(), r.begin(), r.end());
  }
  const size_t first = 740 + 4 * size_t(h) + (std::strchr(program, 'P') ? 244 : 0);
  for (int32 i = 0; i < h; ++i) Be(b, uint32(first + i * line.size()), 4);
  b.resize(first, 0);
  for (int32 i = 0; i < h; ++i) b.insert(b.end(), line.begin(), line.end());
  return b;
}

Bytes Encode(const Bytes& plane)
{
  Bytes out(plane.size() * 2 + 8);
  const int64 n = RlaEncodePlane(out.data(), int64(out.size()), plane.data(), 1, int64(plane.size()));
  out.resize(size_t(n < 0 ? 0 : n));
  return out;
}

class RlaTest : public ImageTest
{};

} // namespace

TEST_F(RlaTest, RoundTrips)
{
  struct Case
  {
    int32 w, h, mattes, flags;
  } cases[] = {
    {1, 1, 0, 0},
    {130, 3, 1, SAVEBIT_ALPHA},
    {300, 2, 2, SAVEBIT_ALPHA | SAVEBIT_16BIT},
    {5, 4, 1, 0},
  };
  for (const Case& c : cases) {
    for (int32 format : {FILTER_RLA, FILTER_RPF}) {
      BaseBitmap bmp;
      Paint(bmp, c.w, c.h, c.mattes > 0);
      if (c.mattes > 1) {
        const int32 second = bmp.AddChannel(0);
        for (int32 y = 0; y < c.h; ++y)
          for (int32 x = 0; x < c.w; ++x) bmp.SetChannelPixel(second, x, y, x < 200 ? 9 : x & 255);
      }
      const std::string path = TempPath(format == FILTER_RLA ? "round.rla" : "round.rpf");
      ASSERT_EQ(bmp.Save(Filename(path.c_str()), format, nullptr, c.flags), 1);
      const Bytes f = ReadFile(path);
      const int32 written = (c.flags & SAVEBIT_ALPHA) ? c.mattes : 0;
      EXPECT_EQ(Be16(f, 22), uint32(written));
      EXPECT_EQ(Be16(f, 658), (c.flags & SAVEBIT_16BIT) ? 16u : 8u);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[400])), "Halvane : ( )");
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[28])), "       1.000000");
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[44])), " 0.6700  0.3300");
      EXPECT_EQ(Be32(f, 140), 12340u);
      BaseBitmap back;
      ASSERT_EQ(back.Load(Filename(path.c_str())), 1);
      EXPECT_EQ(Pixels(back), Pixels(bmp));
      EXPECT_EQ(back.GetChannelCount(), written);
      for (int32 m = 0; m < written; ++m) {
        Bytes a(size_t(c.w)), b(size_t(c.w));
        for (int32 y = 0; y < c.h; ++y) {
          bmp.GetChannelLine(y, a.data(), bmp.GetChannelNumber(m));
          back.GetChannelLine(y, b.data(), back.GetChannelNumber(m));
          EXPECT_EQ(a, b);
        }
      }
    }
  }
}

TEST_F(RlaTest, SixteenBitsKeepTheHighBytes)
{
  // Written from an ordinary bitmap the low bytes are 0: the record of a 2-pixel red plane (1, 2) holds
  // the literal high bytes, then the literal low bytes.
  BaseBitmap bmp;
  ASSERT_EQ(bmp.Init(2, 1, 24), 1);
  bmp.DrawPixel(0, 0, 1, 5, 5);
  bmp.DrawPixel(1, 0, 2, 5, 5);
  const std::string path = TempPath("wide.rla");
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_RLA, nullptr, SAVEBIT_16BIT), 1);
  const Bytes f = ReadFile(path);
  const size_t red = Be32(f, 740);
  EXPECT_EQ(Bytes(f.begin() + long(red), f.begin() + long(red) + 8), (Bytes{0, 6, 0xFE, 1, 2, 0xFE, 0, 0}));
  // A 16-bit file loads with the high byte of each value.
  BaseBitmap back;
  const Bytes plane = {0x01, 0x41, 0xFE, 0x77, 0x88}; // high 0x41 0x41, low 0x77 0x88
  ASSERT_EQ(LoadBytes(MakeRla(2, 1, 0, 16, {plane, plane, plane}), &back, "w.rla"), 1);
  EXPECT_EQ(Pixels(back), (Bytes{0x41, 0x41, 0x41, 0x41, 0x41, 0x41}));
}

TEST(RlaPackerTest, Packets)
{
  Bytes literal128(130);
  for (size_t i = 0; i < literal128.size(); ++i) literal128[i] = uchar(i);
  Bytes wantLiteral = {0x80};
  wantLiteral.insert(wantLiteral.end(), literal128.begin(), literal128.begin() + 128);
  wantLiteral.insert(wantLiteral.end(), {0xFE, 128, 129});
  struct Case
  {
    Bytes plane, packets;
  } cases[] = {
    {{1, 1, 1, 1, 2}, {3, 1, 0xFF, 2}}, {{1, 2, 2, 3}, {0xFC, 1, 2, 2, 3}}, {{5, 1, 1, 1}, {0xFF, 5, 2, 1}},
    {Bytes(130, 7), {127, 7, 1, 7}},    {literal128, wantLiteral},          {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.plane), c.packets);
  uchar tiny[2];
  const Bytes plane = {1, 2, 3};
  EXPECT_EQ(RlaEncodePlane(tiny, 2, plane.data(), 1, 3), -1);
  EXPECT_EQ(RlaProgramText(0, false, false, false), "Halvane : ( )");
  EXPECT_EQ(RlaProgramText(0x7D, true, true, true), "Halvane : ( Z O U N R C L P D )");
}

TEST_F(RlaTest, HandMadeFilesAndSuffixes)
{
  BaseBitmap bmp;
  // (2, 0x41) is three bytes 0x41; (-3, 1, 2, 3) the bytes 1, 2, 3; scanline 0 is the bottom row.
  const Bytes runs = {2, 0x41}, literal = {0xFD, 1, 2, 3};
  Bytes file = MakeRla(3, 2, 1, 8, {runs, literal, runs, literal}, "Halvane : ( Z P )");
  ASSERT_EQ(LoadBytes(file, &bmp, "hand.rla"), 1);
  EXPECT_EQ(Pixels(bmp), (Bytes{0x41, 1, 0x41, 0x41, 2, 0x41, 0x41, 3, 0x41, 0x41, 1, 0x41, 0x41, 2, 0x41,
                                0x41, 3, 0x41}));
  EXPECT_EQ(Alpha(bmp), (Bytes{1, 2, 3, 1, 2, 3}));
  // The suffix decides: RPF content under .rla loads through the RLA loader, other names find no taker.
  EXPECT_EQ(LoadBytes(file, &bmp, "hand.RPF"), 1);
  EXPECT_EQ(LoadBytes(file, &bmp, "hand.img"), -2);
  EXPECT_EQ(bmp.GetWidth(), 0);

  // Ten mattes at most are taken; a bitmap holds four, so the fifth is refused.
  const Bytes plain = {2, 9};
  for (int32 mattes : {4, 5, 12}) {
    std::vector<Bytes> records(size_t(3 + mattes), plain);
    EXPECT_EQ(LoadBytes(MakeRla(3, 1, mattes, 8, records), &bmp, "m.rla"), mattes <= 4 ? 1 : -3) << mattes;
  }
  // The header check: at most 16000 pixels each way.
  Bytes head(256, 0);
  head[10] = uchar(15999 >> 8), head[11] = uchar(15999 & 255);
  EXPECT_TRUE(RlaCheckHeader(head.data(), 256));
  head[11] = uchar(16000 & 255);
  EXPECT_FALSE(RlaCheckHeader(head.data(), 256));
  EXPECT_FALSE(RlaCheckHeader(head.data(), 12));
}

TEST_F(RlaTest, DamagedFiles)
{
  const Bytes runs = {2, 0x41};
  const Bytes good = MakeRla(3, 2, 0, 8, {runs, runs, runs});
  Bytes offsetOut = good;
  offsetOut[744] = 0x7F;
  Bytes shortFile = good;
  shortFile.resize(shortFile.size() - 3);
  Bytes countTooLarge = MakeRla(3, 1, 0, 8, {runs, Bytes(90, 0), runs}); // at least the 30 x width block
  struct Bad
  {
    const char* what;
    Bytes file;
    int32 result;
  } bad[] = {
    {"header cut short", Bytes(good.begin(), good.begin() + 700), -5},
    {"offset table cut short", Bytes(good.begin(), good.begin() + 742), -5},
    {"offset outside the file", offsetOut, -5},
    {"scanline cut short", shortFile, -5},
    {"packets end early", MakeRla(3, 1, 0, 8, {runs, {0x01, 7}, runs}), -5},
    {"record as large as the block", countTooLarge, -5},
    {"40 colour bits", MakeRla(3, 1, 0, 40, {runs, runs, runs}), -5},
    {"negative mattes", MakeRla(3, 1, -1, 8, {runs, runs, runs}), -5},
  };
  for (const Bad& b : bad) {
    BaseBitmap bmp;
    ASSERT_EQ(bmp.Init(2, 2, 24), 1);
    EXPECT_EQ(LoadBytes(b.file, &bmp, "bad.rla"), b.result) << b.what;
    EXPECT_EQ(bmp.GetWidth(), 0) << b.what;
  }
}

TEST_F(RlaTest, SaverRecords)
{
  for (int32 id : {FILTER_RLA, FILTER_RPF}) {
    RegistryEntry* entry = RegistryFind(id, REGISTRYTYPE_BITMAP_SAVER);
    ASSERT_NE(entry, nullptr);
    auto* saver = static_cast<BitmapSaver*>(entry->GetData());
    EXPECT_EQ(saver->optionFlag, 1);
    EXPECT_EQ(saver->forceSuffix, 0);
    EXPECT_EQ(saver->EditSettings(0, nullptr), 0);
    BaseContainer caps;
    ASSERT_EQ(saver->GetCapabilities(nullptr, &caps), 1);
    EXPECT_EQ(caps.GetInt(1), 1);
    EXPECT_EQ(caps.GetInt(2), 1);
    EXPECT_EQ(caps.GetInt(3), 0);
  }
  // Wider than any reader takes: refused before the file is touched, so the earlier one stays.
  BaseBitmap bmp;
  Paint(bmp, 4, 4, false);
  const std::string path = TempPath("big.rla");
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_RLA, nullptr, 0), 1);
  const Bytes before = ReadFile(path);
  ASSERT_EQ(bmp.Init(16001, 1, 24), 1);
  EXPECT_EQ(bmp.Save(Filename(path.c_str()), FILTER_RLA, nullptr, 0), -2);
  EXPECT_EQ(ReadFile(path), before);
}

// The loaders are asked in start-up order: TIFF, TARGA, BMP, PICT, IFF, (JPEG,) RLA, RPF.
TEST_F(RlaTest, LoadersInStartUpOrder)
{
  std::vector<int32> ids;
  RegistryEntry* cursor = nullptr;
  for (RegistryEntry* e = RegistryGetFirst(REGISTRYTYPE_BITMAP_LOADER, &cursor); e;
       e = RegistryGetNext(&cursor)) {
    auto* loader = static_cast<BitmapLoader*>(static_cast<FileLoader*>(e->GetData()));
    const int32 id = loader ? loader->GetSaverId() : 0;
    if (id >= FILTER_TIF && id <= FILTER_RPF && id != FILTER_JPG) ids.push_back(id);
  }
  EXPECT_EQ(ids, (std::vector<int32>{FILTER_TIF, FILTER_TGA, FILTER_BMP, FILTER_PICT, FILTER_IFF, FILTER_RLA,
                                     FILTER_RPF}));
}

// ImageMagick reads no RLA, so OpenImageIO is the other reader: our files, 8 and 16 bits, with and
// without a matte, decode there to the pixels we wrote. Its dump gives each pixel's stored values,
// rows from the top.
TEST_F(RlaTest, OpenImageIoReadsOurFiles)
{
  if (!HaveTool("oiiotool")) GTEST_SKIP() << "OpenImageIO's oiiotool is not installed";
  struct Case
  {
    int32 format, flags;
    bool alpha;
  } cases[] = {
    {FILTER_RLA, SAVEBIT_ALPHA, true},
    {FILTER_RLA, 0, false},
    {FILTER_RLA, SAVEBIT_ALPHA | SAVEBIT_16BIT, true},
    {FILTER_RPF, SAVEBIT_ALPHA, true},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.format) + " flags " + std::to_string(c.flags);
    BaseBitmap bmp;
    Paint(bmp, 150, 5, c.alpha); // wider than one packet, with runs
    const std::string path = TempPath(c.format == FILTER_RLA ? "peer.rla" : "peer.rpf");
    ASSERT_EQ(bmp.Save(Filename(path.c_str()), c.format, nullptr, c.flags), 1) << what;
    FILE* dump = popen(("oiiotool --dumpdata '" + path + "' 2>&1").c_str(), "r");
    ASSERT_NE(dump, nullptr);
    const int32 channels = c.alpha ? 4 : 3;
    const bool wide = (c.flags & SAVEBIT_16BIT) != 0; // theirs: 16-bit values, our bytes << 8
    Bytes rgb, alpha;
    int32 pixels = 0;
    bool exact = true;
    char line[512];
    while (std::fgets(line, sizeof line, dump)) {
      int32 x = 0, y = 0;
      uint32 v[4] = {};
      const int n = std::sscanf(line, " Pixel (%d, %d): %u %u %u %u", &x, &y, &v[0], &v[1], &v[2], &v[3]);
      if (n < 2 + channels) continue;
      ++pixels;
      for (int32 i = 0; i < channels; ++i) {
        exact = exact && (wide ? v[i] % 256 == 0 : v[i] < 256);
        const uchar byte = uchar(wide ? v[i] >> 8 : v[i]);
        (i < 3 ? rgb : alpha).push_back(byte);
      }
    }
    EXPECT_EQ(pclose(dump), 0) << what;
    EXPECT_EQ(pixels, 150 * 5) << what;
    EXPECT_TRUE(exact) << what << ": values of the file's width, low bytes 0 when widened";
    EXPECT_EQ(rgb, Pixels(bmp)) << what;
    EXPECT_EQ(alpha, Alpha(bmp)) << what;
  }
}
