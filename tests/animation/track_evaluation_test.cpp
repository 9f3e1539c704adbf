// Track evaluation over one small fixture: a parameter track on an object of a 25 fps document, its
// sequence chosen, clamped, looped, bent by a time track, its keys bracketed, and the busy bit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "objects/null_object.h"
#include "parameter_track_support.h"
#include "scene/base_document.h"
#include "scene/scene_test_support.h"

namespace {

using parameter_track_test::AddSequence;
using parameter_track_test::KeyValues;
using parameter_track_test::RecordingTrack;

class TrackEvaluation : public testing::Test
{
protected:
  void SetUp() override
  {
    scene_test::RegisterSceneClasses();
    document.SetFps(25);
    object = static_cast<BaseObject*>(NullObject::Alloc());
    document.InsertObjectLast(object);
    track = new RecordingTrack;
    object->InsertTrackLast(track);
  }

  // The value the track gives at a document time through its output, and the evaluation's result.
  int32 Evaluate(double seconds, Real* value = nullptr)
  {
    // On a grid of 10 microseconds, finer than the millisecond of key snapping.
    const BaseTime time(Real(std::round(seconds * 100000.0)), 100000.0f);
    Real out = 0.0f;
    const int32 result = track->Animate(&document, object, time, 0, &out);
    if (value != nullptr) *value = out;
    return result;
  }

  BaseKey* Key(BaseSequence* sequence, int32 n)
  {
    BaseKey* key = sequence->GetFirstKey();
    while (key != nullptr && n-- > 0) key = static_cast<BaseKey*>(key->GetNext());
    return key;
  }

  BaseDocument document{false};
  BaseObject* object = nullptr;
  RecordingTrack* track = nullptr;
};

// One evaluation of a sequence of keys at 1 s (value 10) and 2 s (value 20) with a sequence setup.
struct Case
{
  const char* name;
  double t1, t2, t3;
  bool soft, leftInfluence, rightInfluence, sequenceOff;
  double at;
  int32 result;
  int32 calls;        // of the kind's Animate
  double time;        // the record's time
  int32 key, nextKey; // indexes of the keys, -1 for none
  double mix;
};

TEST_F(TrackEvaluation, SequenceTimeAndKeysPerSetup)
{
  const Case cases[] = {
    {"inside", 1, 2, 0, false, true, true, false, 1.25, 1, 1, 1.25, 0, 1, 0.25},
    {"before, left influence: clamped to the start", 1, 2, 0, false, true, true, false, 0.5, 1, 1, 1.0, 0, 1,
     0},
    {"after, right influence: clamped to the end", 1, 2, 0, false, true, true, false, 3.0, 1, 1, 2.0, 1, -1,
     0},
    {"no influence before", 1, 2, 0, false, false, false, false, 0.5, 0, 0, 0, 0, 0, 0},
    {"no influence after", 1, 2, 0, false, false, false, false, 3.0, 0, 0, 0, 0, 0, 0},
    {"loop: 2.5 s is 1.46 s of a 1.04 s cycle", 1, 2, 2, false, true, true, false, 2.5, 1, 1, 1.46, 0, 1,
     0.46},
    {"loop seam without soft holds the last key", 1, 2, 1, false, true, true, false, 2.02, 1, 1, 2.02, 1, -1,
     0},
    {"soft loop seam: last key into the first of the next cycle", 1, 2, 1, true, true, true, false, 2.02, 1,
     1, 2.02, 1, 0, 0.5},
    {"within 1 ms of a key brackets from it", 1, 2, 0, false, true, true, false, 1.9995, 1, 1, 1.9995, 1, -1,
     0},
    {"just before the millisecond", 1, 2, 0, false, true, true, false, 1.998, 1, 1, 1.998, 0, 1, 0.998},
    {"a switched-off sequence", 1, 2, 0, false, true, true, true, 1.5, 1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    track->GetSequenceList()->FlushAll();
    track->calls = 0;
    DescSequence* sequence = AddSequence(track, c.t1, c.t2, c.t3, {{1.0, 10.0f}, {2.0, 20.0f}});
    sequence->SetSoft(c.soft);
    sequence->SetLeftInfluence(c.leftInfluence);
    sequence->SetRightInfluence(c.rightInfluence);
    if (c.sequenceOff) sequence->SetBit(BIT_TRACK_OFF);
    EXPECT_EQ(Evaluate(c.at), c.result);
    EXPECT_EQ(track->calls, c.calls);
    EXPECT_FALSE(track->GetBit(BIT_ANIMATED)) << "the busy bit is cleared";
    if (c.calls == 0) continue;
    const AnimationInfo& info = track->last;
    EXPECT_NEAR(info.time, c.time, 1e-5);
    EXPECT_EQ(info.key, c.key < 0 ? nullptr : Key(sequence, c.key));
    EXPECT_EQ(info.nextKey, c.nextKey < 0 ? nullptr : Key(sequence, c.nextKey));
    EXPECT_NEAR(info.mix, c.mix, 1e-4);
    EXPECT_EQ(info.sequence, sequence);
    EXPECT_EQ(info.track, track);
    EXPECT_EQ(info.element, object);
    EXPECT_EQ(info.fps, 25);
  }
}

TEST_F(TrackEvaluation, SequenceChoiceAcrossSequences)
{
  // [0, 10] acting after itself, [20, 30] before itself, and an empty [12, 14] that never acts.
  DescSequence* early = AddSequence(track, 0, 10, 0, {{0, 1.0f}, {10, 1.0f}});
  AddSequence(track, 12, 14, 0, {});
  DescSequence* late = AddSequence(track, 20, 30, 0, {{20, 2.0f}, {30, 2.0f}});
  early->SetLeftInfluence(false);
  late->SetRightInfluence(false);
  struct Row
  {
    double at;
    bool earlyRight;
    bool lateLeft;
    int32 result;
    Real value;
  };
  const Row rows[] = {
    {13, true, true, 1, 1.0f}, // the latest end before wins over the earliest start after
    {13, false, true, 1, 2.0f}, {13, false, false, 0, 0.0f}, {25, true, true, 1, 2.0f},
    {-5, true, false, 0, 0.0f}, // nothing acts before [0, 10] without its left influence
  };
  for (const Row& row : rows) {
    early->SetRightInfluence(row.earlyRight);
    late->SetLeftInfluence(row.lateLeft);
    Real value = -1.0f;
    EXPECT_EQ(Evaluate(row.at, &value), row.result) << row.at;
    if (row.result == 1) {
      EXPECT_FLOAT_EQ(value, row.value) << row.at;
    }
  }
}

TEST_F(TrackEvaluation, TimeTrackBendsTheSequenceTime)
{
  // The time track holds 0.5 over [0, 4]: every time of the sequence maps to its middle, 2 s.
  auto* timeTrack = static_cast<DescTrack*>(DescTrack::Alloc());
  object->InsertTrackLast(timeTrack);
  timeTrack->SetParameterId(object, ParameterId(ParameterIdLevel(TIMETRACK_ID)));
  ASSERT_TRUE(timeTrack->IsTimeTrack());
  AddSequence(timeTrack, 0, 4, 0, {{0, 0.5f}, {4, 0.5f}});
  DescSequence* sequence = AddSequence(
    track, 1, 3, 0,
    {{1, 10.0f, CURVE_MODE_LINEAR, CURVE_MODE_LINEAR}, {3, 30.0f, CURVE_MODE_LINEAR, CURVE_MODE_LINEAR}});
  sequence->SetLink(timeTrack);
  Real value = 0.0f;
  EXPECT_EQ(Evaluate(1.2, &value), 1);
  EXPECT_NEAR(track->last.time, 2.0, 1e-5);
  EXPECT_NEAR(value, 20.0f, 1e-4);
  // Outside the time track's sequences the time is left alone.
  timeTrack->GetFirstSequence()->SetT2(BaseTime(1, 1));
  EXPECT_EQ(Evaluate(2.5, &value), 1);
  EXPECT_NEAR(track->last.time, 2.5, 1e-5);
  EXPECT_NEAR(value, 25.0f, 1e-4);
}

TEST_F(TrackEvaluation, BusyAndSwitchedOffTracksAnswerOne)
{
  AddSequence(track, 1, 2, 0, {{1.0, 10.0f}, {2.0, 20.0f}});
  int32 inner = -1;
  track->inside = [&](RecordingTrack* self) {
    BaseTime time(3, 2);
    inner = self->Animate(&document, object, time, 0, nullptr);
  };
  EXPECT_EQ(Evaluate(1.5), 1);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(track->calls, 1) << "the inner evaluation ran no kind code";
  track->inside = nullptr;
  track->SetBit(BIT_TRACK_OFF);
  EXPECT_EQ(Evaluate(1.5), 1);
  EXPECT_EQ(track->calls, 1);
}

TEST_F(TrackEvaluation, OutsideADocumentThirtyFramesPerSecond)
{
  auto* alone = new RecordingTrack;
  AddSequence(alone, 1, 2, 2, {{1.0, 10.0f}, {2.0, 20.0f}});
  Real value = 0.0f;
  // The cycle is 1 s + 1/30 s: 2.5 s is 1.4667 s into the loop.
  EXPECT_EQ(alone->Animate(nullptr, nullptr, BaseTime(5, 2), 0, &value), 1);
  EXPECT_EQ(alone->last.fps, 30);
  EXPECT_NEAR(alone->last.time, 2.5 - (1.0 + 1.0 / 30.0), 1e-5);
  delete alone;
}

TEST_F(TrackEvaluation, TimesThatAreNotFiniteNeitherHangNorCrash)
{
  DescSequence* sequence = AddSequence(track, 1, 2, 2, {{1.0, 10.0f}, {2.0, 20.0f}});
  const BaseTime infinite = BaseTime::FromFields(1.0f, 0.0f);
  const BaseTime undefined = BaseTime::FromFields(0.0f, 0.0f);
  for (const BaseTime& time : {infinite, undefined}) {
    Real value = 0.0f;
    track->Animate(&document, object, time, 0, &value);
    EXPECT_FALSE(track->GetBit(BIT_ANIMATED));
  }
  // A key at a time that is no number, and a frame rate of 0.
  Key(sequence, 1)->SetTime(undefined);
  document.SetFps(0);
  Real value = 0.0f;
  EXPECT_EQ(Evaluate(1.5, &value), 1);
  EXPECT_TRUE(std::isfinite(value));
  // Keys out of order, as a file may hold them, still give a key's value.
  Key(sequence, 1)->SetTime(BaseTime(1, 2));
  EXPECT_EQ(Evaluate(1.5, &value), 1);
  EXPECT_TRUE(value == 10.0f || value == 20.0f) << value;
}

} // namespace
