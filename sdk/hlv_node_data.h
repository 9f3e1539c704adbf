// The registration record of a node plug-in (objects, tags, scene hooks, tracks and every other plug-in
// that lives on a scene node) and the class object behind it. A plug-in describes its node data as a
// class derived from PluginDataBase; FillNodePluginCallbacks turns the class into the flat record that
// the host keeps, filled with forwarders that call the class's operations. The host never sees the
// class: it calls the record's functions with the instance first.
//
// Records are laid out in pointer-sized words: word n of the record is the field at byte n * 4 of the
// 32-bit interface, so every node record (whatever its type adds) is HLV_NODE_RECORD_WORDS words long
// and the host copies that many.
#pragma once

#include <cstddef>
#include <type_traits>

#include "hlv_plugin.h"

class AliasTable;
class BaseBitmap;
class BaseDocument;
class BaseList2D;
class ContainerData;
class Description;
class HyperFile;
class ParameterId;
class String;
struct SubListRecord;

// The flag of GetParameter and SetParameter that says the plug-in handled the parameter, and the flag
// of GetDescription that says the description was loaded.
constexpr int32 DESCFLAGS_HANDLED = 2;
// Bit 31 of a node record's info: old files hold the node's container ahead of the plug-in's data.
constexpr int32 NODEINFO_CONTAINER_FIRST = int32(0x80000000u);

// PluginDataBase: the data and the operations a node plug-in keeps on one node. The host makes one
// instance per node (the record's Alloc), writes the owning node into it and then calls Init.
class PluginDataBase
{
public:
  virtual ~PluginDataBase() = default;
  // The node this data belongs to (written by the host right after allocation).
  BaseList2D* GetNode() const { return node_; }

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
  // (flags may gain bits, DESCFLAGS_HANDLED a description was loaded).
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
  // May change the name the editors show for the node.
  virtual void GetDisplayName(BaseList2D* node, String* name)
  {
    (void)node;
    (void)name;
  }

private:
  // Word 1 of every instance: the host writes the owning node here (SetInstanceNode).
  BaseList2D* node_ = nullptr;
};

using PluginDataAllocator = PluginDataBase* (*)();

// Runs a forwarder's call of a plug-in class: no exception leaves a callback, a throwing call answers
// the result type's zero value.
template <class Result, class Call>
Result HlvGuard(Call call) noexcept
{
  try {
    return call();
  } catch (...) {
    if constexpr (!std::is_void_v<Result>) return Result{};
  }
}

// The forwarder of an operation of a node record's class: the host hands the class object back as the
// PluginDataBase it allocated, so HlvNodeForward<&Class::Op> has exactly the record's field type,
// Result (*)(PluginDataBase*, the operation's arguments). Shared by every node family's records.
template <auto Method>
inline constexpr auto HlvNodeForward = &HlvForward<Method, PluginDataBase>::Call;

// Writes the owning node into word 1 of a plug-in instance, as the host does after allocating it.
inline void SetInstanceNode(void* instance, BaseList2D* node)
{
  static_cast<BaseList2D**>(instance)[1] = node;
}
inline BaseList2D* GetInstanceNode(const void* instance)
{
  return static_cast<BaseList2D* const*>(instance)[1];
}

// The fields of a node record's head under their node names.
struct NodeData;
int32 GetNodeLevel(const NodeData* record);
const int32* GetNodeSubstitutes(const NodeData* record);

// The common part of every node record, words 0 to 39; the types' own fields start at word 40.
struct NodeData
{
  // Words 0-12: info, destroy (free), the chunk level (user), the name, the script context, the
  // substitute id list {count, ids...} of graph nodes (hostBlock) and the icon.
  PluginRecordHead head = {};
  PluginDataBase* (*Alloc)() = nullptr; // word 13
  bool (*Init)(PluginDataBase* self, BaseList2D* node) = nullptr;
  void (*Free)(PluginDataBase* self, BaseList2D* node) = nullptr;
  bool (*Read)(PluginDataBase* self, BaseList2D* node, HyperFile* file, int32 level) = nullptr;
  bool (*Write)(PluginDataBase* self, BaseList2D* node, HyperFile* file) = nullptr;
  bool (*CopyTo)(PluginDataBase* self, PluginDataBase* destination, BaseList2D* source, BaseList2D* target,
                 int32 flags, AliasTable* table) = nullptr;
  bool (*Message)(PluginDataBase* self, BaseList2D* node, int32 type, void* data) = nullptr;
  BaseDocument* (*GetDocument)(PluginDataBase* self, BaseList2D* node) = nullptr;
  void (*GetDisplayName)(PluginDataBase* self, BaseList2D* node, String* name) = nullptr;
  bool (*GetDDescription)(PluginDataBase* self, BaseList2D* node, Description* description,
                          int32* flags) = nullptr;
  bool (*GetDParameter)(PluginDataBase* self, BaseList2D* node, const ParameterId* id, ContainerData* value,
                        int32* flags) = nullptr;
  bool (*SetDParameter)(PluginDataBase* self, BaseList2D* node, const ParameterId* id,
                        const ContainerData* value, int32* flags) = nullptr;
  bool (*GetDEnabling)(PluginDataBase* self, BaseList2D* node, const ParameterId* id,
                       const ContainerData* value, int32 flags, const void* further) = nullptr;
  int32 (*GetSubLists)(PluginDataBase* self, BaseList2D* node, SubListRecord* table, int32 room) = nullptr;
  void* reserved1[13] = {}; // words 27-39
};

constexpr std::size_t HLV_NODE_RECORD_WORDS = 72;
constexpr std::size_t HLV_NODE_RECORD_SIZE = HLV_NODE_RECORD_WORDS * sizeof(void*);
constexpr std::size_t HLV_NODE_COMMON_SIZE = 40 * sizeof(void*);

static_assert(offsetof(NodeData, Alloc) == 13 * sizeof(void*));
static_assert(offsetof(NodeData, GetSubLists) == 26 * sizeof(void*));
static_assert(sizeof(NodeData) == HLV_NODE_COMMON_SIZE);

// A node record of any type, as the host keeps it: the common part and the type's own words.
struct NodePluginRecord
{
  NodeData node;
  void* typeWords[HLV_NODE_RECORD_WORDS - 40] = {};
};
static_assert(sizeof(NodePluginRecord) == HLV_NODE_RECORD_SIZE);

// Fills the common part: the destroy function and the forwarders to PluginDataBase, the allocator, the
// data word (the icon) and the value (the chunk level); the version is handed over by
// RegisterPluginRecord, not kept. Answers the record.
NodeData* FillNodePluginCallbacks(NodeData* record, int32 info, PluginDataAllocator allocator, void* data,
                                  int32 value, int32 version);
// True when the record's forwarders are this copy of the interface library's, so that its instances
// are PluginDataBase objects of this program (or of this plug-in).
bool IsLocalNodeRecord(const NodeData* record);
