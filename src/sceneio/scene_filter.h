// Scene filters: the loader and saver objects of one scene file format (SceneLoader, SceneSaver), the
// host's node of one registered filter (SceneFilterNode, whose settings container holds the filter's
// settings and whose plug-in layer holds the filter object), the load flags, and the registration of
// filters under registry types 31 (loaders) and 32 (savers), in registration order.
#pragma once

#include "foundation/file_loader.h"
#include "foundation/ge_string.h"
#include "scene/base_list2d.h"

class BaseDocument;
class Filename;
class RegistryEntry;

// The fourth argument of SceneLoader::Load.
enum : int32
{
  SCENELOAD_OBJECTS = 1,
  SCENELOAD_MATERIALS = 2,
  SCENELOAD_MESSAGES = 8,   // the caller wants messages and gave a status window
  SCENELOAD_PROGRESS = 0x10 // the reading progress goes to the editor window's status bar
};

// Info flags of a filter: hidden filters stay out of the lists the user picks from.
constexpr int32 PLUGINFLAG_HIDDEN = 0x20000000;

// Load results besides the file and chunked-file codes.
enum : int32
{
  SCENELOAD_ERROR_NO_FILTER = -6, // a filter node without its filter object
  SCENELOAD_CANCELLED = -9999,    // the user cancelled; reported by nothing
};

// The id of the element class that all filter nodes are instances of besides their own id.
constexpr int32 NODE_TYPE_SCENEFILTER = 110050;

class SceneFilterNode;

// The filter objects keep nothing from one operation to the next: one object serves every load.
class SceneLoader : public PluginDataBase
{
public:
  // True when the loader reads the file. head always holds 1024 bytes: the first count bytes of the
  // file, then zeros.
  virtual bool Identify(SceneFilterNode* node, const Filename& name, const uchar* head, int32 count) = 0;
  // Adds what it reads to the document; 0 or a negative code. error receives a message of the loader's
  // own; imported (never null) is set by loaders of foreign formats.
  virtual int32 Load(SceneFilterNode* node, const Filename& name, BaseDocument* document, int32 flags,
                     String* error, int32* imported) = 0;
};

class SceneSaver : public PluginDataBase
{
public:
  virtual bool Save(SceneFilterNode* node, const Filename& name, BaseDocument* document, int32 flags) = 0;
};

using SceneLoaderAllocator = SceneLoader* (*)();
using SceneSaverAllocator = SceneSaver* (*)();

class SceneFilterNode : public BaseList2D, public FileLoader
{
public:
  SceneFilterNode(int32 id, int32 registryType, const String& name, int32 info, const String& suffix);

  int32 GetType() const override { return registration_.id; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == GetType() || type == NODE_TYPE_SCENEFILTER || BaseList2D::IsInstanceOf(type);
  }
  // REGISTRYTYPE_SCENE_LOADER or REGISTRYTYPE_SCENE_SAVER.
  int32 GetFilterKind() const { return kind_; }
  int32 GetInfo() const override { return info_; }
  bool IsHidden() const { return (info_ & PLUGINFLAG_HIDDEN) != 0; }
  const String& GetSuffix() const { return suffix_; }
  const String& GetFilterName() const { return registration_.name; }

  // The filter object; null when the node holds none of that kind.
  SceneLoader* GetLoader() const;
  SceneSaver* GetSaver() const;
  // Takes the filter object, which is initialised with the node; false (the object deleted) when the
  // node holds one already or its initialisation refuses.
  bool AttachFilter(PluginDataBase* filter);

  // Forward to the filter object: Identify answers false, Load -6 and Save false without one.
  bool Identify(const Filename& name, const uchar* head, int32 count) override;
  int32 Load(const Filename& name, BaseDocument* document, int32 flags, String* error, int32* imported);
  bool Save(const Filename& name, BaseDocument* document, int32 flags);

  // The node a registry entry of type 31 or 32 holds; null for other entries.
  static SceneFilterNode* FromEntry(const RegistryEntry* entry);

private:
  NodePlugin registration_;
  int32 kind_;
  int32 info_;
  String suffix_;
};

// Register the filter under the id: the node, the filter object (allocator, then Init with the node),
// the id's sub-container of the world preferences' container 30006 merged into the node's settings,
// and the registry entry. A dialog resource name is registered as the id's description first. False,
// with nothing registered, for a taken id or a failed step. The last argument is reserved (0).
bool RegisterSceneLoaderPlugin(int32 id, const String& name, int32 info, SceneLoaderAllocator allocator,
                               const String& dialogResource, int32 reserved);
bool RegisterSceneSaverPlugin(int32 id, const String& name, int32 info, SceneSaverAllocator allocator,
                              const String& dialogResource, const String& suffix, int32 reserved);
// The registered filter node of the id and kind; null when none.
SceneFilterNode* FindSceneFilter(int32 id, int32 registryType);
// Removes the filter's registration and deletes its node and filter object.
void UnregisterSceneFilter(int32 id, int32 registryType);
// Removes every registered filter and deletes its node and filter object (the end of the run; tests).
void FreeSceneFilters();
// Stores the settings of every filter whose settings are not empty in the world preferences, as the
// sub-container under the filter id of container WPREF_SCENE_FILTERS (made when missing), so that the
// next registration takes them back. Nothing without a world.
void StoreSceneFilterSettings();

// The container of the world preferences that holds a sub-container of settings per filter id.
constexpr int32 WPREF_SCENE_FILTERS = 30006;
