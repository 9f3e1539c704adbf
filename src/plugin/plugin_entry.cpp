// The plug-in tree: linking of entries and the depth-first lookups.
#include "plugin/plugin_entry.h"

#include "plugin/plugin_host.h"

namespace {

// The first root entry; root entries are siblings with a null up_, so g_first also marks a lone
// root as linked.
PluginEntry* g_first = nullptr;

// Depth first: an entry is tested before its children, and its children before its next sibling,
// so the first match in that order wins.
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
  // Registrations that follow go where this entry stood, not after or under a deleted entry.
  PluginEntry* parent = GetCurrentPluginParent();
  PluginEntry* previous = GetPreviousPluginEntry();
  // When this entry is the current parent, later registrations go under its own parent after its
  // predecessor; when it is only the previous entry, its predecessor becomes the previous entry.
  if (parent == this || previous == this)
    SetCurrentPluginPlace(GetCurrentPluginFile(), GetCurrentPluginFolder(), parent == this ? up_ : parent,
                          prev_);
  Remove();
}

bool PluginEntry::IsLinked() const
{
  // A root that is the tree's only entry has no links at all, so the g_first test is what shows it
  // as linked.
  return up_ != nullptr || prev_ != nullptr || next_ != nullptr || g_first == this;
}

void PluginEntry::InsertUnderLast(PluginEntry* parent)
{
  // Unlike InsertUnder, a null parent is refused here, so this never adds a root.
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
  // The appended entry takes this entry's parent, which is null when this is a root.
  entry->up_ = up_;
}

void PluginEntry::InsertAfter(PluginEntry* pred)
{
  if (pred == nullptr || pred == this || IsLinked()) return;
  // With a root as pred, up_ stays null and the entry joins the roots.
  up_ = pred->up_;
  prev_ = pred;
  next_ = pred->next_;
  if (next_ != nullptr) next_->prev_ = this;
  pred->next_ = this;
}

void PluginEntry::InsertUnder(PluginEntry* parent)
{
  if (parent == this || IsLinked()) return;
  // A reference to the slot holding the first child, either parent's down_ or g_first, so the same
  // steps link a child or a root.
  PluginEntry*& first = parent != nullptr ? parent->down_ : g_first;
  up_ = parent;
  next_ = first;
  if (next_ != nullptr) next_->prev_ = this;
  first = this;
}

void PluginEntry::InsertBefore(PluginEntry* next)
{
  if (next == nullptr || next == this || IsLinked()) return;
  // With a predecessor, next's place is reached through InsertAfter; a first entry is reached
  // through InsertUnder with next's parent.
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
  // A first child hands its parent's down_ to its successor; down_ is left alone, so the subtree
  // moves with the entry.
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
  // The first character of the last part is raised: "foo.so" becomes "Foo.so"; an empty last part
  // leaves only the directory.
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
  // A null array answers false whatever count is.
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
