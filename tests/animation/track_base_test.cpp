// Tracks, sequences and keys: insertion and refusal, the acting sequence, remapping, loops, the
// sequence and key parameters, copies and the kinds' registration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "animation/animation_module.h"
#include "animation/marker_key.h"
#include "animation_test_support.h"
#include "foundation/container_data.h"
#include "foundation/pool_list.h"
#include "objects/particle_object.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/base_tag.h"

using namespace animation_test;

namespace {

// Exercises the animation module's track, sequence and key classes through their public calls:
// registration of kinds and class ids, each kind's flags, ordered and refused insertion, lookup by
// time, time remapping, loop wrapping, clamping of the sequence and key parameters, copies and the
// document's animated range. Each test builds fresh elements from the factory calls and deletes
// what it still owns, so nothing carries over between tests or between table rows. Ranges and
// KeyTimes flatten a track's sequences and a sequence's keys into vectors in list order, so one
// expectation checks a whole ordering at once.
class TrackTest : public testing::Test
{
protected:
  // Runs before each test so every kind is registered before any factory call below creates an
  // element from a kind or class id.
  void SetUp() override { RegisterAnimationClasses(); }
};

// The sequences' ranges in list order.
std::vector<std::pair<Real, Real>> Ranges(const BaseTrack& track)
{
  // Each entry is one sequence's (T1, T2) in seconds, so comparing the whole vector checks both
  // the list order and every bound.
  std::vector<std::pair<Real, Real>> out;
  // GetNext returns the generic list node, hence the cast back to BaseSequence; the walk ends at
  // the last sequence's null successor.
  for (BaseSequence* s = track.GetFirstSequence(); s != nullptr; s = static_cast<BaseSequence*>(s->GetNext()))
    out.emplace_back(s->GetT1().GetSecond(), s->GetT2().GetSecond());
  return out;
}

// Key times in seconds in list order; a sequence without keys gives an empty vector.
std::vector<Real> KeyTimes(const BaseSequence& sequence)
{
  std::vector<Real> out;
  for (BaseKey* k = sequence.GetFirstKey(); k != nullptr; k = static_cast<BaseKey*>(k->GetNext()))
    out.push_back(k->GetTime().GetSecond());
  return out;
}

} // namespace

// Checks the registry from both sides: ids that create nothing in a family return nullptr, and ids
// that do create something report a kind as type, a class id as disk type and the family's base
// type.
TEST_F(TrackTest, KindsAreRegisteredUnderKindAndClassId)
{
  // 5313 is asked for as a track and comes back with the plug-in kind as its type but 5321 as its
  // disk type, so for this class the type and the stored class id differ.
  BaseTrack* plugin = NewTrack(5313);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->GetType(), ANIM_CPLUGIN) << "the old plug-in class id makes the plug-in kind";
  EXPECT_EQ(plugin->GetDiskType(), 5321);
  delete plugin;
  EXPECT_EQ(NewKeyById(5227), nullptr) << "blends have no keys";
  EXPECT_EQ(NewTrackById(5219), nullptr) << "the time kind has only a key";
  EXPECT_EQ(NewTrackById(5213), nullptr);
  for (int32 id : {5218, 5222, 5223}) EXPECT_EQ(NewTrackById(id), nullptr) << id;
  // Both ids create a key of the time kind, so that kind can be reached through two key class ids.
  for (int32 id : {5219, 5519}) {
    BaseList2D* key = NewKeyById(id);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetType(), ANIM_TIME);
    delete key;
  }
  BaseList2D* morph = NewKeyById(5210);
  ASSERT_NE(morph, nullptr);
  EXPECT_TRUE(morph->IsInstanceOf(5210));
  EXPECT_TRUE(morph->IsInstanceOf(NODE_TYPE_KEY));
  EXPECT_TRUE(morph->IsInstanceOf(NODE_TYPE_BASELIST2D));
  // By the loop below a kind's key class id is kind + 300, so 5510 would be the morph key's own
  // id; IsInstanceOf answers for the kind, the key family and the list base, but not for that id.
  EXPECT_FALSE(morph->IsInstanceOf(5510)) << "never the own class id";
  EXPECT_FALSE(morph->IsInstanceOf(NODE_TYPE_SEQUENCE));
  EXPECT_EQ(morph->GetBaseType(), NODE_TYPE_KEY);
  delete morph;

  // Every kind's three classes answer the kind, their class id and their family.
  for (int32 kind : {5201, 5202, 5203, 5204, 5205, 5206, 5207, 5208, 5209, 5210, 5211,
                     5212, 5214, 5215, 5216, 5217, 5220, 5221, 5225, 5226, 5227}) {
    const int32 families[] = {REGISTRYTYPE_TRACK, REGISTRYTYPE_SEQUENCE, REGISTRYTYPE_KEY};
    for (int32 f = 0; f < 3; ++f) {
      // Kind 5227 has no key class, which matches NewKeyById(5227) returning nullptr above.
      if (kind == 5227 && f == 2) continue;
      for (int32 id : {kind, kind + 100 * (f + 1)}) {
        BaseList2D* element = NewElementById(id, families[f]);
        ASSERT_NE(element, nullptr) << id;
        EXPECT_EQ(element->GetType(), kind);
        EXPECT_EQ(element->GetDiskType(), kind + 100 * (f + 1));
        // The expected base type steps by 100 per family index, starting at NODE_TYPE_TRACK.
        EXPECT_EQ(element->GetBaseType(), NODE_TYPE_TRACK + 100 * f);
        delete element;
      }
    }
  }
}

// Each row holds one kind's expected track flags, timeline height and the result of Animate called
// with a default AnimationInfo, time 0 and no element.
TEST_F(TrackTest, KindsAnswerTheirFlagsHeightsAndEvaluation)
{
  const struct
  {
    int32 kind, flags, height, animate;
  } cases[] = {
    // Without an element the point-level kind answers 0; the morph, data and hierarchy-morph kinds
    // answer 1 without a key.
    {5201, 0, 0, 0},  {5210, 0, 30, 1}, {5212, 1, 0, 0}, {5214, 0, 30, 0}, {5215, 1, 0, 1},  {5216, 0, 0, 1},
    {5217, 1, 50, 0}, {5221, 0, 0, 0},  {5225, 5, 0, 1}, {5226, 0, 30, 1}, {5227, 0, 30, 0},
  };
  for (const auto& c : cases) {
    BaseTrack* track = NewTrack(c.kind);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetTrackFlags(), c.flags) << c.kind;
    EXPECT_EQ(track->GetTimelineHeight(), c.height) << c.kind;
    // With no element passed, the animate column records each kind's answer to that empty case,
    // not a real evaluation.
    EXPECT_EQ(track->Animate(AnimationInfo(), 0, nullptr), c.animate) << c.kind;
    delete track;
  }
}

// The two flags act as check-for-overlap and refuse-on-overlap: with both set an overlapping
// sequence is turned away and stays unlinked, with only the first set it is inserted anyway, and
// with neither the kind still has to match.
TEST_F(TrackTest, InsertSequenceKeepsOrderAndRefusesOnRequest)
{
  BaseTrack* track = NewTrack(ANIM_POS);
  ASSERT_TRUE(track->InsertSequence(NewSequence(ANIM_POS, 0, 10), true, true));
  BaseSequence* wrong = NewSequence(ANIM_SCALE, 30, 40);
  // Refused sequences stay with the caller, hence the delete right after.
  EXPECT_FALSE(track->InsertSequence(wrong, false, false)) << "another kind";
  delete wrong;

  BaseSequence* touching = NewSequence(ANIM_POS, 10, 20);
  EXPECT_FALSE(track->InsertSequence(touching, true, true)) << "touching counts as overlap";
  EXPECT_EQ(touching->GetUp(), nullptr);
  EXPECT_TRUE(track->InsertSequence(touching, true, false)) << "check alone only reports";
  EXPECT_EQ(Ranges(*track), (std::vector<std::pair<Real, Real>>{{0, 10}, {10, 20}}));
  // A sequence already linked into a list is refused even with both flags off.
  EXPECT_FALSE(track->InsertSequence(touching, false, false)) << "a sequence in a list";

  // Unlinked from the track before it is deleted, so the track keeps no entry for the freed
  // sequence.
  touching->Remove();
  delete touching;
  track->InsertSequence(NewSequence(ANIM_POS, 30, 40), true, true);
  // Insertion keeps time order: 15–16 lands between 0–10 and 30–40, and -5 to -1 goes in front of
  // all.
  EXPECT_TRUE(track->InsertSequence(NewSequence(ANIM_POS, 15, 16), true, true));
  EXPECT_TRUE(track->InsertSequence(NewSequence(ANIM_POS, -5, -1), true, true));
  EXPECT_EQ(Ranges(*track), (std::vector<std::pair<Real, Real>>{{-5, -1}, {0, 10}, {15, 16}, {30, 40}}));
  // 16 s is the end of the 15–16 sequence, so a range starting there overlaps; 17–29 lies wholly
  // inside the gap before 30 and does not.
  EXPECT_TRUE(track->HasOverlap(Sec(16), Sec(20), nullptr));
  EXPECT_FALSE(track->HasOverlap(Sec(17), Sec(29), nullptr));
  // The static form accepts a null track and reports no overlap.
  EXPECT_FALSE(BaseTrack::HasOverlap(nullptr, Sec(0), Sec(1), nullptr));
  delete track;
}

// Two position sequences, a over 0–10 with keys at 0 and 10 and b over 20–30 with a key at 20;
// each row sets the influence flags and asks FindSequence for one time.
TEST_F(TrackTest, FindSequenceByCoverThenInfluence)
{
  const struct
  {
    const char* what;
    bool right, left, emptyFirst;
    Real time;
    bool includeEmpty;
    Real expected; // T1 of the answer, NAN for none
  } cases[] = {
    {"right influence of the earlier end wins", true, true, false, 15, false, 0},
    {"without it the later start", false, true, false, 15, false, 20},
    {"neither: none", false, false, false, 15, false, NAN},
    {"covering", true, true, false, 25, false, 20},
    {"touching ends cover", false, false, false, 10, false, 0},
    {"before all, by left influence", false, true, false, -3, false, 0},
    {"an empty sequence is passed over", true, true, true, 5, false, 20},
    {"unless asked for", true, true, true, 5, true, 0},
  };
  for (const auto& c : cases) {
    BaseTrack* track = NewTrack(ANIM_POS);
    BaseSequence* a = NewSequence(ANIM_POS, 0, 10, 0, {0, 10});
    // FlushAll leaves a with no keys, so the last two rows can test whether includeEmpty lets an
    // empty sequence be found.
    if (c.emptyFirst) a->GetKeyList()->FlushAll();
    BaseSequence* b = NewSequence(ANIM_POS, 20, 30, 0, {20});
    a->SetRightInfluence(c.right);
    a->SetLeftInfluence(c.left);
    b->SetLeftInfluence(c.left);
    // b never influences to its right, so only a's right flag and both left flags vary by row.
    b->SetRightInfluence(false);
    track->InsertSequence(a, false, false);
    track->InsertSequence(b, false, false);
    // At 15 s nothing covers the time: with a's right influence a (T1 0) is found, without it b's
    // left influence gives b (T1 20), and with neither the answer is null.
    BaseSequence* found = track->FindSequence(Sec(c.time), c.includeEmpty);
    if (std::isnan(c.expected))
      EXPECT_EQ(found, nullptr) << c.what;
    else
      EXPECT_TRUE(found != nullptr && found->GetT1().GetSecond() == c.expected) << c.what;
    delete track;
  }
}

// Every row starts from the same fade sequence, T1 1, T2 2, T3 1 and keys 1, 1.5 and 2, then
// remaps the whole track in one mode.
TEST_F(TrackTest, RemapTimeMovesAndScalesSequencesAndKeys)
{
  const struct
  {
    int32 mode;
    Real offset, pivot, scale;
    Real t1, t2, t3;
    std::vector<Real> keys;
  } cases[] = {
    {REMAP_MOVE_SCALE, 1, 0, 2, 3, 5, 2, {3, 4, 5}},
    {REMAP_END, -3, 0, 1, 1, -1, 1, {1, 1.5f, 2}},
    {REMAP_START, 2, 0, 1, 3, 2, 1, {1, 1.5f, 2}},
    {REMAP_MOVE_SCALE, 0, 0, -1, -1, -2, 0, {-1, -1.5f, -2}},
  };
  for (const auto& c : cases) {
    BaseTrack* track = NewTrack(ANIM_FADE);
    BaseSequence* s = NewSequence(ANIM_FADE, 1, 2, 1, {1, 1.5f, 2});
    track->InsertSequence(s, false, false);
    // Move-and-scale maps t to (t − pivot) × scale + pivot + offset, so the first row gives T1 1 ×
    // 2 + 1 = 3, T2 5 and keys 3, 4, 5, while T3, a length, is only scaled to 2; the end mode
    // moves only T2 (2 − 3 = −1) and the start mode only T1 (1 + 2 = 3), leaving keys and T3
    // alone.
    track->RemapTime(Sec(c.offset), Sec(c.pivot), Sec(c.scale), c.mode);
    EXPECT_EQ(s->GetT1().GetSecond(), c.t1) << c.mode;
    EXPECT_EQ(s->GetT2().GetSecond(), c.t2) << c.mode;
    // With scale −1 T3 would become −1 and is held at 0, while T1, T2 and the keys are allowed to
    // go negative.
    EXPECT_EQ(s->GetT3().GetSecond(), c.t3) << c.mode << " (never negative)";
    EXPECT_EQ(KeyTimes(*s), c.keys) << c.mode;
    delete track;
  }
  BaseKey* key = static_cast<BaseKey*>(NewKeyById(ANIM_FADE));
  key->SetTime(Sec(3));
  // A lone key follows the same formula: (3 − 1) × 0.5 + 1 + 0 = 2.
  key->RemapTime(BaseTime(), Sec(1), Sec(0.5f), REMAP_MOVE_SCALE);
  EXPECT_EQ(key->GetTime(), Sec(2));
  delete key;
}

TEST_F(TrackTest, InsertKeyKeepsTimeOrder)
{
  BaseSequence* s = NewSequence(ANIM_POS, 0, 5, 0, {1, 3});
  // Makes a free key of the kind at time t; it stays with the caller until a sequence accepts it.
  auto key = [](Real t, int32 kind = ANIM_POS) {
    auto* k = static_cast<BaseKey*>(NewKeyById(kind));
    k->SetTime(Sec(t));
    return k;
  };
  BaseKey* middle = key(2);
  EXPECT_TRUE(s->InsertKey(middle, false));
  EXPECT_EQ(KeyTimes(*s), (std::vector<Real>{1, 2, 3}));
  BaseKey* again = key(3);
  EXPECT_TRUE(s->InsertKey(again, false));
  // Without replacing, a key at a time already taken goes before the existing key of that time.
  EXPECT_EQ(s->GetLastKey()->GetPred(), again) << "equal times: the new key goes first";
  BaseKey* replacing = key(3);
  // With replacing, the last key at 3 s gives its place to the new one, so the count stays four
  // and the earlier 3 s key keeps its position.
  EXPECT_TRUE(s->InsertKey(replacing, true));
  EXPECT_EQ(KeyTimes(*s), (std::vector<Real>{1, 2, 3, 3}));
  EXPECT_EQ(s->GetLastKey(), replacing) << "in place of the last key of that time";
  EXPECT_EQ(replacing->GetPred(), again);
  BaseKey* rotation = key(4, ANIM_ROT);
  // A rotation key is refused by a position sequence and remains the caller's to delete.
  EXPECT_FALSE(s->InsertKey(rotation, false));
  delete rotation;

  // One key: only T1 follows it.
  BaseSequence* one = NewSequence(ANIM_POS, 0, 5, 0, {2});
  // With a single key at 2 s, FitToKeys moves T1 to it and leaves T2 at 5.
  one->FitToKeys();
  EXPECT_EQ(one->GetT1(), Sec(2));
  EXPECT_EQ(one->GetT2(), Sec(5));
  // Merging takes over the range and the keys, replacing keys of equal time.
  BaseSequence* other = NewSequence(ANIM_POS, -1, 9, 0, {2, 7});
  // MergeKeys takes the other sequence by pointer to pointer and sets the caller's pointer to
  // null, so other must not be deleted afterwards; its 2 s key replaces this one's.
  EXPECT_TRUE(one->MergeKeys(&other));
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(KeyTimes(*one), (std::vector<Real>{2, 7}));
  EXPECT_EQ(one->GetT1(), Sec(-1));
  EXPECT_EQ(one->GetT2(), Sec(9));
  delete one;
  // The keys inserted above are linked into s and go with it.
  delete s;
}

// KEY_TIME is written and read back through the generic parameter calls, which keep a key inside
// its sequence's range and its list in time order.
TEST_F(TrackTest, KeyTimeParameterClampsAndResorts)
{
  BaseSequence* s = NewSequence(ANIM_POS, 1, 3, 0, {1, 2, 3});
  BaseKey* first = s->GetFirstKey();
  const ParameterId time{ParameterIdLevel(KEY_TIME)};
  // Asking for 5 s on the first key of a 1–3 s sequence clamps it to 3 s and moves it past the 2 s
  // key, placing it just before the key already at 3 s.
  EXPECT_TRUE(first->SetParameter(time, ContainerData(Sec(5)), 0));
  EXPECT_EQ(first->GetTime(), Sec(3)) << "clamped to T2";
  EXPECT_EQ(s->GetLastKey()->GetPred(), first) << "the key already at 3 s stays last";
  ContainerData value;
  EXPECT_TRUE(first->GetParameter(time, value, 0));
  EXPECT_EQ(value.GetTime(), Sec(3));
  delete s;
  // A key in no sequence has no range to clamp against.
  BaseKey* free = static_cast<BaseKey*>(NewKeyById(ANIM_POS));
  free->SetParameter(time, ContainerData(Sec(-7)), 0);
  EXPECT_EQ(free->GetTime(), Sec(-7)) << "outside a sequence any time";
  delete free;
}

// The document runs at 25 fps, so one frame is 0.04 s; s covers 0–1 s with keys at 0.25 and 0.75,
// and next starts at 5 s, which bounds how far s may grow.
TEST_F(TrackTest, SequenceParametersKeepTheRangeConsistent)
{
  BaseDocument doc;
  doc.SetFps(25);
  auto* element = static_cast<BaseList2D*>(NewObjectById(5140));
  doc.InsertObjectLast(static_cast<BaseObject*>(element));
  BaseTrack* track = NewTrack(ANIM_POS);
  element->InsertTrackLast(track);
  BaseSequence* s = NewSequence(ANIM_POS, 0, 1, 0, {0.25f, 0.75f});
  BaseSequence* next = NewSequence(ANIM_POS, 5, 6);
  track->InsertSequence(s, true, true);
  track->InsertSequence(next, true, true);
  const auto set = [&](int32 id, const ContainerData& v) {
    s->SetParameter(ParameterId(ParameterIdLevel(id)), v, 0);
  };
  const auto loops = [&] {
    ContainerData v;
    s->GetParameter(ParameterId(ParameterIdLevel(SEQUENCE_LOOPS)), v, 0);
    return v.GetReal();
  };

  set(SEQUENCE_LOOPS, ContainerData(2.5f));
  // 2.5 cycles of 1 s plus one 0.04 s frame give 2.5 × 1.04 = 2.6 s.
  EXPECT_FLOAT_EQ(s->GetT3().GetSecond(), 2.6f) << "cycles of the length plus one frame at 25 fps";
  EXPECT_FLOAT_EQ(loops(), 2.5f);
  set(SEQUENCE_LOOPS, ContainerData(10.0f));
  // Ten cycles would run 10.4 s past T2, far into next, so the end stops at 5 s.
  EXPECT_EQ(s->GetEnd(), Sec(5)) << "shortened to the next sequence's start";
  for (Real bad : {-1.0f, std::numeric_limits<Real>::quiet_NaN(), std::numeric_limits<Real>::infinity()}) {
    set(SEQUENCE_LOOPS, ContainerData(bad));
    // A negative, NaN or infinite loop count each resets T3 to zero rather than being stored.
    EXPECT_EQ(s->GetT3(), BaseTime()) << bad;
  }

  set(SEQUENCE_T1, ContainerData(Sec(0.5f)));
  // T1 may not pass the first key at 0.25 s, so a request for 0.5 s gives 0.25 s.
  EXPECT_EQ(s->GetT1(), Sec(0.25f)) << "not past the first key";
  set(SEQUENCE_T2, ContainerData(Sec(0.5f)));
  EXPECT_EQ(s->GetT2(), Sec(0.75f)) << "not before the last key";
  set(SEQUENCE_T2, ContainerData(Sec(7)));
  // Asking for 7 s stops at next's start of 5 s.
  EXPECT_EQ(s->GetT2(), Sec(5)) << "not into the next sequence";
  set(SEQUENCE_T2, ContainerData(Sec(2)));
  set(SEQUENCE_END, ContainerData(Sec(9)));
  // With T2 now at 2 s, an end of 9 s is again cut to 5 s.
  EXPECT_EQ(s->GetEnd(), Sec(5));
  set(SEQUENCE_END, ContainerData(Sec(1)));
  EXPECT_EQ(s->GetEnd(), Sec(2)) << "not before T2";
  set(SEQUENCE_RIGHT_INFLUENCE, ContainerData(int32(0)));
  EXPECT_FALSE(s->GetRightInfluence());
  ContainerData start;
  next->GetParameter(ParameterId(ParameterIdLevel(SEQUENCE_T1)), start, 0);
  next->SetParameter(ParameterId(ParameterIdLevel(SEQUENCE_T1)), ContainerData(Sec(1)), 0);
  // s now ends at 2 s (T2 2, end cut to 2), so next's T1 cannot move back to 1 s.
  EXPECT_EQ(next->GetT1(), Sec(2)) << "not before the previous sequence's end";

  // Outside a document a frame is 1/30 s.
  BaseSequence* loose = NewSequence(ANIM_POS, 0, 1);
  loose->SetParameter(ParameterId(ParameterIdLevel(SEQUENCE_LOOPS)), ContainerData(1.0f), 0);
  // One cycle of the 1 s length plus a 1/30 s frame is 31/30 s.
  EXPECT_EQ(loose->GetT3(), BaseTime(31.0f, 30.0f));
  delete loose;
}

// Each row builds a sequence over T1–T2 with T3 10 and wraps one time at a frame rate; a cycle is
// the length plus one frame.
TEST_F(TrackTest, LoopTimeWrapsIntoTheFirstCycle)
{
  const struct
  {
    Real t1, t2, time;
    int32 fps;
    Real expected;
  } cases[] = {
    {1, 2, 2.5f, 25, 1.46f}, // cycle 1.04 s
    {1, 2, 1.5f, 25, 1.5f},  // inside the first cycle
    {1, 2, 0.5f, 25, 0.5f},  // before the start: unchanged
    {1, 2, 5.16f, 25, 1.0f}, // four whole cycles
    {2, 1, 9.0f, 0, 9.0f},   // ends before it starts: no cycle
    {0, 0, 3.0f, 0, 3.0f},   // no length, no frame rate
    {0, 1, 3.0e8f, 1, 0.0f}, // far past 2^24 cycles, in one step
  };
  for (const auto& c : cases) {
    BaseSequence* s = NewSequence(ANIM_POS, c.t1, c.t2, 10);
    // For 1–2 s at 25 fps the cycle is 1.04 s: 2.5 s lies 1.5 s past T1, one cycle back gives
    // 1.46, and 5.16 s lies exactly four cycles past 1 s; at 1 fps the 0–1 s cycle is 2 s, and 3e8
    // s is a whole number of cycles, reduced to 0 without stepping cycle by cycle.
    EXPECT_NEAR(s->GetLoopTime(c.time, c.fps), c.expected, 1.0e-4f) << c.time;
    delete s;
  }
  BaseSequence* s = NewSequence(ANIM_POS, 0, 1, 0, {0, 0.5f});
  // The expected values match a position measured over the key span 0–0.5 s: 0.25 s is halfway
  // there, and 9 s is held at 1.
  EXPECT_FLOAT_EQ(s->GetRelativePosition(0.25f, 30), 0.5f);
  EXPECT_FLOAT_EQ(s->GetRelativePosition(9.0f, 30), 1.0f);
  delete s;
}

TEST_F(TrackTest, CopiesKeepKindDataOnlyBetweenEqualKinds)
{
  BaseTrack* track = NewTrack(ANIM_POS);
  track->InsertSequence(NewSequence(ANIM_POS, 1, 2, 0.5f, {1, 2}), false, false);
  // The clone carries the whole track, its sequence, the two keys and T3 0.5.
  auto* clone = static_cast<BaseTrack*>(track->GetClone(0, nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetType(), ANIM_POS);
  ASSERT_NE(clone->GetFirstSequence(), nullptr);
  EXPECT_EQ(KeyTimes(*clone->GetFirstSequence()), (std::vector<Real>{1, 2}));
  EXPECT_EQ(clone->GetFirstSequence()->GetT3(), Sec(0.5f));

  BaseSequence* other = NewSequence(ANIM_ROT, 0, 0);
  // Copying into a sequence of another kind still succeeds and carries the range (T2 2) but no
  // keys.
  ASSERT_TRUE(track->GetFirstSequence()->CopyTo(other, 0, nullptr));
  EXPECT_EQ(other->GetT2(), Sec(2));
  EXPECT_EQ(other->GetFirstKey(), nullptr) << "keys only into a sequence of the kind";
  BaseKey* rot = static_cast<BaseKey*>(NewKeyById(ANIM_ROT));
  // Copying a position key into a rotation key succeeds but carries only the time.
  ASSERT_TRUE(track->GetFirstSequence()->GetLastKey()->CopyTo(rot, 0, nullptr));
  EXPECT_EQ(rot->GetTime(), Sec(2)) << "the time only";
  delete rot;
  delete other;
  delete clone;
  delete track;
}

TEST_F(TrackTest, SequenceMessagesAndLinkChecks)
{
  BaseTrack* timeTrack = NewTrack(ANIM_VALUE);
  // A value track given TIMETRACK_ID becomes a time track, and the parameter's first level comes
  // out typed as a real.
  timeTrack->SetParameterId(nullptr, ParameterId(ParameterIdLevel(TIMETRACK_ID)));
  EXPECT_TRUE(timeTrack->IsTimeTrack());
  EXPECT_EQ(timeTrack->GetParameterId().GetLevel(0).dtype, DA_REAL);
  BaseTrack* position = NewTrack(ANIM_POS);
  position->SetParameterId(nullptr, ParameterId(ParameterIdLevel(TIMETRACK_ID)));
  EXPECT_FALSE(position->IsTimeTrack()) << "only parameter tracks take a parameter";

  BaseSequence* s = NewSequence(ANIM_POS, 0, 1);
  CheckLinkData check;
  check.id = ParameterId(ParameterIdLevel(SEQUENCE_TIMETRACK));
  // Both candidates get an answer from MSG_CHECK_LINK; result starts as the opposite of the
  // expectation, so each check also proves Message wrote it: the time track is accepted as the
  // SEQUENCE_TIMETRACK link and the position track is not.
  for (auto [candidate, accepted] : {std::pair{timeTrack, true}, std::pair{position, false}}) {
    check.candidate = candidate;
    check.result = !accepted;
    EXPECT_TRUE(s->Message(MSG_CHECK_LINK, &check));
    EXPECT_EQ(check.result, accepted);
  }
  QueryStateData state;
  s->Message(MSG_QUERY_STATE, &state);
  EXPECT_EQ(state.flags, 2);

  BaseSequence* bent = NewSequence(ANIM_VALUE, 0, 1);
  // bent now belongs to timeTrack and is freed with it below.
  timeTrack->InsertSequence(bent, false, false);
  const ParameterId link{ParameterIdLevel(SEQUENCE_TIMETRACK)};
  // A sequence inside the time track has its link parameter disabled, while a loose sequence has
  // it enabled.
  EXPECT_FALSE(bent->GetParameterEnabling(link, ContainerData(), 0, nullptr)) << "a time track's own";
  EXPECT_TRUE(s->GetParameterEnabling(link, ContainerData(), 0, nullptr));
  delete s;
  delete position;
  delete timeTrack;
}

TEST_F(TrackTest, DocumentRangeCountsEverySequence)
{
  // Installed before the document is built, as the animated range below is gathered from the
  // tracks through these hooks.
  InstallAnimationHooks();
  BaseDocument doc;
  auto* object = static_cast<BaseObject*>(NewObjectById(5140));
  doc.InsertObjectLast(object);
  BaseTrack* a = NewTrack(ANIM_POS);
  a->InsertSequence(NewSequence(ANIM_POS, -2, 1), false, false);
  a->InsertSequence(NewSequence(ANIM_POS, 3, 4, 2), false, false);
  object->InsertTrackLast(a);
  BaseTrack* b = NewTrack(ANIM_FADE);
  b->InsertSequence(NewSequence(ANIM_FADE, 0, 7), false, false);
  object->InsertTrackLast(b);
  BaseTime start, end;
  // The range spans a's first start at −2 s to b's end at 7 s; a's later sequence ends at 4 + 2 =
  // 6 s and does not widen it.
  doc.GetAnimatedTimeRange(&start, &end);
  EXPECT_EQ(start, Sec(-2));
  EXPECT_EQ(end, Sec(7));
  // With T3 5 the 3–4 s sequence now ends at 4 + 5 = 9 s, past b's 7 s.
  a->GetLastSequence()->SetT3(Sec(5));
  doc.GetAnimatedTimeRange(&start, &end);
  EXPECT_EQ(end, Sec(9)) << "with the loop extension";
}

TEST_F(TrackTest, ParticleEmittersAreMadeByIdAndStep)
{
  BaseList2D* made = NewObjectById(NODE_TYPE_PARTICLEOBJECT);
  auto* emitter = dynamic_cast<ParticleObject*>(made);
  ASSERT_NE(emitter, nullptr);
  // The modifier list is built with a pointer-sized element size, as ParticleStep receives it
  // here.
  PoolList modifiers(int32(sizeof(void*)));
  // Stepping stores the step time, which GetStepTime reports back unchanged.
  emitter->ParticleStep(Sec(1.5f), &modifiers);
  EXPECT_EQ(emitter->GetStepTime(), Sec(1.5f));
  delete made;
}
