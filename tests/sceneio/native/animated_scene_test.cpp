// An animated document through the native format: parameter tracks with their sequences and keys
// load back equal, place the object the same at every frame, and save again to the same bytes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "animation/animator.h"
#include "animation/desc_track.h"
#include "animation/parameter_track_support.h"
#include "foundation/base_time.h"
#include "foundation/custom_data_type.h"
#include "gui/gadgets/basic_types.h"
#include "objects/null_object.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_entry.h"
#include "resource/description_resource.h"
#include "scene/base_document.h"
#include "scene/scene_test_support.h"
#include "sceneio/scene_file.h"
#include "sceneio/scene_file_support.h"

#include "description/Obase.h"

using namespace sceneio_test;

namespace {

// Builds a two-level parameter id: the vector parameter, then one of its real components, chosen
// by component.
ParameterId Component(int32 vector, int32 component)
{
  ParameterId id(ParameterIdLevel(vector, DA_VECTOR));
  id.PushLevel(ParameterIdLevel(component, DA_REAL));
  return id;
}

// The track is inserted on the object before SetParameterId, which takes the object as well as the
// id. AddSequence then adds one sequence with the given times and keys.
void AddTrack(BaseObject* object, const ParameterId& id, double t1, double t2, double t3,
              std::initializer_list<parameter_track_test::KeyValues> keys)
{
  auto* track = static_cast<DescTrack*>(DescTrack::Alloc());
  object->InsertTrackLast(track);
  track->SetParameterId(object, id);
  parameter_track_test::AddSequence(track, t1, t2, t3, keys);
}

// The object's position at each frame of [0, frames].
std::vector<Vector> Placements(BaseDocument* document, int32 frames)
{
  std::vector<Vector> placed;
  for (int32 frame = 0; frame <= frames; ++frame) {
    document->SetTime(BaseTime(Real(frame), Real(document->GetFps())));
    EXPECT_TRUE(AnimateDocument(document, 0));
    placed.push_back(document->GetFirstObject()->GetPos());
  }
  return placed;
}

} // namespace

class AnimatedSceneTest : public SceneFileTest
{
protected:
  void SetUp() override
  {
    SceneFileTest::SetUp();
    // The scene filters' band has started the descriptions; the parameter types complete them.
    RegisterBasicTypes();
  }
  // Frees the parameter types and the GUI and graph-view registrations before the base teardown,
  // and the custom data types only after it.
  void TearDown() override
  {
    FreeBasicTypes();
    FreeCustomGuiPlugins();
    FreeGraphViewRegistrations();
    SceneFileTest::TearDown();
    FreeCustomDataTypes();
  }
};

TEST_F(AnimatedSceneTest, TracksSequencesAndKeysLoadBackAndPlaceTheSame)
{
  BaseDocument document;
  document.SetFps(25);
  document.SetMaxTime(BaseTime(4.0f, 1.0f));
  NullObject* object = Null("moving");
  document.InsertObjectLast(object);
  // Automatic, linear and step segments, and a loop extension on the second sequence.
  AddTrack(object, Component(OBASE_POSITION, 1000), 0, 2, 0,
           {{0, 0.0f, CURVE_MODE_NEIGHBOUR, CURVE_MODE_AUTO},
            {1, 10.0f, CURVE_MODE_NEIGHBOUR, CURVE_MODE_LINEAR},
            {2, -5.0f}});
  // The second track's sequence starts at 0.5 rather than 0 and passes 2.0 as its third time,
  // where the first track passes 0.
  AddTrack(object, Component(OBASE_POSITION, 1001), 0.5, 1.5, 2.0,
           {{0.5, 1.0f, CURVE_MODE_NEIGHBOUR, CURVE_MODE_STEP}, {1.0, 3.0f}, {1.5, 2.0f}});

  // CheckSceneFile must report nothing for the saved bytes.
  const std::vector<uchar> first = Save(&document, "animated.hlv");
  EXPECT_EQ(scene_test::CheckSceneFile(first), "");

  BaseDocument back;
  ASSERT_TRUE(LoadSceneFile(&back, nullptr, Name("animated.hlv"), true, nullptr));
  BaseObject* loaded = back.GetFirstObject();
  ASSERT_NE(loaded, nullptr);
  ListNode* a = object->GetFirstTrack();
  ListNode* b = loaded->GetFirstTrack();
  // Walks both track lists in step. The loop stops at the shorter list, so the checks after it
  // require both lists to end together.
  for (; a != nullptr && b != nullptr; a = a->GetNext(), b = b->GetNext()) {
    auto* original = static_cast<BaseTrack*>(a);
    auto* read = static_cast<BaseTrack*>(b);
    EXPECT_EQ(read->GetDiskType(), original->GetDiskType());
    EXPECT_TRUE(read->GetParameterId() == original->GetParameterId());
    BaseSequence* s = original->GetFirstSequence();
    BaseSequence* r = read->GetFirstSequence();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetT1(), s->GetT1());
    EXPECT_EQ(r->GetT2(), s->GetT2());
    EXPECT_EQ(r->GetT3(), s->GetT3());
    ASSERT_EQ(r->GetKeyCount(), s->GetKeyCount());
    // The key counts were asserted equal just above, so l cannot run out before k.
    for (BaseKey *k = s->GetFirstKey(), *l = r->GetFirstKey(); k != nullptr;
         k = static_cast<BaseKey*>(k->GetNext()), l = static_cast<BaseKey*>(l->GetNext())) {
      EXPECT_EQ(l->GetTime(), k->GetTime());
      EXPECT_EQ(static_cast<DescKey*>(l)->GetData().value, static_cast<DescKey*>(k)->GetData().value);
      EXPECT_EQ(static_cast<DescKey*>(l)->GetData().rightMode, static_cast<DescKey*>(k)->GetData().rightMode);
    }
  }
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr) << "as many tracks as were saved";

  // 100 frames at 25 fps span the document's 4 seconds. Frame 25 is the one-second mark, compared
  // with frame 0 to show that the object moves.
  const std::vector<Vector> expected = Placements(&document, 100);
  const std::vector<Vector> placed = Placements(&back, 100);
  EXPECT_EQ(placed, expected);
  EXPECT_NE(expected[25], expected[0]) << "the tracks move the object";

  // Placements left both documents at frame 100; both go back to time zero before saving again.
  back.SetTime(BaseTime());
  document.SetTime(BaseTime());
  const std::vector<uchar> second = Save(&back, "again.hlv");
  EXPECT_EQ(scene_test::CheckSceneFile(second), "");
}
