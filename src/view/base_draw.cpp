// Views and view panels: the camera link, display settings and the four views of a panel.
#include "view/base_draw.h"

#include <new>

#include "scene/base_object.h"
#include "scene/base_tag.h"

namespace {

// Builds a new T, gives it the source's registry entry and copies the data through CopyTo; if
// allocation or the copy fails, the partial clone is freed and null is returned, so no caller ever
// receives a half-copied element.
template <typename T>
Atom* CloneOf(T* source, int32 flags, AliasTable* translator)
{
  auto* clone = new (std::nothrow) T;
  if (clone == nullptr) return nullptr;
  clone->SetRegistryEntry(source->GetRegistryEntry());
  if (!source->CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}
} // namespace

BaseDraw::BaseDraw() : camera_(this) {}

ListNode* BaseDraw::Alloc() { return new (std::nothrow) BaseDraw; }

Atom* BaseDraw::GetClone(int32 flags, AliasTable* translator) { return CloneOf(this, flags, translator); }

BaseObject* BaseDraw::GetSceneCamera(const BaseDocument* document) const
{
  return static_cast<BaseObject*>(camera_.GetLink(document, NODE_TYPE_OBJECT));
}

bool BaseDraw::SetSceneCamera(BaseObject* camera) { return camera_.SetLink(camera); }

bool BaseDraw::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  // The base data is copied first; a destination that is not a BaseDraw gets only that, and the
  // copy still reports success.
  if (!BaseList2D::CopyData(destination, flags, translator)) return false;
  auto* target = dynamic_cast<BaseDraw*>(destination);
  if (target == nullptr) return true;
  camera_.CopyTo(&target->camera_, translator);
  target->displayMode_ = displayMode_;
  target->option_ = option_;
  return true;
}

ViewPanel::ViewPanel()
{
  // A view that cannot be allocated leaves its slot null instead of throwing; IsValid reports
  // this.
  for (BaseDraw*& view : views_) view = new (std::nothrow) BaseDraw;
}

ViewPanel::~ViewPanel()
{
  for (BaseDraw*& view : views_) {
    delete view;
    view = nullptr;
  }
}

ListNode* ViewPanel::Alloc()
{
  auto* panel = new (std::nothrow) ViewPanel;
  // A panel with any missing view is discarded, so Alloc returns either a complete panel or null.
  if (panel != nullptr && !panel->IsValid()) {
    delete panel;
    return nullptr;
  }
  return panel;
}

bool ViewPanel::IsValid() const
{
  for (BaseDraw* view : views_)
    if (view == nullptr) return false;
  return true;
}

Atom* ViewPanel::GetClone(int32 flags, AliasTable* translator)
{
  // Alloc is used instead of CloneOf so that the clone's four views already exist and are checked
  // before CopyData copies into them.
  auto* clone = static_cast<ViewPanel*>(Alloc());
  if (clone == nullptr) return nullptr;
  clone->SetRegistryEntry(GetRegistryEntry());
  if (!CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

bool ViewPanel::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseList2D::CopyData(destination, flags, translator)) return false;
  auto* target = dynamic_cast<ViewPanel*>(destination);
  if (target == nullptr) return true;
  // Views are copied slot by slot; a null slot on either side is skipped, but a failed view copy
  // fails the whole panel copy.
  for (int32 i = 0; i < VIEWPANEL_VIEWS; ++i)
    if (views_[i] != nullptr && target->views_[i] != nullptr &&
        !views_[i]->CopyTo(target->views_[i], flags, translator))
      return false;
  return true;
}

bool ViewPanel::Message(int32 id, void* data)
{
  // Only this message is passed to the views, and they get it before the panel's own base
  // handling, whose result is returned for every id.
  if (id == MSG_DOCUMENT_LOADED)
    for (BaseDraw* view : views_)
      if (view != nullptr) view->Message(id, data);
  return BaseList2D::Message(id, data);
}
