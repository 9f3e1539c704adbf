// PluginLayer: the plug-in data of a named element. Each record holds the data a registered plug-in
// attached to the element, or (for a plug-in that was missing when the element was read) the plug-in's
// chunk as raw bytes, so that saving writes it back byte for byte. Node classes and node plug-ins are
// registered as NodePlugin records in the registry.
#pragma once

#include <vector>

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"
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

// PluginDataBase: the one base of the data a plug-in keeps on an element (node plug-ins, scene hooks,
// scene filters). The element asks it first for messages and parameters.
class PluginDataBase
{
public:
  virtual ~PluginDataBase() = default;
  // Called once when the data is attached to its node; false refuses the attachment.
  virtual bool Init(BaseList2D* node)
  {
    (void)node;
    return true;
  }
  // Called with the node just before the data is deleted.
  virtual void Free(BaseList2D* node) { (void)node; }
  virtual bool Write(BaseList2D* node, HyperFile* file)
  {
    (void)node;
    (void)file;
    return true;
  }
  // The values after the record's id, index and name; the level is the record chunk's.
  virtual bool Read(BaseList2D* node, HyperFile* file, int32 level)
  {
    (void)node;
    (void)file;
    (void)level;
    return true;
  }
  virtual bool CopyTo(PluginDataBase* destination, int32 flags, AliasTable* table) const
  {
    (void)destination;
    (void)flags;
    (void)table;
    return true;
  }
  virtual bool Message(BaseList2D* node, int32 id, void* data)
  {
    (void)node;
    (void)id;
    (void)data;
    return true;
  }
  // True when the plug-in handled the parameter.
  virtual bool GetParameter(BaseList2D* node, const ParameterId& id, ContainerData& value, int32 flags)
  {
    (void)node;
    (void)id;
    (void)value;
    (void)flags;
    return false;
  }
  virtual bool SetParameter(BaseList2D* node, const ParameterId& id, const ContainerData& value, int32 flags)
  {
    (void)node;
    (void)id;
    (void)value;
    (void)flags;
    return false;
  }
  // Fills the node's description before the node loads the description of its type; true when it did
  // (flags may gain bits, bit 1 a description was loaded).
  virtual bool GetDescription(BaseList2D* node, Description* description, int32& flags)
  {
    (void)node;
    (void)description;
    (void)flags;
    return false;
  }
  // False disables the parameter in the editors.
  virtual bool GetParameterEnabling(BaseList2D* node, const ParameterId& id, const ContainerData& value,
                                    int32 flags, const void* further)
  {
    (void)node;
    (void)id;
    (void)value;
    (void)flags;
    (void)further;
    return true;
  }
  // True when the plug-in answers the element's document itself (which may be null).
  virtual bool GetDocument(BaseList2D* node, BaseDocument** document)
  {
    (void)node;
    (void)document;
    return false;
  }
  // The lists the plug-in hangs in the element, filled up to the capacity; answers their number.
  virtual int32 GetSubLists(BaseList2D* node, SubListRecord* table, int32 capacity)
  {
    (void)node;
    (void)table;
    (void)capacity;
    return 0;
  }
};

// The registration of a node class or a node plug-in (the registry entry's data; never owned there).
struct NodePlugin
{
  int32 id = 0;
  int32 level = 0;                          // the level of its record chunks
  String name;                              // the registered name, shown when an element has none of its own
  ListNode* (*allocElement)() = nullptr;    // the class's allocator (any node); null for plug-in data only
  PluginDataBase* (*allocData)() = nullptr; // the plug-in data it attaches; null for plain classes
  IconData icon;                            // the icon it was registered with; no bitmap: none
};

// Registrations under the node registry types (objects, tracks, sequences, keys, tags, materials,
// shaders, the plug-in node classes) and the list-element classes of type 0. Only their entries hold
// NodePlugin records: every other registry type holds data of its own kind.
bool IsNodeRegistryType(int32 registryType);
bool RegisterNodePlugin(int32 registryType, NodePlugin* plugin);
void UnregisterNodePlugin(int32 registryType, int32 id);
// The registration of a class or plug-in id among the list-element classes and then the node registry
// types; the entry on request. An id that only another kind of registration holds is not found.
const NodePlugin* FindNodePlugin(int32 id, RegistryEntry** entry = nullptr);
// The registration of the id in one registry type, or with REGISTRYTYPE_ANY as FindNodePlugin; null
// for a type that holds no node classes.
const NodePlugin* FindNodePluginOfType(int32 id, int32 registryType, RegistryEntry** entry = nullptr);

struct PluginRecord
{
  const NodePlugin* plugin = nullptr;
  int32 id = 0;
  PluginDataBase* data = nullptr;
  // Kept from a plug-in that was not installed when the element was read.
  bool missing = false;
  int32 keptLevel = 0;
  String keptName;
  void* keptBytes = nullptr; // the chunk's rest, its chunk end included
  int32 keptSize = 0;
};

class PluginLayer
{
public:
  PluginLayer() = default;
  PluginLayer(const PluginLayer&) = delete;
  PluginLayer& operator=(const PluginLayer&) = delete;
  virtual ~PluginLayer();

  int32 GetRecordCount() const { return int32(records_.size()); }
  const PluginRecord* GetRecord(int32 index) const;
  // The data of the first record that holds one, or of the record of the plug-in id.
  PluginDataBase* GetPluginData() const;
  PluginDataBase* FindPluginData(int32 pluginId) const;

  // Creates the data of a registered plug-in in the record of the index (grown as needed). False for an
  // unregistered id, a bad index or want of memory.
  bool AttachPluginData(int32 index, int32 pluginId);
  // Takes the data of a plug-in that is not a node plug-in (a scene filter) as record 0 of an element
  // without records; the registration names the plug-in. False (the data still the caller's) for null
  // arguments or an element that holds records already.
  bool AdoptPluginData(const NodePlugin* registration, PluginDataBase* data);

  // The registered name of the last record's plug-in, else the name kept for a missing first plug-in.
  bool GetPluginName(String* name) const;

  // Attaches the data of a registered scene hook to a new scene-hook node (record 0). False for a null
  // node, a registration without data, one that is not registered, or a node that holds records already.
  static bool Attach(BaseList2D* node, const NodePlugin* registration);

  // What the editors show of an element: the display name (the plug-in's registered name, else empty),
  // the icon (the default region of the world's icon bitmap) and a text shown after the name (empty).
  virtual String GetPluginDisplayName() const;
  virtual bool GetIcon(IconData* icon) const;
  virtual String GetExtraText() const { return String(); }
  // The icon the editors show: the registered plug-in's own, else GetIcon's.
  virtual bool GetPluginIcon(IconData* icon) const;
  // Set by the classes of plug-in elements: they carry plug-in data (attached when they are made by id)
  // and their script links are rebound when they move in a tree. Built-in classes answer false.
  virtual bool GetPluginFlag() const { return false; }

protected:
  // One chunk per record. A kept record goes out with the level, id and name it was read with.
  bool WritePluginRecords(BaseList2D* node, HyperFile* file);
  // Takes the plug-in record chunks; false for other ids. An error on the file marks a failed read.
  bool ReadPluginRecord(BaseList2D* node, HyperFile* file, int32 id, int32 level);
  bool CopyPluginRecordsTo(PluginLayer* destination, int32 flags, AliasTable* table) const;
  // Deletes every record's data, each after its Free with the node when one is given.
  void FreePluginRecords(BaseList2D* node = nullptr);

  bool PluginMessage(BaseList2D* node, int32 id, void* data);
  bool PluginGetParameter(BaseList2D* node, const ParameterId& id, ContainerData& value, int32 flags);
  bool PluginSetParameter(BaseList2D* node, const ParameterId& id, const ContainerData& value, int32 flags);
  bool PluginGetParameterEnabling(BaseList2D* node, const ParameterId& id, const ContainerData& value,
                                  int32 flags, const void* further);
  // The plug-in's answer first: true when it gave the document.
  bool PluginGetDocument(BaseList2D* node, BaseDocument** document);
  int32 PluginGetSubLists(BaseList2D* node, SubListRecord* table, int32 capacity);

private:
  bool Require(int32 index);
  static void Clear(PluginRecord& record, BaseList2D* node = nullptr);

  std::vector<PluginRecord> records_;
};
