// A plug-in library of the node families: an object, a tag, a track with its sequence and key, a scene
// loader and two scene hooks, registered from filled records as any library registers them. Each keeps one value in
// the scene (42 after Init), which message NODES_SET_VALUE sets and NODES_GET_VALUE reads from an
// int32, and records its calls, one line each, in the file HLV_TEST_PLUGIN_LOG names. With NODES_HOOKS
// it registers only the scene hooks, with NODES_RIVAL only a tag under the tag id of the first build,
// with NODES_PLANE only a construction plane (the object plug-in 5153) whose record asks for the data
// container ahead of its values in old files.
#include <cstdio>
#include <cstdlib>

#include "../valued_data.h"
#include "hlv_material_plugin.h" // MSG_OLD_PLUGIN_DATA
#include "hlv_node_tables.h"
#include "hlv_object_plugin.h"
#include "hlv_scene_filter.h"
#include "hlv_string.h"
#include "hlv_tag_plugin.h"
#include "hlv_track_plugin.h"

namespace {

constexpr int32 ID_OBJECT = 1030201;
constexpr int32 ID_TAG = 1030202;
constexpr int32 ID_ANIMATION = 1030203;
constexpr int32 ID_HOOK_LOW = 1030204;
constexpr int32 ID_HOOK_HIGH = 1030205;
constexpr int32 ID_SCENE_LOADER = 1030206;
constexpr int32 ID_CONSTRUCTION_PLANE = 5153;
constexpr int32 NODES_SET_VALUE = 1030290;
constexpr int32 NODES_GET_VALUE = 1030291;
// The tag stops the execution pass while its value is this.
constexpr int32 STOP_VALUE = 2;

template <class Base>
using Valued = ValuedData<Base, NODES_SET_VALUE, NODES_GET_VALUE>;

class Knot : public Valued<ObjectData>
{
public:
  int32 Execute(BaseObject*, BaseDocument*, WorkerThread*, int32 priority, int32) override
  {
    Record("object", priority, value);
    return EXECUTION_RESULT_OK;
  }
};

class Stopper : public Valued<TagData>
{
public:
  int32 Execute(BaseTag*, BaseDocument*, BaseObject*, WorkerThread*, int32 priority, int32) override
  {
    Record("tag", priority, value);
    return value == STOP_VALUE ? EXECUTION_RESULT_STOP : EXECUTION_RESULT_OK;
  }
};

class Wave : public Valued<TrackData>
{
public:
  bool Animate(BaseList2D*, void*, void*, void*, const BaseTime*, int32 fps, void*, void*, void*, void*,
               int32) override
  {
    Record("animate", fps, value);
    return true;
  }
};

// Logs the passes it draws and the old data it is told of: the plug-in id and whether the container
// its record asks for was read before.
class Plane : public Valued<ObjectData>
{
public:
  bool Draw(BaseObject*, int32 pass, BaseDraw*, void*) override
  {
    Record("draw", pass, 0);
    return true;
  }
  bool Message(BaseList2D* node, int32 id, void* data) override
  {
    if (id == MSG_OLD_PLUGIN_DATA) {
      const auto* old = static_cast<const OldPluginData*>(data);
      Record("old-data", long(old->value), old->file != nullptr);
    }
    return ValuedData::Message(node, id, data);
  }
};

// The high hook takes the mouse input while its value is not 0.
template <int32 ID>
class Hook : public Valued<SceneHookData>
{
public:
  bool Init(BaseList2D* node) override
  {
    ValuedData::Init(node);
    value = 0;
    return true;
  }
  bool MouseInput(BaseList2D*, BaseDocument*, BaseDraw*, void*, const BaseContainer*) override
  {
    Record("mouse", ID, value);
    return value != 0;
  }
  int32 Execute(BaseList2D*, BaseDocument*, WorkerThread*, int32 priority, int32) override
  {
    Record("hook", ID, priority);
    return EXECUTION_RESULT_OK;
  }
};

// Reads files that begin with "NODESCENE": it adds nothing and says so in the log.
class SceneReader : public SceneLoaderData
{
public:
  bool Identify(BaseList2D*, const Filename*, const uint8* head, int32 count) override
  {
    static const char tag[] = "NODESCENE";
    for (int32 i = 0; i < 9; ++i)
      if (i >= count || head[i] != uint8(tag[i])) return false;
    return true;
  }
  int32 Load(BaseList2D*, const Filename*, BaseDocument*, int32 flags, String*, int32* imported) override
  {
    Record("load", flags, 0);
    *imported = 1;
    return 0;
  }
};

template <class Class>
PluginDataBase* Make()
{
  return new Class;
}

void Registered(long id, long type, bool done) { Record(done ? "registered" : "refused", id, type); }

template <class Record>
void Add(int32 type, int32 id, const char* name, const Record& record)
{
  HlvString text(name);
  Registered(id, type, RegisterPluginRecord(type, id, text.Get(), &record, int32(sizeof record)));
}

} // namespace

bool PluginStart()
{
  TagPluginRecord tag;
  FillTagPluginCallbacks(&tag, Make<Stopper>, TAG_EXPRESSION, 0, HLV_API_VERSION);
#if defined(NODES_RIVAL)
  Add(PLUGINTYPE_TAG, ID_TAG, "Rival", tag);
#elif defined(NODES_PLANE)
  ObjectPluginRecord plane;
  FillObjectPluginCallbacks(&plane, Make<Plane>, NODEINFO_CONTAINER_FIRST | PLUGINFLAG_HIDE, 0,
                            HLV_API_VERSION);
  Add(PLUGINTYPE_OBJECT, ID_CONSTRUCTION_PLANE, "Plane", plane);
#elif defined(NODES_HOOKS)
  SceneHookPluginRecord low, high;
  FillSceneHookPluginCallbacks(&low, Make<Hook<ID_HOOK_LOW>>, 0, 1, 0, HLV_API_VERSION);
  FillSceneHookPluginCallbacks(&high, Make<Hook<ID_HOOK_HIGH>>, 0, 9, 0, HLV_API_VERSION);
  Add(PLUGINTYPE_SCENEHOOK, ID_HOOK_LOW, "Low", low);
  Add(PLUGINTYPE_SCENEHOOK, ID_HOOK_HIGH, "High", high);
#else
  ObjectPluginRecord object;
  FillObjectPluginCallbacks(&object, Make<Knot>, OBJECT_GENERATOR, 0, HLV_API_VERSION);
  Add(PLUGINTYPE_OBJECT, ID_OBJECT, "#$10Knot", object);
  Add(PLUGINTYPE_TAG, ID_TAG, "Stopper", tag);
  TrackPluginRecord track;
  FillTrackPluginCallbacks(&track, Make<Wave>, 0, 0, HLV_API_VERSION);
  Add(PLUGINTYPE_TRACK, ID_ANIMATION, "Wave", track);
  NodePluginRecord sequence, key;
  FillNodePluginCallbacks(&sequence.node, 0, Make<Valued<PluginDataBase>>, nullptr, 0, HLV_API_VERSION);
  FillNodePluginCallbacks(&key.node, 0, Make<Valued<PluginDataBase>>, nullptr, 0, HLV_API_VERSION);
  Add(PLUGINTYPE_SEQUENCE, ID_ANIMATION, "Wave", sequence);
  Add(PLUGINTYPE_KEY, ID_ANIMATION, "Wave", key);
  SceneLoaderPluginRecord loader;
  FillSceneLoaderPluginCallbacks(&loader, Make<SceneReader>, 0, HLV_API_VERSION);
  Add(PLUGINTYPE_SCENELOADER, ID_SCENE_LOADER, "Node scenes", loader);
#endif
  return true;
}

void PluginEnd() {}

bool PluginMessage(int32, void*) { return false; }
