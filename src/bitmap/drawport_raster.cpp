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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// a / b truncated towards zero. Below 2^53 both are exact doubles and the rounded quotient never
// crosses an integer (the distance to the next one is at least 1 / |b|, the rounding error below it),
// so one division of doubles gives the exact result; larger numerators divide as integers.
inline int64 DivTrunc(int64 a, int64 b)
{
  constexpr int64 EXACT = int64(1) << 53;
  if (a > -EXACT && a < EXACT) return int64(LReal(a) / LReal(b));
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

FixVertex ToFix(const Vector& p)
{
  return {RoundFix(LReal(p.x) * 256.0), RoundFix(p.y), RoundFix(LReal(p.z) * 256.0)};
}

FixColour ToFixColour(const Vector* c)
{
  if (!c) return {0, 0, 0};
  return {RoundFix(LReal(c->x) * 65536.0), RoundFix(LReal(c->y) * 65536.0), RoundFix(LReal(c->z) * 65536.0)};
}

// The set-up for N attributes (5 without texture coordinates, else 7).
template <int32 N>
void SetUp(const FixVertex* v, const FixColour* c, const FixUV* uv, int32 height, TriangleSetup& out)
{
  // Sorted by y as the set-up needs it, equal y values keeping their given order: vertices 0 and 1
  // swap when y1 < y0; then vertex 2 comes first when y2 < y0, else 1 and 2 swap when y2 < y1.
  const int32 ya = std::clamp(v[0].y, -ROW_LIMIT, ROW_LIMIT), yb = std::clamp(v[1].y, -ROW_LIMIT, ROW_LIMIT),
              yc = std::clamp(v[2].y, -ROW_LIMIT, ROW_LIMIT);
  int32 order[3] = {0, 1, 2}, y[3] = {ya, yb, yc};
  if (y[1] < y[0]) std::swap(order[0], order[1]), std::swap(y[0], y[1]);
  if (y[2] < y[0]) {
    order[2] = std::exchange(order[1], std::exchange(order[0], order[2]));
    y[2] = std::exchange(y[1], std::exchange(y[0], y[2]));
  } else if (y[2] < y[1]) {
    std::swap(order[1], order[2]), std::swap(y[1], y[2]);
  }
  int32 a[3][N];
  for (int32 i = 0; i < 3; ++i) {
    const int32 j = order[i];
    a[i][0] = v[j].x, a[i][1] = v[j].z, a[i][2] = c[j].r, a[i][3] = c[j].g, a[i][4] = c[j].b;
    if constexpr (N == 7) a[i][5] = uv[j].u, a[i][6] = uv[j].v;
  }
  const int64 y0 = y[0], y1 = y[1], y2 = y[2];
  const int64 e0 = y1 - y2, e1 = y2 - y0, e2 = y0 - y1;
  const int64 m = e0 * (a[0][0] >> 8) + e1 * (a[1][0] >> 8) + e2 * (a[2][0] >> 8);
  // Every entry is written once (the attributes beyond N are 0).
  for (int32 k = N; k < ATTRIBUTES; ++k) out.perPixel[k] = out.perRow[k] = out.top[k] = 0;
  out.perPixel[0] = 0;
  if (m != 0) {
    const LReal inverse = 1.0 / LReal(m);
    out.perPixel[1] = GeSaturateInt32(inverse * LReal(a[0][1] * e0 + a[1][1] * e1 + a[2][1] * e2));
    for (int32 k = 2; k < N; ++k) {
      const int64 d = DivTrunc(a[0][k] * e0 + a[1][k] * e1 + a[2][k] * e2, m);
      out.perPixel[k] = std::abs(d) > GRADIENT_LIMIT ? 0 : int32(d);
    }
  } else {
    for (int32 k = 1; k < N; ++k) out.perPixel[k] = 0;
  }
  for (int32 k = 0; k < N; ++k) out.perRow[k] = e1 != 0 ? Clamp32(DivTrunc(int64(a[2][k]) - a[0][k], e1)) : 0;
  out.y0 = int32(y0);
  for (int32 k = 0; k < N; ++k) out.top[k] = a[0][k];
  for (int32 half = 0; half < 2; ++half) {
    const int64 fromY = y[half], toY = y[half + 1];
    TriangleSetup::Half& h = out.half[half];
    // Rows outside the image are skipped by jumping the running values, not by walking them.
    h.first = int32(std::max<int64>(fromY, 0));
    h.last = int32(std::min<int64>(toY, height) - 1);
    h.shortX = h.shortStep = 0;
    if (toY == fromY || h.first > h.last) {
      h.first = 1, h.last = 0;
      continue;
    }
    const int64 rows = toY - fromY;
    h.shortStep = Clamp32(DivTrunc(int64(a[half + 1][0]) - a[half][0], rows));
    h.shortX = WrapTimes(a[half][0], int64(h.first) - fromY, h.shortStep);
  }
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
  if (uv)
    SetUp<7>(v, c, uv, height, out);
  else
    SetUp<5>(v, c, nullptr, height, out);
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

#if defined(__SSE2__)
// Two values rounded as RoundFix rounds them; a NaN is left to the caller.
inline __m128i RoundFixPair(__m128d v)
{
  const __m128d half = _mm_or_pd(_mm_and_pd(v, _mm_set1_pd(-0.0)), _mm_set1_pd(0.5));
  // Beyond the lower limit the conversion answers INT32_MIN itself.
  return _mm_cvttpd_epi32(_mm_min_pd(_mm_add_pd(v, half), _mm_set1_pd(2147483647.0)));
}

inline __m128d LoadPair(const Real* p)
{
  return _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p))));
}
#endif

// One corner of a screen polygon in fixed point; colour and uv may be null (a missing colour is black).
void ToFixCorner(const Vector& p, const Vector* colour, const Vector* uv, FixVertex& v, FixColour& c,
                 FixUV* t)
{
#if defined(__SSE2__)
  // Two values at a time: (x, y), (depth, red), (green, blue), (u, v).
  const __m128d xy = _mm_mul_pd(LoadPair(&p.x), _mm_set_pd(1.0, 256.0));
  const __m128 zr = _mm_unpacklo_ps(_mm_load_ss(&p.z), colour ? _mm_load_ss(&colour->x) : _mm_setzero_ps());
  const __m128d zRed = _mm_mul_pd(_mm_cvtps_pd(zr), _mm_set_pd(65536.0, 256.0));
  const __m128d gb = colour ? _mm_mul_pd(LoadPair(&colour->y), _mm_set1_pd(65536.0)) : _mm_setzero_pd();
  __m128d nan =
    _mm_or_pd(_mm_cmpunord_pd(xy, xy), _mm_or_pd(_mm_cmpunord_pd(zRed, zRed), _mm_cmpunord_pd(gb, gb)));
  __m128d uvPair = _mm_setzero_pd();
  if (uv) {
    uvPair = _mm_mul_pd(LoadPair(&uv->x), _mm_set1_pd(65536.0));
    nan = _mm_or_pd(nan, _mm_cmpunord_pd(uvPair, uvPair));
  }
  if (_mm_movemask_pd(nan) == 0) {
    alignas(16) int32 out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out),
                    _mm_unpacklo_epi64(RoundFixPair(xy), RoundFixPair(zRed)));
    v = {out[0], out[1], out[2]};
    c.r = out[3];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), RoundFixPair(gb));
    c.g = out[0], c.b = out[1];
    if (uv) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), RoundFixPair(uvPair));
      *t = {out[0], out[1], 0};
    }
    return;
  }
#endif
  v = ToFix(p);
  c = ToFixColour(colour);
  if (uv) *t = {RoundFix(LReal(uv->x) * 65536.0), RoundFix(LReal(uv->y) * 65536.0), 0};
}

// Converts the fan triangles (0, i, i + 1) of a screen polygon into fixed point, every corner once, and
// calls draw(v, c, uv) for each (uv null without texture coordinates); answers the last result.
template <class Draw>
int32 DrawFan(const Vector* points, const Vector* colours, const Vector* uvs, int32 count, Draw&& draw)
{
  FixVertex v[3];
  FixColour c[3];
  FixUV t[3];
  FixUV* tp = uvs ? t : nullptr;
  auto corner = [&](int32 i, int32 k) {
    ToFixCorner(points[i], colours ? &colours[i] : nullptr, uvs ? &uvs[i] : nullptr, v[k], c[k],
                tp ? &t[k] : nullptr);
  };
  corner(0, 0);
  corner(1, 1);
  int32 result = 0;
  for (int32 i = 1; i + 1 < count; ++i) {
    corner(i + 1, 2);
    result = draw(v, c, tp);
    v[1] = v[2], c[1] = c[2], t[1] = t[2];
  }
  return result;
}

} // namespace

int32 DrawPort::DrawPolygonZ(const Vector* points, const Vector* colours, int32 count)
{
  if (!pixels || !zBuffer || !points) return 0;
  if (count < 3) return 2;
  return DrawFan(
    points, colours, nullptr, count,
    [this](const FixVertex* v, const FixColour* c, const FixUV*) { return DrawTriangleGouraud(v, c); });
}

int32 DrawPort::DrawPolygonTextured(const Vector* points, const Vector* colours, const Vector* uvs,
                                    int32 count)
{
  if (!pixels || !zBuffer || !points) return 0;
  if (!texture || !uvs) return DrawPolygonZ(points, colours, count);
  if (count < 3) return 2;
  return DrawFan(points, colours, uvs, count, [this](const FixVertex* v, const FixColour* c, const FixUV* t) {
    return subdivide ? DrawTexturedSubdivided(v, c, t, 0) : DrawTriangleTextured(v, c, t);
  });
}
