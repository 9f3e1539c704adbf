// The region record: creation, deletion and single rectangles. The rectangle array lives in plain
// zeroed heap blocks; the record comes from the program's allocator.
#include "bitmap/ng_region.h"

#include <cstdlib>

#include "foundation/ge_memory.h"

NgRegion* NgRegionCreate()
{
  NgRegion* region = static_cast<NgRegion*>(GeAlloc(sizeof(NgRegion)));
  if (!region) return nullptr;
  region->rects = static_cast<NgRect*>(std::calloc(1, sizeof(NgRect)));
  if (!region->rects) {
    MemFreePtr(region);
    return nullptr;
  }
  region->capacity = 1;
  region->count = 0;
  region->kind = NG_REGION_EMPTY;
  region->extents = NgRect{0, 0, 0, 0};
  return region;
}

void NgRegionDelete(NgRegion* region)
{
  if (!region) return;
  std::free(region->rects);
  MemFreePtr(region);
}

void NgRegionSetRect(NgRegion* region, int32 x1, int32 y1, int32 x2, int32 y2)
{
  if (!region) return;
  if (x1 == x2 || y1 == y2) {
    region->count = 0;
    region->kind = NG_REGION_EMPTY;
    region->extents = NgRect{0, 0, 0, 0};
    return;
  }
  // Every region keeps at least one slot, so the rectangle always fits.
  region->rects[0] = NgRect{x1, y1, x2, y2};
  region->count = 1;
  region->kind = NG_REGION_RECT;
  region->extents = region->rects[0];
}

void NgRegionSetBox(NgRegion* region, const NgRect& box)
{
  NgRegionSetRect(region, box.x1, box.y1, box.x2, box.y2);
}
