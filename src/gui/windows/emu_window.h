// EmuWindow: the base class of the program's windows, as far as bitmaps draw into them: the drawing
// target a drawport's drawing pass starts on, the rectangle of one of the window's elements, and the
// drawing of a bitmap scaled into a rectangle. The GUI windows implement these; the base answers as a
// window without elements or drawing surface.
#pragma once

#include "foundation/ge_types.h"

class BaseBitmap;

class EmuWindow
{
public:
  virtual ~EmuWindow() = default;

  // Draws the source rectangle of the bitmap scaled into the rectangle x, y, width, height. The base
  // window has no surface and draws nothing.
  virtual void DrawBitmap(BaseBitmap* bitmap, int32 x, int32 y, int32 width, int32 height, int32 sourceX,
                          int32 sourceY, int32 sourceWidth, int32 sourceHeight, int32 mode);
  // The parent window and the rectangle x1, y1, x2, y2 that a drawing pass draws into; false when the
  // window has none.
  virtual bool GetDrawingTarget(void** parent, int32* x1, int32* y1, int32* x2, int32* y2);
  // The rectangle of an element; the base window answers true without filling the rectangle.
  virtual bool GetElementRect(int32 elementId, int32* x, int32* y, int32* width, int32* height);
};
