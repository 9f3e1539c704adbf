// Scene filters: the loader and saver classes of one scene file format (SceneLoader, SceneSaver), the
// settings element of one registered filter (SceneFilterNode, whose settings container holds the
// filter's settings and whose plug-in layer holds the filter object), the load flags, and the
// program's registration of its filters as scene loader and saver plug-ins, which enter registry types
// 31 (loaders) and 32 (savers) in registration order.
#pragma once

#include "foundation/file_loader.h"
#include "foundation/ge_string.h"
#include "hlv_scene_filter.h"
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

// The id of the element class that all filter nodes are instances of besides their own id.
constexpr int32 NODE_TYPE_SCENEFILTER = 110050;

class SceneFilterNode;

// The program's own filter classes. An object keeps nothing from one operation to the next: one object
// serves every load.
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

// The settings element of a registered scene loader or saver: its plug-in layer holds the filter's
// instance, its data container the filter's options. The registration's entry in the plug-in tree owns
// it; the registry's entry of type 31 or 32 points at its FileLoader part.
class SceneFilterNode : public BaseList2D, public FileLoader
{
public:
  // registration: the entry's, which holds the record the filter's item calls.
  SceneFilterNode(const NodePlugin* registration, int32 registryType, int32 info, const String& suffix);

  // The filter's id; 0 while the element holds no filter.
  int32 GetType() const override;
  bool IsInstanceOf(int32 type) const override
  {
    return type == GetType() || type == NODE_TYPE_SCENEFILTER || BaseList2D::IsInstanceOf(type);
  }
  int32 GetPluginType() const override;
  // REGISTRYTYPE_SCENE_LOADER or REGISTRYTYPE_SCENE_SAVER.
  int32 GetFilterKind() const { return kind_; }
  int32 GetInfo() const override { return info_; }
  bool IsHidden() const { return (info_ & PLUGINFLAG_HIDDEN) != 0; }
  const String& GetSuffix() const { return suffix_; }
  const String& GetFilterName() const;

  // The program's own filter object; null when the element holds none of that kind (a plug-in
  // library's filter is reached only through its record).
  SceneLoader* GetLoader() const;
  SceneSaver* GetSaver() const;

  // Forward to the filter's record: Identify answers false, Load -6 and Save false without one.
  bool Identify(const Filename& name, const uchar* head, int32 count) override;
  int32 Load(const Filename& name, BaseDocument* document, int32 flags, String* error, int32* imported);
  bool Save(const Filename& name, BaseDocument* document, int32 flags);

  // The element a registry entry of type 31 or 32 holds; null for other entries.
  static SceneFilterNode* FromEntry(const RegistryEntry* entry);

protected:
  // Items come from the element's own registration, which is not a node class of the registry.
  const NodePlugin* FindRegistration(int32 pluginId) const override;

private:
  const NodePlugin* registration_;
  int32 kind_;
  int32 info_;
  String suffix_;
};

// Register the program's filter class under the id as a plug-in of type 24 or 25: a dialog resource name
// is registered as the id's description first; then the entry in the plug-in tree, the settings element
// with the filter object (allocator, then Init with the element), the id's sub-container of the world
// preferences' container 30006 merged into the element's settings, and the registry entry. False, with
// nothing registered, for a taken id or a failed step. The last argument is reserved (0).
bool RegisterSceneLoaderPlugin(int32 id, const String& name, int32 info, SceneLoaderAllocator allocator,
                               const String& dialogResource, int32 reserved);
bool RegisterSceneSaverPlugin(int32 id, const String& name, int32 info, SceneSaverAllocator allocator,
                              const String& dialogResource, const String& suffix, int32 reserved);
// The registered filter element of the id and kind; null when none.
SceneFilterNode* FindSceneFilter(int32 id, int32 registryType);
// Withdraws the filter's registration: its entry, element and filter object are deleted.
void UnregisterSceneFilter(int32 id, int32 registryType);
// Withdraws every registered filter (the end of the run; tests).
void FreeSceneFilters();

// The container of the world preferences that holds a sub-container of settings per filter id.
constexpr int32 WPREF_SCENE_FILTERS = 30006;
