// Every pixel and depth of a fixed scene: Gouraud and textured triangles and quadrangles of every size,
// inside and across the image's edges, in screen mode and in perspective with near clipping, drawn at
// 16, 24 and 32 bits under each span state (plain depth test, screen-door mask, inverted depth test,
// textures that wrap or not, opaque or with transparent texels, covering their square or not, with and
// without subdivision). The checksums were taken from the plain per-span rasteriser; a faster path must
// draw the very same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bitmap/base_bitmap.h"
#include "bitmap/drawport.h"
#include "bitmap/drawport_triangle.h"
#include "system/win_drawport.h"

namespace {

constexpr int32 SCENE_W = 96, SCENE_H = 64;

// A small generator of its own, so that the scene does not depend on a library's distributions.
struct Lcg
{
  uint32 state;
  Real Next(Real lo, Real hi)
  {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * Real(state >> 8) / Real(1 << 24);
  }
};

uint64 Fnv(uint64 h, const void* data, std::size_t bytes)
{
  const uchar* p = static_cast<const uchar*>(data);
  for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

// A texture of 16 bits with a gradient, a checker and a few transparent texels.
std::unique_ptr<DrawPort> MakeTexture(int32 w, int32 h)
{
  std::unique_ptr<DrawPort> t(WinDrawPort::Alloc(DRAWPORT_KIND_PLAIN, 16, nullptr));
  if (!t || t->Init(w, h) != 1) return nullptr;
  for (int32 y = 0; y < h; ++y)
    for (int32 x = 0; x < w; ++x)
      t->SetPixel(x, y, (x * 255) / w, (y * 255) / h, ((x / 4 + y / 4) & 1) ? 255 : 60,
                  (x * 7 + y) % 13 == 0);
  return t;
}

struct SpanState
{
  const char* name;
  int32 transparency, depthInvert, textured, wrap, opaque, subdivide;
  bool oddTexture; // 100 x 40: read as a square of 256, rows beyond 40 outside
};

const SpanState STATES[] = {
  {"gouraud", 0, 0, 0, 0, 0, 1, false},           {"gouraud masked", 2, 0, 0, 0, 0, 1, false},
  {"gouraud inverted", 0, 1, 0, 0, 0, 1, false},  {"wrap opaque", 0, 0, 1, 1, 1, 1, false},
  {"clamp transparent", 0, 0, 1, 0, 0, 1, false}, {"wrap affine", 0, 0, 1, 1, 0, 0, false},
  {"odd texture", 0, 0, 1, 1, 1, 1, true},        {"textured masked", 3, 0, 1, 0, 1, 1, false},
};

// Draws the scene into a fresh bitmap of the depth and answers the checksum of its pixels and depths.
uint64 DrawScene(int32 depth, const SpanState& st, DrawPort* texture)
{
  BaseBitmap bitmap;
  if (bitmap.Init(SCENE_W, SCENE_H, depth) != 1 || !bitmap.InitZBuffer()) return 0;
  bitmap.Clear(17, 34, 51);
  DrawPort* image = bitmap.GetImage();
  image->ClearZBuffer(0, 0, SCENE_W, SCENE_H);
  // The inverted test passes only above the stored depth: start from the nearest value.
  if (st.depthInvert) std::fill_n(image->zBuffer, SCENE_W * SCENE_H, INT32_MIN);
  image->transparencyLevel = st.transparency;
  image->depthInvert = st.depthInvert;
  image->subdivide = st.subdivide;
  image->SetTexture(st.textured ? texture : nullptr, st.wrap, st.opaque);
  Lcg random{uint32(depth * 7919 + st.transparency * 31 + st.wrap * 3 + st.opaque)};

  // Screen mode: sizes from a pixel to wider than the image, some across its edges, half of them with
  // the clipping to the clip rectangle skipped so that the spans clip at their entry.
  bitmap.SetProjection(2, Matrix(), 0, Vector(), Vector(1, 1, 1), Vector(), 0, SCENE_W - 1, 0, SCENE_H - 1,
                       nullptr);
  bitmap.SetScreenMode();
  const Real sizes[4] = {3.0f, 9.0f, 30.0f, 140.0f};
  for (int32 i = 0; i < 240; ++i) {
    const Real size = sizes[i % 4];
    const Real cx = random.Next(-20.0f, SCENE_W + 20.0f), cy = random.Next(-15.0f, SCENE_H + 15.0f);
    const int32 count = i % 3 == 0 ? 4 : 3;
    Vector p[4], c[4], uv[4];
    for (int32 k = 0; k < count; ++k) {
      p[k] =
        Vector(cx + random.Next(-size, size), cy + random.Next(-size, size), random.Next(-50.0f, 4000.0f));
      c[k] = Vector(random.Next(-0.2f, 1.3f), random.Next(0.0f, 1.0f), random.Next(-0.1f, 1.1f));
      uv[k] = Vector(random.Next(-0.6f, 1.6f), random.Next(-0.6f, 1.6f), 0);
    }
    const int32 flags = (i & 1) ? DRAW3D_NO_CLIP_2D : 0;
    if (st.textured)
      bitmap.DrawPolygon3DTextured(p, c, nullptr, uv, count, flags);
    else
      bitmap.DrawPolygon3D(p, c, nullptr, count, flags);
  }

  // Perspective: polygons in front of the camera and across its plane.
  Matrix camera;
  camera.off = Vector(0, 0, -4);
  bitmap.SetProjection(0, camera, 0, Vector(SCENE_W / 2, SCENE_H / 2, 0), Vector(60, -60, 1), Vector(), 0,
                       SCENE_W - 1, 0, SCENE_H - 1, nullptr);
  bitmap.SetObjectMatrix(Matrix(), nullptr);
  for (int32 i = 0; i < 80; ++i) {
    const int32 count = i % 2 ? 4 : 3;
    Vector p[4], c[4], uv[4];
    const Vector centre(random.Next(-2.0f, 2.0f), random.Next(-1.5f, 1.5f), random.Next(-3.0f, 4.0f));
    for (int32 k = 0; k < count; ++k) {
      p[k] = centre + Vector(random.Next(-1.5f, 1.5f), random.Next(-1.5f, 1.5f), random.Next(-2.0f, 2.0f));
      c[k] = Vector(random.Next(0.0f, 1.0f), random.Next(0.0f, 1.0f), random.Next(0.0f, 1.0f));
      uv[k] = Vector(random.Next(0.0f, 1.0f), random.Next(0.0f, 1.0f), 0);
    }
    if (st.textured)
      bitmap.DrawPolygon3DTextured(p, c, nullptr, uv, count, 0);
    else
      bitmap.DrawPolygon3D(p, c, nullptr, count, 0);
  }

  uint64 h = 0xCBF29CE484222325ull;
  h = Fnv(h, image->pixels, std::size_t(image->bytesPerRow) * std::size_t(image->height));
  return Fnv(h, image->zBuffer, sizeof(int32) * std::size_t(SCENE_W) * SCENE_H);
}

} // namespace

TEST(DrawPortRasterTest, FixedSceneDrawsTheSamePixels)
{
  // [state][16, 24, 32 bits]
  const uint64 expected[std::size(STATES)][3] = {
    {0xE4F269E90CB8C971ull, 0x44934CBA22DA5713ull, 0xB0AEEE9F9F22E78Aull},
    {0x0A141A95860BE4AAull, 0xB36312912EFB0E52ull, 0xCF5E9A7FC4AD2F34ull},
    {0x9116513B7A244145ull, 0xA2D09EED0E6EF1FBull, 0x370593EF5BC4DBFDull},
    {0xF72F2BEAC92EFCD0ull, 0xB730DAFFFBE950D8ull, 0x1EB50B93B9C621A7ull},
    {0x220D49D0646F1541ull, 0x6BE650D42C3C13B1ull, 0xC64A5C7E00F9CEDCull},
    {0xBE915ADDAEDD605Eull, 0x587126D69410B8A5ull, 0x67EC4B9195FDE61Cull},
    {0xC8A38A63D3DFFC15ull, 0x5891401FB74739B1ull, 0x7C1F548F9A398FABull},
    {0xE5100650D0398862ull, 0x74B2F9A3203DBB80ull, 0x0E5E80F9FFD9DBB0ull},
  };
  std::unique_ptr<DrawPort> square = MakeTexture(64, 64), odd = MakeTexture(100, 40);
  ASSERT_TRUE(square && odd);
  // Pixel by pixel, then with the vector walk where the processor has it.
  for (bool vector : {false, true}) {
    if (WinDrawPort::UseVectorSpans(vector) != vector) continue;
    std::string table;
    for (std::size_t s = 0; s < std::size(STATES); ++s) {
      table += "    {";
      for (int32 d = 0; d < 3; ++d) {
        const int32 depth = 16 + 8 * d;
        const uint64 sum = DrawScene(depth, STATES[s], STATES[s].oddTexture ? odd.get() : square.get());
        EXPECT_EQ(sum, expected[s][d]) << STATES[s].name << " at " << depth << " bits, vector " << vector;
        char text[32];
        std::snprintf(text, sizeof(text), "0x%016llXull%s", static_cast<unsigned long long>(sum),
                      d < 2 ? ", " : "");
        table += text;
      }
      table += "},\n";
    }
    if (HasFailure()) std::printf("checksums drawn (vector %d):\n%s", int(vector), table.c_str());
  }
  WinDrawPort::UseVectorSpans(true);
}

namespace {

// Random integers of a range, from the scene's generator.
struct IntRange
{
  int64 lo, hi;
  int32 Next(Lcg& random) const
  {
    const uint64 wide =
      (uint64(random.Next(0.0f, 1.0f) * 16777216.0f) << 24) | uint64(random.Next(0.0f, 1.0f) * 16777216.0f);
    return int32(lo + int64(wide % uint64(hi - lo + 1)));
  }
};

bool SameSetUp(const TriangleSetup& a, const TriangleSetup& b)
{
  bool same = a.y0 == b.y0;
  for (int32 k = 0; k < TRIANGLE_LANES; ++k)
    same = same && a.top[k] == b.top[k] && a.perRow[k] == b.perRow[k] && a.perPixel[k] == b.perPixel[k];
  for (int32 h = 0; h < 2; ++h)
    same = same && a.half[h].first == b.half[h].first && a.half[h].last == b.half[h].last &&
           a.half[h].shortX == b.half[h].shortX && a.half[h].shortStep == b.half[h].shortStep;
  return same;
}

} // namespace

TEST(DrawPortRasterTest, VectorSetUpGivesTheScalarResults)
{
  if (!DrawPortUseVectorSetUp(true)) GTEST_SKIP() << "no vector set-up on this processor";
  // Corners from pixel-sized to the whole 32-bit range, rows within and far beyond 2^20 of each other.
  struct Case
  {
    const char* name;
    IntRange x, y, value;
  };
  const Case cases[] = {
    {"small", {-4000, 600000}, {-20, 1100}, {-20000, 90000}},
    {"full values", {INT32_MIN, INT32_MAX}, {-3000, 3000}, {INT32_MIN, INT32_MAX}},
    {"tall", {-4000, 600000}, {-(1 << 21), 1 << 21}, {INT32_MIN, INT32_MAX}},
    {"extreme", {INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MAX}},
  };
  Lcg random{2026};
  for (const Case& k : cases) {
    int32 different = 0;
    for (int32 i = 0; i < 20000; ++i) {
      FixVertex v[3];
      FixColour c[3];
      FixUV uv[3];
      for (int32 j = 0; j < 3; ++j) {
        v[j] = {k.x.Next(random), k.y.Next(random), k.value.Next(random)};
        c[j] = {k.value.Next(random), k.value.Next(random), k.value.Next(random)};
        uv[j] = {k.value.Next(random), k.value.Next(random), 0};
      }
      // Flat tops and bottoms, and slivers of one row.
      if (i % 5 == 0) v[1].y = v[0].y;
      if (i % 7 == 0) v[2].y = v[1].y;
      if (i % 9 == 0) v[2].y = v[0].y + 1;
      TriangleSetup vector, scalar;
      DrawPortUseVectorSetUp(true);
      DrawPortSetUpTriangle(v, c, (i & 1) ? uv : nullptr, 1080, vector);
      DrawPortUseVectorSetUp(false);
      DrawPortSetUpTriangle(v, c, (i & 1) ? uv : nullptr, 1080, scalar);
      different += SameSetUp(vector, scalar) ? 0 : 1;
    }
    EXPECT_EQ(different, 0) << k.name;
  }
  DrawPortUseVectorSetUp(true);
}

TEST(DrawPortRasterTest, VectorCornerConversionGivesTheScalarResults)
{
  if (!DrawPortUseVectorSetUp(true)) GTEST_SKIP() << "no vector conversion on this processor";
  // Halves round away from zero; values beyond the 32-bit range saturate; a NaN anywhere takes the
  // conversion one value at a time.
  const Real specials[] = {0.0f,       -0.0f,       0.5f,          -0.5f,          1.5f,
                           -2.5f,      1.0f / 512,  -3.0f / 512,   1e9f,           -1e9f,
                           3e38f,      -3e38f,      INFINITY,      -INFINITY,      NAN,
                           8388607.5f, -8388608.5f, 2147483520.0f, -2147483648.0f, 1.0f / 131072};
  Lcg random{15};
  auto pick = [&](int32 i) {
    return i % 3 == 0 ? specials[int32(random.Next(0.0f, 1.0f) * std::size(specials)) % std::size(specials)]
                      : random.Next(-3000.0f, 3000.0f);
  };
  int32 different = 0;
  for (int32 i = 0; i < 20000; ++i) {
    const Vector p(pick(i), pick(i), pick(i)), colour(pick(i), pick(i), pick(i)), uv(pick(i), pick(i), 0);
    const Vector points[3] = {p, p, p}, colours[3] = {colour, colour, colour}, uvs[3] = {uv, uv, uv};
    FixVertex fv[2][3];
    FixColour fc[2][3];
    FixUV ft[2][3];
    for (int32 vector = 0; vector < 2; ++vector) {
      DrawPortUseVectorSetUp(vector != 0);
      DrawPortFan(points, (i & 2) ? nullptr : colours, (i & 1) ? uvs : nullptr, 3,
                  [&](const FixVertex* v, const FixColour* c, const FixUV* t) {
                    std::copy_n(v, 3, fv[vector]);
                    std::copy_n(c, 3, fc[vector]);
                    if (t)
                      std::copy_n(t, 3, ft[vector]);
                    else
                      std::fill_n(ft[vector], 3, FixUV{0, 0, 0});
                    return 1;
                  });
    }
    different += std::memcmp(fv[0], fv[1], sizeof(fv[0])) || std::memcmp(fc[0], fc[1], sizeof(fc[0])) ||
                     std::memcmp(ft[0], ft[1], sizeof(ft[0]))
                   ? 1
                   : 0;
  }
  EXPECT_EQ(different, 0);
  DrawPortUseVectorSetUp(true);
}
