// NgBitmap: the raster record of the program's small 2D raster library. It describes pixel memory that
// someone else owns and carries a table of pixel operations, which the library's drawing calls for
// every pixel, run and row it touches. One-bit bitmaps (glyphs) are read-only sources with their own
// single-pixel operations; every other depth gets the generic operations, which reduce every run,
// rectangle and row transfer to the record's own single-pixel operations, so that a user that replaces
// PutPixel and GetPixel gets all the others for its pixel format at once.
//
// Colours are 0xAARRGGBB. Run buffers hold four bytes per pixel: alpha, red, green, blue.
#pragma once

#include "foundation/ge_types.h"

using NgColor = uint32;

struct NgBitmap;

// Drawing modes and blit modes.
enum
{
  NG_MODE_COPY = 0,
  NG_MODE_BLEND = 1,
  NG_MODE_MASK = 2,
  NG_MODE_XOR = 3,
};
enum
{
  NG_BLIT_COPY = 0,    // every source pixel is written
  NG_BLIT_KEYED = 1,   // source pixels equal to the key are skipped
  NG_BLIT_STENCIL = 2, // where the source differs from the key, the given colour is written
};

// The empty changed area: min > max until something is drawn.
constexpr int32 NG_BOUNDS_EMPTY_MIN = 0x7FFFFFFF;
constexpr int32 NG_BOUNDS_EMPTY_MAX = int32(0x80000002);

struct NgPixelOps
{
  void (*ResetChanged)(NgBitmap* bitmap);
  void (*Flush)(NgBitmap* bitmap);
  NgColor (*MakeColor)(NgBitmap* bitmap, int32 r, int32 g, int32 b, int32 a);
  void (*SplitColor)(NgBitmap* bitmap, NgColor colour, int32* r, int32* g, int32* b, int32* a);
  void (*PutPixel)(NgBitmap* bitmap, int32 x, int32 y, NgColor colour);
  NgColor (*GetPixel)(NgBitmap* bitmap, int32 x, int32 y);
  void (*HLine)(NgBitmap* bitmap, int32 x1, int32 x2, int32 y, NgColor colour);
  void (*VLine)(NgBitmap* bitmap, int32 x, int32 y1, int32 y2, NgColor colour);
  void (*FillRect)(NgBitmap* bitmap, int32 x1, int32 x2, int32 y1, int32 y2, NgColor colour);
  void (*ReadRow)(NgBitmap* bitmap, int32 x1, int32 x2, int32 y, uchar* buffer);
  void (*WriteRow)(NgBitmap* bitmap, int32 x1, int32 x2, int32 y, const uchar* buffer, int32 mode,
                   NgColor colour, NgColor key);
  void (*BlitFrom)(NgBitmap* bitmap, int32 x, int32 y, int32 width, int32 height, NgBitmap* source,
                   int32 sourceX, int32 sourceY, int32 mode, NgColor colour, NgColor key);
};

struct NgBitmap
{
  int32 width;
  int32 height;
  int32 bytesPerRow;
  int32 depth;
  int32 externalPixels; // the pixel memory belongs to the creator
  int32 useCount;       // drawing contexts working on the bitmap
  int32 drawMode;
  uint32 modeValue;
  int32 minX, minY, maxX, maxY; // changed area
  void* pixels;
  void* owner; // the user's object; the library never reads it
  NgPixelOps ops;
};

// 65536 / i for i = 2..255; entries 0 and 1 are 65535.
extern UWORD NgBlendReciprocals[256];

// Fills the given record or allocates one (null when memory runs out).
NgBitmap* NgBitmapCreate(int32 width, int32 height, int32 bytesPerRow, int32 depth, void* pixels, void* owner,
                         NgBitmap* record);
// 0 for a null bitmap or when it was deleted; the use count (and nothing deleted) while contexts use it.
int32 NgBitmapDelete(NgBitmap* bitmap);

// The generic operations, reached through a bitmap's table.
void NgResetBounds(NgBitmap* bitmap);
NgColor NgPackColor(NgBitmap* bitmap, int32 r, int32 g, int32 b, int32 a);
void NgUnpackColor(NgBitmap* bitmap, NgColor colour, int32* r, int32* g, int32* b, int32* a);
void NgGenericSetPixel(NgBitmap* bitmap, int32 x, int32 y, NgColor colour);
void NgGenericHLine(NgBitmap* bitmap, int32 x1, int32 x2, int32 y, NgColor colour);
void NgGenericVLine(NgBitmap* bitmap, int32 x, int32 y1, int32 y2, NgColor colour);
void NgGenericFillRect(NgBitmap* bitmap, int32 x1, int32 x2, int32 y1, int32 y2, NgColor colour);
void NgGenericGetRun(NgBitmap* bitmap, int32 x1, int32 x2, int32 y, uchar* buffer);
void NgGenericPutRun(NgBitmap* bitmap, int32 x1, int32 x2, int32 y, const uchar* buffer, int32 mode,
                     NgColor fill, NgColor key);
void NgGenericBlit(NgBitmap* bitmap, int32 x, int32 y, int32 width, int32 height, NgBitmap* source,
                   int32 sourceX, int32 sourceY, int32 mode, NgColor colour, NgColor key);
