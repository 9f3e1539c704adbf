// Tracks: sequence insertion and choice, the animated parameter, names and the track's chunks.
#include "animation/base_track.h"

#include "animation/animation_chain.h"
#include "animation/base_key.h"
#include "animation/base_sequence.h"
#include "foundation/container_data.h"
#include "foundation/ge_debug_sink.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/ge_load_string.h"
#include "scene/atom_array.h"

namespace {

// From this file version on, the parameter chunk holds a ParameterId; older files store an int
// and, depending on the level, a settings container.
constexpr int32 FILE_VERSION_PARAMETER_ID = 7500;
constexpr int32 STRING_TIME_TRACK = 16493;
constexpr int32 DTYPE_VECTOR_OLD = 3;
// Horizontal offset of the track's icon within the shared icon bitmap that GetIcon uses.
constexpr int32 TRACK_ICON_X = 144;

// The one-level id (-1): the parameter of a time track, compared with wildcard data types.
const ParameterId& TimeTrackQuery()
{
  static const ParameterId id{ParameterIdLevel(TIMETRACK_ID, 0, 0)};
  return id;
}

} // namespace

// The sequence list is built with the track as its owner, and its registry type makes it create
// sequences when read.
BaseTrack::BaseTrack() : sequences_(this), parameter_(ParameterIdLevel(0, 0, 0))
{
  sequences_.SetElementRegistryType(REGISTRYTYPE_SEQUENCE);
}

BaseTrack::~BaseTrack()
{
  displayName_ = String();
  parameter_.Free();
  sequences_.FlushAll();
}

bool BaseTrack::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_TRACK || type == NODE_TYPE_BASELIST2D ||
         type == NODE_TYPE_PLUGINLAYER || type == NODE_TYPE_ATOM;
}

Atom* BaseTrack::GetClone(int32 flags, AliasTable* translator)
{
  return CloneSameType(REGISTRYTYPE_TRACK, flags, translator);
}

int32 BaseTrack::GetSubLists(SubListRecord* table, int32 capacity)
{
  // With no table only the count is needed, so plugin sublists are skipped. Otherwise the sequence
  // list is appended after the plugin's entries.
  const int32 count = table != nullptr ? PluginGetSubLists(this, table, capacity) : 0;
  return AppendSubList(table, capacity, count, &sequences_, NODE_TYPE_SEQUENCE);
}

bool BaseTrack::GetIcon(IconData* icon) const
{
  if (icon == nullptr) return false;
  *icon = IconData(GetWorldIconBitmap(), TRACK_ICON_X, 0, ICON_SIZE, ICON_SIZE);
  return true;
}

String BaseTrack::GetName() const
{
  if ((GetTrackFlags() & TRACKFLAG_PARAMETER_ID) == 0) return BaseList2D::GetName();
  if (parameter_.IsEqual(TimeTrackQuery())) return GeLoadString(STRING_TIME_TRACK);
  BaseContainer entry;
  if (GetParameterDescription(&entry) != nullptr) {
    const String name = entry.GetString(ELEM_NAME);
    if (!name.IsEmpty()) {
      // displayName_ is assigned from a const method, so it works as a cache that every call may
      // refresh.
      displayName_ = name;
      // The name of the description is the track's own from now on, as the editors show it.
      const_cast<BaseTrack*>(this)->SetName(name);
      return name;
    }
  }
  displayName_ = String("??? ") + BaseList2D::GetName();
  return displayName_;
}

BaseList2D* BaseTrack::GetAnimatedElement() const
{
  // Null when the track hangs in no list.
  ListNode* owner = ListOwnerOf(this);
  return owner != nullptr ? owner->AsNamed() : nullptr;
}

BaseContainer* BaseTrack::GetParameterDescription(BaseContainer* container) const
{
  BaseList2D* element = GetAnimatedElement();
  if (container == nullptr || element == nullptr) return nullptr;
  Description description;
  if (!element->GetDescription(&description, 0)) return nullptr;
  AtomArray nodes;
  nodes.Append(element);
  BaseContainer scratch;
  const BaseContainer* entry = description.GetParameter(parameter_, &scratch, &nodes);
  if (entry == nullptr) return nullptr;
  *container = *entry;
  container->SetId(entry->GetId());
  return container;
}

int32 BaseTrack::Animate(const AnimationInfo& info, int32 flags, void* extra)
{
  (void)info;
  (void)flags;
  (void)extra;
  // The base track animates nothing.
  return 0;
}

void BaseTrack::CopyParameterId(BaseTrack* destination, AliasTable* translator) const
{
  (void)translator;
  if (destination != nullptr) destination->parameter_ = parameter_;
}

BaseSequence* BaseTrack::GetFirstSequence() const
{
  return static_cast<BaseSequence*>(sequences_.GetFirst());
}
BaseSequence* BaseTrack::GetLastSequence() const { return static_cast<BaseSequence*>(sequences_.GetLast()); }

namespace {
BaseSequence* Next(const BaseSequence* sequence) { return static_cast<BaseSequence*>(sequence->GetNext()); }
} // namespace

// Sequences stay sorted by start; a new one goes after the last sequence that ends at or before
// its T1. With [0,10] and [20,30], a new sequence starting at 12 goes between them. An empty track
// skips the overlap check.
bool BaseTrack::InsertSequence(BaseSequence* sequence, bool check, bool refuse)
{
  // Only a sequence in no tree can be linked in.
  if (sequence == nullptr || sequence->GetUp() != nullptr || sequence->GetPred() != nullptr ||
      sequence->GetNext() != nullptr)
    return false;
  // A sequence is accepted only if its type equals the track's type.
  if (sequence->GetType() != GetType()) {
    GeDebugSink("Falscher Sequence-Typ", __LINE__, __FILE__);
    return false;
  }
  if (GetFirstSequence() == nullptr) {
    sequence->InsertUnder(&sequences_);
    return true;
  }
  if (check && HasOverlap(sequence->GetT1(), sequence->GetEnd(), nullptr)) {
    if (refuse) return false;
    GeDebugSink("ACHTUNG: Ueberlapp", __LINE__, __FILE__);
  }
  BaseSequence* passed = nullptr;
  // The scan stops at the first sequence ending after T1, which relies on the list being sorted.
  for (BaseSequence* s = GetFirstSequence(); s != nullptr && s->GetEnd() <= sequence->GetT1(); s = Next(s))
    passed = s;
  if (passed != nullptr)
    sequence->InsertAfter(passed);
  else
    sequence->InsertUnder(&sequences_);
  return true;
}

bool BaseTrack::HasOverlap(const BaseTime& start, const BaseTime& end, const BaseSequence* exclude) const
{
  for (BaseSequence* s = GetFirstSequence(); s != nullptr; s = Next(s))
    if (s != exclude && s->GetT1() <= end && s->GetEnd() >= start) return true;
  return false;
}

bool BaseTrack::HasOverlap(const BaseTrack* track, const BaseTime& start, const BaseTime& end,
                           const BaseSequence* exclude)
{
  if (track == nullptr) {
    GeDebugSink("Hoppla", __LINE__, __FILE__);
    return false;
  }
  return track->HasOverlap(start, end, exclude);
}

// A sequence containing the time wins outright. Otherwise the nearest earlier sequence with right
// influence wins, and failing that the nearest later one with left influence. With [0,10] and
// [20,30] both influencing, time 15 picks [0,10] and time -5 picks [0,10] as well.
BaseSequence* BaseTrack::FindSequence(const BaseTime& time, bool includeEmpty) const
{
  BaseSequence* right = nullptr;
  BaseSequence* left = nullptr;
  for (BaseSequence* s = GetFirstSequence(); s != nullptr; s = Next(s)) {
    if (!includeEmpty && s->GetFirstKey() == nullptr) continue;
    const BaseTime end = s->GetEnd();
    if (s->GetT1() <= time && time <= end) return s;
    // Ties go to the later sequence in the list.
    if (s->GetRightInfluence() && end < time && end.GetSecond() >= -ANIMATION_TIME_LIMIT &&
        (right == nullptr || end >= right->GetEnd()))
      right = s;
    if (s->GetLeftInfluence() && s->GetT1() > time && s->GetT1().GetSecond() <= ANIMATION_TIME_LIMIT &&
        (left == nullptr || s->GetT1() <= left->GetT1()))
      left = s;
  }
  return right != nullptr ? right : left;
}

void BaseTrack::RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale, int32 mode)
{
  // Every sequence is remapped with the same arguments; the list is not re-sorted afterward.
  for (BaseSequence* s = GetFirstSequence(); s != nullptr; s = Next(s))
    s->RemapTime(offset, pivot, scale, mode);
}

void BaseTrack::SetParameterId(BaseList2D* element, const ParameterId& id)
{
  if ((GetTrackFlags() & TRACKFLAG_PARAMETER_ID) == 0) return;
  if (id.IsEqual(TimeTrackQuery())) {
    // A time track's id is stored with the DA_REAL type.
    parameter_ = ParameterId(ParameterIdLevel(TIMETRACK_ID, DA_REAL, 0));
    return;
  }
  // Without an element or a description, the stored id stays unchanged. If the description lacks
  // the id, the id is kept exactly as given.
  if (element == nullptr) return;
  Description description;
  if (!element->GetDescription(&description, 0)) return;
  AtomArray nodes;
  nodes.Append(element);
  ParameterId completed;
  parameter_ = description.FindParameter(id, &nodes, &completed) ? completed : id;
}

bool BaseTrack::IsVectorComponent() const
{
  const int32 count = parameter_.GetCount();
  if (count < 2) return false;
  // The id must have at least two levels, and its second-to-last level must have a vector type
  // (current or old).
  const int32 type = parameter_.GetLevel(count - 2).dtype;
  return type == DA_VECTOR || type == DTYPE_VECTOR_OLD;
}

bool BaseTrack::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseList2D::CopyData(destination, flags, translator)) return false;
  auto* target = dynamic_cast<BaseTrack*>(destination);
  if (target == nullptr) return false;
  // The parameter id is copied only between tracks of the same type; the sequences are copied in
  // every case.
  if (GetType() == target->GetType()) CopyParameterId(target, translator);
  return sequences_.CopyTo(&target->sequences_, flags, translator);
}

bool BaseTrack::Write(HyperFile* file)
{
  if (!BaseList2D::Write(file)) return false;
  // An empty track writes no sequence chunk, but the parameter chunk is always written.
  if (GetFirstSequence() != nullptr) {
    if (!file->WriteChunkStart(CHUNK_TRACK_SEQUENCES, 0) || !sequences_.Write(file) || !file->WriteChunkEnd())
      return false;
  }
  return file->WriteChunkStart(CHUNK_TRACK_PARAMETER, 0) && parameter_.Write(file) && file->WriteChunkEnd();
}

bool BaseTrack::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseList2D::Read(file, id, level)) return true;
  if (id == CHUNK_TRACK_SEQUENCES) {
    // The chunk is skipped only after a successful read, and it counts as handled either way.
    if (sequences_.ReadListValue(file)) file->SkipToEndChunk();
    return true;
  }
  if (id != CHUNK_TRACK_PARAMETER) return false;
  if (file->GetFileVersion() >= FILE_VERSION_PARAMETER_ID) {
    ParameterId read;
    if (!read.Read(file)) {
      // A format error is set only if no earlier error is recorded, so the first cause is kept.
      if (file->GetError() == HYPERFILE_ERROR_NONE) file->SetError(HYPERFILE_ERROR_FORMAT);
      return true;
    }
    parameter_ = read;
  } else {
    // Older files kept the track's settings here.
    int32 dropped = 0;
    // Old layout: an int that is read and dropped, then, at a level above 0, the track's settings
    // container.
    if (!file->ReadInt(&dropped)) return true;
    if (level > 0 && !file->ReadContainer(&GetSettings(), false)) return true;
  }
  file->SkipToEndChunk();
  return true;
}
