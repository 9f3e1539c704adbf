// Helpers of the image format tests: the fixture that registers the formats, a test picture, files in the
// test's home, a bitmap's pixels and alpha as bytes, the external tools.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/ge_filename.h"

namespace image_test {

using Bytes = std::vector<uchar>;

inline std::string TempPath(const char* leaf)
{
  const char* home = std::getenv("HALVANE_HOME");
  return std::string(home ? home : "/tmp") + "/" + leaf;
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline Bytes ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline int32 LoadBytes(const Bytes& bytes, BaseBitmap* bmp, const char* leaf)
{
  const std::string path = TempPath(leaf);
  WriteFile(path, bytes);
  return bmp->Load(Filename(path.c_str()));
}

// Red, green, blue of every pixel, rows from the top.
inline Bytes Pixels(BaseBitmap& bmp)
{
  Bytes out;
  Bytes row(size_t(bmp.GetWidth()) * 3);
  for (int32 y = 0; y < bmp.GetHeight(); ++y) {
    bmp.GetLine(y, row.data());
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// Alpha of the primary channel, rows from the top; empty without one.
inline Bytes Alpha(BaseBitmap& bmp)
{
  Bytes out;
  const int32 c = bmp.GetPrimaryChannel();
  if (c <= 0) return out;
  Bytes row(size_t(bmp.GetWidth()));
  for (int32 y = 0; y < bmp.GetHeight(); ++y) {
    bmp.GetChannelLine(y, row.data(), c);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A test picture: every pixel differs, runs in the second half so that the packers pack both ways.
inline void Paint(BaseBitmap& bmp, int32 w, int32 h, bool alpha)
{
  ASSERT_EQ(bmp.Init(w, h, 24), 1);
  for (int32 y = 0; y < h; ++y)
    for (int32 x = 0; x < w; ++x) {
      const int32 v = x < w / 2 ? x * 7 + y * 13 : 40;
      bmp.DrawPixel(x, y, v & 255, (v * 3 + 1) & 255, (y * 31) & 255);
    }
  if (alpha) {
    const int32 c = bmp.AddChannel(1);
    ASSERT_GT(c, 0);
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) bmp.SetChannelPixel(c, x, y, (x * 5 + y) & 255);
  }
}

inline bool HaveTool(const char* tool)
{
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class ImageTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_EQ(RegisterImageFormats(), 1); }
};

} // namespace image_test
