// The triangle rasteriser of the software drawport: convex screen polygons become fans of fixed-point
// triangles, each triangle is set up once (gradients per pixel and per scanline) and walked scanline by
// scanline into the concrete drawport's spans. Large textured triangles are first subdivided with
// perspective-correct texture coordinates at the new vertices.
//
// Fixed point: x in 1/256 pixel, y in whole pixels, depth x 256; colours and texture coordinates in
// 1/65536. Set-up products are 64-bit; the per-scanline values wrap as 32-bit integers, exactly as the
// incremental walk would.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "bitmap/drawport.h"
#include "bitmap/drawport_triangle.h"
#include "foundation/ge_convert.h"

namespace {

// Gradients whose magnitude exceeds this are drawn flat: a sliver would otherwise overflow.
constexpr int64 GRADIENT_LIMIT = 30000;
// Pieces of a subdivided textured triangle stay below 64 pixels in each direction.
constexpr int64 SUBDIVIDE_X = 0x4000;
constexpr int64 SUBDIVIDE_Y = 64;
constexpr int32 SUBDIVIDE_LEVELS = 8;

// Rows beyond this distance from the image are never drawn; clamping vertices there keeps every set-up
// product within 64 bits.
constexpr int32 ROW_LIMIT = 1 << 24;

inline int32 WrapTimes(int32 a, int64 k, int32 d) { return int32(uint32(a) + uint32(uint64(k * d))); }
inline int32 Clamp32(int64 v) { return int32(std::clamp<int64>(v, INT32_MIN, INT32_MAX)); }

// a / b truncated towards zero, through the reciprocal of b: the quotient is checked by its remainder
// and computed exactly when the product was off.
inline int64 DivTrunc(int64 a, int64 b, LReal inverse)
{
  const int64 q = int64(LReal(a) * inverse);
  const int64 r = a - q * b;
  if (r == 0 || ((r < 0) == (a < 0) && (r < 0 ? -r : r) < (b < 0 ? -b : b))) return q;
  return a / b;
}

// Nearest integer, halves away from zero, saturated.
inline int32 RoundFix(LReal v)
{
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int32(v + (v < 0.0 ? -0.5 : 0.5));
}

constexpr int32 ATTRIBUTES = TRIANGLE_ATTRIBUTES;
struct TriangleVertex
{
  int32 y;
  int32 a[ATTRIBUTES];
};

// Sorts by y as the set-up needs it: equal y values keep their given order.
void SortByY(TriangleVertex* t)
{
  if (t[1].y < t[0].y) std::swap(t[0], t[1]);
  if (t[2].y < t[0].y) {
    TriangleVertex last = t[2];
    t[2] = t[1];
    t[1] = t[0];
    t[0] = last;
  } else if (t[2].y < t[1].y) {
    std::swap(t[1], t[2]);
  }
}

// Reciprocals of the row counts of small triangles: their set-up divides by multiplying.
constexpr int32 RECIPROCALS = 256;
struct ReciprocalTable
{
  LReal value[RECIPROCALS];
  constexpr ReciprocalTable() : value()
  {
    for (int32 i = 1; i < RECIPROCALS; ++i) value[i] = 1.0 / LReal(i);
  }
};
constexpr ReciprocalTable ROW_RECIPROCALS;

inline LReal Reciprocal(int64 rows)
{
  return rows < RECIPROCALS ? ROW_RECIPROCALS.value[rows] : 1.0 / LReal(rows);
}

TriangleVertex MakeVertex(const FixVertex& v, const FixColour& c, const FixUV* uv)
{
  TriangleVertex t{std::clamp(v.y, -ROW_LIMIT, ROW_LIMIT),
                   {v.x, v.z, c.r, c.g, c.b, uv ? uv->u : 0, uv ? uv->v : 0}};
  return t;
}

FixVertex ToFix(const Vector& p)
{
  return {RoundFix(LReal(p.x) * 256.0), RoundFix(p.y), RoundFix(LReal(p.z) * 256.0)};
}

FixColour ToFixColour(const Vector* c)
{
  if (!c) return {0, 0, 0};
  return {RoundFix(LReal(c->x) * 65536.0), RoundFix(LReal(c->y) * 65536.0), RoundFix(LReal(c->z) * 65536.0)};
}

// The texture coordinate of an edge's midpoint, interpolated by the depths (proportional to 1 / distance
// in the perspective projection).
int32 MidUV(int32 za, int32 ua, int32 zb, int32 ub)
{
  const LReal a = LReal(za) * ua, b = LReal(zb) * ub;
  const LReal den = LReal(za) + 0.5 * (LReal(zb) - LReal(za));
  if (den == 0.0) return int32((int64(ua) + ub) >> 1);
  return RoundFix((a + 0.5 * (b - a)) / den);
}

} // namespace

void DrawPortSetUpTriangle(const FixVertex* v, const FixColour* c, const FixUV* uv, int32 height,
                           TriangleSetup& out)
{
  TriangleVertex t[3] = {MakeVertex(v[0], c[0], uv ? &uv[0] : nullptr),
                         MakeVertex(v[1], c[1], uv ? &uv[1] : nullptr),
                         MakeVertex(v[2], c[2], uv ? &uv[2] : nullptr)};
  const int32 attributes = uv ? ATTRIBUTES : 5;
  SortByY(t);
  const int64 y0 = t[0].y, y1 = t[1].y, y2 = t[2].y;
  const int64 X0 = t[0].a[0] >> 8, X1 = t[1].a[0] >> 8, X2 = t[2].a[0] >> 8;
  const int64 m = (y1 - y2) * X0 + (y2 - y0) * X1 + (y0 - y1) * X2;
  for (int32 k = 0; k < ATTRIBUTES; ++k) out.perPixel[k] = out.perRow[k] = 0;
  if (m != 0) {
    const LReal inverse = 1.0 / LReal(m);
    for (int32 k = 1; k < attributes; ++k) {
      const int64 sum =
        int64(t[0].a[k]) * (y1 - y2) + int64(t[1].a[k]) * (y2 - y0) + int64(t[2].a[k]) * (y0 - y1);
      if (k == 1) {
        out.perPixel[k] = GeSaturateInt32(inverse * LReal(sum));
      } else {
        const int64 d = DivTrunc(sum, m, inverse);
        out.perPixel[k] = std::abs(d) > GRADIENT_LIMIT ? 0 : int32(d);
      }
    }
  }
  if (y2 != y0) {
    const LReal inverse = Reciprocal(y2 - y0);
    for (int32 k = 0; k < attributes; ++k)
      out.perRow[k] = Clamp32(DivTrunc(int64(t[2].a[k]) - t[0].a[k], y2 - y0, inverse));
  }
  out.y0 = int32(y0);
  for (int32 k = 0; k < ATTRIBUTES; ++k) out.top[k] = t[0].a[k];
  for (int32 half = 0; half < 2; ++half) {
    const TriangleVertex& from = t[half];
    const TriangleVertex& to = t[half + 1];
    TriangleSetup::Half& h = out.half[half];
    // Rows outside the image are skipped by jumping the running values, not by walking them.
    h.first = int32(std::max<int64>(from.y, 0));
    h.last = int32(std::min<int64>(to.y, height) - 1);
    h.shortX = h.shortStep = 0;
    if (to.y == from.y || h.first > h.last) {
      h.first = 1, h.last = 0;
      continue;
    }
    const int64 rows = int64(to.y) - from.y;
    h.shortStep = Clamp32(DivTrunc(int64(to.a[0]) - from.a[0], rows, Reciprocal(rows)));
    h.shortX = WrapTimes(from.a[0], int64(h.first) - from.y, h.shortStep);
  }
}

int32 DrawPort::DrawTriangleGouraud(const FixVertex* v, const FixColour* c)
{
  if (!pixels || !v || !c) return 0;
  TriangleSetup t;
  DrawPortSetUpTriangle(v, c, nullptr, height, t);
  DrawPortWalkTriangle<5>(t, [this](int32 y, const int32* a, const int32* d, int32 shortX) {
    DrawSpanGouraud(y, a[0], shortX, a[1], d[1], a[2], d[2], a[3], d[3], a[4], d[4]);
  });
  return 1;
}

int32 DrawPort::DrawTriangleTextured(const FixVertex* v, const FixColour* c, const FixUV* uv)
{
  if (!pixels || !v || !c || !uv) return 0;
  TriangleSetup t;
  DrawPortSetUpTriangle(v, c, uv, height, t);
  DrawPortWalkTriangle<7>(t, [this](int32 y, const int32* a, const int32* d, int32 shortX) {
    DrawSpanTextured(y, a[0], shortX, a[1], d[1], a[2], d[2], a[3], d[3], a[4], d[4], a[5], d[5], a[6], d[6]);
  });
  return 1;
}

int32 DrawPort::DrawTexturedSubdivided(const FixVertex* v, const FixColour* c, const FixUV* uv, int32 level)
{
  const int64 xmin = std::min({v[0].x, v[1].x, v[2].x}), xmax = std::max({v[0].x, v[1].x, v[2].x});
  const int64 ymin = std::min({v[0].y, v[1].y, v[2].y}), ymax = std::max({v[0].y, v[1].y, v[2].y});
  // The halvings are limited: a triangle of huge extent would otherwise recurse for ever.
  if ((xmax - xmin < SUBDIVIDE_X && ymax - ymin < SUBDIVIDE_Y) || level >= SUBDIVIDE_LEVELS)
    return DrawTriangleTextured(v, c, uv);
  FixVertex mv[3];
  FixColour mc[3];
  FixUV muv[3];
  const int32 ends[3][2] = {{0, 1}, {1, 2}, {2, 0}}; // AB, BC, CA
  for (int32 e = 0; e < 3; ++e) {
    const int32 a = ends[e][0], b = ends[e][1];
    auto half = [](int32 p, int32 q) { return int32((int64(p) + q) >> 1); };
    mv[e] = {half(v[a].x, v[b].x), half(v[a].y, v[b].y), half(v[a].z, v[b].z)};
    mc[e] = {half(c[a].r, c[b].r), half(c[a].g, c[b].g), half(c[a].b, c[b].b)};
    muv[e] = {MidUV(v[a].z, uv[a].u, v[b].z, uv[b].u), MidUV(v[a].z, uv[a].v, v[b].z, uv[b].v), 0};
  }
  const FixVertex t0v[3] = {v[0], mv[0], mv[2]}, t1v[3] = {mv[0], v[1], mv[1]}, t2v[3] = {mv[1], v[2], mv[2]},
                  t3v[3] = {mv[0], mv[1], mv[2]};
  const FixColour t0c[3] = {c[0], mc[0], mc[2]}, t1c[3] = {mc[0], c[1], mc[1]}, t2c[3] = {mc[1], c[2], mc[2]},
                  t3c[3] = {mc[0], mc[1], mc[2]};
  const FixUV t0t[3] = {uv[0], muv[0], muv[2]}, t1t[3] = {muv[0], uv[1], muv[1]},
              t2t[3] = {muv[1], uv[2], muv[2]}, t3t[3] = {muv[0], muv[1], muv[2]};
  DrawTexturedSubdivided(t0v, t0c, t0t, level + 1);
  DrawTexturedSubdivided(t1v, t1c, t1t, level + 1);
  DrawTexturedSubdivided(t2v, t2c, t2t, level + 1);
  return DrawTexturedSubdivided(t3v, t3c, t3t, level + 1);
}

namespace {

// Fan triangle (0, i, i + 1) of a screen polygon in fixed point; uv may be null.
void FanTriangle(const Vector* points, const Vector* colours, const Vector* uvs, int32 i, FixVertex* v,
                 FixColour* c, FixUV* t)
{
  const int32 corner[3] = {0, i, i + 1};
  for (int32 k = 0; k < 3; ++k) {
    v[k] = ToFix(points[corner[k]]);
    c[k] = ToFixColour(colours ? &colours[corner[k]] : nullptr);
    if (!uvs) continue;
    const Vector& uv = uvs[corner[k]];
    t[k] = {RoundFix(LReal(uv.x) * 65536.0), RoundFix(LReal(uv.y) * 65536.0), 0};
  }
}

} // namespace

int32 DrawPort::DrawPolygonZ(const Vector* points, const Vector* colours, int32 count)
{
  if (!pixels || !zBuffer || !points) return 0;
  if (count < 3) return 2;
  int32 result = 0;
  for (int32 i = 1; i + 1 < count; ++i) {
    FixVertex v[3];
    FixColour c[3];
    FanTriangle(points, colours, nullptr, i, v, c, nullptr);
    result = DrawTriangleGouraud(v, c);
  }
  return result;
}

int32 DrawPort::DrawPolygonTextured(const Vector* points, const Vector* colours, const Vector* uvs,
                                    int32 count)
{
  if (!pixels || !zBuffer || !points) return 0;
  if (!texture || !uvs) return DrawPolygonZ(points, colours, count);
  if (count < 3) return 2;
  int32 result = 0;
  for (int32 i = 1; i + 1 < count; ++i) {
    FixVertex v[3];
    FixColour c[3];
    FixUV t[3];
    FanTriangle(points, colours, uvs, i, v, c, t);
    result = subdivide ? DrawTexturedSubdivided(v, c, t, 0) : DrawTriangleTextured(v, c, t);
  }
  return result;
}
