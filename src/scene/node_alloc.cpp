// Elements made by class id through their registrations.
#include "scene/node_alloc.h"

#include "foundation/ge_registry.h"
#include "scene/base_list2d.h"
#include "scene/plugin_layer.h"
#include "scene/variable_tag.h"

ListNode* NewNodeById(int32 id, int32 registryType)
{
  RegistryEntry* entry = nullptr;
  const NodePlugin* plugin = FindNodePluginOfType(id, registryType, &entry);
  return NewNodeOfRegistration(plugin, entry);
}

ListNode* NewNodeOfRegistration(const NodePlugin* plugin, RegistryEntry* entry)
{
  if (plugin == nullptr || plugin->allocElement == nullptr) return nullptr;
  ListNode* node = plugin->allocElement();
  if (node == nullptr) return nullptr;
  BaseList2D* element = node->AsNamed();
  if (element == nullptr) return node;
  element->SetRegistryEntry(entry);
  if (!element->GetPluginFlag()) return node;
  // The host classes of a plug-in type also stand for the built-in class ids of their kind, which carry
  // no record: their items come from the file. Every plug-in's own id attaches its data.
  const bool builtinClass = GetNodePluginRecord(plugin) == nullptr && element->GetPluginType() != 0;
  if (!builtinClass && !PluginLayer::Attach(element, plugin)) {
    delete node;
    return nullptr;
  }
  return node;
}

ListNode* NewNodeOfType(int32 id, int32 registryType) { return NewNodeById(id, registryType); }

BaseList2D* NewElementById(int32 id, int32 registryType)
{
  ListNode* node = NewNodeById(id, registryType);
  BaseList2D* element = node != nullptr ? node->AsNamed() : nullptr;
  if (element == nullptr) delete node;
  return element;
}

BaseList2D* NewObjectById(int32 id) { return NewElementById(id, REGISTRYTYPE_OBJECT); }
BaseList2D* NewTrackById(int32 id) { return NewElementById(id, REGISTRYTYPE_TRACK); }
BaseList2D* NewSequenceById(int32 id) { return NewElementById(id, REGISTRYTYPE_SEQUENCE); }
BaseList2D* NewKeyById(int32 id) { return NewElementById(id, REGISTRYTYPE_KEY); }

BaseTag* NewTagById(int32 id, int32 count)
{
  BaseList2D* element = NewElementById(id, REGISTRYTYPE_TAG);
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
