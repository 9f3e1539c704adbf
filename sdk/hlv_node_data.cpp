// The forwarders of node records: each calls one operation of the PluginDataBase class object that the
// host hands back as the first argument, so the host calls a plug-in's node data without knowing its
// class.
#include "hlv_node_data.h"

namespace {

void Destroy(PluginDataBase* self) { delete self; }

bool Init(PluginDataBase* self, BaseList2D* node) { return self->Init(node); }

void Free(PluginDataBase* self, BaseList2D* node) { self->Free(node); }

bool Read(PluginDataBase* self, BaseList2D* node, HyperFile* file, int32 level)
{
  return self->Read(node, file, level);
}

bool Write(PluginDataBase* self, BaseList2D* node, HyperFile* file) { return self->Write(node, file); }

bool CopyTo(PluginDataBase* self, PluginDataBase* destination, BaseList2D*, BaseList2D*, int32 flags,
            AliasTable* table)
{
  return destination != nullptr && self->CopyTo(destination, flags, table);
}

bool Message(PluginDataBase* self, BaseList2D* node, int32 type, void* data)
{
  return self->Message(node, type, data);
}

BaseDocument* GetDocument(PluginDataBase* self, BaseList2D* node)
{
  BaseDocument* document = nullptr;
  return self->GetDocument(node, &document) ? document : nullptr;
}

void GetDisplayName(PluginDataBase* self, BaseList2D* node, String* name)
{
  if (name != nullptr) self->GetDisplayName(node, name);
}

bool GetDDescription(PluginDataBase* self, BaseList2D* node, Description* description, int32* flags)
{
  return flags != nullptr && self->GetDescription(node, description, *flags);
}

// The class answers whether it handled the parameter; the record says so with the handled flag.
bool GetDParameter(PluginDataBase* self, BaseList2D* node, const ParameterId* id, ContainerData* value,
                   int32* flags)
{
  if (id == nullptr || value == nullptr || flags == nullptr) return false;
  if (self->GetParameter(node, *id, *value, *flags)) *flags |= DESCFLAGS_HANDLED;
  return true;
}

bool SetDParameter(PluginDataBase* self, BaseList2D* node, const ParameterId* id, const ContainerData* value,
                   int32* flags)
{
  if (id == nullptr || value == nullptr || flags == nullptr) return false;
  if (self->SetParameter(node, *id, *value, *flags)) *flags |= DESCFLAGS_HANDLED;
  return true;
}

bool GetDEnabling(PluginDataBase* self, BaseList2D* node, const ParameterId* id, const ContainerData* value,
                  int32 flags, const void* further)
{
  return id == nullptr || value == nullptr || self->GetParameterEnabling(node, *id, *value, flags, further);
}

int32 GetSubLists(PluginDataBase* self, BaseList2D* node, SubListRecord* table, int32 room)
{
  return self->GetSubLists(node, table, room);
}

} // namespace

NodeData* FillNodePluginCallbacks(NodeData* record, int32 info, PluginDataAllocator allocator, void* data,
                                  int32 value, int32 version)
{
  if (record == nullptr) return nullptr;
  record->info = info;
  record->destroy = Destroy;
  record->version = version;
  record->level = value;
  record->substitutes = nullptr;
  record->icon = static_cast<BaseBitmap*>(data);
  record->Alloc = allocator;
  record->Init = Init;
  record->Free = Free;
  record->Read = Read;
  record->Write = Write;
  record->CopyTo = CopyTo;
  record->Message = Message;
  record->GetDocument = GetDocument;
  record->GetDisplayName = GetDisplayName;
  record->GetDDescription = GetDDescription;
  record->GetDParameter = GetDParameter;
  record->SetDParameter = SetDParameter;
  record->GetDEnabling = GetDEnabling;
  record->GetSubLists = GetSubLists;
  return record;
}

bool IsLocalNodeRecord(const NodeData* record) { return record != nullptr && record->Init == Init; }
