// The paint projection rasteriser: nearest surface per pixel, shading into the z-buffer, rows outside
// the image, the stop request, and the triangle list.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "bitmap/base_bitmap.h"
#include "geometry/cpolygon.h"
#include "painter/views/projection_buffer.h"

namespace {

struct StopAfter : BreakCallback
{
  int32 calls = 0;
  Bool TestBreak() override { return ++calls > 0; }
};

struct ProjectionScene
{
  BaseBitmap bitmap;
  ProjectionBuffer buffer;
  ProjectionRenderer renderer;
  PaintStamp stamp;
  DrawPort* port = nullptr;

  ProjectionScene()
  {
    bitmap.Init(64, 64, 32);
    bitmap.InitZBuffer();
    port = bitmap.GetImage();
    port->ClearZBuffer(0, 0, 64, 64);
    buffer.Init(64, 64);
    bitmap.SetPaintTarget(&buffer);
    stamp.stamp = 7;
    bitmap.SetPaintWords(&stamp, 42);
    // Perspective: screen = 32 + 32 x / (z + 0.05).
    bitmap.SetProjection(0, Matrix(), 0, Vector(32, 32, 0), Vector(32, 32, 1), Vector(), 0, 63, 0, 63,
                         nullptr);
    bitmap.SetTransform(Matrix());
  }
  const UWORD* Uv(int32 x, int32 y) const
  {
    const UWORD* tile = buffer.uvTiles[(x >> 4) + (y >> 4) * buffer.tilesPerRow];
    return tile ? tile + 3 * ((x & 15) + 16 * (y & 15)) : nullptr;
  }
  const uchar* Shade(int32 x, int32 y) const
  {
    const uchar* tile = buffer.shadeTiles[(x >> 4) + (y >> 4) * buffer.tilesPerRow];
    return tile ? tile + 12 * ((x & 15) + 16 * (y & 15)) : nullptr;
  }
  void Paint(const Vector* points, const Vector& uv, const Vector& colour, BreakCallback* brk = nullptr)
  {
    bitmap.SetPointArray(points, 0, &renderer, 0);
    const CPolygon quad(0, 1, 2, 3);
    const Vector uvs[4] = {uv, uv, uv, uv};
    const Vector colours[4] = {colour, colour, colour, colour};
    bitmap.PaintPolygonIndexed(&quad, colours, colours, uvs, brk);
  }
};

Vector Square(int32 i, Real z, Real half = 0.5f)
{
  const Real s = half * (z + 0.05f);
  const Vector corners[4] = {{-s, -s, z}, {s, -s, z}, {s, s, z}, {-s, s, z}};
  return corners[i];
}

} // namespace

TEST(PaintProjectionTest, NearerSurfaceWinsEarlierAtEqualDepth)
{
  ProjectionScene s;
  const Vector far[4] = {Square(0, 2), Square(1, 2), Square(2, 2), Square(3, 2)};
  const Vector near[4] = {Square(0, 1), Square(1, 1), Square(2, 1), Square(3, 1)};
  s.Paint(far, Vector(0.25f, 0.25f, 0), Vector(1, 0, 0));
  s.Paint(near, Vector(0.5f, 0.5f, 0), Vector(0, 1, 0));
  s.Paint(far, Vector(0.75f, 0.75f, 0), Vector(0, 0, 1));
  const UWORD* uv = s.Uv(32, 32);
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv[0], 16384); // round(32767 x 0.5) = 16384
  EXPECT_EQ(uv[2], 7);
  const uchar* shade = s.Shade(32, 32);
  EXPECT_EQ(shade[4], 0);
  EXPECT_EQ(shade[5], 255);
  int32 depth;
  std::memcpy(&depth, shade, 4);
  EXPECT_NEAR(depth, -1280000000.0 / 1.05, 2000.0);
  EXPECT_EQ(s.port->zBuffer[32 * 64 + 32], depth);
  // An equal surface later does not replace the earlier one.
  const Vector again[4] = {Square(0, 1), Square(1, 1), Square(2, 1), Square(3, 1)};
  s.Paint(again, Vector(0.1f, 0.1f, 0), Vector(1, 1, 1));
  EXPECT_EQ(s.Uv(32, 32)[0], 16384);
  // Each quadrangle went to the triangle list as two triangles with the paint words.
  ASSERT_EQ(s.renderer.GetTriangleCount(), 8);
  EXPECT_EQ(s.renderer.GetTriangle(0).word1, &s.stamp);
  EXPECT_EQ(s.renderer.GetTriangle(0).word2, 42);
  EXPECT_NE(s.bitmap.GetDirtyRect()[0], DIRTY_EMPTY_MIN);
}

TEST(PaintProjectionTest, RowsOutsideAndStops)
{
  ProjectionScene s;
  // Wholly below the image: no tile is touched.
  const Vector below[4] = {Vector(-1, 3, 1), Vector(1, 3, 1), Vector(1, 4, 1), Vector(-1, 4, 1)};
  s.Paint(below, Vector(), Vector(1, 1, 1));
  for (int32 t = 0; t < s.buffer.tileCount; ++t) EXPECT_EQ(s.buffer.uvTiles[t], nullptr);
  // Partly above: starts at row 0.
  const Vector above[4] = {Square(0, 1, 2.0f), Square(1, 1, 2.0f), Vector(0.5f, 0, 1), Vector(-0.5f, 0, 1)};
  s.Paint(above, Vector(), Vector(1, 1, 1));
  ASSERT_NE(s.Uv(32, 0), nullptr);
  EXPECT_EQ(s.Uv(32, 0)[2], 7);
  // A stop request at the first row that is a multiple of 16 after the start ends the pass there.
  ProjectionScene t;
  StopAfter stop;
  const Vector tall[4] = {Vector(-0.3f, -0.2f, 1), Vector(0.3f, -0.2f, 1), Vector(0.3f, 0.9f, 1),
                          Vector(-0.3f, 0.9f, 1)};
  t.Paint(tall, Vector(), Vector(1, 1, 1), &stop);
  EXPECT_EQ(stop.calls, 1);
  EXPECT_EQ(t.Uv(32, 25)[2], 0);
  EXPECT_EQ(t.Uv(32, 26)[2], 7);
  EXPECT_EQ(t.Uv(32, 31)[2], 7);
  EXPECT_EQ(t.buffer.uvTiles[(32 >> 4) + (32 >> 4) * t.buffer.tilesPerRow], nullptr);
  EXPECT_EQ(t.renderer.GetTriangleCount(), 0);
}

TEST(PaintProjectionTest, EdgeOnTriangleTakesTheFirstVertex)
{
  ProjectionScene s;
  // A triangle whose plane is parallel to the view direction (nz = 0) but not through the eye.
  const Vector points[3] = {Vector(0, -0.5f, 1), Vector(0.5f, 0.5f, 1), Vector(0.5f, 0.5f, 2)};
  s.bitmap.SetPointArray(points, 0, &s.renderer, 0);
  const CPolygon tri(0, 1, 2);
  const Vector uvs[3] = {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 0)};
  const Vector colours[3] = {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)};
  s.bitmap.PaintPolygonIndexed(&tri, colours, colours, uvs, nullptr);
  bool found = false;
  for (int32 y = 0; y < 64 && !found; ++y)
    for (int32 x = 0; x < 64 && !found; ++x) {
      const UWORD* uv = s.Uv(x, y);
      if (uv && uv[2]) {
        EXPECT_EQ(uv[0], 32767);
        EXPECT_EQ(uv[1], 0);
        found = true;
      }
    }
  EXPECT_TRUE(found);
}
