// Point and polygon objects follow element-count changes: the tags, both point selections, the five
// polygon and edge selections and the selection tags are renumbered by one record; and polygon edges.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/cpolygon.h"
#include "geometry/point_object.h"
#include "scene/scene_test_support.h"
#include "scene/vertex_map_tag.h"

using namespace scene_test;

namespace {

using Ranges = std::vector<std::pair<int32, int32>>;

// Lists each range of a selection as (first, last), walking range indices until GetRange returns
// false against the largest int32 limit.
Ranges RangesOf(const BaseSelect& s)
{
  Ranges out;
  int32 first = 0, last = 0;
  for (int32 r = 0; s.GetRange(r, 0x7fffffff, &first, &last); ++r) out.emplace_back(first, last);
  return out;
}

// Each test starts from a polygon object with five points and two polygons: the quad 0, 1, 2, 3
// and the triangle 1, 4, 2, whose last corner repeats its third.
class PointObjectTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    RegisterSceneClasses();
    object.reset(static_cast<PolygonObject*>(PolygonObject::Alloc()));
    ASSERT_TRUE(static_cast<VariableTag*>(object->GetTag(NODE_TYPE_POINTTAG))->Resize(5));
    const CPolygon polygons[] = {{0, 1, 2, 3}, {1, 4, 2, 2}};
    ASSERT_TRUE(static_cast<VariableTag*>(object->GetTag(NODE_TYPE_POLYGONTAG))->SetElements(polygons, 2));
  }
  // Makes a selection tag of the given type on the object and selects the given indices in it.
  SelectionTag* Tag(int32 type, std::vector<int32> indices)
  {
    auto* tag = static_cast<SelectionTag*>(object->MakeTag(type));
    for (int32 i : indices) tag->GetSelection().Select(i);
    return tag;
  }
  std::unique_ptr<PolygonObject> object;
};

} // namespace

TEST_F(PointObjectTest, DeletedPointsRenumberSelectionsAndTags)
{
  object->GetPointS().Select(3);
  object->GetPointS().Select(4);
  object->GetPointH().Select(4);
  SelectionTag* points = Tag(NODE_TYPE_POINTSELECTIONTAG, {0, 2, 4});
  SelectionTag* polygons = Tag(NODE_TYPE_POLYSELECTIONTAG, {3});
  auto* map = static_cast<VertexmapTag*>(object->MakeVariableTag(NODE_TYPE_VERTEXMAPTAG, 5));
  for (int32 i = 0; i < 5; ++i) map->GetValues()[i] = Real(i);
  const int32 dirty = object->GetDirty(DIRTY_DATA);
  // Keeps 0 and 1, deletes point 2, and moves 3 and 4 down to 2 and 3.
  int32 deletePoint2[] = {0, 1, -1, 2, 3};
  VariableChanged change{5, 4, deletePoint2};
  ASSERT_TRUE(object->Message(MSG_POINTS_CHANGED, &change));
  // The selected points 3 and 4 become {2, 3} and the hidden 4 becomes 3. The tag's 0, 2, 4 loses
  // 2, keeps 0 as 0 and turns 4 into 3.
  EXPECT_EQ(RangesOf(object->GetPointS()), (Ranges{{2, 3}}));
  EXPECT_EQ(RangesOf(object->GetPointH()), (Ranges{{3, 3}}));
  EXPECT_EQ(RangesOf(points->GetSelection()), (Ranges{{0, 0}, {3, 3}}));
  EXPECT_EQ(RangesOf(polygons->GetSelection()), (Ranges{{3, 3}})) << "polygons are not renumbered by points";
  EXPECT_EQ(object->GetPointCount(), 4);
  // The vertex map drops the value of point 2 and keeps the rest in order.
  EXPECT_EQ(std::vector<Real>(map->GetValues(), map->GetValues() + 4), (std::vector<Real>{0, 1, 3, 4}));
  EXPECT_GT(object->GetDirty(DIRTY_DATA), dirty);
  EXPECT_FALSE(object->Message(MSG_POINTS_CHANGED, nullptr)) << "a count change needs its record";
}

TEST_F(PointObjectTest, ReorderedPolygonsRenumberPolygonAndEdgeSelections)
{
  object->GetPolygonS().Select(0);
  object->GetPolygonH().Select(1);
  object->GetEdgeS().Select(1);
  object->GetEdgeH().Select(6);
  object->GetPhongBreak().Select(7);
  SelectionTag* polygons = Tag(NODE_TYPE_POLYSELECTIONTAG, {1});
  SelectionTag* edges = Tag(NODE_TYPE_EDGESELECTIONTAG, {0, 5});
  SelectionTag* points = Tag(NODE_TYPE_POINTSELECTIONTAG, {1});
  // Swaps the two polygons. With edge index polygon × 4 + side, edge 1 of polygon 0 becomes 5, and
  // edges 6 and 7 of polygon 1 become 2 and 3.
  int32 swap[] = {1, 0};
  VariableChanged change{2, 2, swap};
  ASSERT_TRUE(object->Message(MSG_POLYGONS_CHANGED, &change));
  EXPECT_EQ(RangesOf(object->GetPolygonS()), (Ranges{{1, 1}}));
  EXPECT_EQ(RangesOf(object->GetPolygonH()), (Ranges{{0, 0}}));
  EXPECT_EQ(RangesOf(object->GetEdgeS()), (Ranges{{5, 5}}));
  EXPECT_EQ(RangesOf(object->GetEdgeH()), (Ranges{{2, 2}}));
  EXPECT_EQ(RangesOf(object->GetPhongBreak()), (Ranges{{3, 3}}));
  EXPECT_EQ(RangesOf(polygons->GetSelection()), (Ranges{{0, 0}}));
  // The tag's edges 0 and 5 change polygons and become 4 and 1.
  EXPECT_EQ(RangesOf(edges->GetSelection()), (Ranges{{1, 1}, {4, 4}}));
  // Point selections are not touched by a polygon change.
  EXPECT_EQ(RangesOf(points->GetSelection()), (Ranges{{1, 1}}));
  const CPolygon* moved = object->GetPolygons();
  // The polygon array itself is reordered, so the old polygon 1 now comes first.
  EXPECT_EQ(moved[0], CPolygon(1, 4, 2, 2));
}

// GetEdge returns a side's corners in winding order, with the last side closing back to the first
// corner: side 3 of the quad runs from 3 to 0. On the triangle, side 2 would join c to the
// repeated d and does not exist, while side 3 runs from d back to a, 2 to 1. Polygon 2, polygon -1
// and side 4 are refused.
TEST_F(PointObjectTest, EdgesJoinNeighbouringCorners)
{
  const struct
  {
    int32 polygon, edge;
    bool exists;
    int32 first, second;
  } rows[] = {
    {0, 0, true, 0, 1}, {0, 2, true, 2, 3},  {0, 3, true, 3, 0},  {1, 1, true, 4, 2},   {1, 2, false, 0, 0},
    {1, 3, true, 2, 1}, {2, 0, false, 0, 0}, {0, 4, false, 0, 0}, {-1, 0, false, 0, 0},
  };
  for (const auto& row : rows) {
    int32 first = 0, second = 0;
    EXPECT_EQ(object->GetEdge(row.polygon, row.edge, &first, &second), row.exists) << row.polygon << row.edge;
    EXPECT_EQ(first, row.first);
    // After a refused call, first and second still read 0.
    EXPECT_EQ(second, row.second);
  }
}
