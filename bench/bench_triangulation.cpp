// Regular triangulation of a 1,000-point circle at a cell size that gives about 250,000 lattice points,
// against filling the same lattice naively with one point-in-contour test per lattice point. The goal:
// the triangulation at least ten times faster than the naive fill.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "foundation/ge_matrix.h"
#include "foundation/ge_memory.h"
#include "geometry/contour_triangulation.h"
#include "geometry/cpolygon.h"
#include "scene/regular_triangulation.h"

namespace {

constexpr int32 CIRCLE_POINTS = 1000;
constexpr Real RADIUS = 100.0f;
// 2 * RADIUS / CELL = 500 cells across: 501 x 501 lattice points.
constexpr Real CELL = 0.4f;

std::vector<Vector> Circle()
{
  std::vector<Vector> points;
  // Clockwise, as the contour triangulation's plane frame hands outlines over.
  for (int32 k = 0; k < CIRCLE_POINTS; ++k) {
    const double a = -2.0 * 3.14159265358979 * k / CIRCLE_POINTS;
    points.emplace_back(Real(RADIUS * std::cos(a)), Real(RADIUS * std::sin(a)), 0.0f);
  }
  return points;
}

void BM_TriangulateRegularCircle(benchmark::State& state)
{
  const std::vector<Vector> circle = Circle();
  const int32 counts[1] = {CIRCLE_POINTS};
  int32 polygons = 0;
  for (auto _ : state) {
    CPolygon* polygon = nullptr;
    Vector* points = nullptr;
    int32 pointCount = 0;
    if (!TriangulateRegular(circle.data(), CIRCLE_POINTS, counts, 1, &polygon, &polygons, &points,
                            &pointCount, CELL, nullptr))
      state.SkipWithError("triangulation failed");
    GeFree(polygon);
    GeFree(points);
  }
  state.counters["polygons"] = polygons;
}
BENCHMARK(BM_TriangulateRegularCircle)->Unit(benchmark::kMillisecond);

void BM_NaiveFillCircle(benchmark::State& state)
{
  const std::vector<Vector> circle = Circle();
  const Matrix identity;
  const int32 lo = int32(std::floor(-RADIUS / CELL)), hi = int32(std::ceil(RADIUS / CELL));
  int32 inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (int32 j = lo; j <= hi; ++j)
      for (int32 i = lo; i <= hi; ++i)
        inside += Vivizuvi::PointInContour(circle.data(), CIRCLE_POINTS,
                                           Vector(Real(i) * CELL, Real(j) * CELL, 0.0f), 0, identity);
    benchmark::DoNotOptimize(inside);
  }
  state.counters["lattice points"] = double(hi - lo + 1) * (hi - lo + 1);
  state.counters["inside"] = inside;
}
BENCHMARK(BM_NaiveFillCircle)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
