// Checks shared by the triangulation tests: polygon areas and windings, owned results, and a run of
// calls under the allocator's debug mode that must leave no block behind.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/ge_memory.h"
#include "foundation/ge_vector.h"
#include "geometry/cpolygon.h"
#include "system/ge_debug_console.h"

namespace triangulation_checks {

inline std::vector<int32> Corners(const CPolygon& p)
{
  if (p.IsTriangle()) return {p.a, p.b, p.c};
  return {p.a, p.b, p.c, p.d};
}

// Shoelace area in x and y: positive when the polygon runs counter-clockwise.
inline LReal SignedAreaXY(const Vector* points, const CPolygon& p)
{
  const std::vector<int32> c = Corners(p);
  LReal sum = 0.0;
  for (std::size_t k = 0; k < c.size(); ++k) {
    const Vector& a = points[c[k]];
    const Vector& b = points[c[(k + 1) % c.size()]];
    sum += LReal(a.x) * b.y - LReal(b.x) * a.y;
  }
  return sum * 0.5;
}

// The doubled area vector of a triangle or quad in space; it points to the side it winds
// counter-clockwise about.
inline LVector AreaVector(const Vector* points, const CPolygon& p)
{
  const std::vector<int32> c = Corners(p);
  LVector n;
  for (std::size_t k = 0; k < c.size(); ++k) {
    const LVector a(points[c[k]]), b(points[c[(k + 1) % c.size()]]);
    n = n + LVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  return n * 0.5;
}

// A triangulation's result, freed with the allocator when the test ends.
struct Mesh
{
  CPolygon* polygons = nullptr;
  int32 polygonCount = 0;
  Vector* points = nullptr;
  int32 pointCount = 0;

  Mesh() = default;
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  ~Mesh()
  {
    GeFree(polygons);
    GeFree(points);
  }
  bool Empty() const { return !polygons && !points && polygonCount == 0 && pointCount == 0; }
};

// Runs the calls in a child process with every block of the allocator listed, and expects that none
// is left when they return.
template <class Calls>
void ExpectNoBlocksLeft(Calls calls)
{
  EXPECT_EXIT(
    {
      GeForceDebugTraceForTest(true);
      MemRefreshDebugMode();
      calls();
      std::exit(MemLeakReport() ? 1 : 0);
    },
    testing::ExitedWithCode(0), "");
}

} // namespace triangulation_checks
