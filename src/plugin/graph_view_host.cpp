// The host's node-graph table: registrations are copied into the registry and kept until the end.
#include "plugin/graph_view_host.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "foundation/ge_registry.h"
#include "plugin/plugin_api_table.h"

namespace {

// The registered record of a type whose own id (its word 0) is the id; null when none.
template <typename Record>
RegistryEntry* FindById(int32 registryType, int32 id)
{
  RegistryEntry* cursor = nullptr;
  for (RegistryEntry* entry = RegistryGetFirst(registryType, &cursor); entry != nullptr;
       entry = RegistryGetNext(&cursor))
    if (static_cast<const Record*>(entry->GetData())->id == id) return entry;
  return nullptr;
}

// Registrations are numbered from 1 in the order they come, one counter per registry type; the entry's
// data is the host's copy. A failed addition leaves the number to the next one.
int32 g_counters[3] = {};

bool AddNumbered(int32 registryType, void* copy)
{
  int32& counter = g_counters[registryType - REGISTRYTYPE_GRAPH_HOOK];
  if (!RegistryAdd(counter + 1, registryType, copy)) return false;
  ++counter;
  return true;
}
static_assert(REGISTRYTYPE_GRAPH_DATATYPE - REGISTRYTYPE_GRAPH_HOOK == 2);

// The first size bytes of the record (1 up to the record's size) into a zeroed copy; null for a bad size
// or want of memory.
template <typename Record>
Record* CopyOf(const Record* record, int32 size)
{
  if (record == nullptr || size < 1 || size > int32(sizeof(Record))) return nullptr;
  auto* copy = new (std::nothrow) Record{};
  if (copy != nullptr) std::memcpy(static_cast<void*>(copy), record, size_t(size));
  return copy;
}

// Every callback but the engine word (not examined) is required.
bool HasCallbacks(const ValueTypeRecord& record)
{
  return record.allocateArray != nullptr && record.freeArray != nullptr && record.convert != nullptr &&
         record.request != nullptr && record.copyOut != nullptr && record.copyIn != nullptr &&
         record.forwardA != nullptr && record.forwardB != nullptr && record.forwardObject != nullptr &&
         record.fill != nullptr && record.set != nullptr && record.element != nullptr;
}

int32 RegisterValueTypeCopy(const ValueTypeRecord* record, int32 size)
{
  ValueTypeRecord* copy = CopyOf(record, size);
  if (copy == nullptr) return 0;
  const bool flagsOk = copy->id == GRAPH_VALUETYPE_UNDEFINED ||
                       (copy->flags & GRAPH_VALUETYPE_REQUIRED_FLAGS) == GRAPH_VALUETYPE_REQUIRED_FLAGS;
  if (copy->id == 0 || !flagsOk || !HasCallbacks(*copy) ||
      FindById<ValueTypeRecord>(REGISTRYTYPE_GRAPH_VALUETYPE, copy->id) != nullptr ||
      !AddNumbered(REGISTRYTYPE_GRAPH_VALUETYPE, copy)) {
    delete copy;
    return 0;
  }
  return 1;
}

// A name goes into the caller's record and its copy; one too long for the record fails.
static_assert(offsetof(DataTypeRecord, forwardObject) >= offsetof(DataTypeRecord, name) + 40);
int32 RegisterDataTypeCopy(DataTypeRecord* record, int32 size, const char* name)
{
  if (name != nullptr && std::strlen(name) > size_t(GRAPH_DATATYPE_NAME_LENGTH)) return 0;
  DataTypeRecord* copy = CopyOf(record, size);
  if (copy == nullptr) return 0;
  if (copy->id == 0 || copy->baseValueType == 0 || copy->forwardObject == nullptr ||
      copy->engine == nullptr) {
    delete copy;
    return 0;
  }
  // The functions checked lie beyond the name: the record handed over holds the whole name field.
  if (name != nullptr) {
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, name, std::strlen(name));
    std::memcpy(copy->name, record->name, sizeof copy->name);
  }
  if (FindById<DataTypeRecord>(REGISTRYTYPE_GRAPH_DATATYPE, copy->id) != nullptr ||
      !AddNumbered(REGISTRYTYPE_GRAPH_DATATYPE, copy)) {
    delete copy;
    return 0;
  }
  return 1;
}

int32 RegisterHookCopy(const GraphHookRecord* record, int32 size)
{
  GraphHookRecord* copy = CopyOf(record, size);
  if (copy == nullptr) return 0;
  if (copy->test == nullptr || copy->test(copy->user) == 0 || !AddNumbered(REGISTRYTYPE_GRAPH_HOOK, copy)) {
    delete copy;
    return 0;
  }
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
  RegistryEntry* entry = FindById<Record>(registryType, id);
  if (entry == nullptr) return false;
  delete static_cast<Record*>(entry->GetData());
  return RegistryRemove(entry->GetId(), registryType);
}

template <typename Record>
const Record* Find(int32 id, int32 registryType)
{
  RegistryEntry* entry = FindById<Record>(registryType, id);
  return entry != nullptr ? static_cast<const Record*>(entry->GetData()) : nullptr;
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
  // Data types before the value types they carry.
  FreeAll<GraphHookRecord>(REGISTRYTYPE_GRAPH_HOOK);
  FreeAll<DataTypeRecord>(REGISTRYTYPE_GRAPH_DATATYPE);
  FreeAll<ValueTypeRecord>(REGISTRYTYPE_GRAPH_VALUETYPE);
  for (int32& counter : g_counters) counter = 0;
}

int32 GraphViewGetEngine() { return 0; }

const GraphHookRecord* FindGraphHook(int32 number)
{
  RegistryEntry* entry = RegistryFind(number, REGISTRYTYPE_GRAPH_HOOK);
  return entry != nullptr ? static_cast<const GraphHookRecord*>(entry->GetData()) : nullptr;
}

const ValueTypeRecord* FindGraphValueType(int32 id)
{
  return Find<ValueTypeRecord>(id, REGISTRYTYPE_GRAPH_VALUETYPE);
}

const DataTypeRecord* FindGraphDataType(int32 id)
{
  return Find<DataTypeRecord>(id, REGISTRYTYPE_GRAPH_DATATYPE);
}

bool RemoveGraphValueType(int32 id) { return Remove<ValueTypeRecord>(id, REGISTRYTYPE_GRAPH_VALUETYPE); }

bool RemoveGraphDataType(int32 id) { return Remove<DataTypeRecord>(id, REGISTRYTYPE_GRAPH_DATATYPE); }
