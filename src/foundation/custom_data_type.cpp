// Registration and lookup of custom and resource data types. The registry holds the records; the
// sorted tables only speed up the lookups that every custom value makes.
#include "foundation/custom_data_type.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "foundation/container_data.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"

namespace
{
template <typename Record>
struct TableEntry
{
  int32 id;
  const Record* record;
};

template <typename Record>
struct DataTypeTable
{
  // The records are owned here for the whole run; the registry only points at them.
  std::vector<std::unique_ptr<Record>> records;
  std::vector<TableEntry<Record>>* sorted = nullptr;
};

DataTypeTable<CustomDataTypeRecord>& CustomTypes()
{
  static DataTypeTable<CustomDataTypeRecord> table;
  return table;
}

DataTypeTable<ResourceDataTypeRecord>& ResourceTypes()
{
  static DataTypeTable<ResourceDataTypeRecord> table;
  return table;
}

template <typename Record>
const Record* Find(DataTypeTable<Record>& table, int32 registryType, int32 id)
{
  if (table.sorted)
  {
    auto begin = table.sorted->begin();
    auto end = table.sorted->end();
    auto found = std::lower_bound(begin, end, id, [](const TableEntry<Record>& e, int32 key) { return e.id < key; });
    return found != end && found->id == id ? found->record : nullptr;
  }
  RegistryEntry* entry = RegistryFind(id, registryType);
  return entry ? static_cast<const Record*>(entry->GetData()) : nullptr;
}

template <typename Record>
bool Build(DataTypeTable<Record>& table, int32 registryType)
{
  delete table.sorted;
  table.sorted = nullptr;
  auto* sorted = new (std::nothrow) std::vector<TableEntry<Record>>;
  if (!sorted)
    return false;
  try
  {
    RegistryEntry* cursor = nullptr;
    for (RegistryEntry* entry = RegistryGetFirst(registryType, &cursor); entry; entry = RegistryGetNext(&cursor))
      if (entry->GetData())
        sorted->push_back({entry->GetId(), static_cast<const Record*>(entry->GetData())});
  }
  catch (const std::bad_alloc&)
  {
    delete sorted;
    return false; // lookups keep going through the registry
  }
  std::sort(sorted->begin(), sorted->end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  table.sorted = sorted;
  return true;
}

template <typename Record, typename Type>
bool Register(DataTypeTable<Record>& table, int32 registryType, const String& name, int32 info, Type* type,
              int32 version)
{
  if (!type)
    return false;
  int32 id = type->GetId();
  if (id == 0 || RegistryFind(id, registryType))
    return false;
  std::unique_ptr<Record> record(new (std::nothrow) Record);
  if (!record)
    return false;
  record->id = id;
  record->version = version;
  record->info = info;
  record->name = new (std::nothrow) String(name);
  record->type = type;
  if (!record->name)
    return false;
  try
  {
    table.records.reserve(table.records.size() + 1);
  }
  catch (const std::bad_alloc&)
  {
    delete record->name;
    return false;
  }
  if (!RegistryAdd(id, registryType, record.get()))
  {
    delete record->name;
    return false;
  }
  table.records.push_back(std::move(record));
  // A table built before this registration would not know the type.
  if (table.sorted)
    Build(table, registryType);
  return true;
}

template <typename Record>
void FreeAll(DataTypeTable<Record>& table, int32 registryType)
{
  delete table.sorted;
  table.sorted = nullptr;
  for (auto& record : table.records)
  {
    RegistryRemove(record->id, registryType);
    delete record->name;
    delete record->type;
  }
  table.records.clear();
}
} // namespace

bool RegisterCustomDataTypePlugin(const String& name, int32 info, CustomDataType* type, int32 version)
{
  // Ids below the custom range are the built-in value kinds.
  if (type && type->GetId() < DA_CUSTOMDATATYPE)
    return false;
  return Register(CustomTypes(), REGISTRYTYPE_CUSTOMDATATYPE, name, info, type, version);
}

bool RegisterResourceDataTypePlugin(const String& name, int32 info, ResourceDataType* type, int32 version)
{
  return Register(ResourceTypes(), REGISTRYTYPE_RESOURCEDATATYPE, name, info, type, version);
}

const CustomDataTypeRecord* FindCustomDataTypePlugin(int32 id)
{
  return Find(CustomTypes(), REGISTRYTYPE_CUSTOMDATATYPE, id);
}

const ResourceDataTypeRecord* FindResourceDataTypePlugin(int32 id)
{
  return Find(ResourceTypes(), REGISTRYTYPE_RESOURCEDATATYPE, id);
}

bool BuildDataTypeTables()
{
  bool custom = Build(CustomTypes(), REGISTRYTYPE_CUSTOMDATATYPE);
  bool resource = Build(ResourceTypes(), REGISTRYTYPE_RESOURCEDATATYPE);
  return custom && resource;
}

void FreeDataTypeTables()
{
  delete CustomTypes().sorted;
  CustomTypes().sorted = nullptr;
  delete ResourceTypes().sorted;
  ResourceTypes().sorted = nullptr;
}

void FreeCustomDataTypes()
{
  FreeAll(CustomTypes(), REGISTRYTYPE_CUSTOMDATATYPE);
  FreeAll(ResourceTypes(), REGISTRYTYPE_RESOURCEDATATYPE);
}

bool ResourceDataType::GetSubDescription(const void* value, Description* description, int32& flags,
                                         const BaseContainer* settings)
{
  const CustomDataTypeRecord* base = FindCustomDataTypePlugin(GetBaseType());
  if (base == nullptr || base->type == nullptr) return (flags & DATATYPE_FLAG_HANDLED) != 0;
  return base->type->GetSubDescription(value, description, flags, settings);
}
