// PluginLayer: the plug-in data of a named element. Each item holds the node record of a registered
// plug-in and the plug-in's instance for this element, or (for a plug-in that was missing when the
// element was read) the plug-in's chunk as the raw bytes read, so that saving writes it back byte for
// byte. The layer calls a plug-in only through its record. Node classes and node plug-ins are
// registered as NodePlugin entries in the registry.
#pragma once

#include <vector>

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"
#include "hlv_node_data.h"
#include "scene/icon_data.h"

class AliasTable;
class Atom;
class BaseBitmap;
class BaseDocument;
class BaseList2D;
class ContainerData;
class Description;
class HyperFile;
class ListNode;
class ParameterId;
class RegistryEntry;
struct SubListRecord;

// The chunk of one plug-in record, and the chunk ids older files used for it.
constexpr int32 PLUGINLAYER_CHUNK = 110064;
constexpr int32 PLUGINLAYER_OLD_CHUNKS[] = {5154, 5213, 5221, 5686, 5687, 5691, 5706};
// Record indices come from files: more than this many plug-ins on one element is damage.
constexpr int32 PLUGINLAYER_MAX_RECORDS = 64;
// Elements of this type do not report their missing plug-ins.
constexpr int32 NODE_TYPE_NO_MISSING_REPORT = 110065;

// The default icon of an element: a region of the world's icon bitmap, set by the world at start-up.
constexpr int32 PLUGINLAYER_ICON_X = 168;
constexpr int32 PLUGINLAYER_ICON_Y = 96;
constexpr int32 PLUGINLAYER_ICON_SIZE = 24;
void SetWorldIconBitmap(BaseBitmap* bitmap);
BaseBitmap* GetWorldIconBitmap();

// The registration of a node class or a node plug-in (the registry entry's data; never owned there).
struct NodePlugin
{
  int32 id = 0;
  int32 level = 0;                          // the level of its record chunks
  String name;                              // the registered name, shown when an element has none of its own
  ListNode* (*allocElement)() = nullptr;    // the class's allocator (any node); null for plug-in data only
  PluginDataBase* (*allocData)() = nullptr; // the program's own plug-in data; null for plain classes
  IconData icon;                            // the icon it was registered with; no bitmap: none
  // The node record that items call: a plug-in library's registered record, or for the program's own
  // data (allocData) the record RegisterNodePlugin fills with the interface library's forwarders.
  const NodeData* record = nullptr;
  mutable NodePluginRecord ownRecord;
};

// The registry type that the classes of a node plug-in type are made in; 0 for no node type.
int32 GetNodePluginRegistryType(int32 pluginType);

// Registrations under the node registry types (objects, tracks, sequences, keys, tags, materials,
// shaders, the plug-in node classes) and the list-element classes of type 0. Only their entries hold
// NodePlugin records: every other registry type holds data of its own kind.
bool IsNodeRegistryType(int32 registryType);
// Enters the registration in the registry; the program's own data classes (allocData) get their record
// filled through the interface library, so that they are called on the same path as a library's.
bool RegisterNodePlugin(int32 registryType, NodePlugin* plugin);
// The record that items of the registration call; null for a plain class.
const NodeData* GetNodePluginRecord(const NodePlugin* plugin);
void UnregisterNodePlugin(int32 registryType, int32 id);
// The registration of a class or plug-in id among the list-element classes and then the node registry
// types; the entry on request. An id that only another kind of registration holds is not found.
const NodePlugin* FindNodePlugin(int32 id, RegistryEntry** entry = nullptr);
// The registration of the id in one registry type, or with REGISTRYTYPE_ANY as FindNodePlugin; null
// for a type that holds no node classes.
const NodePlugin* FindNodePluginOfType(int32 id, int32 registryType, RegistryEntry** entry = nullptr);

// The data of a plug-in that was not installed when its element was read: written back as it came.
struct PreservedPluginData
{
  void* data = nullptr; // the chunk's rest as read, its chunk end included
  String name;          // the plug-in's name as stored in the file
  int32 id = 0;
  int32 size = 0;
  int32 level = 0; // the level of its chunk
};

struct PluginLayerItem
{
  const NodeData* record = nullptr; // null while the plug-in is missing
  int32 id = 0;
  PluginDataBase* instance = nullptr; // the plug-in's object for this element (its class is the plug-in's)
  PreservedPluginData* preserved = nullptr;
};

class PluginLayer
{
public:
  PluginLayer() = default;
  PluginLayer(const PluginLayer&) = delete;
  PluginLayer& operator=(const PluginLayer&) = delete;
  virtual ~PluginLayer();

  int32 GetItemCount() const { return int32(items_.size()); }
  // The item of the index; null outside 0 to count - 1.
  const PluginLayerItem* GetItemAt(int32 index) const;
  // The record and the instance of item index; null outside 0 to count - 1.
  const NodeData* GetItem(int32 index) const;
  PluginDataBase* GetInstance(int32 index) const;
  // The instance of the first item that holds one of this program's own data classes, or of the
  // plug-in id; a plug-in library's instances are not the program's classes and are never answered.
  PluginDataBase* GetPluginData() const;
  PluginDataBase* FindPluginData(int32 pluginId) const;

  // The plug-in type items are looked up by (0: any node plug-in). Each plug-in node class answers its
  // own (objects 8, tags 10, scene hooks 15, keys 19, sequences 20, tracks 21).
  virtual int32 GetPluginType() const { return 0; }

  // Frees all items and makes one for the registered id; false when no entry of the node's plug-in
  // type has that id or the instance cannot be made.
  bool Attach(int32 pluginId);
  // The same for several ids; any unregistered id frees everything and answers false.
  bool AttachMany(const int32* ids, int32 count);
  // Makes the item of a registered plug-in in the index (grown as needed). False for an unregistered
  // id, a bad index or want of memory.
  bool AttachPluginData(int32 index, int32 pluginId);
  // Frees every item, last first; count 0.
  void FreeItems() { FreePluginRecords(AsNode()); }

  // The registered name of the last item's plug-in, else the name kept for a missing first plug-in.
  bool GetPluginName(String* name) const;

  // Attaches the data of a registered node plug-in to a new node (item 0). False for a null node, a
  // registration without a record, one that is not registered, or a node that holds items already.
  static bool Attach(BaseList2D* node, const NodePlugin* registration);

  // What the editors show of an element: the display name, the icon (the default region of the world's
  // icon bitmap) and a text shown after the name (empty). The display name is the last plug-in's
  // registered name, a blank and the text, which the first plug-in may then change (without a plug-in:
  // the element's default name, a blank and the text); an element with a name of its own shows it after
  // them in brackets: "Knot  [ring]".
  virtual String GetPluginDisplayName() const;
  virtual bool GetIcon(IconData* icon) const;
  virtual String GetExtraText() const { return String(); }
  // The icon the editors show: the registered plug-in's own, else GetIcon's.
  virtual bool GetPluginIcon(IconData* icon) const;
  // Set by the classes of plug-in elements: they carry plug-in data (attached when they are made by id)
  // and their script links are rebound when they move in a tree. Built-in classes answer false.
  virtual bool GetPluginFlag() const { return false; }
  // True when the first item's record says old files hold the node's container ahead of its data.
  bool HasContainerFlag() const;
  // Reads one plug-in's data for the node outside the chunk loop (the conversion of old plug-in
  // materials): without items, one is made for the id. Files older than the plug-in items hold the
  // plug-in's name first, and the plug-in is told (MSG_OLD_PLUGIN_DATA with the file and the value) before
  // it reads. A plug-in that is not registered keeps its data as read and is reported missing. False
  // when the plug-in's read fails or memory runs out.
  bool ReadPluginData(HyperFile* file, intptr_t value, int32 pluginId, int32 level);

protected:
  // One chunk per item. A preserved item goes out with the level, id and name it was read with.
  bool WritePluginRecords(BaseList2D* node, HyperFile* file);
  // Takes the plug-in chunks; false for other ids. An error on the file marks a failed read.
  bool ReadPluginRecord(BaseList2D* node, HyperFile* file, int32 id, int32 level);
  bool CopyPluginRecordsTo(PluginLayer* destination, int32 flags, AliasTable* table) const;
  // Frees every item, last first, each after its Free with the node when one is given.
  void FreePluginRecords(BaseList2D* node = nullptr);

  bool PluginMessage(BaseList2D* node, int32 id, void* data);
  bool PluginGetParameter(BaseList2D* node, const ParameterId& id, ContainerData& value, int32 flags);
  bool PluginSetParameter(BaseList2D* node, const ParameterId& id, const ContainerData& value, int32 flags);
  // The first item's description; answers the flags afterwards.
  int32 PluginGetDescription(BaseList2D* node, Description* description, int32 flags);
  bool PluginGetParameterEnabling(BaseList2D* node, const ParameterId& id, const ContainerData& value,
                                  int32 flags, const void* further);
  // The plug-in's answer first: true when it gave the document.
  bool PluginGetDocument(BaseList2D* node, BaseDocument** document);
  int32 PluginGetSubLists(BaseList2D* node, SubListRecord* table, int32 capacity);

  // The registration that items of the id are made from: the registered node plug-in of the node's
  // plug-in type; null when none.
  virtual const NodePlugin* FindRegistration(int32 pluginId) const;

private:
  BaseList2D* AsNode();
  bool Require(int32 index);
  // Allocates, links and initialises the item's instance; false leaves the item without instance and
  // record.
  bool SetUp(PluginLayerItem& item, const NodePlugin* plugin, BaseList2D* node);
  bool ReadPreserved(BaseList2D* node, HyperFile* file, PluginLayerItem& item, int32 pluginId,
                     const String& name, int32 level);
  static void Clear(PluginLayerItem& item, BaseList2D* node = nullptr);

  std::vector<PluginLayerItem> items_;
};
