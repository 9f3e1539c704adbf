// The shape blends against closed forms written here, on point sets of a few points, and the timeline
// curves of their sequences through a recording drawer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/curve_evaluation.h"
#include "animation/key_data.h"
#include "animation/morph_animation.h"
#include "animation_test_support.h"
#include "foundation/ge_string.h"
#include "geometry/point_object.h"
#include "scene/base_document.h"
#include "scene/typed_container.h"
#include "timeline/timeline_draw_record.h"

using namespace animation_test;

namespace {

class MorphAnimationTest : public testing::Test
{
protected:
  // Each test gets its own BaseDocument, and SetUp calls RegisterAnimationClasses before every
  // test body, ahead of any NewObjectById, NewTrack or NewSequence call.
  void SetUp() override { RegisterAnimationClasses(); }
  BaseDocument doc;
};

using Points = std::vector<Vector>;

BaseObject* NewShape(const Points& points, int32 type = NODE_TYPE_POLYGONOBJECT)
{
  // The object's point tag is used without a null check, so the type must give an object that
  // carries a point tag. A failed SetElements is reported, but the object is still returned.
  auto* object = static_cast<BaseObject*>(NewObjectById(type));
  auto* tag = static_cast<VariableTag*>(object->GetTag(NODE_TYPE_POINTTAG));
  EXPECT_TRUE(tag->SetElements(points.data(), int32(points.size())));
  return object;
}

Points PointsOf(const BaseObject* object)
{
  // Copies the current points into a vector, so the snapshot keeps its values after later Animate
  // calls change the object. The tests rely on this for second and result.
  const Vector* p = GetPoints(object);
  return Points(p, p + GetPointCount(object));
}

// The cubic through P1 and P2 with the full differences as tangents.
Vector FourPoint(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, Real u)
{
  // Hermite basis with the tangents p2 - p0 and p3 - p1 used at full length. At u = 0 only the
  // first weight is nonzero, which gives p1. At u = 1 the weights are 0, 1, 0, 0, which gives p2.
  const Real u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * p1 + (-2 * u3 + 3 * u2) * p2 + (u3 - 2 * u2 + u) * (p2 - p0) +
         (u3 - u2) * (p3 - p1);
}

void ExpectNear(const Vector& a, const Vector& b)
{
  // A tolerance of 1e-4 per component is used for results that go through curve arithmetic. Exact
  // == is used where the test expects a bit-exact blend.
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A track of the kind on the element with one sequence [0, 10] and keys at the times.
BaseSequence* AddTrack(BaseList2D* element, int32 kind, std::initializer_list<Real> keys, Real loop = 0.0f)
{
  BaseTrack* track = NewTrack(kind);
  // Every sequence spans times 0 to 10. The loop argument is passed straight through, and 0 means
  // no loop.
  BaseSequence* sequence = NewSequence(kind, 0, 10, loop, keys);
  EXPECT_TRUE(track->InsertSequence(sequence, false, false));
  element->InsertTrackLast(track);
  return sequence;
}

BaseKey* KeyAt(BaseSequence* sequence, int32 n)
{
  // Steps n times along GetNext from the first key with no bounds check, so n must be below the
  // sequence's key count.
  BaseKey* key = sequence->GetFirstKey();
  while (n-- > 0) key = static_cast<BaseKey*>(key->GetNext());
  return key;
}

AnimationInfo InfoFor(BaseDocument* doc, BaseList2D* element, BaseSequence* sequence, BaseKey* key, Real mix)
{
  AnimationInfo info;
  info.document = doc;
  info.element = element;
  info.track = sequence->GetTrack();
  info.sequence = sequence;
  info.key = key;
  // nextKey is always the chosen key's successor, so choosing key also fixes the other end of the
  // blend, and mix is the position between them.
  info.nextKey = static_cast<BaseKey*>(key->GetNext());
  info.mix = mix;
  return info;
}

void SetKeyPoints(BaseKey* key, const Points& points)
{
  // Writes into the key's own point tag; unlike NewShape, the result of SetElements is not
  // checked.
  static_cast<PLAKeyData*>(key)->GetPointTag().SetElements(points.data(), int32(points.size()));
}

// Records what a sequence draws.
class RecordingDrawer : public TimelineDrawer
{
public:
  void SetDrawSetting(int32) override {}
  void SetTextColor(int32) override {}
  // The pen is remembered so that each recorded line carries the colour that was current when it
  // was drawn.
  void SetPenColor(int32 colorId) override { pen = colorId; }
  void DrawText(const String& text, int32 x0, int32, int32, int32) override
  {
    // Each text is stored as "text@x0", so one string comparison checks both the label and its
    // start x, for example "A@0".
    texts.push_back(std::string(text.GetCStringCopy()) + "@" + std::to_string(x0));
  }
  void DrawLine(int32 x0, int32 y0, int32 x1, int32 y1) override { lines.push_back({x0, y0, x1, y1, pen}); }
  void DrawBitmap(BaseBitmap*, int32, int32) override {}

  struct Line
  {
    int32 x0, y0, x1, y1, pen;
  };
  int32 pen = 0;
  std::vector<std::string> texts;
  std::vector<Line> lines;
};

} // namespace

TEST_F(MorphAnimationTest, PointLevelKeysBlendTheirPointSets)
{
  // Both points start at the origin, so any point a key writes shows up in PointsOf.
  BaseObject* shape = NewShape({{0, 0, 0}, {0, 0, 0}});
  doc.InsertObjectLast(shape);

  // One key without loop: its own points at every t.
  BaseSequence* single = AddTrack(shape, ANIM_PLA, {0});
  SetKeyPoints(KeyAt(single, 0), {{1, 2, 3}, {4, 5, 6}});
  // With one key and no loop there is no neighbour to blend toward, so t from 0 to 1 must all give
  // the key's own points.
  for (Real t : {0.0f, 0.5f, 1.0f}) {
    // Animate returns 1 when the element has points to write.
    EXPECT_EQ(single->GetTrack()->Animate(InfoFor(&doc, shape, single, KeyAt(single, 0), t), 0, nullptr), 1);
    EXPECT_TRUE(PointsOf(shape) == Points({{1, 2, 3}, {4, 5, 6}}));
  }

  // Four keys with mode 1: the four-point curve between the second and the third.
  BaseSequence* four = AddTrack(shape, ANIM_PLA, {0, 1, 2, 3});
  const Points p[4] = {
    {{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}, {2, 0, 0}}, {{3, 0, 1}, {2, 2, 0}}, {{2, 5, 2}, {0, 0, 0}}};
  for (int32 i = 0; i < 4; ++i) {
    SetKeyPoints(KeyAt(four, i), p[i]);
    // Every key gets mode 1, which the check below expects to select the four-point curve.
    KeyAt(four, i)->GetSettings().SetInt(PLAKEY_MODE, 1);
  }
  // With key 1 as the current key, the curve runs from key 1 to key 2, and key 0 and key 3 are the
  // outer points.
  four->GetTrack()->Animate(InfoFor(&doc, shape, four, KeyAt(four, 1), 0.3f), 0, nullptr);
  for (int32 i = 0; i < 2; ++i)
    ExpectNear(PointsOf(shape)[i], FourPoint(p[0][i], p[1][i], p[2][i], p[3][i], 0.3f));

  // A key with fewer points blends only the first ones.
  SetKeyPoints(KeyAt(four, 2), {{9, 9, 9}});
  // Snapshot of the second point from the u = 0.3 result. Key 2 now holds a single point, so the u
  // = 0.6 blend may touch only point 0, and point 1 must keep this value.
  const Vector second = PointsOf(shape)[1];
  four->GetTrack()->Animate(InfoFor(&doc, shape, four, KeyAt(four, 1), 0.6f), 0, nullptr);
  EXPECT_TRUE(PointsOf(shape)[1] == second);

  // No point object: 0.
  BaseList2D* null = NewObjectById(5140);
  doc.InsertObjectLast(static_cast<BaseObject*>(null));
  // The same track run on the object built from id 5140 is expected to return 0 and write nothing.
  EXPECT_EQ(four->GetTrack()->Animate(InfoFor(&doc, null, four, KeyAt(four, 1), 0.5f), 0, nullptr), 0);
}

TEST_F(MorphAnimationTest, PointLevelTangentsStayInsideTheSplinesTangentTag)
{
  BaseObject* spline = NewShape({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, NODE_TYPE_SPLINEOBJECT);
  doc.InsertObjectLast(spline);
  auto* tangents = static_cast<VariableTag*>(spline->MakeTag(NODE_TYPE_HERMITETAG));
  // The spline's tangent tag gets a single data element, while each key supplies three tangent
  // entries.
  ASSERT_TRUE(tangents->Resize(1));
  BaseSequence* sequence = AddTrack(spline, ANIM_PLA, {0, 1});
  const Points keyTangents = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
  for (int32 i = 0; i < 2; ++i) {
    SetKeyPoints(KeyAt(sequence, i), {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    static_cast<PLAKeyData*>(KeyAt(sequence, i))->GetTangentTag().SetElements(keyTangents.data(), 3);
  }
  // Both keys carry identical points and tangents, so the blend at 0.5 reproduces them whatever
  // the weights.
  sequence->GetTrack()->Animate(InfoFor(&doc, spline, sequence, KeyAt(sequence, 0), 0.5f), 0, nullptr);
  // The blend must not grow the spline's tangent tag to the keys' size. t[0] and t[1] are read
  // from that one element and match the first two shared key tangents.
  EXPECT_EQ(tangents->GetDataCount(), 1);
  const auto* t = static_cast<const Vector*>(tangents->GetDataAddress());
  ExpectNear(t[0], Vector(1, 0, 0));
  ExpectNear(t[1], Vector(2, 0, 0));
}

TEST_F(MorphAnimationTest, MorphKeysBlendTheirLinkedObjects)
{
  BaseObject* target = NewShape({{0, 0, 0}, {0, 0, 0}, {7, 7, 7}});
  BaseObject* a = NewShape({{1, 2, 3}, {0.1f, 0.2f, 0.3f}, {1, 1, 1}});
  // Point counts are 3, 3 and 2, so only the first two points can blend. The target's third point,
  // (7, 7, 7), must survive.
  BaseObject* b = NewShape({{-4, 5, 0.5f}, {3, 3, 3}});
  for (BaseObject* o : {target, a, b}) doc.InsertObjectLast(o);
  BaseSequence* sequence = AddTrack(target, ANIM_MORPH, {0, 1});
  SetContainerLink(KeyAt(sequence, 0)->GetSettings(), MORPHKEY_LINK, a);
  SetContainerLink(KeyAt(sequence, 1)->GetSettings(), MORPHKEY_LINK, b);

  // Mode 0 and strength 0: exactly the straight blend, over the smallest point count only.
  const Real t = 0.37f;
  sequence->GetTrack()->Animate(InfoFor(&doc, target, sequence, KeyAt(sequence, 0), t), 0, nullptr);
  const Points pa = PointsOf(a), pb = PointsOf(b), result = PointsOf(target);
  // Worked value: point 0 x is 1 + (-4 - 1) * 0.37 = -0.85, and the check requires exact float
  // equality.
  for (int32 i = 0; i < 2; ++i) EXPECT_TRUE(result[i] == pa[i] + (pb[i] - pa[i]) * t) << i;
  EXPECT_TRUE(result[2] == Vector(7, 7, 7));

  // A key linking the animated object itself changes nothing.
  SetContainerLink(KeyAt(sequence, 1)->GetSettings(), MORPHKEY_LINK, target);
  sequence->GetTrack()->Animate(InfoFor(&doc, target, sequence, KeyAt(sequence, 0), 0.9f), 0, nullptr);
  EXPECT_TRUE(PointsOf(target) == result);

  // A link that resolves to nothing, or to an object without points, changes nothing either.
  BaseList2D* null = NewObjectById(5140);
  doc.InsertObjectLast(static_cast<BaseObject*>(null));
  SetContainerLink(KeyAt(sequence, 1)->GetSettings(), MORPHKEY_LINK, null);
  sequence->GetTrack()->Animate(InfoFor(&doc, target, sequence, KeyAt(sequence, 0), 0.9f), 0, nullptr);
  // There is only one check after both the point-less link and the removed link, so this asserts
  // that the two calls together left the points unchanged.
  KeyAt(sequence, 1)->GetSettings().RemoveData(MORPHKEY_LINK);
  sequence->GetTrack()->Animate(InfoFor(&doc, target, sequence, KeyAt(sequence, 0), 0.9f), 0, nullptr);
  EXPECT_TRUE(PointsOf(target) == result);
}

TEST_F(MorphAnimationTest, MorphChildrenBlendInTheirRootsCoordinates)
{
  BaseObject* target = NewShape({{0, 0, 0}});
  BaseObject* targetChild = NewShape({{0, 0, 0}});
  BaseObject* a = NewShape({{0, 0, 0}});
  BaseObject* aChild = NewShape({{1, 0, 0}});
  BaseObject* b = NewShape({{0, 0, 0}});
  BaseObject* bChild = NewShape({{1, 0, 0}});
  for (BaseObject* o : {target, a, b}) doc.InsertObjectLast(o);
  targetChild->InsertUnder(target);
  aChild->InsertUnder(a);
  bChild->InsertUnder(b);
  aChild->SetPosition(Vector(10, 0, 0));
  bChild->SetPosition(Vector(20, 0, 0));
  targetChild->SetPosition(Vector(5, 0, 0));
  // Slots follow the k[0..3] layout of BlendKeys. Only the inner two are filled, and the outer
  // ones stay null with mode 0.
  BaseObject* sources[4] = {nullptr, a, b, nullptr};
  MorphBlend(target, sources, 0.5f, 0);
  // The sources' child points at 11 and 21 in root coordinates blend to 16, which is 11 in the target
  // child's own coordinates.
  ExpectNear(PointsOf(targetChild)[0], Vector(11, 0, 0));
}

TEST_F(MorphAnimationTest, TheEaseFollowsTheStrength)
{
  BaseObject* shape = NewShape({{0, 0, 0}});
  doc.InsertObjectLast(shape);
  BaseSequence* sequence = AddTrack(shape, ANIM_MORPH, {0, 1});
  BlendKeys keys;
  // At strength 0, u passes through unchanged. With two keys and no loop, each outer slot repeats
  // its neighbouring inner key.
  ASSERT_TRUE(ChooseBlendKeys(InfoFor(&doc, shape, sequence, KeyAt(sequence, 0), 0.3f), MORPHKEY_STRENGTH,
                              MORPHKEY_MODE, &keys));
  EXPECT_EQ(keys.u, 0.3f);
  EXPECT_EQ(keys.k[0], keys.k[1]);
  EXPECT_EQ(keys.k[3], keys.k[2]);
  KeyAt(sequence, 0)->GetSettings().SetFloat(MORPHKEY_STRENGTH, 0.5f);
  ChooseBlendKeys(InfoFor(&doc, shape, sequence, KeyAt(sequence, 0), 0.3f), MORPHKEY_STRENGTH, MORPHKEY_MODE,
                  &keys);
  // A positive strength eases in by that amount.
  EXPECT_EQ(keys.u, EaseIn(0.3f, 0.5f));
  KeyAt(sequence, 0)->GetSettings().SetFloat(MORPHKEY_STRENGTH, -0.5f);
  ChooseBlendKeys(InfoFor(&doc, shape, sequence, KeyAt(sequence, 0), 0.3f), MORPHKEY_STRENGTH, MORPHKEY_MODE,
                  &keys);
  // A negative strength eases out by its magnitude, 0.5 here.
  EXPECT_EQ(keys.u, EaseOut(0.3f, 0.5f));

  // A looping sequence wraps the outer keys round; mode 1 keeps them.
  BaseSequence* loop = AddTrack(shape, ANIM_MORPH, {0, 1, 2}, 5.0f);
  KeyAt(loop, 2)->GetSettings().SetInt(MORPHKEY_MODE, 1);
  ChooseBlendKeys(InfoFor(&doc, shape, loop, KeyAt(loop, 2), 0.5f), MORPHKEY_STRENGTH, MORPHKEY_MODE, &keys);
  EXPECT_EQ(keys.k[0], KeyAt(loop, 1));
  EXPECT_EQ(keys.k[2], KeyAt(loop, 0));
  EXPECT_EQ(keys.k[3], KeyAt(loop, 1));
}

TEST_F(MorphAnimationTest, HierarchyMorphBlendsTheParentsHierarchy)
{
  BaseObject* top = static_cast<BaseObject*>(NewObjectById(5140));
  BaseObject* child = NewShape({{0, 0, 0}});
  doc.InsertObjectLast(top);
  child->InsertUnder(top);
  // Each source is a 5140-built root with one positioned one-point shape under it. Both roots stay
  // at the origin, and only the child positions differ.
  auto makeSource = [&](const Vector& position, const Vector& point) {
    BaseObject* root = static_cast<BaseObject*>(NewObjectById(5140));
    BaseObject* shape = NewShape({point});
    doc.InsertObjectLast(root);
    shape->InsertUnder(root);
    shape->SetPosition(position);
    return root;
  };
  BaseObject* a = makeSource(Vector(0, 0, 0), Vector(0, 0, 0));
  BaseObject* b = makeSource(Vector(10, 0, 0), Vector(0, 4, 0));
  BaseSequence* sequence = AddTrack(child, ANIM_HIERARCHYMORPH, {0, 1});
  SetContainerLink(KeyAt(sequence, 0)->GetSettings(), HIERARCHYMORPHKEY_LINK, a);
  SetContainerLink(KeyAt(sequence, 1)->GetSettings(), HIERARCHYMORPHKEY_LINK, b);
  sequence->GetTrack()->Animate(InfoFor(&doc, child, sequence, KeyAt(sequence, 0), 0.5f), 0, nullptr);
  // The blend starts at the track object's parent, top, and pairs it with each source's first
  // child. Their positions, 0 and 10, give 5 at mix 0.5.
  ExpectNear(top->GetPos(), Vector(5, 0, 0));
  // The track's own object has no counterpart below the sources' children: its points stay.
  EXPECT_TRUE(PointsOf(child)[0] == Vector(0, 0, 0));

  // On a top-level object there is no target: nothing changes.
  BaseSequence* onTop = AddTrack(top, ANIM_HIERARCHYMORPH, {0, 1});
  SetContainerLink(KeyAt(onTop, 0)->GetSettings(), HIERARCHYMORPHKEY_LINK, a);
  SetContainerLink(KeyAt(onTop, 1)->GetSettings(), HIERARCHYMORPHKEY_LINK, b);
  const Vector before = top->GetPos();
  // Animate still reports 1 when the object has no parent to blend, but top's position is left
  // unchanged.
  EXPECT_EQ(onTop->GetTrack()->Animate(InfoFor(&doc, top, onTop, KeyAt(onTop, 0), 0.9f), 0, nullptr), 1);
  EXPECT_TRUE(top->GetPos() == before);
}

TEST_F(MorphAnimationTest, HierarchyBlendSetsPlacementsAndPoints)
{
  BaseObject* target = NewShape({{0, 0, 0}, {0, 0, 0}});
  BaseObject* s1 = NewShape({{1, 0, 0}, {0, 2, 0}});
  BaseObject* s2 = NewShape({{3, 0, 0}});
  for (BaseObject* o : {target, s1, s2}) doc.InsertObjectLast(o);
  s1->SetRotation(Vector(0.2f, 0, 0));
  s2->SetRotation(Vector(0.6f, 0, 0));
  // s1 fills both the previous and current slots and s2 fills both following slots.
  BaseObject* sources[4] = {s1, s1, s2, s2};
  // Only the target's first sibling run: the walk stops at the sources' ends.
  HierarchyBlend(target, sources, 0.5f);
  // The rotations 0.2 and 0.6 average to 0.4 at mix 0.5.
  EXPECT_NEAR(target->GetRot().x, 0.4f, 1e-5f);
  ExpectNear(PointsOf(target)[0], Vector(2, 0, 0));
  // Point 0 blends 1 and 3 to 2. s2 has only one point, so point 1 stays at the origin.
  EXPECT_TRUE(PointsOf(target)[1] == Vector(0, 0, 0));
}

TEST_F(MorphAnimationTest, SequencesDrawTheirKeysCurves)
{
  BaseObject* shape = NewShape({{0, 0, 0}});
  BaseObject* a = NewShape({{0, 0, 0}});
  a->SetName(String("A"));
  for (BaseObject* o : {shape, a}) doc.InsertObjectLast(o);
  // Keys at times 0, 5 and 5 over the 0 to 10 span map to x 0, 50 and 50 across the 100-wide
  // record. The two keys at x 50 leave no gap to draw between them.
  BaseSequence* sequence = AddTrack(shape, ANIM_MORPH, {0, 5, 5});
  SetContainerLink(KeyAt(sequence, 0)->GetSettings(), MORPHKEY_LINK, a);
  RecordingDrawer drawer;
  TimelineDrawRecord record;
  record.drawer = &drawer;
  record.x0 = 0;
  record.x1 = 100;
  record.y0 = 0;
  record.y1 = 20;
  sequence->DrawInTimeline(&record);
  // Only key 0 links an object, so the name of a, "A", is the single text, drawn at key 0's x.
  ASSERT_EQ(drawer.texts.size(), 1u);
  EXPECT_EQ(drawer.texts[0], "A@0");
  // From x 0 to 50 in steps of 2: 25 lines, none between the two keys at x 50; linear from y 20 to 0.
  ASSERT_EQ(drawer.lines.size(), 25u);
  EXPECT_EQ(drawer.lines.front().x0, 0);
  EXPECT_EQ(drawer.lines.front().y0, 20);
  EXPECT_EQ(drawer.lines.back().x1, 50);
  EXPECT_EQ(drawer.lines.back().y1, 0);
  EXPECT_EQ(drawer.lines.back().pen, TIMELINE_COLOR_CURVE);

  // A blend sequence draws its envelope: fade-in, flat part, fade-out.
  BaseTrack* blendTrack = NewTrack(ANIM_BLEND);
  // The blend sequence spans times 0 to 2, yet its envelope is expected to run across the whole
  // record from x 0 to 100, starting and ending at y 20.
  BaseSequence* blend = NewSequence(ANIM_BLEND, 0, 2);
  blendTrack->InsertSequence(blend, false, false);
  shape->InsertTrackLast(blendTrack);
  RecordingDrawer envelope;
  record.drawer = &envelope;
  blend->DrawInTimeline(&record);
  ASSERT_FALSE(envelope.lines.empty());
  EXPECT_EQ(envelope.lines.front().y0, 20);
  EXPECT_EQ(envelope.lines.front().x0, 0);
  EXPECT_EQ(envelope.lines.back().x1, 100);
  EXPECT_EQ(envelope.lines.back().y1, 20);
  bool flat = false;
  for (const RecordingDrawer::Line& line : envelope.lines)
    flat = flat || (line.y0 == 0 && line.y1 == 0 && line.x0 == 10 && line.x1 >= 89);
  EXPECT_TRUE(flat);
}
