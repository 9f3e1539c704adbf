// The forwarders of object records. The record's allocator makes ObjectData objects, so the class object
// handed back is one.
#include "hlv_object_plugin.h"

namespace {

// The cast holds only because the record's allocator makes ObjectData objects, and the host hands
// that same instance back as the first argument of every forwarder below.
ObjectData* Self(PluginDataBase* self) { return static_cast<ObjectData*>(self); }

void GetDimension(PluginDataBase* self, BaseObject* node, Vector* centre, Vector* radius)
{
  // An exception thrown by the operation ends here, and a void forwarder then just returns.
  HlvGuard<void>([&] { Self(self)->GetDimension(node, centre, radius); });
}
bool Draw(PluginDataBase* self, BaseObject* node, int32 pass, BaseDraw* view, void* drawData)
{
  // A throw answers false, which stops the drawing.
  return HlvGuard<bool>([&] { return Self(self)->Draw(node, pass, view, drawData); });
}
int32 DetectHandle(PluginDataBase* self, BaseObject* node, BaseDraw* view, int32 x, int32 y, int32 qualifier)
{
  return HlvGuard<int32>([&] { return Self(self)->DetectHandle(node, view, x, y, qualifier); });
}
bool MoveHandle(PluginDataBase* self, BaseObject* node, BaseObject* source, Vector* move, int32 handle,
                int32 qualifier)
{
  return HlvGuard<bool>([&] { return Self(self)->MoveHandle(node, source, move, handle, qualifier); });
}
BaseObject* GetVirtualObjects(PluginDataBase* self, BaseObject* node, HierarchyState* help)
{
  // A throw answers null, the same as the class default of no generated geometry.
  return HlvGuard<BaseObject*>([&] { return Self(self)->GetVirtualObjects(node, help); });
}
bool ModifyObject(PluginDataBase* self, BaseObject* node, BaseObject* target, void* a, void* b, void* c,
                  void* d, Real lod, int32 flags)
{
  // The four untyped pointers, lod and flags are passed through unchanged and in the record's
  // order.
  return HlvGuard<bool>([&] { return Self(self)->ModifyObject(node, target, a, b, c, d, lod, flags); });
}
void ModifyNotification(PluginDataBase* self, BaseObject* node, int32 value)
{
  HlvGuard<void>([&] { Self(self)->ModifyNotification(node, value); });
}
BaseObject* GetContour(PluginDataBase* self, BaseObject* node, BaseDocument* document, Real lod,
                       WorkerThread* thread)
{
  return HlvGuard<BaseObject*>([&] { return Self(self)->GetContour(node, document, lod, thread); });
}
bool AddToExecution(PluginDataBase* self, BaseObject* node, PriorityList* list)
{
  return HlvGuard<bool>([&] { return Self(self)->AddToExecution(node, list); });
}
int32 Execute(PluginDataBase* self, BaseObject* node, BaseDocument* document, WorkerThread* thread,
              int32 priority, int32 flags)
{
  // A throw answers 0, whereas the class default answers 1.
  return HlvGuard<int32>([&] { return Self(self)->Execute(node, document, thread, priority, flags); });
}

} // namespace

ObjectPluginRecord* FillObjectPluginCallbacks(ObjectPluginRecord* record, PluginDataAllocator allocator,
                                              int32 info, int32 value, int32 version)
{
  // A null record is answered with null and nothing is written.
  if (record == nullptr) return nullptr;
  // The common part is filled first. FillNodePluginCallbacks takes info before allocator, the
  // reverse of this function's order, and the data word is passed as null, so no icon reaches the
  // common part.
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, value, version);
  // The object forwarders fill words 41 to 48 and 50 to 51, so commandIcon (word 40) and
  // particleCallback (word 49) stay as the caller left them.
  record->GetDimension = GetDimension;
  record->Draw = Draw;
  record->DetectHandle = DetectHandle;
  record->MoveHandle = MoveHandle;
  record->GetVirtualObjects = GetVirtualObjects;
  record->ModifyObject = ModifyObject;
  record->ModifyNotification = ModifyNotification;
  record->GetContour = GetContour;
  record->AddToExecution = AddToExecution;
  record->Execute = Execute;
  return record;
}
