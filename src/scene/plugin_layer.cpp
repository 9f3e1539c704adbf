// The plug-in items of named elements, their chunks, and the registration of node classes.
#include "scene/plugin_layer.h"

#include <new>

#include "bitmap/base_bitmap.h"
#include "foundation/atom.h"
#include "foundation/base_container.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "hlv_material_plugin.h"
#include "scene/base_list2d.h"
#include "system/ge_plugin_library.h"

// A null icon answers false without touching anything; otherwise something is always written, this
// layer's icon or the world icon region.
bool PluginLayer::GetPluginIcon(IconData* icon) const
{
  if (icon == nullptr) return false;
  // The icon of the last item (searching backwards) whose plug-in has one. A registration of the
  // program's own carries its region; a library's record a whole bitmap.
  for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
    // Items kept only as preserved bytes have no record and so give no icon.
    if (item->record == nullptr) continue;
    const NodePlugin* plugin = FindRegistration(item->id);
    // The registration's icon counts only when its record is the very record this item holds; for
    // a program registration GetNodePluginRecord returns the address of the same own record on
    // each call, so an item set up from it matches.
    if (plugin != nullptr && GetNodePluginRecord(plugin) == item->record && plugin->icon.bmp != nullptr) {
      *icon = plugin->icon;
      return true;
    }
    // A library record's bitmap, taken whole, is used only when no registration of the program's
    // own stands behind the id: none is found, or it has no allocData.
    if (item->record->head.icon != nullptr && (plugin == nullptr || plugin->allocData == nullptr)) {
      BaseBitmap* bitmap = item->record->head.icon;
      *icon = IconData(bitmap, 0, 0, bitmap->GetWidth(), bitmap->GetHeight());
      return true;
    }
  }
  // No item gave an icon: the layer's default, a region of the world icon bitmap.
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
  // REGISTRYTYPE_ANY counts as a node type, so a registration under it is accepted.
  if (type == REGISTRYTYPE_ANY) return true;
  for (int32 t : NODE_REGISTRY_TYPES)
    if (t == type) return true;
  return false;
}

bool RegisterNodePlugin(int32 registryType, NodePlugin* plugin)
{
  if (plugin == nullptr || !IsNodeRegistryType(registryType)) return false;
  // Builds the own record of a program registration before it enters the registry; the returned
  // pointer is not needed here.
  GetNodePluginRecord(plugin);
  return RegistryAdd(plugin->id, registryType, plugin);
}

void UnregisterNodePlugin(int32 registryType, int32 id)
{
  // With a concrete type the entry leaves that group; with REGISTRYTYPE_ANY only a list-element
  // class of type 0's own group is looked for and deleted.
  if (registryType != REGISTRYTYPE_ANY) {
    RegistryRemove(id, registryType);
  } else if (RegistryEntry* entry = FindListElementClass(id)) {
    delete entry;
  }
}

namespace {

// The last classes looked up, by id: a file makes its elements of few classes over and over (an object
// and its tag in turn), and a lookup of any type tries several groups. Each thread keeps its own; an
// answer holds while the registry has not changed since.
struct ClassLookup
{
  // Id 0 with type 0 and change count 0 is also the state of a never-used slot.
  int32 id = 0;
  int32 registryType = 0;
  // RegistryChangeCount at the time of the lookup; any later change of the registry makes the slot
  // stale.
  uint32 changes = 0;
  // The lookup's answer, null included, so a failed lookup is remembered too.
  RegistryEntry* entry = nullptr;
};
// Slots are picked by id modulo this count; two ids with the same remainder push each other out.
constexpr int32 CLASS_LOOKUPS = 8;
thread_local ClassLookup t_classLookups[CLASS_LOOKUPS];

RegistryEntry* FindNodeClassEntry(int32 id, int32 registryType)
{
  RegistryEntry* found = nullptr;
  // Any type: the list-element classes first, then each type of NODE_REGISTRY_TYPES in order until
  // one answers. A type outside the node types finds nothing.
  if (registryType == REGISTRYTYPE_ANY) {
    found = FindListElementClass(id);
    for (int32 type : NODE_REGISTRY_TYPES) {
      if (found != nullptr) break;
      found = RegistryFind(id, type);
    }
  } else if (IsNodeRegistryType(registryType)) {
    found = RegistryFind(id, registryType);
  }
  return found;
}

} // namespace

const NodePlugin* FindNodePluginOfType(int32 id, int32 registryType, RegistryEntry** entry)
{
  // The slot comes from the id: 5140 goes to slot 4 (5140 = 642 * 8 + 4); a negative id is taken
  // as unsigned, so -1 goes to slot 7.
  ClassLookup& lookup = t_classLookups[uint32(id) % CLASS_LOOKUPS];
  const uint32 changes = RegistryChangeCount();
  // A slot is reused only for the same id and type with no registry change since; id 0 always
  // looks up again, since a never-used slot would otherwise stand as its answer.
  if (lookup.id != id || lookup.registryType != registryType || lookup.changes != changes || id == 0) {
    lookup.entry = FindNodeClassEntry(id, registryType);
    lookup.id = id;
    lookup.registryType = registryType;
    lookup.changes = changes;
  }
  RegistryEntry* found = lookup.entry;
  // The registry entry is handed out only when asked for; the plug-in record is the entry's data.
  if (entry != nullptr) *entry = found;
  return found != nullptr ? static_cast<const NodePlugin*>(found->GetData()) : nullptr;
}

const NodePlugin* FindNodePlugin(int32 id, RegistryEntry** entry)
{
  return FindNodePluginOfType(id, REGISTRYTYPE_ANY, entry);
}

int32 GetNodePluginRegistryType(int32 pluginType)
{
  // Maps a node's plug-in type to the registry group its registrations live in; any other type
  // gives 0, which FindRegistration takes as a search of every group.
  switch (pluginType) {
    case 2: return REGISTRYTYPE_SHADER;
    case 3: return REGISTRYTYPE_MATERIAL;
    case 8: return REGISTRYTYPE_OBJECT;
    case 10: return REGISTRYTYPE_TAG;
    case 13: return REGISTRYTYPE_VIDEOPOST;
    case 15: return REGISTRYTYPE_SCENEHOOK;
    case 16: return REGISTRYTYPE_GRAPH_NODE;
    case 19: return REGISTRYTYPE_KEY;
    case 20: return REGISTRYTYPE_SEQUENCE;
    case 21: return REGISTRYTYPE_TRACK;
    default: return 0;
  }
}

const NodeData* GetNodePluginRecord(const NodePlugin* plugin)
{
  if (plugin == nullptr) return nullptr;
  // A library's registration carries a ready record and is answered as it stands.
  if (plugin->allocData == nullptr) return plugin->record;
  // Filled on every use: a registration copied or changed after it was registered keeps its own name.
  NodeData& own = plugin->ownRecord.node;
  FillNodePluginCallbacks(&own, 0, plugin->allocData, plugin->icon.bmp, plugin->level, PLUGIN_API_VERSION);
  // The record's name points at the registration's own name field.
  own.head.name = &plugin->name;
  return &own;
}

PluginLayer::~PluginLayer() { FreePluginRecords(); }

BaseList2D* PluginLayer::AsNode() { return dynamic_cast<BaseList2D*>(this); }

// Preserved bytes and their holder are freed; a live instance first gets the record's Free with
// the node (skipped without a node), then head.free. The item is then reset, id included.
void PluginLayer::Clear(PluginLayerItem& item, BaseList2D* node)
{
  if (item.preserved != nullptr) {
    MemFreePtr(item.preserved->data);
    delete item.preserved;
  }
  if (item.instance != nullptr && item.record != nullptr) {
    if (node != nullptr && item.record->Free != nullptr) item.record->Free(item.instance, node);
    if (item.record->head.free != nullptr) item.record->head.free(item.instance);
  }
  item = PluginLayerItem();
}

void PluginLayer::FreePluginRecords(BaseList2D* node)
{
  // Items go from the back, so item 0, the one that answers for the node, is freed last.
  while (!items_.empty()) {
    Clear(items_.back(), node);
    items_.pop_back();
  }
}

const PluginLayerItem* PluginLayer::GetItemAt(int32 index) const
{
  return index >= 0 && index < GetItemCount() ? &items_[size_t(index)] : nullptr;
}

const NodeData* PluginLayer::GetItem(int32 index) const
{
  const PluginLayerItem* item = GetItemAt(index);
  return item != nullptr ? item->record : nullptr;
}

PluginDataBase* PluginLayer::GetInstance(int32 index) const
{
  const PluginLayerItem* item = GetItemAt(index);
  return item != nullptr ? item->instance : nullptr;
}

PluginDataBase* PluginLayer::GetPluginData() const
{
  // The first item, in index order, with an instance of a local record.
  for (const PluginLayerItem& item : items_)
    if (item.instance != nullptr && IsLocalNodeRecord(item.record)) return item.instance;
  return nullptr;
}

PluginDataBase* PluginLayer::FindPluginData(int32 pluginId) const
{
  for (const PluginLayerItem& item : items_)
    if (item.instance != nullptr && item.id == pluginId && IsLocalNodeRecord(item.record))
      return item.instance;
  return nullptr;
}

bool PluginLayer::HasContainerFlag() const
{
  // Only item 0's record decides; an empty layer, or a first item without a record, answers false.
  const NodeData* record = GetItem(0);
  return record != nullptr && (record->head.info & NODEINFO_CONTAINER_FIRST) != 0;
}

bool PluginLayer::Require(int32 index)
{
  // Only indices from 0 to PLUGINLAYER_MAX_RECORDS - 1 are accepted.
  if (index < 0 || index >= PLUGINLAYER_MAX_RECORDS) return false;
  try {
    // Grows to index + 1 items and never shrinks: on 1 item, Require(2) gives 3 and Require(0)
    // changes nothing.
    if (size_t(index) >= items_.size()) items_.resize(size_t(index) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

const NodePlugin* PluginLayer::FindRegistration(int32 pluginId) const
{
  // The node's plug-in type narrows the search to one registry group when it maps to one.
  const int32 registryType = GetNodePluginRegistryType(GetPluginType());
  const NodePlugin* plugin =
    registryType != 0 ? FindNodePluginOfType(pluginId, registryType) : FindNodePlugin(pluginId);
  // A registration that yields no record counts as not found.
  return GetNodePluginRecord(plugin) != nullptr ? plugin : nullptr;
}

bool PluginLayer::SetUp(PluginLayerItem& item, const NodePlugin* plugin, BaseList2D* node)
{
  const NodeData* record = GetNodePluginRecord(plugin);
  // Needs a record with an Alloc hook; without one the item is left as it was.
  if (record == nullptr || record->Alloc == nullptr) return false;
  PluginDataBase* instance = record->Alloc();
  if (instance == nullptr) return false;
  // The instance learns its node before Init runs.
  SetInstanceNode(instance, node);
  item.record = record;
  item.instance = instance;
  // A failed Init frees the instance through head.free and leaves the item without record or
  // instance; its id stays.
  if (record->Init != nullptr && !record->Init(instance, node)) {
    if (record->head.free != nullptr) record->head.free(instance);
    item.record = nullptr;
    item.instance = nullptr;
    return false;
  }
  return true;
}

bool PluginLayer::Attach(int32 pluginId) { return AttachMany(&pluginId, 1); }

bool PluginLayer::AttachMany(const int32* ids, int32 count)
{
  BaseList2D* node = AsNode();
  // The layer is emptied before the arguments are checked, so a refused call also leaves it empty.
  FreePluginRecords(node);
  // Require(count - 1) makes room for all items at once: three ids give items 0 to 2.
  if (ids == nullptr || count < 1 || count > PLUGINLAYER_MAX_RECORDS || !Require(count - 1)) return false;
  for (int32 i = 0; i < count; ++i) {
    PluginLayerItem& item = items_[size_t(i)];
    item.id = ids[i];
    // The first id that cannot be set up empties the whole layer again, so it holds either every
    // id or none.
    if (!SetUp(item, FindRegistration(ids[i]), node)) {
      FreePluginRecords(node);
      return false;
    }
  }
  return true;
}

bool PluginLayer::AttachPluginData(int32 index, int32 pluginId)
{
  const NodePlugin* plugin = FindRegistration(pluginId);
  // An unknown plug-in is refused before the layer grows.
  if (plugin == nullptr || !Require(index)) return false;
  BaseList2D* node = AsNode();
  PluginLayerItem fresh;
  fresh.id = pluginId;
  // The new item is set up on its own first; only when that works is the old item at index freed
  // and replaced, so a failed set-up leaves it in place.
  if (!SetUp(fresh, plugin, node)) return false;
  Clear(items_[size_t(index)], node);
  items_[size_t(index)] = fresh;
  return true;
}

bool PluginLayer::GetPluginName(String* name) const
{
  if (name == nullptr || items_.empty()) return false;
  const PluginLayerItem& last = items_.back();
  // The last item's record name wins; without one, the name saved with a preserved first item.
  if (last.record != nullptr && last.record->head.name != nullptr) {
    *name = *last.record->head.name;
    return true;
  }
  if (items_.front().preserved != nullptr) {
    *name = items_.front().preserved->name;
    return true;
  }
  return false;
}

bool PluginLayer::WritePluginRecords(BaseList2D* node, HyperFile* file)
{
  // Each chunk carries the plug-in id, the item's index and its name, then the data; an item with
  // neither a live instance nor preserved bytes writes nothing.
  for (size_t i = 0; i < items_.size(); ++i) {
    const PluginLayerItem& item = items_[i];
    if (item.record != nullptr && item.instance != nullptr) {
      const String name = item.record->head.name != nullptr ? *item.record->head.name : String();
      // A plug-in whose data cannot be written fails the save rather than leave its chunk short.
      if (!file->WriteChunkStart(PLUGINLAYER_CHUNK, GetNodeLevel(item.record)) || !file->WriteInt(item.id) ||
          !file->WriteInt(int32(i)) || !file->WriteString(name) ||
          (item.record->Write != nullptr && !item.record->Write(item.instance, node, file)) ||
          !file->WriteChunkEnd())
        return false;
    } else if (const PreservedPluginData* kept = item.preserved) {
      // The bytes read, up to and with their chunk end: the plug-in's data goes out exactly as it came.
      if (!file->WriteChunkStart(PLUGINLAYER_CHUNK, kept->level) || !file->WriteInt(kept->id) ||
          !file->WriteInt(int32(i)) || !file->WriteString(kept->name) ||
          !file->WriteChunkData(kept->data, kept->size))
        return false;
    }
  }
  return true;
}

namespace {

bool IsPluginChunk(int32 id)
{
  if (id == PLUGINLAYER_CHUNK) return true;
  for (int32 old : PLUGINLAYER_OLD_CHUNKS)
    if (id == old) return true;
  return false;
}

// Old plug-in chunks begin with a Bool that says whether plug-in values follow.
bool HasDataFlag(int32 chunk, int32 level)
{
  // Three of the old ids carry the flag only from level 1 on, three always; any other id never.
  switch (chunk) {
    case 5213:
    case 5686:
    case 5687: return level > 0;
    case 5154:
    case 5221:
    case 5691: return true;
    default: return false;
  }
}

// Files below this version take the old-file paths: a name string ahead of the data, and the
// plug-in told that its data is old.
constexpr int32 FILE_VERSION_PLUGIN_ITEMS = 7500;
constexpr int32 OLD_MATERIAL_CHUNK = 5706;
constexpr int32 KEY_DISK_TYPE = 5521;

// Before a plug-in reads data of an old file: the node's container, when the plug-in's record says the
// file holds it first, and the message that the data to come is old. False when the container cannot
// be read.
bool PrepareOldPluginData(BaseList2D* node, HyperFile* file, intptr_t value)
{
  // A failed container read answers false before the message is sent.
  if (node->HasContainerFlag() && !file->ReadContainer(&node->GetSettings(), true)) return false;
  OldPluginData old;
  old.file = file;
  old.value = value;
  // OldPluginData carries the file and the caller's value to the node's message handling.
  node->Message(MSG_OLD_PLUGIN_DATA, &old);
  return true;
}

// The old material channel plug-ins that later versions merged.
int32 MapOldMaterialPlugin(int32 id)
{
  // Two ids merge into one, four into another; any other id passes unchanged.
  if (id == 5801 || id == 5824) return 5830;
  if (id == 5810 || id == 5811 || id == 5812 || id == 5819) return 5829;
  return id;
}

} // namespace

bool PluginLayer::ReadPreserved(BaseList2D* node, HyperFile* file, PluginLayerItem& item, int32 pluginId,
                                const String& name, int32 level)
{
  if (!node->IsInstanceOf(NODE_TYPE_NO_MISSING_REPORT)) file->AddMissingModule(pluginId, name);
  auto* kept = new (std::nothrow) PreservedPluginData;
  if (kept == nullptr) {
    file->SetError(ELEMENT_ERROR_MEMORY);
    return false;
  }
  // The rest of the chunk is read as raw bytes, so WritePluginRecords can give it back unchanged;
  // a failed read frees the holder and answers false.
  if (!file->ReadChunkData(&kept->data, &kept->size)) {
    delete kept;
    return false;
  }
  kept->id = pluginId;
  kept->name = name;
  kept->level = level;
  // Clear resets the item, id included, so the id is set again after it.
  Clear(item, node);
  item.id = pluginId;
  item.preserved = kept;
  return true;
}

bool PluginLayer::ReadPluginRecord(BaseList2D* node, HyperFile* file, int32 id, int32 level)
{
  // These chunk ids are turned away before the plug-in chunk test and left unread.
  if (id == 5313 || id == 5321 || id == 5413 || id == 5421 || id == 5513 || id == 5521) return false;
  // False means the chunk is not this layer's; true means it was taken, even when reading it set
  // an error on the file.
  if (!IsPluginChunk(id)) return false;
  // A negative level is taken with nothing read.
  if (level < 0) return true;

  const bool oldFile = file->GetFileVersion() < FILE_VERSION_PLUGIN_ITEMS;
  int32 pluginId = 0, index = 0;
  String name;
  if (!file->ReadInt(&pluginId)) return true;
  if (id == PLUGINLAYER_CHUNK) {
    if (!file->ReadInt(&index) || !file->ReadString(&name)) return true;
    // Only nodes of NODE_TYPE_RENUMBERED_PLUGIN move from the old plug-in id to the new one.
    if (pluginId == PLUGIN_ID_OLD && node->GetType() == NODE_TYPE_RENUMBERED_PLUGIN) pluginId = PLUGIN_ID_NEW;
  } else {
    // Old chunks hold one plug-in and no index.
    if (id == OLD_MATERIAL_CHUNK && oldFile) {
      if (!file->ReadString(&name)) return true;
      pluginId = MapOldMaterialPlugin(pluginId);
    }
  }
  // A layer is read from index 0 upwards; anything else starts it again.
  if (index == 0 || index != GetItemCount()) FreePluginRecords(node);
  // The range test follows the freeing; an index out of range records a format error, a layer that
  // cannot grow a memory error.
  if (index < 0 || index >= PLUGINLAYER_MAX_RECORDS || !Require(GetItemCount())) {
    file->SetError(index < 0 || index >= PLUGINLAYER_MAX_RECORDS ? HYPERFILE_ERROR_FORMAT
                                                                 : ELEMENT_ERROR_MEMORY);
    return true;
  }
  // The item filled is always the last one, whatever index the chunk named.
  PluginLayerItem& item = items_.back();
  const int32 itemIndex = GetItemCount() - 1;

  bool hasData = true;
  int32 pluginLevel = level;
  if (HasDataFlag(id, level)) {
    // In old files chunk 5213, and 5221 for a node of disk type KEY_DISK_TYPE, hold the node's
    // container ahead of the flag.
    if ((id == 5213 || (id == 5221 && node->GetDiskType() == KEY_DISK_TYPE)) && oldFile &&
        !file->ReadContainer(&node->GetSettings(), true))
      return true;
    if (!file->ReadBool(&hasData)) return true;
    // For these three ids the plug-in's Read gets level 0 instead of the chunk's level.
    if (id == 5213 || id == 5686 || id == 5687) pluginLevel = 0;
  }

  item.id = pluginId;
  const NodePlugin* plugin = FindRegistration(pluginId);
  // SetUp's result is not checked: a failure leaves the item without a record, and its data is
  // then kept as preserved bytes.
  if (plugin != nullptr) {
    if (itemIndex == 0) {
      // The plug-in's Init fills its defaults; the values read before it go back over them.
      BaseContainer saved(node->GetSettings());
      node->GetSettings().FlushAll();
      SetUp(item, plugin, node);
      node->GetSettings().MergeFrom(saved);
    } else {
      SetUp(item, plugin, node);
    }
  }
  // Old material chunks of old files get the container and the old-data message, with the plug-in
  // id as the message value, before the plug-in reads.
  if (id == OLD_MATERIAL_CHUNK && oldFile && item.record != nullptr &&
      !PrepareOldPluginData(node, file, pluginId))
    return true;
  if (item.record != nullptr) {
    // With the flag false the plug-in reads nothing; a failed Read records a format error unless
    // the file already holds one.
    if (hasData && item.record->Read != nullptr &&
        !item.record->Read(item.instance, node, file, pluginLevel)) {
      if (file->GetError() == HYPERFILE_ERROR_NONE) file->SetError(HYPERFILE_ERROR_FORMAT);
      return true;
    }
    // Whatever the plug-in left unread is skipped, so the file stands at the end of this chunk.
    file->SkipToEndChunk();
  } else if (!ReadPreserved(node, file, item, pluginId, name, level)) {
    return true;
  }

  // A later item whose plug-in is missing takes the substitute the first item's record names for it.
  if (itemIndex >= 1 && item.record == nullptr) {
    const NodeData* first = GetItem(0);
    const int32* substitutes = first != nullptr ? GetNodeSubstitutes(first) : nullptr;
    // Entry 0 is the length of the list, itself included: with {3, 1100, 1200} a missing item 1
    // takes 1100 and item 2 takes 1200, while item 3 gets none.
    if (substitutes != nullptr && substitutes[0] > itemIndex) {
      PluginLayerItem substitute;
      substitute.id = substitutes[itemIndex];
      if (SetUp(substitute, FindRegistration(substitute.id), node)) {
        // The preserved bytes of the missing plug-in are freed once the substitute stands.
        Clear(items_.back(), node);
        items_.back() = substitute;
      } else {
        // A substitute that cannot be set up empties the whole layer and records a memory error.
        FreePluginRecords(node);
        file->SetError(ELEMENT_ERROR_MEMORY);
      }
    }
  }
  return true;
}

bool PluginLayer::CopyPluginRecordsTo(PluginLayer* destination, int32 flags, AliasTable* table) const
{
  if (destination == nullptr || destination == this) return false;
  // With COPY_NO_PLUGIN_DATA the destination is kept as it is and the answer is true.
  if ((flags & COPY_NO_PLUGIN_DATA) != 0) return true;
  BaseList2D* target = destination->AsNode();
  // Whatever the destination held is freed first, so it ends with exactly the source's items, or
  // none when the copy fails.
  destination->FreePluginRecords(target);
  if (items_.empty()) return true;
  try {
    destination->items_.resize(items_.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Every failure empties the destination, instances already made included.
  auto fail = [&] {
    destination->FreePluginRecords(target);
    return false;
  };
  for (size_t i = 0; i < items_.size(); ++i) {
    const PluginLayerItem& source = items_[i];
    PluginLayerItem& copy = destination->items_[i];
    copy.id = source.id;
    if (const PreservedPluginData* kept = source.preserved) {
      // A preserved item becomes a new holder with its own copy of the bytes.
      copy.preserved = new (std::nothrow) PreservedPluginData;
      if (copy.preserved == nullptr) return fail();
      copy.preserved->id = kept->id;
      copy.preserved->name = kept->name;
      copy.preserved->level = kept->level;
      if (kept->data != nullptr && kept->size > 0) {
        copy.preserved->data = MemAlloc(kept->size, __LINE__, __FILE__);
        if (copy.preserved->data == nullptr) return fail();
        MemCopy(kept->data, copy.preserved->data, kept->size);
        copy.preserved->size = kept->size;
      }
      continue;
    }
    // An item whose record cannot allocate keeps only its id in the copy.
    if (source.record == nullptr || source.record->Alloc == nullptr) continue;
    PluginDataBase* instance = source.record->Alloc();
    if (instance == nullptr) return fail();
    SetInstanceNode(instance, target);
    copy.record = source.record;
    copy.instance = instance;
    if (source.record->Init != nullptr && !source.record->Init(instance, target)) {
      source.record->head.free(instance);
      copy.record = nullptr;
      copy.instance = nullptr;
      return fail();
    }
  }
  // AsNode is not const; the source node is handed to each CopyTo.
  auto* sourceNode = const_cast<PluginLayer*>(this)->AsNode();
  // CopyTo runs only once every item of the destination holds its Init-ed instance; pairs lacking
  // an instance or a CopyTo hook are skipped.
  for (size_t i = 0; i < items_.size(); ++i) {
    const PluginLayerItem& source = items_[i];
    const PluginLayerItem& copy = destination->items_[i];
    if (source.instance == nullptr || copy.instance == nullptr || source.record->CopyTo == nullptr) continue;
    if (!source.record->CopyTo(source.instance, copy.instance, sourceNode, target, flags, table))
      return fail();
  }
  return true;
}

namespace {
// The item that answers for the node: the first one.
const PluginLayerItem* First(const std::vector<PluginLayerItem>& items)
{
  return !items.empty() && items.front().record != nullptr && items.front().instance != nullptr
           ? &items.front()
           : nullptr;
}
} // namespace

bool PluginLayer::PluginMessage(BaseList2D* node, int32 id, void* data)
{
  const PluginLayerItem* item = First(items_);
  // With no answering item, or no Message hook, the message is answered true.
  return item == nullptr || item->record->Message == nullptr ||
         item->record->Message(item->instance, node, id, data);
}

bool PluginLayer::PluginGetParameter(BaseList2D* node, const ParameterId& id, ContainerData& value,
                                     int32 flags)
{
  const PluginLayerItem* item = First(items_);
  // A request a more derived layer has handled never reaches the plug-in; the hook reports
  // handling by setting DESCFLAGS_HANDLED in the flags it is handed, and that bit is the answer.
  if (item == nullptr || item->record->GetDParameter == nullptr || (flags & DESCFLAGS_HANDLED) != 0)
    return false;
  item->record->GetDParameter(item->instance, node, &id, &value, &flags);
  return (flags & DESCFLAGS_HANDLED) != 0;
}

bool PluginLayer::PluginSetParameter(BaseList2D* node, const ParameterId& id, const ContainerData& value,
                                     int32 flags)
{
  const PluginLayerItem* item = First(items_);
  if (item == nullptr || item->record->SetDParameter == nullptr || (flags & DESCFLAGS_HANDLED) != 0)
    return false;
  item->record->SetDParameter(item->instance, node, &id, &value, &flags);
  return (flags & DESCFLAGS_HANDLED) != 0;
}

int32 PluginLayer::PluginGetDescription(BaseList2D* node, Description* description, int32 flags)
{
  const PluginLayerItem* item = First(items_);
  if (item == nullptr || item->record->GetDDescription == nullptr || (flags & DESCFLAGS_HANDLED) != 0)
    return flags;
  // The flags go back unchanged when the plug-in has no say; a hook answering true adds
  // DESCFLAGS_HANDLED to whatever it left in them.
  int32 changed = flags;
  if (item->record->GetDDescription(item->instance, node, description, &changed))
    changed |= DESCFLAGS_HANDLED;
  return changed;
}

bool PluginLayer::PluginGetParameterEnabling(BaseList2D* node, const ParameterId& id,
                                             const ContainerData& value, int32 flags, const void* further)
{
  const PluginLayerItem* item = First(items_);
  // Without a plug-in or hook, every parameter counts as enabled.
  return item == nullptr || item->record->GetDEnabling == nullptr ||
         item->record->GetDEnabling(item->instance, node, &id, &value, flags, further);
}

bool PluginLayer::PluginGetDocument(BaseList2D* node, BaseDocument** document)
{
  const PluginLayerItem* item = First(items_);
  // False leaves *document untouched, as does a null answer of the hook.
  if (item == nullptr || document == nullptr || item->record->GetDocument == nullptr) return false;
  BaseDocument* own = item->record->GetDocument(item->instance, node);
  if (own == nullptr) return false;
  *document = own;
  return true;
}

int32 PluginLayer::PluginGetSubLists(BaseList2D* node, SubListRecord* table, int32 capacity)
{
  const PluginLayerItem* item = First(items_);
  if (item == nullptr || item->record->GetSubLists == nullptr) return 0;
  // With a capacity of 4, a reported 7 gives 4 and -1 gives 0.
  const int32 count = item->record->GetSubLists(item->instance, node, table, capacity);
  // A plug-in cannot report more lists than the table holds, nor fewer than none.
  return count < 0 ? 0 : (count > capacity ? capacity : count);
}

bool PluginLayer::Attach(BaseList2D* node, const NodePlugin* registration)
{
  // A null node or a registration without a record is refused.
  if (node == nullptr || GetNodePluginRecord(registration) == nullptr) return false;
  // Only the registered plug-in itself, not a registration that merely carries its id.
  if (FindNodePlugin(registration->id) != registration &&
      FindNodePluginOfType(registration->id, GetNodePluginRegistryType(node->GetPluginType())) !=
        registration)
    return false;
  PluginLayer* layer = node;
  // Only an empty layer takes the plug-in, as item 0.
  if (layer->GetItemCount() != 0 || !layer->Require(0)) return false;
  PluginLayerItem& item = layer->items_.front();
  item.id = registration->id;
  if (!layer->SetUp(item, registration, node)) {
    // SetUp has reset the item already; clearing drops the empty item Require added.
    layer->items_.clear();
    return false;
  }
  return true;
}

String PluginLayer::GetPluginDisplayName() const
{
  // The plug-in's hook is handed the node, as every record callback is.
  BaseList2D* node = const_cast<PluginLayer*>(this)->AsNode();
  String name;
  const PluginLayerItem* first = items_.empty() ? nullptr : &items_.front();
  // With a plug-in on item 0, the name is the last item's record name, a space and the extra text,
  // which the first plug-in's hook may rewrite: name "Cube" and extra text "X" give "Cube X"
  // without a hook.
  if (first != nullptr && first->record != nullptr) {
    const NodeData* last = items_.back().record;
    if (last != nullptr && last->head.name != nullptr) name = *last->head.name;
    name += String(" ") + GetExtraText();
    if (first->instance != nullptr && first->record->GetDisplayName != nullptr)
      first->record->GetDisplayName(first->instance, node, &name);
  } else if (node != nullptr) {
    // Without a plug-in the node's default name takes the record name's place, joined the same
    // way.
    name = node->GetDefaultName() + String(" ") + GetExtraText();
  }
  // The node's own name goes last, in brackets: "Cube X" with own name "Box" becomes "Cube X
  // [Box]".
  if (node != nullptr && !node->GetOwnName().IsEmpty())
    name += String(" [") + node->GetOwnName() + String("]");
  return name;
}

bool PluginLayer::GetIcon(IconData* icon) const
{
  // The region at PLUGINLAYER_ICON_X and PLUGINLAYER_ICON_Y, PLUGINLAYER_ICON_SIZE square, of the
  // world icon bitmap; true even while no bitmap is set.
  if (icon == nullptr) return false;
  *icon = IconData(GetWorldIconBitmap(), PLUGINLAYER_ICON_X, PLUGINLAYER_ICON_Y, PLUGINLAYER_ICON_SIZE,
                   PLUGINLAYER_ICON_SIZE);
  return true;
}

namespace {
// Null until SetWorldIconBitmap sets it.
BaseBitmap* g_worldIconBitmap = nullptr;
}

void SetWorldIconBitmap(BaseBitmap* bitmap) { g_worldIconBitmap = bitmap; }
BaseBitmap* GetWorldIconBitmap() { return g_worldIconBitmap; }

bool PluginLayer::ReadPluginData(HyperFile* file, intptr_t value, int32 pluginId, int32 level)
{
  BaseList2D* node = AsNode();
  if (file == nullptr || node == nullptr) return false;
  const bool oldFile = file->GetFileVersion() < FILE_VERSION_PLUGIN_ITEMS;
  String name;
  // Old files put the plug-in name in front of the data.
  if (oldFile && !file->ReadString(&name)) return false;
  // A layer without items gets item 0 set up for the id; a missing plug-in leaves that item
  // without a record.
  if (items_.empty()) {
    if (!Require(0)) {
      file->SetError(ELEMENT_ERROR_MEMORY);
      return false;
    }
    items_.front().id = pluginId;
    SetUp(items_.front(), FindRegistration(pluginId), node);
  }
  PluginLayerItem& item = items_.front();
  // Without a record the data is kept as preserved bytes.
  if (item.record == nullptr) return ReadPreserved(node, file, item, pluginId, name, level);
  // Old files get the container and the old-data message, with the caller's value, before the
  // plug-in reads.
  if (oldFile && !PrepareOldPluginData(node, file, value)) return false;
  // A failed Read answers false here without setting an error on the file.
  if (item.record->Read != nullptr && !item.record->Read(item.instance, node, file, level)) return false;
  file->SkipToEndChunk();
  return true;
}
