// The system layer's drawports: the image factory, the bitmap block, and the pixel operations of each
// depth. Depths 16, 24 and 32 share one set of loops over a pixel-format description, so that the
// format is chosen once per drawport and never tested inside a loop.
#include "system/win_drawport.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "bitmap/base_bitmap.h"
#include "bitmap/drawport_triangle.h"
#include "foundation/ge_convert.h"
#include "foundation/ge_memory.h"
#include "system/gl_drawport.h"

static_assert(std::endian::native == std::endian::little, "pixel words are stored little-endian");

const uchar OrderedDither[8][8] = {
  {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
  {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
  {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

namespace {

inline int32 Clamp255(int32 v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
inline int32 Wrap(int32 a, int32 b) { return int32(uint32(a) + uint32(b)); }
inline int32 WrapTimes(int32 a, int64 k, int32 d) { return int32(uint32(a) + uint32(uint64(k * d))); }
inline void PutLE16(uchar* p, uint32 v)
{
  p[0] = uchar(v);
  p[1] = uchar(v >> 8);
}
inline uint32 GetLE16(const uchar* p) { return uint32(p[0]) | uint32(p[1]) << 8; }
inline void PutLE32(uchar* p, uint32 v) { std::memcpy(p, &v, 4); }
inline uint32 GetLE32(const uchar* p)
{
  uint32 v;
  std::memcpy(&v, p, 4);
  return v;
}

// Fills beyond this size bypass the caches: what a whole-image clear writes is not read back soon, and
// streaming stores spare reading every line before it is overwritten.
constexpr std::size_t STREAM_FILL_BYTES = std::size_t(8) << 20;

// Fills bytes with a pixel pattern of period size (2, 3 or 4 bytes), the aligned middle with streaming
// stores where the processor has them.
void StreamFill(uchar* p, std::size_t bytes, const uchar* pixel, int32 size)
{
  std::size_t i = 0;
#if defined(__SSE2__)
  const std::size_t head = std::min(bytes, (16 - (reinterpret_cast<std::uintptr_t>(p) & 15)) & 15);
  for (; i < head; ++i) p[i] = pixel[i % size];
  if (bytes - i >= 48) {
    // 48 bytes hold whole periods of 2, 3 and 4 bytes.
    alignas(16) uchar pattern[48];
    for (int32 k = 0; k < 48; ++k) pattern[k] = pixel[(i + k) % size];
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern));
    const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16));
    const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 32));
    for (; bytes - i >= 48; i += 48) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(p + i), a);
      _mm_stream_si128(reinterpret_cast<__m128i*>(p + i + 16), b);
      _mm_stream_si128(reinterpret_cast<__m128i*>(p + i + 32), c);
    }
  }
#endif
  for (; i < bytes; ++i) p[i] = pixel[i % size];
}

void StreamFillEnd()
{
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// Clips the segment (x1, y1)-(x2, y2) to the rectangle 0..w-1 x 0..h-1. False when nothing is left;
// else the ends move onto the visible part (rounded to pixels) and t0, t1 give the parameters of the
// new ends along the old segment, for the interpolation of depth.
bool ClipSegment(int32 w, int32 h, int32& x1, int32& y1, int32& x2, int32& y2, LReal& t0, LReal& t1)
{
  t0 = 0.0;
  t1 = 1.0;
  if (x1 >= 0 && x1 < w && y1 >= 0 && y1 < h && x2 >= 0 && x2 < w && y2 >= 0 && y2 < h) return true;
  const LReal dx = LReal(x2) - x1, dy = LReal(y2) - y1;
  const LReal p[4] = {-dx, dx, -dy, dy};
  const LReal q[4] = {LReal(x1) - 0.0, LReal(w - 1) - x1, LReal(y1) - 0.0, LReal(h - 1) - y1};
  for (int32 i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const LReal r = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
  }
  if (t0 > t1) return false;
  const LReal ox = x1, oy = y1;
  x1 = std::clamp(GeRoundSaturate<int32>(ox + t0 * dx), 0, w - 1);
  y1 = std::clamp(GeRoundSaturate<int32>(oy + t0 * dy), 0, h - 1);
  x2 = std::clamp(GeRoundSaturate<int32>(ox + t1 * dx), 0, w - 1);
  y2 = std::clamp(GeRoundSaturate<int32>(oy + t1 * dy), 0, h - 1);
  return true;
}

// Walks the 8-connected path of a line, both ends included: straight runs for vertical and horizontal
// lines, else the error walk whose diagonal steps come first. plot(x, y, diagonal) is called per pixel;
// diagonal tells whether the step that reached the pixel was a diagonal one (false for the first).
template <class Plot>
void WalkLine(int32 x1, int32 y1, int32 x2, int32 y2, Plot&& plot)
{
  const int32 sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
  int32 x = x1, y = y1;
  plot(x, y, false);
  if (x1 == x2) {
    while (y != y2) plot(x, y += sy, false);
    return;
  }
  if (y1 == y2) {
    while (x != x2) plot(x += sx, y, false);
    return;
  }
  const int64 ax = std::abs(int64(x2) - x1), ay = std::abs(int64(y2) - y1);
  int64 e = 0;
  for (int64 guard = ax + ay; guard > 0 && (x != x2 || y != y2); --guard) {
    if (e < 0) {
      if ((x + sx == x2 && y == y2) || e + ay < 0) {
        x += sx;
        e += ay;
        plot(x, y, false);
        continue;
      }
    } else {
      if ((y + sy == y2 && x == x2) || e - ax >= 0) {
        y += sy;
        e -= ax;
        plot(x, y, false);
        continue;
      }
    }
    x += sx;
    y += sy;
    e += ay - ax;
    plot(x, y, true);
  }
}

// Pixel formats of the true-colour depths. Pack takes components 0..255.
struct Format16
{
  static constexpr int32 DEPTH = 16, BYTES = 2;
  static constexpr uint32 XOR_MASK = 0x7FFF;
  static constexpr bool DITHER = true;
  static uint32 Pack(int32 r, int32 g, int32 b)
  {
    return uint32(r >> 3) << 10 | uint32(g >> 3) << 5 | uint32(b >> 3);
  }
  static void Store(uchar* p, uint32 v) { PutLE16(p, v); }
  static uint32 Load(const uchar* p) { return GetLE16(p); }
  static void Unpack(uint32 v, int32* r, int32* g, int32* b)
  {
    *r = int32((v >> 10) & 31) * 8;
    *g = int32((v >> 5) & 31) * 8;
    *b = int32(v & 31) * 8;
  }
};

struct Format24
{
  static constexpr int32 DEPTH = 24, BYTES = 3;
  static constexpr uint32 XOR_MASK = 0x808080;
  static constexpr bool DITHER = false;
  static uint32 Pack(int32 r, int32 g, int32 b) { return uint32(r) << 16 | uint32(g) << 8 | uint32(b); }
  static void Store(uchar* p, uint32 v)
  {
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p[2] = uchar(v >> 16);
  }
  static uint32 Load(const uchar* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16; }
  static void Unpack(uint32 v, int32* r, int32* g, int32* b)
  {
    *r = int32((v >> 16) & 255);
    *g = int32((v >> 8) & 255);
    *b = int32(v & 255);
  }
};

struct Format32
{
  static constexpr int32 DEPTH = 32, BYTES = 4;
  static constexpr uint32 XOR_MASK = 0x808080;
  static constexpr bool DITHER = false;
  static uint32 Pack(int32 r, int32 g, int32 b) { return uint32(r) << 16 | uint32(g) << 8 | uint32(b); }
  static void Store(uchar* p, uint32 v) { PutLE32(p, v); }
  static uint32 Load(const uchar* p) { return GetLE32(p); }
  static void Unpack(uint32 v, int32* r, int32* g, int32* b) { Format24::Unpack(v, r, g, b); }
};

// The vector walk of 32-bit triangles ------------------------------------------------------------------
//
// Where the processor has 256-bit integer vectors, the plain state of 32-bit images (a z-buffer, the
// plain depth test, no mask, no dither) walks each triangle's rows eight pixels at a time: the depth
// test, the colours and the texels of a row are computed for eight pixels at once and stored under a
// mask, so that a row of up to eight pixels is one step without a branch per pixel. The arithmetic is
// that of the span loop below, lane by lane, and so are the pixels.

#if defined(__x86_64__) && defined(__GNUC__)
#define HLV_VECTOR_SPANS 1
#endif

// Where a vector walk draws: row y of the pixels starts at row0 + y * rowStep.
struct VectorTarget
{
  uchar* row0;
  int64 rowStep;
  int32* zBuffer;
  int32 width;
};

// A 16-bit texture that covers its square, as the vector walk reads it.
struct VectorTexture
{
  const uchar* lastRow; // row 0 of the texture (rows are stored last row first)
  int32 rowBytes, shift, limit;
};

#if HLV_VECTOR_SPANS
bool VectorSpansAvailable() { return __builtin_cpu_supports("avx2"); }

#pragma GCC push_options
#pragma GCC target("avx2")
template <bool TEXTURED, bool WRAP, bool OPAQUE>
[[gnu::flatten]] void WalkVector32(const TriangleSetup& t, const VectorTarget& out, const VectorTexture* tex)
{
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  constexpr int32 N = TEXTURED ? 7 : 5;
  // Each attribute at the eight lanes relative to the first, and its change over eight pixels.
  __m256i ramp[N], step[N];
  for (int32 k = 1; k < N; ++k) {
    ramp[k] = _mm256_mullo_epi32(lane, _mm256_set1_epi32(t.perPixel[k]));
    step[k] = _mm256_set1_epi32(int32(uint32(t.perPixel[k]) * 8u));
  }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i pixelBytes = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8,
                                              12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  [[maybe_unused]] __m128i shift = _mm_setzero_si128();
  [[maybe_unused]] __m256i limit = zero, outside = zero, rowBytes = zero, opaqueBit = zero;
  if constexpr (TEXTURED) {
    shift = _mm_cvtsi32_si128(tex->shift);
    limit = _mm256_set1_epi32(tex->limit);
    outside = _mm256_set1_epi32(~tex->limit);
    rowBytes = _mm256_set1_epi32(tex->rowBytes);
    opaqueBit = _mm256_set1_epi32(0x8000);
  }
  // All attributes of the long edge in one vector (x, depth, red, green, blue, u, v; lane 7 is not
  // read), advanced by one addition per row; the values at a row's first pixel drawn are one multiply
  // away. Lane 0 of the per-pixel changes is 0, so the x lane keeps the long edge's x.
  static_assert(TRIANGLE_LANES == 8);
  const __m256i top = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.top));
  const __m256i perRow = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.perRow));
  const __m256i perPixel = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.perPixel));
  const int32 lastX = out.width - 1;
  for (const TriangleSetup::Half& h : t.half) {
    if (h.first > h.last) continue;
    __m256i edge = _mm256_add_epi32(top, _mm256_mullo_epi32(_mm256_set1_epi32(h.first - t.y0), perRow));
    int32 shortX = h.shortX;
    uchar* pixelRow = out.row0 + int64(h.first) * out.rowStep;
    int32* depthRow = out.zBuffer + int64(h.first) * out.width;
    for (int32 y = h.first;; ++y) {
      const int32 from = _mm256_cvtsi256_si32(edge) >> 8, to = shortX >> 8;
      const int32 lo = std::max(std::min(from, to), 0), hi = std::min(std::max(from, to), lastX);
      if (lo <= hi) {
        alignas(32) int32 first[8];
        _mm256_store_si256(
          reinterpret_cast<__m256i*>(first),
          _mm256_add_epi32(edge, _mm256_mullo_epi32(_mm256_set1_epi32(lo - from), perPixel)));
        __m256i value[N];
        for (int32 k = 1; k < N; ++k) value[k] = _mm256_add_epi32(_mm256_set1_epi32(first[k]), ramp[k]);
        uint32* pixel = reinterpret_cast<uint32*>(pixelRow) + lo;
        int32* depth = depthRow + lo;
        for (int32 left = hi - lo + 1;;) {
          const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lane);
          const __m256i stored = _mm256_maskload_epi32(depth, inside);
          // Passes where the stored depth is >= the pixel's.
          __m256i pass = _mm256_andnot_si256(_mm256_cmpgt_epi32(value[1], stored), inside);
          // Two saturating packs clamp to 0..255 as the span loop does; a shuffle puts each pixel's
          // bytes together (blue, green, red, 0).
          const __m256i blueGreen =
            _mm256_packs_epi32(_mm256_srai_epi32(value[4], 8), _mm256_srai_epi32(value[3], 8));
          const __m256i red = _mm256_packs_epi32(_mm256_srai_epi32(value[2], 8), zero);
          __m256i colour = _mm256_shuffle_epi8(_mm256_packus_epi16(blueGreen, red), pixelBytes);
          if constexpr (TEXTURED) {
            __m256i column = _mm256_sra_epi32(value[5], shift), row = _mm256_sra_epi32(value[6], shift);
            __m256i textured = pass;
            if constexpr (!WRAP)
              textured = _mm256_and_si256(
                textured, _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_or_si256(column, row), outside), zero));
            column = _mm256_and_si256(column, limit);
            row = _mm256_and_si256(row, limit);
            const __m256i offset =
              _mm256_sub_epi32(_mm256_slli_epi32(column, 1), _mm256_mullo_epi32(row, rowBytes));
            // Texels are read one by one and put together in registers: a gather instruction is slower
            // on many processors. Masked to the square, every lane's offset lies inside the texture.
            // A step of up to four pixels (most of a small triangle's) reads only those.
            auto fetch = [&](int32 at) { return int32(GetLE16(tex->lastRow + at)); };
            const __m128i near = _mm256_castsi256_si128(offset);
            const __m128i first4 =
              _mm_setr_epi32(fetch(_mm_cvtsi128_si32(near)), fetch(_mm_extract_epi32(near, 1)),
                             fetch(_mm_extract_epi32(near, 2)), fetch(_mm_extract_epi32(near, 3)));
            __m128i last4 = _mm_setzero_si128();
            if (left > 4) {
              const __m128i far = _mm256_extracti128_si256(offset, 1);
              last4 = _mm_setr_epi32(fetch(_mm_cvtsi128_si32(far)), fetch(_mm_extract_epi32(far, 1)),
                                     fetch(_mm_extract_epi32(far, 2)), fetch(_mm_extract_epi32(far, 3)));
            }
            const __m256i texel = _mm256_set_m128i(last4, first4);
            if constexpr (!OPAQUE) {
              // A transparent texel leaves the pixel and its depth.
              const __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(texel, opaqueBit), zero);
              const __m256i transparent = _mm256_andnot_si256(clear, textured);
              pass = _mm256_andnot_si256(transparent, pass);
              textured = _mm256_andnot_si256(transparent, textured);
            }
            // Each component times the texel's (its five bits times 8) / 256, on 16-bit words: a word
            // with the component in its high byte gives the quotient as the high half of the product.
            const __m256i factor = _mm256_or_si256(
              _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi32(texel, 3), _mm256_set1_epi32(0xF8)),
                              _mm256_and_si256(_mm256_slli_epi32(texel, 6), _mm256_set1_epi32(0xF800))),
              _mm256_and_si256(_mm256_slli_epi32(texel, 9), _mm256_set1_epi32(0xF80000)));
            const __m256i low =
              _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, colour), _mm256_unpacklo_epi8(factor, zero));
            const __m256i high =
              _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, colour), _mm256_unpackhi_epi8(factor, zero));
            colour = _mm256_blendv_epi8(colour, _mm256_packus_epi16(low, high), textured);
          }
          _mm256_maskstore_epi32(depth, pass, value[1]);
          _mm256_maskstore_epi32(reinterpret_cast<int*>(pixel), pass, colour);
          // Most rows of small triangles take one step: the changes over eight pixels only after it.
          if ((left -= 8) <= 0) break;
          for (int32 k = 1; k < N; ++k) value[k] = _mm256_add_epi32(value[k], step[k]);
          depth += 8, pixel += 8;
        }
      }
      if (y == h.last) break;
      edge = _mm256_add_epi32(edge, perRow);
      shortX = int32(uint32(shortX) + uint32(h.shortStep));
      pixelRow += out.rowStep, depthRow += out.width;
    }
  }
}
#pragma GCC pop_options
#else
bool VectorSpansAvailable() { return false; }
template <bool TEXTURED, bool WRAP, bool OPAQUE>
void WalkVector32(const TriangleSetup&, const VectorTarget&, const VectorTexture*)
{}
#endif

std::atomic<bool> vectorSpans{VectorSpansAvailable()};

// Depths 16, 24 and 32.
template <class F>
class WinDrawPortRgb final : public WinDrawPort
{
public:
  WinDrawPortRgb() { depth = F::DEPTH; }
  ~WinDrawPortRgb() override { WinDrawPort::Free(); }

  uchar* At(int32 x, int32 y) const { return Row(y) + int64(x) * F::BYTES; }

  void GetLine(int32 y, uchar* buffer) override
  {
    if (!pixels || y < 0 || y >= height || !buffer) return;
    const uchar* p = Row(y);
    for (int32 x = 0; x < width; ++x, p += F::BYTES, buffer += 3) {
      int32 r, g, b;
      F::Unpack(F::Load(p), &r, &g, &b);
      buffer[0] = uchar(r);
      buffer[1] = uchar(g);
      buffer[2] = uchar(b);
    }
  }

  void SetLine(int32 y, const uchar* data, int32 dataDepth) override
  {
    if (!pixels || y < 0 || y >= height || !data) return;
    uchar* p = Row(y);
    if (F::DEPTH == 16) {
      if (dataDepth == 16) std::memcpy(p, data, std::size_t(bytesPerRow));
      return;
    }
    if (dataDepth != 24 && !(F::DEPTH == 32 && dataDepth == 32)) return;
    for (int32 x = 0; x < width; ++x, p += F::BYTES, data += 3)
      F::Store(p, F::Pack(data[0], data[1], data[2]));
  }

  void SetPenRGB(int32 r, int32 g, int32 b) override
  {
    WinDrawPort::SetPenRGB(r, g, b);
    pen_ = F::Pack(Clamp255(r), Clamp255(g), Clamp255(b));
  }

  void FillRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, int32 g, int32 b) override
  {
    if (!pixels) return;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width - 1);
    y2 = std::min(y2, height - 1);
    if (x1 > x2 || y1 > y2) return;
    const uint32 v = F::Pack(Clamp255(r), Clamp255(g), Clamp255(b));
    uchar* first = At(x1, y1);
    const int64 count = int64(x2) - x1 + 1;
    const std::size_t rowBytes = std::size_t(count) * F::BYTES;
    if (rowBytes * std::size_t(y2 - y1 + 1) >= STREAM_FILL_BYTES) {
      uchar pixel[4];
      F::Store(pixel, v);
      for (int32 y = y1; y <= y2; ++y) StreamFill(At(x1, y), rowBytes, pixel, F::BYTES);
      StreamFillEnd();
      return;
    }
    if constexpr (F::BYTES == 4) {
      uint32* words = reinterpret_cast<uint32*>(first);
      std::fill_n(words, count, v);
    } else if constexpr (F::BYTES == 2) {
      uint16* words = reinterpret_cast<uint16*>(first);
      std::fill_n(words, count, uint16(v));
    } else {
      const uchar b0 = uchar(v), b1 = uchar(v >> 8), b2 = uchar(v >> 16);
      if (b0 == b1 && b1 == b2) {
        std::memset(first, b0, std::size_t(count) * 3);
      } else {
        for (int64 i = 0; i < count; ++i) F::Store(first + 3 * i, v);
      }
    }
    for (int32 y = y1 + 1; y <= y2; ++y) std::memcpy(At(x1, y), first, rowBytes);
  }

  void DrawLine(int32 x1, int32 y1, int32 x2, int32 y2) override
  {
    LReal t0, t1;
    if (!pixels || !ClipSegment(width, height, x1, y1, x2, y2, t0, t1)) return;
    WalkLine(x1, y1, x2, y2, [&](int32 x, int32 y, bool) { F::Store(At(x, y), pen_); });
  }

  void DrawLineXor(int32 x1, int32 y1, int32 x2, int32 y2, Bool first) override
  {
    const int32 ox = x1, oy = y1;
    LReal t0, t1;
    if (!pixels || !ClipSegment(width, height, x1, y1, x2, y2, t0, t1)) return;
    // A clipped start is not a joint with an earlier line: its pixel is inverted.
    if (x1 != ox || y1 != oy) first = 1;
    if (x1 == x2 && y1 == y2) {
      if (first) Invert(x1, y1);
      return;
    }
    bool start = true;
    WalkLine(x1, y1, x2, y2, [&](int32 x, int32 y, bool) {
      if (!start || first) Invert(x, y);
      start = false;
    });
  }

  void DrawPoint(int32 x, int32 y) override
  {
    if (pixels && Contains(x, y)) F::Store(At(x, y), pen_);
  }

  void SetPixel(int32 x, int32 y, int32 r, int32 g, int32 b, int32 a) override
  {
    if (!pixels || !Contains(x, y)) return;
    r = Clamp255(r);
    g = Clamp255(g);
    b = Clamp255(b);
    if constexpr (F::DITHER) {
      if (r || g || b) {
        const int32 d = OrderedDither[x & 7][y & 7] >> 3;
        r = std::min(r + d, 255);
        g = std::min(g + d, 255);
        b = std::min(b + d, 255);
      }
      F::Store(At(x, y), (a >= 128 ? 0x8000u : 0u) | F::Pack(r, g, b));
    } else {
      F::Store(At(x, y), F::Pack(r, g, b));
    }
  }

  void SetPixelRun(int32 x, int32 y, int32 count, const uchar* buffer, int32 step) override
  {
    if (!pixels || !buffer || !ClipRun(x, y, count, buffer, step)) return;
    uchar* p = At(x, y);
    for (int32 i = 0; i < count; ++i, p += F::BYTES, buffer += step)
      F::Store(p, F::Pack(buffer[0], buffer[1], buffer[2]));
  }

  void GetPixelRun(int32 x, int32 y, int32 count, uchar* buffer, int32 step) override
  {
    if (!pixels || !buffer || !ClipRun(x, y, count, buffer, step)) return;
    const uchar* p = At(x, y);
    for (int32 i = 0; i < count; ++i, p += F::BYTES, buffer += step) {
      const uint32 v = F::Load(p);
      int32 r, g, b;
      F::Unpack(v, &r, &g, &b);
      buffer[0] = uchar(r);
      buffer[1] = uchar(g);
      // The alpha flag of a 16-bit pixel rides in bit 0 of blue.
      buffer[2] = uchar(F::DEPTH == 16 && (v & 0x8000) ? b + 1 : b);
    }
  }

  void DrawPointZ(int32 x, int32 y, int32 z) override
  {
    if (!pixels || !Contains(x, y)) return;
    if (!zBuffer || DepthPass(x, y, z)) F::Store(At(x, y), pen_);
  }

  void DrawLineZ(int32 x1, int32 y1, int32 z1, int32 x2, int32 y2, int32 z2) override
  {
    if (!pixels) return;
    const int64 steps = std::abs(int64(x2) - x1) + std::abs(int64(y2) - y1);
    const int32 dz = steps ? int32(std::clamp<int64>((int64(z2) - z1) / steps, INT32_MIN, INT32_MAX)) : 0;
    const int32 ox1 = x1, oy1 = y1;
    LReal t0, t1;
    if (!ClipSegment(width, height, x1, y1, x2, y2, t0, t1)) return;
    // A clipped start takes the depth the walk would have had there.
    int32 z = z1;
    if (x1 != ox1 || y1 != oy1) z = WrapTimes(z1, std::abs(int64(x1) - ox1) + std::abs(int64(y1) - oy1), dz);
    const bool every = transparencyLevel == 0;
    int64 index = 0;
    WalkLine(x1, y1, x2, y2, [&](int32 x, int32 y, bool diagonal) {
      if (index > 0) z = diagonal ? Wrap(z, Wrap(dz, dz)) : Wrap(z, dz);
      const bool considered = every || (index & 1) == 0;
      ++index;
      if (considered && (!zBuffer || DepthPass(x, y, z))) F::Store(At(x, y), pen_);
    });
  }

  void DrawSpanGouraud(int32 y, int32 x1, int32 x2, int32 z, int32 dz, int32 r, int32 dr, int32 g, int32 dg,
                       int32 b, int32 db) override
  {
    if (!pixels) return;
    const int32 a[5] = {x1, z, r, g, b}, d[5] = {0, dz, dr, dg, db};
    if (PlainDepthTest())
      Run<true, false, false, false>(y, a, d, x2, nullptr);
    else
      Run<false, false, false, false>(y, a, d, x2, nullptr);
  }

  void DrawSpanTextured(int32 y, int32 x1, int32 x2, int32 z, int32 dz, int32 r, int32 dr, int32 g, int32 dg,
                        int32 b, int32 db, int32 u, int32 du, int32 v, int32 dv) override
  {
    if (!pixels) return;
    const int32 a[7] = {x1, z, r, g, b, u, v}, d[7] = {0, dz, dr, dg, db, du, dv};
    TextureView tex;
    if (!BeginTexture(tex)) {
      DrawSpanGouraud(y, x1, x2, z, dz, r, dr, g, dg, b, db);
      return;
    }
    DispatchTextured(tex, [&](auto run) { run(y, a, d, x2); });
  }

  // The fans call this depth's triangle operations directly.
  int32 DrawPolygonZ(const Vector* points, const Vector* colours, int32 count) override
  {
    return PolygonZ(*this, points, colours, count);
  }
  int32 DrawPolygonTextured(const Vector* points, const Vector* colours, const Vector* uvs,
                            int32 count) override
  {
    return PolygonTextured(*this, points, colours, uvs, count);
  }

  // One triangle walked into this depth's span loop, chosen once for the triangle.
  int32 DrawTriangleGouraud(const FixVertex* v, const FixColour* c) override
  {
    if (!pixels || !v || !c) return 0;
    TriangleSetup t;
    DrawPortSetUpTriangle(v, c, nullptr, height, t);
    if constexpr (F::DEPTH == 32) {
      if (PlainDepthTest() && vectorSpans.load(std::memory_order_relaxed)) {
        WalkVector32<false, false, false>(t, VectorOut(), nullptr);
        return 1;
      }
    }
    if (PlainDepthTest())
      DrawPortWalkTriangle<5>(t, [this](int32 y, const int32* a, const int32* d, int32 shortX) {
        Run<true, false, false, false>(y, a, d, shortX, nullptr);
      });
    else
      DrawPortWalkTriangle<5>(t, [this](int32 y, const int32* a, const int32* d, int32 shortX) {
        Run<false, false, false, false>(y, a, d, shortX, nullptr);
      });
    return 1;
  }

  int32 DrawTriangleTextured(const FixVertex* v, const FixColour* c, const FixUV* uv) override
  {
    if (!pixels || !v || !c || !uv) return 0;
    TextureView tex;
    if (!BeginTexture(tex)) return DrawTriangleGouraud(v, c);
    TriangleSetup t;
    DrawPortSetUpTriangle(v, c, uv, height, t);
    if constexpr (F::DEPTH == 32) {
      if (PlainDepthTest() && tex.covered && vectorSpans.load(std::memory_order_relaxed)) {
        const VectorTexture vt{tex.lastRow, int32(tex.rowBytes), tex.shift, tex.limit};
        if (textureWrap)
          textureOpaque ? WalkVector32<true, true, true>(t, VectorOut(), &vt)
                        : WalkVector32<true, true, false>(t, VectorOut(), &vt);
        else
          textureOpaque ? WalkVector32<true, false, true>(t, VectorOut(), &vt)
                        : WalkVector32<true, false, false>(t, VectorOut(), &vt);
        return 1;
      }
    }
    DispatchTextured(tex, [&](auto run) {
      DrawPortWalkTriangle<7>(
        t, [&](int32 y, const int32* a, const int32* d, int32 shortX) { run(y, a, d, shortX); });
    });
    return 1;
  }

protected:
  void ReadPixel(int32 x, int32 y, int32* r, int32* g, int32* b) override
  {
    F::Unpack(F::Load(At(x, y)), r, g, b);
  }

private:
  // The texture as the textured spans read it: a square of side x side texels.
  struct TextureView
  {
    const uchar* lastRow; // row 0 of the texture (rows are stored last row first)
    int64 rowBytes;
    int32 shift, limit, width, height;
    bool covered; // the texture holds the whole square: no texel lies beyond it
  };

  VectorTarget VectorOut() const { return {Row(0), -int64(bytesPerRow), zBuffer, width}; }

  // Only 16-bit textures are read; false when the spans are drawn untextured.
  bool BeginTexture(TextureView& t) const
  {
    const DrawPort* tex = texture;
    if (!tex || tex->depth != 16 || !tex->pixels || tex->width < 1 || tex->height < 1) return false;
    int32 side = tex->width, shift = 16 - std::countr_zero(uint32(side));
    // A power of two has one bit set (tested without a bit count: the baseline processor has none).
    if (side < 64 || side > 2048 || (side & (side - 1)) != 0) side = 256, shift = 8;
    t.lastRow = tex->Row(0);
    t.rowBytes = tex->bytesPerRow;
    t.shift = shift;
    t.limit = side - 1;
    t.width = tex->width;
    t.height = tex->height;
    t.covered = tex->width >= side && tex->height >= side;
    return true;
  }

  // The common state without a mask, with the plain depth test.
  bool PlainDepthTest() const { return zBuffer && !depthInvert && transparencyLevel == 0; }

  // Calls use(run) with the textured span loop of the current state.
  template <class Use>
  void DispatchTextured(const TextureView& tex, Use&& use)
  {
    auto pick = [&](auto wrap, auto opaque) {
      constexpr bool W = decltype(wrap)::value, O = decltype(opaque)::value;
      if (PlainDepthTest() && tex.covered)
        use([&](int32 y, const int32* a, const int32* d, int32 x2) {
          Run<true, true, W, O>(y, a, d, x2, &tex);
        });
      else
        use([&](int32 y, const int32* a, const int32* d, int32 x2) {
          Run<false, true, W, O>(y, a, d, x2, &tex);
        });
    };
    using T = std::true_type;
    using N = std::false_type;
    if (textureWrap)
      textureOpaque ? pick(T(), T()) : pick(T(), N());
    else
      textureOpaque ? pick(N(), T()) : pick(N(), N());
  }

  // One span from x1 >> 8 to x2 >> 8, walked from left to right over its visible part. a holds x1, depth,
  // red, green, blue (and u, v), d their changes per pixel from x1 towards x2. PLAIN: a z-buffer, the
  // plain depth test, no mask (and a texture that covers its square); else every test per pixel.
  template <bool PLAIN, bool TEXTURED, bool WRAP, bool OPAQUE>
  void Run(int32 y, const int32* a, const int32* d, int32 x2, const TextureView* tex)
  {
    if (y < 0 || y >= height) return;
    const int32 from = a[0] >> 8, to = x2 >> 8;
    const int32 lo = std::max(std::min(from, to), 0), hi = std::min(std::max(from, to), width - 1);
    if (lo > hi) return;
    // The values at the leftmost pixel drawn. A walk to the left subtracts the changes, so whichever
    // way the span runs, the value at pixel x is the first pixel's plus (x - first) changes.
    const int64 skip = int64(lo) - from;
    constexpr int32 N = TEXTURED ? 7 : 5;
    int32 value[N];
    for (int32 k = 1; k < N; ++k) value[k] = WrapTimes(a[k], skip, d[k]);
    int32 z = value[1], r = value[2], g = value[3], b = value[4], u = 0, v = 0;
    const int32 dz = d[1], dr = d[2], dg = d[3], db = d[4];
    int32 du = 0, dv = 0;
    if constexpr (TEXTURED) u = value[5], v = value[6], du = d[5], dv = d[6];
    uchar* p = At(lo, y);
    int32* zRow = zBuffer ? zBuffer + int64(y) * width : nullptr;
    if constexpr (PLAIN && !TEXTURED && !F::DITHER) {
      // Colours that stay within 0..255 at both ends of the span stay so between them: no clamping.
      const int64 last = int64(hi) - lo;
      auto within = [last](int32 c, int32 dc) {
        const int64 end = c + last * dc;
        return c >= 0 && c <= 0xFFFF && end >= 0 && end <= 0xFFFF;
      };
      if (within(r, dr) && within(g, dg) && within(b, db)) {
        for (int32 x = lo; x <= hi; ++x, p += F::BYTES) {
          if (zRow[x] >= z) {
            zRow[x] = z;
            F::Store(p, F::Pack(r >> 8, g >> 8, b >> 8));
          }
          z = Wrap(z, dz), r += dr, g += dg, b += db;
        }
        return;
      }
    }
    const uchar(*mask)[4] = ScreenDoorPatterns[std::clamp(transparencyLevel, 0, 5)];
    for (int32 x = lo; x <= hi; ++x, p += F::BYTES) {
      bool pass;
      if constexpr (PLAIN)
        pass = zRow[x] >= z;
      else
        pass = mask[x & 3][y & 3] && (!zRow || (depthInvert ? zRow[x] < z : zRow[x] >= z));
      if (pass) {
        if constexpr (!TEXTURED) {
          // Gouraud spans dither before they clamp.
          int32 cr = r >> 8, cg = g >> 8, cb = b >> 8;
          if constexpr (F::DITHER) {
            const int32 dither = OrderedDither[x & 7][y & 7] >> 3;
            cr += dither, cg += dither, cb += dither;
          }
          if (zRow) zRow[x] = z;
          F::Store(p, F::Pack(Clamp255(cr), Clamp255(cg), Clamp255(cb)));
        } else {
          int32 cr = Clamp255(r >> 8), cg = Clamp255(g >> 8), cb = Clamp255(b >> 8);
          bool draw = true;
          {
            int32 column = u >> tex->shift, row = v >> tex->shift;
            bool textured = WRAP || (column >= 0 && column <= tex->limit && row >= 0 && row <= tex->limit);
            column &= tex->limit;
            row &= tex->limit;
            // Texels beyond the texture itself count as outside 0..1.
            if (!PLAIN && textured && (column >= tex->width || row >= tex->height)) {
              if (WRAP) {
                column %= tex->width;
                row %= tex->height;
              } else {
                textured = false;
              }
            }
            if (textured) {
              const uint32 texel = GetLE16(tex->lastRow - row * tex->rowBytes + 2 * int64(column));
              if (!OPAQUE && (texel & 0x8000)) {
                draw = false;
              } else {
                // Both factors are at most 255 and 248: the product / 256 stays below 255.
                cr = (cr * int32(((texel >> 10) & 31) * 8)) >> 8;
                cg = (cg * int32(((texel >> 5) & 31) * 8)) >> 8;
                cb = (cb * int32((texel & 31) * 8)) >> 8;
              }
            }
          }
          if (draw) {
            if (zRow) zRow[x] = z;
            if constexpr (F::DITHER) {
              const int32 dither = OrderedDither[x & 7][y & 7] >> 3;
              cr = std::min(cr + dither, 255), cg = std::min(cg + dither, 255),
              cb = std::min(cb + dither, 255);
            }
            F::Store(p, F::Pack(cr, cg, cb));
          }
        }
      }
      z = Wrap(z, dz), r = Wrap(r, dr), g = Wrap(g, dg), b = Wrap(b, db);
      if constexpr (TEXTURED) u = Wrap(u, du), v = Wrap(v, dv);
    }
  }

  // Clips a run to the row; the buffer advances with the pixels skipped at the left.
  bool ClipRun(int32& x, int32 y, int32& count, const uchar*& buffer, int32 step) const
  {
    if (y < 0 || y >= height || count < 1) return false;
    int64 first = x, last = int64(x) + count - 1;
    if (first < 0) {
      buffer += -first * step;
      first = 0;
    }
    last = std::min<int64>(last, width - 1);
    if (first > last) return false;
    x = int32(first);
    count = int32(last - first + 1);
    return true;
  }
  bool ClipRun(int32& x, int32 y, int32& count, uchar*& buffer, int32 step) const
  {
    const uchar* b = buffer;
    bool ok = ClipRun(x, y, count, b, step);
    buffer = const_cast<uchar*>(b);
    return ok;
  }

  void Invert(int32 x, int32 y)
  {
    uchar* p = At(x, y);
    F::Store(p, F::Load(p) ^ F::XOR_MASK);
  }

  uint32 pen_ = 0;
};

// Depths 1, 4 and 8: rows, pixels and runs are read; only 8 bits store pixels (the alpha argument, so
// that 8-bit images serve as alpha channels).
template <int32 DEPTH>
class WinDrawPortIndexed final : public WinDrawPort
{
public:
  WinDrawPortIndexed() { depth = DEPTH; }
  ~WinDrawPortIndexed() override { WinDrawPort::Free(); }

  void SetLine(int32 y, const uchar* data, int32 dataDepth) override
  {
    // Only the row's own bytes: readers hand rows of exactly that size, without the padding.
    if (pixels && data && y >= 0 && y < height && dataDepth == DEPTH)
      std::memcpy(Row(y), data, (std::size_t(width) * DEPTH + 7) / 8);
  }

  void SetPixel(int32 x, int32 y, int32, int32, int32, int32 a) override
  {
    if (DEPTH == 8 && pixels && Contains(x, y)) Row(y)[x] = uchar(Clamp255(a));
  }

protected:
  void ReadPixel(int32 x, int32 y, int32* r, int32* g, int32* b) override
  {
    const uchar* row = Row(y);
    int32 index;
    if (DEPTH == 1) {
      *r = *g = *b = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
      return;
    }
    if (DEPTH == 4) {
      index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    } else {
      index = row[x];
    }
    if (colourMap) {
      const uchar* e = colourMap + 4 * index;
      *r = e[2], *g = e[1], *b = e[0];
    } else {
      *r = *g = *b = DEPTH == 4 ? index * 17 : index;
    }
  }
};

// 96 bits: three reals per pixel.
class WinDrawPort96 final : public WinDrawPort
{
public:
  WinDrawPort96() { depth = 96; }
  ~WinDrawPort96() override { WinDrawPort::Free(); }

  void SetLine(int32 y, const uchar* data, int32 dataDepth) override
  {
    if (pixels && data && y >= 0 && y < height && dataDepth == 96)
      std::memcpy(Row(y), data, std::size_t(width) * 12);
  }

  Vector* GetPixelVector(Vector* out, int32 x, int32 y) override
  {
    *out = Vector();
    if (pixels && Contains(x, y)) {
      Real v[3];
      std::memcpy(v, Row(y) + int64(x) * 12, 12);
      *out = Vector(v[0] * 256.0f, v[1] * 256.0f, v[2] * 256.0f);
    }
    return out;
  }

  void GetPixelRun(int32 x, int32 y, int32 count, uchar* buffer, int32 step) override
  {
    if (step != 0) {
      WinDrawPort::GetPixelRun(x, y, count, buffer, step);
      return;
    }
    // A step of 0 asks for the raw reals, 12 bytes per pixel.
    if (!pixels || !buffer || y < 0 || y >= height || count < 1) return;
    int64 first = x, last = int64(x) + count - 1;
    if (first < 0) buffer += -first * 12, first = 0;
    last = std::min<int64>(last, width - 1);
    if (first <= last) std::memcpy(buffer, Row(y) + first * 12, std::size_t(last - first + 1) * 12);
  }

protected:
  void ReadPixel(int32 x, int32 y, int32* r, int32* g, int32* b) override
  {
    Real v[3];
    std::memcpy(v, Row(y) + int64(x) * 12, 12);
    int32* out[3] = {r, g, b};
    for (int32 k = 0; k < 3; ++k)
      *out[k] = !(v[k] > 0.0f) ? 0 : v[k] >= 1.0f ? 255 : GeSaturateInt32(LReal(v[k]) * 255.99);
  }
};

} // namespace

// The drawport without a depth, and the shared parts ----------------------------------------------------

WinDrawPort::WinDrawPort() = default;

WinDrawPort::~WinDrawPort() { WinDrawPort::Free(); }

void WinDrawPort::Free()
{
  MemFreePtr(dibBlock);
  MemFreePtr(sectionPixels_);
  dibBlock = nullptr;
  sectionPixels_ = nullptr;
  colourMap = nullptr;
  DrawPort::Free();
}

void WinDrawPort::FillHeader(int32 imageBytes)
{
  uchar* h = dibBlock;
  auto put32 = [&](int32 at, uint32 v) { PutLE32(h + at, v); };
  put32(0, HEADER_SIZE);
  put32(4, uint32(width));
  put32(8, uint32(height));
  PutLE16(h + 12, 1);
  PutLE16(h + 14, uint32(depth));
  put32(16, 0);
  put32(20, uint32(imageBytes));
  put32(24, 999);
  put32(28, 999);
  put32(32, 0);
  put32(36, 0);
}

namespace {

// Bytes of one row, or -1 when it does not fit the 32-bit field.
int64 RowBytes(int32 w, int32 depth)
{
  const int64 bytes = ((int64(w) * depth + 31) / 32) * 4;
  return bytes > 0x7FFFFFFF ? -1 : bytes;
}

} // namespace

int32 WinDrawPort::Init(int32 w, int32 h)
{
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (depth < 1) depth = 16;
  if (kind == DRAWPORT_KIND_SECTION) return InitDibSection(w, h) == 1 ? 1 : -3;
  const int64 stride = RowBytes(w, depth);
  const int64 colours = depth < 16 ? (int64(1) << depth) : 0;
  if (stride < 0 || int64(h) * stride > 0x7FFFFFFF) return -3;
  const std::size_t bytes = std::size_t(HEADER_SIZE + 4 * colours) + std::size_t(h) * std::size_t(stride);
  uchar* block = static_cast<uchar*>(MemAllocSize(bytes, __LINE__, __FILE__));
  if (!block) return -3;
  Free();
  dibBlock = block;
  width = w;
  height = h;
  bytesPerRow = int32(stride);
  FillHeader(int32(int64(h) * stride));
  colourMap = (kind == DRAWPORT_KIND_CHANNEL || colours == 0) ? nullptr : block + HEADER_SIZE;
  pixels = block + HEADER_SIZE + 4 * colours;
  return 1;
}

int32 WinDrawPort::InitDibSection(int32 w, int32 h)
{
  if (w < 1 || h < 1) return 0;
  // The section of this system is a memory image; the factory has made it of at least 16 bits.
  if (depth < 16) depth = 16;
  const int64 stride = RowBytes(w, depth);
  if (stride < 0 || int64(h) * stride > 0x7FFFFFFF) return -3;
  uchar* block = static_cast<uchar*>(MemAlloc(SECTION_BLOCK_SIZE, __LINE__, __FILE__));
  uchar* image = static_cast<uchar*>(MemAllocSize(std::size_t(h) * std::size_t(stride), __LINE__, __FILE__));
  if (!block || !image) {
    MemFreePtr(block);
    MemFreePtr(image);
    return -3;
  }
  Free();
  dibBlock = block;
  sectionPixels_ = image;
  width = w;
  height = h;
  bytesPerRow = int32(stride);
  FillHeader(int32(int64(h) * stride));
  pixels = image;
  return 1;
}

void WinDrawPort::GetLine(int32 y, uchar* buffer)
{
  if (!pixels || !buffer || y < 0 || y >= height) return;
  for (int32 x = 0; x < width; ++x, buffer += 3) {
    int32 r = 0, g = 0, b = 0;
    ReadPixel(x, y, &r, &g, &b);
    buffer[0] = uchar(r), buffer[1] = uchar(g), buffer[2] = uchar(b);
  }
}

void WinDrawPort::GetPixel(int32 x, int32 y, UWORD* r, UWORD* g, UWORD* b)
{
  int32 cr = 0, cg = 0, cb = 0;
  if (pixels && Contains(x, y)) ReadPixel(x, y, &cr, &cg, &cb);
  if (r) *r = UWORD(cr);
  if (g) *g = UWORD(cg);
  if (b) *b = UWORD(cb);
}

void WinDrawPort::GetPixelRun(int32 x, int32 y, int32 count, uchar* buffer, int32 step)
{
  if (!pixels || !buffer || y < 0 || y >= height || count < 1) return;
  int64 first = x, last = int64(x) + count - 1;
  if (first < 0) buffer += -first * step, first = 0;
  last = std::min<int64>(last, width - 1);
  for (int64 i = first; i <= last; ++i, buffer += step) {
    int32 r = 0, g = 0, b = 0;
    ReadPixel(int32(i), y, &r, &g, &b);
    buffer[0] = uchar(r), buffer[1] = uchar(g), buffer[2] = uchar(b);
  }
}

void WinDrawPort::ReadPixel(int32, int32, int32* r, int32* g, int32* b) { *r = *g = *b = 0; }

void WinDrawPort::SetPaletteEntry(int32 index, int32 r, int32 g, int32 b)
{
  if (!colourMap || depth > 8 || index < 0 || index >= (1 << depth)) return;
  uchar* e = colourMap + 4 * index;
  e[0] = uchar(Clamp255(b)), e[1] = uchar(Clamp255(g)), e[2] = uchar(Clamp255(r)), e[3] = 0;
}

void WinDrawPort::SetPenRGB(int32 r, int32 g, int32 b)
{
  penRed = r;
  penGreen = g;
  penBlue = b;
}

bool WinDrawPort::UseVectorSpans(bool on)
{
  const bool use = on && VectorSpansAvailable();
  vectorSpans.store(use, std::memory_order_relaxed);
  DrawPortUseVectorSetUp(use);
  return use;
}

// The factory ---------------------------------------------------------------------------------------------

DrawPort* WinDrawPort::Alloc(int32 kind, int32 depth, void*)
{
  if (kind == DRAWPORT_KIND_OPENGL) return new (std::nothrow) GLDrawPort;
  // The painting module's adaptor does not exist yet.
  if (kind == DRAWPORT_KIND_PAINT) return nullptr;
  if (kind == DRAWPORT_KIND_SECTION && depth < 16) depth = 16;
  WinDrawPort* port = nullptr;
  switch (depth) {
    case 1: port = new (std::nothrow) WinDrawPortIndexed<1>; break;
    case 4: port = new (std::nothrow) WinDrawPortIndexed<4>; break;
    case 8: port = new (std::nothrow) WinDrawPortIndexed<8>; break;
    case 24: port = new (std::nothrow) WinDrawPortRgb<Format24>; break;
    case 32: port = new (std::nothrow) WinDrawPortRgb<Format32>; break;
    case 96: port = new (std::nothrow) WinDrawPort96; break;
    default: port = new (std::nothrow) WinDrawPortRgb<Format16>; break;
  }
  if (port) port->kind = kind == DRAWPORT_KIND_PLAIN_FLAGGED ? DRAWPORT_KIND_PLAIN : kind;
  return port;
}

bool WinDrawPort::ImportPackedBitmap(BaseBitmap* bitmap, const void* data, int64 size)
{
  if (!bitmap || !data || size < HEADER_SIZE) return false;
  const uchar* h = static_cast<const uchar*>(data);
  const uint32 headerSize = GetLE32(h);
  const int32 w = int32(GetLE32(h + 4)), ht = int32(GetLE32(h + 8));
  const int32 bits = int32(GetLE16(h + 14));
  const uint32 compression = GetLE32(h + 16);
  const uint32 used = GetLE32(h + 32);
  if (headerSize != HEADER_SIZE || w < 1 || ht < 1 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (bits < 16 && used > (uint32(1) << bits)) return false;
  const int64 colours = used ? int64(used) : bits < 16 ? (int64(1) << bits) : 0;
  const int64 stride = RowBytes(w, bits);
  if (stride < 0) return false;
  const int64 need = HEADER_SIZE + 4 * colours + int64(ht) * stride;
  if (need > size) return false;
  DrawPort* old = bitmap->GetImage();
  const int32 kind = old ? old->kind : DRAWPORT_KIND_PLAIN;
  if (bitmap->Init(w, ht, bits, kind, nullptr) != 1) return false;
  DrawPort* image = bitmap->GetImage();
  if (!image || image->depth != bits || image->bytesPerRow != stride) return false;
  const uchar* table = h + HEADER_SIZE;
  std::memcpy(image->pixels, table + 4 * colours, std::size_t(ht) * std::size_t(stride));
  if (image->colourMap && colours > 0) {
    const int64 entries = std::min<int64>(colours, int64(1) << bits);
    std::memcpy(image->colourMap, table, std::size_t(entries) * 4);
  }
  return true;
}
