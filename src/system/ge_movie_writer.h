// Writing movies of the AVI and MOV containers frame by frame through the movie library. The file is
// saved as every file of the program is: the bytes go into a temporary file beside the target, which
// takes the target's place only when a movie with at least one frame is closed without error, so a
// failed or empty movie leaves whatever was there before as it was.
#pragma once

#include <vector>

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

class Filename;

enum : int32
{
  GE_MOVIE_CONTAINER_AVI = 0,
  GE_MOVIE_CONTAINER_MOV = 1,
};

// How the pixels of a frame are laid out: bytes per pixel in that order.
enum : int32
{
  GE_MOVIE_PIXELS_RGB24 = 0,
  GE_MOVIE_PIXELS_BGR24 = 1,
  GE_MOVIE_PIXELS_BGR0 = 2, // four bytes, the last unused
};

// Four-character codes as the program writes them: the first character in the top byte.
constexpr uint32 GeMovieTag(char a, char b, char c, char d)
{
  return uint32(uchar(a)) << 24 | uint32(uchar(b)) << 16 | uint32(uchar(c)) << 8 | uint32(uchar(d));
}

struct GeMovieFormat
{
  int32 container = GE_MOVIE_CONTAINER_AVI;
  // The codec, named by a tag of the container's tag table; it is also the tag the file carries.
  uint32 codec = 0;
  int32 width = 0;
  int32 height = 0;
  // The stream's clock: timeScale units a second, frameDuration units a frame.
  int32 timeScale = 0;
  int32 frameDuration = 1;
  // The encoder's fixed quantiser 1 (best) to 31; 0 leaves the quality to the encoder.
  int32 quantiser = 0;
  // Bits per second the encoder aims at; 0: none asked for (a quantiser then holds).
  int64 bitRate = 0;
  // A key frame every n frames; 0 leaves it to the encoder.
  int32 keyInterval = 0;
  // Bits per pixel of the compressed picture: 32 keeps the alpha of the frames, 24 colour, 16 and 8
  // fewer colours or grey where the codec offers them; the nearest the codec takes otherwise.
  int32 depth = 24;
  // Encoder threads; 0: as many as the encoder likes.
  int32 threads = 0;
};

// One frame, rows from the top; a negative stride walks images stored bottom row first.
struct GeMovieFrame
{
  int32 width = 0;
  int32 height = 0;
  int32 layout = GE_MOVIE_PIXELS_RGB24;
  const uchar* pixels = nullptr;
  int64 stride = 0;
  // One byte a pixel; null for opaque frames.
  const uchar* alpha = nullptr;
  int64 alphaStride = 0;
};

class GeMovieWriter;

// Results as the movie savers answer them: 1 done, -3 out of memory, -4 a name, file or codec error
// (an unknown codec and a frame size the encoder refuses included).
int32 GeMovieWriterOpen(GeMovieWriter** out, const Filename& name, const GeMovieFormat& format);
// A frame of another size than the movie's is -4 and writes nothing.
int32 GeMovieWriterAppend(GeMovieWriter* writer, const GeMovieFrame& frame);
// Ends the movie and frees the writer (*writer becomes null). With frames written and no error the
// file is put in place (1); otherwise nothing is left behind (-4, or 0 for a movie without frames).
int32 GeMovieWriterClose(GeMovieWriter** writer);
// Gives the movie up: nothing is left behind, the old file stays.
void GeMovieWriterDiscard(GeMovieWriter** writer);
int32 GeMovieWriterFrameCount(const GeMovieWriter* writer);

// An encoder the container can carry, under the tag the container's table gives it.
struct GeMovieCodec
{
  uint32 tag = 0;
  String name;
};

// The encoders the container can carry, one per codec, in the library's order.
std::vector<GeMovieCodec> GeMovieListCodecs(int32 container);
// True when the tag names a codec that the container carries and that has an encoder here (case is
// ignored where the container's table ignores it).
bool GeMovieCanEncode(int32 container, uint32 tag);
