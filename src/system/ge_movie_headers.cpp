// The headers of the movie containers, read straight from the file.
#include "system/ge_movie_headers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/ge_filename.h"
#include "system/ge_byte_swap.h"
#include "system/ge_file_services.h"
#include "system/ge_movie_reader.h"

namespace {

// Container nesting the walkers follow at most; real files need three or four.
constexpr int32 MAX_ATOM_DEPTH = 8;

uint64 Be64(const uchar* p) { return (uint64(GeGetBE32(p)) << 32) | GeGetBE32(p + 4); }

// Walks the RIFF chunks in [begin, end): the header list, its stream lists, and in each the stream
// header, until the first video stream's is found.
void WalkAviChunks(GeMovieSource& source, int64 begin, int64 end, int32 depth, GeAviTiming* timing)
{
  int64 at = begin;
  while (!timing->found && at + 8 <= end) {
    uchar head[12];
    if (!source.ReadExact(at, head, 8)) return;
    const uint32 id = GeGetBE32(head);
    const int64 size = GeGetLE32(head + 4);
    const int64 body = at + 8;
    if (body + size > end) return; // a chunk beyond its list: damaged
    if (id == GeFourCC("LIST") && size >= 4 && depth < MAX_ATOM_DEPTH) {
      if (!source.ReadExact(body, head + 8, 4)) return;
      const uint32 type = GeGetBE32(head + 8);
      if (type == GeFourCC("hdrl") || type == GeFourCC("strl"))
        WalkAviChunks(source, body + 4, body + size, depth + 1, timing);
    } else if (id == GeFourCC("strh") && size >= 36) {
      uchar strh[36];
      if (!source.ReadExact(body, strh, sizeof strh)) return;
      if (GeGetBE32(strh) == GeFourCC("vids")) {
        timing->found = true;
        timing->scale = GeGetLE32(strh + 20);
        timing->rate = GeGetLE32(strh + 24);
        timing->length = GeGetLE32(strh + 32);
      }
      // A stream list holds one stream header: the next stream's is in the next list.
      return;
    }
    at = body + size + (size & 1); // chunks are padded to an even size
  }
}

// What one track holds while it is walked.
struct TrackTiming
{
  bool video = false;
  uint32 scale = 0;
  uint64 duration = 0;
  uint64 samples = 0;
  bool haveSizes = false;
};

// Walks the atoms in [begin, end), descending into the containers that lead to the movie header, the
// media header, the handler and the sample tables.
void WalkAtoms(GeMovieSource& source, int64 begin, int64 end, int32 depth, GeQuickTimeTiming* movie,
               TrackTiming* track)
{
  int64 at = begin;
  while (at + 8 <= end) {
    uchar head[16];
    if (!source.ReadExact(at, head, 8)) return;
    int64 size = GeGetBE32(head);
    const uint32 type = GeGetBE32(head + 4);
    int64 body = at + 8;
    if (size == 1) {
      if (!source.ReadExact(at + 8, head + 8, 8)) return;
      const uint64 wide = Be64(head + 8);
      if (wide > uint64(std::numeric_limits<int64>::max())) return;
      size = int64(wide);
      body += 8;
    } else if (size == 0) {
      size = end - at; // to the end of the enclosing atom
    }
    if (size < body - at || size > end - at) return; // damaged
    const int64 next = at + size;
    const int64 length = next - body;
    uchar data[32] = {};
    const int64 want = std::min<int64>(length, sizeof data);
    if (type == GeFourCC("moov") || type == GeFourCC("mdia") || type == GeFourCC("minf") ||
        type == GeFourCC("stbl")) {
      if (depth < MAX_ATOM_DEPTH) WalkAtoms(source, body, next, depth + 1, movie, track);
    } else if (type == GeFourCC("trak") && track == nullptr && !movie->video && depth < MAX_ATOM_DEPTH) {
      TrackTiming trak;
      WalkAtoms(source, body, next, depth + 1, movie, &trak);
      if (trak.video) {
        movie->video = true;
        movie->mediaScale = trak.scale;
        movie->mediaDuration = trak.duration;
        movie->samples = trak.samples;
      }
    } else if (!source.ReadExact(body, data, want)) {
      return;
    } else if (type == GeFourCC("mvhd") && track == nullptr) {
      // version 1 carries 64-bit times before the scale
      if (data[0] == 1 && length >= 24)
        movie->movieScale = GeGetBE32(data + 20);
      else if (data[0] != 1 && length >= 16)
        movie->movieScale = GeGetBE32(data + 12);
    } else if (track && type == GeFourCC("mdhd")) {
      if (data[0] == 1 && length >= 32) {
        track->scale = GeGetBE32(data + 20);
        track->duration = Be64(data + 24);
      } else if (data[0] != 1 && length >= 20) {
        track->scale = GeGetBE32(data + 12);
        track->duration = GeGetBE32(data + 16);
      }
    } else if (track && type == GeFourCC("hdlr") && length >= 12) {
      const uint32 subtype = GeGetBE32(data + 8);
      if (subtype == GeFourCC("vide") || subtype == GeFourCC("MPEG")) track->video = true;
    } else if (track && type == GeFourCC("stsz") && length >= 12) {
      track->samples = GeGetBE32(data + 8);
      track->haveSizes = true;
    } else if (track && type == GeFourCC("stts") && length >= 8 && !track->haveSizes) {
      // Without a size table the sample count is the sum of the time-to-sample runs.
      const int64 entries = GeGetBE32(data + 4);
      uint64 sum = 0;
      for (int64 i = 0; i < entries && body + 16 + 8 * i <= next; ++i) {
        uchar run[4];
        if (!source.ReadExact(body + 8 + 8 * i, run, 4)) break;
        sum += GeGetBE32(run);
      }
      track->samples = sum;
    }
    at = next;
  }
}

} // namespace

bool GeMovieHasAviHead(const uchar* head, int32 length)
{
  return head && length >= 12 && GeGetBE32(head) == GeFourCC("RIFF") &&
         GeGetBE32(head + 8) == GeFourCC("AVI ");
}

bool GeMovieHasQuickTimeHead(const uchar* head, int32 length)
{
  if (!head || length < 8) return false;
  const uint32 at4 = GeGetBE32(head + 4);
  if (at4 == GeFourCC("moov") || at4 == GeFourCC("mdat") || at4 == GeFourCC("wide")) return true;
  return length >= 16 && GeGetBE32(head + 12) == GeFourCC("mdat");
}

int32 GeMovieSource::Open(const Filename& name)
{
  if (name.GetMemoryMode() == FILENAME_MEMORY_READ) {
    if (!name.IsMemoryValid()) return GE_MOVIE_UNREADABLE;
    memory_ = static_cast<const uchar*>(name.GetMemoryData());
    length_ = name.GetMemorySize();
    return length_ > 0 && memory_ ? GE_MOVIE_OK : GE_MOVIE_UNREADABLE;
  }
  if (name.GetMemoryMode() != FILENAME_DISK) return GE_MOVIE_UNREADABLE;
  std::string path;
  if (!GeGetSystemPath(name, &path)) return GE_MOVIE_BAD_NAME;
  if (!file_.OpenRead(path.c_str())) return GE_MOVIE_UNREADABLE;
  length_ = file_.Length();
  return length_ > 0 ? GE_MOVIE_OK : GE_MOVIE_UNREADABLE;
}

int64 GeMovieSource::ReadAt(int64 offset, void* buffer, int64 n)
{
  if (offset < 0 || n < 0) return -1;
  if (offset >= length_) return 0;
  n = std::min(n, length_ - offset);
  if (memory_) {
    std::memcpy(buffer, memory_ + offset, size_t(n));
    return n;
  }
  return file_.ReadAt(offset, buffer, n);
}

GeAviTiming GeReadAviTiming(GeMovieSource& source)
{
  GeAviTiming timing;
  uchar head[12];
  if (!source.ReadExact(0, head, sizeof head) || !GeMovieHasAviHead(head, sizeof head)) return timing;
  const int64 end = std::min<int64>(source.Length(), 8 + int64(GeGetLE32(head + 4)));
  WalkAviChunks(source, 12, end, 0, &timing);
  return timing;
}

GeQuickTimeTiming GeReadQuickTimeTiming(GeMovieSource& source)
{
  GeQuickTimeTiming timing;
  WalkAtoms(source, 0, source.Length(), 0, &timing, nullptr);
  return timing;
}
