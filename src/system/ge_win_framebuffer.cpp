// Window framebuffers over SDL window surfaces.
#include "system/ge_win_framebuffer.h"

#include "system/ge_win_display.h"
#include "system/ge_win_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>

// Reuses the window's framebuffer while the window's size is unchanged; otherwise builds a new
// pixel block and copies the rows both sizes share. Sizes are clamped to at least 1, so a window
// reporting 0x0 still gets a 1x1 buffer. Example: 800x600 becoming 640x700 keeps 640x600 pixels,
// and rows 600 to 699 start black.
GeWinFramebuffer* GeWinGetFramebuffer(GeWinWindow* window)
{
  if (!window || !window->window) return nullptr;
  int32 w = 0, h = 0;
  SDL_GetWindowSize(window->window, &w, &h);
  w = std::max(w, 1);
  h = std::max(h, 1);
  auto* fb = static_cast<GeWinFramebuffer*>(window->deviceContext);
  if (fb && fb->width == w && fb->height == h) return fb;
  // The trailing () zero-fills the block, so every pixel outside the kept area starts as
  // 0x00000000.
  uint32* pixels = new (std::nothrow) uint32[std::size_t(w) * std::size_t(h)]();
  if (!pixels) return nullptr;
  if (!fb) {
    fb = new (std::nothrow) GeWinFramebuffer;
    if (!fb) {
      delete[] pixels;
      return nullptr;
    }
  }
  // A new framebuffer has width and height 0, so no row is copied and deleting its null pixels
  // does nothing.
  const int32 keepW = std::min(fb->width, w), keepH = std::min(fb->height, h);
  for (int32 y = 0; y < keepH; ++y)
    std::memcpy(pixels + std::size_t(y) * w, fb->pixels + std::size_t(y) * fb->pitch, std::size_t(keepW) * 4);
  delete[] fb->pixels;
  fb->pixels = pixels;
  fb->width = w;
  fb->height = h;
  fb->pitch = w;
  window->deviceContext = fb;
  return fb;
}

void GeWinPresent(GeWinWindow* window, const GeWinRect* area)
{
  auto* fb = window ? static_cast<GeWinFramebuffer*>(window->deviceContext) : nullptr;
  if (!fb || !window->window) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window->window);
  if (!surface) return;
  // The area is clipped to the origin, to the framebuffer and to the current window surface, whose
  // size can differ from the framebuffer's; an empty result returns before taking the lock.
  GeWinRect r = area ? *area : GeWinRect{0, 0, fb->width, fb->height};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min({r.right, fb->width, surface->w});
  r.bottom = std::min({r.bottom, fb->height, surface->h});
  if (r.left >= r.right || r.top >= r.bottom) return;
  GeGdiLock();
  const uint32* source = fb->pixels + std::size_t(r.top) * fb->pitch + r.left;
  uchar* target = static_cast<uchar*>(surface->pixels) + std::size_t(r.top) * surface->pitch +
                  std::size_t(r.left) * surface->format->BytesPerPixel;
  // SDL wants the source pitch in bytes, hence pixels times 4; it converts 0x00RRGGBB into the
  // surface's own format.
  SDL_ConvertPixels(r.right - r.left, r.bottom - r.top, SDL_PIXELFORMAT_RGB888, source, fb->pitch * 4,
                    surface->format->format, target, surface->pitch);
  const SDL_Rect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
  SDL_UpdateWindowSurfaceRects(window->window, &rect, 1);
  GeGdiUnlock();
}

void GeWinFreeFramebuffer(GeWinWindow* window)
{
  auto* fb = window ? static_cast<GeWinFramebuffer*>(window->deviceContext) : nullptr;
  if (!fb) return;
  delete[] fb->pixels;
  delete fb;
  window->deviceContext = nullptr;
}
