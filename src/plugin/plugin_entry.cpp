// The plug-in tree: linking of entries and the depth-first lookups.
#include "plugin/plugin_entry.h"

namespace {

PluginEntry* g_first = nullptr;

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
  if (entry == nullptr || entry == this || entry->up_ != nullptr || entry->prev_ != nullptr || entry->next_ != nullptr)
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
  if (prev_ != nullptr) prev_->next_ = next_;
  else if (up_ != nullptr) up_->down_ = next_;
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

PluginEntry* FindPluginEntry(int32 pluginId, int32 type)
{
  return FindBelow(g_first, pluginId, type);
}
