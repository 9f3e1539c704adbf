// The 3D pipeline and the triangle rasteriser: near clipping and projection, clipping to the clip
// rectangle, points and line strips, triangle rows, flat gradients, subdivision, and a shaded and
// textured cube checked at chosen pixels.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bitmap/base_bitmap.h"
#include "bitmap/drawport.h"
#include "geometry/cpolygon.h"
#include "system/win_drawport.h"

namespace {

// A drawport that records what the pipeline hands to the 2D operations.
class RecordingPort : public WinDrawPort
{
public:
  struct Call
  {
    int32 x1, y1, z1, x2, y2, z2;
  };
  struct SpanCall
  {
    int32 y, x1, x2, u, du;
  };
  std::vector<Call> lines, zLines;
  std::vector<SpanCall> spans;
  std::vector<std::vector<FixVertex>> texturedTriangles;

  RecordingPort()
  {
    depth = 32;
    kind = 2;
  }
  void DrawLine(int32 x1, int32 y1, int32 x2, int32 y2) override { lines.push_back({x1, y1, 0, x2, y2, 0}); }
  void DrawLineZ(int32 x1, int32 y1, int32 z1, int32 x2, int32 y2, int32 z2) override
  {
    zLines.push_back({x1, y1, z1, x2, y2, z2});
  }
  void DrawSpanGouraud(int32 y, int32 x1, int32 x2, int32, int32, int32, int32, int32, int32, int32,
                       int32) override
  {
    spans.push_back({y, x1, x2, 0, 0});
  }
  void DrawSpanTextured(int32 y, int32 x1, int32 x2, int32, int32, int32, int32, int32, int32, int32, int32,
                        int32 u, int32 du, int32, int32) override
  {
    spans.push_back({y, x1, x2, u, du});
  }
  int32 DrawTriangleTextured(const FixVertex* v, const FixColour* c, const FixUV* uv) override
  {
    texturedTriangles.push_back({v[0], v[1], v[2]});
    return DrawPort::DrawTriangleTextured(v, c, uv);
  }
};

// A recording port owned by a bitmap-sized owner, with an identity view of its whole image.
struct Scene
{
  BaseBitmap owner;
  RecordingPort port;
  explicit Scene(int32 type = 0, int32 size = 200)
  {
    owner.Init(size, size, 24);
    port.Init(size, size);
    port.owner = &owner;
    owner.ResetDirtyRect();
    port.SetProjection(type, Matrix(), 0, Vector(100, 100, 0), Vector(100, 100, 1), Vector(), 0,
                       Real(size - 1), 0, Real(size - 1), nullptr);
    port.SetTransform(Matrix());
  }
};

} // namespace

TEST(DrawPortPipelineTest, LineCutAtTheNearPlane)
{
  Scene s;
  ASSERT_TRUE(s.port.InitZBuffer());
  s.port.DrawLine3D(Vector(0.1f, 0, 1), Vector(0.1f, 0, -1), DRAW3D_NO_CLIP_2D);
  ASSERT_EQ(s.port.zLines.size(), 1u);
  // The cut end lies at the midpoint (0.1, 0, 0) and is projected with w = 20: x = 100 + 20 x 0.1 x 100;
  // its depth x 256 saturates.
  const RecordingPort::Call& c = s.port.zLines[0];
  const bool cutFirst = c.x1 == 300;
  EXPECT_EQ(cutFirst ? c.x1 : c.x2, 300);
  EXPECT_EQ(cutFirst ? c.z1 : c.z2, INT32_MIN);
  // The other end: w = 1 / 1.05.
  EXPECT_EQ(cutFirst ? c.x2 : c.x1, int32(100.0f + (1.0f / 1.05f) * 0.1f * 100.0f));
  // Both ends behind: nothing.
  s.port.DrawLine3D(Vector(0, 0, -1), Vector(0, 0, -2), 0);
  EXPECT_EQ(s.port.zLines.size(), 1u);
}

TEST(DrawPortPipelineTest, LinesInScreenModeAndBias)
{
  Scene s(2);
  s.port.SetScreenMode();
  s.port.DrawLine3D(Vector(10, 50, 0), Vector(20, 5, 0), 0);
  ASSERT_EQ(s.port.lines.size(), 1u);
  // Screen mode: not projected; the end with the smaller y first.
  EXPECT_EQ(s.port.lines[0].x1, 20);
  EXPECT_EQ(s.port.lines[0].y1, 5);
  EXPECT_EQ(s.owner.GetDirtyRect()[0], 10);
  EXPECT_EQ(s.owner.GetDirtyRect()[3], 50);
  // Parallel projection with SetDepthOffset(10): depth 5 is drawn at 1.
  ASSERT_TRUE(s.port.InitZBuffer());
  s.port.SetTransform(Matrix());
  s.port.SetDepthOffset(10);
  s.port.DrawLine3D(Vector(0, 0, 5), Vector(0.5f, 0, 5), 0);
  ASSERT_EQ(s.port.zLines.size(), 1u);
  EXPECT_EQ(s.port.zLines[0].z1, 256);
  // Clipped to the rectangle: the far end's x is clamped to the border.
  s.port.SetDepthOffset(0);
  s.port.DrawLine3D(Vector(0, 0, 0), Vector(5, 0, 0), 0);
  EXPECT_EQ(std::max(s.port.zLines.back().x1, s.port.zLines.back().x2), 199);
  s.port.DrawLine3D(Vector(-5, -5, 0), Vector(-4, -5, 0), 0); // beside the rectangle
  EXPECT_EQ(s.port.zLines.size(), 2u);
}

TEST(DrawPortPipelineTest, PointOfSizeFour)
{
  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(20, 20, 32), 1);
  bitmap.SetProjection(2, Matrix(), 0, Vector(), Vector(1, 1, 1), Vector(), 0, 19, 0, 19, nullptr);
  bitmap.SetPointSize(4);
  bitmap.SetPenRGB(255, 255, 255);
  bitmap.GetImage()->transparencyLevel = 3;
  bitmap.DrawPoint3D(Vector(10, 10, 0), 0);
  EXPECT_EQ(bitmap.GetImage()->transparencyLevel, 3);
  std::vector<int32> widths;
  for (int32 y = 0; y < 20; ++y) {
    int32 w = 0;
    for (int32 x = 0; x < 20; ++x) w += bitmap.GetPixel(x, y).x > 0.0f;
    if (w) widths.push_back(w);
  }
  EXPECT_EQ(widths, (std::vector<int32>{3, 5, 5, 5, 3}));
}

TEST(DrawPortPipelineTest, LineStripColours)
{
  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(20, 4, 32), 1);
  bitmap.SetProjection(2, Matrix(), 0, Vector(), Vector(1, 1, 1), Vector(), 0, 19, 0, 3, nullptr);
  bitmap.LineStripBegin();
  bitmap.LineStrip(Vector(0, 1, 0), Vector(1, 0, 0), 0);
  bitmap.LineStrip(Vector(9, 1, 0), Vector(0, 1, 0), 0);
  bitmap.LineStrip(Vector(18, 1, 0), Vector(0, 0, 1), 0);
  EXPECT_EQ(bitmap.GetPixel(4, 1), Vector(1, 0, 0));
  EXPECT_EQ(bitmap.GetPixel(14, 1), Vector(0, 1, 0));
}

TEST(DrawPortPipelineTest, PolygonClipping)
{
  Scene s(2);
  ASSERT_TRUE(s.port.InitZBuffer());
  s.port.SetScreenMode();
  // Projection still applies in screen mode: x' = 100 + 100 x.
  const Vector left[3] = {{-1.5f, 0, 0}, {-1.2f, 0.5f, 0}, {-1.4f, 0.6f, 0}};
  s.port.DrawPolygon3D(left, nullptr, nullptr, 3, 0);
  EXPECT_TRUE(s.port.spans.empty());
  const Vector across[3] = {{-1.5f, -0.2f, 0}, {0.5f, -0.2f, 0}, {0.5f, 0.2f, 0}};
  s.port.DrawPolygon3D(across, nullptr, nullptr, 3, 0);
  ASSERT_FALSE(s.port.spans.empty());
  int32 leftmost = 1 << 30;
  for (const auto& sp : s.port.spans) leftmost = std::min({leftmost, sp.x1 >> 8, sp.x2 >> 8});
  EXPECT_EQ(leftmost, 0);
  EXPECT_EQ(s.owner.GetDirtyRect()[0], 0);
}

TEST(DrawPortPipelineTest, TriangleRowsAndFan)
{
  RecordingPort port;
  ASSERT_EQ(port.Init(64, 64), 1);
  ASSERT_TRUE(port.InitZBuffer());
  const FixVertex v[3] = {{0, 10, 0}, {40 << 8, 10, 0}, {20 << 8, 20, 0}};
  const FixColour c[3] = {};
  port.DrawTriangleGouraud(v, c);
  ASSERT_EQ(port.spans.size(), 10u);
  for (int32 i = 0; i < 10; ++i) EXPECT_EQ(port.spans[i].y, 10 + i);
  port.spans.clear();
  const FixVertex flat[3] = {{0, 5, 0}, {9 << 8, 5, 0}, {3 << 8, 5, 0}};
  port.DrawTriangleGouraud(flat, c);
  EXPECT_TRUE(port.spans.empty());
  // A quadrangle is drawn as (0, 1, 2) and (0, 2, 3).
  const Vector quad[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  EXPECT_EQ(port.DrawPolygonZ(quad, nullptr, 4), 1);
  EXPECT_EQ(port.spans.size(), 20u);
  EXPECT_EQ(port.DrawPolygonZ(quad, nullptr, 2), 2);
  port.FreeZBuffer();
  EXPECT_EQ(port.DrawPolygonZ(quad, nullptr, 4), 0);
}

TEST(DrawPortPipelineTest, SteepGradientsGoFlat)
{
  std::unique_ptr<DrawPort> port(WinDrawPort::Alloc(2, 32, nullptr));
  ASSERT_EQ(port->Init(8, 8), 1);
  ASSERT_TRUE(port->InitZBuffer());
  port->ClearZBuffer(0, 0, 8, 8);
  // Red ramps 0 -> 255 across two pixels (per-pixel change > 30000): drawn flat at the long edge's value.
  const FixVertex v[3] = {{0, 0, 0}, {2 << 8, 0, 0}, {0, 4, 0}};
  const FixColour c[3] = {{0, 0, 0}, {255 << 16, 0, 0}, {0, 0, 0}};
  port->DrawTriangleGouraud(v, c);
  EXPECT_EQ(port->GetPixelARGB(1, 0) & 0xFF0000, 0u);
  EXPECT_EQ(port->GetPixelARGB(2, 0) & 0xFF0000, 0u);
}

TEST(DrawPortPipelineTest, TexturedSubdivision)
{
  RecordingPort port;
  ASSERT_EQ(port.Init(256, 256), 1);
  ASSERT_TRUE(port.InitZBuffer());
  std::unique_ptr<DrawPort> texture(WinDrawPort::Alloc(2, 16, nullptr));
  ASSERT_EQ(texture->Init(64, 64), 1);
  port.SetTexture(texture.get(), 1, 1);
  const Vector points[3] = {{10, 10, 1}, {110, 10, 1}, {10, 50, 1}};
  const Vector uvs[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  port.DrawPolygonTextured(points, nullptr, uvs, 3);
  ASSERT_EQ(port.texturedTriangles.size(), 4u);
  for (const auto& t : port.texturedTriangles) {
    const int32 lo = std::min({t[0].x, t[1].x, t[2].x}), hi = std::max({t[0].x, t[1].x, t[2].x});
    EXPECT_LE(hi - lo, 50 << 8);
  }
  port.texturedTriangles.clear();
  port.subdivide = 0;
  port.DrawPolygonTextured(points, nullptr, uvs, 3);
  EXPECT_EQ(port.texturedTriangles.size(), 1u);
  // A huge triangle stops after eight halvings: 4^8 pieces at most.
  port.subdivide = 1;
  port.texturedTriangles.clear();
  const Vector huge[3] = {{-4e6f, -4e6f, 1}, {4e6f, -4e6f, 1}, {0, 4e6f, 1}};
  port.DrawPolygonTextured(huge, nullptr, uvs, 3);
  EXPECT_EQ(port.texturedTriangles.size(), 65536u);
}

namespace {

constexpr Real PI = 3.14159265f;

// The cube's turn: 30 degrees about y, then -25 degrees about x, so that the front (z = -1), right
// (x = +1) and top (y = +1) faces look at the camera.
Matrix CubeTurn()
{
  const Real a = 30.0f * PI / 180.0f, b = -25.0f * PI / 180.0f;
  Matrix ry(Vector(), Vector(std::cos(a), 0, -std::sin(a)), Vector(0, 1, 0),
            Vector(std::sin(a), 0, std::cos(a)));
  Matrix rx(Vector(), Vector(1, 0, 0), Vector(0, std::cos(b), std::sin(b)),
            Vector(0, -std::sin(b), std::cos(b)));
  Matrix turn;
  Matrix::Mul(turn, rx, ry);
  return turn;
}

const Vector CUBE_CORNERS[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Front, right, top (textured), back, left, bottom.
const CPolygon CUBE_FACES[6] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {3, 2, 6, 7},
                                {5, 4, 7, 6}, {4, 0, 3, 7}, {4, 5, 1, 0}};
const Vector CUBE_SHADES[6] = {{1, 0.2f, 0.2f}, {0.2f, 1, 0.2f}, {1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};

void DrawCube(BaseBitmap& bitmap, DrawPort* texture)
{
  bitmap.Clear(0, 0, 0);
  bitmap.InitZBuffer();
  bitmap.GetImage()->ClearZBuffer(0, 0, bitmap.GetWidth(), bitmap.GetHeight());
  bitmap.ResetDirtyRect();
  Matrix camera;
  camera.off = Vector(0, 0, -5);
  bitmap.SetProjection(0, camera, 0, Vector(160, 120, 0), Vector(200, -200, 1), Vector(), 0, 319, 0, 239,
                       nullptr);
  bitmap.SetObjectMatrix(CubeTurn(), nullptr);
  const Vector uvs[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  bitmap.SetPointArray(CUBE_CORNERS, 0, nullptr, 0);
  bitmap.GetImage()->SetTexture(texture, 0, 1);
  for (int32 f = 0; f < 6; ++f) {
    const Vector colours[4] = {CUBE_SHADES[f], CUBE_SHADES[f], CUBE_SHADES[f], CUBE_SHADES[f]};
    if (f == 2)
      bitmap.DrawPolygonIndexedTextured(&CUBE_FACES[f], colours, nullptr, uvs);
    else
      bitmap.DrawPolygonIndexed(&CUBE_FACES[f], colours, nullptr);
  }
}

// Where the centre of a face lands, and its camera depth.
void FaceCentre(int32 face, int32* x, int32* y, Real* z)
{
  const CPolygon& p = CUBE_FACES[face];
  Vector c = (CUBE_CORNERS[p.a] + CUBE_CORNERS[p.b] + CUBE_CORNERS[p.c] + CUBE_CORNERS[p.d]) * 0.25f;
  Vector q;
  Vector::MulMatrix(q, c, CubeTurn());
  q.z += 5.0f;
  *x = int32(160.0f + 200.0f * q.x / (q.z + 0.05f));
  *y = int32(120.0f - 200.0f * q.y / (q.z + 0.05f));
  *z = q.z;
}

void WritePpm(BaseBitmap& bitmap, const char* path)
{
  FILE* f = std::fopen(path, "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", bitmap.GetWidth(), bitmap.GetHeight());
  std::vector<uchar> row(std::size_t(bitmap.GetWidth()) * 3);
  for (int32 y = 0; y < bitmap.GetHeight(); ++y) {
    bitmap.GetLine(y, row.data());
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
}

} // namespace

// The picture can be looked at: HALVANE_CUBE_PPM=cube.ppm writes it.
TEST(DrawPortPipelineTest, ShadedAndTexturedCube)
{
  std::unique_ptr<DrawPort> texture(WinDrawPort::Alloc(2, 16, nullptr));
  ASSERT_EQ(texture->Init(64, 64), 1);
  const uchar black[3] = {0, 255, 255}, white[3] = {255, 255, 255};
  for (int32 y = 0; y < 64; ++y)
    for (int32 x = 0; x < 64; ++x) texture->SetPixelRun(x, y, 1, ((x / 8 + y / 8) & 1) ? white : black, 3);
  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(320, 240, 32), 1);
  DrawCube(bitmap, texture.get());
  if (const char* out = std::getenv("HALVANE_CUBE_PPM")) WritePpm(bitmap, out);
  DrawPort* image = bitmap.GetImage();
  auto rgb = [&](int32 x, int32 y) { return image->GetPixelARGB(x, y) & 0xFFFFFF; };
  EXPECT_EQ(rgb(0, 0), 0u);
  EXPECT_EQ(rgb(319, 239), 0u);
  const int32* dirty = bitmap.GetDirtyRect();
  EXPECT_GT(dirty[0], 0);
  EXPECT_LT(dirty[2], 319);
  // The face centres show their faces, at their depths (256 x -5000000 / distance).
  const uint32 expected[2] = {0xFF3333u, 0x33FF33u};
  for (int32 face = 0; face < 3; ++face) {
    int32 x, y;
    Real z;
    FaceCentre(face, &x, &y, &z);
    SCOPED_TRACE(face);
    if (face < 2) {
      EXPECT_EQ(rgb(x, y), expected[face]);
    } else {
      const uint32 c = rgb(x, y);
      // Textured: 255 x the texel's 248 / 256 in green and blue, red from the checker.
      EXPECT_EQ((c >> 8) & 255, 247u);
      EXPECT_TRUE((c >> 16) == 247u || (c >> 16) == 0u);
    }
    const LReal depth = -1280000000.0 / (LReal(z) + 0.05);
    EXPECT_NEAR(image->zBuffer[y * 320 + x], depth, std::abs(depth) * 0.02);
  }
  // The hidden faces lose the depth test inside the silhouette (spans include both end pixels, so they
  // may show along its edge); the checker shows both of its colours.
  int32 checker[2] = {0, 0}, hidden = 0, cube = 0;
  for (int32 y = 0; y < 240; ++y)
    for (int32 x = 0; x < 320; ++x) {
      const uint32 c = rgb(x, y);
      hidden += c == 0xFFFF00u || c == 0x00FFFFu || c == 0xFF00FFu;
      cube += c != 0;
      checker[0] += c == 0x00F7F7u;
      checker[1] += c == 0xF7F7F7u;
    }
  EXPECT_GT(cube, 10000);
  EXPECT_LT(hidden, cube / 50);
  EXPECT_GT(checker[0], 500);
  EXPECT_GT(checker[1], 500);
}
