// What the timeline hands the sequences and keys that draw themselves: a drawer for texts and lines in
// GUI colours, the drag in progress, the visible time range and the boxes in pixels; and the mapping of
// times and 0..1 values onto a box.
#pragma once

#include "foundation/base_time.h"
#include "foundation/ge_types.h"

class BaseBitmap;
class String;

// The drawing setting and the GUI colours of the sequences and keys that draw themselves.
enum : int32
{
  TIMELINE_DRAW_SETTING = 999,
  TIMELINE_COLOR_TEXT = 1106,
  TIMELINE_COLOR_CURVE = 1109,
  TIMELINE_COLOR_CURVE_ACTIVE = 1110,
};

// The timeline's drawing operations; colours are GUI colour ids.
class TimelineDrawer
{
public:
  virtual ~TimelineDrawer() = default;
  virtual void SetDrawSetting(int32 setting) = 0;
  virtual void SetTextColor(int32 colorId) = 0;
  virtual void SetPenColor(int32 colorId) = 0;
  // The text clipped to the box.
  virtual void DrawText(const String& text, int32 x0, int32 y0, int32 x1, int32 y1) = 0;
  virtual void DrawLine(int32 x0, int32 y0, int32 x1, int32 y1) = 0;
  virtual void DrawBitmap(BaseBitmap* bitmap, int32 x, int32 y) = 0;
};

struct TimelineDrawRecord
{
  TimelineDrawer* drawer = nullptr;
  // The remapping of a drag in progress, as RemapTime takes it.
  BaseTime remapOffset;
  BaseTime remapPivot;
  BaseTime remapScale{1.0f, 1.0f};
  int32 remapMode = 0;
  BaseTime visibleStart;
  BaseTime visibleEnd;
  int32 fps = 30;
  // The row rectangle.
  int32 rowX0 = 0, rowY0 = 0, rowX1 = 0, rowY1 = 0;
  // The sequence's or key's box.
  int32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int32 firstColumn = 0;
};

// The time's x in the box, the range [start, end] mapped onto [x0, x1], truncated and clamped; 0 for
// a range of length 0.
int32 TimelineTimeToX(const TimelineDrawRecord& record, Real seconds, Real start, Real end);
// y1 - v * (y1 - y0), truncated and clamped to [y0, y1].
int32 TimelineValueToY(const TimelineDrawRecord& record, Real v);
