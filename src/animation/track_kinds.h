// The track kinds: every animation is a track of one kind holding sequences and keys of the same kind.
// A kind n has the track class n + 100, the sequence class n + 200 and the key class n + 300; files
// store the class ids, GetType answers the kind. The classes of the kinds are the KindTrack,
// KindSequence and KindKey templates below over the layer that holds a kind's data (key_data.h) or
// evaluation (morph_animation.h); parameter tracks and markers have classes of their own.
#pragma once

#include <type_traits>

#include "animation/base_key.h"
#include "animation/base_sequence.h"
#include "animation/base_track.h"
#include "animation/key_data.h"
#include "animation/morph_animation.h"
#include "animation/sound_track.h"

// The kinds, named after the type names of the chunked files' XML form.
enum : int32
{
  ANIM_FADE = 5201,
  ANIM_POS = 5202,
  ANIM_SCALE = 5203,
  ANIM_ROT = 5204,
  ANIM_ALIGNTOSPLINE = 5205,
  ANIM_KINEMATIC = 5206,
  ANIM_ALIGNTOPATH = 5207,
  ANIM_TARGET = 5208,
  ANIM_TEXTURE = 5209,
  ANIM_MORPH = 5210,
  ANIM_PULSATE = 5211,
  ANIM_VIBRATE = 5212,
  ANIM_PLUGIN = 5213, // only its class ids exist: they make the plug-in classes of 5221
  ANIM_PLA = 5214,
  ANIM_MARKER = 5215,
  ANIM_FOLDER = 5216,
  ANIM_SOUND = 5217,
  ANIM_TIME = 5219, // only a key class
  ANIM_PARAMETER = 5220,
  ANIM_CPLUGIN = 5221,
  ANIM_BASE = 5222, // the bases themselves
  ANIM_VALUE = 5224,
  ANIM_DATA = 5225,
  ANIM_HIERARCHYMORPH = 5226,
  ANIM_BLEND = 5227, // a track and a sequence, no key
};

constexpr int32 TRACK_CLASS_OFFSET = 100;
constexpr int32 SEQUENCE_CLASS_OFFSET = 200;
constexpr int32 KEY_CLASS_OFFSET = 300;

// Class ids of the kinds that other code names.
enum : int32
{
  TRACK_CLASS_VALUE = ANIM_VALUE + TRACK_CLASS_OFFSET,       // 5324, parameter tracks
  SEQUENCE_CLASS_VALUE = ANIM_VALUE + SEQUENCE_CLASS_OFFSET, // 5424
  KEY_CLASS_VALUE = ANIM_VALUE + KEY_CLASS_OFFSET,           // 5524
};

// A track of a kind: its name, flags and timeline height, over the layer that holds the kind's
// behaviour (the base for kinds that evaluate nothing).
template <int32 KIND, class BASE = BaseTrack>
class KindTrack : public BASE
{
public:
  int32 GetType() const override { return KIND; }
  int32 GetDiskType() const override { return KIND + TRACK_CLASS_OFFSET; }
  bool IsInstanceOf(int32 type) const override { return type == KIND || BASE::IsInstanceOf(type); }
  String GetDefaultName() const override;
  int32 Animate(const AnimationInfo& info, int32 flags, void* extra) override;
  int32 GetTrackFlags() const override;
  int32 GetTimelineHeight() const override;
  using BaseTrack::Animate;

  static ListNode* Alloc();
};

// Sequences and keys of a kind over the layer that holds the kind's data. A layer that needs its kind
// (for its defaults or its chunk id) takes it in its constructor.
template <int32 KIND, class BASE = BaseSequence>
class KindSequence : public BASE
{
public:
  KindSequence() requires std::is_default_constructible_v<BASE>
  = default;
  KindSequence() requires(!std::is_default_constructible_v<BASE>) : BASE(KIND) {}
  int32 GetType() const override { return KIND; }
  int32 GetDiskType() const override { return KIND + SEQUENCE_CLASS_OFFSET; }
  bool IsInstanceOf(int32 type) const override { return type == KIND || BASE::IsInstanceOf(type); }

  static ListNode* Alloc();
};

template <int32 KIND, class BASE = BaseKey>
class KindKey : public BASE
{
public:
  KindKey() requires std::is_default_constructible_v<BASE>
  = default;
  KindKey() requires(!std::is_default_constructible_v<BASE>) : BASE(KIND) {}
  int32 GetType() const override { return KIND; }
  int32 GetDiskType() const override { return KIND + KEY_CLASS_OFFSET; }
  int32 GetSecondDiskType() const override { return KIND + KEY_CLASS_OFFSET; }
  bool IsInstanceOf(int32 type) const override { return type == KIND || BASE::IsInstanceOf(type); }

  static ListNode* Alloc();
};

using FadeTrack = KindTrack<ANIM_FADE>;
using PositionTrack = KindTrack<ANIM_POS>;
using ScaleTrack = KindTrack<ANIM_SCALE>;
using RotationTrack = KindTrack<ANIM_ROT>;
using AlignToSplineTrack = KindTrack<ANIM_ALIGNTOSPLINE>;
using KinematicTrack = KindTrack<ANIM_KINEMATIC>;
using AlignToPathTrack = KindTrack<ANIM_ALIGNTOPATH>;
using TargetTrack = KindTrack<ANIM_TARGET>;
using TextureTrack = KindTrack<ANIM_TEXTURE>;
using MorphTrack = KindTrack<ANIM_MORPH, MorphTrackData>;
using PulsateTrack = KindTrack<ANIM_PULSATE>;
using VibrateTrack = KindTrack<ANIM_VIBRATE>;
using PLATrack = KindTrack<ANIM_PLA, PLATrackData>;
using MarkerTrack = KindTrack<ANIM_MARKER>;
using FolderTrack = KindTrack<ANIM_FOLDER>;
using SoundTrack = KindTrack<ANIM_SOUND, SoundTrackData>;
using ParameterTrack = KindTrack<ANIM_PARAMETER>;
using DataTrack = KindTrack<ANIM_DATA, DataTrackData>;
using HierarchyMorphTrack = KindTrack<ANIM_HIERARCHYMORPH, HierarchyMorphTrackData>;
using BlendTrack = KindTrack<ANIM_BLEND>;

using FadeSequence = KindSequence<ANIM_FADE>;
using PositionSequence = KindSequence<ANIM_POS>;
using ScaleSequence = KindSequence<ANIM_SCALE>;
using RotationSequence = KindSequence<ANIM_ROT>;
using AlignToSplineSequence = KindSequence<ANIM_ALIGNTOSPLINE>;
using KinematicSequence = KindSequence<ANIM_KINEMATIC>;
using AlignToPathSequence = KindSequence<ANIM_ALIGNTOPATH>;
using TargetSequence = KindSequence<ANIM_TARGET>;
using TextureSequence = KindSequence<ANIM_TEXTURE, TextureSequenceData>;
using MorphSequence = KindSequence<ANIM_MORPH, CurveSequenceData>;
using PulsateSequence = KindSequence<ANIM_PULSATE>;
using VibrateSequence = KindSequence<ANIM_VIBRATE>;
using PLASequence = KindSequence<ANIM_PLA, CurveSequenceData>;
using MarkerSequence = KindSequence<ANIM_MARKER>;
using FolderSequence = KindSequence<ANIM_FOLDER, FolderSequenceData>;
using SoundSequence = KindSequence<ANIM_SOUND, SoundSequenceData>;
using ParameterSequence = KindSequence<ANIM_PARAMETER>;
using DataSequence = KindSequence<ANIM_DATA>;
using HierarchyMorphSequence = KindSequence<ANIM_HIERARCHYMORPH, CurveSequenceData>;
using BlendSequence = KindSequence<ANIM_BLEND, BlendSequenceData>;

using FadeKey = KindKey<ANIM_FADE, StoredValuesKey>;
using PositionKey = KindKey<ANIM_POS, PSRKey>;
using ScaleKey = KindKey<ANIM_SCALE, PSRKey>;
using RotationKey = KindKey<ANIM_ROT, PSRKey>;
using AlignToSplineKey = KindKey<ANIM_ALIGNTOSPLINE, NameKey>;
using KinematicKey = KindKey<ANIM_KINEMATIC, NameKey>;
using AlignToPathKey = KindKey<ANIM_ALIGNTOPATH, StoredValuesKey>;
using TargetKey = KindKey<ANIM_TARGET, NameKey>;
using TextureKey = KindKey<ANIM_TEXTURE, TextureKeyData>;
using MorphKey = KindKey<ANIM_MORPH, MorphKeyData>;
using PulsateKey = KindKey<ANIM_PULSATE, StoredValuesKey>;
using VibrateKey = KindKey<ANIM_VIBRATE, StoredValuesKey>;
using PLAKey = KindKey<ANIM_PLA, PLAKeyData>;
using FolderKey = KindKey<ANIM_FOLDER, StoredValuesKey>;
using SoundKey = KindKey<ANIM_SOUND, SoundKeyData>;
using TimeKey = KindKey<ANIM_TIME, TimeKeyData>;
using ParameterKey = KindKey<ANIM_PARAMETER, ParameterKeyData>;
using DataKey = KindKey<ANIM_DATA, DataKeyData>;
using HierarchyMorphKey = KindKey<ANIM_HIERARCHYMORPH>;
