// The forwarders of node records: each calls one operation of the PluginDataBase class object that the
// host hands back as the first argument, so the host calls a plug-in's node data without knowing its
// class.
#include "hlv_node_data.h"

namespace {

bool CopyTo(PluginDataBase* self, PluginDataBase* destination, BaseList2D*, BaseList2D*, int32 flags,
            AliasTable* table)
{
  // A null destination answers false without calling the class. The two node arguments are not
  // passed on.
  return HlvGuard<bool>([&] { return destination != nullptr && self->CopyTo(destination, flags, table); });
}

BaseDocument* GetDocument(PluginDataBase* self, BaseList2D* node)
{
  BaseDocument* document = nullptr;
  // If the class answers false, the result is null even when it has written a document.
  return HlvGuard<BaseDocument*>([&] { return self->GetDocument(node, &document) ? document : nullptr; });
}

void GetDisplayName(PluginDataBase* self, BaseList2D* node, String* name)
{
  if (name != nullptr) HlvGuard<void>([&] { self->GetDisplayName(node, name); });
}

bool GetDDescription(PluginDataBase* self, BaseList2D* node, Description* description, int32* flags)
{
  // A null flags pointer answers false. Otherwise the class receives the flags by reference and
  // may change them.
  return HlvGuard<bool>([&] { return flags != nullptr && self->GetDescription(node, description, *flags); });
}

// The class answers whether it handled the parameter; the record says so with the handled flag.
bool GetDParameter(PluginDataBase* self, BaseList2D* node, const ParameterId* id, ContainerData* value,
                   int32* flags)
{
  // False only reports null arguments. A class that does not handle the parameter still yields
  // true, just without DESCFLAGS_HANDLED, and flags stays unchanged.
  if (id == nullptr || value == nullptr || flags == nullptr) return false;
  if (HlvGuard<bool>([&] { return self->GetParameter(node, *id, *value, *flags); }))
    *flags |= DESCFLAGS_HANDLED;
  return true;
}

bool SetDParameter(PluginDataBase* self, BaseList2D* node, const ParameterId* id, const ContainerData* value,
                   int32* flags)
{
  if (id == nullptr || value == nullptr || flags == nullptr) return false;
  if (HlvGuard<bool>([&] { return self->SetParameter(node, *id, *value, *flags); }))
    *flags |= DESCFLAGS_HANDLED;
  return true;
}

bool GetDEnabling(PluginDataBase* self, BaseList2D* node, const ParameterId* id, const ContainerData* value,
                  int32 flags, const void* further)
{
  return HlvGuard<bool>([&] {
    // A null id or value counts as enabled, and the class is not asked.
    return id == nullptr || value == nullptr || self->GetParameterEnabling(node, *id, *value, flags, further);
  });
}

} // namespace

NodeData* FillNodePluginCallbacks(NodeData* record, int32 info, PluginDataAllocator allocator, void* data,
                                  int32 value, int32 version)
{
  if (record == nullptr) return nullptr;
  (void)version;
  // The record is not cleared first, so any field not set below keeps whatever it held before.
  record->head.info = info;
  record->head.free = HlvDeleteObject<PluginDataBase>;
  // For node records this is the chunk level that GetNodeLevel reads back.
  record->head.user = value;
  record->head.hostBlock = nullptr;
  record->head.icon = static_cast<BaseBitmap*>(data);
  record->Alloc = allocator;
  // This Init forwarder doubles as the mark that IsLocalNodeRecord tests for.
  record->Init = HlvNodeForward<&PluginDataBase::Init>;
  record->Free = HlvNodeForward<&PluginDataBase::Free>;
  record->Read = HlvNodeForward<&PluginDataBase::Read>;
  record->Write = HlvNodeForward<&PluginDataBase::Write>;
  record->CopyTo = CopyTo;
  record->Message = HlvNodeForward<&PluginDataBase::Message>;
  record->GetDocument = GetDocument;
  record->GetDisplayName = GetDisplayName;
  record->GetDDescription = GetDDescription;
  record->GetDParameter = GetDParameter;
  record->SetDParameter = SetDParameter;
  record->GetDEnabling = GetDEnabling;
  record->GetSubLists = HlvNodeForward<&PluginDataBase::GetSubLists>;
  return record;
}

bool IsLocalNodeRecord(const NodeData* record)
{
  // A record filled by another copy of this code has a different forwarder address, so it answers
  // false, as does a null record.
  return record != nullptr && record->Init == HlvNodeForward<&PluginDataBase::Init>;
}

// The record must not be null, since it is read without a check. The stored word is narrowed to
// int32.
int32 GetNodeLevel(const NodeData* record) { return int32(record->head.user); }

const int32* GetNodeSubstitutes(const NodeData* record)
{
  // This is null when no substitute list was set, which is the case for every record from the
  // common fill alone.
  return static_cast<const int32*>(record->head.hostBlock);
}
