// The GL drawport on llvmpipe: the same scene as the software drawport, points landing on the software
// pipeline's pixels, the batch, read-back, background, back buffer, 3D state and texture cache.
#include "system/gl_test_fixture.h"

#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/ge_debug_sink.h"
#include "geometry/cpolygon.h"
#include "view/view_light.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Full-intensity colour for pens and vertex colours; the thin lines and points drawn with it are
// the pixels the tests expect to read back as 255,255,255.
const Vector WHITE(1, 1, 1);

int Diff(const Rgb& a, const Rgb& b)
{
  // Takes the largest per-channel absolute difference, so {10,200,30} against {14,190,30} gives
  // max(4,10,0) = 10; the callers compare it with 40 for edges, 24 for mismatches and 3 or 4 for
  // fog.
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Background, Gouraud and textured triangles, a line and points of size 1 and 4, in window space.
void DrawScene(DrawPort* port, BaseBitmap& background, BaseBitmap& texture, bool isGl)
{
  // Fills the whole port from the 8x8 background bitmap placed at 32,24 and zoomed by 8 in each
  // axis, so each background texel spans many pixels.
  port->DrawRect(0, 0, GlDrawPortTest::W - 1, GlDrawPortTest::H - 1, 0, 0, 0, background.GetImage(), 32.0f,
                 24.0f, 8.0f, 8.0f);
  // From here camera space is window space, so the vertices below are pixel positions; z 5 for the
  // line and points lies nearer than z 10 for the triangles.
  GlDrawPortTest::WindowProjection(port);
  const Vector gouraud[3] = {Vector(4, 4, 10), Vector(40, 6, 10), Vector(10, 40, 10)};
  const Vector colours[3] = {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)};
  // Red, green and blue corners, so the colours blend across the triangle.
  port->DrawPolygon3D(gouraud, colours, nullptr, 3, 0);
  // Only the GL port keeps a texture cache: a bitmap that was never prepared is reported as
  // "GL_TEX not found!" and left untextured, as a later test shows.
  if (isGl) {
    BaseBitmap* list[1] = {&texture};
    port->PrepareBitmaps(list, 1, 0);
  }
  port->SetTexture(texture.GetImage(), 0, 1);
  const Vector textured[3] = {Vector(30, 18, 10), Vector(62, 18, 10), Vector(62, 46, 10)};
  const Vector whites[3] = {WHITE, WHITE, WHITE};
  const Vector uvs[3] = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0)};
  // The UVs map texture corners (0,0), (1,0) and (1,1) onto the right-angled triangle, so it shows
  // the upper-right half of the yellow-and-cyan square.
  port->DrawPolygon3DTextured(textured, whites, nullptr, uvs, 3, 0);
  // Texturing is switched off so the line and points below are drawn in the plain pen colour.
  port->SetTexture(nullptr, 0, 0);
  port->SetPen(WHITE);
  // y 45.5 is the centre of pixel row 45, so both pipelines should light that row between about x
  // 2 and 28.
  port->DrawLine3D(Vector(2, 45.5f, 5), Vector(28, 45.5f, 5), 0);
  port->SetPointSize(1.0f);
  // The centre of pixel 50,5: at size 1 only that pixel should light, and the test checks that
  // 51,5 stays dark.
  port->DrawPoint3D(Vector(50.5f, 5.5f, 5), 0);
  port->SetPointSize(4.0f);
  // A size-4 point centred on pixel 20,36; the test expects 19,35, 20,36 and 21,37 all to be
  // white.
  port->DrawPoint3D(Vector(20.5f, 36.5f, 5), 0);
}

TEST_F(GlDrawPortTest, SceneAgreesWithTheSoftwareDrawport)
{
  // Red grows by 30 per column and green by 30 per row (0 to 210), so neighbouring background
  // texels differ by 30, which is below the edge threshold of 40.
  auto background = MakeBitmap(8, 8, [](int32 x, int32 y) { return Rgb{x * 30, y * 30, 90}; });
  // The software pipeline textures from 16-bit squares of 64 texels or more.
  auto texture = MakeBitmap(
    64, 64,
    [](int32 x, int32) {
      // Splits the texture at x 32 into a yellow half and a cyan half.
      return x < 32 ? Rgb{248, 248, 0} : Rgb{0, 248, 248};
    },
    16);

  BaseBitmap soft;
  // The software reference is a 32-bit bitmap with a z buffer, so its 3D drawing is depth tested
  // like the GL port's.
  ASSERT_EQ(soft.Init(W, H, 32), 1);
  ASSERT_TRUE(soft.InitZBuffer());
  DrawPort* sw = soft.GetImage();
  // A software pass with no window, covering the whole bitmap.
  sw->BeginDrawing(nullptr, 0, 0, W - 1, H - 1, 0, 0);
  DrawScene(sw, *background, *texture, false);

  // Clears the GL port to black before drawing the same scene.
  Begin();
  DrawScene(gl, *background, *texture, true);
  gl->EndDrawing(false);
  // The read-back happens in a new pass, so the comparison also expects the picture to survive
  // EndDrawing(false) followed by BeginDrawing.
  gl->BeginDrawing(window, 0, 0, W - 1, H - 1, 0, 0);
  auto hard = ReadBack();

  // Away from edges (where the software picture itself changes) the two agree closely.
  int32 compared = 0, differing = 0;
  // Skips a one-pixel border so that every 3x3 neighbourhood read below stays inside the bitmap.
  for (int32 y = 1; y < H - 1; ++y)
    for (int32 x = 1; x < W - 1; ++x) {
      const Rgb s = At(soft, x, y);
      bool edge = false;
      for (int32 dy = -1; dy <= 1 && !edge; ++dy)
        for (int32 dx = -1; dx <= 1 && !edge; ++dx) edge = Diff(At(soft, x + dx, y + dy), s) > 40;
      if (edge) continue;
      ++compared;
      // Counts non-edge pixels where the GL picture is more than 24 off in some channel.
      if (Diff(At(*hard, x, y), s) > 24) ++differing;
    }
  // At least half of the 64x48 = 3072 pixels must be compared, and at most 1 % of those may
  // differ; for example, 2000 compared pixels allow 20 mismatches.
  EXPECT_GT(compared, W * H / 2);
  EXPECT_LE(differing, compared / 100) << differing << " of " << compared;

  // The thin things are all edge: they land on the same pixels.
  for (auto [x, y] : {std::pair{10, 45}, {27, 45}, {50, 5}, {20, 36}, {19, 35}, {21, 37}}) {
    EXPECT_EQ(At(soft, x, y), (Rgb{255, 255, 255})) << x << "," << y;
    EXPECT_EQ(At(*hard, x, y), (Rgb{255, 255, 255})) << x << "," << y;
  }
  // The pixel right of the size-1 point must not be white, so the GL point covers only one pixel.
  EXPECT_NE(At(*hard, 51, 5), (Rgb{255, 255, 255}));
}

// Finds the one white pixel of a picture.
std::pair<int32, int32> WhitePixel(BaseBitmap& bitmap)
{
  // Stays -1,-1 when no pixel is white; if several are white, the scan keeps the last one in row
  // order.
  std::pair<int32, int32> found{-1, -1};
  for (int32 y = 0; y < GlDrawPortTest::H; ++y)
    for (int32 x = 0; x < GlDrawPortTest::W; ++x)
      if (GlDrawPortTest::At(bitmap, x, y) == Rgb{255, 255, 255}) found = {x, y};
  return found;
}

TEST_F(GlDrawPortTest, PointsLandOnTheSoftwarePipelinesPixels)
{
  // Focal length in pixels, shared by the perspective cases and the field of view.
  const Real focal = 40.0f;
  // Each case gives a projection type with its offset, scale and skew, plus one camera-space point
  // to project.
  const struct
  {
    int32 type;
    Vector offset, scale, skew;
    Vector point;
  } cases[] = {
    {0, Vector(32, 24, 0), Vector(focal, focal, 1), Vector(), Vector(-7.3f, 4.1f, 100)},
    {0, Vector(32, 24, 0), Vector(focal, focal, 1), Vector(), Vector(12.2f, -9.7f, 60)},
    {1, Vector(13, 7, 0), Vector(2, 3, 1), Vector(), Vector(11.3f, 9.1f, 40)},
    {2, Vector(20, 30, 0), Vector(1.5f, -2, 1), Vector(), Vector(-9.2f, 6.6f, -300)},
    {8, Vector(32, 24, 0), Vector(1, 1, 1), Vector(0.3f, 0.2f, 0), Vector(5.1f, -3.2f, 20)},
  };
  // Vertical field of view for a half-height of 24 pixels at focal length 40: 2·atan(24/40) =
  // 2·atan(0.6) ≈ 1.08 radians.
  const Real fov = 2.0f * std::atan((H * 0.5f) / focal);
  for (const auto& c : cases) {
    BaseBitmap soft;
    ASSERT_EQ(soft.Init(W, H, 32), 1);
    ASSERT_TRUE(soft.InitZBuffer());
    DrawPort* sw = soft.GetImage();
    sw->BeginDrawing(nullptr, 0, 0, W - 1, H - 1, 0, 0);
    // Clears to black so the projected point is the only white pixel.
    sw->DrawRect(0, 0, W - 1, H - 1, 0, 0, 0, nullptr, 0, 0, 0, 0);
    Begin();
    // Both ports get the same projection, object matrix, pen and point, in the same order.
    for (DrawPort* port : {sw, static_cast<DrawPort*>(gl)}) {
      port->SetProjection(c.type, Matrix(), fov, c.offset, c.scale, c.skew, 0, W - 1, 0, H - 1, nullptr);
      port->SetObjectMatrix(Matrix(), nullptr);
      port->SetPen(WHITE);
      port->DrawPoint3D(c.point, 0);
    }
    // Read back while the pass is still open, then end it.
    auto hard = ReadBack();
    gl->EndDrawing(false);
    const auto expected = WhitePixel(soft);
    // If the software point falls outside the port, the case proves nothing, so it must land
    // somewhere.
    ASSERT_NE(expected.first, -1) << "type " << c.type;
    EXPECT_EQ(WhitePixel(*hard), expected) << "type " << c.type;
  }
}

TEST_F(GlDrawPortTest, LinesFillOneBatchAndThe513thDrawsIt)
{
  Begin();
  gl->SetPen(WHITE);
  const int32 before = GLDrawPort::GetBatchDrawCount();
  // 512 lines are queued without any draw call.
  for (int32 i = 0; i < 512; ++i) gl->DrawLine(1, 1, 5, 1);
  EXPECT_EQ(GLDrawPort::GetBatchDrawCount(), before);
  // A pen change between lines needs no flush; DrawLineXor is an ordinary line.
  gl->SetPenRGB(255, 0, 0);
  EXPECT_EQ(GLDrawPort::GetBatchDrawCount(), before);
  // This 513th line overflows the 512-line batch, so the pending lines are drawn: exactly one
  // batch draw.
  gl->DrawLineXor(2, 10, 40, 10, 1);
  EXPECT_EQ(GLDrawPort::GetBatchDrawCount(), before + 1);
  // Drawing the same xor line again does not erase it; 20,10 still reads as the red pen.
  gl->DrawLineXor(2, 10, 40, 10, 0);
  // The read-back shows lines that were still pending, so reading back draws what the batch holds.
  auto picture = ReadBack();
  EXPECT_EQ(At(*picture, 20, 10), (Rgb{255, 0, 0}));

  // Between triangles a pen change draws the pending ones first.
  const Vector p[3] = {Vector(1, 1, 0), Vector(9, 1, 0), Vector(1, 9, 0)};
  gl->DrawPolygon3D(p, nullptr, nullptr, 3, 0);
  // The triangle is pending at this point; the green pen must add exactly one batch draw.
  const int32 pending = GLDrawPort::GetBatchDrawCount();
  gl->SetPenRGB(0, 255, 0);
  EXPECT_EQ(GLDrawPort::GetBatchDrawCount(), pending + 1);
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, LineStripsCrossBatchesWithoutAGap)
{
  Begin();
  // Screen mode, as ShowFrame sets before its line; the strip points sit on pixel centres (x.5).
  gl->SetScreenMode();
  // The batch fills exactly at the strip's last point on the left; the long segment to the right
  // starts in the next batch.
  gl->LineStripBegin();
  // Repeating one point fills the batch with zero-length segments, ending exactly at its limit.
  for (int32 i = 0; i < GL_BATCH_VERTICES; ++i) gl->LineStrip(Vector(3.5f, 20.5f, 0), WHITE, 0);
  gl->LineStrip(Vector(60.5f, 20.5f, 0), WHITE, 0);
  gl->LineStripEnd();
  // A strip of one point draws nothing.
  gl->LineStripBegin();
  gl->LineStrip(Vector(30.5f, 40.5f, 0), WHITE, 0);
  gl->LineStripEnd();
  auto picture = ReadBack();
  // Every pixel of row 20 between the two ends must be lit; a strip that lost its last point at
  // the batch boundary would leave this row dark.
  for (int32 x = 4; x < 60; ++x) EXPECT_EQ(At(*picture, x, 20), (Rgb{255, 255, 255})) << x;
  // The single-point strip leaves 30,40 black.
  EXPECT_EQ(At(*picture, 30, 40), (Rgb{0, 0, 0}));
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, ReadBackNeedsTheMarkerAndFitsANarrowerOrWiderTarget)
{
  Begin(10, 200, 30);
  BaseBitmap out;
  ASSERT_EQ(out.Init(W, H, 24), 1);
  // Without GL_READBACK_MARKER in the third argument, the GL picture is not copied: the target
  // still reads 0,0,0.
  gl->CopyPartTo(out.GetImage(), 0, 0, 0, 0, 0, 1, 1);
  EXPECT_EQ(At(out, 5, 5), (Rgb{0, 0, 0}));
  auto picture = ReadBack();
  EXPECT_EQ(At(*picture, 5, 5), (Rgb{10, 200, 30}));
  // Targets half and twice the port's width, 4 rows high, both receive the clear colour at 3,3.
  for (int32 width : {W / 2, W * 2}) {
    BaseBitmap other;
    ASSERT_EQ(other.Init(width, 4, 24), 1);
    gl->CopyPartTo(other.GetImage(), 0, GL_READBACK_MARKER, 0, 0, 0, 1, 1);
    EXPECT_EQ(At(other, 3, 3), (Rgb{10, 200, 30}));
  }
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, BackgroundOutsideTheWindowIsBlackAndZoomZeroOnlyClears)
{
  auto source = MakeBitmap(4, 4, [](int32, int32) { return Rgb{255, 255, 255}; });
  Begin();
  // The source lies far off to the left.
  gl->DrawRect(0, 0, W - 1, H - 1, 50, 60, 70, source->GetImage(), 10000.0f, 24.0f, 1.0f, 1.0f);
  auto outside = ReadBack();
  // Where the source does not reach, the port reads black, not the 50,60,70 given to DrawRect.
  EXPECT_EQ(At(*outside, 5, 5), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(*outside, W - 1, H - 1), (Rgb{0, 0, 0}));
  // A zoom of zero, NaN or infinity draws no image: the port is only cleared to 50,60,70.
  for (Real zoom : {0.0f, NAN, INFINITY}) {
    gl->DrawRect(0, 0, W - 1, H - 1, 50, 60, 70, source->GetImage(), 32.0f, 24.0f, zoom, zoom);
    auto cleared = ReadBack();
    EXPECT_EQ(At(*cleared, 32, 24), (Rgb{50, 60, 70})) << zoom;
  }
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, BackBufferRestoresItsRectangle)
{
  EXPECT_TRUE(gl->IsAvailable());
  Begin(0, 0, 255);
  // Stores the blue picture of the whole port.
  ASSERT_TRUE(gl->StoreBackBuffer(1, 1, 0));
  gl->DrawRect(0, 0, W - 1, H - 1, 255, 0, 0, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(At(*ReadBack(), 7, 7), (Rgb{255, 0, 0}));
  ASSERT_TRUE(gl->RestoreBackBuffer(1, 1, 0));
  auto restored = ReadBack();
  EXPECT_EQ(At(*restored, 7, 7), (Rgb{0, 0, 255}));
  // The far corner is restored as well, so the stored rectangle covers the whole port.
  EXPECT_EQ(At(*restored, W - 1, H - 1), (Rgb{0, 0, 255}));
  // A Bool of 0 frees nothing; 1 frees the region.
  gl->FreeBackBuffer(0);
  EXPECT_TRUE(gl->HasBackBuffer());
  gl->FreeBackBuffer(1);
  EXPECT_FALSE(gl->HasBackBuffer());
  // Once the region is freed, restoring fails.
  EXPECT_FALSE(gl->RestoreBackBuffer(1, 1, 0));
  gl->EndDrawing(false);

  BaseContainer caps;
  GeGlGetCapabilities(&caps);
  EXPECT_EQ(caps.GetInt(GL_CAPABILITY_REGIONS_FIRST, -1), 1);
  EXPECT_EQ(caps.GetInt(GL_CAPABILITY_REGIONS_SECOND, -1), 0);
  // Only the presence of separate specular is checked, not its value.
  EXPECT_NE(caps.GetInt(GL_CAPABILITY_SEPARATE_SPECULAR, -1), -1);
}

TEST_F(GlDrawPortTest, WithoutAPassNothingIsDrawnAndNothingFails)
{
  gl->SetPen(WHITE);
  // Outside a pass these draws are ignored and must not fail.
  gl->DrawLine(0, 0, 10, 10);
  gl->DrawPoint3D(Vector(1, 1, 1), 0);
  // Ending a pass that never began leaves no context behind.
  gl->EndDrawing(true);
  EXPECT_FALSE(gl->HasContext());
  EXPECT_EQ(gl->GetZBuffer(), nullptr);
  // InitZBuffer answers true even though no z buffer exists yet.
  EXPECT_TRUE(gl->InitZBuffer());
  ContainerData on(int32(1));
  // With no context, fog is refused, but lighting is accepted and kept: GetParameter reads it back
  // as 1.
  EXPECT_FALSE(gl->SetParameter(GLPARAM_FOG, &on));
  EXPECT_TRUE(gl->SetParameter(GLPARAM_LIGHTING, &on));
  ContainerData out;
  EXPECT_EQ(gl->GetParameter(&out, GLPARAM_LIGHTING)->GetLong(), 1);
}

// 3D state -------------------------------------------------------------------------------------------

GLint FrontFace()
{
  // Starts at 0 so that a query that writes nothing cannot match GL_CW or GL_CCW.
  GLint face = 0;
  glGetIntegerv(GL_FRONT_FACE, &face);
  return face;
}

TEST_F(GlDrawPortTest, MirroredObjectsTurnTheirFrontFaces)
{
  Begin();
  WindowProjection(gl);
  gl->SetObjectMatrix(Matrix(), nullptr);
  EXPECT_EQ(FrontFace(), GL_CW);
  Matrix mirrored;
  // Negating the x axis gives a mirrored matrix with a negative determinant.
  mirrored.v1 = Vector(-1, 0, 0);
  Matrix objectToCamera;
  // The winding turns to GL_CCW for the mirrored object, and objectToCamera receives the combined
  // matrix.
  gl->SetObjectMatrix(mirrored, &objectToCamera);
  EXPECT_EQ(FrontFace(), GL_CCW);
  gl->SetObjectMatrix(Matrix(), nullptr);
  // After the identity restores GL_CW, SetTransform with the mirrored combined matrix turns the
  // winding back to GL_CCW.
  gl->SetTransform(objectToCamera);
  EXPECT_EQ(FrontFace(), GL_CCW);
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, ParallelNearPlaneAndShear)
{
  Begin();
  // Type 1 clips at depth 0, the other parallel types far behind the camera.
  for (int32 type : {1, 2}) {
    // Cleared for each type so one case's point cannot show in the next.
    gl->DrawRect(0, 0, W - 1, H - 1, 0, 0, 0, nullptr, 0, 0, 0, 0);
    gl->SetProjection(type, Matrix(), 0.0f, Vector(), Vector(1, 1, 1), Vector(), 0, W - 1, 0, H - 1, nullptr);
    gl->SetPen(WHITE);
    // Depth -5 lies behind the camera: type 1 drops this point, type 2 draws it.
    gl->DrawPoint3D(Vector(10.5f, 10.5f, -5), 0);
    EXPECT_EQ(At(*ReadBack(), 10, 10) == (Rgb{255, 255, 255}), type != 1) << type;
  }
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  // OpenGL stores matrices column-major, so element 8 is row 0, column 2: the weight of z in x.
  EXPECT_EQ(projection[8], 0.0f); // no shear without a skew
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, ShininessIsClampedToTheLargest)
{
  Begin();
  const struct
  {
    Real w;
    float low, high;
  } cases[] = {{0.0f, gl->GetContextFields().maxSpecularExponent, gl->GetContextFields().maxSpecularExponent},
               {100.0f, 16.0f, 16.01f},
               {-1.0f, 0.0f, 1000.0f}};
  for (const auto& c : cases) {
    ContainerData w(c.w);
    // SetParameter answers false for shininess, yet the material shininess still changes.
    EXPECT_FALSE(gl->SetParameter(GLPARAM_SHININESS, &w));
    GLfloat shininess = -1.0f;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_GE(shininess, c.low) << c.w;
    EXPECT_LE(shininess, c.high) << c.w;
  }
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, FogReachesItsColourAtItsDistance)
{
  Begin();
  // A parallel projection with unit scale, so z is the plain depth used for fog.
  gl->SetProjection(2, Matrix(), 0.0f, Vector(), Vector(1, 1, 1), Vector(), 0, W - 1, 0, H - 1, nullptr);
  ContainerData on(int32(1)), colour(Vector(0, 1, 0)), end(Real(100));
  gl->SetParameter(GLPARAM_FOG, &on);
  gl->SetParameter(GLPARAM_FOG_COLOR, &colour);
  gl->SetParameter(GLPARAM_FOG_END, &end);
  const Vector reds[3] = {Vector(1, 0, 0), Vector(1, 0, 0), Vector(1, 0, 0)};
  // One red triangle at depth 100 near x 0 and one at depth 50 near x 32; they do not overlap.
  for (Real z : {100.0f, 50.0f}) {
    const Real x = z == 100.0f ? 0.0f : 32.0f;
    const Vector p[3] = {Vector(x, 0, z), Vector(x + 30, 0, z), Vector(x, 40, z)};
    gl->DrawPolygon3D(p, reds, nullptr, 3, 0);
  }
  auto picture = ReadBack();
  // At the fog end distance of 100, the red is fully replaced by the green fog colour.
  EXPECT_LE(Diff(At(*picture, 5, 5), Rgb{0, 255, 0}), 3);
  // Halfway, at depth 50, the colour is about half red and half green, 128,128,0, which fits fog
  // growing linearly to full at 100.
  EXPECT_LE(Diff(At(*picture, 37, 5), Rgb{128, 128, 0}), 4);
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, DepthOffsetMovesOnlyLaterVertices)
{
  Begin();
  WindowProjection(gl);
  gl->SetPen(WHITE);
  // Two lines at the same depth behind a red quad at depth 10: only the offset one comes in front.
  const Vector quad[4] = {Vector(0, 0, 10), Vector(W, 0, 10), Vector(W, H, 10), Vector(0, H, 10)};
  const Vector reds[4] = {Vector(1, 0, 0), Vector(1, 0, 0), Vector(1, 0, 0), Vector(1, 0, 0)};
  // The red quad is drawn before any offset, so it keeps depth 10.
  gl->DrawPolygon3D(quad, reds, nullptr, 4, 0);
  gl->SetDepthOffset(0);
  // Lines at depth 12 lie behind the quad; without an offset, this one stays hidden.
  gl->DrawLine3D(Vector(2, 10.5f, 12), Vector(60, 10.5f, 12), 0);
  // An offset of 5 moves this line's vertices in front of the quad.
  gl->SetDepthOffset(5);
  gl->DrawLine3D(Vector(2, 30.5f, 12), Vector(60, 30.5f, 12), 0);
  // Reset so that later drawing is not shifted.
  gl->SetDepthOffset(0);
  auto picture = ReadBack();
  EXPECT_EQ(At(*picture, 30, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(*picture, 30, 30), (Rgb{255, 255, 255}));
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, LightsBeyondTheLimitAreLeftOutInListOrder)
{
  Begin();
  ContainerData on(int32(1));
  gl->SetParameter(GLPARAM_LIGHTING, &on);
  GLint most = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &most);
  // Three more lights than GL allows, so the last three cannot be given a slot.
  std::vector<ViewLight> lights(std::size_t(most) + 3);
  std::vector<const ViewLight*> list;
  list.push_back(nullptr);
  ViewLight skipped;
  skipped.active = 1;
  // A light marked to give neither diffuse nor specular light is skipped and takes no GL light.
  skipped.noDiffuse2 = skipped.noSpecular2 = 1;
  list.push_back(&skipped);
  for (std::size_t i = 0; i < lights.size(); ++i) {
    lights[i].active = 1;
    lights[i].type = 0;
    // The red component (i + 1) / 100 identifies which list entry lands in which GL light.
    lights[i].colour = Vector(Real(i + 1) / 100.0f, 0, 0);
    list.push_back(&lights[i]);
  }
  // The null entry and the skipped light take no slot: the result is the limit, and GL_LIGHT0 + i
  // holds lights[i].
  EXPECT_EQ(gl->SetLights(list.data(), int32(list.size()), 0), most);
  for (GLint i = 0; i < most; ++i) {
    GLfloat diffuse[4];
    glGetLightfv(GLenum(GL_LIGHT0 + i), GL_DIFFUSE, diffuse);
    EXPECT_NEAR(diffuse[0], Real(i + 1) / 100.0f, 1e-6f) << i;
  }
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  // Only skipped lights: the count is -1 and lighting stays on.
  const ViewLight* none[2] = {nullptr, &skipped};
  // With only skipped lights, the count is -1 and every GL light is off, yet lighting stays
  // enabled.
  EXPECT_EQ(gl->SetLights(none, 2, 0), -1);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  // An empty list gives 0 and turns lighting off.
  EXPECT_EQ(gl->SetLights(nullptr, 0, 0), 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  gl->EndDrawing(false);
}

// Texture cache -------------------------------------------------------------------------------------

std::vector<std::string> g_notes;
// Collects every debug message text so a test can search for one.
void Observe(const char* text, int32, const char*) { g_notes.push_back(text); }

TEST_F(GlDrawPortTest, TexturesAreUploadedOncePerFilter)
{
  auto a = MakeBitmap(4, 4, [](int32, int32) { return Rgb{10, 10, 10}; });
  auto b = MakeBitmap(3, 5, [](int32, int32) { return Rgb{20, 20, 20}; });
  BaseBitmap* list[3] = {a.get(), b.get(), a.get()};
  Begin();
  const int32 start = GLDrawPort::GetUploadCount();
  gl->PrepareBitmaps(list, 3, 0);
  // a appears twice but is uploaded once: 2 uploads and 2 cached textures.
  EXPECT_EQ(GLDrawPort::GetUploadCount(), start + 2);
  EXPECT_EQ(gl->GetTextureCount(), 2);
  // The same list with the same filter uploads nothing.
  gl->PrepareBitmaps(list, 3, 0);
  EXPECT_EQ(GLDrawPort::GetUploadCount(), start + 2);
  // A different filter value re-uploads both bitmaps.
  gl->PrepareBitmaps(list, 3, 1);
  EXPECT_EQ(GLDrawPort::GetUploadCount(), start + 4);
  // Only a is left in the list: b's texture is dropped, and a is not uploaded again because it
  // already has this filter.
  gl->PrepareBitmaps(list, 1, 1);
  EXPECT_EQ(gl->GetTextureCount(), 1);
  EXPECT_EQ(GLDrawPort::GetUploadCount(), start + 4);
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, OddBlueIsTransparentAndMissingTexturesAreReported)
{
  // Left half blue 1 (transparent), right half blue 2 (opaque).
  auto texture = MakeBitmap(8, 8, [](int32 x, int32) { return x < 4 ? Rgb{200, 200, 1} : Rgb{200, 200, 2}; });
  auto opaque = MakeBitmap(2, 2, [](int32, int32) { return Rgb{0, 0, 4}; });
  BaseBitmap* list[2] = {texture.get(), opaque.get()};
  Begin(0, 0, 0);
  gl->PrepareBitmaps(list, 2, 0);
  // The odd blue value 1 marks the first texture transparent; the even blue value 4 leaves the
  // second opaque.
  EXPECT_TRUE(gl->GetTextures()[0].transparent);
  EXPECT_FALSE(gl->GetTextures()[1].transparent);
  WindowProjection(gl);
  gl->SetTexture(texture->GetImage(), 0, 0);
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  const Vector quad[4] = {Vector(0, 0, 10), Vector(W, 0, 10), Vector(W, H, 10), Vector(0, H, 10)};
  const Vector whites[4] = {WHITE, WHITE, WHITE, WHITE};
  const Vector uvs[4] = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)};
  // The quad covers the whole port, so the left texture half maps to x below 32.
  gl->DrawPolygon3DTextured(quad, whites, nullptr, uvs, 4, 0);
  gl->SetTexture(opaque->GetImage(), 0, 0);
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  auto picture = ReadBack();
  // Transparent texels are cut away by the alpha test, so the black clear colour shows through;
  // the opaque half shows 200,200,2.
  EXPECT_EQ(At(*picture, 10, 20), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(*picture, 50, 20), (Rgb{200, 200, 2}));

  // The observer is installed only around this one call, so g_notes holds just its messages.
  GeSetDebugObserver(Observe);
  g_notes.clear();
  BaseBitmap never;
  ASSERT_EQ(never.Init(2, 2, 24), 1);
  gl->SetTexture(never.GetImage(), 0, 0);
  GeSetDebugObserver(nullptr);
  EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), "GL_TEX not found!"), g_notes.end());
  // A bitmap missing from the cache leaves texturing off.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  gl->SetTexture(texture->GetImage(), 0, 0);
  gl->SetTexture(nullptr, 0, 0);
  // A null texture turns both texturing and the alpha test off.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, LargeBitmapsAreScaledToTheLargestTexture)
{
  auto wide = MakeBitmap(3000, 2, [](int32 x, int32) { return x < 1500 ? Rgb{255, 0, 0} : Rgb{0, 0, 254}; });
  BaseBitmap* list[1] = {wide.get()};
  Begin();
  gl->PrepareBitmaps(list, 1, 0);
  ASSERT_EQ(gl->GetTextureCount(), 1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, gl->GetTextures()[0].name);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  // The 3000-wide bitmap is scaled down to 2048 texels wide, while its 2 rows are kept.
  EXPECT_EQ(w, 2048);
  EXPECT_EQ(h, 2);
  std::vector<uchar> texels(std::size_t(w) * h * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(texels[0], 255);
  // RGBA gives 4 bytes per texel, so (w - 1)·4 + 2 is the blue byte of the last texel in row 0;
  // both ends keep their own colour after scaling.
  EXPECT_EQ(texels[std::size_t(w - 1) * 4 + 2], 254);
  glDisable(GL_TEXTURE_2D);
  gl->EndDrawing(false);
}

TEST_F(GlDrawPortTest, EndOfFrameShowsThePictureInTheWindow)
{
  GeWinFramebuffer* fb = GeWinGetFramebuffer(window);
  ASSERT_NE(fb, nullptr);
  ASSERT_GE(fb->width, 20 + W);
  ASSERT_GE(fb->height, 10 + H);
  // A blue frame at window position 20,10, with the red line on the frame's row 0.
  ASSERT_TRUE(ShowFrame(20, 10, 0, 0, 255, 0));
  EXPECT_EQ(gl->GetMode(), GLMODE_NONE);
  // Fetched again after the frame has been shown.
  fb = GeWinGetFramebuffer(window);
  // Frame row 0 is window row 10, where the red line lies, stored as 0xRRGGBB.
  EXPECT_EQ(fb->pixels[std::size_t(10) * fb->pitch + 30], 0xFF0000u);
  EXPECT_EQ(fb->pixels[std::size_t(11) * fb->pitch + 30], 0x0000FFu);
  EXPECT_EQ(fb->pixels[std::size_t(10 + H - 1) * fb->pitch + 20 + W - 1], 0x0000FFu);
  // The row just below the frame and the column just left of it are not painted blue.
  EXPECT_NE(fb->pixels[std::size_t(10 + H) * fb->pitch + 30], 0x0000FFu);
  EXPECT_NE(fb->pixels[std::size_t(20) * fb->pitch + 19], 0x0000FFu);
}

} // namespace
