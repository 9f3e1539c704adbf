// Helpers of the image format tests: files in the test's home, a bitmap's pixels as bytes.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bitmap/base_bitmap.h"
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

inline bool HaveTool(const char* tool)
{
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace image_test
