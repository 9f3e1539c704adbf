// Movies for the reading tests, made by the movie library's command-line tool in the test's home, and
// that tool's own decode of them to compare with.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/ge_types.h"

namespace movie_fixture {

using Bytes = std::vector<uchar>;

inline std::string HomePath(const std::string& leaf)
{
  const char* home = std::getenv("HALVANE_HOME");
  return std::string(home ? home : "/tmp") + "/" + leaf;
}

inline bool Run(const std::string& command)
{
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool HaveCli() { return Run("command -v ffmpeg"); }

// ffmpeg -v error -y <input and output options> <home>/<leaf>; the path, empty when the tool failed.
inline std::string Make(const std::string& leaf, const std::string& options)
{
  const std::string path = HomePath(leaf);
  return Run("ffmpeg -v error -y " + options + " '" + path + "'") ? path : std::string();
}

// The test pattern at a small size: count frames at the rate.
inline std::string Pattern(const std::string& rate, int32 count)
{
  return "-f lavfi -i testsrc=size=24x16:rate=" + rate + " -frames:v " + std::to_string(count);
}

inline Bytes ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
  std::ofstream(path, std::ios::binary)
    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every frame as the tool decodes it to red, green, blue bytes, in the order stored.
inline std::vector<Bytes> CliFrames(const std::string& path, int32 width, int32 height)
{
  const std::string raw = path + ".rgb";
  std::vector<Bytes> frames;
  if (!Run("ffmpeg -v error -y -i '" + path + "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 '" + raw +
           "'"))
    return frames;
  const Bytes all = ReadFile(raw);
  const size_t size = size_t(width) * size_t(height) * 3;
  for (size_t at = 0; at + size <= all.size(); at += size)
    frames.emplace_back(all.begin() + std::ptrdiff_t(at), all.begin() + std::ptrdiff_t(at + size));
  return frames;
}

// The offset of the first occurrence of a four-character tag; npos when missing.
inline size_t Find(const Bytes& bytes, const char* tag)
{
  for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (bytes[i] == uchar(tag[0]) && bytes[i + 1] == uchar(tag[1]) && bytes[i + 2] == uchar(tag[2]) &&
        bytes[i + 3] == uchar(tag[3]))
      return i;
  return std::string::npos;
}

inline void PutLe32(Bytes& bytes, size_t at, uint32 v)
{
  for (int32 i = 0; i < 4; ++i) bytes[at + size_t(i)] = uchar(v >> (8 * i));
}

inline void PutBe32(Bytes& bytes, size_t at, uint32 v)
{
  for (int32 i = 0; i < 4; ++i) bytes[at + size_t(i)] = uchar(v >> (24 - 8 * i));
}

} // namespace movie_fixture
