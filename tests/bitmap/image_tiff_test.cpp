// The image registry and TIFF: loading by content, saving by id, round trips in every depth, the writer's
// layout, hand-made files in both byte orders, damaged files, images in chunked files and, where
// ImageMagick is installed, files exchanged with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"
#include "image_test_files.h"

namespace {

using namespace image_test;

// Reads a 16-bit value low byte first at byte offset o; the tests use it on files whose header is
// "II".
uint32 Le16(const Bytes& b, size_t o) { return b[o] | b[o + 1] << 8; }
// Puts the 16 bits at o+2 above those at o, as a little-endian 32-bit value.
uint32 Le32(const Bytes& b, size_t o) { return Le16(b, o) | Le16(b, o + 2) << 16; }

// A hand-made TIFF: header, the pixel bytes at 8, then the directory of the given entries.
struct Entry
{
  // Type 3 is SHORT and type 4 is LONG; value holds the number itself or, for data over four
  // bytes, an offset into the file.
  uint16 tag, type;
  uint32 count, value;
};

// Lays the file out as the 8-byte header, pixels from offset 8, extra right after them, then the
// directory. Entries are written in the order given, with no sorting and no padding. Example: 8
// pixel bytes and no extra put the directory at 16.
Bytes MakeTiff(bool big, const Bytes& pixels, std::vector<Entry> entries, const Bytes& extra = {})
{
  Bytes b;
  // The uchar casts keep only the low 16 bits of v.
  auto put16 = [&](uint32 v) {
    if (big)
      b.insert(b.end(), {uchar(v >> 8), uchar(v)});
    else
      b.insert(b.end(), {uchar(v), uchar(v >> 8)});
  };
  // Splits v into two halves in the file's byte order, using put16 for each half.
  auto put32 = [&](uint32 v) {
    if (big) {
      put16(v >> 16);
      put16(v & 0xFFFF);
    } else {
      put16(v & 0xFFFF);
      put16(v >> 16);
    }
  };
  // "MM" marks a big-endian file and "II" a little-endian one.
  b.push_back(big ? 'M' : 'I');
  b.push_back(big ? 'M' : 'I');
  // 42 is the TIFF magic number that follows the byte-order mark.
  put16(42);
  const uint32 extraAt = 8 + uint32(pixels.size());
  const uint32 dir = extraAt + uint32(extra.size());
  put32(dir);
  b.insert(b.end(), pixels.begin(), pixels.end());
  b.insert(b.end(), extra.begin(), extra.end());
  put16(uint32(entries.size()));
  for (const Entry& e : entries) {
    put16(e.tag);
    put16(e.type);
    put32(e.count);
    // A single SHORT is stored left-justified in the value field. Big-endian then gives bytes 00
    // 02 00 00 for value 2, not the 00 00 00 02 that put32 would write. Any other entry, a SHORT
    // of count 2 included, writes value as one 32-bit word.
    if (e.type == 3 && e.count == 1) {
      put16(e.value);
      put16(0);
    } else
      put32(e.value);
  }
  // A next-directory offset of 0 makes this the only directory.
  put32(0);
  return b;
}

} // namespace

// Code -1 means the file is missing and -2 means no loader took it. A failed load also empties a
// bitmap that was initialised before.
TEST_F(ImageTest, RegistryFrontEnds)
{
  BaseBitmap bmp;
  EXPECT_EQ(bmp.Load(Filename(TempPath("missing.tif").c_str())), -1);
  ASSERT_EQ(bmp.Init(4, 4, 24), 1);
  EXPECT_EQ(LoadBytes({}, &bmp, "empty"), -2);
  EXPECT_EQ(bmp.GetWidth(), 0);
  // A short file is identified from its length; nobody takes these.
  EXPECT_EQ(LoadBytes({'I', 'I'}, &bmp, "short"), -2);
  Paint(bmp, 2, 2, false);
  const std::string movie = TempPath("movie.avi");
  // The small AVI id is refused with -2 here, and no file is created.
  EXPECT_EQ(SaveImageFile(Filename(movie.c_str()), &bmp, FILTER_AVI_SMALL, nullptr, 0), -2);
  EXPECT_FALSE(std::ifstream(movie).good());
  // An id that is not registered, 4711, is also refused with -2.
  EXPECT_EQ(bmp.Save(Filename(movie.c_str()), 4711, nullptr, 0), -2);
  MovieSaver saver;
  // A MovieSaver that was never opened refuses frames with -2, and closing it returns 0.
  EXPECT_EQ(saver.AppendFrame(&bmp), -2);
  EXPECT_EQ(saver.Close(), 0);
  Filename named;
  SetImageSuffix(&named, Filename("/a/picture.png"), FILTER_TIF);
  EXPECT_TRUE(named.CheckSuffix(String("tif")));
  EXPECT_FALSE(IsMovieSaver(FILTER_TIF));
  EXPECT_FALSE(SaverForcesSuffix(FILTER_TIF));
  EXPECT_EQ(RegisterImageFormats(), 1); // a second start registers nothing twice
}

TEST_F(ImageTest, TiffRoundTrips)
{
  struct Case
  {
    int32 w, h, flags;
    bool alpha, raw;
  };
  const Case cases[] = {{1, 1, 0, false, false},
                        {3, 2, 0, false, false},
                        {300, 5, 0, false, false},
                        {300, 5, SAVEBIT_ALPHA, true, false},
                        {17, 9, SAVEBIT_GREY, false, false},
                        {5, 3, 0, true, false},
                        {1, 1, 0, false, true},
                        {300, 5, 0, false, true},
                        {300, 5, SAVEBIT_ALPHA, true, true},
                        {17, 9, SAVEBIT_GREY, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flags " << c.flags << (c.raw ? " raw" : ""));
    BaseBitmap bmp;
    Paint(bmp, c.w, c.h, c.alpha);
    const std::string path = TempPath("round.tif");
    BaseContainer settings;
    // TIFFCOMPRESSION 1 asks for no compression; the other cases keep the writer's default.
    if (c.raw) settings.SetInt(BITMAPSETTING_TIFFCOMPRESSION, 1);
    ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_TIF, &settings, c.flags), 1);
    if (c.raw) {
      // Uncompressed strips of one row each: the strips fill the file from offset 8.
      const int32 samples = (c.flags & SAVEBIT_GREY) ? 1 : (c.flags & SAVEBIT_ALPHA) ? 4 : 3;
      // Byte count of all strips. Example: 300 x 5 RGB gives 4500, so the directory sits at 4508.
      // 1 x 1 RGB gives 3 bytes, padded by one, so the directory sits at 12.
      const int64 strips = int64(c.w) * c.h * samples;
      const Bytes f = ReadFile(path);
      const uint32 dir = Le32(f, 4);
      EXPECT_EQ(dir, uint32(8 + strips + (strips & 1)));
      for (uint32 i = 0; i < Le16(f, dir); ++i)
        if (Le16(f, dir + 2 + 12 * i) == 259) {
          EXPECT_EQ(Le16(f, dir + 2 + 12 * i + 8), 1u);
        }
    }
    BaseBitmap back;
    ASSERT_EQ(back.Load(Filename(path.c_str())), 1);
    ASSERT_EQ(back.GetWidth(), c.w);
    ASSERT_EQ(back.GetHeight(), c.h);
    // A grey save must load at depth 8 and reproduce the source's first (red) byte of each pixel;
    // green and blue are not compared.
    if (c.flags & SAVEBIT_GREY) {
      EXPECT_EQ(back.GetDepth(), 8);
      Bytes a = Pixels(bmp), b = Pixels(back);
      for (size_t i = 0; i < a.size(); i += 3) EXPECT_EQ(b[i], a[i]) << i;
    } else {
      EXPECT_EQ(Pixels(back), Pixels(bmp));
    }
    // Alpha is written only when asked for.
    EXPECT_EQ(Alpha(back), (c.flags & SAVEBIT_ALPHA) ? Alpha(bmp) : Bytes());
  }
}

TEST_F(ImageTest, TiffWriterLayout)
{
  BaseBitmap bmp;
  Paint(bmp, 3, 2, true);
  const std::string path = TempPath("layout.tif");
  BaseContainer settings;
  settings.SetInt(BITMAPSETTING_DPI, 0); // 72
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_TIF, &settings, SAVEBIT_ALPHA), 1);
  Bytes f = ReadFile(path);
  ASSERT_EQ(Le16(f, 0), 0x4949u);
  const uint32 dir = Le32(f, 4);
  // The directory must start on an even offset.
  ASSERT_EQ(dir % 2, 0u);
  const uint32 n = Le16(f, dir);
  // 17 entries with alpha; the plain 1 x 1 file below has 16.
  EXPECT_EQ(n, 17u);
  uint32 last = 0;
  for (uint32 i = 0; i < n; ++i) {
    const size_t e = dir + 2 + 12 * i;
    const uint32 tag = Le16(f, e), type = Le16(f, e + 2), count = Le32(f, e + 4), value = Le32(f, e + 8);
    // Tags must rise strictly; last starts at 0, so the first tag just has to be above 0.
    EXPECT_GT(tag, last);
    last = tag;
    // Byte size of the entry's data: SHORT 2, LONG 4, RATIONAL 8 and 1 for any other type. Above 4
    // bytes the value is an offset, and that offset must be even.
    const uint32 size = count * (type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 1);
    if (size > 4) {
      EXPECT_EQ(value % 2, 0u) << tag;
    }
    if (tag == 258) {
      // Four samples make BitsPerSample four SHORTs, so value points to them; the first must be 8.
      EXPECT_EQ(Le16(f, value), 8u);
    }
    if (tag == 273) { // the two-entry table lies in the data area
      EXPECT_EQ(Le32(f, value), 8u);
    }
    if (tag == 282) {
      // XResolution is a RATIONAL held out of line, so value is the offset of its numerator.
      EXPECT_EQ(Le32(f, value), 72u);
    }
    if (tag == 338) {
      // ExtraSamples 2 declares unassociated alpha.
      EXPECT_EQ(value, 2u);
    }
  }
  EXPECT_EQ(last, 338u);
  // 1 x 1: the strip tables stand in their entries.
  Paint(bmp, 1, 1, false);
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_TIF, nullptr, 0), 1);
  f = ReadFile(path);
  const uint32 d1 = Le32(f, 4);
  // Entry index 8 is StripOffsets. With one strip its count is 1, so the offset 8 sits in the
  // entry itself.
  EXPECT_EQ(Le16(f, d1), 16u);
  EXPECT_EQ(Le16(f, d1 + 2 + 12 * 8), 273u);
  EXPECT_EQ(Le32(f, d1 + 2 + 12 * 8 + 8), 8u);
}

TEST_F(ImageTest, TiffHandMadeFiles)
{
  // 2 x 2 16-bit grey, both byte orders, RowsPerStrip above the height: the high bytes load.
  for (bool big : {false, true}) {
    // Each pair is one 16-bit sample, such as 0x10FF and 0x2000, laid out in the file's own byte
    // order. The loader keeps only the high byte, 0x10, 0x20, 0x30 or 0x40.
    Bytes px = big ? Bytes{0x10, 0xFF, 0x20, 0x00, 0x30, 0x01, 0x40, 0x02}
                   : Bytes{0xFF, 0x10, 0x00, 0x20, 0x01, 0x30, 0x02, 0x40};
    Bytes f = MakeTiff(big, px,
                       {{256, 3, 1, 2},
                        {257, 3, 1, 2},
                        {258, 3, 1, 16},
                        {262, 3, 1, 1},
                        {273, 4, 1, 8},
                        {278, 3, 1, 99},
                        {279, 4, 1, 8}});
    BaseBitmap bmp;
    ASSERT_EQ(LoadBytes(f, &bmp, "hand.tif"), 1) << big;
    EXPECT_EQ(bmp.GetDepth(), 8);
    EXPECT_EQ(Pixels(bmp), (Bytes{0x10, 0x10, 0x10, 0x20, 0x20, 0x20, 0x30, 0x30, 0x30, 0x40, 0x40, 0x40}));
  }
  // Two strips of one row whose SHORT tables fit the entries (count 2).
  {
    Bytes px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Bytes f = MakeTiff(false, px,
                       {{256, 3, 1, 2},
                        {257, 3, 1, 2},
                        {258, 3, 1, 8},
                        {262, 3, 1, 1},
                        {273, 3, 2, 8 | (14u << 16)},
                        {277, 3, 1, 3},
                        {278, 3, 1, 1},
                        {279, 3, 2, 6 | (6u << 16)}});
    BaseBitmap bmp;
    EXPECT_EQ(LoadBytes(f, &bmp, "hand.tif"),
              -2); // 3 samples of 1 value 8: BitsPerSample count 1 is the SHORT
  }
  // A valid 2 x 1 8-bit grey file with a single 2-byte strip at offset 8. Each damaged case
  // changes one entry of it.
  const std::vector<Entry> good = {{256, 3, 1, 2}, {257, 3, 1, 1}, {258, 3, 1, 8},
                                   {262, 3, 1, 1}, {273, 4, 1, 8}, {279, 4, 1, 2}};
  {
    BaseBitmap bmp;
    ASSERT_EQ(LoadBytes(MakeTiff(false, {0x11, 0x22}, good), &bmp, "hand.tif"), 1);
    EXPECT_EQ(Pixels(bmp), (Bytes{0x11, 0x11, 0x11, 0x22, 0x22, 0x22}));
  }
  // Damaged files answer their codes and leave the bitmap empty.
  struct Bad
  {
    const char* what;
    std::vector<Entry> entries;
    int32 result;
  };
  // Replaces the entry with the same tag, or appends a new one at the end, which leaves that tag
  // out of ascending order.
  auto with = [&](uint16 tag, uint16 type, uint32 count, uint32 value) {
    std::vector<Entry> e = good;
    bool replaced = false;
    for (Entry& x : e)
      if (x.tag == tag) {
        x = {tag, type, count, value};
        replaced = true;
      }
    if (!replaced) e.push_back({tag, type, count, value});
    return e;
  };
  // -2 marks features that are valid TIFF but not read here (LZW, tiles); -5 marks files that are
  // invalid.
  const Bad bad[] = {
    {"strip past the end", with(273, 4, 1, 100000), -5},
    {"rows per strip 0", with(278, 3, 1, 0), -5},
    {"table past the end", with(273, 4, 2, 5000), -5},
    {"LZW", with(259, 3, 1, 5), -2},
    {"tiles", with(322, 3, 1, 16), -2},
    {"width 0", with(256, 3, 1, 0), -5},
    {"huge size", with(256, 4, 1, 0x7FFFFFFF), -5},
    {"palette without a map", with(262, 3, 1, 3), -5},
    {"no strip counts", {{256, 3, 1, 2}, {257, 3, 1, 1}, {273, 4, 1, 8}}, -5},
  };
  for (const Bad& b : bad) {
    BaseBitmap bmp;
    ASSERT_EQ(bmp.Init(2, 2, 24), 1);
    EXPECT_EQ(LoadBytes(MakeTiff(false, {0x11, 0x22}, b.entries), &bmp, "hand.tif"), b.result) << b.what;
    EXPECT_EQ(bmp.GetWidth(), 0) << b.what;
  }
  // PackBits that overflows the strip is invalid; a truncated directory too.
  {
    BaseBitmap bmp;
    std::vector<Entry> e = with(259, 3, 1, 32773);
    EXPECT_EQ(LoadBytes(MakeTiff(false, {0xF0, 0x01}, e), &bmp, "hand.tif"), -5); // 17 repeats into 2 bytes
    // A million grey pixels from a two-byte strip: found before the bitmap is made.
    e = with(256, 4, 1, 1 << 20);
    e.push_back({259, 3, 1, 32773});
    // 0x81 unpacks to 128 copies of 0x11, far fewer than the 2^20 bytes one row needs.
    EXPECT_EQ(LoadBytes(MakeTiff(false, {0x81, 0x11}, e), &bmp, "hand.tif"), -5);
    Bytes f = MakeTiff(false, {0x11, 0x22}, good);
    // Cutting 20 bytes removes the 4-byte next offset and most of the last entry.
    f.resize(f.size() - 20);
    EXPECT_EQ(LoadBytes(f, &bmp, "hand.tif"), -5);
    // Only the header is left, and it points to a directory at offset 10, beyond the 8 bytes.
    f.resize(8);
    EXPECT_EQ(LoadBytes(f, &bmp, "hand.tif"), -5);
  }
}

TEST(PackBitsTest, EncodesWithinTheBound)
{
  const std::vector<Bytes> inputs = {{}, {7}, {1, 1}, {1, 2, 3}, Bytes(300, 9), [] {
                                       Bytes b(1000);
                                       for (size_t i = 0; i < b.size(); ++i) b[i] = uchar(i * 37 + (i >> 3));
                                       return b;
                                     }()};
  for (const Bytes& in : inputs) {
    Bytes out(size_t(PackBitsBound(int64(in.size()))) + 1, 0xEE);
    const int32 n = PackBitsEncode(in.data(), int32(in.size()), out.data());
    ASSERT_LE(n, PackBitsBound(int64(in.size())));
    EXPECT_EQ(out[size_t(PackBitsBound(int64(in.size())))], 0xEE);
    Bytes back;
    // Unpacks the output as PackBits: a negative control c repeats the next byte 1 - c times, and
    // c of 0 or more copies c + 1 literal bytes.
    for (int32 i = 0; i < n;) {
      const int32 c = int8(out[size_t(i++)]);
      if (c < 0)
        back.insert(back.end(), size_t(1 - c), out[size_t(i++)]);
      else {
        back.insert(back.end(), out.begin() + i, out.begin() + i + c + 1);
        i += c + 1;
      }
    }
    EXPECT_EQ(back, in);
  }
  Bytes run(300, 4);
  Bytes out(400);
  // Runs of 128, 128 and 44 each take a control byte and a value byte, 6 bytes in all.
  EXPECT_EQ(PackBitsEncode(run.data(), 300, out.data()), 6); // 128 + 128 + 44
}

TEST(PackBitsTest, OnlyRunsOfThreeOrMoreRepeat)
{
  // A pair of equal bytes stays in a literal; three equal bytes become a run with control 0xFE,
  // that is -2, meaning three copies.
  const struct
  {
    Bytes in, packed;
  } cases[] = {
    {{5, 5}, {1, 5, 5}},
    {{5, 5, 6}, {2, 5, 5, 6}},
    {{6, 5, 5}, {2, 6, 5, 5}},
    {{5, 5, 5, 6}, {0xFE, 5, 0, 6}},
    {{6, 5, 5, 5}, {0, 6, 0xFE, 5}},
    {{1, 2, 2, 3, 3, 3}, {2, 1, 2, 2, 0xFE, 3}},
  };
  for (const auto& c : cases) {
    Bytes out(16, 0);
    const int32 n = PackBitsEncode(c.in.data(), int32(c.in.size()), out.data());
    out.resize(size_t(n));
    EXPECT_EQ(out, c.packed) << testing::PrintToString(c.in);
  }
}

TEST_F(ImageTest, ImagesInChunkedFiles)
{
  BaseBitmap bmp;
  Paint(bmp, 9, 4, true);
  MemoryFileBuffer buffer;
  Filename memory;
  // The chunked file is written into buffer in memory and read back from the same bytes; buffer is
  // freed at the end.
  memory.SetMemoryWrite(&buffer);
  {
    HyperFile hf;
    ASSERT_TRUE(hf.Open(0, memory, 2));
    // The image goes in as a TIFF, and the checks below show that its alpha survives the chunked
    // file.
    ASSERT_TRUE(hf.WriteImage(&bmp, FILTER_TIF, nullptr));
    ASSERT_TRUE(hf.Close());
  }
  Filename reading;
  ASSERT_TRUE(reading.SetMemoryRead(buffer.data, buffer.size));
  HyperFile hf;
  ASSERT_TRUE(hf.Open(0, reading, 1));
  BaseBitmap back;
  ASSERT_TRUE(hf.ReadImage(&back));
  EXPECT_EQ(Pixels(back), Pixels(bmp));
  EXPECT_EQ(Alpha(back), Alpha(bmp));
  hf.Close();
  buffer.Free();
}

TEST_F(ImageTest, TiffExchangeWithImageMagick)
{
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  BaseBitmap bmp;
  Paint(bmp, 37, 11, true);
  const std::string ours = TempPath("ours.tif");
  const std::string raw = TempPath("ours.rgba");
  ASSERT_EQ(bmp.Save(Filename(ours.c_str()), FILTER_TIF, nullptr, SAVEBIT_ALPHA), 1);
  ASSERT_EQ(std::system(("convert '" + ours + "' -depth 8 rgba:'" + raw + "' 2>/dev/null").c_str()), 0);
  Bytes decoded = ReadFile(raw);
  Bytes rgb = Pixels(bmp), alpha = Alpha(bmp);
  // ImageMagick's raw output has four bytes per pixel, so its size must be four times the alpha
  // count.
  ASSERT_EQ(decoded.size(), alpha.size() * 4);
  for (size_t i = 0; i < alpha.size(); ++i) {
    // Red, blue and alpha are compared; green, at offset 1, is not.
    EXPECT_EQ(decoded[4 * i + 0], rgb[3 * i + 0]) << i;
    EXPECT_EQ(decoded[4 * i + 2], rgb[3 * i + 2]) << i;
    EXPECT_EQ(decoded[4 * i + 3], alpha[i]) << i;
  }
  // Theirs: none and PackBits, both byte orders, 16 bits, palette; each against its own raw decode.
  const char* variants[] = {"-compress none", "-compress RLE", "-endian MSB -compress none",
                            "-depth 16 -compress none", "-type Palette -compress none"};
  for (const char* v : variants) {
    SCOPED_TRACE(v);
    const std::string theirs = TempPath("theirs.tif");
    // Our file is rewritten without alpha in each variant, then decoded to 8-bit RGB. Our loader
    // must give the same bytes as ImageMagick's own decode of that file.
    const std::string cmd = "convert '" + ours + "' -alpha off " + v + " '" + theirs +
                            "' 2>/dev/null && convert '" + theirs + "' -depth 8 rgb:'" + raw +
                            "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    BaseBitmap back;
    ASSERT_EQ(back.Load(Filename(theirs.c_str())), 1);
    EXPECT_EQ(Pixels(back), ReadFile(raw));
  }
}

namespace {

// tiffinfo reads every kind of file the writer makes without a warning; dpi 0 shows as 72.
TEST_F(ImageTest, TiffinfoReadsOurFilesCleanly)
{
  if (!HaveTool("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed";
  struct Case
  {
    const char* what;
    int32 w, h, flags, dpi;
    bool alpha;
    const char* expect;
    // 32773 (PackBits) is the default; only the "uncompressed" case sets 1.
    int32 compression = 32773;
  };
  const Case cases[] = {
    {"24 bits", 5, 4, 0, 0, false, "Resolution: 72, 72 pixels/inch"},
    {"alpha", 3, 2, SAVEBIT_ALPHA, 300, true, "Extra Samples: 1<unassoc-alpha>"},
    {"grey", 4, 3, SAVEBIT_GREY, 72, false, "min-is-black"},
    {"1 x 1", 1, 1, 0, 72, false, "Image Width: 1 Image Length: 1"},
    {"uncompressed", 5, 3, SAVEBIT_ALPHA, 72, true, "Compression Scheme: None", 1},
  };
  const std::string path = TempPath("info.tif"), out = TempPath("info.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BaseBitmap bmp;
    Paint(bmp, c.w, c.h, c.alpha);
    BaseContainer settings;
    settings.SetInt(BITMAPSETTING_DPI, c.dpi);
    settings.SetInt(BITMAPSETTING_TIFFCOMPRESSION, c.compression);
    ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_TIF, &settings, c.flags), 1);
    // stderr is merged into the report, so tiffinfo's warnings and errors are searched too.
    ASSERT_EQ(std::system(("tiffinfo -D '" + path + "' > '" + out + "' 2>&1").c_str()), 0);
    const Bytes text = ReadFile(out);
    const std::string report(text.begin(), text.end());
    EXPECT_EQ(report.find("Warning"), std::string::npos) << report;
    // "rror" catches both "Error" and "error".
    EXPECT_EQ(report.find("rror"), std::string::npos) << report;
    EXPECT_NE(report.find(c.expect), std::string::npos) << report;
  }
}

} // namespace
