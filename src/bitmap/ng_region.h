// NgRegion: the rectangle-set region of the 2D raster library, a banded list of boxes (sorted by top,
// within a band by left, bands of equal top and bottom, touching bands with equal intervals merged),
// and its conversion from polygons by scan conversion with the even-odd or the non-zero winding rule.
// A box covers x1 <= x < x2 and y1 <= y < y2.
#pragma once

#include "foundation/ge_types.h"

struct NgRect
{
  int32 x1, y1, x2, y2;
};

struct NgPoint
{
  int32 x, y;
};

enum
{
  NG_REGION_EMPTY = 1,
  NG_REGION_RECT = 2, // one rectangle set directly
  NG_REGION_COMPLEX = 3,
};

// The fill rule of the non-zero winding number; every other value is the even-odd rule.
constexpr int32 NG_FILL_WINDING = 2;

struct NgRegion
{
  int32 capacity; // slots in rects, at least 1
  int32 count;
  int32 kind;
  NgRect* rects;
  NgRect extents; // all 0 when empty
};

// An empty region with room for one rectangle; null when memory runs out.
NgRegion* NgRegionCreate();
void NgRegionDelete(NgRegion* region);
// Empty when x1 == x2 or y1 == y2, else the one rectangle (corners not reordered).
void NgRegionSetRect(NgRegion* region, int32 x1, int32 y1, int32 x2, int32 y2);
void NgRegionSetBox(NgRegion* region, const NgRect& box);

// A new region covering one polygon (closed implicitly), or several given one after another with
// their point counts; null when memory runs out. The caller frees it with NgRegionDelete.
NgRegion* NgRegionFromPolygon(const NgPoint* points, int32 count, int32 fillRule);
NgRegion* NgRegionFromPolygons(const NgPoint* points, const int32* counts, int32 polygonCount,
                               int32 fillRule);
