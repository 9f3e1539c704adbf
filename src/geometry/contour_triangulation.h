// Vivizuvi: the triangulator of planar regions bounded by closed contours in 3D (one outer contour,
// then its holes), which makes triangles without adding points; beside it the polygon normal used
// throughout the geometry code and the point-in-contour test.
//
// Contours follow one another in one point array; each is a closed ring. The triangles come back as
// polygon records with d == c, indexing the caller's points, in an allocator block the caller frees
// (GeFree). A region of n points in c contours gives n + 2c - 4 triangles when its contours are
// consistent; overlapping or wrongly oriented contours give fewer and are reported to the debug sink,
// never as a failure.
#pragma once

#include "foundation/ge_types.h"

struct CPolygon;
struct Matrix;
struct Vector;
class WorkerThread;

// Newell's normal of the points, normalised: it points to the side from which they run
// counter-clockwise. (1, 0, 0) for no points or when all three sums are 0.
Vector CalcPolygonNormal(const Vector* points, int32 count);

class Vivizuvi
{
public:
  // One contour of all the points.
  static bool Triangulate(int32 count, const Vector* points, int32* triangleCount, CPolygon** triangles);

  // The first contour is the outer one. Fewer than 3 points give no triangles (null, 0) and true.
  // False, with the outputs null and 0, for a negative count, missing arrays, a negative contour size
  // or sizes that do not add up to the point count, when memory runs out, and when the thread asks to
  // break (asked before each cusp and each face).
  static bool TriangulateContours(const Vector* points, int32 count, const int32* contourSizes,
                                  int32 contourCount, CPolygon** triangles, int32* triangleCount,
                                  WorkerThread* thread);

  // Whether the point lies inside the contour or on it, both taken through the matrix and compared in
  // its x and y. The fourth argument is not used.
  static bool PointInContour(const Vector* contour, int32 count, const Vector& point, int32 unused,
                             const Matrix& m);

  // The regular triangulation (a grid of the given spacing joined to the contours by triangles) of the
  // contours in their own plane: the points are turned into the plane frame in place (they stay in
  // plane coordinates) and the new points come back in 3D. On failure the outputs are null and 0.
  static bool TriangulateRegular(Vector* points, int32 count, const int32* contourSizes, int32 contourCount,
                                 Vector** outPoints, int32* outPointCount, CPolygon** outTriangles,
                                 int32* outTriangleCount, Real spacing, WorkerThread* thread);
};
