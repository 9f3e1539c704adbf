// The fan of a screen polygon, the set-up of one fixed-point triangle of the rasteriser and the walk over
// its scanlines. DrawPort walks a triangle into DrawSpanGouraud or DrawSpanTextured calls; a concrete
// drawport may walk it into its own span loop, chosen once per triangle, and so draws exactly the same
// pixels.
#pragma once

#include <algorithm>

#include "bitmap/drawport.h"

// Attributes per vertex, in walking order: x, depth, red, green, blue, u, v.
constexpr int32 TRIANGLE_ATTRIBUTES = 7;
// Entries of the attribute arrays: eight, for the vector code; those beyond the attributes are 0.
constexpr int32 TRIANGLE_LANES = 8;

struct TriangleSetup
{
  struct Half
  {
    int32 first, last; // rows drawn (inside the image); none when first > last
    int32 shortX;      // short-edge x at row first
    int32 shortStep;   // its change per scanline
  };
  alignas(32) int32 top[TRIANGLE_LANES]; // long-edge values at row y0
  int32 perRow[TRIANGLE_LANES];          // long-edge changes per scanline
  int32 perPixel[TRIANGLE_LANES];
  int32 y0; // row of the top corner
  Half half[2];
};

// Sorts the corners, computes the gradients and clips the rows to 0..height-1. attributes is 5 without
// texture coordinates (uv null), else 7.
void DrawPortSetUpTriangle(const FixVertex* v, const FixColour* c, const FixUV* uv, int32 height,
                           TriangleSetup& t);
// Whether the fans' corner conversion and the set-up's gradients use vectors where the processor has
// them (with the same results); answers whether they do.
bool DrawPortUseVectorSetUp(bool on);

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

// Pieces of a subdivided textured triangle stay below 64 pixels in each direction.
constexpr int32 SUBDIVIDE_X = 0x4000;
constexpr int32 SUBDIVIDE_Y = 64;

// Whether a textured triangle is drawn in one piece on the subdividing path.
inline bool DrawPortUndivided(const FixVertex* v)
{
  const int64 xmin = std::min({v[0].x, v[1].x, v[2].x}), xmax = std::max({v[0].x, v[1].x, v[2].x});
  const int64 ymin = std::min({v[0].y, v[1].y, v[2].y}), ymax = std::max({v[0].y, v[1].y, v[2].y});
  return xmax - xmin < SUBDIVIDE_X && ymax - ymin < SUBDIVIDE_Y;
}

// Corners first .. first + count - 1 of a screen polygon in fixed point, into v, c and t from index 0;
// colours may be null (a missing colour is black). UV: with texture coordinates uvs into t, else neither
// is read.
template <bool UV>
void DrawPortFixCorners(const Vector* points, const Vector* colours, const Vector* uvs, int32 first,
                        int32 count, FixVertex* v, FixColour* c, FixUV* t);

// Converts the fan triangles (0, i, i + 1) of a screen polygon of at least three corners into fixed
// point, every corner once, and calls draw(v, c, uv) for each (uv null without texture coordinates);
// answers the last result.
template <class Draw>
int32 DrawPortFan(const Vector* points, const Vector* colours, const Vector* uvs, int32 count, Draw&& draw)
{
  FixVertex v[3];
  FixColour c[3];
  FixUV t[3];
  FixUV* tp = uvs ? t : nullptr;
  auto corners = [&](int32 first, int32 n, int32 k) {
    if (uvs)
      DrawPortFixCorners<true>(points, colours, uvs, first, n, v + k, c + k, t + k);
    else
      DrawPortFixCorners<false>(points, colours, nullptr, first, n, v + k, c + k, nullptr);
  };
  corners(0, 3, 0);
  int32 result = draw(v, c, tp);
  for (int32 i = 3; i < count; ++i) {
    v[1] = v[2], c[1] = c[2];
    if (uvs) t[1] = t[2];
    corners(i, 1, 2);
    result = draw(v, c, tp);
  }
  return result;
}

template <class Port>
int32 DrawPort::PolygonZ(Port& port, const Vector* points, const Vector* colours, int32 count)
{
  if (!port.pixels || !port.zBuffer || !points) return 0;
  if (count < 3) return 2;
  return DrawPortFan(
    points, colours, nullptr, count,
    [&port](const FixVertex* v, const FixColour* c, const FixUV*) { return port.DrawTriangleGouraud(v, c); });
}

template <class Port>
int32 DrawPort::PolygonTextured(Port& port, const Vector* points, const Vector* colours, const Vector* uvs,
                                int32 count)
{
  if (!port.pixels || !port.zBuffer || !points) return 0;
  if (!port.texture || !uvs) return port.DrawPolygonZ(points, colours, count);
  if (count < 3) return 2;
  return DrawPortFan(
    points, colours, uvs, count, [&port](const FixVertex* v, const FixColour* c, const FixUV* t) {
      // A small triangle skips the subdividing path, whose first step would draw it as it is.
      return port.subdivide && !DrawPortUndivided(v) ? port.DrawTexturedSubdivided(v, c, t, 0)
                                                     : port.DrawTriangleTextured(v, c, t);
    });
}
