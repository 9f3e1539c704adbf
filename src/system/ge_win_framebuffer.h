// A window's pixels. Everything the drawing layer draws into a window lands in the window's
// framebuffer (kept in GeWinWindow::deviceContext); the layer shows it through SDL. Drawing into it and
// showing it happen under the GDI lock.
#pragma once

#include "foundation/ge_types.h"

class GeWinWindow;
struct GeWinRect;

// 32-bit pixels 0x00RRGGBB, rows top to bottom; pitch is in pixels.
struct GeWinFramebuffer
{
  uint32* pixels = nullptr;
  int32 width = 0;
  int32 height = 0;
  int32 pitch = 0;
};

// The window's framebuffer, made on first use and resized to the window's client size (the kept
// pixels stay where both sizes overlap). Null for a window without an SDL window or on no memory.
GeWinFramebuffer* GeWinGetFramebuffer(GeWinWindow* window);

// Shows an area (client coordinates, right and bottom exclusive; null: all) of the framebuffer.
void GeWinPresent(GeWinWindow* window, const GeWinRect* area);

// Releases the framebuffer; the window's reset does it.
void GeWinFreeFramebuffer(GeWinWindow* window);
