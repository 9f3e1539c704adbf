// Sequences: their keys, their parameters 901-908, time remapping and loops, and their chunks.
#include "animation/base_sequence.h"

#include <cmath>

#include "animation/animation_chain.h"
#include "animation/base_key.h"
#include "animation/base_track.h"
#include "animation/track_kinds.h"
#include "foundation/container_data.h"
#include "foundation/ge_debug_sink.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "resource/ge_load_string.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/node_alloc.h"

namespace {

// Files older than this version keep the time-track link inside the settings container instead of
// in its own field.
constexpr int32 FILE_VERSION_CURRENT_LINK = 7500;
// Resource id for the name given to time tracks that are built from old files.
constexpr int32 STRING_TIME_TRACK = 16493;
constexpr int32 SEQUENCE_ICON_X = 120;
// The level written for the fields chunk. Read accepts 0 (no influences), 1 (influences) and 2
// (link as well).
constexpr int32 SEQUENCE_FIELDS_LEVEL = 2;
// The last-level id of a vector's X component track.
constexpr int32 VECTOR_FIRST_COMPONENT = 1000;

BaseKey* NextKey(const BaseKey* key) { return static_cast<BaseKey*>(key->GetNext()); }

BaseTime Remapped(const BaseTime& x, const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale)
{
  // The same formula that keys use: pivot + (x - pivot) * scale + offset.
  return pivot + BaseTime::Mul(x - pivot, scale) + offset;
}

} // namespace

// Both members are owned by this sequence; the key list is typed so that its elements are keys.
BaseSequence::BaseSequence() : keys_(this), timeTrack_(this)
{
  keys_.SetElementRegistryType(REGISTRYTYPE_KEY);
}

BaseSequence::~BaseSequence()
{
  // The link is cleared and the keys are freed while the sequence is still whole.
  timeTrack_.SetLink(nullptr);
  keys_.FlushAll();
}

bool BaseSequence::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_SEQUENCE || type == NODE_TYPE_BASELIST2D ||
         type == NODE_TYPE_PLUGINLAYER || type == NODE_TYPE_ATOM;
}

Atom* BaseSequence::GetClone(int32 flags, AliasTable* translator)
{
  return CloneSameType(REGISTRYTYPE_SEQUENCE, flags, translator);
}

int32 BaseSequence::GetSubLists(SubListRecord* table, int32 capacity)
{
  // The plug-in's lists come first; the key list is appended after them if the table has room.
  const int32 count = table != nullptr ? PluginGetSubLists(this, table, capacity) : 0;
  return AppendSubList(table, capacity, count, &keys_, NODE_TYPE_KEY);
}

bool BaseSequence::GetIcon(IconData* icon) const
{
  if (icon == nullptr) return false;
  *icon = IconData(GetWorldIconBitmap(), SEQUENCE_ICON_X, 0, ICON_SIZE, ICON_SIZE);
  return true;
}

String BaseSequence::GetDefaultName() const
{
  const BaseTrack* track = GetTrack();
  return track != nullptr ? track->GetName() : BaseList2D::GetDefaultName();
}

// T3 is never negative: a negative length is stored as zero.
void BaseSequence::SetT3(const BaseTime& t) { t3_ = t < BaseTime() ? BaseTime() : t; }

// Keys.

BaseKey* BaseSequence::GetFirstKey() const { return static_cast<BaseKey*>(keys_.GetFirst()); }
BaseKey* BaseSequence::GetLastKey() const { return static_cast<BaseKey*>(keys_.GetLast()); }

int32 BaseSequence::GetKeyCount() const
{
  // Counted by walking the list, so the cost grows with the number of keys.
  int32 count = 0;
  for (BaseKey* key = GetFirstKey(); key != nullptr; key = NextKey(key)) ++count;
  return count;
}

bool BaseSequence::InsertKey(BaseKey* key, bool replace)
{
  // Only a free key is accepted, one with no list, neighbours or parent. Its type must also equal
  // the sequence's type.
  if (key == nullptr || key->GetUp() != nullptr || key->GetPred() != nullptr || key->GetNext() != nullptr)
    return false;
  if (key->GetType() != GetType()) {
    GeDebugSink("Falscher Key-Typ", __LINE__, __FILE__);
    return false;
  }
  // The search starts at the last key, so appending keys in time order costs one comparison each.
  BaseKey* reference = GetLastKey();
  if (reference == nullptr) {
    key->InsertUnder(&keys_);
    return true;
  }
  const BaseTime& time = key->GetTime();
  if (time < reference->GetTime()) {
    // Otherwise the walk goes from the first key to the first key that is not earlier, stopping at
    // the last key.
    reference = GetFirstKey();
    while (reference->GetNext() != nullptr && reference->GetTime() < time) reference = NextKey(reference);
  }
  // Only a strictly later time goes after the reference. An equal time goes before it and, with
  // replace, the old key is deleted. For example, inserting 10 into 0, 10, 20 with replace leaves
  // 0, new 10, 20.
  if (time > reference->GetTime()) {
    key->InsertAfter(reference);
    return true;
  }
  key->InsertBefore(reference);
  if (replace && time == reference->GetTime()) {
    reference->Remove();
    delete reference;
  }
  return true;
}

bool BaseSequence::MergeKeys(BaseSequence** other)
{
  // Null, empty or self is a no-op that answers true.
  if (other == nullptr || *other == nullptr || *other == this) return true;
  BaseSequence* source = *other;
  // The range becomes the union of both sequences' ranges.
  if (source->t1_ < t1_) t1_ = source->t1_;
  if (source->t2_ > t2_) t2_ = source->t2_;
  // Keys move over one at a time with replace, so at equal times the other sequence's keys win.
  // Keys of the wrong type are reported and deleted.
  while (BaseKey* key = source->GetFirstKey()) {
    key->Remove();
    if (key->GetType() != GetType()) {
      GeDebugSink("Falscher Key-Typ", __LINE__, __FILE__);
      delete key;
      continue;
    }
    InsertKey(key, true);
  }
  // The emptied source is unlinked and deleted, and the caller's pointer is cleared.
  source->Remove();
  delete source;
  *other = nullptr;
  return true;
}

BaseTime BaseSequence::GetLeft() const
{
  const BaseKey* first = GetFirstKey();
  // The first key's time, or T1 when there are no keys.
  return first != nullptr ? first->GetTime() : t1_;
}

BaseTime BaseSequence::GetRight() const
{
  const BaseKey* last = GetLastKey();
  return last != nullptr ? last->GetTime() : t2_;
}

void BaseSequence::FitToKeys()
{
  const BaseKey* first = GetFirstKey();
  // With no keys nothing changes. With a single key only T1 moves to it.
  if (first == nullptr) return;
  t1_ = first->GetTime();
  const BaseKey* last = GetLastKey();
  if (last != first) t2_ = last->GetTime();
}

// The chain up to the element.

BaseTrack* BaseSequence::GetTrack() const
{
  ListNode* owner = ListOwnerOf(this);
  // Goes up through the list head to its owner; the result is null unless that owner is a track.
  return owner != nullptr && owner->IsInstanceOf(NODE_TYPE_TRACK) ? static_cast<BaseTrack*>(owner) : nullptr;
}

BaseList2D* BaseSequence::GetAnimatedElement() const
{
  const BaseTrack* track = GetTrack();
  return track != nullptr ? track->GetAnimatedElement() : nullptr;
}

BaseSequence* BaseSequence::GetPrevSequence() const { return static_cast<BaseSequence*>(GetPred()); }
BaseSequence* BaseSequence::GetNextSequence() const { return static_cast<BaseSequence*>(GetNext()); }

void BaseSequence::SetLink(BaseList2D* element)
{
  const BaseTrack* track = GetTrack();
  // Has no effect outside a track, and a value-type time track's sequence refuses any link.
  if (track == nullptr) return;
  // A sequence of a time track cannot itself be bent by one.
  if (track->GetType() == ANIM_VALUE && track->IsTimeTrack()) return;
  timeTrack_.SetLink(element);
}

BaseTrack* BaseSequence::GetLinkedTrack(const BaseDocument* document) const
{
  BaseList2D* linked = timeTrack_.GetLink(document, NODE_TYPE_TRACK);
  // Only a linked value-type track is answered.
  return linked != nullptr && linked->GetType() == ANIM_VALUE ? static_cast<BaseTrack*>(linked) : nullptr;
}

// Time remapping.

void BaseSequence::GetRemappedTimes(BaseTime* t1, BaseTime* t2, BaseTime* end, const BaseTime& offset,
                                    const BaseTime& pivot, const BaseTime& scale, int32 mode) const
{
  BaseTime a = t1_, b = t2_, c = GetEnd();
  // REMAP_START moves only T1 by the offset. REMAP_END moves T2 and the end together, keeping T3.
  // Any other mode sends all three through the pivot formula; for example, pivot 0 and scale 2
  // turn 5, 10, 14 into 10, 20, 28.
  if (mode == REMAP_START) {
    a = t1_ + offset;
  } else if (mode == REMAP_END) {
    b = t2_ + offset;
    c = c + offset;
  } else {
    a = Remapped(a, offset, pivot, scale);
    b = Remapped(b, offset, pivot, scale);
    c = Remapped(c, offset, pivot, scale);
  }
  if (t1 != nullptr) *t1 = a;
  if (t2 != nullptr) *t2 = b;
  if (end != nullptr) *end = c;
}

void BaseSequence::RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale, int32 mode)
{
  BaseTime end;
  GetRemappedTimes(&t1_, &t2_, &end, offset, pivot, scale, mode);
  // T3 is derived after the move, then the keys follow with the same mode.
  SetT3(end - t2_);
  for (BaseKey* key = GetFirstKey(); key != nullptr; key = NextKey(key))
    key->RemapTime(offset, pivot, scale, mode);
}

void BaseSequence::DrawInTimeline(TimelineDrawRecord* record) { (void)record; }

bool BaseSequence::CopyData(BaseSequence* destination, AliasTable* translator)
{
  (void)destination;
  (void)translator;
  return true;
}

// Loops.

BaseTime BaseSequence::OneFrame()
{
  const BaseDocument* document = GetDocument();
  // One frame at the document's fps, or at ANIMATION_DEFAULT_FPS without a document.
  return BaseTime(1.0f, Real(document != nullptr ? document->GetFps() : ANIMATION_DEFAULT_FPS));
}

Real BaseSequence::GetLoopTime(Real seconds, int32 fps) const
{
  const Real start = t1_.GetSecond();
  // One cycle is T2 - T1 plus one frame. For example, T1 0, T2 1 s at 25 fps give 1.04 s.
  const Real cycle = ((t2_ - t1_) + BaseTime(1.0f, Real(fps))).GetSecond();
  // A cycle that is not positive and finite (a sequence ending before its start, a frame rate of 0)
  // repeats nothing.
  if (!(cycle > 0.0f) || !std::isfinite(cycle)) return seconds;
  const Real d = seconds - start;
  // Times before the end of the first cycle pass through unchanged. For example, 2.5 s wraps to
  // 2.5 - 2 × 1.04 = 0.42 s.
  if (!(d >= cycle)) return seconds;
  // The wrap in one step: a loop of subtractions never ends for huge counts.
  Real wrapped = d - std::floor(d / cycle) * cycle;
  // Rounding that lands outside [0, cycle) falls back to the cycle's start.
  if (wrapped < 0.0f || wrapped >= cycle) wrapped = 0.0f;
  return start + wrapped;
}

Real BaseSequence::GetRelativePosition(Real seconds, int32 fps) const
{
  // The span between the first and last key when there are two or more keys, otherwise T2 minus
  // the left edge. A soft sequence with loops adds one frame.
  BaseTime span = GetKeyCount() >= 2 ? GetRight() - GetLeft() : t2_ - GetLeft();
  if (t3_ > BaseTime() && soft_ != 0) span = span + BaseTime(1.0f, Real(fps));
  const Real length = span.GetSecond();
  if (length == 0.0f) return 0.0f;
  // The result is clamped to 0..1. For example, a left edge of 0, a span of 2 s and 0.5 s give
  // 0.25.
  const Real position = (seconds - GetLeft().GetSecond()) / length;
  if (!(position > 0.0f)) return 0.0f;
  return position > 1.0f ? 1.0f : position;
}

// Parameters.

bool BaseSequence::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  // When the parameter is already handled, only the base answers.
  if ((flags & PARAMFLAG_HANDLED) != 0) return BaseList2D::GetParameter(id, value, flags);
  switch (id.GetLevel(0).id) {
    case SEQUENCE_T1: value = ContainerData(t1_); break;
    case SEQUENCE_T2: value = ContainerData(t2_); break;
    case SEQUENCE_END: value = ContainerData(GetEnd()); break;
    case SEQUENCE_SOFT: value = ContainerData(soft_); break;
    case SEQUENCE_LEFT_INFLUENCE: value = ContainerData(leftInfluence_); break;
    case SEQUENCE_RIGHT_INFLUENCE: value = ContainerData(rightInfluence_); break;
    case SEQUENCE_TIMETRACK: value = ContainerData(static_cast<const ContainerLink&>(timeTrack_)); break;
    case SEQUENCE_LOOPS: {
      // Loops are read as T3 over the cycle. For example, T2 - T1 of 0.96 s at 25 fps makes a 1 s
      // cycle, so a T3 of 2 s reads as 2 loops.
      const Real cycle = ((t2_ - t1_) + OneFrame()).GetSecond();
      value = ContainerData(cycle != 0.0f ? t3_.GetSecond() / cycle : 0.0f);
      break;
    }
    default: return BaseList2D::GetParameter(id, value, flags);
  }
  // Passed on as handled, so that the base keeps the value set here.
  return BaseList2D::GetParameter(id, value, flags | PARAMFLAG_HANDLED);
}

bool BaseSequence::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  if ((flags & PARAMFLAG_HANDLED) != 0) return BaseList2D::SetParameter(id, value, flags);
  // The neighbours bound the new times, so sequences on one track do not overlap.
  const BaseSequence* prev = GetPrevSequence();
  const BaseSequence* next = GetNextSequence();
  switch (id.GetLevel(0).id) {
    case SEQUENCE_T1: {
      BaseTime t = value.GetTime();
      if (t == t1_) break;
      // The limits apply in order: no later than T2, no later than the first key, no earlier than
      // the previous sequence's end. The last limit wins; for example, with a previous end of 5, a
      // request for 3 becomes 5.
      if (t > t2_) t = t2_;
      if (const BaseKey* first = GetFirstKey(); first != nullptr && t > first->GetTime())
        t = first->GetTime();
      if (prev != nullptr && t < prev->GetEnd()) t = prev->GetEnd();
      t1_ = t;
      break;
    }
    case SEQUENCE_T2: {
      BaseTime t = value.GetTime();
      if (t == t2_) break;
      // No earlier than T1 or the last key, and pulled back so that T2 + T3 stays at or before the
      // next sequence's T1.
      if (t < t1_) t = t1_;
      if (const BaseKey* last = GetLastKey(); last != nullptr && t < last->GetTime()) t = last->GetTime();
      if (next != nullptr && t + t3_ > next->t1_) t = next->t1_ - t3_;
      t2_ = t;
      break;
    }
    case SEQUENCE_END: {
      BaseTime end = value.GetTime();
      if (end == GetEnd()) break;
      // The end is kept between T2 and the next sequence's T1, then stored as T3.
      if (end < t2_) end = t2_;
      if (next != nullptr && end > next->t1_) end = next->t1_;
      SetT3(end - t2_);
      break;
    }
    case SEQUENCE_SOFT: soft_ = value.GetLong(); break;
    case SEQUENCE_LEFT_INFLUENCE: leftInfluence_ = value.GetLong(); break;
    case SEQUENCE_RIGHT_INFLUENCE: rightInfluence_ = value.GetLong(); break;
    case SEQUENCE_TIMETRACK: {
      const auto* link = dynamic_cast<const AliasLink*>(value.GetLinkObject());
      // Anything that is not an alias link clears the link.
      if (link != nullptr)
        link->CopyTo(&timeTrack_, nullptr);
      else
        timeTrack_.SetLink(nullptr);
      break;
    }
    case SEQUENCE_LOOPS: {
      // A count that is negative or not a number repeats nothing.
      const Real count = value.GetReal();
      const BaseTime cycle = (t2_ - t1_) + OneFrame();
      BaseTime t3;
      // The count is turned into a time ratio in thousandths. For example, 2.5 loops of a 1 s
      // cycle give a T3 of 2.5 s, which is then clipped to the next sequence's start.
      if (count > 0.0f && std::isfinite(count)) t3 = BaseTime::Mul(cycle, BaseTime(count * 1000.0f, 1000.0f));
      if (next != nullptr && t2_ + t3 > next->t1_) t3 = next->t1_ - t2_;
      SetT3(t3);
      break;
    }
    default: return BaseList2D::SetParameter(id, value, flags);
  }
  return BaseList2D::SetParameter(id, value, flags | PARAMFLAG_HANDLED);
}

bool BaseSequence::GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                                        const void* further)
{
  // The time-track link is disabled on a sequence of a time track.
  if (id.GetLevel(0).id == SEQUENCE_TIMETRACK) {
    const BaseTrack* track = GetTrack();
    if (track != nullptr && track->IsTimeTrack()) return false;
  }
  return BaseList2D::GetParameterEnabling(id, value, flags, further);
}

bool BaseSequence::Message(int32 id, void* data)
{
  if (id == MSG_ADD_UNDO) {
    if (auto* document = static_cast<BaseDocument*>(data)) document->AddUndo(UNDO_SEQUENCE_DATA, this);
  } else if (id == MSG_QUERY_STATE) {
    if (auto* state = static_cast<QueryStateData*>(data)) state->flags |= 2;
  } else if (id == MSG_CHECK_LINK && data != nullptr) {
    auto* check = static_cast<CheckLinkData*>(data);
    if (check->id.GetLevel(0).id == SEQUENCE_TIMETRACK) {
      const BaseList2D* candidate = check->candidate;
      // Only value tracks that are time tracks are accepted as link targets.
      check->result = candidate != nullptr && candidate->GetDiskType() == TRACK_CLASS_VALUE &&
                      static_cast<const BaseTrack*>(candidate)->IsTimeTrack();
    }
  }
  return BaseList2D::Message(id, data);
}

// Copies.

bool BaseSequence::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseList2D::CopyData(destination, flags, translator)) return false;
  auto* target = dynamic_cast<BaseSequence*>(destination);
  if (target == nullptr) return false;
  // Kind data and keys are copied only between sequences of the same kind. The range, flags and
  // link are copied in every case.
  const bool sameKind = GetType() == target->GetType();
  if (sameKind && !CopyData(target, translator)) return false;
  target->t1_ = t1_;
  target->t2_ = t2_;
  target->t3_ = t3_;
  target->soft_ = soft_;
  target->leftInfluence_ = leftInfluence_;
  target->rightInfluence_ = rightInfluence_;
  timeTrack_.CopyTo(&target->timeTrack_, translator);
  if (!sameKind) return true;
  return keys_.CopyTo(&target->keys_, flags, translator);
}

// Chunks.

bool BaseSequence::Write(HyperFile* file)
{
  if (!BaseList2D::Write(file)) return false;
  // The key chunk is written only when there are keys.
  if (GetFirstKey() != nullptr) {
    if (!file->WriteChunkStart(CHUNK_SEQUENCE_KEYS, 0) || !keys_.Write(file) || !file->WriteChunkEnd())
      return false;
  }
  // An int and two floats are written as zero between soft and the influences; Read reads them
  // into values it drops.
  return file->WriteChunkStart(CHUNK_SEQUENCE_FIELDS, SEQUENCE_FIELDS_LEVEL) && file->WriteTime(t1_) &&
         file->WriteTime(t2_) && file->WriteTime(t3_) && file->WriteBool(soft_ != 0) && file->WriteInt(0) &&
         file->WriteFloat(0.0f) && file->WriteFloat(0.0f) && file->WriteBool(leftInfluence_ != 0) &&
         file->WriteBool(rightInfluence_ != 0) && timeTrack_.Write(file) && file->WriteChunkEnd();
}

bool BaseSequence::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseList2D::Read(file, id, level)) return true;
  switch (id) {
    case CHUNK_SEQUENCE_KEYS:
      // The rest of the chunk is skipped only when the key list was read.
      if (keys_.ReadListValue(file)) file->SkipToEndChunk();
      return true;
    case CHUNK_SEQUENCE_FIELDS: {
      // At a negative level, the fields chunk is skipped whole.
      if (level < 0) {
        file->SkipToEndChunk();
        return true;
      }
      // Level 0 has no influences, so both stay on.
      bool soft = false, left = true, right = true;
      int32 dropped = 0;
      Real droppedA = 0.0f, droppedB = 0.0f;
      BaseTime t1, t2, t3;
      // A short read leaves every field as it was.
      if (!file->ReadTime(&t1) || !file->ReadTime(&t2) || !file->ReadTime(&t3) || !file->ReadBool(&soft) ||
          !file->ReadInt(&dropped) || !file->ReadFloat(&droppedA) || !file->ReadFloat(&droppedB))
        return true;
      t1_ = t1;
      t2_ = t2;
      SetT3(t3);
      soft_ = soft ? 1 : 0;
      if (level >= 1) {
        if (!file->ReadBool(&left) || !file->ReadBool(&right)) return true;
        leftInfluence_ = left ? 1 : 0;
        rightInfluence_ = right ? 1 : 0;
      }
      // In old files, level 2 holds a settings container instead of the link, and the range is
      // copied to the time track afterwards.
      const bool oldFile = file->GetFileVersion() < FILE_VERSION_CURRENT_LINK;
      if (level >= 2) {
        if (oldFile ? !file->ReadContainer(&GetSettings(), false) : !timeTrack_.Read(file)) return true;
      }
      if (oldFile) CopyFieldsToTimeTrack();
      file->SkipToEndChunk();
      return true;
    }
    // The old time-key chunk belongs only to old files; for newer files it is answered as unknown.
    case CHUNK_SEQUENCE_OLD_TIMEKEYS:
      if (file->GetFileVersion() >= FILE_VERSION_CURRENT_LINK) return false;
      if (ReadOldTimeKeys(file)) file->SkipToEndChunk();
      return true;
    default: return false;
  }
}

void BaseSequence::CopyFieldsToTimeTrack()
{
  // Old files kept the range of a sequence's time keys in the sequence itself.
  BaseTrack* timeTrack = GetLinkedTrack(nullptr);
  BaseSequence* first = timeTrack != nullptr ? timeTrack->GetFirstSequence() : nullptr;
  // Does nothing without a linked time track or without a first sequence in it.
  if (first == nullptr) return;
  first->t1_ = t1_;
  first->t2_ = t2_;
  first->t3_ = t3_;
  first->soft_ = soft_;
  first->leftInfluence_ = leftInfluence_;
  first->rightInfluence_ = rightInfluence_;
}

bool BaseSequence::ReadOldTimeKeys(HyperFile* file)
{
  // The keys become those of a new time track, put before the owning track, that this sequence links.
  BaseTrack* owner = GetTrack();
  // Needs an owning track that sits in a list. Any break in this chain, including a missing owner,
  // is reported as a memory error.
  const bool placed = owner != nullptr && owner->GetUp() != nullptr;
  auto* timeTrack = static_cast<BaseTrack*>(placed ? NewTrackById(ANIM_VALUE) : nullptr);
  auto* sequence = static_cast<BaseSequence*>(timeTrack != nullptr ? NewSequenceById(ANIM_VALUE) : nullptr);
  if (sequence == nullptr) {
    delete timeTrack;
    file->SetError(ELEMENT_ERROR_MEMORY);
    return false;
  }
  // The new track animates TIMETRACK_ID.
  timeTrack->SetParameterId(nullptr, ParameterId(ParameterIdLevel(TIMETRACK_ID, 0, 0)));
  timeTrack->SetName(GeLoadString(STRING_TIME_TRACK));
  // Placed in the owner's own track list, just before it.
  timeTrack->InsertBefore(owner);
  timeTrack_.SetLink(timeTrack);
  timeTrack->InsertSequence(sequence, true, false);
  // The first component of a vector: its three component tracks move together.
  const ParameterId& animated = owner->GetParameterId();
  // The group is set only when the owning track is a vector's X component track.
  if (owner->IsVectorComponent() && animated.GetLevel(animated.GetCount() - 1).id == VECTOR_FIRST_COMPONENT)
    GetSettings().SetInt(SEQUENCE_COMPONENT_GROUP, 1);
  // The range may have been read before this chunk.
  CopyFieldsToTimeTrack();
  // The old keys are read into the new time track's sequence.
  return sequence->keys_.ReadListValue(file);
}
