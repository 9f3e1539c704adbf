// The entries of bitmap loader and saver plug-ins, their type functions and the registration wrappers.
#include "plugin/filter_plugin.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "foundation/ge_registry.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"

namespace {

// The forwarders of the program's own formats: their records' user data is the image layer's object.
BitmapLoader* ImageLoader(void* user) { return static_cast<BitmapLoader*>(static_cast<FileLoader*>(user)); }
BitmapSaver* ImageSaver(void* user) { return static_cast<BitmapSaver*>(user); }

bool ImageIdentify(void* user, const Filename* name, const uint8* head, int32 count)
{
  return ImageLoader(user)->Identify(*name, head, count);
}

int32 ImageLoad(void* user, const Filename* name, BaseBitmap* bitmap, int32 frame)
{
  return ImageLoader(user)->Load(*name, bitmap, frame);
}

int32 ImageSave(void* user, const Filename* name, BaseBitmap* bitmap, BaseContainer* settings, int32 flags)
{
  return ImageSaver(user)->Save(*name, bitmap, settings, flags);
}

int32 ImageEditSettings(void* user, BaseContainer* settings)
{
  return ImageSaver(user)->EditSettings(0, settings);
}

int32 ImageSupportsAlpha(void* user, BaseContainer* renderSettings)
{
  return ImageSaver(user)->SupportsAlpha(renderSettings);
}

// The entry of a loader or saver: it keeps the record and is the image layer's filter object that the
// registry holds, whose operations ask the record's callbacks. The record's user object belongs to the
// registration once it succeeded (Keep); a refused one leaves it to the registering code.
template <typename Record, typename Filter, int32 PluginType, int32 RegistryType>
class FilterEntry : public PluginEntry, public Filter
{
public:
  template <typename... FilterArguments>
  FilterEntry(int32 id, const String& name, const Record& record, FilterArguments... arguments)
      : PluginEntry(id, name), Filter(arguments...), record_(record)
  {}
  ~FilterEntry() override
  {
    if (registered_) RegistryRemove(GetPluginId(), RegistryType);
    if (owner_ && record_.head.free != nullptr && record_.head.user != 0) record_.head.free(User());
  }
  int32 GetPluginType() const override { return PluginType; }
  void* GetRecord() const override { return const_cast<Record*>(&record_); }
  bool EnterRegistry()
  {
    // Loaders are asked as every file loader is; savers are found by id.
    void* data = nullptr;
    if constexpr (std::is_base_of_v<FileLoader, Filter>)
      data = static_cast<FileLoader*>(this);
    else
      data = static_cast<Filter*>(this);
    registered_ = RegistryAdd(GetPluginId(), RegistryType, data);
    return registered_;
  }
  void Keep() { owner_ = true; }

protected:
  void* User() const { return reinterpret_cast<void*>(record_.head.user); }
  Record record_;

private:
  bool registered_ = false;
  bool owner_ = false;
};

class BitmapLoaderEntry final : public FilterEntry<BitmapLoaderRecord, BitmapLoader, PLUGINTYPE_BITMAPLOADER,
                                                   REGISTRYTYPE_BITMAP_LOADER>
{
public:
  BitmapLoaderEntry(int32 id, const String& name, const BitmapLoaderRecord& record)
      : FilterEntry(id, name, record),
        image_(record.identify == ImageIdentify ? ImageLoader(User()) : nullptr)
  {}
  bool Identify(const Filename& name, const uchar* head, int32 count) override
  {
    return record_.identify != nullptr && record_.identify(User(), &name, head, count);
  }
  int32 Load(const Filename& name, BaseBitmap* bitmap, int32 frame) override
  {
    return record_.load != nullptr ? record_.load(User(), &name, bitmap, frame) : IMAGE_RESULT_UNSUPPORTED;
  }
  // A library's loader names no saver.
  int32 GetSaverId() override { return image_ != nullptr ? image_->GetSaverId() : 0; }

private:
  BitmapLoader* image_; // the program's own format, else null
};

class BitmapSaverEntry final
    : public FilterEntry<BitmapSaverRecord, BitmapSaver, PLUGINTYPE_BITMAPSAVER, REGISTRYTYPE_BITMAP_SAVER>
{
public:
  BitmapSaverEntry(int32 id, const String& name, const BitmapSaverRecord& record)
      : FilterEntry(id, name, record, "", ""), image_(record.save == ImageSave ? ImageSaver(User()) : nullptr)
  {
    SetNames();
    this->name = name;
    if (record.suffix != nullptr) suffix = *record.suffix;
    forceSuffix = (record.head.info & BITMAPSAVER_INFO_FORCESUFFIX) != 0 ? 1 : 0;
    isMovie = (record.head.info & BITMAPSAVER_INFO_MOVIE) != 0 ? 1 : 0;
    if (image_ != nullptr) optionFlag = image_->optionFlag;
  }
  Bool EditSettings(int32 flags, BaseContainer* settings) override
  {
    return record_.editSettings != nullptr ? record_.editSettings(User(), settings)
                                           : BitmapSaver::EditSettings(flags, settings);
  }
  int32 Save(const Filename& file, BaseBitmap* bitmap, BaseContainer* settings, int32 flags) override
  {
    return record_.save != nullptr ? record_.save(User(), &file, bitmap, settings, flags)
                                   : BitmapSaver::Save(file, bitmap, settings, flags);
  }
  Bool SupportsAlpha(BaseContainer* renderSettings) override
  {
    return record_.supportsAlpha != nullptr ? record_.supportsAlpha(User(), renderSettings)
                                            : BitmapSaver::SupportsAlpha(renderSettings);
  }
  // The record has no words for these: a library's saver keeps the image layer's answers.
  Bool GetCapabilities(BaseContainer* renderSettings, BaseContainer* out) override
  {
    return image_ != nullptr ? image_->GetCapabilities(renderSettings, out)
                             : BitmapSaver::GetCapabilities(renderSettings, out);
  }
  int32 OpenMovie(void** handle, const Filename& file, BaseBitmap* bitmap, int32 fps, BaseContainer* settings,
                  int32 flags) override
  {
    return image_ != nullptr ? image_->OpenMovie(handle, file, bitmap, fps, settings, flags)
                             : BitmapSaver::OpenMovie(handle, file, bitmap, fps, settings, flags);
  }
  void CloseMovie(void** handle) override
  {
    if (image_ != nullptr)
      image_->CloseMovie(handle);
    else
      BitmapSaver::CloseMovie(handle);
  }
  int32 AppendMovieFrame(void** handle, BaseBitmap* bitmap) override
  {
    return image_ != nullptr ? image_->AppendMovieFrame(handle, bitmap)
                             : BitmapSaver::AppendMovieFrame(handle, bitmap);
  }
  Bool GetMovieInfo(const Filename& file, int32* frames, int32* fps) override
  {
    return image_ != nullptr ? image_->GetMovieInfo(file, frames, fps)
                             : BitmapSaver::GetMovieInfo(file, frames, fps);
  }

private:
  BitmapSaver* image_; // the program's own format, else null
};

// The type function of a filter family: a copy of the record (a shorter record of an older library
// reads as zeros beyond its end), the entry in the tree, then in the registry. The entry takes the
// record's user object only when all of it succeeded.
template <typename Entry, typename Record>
bool RegisterFilterRecord(int32 id, const String& name, const void* record, int32 recordSize, void*)
{
  if (id == 0 || record == nullptr || recordSize <= 0) return false;
  Record copy = {};
  std::memcpy(&copy, record, std::min(size_t(recordSize), sizeof copy));
  auto* entry = new (std::nothrow) Entry(id, name, copy);
  if (entry == nullptr) return false;
  if (!AddPluginEntry(entry, id, copy.head.info, name) || !entry->EnterRegistry()) {
    delete entry; // leaves the tree, and the registry when it got there
    return false;
  }
  entry->Keep();
  return true;
}

const PluginTypeRegistrar g_bitmapLoaderType(PLUGINTYPE_BITMAPLOADER,
                                             RegisterFilterRecord<BitmapLoaderEntry, BitmapLoaderRecord>);
const PluginTypeRegistrar g_bitmapSaverType(PLUGINTYPE_BITMAPSAVER,
                                            RegisterFilterRecord<BitmapSaverEntry, BitmapSaverRecord>);

// The program's formats register at start-up, before the plug-in host's module has started (and tests
// before any): its registration state is then made here.
template <class Record>
bool RegisterOwn(int32 pluginType, int32 id, const String& name, const Record& record)
{
  if (!PluginHostStarted() && !PluginHostModuleStart()) return false;
  return RegisterPluginInternal(pluginType, id, &name, &record, int32(sizeof record));
}

int32 SaverInfo(const BitmapSaver& saver)
{
  return (saver.forceSuffix ? BITMAPSAVER_INFO_FORCESUFFIX : 0) |
         (saver.isMovie ? BITMAPSAVER_INFO_MOVIE : 0);
}

// The first loader or saver entry at or below first, depth first.
PluginEntry* FindFilterEntry(PluginEntry* first)
{
  for (PluginEntry* entry = first; entry != nullptr; entry = entry->GetNext()) {
    const int32 type = entry->GetPluginType();
    if (type == PLUGINTYPE_BITMAPLOADER || type == PLUGINTYPE_BITMAPSAVER) return entry;
    if (PluginEntry* found = FindFilterEntry(entry->GetDown())) return found;
  }
  return nullptr;
}

} // namespace

bool RegisterBitmapLoaderPlugin(int32 id, const String& name, int32 info, BitmapLoaderPlugin* loader)
{
  BitmapLoaderRecord record;
  if (id == 0 || FillBitmapLoaderPluginCallbacks(&record, info, loader) == nullptr) return false;
  return RegisterOwn(PLUGINTYPE_BITMAPLOADER, id, name, record);
}

bool RegisterBitmapSaverPlugin(int32 id, const String& name, int32 info, BitmapSaverPlugin* saver,
                               const String* suffix)
{
  BitmapSaverRecord record;
  if (id == 0 || FillBitmapSaverPluginCallbacks(&record, info, saver, suffix) == nullptr) return false;
  return RegisterOwn(PLUGINTYPE_BITMAPSAVER, id, name, record);
}

bool RegisterImageLoader(BitmapLoader* loader, const String& name, int32* id)
{
  if (loader == nullptr || id == nullptr || !RegistryNewId(id)) return false;
  BitmapLoaderRecord record = {};
  record.head.user = reinterpret_cast<intptr_t>(static_cast<FileLoader*>(loader));
  record.identify = ImageIdentify;
  record.load = ImageLoad;
  return RegisterOwn(PLUGINTYPE_BITMAPLOADER, *id, name, record);
}

bool RegisterImageSaver(int32 id, BitmapSaver* saver)
{
  if (saver == nullptr) return false;
  BitmapSaverRecord record = {};
  record.head.info = SaverInfo(*saver);
  record.head.user = reinterpret_cast<intptr_t>(saver);
  record.suffix = &saver->suffix;
  record.save = ImageSave;
  record.editSettings = ImageEditSettings;
  record.supportsAlpha = ImageSupportsAlpha;
  return RegisterOwn(PLUGINTYPE_BITMAPSAVER, id, saver->name, record);
}

bool IsImageSaverRegistered(int32 id)
{
  PluginEntry* entry = FindPluginEntry(id, PLUGINTYPE_BITMAPSAVER);
  const auto* record = entry != nullptr ? static_cast<const BitmapSaverRecord*>(entry->GetRecord()) : nullptr;
  return record != nullptr && record->save == ImageSave;
}

BitmapSaver* FindBitmapSaverPlugin(int32 id)
{
  RegistryEntry* entry = RegistryFind(id, REGISTRYTYPE_BITMAP_SAVER);
  return entry != nullptr ? static_cast<BitmapSaver*>(entry->GetData()) : nullptr;
}

void FreeBitmapFilterPlugins()
{
  while (PluginEntry* entry = FindFilterEntry(GetFirstPluginEntry())) delete entry;
}
