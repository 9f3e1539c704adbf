// Scene filter settings elements, and the program's filter classes registered as scene loader and
// saver plug-ins: their records forward to the SceneLoader and SceneSaver objects.
#include "sceneio/scene_filter.h"

#include <new>

#include "app/world.h"
#include "foundation/base_container.h"
#include "foundation/ge_registry.h"
#include "hlv_plugin.h"
#include "plugin/node_plugin_entry.h"
#include "plugin/register_plugin.h"
#include "resource/description_resource.h"
#include "system/ge_plugin_library.h"

namespace {

// The registry keeps the element's FileLoader part, so that file identification can ask it as it asks
// every other loader family.
void* RegistryData(SceneFilterNode* node) { return static_cast<FileLoader*>(node); }

// Every registry type other than the scene loader maps to the saver plugin type, so callers check
// the type first, as UnregisterSceneFilter does.
int32 PluginTypeOf(int32 registryType)
{
  return registryType == REGISTRYTYPE_SCENE_LOADER ? PLUGINTYPE_SCENELOADER : PLUGINTYPE_SCENESAVER;
}

// self is the instance made through PendingAllocator<SceneLoader>, which is why the cast back to
// SceneLoader holds. node is the settings element that called the record.
bool ForwardIdentify(PluginDataBase* self, BaseList2D* node, const Filename* name, const uint8* head,
                     int32 count)
{
  return HlvGuard<bool>([&] {
    return static_cast<SceneLoader*>(self)->Identify(static_cast<SceneFilterNode*>(node), *name, head, count);
  });
}

int32 ForwardLoad(PluginDataBase* self, BaseList2D* node, const Filename* name, BaseDocument* document,
                  int32 flags, String* error, int32* imported)
{
  return HlvGuard<int32>([&] {
    return static_cast<SceneLoader*>(self)->Load(static_cast<SceneFilterNode*>(node), *name, document, flags,
                                                 error, imported);
  });
}

// Same forwarding for savers: the instance was made through PendingAllocator<SceneSaver>.
bool ForwardSave(PluginDataBase* self, BaseList2D* node, const Filename* name, BaseDocument* document,
                 int32 flags)
{
  return HlvGuard<bool>([&] {
    return static_cast<SceneSaver*>(self)->Save(static_cast<SceneFilterNode*>(node), *name, document, flags);
  });
}

// The program's filter classes are made by allocators of their own type, which the record's allocator,
// a function without arguments, cannot carry. The registration makes the one instance of its settings
// element while it runs, so it hands the allocator over for that time; outside a registration the
// record's allocator makes nothing.
template <class Filter>
class PendingAllocator
{
public:
  // Constructing the guard sets the pending allocator for this thread, and the destructor clears
  // it again. The allocator therefore serves only the registration that runs inside its scope.
  explicit PendingAllocator(Filter* (*allocator)()) { pending_ = allocator; }
  ~PendingAllocator() { pending_ = nullptr; }
  PendingAllocator(const PendingAllocator&) = delete;
  PendingAllocator& operator=(const PendingAllocator&) = delete;
  // The allocator placed in every program filter record. Outside a registration it answers null,
  // so the record makes no instance.
  static PluginDataBase* Alloc() { return pending_ != nullptr ? pending_() : nullptr; }

private:
  // One slot per Filter type and per thread: loader and saver registrations keep separate slots,
  // and a registration running on another thread finds null.
  static inline thread_local Filter* (*pending_)() = nullptr;
};

// The entry of a scene loader or saver: a node entry with the settings element, which it owns.
class SceneFilterEntry : public NodePluginEntry
{
public:
  // The plugin type chooses the registry type; any plugin type other than the scene loader becomes
  // the saver's registry type.
  SceneFilterEntry(int32 pluginType, int32 id, const String& name)
      : NodePluginEntry(pluginType, id, name,
                        pluginType == PLUGINTYPE_SCENELOADER ? REGISTRYTYPE_SCENE_LOADER
                                                             : REGISTRYTYPE_SCENE_SAVER)
  {}
  ~SceneFilterEntry() override
  {
    // The registration is withdrawn before the element is deleted, because the registry entry
    // holds a pointer into that element's FileLoader part.
    WithdrawRegistration();
    delete settings_;
  }

  // The record copy, the settings element with the filter's instance, and the options the user stored.
  // False leaves nothing registered (the caller deletes the entry).
  bool Register(const void* record, int32 recordSize, void* scriptContext)
  {
    // The record must at least hold a NodeData. The saver suffix is read only when the record
    // reaches the offset of Save; a shorter record leaves the suffix empty.
    if (record == nullptr || recordSize < int32(sizeof(NodeData))) return false;
    const auto* head = static_cast<const NodeData*>(record);
    String suffix;
    if (GetPluginType() == PLUGINTYPE_SCENESAVER &&
        recordSize >= int32(offsetof(SceneSaverPluginRecord, Save))) {
      const String* given = static_cast<const SceneSaverPluginRecord*>(record)->suffix;
      if (given != nullptr) suffix = *given;
    }
    // The element is made before the base registration, because its FileLoader part is the data
    // that registration files in the registry.
    settings_ =
      new (std::nothrow) SceneFilterNode(&GetRegistration(), GetRegistryType(), head->head.info, suffix);
    if (settings_ == nullptr) return false;
    // On this failure the element stays owned by the entry and goes with the caller's delete of
    // the entry.
    if (!NodePluginEntry::Register(record, recordSize, nullptr, scriptContext, RegistryData(settings_)))
      return false;
    // A filter whose instance cannot be made is withdrawn whole: a registered filter without one
    // would claim files it cannot read.
    if (!settings_->Attach(GetPluginId())) {
      WithdrawPluginEntry(this, GetRegistryType(), RegistryData(settings_));
      return false;
    }
    // Stored options, kept under WPREF_SCENE_FILTERS and keyed by the plugin id, are merged over
    // the element's settings. A missing world or container leaves the settings as they are.
    if (World* world = GetWorld()) {
      if (BaseContainer* all = world->GetPreferences().GetContainerPointer(WPREF_SCENE_FILTERS))
        if (BaseContainer* own = all->GetContainerPointer(GetPluginId()))
          settings_->GetSettings().MergeFrom(*own);
    }
    return true;
  }

  bool Message(int32 id, void* data) override
  {
    // PLUGINENTRY_MSG_SETTINGS expects data to be a BaseList2D** to fill with the settings
    // element. Every other message, and a null data, goes to the base class.
    if (id != PLUGINENTRY_MSG_SETTINGS || data == nullptr) return NodePluginEntry::Message(id, data);
    *static_cast<BaseList2D**>(data) = settings_;
    return true;
  }

  // Options the user set go into the preferences, under the filter's id, for the next registration.
  void StorePrefs() override
  {
    World* world = GetWorld();
    // An empty settings container stores nothing, so options stored earlier for this id stay in
    // the preferences.
    if (world == nullptr || settings_ == nullptr || settings_->GetSettings().GetCount() == 0) return;
    BaseContainer& preferences = world->GetPreferences();
    BaseContainer* all = preferences.GetContainerPointer(WPREF_SCENE_FILTERS);
    if (all == nullptr) {
      // The sub-container is created first and then fetched again, because only the container
      // inside the preferences can be written.
      if (!preferences.SetContainer(WPREF_SCENE_FILTERS, BaseContainer())) return;
      all = preferences.GetContainerPointer(WPREF_SCENE_FILTERS);
      if (all == nullptr) return;
    }
    // Replaces the filter's earlier stored container as a whole.
    all->SetContainer(GetPluginId(), settings_->GetSettings());
  }

private:
  SceneFilterNode* settings_ = nullptr;
};

template <int32 TYPE>
bool RegisterSceneFilterType(int32 id, const String& name, const void* record, int32 recordSize,
                             void* scriptContext)
{
  // Deleting the entry on failure runs its destructor, which withdraws whatever part of the
  // registration had already succeeded.
  auto* entry = new (std::nothrow) SceneFilterEntry(TYPE, id, name);
  if (entry == nullptr) return false;
  if (!entry->Register(record, recordSize, scriptContext)) {
    delete entry;
    return false;
  }
  return true;
}

// Binds each plugin type to the registration function of its own type when the program starts.
const PluginTypeRegistrar g_loader(PLUGINTYPE_SCENELOADER, RegisterSceneFilterType<PLUGINTYPE_SCENELOADER>);
const PluginTypeRegistrar g_saver(PLUGINTYPE_SCENESAVER, RegisterSceneFilterType<PLUGINTYPE_SCENESAVER>);

template <class Record, class Filter>
bool RegisterFilter(int32 type, int32 id, const String& name, Record& record, Filter* (*allocator)(),
                    const String& dialogResource)
{
  // An id of 0 or a null allocator is refused before anything is registered.
  if (id == 0 || allocator == nullptr) return false;
  // A dialog resource is registered only when one is given, and its failure stops the whole
  // registration.
  if (dialogResource.GetLength() > 0 && !RegisterDescription(id, dialogResource, nullptr)) return false;
  // The guard must outlive RegisterPluginInternal, because the filter's instance is made while
  // that call runs.
  const PendingAllocator<Filter> pending(allocator);
  // The full size of the record is passed, so a saver record reaches the offset of Save and
  // Register can read its suffix.
  return RegisterPluginInternal(type, id, &name, &record, int32(sizeof record));
}

} // namespace

SceneFilterNode::SceneFilterNode(const NodePlugin* registration, int32 registryType, int32 info,
                                 const String& suffix)
    : registration_(registration), kind_(registryType), info_(info), suffix_(suffix)
{}

// The plugin id of the first layer item, or 0 when there is none. FreeSceneFilters uses it to find
// the owning entry.
int32 SceneFilterNode::GetType() const
{
  const PluginLayerItem* item = GetItemAt(0);
  return item != nullptr ? item->id : 0;
}

int32 SceneFilterNode::GetPluginType() const { return PluginTypeOf(kind_); }

const String& SceneFilterNode::GetFilterName() const { return registration_->name; }

// Answers the registration only for its own plugin id, and only while that registration still has
// a node plugin record.
const NodePlugin* SceneFilterNode::FindRegistration(int32 pluginId) const
{
  return registration_ != nullptr && registration_->id == pluginId && GetNodePluginRecord(registration_)
           ? registration_
           : nullptr;
}

SceneLoader* SceneFilterNode::GetLoader() const
{
  // Matching the record's Identify against ForwardIdentify singles out the program's own filters.
  // Only these hold a SceneLoader as their instance, so only for them does the cast hold.
  const auto* record = reinterpret_cast<const SceneLoaderPluginRecord*>(GetItem(0));
  if (kind_ != REGISTRYTYPE_SCENE_LOADER || record == nullptr || record->Identify != ForwardIdentify)
    return nullptr;
  return static_cast<SceneLoader*>(GetInstance(0));
}

SceneSaver* SceneFilterNode::GetSaver() const
{
  const auto* record = reinterpret_cast<const SceneSaverPluginRecord*>(GetItem(0));
  if (kind_ != REGISTRYTYPE_SCENE_SAVER || record == nullptr || record->Save != ForwardSave) return nullptr;
  return static_cast<SceneSaver*>(GetInstance(0));
}

// False for a saver, or when the record, its callback or the instance is missing. Otherwise the
// record decides, which for program filters means ForwardIdentify.
bool SceneFilterNode::Identify(const Filename& name, const uchar* head, int32 count)
{
  const auto* record = reinterpret_cast<const SceneLoaderPluginRecord*>(GetItem(0));
  PluginDataBase* instance = GetInstance(0);
  return kind_ == REGISTRYTYPE_SCENE_LOADER && record != nullptr && instance != nullptr &&
         record->Identify != nullptr && record->Identify(instance, this, &name, head, count);
}

int32 SceneFilterNode::Load(const Filename& name, BaseDocument* document, int32 flags, String* error,
                            int32* imported)
{
  const auto* record = reinterpret_cast<const SceneLoaderPluginRecord*>(GetItem(0));
  PluginDataBase* instance = GetInstance(0);
  // The same missing parts give SCENELOAD_ERROR_NO_FILTER, which RunSceneLoader treats like any
  // failed load and takes away what was added.
  if (kind_ != REGISTRYTYPE_SCENE_LOADER || record == nullptr || instance == nullptr ||
      record->Load == nullptr)
    return SCENELOAD_ERROR_NO_FILTER;
  return record->Load(instance, this, &name, document, flags, error, imported);
}

bool SceneFilterNode::Save(const Filename& name, BaseDocument* document, int32 flags)
{
  const auto* record = reinterpret_cast<const SceneSaverPluginRecord*>(GetItem(0));
  PluginDataBase* instance = GetInstance(0);
  return kind_ == REGISTRYTYPE_SCENE_SAVER && record != nullptr && instance != nullptr &&
         record->Save != nullptr && record->Save(instance, this, &name, document, flags);
}

// The two casts undo RegistryData. The data was stored as the FileLoader part, so it goes back to
// FileLoader first and then down to SceneFilterNode, which applies any base offset.
SceneFilterNode* SceneFilterNode::FromEntry(const RegistryEntry* entry)
{
  if (entry == nullptr || entry->GetData() == nullptr) return nullptr;
  const int32 type = entry->GetRegistryType();
  if (type != REGISTRYTYPE_SCENE_LOADER && type != REGISTRYTYPE_SCENE_SAVER) return nullptr;
  // Every entry of these types holds a settings element's FileLoader part (RegistryData).
  return static_cast<SceneFilterNode*>(static_cast<FileLoader*>(entry->GetData()));
}

bool RegisterSceneLoaderPlugin(int32 id, const String& name, int32 info, SceneLoaderAllocator allocator,
                               const String& dialogResource, int32)
{
  SceneLoaderPluginRecord record;
  // The record carries only PendingAllocator's Alloc. RegisterFilter holds the real allocator for
  // the duration of the registration.
  FillNodePluginCallbacks(&record.node, info, PendingAllocator<SceneLoader>::Alloc, nullptr, 0,
                          PLUGIN_API_VERSION);
  record.Identify = ForwardIdentify;
  record.Load = ForwardLoad;
  return RegisterFilter(PLUGINTYPE_SCENELOADER, id, name, record, allocator, dialogResource);
}

bool RegisterSceneSaverPlugin(int32 id, const String& name, int32 info, SceneSaverAllocator allocator,
                              const String& dialogResource, const String& suffix, int32)
{
  SceneSaverPluginRecord record;
  FillNodePluginCallbacks(&record.node, info, PendingAllocator<SceneSaver>::Alloc, nullptr, 0,
                          PLUGIN_API_VERSION);
  // The pointer refers to the caller's string. SceneFilterEntry::Register copies the suffix during
  // the registration, while that argument still lives.
  record.suffix = &suffix;
  record.Save = ForwardSave;
  return RegisterFilter(PLUGINTYPE_SCENESAVER, id, name, record, allocator, dialogResource);
}

SceneFilterNode* FindSceneFilter(int32 id, int32 registryType)
{
  return SceneFilterNode::FromEntry(RegistryFind(id, registryType));
}

void UnregisterSceneFilter(int32 id, int32 registryType)
{
  // Any other registry type returns here, before PluginTypeOf would turn it into the saver type.
  if (registryType != REGISTRYTYPE_SCENE_LOADER && registryType != REGISTRYTYPE_SCENE_SAVER) return;
  // Deleting the entry withdraws its registry entry and deletes its element.
  delete FindPluginEntry(id, PluginTypeOf(registryType));
}

void FreeSceneFilters()
{
  for (int32 type : {REGISTRYTYPE_SCENE_LOADER, REGISTRYTYPE_SCENE_SAVER}) {
    RegistryEntry* cursor = nullptr;
    // Deleting an entry withdraws it from the registry, so each pass starts again at the first
    // entry with the cursor reset. An entry without a plugin entry ends the loop, since it would
    // otherwise be found again and again.
    while (SceneFilterNode* node = SceneFilterNode::FromEntry(RegistryGetFirst(type, &cursor))) {
      PluginEntry* entry = FindPluginEntry(node->GetType(), PluginTypeOf(type));
      if (entry == nullptr) break;
      delete entry;
      cursor = nullptr;
    }
  }
}
