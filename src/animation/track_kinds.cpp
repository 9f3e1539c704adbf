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
  // The ANIM_ kind this row describes; InfoOf matches on it, and the first row with a matching
  // kind wins.
  int32 nameId; // 0: the base name
  // TRACKFLAG bits that GetTrackFlags returns unchanged, for example TRACKFLAG_QUICK |
  // TRACKFLAG_PARAMETER_ID for ANIM_DATA.
  int32 flags;
  // Timeline height that GetTimelineHeight returns: 30 for morph, PLA, hierarchy morph and blend,
  // 50 for sound, 0 for the other rows.
  int32 height;
  bool inert; // Animate answers 1 without effect
};

// One row per kind that has a KindTrack instantiation below (21 rows). Key-only kinds such as
// ANIM_TIME need no row, because KindKey never calls InfoOf.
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

// Searches the table from the start. Callers use it in constant expressions, such as the constexpr
// variable, the if constexpr and the static_assert, so the lookup can happen at compile time. For
// example, InfoOf(ANIM_SOUND) gives flags TRACKFLAG_QUICK and height 50.
constexpr const TrackKindInfo& InfoOf(int32 kind)
{
  for (const TrackKindInfo& info : TRACK_KINDS)
    if (info.kind == kind) return info;
  // An unknown kind silently gets row 0, the fade row. The static_assert in Alloc turns that into
  // a compile error for every KindTrack except fade itself.
  return TRACK_KINDS[0];
}

} // namespace

template <int32 KIND, class BASE>
String KindTrack<KIND, BASE>::GetDefaultName() const
{
  // The branch is fixed per kind at compile time. ANIM_MARKER and ANIM_CPLUGIN have 0 and so take
  // the name BaseTrack gives, even when BASE is another layer; every other kind loads its string
  // resource.
  constexpr int32 nameId = InfoOf(KIND).nameId;
  return nameId != 0 ? GeLoadString(nameId) : BaseTrack::GetDefaultName();
}

template <int32 KIND, class BASE>
int32 KindTrack<KIND, BASE>::Animate(const AnimationInfo& info, int32 flags, void* extra)
{
  // Only the marker and folder rows are inert. Their tracks answer 1 and never reach
  // BASE::Animate; every other kind falls through to its layer's evaluation.
  if constexpr (InfoOf(KIND).inert) return 1;
  return BASE::Animate(info, flags, extra);
}

template <int32 KIND, class BASE>
int32 KindTrack<KIND, BASE>::GetTrackFlags() const
{
  // Read from the kind's row on each call; the track itself stores no flags.
  return InfoOf(KIND).flags;
}

template <int32 KIND, class BASE>
int32 KindTrack<KIND, BASE>::GetTimelineHeight() const
{
  return InfoOf(KIND).height;
}

template <int32 KIND, class BASE>
ListNode* KindTrack<KIND, BASE>::Alloc()
{
  // The explicit instantiations below instantiate Alloc, so a kind given a KindTrack without a
  // table row fails to compile here instead of inheriting fade's name, flags and height.
  static_assert(InfoOf(KIND).kind == KIND, "every track kind has its row");
  // Allocation failure gives a null pointer instead of an exception; the registry's caller sees
  // null.
  return new (std::nothrow) KindTrack<KIND, BASE>;
}

template <int32 KIND, class BASE>
ListNode* KindSequence<KIND, BASE>::Alloc()
{
  // Same as the track allocator, without a table check, since sequences read nothing from
  // TRACK_KINDS.
  return new (std::nothrow) KindSequence<KIND, BASE>;
}

template <int32 KIND, class BASE>
ListNode* KindKey<KIND, BASE>::Alloc()
{
  return new (std::nothrow) KindKey<KIND, BASE>;
}

// Every kind's classes as track_kinds.h names them.
template class KindTrack<ANIM_FADE>;
template class KindTrack<ANIM_POS>;
template class KindTrack<ANIM_SCALE>;
template class KindTrack<ANIM_ROT>;
template class KindTrack<ANIM_ALIGNTOSPLINE>;
template class KindTrack<ANIM_KINEMATIC>;
template class KindTrack<ANIM_ALIGNTOPATH>;
template class KindTrack<ANIM_TARGET>;
template class KindTrack<ANIM_TEXTURE>;
// The kinds with a data layer as BASE get their behaviour from that layer; the rest sit directly
// on BaseTrack.
template class KindTrack<ANIM_MORPH, MorphTrackData>;
template class KindTrack<ANIM_PULSATE>;
template class KindTrack<ANIM_VIBRATE>;
template class KindTrack<ANIM_PLA, PLATrackData>;
template class KindTrack<ANIM_MARKER>;
template class KindTrack<ANIM_FOLDER>;
template class KindTrack<ANIM_SOUND, SoundTrackData>;
template class KindTrack<ANIM_PARAMETER>;
template class KindTrack<ANIM_CPLUGIN>;
template class KindTrack<ANIM_DATA, DataTrackData>;
template class KindTrack<ANIM_HIERARCHYMORPH, HierarchyMorphTrackData>;
template class KindTrack<ANIM_BLEND>;
template class KindSequence<ANIM_FADE>;
template class KindSequence<ANIM_POS>;
template class KindSequence<ANIM_SCALE>;
template class KindSequence<ANIM_ROT>;
template class KindSequence<ANIM_ALIGNTOSPLINE>;
template class KindSequence<ANIM_KINEMATIC>;
template class KindSequence<ANIM_ALIGNTOPATH>;
template class KindSequence<ANIM_TARGET>;
template class KindSequence<ANIM_TEXTURE, TextureSequenceData>;
template class KindSequence<ANIM_MORPH, CurveSequenceData>;
template class KindSequence<ANIM_PULSATE>;
template class KindSequence<ANIM_VIBRATE>;
template class KindSequence<ANIM_PLA, CurveSequenceData>;
template class KindSequence<ANIM_MARKER>;
template class KindSequence<ANIM_FOLDER, FolderSequenceData>;
template class KindSequence<ANIM_SOUND, SoundSequenceData>;
template class KindSequence<ANIM_PARAMETER>;
template class KindSequence<ANIM_CPLUGIN>;
template class KindSequence<ANIM_DATA>;
template class KindSequence<ANIM_HIERARCHYMORPH, CurveSequenceData>;
template class KindSequence<ANIM_BLEND, BlendSequenceData>;
template class KindKey<ANIM_FADE, StoredValuesKey>;
template class KindKey<ANIM_POS, PSRKey>;
template class KindKey<ANIM_SCALE, PSRKey>;
template class KindKey<ANIM_ROT, PSRKey>;
template class KindKey<ANIM_ALIGNTOSPLINE, NameKey>;
template class KindKey<ANIM_KINEMATIC, NameKey>;
template class KindKey<ANIM_ALIGNTOPATH, StoredValuesKey>;
template class KindKey<ANIM_TARGET, NameKey>;
template class KindKey<ANIM_TEXTURE, TextureKeyData>;
template class KindKey<ANIM_MORPH, MorphKeyData>;
template class KindKey<ANIM_PULSATE, StoredValuesKey>;
template class KindKey<ANIM_VIBRATE, StoredValuesKey>;
template class KindKey<ANIM_PLA, PLAKeyData>;
template class KindKey<ANIM_FOLDER, StoredValuesKey>;
template class KindKey<ANIM_SOUND, SoundKeyData>;
// ANIM_TIME exists only as a key class, so it has no track or sequence instantiation and no
// TRACK_KINDS row.
template class KindKey<ANIM_TIME, TimeKeyData>;
template class KindKey<ANIM_PARAMETER, ParameterKeyData>;
template class KindKey<ANIM_CPLUGIN>;
template class KindKey<ANIM_DATA, DataKeyData>;
// Marker keys come from MarkerKey and blend has no key, so neither kind appears among these
// KindKey instantiations.
template class KindKey<ANIM_HIERARCHYMORPH>;
