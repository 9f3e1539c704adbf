// Reading movies and pictures through the movie library: identification of the AVI and MOV containers
// and of still pictures, the timing that the containers' own headers give, and the decode of one frame
// into a packed device-independent bitmap that the bitmap layer imports.
//
// Files are read through the program's own file access (disk names and memory names alike): the
// library never opens a name itself, so no part of a name is taken as a protocol, and a container
// that would open further files is refused those.
#pragma once

#include <memory>

#include "foundation/ge_types.h"

class Filename;

// What a caller reads a file as.
enum : int32
{
  GE_MOVIE_AVI = 1,       // the AVI container only
  GE_MOVIE_QUICKTIME = 2, // any movie container except those of still pictures
  GE_MOVIE_PICTURE = 3,   // the still pictures that the library's image decoders read
};

// Results, those of the image loaders.
enum : int32
{
  GE_MOVIE_OK = 1,
  GE_MOVIE_UNREADABLE = -2,
  GE_MOVIE_MEMORY = -3,
  GE_MOVIE_BAD_NAME = -4, // an empty name or a path the file layer refuses
  GE_MOVIE_NO_VIDEO = -5, // no video stream, or no timing for it
};

// The longest side and the most pixels of a decoded frame: a damaged header may claim any size, and
// the decode buffers follow the header, not the file.
constexpr int32 GE_MOVIE_MAX_SIDE = 16384;
constexpr int64 GE_MOVIE_MAX_PIXELS = int64(1) << 26;

// A decoded frame. packed holds the 40-byte header, the colour table and the rows (last row first,
// each padded to four bytes) in packedSize bytes; alpha, when the frame carries it, one byte per pixel
// from the top row down.
struct GeMoviePicture
{
  std::unique_ptr<uchar[]> packed;
  int64 packedSize = 0;
  std::unique_ptr<uchar[]> alpha;
  int32 width = 0;
  int32 height = 0;
};

// Heads: "RIFF", four bytes, "AVI "; the atoms 'moov', 'mdat' or 'wide' at offset 4, or 'mdat' at 12.
bool GeMovieHasAviHead(const uchar* head, int32 length);
bool GeMovieHasQuickTimeHead(const uchar* head, int32 length);

// True when the file's content is a still picture that an image decoder of the library reads.
bool GeMovieIsPicture(const Filename& name, const uchar* head, int32 length);
// True when the file opens as a movie (not a still picture) with a video stream.
bool GeMovieOpensAsMovie(const Filename& name);

// Decodes frame (frame mod frame count) of the first video stream, or the picture. Movies of kind
// GE_MOVIE_QUICKTIME give an alpha plane only when their pixel format carries alpha and some pixel is
// not fully transparent; pictures whenever the format carries it; AVI movies never. Results as above.
int32 GeMovieReadFrame(const Filename& name, int32 kind, int32 frame, GeMoviePicture* out);

// The frame count and the frames per second, rounded to the nearest whole number, of the file's first
// video stream: for an AVI file its stream header's length and rate / scale (false for a length or a
// scale of 0), for a QuickTime movie its video track's sample count and sample count x media time
// scale / media duration (false when any of them is 0). False for every other file.
bool GeMovieReadInfo(const Filename& name, int32* frames, int32* fps);
