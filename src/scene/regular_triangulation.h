// The regular triangulation of planar regions: the inside of a region becomes a grid of square quads of
// the given cell size, joined to the region's outline by a band of triangles. The region is bounded by
// closed contours (an outline and its holes, one after another in the point array) in its own plane:
// x and y lie in the plane, z is a height that the grid vertices take over by interpolation.
#pragma once

#include "foundation/ge_types.h"

struct CPolygon;
struct Vector;
class WorkerThread;

// On success the caller owns two allocator blocks (freed with GeFree): the polygons, quads first and
// then triangles (d == c), and the points, the count input points unchanged followed by the grid
// vertices. Every polygon runs clockwise in x and y (quads from their upper left corner), whichever way
// the outline runs. More than 1,000,000 lattice points make the cells ten times larger, up to eleven
// times. Fewer than 3 points succeed with no output.
//
// Fails, returning nothing, for a cell size that is not positive and finite, a point that is not
// finite, no contours, a contour count below 1 or counts that do not add up to the point count, when
// memory runs out or the lattice stays too large, and when the contour triangulation of the band fails
// (the thread is asked for a break only there).
bool TriangulateRegular(const Vector* points, int32 count, const int32* contourCounts, int32 contourCount,
                        CPolygon** polygons, int32* polygonCount, Vector** outPoints, int32* outPointCount,
                        Real cellSize, WorkerThread* thread);
