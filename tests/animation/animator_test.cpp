// The animator's order and rules, through tracks that log their evaluations: last track first, time
// tracks and the restricted pass, vector trios at constant speed, message 20, the document's lists,
// tags and children, the particle pass and the stage camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/animator.h"
#include "description/Obase.h"
#include "material/base_material.h"
#include "objects/null_object.h"
#include "objects/particle_object.h"
#include "parameter_track_support.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/builtin_tags.h"
#include "scene/render_data.h"
#include "scene/scene_test_support.h"
#include "scene/typed_container.h"
#include "view/base_draw.h"

namespace {

using parameter_track_test::AddSequence;
using parameter_track_test::CallLog;
using parameter_track_test::RecordingTrack;

// An object of any type that counts the messages 20 it receives.
class TestObject : public NullObject
{
public:
  explicit TestObject(int32 type = NODE_TYPE_NULLOBJECT) : type_(type) {}
  int32 GetType() const override { return type_; }
  bool Message(int32 id, void* data) override
  {
    if (id == MSG_DESCRIPTION_VALIDATE) ++validations;
    return NullObject::Message(id, data);
  }
  int32 validations = 0;

private:
  int32 type_;
};

// An emitter that logs its particle step with the number of modifiers it was handed.
class TestEmitter : public ParticleObject
{
public:
  void ParticleStep(const BaseTime& time, const PoolList* modifiers) override
  {
    CallLog().push_back("emit " + GetOwnName().GetUtf8() + " " + std::to_string(modifiers->GetCount()));
    ParticleObject::ParticleStep(time, modifiers);
  }
};

// A modifier of particles: the info bit of objects that act on particles.
class TestModifier : public NullObject
{
public:
  int32 GetInfo() const override { return OBJECT_INFO_HIERARCHY; }
};

class Animator : public testing::Test
{
protected:
  void SetUp() override
  {
    scene_test::RegisterSceneClasses();
    CallLog().clear();
    document.SetFps(25);
  }

  // A logging track named name on the element with one sequence over [0, 4 s].
  RecordingTrack* AddTrack(BaseList2D* element, const char* name, const ParameterId* id = nullptr)
  {
    auto* track = new RecordingTrack;
    track->SetName(String(name));
    element->InsertTrackLast(track);
    if (id != nullptr) track->SetParameterId(element, *id);
    AddSequence(track, 0, 4, 0, {{0, 0.0f}, {4, 4.0f}});
    return track;
  }

  BaseDocument document{false};
};

TEST_F(Animator, TracksLastToFirstAndMessage20OnlyWhenAnimated)
{
  auto* object = new TestObject;
  document.InsertObjectLast(object);
  AddTrack(object, "A");
  AddTrack(object, "B");
  RecordingTrack* c = AddTrack(object, "C");
  EXPECT_TRUE(AnimateObject(&document, object, BaseTime(1, 1), ANIMATE_NOT_KEYFRAME));
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(c->lastFlags, ANIMATE_NOT_KEYFRAME);
  EXPECT_EQ(object->validations, 1);
  for (ListNode* t = object->GetFirstTrack(); t != nullptr; t = t->GetNext())
    EXPECT_FALSE(static_cast<BaseTrack*>(t)->GetBit(BIT_ANIMATED));

  // The restricted pass evaluates only tracks with the quick flag; without any, no message 20.
  CallLog().clear();
  for (ListNode* t = object->GetFirstTrack(); t != nullptr; t = t->GetNext())
    static_cast<RecordingTrack*>(t)->trackFlags = TRACKFLAG_PARAMETER_ID;
  c->trackFlags = TRACKFLAG_QUICK | TRACKFLAG_PARAMETER_ID;
  EXPECT_TRUE(AnimateObject(&document, object, BaseTime(1, 1), ANIMATE_QUICK));
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"C"}));
  EXPECT_EQ(object->validations, 2);
  c->trackFlags = TRACKFLAG_PARAMETER_ID;
  CallLog().clear();
  EXPECT_TRUE(AnimateObject(&document, object, BaseTime(1, 1), ANIMATE_QUICK));
  EXPECT_TRUE(CallLog().empty());
  EXPECT_EQ(object->validations, 2);
}

TEST_F(Animator, TimeTracksAndBusyTracksAreNotEvaluated)
{
  auto* object = new TestObject;
  document.InsertObjectLast(object);
  const ParameterId timeId{ParameterIdLevel(TIMETRACK_ID)};
  AddTrack(object, "time", &timeId);
  RecordingTrack* busy = AddTrack(object, "busy");
  busy->SetBit(BIT_ANIMATED);
  EXPECT_TRUE(AnimateObject(&document, object, BaseTime(1, 1), 0));
  EXPECT_TRUE(CallLog().empty());
  // A busy track counts as animated and its bit is cleared afterwards.
  EXPECT_EQ(object->validations, 1);
  EXPECT_FALSE(busy->GetBit(BIT_ANIMATED));
}

TEST_F(Animator, DocumentOrderTagsChildrenAndNoChilds)
{
  AddTrack(&document, "document");
  auto* material = static_cast<BaseMaterial*>(Material::Alloc());
  document.InsertMaterialLast(material);
  AddTrack(material, "material");
  auto* parent = new TestObject;
  document.InsertObjectLast(parent);
  AddTrack(parent, "parent");
  auto* tag = static_cast<BaseTag*>(PhongTag::Alloc());
  parent->InsertTag(tag, nullptr);
  AddTrack(tag, "tag");
  auto* child = new TestObject;
  child->InsertUnder(parent);
  AddTrack(child, "child");
  auto* second = new TestObject;
  document.InsertObjectLast(second);
  AddTrack(second, "second");
  auto* renderData = static_cast<RenderData*>(RenderData::Alloc());
  document.InsertRenderData(renderData);
  AddTrack(renderData, "render");

  document.SetTime(BaseTime(1, 1));
  EXPECT_TRUE(AnimateDocument(&document, 0));
  EXPECT_EQ(CallLog(),
            (std::vector<std::string>{"document", "material", "parent", "tag", "child", "second", "render"}));

  CallLog().clear();
  EXPECT_TRUE(AnimateObject(&document, parent, BaseTime(1, 1), ANIMATE_NO_CHILDS));
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"parent"}));
}

TEST_F(Animator, EmittersRunAfterTheWalkAndTheFirstStageSetsTheCamera)
{
  auto* emitter = new TestEmitter;
  emitter->SetName(String("e"));
  document.InsertObjectLast(emitter);
  auto* modifier = new TestModifier;
  document.InsertObjectLast(modifier);
  AddTrack(modifier, "modifier");
  auto* camera = new TestObject;
  auto* other = new TestObject;
  document.InsertObjectLast(camera);
  document.InsertObjectLast(other);
  // Two stage objects, the first below an object: depth first, so it is met first.
  auto* holder = new TestObject;
  document.InsertObjectLast(holder);
  auto* first = new TestObject(NODE_TYPE_STAGE);
  first->InsertUnder(holder);
  auto* later = new TestObject(NODE_TYPE_STAGE);
  document.InsertObjectLast(later);
  SetContainerLink(first->GetSettings(), STAGE_CAMERA_LINK, camera);
  SetContainerLink(later->GetSettings(), STAGE_CAMERA_LINK, other);

  document.SetTime(BaseTime(3, 2));
  EXPECT_TRUE(AnimateDocument(&document, 0));
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"modifier", "emit e 1"}));
  EXPECT_TRUE(BaseTime::IsEQ(emitter->GetStepTime(), BaseTime(3, 2)));
  EXPECT_EQ(document.GetRenderBaseDraw()->GetSceneCamera(&document), camera);

  CallLog().clear();
  EXPECT_TRUE(AnimateDocument(&document, ANIMATE_NO_PARTICLES));
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"modifier"}));
  // A single element's pass runs no emitters.
  CallLog().clear();
  EXPECT_TRUE(AnimateObject(&document, emitter, BaseTime(1, 1), 0));
  EXPECT_TRUE(CallLog().empty());
}

// The vector trio needs the object description, which completes the component tracks' ids.
class DescribedAnimator : public parameter_track_test::DescribedTest
{
protected:
  void SetUp() override
  {
    parameter_track_test::DescribedTest::SetUp();
    CallLog().clear();
    document = std::make_unique<BaseDocument>(false);
    document->SetFps(25);
  }
  void TearDown() override
  {
    document.reset();
    parameter_track_test::DescribedTest::TearDown();
  }
  RecordingTrack* AddTrack(BaseList2D* element, const char* name, const ParameterId& id)
  {
    auto* track = new RecordingTrack;
    track->SetName(String(name));
    element->InsertTrackLast(track);
    track->SetParameterId(element, id);
    AddSequence(track, 0, 4, 0, {{0, 0.0f}, {4, 4.0f}});
    return track;
  }
  static ParameterId Component(int32 vector, int32 component)
  {
    ParameterId id(ParameterIdLevel(vector, DA_VECTOR));
    id.PushLevel(ParameterIdLevel(component, DA_REAL));
    return id;
  }
  std::unique_ptr<BaseDocument> document;
};

TEST_F(DescribedAnimator, VectorTrioAtConstantSpeed)
{
  auto* object = new TestObject;
  document->InsertObjectLast(object);
  const ParameterId x = Component(OBASE_POSITION, 1000), y = Component(OBASE_POSITION, 1001),
                    z = Component(OBASE_POSITION, 1002);
  // X lingers near 0 for a second before it catches up with Y and Z, which move evenly: constant
  // speed along the path is not constant speed in time.
  RecordingTrack* tracks[3] = {AddTrack(object, "x", x), AddTrack(object, "y", y), AddTrack(object, "z", z)};
  for (RecordingTrack* track : tracks) ASSERT_TRUE(track->IsVectorComponent());
  auto* xSequence = static_cast<DescSequence*>(tracks[0]->GetFirstSequence());
  auto* key = static_cast<DescKey*>(DescKey::Alloc());
  key->SetTime(BaseTime(1, 1));
  DescKeyData data;
  data.value = 0.2f;
  key->SetData(data);
  ASSERT_TRUE(xSequence->InsertKey(key, false));

  const BaseTime time(2, 1);
  EXPECT_TRUE(AnimateObject(document.get(), object, time, 0));
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"z", "y", "x"})) << "group 0: each alone, last first";
  for (RecordingTrack* track : tracks) EXPECT_FLOAT_EQ(track->last.time, 2.0f);
  // The tracks write the object's position.
  EXPECT_NEAR(object->GetPos().y,
              static_cast<DescSequence*>(tracks[1]->GetFirstSequence())->Evaluate(2.0, 25), 1e-5);
  EXPECT_NEAR(object->GetPos().x, xSequence->Evaluate(2.0, 25), 1e-5);

  CallLog().clear();
  xSequence->SetComponentGroup(1);
  const BaseTime paced = ConstantSpeedTime(tracks[0], tracks[1], tracks[2], time, 25);
  EXPECT_GT(std::fabs(paced.GetSecond() - 2.0f), 0.01f);
  EXPECT_TRUE(AnimateObject(document.get(), object, time, 0));
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"z", "y", "x"})) << "group 1: once each";
  for (RecordingTrack* track : tracks) EXPECT_FLOAT_EQ(track->last.time, paced.GetSecond());

  // Half way along the 3D path, by the distances of the sampled frames.
  auto point = [&](int32 frame, double* p) {
    for (int32 c = 0; c < 3; ++c)
      p[c] = static_cast<DescSequence*>(tracks[c]->GetFirstSequence())->Evaluate(frame / 25.0, 25);
  };
  double length = 0.0, half = 0.0;
  for (int32 f = 1; f <= 100; ++f) {
    double a[3], b[3];
    point(f - 1, a);
    point(f, b);
    const double step = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                  (b[2] - a[2]) * (b[2] - a[2]));
    length += step;
    if (f / 25.0 <= paced.GetSecond() + 1e-9) half += step;
  }
  EXPECT_NEAR(half / length, 0.5, 0.02);

  // An X sequence shorter than a frame paces nothing.
  xSequence->SetT1(BaseTime(0, 1));
  xSequence->SetT2(BaseTime(1, 50));
  EXPECT_TRUE(BaseTime::IsEQ(ConstantSpeedTime(tracks[0], tracks[1], tracks[2], time, 25), time));
}

} // namespace
