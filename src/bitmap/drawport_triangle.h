// The set-up of one fixed-point triangle of the rasteriser and the walk over its scanlines. DrawPort
// walks a triangle into DrawSpanGouraud or DrawSpanTextured calls; a concrete drawport may walk it into
// its own span loop, chosen once per triangle, and so draws exactly the same pixels.
#pragma once

#include "bitmap/drawport.h"

// Attributes per vertex, in walking order: x, depth, red, green, blue, u, v.
constexpr int32 TRIANGLE_ATTRIBUTES = 7;

struct TriangleSetup
{
  struct Half
  {
    int32 first, last; // rows drawn (inside the image); none when first > last
    int32 shortX;      // short-edge x at row first
    int32 shortStep;   // its change per scanline
  };
  int32 y0;                          // row of the top corner
  int32 top[TRIANGLE_ATTRIBUTES];    // long-edge values at row y0
  int32 perRow[TRIANGLE_ATTRIBUTES]; // long-edge changes per scanline
  int32 perPixel[TRIANGLE_ATTRIBUTES];
  Half half[2];
};

// Sorts the corners, computes the gradients and clips the rows to 0..height-1. attributes is 5 without
// texture coordinates (uv null), else 7.
void DrawPortSetUpTriangle(const FixVertex* v, const FixColour* c, const FixUV* uv, int32 height,
                           TriangleSetup& t);

// Calls span(y, long-edge values, per-pixel changes, short-edge x) for every row drawn, top to bottom.
template <int32 ATTRIBUTES, class Span>
inline void DrawPortWalkTriangle(const TriangleSetup& t, Span&& span)
{
  for (const TriangleSetup::Half& h : t.half) {
    if (h.first > h.last) continue;
    int32 values[ATTRIBUTES];
    const int64 down = int64(h.first) - t.y0;
    for (int32 k = 0; k < ATTRIBUTES; ++k)
      values[k] = int32(uint32(t.top[k]) + uint32(uint64(down * t.perRow[k])));
    int32 shortX = h.shortX;
    for (int32 y = h.first;; ++y) {
      span(y, values, t.perPixel, shortX);
      if (y == h.last) break;
      for (int32 k = 0; k < ATTRIBUTES; ++k) values[k] = int32(uint32(values[k]) + uint32(t.perRow[k]));
      shortX = int32(uint32(shortX) + uint32(h.shortStep));
    }
  }
}
