// Parameter access to the records of the compositing and display tags.
#include "scene/tag_record.h"

#include <cstring>

#include "foundation/container_data.h"
#include "foundation/hyper_file.h"
#include "resource/parameter_id.h"

const TagRecordEntry* TagRecordTable::Find(int32 id) const
{
  // Linear search over the table; when ids repeat, the first entry with the id wins.
  for (int32 i = 0; i < count; ++i)
    if (entries[i].id == id) return &entries[i];
  return nullptr;
}

namespace {

int32 LongAt(const void* record, size_t offset)
{
  int32 value = 0;
  // memcpy reads the 32-bit value at any offset, so the record need not be aligned for int32 or
  // Real at that place.
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}

Real RealAt(const void* record, size_t offset)
{
  Real value = 0.0f;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}

bool GetTagRecordParameter(const TagRecordTable& table, const void* record, const ParameterId& id,
                           ContainerData& value)
{
  const TagRecordEntry* entry = table.Find(id.GetLevel(0).id);
  // An id missing from the table gives false, and the caller then leaves the parameter unhandled.
  if (entry == nullptr) return false;
  if (entry->real)
    value = ContainerData(RealAt(record, entry->offset));
  else
    value = ContainerData(LongAt(record, entry->offset));
  return true;
}

bool SetTagRecordParameter(const TagRecordTable& table, void* record, const ParameterId& id,
                           const ContainerData& value)
{
  const TagRecordEntry* entry = table.Find(id.GetLevel(0).id);
  if (entry == nullptr) return false;
  const int32 type = value.GetType();
  // Returning true here means the caller still flags the parameter handled although the record
  // stays as it was.
  if (type != DA_LONG && type != DA_REAL) return true; // a value of another kind changes nothing
  char* at = static_cast<char*>(record) + entry->offset;
  if (entry->real) {
    const Real real = value.GetReal();
    std::memcpy(at, &real, sizeof real);
  } else {
    const int32 number = value.GetLong();
    std::memcpy(at, &number, sizeof number);
  }
  return true;
}

bool GetTagRecordEnabling(const TagRecordTable& table, const void* record, int32 id, bool* enabled)
{
  const TagRecordEntry* entry = table.Find(id);
  if (entry == nullptr) return false;
  // An entry that names no switch is always enabled.
  if (entry->enabledBy == 0) {
    *enabled = true;
    return true;
  }
  const TagRecordEntry* control = table.Find(entry->enabledBy);
  *enabled = control != nullptr && LongAt(record, control->offset) != 0;
  return true;
}

} // namespace

bool ReadTagSwitch(HyperFile* file, int32* value)
{
  bool on = false;
  // On a failed read the target keeps its old value.
  if (!file->ReadBool(&on)) return false;
  *value = on ? 1 : 0;
  return true;
}

bool RecordTag::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  // The table only decides whether PARAMFLAG_HANDLED is added; the base tag is called afterwards
  // in every case, with the value the table may have filled in.
  if (GetTagRecordParameter(table_, record_, id, value)) flags |= PARAMFLAG_HANDLED;
  return BaseTag::GetParameter(id, value, flags);
}

bool RecordTag::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  if (SetTagRecordParameter(table_, record_, id, value)) flags |= PARAMFLAG_HANDLED;
  return BaseTag::SetParameter(id, value, flags);
}

bool RecordTag::GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                                     const void* further)
{
  bool enabled = true;
  // Only ids listed in the table are decided here; every other id goes to the base tag.
  if (GetTagRecordEnabling(table_, record_, id.GetLevel(0).id, &enabled)) return enabled;
  return BaseTag::GetParameterEnabling(id, value, flags, further);
}

bool RecordTag::CopyData(BaseTag* destination, AliasTable*)
{
  // Called for a destination of the same type only, so its record has the same layout.
  std::memcpy(static_cast<RecordTag*>(destination)->record_, record_, size_);
  return true;
}
