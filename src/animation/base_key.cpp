// Keys: the key time, its parameter 901 that keeps the key list sorted, remapping and the key chunk.
#include "animation/base_key.h"

#include "animation/animation_chain.h"
#include "animation/base_sequence.h"
#include "animation/base_track.h"
#include "foundation/container_data.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"

namespace {
// The key icon's x position in the shared world icon bitmap.
constexpr int32 KEY_ICON_X = 96;
} // namespace

// Answers true for the key's own kind type, as well as for the generic key, BaseList2D, plugin
// layer and atom types.
bool BaseKey::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_KEY || type == NODE_TYPE_BASELIST2D ||
         type == NODE_TYPE_PLUGINLAYER || type == NODE_TYPE_ATOM;
}

Atom* BaseKey::GetClone(int32 flags, AliasTable* translator)
{
  // Cloned through the key registry, so the copy has the same kind as this key.
  return CloneSameType(REGISTRYTYPE_KEY, flags, translator);
}

int32 BaseKey::GetSubLists(SubListRecord* table, int32 capacity)
{
  // Answers 0 for a null table.
  return table != nullptr ? PluginGetSubLists(this, table, capacity) : 0;
}

bool BaseKey::GetIcon(IconData* icon) const
{
  if (icon == nullptr) return false;
  *icon = IconData(GetWorldIconBitmap(), KEY_ICON_X, 0, ICON_SIZE, ICON_SIZE);
  return true;
}

String BaseKey::GetDefaultName() const
{
  // A key is named after its owning track; when it is not in a track, the base default name is
  // used.
  const BaseTrack* track = GetTrack();
  return track != nullptr ? track->GetName() : BaseList2D::GetDefaultName();
}

BaseSequence* BaseKey::GetSequence() const
{
  // Goes from the key to its list head and then to the head's owner; the result is null unless
  // that owner is a sequence.
  ListNode* owner = ListOwnerOf(this);
  return owner != nullptr && owner->IsInstanceOf(NODE_TYPE_SEQUENCE) ? static_cast<BaseSequence*>(owner)
                                                                     : nullptr;
}

BaseTrack* BaseKey::GetTrack() const
{
  const BaseSequence* sequence = GetSequence();
  return sequence != nullptr ? sequence->GetTrack() : nullptr;
}

BaseList2D* BaseKey::GetAnimatedElement() const
{
  const BaseTrack* track = GetTrack();
  return track != nullptr ? track->GetAnimatedElement() : nullptr;
}

void BaseKey::GetRemappedTime(BaseTime* out, const BaseTime& offset, const BaseTime& pivot,
                              const BaseTime& scale, int32 mode) const
{
  if (out == nullptr) return;
  *out =
    mode == REMAP_START || mode == REMAP_END ? time_ : pivot + BaseTime::Mul(time_ - pivot, scale) + offset;
}

void BaseKey::RemapTime(const BaseTime& offset, const BaseTime& pivot, const BaseTime& scale, int32 mode)
{
  GetRemappedTime(&time_, offset, pivot, scale, mode);
}

bool BaseKey::CopyData(BaseKey* destination, AliasTable* translator)
{
  (void)destination;
  (void)translator;
  // The base kind has no values of its own; answering true lets the generic copy succeed.
  return true;
}

int32 BaseKey::SetFromElement() { return 0; }

void BaseKey::DrawInTimeline(TimelineDrawRecord* record) { (void)record; }

bool BaseKey::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  // The handled flag is set after answering, so that BaseList2D does not overwrite the value.
  if ((flags & PARAMFLAG_HANDLED) == 0 && id.GetLevel(0).id == KEY_TIME) {
    value = ContainerData(time_);
    flags |= PARAMFLAG_HANDLED;
  }
  return BaseList2D::GetParameter(id, value, flags);
}

bool BaseKey::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  if ((flags & PARAMFLAG_HANDLED) == 0 && id.GetLevel(0).id == KEY_TIME) {
    BaseTime t = value.GetTime();
    // Setting an equal time does nothing, but the parameter still counts as handled.
    if (BaseTime::IsNE(t, time_)) {
      BaseSequence* sequence = GetSequence();
      if (sequence != nullptr) {
        // Within the sequence, and re-inserted so that the key list stays sorted.
        if (t < sequence->GetT1()) t = sequence->GetT1();
        if (t > sequence->GetT2()) t = sequence->GetT2();
        Remove();
        time_ = t;
        sequence->InsertKey(this, false);
      } else {
        // Outside a sequence there is no list to keep sorted, so the time is simply stored.
        time_ = t;
      }
    }
    flags |= PARAMFLAG_HANDLED;
  }
  return BaseList2D::SetParameter(id, value, flags);
}

bool BaseKey::Message(int32 id, void* data)
{
  if (id == MSG_ADD_UNDO) {
    if (auto* document = static_cast<BaseDocument*>(data)) document->AddUndo(UNDO_KEY_DATA, this);
  } else if (id == MSG_QUERY_STATE) {
    // Flag 2 is added to the queried state, and the message then goes on to BaseList2D.
    if (auto* state = static_cast<QueryStateData*>(data)) state->flags |= 2;
  }
  return BaseList2D::Message(id, data);
}

bool BaseKey::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseList2D::CopyData(destination, flags, translator)) return false;
  // The time is copied into any key; the kind values are copied only when both keys are of the
  // same kind.
  auto* target = dynamic_cast<BaseKey*>(destination);
  if (target == nullptr) return false;
  target->time_ = time_;
  if (GetType() == target->GetType()) return CopyData(target, translator);
  return true;
}

bool BaseKey::Write(HyperFile* file)
{
  // Writes the base data first, then the time chunk at level 0.
  return BaseList2D::Write(file) && file->WriteChunkStart(CHUNK_KEY_TIME, 0) && file->WriteTime(time_) &&
         file->WriteChunkEnd();
}

bool BaseKey::Read(HyperFile* file, int32 id, int32 level)
{
  // Base chunks are tried first. An unknown id answers false, which leaves it to the caller.
  if (BaseList2D::Read(file, id, level)) return true;
  if (id != CHUNK_KEY_TIME) return false;
  // At a negative level, only the rest of the chunk is skipped.
  if (level >= 0) {
    BaseTime t;
    if (!file->ReadTime(&t)) return true;
    time_ = t;
  }
  file->SkipToEndChunk();
  return true;
}
