// The weight computation of influencing elements, as one table over a small polygon object with
// selections, vertex maps and weight tags.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "foundation/ge_memory.h"
#include "geometry/cpolygon.h"
#include "geometry/point_object.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/restriction_tag.h"
#include "scene/restriction_weights.h"
#include "scene/typed_container.h"
#include "scene/vertex_map_tag.h"
#include "scene/weight_tag.h"
#include "scene_test_support.h"

using namespace scene_test;

namespace {

using Weights = std::vector<Real>;

// Seven points; two quads, a triangle and a polygon whose corners lie partly outside the points.
//   0 - 1 - 2
//   |   |   | \       p0 (0, 1, 4, 3), p1 (1, 2, 5, 4), p2 (2, 6, 5, 5), p3 (6, 99, -5, 6)
//   3 - 4 - 5 - 6
constexpr int32 POINTS = 7;
// Polygon 2 has c equal to d and is the triangle; polygon 3 names the corners 99 and -5, which lie
// outside the seven points.
const CPolygon POLYGONS[] = {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 6, 5, 5}, {6, 99, -5, 6}};

// Every table row starts from a fresh polygon object and a null element in one document, because
// Fresh replaces both along with all their tags.
class WeightsTest : public ::testing::Test
{
public:
  void SetUp() override
  {
    RegisterSceneClasses();
    Fresh();
  }
  void TearDown() override { Drop(); }
  // Each object is removed from the document before it is deleted; nullptr is passed over, so Drop
  // can run before the first Fresh and again in TearDown.
  void Drop()
  {
    // The cast gives the initializer list a single element type, BaseObject*.
    for (BaseObject* o : {static_cast<BaseObject*>(object), element}) {
      if (o == nullptr) continue;
      o->Remove();
      delete o;
    }
    object = nullptr;
    element = nullptr;
  }
  // A new object and element in place of the old ones.
  void Fresh()
  {
    // The old objects and their tags go first, so no tag of an earlier row reaches the next one.
    Drop();
    object = static_cast<PolygonObject*>(PolygonObject::Alloc());
    ASSERT_NE(object, nullptr);
    // Only the point count matters to these tests; the coordinates are left as Resize leaves them.
    ASSERT_TRUE(static_cast<VariableTag*>(object->GetTag(NODE_TYPE_POINTTAG))->Resize(POINTS));
    auto* polygons = static_cast<VariableTag*>(object->GetTag(NODE_TYPE_POLYGONTAG));
    ASSERT_TRUE(polygons->SetElements(POLYGONS, 4));
    element = static_cast<BaseObject*>(NullObject::Alloc());
    // Both go into doc, which GetRestrictionWeights receives along with them.
    doc.InsertObjectLast(object);
    doc.InsertObjectLast(element);
  }

  // Entry n goes to slot RESTRICTIONTAG_NAME_01 + n and RESTRICTIONTAG_VAL_01 + n, so the entries
  // keep their order; the tag sits on the element, not on the object.
  RestrictionTag* Restrict(const std::vector<std::pair<const char*, Real>>& entries)
  {
    auto* tag = static_cast<RestrictionTag*>(element->MakeTag(NODE_TYPE_RESTRICTIONTAG));
    for (size_t n = 0; n < entries.size(); ++n) {
      tag->GetSettings().SetString(RESTRICTIONTAG_NAME_01 + int32(n), String(entries[n].first));
      tag->GetSettings().SetFloat(RESTRICTIONTAG_VAL_01 + int32(n), entries[n].second);
    }
    return tag;
  }
  // The type picks a point, polygon or edge selection; the indices are selected as given,
  // including ones past the object's points or polygons.
  void Selection(int32 type, const char* name, const std::vector<int32>& indices)
  {
    auto* tag = static_cast<SelectionTag*>(object->MakeTag(type));
    tag->SetName(String(name));
    for (int32 i : indices) ASSERT_TRUE(tag->GetSelection().Select(i));
  }
  // The values may be fewer than POINTS; the short-map case relies on that.
  void Map(const char* name, const Weights& values)
  {
    auto* tag = static_cast<VertexmapTag*>(object->MakeTag(NODE_TYPE_VERTEXMAPTAG));
    tag->SetName(String(name));
    ASSERT_TRUE(tag->SetElements(values.data(), int32(values.size())));
  }
  // The tag sits on the object and names its element through WEIGHTTAG_ELEMENT; owner may be
  // nullptr for a tag that is only shared. EXPECT is used because ASSERT cannot appear in a
  // function returning a value.
  WeightTag* Weight(BaseList2D* owner, const Weights& values)
  {
    auto* tag = static_cast<WeightTag*>(object->MakeTag(NODE_TYPE_WEIGHTTAG));
    EXPECT_TRUE(tag->SetElements(values.data(), int32(values.size())));
    EXPECT_TRUE(SetContainerLink(tag->GetSettings(), WEIGHTTAG_ELEMENT, owner));
    return tag;
  }

  BaseDocument doc;
  PolygonObject* object = nullptr;
  BaseObject* element = nullptr;
};

} // namespace

TEST_F(WeightsTest, RestrictionsSelectionsMapsAndWeightTagsCombine)
{
  const Weights zeros(POINTS, 0.0f);
  const struct Case
  {
    const char* what;
    std::function<void(WeightsTest*)> build;
    std::optional<Weights> expected; // none: no weights at all
  } cases[] = {
    {"nothing restricts the element", [](WeightsTest*) {}, std::nullopt},
    {"names that match nothing give zeros",
     [](WeightsTest* t) {
       t->Restrict({{"absent", 1.0f}});
     },
     zeros},
    {"overlapping point selections keep the larger strength",
     [](WeightsTest* t) {
       t->Selection(NODE_TYPE_POINTSELECTIONTAG, "low", {0, 1, 2});
       t->Selection(NODE_TYPE_POINTSELECTIONTAG, "high", {2, 3});
       // Point 2 is in both selections, and the larger strength 0.8 wins, not the sum and not the
       // later entry.
       t->Restrict({{"high", 0.8f}, {"low", 0.3f}});
     },
     Weights{0.3f, 0.3f, 0.8f, 0.8f, 0, 0, 0}},
    {"points beyond the object are not selected",
     [](WeightsTest* t) {
       // Indices 7 and 100 lie beyond the seven points and give no weight.
       t->Selection(NODE_TYPE_POINTSELECTIONTAG, "s", {5, 6, 7, 100});
       t->Restrict({{"s", 0.5f}});
     },
     Weights{0, 0, 0, 0, 0, 0.5f, 0.5f}},
    {"names compare without regard to case",
     [](WeightsTest* t) {
       t->Selection(NODE_TYPE_POINTSELECTIONTAG, "FRONT", {4});
       t->Restrict({{"front", 1.0f}});
     },
     Weights{0, 0, 0, 0, 1.0f, 0, 0}},
    {"a selected polygon gives its corners; corners outside the points are skipped",
     [](WeightsTest* t) {
       // Polygon 1 gives corners 1, 2, 5 and 4; polygon 3 gives only 6, since 99 and -5 are
       // skipped; polygon 9 does not exist.
       t->Selection(NODE_TYPE_POLYSELECTIONTAG, "p", {1, 3, 9});
       t->Restrict({{"p", 0.6f}});
     },
     Weights{0, 0.6f, 0.6f, 0, 0.6f, 0.6f, 0.6f}},
    {"a selected edge gives its two points; a triangle's edge 2 is none",
     [](WeightsTest* t) {
       // An edge index is 4 times the polygon plus the edge: edge 1 of p0 joins 1 and 4, edge 2 of
       // triangle p2 gives nothing, edge 0 of p3 joins 6 and 99 and so gives only 6, and polygon 9
       // does not exist.
       t->Selection(NODE_TYPE_EDGESELECTIONTAG, "e", {4 * 0 + 1, 4 * 2 + 2, 4 * 3 + 0, 4 * 9});
       t->Restrict({{"e", 1.0f}});
     },
     Weights{0, 1.0f, 0, 0, 1.0f, 0, 1.0f}},
    {"a triangle's edge 3 joins c and a",
     [](WeightsTest* t) {
       // For triangle p2 (2, 6, 5), edge 3 joins c = 5 and a = 2.
       t->Selection(NODE_TYPE_EDGESELECTIONTAG, "e", {4 * 2 + 3});
       t->Restrict({{"e", 1.0f}});
     },
     Weights{0, 0, 1.0f, 0, 0, 1.0f, 0}},
    {"a selection and a map give selected points the map's value and others 0",
     [](WeightsTest* t) {
       t->Selection(NODE_TYPE_POINTSELECTIONTAG, "s", {0, 1});
       t->Map("m", {0.5f, 0.2f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f});
       // The selection decides which points get weight and the map decides how much: points 0 and
       // 1 take 0.5 and 0.2, and the others take 0 despite the map's 0.9.
       t->Restrict({{"s", 1.0f}, {"m", 1.0f}});
     },
     Weights{0.5f, 0.2f, 0, 0, 0, 0, 0}},
    {"a second map raises a selected point only where it is larger",
     [](WeightsTest* t) {
       t->Selection(NODE_TYPE_POINTSELECTIONTAG, "s", {0, 1});
       t->Map("m", {0.5f, 0.2f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f});
       t->Map("n", {0.7f, 0.1f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
       // Point 0 rises from 0.5 to 0.7; point 1 keeps 0.2 because n's 0.1 is smaller.
       t->Restrict({{"s", 1.0f}, {"m", 1.0f}, {"n", 1.0f}});
     },
     Weights{0.7f, 0.2f, 0, 0, 0, 0, 0}},
    {"the first map scales the selection's strength",
     [](WeightsTest* t) {
       t->Selection(NODE_TYPE_POINTSELECTIONTAG, "s", {0});
       t->Map("m", {0.5f, 1, 1, 1, 1, 1, 1});
       // 0.125 = 0.5 (map value) × 0.5 (map strength) × 0.5 (selection strength).
       t->Restrict({{"s", 0.5f}, {"m", 0.5f}});
     },
     Weights{0.125f, 0, 0, 0, 0, 0, 0}},
    {"maps alone raise by value times strength, never lower",
     [](WeightsTest* t) {
       t->Map("m", {0.5f, 0.5f, 0, 0, 0, 0, 0});
       t->Map("n", {0.6f, 1.0f, 0, 0, 0, 0, 0});
       // At point 0, m gives 0.5 × 1 = 0.5 and n gives 0.6 × 0.5 = 0.3, which is lower, so 0.5
       // stays; at point 1, n's 1.0 × 0.5 = 0.5 only equals m's 0.5.
       t->Restrict({{"m", 1.0f}, {"n", 0.5f}});
     },
     Weights{0.5f, 0.5f, 0, 0, 0, 0, 0}},
    {"a short map is read below its count only",
     [](WeightsTest* t) {
       t->Map("m", {0.25f, 0.75f});
       // Points 2 to 6 lie past the map's two values and stay 0.
       t->Restrict({{"m", 1.0f}});
     },
     Weights{0.25f, 0.75f, 0, 0, 0, 0, 0}},
    {"a weight tag for the element gives its values",
     [](WeightsTest* t) {
       t->Weight(t->element, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f});
     },
     Weights{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}},
    {"a weight tag of another count is passed over",
     [](WeightsTest* t) {
       // The first tag's two values do not match the object's seven points, so the second tag
       // gives the weights.
       t->Weight(t->element, {0.1f, 0.2f});
       t->Weight(t->element, {1, 1, 1, 1, 1, 1, 0.5f});
     },
     Weights{1, 1, 1, 1, 1, 1, 0.5f}},
    {"a weight tag for another element is not read",
     [](WeightsTest* t) { t->Weight(t->object, Weights(7, 1)); }, std::nullopt},
    {"a shared weight tag gives its values instead",
     [](WeightsTest* t) {
       // The shared tag has no element of its own; the element's tag links to it, and its 0.25
       // replaces the element tag's own 1.0.
       WeightTag* shared = t->Weight(nullptr, Weights(7, 0.25f));
       WeightTag* own = t->Weight(t->element, Weights(7, 1.0f));
       SetContainerLink(own->GetSettings(), WEIGHTTAG_SHARED, shared);
     },
     Weights(7, 0.25f)},
    {"a shared tag that shares again is skipped",
     [](WeightsTest* t) {
       // A chain of two shares is not followed: the result is no weights at all, not the own tag's
       // 1.0 and not either shared value.
       WeightTag* further = t->Weight(nullptr, Weights(7, 0.5f));
       WeightTag* shared = t->Weight(nullptr, Weights(7, 0.25f));
       SetContainerLink(shared->GetSettings(), WEIGHTTAG_SHARED, further);
       WeightTag* own = t->Weight(t->element, Weights(7, 1.0f));
       SetContainerLink(own->GetSettings(), WEIGHTTAG_SHARED, shared);
     },
     std::nullopt},
    {"a selection and the weight tag",
     [](WeightsTest* t) {
       // The weight tag's values apply inside the selection only: 0.5 and 0.25 at points 2 and 3,
       // zeros elsewhere.
       t->Selection(NODE_TYPE_POINTSELECTIONTAG, "s", {2, 3});
       t->Restrict({{"s", 1.0f}});
       t->Weight(t->element, {1, 1, 0.5f, 0.25f, 1, 1, 1});
     },
     Weights{0, 0, 0.5f, 0.25f, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    c.build(this);
    // The returned array holds POINTS values, and the caller releases it with GeFree.
    Real* weights = GetRestrictionWeights(&doc, object, element);
    if (!c.expected) {
      EXPECT_EQ(weights, nullptr);
      continue;
    }
    ASSERT_NE(weights, nullptr);
    for (int32 j = 0; j < POINTS; ++j) EXPECT_FLOAT_EQ(weights[j], (*c.expected)[size_t(j)]) << j;
    GeFree(weights);
  }
}

TEST_F(WeightsTest, MissingObjectOrElementGiveNothing)
{
  // The element has a restriction tag, so only the missing argument can account for the nullptr
  // result.
  Restrict({});
  EXPECT_EQ(GetRestrictionWeights(&doc, nullptr, element), nullptr);
  EXPECT_EQ(GetRestrictionWeights(&doc, object, nullptr), nullptr);
}
