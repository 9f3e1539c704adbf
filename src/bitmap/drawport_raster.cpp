// The triangle rasteriser of the software drawport: convex screen polygons become fans of fixed-point
// triangles, each triangle is set up once (gradients per pixel and per scanline) and walked scanline by
// scanline into the concrete drawport's spans. Large textured triangles are first subdivided with
// perspective-correct texture coordinates at the new vertices.
//
// Fixed point: x in 1/256 pixel, y in whole pixels, depth x 256; colours and texture coordinates in
// 1/65536. Set-up products are 64-bit; the per-scanline values wrap as 32-bit integers, exactly as the
// incremental walk would.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "bitmap/drawport.h"
#include "bitmap/drawport_triangle.h"
#include "foundation/ge_convert.h"

namespace {

// Gradients whose magnitude exceeds this are drawn flat: a sliver would otherwise overflow.
constexpr int64 GRADIENT_LIMIT = 30000;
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

constexpr int32 LANES = TRIANGLE_LANES;

// The gradients of the set-up from the sorted corners' attributes a (lanes from N on are not read), the edge
// heights e0 = y1 - y2, e1 = y2 - y0, e2 = y0 - y1 and the double signed area m.
template <int32 N>
void ScalarGradients(const int32 (*a)[LANES], int64 e0, int64 e1, int64 e2, int64 m, TriangleSetup& out)
{
  // Every entry is written once (the attributes beyond N are 0).
  for (int32 k = N; k < LANES; ++k) out.perPixel[k] = out.perRow[k] = out.top[k] = 0;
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
  for (int32 k = 0; k < N; ++k) out.top[k] = a[0][k];
}

#if defined(__x86_64__) && defined(__GNUC__)
bool VectorSetUpAvailable() { return __builtin_cpu_supports("avx2"); }

// In a triangle fewer rows high, every product and sum of ScalarGradients (attributes below 2^31 times
// edge heights whose magnitudes add up to twice the triangle's height) stays below 2^53: exact in
// doubles, so that the same divisions of doubles give its results.
constexpr int64 VECTOR_ROWS = int64(1) << 20;

#pragma GCC push_options
#pragma GCC target("avx2")
inline __m256d LowHalf(__m256i v) { return _mm256_cvtepi32_pd(_mm256_castsi256_si128(v)); }
inline __m256d HighHalf(__m256i v) { return _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)); }

// a0 e0 + a1 e1 + a2 e2 for four attributes.
inline __m256d Weighted(__m256d a0, __m256d a1, __m256d a2, int32 e0, int32 e1, int32 e2)
{
  return _mm256_add_pd(
    _mm256_add_pd(_mm256_mul_pd(a0, _mm256_set1_pd(e0)), _mm256_mul_pd(a1, _mm256_set1_pd(e1))),
    _mm256_mul_pd(a2, _mm256_set1_pd(e2)));
}

// The attributes of one corner in walking order, with 0 in the lanes beyond them.
template <bool UV>
inline __m256i CornerAttributes(const FixVertex& v, const FixColour& c, const FixUV* uv)
{
  // Word by word: the records were just stored that way, and only loads of the same words take their
  // values straight from the stores.
  if constexpr (UV) return _mm256_setr_epi32(v.x, v.z, c.r, c.g, c.b, uv->u, uv->v, 0);
  return _mm256_setr_epi32(v.x, v.z, c.r, c.g, c.b, 0, 0, 0);
}

// Four quotients truncated towards zero and saturated, as Clamp32 of the truncated quotient.
inline __m128i TruncSaturate4(__m256d q)
{
  return _mm256_cvttpd_epi32(
    _mm256_min_pd(_mm256_max_pd(q, _mm256_set1_pd(-2147483648.0)), _mm256_set1_pd(2147483647.0)));
}

// The gradients of ScalarGradients and the short edges' steps of SetUp for every attribute at once, in
// the same double arithmetic, from the corners in the sorted order. The quotients share as few vector
// divisions as their number allows (three without texture coordinates, four with): each lane divides
// exactly as the scalar division would.
template <bool UV>
void VectorGradients(const FixVertex* v, const FixColour* c, const FixUV* uv, const int32* order, int32 e0,
                     int32 e1, int32 e2, int64 m, TriangleSetup& out, int32* shortStep)
{
  const int32 i0 = order[0], i1 = order[1], i2 = order[2];
  const __m256i a0 = CornerAttributes<UV>(v[i0], c[i0], UV ? &uv[i0] : nullptr);
  const __m256i a1 = CornerAttributes<UV>(v[i1], c[i1], UV ? &uv[i1] : nullptr);
  const __m256i a2 = CornerAttributes<UV>(v[i2], c[i2], UV ? &uv[i2] : nullptr);
  _mm256_store_si256(reinterpret_cast<__m256i*>(out.top), a0);
  // Per pixel: the weighted sums (x, depth, red, green | blue, u, v, 0) over the double area.
  const __m256d sumLo = Weighted(LowHalf(a0), LowHalf(a1), LowHalf(a2), e0, e1, e2);
  const __m256d sumHi = Weighted(HighHalf(a0), HighHalf(a1), HighHalf(a2), e0, e1, e2);
  // Per scanline: the long edge's differences over its rows.
  const __m256d diffLo = _mm256_sub_pd(LowHalf(a2), LowHalf(a0));
  const __m256d diffHi = _mm256_sub_pd(HighHalf(a2), HighHalf(a0));
  // Per scanline of each half: the short edge's x difference over its rows (1 in place of no rows,
  // whose step is never read; likewise for a zero area or a long edge of no rows).
  const LReal shortX0 = LReal(int64(v[i1].x) - v[i0].x), shortX1 = LReal(int64(v[i2].x) - v[i1].x);
  const LReal rows0 = e2 != 0 ? LReal(-e2) : 1.0, rows1 = e0 != 0 ? LReal(-e0) : 1.0;
  const LReal area = m != 0 ? LReal(m) : 1.0, rows = e1 != 0 ? LReal(e1) : 1.0;
  // red, green, blue, u per pixel; the long edge's x, depth, red, green per scanline.
  const __m128i colours =
    TruncSaturate4(_mm256_div_pd(_mm256_permute2f128_pd(sumLo, sumHi, 0x21), _mm256_set1_pd(area)));
  const __m128i edgeLo = TruncSaturate4(_mm256_div_pd(diffLo, _mm256_set1_pd(rows)));
  // The inverse area that the depth's change is scaled by, as the scalar set-up has it, shares a lane.
  __m256d third, fourth;
  if constexpr (UV) {
    // blue, u, v per scanline and the inverse; v per pixel and the short steps.
    third = _mm256_div_pd(_mm256_blend_pd(diffHi, _mm256_set1_pd(1.0), 0x8),
                          _mm256_setr_pd(rows, rows, rows, area));
    fourth = _mm256_div_pd(
      _mm256_blend_pd(_mm256_permute4x64_pd(sumHi, 0x02), _mm256_setr_pd(0.0, shortX0, shortX1, 0.0), 0xE),
      _mm256_setr_pd(area, rows0, rows1, 1.0));
  } else {
    // blue per scanline, the short steps and the inverse.
    third = _mm256_div_pd(_mm256_blend_pd(diffHi, _mm256_setr_pd(0.0, shortX0, shortX1, 1.0), 0xE),
                          _mm256_setr_pd(rows, rows0, rows1, area));
    fourth = third;
  }
  const __m128i thirdInt = TruncSaturate4(third), fourthInt = TruncSaturate4(fourth);
  shortStep[0] = _mm_extract_epi32(UV ? fourthInt : thirdInt, 1);
  shortStep[1] = _mm_extract_epi32(UV ? fourthInt : thirdInt, 2);
  // Changes per pixel in walking order: x (none), depth, red, green | blue, u, v, 0.
  __m256i perPixel = _mm256_setzero_si256();
  if (m != 0) {
    const __m128d upper = _mm256_extractf128_pd(third, 1), sums = _mm256_castpd256_pd128(sumLo);
    const LReal inverse = _mm_cvtsd_f64(_mm_unpackhi_pd(upper, upper));
    const int32 depth = GeSaturateInt32(inverse * _mm_cvtsd_f64(_mm_unpackhi_pd(sums, sums)));
    __m256i d = _mm256_set_m128i(_mm_srli_si128(colours, 8), _mm_slli_si128(colours, 8));
    if constexpr (UV) d = _mm256_blend_epi32(d, _mm256_set1_epi32(_mm_cvtsi128_si32(fourthInt)), 0x40);
    const __m256i limit = _mm256_set1_epi32(GRADIENT_LIMIT);
    const __m256i beyond = _mm256_or_si256(
      _mm256_cmpgt_epi32(d, limit), _mm256_cmpgt_epi32(_mm256_sub_epi32(_mm256_setzero_si256(), limit), d));
    perPixel = _mm256_blend_epi32(_mm256_andnot_si256(beyond, d), _mm256_set1_epi32(depth), 0x02);
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(out.perPixel), perPixel);
  __m256i perRow = _mm256_setzero_si256();
  if (e1 != 0) {
    // Without texture coordinates only blue follows in the upper half.
    const __m128i keep = UV ? _mm_setr_epi32(-1, -1, -1, 0) : _mm_setr_epi32(-1, 0, 0, 0);
    perRow = _mm256_set_m128i(_mm_and_si128(thirdInt, keep), edgeLo);
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(out.perRow), perRow);
}
#pragma GCC pop_options
#else
bool VectorSetUpAvailable() { return false; }
constexpr int64 VECTOR_ROWS = 0;
template <bool UV>
void VectorGradients(const FixVertex*, const FixColour*, const FixUV*, const int32*, int32, int32, int32,
                     int64, TriangleSetup&, int32*)
{}
#endif

std::atomic<bool> vectorSetUp{VectorSetUpAvailable()};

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
  const int32 x[3] = {v[order[0]].x, v[order[1]].x, v[order[2]].x};
  const int64 y0 = y[0], y1 = y[1], y2 = y[2];
  const int64 e0 = y1 - y2, e1 = y2 - y0, e2 = y0 - y1;
  const int64 m = e0 * (x[0] >> 8) + e1 * (x[1] >> 8) + e2 * (x[2] >> 8);
  out.y0 = int32(y0);
  int32 shortStep[2];
  const bool vector = e1 < VECTOR_ROWS && vectorSetUp.load(std::memory_order_relaxed);
  if (vector) {
    VectorGradients<N == 7>(v, c, uv, order, int32(e0), int32(e1), int32(e2), m, out, shortStep);
  } else {
    int32 a[3][LANES];
    for (int32 i = 0; i < 3; ++i) {
      const int32 j = order[i];
      a[i][0] = v[j].x, a[i][1] = v[j].z, a[i][2] = c[j].r, a[i][3] = c[j].g, a[i][4] = c[j].b;
      if constexpr (N == 7) a[i][5] = uv[j].u, a[i][6] = uv[j].v;
    }
    ScalarGradients<N>(a, e0, e1, e2, m, out);
  }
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
    h.shortStep = vector ? shortStep[half] : Clamp32(DivTrunc(int64(x[half + 1]) - x[half], toY - fromY));
    h.shortX = WrapTimes(x[half], int64(h.first) - fromY, h.shortStep);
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

bool DrawPortUseVectorSetUp(bool on)
{
  const bool use = on && VectorSetUpAvailable();
  vectorSetUp.store(use, std::memory_order_relaxed);
  return use;
}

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
  // The halvings are limited: a triangle of huge extent would otherwise recurse for ever.
  if (DrawPortUndivided(v) || level >= SUBDIVIDE_LEVELS) return DrawTriangleTextured(v, c, uv);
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

// Two consecutive reals into the low lanes; Vectors are only as aligned as their reals.
inline __m128 LoadTwo(const Real* p)
{
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

inline __m128d LoadPair(const Real* p) { return _mm_cvtps_pd(LoadTwo(p)); }
#endif

} // namespace

#if defined(__x86_64__) && defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx2")
// Four values rounded as RoundFix rounds them; a NaN is left to the caller.
inline __m128i RoundFixQuad(__m256d v)
{
  const __m256d half = _mm256_or_pd(_mm256_and_pd(v, _mm256_set1_pd(-0.0)), _mm256_set1_pd(0.5));
  return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_add_pd(v, half), _mm256_set1_pd(2147483647.0)));
}

// One corner four values at a time: (x, y, depth, red), (green, blue, u, v). False for a value that
// is not a number, which the caller converts one by one.
template <bool UV>
[[gnu::always_inline]] inline bool FixCornerVector(const Vector& p, const Vector* colour, const Vector* uv,
                                                   FixVertex& v, FixColour& c, FixUV* t)
{
  const __m128 xy = LoadTwo(&p.x);
  const __m128 zr = _mm_unpacklo_ps(_mm_load_ss(&p.z), colour ? _mm_load_ss(&colour->x) : _mm_setzero_ps());
  __m128 gbuv = colour ? LoadTwo(&colour->y) : _mm_setzero_ps();
  if constexpr (UV) gbuv = _mm_movelh_ps(gbuv, LoadTwo(&uv->x));
  const __m256d first =
    _mm256_mul_pd(_mm256_cvtps_pd(_mm_movelh_ps(xy, zr)), _mm256_setr_pd(256.0, 1.0, 256.0, 65536.0));
  const __m256d second = _mm256_mul_pd(_mm256_cvtps_pd(gbuv), _mm256_set1_pd(65536.0));
  const __m256d nan =
    _mm256_or_pd(_mm256_cmp_pd(first, first, _CMP_UNORD_Q), _mm256_cmp_pd(second, second, _CMP_UNORD_Q));
  if (_mm256_movemask_pd(nan) != 0) return false;
  const __m128i a = RoundFixQuad(first), b = RoundFixQuad(second);
  v = {_mm_cvtsi128_si32(a), _mm_extract_epi32(a, 1), _mm_extract_epi32(a, 2)};
  c = {_mm_extract_epi32(a, 3), _mm_cvtsi128_si32(b), _mm_extract_epi32(b, 1)};
  if constexpr (UV) *t = {_mm_extract_epi32(b, 2), _mm_extract_epi32(b, 3), 0};
  return true;
}

// DrawPortFixCorners with FixCornerVector; answers how many corners it converted before one with a value
// that is not a number.
template <bool UV>
int32 FixCornersVector(const Vector* points, const Vector* colours, const Vector* uvs, int32 first,
                       int32 count, FixVertex* v, FixColour* c, FixUV* t)
{
  for (int32 k = 0; k < count; ++k) {
    const int32 i = first + k;
    if (!FixCornerVector<UV>(points[i], colours ? &colours[i] : nullptr, UV ? &uvs[i] : nullptr, v[k], c[k],
                             UV ? &t[k] : nullptr))
      return k;
  }
  return count;
}
#pragma GCC pop_options
#else
template <bool UV>
int32 FixCornersVector(const Vector*, const Vector*, const Vector*, int32, int32, FixVertex*, FixColour*,
                       FixUV*)
{
  return 0;
}
#endif

namespace {

// One corner, two values at a time where the processor has it.
template <bool UV>
void FixCorner(const Vector& p, const Vector* colour, const Vector* uv, FixVertex& v, FixColour& c, FixUV* t)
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
  if constexpr (UV) {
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
    if constexpr (UV) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), RoundFixPair(uvPair));
      *t = {out[0], out[1], 0};
    }
    return;
  }
#endif
  v = ToFix(p);
  c = ToFixColour(colour);
  if constexpr (UV) *t = {RoundFix(LReal(uv->x) * 65536.0), RoundFix(LReal(uv->y) * 65536.0), 0};
}

} // namespace

template <bool UV>
void DrawPortFixCorners(const Vector* points, const Vector* colours, const Vector* uvs, int32 first,
                        int32 count, FixVertex* v, FixColour* c, FixUV* t)
{
  const bool vector = vectorSetUp.load(std::memory_order_relaxed);
  for (int32 k = 0; k < count; ++k) {
    if (vector)
      k +=
        FixCornersVector<UV>(points, colours, uvs, first + k, count - k, v + k, c + k, UV ? t + k : nullptr);
    if (k == count) break;
    // Without vectors, or a value that is not a number: this corner by the pairs.
    const int32 i = first + k;
    FixCorner<UV>(points[i], colours ? &colours[i] : nullptr, UV ? &uvs[i] : nullptr, v[k], c[k],
                  UV ? &t[k] : nullptr);
  }
}

template void DrawPortFixCorners<false>(const Vector*, const Vector*, const Vector*, int32, int32, FixVertex*,
                                        FixColour*, FixUV*);
template void DrawPortFixCorners<true>(const Vector*, const Vector*, const Vector*, int32, int32, FixVertex*,
                                       FixColour*, FixUV*);

int32 DrawPort::DrawPolygonZ(const Vector* points, const Vector* colours, int32 count)
{
  return PolygonZ(*this, points, colours, count);
}

int32 DrawPort::DrawPolygonTextured(const Vector* points, const Vector* colours, const Vector* uvs,
                                    int32 count)
{
  return PolygonTextured(*this, points, colours, uvs, count);
}
