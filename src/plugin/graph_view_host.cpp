// The host's node-graph table: registrations are copied into the registry and kept until the end.
#include "plugin/graph_view_host.h"

#include <cstring>
#include <new>

#include "foundation/ge_registry.h"

namespace {

int32 RegisterValueTypeCopy(const ValueTypeRecord* record, int32 size)
{
  if (record == nullptr || size < 1 || size > int32(sizeof(ValueTypeRecord))) return 0;
  auto* copy = new (std::nothrow) ValueTypeRecord{};
  if (copy == nullptr) return 0;
  std::memcpy(static_cast<void*>(copy), record, size_t(size));
  const bool flagsOk = copy->id == GRAPH_VALUETYPE_UNDEFINED ||
                       (copy->flags & GRAPH_VALUETYPE_REQUIRED_FLAGS) == GRAPH_VALUETYPE_REQUIRED_FLAGS;
  const bool functionsOk = copy->allocateArray != nullptr && copy->freeArray != nullptr &&
                           copy->copyOut != nullptr && copy->copyIn != nullptr && copy->element != nullptr;
  if (copy->id == 0 || !flagsOk || !functionsOk || RegistryFind(copy->id, REGISTRYTYPE_GRAPH_VALUETYPE) ||
      !RegistryAdd(copy->id, REGISTRYTYPE_GRAPH_VALUETYPE, copy)) {
    delete copy;
    return 0;
  }
  return 1;
}

int32 RegisterDataTypeCopy(const DataTypeRecord* record, int32 size, const char* name)
{
  if (record == nullptr || size < 1 || size > int32(sizeof(DataTypeRecord))) return 0;
  auto* copy = new (std::nothrow) DataTypeRecord{};
  if (copy == nullptr) return 0;
  std::memcpy(static_cast<void*>(copy), record, size_t(size));
  if (name != nullptr) {
    std::memset(copy->name, 0, sizeof copy->name);
    std::strncpy(copy->name, name, GRAPH_DATATYPE_NAME_LENGTH);
  }
  if (copy->id == 0 || copy->baseValueType == 0 || copy->forwardObject == nullptr ||
      copy->engine == nullptr || RegistryFind(copy->id, REGISTRYTYPE_GRAPH_DATATYPE) ||
      !RegistryAdd(copy->id, REGISTRYTYPE_GRAPH_DATATYPE, copy)) {
    delete copy;
    return 0;
  }
  return 1;
}

ApiGraphViewHost g_hostTable = {RegisterValueTypeCopy, RegisterDataTypeCopy, GraphViewGetEngine};
ApiGraphViewHost* g_table = &g_hostTable;

template <typename Record>
void FreeAll(int32 registryType)
{
  for (;;) {
    RegistryEntry* cursor = nullptr;
    RegistryEntry* entry = RegistryGetFirst(registryType, &cursor);
    if (entry == nullptr) return;
    delete static_cast<Record*>(entry->GetData());
    RegistryRemove(entry->GetId(), registryType);
  }
}

template <typename Record>
bool Remove(int32 id, int32 registryType)
{
  RegistryEntry* entry = RegistryFind(id, registryType);
  if (entry == nullptr) return false;
  delete static_cast<Record*>(entry->GetData());
  return RegistryRemove(id, registryType);
}

} // namespace

ApiGraphViewHost* GetGraphViewHost() { return g_table; }

void SetGraphViewHost(ApiGraphViewHost* table) { g_table = table; }

void InstallGraphViewTables() { g_table = &g_hostTable; }

void FreeGraphViewRegistrations()
{
  FreeAll<ValueTypeRecord>(REGISTRYTYPE_GRAPH_VALUETYPE);
  FreeAll<DataTypeRecord>(REGISTRYTYPE_GRAPH_DATATYPE);
}

int32 GraphViewGetEngine() { return 0; }

const ValueTypeRecord* FindGraphValueType(int32 id)
{
  RegistryEntry* entry = RegistryFind(id, REGISTRYTYPE_GRAPH_VALUETYPE);
  return entry != nullptr ? static_cast<const ValueTypeRecord*>(entry->GetData()) : nullptr;
}

const DataTypeRecord* FindGraphDataType(int32 id)
{
  RegistryEntry* entry = RegistryFind(id, REGISTRYTYPE_GRAPH_DATATYPE);
  return entry != nullptr ? static_cast<const DataTypeRecord*>(entry->GetData()) : nullptr;
}

bool RemoveGraphValueType(int32 id) { return Remove<ValueTypeRecord>(id, REGISTRYTYPE_GRAPH_VALUETYPE); }

bool RemoveGraphDataType(int32 id) { return Remove<DataTypeRecord>(id, REGISTRYTYPE_GRAPH_DATATYPE); }
