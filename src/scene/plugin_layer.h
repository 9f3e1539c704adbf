// PluginLayer: the plug-in data of a named element. Each record holds the data a registered plug-in
// attached to the element, or (for a plug-in that was missing when the element was read) the plug-in's
// chunk as raw bytes, so that saving writes it back byte for byte. Node classes and node plug-ins are
// registered as NodePlugin records in the registry.
#pragma once

#include <vector>

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

class AliasTable;
class Atom;
class BaseList2D;
class ContainerData;
class HyperFile;
class ParameterId;
class RegistryEntry;

// The chunk of one plug-in record, and the chunk ids older files used for it.
constexpr int32 PLUGINLAYER_CHUNK = 110064;
constexpr int32 PLUGINLAYER_OLD_CHUNKS[] = {5154, 5213, 5221, 5686, 5687, 5691, 5706};
// Record indices come from files: more than this many plug-ins on one element is damage.
constexpr int32 PLUGINLAYER_MAX_RECORDS = 64;
// Elements of this type do not report their missing plug-ins.
constexpr int32 NODE_TYPE_NO_MISSING_REPORT = 110065;

// The data a plug-in keeps on an element. The element asks it first for messages and parameters.
class NodeData
{
public:
  virtual ~NodeData() = default;
  virtual bool Write(BaseList2D* node, HyperFile* file) { (void)node; (void)file; return true; }
  // The values after the record's id, index and name; the level is the record chunk's.
  virtual bool Read(BaseList2D* node, HyperFile* file, int32 level) { (void)node; (void)file; (void)level; return true; }
  virtual bool CopyTo(NodeData* destination, int32 flags, AliasTable* table) const
  {
    (void)destination; (void)flags; (void)table;
    return true;
  }
  virtual bool Message(BaseList2D* node, int32 id, void* data) { (void)node; (void)id; (void)data; return true; }
  // True when the plug-in handled the parameter.
  virtual bool GetParameter(BaseList2D* node, const ParameterId& id, ContainerData& value, int32 flags)
  {
    (void)node; (void)id; (void)value; (void)flags;
    return false;
  }
  virtual bool SetParameter(BaseList2D* node, const ParameterId& id, const ContainerData& value, int32 flags)
  {
    (void)node; (void)id; (void)value; (void)flags;
    return false;
  }
  // False disables the parameter in the editors.
  virtual bool GetParameterEnabling(BaseList2D* node, const ParameterId& id, const ContainerData& value, int32 flags,
                                    const void* further)
  {
    (void)node; (void)id; (void)value; (void)flags; (void)further;
    return true;
  }
};

// The registration of a node class or a node plug-in (the registry entry's data; never owned there).
struct NodePlugin
{
  int32 id = 0;
  int32 level = 0;  // the level of its record chunks
  String name;      // the registered name, shown when an element has none of its own
  BaseList2D* (*allocElement)() = nullptr; // the class's allocator; null for plug-in data only
  NodeData* (*allocData)() = nullptr;      // the plug-in data it attaches; null for plain classes
};

// The registry types that hold node classes and node plug-ins, searched in this order.
bool RegisterNodePlugin(int32 registryType, NodePlugin* plugin);
void UnregisterNodePlugin(int32 registryType, int32 id);
// The registration of a class or plug-in id among the node registry types; the entry on request.
const NodePlugin* FindNodePlugin(int32 id, RegistryEntry** entry = nullptr);

struct PluginRecord
{
  const NodePlugin* plugin = nullptr;
  int32 id = 0;
  NodeData* data = nullptr;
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
  NodeData* GetNodeData() const;
  NodeData* FindNodeData(int32 pluginId) const;

  // Creates the data of a registered plug-in in the record of the index (grown as needed). False for an
  // unregistered id, a bad index or want of memory.
  bool AttachPluginData(int32 index, int32 pluginId);

  // The registered name of the last record's plug-in, else the name kept for a missing first plug-in.
  bool GetPluginName(String* name) const;

protected:
  // One chunk per record. A kept record goes out with the level, id and name it was read with.
  bool WritePluginRecords(BaseList2D* node, HyperFile* file);
  // Takes the plug-in record chunks; false for other ids. An error on the file marks a failed read.
  bool ReadPluginRecord(BaseList2D* node, HyperFile* file, int32 id, int32 level);
  bool CopyPluginRecordsTo(PluginLayer* destination, int32 flags, AliasTable* table) const;
  void FreePluginRecords();

  bool PluginMessage(BaseList2D* node, int32 id, void* data);
  bool PluginGetParameter(BaseList2D* node, const ParameterId& id, ContainerData& value, int32 flags);
  bool PluginSetParameter(BaseList2D* node, const ParameterId& id, const ContainerData& value, int32 flags);
  bool PluginGetParameterEnabling(BaseList2D* node, const ParameterId& id, const ContainerData& value, int32 flags,
                                  const void* further);

private:
  bool Require(int32 index);
  static void Clear(PluginRecord& record);

  std::vector<PluginRecord> records_;
};
