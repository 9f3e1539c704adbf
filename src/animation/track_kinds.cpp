// The classes of the track kinds without behaviour of their own: their default names, flags, timeline
// heights and allocators. The registry gets their allocators from the table of built-in classes.
#include "animation/track_kinds.h"

#include <new>

#include "resource/ge_load_string.h"

namespace {

// What a kind's track answers beyond its type.
struct TrackKindInfo
{
  int32 kind;
  int32 nameId; // 0: the base name
  int32 flags;
  int32 height;
  bool inert; // Animate answers 1 without effect
};

constexpr TrackKindInfo TRACK_KINDS[] = {
  {ANIM_FADE, 11527, 0, 0, false},
  {ANIM_POS, 11539, 0, 0, false},
  {ANIM_SCALE, 11528, 0, 0, false},
  {ANIM_ROT, 11529, 0, 0, false},
  {ANIM_ALIGNTOSPLINE, 11530, 0, 0, false},
  {ANIM_KINEMATIC, 11533, 0, 0, false},
  {ANIM_ALIGNTOPATH, 11590, 0, 0, false},
  {ANIM_TARGET, 11591, 0, 0, false},
  {ANIM_TEXTURE, 11538, 0, 0, false},
  {ANIM_MORPH, 11534, 0, 30, false},
  {ANIM_PULSATE, 11536, 0, 0, false},
  {ANIM_VIBRATE, 11537, TRACKFLAG_QUICK, 0, false},
  {ANIM_PLA, 11745, 0, 30, false},
  {ANIM_MARKER, 0, TRACKFLAG_QUICK, 0, true},
  {ANIM_FOLDER, 11756, 0, 0, true},
  {ANIM_SOUND, 11761, TRACKFLAG_QUICK, 50, false},
  {ANIM_PARAMETER, 11985, 0, 0, false},
  {ANIM_CPLUGIN, 0, 0, 0, false},
  {ANIM_DATA, 16534, TRACKFLAG_QUICK | TRACKFLAG_PARAMETER_ID, 0, false},
  {ANIM_HIERARCHYMORPH, 16387, 0, 30, false},
  {ANIM_BLEND, 16434, 0, 30, false},
};

constexpr const TrackKindInfo& InfoOf(int32 kind)
{
  for (const TrackKindInfo& info : TRACK_KINDS)
    if (info.kind == kind) return info;
  return TRACK_KINDS[0];
}

} // namespace

template <int32 KIND>
String KindTrack<KIND>::GetDefaultName() const
{
  constexpr int32 nameId = InfoOf(KIND).nameId;
  return nameId != 0 ? GeLoadString(nameId) : BaseTrack::GetDefaultName();
}

template <int32 KIND>
int32 KindTrack<KIND>::Animate(const AnimationInfo& info, int32 flags, void* extra)
{
  if constexpr (InfoOf(KIND).inert) return 1;
  return BaseTrack::Animate(info, flags, extra);
}

template <int32 KIND>
int32 KindTrack<KIND>::GetTrackFlags() const
{
  return InfoOf(KIND).flags;
}

template <int32 KIND>
int32 KindTrack<KIND>::GetTimelineHeight() const
{
  return InfoOf(KIND).height;
}

template <int32 KIND>
ListNode* KindTrack<KIND>::Alloc()
{
  static_assert(InfoOf(KIND).kind == KIND, "every track kind has its row");
  return new (std::nothrow) KindTrack<KIND>;
}

template <int32 KIND>
ListNode* KindSequence<KIND>::Alloc()
{
  return new (std::nothrow) KindSequence<KIND>;
}

template <int32 KIND>
ListNode* KindKey<KIND>::Alloc()
{
  return new (std::nothrow) KindKey<KIND>;
}

#define HLV_TRACK_KIND(kind) template class KindTrack<kind>;
#define HLV_SEQUENCE_KIND(kind) template class KindSequence<kind>;
#define HLV_KEY_KIND(kind) template class KindKey<kind>;

HLV_TRACK_KIND(ANIM_FADE)
HLV_TRACK_KIND(ANIM_POS)
HLV_TRACK_KIND(ANIM_SCALE)
HLV_TRACK_KIND(ANIM_ROT)
HLV_TRACK_KIND(ANIM_ALIGNTOSPLINE)
HLV_TRACK_KIND(ANIM_KINEMATIC)
HLV_TRACK_KIND(ANIM_ALIGNTOPATH)
HLV_TRACK_KIND(ANIM_TARGET)
HLV_TRACK_KIND(ANIM_TEXTURE)
HLV_TRACK_KIND(ANIM_MORPH)
HLV_TRACK_KIND(ANIM_PULSATE)
HLV_TRACK_KIND(ANIM_VIBRATE)
HLV_TRACK_KIND(ANIM_PLA)
HLV_TRACK_KIND(ANIM_MARKER)
HLV_TRACK_KIND(ANIM_FOLDER)
HLV_TRACK_KIND(ANIM_SOUND)
HLV_TRACK_KIND(ANIM_PARAMETER)
HLV_TRACK_KIND(ANIM_CPLUGIN)
HLV_TRACK_KIND(ANIM_DATA)
HLV_TRACK_KIND(ANIM_HIERARCHYMORPH)
HLV_TRACK_KIND(ANIM_BLEND)

HLV_SEQUENCE_KIND(ANIM_FADE)
HLV_SEQUENCE_KIND(ANIM_POS)
HLV_SEQUENCE_KIND(ANIM_SCALE)
HLV_SEQUENCE_KIND(ANIM_ROT)
HLV_SEQUENCE_KIND(ANIM_ALIGNTOSPLINE)
HLV_SEQUENCE_KIND(ANIM_KINEMATIC)
HLV_SEQUENCE_KIND(ANIM_ALIGNTOPATH)
HLV_SEQUENCE_KIND(ANIM_TARGET)
HLV_SEQUENCE_KIND(ANIM_TEXTURE)
HLV_SEQUENCE_KIND(ANIM_MORPH)
HLV_SEQUENCE_KIND(ANIM_PULSATE)
HLV_SEQUENCE_KIND(ANIM_VIBRATE)
HLV_SEQUENCE_KIND(ANIM_PLA)
HLV_SEQUENCE_KIND(ANIM_MARKER)
HLV_SEQUENCE_KIND(ANIM_FOLDER)
HLV_SEQUENCE_KIND(ANIM_SOUND)
HLV_SEQUENCE_KIND(ANIM_PARAMETER)
HLV_SEQUENCE_KIND(ANIM_CPLUGIN)
HLV_SEQUENCE_KIND(ANIM_DATA)
HLV_SEQUENCE_KIND(ANIM_HIERARCHYMORPH)
HLV_SEQUENCE_KIND(ANIM_BLEND)

HLV_KEY_KIND(ANIM_FADE)
HLV_KEY_KIND(ANIM_POS)
HLV_KEY_KIND(ANIM_SCALE)
HLV_KEY_KIND(ANIM_ROT)
HLV_KEY_KIND(ANIM_ALIGNTOSPLINE)
HLV_KEY_KIND(ANIM_KINEMATIC)
HLV_KEY_KIND(ANIM_ALIGNTOPATH)
HLV_KEY_KIND(ANIM_TARGET)
HLV_KEY_KIND(ANIM_TEXTURE)
HLV_KEY_KIND(ANIM_MORPH)
HLV_KEY_KIND(ANIM_PULSATE)
HLV_KEY_KIND(ANIM_VIBRATE)
HLV_KEY_KIND(ANIM_PLA)
HLV_KEY_KIND(ANIM_FOLDER)
HLV_KEY_KIND(ANIM_SOUND)
HLV_KEY_KIND(ANIM_TIME)
HLV_KEY_KIND(ANIM_PARAMETER)
HLV_KEY_KIND(ANIM_CPLUGIN)
HLV_KEY_KIND(ANIM_DATA)
HLV_KEY_KIND(ANIM_HIERARCHYMORPH)
