// Effect nodes, their registration and a render job's list of effects.
#include "plugin/videopost_plugin.h"

#include <new>
#include <vector>

#include "foundation/ge_list_head.h"
#include "foundation/ge_registry.h"
#include "plugin/node_registrations.h"
#include "resource/description_resource.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/node_alloc.h"
#include "scene/render_data.h"
#include "system/ge_thread.h"

namespace {

struct VideoPostRegistration
{
  NodePlugin plugin;
  int32 info = 0;
  int32 priority = 0;
};

// Every registered effect, in registration order.
NodeRegistrations<VideoPostRegistration>& Registrations()
{
  static NodeRegistrations<VideoPostRegistration> registrations(REGISTRYTYPE_VIDEOPOST);
  return registrations;
}

VideoPostEffect* EffectOf(BaseList2D* node)
{
  BaseList2D* effect = ResolveVideoPost(node);
  return effect != nullptr ? dynamic_cast<VideoPostEffect*>(effect->GetPluginData()) : nullptr;
}

int32 RenderInfoOf(BaseList2D* node)
{
  VideoPostEffect* effect = EffectOf(node);
  return effect != nullptr ? effect->GetRenderInfo(ResolveVideoPost(node)) : 0;
}

// The messages both kinds of element answer before the named element's handling.
void HandleEffectMessage(BaseList2D* node, int32 id, void* data)
{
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
  ListNode* node = NewNodeById(id, REGISTRYTYPE_VIDEOPOST);
  if (node == nullptr) return false;
  list->InsertLast(node);
  return true;
}

} // namespace

int32 PluginVideoPost::GetType() const { return PluginNodeType(*this, NODE_TYPE_VIDEOPOST); }

bool PluginVideoPost::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_VIDEOPOST || type == DISKTYPE_VIDEOPOST ||
         BaseList2D::IsInstanceOf(type);
}

PluginVideoPost::~PluginVideoPost() { FreePluginRecords(this); }

VideoPostEffect* PluginVideoPost::GetEffect() const
{
  return dynamic_cast<VideoPostEffect*>(GetPluginData());
}

Atom* PluginVideoPost::GetClone(int32 flags, AliasTable* translator)
{
  return FillClone(this, new (std::nothrow) PluginVideoPost, flags, translator);
}

bool PluginVideoPost::Message(int32 id, void* data)
{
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
                             const String& descriptionName, int32 level, int32 priority)
{
  std::unique_ptr<VideoPostRegistration> registration =
    Registrations().Make(id, name, level, PluginVideoPost::Alloc, allocator);
  if (registration == nullptr) return false;
  registration->info = (info & VIDEOPOST_INFO_AUTOMATIC) != 0 ? info | PLUGINFLAG_HIDE : info;
  registration->priority = priority;
  if (descriptionName.GetLength() > 0 && !RegisterDescription(id, descriptionName, nullptr)) return false;
  return Registrations().Add(std::move(registration));
}

bool GetVideoPostRegistration(int32 id, int32* info, int32* priority)
{
  const VideoPostRegistration* registration = Registrations().Find(id);
  if (registration == nullptr) return false;
  if (info != nullptr) *info = registration->info;
  if (priority != nullptr) *priority = registration->priority;
  return true;
}

void UnregisterVideoPostPlugin(int32 id) { Registrations().Remove(id); }

void FreeVideoPostPlugins() { Registrations().Clear(); }

bool BuildVideoPostList(BaseDocument* document, RenderData* renderData, GeListHead* list,
                        bool globalIllumination, bool caustics, WorkerThread* thread, bool onlyGlow)
{
  if (list == nullptr) return false;
  for (const auto& registration : Registrations().GetAll()) {
    const int32 id = registration->plugin.id;
    if ((registration->info & VIDEOPOST_INFO_AUTOMATIC) == 0) continue;
    if ((id == VIDEOPOST_GLOBALILLUMINATION && !globalIllumination) ||
        (id == VIDEOPOST_CAUSTICS && !caustics))
      continue;
    if (!AppendNewEffect(list, id)) return false;
  }
  if (onlyGlow) {
    if (!AppendNewEffect(list, VIDEOPOST_GLOW_ONLY)) return false;
  } else if (renderData != nullptr) {
    bool made = true;
    ForEachElement(renderData->GetVideoPostList(), [&](BaseList2D* effect) {
      if (effect->GetBit(BIT_VIDEOPOST_OFF) || effect->GetPluginData() == nullptr) return true;
      auto* link = new (std::nothrow) VideoPostLink(effect);
      if (link == nullptr) return made = false;
      list->InsertLast(link);
      return true;
    });
    if (!made) return false;
  }
  if (thread == nullptr) return true;
  bool allocated = true;
  ForEachElement(list, [&](BaseList2D* node) {
    VideoPostEffect* effect = EffectOf(node);
    if (effect != nullptr && !effect->AllocData(ResolveVideoPost(node), thread, document)) allocated = false;
    return allocated;
  });
  return allocated;
}

bool ExecuteVideoPost(GeListHead* list, VideoPostData* data, int32 pass, bool open)
{
  if (data == nullptr || data->status == nullptr) return false;
  int32& status = *data->status;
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
    VideoPostEffect* effect = EffectOf(node);
    if (effect == nullptr) return true;
    const int32 answer = effect->Execute(ResolveVideoPost(node), data);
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
    VideoPostEffect* effect = EffectOf(node);
    BaseList2D* target = ResolveVideoPost(node);
    if (effect != nullptr && (effect->GetRenderInfo(target) & VIDEOPOST_RENDERINFO_PREPARE) != 0)
      effect->Prepare(target, data);
    return true;
  });
  return true;
}

BaseList2D* ResolveVideoPost(BaseList2D* node)
{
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
    if (byIndex ? index++ == indexOrId : effect != nullptr && effect->GetType() == indexOrId) found = effect;
    return found == nullptr;
  });
  return found;
}

void RemoveVideoPost(GeListHead* list, int32 id)
{
  ForEachElement(list, [&](BaseList2D* node) {
    BaseList2D* effect = ResolveVideoPost(node);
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
    needed = (RenderInfoOf(node) & mask) != 0;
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
  try {
    ForEachElement(list, [&](BaseList2D* node) {
      if ((RenderInfoOf(node) & VIDEOPOST_RENDERINFO_BUFFER) != 0) found.push_back(ResolveVideoPost(node));
      return true;
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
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
  effect->Message(MSG_VIDEOPOST_DATA, &request);
  return request.result;
}

void VideoPostRelease(BaseList2D* node, void* argument)
{
  BaseList2D* effect = ResolveVideoPost(node);
  if (effect == nullptr) return;
  VideoPostReleaseRequest request;
  request.argument = argument;
  effect->Message(MSG_VIDEOPOST_DATA, &request);
}
