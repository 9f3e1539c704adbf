// Under an X server (the suite runs this one through xvfb-run): a window with a GL drawport shows the
// drawn frame in the X window's own pixels.
#include "system/gl_test_fixture.h"

#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>

#if HALVANE_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

TEST_F(GlDrawPortTest, UnderXTheWindowShowsTheFrame)
{
  // This test runs only when the suite sets HALVANE_XVFB.
  if (!std::getenv("HALVANE_XVFB")) GTEST_SKIP() << "runs under xvfb-run only";
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  SDL_ShowWindow(window->window);
  // Pumps events so the shown window is ready before the frame is drawn.
  Pump();
  // A green frame at window position 8,4, with its red line on frame row 10.
  ASSERT_TRUE(ShowFrame(8, 4, 0, 255, 0, 10));

  SDL_Surface* surface = SDL_GetWindowSurface(window->window);
  ASSERT_NE(surface, nullptr);
  auto pixel = [&](int32 x, int32 y) {
    Uint8 r, g, b;
    const auto* row = static_cast<const uchar*>(surface->pixels) + y * surface->pitch;
    Uint32 value = 0;
    // Copies one pixel of the surface's own width in bytes, then converts it through the surface
    // format.
    std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return Rgb{r, g, b};
  };
  // Window row 9 is inside the green fill; row 14 is the red line.
  EXPECT_EQ(pixel(20, 4 + 5), (Rgb{0, 255, 0}));
  EXPECT_EQ(pixel(20, 4 + 10), (Rgb{255, 0, 0}));

#if HALVANE_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window->window, &info));
  Display* display = info.info.x11.display;
  // Flushes pending X requests before the window's pixels are grabbed.
  XSync(display, False);
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, 8 + W, 4 + H, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  // The mask keeps only the 24 colour bits of the X pixel value.
  EXPECT_EQ(XGetPixel(image, 20, 4 + 5) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(XGetPixel(image, 20, 4 + 10) & 0xFFFFFF, 0xFF0000u);
  XDestroyImage(image);
#endif
}

} // namespace
