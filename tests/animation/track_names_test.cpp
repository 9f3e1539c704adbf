// The kinds on the resources the program ships: default track names, names of parameter and time
// tracks, and the descriptions of tracks, sequences and keys (by class id, else by family).
#include <gtest/gtest.h>

#include <string>

#include "animation/track_kinds.h"
#include "foundation/container_data.h"
#include "foundation/ge_registry.h"
#include "resource/description.h"
#include "resource/shipped_description_fixture.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/node_alloc.h"

namespace {

using TrackNamesTest = ShippedDescriptionTest;

std::string Text(const String& s) { return s.GetCStringCopy(); }

} // namespace

TEST_F(TrackNamesTest, TracksAreNamedByKindParameterOrTime)
{
  const std::pair<int32, const char*> names[] = {
    {5202, "Position"}, {5206, "Kinematics"}, {5217, "Sound"}, {5225, "??? Value"}, {5227, "Motion Blend"}};
  // A parameter kind in no element has no description to name it.
  for (const auto& [kind, name] : names) {
    BaseList2D* track = NewTrackById(kind);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(Text(track->GetName()), name) << kind;
    delete track;
  }

  // A parameter track (the data kind addresses its parameter by id) takes its parameter's name.
  BaseList2D* object = NewObjectById(5140);
  ASSERT_NE(object, nullptr);
  auto* track = static_cast<BaseTrack*>(NewTrackById(ANIM_DATA));
  object->InsertTrackLast(track);
  track->SetParameterId(object, ParameterId(ParameterIdLevel(903)));
  EXPECT_EQ(track->GetParameterId().GetLevel(0).dtype, DA_VECTOR) << "completed from the description";
  EXPECT_EQ(Text(track->GetName()), "Position");
  EXPECT_EQ(Text(track->GetOwnName()), "Position");
  track->SetName(String("Mine"));
  track->SetParameterId(object, ParameterId(ParameterIdLevel(123456)));
  EXPECT_EQ(Text(track->GetName()), "??? Mine") << "an undescribed parameter";
  track->SetParameterId(object, ParameterId(ParameterIdLevel(TIMETRACK_ID)));
  EXPECT_EQ(Text(track->GetName()), "Time") << "a time track whatever its own name";
  EXPECT_EQ(Text(track->GetOwnName()), "Mine");

  // Sequences and keys without a name of their own show their track's.
  auto* sequence = static_cast<BaseSequence*>(NewSequenceById(ANIM_DATA));
  track->InsertSequence(sequence, false, false);
  EXPECT_EQ(Text(sequence->GetName()), "Time");
  delete object;
}

TEST_F(TrackNamesTest, DescriptionsGoByClassIdThenFamily)
{
  const struct
  {
    int32 registryType, id;
    int32 parameter, dataType; // a parameter the description must have
  } cases[] = {
    {REGISTRYTYPE_KEY, 5201, 901, DA_TIME},
    {REGISTRYTYPE_SEQUENCE, 5202, 908, DA_REAL},
    {REGISTRYTYPE_SEQUENCE, 5202, 907, DA_ALIASLINK},
    {REGISTRYTYPE_TRACK, 5202, 900, DA_STRING}, // no track description: the named element's
    {REGISTRYTYPE_KEY, 5210, 1001, DA_ALIASLINK},
    {REGISTRYTYPE_KEY, 5214, 10003, DA_LONG},
    {REGISTRYTYPE_KEY, 5226, 10002, DA_REAL},
    {REGISTRYTYPE_KEY, 5225, 901, DA_TIME},
    {REGISTRYTYPE_SEQUENCE, 5227, 2007, DA_TIME},
    {REGISTRYTYPE_SEQUENCE, 5227, 1007, DA_ALIASLINK},
  };
  for (const auto& c : cases) {
    BaseList2D* element = NewElementById(c.id, c.registryType);
    ASSERT_NE(element, nullptr);
    Description description;
    ASSERT_TRUE(element->GetDescription(&description, 0)) << c.id;
    BaseContainer scratch;
    const BaseContainer* parameter =
      description.GetParameter(ParameterId(ParameterIdLevel(c.parameter)), &scratch, nullptr);
    ASSERT_NE(parameter, nullptr) << c.id << " " << c.parameter;
    EXPECT_EQ(parameter->GetId(), c.dataType) << c.parameter;
    delete element;
  }
}

TEST_F(TrackNamesTest, DataKeysDescribeTheirValueByTheAnimatedParameter)
{
  BaseDocument doc;
  auto* object = static_cast<BaseObject*>(NewObjectById(5140));
  doc.InsertObjectLast(object);
  auto* track = static_cast<BaseTrack*>(NewTrackById(ANIM_DATA));
  object->InsertTrackLast(track);
  track->SetParameterId(object, ParameterId(ParameterIdLevel(903)));
  auto* sequence = static_cast<BaseSequence*>(NewSequenceById(ANIM_DATA));
  track->InsertSequence(sequence, false, false);
  auto* key = static_cast<BaseKey*>(NewKeyById(ANIM_DATA));
  sequence->InsertKey(key, false);
  Description description;
  ASSERT_TRUE(key->GetDescription(&description, 0));
  BaseContainer scratch;
  const BaseContainer* value =
    description.GetParameter(ParameterId(ParameterIdLevel(DATAKEY_VALUE, DA_VECTOR)), &scratch, nullptr);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetId(), DA_VECTOR);
}
