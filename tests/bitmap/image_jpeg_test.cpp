// JPEG: which files the loader takes, grey and colour round trips, files that end early or are damaged,
// and, where the JPEG tools are installed, the writer against cjpeg byte for byte and the reader against
// djpeg and ImageMagick pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "image_test_files.h"

namespace {

using namespace image_test;

class JpegTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_EQ(RegisterImageFormats(), 1); }
};

// Smooth gradients with an edge: enough detail that quality and DCT settings change the bytes.
void Paint(BaseBitmap& bmp, int32 w, int32 h)
{
  ASSERT_EQ(bmp.Init(w, h, 24), 1);
  for (int32 y = 0; y < h; ++y)
    for (int32 x = 0; x < w; ++x)
      bmp.DrawPixel(x, y, (x * 255) / w, (y * 255) / h, x > w / 2 ? 200 : (x ^ y) & 63);
}

// Netpbm files: P6 (colour) or P5 (grey) of the pixels given.
void WritePnm(const std::string& path, int32 w, int32 h, const Bytes& pixels, bool grey)
{
  Bytes file;
  const std::string head =
    std::string(grey ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  file.insert(file.end(), head.begin(), head.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  WriteFile(path, file);
}

// The pixel bytes of a P5 or P6 file written by a netpbm-style tool (single blanks between fields).
Bytes PnmPixels(const std::string& path)
{
  Bytes f = ReadFile(path);
  size_t at = 0;
  for (int32 fields = 0; fields < 4 && at < f.size(); ++at)
    if (f[at] == '\n' || f[at] == ' ') ++fields;
  return Bytes(f.begin() + std::ptrdiff_t(at), f.end());
}

bool RunTool(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

TEST_F(JpegTest, RoundTripsInColourAndGrey)
{
  BaseBitmap bmp;
  Paint(bmp, 37, 21);
  const std::string path = TempPath("t.jpg");
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_JPG, nullptr, SAVEBIT_ALPHA), 1);
  Bytes f = ReadFile(path);
  ASSERT_GT(f.size(), 20u);
  EXPECT_EQ(f[3], 0xE0); // a JFIF file
  BaseBitmap back;
  ASSERT_EQ(back.Load(Filename(path.c_str())), 1);
  ASSERT_EQ(back.GetWidth(), 37);
  ASSERT_EQ(back.GetHeight(), 21);
  EXPECT_EQ(back.GetDepth(), 24);
  const Bytes a = Pixels(bmp), b = Pixels(back);
  int64 error = 0;
  for (size_t i = 0; i < a.size(); ++i) error += std::abs(int32(a[i]) - int32(b[i]));
  EXPECT_LT(error / int64(a.size()), 4); // quality 95: only the noise and the edge blur

  // Grey: one component of the plain mean, loading as 8 bits over the identity ramp.
  BaseContainer settings;
  settings.SetInt(BITMAPSETTING_JPEGGREY, 1);
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_JPG, &settings, 0), 1);
  ASSERT_EQ(back.Load(Filename(path.c_str())), 1);
  EXPECT_EQ(back.GetDepth(), 8);
  UWORD r, g, bl;
  bmp.GetPixelRGB(3, 4, &r, &g, &bl);
  const int32 mean = (r + g + bl) / 3;
  back.GetPixelRGB(3, 4, &r, &g, &bl);
  EXPECT_EQ(r, g);
  EXPECT_EQ(g, bl);
  EXPECT_NEAR(int32(r), mean, 6);
  // Lower quality is a smaller file.
  const size_t full = ReadFile(path).size();
  settings.SetInt(BITMAPSETTING_JPEGQUALITY, 20);
  ASSERT_EQ(bmp.Save(Filename(path.c_str()), FILTER_JPG, &settings, 0), 1);
  EXPECT_LT(ReadFile(path).size(), full);
}

// A JPEG made straight through the library: any colour space, in memory.
Bytes LibraryJpeg(int32 components, J_COLOR_SPACE space, int32 w = 16, int32 h = 8)
{
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(w);
  info.image_height = JDIMENSION(h);
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  Bytes row(size_t(w * components));
  for (int32 y = 0; y < h; ++y) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = uchar(i * 7 + y * 3);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes result(out, out + size);
  std::free(out);
  return result;
}

TEST_F(JpegTest, WhichFilesLoad)
{
  const Bytes colour = LibraryJpeg(3, JCS_RGB);
  ASSERT_EQ(colour[3], 0xE0);
  // An EXIF file: the APP0 segment replaced by an APP1 one.
  const size_t app0 = 4 + (size_t(colour[4]) << 8 | colour[5]);
  Bytes exif = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0};
  exif.insert(exif.end(), colour.begin() + std::ptrdiff_t(app0), colour.end());
  // A file that stops in the middle of its scan loads as far as it goes.
  size_t scan = 2;
  while (scan + 1 < colour.size() && !(colour[scan] == 0xFF && colour[scan + 1] == 0xDA)) ++scan;
  const Bytes truncated(colour.begin(), colour.begin() + std::ptrdiff_t((scan + colour.size()) / 2));
  Bytes corrupt = colour;
  corrupt[app0 + 4] = 0x37; // the first table's contents made impossible
  corrupt[app0 + 5] = 0x37;
  struct Case
  {
    const char* name;
    Bytes bytes;
    int32 result;
    int32 depth;
  };
  const Case cases[] = {
    {"jfif", colour, 1, 24},
    {"exif", exif, 1, 24},
    {"grey", LibraryJpeg(1, JCS_GRAYSCALE), 1, 8},
    {"truncated", truncated, 1, 24},
    {"cmyk", LibraryJpeg(4, JCS_CMYK), -2, 0},
    {"no frame", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0xFF, 0xD9}, -5, 0},
    {"header only", {0xFF, 0xD8, 0xFF, 0xE0}, -5, 0},
    {"damaged table", corrupt, -5, 0},
    {"no marker", {0xFF, 0xD8, 0x00, 0x00, 0x11}, -2, 0}, // no loader takes it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseBitmap bmp;
    EXPECT_EQ(LoadBytes(c.bytes, &bmp, "case.jpg"), c.result);
    EXPECT_EQ(bmp.GetDepth(), c.depth);
    if (c.result == 1) {
      EXPECT_EQ(bmp.GetWidth(), 16);
      EXPECT_EQ(bmp.GetHeight(), 8);
    }
  }
  // Grey files come with the identity ramp.
  BaseBitmap grey;
  ASSERT_EQ(LoadBytes(LibraryJpeg(1, JCS_GRAYSCALE), &grey, "grey.jpg"), 1);
  Bytes row(16 * 3);
  grey.GetLine(2, row.data());
  for (int32 x = 0; x < 16; ++x) {
    EXPECT_EQ(row[3 * x], row[3 * x + 1]);
    EXPECT_EQ(row[3 * x], row[3 * x + 2]);
  }
}

TEST_F(JpegTest, SaveFailuresKeepTheOldFile)
{
  BaseBitmap bmp;
  Paint(bmp, 8, 8);
  EXPECT_EQ(bmp.Save(Filename(TempPath("missing/folder/x.jpg").c_str()), FILTER_JPG, nullptr, 0), -4);
  BaseBitmap empty;
  const std::string path = TempPath("old.jpg");
  WriteFile(path, {1, 2, 3});
  EXPECT_EQ(SaveImageFile(Filename(path.c_str()), &empty, FILTER_JPG, nullptr, 0), -2);
  // A size the coder refuses is a fatal library error while writing.
  ASSERT_EQ(bmp.Init(70000, 1, 24), 1);
  EXPECT_EQ(bmp.Save(Filename(path.c_str()), FILTER_JPG, nullptr, 0), -4);
  EXPECT_EQ(ReadFile(path), (Bytes{1, 2, 3}));
}

// The writer against cjpeg of the same pixels, the reader against djpeg and ImageMagick.
TEST_F(JpegTest, MatchesTheJpegTools)
{
  if (!HaveTool("cjpeg") || !HaveTool("djpeg")) GTEST_SKIP() << "the JPEG tools are not installed";
  BaseBitmap bmp;
  Paint(bmp, 45, 30);
  const Bytes rgb = Pixels(bmp);
  Bytes grey;
  for (size_t i = 0; i < rgb.size(); i += 3) grey.push_back(uchar((rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3));
  struct Case
  {
    int32 quality; // 0: no setting
    bool grey;
  };
  const Case cases[] = {{0, false}, {0, true}, {60, false}, {100, true}};
  const std::string ours = TempPath("ours.jpg"), theirs = TempPath("theirs.jpg");
  const std::string pnm = TempPath("in.pnm"), decoded = TempPath("out.pnm");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "quality " << c.quality << (c.grey ? " grey" : " colour"));
    BaseContainer settings;
    if (c.quality) settings.SetInt(BITMAPSETTING_JPEGQUALITY, c.quality);
    if (c.grey) settings.SetInt(BITMAPSETTING_JPEGGREY, 1);
    ASSERT_EQ(bmp.Save(Filename(ours.c_str()), FILTER_JPG, &settings, 0), 1);
    WritePnm(pnm, 45, 30, c.grey ? grey : rgb, c.grey);
    const int32 q = c.quality ? c.quality : 95;
    ASSERT_TRUE(RunTool("cjpeg -quality " + std::to_string(q) + " -baseline -dct float -outfile '" + theirs +
                        "' '" + pnm + "'"));
    EXPECT_EQ(ReadFile(ours), ReadFile(theirs));

    ASSERT_TRUE(RunTool("djpeg -pnm -outfile '" + decoded + "' '" + ours + "'"));
    BaseBitmap back;
    ASSERT_EQ(back.Load(Filename(ours.c_str())), 1);
    Bytes mine = Pixels(back);
    if (c.grey) {
      Bytes one;
      for (size_t i = 0; i < mine.size(); i += 3) one.push_back(mine[i]);
      mine = one;
    }
    EXPECT_EQ(mine, PnmPixels(decoded));
  }
  // ImageMagick decodes our file to our decode, and we decode its file to its decode.
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  ASSERT_EQ(bmp.Save(Filename(ours.c_str()), FILTER_JPG, nullptr, 0), 1);
  WritePnm(pnm, 45, 30, rgb, false);
  ASSERT_TRUE(RunTool("convert '" + pnm + "' -quality 80 '" + theirs + "'"));
  for (const std::string& file : {ours, theirs}) {
    SCOPED_TRACE(file);
    const std::string raw = TempPath("decoded.rgb");
    ASSERT_TRUE(RunTool("convert '" + file + "' -depth 8 rgb:'" + raw + "'"));
    BaseBitmap back;
    ASSERT_EQ(back.Load(Filename(file.c_str())), 1);
    EXPECT_EQ(Pixels(back), ReadFile(raw));
  }
}

} // namespace
