// Regular triangulation: the grid, the band and their counts for a few outlines, the lattice limit,
// heights, windings and area sums, and the refusals that return nothing.
#include "scene/regular_triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_vector.h"
#include "geometry/triangulation_checks.h"
#include "system/ge_sys_memory.h"
#include "system/ge_thread.h"

using namespace triangulation_checks;

namespace {

const std::vector<Vector> SQUARE = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

std::vector<std::string> g_reports;

// Also collects what the contour triangulation of the band reports of inconsistent contours.
bool Triangulate(const std::vector<Vector>& points, const std::vector<int32>& counts, Real cell, Mesh& mesh,
                 WorkerThread* thread = nullptr)
{
  g_reports.clear();
  // The count check of the contour triangulation expects one connected region; a band in several pieces
  // (around a hole of the grid) has fewer triangles by design, so only the other reports count here.
  GeSetDebugObserver([](const char* text, int32, const char*) {
    if (std::string(text) != "TRIANG-ERROR 5") g_reports.emplace_back(text);
  });
  const bool ok =
    TriangulateRegular(points.data(), int32(points.size()), counts.data(), int32(counts.size()),
                       &mesh.polygons, &mesh.polygonCount, &mesh.points, &mesh.pointCount, cell, thread);
  GeSetDebugObserver(nullptr);
  return ok;
}

int32 QuadCount(const Mesh& mesh)
{
  int32 quads = 0;
  for (int32 p = 0; p < mesh.polygonCount; ++p) quads += !mesh.polygons[p].IsTriangle();
  return quads;
}

// Every polygon runs clockwise (degenerate slivers have no area), and the areas add up to the region's.
void ExpectClockwiseTiling(const Mesh& mesh, LReal area, const char* name)
{
  LReal sum = 0.0;
  for (int32 p = 0; p < mesh.polygonCount; ++p) {
    for (int32 corner : Corners(mesh.polygons[p]))
      ASSERT_TRUE(corner >= 0 && corner < mesh.pointCount) << name << " polygon " << p;
    const LReal a = SignedAreaXY(mesh.points, mesh.polygons[p]);
    EXPECT_LE(a, 1e-6) << name << " polygon " << p;
    sum -= a;
  }
  EXPECT_NEAR(sum, area, 1e-4 * area) << name;
  EXPECT_TRUE(g_reports.empty()) << name << ": " << g_reports.front();
}

std::vector<Vector> Reversed(std::vector<Vector> points)
{
  std::reverse(points.begin(), points.end());
  return points;
}

} // namespace

TEST(RegularTriangulationTest, SquareGivesAGridOfQuadsAndABandAlongItsBorder)
{
  for (const bool clockwise : {false, true}) {
    SCOPED_TRACE(clockwise ? "clockwise outline" : "counter-clockwise outline");
    // The heights rise with x; the grid vertices take them over.
    std::vector<Vector> outline = {{0, 0, 0}, {10, 0, 1}, {10, 10, 1}, {0, 10, 0}};
    if (clockwise) outline = Reversed(outline);
    Mesh mesh;
    ASSERT_TRUE(Triangulate(outline, {4}, 1.0f, mesh));
    ASSERT_EQ(mesh.pointCount, 4 + 81);
    for (int32 k = 0; k < 4; ++k) EXPECT_EQ(mesh.points[k], outline[k]);
    std::set<std::pair<int32, int32>> lattice;
    for (int32 k = 4; k < mesh.pointCount; ++k) {
      const Vector& p = mesh.points[k];
      EXPECT_TRUE(p.x >= 1 && p.x <= 9 && p.y >= 1 && p.y <= 9 && p.x == std::floor(p.x) &&
                  p.y == std::floor(p.y))
        << p.x << ", " << p.y;
      // Inside, the heights follow the outline's exactly; the crossed ends of a scan line take the
      // crossing's own height, so next to the outline they lie within a cell's rise of it.
      EXPECT_NEAR(p.z, p.x * 0.1, p.x >= 2 && p.x <= 8 ? 1e-5 : 0.1);
      lattice.emplace(int32(p.x), int32(p.y));
    }
    EXPECT_EQ(lattice.size(), 81u);

    // 64 quads first, from the upper left corner clockwise; the band's 36 triangles of the outline's 4
    // and the border's 32 points after them.
    ASSERT_EQ(mesh.polygonCount, 64 + 36);
    std::set<std::pair<int32, int32>> squares;
    for (int32 q = 0; q < 64; ++q) {
      const CPolygon& quad = mesh.polygons[q];
      const Vector& ll = mesh.points[quad.d];
      EXPECT_EQ(mesh.points[quad.a], Vector(ll.x, ll.y + 1, mesh.points[quad.a].z));
      EXPECT_EQ(mesh.points[quad.b], Vector(ll.x + 1, ll.y + 1, mesh.points[quad.b].z));
      EXPECT_EQ(mesh.points[quad.c], Vector(ll.x + 1, ll.y, mesh.points[quad.c].z));
      squares.emplace(int32(ll.x), int32(ll.y));
    }
    EXPECT_EQ(squares.size(), 64u);
    std::set<int32> bandPoints;
    for (int32 t = 64; t < mesh.polygonCount; ++t) {
      EXPECT_TRUE(mesh.polygons[t].IsTriangle());
      for (int32 corner : Corners(mesh.polygons[t])) bandPoints.insert(corner);
    }
    EXPECT_EQ(bandPoints.size(), 36u);
    ExpectClockwiseTiling(mesh, 100.0, "square");
  }
}

TEST(RegularTriangulationTest, OutlinesGiveTheirGridAndBand)
{
  // A circle whose grid border is a staircase all round; with a ring cut out of it, two patches.
  std::vector<Vector> circle, ring;
  for (int32 k = 0; k < 200; ++k) {
    const LReal a = 2.0 * 3.14159265358979 * k / 200;
    circle.emplace_back(Real(20.0 * std::cos(a)), Real(20.0 * std::sin(a)), 0.0f);
  }
  ring = circle;
  for (int32 k = 0; k < 100; ++k) {
    const LReal a = -2.0 * 3.14159265358979 * k / 100;
    ring.emplace_back(Real(11.0 * std::cos(a) + 0.3), Real(11.0 * std::sin(a) - 0.2), 0.0f);
  }
  const struct
  {
    const char* name;
    std::vector<Vector> points;
    std::vector<int32> counts;
    Real cell;
    int32 quads;
    LReal area;
  } rows[] = {
    // The hole's own border runs around it, and its band joins the two.
    {"square with a hole",
     {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {4, 4, 0}, {4, 6, 0}, {6, 6, 0}, {6, 4, 0}},
     {4, 4},
     1.0f,
     64 - 16,
     96.0},
    {"narrow strip", {{0, 0.1f, 0}, {10, 0.1f, 0}, {10, 0.9f, 0}, {0, 0.9f, 0}}, {4}, 1.0f, 0, 8.0},
    {"strip one cell wide between lattice lines",
     {{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}},
     {4},
     1.0f,
     0,
     10.0},
    {"L shape", {{0, 0, 0}, {8, 0, 0}, {8, 3, 0}, {3, 3, 0}, {3, 8, 0}, {0, 8, 0}}, {6}, 1.0f, 11, 39.0},
    {"circle", circle, {200}, 1.0f, -1, 0.0},
    {"circle with a round hole", ring, {200, 100}, 1.0f, -1, 0.0},
    {"slanted quadrangle",
     {{0.3f, 0.2f, 0}, {9.1f, 1.7f, 0}, {7.4f, 8.6f, 0}, {-1.2f, 6.3f, 0}},
     {4},
     1.0f,
     -1,
     0.0},
    // The accepted squares form a diagonal chain touching at corners: one border passes each corner
    // twice.
    {"diagonal strip", {{0, 0, 0}, {4, 0, 0}, {14, 10, 0}, {10, 10, 0}}, {4}, 1.0f, -1, 40.0},
    {"coarse cells", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {4}, 2.5f, 4, 100.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LReal area = row.area;
    if (area == 0.0) {
      // The outline runs counter-clockwise and its holes clockwise: the signed areas add up.
      for (std::size_t c = 0, first = 0; c < row.counts.size(); first += row.counts[c], ++c)
        for (int32 k = 0; k < row.counts[c]; ++k) {
          const Vector& a = row.points[first + k];
          const Vector& b = row.points[first + (k + 1) % row.counts[c]];
          area += 0.5 * (LReal(a.x) * b.y - LReal(b.x) * a.y);
        }
    }
    for (const bool clockwise : {false, true}) {
      std::vector<Vector> points = row.points;
      if (clockwise)
        for (std::size_t c = 0, first = 0; c < row.counts.size(); first += row.counts[c], ++c)
          std::reverse(points.begin() + first, points.begin() + first + row.counts[c]);
      Mesh mesh;
      ASSERT_TRUE(Triangulate(points, row.counts, row.cell, mesh));
      if (row.quads >= 0) {
        EXPECT_EQ(QuadCount(mesh), row.quads);
      }
      if (row.quads == 0) {
        // No square: the input points and the contour triangles alone.
        EXPECT_EQ(mesh.pointCount, int32(points.size()));
        EXPECT_EQ(mesh.polygonCount, int32(points.size()) - 2);
      }
      for (int32 k = 0; k < int32(points.size()); ++k) EXPECT_EQ(mesh.points[k], points[k]);
      ExpectClockwiseTiling(mesh, area, row.name);
    }
  }
}

TEST(RegularTriangulationTest, LatticeIsLimitedToAMillionPoints)
{
  {
    // 1,000 x 1,000 lattice points stay.
    Mesh mesh;
    ASSERT_TRUE(Triangulate({{0, 0, 0}, {999, 0, 0}, {999, 999, 0}, {0, 999, 0}}, {4}, 1.0f, mesh));
    EXPECT_EQ(QuadCount(mesh), 997 * 997);
    EXPECT_EQ(mesh.pointCount, 4 + 998 * 998);
    EXPECT_EQ(mesh.points[4], Vector(1, 1, 0));
    ExpectClockwiseTiling(mesh, 999.0 * 999.0, "1000 x 1000");
  }
  {
    // 1,001 x 1,000 make the cells ten times larger.
    Mesh mesh;
    ASSERT_TRUE(Triangulate({{0, 0, 0}, {1000, 0, 0}, {1000, 999, 0}, {0, 999, 0}}, {4}, 1.0f, mesh));
    EXPECT_EQ(QuadCount(mesh), 98 * 98);
    for (int32 k = 4; k < mesh.pointCount; ++k) {
      EXPECT_EQ(std::fmod(mesh.points[k].x, 10.0f), 0.0f) << k;
      EXPECT_EQ(std::fmod(mesh.points[k].y, 10.0f), 0.0f) << k;
    }
    ExpectClockwiseTiling(mesh, 1000.0 * 999.0, "1001 x 1000");
  }
  {
    // Far from the origin with tiny cells the first lattice bounds lie beyond 32 bits; the cells grow
    // until the lattice fits, here to about 1.
    Mesh mesh;
    const Real far = 1.0e5f;
    ASSERT_TRUE(
      Triangulate({{far, far, 0}, {far + 100, far, 0}, {far + 100, far + 100, 0}, {far, far + 100, 0}}, {4},
                  1.0e-5f, mesh));
    EXPECT_GE(QuadCount(mesh), 97 * 97);
    EXPECT_LE(QuadCount(mesh), 99 * 99);
    ExpectClockwiseTiling(mesh, 10000.0, "far away");
  }
}

TEST(RegularTriangulationTest, FewerThanThreePointsSucceedWithNothing)
{
  for (const int32 count : {1, 2}) {
    Mesh mesh;
    EXPECT_TRUE(
      Triangulate(std::vector<Vector>(SQUARE.begin(), SQUARE.begin() + count), {count}, 1.0f, mesh));
    EXPECT_TRUE(mesh.Empty());
  }
}

namespace {

class BreakingThread : public WorkerThread
{
public:
  int32 TestBreak() override { return BREAK_REQUESTED; }
};

void* RefusedRequest(int64) { return nullptr; }

} // namespace

TEST(RegularTriangulationTest, WrongArgumentsReturnNothing)
{
  const Real inf = std::numeric_limits<Real>::infinity(), nan = std::numeric_limits<Real>::quiet_NaN();
  const struct
  {
    const char* name;
    std::vector<Vector> points;
    std::vector<int32> counts;
    Real cell;
  } rows[] = {
    {"cell size 0", SQUARE, {4}, 0.0f},
    {"negative cell size", SQUARE, {4}, -1.0f},
    {"infinite cell size", SQUARE, {4}, inf},
    {"cell size not a number", SQUARE, {4}, nan},
    {"point not a number", {{0, 0, 0}, {10, nan, 0}, {10, 10, 0}, {0, 10, 0}}, {4}, 1.0f},
    {"infinite height", {{0, 0, 0}, {10, 0, inf}, {10, 10, 0}, {0, 10, 0}}, {4}, 1.0f},
    {"no contours", SQUARE, {}, 1.0f},
    {"contour of no points", SQUARE, {4, 0}, 1.0f},
    {"negative contour count", SQUARE, {6, -2}, 1.0f},
    {"counts below the points", SQUARE, {3}, 1.0f},
    {"counts above the points", SQUARE, {4, 2}, 1.0f},
  };
  for (const auto& row : rows) {
    Mesh mesh;
    EXPECT_FALSE(Triangulate(row.points, row.counts, row.cell, mesh)) << row.name;
    EXPECT_TRUE(mesh.Empty()) << row.name;
  }
  Mesh mesh;
  EXPECT_FALSE(TriangulateRegular(nullptr, 4, std::vector<int32>{4}.data(), 1, &mesh.polygons,
                                  &mesh.polygonCount, &mesh.points, &mesh.pointCount, 1.0f, nullptr));
  EXPECT_TRUE(mesh.Empty());
}

TEST(RegularTriangulationTest, FailuresOnTheWayReturnNothingAndLeaveNoBlocks)
{
  {
    // A break noticed by the band's triangulation.
    BreakingThread thread;
    Mesh mesh;
    EXPECT_FALSE(Triangulate(SQUARE, {4}, 1.0f, mesh, &thread));
    EXPECT_TRUE(mesh.Empty());
  }
  {
    // A lattice that cannot be allocated.
    GeSetSysRequestForTest(RefusedRequest);
    Mesh mesh;
    const bool ok = Triangulate({{0, 0, 0}, {999, 0, 0}, {999, 999, 0}, {0, 999, 0}}, {4}, 1.0f, mesh);
    GeSetSysRequestForTest(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(mesh.Empty());
  }
  ExpectNoBlocksLeft([] {
    BreakingThread thread;
    const std::vector<Vector> holed = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                                       {4, 4, 0}, {4, 6, 0},  {6, 6, 0},   {6, 4, 0}};
    Mesh broken, refused, built;
    if (Triangulate(holed, {4, 4}, 1.0f, broken, &thread) || Triangulate(holed, {4, 5}, 1.0f, refused))
      std::exit(2);
    if (!Triangulate(holed, {4, 4}, 1.0f, built)) std::exit(3);
  });
}
