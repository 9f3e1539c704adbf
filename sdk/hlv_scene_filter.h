// Scene loader and saver plug-ins (plug-in types 24 and 25): the records that add a scene file format.
// The host keeps each filter's instance on a settings element, whose data container holds the
// filter's options and is stored in the preferences; the node handed to the callbacks is that element.
#pragma once

#include "hlv_node_data.h"

// Results of Load besides 0 and the file codes.
constexpr int32 SCENELOAD_ERROR_NO_FILTER = -6; // a settings element without its filter
constexpr int32 SCENELOAD_CANCELLED = -9999;    // the user cancelled; reported by nothing

// The message that asks a scene loader or saver entry for its settings element: the data is a
// BaseList2D** that receives it.
constexpr int32 PLUGINENTRY_MSG_SETTINGS = 23;

// The class objects of a library's loader and saver: one instance per settings element.
class SceneLoaderData : public PluginDataBase
{
public:
  virtual bool Identify(BaseList2D* node, const Filename* name, const uint8* head, int32 count)
  {
    (void)node, (void)name, (void)head, (void)count;
    return false;
  }
  virtual int32 Load(BaseList2D* node, const Filename* name, BaseDocument* document, int32 flags,
                     String* error, int32* imported)
  {
    (void)node, (void)name, (void)document, (void)flags, (void)error, (void)imported;
    return SCENELOAD_ERROR_NO_FILTER;
  }
};

class SceneSaverData : public PluginDataBase
{
public:
  virtual bool Save(BaseList2D* node, const Filename* name, BaseDocument* document, int32 flags)
  {
    (void)node, (void)name, (void)document, (void)flags;
    return false;
  }
};

struct SceneLoaderPluginRecord
{
  NodeData node;
  // True when the loader reads the file. head holds 1024 bytes: the first count bytes of the file, then
  // zeros.
  bool (*Identify)(PluginDataBase* self, BaseList2D* node, const Filename* name, const uint8* head,
                   int32 count) = nullptr;
  // Adds what it reads to the document; 0 or a negative code. error receives a message of the loader's
  // own; imported (never null) is set by loaders of foreign formats.
  int32 (*Load)(PluginDataBase* self, BaseList2D* node, const Filename* name, BaseDocument* document,
                int32 flags, String* error, int32* imported) = nullptr;
  void* rest[HLV_NODE_RECORD_WORDS - 42] = {};
};
static_assert(offsetof(SceneLoaderPluginRecord, Identify) == 40 * sizeof(void*));
static_assert(offsetof(SceneLoaderPluginRecord, Load) == 41 * sizeof(void*));
static_assert(sizeof(SceneLoaderPluginRecord) == HLV_NODE_RECORD_SIZE);

struct SceneSaverPluginRecord
{
  NodeData node;
  const String* suffix = nullptr; // the file suffix the saver writes; the host keeps a copy
  bool (*Save)(PluginDataBase* self, BaseList2D* node, const Filename* name, BaseDocument* document,
               int32 flags) = nullptr;
  void* rest[HLV_NODE_RECORD_WORDS - 42] = {};
};
static_assert(offsetof(SceneSaverPluginRecord, suffix) == 40 * sizeof(void*));
static_assert(offsetof(SceneSaverPluginRecord, Save) == 41 * sizeof(void*));
static_assert(sizeof(SceneSaverPluginRecord) == HLV_NODE_RECORD_SIZE);

// The common part (with the allocator; the data word and value 0) and the forwarders to the class.
SceneLoaderPluginRecord* FillSceneLoaderPluginCallbacks(SceneLoaderPluginRecord* record,
                                                        PluginDataAllocator allocator, int32 info,
                                                        int32 version);
// The same for a saver; the suffix (kept by the caller until the registration) is the file suffix.
SceneSaverPluginRecord* FillSceneSaverPluginCallbacks(SceneSaverPluginRecord* record,
                                                      PluginDataAllocator allocator, int32 info,
                                                      const String* suffix, int32 version);
