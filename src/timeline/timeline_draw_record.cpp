// The mapping of times and values onto the box a sequence or key draws itself in.
#include "timeline/timeline_draw_record.h"

#include <algorithm>
#include <cmath>

namespace {

int32 ClampToPixels(LReal v, int32 a, int32 b)
{
  const int32 low = std::min(a, b), high = std::max(a, b);
  if (std::isnan(v)) return low;
  return int32(std::clamp(v, LReal(low), LReal(high)));
}

} // namespace

int32 TimelineTimeToX(const TimelineDrawRecord& record, Real seconds, Real start, Real end)
{
  if (end == start) return 0;
  const LReal x = record.x0 + (LReal(seconds) - start) / (LReal(end) - start) * (record.x1 - record.x0);
  return ClampToPixels(x, record.x0, record.x1);
}

int32 TimelineValueToY(const TimelineDrawRecord& record, Real v)
{
  return ClampToPixels(record.y1 - LReal(v) * (record.y1 - record.y0), record.y0, record.y1);
}
