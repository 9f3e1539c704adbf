// What the animation tests share: the registration of the scene's classes, a parameter-track kind for
// time tracks where none is registered, and small builders of tracks, sequences and keys.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "animation/base_key.h"
#include "animation/base_sequence.h"
#include "animation/base_track.h"
#include "animation/track_kinds.h"
#include "foundation/ge_registry.h"
#include "scene/node_alloc.h"
#include "scene/plugin_layer.h"
#include "scene/scene_test_support.h"

namespace animation_test {

inline BaseTime Sec(Real seconds) { return BaseTime(seconds * 1000.0f, 1000.0f); }

// The parameter kind's classes, as far as time tracks need them.
class ValueTrack : public BaseTrack
{
public:
  int32 GetType() const override { return ANIM_VALUE; }
  int32 GetDiskType() const override { return TRACK_CLASS_VALUE; }
  int32 GetTrackFlags() const override { return TRACKFLAG_QUICK | TRACKFLAG_PARAMETER_ID; }
  bool IsInstanceOf(int32 type) const override { return type == ANIM_VALUE || BaseTrack::IsInstanceOf(type); }
};
class ValueSequence : public BaseSequence
{
public:
  int32 GetType() const override { return ANIM_VALUE; }
  int32 GetDiskType() const override { return SEQUENCE_CLASS_VALUE; }
};
class ValueKey : public BaseKey
{
public:
  int32 GetType() const override { return ANIM_VALUE; }
  int32 GetDiskType() const override { return KEY_CLASS_VALUE; }
};

// Registers the scene's classes and, where the program has none yet, the parameter kind above.
inline void RegisterAnimationClasses()
{
  scene_test::RegisterSceneClasses();
  static NodePlugin records[6];
  static bool done = false;
  if (done) return;
  done = true;
  const struct
  {
    int32 type;
    int32 id;
    ListNode* (*alloc)();
  } rows[] = {
    {REGISTRYTYPE_TRACK, ANIM_VALUE, []() -> ListNode* { return new ValueTrack; }},
    {REGISTRYTYPE_TRACK, TRACK_CLASS_VALUE, []() -> ListNode* { return new ValueTrack; }},
    {REGISTRYTYPE_SEQUENCE, ANIM_VALUE, []() -> ListNode* { return new ValueSequence; }},
    {REGISTRYTYPE_SEQUENCE, SEQUENCE_CLASS_VALUE, []() -> ListNode* { return new ValueSequence; }},
    {REGISTRYTYPE_KEY, ANIM_VALUE, []() -> ListNode* { return new ValueKey; }},
    {REGISTRYTYPE_KEY, KEY_CLASS_VALUE, []() -> ListNode* { return new ValueKey; }},
  };
  for (int32 i = 0; i < 6; ++i) {
    if (RegistryFind(rows[i].id, rows[i].type) != nullptr) continue;
    records[i].id = rows[i].id;
    records[i].allocElement = rows[i].alloc;
    RegisterNodePlugin(rows[i].type, &records[i]);
  }
}

inline BaseTrack* NewTrack(int32 kind) { return static_cast<BaseTrack*>(NewTrackById(kind)); }

// A sequence [t1, t2] with extension t3 and keys at the times (seconds).
inline BaseSequence* NewSequence(int32 kind, Real t1, Real t2, Real t3 = 0.0f,
                                 std::initializer_list<Real> keys = {})
{
  auto* sequence = static_cast<BaseSequence*>(NewSequenceById(kind));
  if (sequence == nullptr) return nullptr;
  sequence->SetT1(Sec(t1));
  sequence->SetT2(Sec(t2));
  sequence->SetT3(Sec(t3));
  for (Real k : keys) {
    auto* key = static_cast<BaseKey*>(NewKeyById(kind));
    key->SetTime(Sec(k));
    EXPECT_TRUE(sequence->InsertKey(key, false));
  }
  return sequence;
}

} // namespace animation_test
