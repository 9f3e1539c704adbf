// The forwarders of tag and scene-hook records. Each record's allocator makes objects of its class
// (TagData or SceneHookData), so the class object handed back is one.
#include "hlv_tag_plugin.h"

namespace {

TagData* Tag(PluginDataBase* self) { return static_cast<TagData*>(self); }
SceneHookData* Hook(PluginDataBase* self) { return static_cast<SceneHookData*>(self); }

bool TagDraw(PluginDataBase* self, BaseTag* node, BaseObject* object, BaseDraw* view, void* drawData)
{
  return HlvGuard<bool>([&] { return Tag(self)->Draw(node, object, view, drawData); });
}
int32 TagExecute(PluginDataBase* self, BaseTag* node, BaseDocument* document, BaseObject* object,
                 WorkerThread* thread, int32 priority, int32 flags)
{
  return HlvGuard<int32>([&] { return Tag(self)->Execute(node, document, object, thread, priority, flags); });
}
bool TagAddToExecution(PluginDataBase* self, BaseTag* node, PriorityList* list)
{
  return HlvGuard<bool>([&] { return Tag(self)->AddToExecution(node, list); });
}

bool HookMouseInput(PluginDataBase* self, BaseList2D* node, BaseDocument* document, BaseDraw* view,
                    void* window, const BaseContainer* message)
{
  return HlvGuard<bool>([&] { return Hook(self)->MouseInput(node, document, view, window, message); });
}
bool HookKeyboardInput(PluginDataBase* self, BaseList2D* node, BaseDocument* document, BaseDraw* view,
                       void* window, const BaseContainer* message, void* further)
{
  return HlvGuard<bool>(
    [&] { return Hook(self)->KeyboardInput(node, document, view, window, message, further); });
}
bool HookDraw(PluginDataBase* self, BaseList2D* node, BaseDocument* document, BaseDraw* view, void* a,
              void* b, void* c)
{
  return HlvGuard<bool>([&] { return Hook(self)->Draw(node, document, view, a, b, c); });
}
bool HookAddToExecution(PluginDataBase* self, BaseList2D* node, PriorityList* list)
{
  return HlvGuard<bool>([&] { return Hook(self)->AddToExecution(node, list); });
}
int32 HookInit(PluginDataBase* self, BaseList2D* node, BaseDocument* document, WorkerThread* thread)
{
  return HlvGuard<int32>([&] { return Hook(self)->InitSceneHook(node, document, thread); });
}
void HookFree(PluginDataBase* self, BaseList2D* node, BaseDocument* document)
{
  HlvGuard<void>([&] { Hook(self)->FreeSceneHook(node, document); });
}
int32 HookExecute(PluginDataBase* self, BaseList2D* node, BaseDocument* document, WorkerThread* thread,
                  int32 priority, int32 flags)
{
  return HlvGuard<int32>([&] { return Hook(self)->Execute(node, document, thread, priority, flags); });
}

} // namespace

TagPluginRecord* FillTagPluginCallbacks(TagPluginRecord* record, PluginDataAllocator allocator, int32 info,
                                        int32 value, int32 version)
{
  if (record == nullptr) return nullptr;
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, value, version);
  record->Draw = TagDraw;
  record->Execute = TagExecute;
  record->AddToExecution = TagAddToExecution;
  return record;
}

SceneHookPluginRecord* FillSceneHookPluginCallbacks(SceneHookPluginRecord* record,
                                                    PluginDataAllocator allocator, int32 info, int32 priority,
                                                    int32 value, int32 version)
{
  if (record == nullptr) return nullptr;
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, value, version);
  record->priority = priority;
  record->MouseInput = HookMouseInput;
  record->KeyboardInput = HookKeyboardInput;
  record->Draw = HookDraw;
  record->AddToExecution = HookAddToExecution;
  record->InitSceneHook = HookInit;
  record->FreeSceneHook = HookFree;
  record->Execute = HookExecute;
  return record;
}
