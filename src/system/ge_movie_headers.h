// The headers of the movie containers, read straight from the file: the stream header of an AVI
// file's first video stream and the movie and media headers of a QuickTime movie's first video track.
// The movie library substitutes values of its own where these are zero; the program's rules need them
// as the file has them.
#pragma once

#include "foundation/ge_types.h"
#include "system/ge_system_file.h"

class Filename;

// The bytes of a file on disk or in memory, read at any offset.
class GeMovieSource
{
public:
  // GE_MOVIE_OK; GE_MOVIE_BAD_NAME for a path that the file layer refuses; GE_MOVIE_UNREADABLE.
  int32 Open(const Filename& name);
  int64 Length() const { return length_; }
  // Bytes read (fewer at the end), -1 on an error.
  int64 ReadAt(int64 offset, void* buffer, int64 n);
  bool ReadExact(int64 offset, void* buffer, int64 n) { return ReadAt(offset, buffer, n) == n; }

private:
  SystemFile file_;
  const uchar* memory_ = nullptr;
  int64 length_ = 0;
};

struct GeAviTiming
{
  bool found = false;
  uint32 scale = 0;
  uint32 rate = 0;
  uint32 length = 0;
};

// The first video track of a QuickTime movie: the movie's time scale, its media's time scale and
// duration and its sample count.
struct GeQuickTimeTiming
{
  uint32 movieScale = 0;
  bool video = false;
  uint32 mediaScale = 0;
  uint64 mediaDuration = 0;
  uint64 samples = 0;
};

// Nothing found (no stream, no video track) when the file holds none or its headers are damaged.
GeAviTiming GeReadAviTiming(GeMovieSource& source);
GeQuickTimeTiming GeReadQuickTimeTiming(GeMovieSource& source);
