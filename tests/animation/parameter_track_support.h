// What the parameter-track tests share: parameter tracks built from a few numbers, and a track that
// records what its evaluation was handed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "animation/desc_track.h"
#include "resource/shipped_description_fixture.h"

namespace parameter_track_test {

// Tests that need the element descriptions, so that tracks complete their parameter ids.
using DescribedTest = ShippedDescriptionTest;

struct KeyValues
{
  double time;
  Real value;
  int32 leftMode = CURVE_MODE_NEIGHBOUR;
  int32 rightMode = CURVE_MODE_AUTO;
};

// A sequence [t1, t2] with the loop extension t3 holding the keys (seconds on the 1/1000 s grid),
// inserted into the track when one is given.
inline DescSequence* AddSequence(BaseTrack* track, double t1, double t2, double t3,
                                 std::initializer_list<KeyValues> keys)
{
  auto* sequence = static_cast<DescSequence*>(DescSequence::Alloc());
  BaseTime t;
  t.SetSecond(Real(t1));
  sequence->SetT1(t);
  t.SetSecond(Real(t2));
  sequence->SetT2(t);
  t.SetSecond(Real(t3));
  sequence->SetT3(t);
  for (const KeyValues& wanted : keys) {
    auto* key = static_cast<DescKey*>(DescKey::Alloc());
    t.SetSecond(Real(wanted.time));
    key->SetTime(t);
    DescKeyData data;
    data.value = wanted.value;
    data.leftMode = wanted.leftMode;
    data.rightMode = wanted.rightMode;
    key->SetData(data);
    EXPECT_TRUE(sequence->InsertKey(key, false));
  }
  if (track != nullptr) {
    EXPECT_TRUE(track->InsertSequence(sequence, false, false));
  }
  return sequence;
}

inline std::vector<std::string>& CallLog()
{
  static std::vector<std::string> log;
  return log;
}

// A parameter track that records every evaluation (its name into the call log) and the record it was
// handed, then evaluates as a parameter track does. A hook may run inside the evaluation.
class RecordingTrack : public DescTrack
{
public:
  int32 Animate(const AnimationInfo& info, int32 flags, void* extra) override
  {
    ++calls;
    last = info;
    lastFlags = flags;
    CallLog().push_back(GetOwnName().GetUtf8());
    if (inside) inside(this);
    return DescTrack::Animate(info, flags, extra);
  }
  using DescTrack::Animate;
  int32 GetTrackFlags() const override { return trackFlags; }

  int32 calls = 0;
  int32 lastFlags = 0;
  AnimationInfo last;
  int32 trackFlags = TRACKFLAG_QUICK | TRACKFLAG_PARAMETER_ID;
  std::function<void(RecordingTrack*)> inside;
};

} // namespace parameter_track_test
