// The forwarders of bitmap loader and saver records: each calls the operation of the record's class
// object and lets no exception out.
#include "hlv_filter_plugin.h"

#include "hlv_node_data.h"

namespace {

// The user word holds the object that FillHead stored, so this cast only fits loader records and
// Saver only fits saver records; the two fill functions never mix them.
BitmapLoaderPlugin* Loader(void* user) { return static_cast<BitmapLoaderPlugin*>(user); }
BitmapSaverPlugin* Saver(void* user) { return static_cast<BitmapSaverPlugin*>(user); }

// The host's name must not be null, because the forwarder dereferences it before the call.
bool LoaderIdentify(void* user, const Filename* name, const uint8* head, int32 count)
{
  return HlvGuard<bool>([&] { return Loader(user)->Identify(*name, head, count); });
}

int32 LoaderLoad(void* user, const Filename* name, BaseBitmap* bitmap, int32 frame)
{
  return HlvGuard<int32>([&] { return Loader(user)->Load(*name, bitmap, frame); });
}

// The settings and flags go to the saver's Save exactly as the image layer passed them.
int32 SaverSave(void* user, const Filename* name, BaseBitmap* bitmap, BaseContainer* settings, int32 flags)
{
  return HlvGuard<int32>([&] { return Saver(user)->Save(*name, bitmap, settings, flags); });
}

int32 SaverEditSettings(void* user, BaseContainer* settings)
{
  return HlvGuard<int32>([&] { return Saver(user)->EditSettings(settings); });
}

int32 SaverSupportsAlpha(void* user, BaseContainer* renderSettings)
{
  return HlvGuard<int32>([&] { return Saver(user)->SupportsAlpha(renderSettings); });
}

// The part both records share: cleared, the info word, and the object as user data that the
// object-freeing function deletes.
template <class Record, class Class>
Record* FillHead(Record* record, int32 info, Class* object)
{
  // On a null record or object, both fill functions return null and leave the record as it was.
  if (record == nullptr || object == nullptr) return nullptr;
  *record = {};
  record->head.info = info;
  // The registration owns the object from now on, because head.free deletes it as Class. A caller
  // must not delete it after filling.
  record->head.free = HlvDeleteObject<Class>;
  // The pointer is stored as an integer, and the forwarders cast it back from the void* the host
  // passes.
  record->head.user = reinterpret_cast<intptr_t>(object);
  return record;
}

} // namespace

BitmapLoaderRecord* FillBitmapLoaderPluginCallbacks(BitmapLoaderRecord* record, int32 info,
                                                    BitmapLoaderPlugin* loader)
{
  if (FillHead(record, info, loader) == nullptr) return nullptr;
  record->identify = LoaderIdentify;
  record->load = LoaderLoad;
  return record;
}

BitmapSaverRecord* FillBitmapSaverPluginCallbacks(BitmapSaverRecord* record, int32 info,
                                                  BitmapSaverPlugin* saver, const String* suffix)
{
  if (FillHead(record, info, saver) == nullptr) return nullptr;
  // Only the pointer is kept, so the String must outlive the call that registers the record.
  record->suffix = suffix;
  record->save = SaverSave;
  record->editSettings = SaverEditSettings;
  record->supportsAlpha = SaverSupportsAlpha;
  return record;
}
