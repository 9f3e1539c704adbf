// The software drawport frame: serials, parameters, the z-buffer and back buffer, whole-image copies,
// scaling and zooming, and the view-state setters.
#include "bitmap/drawport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "bitmap/base_bitmap.h"
#include "foundation/container_data.h"
#include "system/win_drawport.h"

namespace {

// Allocates a plain-kind drawport of the given depth and sizes it; the EXPECT records a failed
// Init without stopping the test, so the caller still gets the port.
std::unique_ptr<DrawPort> Make(int32 depth, int32 w, int32 h)
{
  std::unique_ptr<DrawPort> port(WinDrawPort::Alloc(DRAWPORT_KIND_PLAIN, depth, nullptr));
  EXPECT_EQ(port->Init(w, h), 1);
  return port;
}

// Masks off the top byte, so comparisons see only red (bits 16..23), green and blue.
uint32 Rgb(DrawPort& port, int32 x, int32 y) { return port.GetPixelARGB(x, y) & 0xFFFFFF; }

} // namespace

TEST(DrawPortFrameTest, SerialsAreOneTwoThenRenumbered)
{
  // Each test runs in a process of its own, so these are the first drawports of the run.
  std::unique_ptr<DrawPort> first(WinDrawPort::Alloc(2, 24, nullptr));
  std::unique_ptr<DrawPort> second(WinDrawPort::Alloc(2, 24, nullptr));
  // Serials count up from 1 in order of allocation; Renumber then gives the port the next serial,
  // 3, instead of keeping its own.
  EXPECT_EQ(first->serial, 1);
  EXPECT_EQ(second->serial, 2);
  first->Renumber();
  EXPECT_EQ(first->serial, 3);
}

TEST(DrawPortFrameTest, FreeKeepsDepthAndKind)
{
  std::unique_ptr<DrawPort> port = Make(32, 4, 4);
  ASSERT_TRUE(port->InitZBuffer());
  EXPECT_EQ(port->zBuffer[5], 0); // fresh z-buffer holds 0 until cleared
  port->Free();
  // A second Free on a freed port is allowed; the checks after it show the sizes and buffers
  // empty, while depth 32 and kind 2 survive.
  port->Free();
  EXPECT_EQ(port->width, 0);
  EXPECT_EQ(port->pixels, nullptr);
  EXPECT_EQ(port->zBuffer, nullptr);
  EXPECT_EQ(port->depth, 32);
  EXPECT_EQ(port->kind, 2);
  // Free already released the z-buffer, so FreeZBuffer has nothing to free and answers false.
  EXPECT_FALSE(port->FreeZBuffer());
}

TEST(DrawPortFrameTest, Parameters)
{
  std::unique_ptr<DrawPort> port = Make(24, 2, 2);
  // Pairs of stored value and the level read back: 31 gives 0, 32 and 95 give 1, 96 gives 2, 223
  // gives 3, 224 gives 4; out-of-range -5 and 1000 clamp to 0 and 4.
  const int32 levels[][2] = {{31, 0}, {32, 1}, {95, 1}, {96, 2}, {223, 3}, {224, 4}, {-5, 0}, {1000, 4}};
  ContainerData out;
  for (const auto& l : levels) {
    ContainerData value(l[0]);
    EXPECT_TRUE(port->SetParameter(DRAWPORT_PARAM_TRANSPARENCY, &value));
    EXPECT_EQ(port->GetParameter(&out, DRAWPORT_PARAM_TRANSPARENCY)->GetLong(), l[1]) << l[0];
  }
  ContainerData seven(7);
  // The depth-invert value is stored as given, 7, and not reduced to 0 or 1.
  EXPECT_TRUE(port->SetParameter(DRAWPORT_PARAM_DEPTH_INVERT, &seven));
  EXPECT_EQ(port->depthInvert, 7);
  // A fresh port reports subdivision as 1.
  EXPECT_EQ(port->GetParameter(&out, DRAWPORT_PARAM_SUBDIVIDE)->GetLong(), 1);
  // An unknown parameter id is refused on set, and GetParameter answers a container of type 0 for
  // it.
  EXPECT_FALSE(port->SetParameter(100, &seven));
  EXPECT_EQ(port->GetParameter(&out, 100)->GetType(), 0);
}

TEST(DrawPortFrameTest, ZBufferClearIsClamped)
{
  std::unique_ptr<DrawPort> port = Make(24, 4, 3);
  ASSERT_TRUE(port->InitZBuffer());
  // Read as corner, width and height, (2, 1) with 100 x 100 is clamped to the 4 x 3 image, so only
  // pixels with x >= 2 and y >= 1 get DRAWPORT_Z_FAR.
  port->ClearZBuffer(2, 1, 100, 100);
  for (int32 y = 0; y < 3; ++y)
    for (int32 x = 0; x < 4; ++x)
      EXPECT_EQ(port->zBuffer[y * 4 + x], x >= 2 && y >= 1 ? DRAWPORT_Z_FAR : 0) << x << "," << y;
  // Neither clear reaches pixel (0, 0): a size of 50 from -100 ends at -50, and the next call has
  // a zero width.
  port->ClearZBuffer(-100, -100, 50, 50);
  port->ClearZBuffer(0, 0, 0, 5);
  EXPECT_EQ(port->zBuffer[0], 0);
}

TEST(DrawPortFrameTest, BackBufferAndDirtyRectangle)
{
  BaseBitmap bitmap;
  ASSERT_EQ(bitmap.Init(8, 8, 32), 1);
  DrawPort* port = bitmap.GetImage();
  EXPECT_FALSE(port->StoreBackBuffer(1, 1, 0)); // no view state yet
  // Once BeginDrawing has answered non-null, the same store succeeds.
  ASSERT_NE(port->BeginDrawing(nullptr, 0, 0, 0, 0, 0, 0), nullptr);
  bitmap.Clear(10, 20, 30);
  ASSERT_TRUE(port->StoreBackBuffer(1, 1, 0));
  EXPECT_TRUE(port->HasBackBuffer());
  EXPECT_EQ(bitmap.GetDirtyRect()[2], 7); // pixels and depth together keep the rectangle
  // With a second argument of 0, the store instead leaves the dirty rectangle empty.
  ASSERT_TRUE(port->StoreBackBuffer(1, 0, 0));
  EXPECT_EQ(bitmap.GetDirtyRect()[0], DIRTY_EMPTY_MIN);
  bitmap.DrawPixel(2, 3, 255, 255, 255);
  bitmap.DrawPixel(6, 6, 255, 255, 255);
  // The restore puts the cleared colour 10, 20, 30 (0x0A141E) back over both white pixels drawn
  // after the store, and keeps the dirty rectangle empty.
  ASSERT_TRUE(port->RestoreBackBuffer(1, 0, 1));
  EXPECT_EQ(Rgb(*port, 2, 3), 0x0A141Eu);
  EXPECT_EQ(Rgb(*port, 6, 6), 0x0A141Eu);
  EXPECT_EQ(bitmap.GetDirtyRect()[0], DIRTY_EMPTY_MIN);
  port->FreeBackBuffer(1);
  EXPECT_FALSE(port->HasBackBuffer());
  // After FreeBackBuffer there is nothing to restore, so the call answers false.
  EXPECT_FALSE(port->RestoreBackBuffer(1, 1, 0));
}

TEST(DrawPortFrameTest, CopyTo)
{
  std::unique_ptr<DrawPort> source = Make(8, 3, 2);
  // Palette entry 5 becomes 1, 2, 3, and the last argument of SetPixel gives pixel (1, 1) index 5,
  // which the copy reads back as 0x010203.
  source->SetPaletteEntry(5, 1, 2, 3);
  source->SetPixel(1, 1, 0, 0, 0, 5);
  std::unique_ptr<DrawPort> other = Make(8, 7, 7);
  ASSERT_TRUE(source->CopyTo(other.get()));
  // CopyTo resizes the 7 x 7 target to the source's width of 3 instead of copying into part of it.
  EXPECT_EQ(other->width, 3);
  EXPECT_EQ(Rgb(*other, 1, 1), 0x010203u);
  std::unique_ptr<DrawPort> wrongDepth = Make(24, 3, 2);
  // A target of a different depth, or no target at all, is refused.
  EXPECT_FALSE(source->CopyTo(wrongDepth.get()));
  EXPECT_FALSE(source->CopyTo(nullptr));
}

TEST(DrawPortFrameTest, ScaleToCentresAndFilters)
{
  std::unique_ptr<DrawPort> source = Make(24, 200, 100);
  source->FillRect(0, 0, 199, 99, 200, 100, 50);
  std::unique_ptr<DrawPort> square = Make(24, 100, 100);
  square->FillRect(0, 0, 99, 99, 1, 1, 1);
  // The 2:1 source is fitted into the square at 100 x 50 and centred, filling rows 25..74; the
  // rows above and below turn black instead of keeping the 1, 1, 1 fill.
  ASSERT_TRUE(source->ScaleTo(square.get(), 256, 1, 0));
  for (int32 y = 0; y < 100; ++y) EXPECT_EQ(Rgb(*square, 50, y), y < 25 || y >= 75 ? 0u : 0xC86432u) << y;
  // Intensity 512 doubles and clamps.
  ASSERT_TRUE(source->ScaleTo(square.get(), 512, 0, 1));
  // 200, 100, 50 doubled give 400, 200, 100, and red clamps to 255, giving 0xFFC864; this call
  // also covers corner (0, 0), which the first call left black.
  EXPECT_EQ(Rgb(*square, 0, 0), 0xFFC864u);
  // Box filter: a 2 x 2 checker of black and white averages to grey.
  std::unique_ptr<DrawPort> checker = Make(24, 4, 4);
  for (int32 y = 0; y < 4; ++y)
    for (int32 x = 0; x < 4; ++x) checker->SetPixel(x, y, (x + y) % 2 ? 255 : 0, 0, 0, 0);
  std::unique_ptr<DrawPort> half = Make(24, 2, 2);
  // Each 2 x 2 block holds two reds of 255 and two of 0, which average to 510 / 4 = 127 after
  // rounding down.
  ASSERT_TRUE(checker->ScaleTo(half.get(), 256, 1, 1));
  EXPECT_EQ(Rgb(*half, 0, 0) >> 16, 127u);
  // With a third argument of 0, the block is not averaged and takes 0, the red of its top-left
  // source pixel.
  ASSERT_TRUE(checker->ScaleTo(half.get(), 256, 0, 1));
  EXPECT_EQ(Rgb(*half, 0, 0) >> 16, 0u);
}

TEST(DrawPortFrameTest, DrawZoomed)
{
  std::unique_ptr<DrawPort> source = Make(24, 4, 4);
  for (int32 y = 0; y < 4; ++y)
    for (int32 x = 0; x < 4; ++x) source->SetPixel(x, y, x * 50, y * 50, 9, 0);
  std::unique_ptr<DrawPort> same = Make(24, 4, 4);
  same->DrawZoomed(source.get(), 2, 2, 1, 1);
  for (int32 y = 0; y < 4; ++y)
    for (int32 x = 0; x < 4; ++x) EXPECT_EQ(Rgb(*same, x, y), Rgb(*source, x, y));
  std::unique_ptr<DrawPort> twice = Make(24, 8, 8);
  // A zoom of 2 turns each source pixel into a 2 x 2 block, so target (x, y) shows source (x / 2,
  // y / 2).
  twice->DrawZoomed(source.get(), 4, 4, 2, 2);
  for (int32 y = 0; y < 8; ++y)
    for (int32 x = 0; x < 8; ++x) EXPECT_EQ(Rgb(*twice, x, y), Rgb(*source, x / 2, y / 2)) << x << "," << y;
  // A zoom of 0 or not finite draws nothing.
  twice->FillRect(0, 0, 7, 7, 1, 2, 3);
  twice->DrawZoomed(source.get(), 4, 4, 0, 1);
  twice->DrawZoomed(source.get(), 4, 4, NAN, 1);
  twice->DrawZoomed(source.get(), 4, 4, 1, INFINITY);
  // Pixel (3, 3) keeps the fill 1, 2, 3, so none of the three calls drew.
  EXPECT_EQ(Rgb(*twice, 3, 3), 0x010203u);
  // Into an 8-bit image the red component is the alpha.
  std::unique_ptr<DrawPort> alpha(WinDrawPort::Alloc(DRAWPORT_KIND_CHANNEL, 8, nullptr));
  ASSERT_EQ(alpha->Init(4, 4), 1);
  alpha->DrawZoomed(source.get(), 2, 2, 1, 1);
  // Source pixel (3, 0) has red 150 = 0x96, and the 8-bit port reads back as the grey 0x969696.
  EXPECT_EQ(Rgb(*alpha, 3, 0), 0x969696u);
}

TEST(DrawPortFrameTest, ViewStateSetters)
{
  std::unique_ptr<DrawPort> port = Make(24, 4, 4);
  const Vector zero, one(1, 1, 1);
  port->SetProjection(0, Matrix(), 0, zero, one, zero, 0, 3, 0, 3, nullptr);
  const int32 offsets[][1] = {{10}, {-10}, {0}};
  // Under projection type 0, an offset of 10 stores 1.003 and -10 stores 0.997, but an offset of 0
  // stores 0.
  const float perspective[] = {1.003f, 0.997f, 0.0f};
  for (int32 i = 0; i < 3; ++i) {
    port->SetDepthOffset(offsets[i][0]);
    EXPECT_FLOAT_EQ(port->viewState->depthOffset, perspective[i]);
  }
  port->SetProjection(2, Matrix(), 0, zero, one, Vector(0.5f, 0.5f, 0), -1.9f, 3.9f, 0, 3, nullptr);
  port->SetDepthOffset(10);
  // Under projection type 2, the same offset of 10 stores -4.0 instead.
  EXPECT_FLOAT_EQ(port->viewState->depthOffset, -4.0f);
  // The clip limits -1.9 and 3.9 are stored as the whole numbers -1 and 3, cut toward zero.
  EXPECT_EQ(port->viewState->clipXMin, -1);
  EXPECT_EQ(port->viewState->clipXMax, 3);
  EXPECT_EQ(port->viewState->perspectiveDepth, 0);
  EXPECT_NEAR(port->viewState->viewDirection.x, -0.5f / std::sqrt(1.5f), 1e-6);
  EXPECT_TRUE(port->SetPointArray(nullptr, 0, nullptr, 1));
  EXPECT_EQ(port->viewState->clip2D, 0);
  EXPECT_EQ(port->viewState->nearClip, 1);
  port->SetPointSize(4);
  // The half size is half the point size, 4 / 2 = 2.
  EXPECT_EQ(port->viewState->pointHalfSize, 2.0f);
  Matrix moved;
  moved.off = Vector(1, 2, 3);
  Matrix out;
  // Setting an object matrix switches the view state to mode 1 and hands the offset through to out
  // unchanged; SetScreenMode then returns to mode 0.
  port->SetObjectMatrix(moved, &out);
  EXPECT_EQ(port->viewState->mode, 1);
  EXPECT_EQ(out.off, Vector(1, 2, 3));
  port->SetScreenMode();
  EXPECT_EQ(port->viewState->mode, 0);
}
