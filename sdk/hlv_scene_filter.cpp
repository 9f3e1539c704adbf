// The forwarders of scene loader and saver records. Each record's allocator makes objects of its class
// (SceneLoaderData or SceneSaverData), so the class object handed back is one.
#include "hlv_scene_filter.h"

namespace {

bool LoaderIdentify(PluginDataBase* self, BaseList2D* node, const Filename* name, const uint8* head,
                    int32 count)
{
  // The lambda captures every argument by reference and runs inside HlvGuard<bool>; the host
  // receives what the guard returns.
  return HlvGuard<bool>(
    [&] { return static_cast<SceneLoaderData*>(self)->Identify(node, name, head, count); });
}

int32 LoaderLoad(PluginDataBase* self, BaseList2D* node, const Filename* name, BaseDocument* document,
                 int32 flags, String* error, int32* imported)
{
  // The Load result (0 or a negative code) passes through the same kind of guard, here typed
  // int32.
  return HlvGuard<int32>(
    [&] { return static_cast<SceneLoaderData*>(self)->Load(node, name, document, flags, error, imported); });
}

bool SaverSave(PluginDataBase* self, BaseList2D* node, const Filename* name, BaseDocument* document,
               int32 flags)
{
  return HlvGuard<bool>(
    [&] { return static_cast<SceneSaverData*>(self)->Save(node, name, document, flags); });
}

} // namespace

SceneLoaderPluginRecord* FillSceneLoaderPluginCallbacks(SceneLoaderPluginRecord* record,
                                                        PluginDataAllocator allocator, int32 info,
                                                        int32 version)
{
  // A null record is answered with null and nothing is written, so a caller can pass the result
  // straight on and test it once.
  if (record == nullptr) return nullptr;
  // The node part gets the allocator with a null data word and value 0; the loader's own words
  // come after it, Identify at word 40 and Load at word 41.
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, 0, version);
  record->Identify = LoaderIdentify;
  record->Load = LoaderLoad;
  return record;
}

SceneSaverPluginRecord* FillSceneSaverPluginCallbacks(SceneSaverPluginRecord* record,
                                                      PluginDataAllocator allocator, int32 info,
                                                      const String* suffix, int32 version)
{
  if (record == nullptr) return nullptr;
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, 0, version);
  // Only the pointer is stored, so the String it points to has to stay alive until the record is
  // registered.
  record->suffix = suffix;
  record->Save = SaverSave;
  return record;
}
