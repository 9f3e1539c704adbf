// The plug-in tree: linking of entries and the depth-first lookups.
#include "plugin/plugin_entry.h"

#include <memory>
#include <new>
#include <vector>

namespace {

PluginEntry* g_first = nullptr;

// The entry of a registered custom GUI type: it forwards to the type object, which it owns.
class CustomGuiTypeEntry : public CustomGuiRegistration
{
public:
  CustomGuiTypeEntry(const String& name, int32 info, CustomGuiType* type)
      : CustomGuiRegistration(type->GetId(), name), info_(info), type_(type)
  {}
  const char* GetResourceSymbol() const override { return type_->GetSymbol(); }
  const ResourceDataTypeKeyword* GetProperties() const override { return type_->GetProperties(); }
  int32 GetResourceDataTypes(const int32** types) const override
  {
    if (types == nullptr) return 0;
    *types = nullptr;
    const int32 count = type_->GetResourceDataTypes(types);
    return *types != nullptr && count > 0 ? count : 0;
  }
  int32 GetInfo() const override { return info_; }
  CustomGuiType* GetType() const override { return type_.get(); }

private:
  int32 info_;
  std::unique_ptr<CustomGuiType> type_;
};

// The entries the host made, deleted at the end; they unlink themselves from the tree.
std::vector<PluginEntry*>& HostEntries()
{
  static std::vector<PluginEntry*> entries;
  return entries;
}

PluginEntry* FindBelow(PluginEntry* entry, int32 pluginId, int32 type)
{
  for (; entry != nullptr; entry = entry->GetNext()) {
    if (entry->GetPluginId() == pluginId && (type == PLUGINTYPE_ANY || entry->GetPluginType() == type))
      return entry;
    if (PluginEntry* found = FindBelow(entry->GetDown(), pluginId, type)) return found;
  }
  return nullptr;
}

} // namespace

PluginEntry::~PluginEntry()
{
  while (down_ != nullptr) delete down_; // each child unlinks itself
  Remove();
}

void PluginEntry::InsertUnderLast(PluginEntry* parent)
{
  if (parent == nullptr || up_ != nullptr || prev_ != nullptr || next_ != nullptr) return;
  up_ = parent;
  PluginEntry* last = parent->down_;
  if (last == nullptr) {
    parent->down_ = this;
    return;
  }
  while (last->next_ != nullptr) last = last->next_;
  last->next_ = this;
  prev_ = last;
}

void PluginEntry::AppendSibling(PluginEntry* entry)
{
  if (entry == nullptr || entry == this || entry->up_ != nullptr || entry->prev_ != nullptr ||
      entry->next_ != nullptr)
    return;
  PluginEntry* last = this;
  while (last->next_ != nullptr) last = last->next_;
  last->next_ = entry;
  entry->prev_ = last;
  entry->up_ = up_;
}

void PluginEntry::Remove()
{
  if (g_first == this) g_first = next_;
  if (prev_ != nullptr)
    prev_->next_ = next_;
  else if (up_ != nullptr)
    up_->down_ = next_;
  if (next_ != nullptr) next_->prev_ = prev_;
  up_ = prev_ = next_ = nullptr;
}

bool CustomGuiRegistration::ShowsDataType(int32 type) const
{
  const int32* types = nullptr;
  const int32 count = GetResourceDataTypes(&types);
  for (int32 i = 0; types != nullptr && i < count; ++i)
    if (types[i] == type) return true;
  return false;
}

PluginEntry* GetFirstPluginEntry() { return g_first; }

void SetFirstPluginEntry(PluginEntry* first) { g_first = first; }

PluginEntry* FindPluginEntry(int32 pluginId, int32 type) { return FindBelow(g_first, pluginId, type); }

bool RegisterCustomGuiPlugin(const String& name, int32 info, CustomGuiType* type)
{
  if (type == nullptr || FindPluginEntry(type->GetId(), PLUGINTYPE_CUSTOMGUI) != nullptr) return false;
  std::vector<PluginEntry*>& entries = HostEntries();
  try {
    entries.reserve(entries.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto* entry = new (std::nothrow) CustomGuiTypeEntry(name, info, type);
  if (entry == nullptr) return false;
  if (g_first == nullptr)
    g_first = entry;
  else
    g_first->AppendSibling(entry);
  entries.push_back(entry);
  return true;
}

void FreeCustomGuiPlugins()
{
  std::vector<PluginEntry*>& entries = HostEntries();
  // Newest first, so that an entry is never deleted through a parent that went before it.
  while (!entries.empty()) {
    delete entries.back();
    entries.pop_back();
  }
}
