// Registration and lookup of custom and resource data types. The registry holds the records; the
// sorted tables only speed up the lookups that every custom value makes.
#include "foundation/custom_data_type.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "foundation/base_time.h"
#include "foundation/container_data.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "resource/resource_data_graph.h"

namespace {
// The built-in value kinds under whose ids the program's own types register: their values stay
// built-in container values. Any other id below the custom range could not be stored at all.
bool IsBuiltInValueKind(int32 id)
{
  switch (id) {
    case DA_LONG:
    case DA_REAL:
    case DA_TIME:
    case DA_VECTOR:
    case DA_MATRIX:
    case DA_BYTEARRAY:
    case DA_STRING:
    case DA_FILENAME:
    case DA_CONTAINER:
    case DA_ALIASLINK:
    case DA_MARKER: return true;
    default: return false;
  }
}

bool OffersToGraph(int32 info) { return (info & (DATATYPE_INFO_NOGRAPH | DATATYPE_INFO_NOGRAPH_ALT)) == 0; }

// The resource data type that every custom data type brings along: the same id, symbol, keywords and
// defaults, so that descriptions can name the type itself. It asks the registry for the custom type on
// every call instead of keeping a pointer to it.
class OwnResourceDataType : public ResourceDataType
{
public:
  OwnResourceDataType(int32 id, int32 info) : id_(id), info_(info) {}
  int32 GetId() const override { return id_; }
  int32 GetBaseType() const override { return id_; }
  const char* GetResourceSymbol() const override
  {
    const CustomDataType* type = Type();
    return type ? type->GetResourceSymbol() : nullptr;
  }
  const ResourceDataTypeKeyword* GetKeywords() const override
  {
    const CustomDataType* type = Type();
    return type ? type->GetProperties() : nullptr;
  }
  void FillDefaults(BaseContainer* settings) override
  {
    if (CustomDataType* type = Type()) type->FillDefaults(settings);
  }
  int32 GetDescriptionFlags() const override
  {
    return info_ & (DATATYPE_INFO_SUBPARAMETERS | DATATYPE_INFO_REPLACEGADGET);
  }

private:
  CustomDataType* Type() const
  {
    const CustomDataTypeRecord* record = FindCustomDataTypePlugin(id_);
    return record ? record->type : nullptr;
  }

  int32 id_;
  int32 info_;
};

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

// Set while the node-graph bridge takes over a newly registered type: the bridge may look types up but
// must not register further ones in the middle of it.
bool g_settingUp = false;

class SetUpGuard
{
public:
  SetUpGuard() { g_settingUp = true; }
  ~SetUpGuard() { g_settingUp = false; }
  SetUpGuard(const SetUpGuard&) = delete;
  SetUpGuard& operator=(const SetUpGuard&) = delete;
};

template <typename Record>
const Record* Find(DataTypeTable<Record>& table, int32 registryType, int32 id)
{
  if (table.sorted) {
    auto begin = table.sorted->begin();
    auto end = table.sorted->end();
    auto found =
      std::lower_bound(begin, end, id, [](const TableEntry<Record>& e, int32 key) { return e.id < key; });
    if (found != end && found->id == id) return found->record;
    // Types registered after the table was built are only in the registry.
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
  table.sorted = sorted;
  return true;
}

template <typename Record, typename Type>
bool Register(DataTypeTable<Record>& table, int32 registryType, const String& name, int32 info, Type* type,
              int32 version)
{
  if (!type) return false;
  int32 id = type->GetId();
  if (id == 0 || RegistryFind(id, registryType)) return false;
  std::unique_ptr<Record> record(new (std::nothrow) Record);
  if (!record) return false;
  record->id = id;
  record->version = version;
  record->info = info;
  record->name = new (std::nothrow) String(name);
  record->type = type;
  if (!record->name) return false;
  try {
    table.records.reserve(table.records.size() + 1);
  } catch (const std::bad_alloc&) {
    delete record->name;
    return false;
  }
  if (!RegistryAdd(id, registryType, record.get())) {
    delete record->name;
    return false;
  }
  table.records.push_back(std::move(record));
  return true;
}

// Takes back the newest registration of the table (a registration that failed after it was made).
template <typename Record>
void Withdraw(DataTypeTable<Record>& table, int32 registryType, int32 id)
{
  for (auto it = table.records.begin(); it != table.records.end(); ++it) {
    if ((*it)->id != id) continue;
    RegistryRemove(id, registryType);
    delete (*it)->name;
    table.records.erase(it);
    return;
  }
}

template <typename Record>
void FreeAll(DataTypeTable<Record>& table, int32 registryType)
{
  delete table.sorted;
  table.sorted = nullptr;
  for (auto& record : table.records) {
    ForgetGraphRegistrations(record.get());
    RegistryRemove(record->id, registryType);
    delete record->name;
    delete record->type;
  }
  // The buffer goes too: the leak report at the end of a run counts what the tables still hold.
  std::vector<std::unique_ptr<Record>>().swap(table.records);
}
} // namespace

bool RegisterCustomDataTypePlugin(const String& name, int32 info, CustomDataType* type, int32 version)
{
  if (!type || g_settingUp) return false;
  const int32 id = type->GetId();
  if (id < DA_CUSTOMDATATYPE && !IsBuiltInValueKind(id)) return false;
  if (!Register(CustomTypes(), REGISTRYTYPE_CUSTOMDATATYPE, name, info, type, version)) return false;
  // A resource data type registered before under the id stays; the type then goes without its own.
  if (!RegistryFind(id, REGISTRYTYPE_RESOURCEDATATYPE)) {
    auto* own = new (std::nothrow) OwnResourceDataType(id, info);
    if (own == nullptr ||
        !Register(ResourceTypes(), REGISTRYTYPE_RESOURCEDATATYPE, name, info, own, version)) {
      delete own;
      // The record goes, the object stays the caller's as for every refusal.
      Withdraw(CustomTypes(), REGISTRYTYPE_CUSTOMDATATYPE, id);
      return false;
    }
  }
  if (OffersToGraph(info)) {
    SetUpGuard guard;
    RegisterCustomValueType(id);
  }
  return true;
}

bool RegisterResourceDataTypePlugin(const String& name, int32 info, ResourceDataType* type, int32 version)
{
  if (g_settingUp || !Register(ResourceTypes(), REGISTRYTYPE_RESOURCEDATATYPE, name, info, type, version))
    return false;
  if (!OffersToGraph(info)) return true;
  SetUpGuard guard;
  const int32 baseId = type->GetBaseType();
  if (baseId == 0) {
    // A kind that describes no value type cannot be offered to anything; it is not kept either.
    Withdraw(ResourceTypes(), REGISTRYTYPE_RESOURCEDATATYPE, type->GetId());
    return false;
  }
  // The node graph knows the base by its value-type id.
  const CustomDataTypeRecord* base = FindCustomDataTypePlugin(baseId);
  RegisterResourceDataType(type->GetId(), base && base->type ? base->type->GetValueTypeId() : baseId);
  return true;
}

int32 GetResourceDataTypeBase(int32 id)
{
  const ResourceDataTypeRecord* record = FindResourceDataTypePlugin(id);
  if (record && record->type) return record->type->GetBaseType();
  return FindCustomDataTypePlugin(id) ? id : 0;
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
