// IconData: the part of a bitmap that shows an element's icon.
#pragma once

#include "foundation/ge_types.h"

class BaseBitmap;

struct IconData
{
  BaseBitmap* bmp = nullptr;
  int32 x = 0;
  int32 y = 0;
  int32 w = 0;
  int32 h = 0;

  IconData() = default;
  IconData(BaseBitmap* bitmap, int32 xv, int32 yv, int32 width, int32 height)
      : bmp(bitmap), x(xv), y(yv), w(width), h(height)
  {}
  void Clear() { *this = IconData(); }
};

// The drawing target of icons: draws a region of a bitmap into a rectangle with a draw mode. The GUI
// supplies it; without one nothing is drawn.
class GeFrameTarget
{
public:
  virtual ~GeFrameTarget() = default;
  virtual void DrawBitmap(BaseBitmap* bitmap, int32 sx, int32 sy, int32 sw, int32 sh, int32 x, int32 y,
                          int32 w, int32 h, int32 mode) = 0;
};
constexpr int32 ICON_DRAW_MODE = 1135;
constexpr int32 ICON_SIZE = 24;
