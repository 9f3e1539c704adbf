// Plug-in records of named elements, their chunks, and the registration of node classes.
#include "scene/plugin_layer.h"

#include <new>

#include "foundation/atom.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "scene/base_list2d.h"

bool PluginLayer::GetPluginIcon(IconData* icon) const
{
  if (icon == nullptr) return false;
  // The plug-in whose name the element shows is the one whose icon it shows.
  const PluginRecord* last = records_.empty() ? nullptr : &records_.back();
  if (last != nullptr && last->plugin != nullptr && !last->missing && last->plugin->icon.bmp != nullptr) {
    *icon = last->plugin->icon;
    return true;
  }
  return GetIcon(icon);
}

namespace {

// Registry types whose entries are NodePlugin records.
constexpr int32 NODE_REGISTRY_TYPES[] = {
  REGISTRYTYPE_OBJECT,    REGISTRYTYPE_TRACK,      REGISTRYTYPE_SEQUENCE, REGISTRYTYPE_KEY,
  REGISTRYTYPE_TAG,       REGISTRYTYPE_MATERIAL,   REGISTRYTYPE_SHADER,   REGISTRYTYPE_VIDEOPOST,
  REGISTRYTYPE_SCENEHOOK, REGISTRYTYPE_GRAPH_NODE,
};

// The list-element classes are the entries of type 0's own group: a lookup with type 0 in the registry
// would search every group, and so take a library or a loader for a class.
RegistryEntry* FindListElementClass(int32 id) { return RegistryFindInGroup(id, REGISTRYTYPE_ANY); }

// Element types whose old plug-in id was renumbered.
constexpr int32 NODE_TYPE_RENUMBERED_PLUGIN = 5709;
constexpr int32 PLUGIN_ID_OLD = 1001006;
constexpr int32 PLUGIN_ID_NEW = 1001049;

} // namespace

bool IsNodeRegistryType(int32 type)
{
  if (type == REGISTRYTYPE_ANY) return true;
  for (int32 t : NODE_REGISTRY_TYPES)
    if (t == type) return true;
  return false;
}

bool RegisterNodePlugin(int32 registryType, NodePlugin* plugin)
{
  if (plugin == nullptr || !IsNodeRegistryType(registryType)) return false;
  return RegistryAdd(plugin->id, registryType, plugin);
}

void UnregisterNodePlugin(int32 registryType, int32 id)
{
  if (registryType != REGISTRYTYPE_ANY) {
    RegistryRemove(id, registryType);
  } else if (RegistryEntry* entry = FindListElementClass(id)) {
    delete entry;
  }
}

const NodePlugin* FindNodePluginOfType(int32 id, int32 registryType, RegistryEntry** entry)
{
  RegistryEntry* found = nullptr;
  if (registryType == REGISTRYTYPE_ANY) {
    found = FindListElementClass(id);
    for (int32 type : NODE_REGISTRY_TYPES) {
      if (found != nullptr) break;
      found = RegistryFind(id, type);
    }
  } else if (IsNodeRegistryType(registryType)) {
    found = RegistryFind(id, registryType);
  }
  if (entry != nullptr) *entry = found;
  return found != nullptr ? static_cast<const NodePlugin*>(found->GetData()) : nullptr;
}

const NodePlugin* FindNodePlugin(int32 id, RegistryEntry** entry)
{
  return FindNodePluginOfType(id, REGISTRYTYPE_ANY, entry);
}

PluginLayer::~PluginLayer() { FreePluginRecords(); }

void PluginLayer::Clear(PluginRecord& record, BaseList2D* node)
{
  if (record.data != nullptr && node != nullptr) record.data->Free(node);
  delete record.data;
  record.data = nullptr;
  MemFreePtr(record.keptBytes);
  record = PluginRecord();
}

void PluginLayer::FreePluginRecords(BaseList2D* node)
{
  for (PluginRecord& record : records_) Clear(record, node);
  records_.clear();
}

const PluginRecord* PluginLayer::GetRecord(int32 index) const
{
  return index >= 0 && index < GetRecordCount() ? &records_[size_t(index)] : nullptr;
}

PluginDataBase* PluginLayer::GetPluginData() const
{
  for (const PluginRecord& record : records_)
    if (record.data != nullptr) return record.data;
  return nullptr;
}

PluginDataBase* PluginLayer::FindPluginData(int32 pluginId) const
{
  for (const PluginRecord& record : records_)
    if (record.data != nullptr && record.id == pluginId) return record.data;
  return nullptr;
}

bool PluginLayer::Require(int32 index)
{
  if (index < 0 || index >= PLUGINLAYER_MAX_RECORDS) return false;
  try {
    if (size_t(index) >= records_.size()) records_.resize(size_t(index) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool PluginLayer::AttachPluginData(int32 index, int32 pluginId)
{
  const NodePlugin* plugin = FindNodePlugin(pluginId);
  if (plugin == nullptr || plugin->allocData == nullptr || !Require(index)) return false;
  PluginDataBase* data = plugin->allocData();
  if (data == nullptr) return false;
  PluginRecord& record = records_[size_t(index)];
  Clear(record);
  record.plugin = plugin;
  record.id = pluginId;
  record.data = data;
  return true;
}

bool PluginLayer::AdoptPluginData(const NodePlugin* registration, PluginDataBase* data)
{
  if (registration == nullptr || data == nullptr || !records_.empty() || !Require(0)) return false;
  PluginRecord& record = records_.front();
  record.plugin = registration;
  record.id = registration->id;
  record.data = data;
  return true;
}

bool PluginLayer::GetPluginName(String* name) const
{
  if (name == nullptr || records_.empty()) return false;
  const PluginRecord& last = records_.back();
  if (last.plugin != nullptr && !last.missing) {
    *name = last.plugin->name;
    return true;
  }
  if (records_.front().missing) {
    *name = records_.front().keptName;
    return true;
  }
  return false;
}

bool PluginLayer::WritePluginRecords(BaseList2D* node, HyperFile* file)
{
  for (size_t i = 0; i < records_.size(); ++i) {
    const PluginRecord& record = records_[i];
    if (record.missing) {
      if (!file->WriteChunkStart(PLUGINLAYER_CHUNK, record.keptLevel) || !file->WriteInt(record.id) ||
          !file->WriteInt(int32(i)) || !file->WriteString(record.keptName) ||
          !file->WriteChunkData(record.keptBytes, record.keptSize))
        return false;
      continue;
    }
    if (record.data == nullptr || record.plugin == nullptr) continue;
    if (!file->WriteChunkStart(PLUGINLAYER_CHUNK, record.plugin->level) || !file->WriteInt(record.id) ||
        !file->WriteInt(int32(i)) || !file->WriteString(record.plugin->name) ||
        !record.data->Write(node, file) || !file->WriteChunkEnd())
      return false;
  }
  return true;
}

bool PluginLayer::ReadPluginRecord(BaseList2D* node, HyperFile* file, int32 id, int32 level)
{
  bool known = id == PLUGINLAYER_CHUNK;
  for (int32 old : PLUGINLAYER_OLD_CHUNKS) known = known || id == old;
  if (!known) return false;

  int32 pluginId = 0, index = 0;
  String name;
  if (!file->ReadInt(&pluginId) || !file->ReadInt(&index) || !file->ReadString(&name)) return true;
  if (pluginId == PLUGIN_ID_OLD && node->GetType() == NODE_TYPE_RENUMBERED_PLUGIN) pluginId = PLUGIN_ID_NEW;
  if (!Require(index)) {
    file->SetError(HYPERFILE_ERROR_FORMAT);
    return true;
  }
  PluginRecord& record = records_[size_t(index)];
  const NodePlugin* plugin = FindNodePlugin(pluginId);
  if (plugin != nullptr && plugin->allocData != nullptr) {
    // The element's class may have attached this plug-in's data already; the file's values go into it.
    if (record.data == nullptr || record.id != pluginId || record.missing) {
      Clear(record);
      record.data = plugin->allocData();
      if (record.data == nullptr) {
        file->SetError(ELEMENT_ERROR_MEMORY);
        return true;
      }
      record.plugin = plugin;
      record.id = pluginId;
    }
    if (!record.data->Read(node, file, level)) {
      if (file->GetError() == HYPERFILE_ERROR_NONE) file->SetError(HYPERFILE_ERROR_FORMAT);
      return true;
    }
    file->SkipToEndChunk();
    return true;
  }

  if (!node->IsInstanceOf(NODE_TYPE_NO_MISSING_REPORT)) file->AddMissingModule(pluginId, name);
  void* bytes = nullptr;
  int32 size = 0;
  if (!file->ReadChunkData(&bytes, &size)) return true;
  Clear(record);
  record.missing = true;
  record.id = pluginId;
  record.keptLevel = level;
  record.keptName = name;
  record.keptBytes = bytes;
  record.keptSize = size;
  return true;
}

bool PluginLayer::CopyPluginRecordsTo(PluginLayer* destination, int32 flags, AliasTable* table) const
{
  if (destination == nullptr || destination == this) return false;
  destination->FreePluginRecords();
  try {
    destination->records_.resize(records_.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < records_.size(); ++i) {
    const PluginRecord& source = records_[i];
    PluginRecord& target = destination->records_[i];
    target.plugin = source.plugin;
    target.id = source.id;
    target.missing = source.missing;
    target.keptLevel = source.keptLevel;
    target.keptName = source.keptName;
    if (source.keptBytes != nullptr && source.keptSize > 0) {
      target.keptBytes = MemAlloc(source.keptSize, __LINE__, __FILE__);
      if (target.keptBytes == nullptr) return false;
      MemCopy(source.keptBytes, target.keptBytes, source.keptSize);
      target.keptSize = source.keptSize;
    }
    if (source.data != nullptr && source.plugin != nullptr && source.plugin->allocData != nullptr) {
      target.data = source.plugin->allocData();
      if (target.data == nullptr || !source.data->CopyTo(target.data, flags, table)) return false;
    }
  }
  return true;
}

bool PluginLayer::PluginMessage(BaseList2D* node, int32 id, void* data)
{
  PluginDataBase* plugin = GetPluginData();
  return plugin == nullptr || plugin->Message(node, id, data);
}

bool PluginLayer::PluginGetParameter(BaseList2D* node, const ParameterId& id, ContainerData& value,
                                     int32 flags)
{
  PluginDataBase* plugin = GetPluginData();
  return plugin != nullptr && plugin->GetParameter(node, id, value, flags);
}

bool PluginLayer::PluginSetParameter(BaseList2D* node, const ParameterId& id, const ContainerData& value,
                                     int32 flags)
{
  PluginDataBase* plugin = GetPluginData();
  return plugin != nullptr && plugin->SetParameter(node, id, value, flags);
}

bool PluginLayer::PluginGetParameterEnabling(BaseList2D* node, const ParameterId& id,
                                             const ContainerData& value, int32 flags, const void* further)
{
  PluginDataBase* plugin = GetPluginData();
  return plugin == nullptr || plugin->GetParameterEnabling(node, id, value, flags, further);
}

bool PluginLayer::PluginGetDocument(BaseList2D* node, BaseDocument** document)
{
  PluginDataBase* plugin = GetPluginData();
  return plugin != nullptr && document != nullptr && plugin->GetDocument(node, document);
}

int32 PluginLayer::PluginGetSubLists(BaseList2D* node, SubListRecord* table, int32 capacity)
{
  PluginDataBase* plugin = GetPluginData();
  if (plugin == nullptr) return 0;
  const int32 count = plugin->GetSubLists(node, table, capacity);
  // A plug-in cannot report more lists than the table holds, nor fewer than none.
  return count < 0 ? 0 : (count > capacity ? capacity : count);
}

bool PluginLayer::Attach(BaseList2D* node, const NodePlugin* registration)
{
  if (node == nullptr || registration == nullptr || registration->allocData == nullptr) return false;
  // Only the registered hook itself, not a record that merely carries its id.
  if (FindNodePlugin(registration->id) != registration) return false;
  PluginLayer* layer = node;
  if (layer->GetRecordCount() != 0) return false;
  return layer->AttachPluginData(0, registration->id);
}

String PluginLayer::GetPluginDisplayName() const
{
  String name;
  return GetPluginName(&name) ? name : String();
}

bool PluginLayer::GetIcon(IconData* icon) const
{
  if (icon == nullptr) return false;
  *icon = IconData(GetWorldIconBitmap(), PLUGINLAYER_ICON_X, PLUGINLAYER_ICON_Y, PLUGINLAYER_ICON_SIZE,
                   PLUGINLAYER_ICON_SIZE);
  return true;
}

namespace {
BaseBitmap* g_worldIconBitmap = nullptr;
}

void SetWorldIconBitmap(BaseBitmap* bitmap) { g_worldIconBitmap = bitmap; }
BaseBitmap* GetWorldIconBitmap() { return g_worldIconBitmap; }
