// The image layer's loader and saver objects of plug-in formats and their registrations.
#include "plugin/filter_plugin.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "foundation/ge_registry.h"
#include "hlv_filter_plugin.h"
#include "plugin/plugin_entry.h"
#include "plugin/register_plugin.h"

namespace {

class PluginBitmapLoader : public BitmapLoader
{
public:
  PluginBitmapLoader(int32 id, BitmapLoaderPlugin* plugin) : id_(id), plugin_(plugin) {}
  bool Identify(const Filename& name, const uchar* head, int32 count) override
  {
    return plugin_->Identify(name, head, count);
  }
  int32 Load(const Filename& name, BaseBitmap* bitmap, int32 frame) override
  {
    return plugin_->Load(name, bitmap, frame);
  }
  int32 GetSaverId() override { return 0; }
  int32 GetId() const { return id_; }
  void ReleasePlugin() { (void)plugin_.release(); }

private:
  int32 id_;
  std::unique_ptr<BitmapLoaderPlugin> plugin_;
};

class PluginBitmapSaver : public BitmapSaver
{
public:
  PluginBitmapSaver(int32 id, BitmapSaverPlugin* plugin) : BitmapSaver("", ""), id_(id), plugin_(plugin)
  {
    SetNames();
  }
  Bool EditSettings(int32, BaseContainer* settings) override { return plugin_->EditSettings(settings); }
  int32 Save(const Filename& name, BaseBitmap* bitmap, BaseContainer* settings, int32 flags) override
  {
    return plugin_->Save(name, bitmap, settings, flags);
  }
  Bool SupportsAlpha(BaseContainer* renderSettings) override
  {
    return plugin_->SupportsAlpha(renderSettings);
  }
  int32 GetId() const { return id_; }
  void ReleasePlugin() { (void)plugin_.release(); }

private:
  int32 id_;
  std::unique_ptr<BitmapSaverPlugin> plugin_;
};

// The registered objects; the registry points at them.
template <typename Filter>
std::vector<std::unique_ptr<Filter>>& Filters()
{
  static std::vector<std::unique_ptr<Filter>> filters;
  return filters;
}

// Registers the new filter object, which takes over the plug-in's object on success only.
template <typename Filter, typename Plugin>
Filter* Add(int32 id, int32 registryType, Plugin* plugin, void* (*registryData)(Filter*))
{
  if (id == 0 || plugin == nullptr || RegistryFind(id, registryType) != nullptr) return nullptr;
  auto& filters = Filters<Filter>();
  try {
    filters.reserve(filters.size() + 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::unique_ptr<Filter> filter(new (std::nothrow) Filter(id, plugin));
  if (filter == nullptr) return nullptr;
  if (!RegistryAdd(id, registryType, registryData(filter.get()))) {
    filter->ReleasePlugin(); // the caller keeps the plug-in's object
    return nullptr;
  }
  filters.push_back(std::move(filter));
  return filters.back().get();
}

template <typename Filter>
void FreeAll(int32 registryType)
{
  auto& filters = Filters<Filter>();
  for (auto& filter : filters) RegistryRemove(filter->GetId(), registryType);
  std::vector<std::unique_ptr<Filter>>().swap(filters);
}

// The entry of a loader or saver that a plug-in library registers: it keeps the record and is the image
// layer's filter object that the registry holds, whose operations ask the record's callbacks.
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
    if (record_.head.free != nullptr && record_.head.user != 0) record_.head.free(User());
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

protected:
  void* User() const { return reinterpret_cast<void*>(record_.head.user); }
  Record record_;

private:
  bool registered_ = false;
};

class BitmapLoaderEntry : public FilterEntry<BitmapLoaderRecord, BitmapLoader, PLUGINTYPE_BITMAPLOADER,
                                             REGISTRYTYPE_BITMAP_LOADER>
{
public:
  using FilterEntry::FilterEntry;
  bool Identify(const Filename& name, const uchar* head, int32 count) override
  {
    return record_.identify != nullptr && record_.identify(User(), &name, head, count);
  }
  int32 Load(const Filename& name, BaseBitmap* bitmap, int32 frame) override
  {
    return record_.load != nullptr ? record_.load(User(), &name, bitmap, frame) : IMAGE_RESULT_UNSUPPORTED;
  }
  int32 GetSaverId() override { return 0; }
};

class BitmapSaverEntry
    : public FilterEntry<BitmapSaverRecord, BitmapSaver, PLUGINTYPE_BITMAPSAVER, REGISTRYTYPE_BITMAP_SAVER>
{
public:
  BitmapSaverEntry(int32 id, const String& name, const BitmapSaverRecord& record)
      : FilterEntry(id, name, record, "", "")
  {
    SetNames();
    this->name = name;
    if (record.suffix != nullptr) suffix = *record.suffix;
    forceSuffix = (record.head.info & BITMAPSAVER_INFO_FORCESUFFIX) != 0 ? 1 : 0;
    isMovie = (record.head.info & BITMAPSAVER_INFO_MOVIE) != 0 ? 1 : 0;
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
};

// The type function of a filter family: a copy of the record (a shorter record of an older library
// reads as zeros beyond its end), the entry in the tree, then in the registry.
template <typename Entry, typename Record>
bool RegisterFilterRecord(int32 id, const String& name, const void* record, int32 recordSize, void*)
{
  if (record == nullptr || recordSize <= 0) return false;
  Record copy = {};
  std::memcpy(&copy, record, std::min(size_t(recordSize), sizeof copy));
  auto* entry = new (std::nothrow) Entry(id, name, copy);
  if (entry == nullptr) return false;
  if (!AddPluginEntry(entry, id, copy.head.info, name) || !entry->EnterRegistry()) {
    delete entry; // leaves the tree, and the registry when it got there
    return false;
  }
  return true;
}

PluginTypeRegistrar g_bitmapLoaderType(PLUGINTYPE_BITMAPLOADER,
                                       RegisterFilterRecord<BitmapLoaderEntry, BitmapLoaderRecord>);
PluginTypeRegistrar g_bitmapSaverType(PLUGINTYPE_BITMAPSAVER,
                                      RegisterFilterRecord<BitmapSaverEntry, BitmapSaverRecord>);

} // namespace

bool RegisterBitmapLoaderPlugin(int32 id, const String&, int32, BitmapLoaderPlugin* loader)
{
  return Add<PluginBitmapLoader>(id, REGISTRYTYPE_BITMAP_LOADER, loader, [](PluginBitmapLoader* filter) {
           return static_cast<void*>(static_cast<FileLoader*>(filter));
         }) != nullptr;
}

bool RegisterBitmapSaverPlugin(int32 id, const String& name, int32 info, BitmapSaverPlugin* saver,
                               const String* suffix)
{
  PluginBitmapSaver* filter =
    Add<PluginBitmapSaver>(id, REGISTRYTYPE_BITMAP_SAVER, saver, [](PluginBitmapSaver* object) {
      return static_cast<void*>(static_cast<BitmapSaver*>(object));
    });
  if (filter == nullptr) return false;
  filter->name = name;
  if (suffix != nullptr) filter->suffix = *suffix;
  filter->forceSuffix = (info & BITMAPSAVER_INFO_FORCESUFFIX) != 0 ? 1 : 0;
  filter->isMovie = (info & BITMAPSAVER_INFO_MOVIE) != 0 ? 1 : 0;
  return true;
}

BitmapSaver* FindBitmapSaverPlugin(int32 id)
{
  for (auto& filter : Filters<PluginBitmapSaver>())
    if (filter->GetId() == id) return filter.get();
  return nullptr;
}

void FreeBitmapFilterPlugins()
{
  FreeAll<PluginBitmapLoader>(REGISTRYTYPE_BITMAP_LOADER);
  FreeAll<PluginBitmapSaver>(REGISTRYTYPE_BITMAP_SAVER);
}
