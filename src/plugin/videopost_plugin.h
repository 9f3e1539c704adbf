// Video post effects of plug-ins and of the program: the effect node (PluginVideoPost) whose plug-in
// layer holds the effect, the link that stands in a render job's list for an effect of the render
// settings (VideoPostLink), the registration of effects, and the calls through which a render job
// builds its list of effects and runs them at the opening and closing of every pass.
#pragma once

#include "hlv_videopost_plugin.h"
#include "scene/base_list2d.h"
#include "scene/plugin_layer.h"
#include "scene/render_data.h"

class BaseDocument;
class GeListHead;
class WorkerThread;

constexpr int32 NODE_TYPE_VIDEOPOST_LINK = 5710;
// The id every effect node is written under.
constexpr int32 DISKTYPE_VIDEOPOST = 110066;

// Effects that a render asks for by name.
enum : int32
{
  VIDEOPOST_GLOBALILLUMINATION = 1000969,
  VIDEOPOST_CAUSTICS = 1000970,
  VIDEOPOST_GLOW_ONLY = 1001007,
};

// An effect of the render settings with this bit is switched off.
constexpr int32 BIT_VIDEOPOST_OFF = 1 << 4;

class PluginVideoPost : public BaseList2D
{
public:
  // The plug-in id of the first record, else the family.
  int32 GetType() const override;
  int32 GetDiskType() const override { return DISKTYPE_VIDEOPOST; }
  int32 GetBaseType() const override { return NODE_TYPE_VIDEOPOST; }
  bool IsInstanceOf(int32 type) const override;
  bool GetPluginFlag() const override { return true; }
  // Items are the effects registered as plug-in type 13.
  int32 GetPluginType() const override { return PLUGINTYPE_VIDEOPOST; }
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  bool Message(int32 id, void* data) override;
  ~PluginVideoPost() override;

  // The effect of the layer when it is one of the program's own classes; null for a library's effect
  // and while the plug-in is missing.
  VideoPostEffect* GetEffect() const;

  static ListNode* Alloc();
};

// Stands in a render job's list for an effect of the render settings, which stays where it is.
class VideoPostLink : public BaseList2D
{
public:
  explicit VideoPostLink(BaseList2D* effect) : effect_(effect) {}
  int32 GetType() const override { return NODE_TYPE_VIDEOPOST_LINK; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_VIDEOPOST_LINK || BaseList2D::IsInstanceOf(type);
  }
  // A link to the same effect.
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  bool Message(int32 id, void* data) override;

  BaseList2D* GetLinkedEffect() const { return effect_; }

private:
  BaseList2D* effect_;
};

using VideoPostEffectAllocator = PluginDataAllocator;

// Registers one of the program's own effects as a library registers one: the record filled with the
// interface library's forwarders to what the allocator makes, the priority and the further word, as
// plug-in type 13 (registry type 23); its effect nodes are PluginVideoPost nodes. A description resource
// name is registered as the id's description first. Automatic effects (VIDEOPOST_INFO_AUTOMATIC) are
// hidden. False, with nothing left registered, for id 0, a taken id, a missing allocator or a failed
// step.
bool RegisterVideoPostPlugin(int32 id, const String& name, int32 info, VideoPostEffectAllocator allocator,
                             const String& descriptionName, int32 level, int32 priority,
                             intptr_t further = 0);
// The info word and priority an effect was registered with; false for an id that is no registered effect.
bool GetVideoPostRegistration(int32 id, int32* info, int32* priority);
// Removes one effect's registration (its entry and registry entry), or every one (shut-down, tests).
void UnregisterVideoPostPlugin(int32 id);
void FreeVideoPostPlugins();

// A render job's list: a new node of every automatic effect (global illumination and caustics only
// when asked for), then, with onlyGlow, the glow effect alone; otherwise a link to every effect of the
// render settings that is switched on and carries a plug-in. With a thread every effect then allocates
// its per-render data. False when a node cannot be made or an effect refuses its data (the nodes that
// were appended stay in the list, which the caller frees).
bool BuildVideoPostList(BaseDocument* document, RenderData* renderData, GeListHead* list,
                        bool globalIllumination, bool caustics, WorkerThread* thread, bool onlyGlow);
// The opening (open) or closing of a pass: every effect runs in list order. Opening runs only pass
// current + 1 and closing only the current pass (other passes answer true and run nothing); a user
// break before an opening sets the status to VIDEOPOST_STATUS_BREAK. True while the status is 0.
bool ExecuteVideoPost(GeListHead* list, VideoPostData* data, int32 pass, bool open);
// Prepare for every effect that asks for it.
bool PrepareVideoPost(GeListHead* list, void* data);

// The effect node a list element stands for (a link's effect, else the element).
BaseList2D* ResolveVideoPost(BaseList2D* node);
// The first effect of the id; by index, the element at that place.
BaseList2D* FindVideoPost(GeListHead* list, int32 id);
BaseList2D* FindVideoPostByIndex(GeListHead* list, int32 indexOrId, bool byIndex);
// Deletes the first element of the id.
void RemoveVideoPost(GeListHead* list, int32 id);
// True when an effect's render info shares a bit with the mask.
bool VideoPostNeeds(GeListHead* list, int32 mask);
// The effects that are buffer effects, in a new array (delete[]); false when memory runs out.
bool CollectBufferEffects(GeListHead* list, BaseList2D*** effects, int32* count);

// MSG_VIDEOPOST_DATA sent to the effect: its answer to the query, or null.
void* VideoPostQuery(BaseList2D* node, void* data, void* argument, int32 value);
void VideoPostRelease(BaseList2D* node, void* argument);
