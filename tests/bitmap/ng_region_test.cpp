// Raster regions: the record's functions, the conversion of polygons by both fill rules, and the same
// banded lists as libX11's polygon regions for single polygons.
#include "bitmap/ng_region.h"

#include <gtest/gtest.h>

#include <vector>

#if HALVANE_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xregion.h>
#include <X11/Xutil.h>
#endif

namespace {

// Owns one region and deletes it when the holder leaves scope, so a failing ASSERT that returns
// early still frees it; the implicit copy would share the pointer and delete it twice, so holders
// are only built in place.
struct RegionHolder
{
  NgRegion* region;
  explicit RegionHolder(NgRegion* r) : region(r) {}
  ~RegionHolder() { NgRegionDelete(region); }
};

// Flattens the first count rectangles into {x1, y1, x2, y2} rows, so a whole banded list compares
// with one EXPECT_EQ and is printed on failure; entries past count, up to capacity, are never
// read.
std::vector<std::vector<int32>> Rects(const NgRegion* r)
{
  std::vector<std::vector<int32>> out;
  for (int32 i = 0; i < r->count; ++i)
    out.push_back({r->rects[i].x1, r->rects[i].y1, r->rects[i].x2, r->rects[i].y2});
  return out;
}

} // namespace

// A new region starts with room for one rectangle and the empty kind; setting a rectangle makes it
// a one-rectangle region whose extents are that rectangle.
TEST(NgRegionTest, RecordFunctions)
{
  RegionHolder h(NgRegionCreate());
  ASSERT_NE(h.region, nullptr);
  EXPECT_EQ(h.region->capacity, 1);
  EXPECT_EQ(h.region->kind, NG_REGION_EMPTY);
  NgRegionSetRect(h.region, 2, 3, 7, 9);
  EXPECT_EQ(h.region->kind, NG_REGION_RECT);
  EXPECT_EQ(h.region->count, 1);
  EXPECT_EQ(h.region->extents.x2, 7);
  // x1 equal to x2 gives zero width, which turns the region back to empty with no rectangles and
  // zeroed extents rather than storing a degenerate rectangle.
  NgRegionSetRect(h.region, 4, 3, 4, 9);
  EXPECT_EQ(h.region->kind, NG_REGION_EMPTY);
  EXPECT_EQ(h.region->count, 0);
  EXPECT_EQ(h.region->extents.y2, 0);
  NgRegionSetBox(h.region, NgRect{0, 0, 1, 1});
  EXPECT_EQ(h.region->count, 1);
  // Deleting a null region must simply return.
  NgRegionDelete(nullptr);
}

TEST(NgRegionTest, Conversions)
{
  const NgPoint square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  // Both the open four-point form and the five-point form that repeats its first point give the
  // same single rectangle and the rectangle kind.
  for (int32 n : {4, 5}) {
    RegionHolder h(NgRegionFromPolygon(square, n, 0));
    EXPECT_EQ(Rects(h.region), (std::vector<std::vector<int32>>{{0, 0, 10, 10}}));
    EXPECT_EQ(h.region->kind, NG_REGION_RECT);
  }
  // Zero area: the polygon runs out and back along one line, so no row is covered.
  const NgPoint flat[4] = {{0, 0}, {10, 0}, {10, 0}, {0, 0}};
  RegionHolder empty(NgRegionFromPolygon(flat, 4, 0));
  EXPECT_EQ(empty.region->count, 0);

  const NgPoint triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
  RegionHolder t(NgRegionFromPolygon(triangle, 3, 0));
  std::vector<std::vector<int32>> rows;
  // Row y of the triangle runs from x = 0 to x = 10 - y, for example y = 0 gives [0, 10) and y = 9
  // gives [0, 1), so there are ten one-row rectangles and the kind is complex.
  for (int32 y = 0; y < 10; ++y) rows.push_back({0, y, 10 - y, y + 1});
  EXPECT_EQ(Rects(t.region), rows);
  EXPECT_EQ(t.region->kind, NG_REGION_COMPLEX);

  // Two overlapping squares: twenty rectangles even-odd, two by the winding rule; a polygon of one
  // point between them changes nothing, and fill rules 0, 1 and 3 are all even-odd.
  const NgPoint squares[9] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {99, 99},
                              {5, 0}, {15, 0}, {15, 10}, {5, 10}};
  // The counts split the nine points into points 0-3, point 4 alone and points 5-8.
  const int32 counts[3] = {4, 1, 4};
  std::vector<std::vector<int32>> evenOdd;
  // Even-odd leaves out x 5 to 10, where both squares overlap, so each of the ten rows holds [0,
  // 5) and [10, 15): twenty rectangles in all.
  for (int32 y = 0; y < 10; ++y) {
    evenOdd.push_back({0, y, 5, y + 1});
    evenOdd.push_back({10, y, 15, y + 1});
  }
  for (int32 rule : {0, 1, 3}) {
    RegionHolder h(NgRegionFromPolygons(squares, counts, 3, rule));
    EXPECT_EQ(Rects(h.region), evenOdd) << rule;
    EXPECT_EQ(h.region->extents.x2, 15);
  }
  // Both squares run the same way round, so the overlap has winding number two and stays filled:
  // each row is one span from 0 to 15, held in the two bands given here.
  RegionHolder winding(NgRegionFromPolygons(squares, counts, 3, NG_FILL_WINDING));
  EXPECT_EQ(Rects(winding.region), (std::vector<std::vector<int32>>{{0, 0, 15, 9}, {0, 9, 15, 10}}));
  EXPECT_EQ(winding.region->extents.y1, 0);
  EXPECT_EQ(winding.region->extents.y2, 10);

  // Collinear points enclose nothing: no rectangle, no growth beyond the first slot and zeroed
  // extents.
  const NgPoint horizontal[3] = {{0, 5}, {10, 5}, {20, 5}};
  RegionHolder none(NgRegionFromPolygon(horizontal, 3, 0));
  EXPECT_EQ(none.region->count, 0);
  EXPECT_EQ(none.region->capacity, 1);
  EXPECT_EQ(none.region->extents.x2, 0);
  // Polygons far apart: the rows between them, without active edges, are skipped, not walked.
  const NgPoint far[6] = {{0, -2000000000}, {4, -2000000000}, {0, -1999999996},
                          {0, 2000000000},  {4, 2000000000},  {0, 2000000004}};
  // Each triangle is four rows high with widths 4, 3, 2 and 1, so the two together give eight
  // rectangles, although about four billion empty rows lie between them.
  const int32 farCounts[2] = {3, 3};
  RegionHolder big(NgRegionFromPolygons(far, farCounts, 2, 0));
  ASSERT_NE(big.region, nullptr);
  EXPECT_EQ(big.region->count, 8);
  EXPECT_EQ(big.region->extents.y2, 2000000004);
}

TEST(NgRegionTest, ManyPointsAndScanLines)
{
  // A comb: more than 25 scan lines of edge starts and more than 200 span points.
  std::vector<NgPoint> comb;
  // Forty teeth alternate between (4i, 3i) and (4i + 2, 3i + 40), and the last point (200, 0)
  // closes the outline, so edges start on forty different scan lines.
  for (int32 i = 0; i < 40; ++i) {
    comb.push_back({i * 4, i * 3});
    comb.push_back({i * 4 + 2, i * 3 + 40});
  }
  comb.push_back({200, 0});
  RegionHolder h(NgRegionFromPolygon(comb.data(), int32(comb.size()), 0));
  ASSERT_NE(h.region, nullptr);
  EXPECT_GT(h.region->count, 100);
  for (int32 i = 1; i < h.region->count; ++i) {
    const NgRect& a = h.region->rects[i - 1];
    const NgRect& b = h.region->rects[i];
    // The banding rule: each rectangle lies in a later band than the previous one, or in the same
    // band wholly to its right without overlap.
    EXPECT_TRUE(a.y1 < b.y1 || (a.y1 == b.y1 && a.x2 <= b.x1));
  }
}

#if HALVANE_HAVE_X11
// For each polygon and both fill rules, libX11's region must hold the same rectangles in the same
// order; rule 0 maps to EvenOddRule and NG_FILL_WINDING to WindingRule.
TEST(NgRegionTest, SameBandsAsXPolygonRegion)
{
  const std::vector<std::vector<NgPoint>> polygons = {
    {{0, 0}, {10, 0}, {0, 10}},
    {{3, 1}, {17, 4}, {9, 15}, {1, 9}},
    {{10, 0}, {13, 7}, {20, 7}, {14, 12}, {16, 20}, {10, 15}, {4, 20}, {6, 12}, {0, 7}, {7, 7}}, // star
    {{0, 0}, {20, 20}, {20, 0}, {0, 20}},                                                        // bow tie
    {{5, -3}, {40, 2}, {-7, 33}, {12, 11}},
    {{0, 0}, {30, 0}, {30, 30}, {10, 30}, {10, 10}, {20, 10}, {20, 20}, {0, 20}}, // overlapping loop
    {{2, 2}, {9, 2}, {9, 7}, {2, 7}},                                             // rectangle shortcut
  };
  for (const auto& polygon : polygons) {
    for (int32 rule : {0, NG_FILL_WINDING}) {
      SCOPED_TRACE(testing::Message() << "polygon of " << polygon.size() << " rule " << rule);
      std::vector<XPoint> xp;
      // Every coordinate here fits in a short, so the XPoint conversion keeps the polygon
      // unchanged.
      for (const NgPoint& p : polygon) xp.push_back(XPoint{short(p.x), short(p.y)});
      Region x =
        XPolygonRegion(xp.data(), int(xp.size()), rule == NG_FILL_WINDING ? WindingRule : EvenOddRule);
      ASSERT_NE(x, nullptr);
      RegionHolder h(NgRegionFromPolygon(polygon.data(), int32(polygon.size()), rule));
      std::vector<std::vector<int32>> expected;
      for (long i = 0; i < x->numRects; ++i)
        expected.push_back({x->rects[i].x1, x->rects[i].y1, x->rects[i].x2, x->rects[i].y2});
      EXPECT_EQ(Rects(h.region), expected);
      // Extents are compared only when X reports at least one rectangle.
      if (x->numRects > 0) {
        EXPECT_EQ(h.region->extents.x1, x->extents.x1);
        EXPECT_EQ(h.region->extents.y1, x->extents.y1);
        EXPECT_EQ(h.region->extents.x2, x->extents.x2);
        EXPECT_EQ(h.region->extents.y2, x->extents.y2);
      }
      // The X region is freed on each pass; the holder frees ours at the end of the same pass.
      XDestroyRegion(x);
    }
  }
}
#endif
