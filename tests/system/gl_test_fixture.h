// A fixture for the GL drawport on the EGL driver (llvmpipe without a display): a parent window on
// SDL's dummy driver, a GL drawport bitmap of a size, read-back into a plain bitmap and pixel helpers.
// The test is skipped when no OpenGL context can be had.
#pragma once

#include "system/win_test_fixture.h"

#include "bitmap/base_bitmap.h"
#include "system/ge_gl_context.h"
#include "system/ge_win_framebuffer.h"
#include "system/gl_drawport.h"

#include <array>
#include <memory>

using Rgb = std::array<int, 3>;

class GlDrawPortTest : public WinLayerTest
{
public:
  static constexpr int32 W = 64, H = 48;

  void SetUp() override
  {
    WinLayerTest::SetUp();
    if (!GeGlProbe()) GTEST_SKIP() << "no OpenGL context can be made here";
    window = Make();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(glBitmap.Init(W, H, 32, DRAWPORT_KIND_OPENGL), 1);
    gl = static_cast<GLDrawPort*>(glBitmap.GetImage());
    ASSERT_NE(gl, nullptr);
    ASSERT_EQ(gl->kind, DRAWPORT_KIND_OPENGL);
  }

  void TearDown() override
  {
    glBitmap.FreeImage();
    WinLayerTest::TearDown();
  }

  // Starts a pass over the whole drawport and clears it to a colour.
  void Begin(int32 r = 0, int32 g = 0, int32 b = 0)
  {
    gl->BeginDrawing(window, 0, 0, W - 1, H - 1, 0, 0);
    ASSERT_TRUE(gl->HasContext());
    gl->DrawRect(0, 0, W - 1, H - 1, r, g, b, nullptr, 0, 0, 0, 0);
  }

  // One frame at (x, y) of the window: a fill and a red line across at row lineY, shown in the window.
  bool ShowFrame(int32 x, int32 y, int32 r, int32 g, int32 b, int32 lineY)
  {
    gl->BeginDrawing(window, x, y, x + W - 1, y + H - 1, 0, 0);
    if (!gl->HasContext()) return false;
    gl->DrawRect(0, 0, W - 1, H - 1, r, g, b, nullptr, 0, 0, 0, 0);
    gl->SetScreenMode();
    gl->SetPen(Vector(1, 0, 0));
    gl->DrawLine(0, lineY, W - 1, lineY);
    gl->EndDrawing(true);
    return true;
  }

  // The window content as the viewport grabs it.
  std::unique_ptr<BaseBitmap> ReadBack()
  {
    auto out = std::make_unique<BaseBitmap>();
    EXPECT_EQ(out->Init(W, H, 24), 1);
    gl->CopyPartTo(out->GetImage(), 0, GL_READBACK_MARKER, 0, 0, 0, 1, 1);
    return out;
  }

  static Rgb At(BaseBitmap& bitmap, int32 x, int32 y)
  {
    UWORD r = 0, g = 0, b = 0;
    bitmap.GetPixelRGB(x, y, &r, &g, &b);
    return {r, g, b};
  }

  // A bitmap of a size (24 bits unless told) filled by a function of x and y.
  template <typename F>
  static std::unique_ptr<BaseBitmap> MakeBitmap(int32 w, int32 h, F colour, int32 depth = 24)
  {
    auto bitmap = std::make_unique<BaseBitmap>();
    EXPECT_EQ(bitmap->Init(w, h, depth), 1);
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) {
        const Rgb c = colour(x, y);
        const uchar p[3] = {uchar(c[0]), uchar(c[1]), uchar(c[2])};
        bitmap->SetPixelRun(x, y, 1, p, 3);
      }
    return bitmap;
  }

  // A parallel projection whose camera space is window space (x right, y down, z away).
  static void WindowProjection(DrawPort* port)
  {
    port->SetProjection(2, Matrix(), 0.0f, Vector(), Vector(1, 1, 1), Vector(), 0, W - 1, 0, H - 1, nullptr);
    port->SetObjectMatrix(Matrix(), nullptr);
  }

protected:
  GeWinWindow* window = nullptr;
  BaseBitmap glBitmap;
  GLDrawPort* gl = nullptr;
};
