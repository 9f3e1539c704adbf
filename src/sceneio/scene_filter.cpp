// Scene filter nodes and their registration straight into the registry.
#include "sceneio/scene_filter.h"

#include <new>

#include "app/world.h"
#include "foundation/base_container.h"
#include "foundation/ge_list_head.h"
#include "foundation/ge_registry.h"
#include "resource/description_resource.h"

namespace {

// The nodes of every registered filter, in registration order; the list owns them.
GeListHead& FilterNodes()
{
  static GeListHead nodes;
  return nodes;
}

// The registry keeps the node's FileLoader part, so that file identification can ask it as it asks
// every other loader family.
void* RegistryData(SceneFilterNode* node) { return static_cast<FileLoader*>(node); }

void DeleteFilter(SceneFilterNode* node)
{
  RegistryRemove(node->GetType(), node->GetFilterKind());
  node->Remove();
  delete node;
}

template <typename Filter>
bool RegisterFilter(int32 id, int32 registryType, const String& name, int32 info, Filter* (*allocator)(),
                    const String& dialogResource, const String& suffix)
{
  if (id == 0 || allocator == nullptr || RegistryFind(id, registryType) != nullptr) return false;
  auto* node = new (std::nothrow) SceneFilterNode(id, registryType, name, info, suffix);
  if (node == nullptr) return false;
  if (!node->AttachFilter(allocator())) {
    delete node;
    return false;
  }
  // Settings the user stored for the filter take the place of its defaults.
  if (World* world = GetWorld()) {
    if (BaseContainer* all = world->GetPreferences().GetContainerPointer(WPREF_SCENE_FILTERS))
      if (BaseContainer* own = all->GetContainerPointer(id)) node->GetSettings().MergeFrom(*own);
  }
  if (dialogResource.GetLength() > 0 && !RegisterDescription(id, dialogResource, nullptr)) {
    delete node;
    return false;
  }
  if (!RegistryAdd(id, registryType, RegistryData(node))) {
    delete node;
    return false;
  }
  FilterNodes().InsertLast(node);
  return true;
}

} // namespace

SceneFilterNode::SceneFilterNode(int32 id, int32 registryType, const String& name, int32 info,
                                 const String& suffix)
    : kind_(registryType), info_(info), suffix_(suffix)
{
  registration_.id = id;
  registration_.name = name;
}

SceneLoader* SceneFilterNode::GetLoader() const
{
  return kind_ == REGISTRYTYPE_SCENE_LOADER ? static_cast<SceneLoader*>(GetPluginData()) : nullptr;
}

SceneSaver* SceneFilterNode::GetSaver() const
{
  return kind_ == REGISTRYTYPE_SCENE_SAVER ? static_cast<SceneSaver*>(GetPluginData()) : nullptr;
}

bool SceneFilterNode::AttachFilter(PluginDataBase* filter)
{
  if (filter == nullptr) return false;
  if (!AdoptPluginData(&registration_, filter)) {
    delete filter;
    return false;
  }
  if (!filter->Init(this)) {
    FreePluginRecords(this);
    return false;
  }
  return true;
}

bool SceneFilterNode::Identify(const Filename& name, const uchar* head, int32 count)
{
  SceneLoader* loader = GetLoader();
  return loader != nullptr && loader->Identify(this, name, head, count);
}

int32 SceneFilterNode::Load(const Filename& name, BaseDocument* document, int32 flags, String* error,
                            int32* imported)
{
  SceneLoader* loader = GetLoader();
  return loader != nullptr ? loader->Load(this, name, document, flags, error, imported)
                           : SCENELOAD_ERROR_NO_FILTER;
}

bool SceneFilterNode::Save(const Filename& name, BaseDocument* document, int32 flags)
{
  SceneSaver* saver = GetSaver();
  return saver != nullptr && saver->Save(this, name, document, flags);
}

SceneFilterNode* SceneFilterNode::FromEntry(const RegistryEntry* entry)
{
  if (entry == nullptr || entry->GetData() == nullptr) return nullptr;
  const int32 type = entry->GetRegistryType();
  if (type != REGISTRYTYPE_SCENE_LOADER && type != REGISTRYTYPE_SCENE_SAVER) return nullptr;
  // Every entry of these types holds a filter node's FileLoader part (RegistryData).
  return static_cast<SceneFilterNode*>(static_cast<FileLoader*>(entry->GetData()));
}

bool RegisterSceneLoaderPlugin(int32 id, const String& name, int32 info, SceneLoaderAllocator allocator,
                               const String& dialogResource, int32)
{
  return RegisterFilter(id, REGISTRYTYPE_SCENE_LOADER, name, info, allocator, dialogResource, String());
}

bool RegisterSceneSaverPlugin(int32 id, const String& name, int32 info, SceneSaverAllocator allocator,
                              const String& dialogResource, const String& suffix, int32)
{
  return RegisterFilter(id, REGISTRYTYPE_SCENE_SAVER, name, info, allocator, dialogResource, suffix);
}

SceneFilterNode* FindSceneFilter(int32 id, int32 registryType)
{
  return SceneFilterNode::FromEntry(RegistryFind(id, registryType));
}

void UnregisterSceneFilter(int32 id, int32 registryType)
{
  if (SceneFilterNode* node = FindSceneFilter(id, registryType)) DeleteFilter(node);
}

void FreeSceneFilters()
{
  while (ListNode* first = FilterNodes().GetFirst()) DeleteFilter(static_cast<SceneFilterNode*>(first));
}

void StoreSceneFilterSettings()
{
  World* world = GetWorld();
  if (world == nullptr) return;
  BaseContainer& preferences = world->GetPreferences();
  for (ListNode* node = FilterNodes().GetFirst(); node != nullptr; node = node->GetNext()) {
    auto* filter = static_cast<SceneFilterNode*>(node);
    if (filter->GetSettings().GetCount() == 0) continue;
    BaseContainer* all = preferences.GetContainerPointer(WPREF_SCENE_FILTERS);
    if (all == nullptr) {
      if (!preferences.SetContainer(WPREF_SCENE_FILTERS, BaseContainer())) return;
      all = preferences.GetContainerPointer(WPREF_SCENE_FILTERS);
      if (all == nullptr) return;
    }
    all->SetContainer(filter->GetType(), filter->GetSettings());
  }
}
