// The records of tags and scene hooks, filled with forwarders. Each record's allocator makes objects of
// its class (TagData or SceneHookData), so the class object handed back is one.
#include "hlv_tag_plugin.h"

TagPluginRecord* FillTagPluginCallbacks(TagPluginRecord* record, PluginDataAllocator allocator, int32 info,
                                        int32 value, int32 version)
{
  if (record == nullptr) return nullptr;
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, value, version);
  record->Draw = HlvNodeForward<&TagData::Draw>;
  record->Execute = HlvNodeForward<&TagData::Execute>;
  record->AddToExecution = HlvNodeForward<&TagData::AddToExecution>;
  return record;
}

SceneHookPluginRecord* FillSceneHookPluginCallbacks(SceneHookPluginRecord* record,
                                                    PluginDataAllocator allocator, int32 info, int32 priority,
                                                    int32 value, int32 version)
{
  if (record == nullptr) return nullptr;
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, value, version);
  record->priority = priority;
  record->MouseInput = HlvNodeForward<&SceneHookData::MouseInput>;
  record->KeyboardInput = HlvNodeForward<&SceneHookData::KeyboardInput>;
  record->Draw = HlvNodeForward<&SceneHookData::Draw>;
  record->AddToExecution = HlvNodeForward<&SceneHookData::AddToExecution>;
  record->InitSceneHook = HlvNodeForward<&SceneHookData::InitSceneHook>;
  record->FreeSceneHook = HlvNodeForward<&SceneHookData::FreeSceneHook>;
  record->Execute = HlvNodeForward<&SceneHookData::Execute>;
  return record;
}
