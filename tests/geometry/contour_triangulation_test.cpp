// Contour triangulation: counts, windings and area sums of outlines with and without holes, in and out
// of the xy plane; refused arguments; the point-in-contour test and the polygon normal.
#include "geometry/contour_triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_matrix.h"
#include "geometry/triangulation_checks.h"
#include "system/ge_thread.h"

using namespace triangulation_checks;

namespace {

// Places the corners counter-clockwise on a circle of the given radius in the z = 0 plane,
// starting at (radius, 0, 0). The triangle of radius 1 thus has area 3√3/4 ≈ 1.299.
std::vector<Vector> RegularPolygon(int32 corners, Real radius)
{
  std::vector<Vector> out;
  for (int32 k = 0; k < corners; ++k) {
    const LReal a = 2.0 * 3.14159265358979 * k / corners;
    out.emplace_back(Real(radius * std::cos(a)), Real(radius * std::sin(a)), 0.0f);
  }
  return out;
}

// Maps the xy plane onto a tilted plane away from the origin.
Vector Tilt(const Vector& p)
{
  Matrix m;
  Matrix::SetRotHPB(m, Vector(0.4f, 0.9f, -0.3f));
  m.off = Vector(3.0f, -2.0f, 7.0f);
  Vector out;
  return Vector::MulMatrix(out, p, m);
}

// points holds every contour one after another with the outline first, and sizes holds the length
// of each contour in that order. triangles and area are the expected count and the region's area
// with the holes taken out.
struct Outline
{
  const char* name;
  std::vector<Vector> points;
  std::vector<int32> sizes;
  int32 triangles;
  LReal area;
};

// The expected counts follow points + 2 × holes − 2: the 40-gon gives 38, the square with a hole 8
// + 2 − 2 = 8, and the two-hole case 11 + 4 − 2 = 13. The two-hole area is 72, less the 2 × 2
// square and the 5.5 of the triangle (7,1), (8,5), (10,2). Both holes run clockwise against the
// counter-clockwise outline.
std::vector<Outline> Outlines()
{
  return {
    {"triangle", RegularPolygon(3, 1.0f), {3}, 1, 1.2990381},
    {"convex quadrangle", {{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {-1, 2, 0}}, {4}, 2, 12.5},
    {"convex octagon", RegularPolygon(8, 2.0f), {8}, 6, 11.3137085},
    {"convex 40-gon", RegularPolygon(40, 5.0f), {40}, 38, 78.2172325},
    {"L-shaped hexagon", {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, {6}, 4, 6.0},
    {"square with a square hole",
     {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}},
     {4, 4},
     8,
     84.0},
    {"U-shaped octagon",
     {{0, 0, 0}, {6, 0, 0}, {6, 5, 0}, {4, 5, 0}, {4, 2, 0}, {2, 2, 0}, {2, 5, 0}, {0, 5, 0}},
     {8},
     6,
     24.0},
    {"comb with reflex cusps both ways",
     {{0, 0, 0},
      {1, 2, 0},
      {2, 0, 0},
      {3, 2, 0},
      {4, 0, 0},
      {4, 4, 0},
      {3, 2.5f, 0},
      {2, 4, 0},
      {1, 2.5f, 0},
      {0, 4, 0}},
     {10},
     8,
     9.0},
    {"two holes",
     {{0, 0, 0},
      {12, 0, 0},
      {12, 6, 0},
      {0, 6, 0},
      {2.5f, 2, 0},
      {2.5f, 4, 0},
      {4.5f, 4, 0},
      {4.5f, 2, 0},
      {7, 1, 0},
      {8, 5, 0},
      {10, 2, 0}},
     {4, 4, 3},
     13,
     72.0 - 4.0 - 5.5},
  };
}

// The normal comes from the first contour alone, the outline, so tilting or reversing it changes
// the side the triangles must face. Each triangle's area vector, projected on that normal, gives
// its signed area in the outline's plane.
void ExpectTiling(const Outline& o, const std::vector<Vector>& points, const CPolygon* triangles, int32 count)
{
  const Vector normal = CalcPolygonNormal(points.data(), o.sizes[0]);
  const LVector n(normal);
  LReal area = 0.0;
  for (int32 t = 0; t < count; ++t) {
    const CPolygon& tri = triangles[t];
    ASSERT_TRUE(tri.IsTriangle()) << o.name << " " << t;
    for (int32 corner : Corners(tri)) ASSERT_TRUE(corner >= 0 && corner < int32(points.size())) << o.name;
    const LVector a = AreaVector(points.data(), tri);
    const LReal along = a.x * n.x + a.y * n.y + a.z * n.z;
    EXPECT_GT(along, 0.0) << o.name << ": triangle " << t << " winds against the outline";
    area += along;
  }
  // With every triangle winding one way, areas adding up to the region's leave no overlap and no gap.
  EXPECT_NEAR(area, o.area, 1e-3 * o.area) << o.name;
}

// Answers BREAK_NONE to the first breakAt - 1 calls of TestBreak and BREAK_REQUESTED from call
// number breakAt on. With breakAt 3, calls one and two go on and the third breaks; asked_ counts
// the calls for the test to read.
class CountingBreak : public WorkerThread
{
public:
  int32 TestBreak() override { return ++asked_ >= breakAt_ ? BREAK_REQUESTED : BREAK_NONE; }
  explicit CountingBreak(int32 breakAt) : breakAt_(breakAt) {}
  int32 asked_ = 0;

private:
  int32 breakAt_;
};

// Collect is a plain function handed to GeSetDebugObserver, so the reports go to this global, and
// each test clears it before use.
std::vector<std::string> g_reports;
void Collect(const char* text, int32, const char*) { g_reports.emplace_back(text); }

} // namespace

// Every outline is triangulated in four forms: as given, tilted out of the xy plane, reversed, and
// both.
TEST(ContourTriangulationTest, OutlinesGiveTheirTrianglesWithTheOutlinesWinding)
{
  for (const Outline& o : Outlines())
    for (bool tilted : {false, true})
      for (bool reversed : {false, true}) {
        SCOPED_TRACE(std::string(o.name) + (tilted ? ", tilted" : "") + (reversed ? ", reversed" : ""));
        std::vector<Vector> points = o.points;
        if (tilted)
          for (Vector& p : points) p = Tilt(p);
        if (reversed) {
          // Every contour reversed: the outline's winding changes, and the triangles' with it.
          for (std::size_t c = 0, first = 0; c < o.sizes.size(); first += o.sizes[c], ++c)
            std::reverse(points.begin() + first, points.begin() + first + o.sizes[c]);
        }
        g_reports.clear();
        // The observer is set only around the call, so the collected reports come from it alone.
        GeSetDebugObserver(Collect);
        CPolygon* triangles = nullptr;
        int32 count = -1;
        ASSERT_TRUE(Vivizuvi::TriangulateContours(points.data(), int32(points.size()), o.sizes.data(),
                                                  int32(o.sizes.size()), &triangles, &count, nullptr));
        GeSetDebugObserver(nullptr);
        EXPECT_EQ(count, o.triangles);
        // gtest builds the message only when the check fails, so front() is read only when there
        // is a report.
        EXPECT_TRUE(g_reports.empty()) << g_reports.front();
        ExpectTiling(o, points, triangles, count);
        // The caller owns the returned array and frees it with GeFree.
        GeFree(triangles);
      }
}

// Outlines()[4] is the L-shaped hexagon: Triangulate takes its six points as one contour and gives
// 6 − 2 = 4 triangles.
TEST(ContourTriangulationTest, SingleContourEntryTakesAllPoints)
{
  const std::vector<Vector> l = Outlines()[4].points;
  CPolygon* triangles = nullptr;
  int32 count = 0;
  ASSERT_TRUE(Vivizuvi::Triangulate(int32(l.size()), l.data(), &count, &triangles));
  EXPECT_EQ(count, 4);
  GeFree(triangles);
}

TEST(ContourTriangulationTest, TooFewPointsGiveNothingAndSucceed)
{
  const Vector points[2] = {{0, 0, 0}, {1, 0, 0}};
  // The rows are zero points with no contour or with an empty one, and two points given as one
  // contour or as two single-point contours.
  const struct
  {
    int32 count;
    std::vector<int32> sizes;
  } rows[] = {{0, {}}, {0, {0}}, {2, {2}}, {2, {1, 1}}};
  for (const auto& row : rows) {
    // triangles and count start at values the call must overwrite, so the checks show that it
    // writes nullptr and 0.
    CPolygon* triangles = reinterpret_cast<CPolygon*>(1);
    int32 count = -1;
    EXPECT_TRUE(Vivizuvi::TriangulateContours(points, row.count, row.sizes.data(), int32(row.sizes.size()),
                                              &triangles, &count, nullptr));
    EXPECT_EQ(triangles, nullptr);
    EXPECT_EQ(count, 0);
  }
}

// The 2 × 2 hole lies at x 6 to 8, outside the outline. The call still succeeds, yields fewer than
// the 8 triangles that points + 2 × holes − 2 gives, and reports through the debug observer; every
// corner stays a valid index.
TEST(ContourTriangulationTest, AHoleOutsideTheOutlineGivesFewerTrianglesAndSucceeds)
{
  const std::vector<Vector> points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                                      {6, 1, 0}, {6, 3, 0}, {8, 3, 0}, {8, 1, 0}};
  const int32 sizes[2] = {4, 4};
  g_reports.clear();
  GeSetDebugObserver(Collect);
  CPolygon* triangles = nullptr;
  int32 count = 0;
  EXPECT_TRUE(Vivizuvi::TriangulateContours(points.data(), 8, sizes, 2, &triangles, &count, nullptr));
  GeSetDebugObserver(nullptr);
  EXPECT_LT(count, 8);
  EXPECT_FALSE(g_reports.empty());
  for (int32 t = 0; t < count; ++t)
    for (int32 corner : Corners(triangles[t])) EXPECT_TRUE(corner >= 0 && corner < 8);
  GeFree(triangles);
}

TEST(ContourTriangulationTest, WrongArgumentsAndBreaksReturnNothing)
{
  const std::vector<Vector> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                                      {3, 3, 0}, {3, 7, 0},  {7, 7, 0},   {7, 3, 0}};
  // The rows are sizes summing to 7 or 8 against counts of 8 or 4, a negative size in a sum of 8,
  // missing sizes, a negative count and missing points. Each must fail and leave the result empty.
  const struct
  {
    const char* name;
    const Vector* points;
    int32 count;
    std::vector<int32> sizes;
    int32 breakAt; // 0: no thread
  } rows[] = {
    {"sizes below the count", square.data(), 8, {4, 3}, 0},
    {"sizes above the count", square.data(), 4, {4, 4}, 0},
    {"negative size", square.data(), 8, {12, -4}, 0},
    {"no sizes", square.data(), 8, {}, 0},
    {"negative count", square.data(), -1, {}, 0},
    {"no points", nullptr, 8, {4, 4}, 0},
    {"break at the first cusp or face", square.data(), 8, {4, 4}, 1},
    {"break later on", square.data(), 8, {4, 4}, 3},
  };
  for (const auto& row : rows) {
    CountingBreak thread(row.breakAt);
    CPolygon* triangles = reinterpret_cast<CPolygon*>(1);
    int32 count = -1;
    EXPECT_FALSE(Vivizuvi::TriangulateContours(
      row.points, row.count, row.sizes.empty() ? nullptr : row.sizes.data(), int32(row.sizes.size()),
      &triangles, &count, row.breakAt ? &thread : nullptr))
      << row.name;
    EXPECT_EQ(triangles, nullptr) << row.name;
    EXPECT_EQ(count, 0) << row.name;
    if (row.breakAt) {
      // The number of TestBreak calls equals breakAt, so the first break ends the run without
      // another ask.
      EXPECT_EQ(thread.asked_, row.breakAt) << row.name;
    }
  }
  // In the child, exit codes 2 and 3 keep a wrong result apart from the leak report's 1. A broken
  // run followed by a full one whose array is freed must leave no block.
  ExpectNoBlocksLeft([&] {
    CountingBreak thread(3);
    CPolygon* triangles = nullptr;
    int32 count = 0;
    const int32 sizes[2] = {4, 4};
    if (Vivizuvi::TriangulateContours(square.data(), 8, sizes, 2, &triangles, &count, &thread)) std::exit(2);
    if (!Vivizuvi::TriangulateContours(square.data(), 8, sizes, 2, &triangles, &count, nullptr)) std::exit(3);
    GeFree(triangles);
  });
}

TEST(ContourTriangulationTest, PointInContour)
{
  // A hexagon with a horizontal top edge, and a vertex exactly on the test lines.
  const Vector contour[6] = {{0, 0, 0}, {4, 0, 0}, {6, 2, 0}, {4, 4, 0}, {1, 4, 0}, {2, 2, 0}};
  // (3, 2) lies on y = 2 between the vertices (2, 2) and (6, 2), and (1, 2) lies on the same line
  // left of the contour. Boundary points count as inside: the vertex (6, 2), (2, 4) on the top
  // edge, (2, 0) on the bottom edge, and (1.5, 3) on the edge from (1, 4) to (2, 2). (0.9, 3),
  // just left of that edge, is outside.
  const struct
  {
    Vector p;
    bool inside;
  } rows[] = {
    {{3, 1, 0}, true},  {{3, 2, 0}, true},    {{1, 2, 0}, false}, // on the line of two vertices
    {{6, 2, 0}, true},  {{2, 4, 0}, true},                        // a vertex, a point on the top edge
    {{7, 2, 0}, false}, {{5, 4, 0}, false},   {{-1, 0, 0}, false},
    {{2, 0, 0}, true},  {{1.5f, 3, 0}, true}, {{0.9f, 3, 0}, false},
  };
  const Matrix identity;
  for (const auto& row : rows)
    EXPECT_EQ(Vivizuvi::PointInContour(contour, 6, row.p, 0, identity), row.inside)
      << row.p.x << ", " << row.p.y;
  // Through a matrix: the contour and the point are compared after both are moved.
  Matrix swap(Vector(10, 0, 0), Vector(0, 1, 0), Vector(1, 0, 0), Vector(0, 0, 1));
  EXPECT_TRUE(Vivizuvi::PointInContour(contour, 6, Vector(3, 1, 0), 0, swap));
  EXPECT_FALSE(Vivizuvi::PointInContour(contour, 6, Vector(7, 2, 0), 0, swap));
  // A null contour gives false.
  EXPECT_FALSE(Vivizuvi::PointInContour(nullptr, 6, Vector(3, 1, 0), 0, identity));
}

// For these inputs the normal has unit length and points to the side the corners wind
// counter-clockwise about. A collinear triangle and a count of 0, having no area, both come out as
// (1, 0, 0).
TEST(ContourTriangulationTest, PolygonNormal)
{
  const Vector triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const Vector clockwise[3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  const Vector collinear[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const Vector upright[4] = {{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}};
  EXPECT_EQ(CalcPolygonNormal(triangle, 3), Vector(0, 0, 1));
  EXPECT_EQ(CalcPolygonNormal(clockwise, 3), Vector(0, 0, -1));
  EXPECT_EQ(CalcPolygonNormal(collinear, 3), Vector(1, 0, 0));
  EXPECT_EQ(CalcPolygonNormal(upright, 4), Vector(1, 0, 0));
  EXPECT_EQ(CalcPolygonNormal(triangle, 0), Vector(1, 0, 0));
}

TEST(ContourTriangulationTest, RegularEntryWorksInTheContoursPlane)
{
  // A square at height 5 with a hole: the grid lies in its plane and comes back in 3D.
  std::vector<Vector> points = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 10, 5},
                                {4, 4, 5}, {4, 6, 5},  {6, 6, 5},   {6, 4, 5}};
  const std::vector<Vector> original = points;
  const int32 sizes[2] = {4, 4};
  // Mesh frees both returned arrays with GeFree when the test ends.
  Mesh mesh;
  ASSERT_TRUE(Vivizuvi::TriangulateRegular(points.data(), 8, sizes, 2, &mesh.points, &mesh.pointCount,
                                           &mesh.polygons, &mesh.polygonCount, 1.0f, nullptr));
  // The first eight returned points are the input corners, back in their original place at z = 5.
  for (int32 k = 0; k < 8; ++k) {
    // The caller's points stay in plane coordinates; the returned ones are the originals again.
    EXPECT_NEAR(mesh.points[k].x, original[k].x, 1e-4);
    EXPECT_NEAR(mesh.points[k].y, original[k].y, 1e-4);
    EXPECT_NEAR(mesh.points[k].z, 5.0, 1e-4);
  }
  // The caller's array is rewritten: the corner (10, 10, 5) no longer has y = 10.
  EXPECT_NE(points[2].y, original[2].y);
  for (int32 k = 0; k < mesh.pointCount; ++k) EXPECT_NEAR(mesh.points[k].z, 5.0, 1e-4) << k;
  LReal area = 0.0;
  int32 quads = 0;
  for (int32 p = 0; p < mesh.polygonCount; ++p) {
    // SignedAreaXY is enough here because every point lies at z = 5, in a plane parallel to xy.
    const LReal a = SignedAreaXY(mesh.points, mesh.polygons[p]);
    EXPECT_GE(a, -1e-6) << p; // counter-clockwise about the outline's normal, like the outline
    area += a;
    quads += !mesh.polygons[p].IsTriangle();
  }
  // The square's 100, less the 2 × 2 hole, gives 96.
  EXPECT_NEAR(area, 96.0, 1e-3);
  EXPECT_GT(quads, 40);

  std::vector<Vector> again = original;
  Mesh refused;
  // With 0.0f in place of 1.0f the call is refused and leaves every output null or 0.
  EXPECT_FALSE(Vivizuvi::TriangulateRegular(again.data(), 8, sizes, 2, &refused.points, &refused.pointCount,
                                            &refused.polygons, &refused.polygonCount, 0.0f, nullptr));
  EXPECT_TRUE(refused.Empty());
}
