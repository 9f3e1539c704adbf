// Effect nodes, their registration and a render job's list of effects.
#include "plugin/videopost_plugin.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/ge_list_head.h"
#include "foundation/ge_registry.h"
#include "plugin/node_plugin_entry.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_node_class.h"
#include "plugin/register_plugin.h"
#include "resource/description_resource.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/node_alloc.h"
#include "scene/render_data.h"
#include "system/ge_plugin_library.h"
#include "system/ge_thread.h"

namespace {

// The type function of effects: the entry keeps a copy of the record, an automatic effect hidden.
bool RegisterVideoPostType(int32 id, const String& name, const void* record, int32 recordSize,
                           void* scriptContext)
{
  // The record must hold at least the node data. Only min(recordSize, sizeof copy) bytes are
  // copied, so a larger record is cut to the host's size.
  if (record == nullptr || recordSize < int32(sizeof(NodeData))) return false;
  VideoPostPluginRecord copy;
  std::memcpy(&copy, record, std::min(size_t(recordSize), sizeof copy));
  // An automatic effect is hidden from the registration's listing. BuildVideoPostList still adds
  // it itself by testing the automatic bit.
  if ((copy.node.head.info & VIDEOPOST_INFO_AUTOMATIC) != 0) copy.node.head.info |= PLUGINFLAG_HIDE;
  return RegisterNodePluginOfType(PLUGINTYPE_VIDEOPOST, PluginVideoPost::Alloc, id, name, &copy,
                                  int32(sizeof copy), scriptContext);
}

const PluginTypeRegistrar g_videoPost(PLUGINTYPE_VIDEOPOST, RegisterVideoPostType);

PluginEntry* FindEffectEntry(int32 id) { return FindPluginEntry(id, PLUGINTYPE_VIDEOPOST); }

// What a render calls on one element of its list: the effect node (a link resolved), its record and
// its instance. Elements without an effect (a missing plug-in, a class of another kind) have none.
struct EffectCall
{
  BaseList2D* node = nullptr;
  const VideoPostPluginRecord* record = nullptr;
  PluginDataBase* instance = nullptr;

  // A link is resolved to its effect first. The record is set only when the resolved node is of
  // the effect plug-in type and has an instance 0, so a false EffectCall means nothing may be
  // called.
  explicit EffectCall(BaseList2D* element) : node(ResolveVideoPost(element))
  {
    if (node == nullptr || node->GetPluginType() != PLUGINTYPE_VIDEOPOST) return;
    instance = node->GetInstance(0);
    // Items of an effect node come from type 13 registrations only, whose records are effect records.
    if (instance != nullptr) record = reinterpret_cast<const VideoPostPluginRecord*>(node->GetItem(0));
  }
  explicit operator bool() const { return record != nullptr; }
  // Answers 0 without a record or a GetRenderInfo callback, so any mask test treats such an
  // element as needing nothing.
  int32 RenderInfo() const
  {
    return record != nullptr && record->GetRenderInfo != nullptr ? record->GetRenderInfo(instance, node) : 0;
  }
};

// The messages both kinds of element answer before the named element's handling.
void HandleEffectMessage(BaseList2D* node, int32 id, void* data)
{
  // Both messages ignore null data. The undo is recorded on the node that received the message,
  // which may be a link rather than the effect.
  if (id == MSG_ADD_UNDO) {
    if (auto* document = static_cast<BaseDocument*>(data)) document->AddUndo(UNDO_CHANGE_NOCHILDS, node);
  } else if (id == MSG_QUERY_STATE) {
    if (auto* state = static_cast<QueryStateData*>(data)) state->flags |= 4;
  }
}

template <typename Visit>
void ForEachElement(GeListHead* list, Visit visit)
{
  if (list == nullptr) return;
  // The next node is read before the visit, so the visitor may remove and delete the current node
  // (RemoveVideoPost does). Nodes that are not named elements are skipped, and a visitor answering
  // false ends the walk.
  for (ListNode* node = list->GetFirst(); node != nullptr;) {
    ListNode* next = node->GetNext();
    if (BaseList2D* element = node->AsNamed()) {
      if (!visit(element)) return;
    }
    node = next;
  }
}

bool AppendNewEffect(GeListHead* list, int32 id)
{
  // Makes the effect node through the effect registry and appends it. The list must be non-null,
  // which every caller ensures.
  ListNode* node = NewNodeById(id, REGISTRYTYPE_VIDEOPOST);
  if (node == nullptr) return false;
  list->InsertLast(node);
  return true;
}

} // namespace

int32 PluginVideoPost::GetType() const { return PluginNodeType(*this, NODE_TYPE_VIDEOPOST); }

bool PluginVideoPost::IsInstanceOf(int32 type) const
{
  // Accepts the plug-in's own type, the effect node type, the effect disk type and whatever
  // BaseList2D accepts.
  return type == GetType() || type == NODE_TYPE_VIDEOPOST || type == DISKTYPE_VIDEOPOST ||
         BaseList2D::IsInstanceOf(type);
}

PluginVideoPost::~PluginVideoPost() { FreePluginRecords(this); }

VideoPostEffect* PluginVideoPost::GetEffect() const
{
  // Only the program's own records make the program's classes.
  const NodeData* record = GetItem(0);
  // Records that IsLocalNodeRecord rejects answer null even when an instance exists.
  return IsLocalNodeRecord(record) ? static_cast<VideoPostEffect*>(GetInstance(0)) : nullptr;
}

Atom* PluginVideoPost::GetClone(int32 flags, AliasTable* translator)
{
  // A link's clone, made below, keeps pointing at the same linked effect rather than at a copy of
  // it.
  return FillClone(this, new (std::nothrow) PluginVideoPost, flags, translator);
}

bool PluginVideoPost::Message(int32 id, void* data)
{
  // The shared messages are handled before the base class sees them, for effect nodes and links
  // alike.
  HandleEffectMessage(this, id, data);
  return BaseList2D::Message(id, data);
}

ListNode* PluginVideoPost::Alloc() { return new (std::nothrow) PluginVideoPost; }

Atom* VideoPostLink::GetClone(int32 flags, AliasTable* translator)
{
  return FillClone(this, new (std::nothrow) VideoPostLink(effect_), flags, translator);
}

bool VideoPostLink::Message(int32 id, void* data)
{
  HandleEffectMessage(this, id, data);
  return BaseList2D::Message(id, data);
}

bool RegisterVideoPostPlugin(int32 id, const String& name, int32 info, VideoPostEffectAllocator allocator,
                             const String& descriptionName, int32 level, int32 priority, intptr_t further)
{
  // Refuses id 0, a null allocator and an id already registered as an effect. A non-empty
  // description name must register first, and its failure refuses the whole registration.
  if (id == 0 || allocator == nullptr || FindEffectEntry(id) != nullptr) return false;
  if (descriptionName.GetLength() > 0 && !RegisterDescription(id, descriptionName, nullptr)) return false;
  VideoPostPluginRecord record;
  FillVideoPostPluginCallbacks(&record, allocator, info, priority, level, PLUGIN_API_VERSION);
  record.further = further;
  return RegisterPluginInternal(PLUGINTYPE_VIDEOPOST, id, &name, &record, int32(sizeof record));
}

bool GetVideoPostRegistration(int32 id, int32* info, int32* priority)
{
  PluginEntry* entry = FindEffectEntry(id);
  if (entry == nullptr) return false;
  if (info != nullptr) *info = entry->GetInfo();
  // The priority is read from the entry's record viewed as an effect record. Either out-pointer
  // may be null to skip that value.
  if (priority != nullptr)
    *priority = static_cast<const VideoPostPluginRecord*>(entry->GetRecord())->priority;
  return true;
}

// Deleting an entry withdraws its registry entry too.
void UnregisterVideoPostPlugin(int32 id) { delete FindEffectEntry(id); }

void FreeVideoPostPlugins()
{
  RegistryEntry* cursor = nullptr;
  // The ids are collected before any entry is deleted, because deleting an entry withdraws it from
  // the registry that the cursor walks.
  std::vector<int32> ids;
  for (RegistryEntry* entry = RegistryGetFirst(REGISTRYTYPE_VIDEOPOST, &cursor); entry != nullptr;
       entry = RegistryGetNext(&cursor))
    ids.push_back(entry->GetId());
  for (int32 id : ids) UnregisterVideoPostPlugin(id);
}

bool BuildVideoPostList(BaseDocument* document, RenderData* renderData, GeListHead* list,
                        bool globalIllumination, bool caustics, WorkerThread* thread, bool onlyGlow)
{
  if (list == nullptr) return false;
  RegistryEntry* cursor = nullptr;
  for (RegistryEntry* registered = RegistryGetFirst(REGISTRYTYPE_VIDEOPOST, &cursor); registered != nullptr;
       registered = RegistryGetNext(&cursor)) {
    const int32 id = registered->GetId();
    PluginEntry* entry = FindEffectEntry(id);
    // Only registered effects carrying the automatic bit are added here. Global illumination and
    // caustics are added only when the render asks for them.
    if (entry == nullptr || (entry->GetInfo() & VIDEOPOST_INFO_AUTOMATIC) == 0) continue;
    if ((id == VIDEOPOST_GLOBALILLUMINATION && !globalIllumination) ||
        (id == VIDEOPOST_CAUSTICS && !caustics))
      continue;
    // On failure, false is answered and the nodes already appended stay in the list.
    if (!AppendNewEffect(list, id)) return false;
  }
  // A glow-only render gets the single glow effect instead of the render data's effects.
  if (onlyGlow) {
    if (!AppendNewEffect(list, VIDEOPOST_GLOW_ONLY)) return false;
  } else if (renderData != nullptr) {
    bool made = true;
    ForEachElement(renderData->GetVideoPostList(), [&](BaseList2D* effect) {
      // Effects switched off and elements that resolve to no effect are skipped. Links are
      // appended rather than the effects themselves, so the render data's own list stays
      // unchanged.
      if (effect->GetBit(BIT_VIDEOPOST_OFF) || !EffectCall(effect)) return true;
      auto* link = new (std::nothrow) VideoPostLink(effect);
      // The assignment both records the failure and answers false, which ends the walk.
      if (link == nullptr) return made = false;
      list->InsertLast(link);
      return true;
    });
    if (!made) return false;
  }
  // Without a thread, the list is built but no effect allocates its data.
  if (thread == nullptr) return true;
  bool allocated = true;
  ForEachElement(list, [&](BaseList2D* node) {
    const EffectCall effect(node);
    // The first AllocData that fails stops the walk, and later effects are not asked.
    if (effect && effect.record->AllocData != nullptr &&
        !effect.record->AllocData(effect.instance, effect.node, thread, document))
      allocated = false;
    return allocated;
  });
  return allocated;
}

bool ExecuteVideoPost(GeListHead* list, VideoPostData* data, int32 pass, bool open)
{
  if (data == nullptr || data->status == nullptr) return false;
  int32& status = *data->status;
  // Opening passes must come in order. For example, with data->pass at 2, opening pass 3 runs the
  // effects, while opening pass 4 does nothing and answers true. A break is tested only while the
  // status is still 0, and any non-zero status refuses every further opening.
  if (open) {
    if (status == 0 && data->thread != nullptr && data->thread->TestBreak() != 0)
      status = VIDEOPOST_STATUS_BREAK;
    if (status != 0) return false;
    if (pass != data->pass + 1) return true;
  } else if (pass != data->pass) {
    return true;
  }
  data->pass = pass;
  data->open = open;
  ForEachElement(list, [&](BaseList2D* node) {
    const EffectCall effect(node);
    if (!effect || effect.record->Execute == nullptr) return true;
    const int32 answer = effect.record->Execute(effect.instance, effect.node, data);
    // Each non-zero answer overwrites the status, so in a closing pass the last failing effect's
    // answer remains.
    if (answer != 0) status = answer;
    // An effect that fails while a pass opens stops the opening; a closing pass reaches every effect.
    return answer == 0 || !open;
  });
  if (!open) data->pass -= 1;
  return status == 0;
}

bool PrepareVideoPost(GeListHead* list, void* data)
{
  if (list == nullptr) return false;
  ForEachElement(list, [&](BaseList2D* node) {
    const EffectCall effect(node);
    // Prepare is called only for effects whose render info has the prepare bit. The walk never
    // stops early and always answers true for a non-null list.
    if (effect && effect.record->Prepare != nullptr &&
        (effect.RenderInfo() & VIDEOPOST_RENDERINFO_PREPARE) != 0)
      effect.record->Prepare(effect.instance, effect.node, data);
    return true;
  });
  return true;
}

BaseList2D* ResolveVideoPost(BaseList2D* node)
{
  // A node that is not a link, including null, is answered as it is. A node of the link type but
  // another class answers null.
  if (node == nullptr || node->GetType() != NODE_TYPE_VIDEOPOST_LINK) return node;
  auto* link = dynamic_cast<VideoPostLink*>(node);
  return link != nullptr ? link->GetLinkedEffect() : nullptr;
}

BaseList2D* FindVideoPost(GeListHead* list, int32 id) { return FindVideoPostByIndex(list, id, false); }

BaseList2D* FindVideoPostByIndex(GeListHead* list, int32 indexOrId, bool byIndex)
{
  BaseList2D* found = nullptr;
  int32 index = 0;
  ForEachElement(list, [&](BaseList2D* node) {
    BaseList2D* effect = ResolveVideoPost(node);
    // By index, every named element counts, including those that resolve to nothing. For example,
    // index 1 picks the second element. If that element resolves to null, no later element
    // matches, and the answer is null.
    if (byIndex ? index++ == indexOrId : effect != nullptr && effect->GetType() == indexOrId) found = effect;
    return found == nullptr;
  });
  return found;
}

void RemoveVideoPost(GeListHead* list, int32 id)
{
  ForEachElement(list, [&](BaseList2D* node) {
    BaseList2D* effect = ResolveVideoPost(node);
    // Only the first matching element is removed. When it is a link, the link is deleted and the
    // linked effect is left alone.
    if (effect == nullptr || effect->GetType() != id) return true;
    node->Remove();
    delete node;
    return false;
  });
}

bool VideoPostNeeds(GeListHead* list, int32 mask)
{
  bool needed = false;
  ForEachElement(list, [&](BaseList2D* node) {
    // The flag is overwritten for each element, and the walk stops at the first element whose
    // render info shares a bit with the mask.
    needed = (EffectCall(node).RenderInfo() & mask) != 0;
    return !needed;
  });
  return needed;
}

bool CollectBufferEffects(GeListHead* list, BaseList2D*** effects, int32* count)
{
  if (effects == nullptr || count == nullptr) return false;
  *effects = nullptr;
  *count = 0;
  std::vector<BaseList2D*> found;
  // The vector may throw bad_alloc while growing. That is caught, and false is answered with the
  // outputs still null and 0.
  try {
    ForEachElement(list, [&](BaseList2D* node) {
      if ((EffectCall(node).RenderInfo() & VIDEOPOST_RENDERINFO_BUFFER) != 0)
        found.push_back(ResolveVideoPost(node));
      return true;
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
  // No buffer effect answers true with a null array and a count of 0. Otherwise the array holds
  // the resolved effects, not the links.
  if (found.empty()) return true;
  auto* array = new (std::nothrow) BaseList2D*[found.size()];
  if (array == nullptr) return false;
  for (size_t i = 0; i < found.size(); ++i) array[i] = found[i];
  *effects = array;
  *count = int32(found.size());
  return true;
}

void* VideoPostQuery(BaseList2D* node, void* data, void* argument, int32 value)
{
  BaseList2D* effect = ResolveVideoPost(node);
  if (effect == nullptr) return nullptr;
  VideoPostQueryRequest request;
  request.data = data;
  request.argument = argument;
  request.value = value;
  // The query is answered by the effect's message handling. The function returns whatever the
  // request's result holds afterwards.
  effect->Message(MSG_VIDEOPOST_DATA, &request);
  return request.result;
}

void VideoPostRelease(BaseList2D* node, void* argument)
{
  BaseList2D* effect = ResolveVideoPost(node);
  if (effect == nullptr) return;
  VideoPostReleaseRequest request;
  request.argument = argument;
  // Uses the same message id as the query but carries a release request, and answers nothing.
  effect->Message(MSG_VIDEOPOST_DATA, &request);
}
