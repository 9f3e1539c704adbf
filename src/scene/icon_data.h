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

// Icons are drawn 24 x 24 with the icon draw mode.
constexpr int32 ICON_DRAW_MODE = 1135;
constexpr int32 ICON_SIZE = 24;
