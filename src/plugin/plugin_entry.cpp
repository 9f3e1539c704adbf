// The plug-in tree: linking of entries and the depth-first lookups.
#include "plugin/plugin_entry.h"

#include <algorithm>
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
  // The tree may go before the host's own list of its entries.
  std::vector<PluginEntry*>& entries = HostEntries();
  std::erase(entries, this);
}

bool PluginEntry::IsLinked() const
{
  return up_ != nullptr || prev_ != nullptr || next_ != nullptr || g_first == this;
}

void PluginEntry::InsertUnderLast(PluginEntry* parent)
{
  if (parent == nullptr || IsLinked()) return;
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
  if (entry == nullptr || entry == this || entry->IsLinked()) return;
  PluginEntry* last = this;
  while (last->next_ != nullptr) last = last->next_;
  last->next_ = entry;
  entry->prev_ = last;
  entry->up_ = up_;
}

void PluginEntry::InsertAfter(PluginEntry* pred)
{
  if (pred == nullptr || pred == this || IsLinked()) return;
  up_ = pred->up_;
  prev_ = pred;
  next_ = pred->next_;
  if (next_ != nullptr) next_->prev_ = this;
  pred->next_ = this;
}

void PluginEntry::InsertUnder(PluginEntry* parent)
{
  if (parent == this || IsLinked()) return;
  PluginEntry*& first = parent != nullptr ? parent->down_ : g_first;
  up_ = parent;
  next_ = first;
  if (next_ != nullptr) next_->prev_ = this;
  first = this;
}

void PluginEntry::InsertBefore(PluginEntry* next)
{
  if (next == nullptr || next == this || IsLinked()) return;
  if (next->prev_ != nullptr) {
    InsertAfter(next->prev_);
    return;
  }
  if (next->up_ == nullptr && g_first != next) return; // not in the tree
  InsertUnder(next->up_);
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

PluginFolderEntry::PluginFolderEntry(const Filename& folder) : PluginEntry(-1, folder.GetLastString())
{
  SetPluginEntryFile(this, folder, -1, 0);
}

void SetPluginEntryFile(PluginEntry* entry, const Filename& path, int32 id, int32 info)
{
  if (entry == nullptr) return;
  const String last = path.GetLastString();
  Filename file = path.GetDirectory();
  if (last.Content())
    file = Filename::Add(file, Filename(last.Left(1).ToUpper() + last.SubStr(1, last.GetLength() - 1)));
  entry->file_ = file;
  entry->id_ = id;
  entry->info_ = info;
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

void FreePluginTree()
{
  while (g_first != nullptr) delete g_first; // each entry unlinks itself
}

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
  while (!entries.empty()) delete entries.back(); // each entry leaves the list
}
