// The raster record's creation and its generic and one-bit pixel operations.
#include "bitmap/ng_bitmap.h"

#include <cstdio>

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_memory.h"

// Reciprocal table: 65536 / i for i of 2 and up, so entry 3 is 21845. Entries 0 and 1 hold 65535
// because 65536 does not fit in a UWORD. It is refilled by every NgBitmapCreate.
UWORD NgBlendReciprocals[256];

namespace {

void NgNoOperation(NgBitmap*) {}

// The generic reader returns 0 for every pixel.
NgColor NgGenericGetPixel(NgBitmap*, int32, int32) { return 0; }

// Grows the touched-area bounds to include (x, y).
void Widen(NgBitmap* b, int32 x, int32 y)
{
  if (x < b->minX) b->minX = x;
  if (y < b->minY) b->minY = y;
  if (x > b->maxX) b->maxX = x;
  if (y > b->maxY) b->maxY = y;
}

// A coordinate outside the bitmap is reported to the debug sink and rejected; the message is cut
// to 96 bytes.
bool InRange(NgBitmap* b, int32 x, int32 y)
{
  if (x >= 0 && y >= 0 && x < b->width && y < b->height) return true;
  char text[96];
  std::snprintf(text, sizeof(text), "ng_bitmap: pixel (%d, %d) outside %d x %d", int(x), int(y),
                int(b->width), int(b->height));
  GeDebugSink(text);
  return false;
}

// One-bit bitmaps are read-only glyph sources, stored top row first, most significant bit first.
void NgBitPutPixel(NgBitmap* b, int32 x, int32 y, NgColor)
{
  // Writes to a one-bit bitmap only widen the bounds; no bit is ever changed.
  if (InRange(b, x, y)) Widen(b, x, y);
}

NgColor NgBitGetPixel(NgBitmap* b, int32 x, int32 y)
{
  // Coordinates out of range, or a bitmap without pixels, read as opaque white.
  if (!InRange(b, x, y) || !b->pixels) return 0xFFFFFFFFu;
  const uchar* row = static_cast<const uchar*>(b->pixels) + int64(y) * b->bytesPerRow;
  // Pixel x sits in byte x >> 3, counted from the top bit: x = 10 is byte 1, shift 5. A set bit
  // reads as opaque black, a clear bit as opaque white.
  return (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFF000000u : 0xFFFFFFFFu;
}

} // namespace

void NgResetBounds(NgBitmap* b)
{
  b->minX = b->minY = NG_BOUNDS_EMPTY_MIN;
  b->maxX = b->maxY = NG_BOUNDS_EMPTY_MAX;
}

NgColor NgPackColor(NgBitmap*, int32 r, int32 g, int32 b, int32 a)
{
  // Packs alpha, red, green, blue from the high byte down. Nothing is masked, so components
  // outside 0..255 spill into their neighbours.
  return uint32(a) << 24 | uint32(r) << 16 | uint32(g) << 8 | uint32(b);
}

void NgUnpackColor(NgBitmap*, NgColor colour, int32* r, int32* g, int32* b, int32* a)
{
  *a = int32(colour >> 24);
  *r = int32((colour >> 16) & 255);
  *g = int32((colour >> 8) & 255);
  *b = int32(colour & 255);
}

void NgGenericSetPixel(NgBitmap* b, int32 x, int32 y, NgColor) { Widen(b, x, y); }

void NgGenericHLine(NgBitmap* b, int32 x1, int32 x2, int32 y, NgColor colour)
{
  // The int64 counter lets x2 = INT32_MAX end the loop. Both ends are included, and x1 > x2 draws
  // nothing.
  for (int64 x = x1; x <= x2; ++x) b->ops.PutPixel(b, int32(x), y, colour);
}

void NgGenericVLine(NgBitmap* b, int32 x, int32 y1, int32 y2, NgColor colour)
{
  for (int64 y = y1; y <= y2; ++y) b->ops.PutPixel(b, x, int32(y), colour);
}

void NgGenericFillRect(NgBitmap* b, int32 x1, int32 x2, int32 y1, int32 y2, NgColor colour)
{
  // Arguments run x1, x2, y1, y2; each row is drawn through the bitmap's own HLine.
  for (int64 y = y1; y <= y2; ++y) b->ops.HLine(b, x1, x2, int32(y), colour);
}

void NgGenericGetRun(NgBitmap* b, int32 x1, int32 x2, int32 y, uchar* buffer)
{
  // Writes 4 bytes per pixel in alpha, red, green, blue order, so the buffer needs (x2 - x1 + 1) *
  // 4 bytes.
  for (int64 x = x1; x <= x2; ++x, buffer += 4) {
    int32 r, g, bl, a;
    b->ops.SplitColor(b, b->ops.GetPixel(b, int32(x), y), &r, &g, &bl, &a);
    buffer[0] = uchar(a), buffer[1] = uchar(r), buffer[2] = uchar(g), buffer[3] = uchar(bl);
  }
}

void NgGenericPutRun(NgBitmap* b, int32 x1, int32 x2, int32 y, const uchar* buffer, int32 mode, NgColor fill,
                     NgColor key)
{
  for (int64 x = x1; x <= x2; ++x, buffer += 4) {
    // Each entry carries its own alpha in byte 0.
    const NgColor colour = b->ops.MakeColor(b, buffer[1], buffer[2], buffer[3], buffer[0]);
    // COPY writes every entry, KEYED skips entries equal to key, and STENCIL writes fill wherever
    // the entry differs from key. Any other mode writes nothing.
    if (mode == NG_BLIT_COPY)
      b->ops.PutPixel(b, int32(x), y, colour);
    else if (mode == NG_BLIT_KEYED) {
      if (colour != key) b->ops.PutPixel(b, int32(x), y, colour);
    } else if (mode == NG_BLIT_STENCIL) {
      if (colour != key) b->ops.PutPixel(b, int32(x), y, fill);
    }
  }
}

void NgGenericBlit(NgBitmap* b, int32 x, int32 y, int32 width, int32 height, NgBitmap* source, int32 sourceX,
                   int32 sourceY, int32 mode, NgColor colour, NgColor key)
{
  // Every pixel is read and written through the two bitmaps' own operations, so the copy works
  // across depths.
  if (!source) return;
  for (int32 j = 0; j < height; ++j) {
    for (int32 i = 0; i < width; ++i) {
      const NgColor c = source->ops.GetPixel(source, sourceX + i, sourceY + j);
      if (mode == NG_BLIT_COPY)
        b->ops.PutPixel(b, x + i, y + j, c);
      else if (mode == NG_BLIT_KEYED) {
        if (c != key) b->ops.PutPixel(b, x + i, y + j, c);
      } else if (mode == NG_BLIT_STENCIL) {
        if (c != key) b->ops.PutPixel(b, x + i, y + j, colour);
      }
    }
  }
}

NgBitmap* NgBitmapCreate(int32 width, int32 height, int32 bytesPerRow, int32 depth, void* pixels, void* owner,
                         NgBitmap* record)
{
  // A record the caller supplies is filled in place; otherwise one is allocated.
  NgBitmap* b = record ? record : static_cast<NgBitmap*>(GeAlloc(sizeof(NgBitmap)));
  if (!b) return nullptr;
  NgBlendReciprocals[0] = NgBlendReciprocals[1] = 65535;
  for (int32 i = 2; i < 256; ++i) NgBlendReciprocals[i] = UWORD(65536 / i);
  b->width = width;
  b->height = height;
  b->bytesPerRow = bytesPerRow;
  b->depth = depth;
  // Marked external, so NgBitmapDelete does not free the pixels.
  b->externalPixels = 1;
  b->useCount = 0;
  b->drawMode = NG_MODE_COPY;
  b->modeValue = 0;
  NgResetBounds(b);
  b->pixels = pixels;
  b->owner = owner;
  // The direct 32-bit operations come with the raster library's drawing; until then every depth but 1
  // is generic.
  b->ops = NgPixelOps{NgResetBounds,     NgNoOperation,     NgPackColor,     NgUnpackColor,
                      NgGenericSetPixel, NgGenericGetPixel, NgGenericHLine,  NgGenericVLine,
                      NgGenericFillRect, NgGenericGetRun,   NgGenericPutRun, NgGenericBlit};
  // Only one-bit bitmaps get their own pixel access; every other depth keeps the generic
  // operations.
  if (depth == 1) {
    b->ops.PutPixel = NgBitPutPixel;
    b->ops.GetPixel = NgBitGetPixel;
  }
  return b;
}

int32 NgBitmapDelete(NgBitmap* bitmap)
{
  if (!bitmap) return 0;
  // A bitmap still in use is not freed; its use count is returned instead.
  if (bitmap->useCount > 0) return bitmap->useCount;
  if (!bitmap->externalPixels) MemFreePtr(bitmap->pixels);
  MemFreePtr(bitmap);
  return 0;
}
