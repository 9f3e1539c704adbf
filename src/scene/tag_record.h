// Parameter access to a record of 32-bit entries that a tag keeps beside its settings container: a
// table names each entry's parameter id, its place in the record, whether it is a real, and the switch
// entry that enables it. RecordTag answers the listed parameters from its record and copies the record
// whole.
#pragma once

#include <cstddef>

#include "scene/builtin_tags.h"

struct TagRecordEntry
{
  int32 id;
  size_t offset;
  bool real;
  int32 enabledBy; // 0: always enabled
};

struct TagRecordTable
{
  const TagRecordEntry* entries;
  int32 count;
  const TagRecordEntry* Find(int32 id) const;
};

// A bool value of a file read into a LONG switch (0 or 1).
bool ReadTagSwitch(HyperFile* file, int32* value);

// A built-in tag whose parameters live in a record held by the derived class. A LONG entry takes a real
// cut toward zero, a REAL entry a LONG; values of other kinds change nothing.
class RecordTag : public BuiltinTag
{
public:
  RecordTag(int32 type, int32 info, int32 nameId, int32 iconX, int32 iconY, const TagRecordTable& table,
            void* record, size_t size)
      : BuiltinTag(type, info, nameId, iconX, iconY), table_(table), record_(record), size_(size)
  {}
  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  bool GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                            const void* further) override;
  using BaseTag::CopyData;
  bool CopyData(BaseTag* destination, AliasTable* translator) override;

private:
  const TagRecordTable& table_;
  void* record_;
  size_t size_;
};
