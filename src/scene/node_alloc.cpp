// Scene elements made by id through their class registrations.
#include "scene/node_alloc.h"

#include "foundation/ge_registry.h"
#include "scene/base_list2d.h"
#include "scene/variable_tag.h"

BaseList2D* NewSceneNode(int32 id, int32 registryType)
{
  RegistryEntry* entry = RegistryFind(id, registryType);
  if (entry == nullptr) return nullptr;
  const auto* plugin = static_cast<const NodePlugin*>(entry->GetData());
  if (plugin == nullptr || plugin->allocElement == nullptr) return nullptr;
  BaseList2D* element = plugin->allocElement();
  if (element != nullptr) element->SetRegistryEntry(entry);
  return element;
}

BaseTag* NewSceneTag(int32 type, int32 count)
{
  BaseList2D* element = NewSceneNode(type, REGISTRYTYPE_TAG);
  auto* tag = dynamic_cast<BaseTag*>(element);
  if (tag == nullptr) {
    delete element;
    return nullptr;
  }
  auto* variable = dynamic_cast<VariableTag*>(tag);
  if (variable != nullptr ? !variable->Resize(count) : count != 0) {
    delete tag;
    return nullptr;
  }
  return tag;
}
