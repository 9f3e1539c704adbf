// Lookup of custom and resource data types. The registry holds the records of the registrations; the
// sorted tables only speed up the lookups that every custom value makes.
#include "foundation/custom_data_type.h"

#include <algorithm>
#include <new>
#include <vector>

#include "foundation/base_time.h"
#include "foundation/container_data.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"

namespace {

template <typename Record>
struct TableEntry
{
  int32 id;
  const Record* record;
};

// The sorted tables of registry types 29 and 30; null until built. The records belong to the
// registrations (the plug-in host's entries); a table only points at them.
template <typename Record>
using DataTypeTable = std::vector<TableEntry<Record>>*;

DataTypeTable<CustomDataTypeRecord> g_customTable = nullptr;
DataTypeTable<ResourceDataTypeRecord> g_resourceTable = nullptr;

template <typename Record>
const Record* Find(const DataTypeTable<Record>& table, int32 registryType, int32 id)
{
  if (table) {
    auto found = std::lower_bound(table->begin(), table->end(), id,
                                  [](const TableEntry<Record>& e, int32 key) { return e.id < key; });
    if (found != table->end() && found->id == id) return found->record;
    // Types registered after the table was built are only in the registry.
  }
  RegistryEntry* entry = RegistryFind(id, registryType);
  return entry ? static_cast<const Record*>(entry->GetData()) : nullptr;
}

template <typename Record>
bool Build(DataTypeTable<Record>& table, int32 registryType)
{
  delete table;
  table = nullptr;
  auto* sorted = new (std::nothrow) std::vector<TableEntry<Record>>;
  if (!sorted) return false;
  try {
    RegistryEntry* cursor = nullptr;
    for (RegistryEntry* entry = RegistryGetFirst(registryType, &cursor); entry;
         entry = RegistryGetNext(&cursor))
      if (entry->GetData()) sorted->push_back({entry->GetId(), static_cast<const Record*>(entry->GetData())});
  } catch (const std::bad_alloc&) {
    delete sorted;
    return false; // lookups keep going through the registry
  }
  std::sort(sorted->begin(), sorted->end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  table = sorted;
  return true;
}

template <typename Record>
void Forget(DataTypeTable<Record>& table, const void* record)
{
  if (table) std::erase_if(*table, [record](const TableEntry<Record>& e) { return e.record == record; });
}

} // namespace

int32 GetResourceDataTypeBase(int32 id)
{
  const ResourceDataTypeRecord* record = FindResourceDataTypePlugin(id);
  if (record && record->type) return record->type->GetBaseType();
  return FindCustomDataTypePlugin(id) ? id : 0;
}

const CustomDataTypeRecord* FindCustomDataTypePlugin(int32 id)
{
  return Find(g_customTable, REGISTRYTYPE_CUSTOMDATATYPE, id);
}

const ResourceDataTypeRecord* FindResourceDataTypePlugin(int32 id)
{
  return Find(g_resourceTable, REGISTRYTYPE_RESOURCEDATATYPE, id);
}

bool BuildDataTypeTables()
{
  bool custom = Build(g_customTable, REGISTRYTYPE_CUSTOMDATATYPE);
  bool resource = Build(g_resourceTable, REGISTRYTYPE_RESOURCEDATATYPE);
  return custom && resource;
}

void ClearDataTypeTables()
{
  delete g_customTable;
  g_customTable = nullptr;
  delete g_resourceTable;
  g_resourceTable = nullptr;
}

void ForgetDataTypeRecord(const void* record)
{
  Forget(g_customTable, record);
  Forget(g_resourceTable, record);
}

int32 CustomDataType::ConvertFromRaw(int32 type, const void* raw, ContainerData& out)
{
  if (type != GetId() || raw == nullptr) return 2;
  switch (type) {
    case DA_LONG: out = ContainerData(*static_cast<const int32*>(raw)); break;
    case DA_REAL: out = ContainerData(*static_cast<const Real*>(raw)); break;
    case DA_TIME: out = ContainerData(*static_cast<const BaseTime*>(raw)); break;
    case DA_VECTOR: out = ContainerData(*static_cast<const Vector*>(raw)); break;
    case DA_MATRIX: out = ContainerData(*static_cast<const Matrix*>(raw)); break;
    case DA_STRING: out = ContainerData(*static_cast<const String*>(raw)); break;
    case DA_FILENAME: out = ContainerData(*static_cast<const Filename*>(raw)); break;
    default:
      // Kinds without a typed constructor of a raw value (blocks, containers, links) are left to the
      // type's own operation.
      if (type < DA_CUSTOMDATATYPE || !out.InitCustomData(type, raw)) {
        out.Free();
        return 2;
      }
      break;
  }
  return out.GetType() != DA_NIL ? 0 : 2;
}

bool ResourceDataType::GetSubDescription(const void* value, Description* description, int32& flags,
                                         const BaseContainer* settings)
{
  const CustomDataTypeRecord* base = FindCustomDataTypePlugin(GetBaseType());
  if (base == nullptr || base->type == nullptr) return (flags & DATATYPE_FLAG_HANDLED) != 0;
  return base->type->GetSubDescription(value, description, flags, settings);
}

int32 ResourceDataType::GraphObjectOperation(void* argument)
{
  const CustomDataTypeRecord* base = FindCustomDataTypePlugin(GetBaseType());
  return base && base->type ? base->type->GraphObjectOperation(argument) : 0;
}
