// The collectors of a document's active elements and the conversion of object names into links.
#include "scene/atom_array.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/base_tag.h"
#include "scene/typed_container.h"

namespace {

// Walks the siblings in order. An active object is appended and, unless children is true, its
// subtree is skipped. With children false, an active parent hides its active child; with true,
// both are appended.
void CollectObjects(BaseObject* object, AtomArray* array, bool children)
{
  for (; object != nullptr; object = object->GetNextObject()) {
    const bool active = object->GetBit(BIT_ACTIVE);
    if (active) array->Append(object);
    if (!active || children) CollectObjects(object->GetDownObject(), array, children);
  }
}

// Every object in the tree is visited whatever its own state. Active tags are appended object by
// object, with a parent's tags before its children's.
void CollectTags(BaseObject* object, AtomArray* array)
{
  for (; object != nullptr; object = object->GetNextObject()) {
    for (ListNode* tag = object->GetTagList()->GetFirst(); tag != nullptr; tag = tag->GetNext())
      if (static_cast<BaseList2D*>(tag)->GetBit(BIT_ACTIVE)) array->Append(tag);
    CollectTags(object->GetDownObject(), array);
  }
}

// insideActive records whether any ancestor is active. With nested false, an active object under
// an active ancestor is skipped, but its tags are still collected. Either array may be null to
// skip that kind.
void CollectBoth(BaseObject* object, AtomArray* objects, AtomArray* tags, bool nested, bool insideActive)
{
  for (; object != nullptr; object = object->GetNextObject()) {
    const bool active = object->GetBit(BIT_ACTIVE);
    if (active && objects != nullptr && (nested || !insideActive)) objects->Append(object);
    if (tags != nullptr)
      for (ListNode* tag = object->GetTagList()->GetFirst(); tag != nullptr; tag = tag->GetNext())
        if (static_cast<BaseList2D*>(tag)->GetBit(BIT_ACTIVE)) tags->Append(tag);
    CollectBoth(object->GetDownObject(), objects, tags, nested, insideActive || active);
  }
}

} // namespace

void GetActiveObjects(const BaseDocument* document, AtomArray* array, bool children)
{
  if (array == nullptr) return;
  // Each getter empties the array and resets its user id before filling it. A null document leaves
  // the array empty.
  array->Flush();
  array->SetUserID(0);
  if (document != nullptr) CollectObjects(document->GetFirstObject(), array, children);
}

void GetActiveTags(const BaseDocument* document, AtomArray* array)
{
  if (array == nullptr) return;
  array->Flush();
  array->SetUserID(0);
  if (document != nullptr) CollectTags(document->GetFirstObject(), array);
}

void GetActiveMaterials(const BaseDocument* document, AtomArray* array)
{
  if (array == nullptr) return;
  array->Flush();
  array->SetUserID(0);
  if (document == nullptr) return;
  // Only the flat material list is scanned. Nothing nested below a material is considered.
  for (ListNode* node = const_cast<BaseDocument*>(document)->GetMaterialList()->GetFirst(); node != nullptr;
       node = node->GetNext())
    if (static_cast<BaseList2D*>(node)->GetBit(BIT_ACTIVE)) array->Append(node);
}

void CollectActiveObjectsAndTags(const BaseDocument* document, AtomArray* objects, AtomArray* tags,
                                 bool nested)
{
  // Unlike the getters, this flushes nothing: results are appended to whatever the arrays already
  // hold.
  if (document != nullptr) CollectBoth(document->GetFirstObject(), objects, tags, nested, false);
}

void ConvertNameToLink(BaseList2D* element, const BaseDocument* document, int32 nameId, int32 linkId)
{
  if (element == nullptr) return;
  BaseContainer& settings = element->GetSettings();
  // With no document or no matching name, the link is set from a null object. The name entry is
  // removed in every case, so a second call finds no name.
  BaseObject* object = document != nullptr ? document->FindObject(settings.GetString(nameId)) : nullptr;
  SetContainerLink(settings, linkId, object);
  settings.RemoveData(nameId);
}
