// Parameter tracks: their registration, key parameters with the lock and the mode switches, chunks
// and old key chunks, copies, the tangent commands, the key walk, the colour reset of message 13,
// values written into parameters and the curve of a sequence.
#include <gtest/gtest.h>

#include <cstring>

#include "description/KEvalue.h"
#include "description/Obase.h"
#include "foundation/container_data.h"
#include "objects/null_object.h"
#include "parameter_track_support.h"
#include "resource/description.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/node_alloc.h"
#include "scene/scene_test_support.h"
#include "timeline/track_unit.h"

namespace {

using parameter_track_test::AddSequence;
using parameter_track_test::KeyValues;
using scene_test::AtDepth;
using scene_test::Tokenize;

class DescTrackTest : public testing::Test
{
protected:
  void SetUp() override { scene_test::RegisterSceneClasses(); }
};

// Wraps a single-level id in a ParameterId, the form every key, tag and settings parameter in
// these tests is addressed by.
ParameterId Id(int32 id) { return ParameterId(ParameterIdLevel(id)); }

// Fails the test without stopping it when GetParameter returns false, and still returns whatever
// real the container then holds.
Real GetReal(BaseList2D* element, int32 id)
{
  ContainerData value;
  EXPECT_TRUE(element->GetParameter(Id(id), value, 0));
  return value.GetReal();
}

// Same as GetReal, reading the container as a long.
int32 GetLong(BaseList2D* element, int32 id)
{
  ContainerData value;
  EXPECT_TRUE(element->GetParameter(Id(id), value, 0));
  return value.GetLong();
}

// Allocating by either of the two ids must give a DescTrack. It reports 5224 as its type and 5324
// as its disk type, so both ids name the same class.
TEST_F(DescTrackTest, RegisteredUnderKindAndClass)
{
  for (int32 id : {5224, 5324}) {
    BaseList2D* track = NewTrackById(id);
    ASSERT_NE(track, nullptr) << id;
    EXPECT_NE(dynamic_cast<DescTrack*>(track), nullptr);
    EXPECT_EQ(track->GetType(), 5224);
    EXPECT_EQ(track->GetDiskType(), 5324);
    EXPECT_EQ(static_cast<BaseTrack*>(track)->GetTrackFlags(), 5);
    EXPECT_EQ(static_cast<BaseTrack*>(track)->GetTimelineHeight(), 70);
    // The node came from an allocation by id and is owned by the test.
    delete track;
  }
  BaseList2D* sequence = NewSequenceById(5424);
  ASSERT_NE(dynamic_cast<DescSequence*>(sequence), nullptr);
  // The fallback -1 is not returned, so a fresh sequence already holds 0 under setting 1000.
  EXPECT_EQ(sequence->GetSettings().GetInt(1000, -1), 0);
  delete sequence;
  BaseList2D* key = NewKeyById(5224);
  ASSERT_NE(dynamic_cast<DescKey*>(key), nullptr);
  // The key counts as an instance of both 5224 and 5522, while it writes itself as 5524.
  EXPECT_TRUE(key->IsInstanceOf(5224));
  EXPECT_TRUE(key->IsInstanceOf(5522));
  EXPECT_EQ(key->GetDiskType(), 5524);
  delete key;
}

TEST_F(DescTrackTest, NewKeyDefaults)
{
  // A key built without a sequence must still come up at time zero with these modes and weights;
  // other tests rely on these defaults when they leave fields unset.
  DescKey key;
  const DescKeyData& d = key.GetData();
  EXPECT_TRUE(BaseTime::IsEQ(key.GetTime(), BaseTime()));
  EXPECT_EQ(d.leftMode, 6);
  EXPECT_EQ(d.rightMode, 1);
  EXPECT_EQ(d.leftWeight, 0.5f);
  EXPECT_EQ(d.rightWeight, 0.5f);
  DescTrack track;
  EXPECT_EQ(track.GetCurveValueA(), 0.0f);
  EXPECT_EQ(track.GetCurveValueB(), 1.0f);
}

TEST_F(DescTrackTest, LockedKeyReadsTheRightSideButWritesTheLeft)
{
  DescKey key;
  DescKeyData d;
  d.leftValue = -1.0f;
  d.rightValue = 2.0f;
  d.leftMode = 2;
  d.rightMode = 4;
  d.locked = 1;
  key.SetData(d);
  // Under the lock, reads of the left side report the right side's stored fields: value 2 and mode
  // 4 instead of the stored -1 and 2.
  EXPECT_EQ(GetReal(&key, KEVALUE_LEFT_VALUE), 2.0f);
  EXPECT_EQ(GetLong(&key, KEVALUE_LEFT_MODE), 4);
  // A write to the left value still lands in leftValue, so the stored right side keeps its 2.
  EXPECT_TRUE(key.SetParameter(Id(KEVALUE_LEFT_VALUE), ContainerData(7.0f), 0));
  EXPECT_EQ(key.GetData().leftValue, 7.0f);
  EXPECT_EQ(key.GetData().rightValue, 2.0f);
  // Parameters of other types store their conversion.
  EXPECT_TRUE(key.SetParameter(Id(KEVALUE_VALUE), ContainerData(String("x")), 0));
  EXPECT_EQ(key.GetData().value, 0.0f);
  // Enabling follows the modes and the lock.
  EXPECT_FALSE(key.GetParameterEnabling(Id(KEVALUE_LEFT_MODE), ContainerData(), 0, nullptr));
  EXPECT_FALSE(key.GetParameterEnabling(Id(KEVALUE_RIGHT_TIME), ContainerData(), 0, nullptr));
  EXPECT_TRUE(key.GetParameterEnabling(Id(KEVALUE_RIGHT_WEIGHT), ContainerData(), 0, nullptr));
}

TEST_F(DescTrackTest, SwitchingASideToCustomStartsFromTheCurve)
{
  // Keys at 0, 1 and 3 s; the middle one is switched.
  DescSequence sequence;
  BaseTime t;
  DescKey* keys[3];
  const Real values[3] = {0.0f, 2.0f, 1.0f};
  const Real times[3] = {0.0f, 1.0f, 3.0f};
  for (int32 i = 0; i < 3; ++i) {
    // Keys are allocated and handed to the sequence, so the middle key's automatic tangents see
    // both neighbours.
    keys[i] = static_cast<DescKey*>(DescKey::Alloc());
    t.SetSecond(times[i]);
    keys[i]->SetTime(t);
    keys[i]->SetValue(values[i]);
    ASSERT_TRUE(sequence.InsertKey(keys[i], false));
  }
  DescKey& key = *keys[1];
  // The automatic tangents are taken before the switch, because after it the right side no longer
  // comes from the neighbours.
  const DescKeyData automatic = key.ComputeAutoTangents();
  // Setting right mode 0 must copy the automatic right tangent into the stored right side and
  // write its negation into the left side.
  ASSERT_TRUE(key.SetParameter(Id(KEVALUE_RIGHT_MODE), ContainerData(int32(0)), 0));
  EXPECT_EQ(key.GetData().rightValue, automatic.rightValue);
  EXPECT_EQ(key.GetData().rightTime, automatic.rightTime);
  EXPECT_EQ(key.GetData().leftValue, -automatic.rightValue);
  EXPECT_EQ(key.GetData().leftTime, -automatic.rightTime);
  // With the right side custom already, the left one mirrors it.
  DescKeyData d = key.GetData();
  // A custom right tangent (5, 0.25) is stored first, so the next switch can be checked against
  // known numbers rather than the automatic ones.
  d.rightValue = 5.0f;
  d.rightTime = 0.25f;
  key.SetData(d);
  // Switching the left side mirrors the stored right side, giving (-5, -0.25).
  ASSERT_TRUE(key.SetParameter(Id(KEVALUE_LEFT_MODE), ContainerData(int32(0)), 0));
  EXPECT_EQ(key.GetData().leftValue, -5.0f);
  EXPECT_EQ(key.GetData().leftTime, -0.25f);

  // Reset: automatic tangents at weights 1, every other field at its default.
  DescSequence::ResetTangents(&sequence);
  d = key.GetData();
  EXPECT_EQ(d.leftWeight, 0.5f);
  EXPECT_EQ(d.rightWeight, 0.5f);
  EXPECT_EQ(d.leftMode, 6);
  EXPECT_EQ(d.rightMode, 1);
  EXPECT_EQ(d.value, 2.0f);
  EXPECT_FLOAT_EQ(d.rightTime, 2.0f * automatic.rightTime);
  // Zeroing clears tangent values and times but leaves the key's value and modes alone.
  DescSequence::ZeroTangents(&sequence);
  EXPECT_EQ(key.GetData().rightTime, 0.0f);
  EXPECT_EQ(key.GetData().leftValue, 0.0f);
}

TEST_F(DescTrackTest, KeyChunkRoundTripAndOldLevel)
{
  DescKey key;
  // The three trailing flags are 1 because the hand-made level 1 chunk below writes every bool as
  // true. Any 0 here would make the byte comparison of the whole struct fail.
  DescKeyData d = {1.5f, -0.5f, 0.75f, -0.1f, 0.2f, 0.3f, 0.4f, 0, 5, 1, 1, 1};
  key.SetData(d);
  key.SetTime(BaseTime(3, 2));
  // Only tokens at depth 1 are kept, so the type 1 token with id 5224 is the key's own chunk
  // header and not one of a nested element.
  const std::vector<uchar> bytes = scene_test::WriteElement(&key);
  // The key's own chunk: level 1, seven reals, two longs and three bools.
  const std::vector<scene_test::Token> own = AtDepth(Tokenize(bytes), 1);
  bool found = false;
  for (size_t i = 0; i < own.size(); ++i)
    if (own[i].type == 1 && own[i].id == 5224) {
      found = true;
      EXPECT_EQ(own[i].level, 1);
    }
  EXPECT_TRUE(found);

  DescKey read;
  // The chunk's values in file order, with the given number of bools (all set).
  auto fields = [&](int32 bools) {
    return [&d, bools](HyperFile* hf) {
      for (Real v :
           {d.leftValue, d.rightValue, d.value, d.leftTime, d.rightTime, d.leftWeight, d.rightWeight})
        hf->WriteFloat(v);
      hf->WriteInt(d.leftMode);
      hf->WriteInt(d.rightMode);
      for (int32 i = 0; i < bools; ++i) hf->WriteBool(true);
    };
  };
  scene_test::ReadOneChunk(&read, 5224, 1, fields(3));
  // The whole struct is compared byte by byte, so every real, mode and flag must come back exactly
  // as written.
  EXPECT_EQ(std::memcmp(&read.GetData(), &d, sizeof d), 0);

  DescKey old;
  // A level 0 chunk carries one bool, and it lands in locked. The two clamps, which that level
  // lacks, stay 0.
  scene_test::ReadOneChunk(&old, 5224, 0, fields(1));
  EXPECT_EQ(old.GetData().value, d.value);
  EXPECT_EQ(old.GetData().locked, 1);
  EXPECT_EQ(old.GetData().leftClamp, 0);
  EXPECT_EQ(old.GetData().rightClamp, 0);
}

TEST_F(DescTrackTest, TrackChunkCopyAndColourReset)
{
  DescTrack track;
  track.SetCurveValues(0.25f, 4.0f);
  track.SetCurveColor(Vector(0.1f, 0.2f, 0.3f));
  DescTrack read;
  // Two reals and a vector make up the track's level 0 chunk.
  scene_test::ReadOneChunk(&read, 5324, 0, [&](HyperFile* hf) {
    hf->WriteFloat(0.25f);
    hf->WriteFloat(4.0f);
    hf->WriteVector(Vector(0.1f, 0.2f, 0.3f));
  });
  EXPECT_EQ(read.GetCurveValueA(), 0.25f);
  EXPECT_EQ(read.GetCurveValueB(), 4.0f);
  EXPECT_EQ(read.GetCurveColor().z, 0.3f);
  // The track's own chunk is found as the first depth 1 token of type 1 with id 5324, and it must
  // be written at level 0.
  const std::vector<scene_test::Token> own = AtDepth(Tokenize(scene_test::WriteElement(&track)), 1);
  size_t start = 0;
  while (start < own.size() && !(own[start].type == 1 && own[start].id == 5324)) ++start;
  ASSERT_LT(start, own.size());
  EXPECT_EQ(own[start].level, 0);

  DescTrack copy;
  // CopyTo must carry the curve values and the colour, both set before the copy.
  ASSERT_TRUE(track.CopyTo(&copy, 0, nullptr));
  EXPECT_EQ(copy.GetCurveValueB(), 4.0f);
  EXPECT_EQ(copy.GetCurveColor().y, 0.2f);

  // Message 13 with a word from 6000 to 8003 gives the curve its parameter's colour again.
  ParameterId y(ParameterIdLevel(OBASE_POSITION, DA_VECTOR));
  y.PushLevel(ParameterIdLevel(1001, DA_REAL));
  // The default colour of a position's y component has 0.5 in y; the reset below must restore the
  // default.
  EXPECT_EQ(DescTrack::DefaultColor(y).y, 0.5f);
  DocumentLoadedData data;
  // 8004 lies above the range the message resets, so the stored 0.1 survives.
  data.version = 8004;
  track.Message(MSG_DOCUMENT_LOADED, &data);
  EXPECT_EQ(track.GetCurveColor().x, 0.1f);
  // At 8003 the reset applies, and the stored 0.1 and 0.3 in x and z both become 0.5.
  data.version = 8003;
  track.Message(MSG_DOCUMENT_LOADED, &data);
  EXPECT_EQ(track.GetCurveColor().x, 0.5f);
  EXPECT_EQ(track.GetCurveColor().z, 0.5f);
}

TEST_F(DescTrackTest, AnimatedValuesRoundLongsSymmetrically)
{
  const struct
  {
    LReal value;
    int32 expected;
  } cases[] = {{2.9995, 3}, {2.998, 2}, {-2.9995, -3}, {-2.998, -2}, {-1.0, -1}, {0.0, 0}, {-0.0004, 0}};
  for (const auto& c : cases) EXPECT_EQ(AnimatedValueToLong(c.value), c.expected) << c.value;

  NullObject object;
  object.GetSettings().SetInt(2000, 7);
  object.GetSettings().SetFloat(2001, 1.0f);
  object.GetSettings().SetString(2002, String("text"));
  DescTrack::SetAnimatedValue(&object, Id(2000), LReal(-1.0));
  EXPECT_EQ(object.GetSettings().GetInt(2000), -1);
  DescTrack::SetAnimatedValue(&object, Id(2001), 2.5f);
  EXPECT_EQ(object.GetSettings().GetFloat(2001), 2.5f);
  // A string parameter is not written by a track value, so "text" remains.
  DescTrack::SetAnimatedValue(&object, Id(2002), LReal(3.0));
  EXPECT_EQ(object.GetSettings().GetString(2002), String("text"));
  // Placement goes beyond the limits of the attribute editor.
  ParameterId scaleX(ParameterIdLevel(OBASE_SCALE, DA_VECTOR));
  scaleX.PushLevel(ParameterIdLevel(1000, DA_REAL));
  // The scale's x component is written as -3 unchanged.
  DescTrack::SetAnimatedValue(&object, scaleX, LReal(-3.0));
  EXPECT_FLOAT_EQ(object.GetScale().x, -3.0f);
}

TEST_F(DescTrackTest, SequenceCurve)
{
  DescTrack track;
  // One key: its value everywhere.
  DescSequence* one = AddSequence(&track, 0, 1, 0, {{0.5, 3.0f}});
  // The second argument is the frame rate. A single key gives its value before, at and after its
  // time.
  for (double x : {-1.0, 0.5, 7.0}) EXPECT_EQ(one->Evaluate(x, 25), 3.0);
  // Flushing removes the sequence, so each case below evaluates a sequence alone in the track.
  track.GetSequenceList()->FlushAll();

  // Two keys at one time: the first's value there, the segment after it starts from the second.
  DescSequence* twice =
    AddSequence(&track, 0, 2, 0, {{1.0, 5.0f, 2, 2}, {1.0, 6.0f, 2, 2}, {2.0, 8.0f, 2, 2}});
  // At a time shared by two keys the first key's value, 5, wins.
  EXPECT_EQ(twice->Evaluate(1.0, 25), static_cast<DescKey*>(twice->GetFirstKey())->GetValue());
  // The segment after the shared time starts from the second key: (6 + 8) / 2 = 7 at 1.5 s on a
  // linear segment.
  EXPECT_NEAR(twice->Evaluate(1.5, 25),
              0.5 * (static_cast<DescKey*>(twice->GetLastKey()->GetPred())->GetValue() + 8.0), 1e-6);
  track.GetSequenceList()->FlushAll();

  // A step and linear segments.
  DescSequence* step =
    AddSequence(&track, 0, 2, 0, {{0.0, 1.0f, 6, 3}, {1.0, 2.0f, 6, 2}, {2.0, 4.0f, 2, 1}});
  // Right mode 3 holds the first key's value up to the next key, whose left mode 6 adds nothing of
  // its own.
  EXPECT_EQ(step->Evaluate(0.999, 25), 1.0);
  EXPECT_EQ(step->Evaluate(1.0, 25), 2.0);
  // Linear from 2 at 1 s to 4 at 2 s gives 2 + 2·0.25 = 2.5 at 1.25 s.
  EXPECT_DOUBLE_EQ(step->Evaluate(1.25, 25), 2.5);
  track.GetSequenceList()->FlushAll();

  // Soft: one frame before the first key lies between the last key shifted back one cycle and the
  // first key: keys at 1 s (0) and 2 s (10), linear; at 25 fps the cycle is 1.04 s, the last key
  // shifted back sits at 0.96 s.
  DescSequence* soft = AddSequence(&track, 1, 2, 1, {{1.0, 0.0f, 2, 2}, {2.0, 10.0f, 2, 2}});
  soft->SetSoft(true);
  EXPECT_NEAR(soft->Evaluate(0.98, 25), 5.0, 1e-5);
  // One frame past the last key mirrors the case before the first: the wrap back to the first
  // key's 0 passes 5 halfway.
  EXPECT_NEAR(soft->Evaluate(2.02, 25), 5.0, 1e-5);
  // BaseTime(3, 2) is 1.5 s, the middle of the linear segment from 0 to 10, so both the track and
  // the cache must read 5.
  EXPECT_NEAR(TrackValueAtTime(&track, BaseTime(3, 2), 25), 5.0, 1e-5);
  ParameterCurveCache cache;
  ASSERT_TRUE(cache.Init(&track, 25));
  EXPECT_NEAR(cache.GetValue(BaseTime(3, 2)), 5.0f, 1e-5f);
  EXPECT_EQ(cache.GetValue(BaseTime(5, 2)), 0.0f) << "past T2 the cache finds nothing";
}

TEST_F(DescTrackTest, KeyWalkAcrossSequences)
{
  DescTrack track;
  TrackKeyIterator walk;
  walk.Init(&track);
  // An empty track yields nothing on the first call.
  EXPECT_EQ(walk.GetNext(), nullptr);
  AddSequence(&track, 0, 1, 0, {});
  DescSequence* a = AddSequence(&track, 2, 3, 0, {{2, 1.0f}, {3, 2.0f}});
  AddSequence(&track, 4, 5, 0, {});
  DescSequence* b = AddSequence(&track, 6, 7, 0, {{6, 3.0f}});
  walk.Init(&track);
  // Empty sequences are skipped, and keys come out in time order across sequences.
  EXPECT_EQ(walk.GetNext(), a->GetFirstKey());
  EXPECT_EQ(walk.GetNext(), a->GetLastKey());
  EXPECT_EQ(walk.GetNext(), b->GetFirstKey());
  EXPECT_EQ(walk.GetNext(), nullptr);
  // A null track is accepted and yields nothing.
  walk.Init(nullptr);
  EXPECT_EQ(walk.GetNext(), nullptr);
}

TEST_F(DescTrackTest, RemapScalesTangentTimes)
{
  DescKey key;
  DescKeyData d;
  d.leftTime = -0.5f;
  d.rightTime = 0.25f;
  key.SetData(d);
  key.SetTime(BaseTime(3, 1));
  // The key at 3 lands at 7 and both tangent times double, from -0.5 and 0.25 to -1 and 0.5.
  // Tangent times scale with the same factor of 2 as the key's time.
  key.RemapTime(BaseTime(1, 1), BaseTime(), BaseTime(2, 1), 0);
  EXPECT_EQ(key.GetData().leftTime, -1.0f);
  EXPECT_EQ(key.GetData().rightTime, 0.5f);
  EXPECT_TRUE(BaseTime::IsEQ(key.GetTime(), BaseTime(7, 1)));
}

} // namespace

namespace {

using DescribedKeys = parameter_track_test::DescribedTest;

TEST_F(DescribedKeys, KeyDescriptionTakesTheTrackUnitAndHidesALockedLeftSide)
{
  NullObject object;
  auto* track = static_cast<DescTrack*>(DescTrack::Alloc());
  // The track is placed under the object before its parameter is set, so the key's description can
  // reach the animated parameter through its track.
  object.InsertTrackLast(track);
  ParameterId positionX(ParameterIdLevel(OBASE_POSITION, DA_VECTOR));
  positionX.PushLevel(ParameterIdLevel(1000, DA_REAL));
  track->SetParameterId(&object, positionX);
  DescSequence* sequence = AddSequence(track, 0, 1, 0, {{0.5, 1.0f}});
  auto* key = static_cast<DescKey*>(sequence->GetFirstKey());

  Description description;
  ASSERT_TRUE(key->GetDescription(&description, 0));
  // GetParameter fills scratch and may return a pointer into it, so each returned entry is read
  // before the next call.
  BaseContainer scratch;
  const BaseContainer* value =
    description.GetParameter(ParameterId(ParameterIdLevel(KEVALUE_VALUE, DA_REAL)), &scratch, nullptr);
  ASSERT_NE(value, nullptr);
  // A key on the position's x component takes the unit meter for its value.
  EXPECT_EQ(value->GetInt(ELEM_UNIT), DESCUNIT_METER);
  const BaseContainer* left = description.GetParameter(Id(KEVALUE_LEFT_MODE), &scratch, nullptr);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->GetInt(ELEM_HIDDEN), 0);

  DescKeyData d = key->GetData();
  d.locked = 1;
  key->SetData(d);
  Description locked;
  ASSERT_TRUE(key->GetDescription(&locked, 0));
  // Under the lock all five left-side entries are hidden, not just the mode.
  for (int32 id :
       {KEVALUE_LEFT_CLAMP, KEVALUE_LEFT_MODE, KEVALUE_LEFT_VALUE, KEVALUE_LEFT_TIME, KEVALUE_LEFT_WEIGHT}) {
    const BaseContainer* entry = locked.GetParameter(Id(id), &scratch, nullptr);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_EQ(entry->GetInt(ELEM_HIDDEN), 1) << id;
  }

  // A time track's keys are percentages with a step of 1 %.
  Real step = 0.0f;
  track->SetParameterId(&object, ParameterId(ParameterIdLevel(TIMETRACK_ID)));
  // A null track falls back to a plain real unit.
  EXPECT_EQ(GetTrackUnit(track, &step), DESCUNIT_PERCENT);
  EXPECT_EQ(step, 0.01f);
  EXPECT_EQ(GetTrackUnit(nullptr, &step), DESCUNIT_REAL);
}

} // namespace
