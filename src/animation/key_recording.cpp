// Key recording: tracks, sequences and keys made from the current state of an element. See the header for
// the entries; the rules of the free range, the quarter-frame snap and the starting key are here.
#include "animation/key_recording.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "animation/base_key.h"
#include "animation/base_sequence.h"
#include "animation/base_track.h"
#include "animation/desc_track.h"
#include "animation/track_kinds.h"
#include "description/Obase.h"
#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_event_queue.h"
#include "geometry/point_object.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/ge_load_string.h"
#include "resource/parameter_id.h"
#include "scene/atom_array.h"
#include "scene/base_document.h"
#include "scene/base_list4d.h"
#include "scene/base_object.h"
#include "scene/node_alloc.h"

namespace {

// The sub-level ids of a vector's components, walked from 1000 to 1002; RecordDescriptionKey reads
// 1000 as x, 1002 as z and any id between them as y.
constexpr int32 COMPONENT_FIRST = 1000;
constexpr int32 COMPONENT_LAST = 1002;
// Channel intensities of the colours RecordingTrackColor returns: the full value for the red and
// blue components, the half value for green and for the grey of any other track.
constexpr Real RECORDING_FULL = 0.7500293f;
constexpr Real RECORDING_HALF = 0.5000196f;
constexpr Real FREE_RANGE_STEP = 5.0f; // seconds a sequence reaches past the document's end

// Reads settings instance 1 of the document; a missing container or a missing entry both count as
// off, so each switch defaults to off.
bool DocumentSwitch(BaseDocument* document, int32 id)
{
  const BaseContainer* settings = document->GetSettingsInstance(1);
  return settings != nullptr && settings->GetInt(id, 0) != 0;
}

// Track lists can hold other nodes, so each walk over them goes through this cast and skips the
// nulls it returns.
BaseTrack* AsTrack(ListNode* node)
{
  return node != nullptr && node->IsInstanceOf(NODE_TYPE_TRACK) ? static_cast<BaseTrack*>(node) : nullptr;
}

BaseSequence* NextSequence(BaseSequence* sequence) { return static_cast<BaseSequence*>(sequence->GetNext()); }

// One shared default-constructed time, used as time zero in every comparison and as the starting
// key's time.
const BaseTime& TimeZero()
{
  static const BaseTime zero;
  return zero;
}

// The description entry of the parameter and the id completed with the data types of its levels.
bool DescribeParameter(BaseList2D* element, const ParameterId& id, ParameterId* completed,
                       BaseContainer* settings)
{
  // The parameter is looked up in the element's own description, with the element as the only
  // node; FindParameter fills completed with each level's data type.
  Description description;
  if (element == nullptr || !element->GetDescription(&description, 0)) return false;
  AtomArray nodes;
  nodes.Append(element);
  if (!description.FindParameter(id, &nodes, completed)) return false;
  BaseContainer scratch;
  // found may point into scratch, which dies with this function, so the entry is copied into
  // settings rather than handed back as a pointer.
  const BaseContainer* found = description.GetParameter(*completed, &scratch, &nodes);
  if (found == nullptr) return false;
  *settings = *found;
  return true;
}

// Compares the base type, so any data type whose base is DA_VECTOR counts as a vector here.
bool IsVectorType(int32 dataType) { return GetResourceDataTypeBase(dataType) == DA_VECTOR; }

// The id without its last level, and whether that parent is a vector.
bool VectorParent(const ParameterId& id, ParameterId* parent)
{
  // A one-level id has no parent. For {position as vector, 1000 as real} the parent is {position},
  // and the result is true.
  if (id.GetCount() < 2) return false;
  *parent = id;
  parent->PopLevel();
  return IsVectorType(parent->GetLevel(parent->GetCount() - 1).dtype);
}

ParameterId Extended(const ParameterId& id, const ParameterIdLevel& level)
{
  ParameterId result = id;
  result.PushLevel(level);
  return result;
}

// The levels of the sub-channels of a value of the data type: the three components of a vector, or what
// a registered type with sub-channels describes. False for a type without sub-channels.
bool GetSubChannels(int32 dataType, const void* value, std::vector<ParameterId>* channels)
{
  // A vector always has three channels, 1000 to 1002, each one level of type DA_REAL, given
  // relative to the vector and not as full ids.
  if (IsVectorType(dataType)) {
    for (int32 c = COMPONENT_FIRST; c <= COMPONENT_LAST; ++c)
      channels->push_back(ParameterId(ParameterIdLevel(c, DA_REAL)));
    return true;
  }
  // Other types need a registered plugin that sets the sub-parameter flag; value may be null, as
  // RecordParameterKey passes it.
  const ResourceDataTypeRecord* record = FindResourceDataTypePlugin(dataType);
  if (record == nullptr || record->type == nullptr ||
      (record->type->GetDescriptionFlags() & DATATYPE_INFO_SUBPARAMETERS) == 0)
    return false;
  Description sub;
  int32 flags = 0;
  if (!record->type->GetSubDescription(value, &sub, flags, nullptr)) return false;
  DescriptionIterator* iterator = sub.CreateIterator();
  const BaseContainer* settings = nullptr;
  ParameterId channel, parent;
  // Entries whose settings id has no base data type are skipped, so only entries with a data type
  // of their own become channels.
  while (iterator != nullptr && sub.GetNext(iterator, &settings, &channel, &parent))
    if (settings != nullptr && GetResourceDataTypeBase(settings->GetId()) != 0) channels->push_back(channel);
  sub.FreeIterator(&iterator);
  // True even when no channel was found; the callers then loop over an empty list and record
  // nothing.
  return true;
}

// An empty prefix matches nothing. For example, a track of {position, 1000} begins with
// {position}, but not the other way round.
bool BeginsWith(const ParameterId& id, const ParameterId& prefix)
{
  const int32 count = prefix.GetCount();
  if (count < 1 || id.GetCount() < count) return false;
  for (int32 i = 0; i < count; ++i)
    if (!ParameterIdLevel::IsEqual(id.GetLevel(i), prefix.GetLevel(i))) return false;
  return true;
}

// True when the first level at which both ids differ holds a greater id in other.
bool IsGreaterAtFirstDifference(const ParameterId& other, const ParameterId& id)
{
  // Only the ids of the levels are compared, not their types. Other {position, 1002} against id
  // {position, 1000} gives true at level 1.
  const int32 common = std::min(other.GetCount(), id.GetCount());
  for (int32 i = 0; i < common; ++i) {
    const int32 a = other.GetLevel(i).id, b = id.GetLevel(i).id;
    if (a != b) return a > b;
  }
  // Equal ids, or one id being a prefix of the other, give false, so such tracks do not count as
  // greater.
  return false;
}

// Needs both the kind and an exact id match, unlike FindTrack, which takes any kind and matches by
// prefix.
BaseTrack* FindKindTrack(BaseList2D* element, const ParameterId& id, int32 kind)
{
  for (ListNode* node = element->GetFirstTrack(); node != nullptr; node = node->GetNext()) {
    BaseTrack* track = AsTrack(node);
    if (track != nullptr && track->GetType() == kind && track->GetParameterId().IsEqual(id)) return track;
  }
  return nullptr;
}

// The end moved past the time in whole steps of five seconds, in one step: on large times adding five
// seconds at a time stops changing a float time. Where the step can no longer be told apart from the
// time, the end is the time itself.
BaseTime ReachInSteps(const BaseTime& end, const BaseTime& time)
{
  // The gap is worked out in double precision. Example: end 90 s, time 97 s, gap 7, steps
  // ceil(1.4) = 2, so the end reaches 100 s.
  const LReal gap = LReal(time.GetSecond()) - LReal(end.GetSecond());
  const LReal steps = std::ceil(gap / FREE_RANGE_STEP);
  const BaseTime reached = end + BaseTime(Real(steps * FREE_RANGE_STEP), 1.0f);
  // If rounding leaves the reached end before the time, the time itself is returned, so the
  // sequence still covers it.
  return reached < time ? time : reached;
}

BaseSequence* FindOrCreateSequence(BaseDocument* document, BaseTrack* track, const BaseTime& time)
{
  // The first sequence whose T1..T2 holds the time, both ends included; otherwise a new one, which
  // can be null when no gap holds the time.
  for (BaseSequence* s = track->GetFirstSequence(); s != nullptr; s = NextSequence(s))
    if (s->GetT1() <= time && time <= s->GetT2()) return s;
  return CreateSequenceAtTime(document, track, time);
}

// How a track made for recording goes into the element, and whether undo entries are added.
enum TrackPlacing
{
  TRACK_ORDERED,
  TRACK_ORDERED_UNDO,
  TRACK_APPENDED_UNDO,
};

// The sequence of the track that covers the time. A track made for it goes into the element only with
// that sequence (and is deleted without one); an existing track is recorded for undo before it changes.
BaseSequence* SequenceOnTrack(BaseDocument* document, BaseList2D* element, BaseTrack* track, bool made,
                              TrackPlacing placing, const BaseTime& time)
{
  // Both undo placings add undo entries; only TRACK_ORDERED records without undo.
  const bool undo = placing != TRACK_ORDERED;
  if (!made) {
    // The undo entry is taken before the sequence or key is added, so undo brings back the track
    // as it was.
    if (undo) document->AddUndo(UNDO_CHANGE, track);
    return FindOrCreateSequence(document, track, time);
  }
  // The new track has no sequences yet, so the free range starts as the document's whole range.
  BaseSequence* sequence = CreateSequenceAtTime(document, track, time);
  if (sequence == nullptr) {
    // A made track is not in any list yet, so it is deleted here; callers must not touch it after
    // a null return.
    delete track;
    return nullptr;
  }
  if (placing == TRACK_APPENDED_UNDO)
    element->InsertTrackLast(track);
  else
    InsertTrackOrdered(element, track);
  // The new-object undo entry is added only after insertion, once the track sits in the element.
  if (undo) document->AddUndo(UNDO_NEW, track);
  return sequence;
}

// The first key strictly within a quarter frame of the time.
BaseKey* FindKeyNear(BaseSequence* sequence, const BaseTime& time, int32 fps)
{
  // A non-positive frame rate falls back to the default. At 25 fps a quarter frame is 0.01 s, so
  // for time 1.0 a key at 1.005 is found and one at 1.01 is not.
  const LReal quarter = 1.0 / (4.0 * LReal(fps > 0 ? fps : ANIMATION_DEFAULT_FPS));
  const LReal t = time.GetSecond();
  for (BaseKey* key = sequence->GetFirstKey(); key != nullptr; key = static_cast<BaseKey*>(key->GetNext())) {
    const LReal k = key->GetTime().GetSecond();
    // Keys are taken in list order, so the first key inside the window wins even when a later key
    // lies closer.
    if (k > t - quarter && k < t + quarter) return key;
  }
  return nullptr;
}

// Needs the exact same time; a key a fraction away does not count.
bool HasKeyAt(BaseSequence* sequence, const BaseTime& time)
{
  for (BaseKey* key = sequence->GetFirstKey(); key != nullptr; key = static_cast<BaseKey*>(key->GetNext()))
    if (key->GetTime() == time) return true;
  return false;
}

// The interpolation a recorded parameter key starts with: the document's defaults with automatic
// tangents, or the plain defaults of a new key.
void SetInitialInterpolation(BaseDocument* document, BaseKey* key)
{
  // Only value keys have interpolation; a data key passes through unchanged.
  auto* value = dynamic_cast<DescKey*>(key);
  if (value == nullptr) return;
  DescKeyData data = value->GetData();
  // With the document's key defaults switched on, the lock, modes, weights and clamps come from
  // the document.
  if (DocumentSwitch(document, DOCUMENT_KEY_DEFAULTS)) {
    data.locked = document->linkWord;
    data.leftMode = document->values30[0];
    data.rightMode = document->values30[1];
    data.leftWeight = document->ratios31[0];
    data.rightWeight = document->ratios31[1];
    data.leftClamp = document->switches32[0];
    data.rightClamp = document->switches32[1];
    // The automatic tangents follow from the fields just set.
    value->SetData(data);
    // Only the tangent values and times are taken from the computed result; every other field
    // keeps what data holds.
    const DescKeyData automatic = value->ComputeAutoTangents();
    data.leftValue = automatic.leftValue;
    data.rightValue = automatic.rightValue;
    data.leftTime = automatic.leftTime;
    data.rightTime = automatic.rightTime;
  } else {
    // Without document defaults: neighbour mode on the left, auto on the right, equal weights, no
    // lock and no clamps.
    data.leftMode = CURVE_MODE_NEIGHBOUR;
    data.rightMode = CURVE_MODE_AUTO;
    data.leftWeight = data.rightWeight = 0.5f;
    data.locked = data.leftClamp = data.rightClamp = 0;
  }
  value->SetData(data);
}

// A new key of the sequence's kind and colour at the time, inserted over a key of equal time.
BaseKey* InsertNewKey(BaseSequence* sequence, const BaseTime& time)
{
  // The key takes the sequence's type and colour, so it matches the track it joins.
  auto* key = static_cast<BaseKey*>(NewKeyById(sequence->GetType()));
  if (key == nullptr) return nullptr;
  key->SetColor(sequence->GetColor());
  key->SetTime(time);
  // A key the sequence refused is deleted here, since nothing else holds it.
  if (!sequence->InsertKey(key, true)) {
    delete key;
    return nullptr;
  }
  return key;
}

// A key within a quarter frame moved to the time, else a new one; null when memory runs out.
BaseKey* PlaceKey(BaseSequence* sequence, const BaseTime& time, int32 fps)
{
  // A nearby key keeps its data and only moves to the exact time; the caller then sets its value.
  BaseKey* key = FindKeyNear(sequence, time, fps);
  if (key == nullptr) return InsertNewKey(sequence, time);
  // The key is taken out and inserted again so that it takes its time-ordered place at the new
  // time.
  key->Remove();
  key->SetTime(time);
  sequence->InsertKey(key, true);
  return key;
}

// The state before the first recorded change kept in a clone of the key at time 0.
BaseKey* InsertStartingKey(BaseSequence* sequence, BaseKey* key)
{
  // The clone carries the value just recorded; RecordKey and TakePointsFrom then overwrite it with
  // the state from before the change.
  auto* clone = static_cast<BaseKey*>(key->GetClone(0, nullptr));
  if (clone == nullptr) return nullptr;
  // The clone is deleted when the sequence refuses it, and no starting key is made.
  clone->SetTime(TimeZero());
  if (!sequence->InsertKey(clone, true)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

// Example: a change recorded at 2 s on a sequence over 0..10 with no key at 0 gives true.
// Recording at 0 itself, a sequence that starts after 0, or an existing key at 0 gives false.
bool StartingKeyWanted(BaseSequence* sequence, const BaseTime& time)
{
  return time != TimeZero() && sequence->GetT1() <= TimeZero() && TimeZero() <= sequence->GetT2() &&
         !HasKeyAt(sequence, TimeZero());
}

// The starting key of a point track takes the points and tangents of the copy from before the change: it
// reads them as it reads its own element's, from a track lent to the copy for the while.
bool TakePointsFrom(BaseKey* key, BaseList2D* source)
{
  // The unique_ptr owns the temporary track. Once inserted, the sequence belongs to that track; if
  // insertion fails, the sequence is deleted here.
  std::unique_ptr<BaseTrack> track(static_cast<BaseTrack*>(NewTrackById(key->GetType())));
  auto* sequence = static_cast<BaseSequence*>(NewSequenceById(key->GetType()));
  BaseSequence* home = key->GetSequence();
  // The key's home sequence is saved first, because the key leaves it for the duration of the
  // call.
  if (track == nullptr || sequence == nullptr || home == nullptr ||
      !track->InsertSequence(sequence, false, false)) {
    delete sequence;
    return false;
  }
  // The key's time is saved before the move and set again before the key goes home.
  const BaseTime time = key->GetTime();
  key->Remove();
  sequence->InsertKey(key, false);
  // Lending the track to the copy makes SetFromElement read the points and tangents of the copy,
  // not those of the edited element.
  source->InsertTrackLast(track.get());
  const bool taken = key->SetFromElement() != 0;
  // The track leaves the copy and the key leaves the temporary sequence before the unique_ptr
  // deletes the track with that sequence, so the key survives.
  track->Remove();
  key->Remove();
  key->SetTime(time);
  // Whether the points were taken is reported, but the key goes back home in either case.
  home->InsertKey(key, true);
  return taken;
}

// The track is not inserted anywhere. It gets its parameter id and, when the description has an
// entry, that entry's name; otherwise it stays unnamed.
BaseTrack* CreateTrackOfKind(BaseList2D* element, const ParameterId& id, int32 kind)
{
  auto* track = static_cast<BaseTrack*>(NewTrackById(kind));
  if (track == nullptr) return nullptr;
  track->SetParameterId(element, id);
  ParameterId completed;
  BaseContainer settings;
  // Only the name is taken from the description; a missing description entry is not a failure
  // here.
  if (DescribeParameter(element, id, &completed, &settings)) track->SetName(settings.GetString(ELEM_NAME));
  return track;
}

} // namespace

// A track is coloured as a component when its next-to-last level is a vector: 1000 gives red, 1001
// green and 1002 blue. Any other id, including a single level, gives grey.
Vector RecordingTrackColor(const ParameterId& id)
{
  const int32 count = id.GetCount();
  if (count >= 2 && IsVectorType(id.GetLevel(count - 2).dtype)) {
    switch (id.GetLevel(count - 1).id) {
      case COMPONENT_FIRST: return Vector(RECORDING_FULL, 0.0f, 0.0f);
      case COMPONENT_FIRST + 1: return Vector(0.0f, RECORDING_HALF, 0.0f);
      case COMPONENT_LAST: return Vector(0.0f, 0.0f, RECORDING_FULL);
      default: break;
    }
  }
  return Vector(RECORDING_HALF, RECORDING_HALF, RECORDING_HALF);
}

// Matches by prefix and any kind. Asking for {position} finds the first track of {position, 1000},
// {position, 1001} or {position, 1002}.
BaseTrack* FindTrack(BaseList2D* element, const ParameterId& id)
{
  if (element == nullptr) return nullptr;
  for (ListNode* node = element->GetFirstTrack(); node != nullptr; node = node->GetNext()) {
    BaseTrack* track = AsTrack(node);
    if (track != nullptr && BeginsWith(track->GetParameterId(), id)) return track;
  }
  return nullptr;
}

BaseTrack* FindValueTrack(BaseList2D* element, const ParameterId& id)
{
  return element != nullptr ? FindKindTrack(element, id, ANIM_VALUE) : nullptr;
}

// animatable reports whether the parameter may be animated and is not hidden, and it is set even
// when the result is false.
bool IsValueParameter(BaseList2D* element, const ParameterId& id, bool* animatable)
{
  if (animatable != nullptr) *animatable = false;
  ParameterId completed;
  BaseContainer settings;
  if (!DescribeParameter(element, id, &completed, &settings)) return false;
  // A parameter counts only when it is marked animatable and is not hidden.
  const bool canAnimate = settings.GetInt(ELEM_ANIMATE, 0) != 0 && settings.GetInt(ELEM_HIDDEN, 0) == 0;
  if (animatable != nullptr) *animatable = canAnimate;
  if (!canAnimate || completed.GetCount() < 1) return false;
  const int32 dataType = completed.GetLevel(completed.GetCount() - 1).dtype;
  // The alternate LONG type is never a value parameter, so it gets a data track.
  if (dataType == DA_LONG_ALTERNATE) return false;
  const int32 base = GetResourceDataTypeBase(dataType);
  // A value track holds real-based parameters and long-based ones without a cycle entry;
  // everything else gets a data track.
  return base == DA_REAL || (base == DA_LONG && settings.FindIndex(ELEM_CYCLE) == -1);
}

BaseTrack* CreateValueTrack(BaseList2D* element, const ParameterId& id)
{
  auto* track = static_cast<DescTrack*>(CreateTrackOfKind(element, id, ANIM_VALUE));
  // The curve colour follows the id as the track holds it after SetParameterId.
  if (track != nullptr) track->SetCurveColor(RecordingTrackColor(track->GetParameterId()));
  return track;
}

BaseTrack* CreateDataTrack(BaseList2D* element, const ParameterId& id)
{
  return CreateTrackOfKind(element, id, ANIM_DATA);
}

// Without CREATETRACK_ORDERED the track is returned but inserted nowhere, and the caller must
// insert it or delete it.
BaseTrack* CreateTrack(BaseList2D* element, const ParameterId& id, int32 flags)
{
  if (element == nullptr) return nullptr;
  BaseTrack* track =
    IsValueParameter(element, id, nullptr) ? CreateValueTrack(element, id) : CreateDataTrack(element, id);
  if (track == nullptr) return nullptr;
  track->SetColor(element->GetColor());
  BaseDocument* document = element->GetDocument();
  // The requested sequence spans the document's minimum to maximum time. Without a document it
  // keeps the times it was created with.
  if ((flags & CREATETRACK_SEQUENCE) != 0) {
    auto* sequence = static_cast<BaseSequence*>(NewSequenceById(track->GetType()));
    if (sequence != nullptr && document != nullptr) {
      sequence->SetT1(document->GetMinTime());
      sequence->SetT2(document->GetMaxTime());
    }
    if (sequence != nullptr) sequence->SetColor(track->GetColor());
    // On any failure both the sequence and the track are deleted and null is returned; a null
    // sequence is fine to delete.
    if (sequence == nullptr || !track->InsertSequence(sequence, true, true)) {
      delete sequence;
      delete track;
      return nullptr;
    }
  }
  // The undo entry is added only when a document exists. It is added even without ordered
  // insertion, so the caller must insert the track before undo can use it.
  if ((flags & CREATETRACK_ORDERED) != 0) InsertTrackOrdered(element, track);
  if ((flags & CREATETRACK_UNDO) != 0 && document != nullptr) document->AddUndo(UNDO_TRACK_NEW, track);
  if ((flags & CREATETRACK_REDRAW) != 0) GeEventAddRedraw(0);
  return track;
}

// A value track bound to no element, whose one-level id is TIMETRACK_ID and whose name comes from
// the string resource.
BaseTrack* CreateEmptyValueTrack()
{
  auto* track = static_cast<BaseTrack*>(NewTrackById(ANIM_VALUE));
  if (track == nullptr) return nullptr;
  track->SetParameterId(nullptr, ParameterId(ParameterIdLevel(TIMETRACK_ID)));
  track->SetName(GeLoadString(IDS_EMPTY_VALUE_TRACK));
  return track;
}

// Both tangent modes and the lock start at 0, unlike a recorded key, which SetInitialInterpolation
// sets up.
BaseKey* AllocValueKey()
{
  auto* key = dynamic_cast<DescKey*>(static_cast<BaseKey*>(NewKeyById(ANIM_VALUE)));
  if (key == nullptr) return nullptr;
  DescKeyData data = key->GetData();
  data.leftMode = data.rightMode = data.locked = 0;
  key->SetData(data);
  return key;
}

// Keeps tracks ordered by their level ids. With {position, 1000} and {position, 1002} present,
// {position, 1001} goes between them.
void InsertTrackOrdered(BaseList2D* element, BaseTrack* track)
{
  const ParameterId& id = track->GetParameterId();
  for (ListNode* node = element->GetFirstTrack(); node != nullptr; node = node->GetNext()) {
    const BaseTrack* other = AsTrack(node);
    // The track goes in before the first track whose id is greater at the first level where they
    // differ; tracks with equal ids or prefix ids are passed over, so it lands after them.
    if (other != nullptr && IsGreaterAtFirstDifference(other->GetParameterId(), id)) {
      element->InsertTrack(track, node->GetPred());
      return;
    }
  }
  // No greater track means the new track goes at the end.
  element->InsertTrackLast(track);
}

// Finds the free gap around the time, bounded by the document's range and the neighbouring
// sequences, and fills it with a new sequence of the track's type.
BaseSequence* CreateSequenceAtTime(BaseDocument* document, BaseTrack* track, const BaseTime& time)
{
  if (document == nullptr || track == nullptr) return nullptr;
  const BaseTime& minimum = document->GetMinTime();
  const BaseTime& maximum = document->GetMaxTime();
  BaseTime start = minimum, end = maximum;
  for (BaseSequence* s = track->GetFirstSequence(); s != nullptr; s = NextSequence(s)) {
    const BaseTime stop = s->GetEnd();
    // A time already inside a sequence, measured to its end rather than its T2, yields no new
    // sequence, so sequences never overlap.
    if (s->GetT1() <= time && time <= stop) return nullptr;
    // start moves to the latest end before the time, and end to the earliest start after it.
    if (stop < time && stop > start) start = stop;
    if (s->GetT1() > time && s->GetT1() < end) end = s->GetT1();
  }
  // Example: a sequence over 0..90 with maximum 90 and time 92 gives start = end = 90, so the end
  // moves to 95.
  if (start == end && end == maximum) end = end + BaseTime(FREE_RANGE_STEP, 1.0f);
  const BaseTime frame(1.0f, Real(document->GetFps() > 0 ? document->GetFps() : ANIMATION_DEFAULT_FPS));
  // A gap of one frame is kept from each neighbour. In the example above, the sequence becomes 90
  // s plus one frame up to 95 s.
  if (start > minimum) start = start + frame;
  if (end < maximum) end = end - frame;
  // A time before the range would give a sequence that does not cover it.
  if (start > end || time < start) return nullptr;
  // A time past the gap's end (possible only with no later sequence) pushes the end in five-second
  // steps, as ReachInSteps shows.
  if (time > end) end = ReachInSteps(end, time);

  auto* sequence = static_cast<BaseSequence*>(NewSequenceById(track->GetType()));
  if (sequence == nullptr) return nullptr;
  sequence->SetT1(start);
  sequence->SetT2(end);
  sequence->SetColor(track->GetColor());
  if (!track->InsertSequence(sequence, true, true)) {
    delete sequence;
    return nullptr;
  }
  // Each neighbour whose end equals its T2 has its keys merged with the new sequence through
  // MergeKeys.
  for (BaseSequence* neighbour : {static_cast<BaseSequence*>(sequence->GetPred()), NextSequence(sequence)})
    if (neighbour != nullptr && neighbour->GetEnd() == neighbour->GetT2()) sequence->MergeKeys(&neighbour);
  return sequence;
}

// Returns true whenever nothing needed recording, and false only when a track, sequence or key
// could not be made or inserted.
bool RecordKey(BaseDocument* document, BaseList2D* element, const BaseTime& time, const ParameterId& id,
               const ContainerData* previous, bool firstKey, bool components)
{
  if (document == nullptr || element == nullptr) return true;
  // The document's current time decides, not the time passed in; outside the document's range,
  // nothing is recorded.
  if (document->GetTime() < document->GetMinTime() || document->GetTime() > document->GetMaxTime())
    return true;
  bool animatable = false;
  const bool value = IsValueParameter(element, id, &animatable);
  if (!animatable) return true;

  bool firstRecorded = false;
  // Used for the first key of a change: at time 0 with no track at all there is nothing earlier to
  // keep, so no key is made.
  if (firstKey) {
    const BaseTrack* any = FindTrack(element, id);
    if (time == TimeZero() && any == nullptr) return true;
    // The first recording is one with no track yet, or with a track that has no sequence.
    firstRecorded = any == nullptr || any->GetFirstSequence() == nullptr;
  }

  // Looks only for a track of the kind the parameter now needs; a track of the other kind with the
  // same id is left alone.
  BaseTrack* track = FindKindTrack(element, id, value ? ANIM_VALUE : ANIM_DATA);
  const bool made = track == nullptr;
  if (made) {
    track = value ? CreateValueTrack(element, id) : CreateDataTrack(element, id);
    if (track == nullptr) return false;
    track->SetColor(element->GetColor());
  }
  BaseSequence* sequence = SequenceOnTrack(document, element, track, made, TRACK_ORDERED_UNDO, time);
  if (sequence == nullptr) return false;

  // The window is a quarter frame of the document's rate, so a key just beside the time counts as
  // the same key.
  BaseKey* key = FindKeyNear(sequence, time, document->GetFps());
  auto* valueKey = dynamic_cast<DescKey*>(key);
  // With document field29 nonzero and a value key at exactly this time, the interpolation is kept
  // and only the value changes.
  if (valueKey != nullptr && document->field29 != 0 && key->GetTime() == time) {
    // Recorded again at its exact time: only the value changes.
    DescKeyData kept = valueKey->GetData();
    // SetFromElement overwrites all of the key's data, so the saved data comes back with only the
    // new value in it.
    valueKey->SetFromElement();
    kept.value = valueKey->GetValue();
    valueKey->SetData(kept);
  } else {
    key = PlaceKey(sequence, time, document->GetFps());
    if (key == nullptr) return false;
    key->SetFromElement();
    if (value) SetInitialInterpolation(document, key);
  }

  // A starting key needs the old value, or a component recording, where the clone simply keeps the
  // new value.
  if (firstKey && firstRecorded && (previous != nullptr || components) && StartingKeyWanted(sequence, time)) {
    BaseKey* start = InsertStartingKey(sequence, key);
    if (start == nullptr) return false;
    if (previous != nullptr) {
      if (auto* startValue = dynamic_cast<DescKey*>(start)) {
        // A LONG old value is converted to Real, since a value key holds a Real.
        const Real old = previous->GetType() == DA_LONG ? Real(previous->GetLong()) : previous->GetReal();
        startValue->SetValue(old);
      } else {
        // A data key keeps the old value in its settings under KEYING_FILTER_DATA.
        start->GetSettings().SetData(KEYING_FILTER_DATA, *previous);
      }
    }
    if (value) SetInitialInterpolation(document, start);
  }
  return true;
}

// previous is a copy of the element from before the change; its value of the parameter becomes the
// starting key's value.
bool RecordParameterValue(BaseDocument* document, BaseList2D* element, const BaseTime& time,
                          const ParameterId& id, BaseList2D* previous, bool firstKey)
{
  ContainerData old;
  // When the copy cannot answer the parameter, recording fails and no key is made.
  if (previous != nullptr && !previous->GetParameter(id, old, 0)) return false;
  return RecordKey(document, element, time, id, previous != nullptr ? &old : nullptr, firstKey, false);
}

namespace {

// With markedOnly set, only parameters that carry a parameter flag on the element are recorded.
bool RecordedHere(BaseList2D* element, const ParameterId& id, bool markedOnly)
{
  return !markedOnly || element->GetParameterFlag(id) != 0;
}

// A read that fails on either side counts as no difference, so that channel is not recorded.
bool ValuesDiffer(BaseList2D* a, BaseList2D* b, const ParameterId& id)
{
  ContainerData x, y;
  return a->GetParameter(id, x, 0) && b->GetParameter(id, y, 0) && x.IsNotEqual(y);
}

// The other two components of a vector recorded as well, when the document asks for it.
template <class Record>
bool RecordSiblings(BaseDocument* document, const ParameterId& id, Record record)
{
  ParameterId parent;
  // The siblings are recorded only with the document's component switch on and a vector parent;
  // otherwise true with nothing done.
  if (!DocumentSwitch(document, DOCUMENT_KEY_COMPONENTS) || !VectorParent(id, &parent)) return true;
  const int32 own = id.GetLevel(id.GetCount() - 1).id;
  for (int32 c = COMPONENT_FIRST; c <= COMPONENT_LAST; ++c)
    if (c != own && !record(Extended(parent, ParameterIdLevel(c, DA_REAL)))) return false;
  return true;
}

} // namespace

// A vector parameter such as {position} is not a value parameter, because its base is not real, so
// it splits into {position, 1000..1002}, and each of those is recorded as a value track.
bool RecordParameterKey(BaseDocument* document, BaseList2D* element, const BaseTime& time,
                        const ParameterId& id, BaseList2D* previous, bool markedOnly, bool firstKey,
                        bool components)
{
  if (element == nullptr || id.GetCount() < 1) return true;
  const int32 dataType = id.GetLevel(id.GetCount() - 1).dtype;
  // A last level without a data type gives nothing to record.
  if (dataType == 0) return true;
  // The sibling components are recorded only when the caller asks for components.
  if (IsValueParameter(element, id, nullptr)) {
    if (!RecordedHere(element, id, markedOnly)) return true;
    if (!RecordParameterValue(document, element, time, id, previous, firstKey)) return false;
    if (!components) return true;
    return RecordSiblings(document, id, [&](const ParameterId& sibling) {
      return RecordParameterValue(document, element, time, sibling, previous, firstKey);
    });
  }
  std::vector<ParameterId> channels;
  // Sub-channels are looked up from the type alone, with no value, so a custom type's channels
  // cannot depend on its value here.
  if (GetSubChannels(dataType, nullptr, &channels)) {
    for (const ParameterId& channel : channels) {
      ParameterId full = id;
      for (int32 i = 0; i < channel.GetCount(); ++i) full.PushLevel(channel.GetLevel(i));
      // With a copy from before the change given, channels whose values did not change get no key.
      if (previous != nullptr && !ValuesDiffer(previous, element, full)) continue;
      if (!RecordParameterKey(document, element, time, full, previous, markedOnly, firstKey, components))
        return false;
    }
    return true;
  }
  if (!RecordedHere(element, id, markedOnly)) return true;
  return RecordParameterValue(document, element, time, id, previous, firstKey);
}

// Like RecordParameterKey, but the new value is given directly. Channels are compared with the
// element's current value, and the siblings are recorded with no old value.
bool RecordDescriptionKey(BaseDocument* document, BaseList2D* element, const BaseTime& time,
                          const ParameterId& id, const ContainerData* value, bool markedOnly, bool firstKey)
{
  if (element == nullptr || id.GetCount() < 1) return true;
  const int32 dataType = id.GetLevel(id.GetCount() - 1).dtype;
  if (dataType == 0) return true;
  if (IsValueParameter(element, id, nullptr)) {
    if (!RecordedHere(element, id, markedOnly)) return true;
    if (!RecordKey(document, element, time, id, value, firstKey, false)) return false;
    // Unlike RecordParameterKey, the siblings are recorded whether or not components were asked
    // for, though still only under the document's switch.
    return RecordSiblings(document, id, [&](const ParameterId& sibling) {
      return RecordKey(document, element, time, sibling, nullptr, firstKey, false);
    });
  }
  std::vector<ParameterId> channels;
  // The custom data is read only when a value is given; with none, the channels come from the type
  // alone.
  const void* custom = value != nullptr ? value->GetCustomDataPtr(dataType) : nullptr;
  if (GetSubChannels(dataType, custom, &channels)) {
    const bool vector = IsVectorType(dataType);
    // A value whose type does not match the parameter fails the whole call.
    if (value != nullptr && (vector ? value->GetType() != DA_VECTOR : custom == nullptr)) return false;
    const CustomDataTypeRecord* record = vector ? nullptr : FindCustomDataTypePlugin(dataType);
    for (const ParameterId& channel : channels) {
      ParameterId full = id;
      for (int32 i = 0; i < channel.GetCount(); ++i) full.PushLevel(channel.GetLevel(i));
      ContainerData part;
      if (value != nullptr) {
        if (vector) {
          const Vector& v = value->GetVector();
          const int32 c = channel.GetLevel(0).id;
          // Example: for the vector (1, 2, 3), channel 1000 gives 1, channel 1001 gives 2 and
          // channel 1002 gives 3.
          part = ContainerData(c == COMPONENT_FIRST ? v.x : c == COMPONENT_LAST ? v.z : v.y);
        } else {
          int32 flags = 0;
          // Channels the custom type cannot extract from the value are skipped, not failed.
          if (record == nullptr || record->type == nullptr ||
              !record->type->GetSubParameter(custom, channel, part, flags))
            continue;
        }
        ContainerData current;
        // A channel whose current value already equals the given part gets no key.
        if (element->GetParameter(full, current, 0) && current.IsEqual(part)) continue;
      }
      if (!RecordDescriptionKey(document, element, time, full, value != nullptr ? &part : nullptr, markedOnly,
                                firstKey))
        return false;
    }
    return true;
  }
  if (!RecordedHere(element, id, markedOnly)) return true;
  return RecordKey(document, element, time, id, value, firstKey, false);
}

// Objects only. Position, scale and rotation are recorded as whole vectors, which
// RecordParameterKey splits into components, with no copy, no marks and no starting key.
bool RecordTransformKeys(BaseDocument* document, BaseList2D* element, const BaseTime& time, bool position,
                         bool scale, bool rotation, bool points)
{
  if (element == nullptr || !element->IsInstanceOf(NODE_TYPE_OBJECT)) return true;
  const struct
  {
    bool on;
    int32 id;
  } parameters[] = {{position, OBASE_POSITION}, {scale, OBASE_SCALE}, {rotation, OBASE_ROTATION}};
  for (const auto& parameter : parameters) {
    if (parameter.on &&
        !RecordParameterKey(document, element, time, ParameterId(ParameterIdLevel(parameter.id, DA_VECTOR)),
                            nullptr, false, false, false))
      return false;
  }
  // Points are recorded only for point objects.
  if (points && element->IsInstanceOf(NODE_TYPE_POINTOBJECT)) return RecordPointKey(document, element, time);
  return true;
}

namespace {

// The point track of the element, or a new one (made set) that is in no list yet.
BaseTrack* PointTrack(BaseList2D* element, bool* made)
{
  *made = false;
  // An existing point track is returned as it is; a new one stays out of every list until
  // SequenceOnTrack inserts it or deletes it.
  if (BaseTrack* track = AsTrack(element->FindTrack(ANIM_PLA))) return track;
  auto* track = static_cast<BaseTrack*>(NewTrackById(ANIM_PLA));
  if (track == nullptr) return nullptr;
  track->SetColor(element->GetColor());
  *made = true;
  return track;
}

} // namespace

// Records without undo and inserts a new track by id order. The result is false when the key
// cannot take the element's points.
bool RecordPointKey(BaseDocument* document, BaseList2D* element, const BaseTime& time)
{
  if (document == nullptr || element == nullptr) return true;
  bool made = false;
  BaseTrack* track = PointTrack(element, &made);
  if (track == nullptr) return false;
  BaseSequence* sequence = SequenceOnTrack(document, element, track, made, TRACK_ORDERED, time);
  if (sequence == nullptr) return false;
  BaseKey* key = PlaceKey(sequence, time, document->GetFps());
  // Returns false when no key could be placed or the key could not take the element's points.
  return key != nullptr && key->SetFromElement() != 0;
}

// The point version of RecordKey's first-key rules: no key at time 0 without a track, and a
// starting key at 0 on the first recording.
bool RecordPointKeyWithUndo(BaseDocument* document, BaseList2D* element, const BaseTime& time,
                            BaseList2D* previous)
{
  if (document == nullptr || element == nullptr) return true;
  const BaseTrack* existing = AsTrack(element->FindTrack(ANIM_PLA));
  // At time 0 with no point track there is no earlier state to keep, so nothing is recorded.
  if (time == TimeZero() && existing == nullptr) return true;
  const bool firstRecorded = existing == nullptr || existing->GetFirstSequence() == nullptr;
  bool made = false;
  BaseTrack* track = PointTrack(element, &made);
  if (track == nullptr) return false;
  BaseSequence* sequence = SequenceOnTrack(document, element, track, made, TRACK_APPENDED_UNDO, time);
  if (sequence == nullptr) return false;
  BaseKey* key = PlaceKey(sequence, time, document->GetFps());
  if (key == nullptr || key->SetFromElement() == 0) return false;
  // The starting key needs the copy from before the change; without the copy, only the key at the
  // time is made.
  if (!firstRecorded || previous == nullptr || !StartingKeyWanted(sequence, time)) return true;
  BaseKey* start = InsertStartingKey(sequence, key);
  // The starting key is filled with the copy's points, not the edited element's.
  return start != nullptr && TakePointsFrom(start, previous);
}

namespace {

// Which recording kinds stay switched on after AutoKey combines the caller's choice with the
// document's switches.
struct AutoKeySwitches
{
  bool position, scale, rotation, parameters, points;

  // Any id other than position, scale or rotation falls under the parameters switch, and so does
  // the 0 passed for ids of more than one level.
  bool For(int32 id) const
  {
    switch (id) {
      case OBASE_POSITION: return position;
      case OBASE_SCALE: return scale;
      case OBASE_ROTATION: return rotation;
      default: return parameters;
    }
  }
};

// The keying filter of the document while recording, freed at the end.
class KeyingFilter
{
public:
  // False when the document names a filter that cannot be made: nothing is recorded then.
  bool Open(BaseDocument* document)
  {
    // Without a filter entry the document records everything, so opening succeeds with no filter.
    const BaseContainer& settings = document->GetSettings();
    // Entry present but with no link or no filter data: false, and AutoKey records nothing.
    if (settings.FindIndex(DOCUMENT_KEYING_FILTER) == -1) return true;
    BaseList2D* element = settings.GetLink(DOCUMENT_KEYING_FILTER, document);
    void* data = element != nullptr
                   ? element->GetSettings().GetCustomData(KEYING_FILTER_DATA, DATATYPE_KEYING_FILTER)
                   : nullptr;
    // All three library functions must exist, since Accepts and the destructor call them without
    // checking.
    if (data == nullptr) return false;
    library_ = reinterpret_cast<KeyingFilterLibrary*>(
      FindLibrary(KEYING_FILTER_LIBRARY_ID, LIBRARY_NEEDS(KeyingFilterLibrary, free)));
    if (library_ == nullptr || library_->create == nullptr || library_->accepts == nullptr ||
        library_->free == nullptr)
      return false;
    filter_ = library_->create(data, document, 0);
    return filter_ != nullptr;
  }
  ~KeyingFilter()
  {
    // Only a filter that was created is freed; a failed Open leaves nothing to free.
    if (filter_ != nullptr) library_->free(filter_);
  }
  bool Accepts(BaseList2D* element) const
  {
    // With no filter open, every element is accepted.
    return filter_ == nullptr || library_->accepts(filter_, element);
  }

private:
  KeyingFilterLibrary* library_ = nullptr;
  void* filter_ = nullptr;
};

// True whenever a key may be needed: a missing point tag on either object, a different point count
// or a different tangent count counts as a difference.
bool PointsDiffer(BaseObject* a, BaseObject* b)
{
  // Missing point tags are reported as a difference, not as equal.
  if (a->GetTag(NODE_TYPE_POINTTAG) == nullptr || b->GetTag(NODE_TYPE_POINTTAG) == nullptr) return true;
  const int32 count = GetPointCount(a);
  if (count != GetPointCount(b)) return true;
  const auto* ta = static_cast<VariableTag*>(a->GetTag(NODE_TYPE_HERMITETAG));
  const auto* tb = static_cast<VariableTag*>(b->GetTag(NODE_TYPE_HERMITETAG));
  // Tangent counts are compared only when both objects have a tangent tag.
  if (ta != nullptr && tb != nullptr && ta->GetDataCount() != tb->GetDataCount()) return true;
  const Vector* pa = GetPoints(a);
  const Vector* pb = GetPoints(b);
  for (int32 i = 0; i < count; ++i)
    if (pa == nullptr || pb == nullptr || !(pa[i] == pb[i])) return true;
  if (ta == nullptr || tb == nullptr) return false;
  const auto* va = static_cast<const Vector*>(GetTagData(a, NODE_TYPE_HERMITETAG, 0));
  const auto* vb = static_cast<const Vector*>(GetTagData(b, NODE_TYPE_HERMITETAG, 0));
  // Tangent data is compared as two vectors per entry of the tangent tag.
  for (int32 i = 0; i < 2 * ta->GetDataCount(); ++i)
    if (va == nullptr || vb == nullptr || !(va[i] == vb[i])) return true;
  return false;
}

// Pairs each element with its copy from before the change. It records each animatable, visible
// parameter whose value differs, then the points, and then recurses into the children.
void AutoKeyPair(BaseDocument* document, BaseList2D* previous, BaseList2D* element, bool recursive,
                 const AutoKeySwitches& on, const KeyingFilter& filter)
{
  // The filter decides only this element's own keys; its children are still visited below.
  if (filter.Accepts(element)) {
    Description description;
    if (element->GetDescription(&description, 0)) {
      DescriptionIterator* iterator = description.CreateIterator();
      const BaseContainer* settings = nullptr;
      ParameterId id, parent;
      // An element that marks some of its parameters records only the marked ones.
      const bool markedOnly = element->HasParameterFlags();
      while (iterator != nullptr && description.GetNext(iterator, &settings, &id, &parent)) {
        if (settings == nullptr || settings->GetInt(ELEM_ANIMATE, 0) == 0 ||
            settings->GetInt(ELEM_HIDDEN, 0) != 0)
          continue;
        // A one-level id uses its own switch. Example: {position} follows the position switch,
        // while a deeper id falls under parameters.
        if (!on.For(id.GetCount() == 1 ? id.GetLevel(0).id : 0) || !ValuesDiffer(previous, element, id))
          continue;
        // Each parameter is recorded at the document's current time as a first key with
        // components, so a starting key at 0 may be added.
        RecordParameterKey(document, element, document->GetTime(), id, previous, markedOnly, true, true);
      }
      description.FreeIterator(&iterator);
    }
    // Points are compared only when the copy is an object, and are recorded with undo and a
    // starting key taken from the copy.
    if (on.points && element->IsInstanceOf(NODE_TYPE_POINTOBJECT) &&
        previous->IsInstanceOf(NODE_TYPE_OBJECT) &&
        PointsDiffer(static_cast<BaseObject*>(previous), static_cast<BaseObject*>(element)))
      RecordPointKeyWithUndo(document, element, document->GetTime(), previous);
  }
  // Children are walked only when both sides can have them.
  if (!recursive || !element->IsInstanceOf(NODE_TYPE_BASELIST4D) ||
      !previous->IsInstanceOf(NODE_TYPE_BASELIST4D))
    return;
  ListNode* a = previous->GetDown();
  ListNode* b = element->GetDown();
  // Children are paired by position and the walk stops at the shorter list; an unnamed child is
  // skipped but still uses up its position.
  for (; a != nullptr && b != nullptr; a = a->GetNext(), b = b->GetNext())
    if (a->AsNamed() != nullptr && b->AsNamed() != nullptr)
      AutoKeyPair(document, a->AsNamed(), b->AsNamed(), true, on, filter);
}

} // namespace

// Records the differences between an element and its copy from before the change, when the
// document's auto-key switch is on.
void AutoKey(BaseDocument* document, BaseList2D* previous, BaseList2D* element, bool recursive, bool position,
             bool scale, bool rotation, bool parameters, bool points)
{
  if (document == nullptr || previous == nullptr || element == nullptr ||
      !DocumentSwitch(document, DOCUMENT_AUTOKEY))
    return;
  // A kind is recorded only when both the caller and the document's own switch for that kind ask
  // for it.
  const AutoKeySwitches on{position && DocumentSwitch(document, DOCUMENT_AUTOKEY_POSITION),
                           scale && DocumentSwitch(document, DOCUMENT_AUTOKEY_SCALE),
                           rotation && DocumentSwitch(document, DOCUMENT_AUTOKEY_ROTATION),
                           parameters && DocumentSwitch(document, DOCUMENT_AUTOKEY_PARAMETERS),
                           points && DocumentSwitch(document, DOCUMENT_AUTOKEY_POINTS)};
  // With every kind off, the call returns before any keying filter is opened.
  if (!on.position && !on.scale && !on.rotation && !on.parameters && !on.points) return;
  KeyingFilter filter;
  // A document naming a filter that cannot be made gets no keys at all.
  if (!filter.Open(document)) return;
  AutoKeyPair(document, previous, element, recursive, on, filter);
}

// Writes one key per component of rotation, scale and position into the tracks and sequences of
// the request's colour, then marks the request done.
bool RecordPlacementKeys(BaseDocument* document, KeyRecordRequest* request)
{
  (void)document;
  if (request == nullptr || request->object == nullptr) return false;
  BaseObject* object = request->object;
  // Components in the order rotation, scale, position, each from 1002 down to 1000.
  static const int32 components[9][2] = {
    {OBASE_ROTATION, 1002}, {OBASE_ROTATION, 1001}, {OBASE_ROTATION, 1000},
    {OBASE_SCALE, 1002},    {OBASE_SCALE, 1001},    {OBASE_SCALE, 1000},
    {OBASE_POSITION, 1002}, {OBASE_POSITION, 1001}, {OBASE_POSITION, 1000},
  };
  for (const auto& component : components) {
    const ParameterId id(ParameterIdLevel(component[0], DA_VECTOR), ParameterIdLevel(component[1], DA_REAL));
    BaseTrack* track = nullptr;
    for (ListNode* node = object->GetFirstTrack(); node != nullptr && track == nullptr;
         node = node->GetNext()) {
      BaseTrack* candidate = AsTrack(node);
      // A track counts as the request's when it has the request's colour and its id starts with
      // the component's id.
      if (candidate != nullptr && candidate->GetColor() == request->color &&
          BeginsWith(candidate->GetParameterId(), id))
        track = candidate;
    }
    if (track == nullptr) {
      track = CreateValueTrack(object, id);
      if (track == nullptr) return false;
      track->SetColor(request->color);
      // The new track goes in with a null predecessor rather than through InsertTrackOrdered.
      object->InsertTrack(track, nullptr);
    }
    // The sequence is also matched by colour, and the first sequence of that colour is used.
    BaseSequence* sequence = track->GetFirstSequence();
    while (sequence != nullptr && sequence->GetColor() != request->color) sequence = NextSequence(sequence);
    if (sequence == nullptr) {
      sequence = static_cast<BaseSequence*>(NewSequenceById(track->GetType()));
      if (sequence == nullptr) return false;
      sequence->SetColor(request->color);
      sequence->SetT1(request->start);
      sequence->SetT2(request->end);
      if (!track->InsertSequence(sequence, true, true)) {
        delete sequence;
        return false;
      }
    }
    // The range is reset even on an existing sequence, so each call sets the sequence to
    // start..end again.
    sequence->SetT1(request->start);
    sequence->SetT2(request->end);
    auto* key = static_cast<BaseKey*>(NewKeyById(sequence->GetType()));
    if (key == nullptr) return false;
    key->SetTime(request->keyTime);
    // The key is inserted with false, unlike the recording paths, which pass true.
    if (!sequence->InsertKey(key, false)) {
      delete key;
      return false;
    }
    // The value is taken from the object only after the key sits in its sequence and track.
    key->SetFromElement();
    key->SetColor(request->color);
  }
  // done is set only after all nine components succeed; an earlier failure returns false and keeps
  // the keys already made.
  request->done = 1;
  return true;
}
