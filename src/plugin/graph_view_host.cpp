// The host's node-graph table: registrations are copied into the registry and kept until the end.
#include "plugin/graph_view_host.h"

#include <cstring>
#include <new>

#include "foundation/ge_registry.h"
#include "plugin/plugin_api_table.h"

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

// Hooks have no id of their own: they are numbered from 1 in the order they come.
int32 RegisterHookCopy(const GraphHookRecord* record, int32 size)
{
  if (record == nullptr || size < 1 || size > int32(sizeof(GraphHookRecord))) return 0;
  GraphHookRecord copy{};
  std::memcpy(static_cast<void*>(&copy), record, size_t(size));
  if (copy.test == nullptr || copy.test(copy.user) == 0) return 0;
  static int32 counter = 0;
  auto* kept = new (std::nothrow) GraphHookRecord(copy);
  if (kept == nullptr) return 0;
  if (!RegistryAdd(counter + 1, REGISTRYTYPE_GRAPH_HOOK, kept)) {
    delete kept;
    return 0;
  }
  ++counter;
  return 1;
}

void* GetNoEngine() { return nullptr; }

// The engine's tables 1-11, as many words each as the host reserves, one after another, and the record
// that holds them.
constexpr int32 EngineOffset(int32 table)
{
  int32 offset = 0;
  for (int32 i = 1; i < table; ++i) offset += HLV_GRAPH_TABLE_SLOTS[i];
  return offset;
}
void* g_engineWords[EngineOffset(12)] = {};
ApiGraphViewHost HostEntries()
{
  ApiGraphViewHost table{};
  table.GetEngine = GetNoEngine;
  table.RegisterHook = RegisterHookCopy;
  table.RegisterValueType = RegisterValueTypeCopy;
  table.RegisterDataType = RegisterDataTypeCopy;
  return table;
}
ApiGraphViewHost g_hostTable = HostEntries();
ApiGraphView g_view = {&g_hostTable,
                       g_engineWords + EngineOffset(1),
                       g_engineWords + EngineOffset(2),
                       g_engineWords + EngineOffset(3),
                       g_engineWords + EngineOffset(4),
                       g_engineWords + EngineOffset(5),
                       g_engineWords + EngineOffset(6),
                       g_engineWords + EngineOffset(7),
                       g_engineWords + EngineOffset(8),
                       g_engineWords + EngineOffset(9),
                       g_engineWords + EngineOffset(10),
                       g_engineWords + EngineOffset(11)};
ApiGraphViewHost* g_table = &g_hostTable;

void FillMasterWord(PluginApiTable* table) { table->graphView = &g_view; }

ApiTableFiller g_filler(10, FillMasterWord);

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

void InstallGraphViewTables()
{
  g_view.host = &g_hostTable;
  g_table = &g_hostTable;
}

ApiGraphView* GetGraphView() { return &g_view; }

void FreeGraphViewRegistrations()
{
  FreeAll<GraphHookRecord>(REGISTRYTYPE_GRAPH_HOOK);
  FreeAll<ValueTypeRecord>(REGISTRYTYPE_GRAPH_VALUETYPE);
  FreeAll<DataTypeRecord>(REGISTRYTYPE_GRAPH_DATATYPE);
}

int32 GraphViewGetEngine() { return 0; }

const GraphHookRecord* FindGraphHook(int32 number)
{
  RegistryEntry* entry = RegistryFind(number, REGISTRYTYPE_GRAPH_HOOK);
  return entry != nullptr ? static_cast<const GraphHookRecord*>(entry->GetData()) : nullptr;
}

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
