// The clipboard slot and the scene clipboard: copying a document's objects or materials into the slot
// and pasting clones of them into a document.
#include "scene/clipboard.h"

#include <cstddef>
#include <new>

#include "foundation/container_data.h"
#include "foundation/ge_alias_table.h"
#include "foundation/ge_event_queue.h"
#include "material/base_material.h"
#include "scene/alias_link.h"
#include "scene/atom_array.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/base_tag.h"

namespace {

// The count sits in a header as wide as the values' alignment, so that the values stay aligned.
constexpr size_t VALUES_HEADER = alignof(std::max_align_t) > sizeof(int32) ? alignof(std::max_align_t)
                                                                           : sizeof(int32);

// Steps back from the first value to the start of the block, where the count sits, so it works
// only on arrays from AllocClipValues. For example, if alignof(max_align_t) is 16, the count takes
// the first 4 bytes and the values begin at offset 16.
void* ValuesBlock(const ContainerData* values)
{
  return const_cast<char*>(reinterpret_cast<const char*>(values)) - VALUES_HEADER;
}

void FreeClipValues(ContainerData* values)
{
  if (values == nullptr) return;
  // Destroys the values in the reverse of their construction order, then frees the whole block,
  // header included. A null array does nothing.
  for (int32 i = GetClipValueCount(values) - 1; i >= 0; --i) values[i].~ContainerData();
  ::operator delete(ValuesBlock(values));
}

// The alias scope of one copy or paste: the table that re-points the links of the clones. Closing it
// resolves what is left, so that what a failed paste inserted keeps its links.
class AliasScope
{
public:
  // Alloc may leave the table null. Callers check Get() before any use, and the destructor then
  // skips Resolve.
  AliasScope() { AliasTable::Alloc(&table_); }
  ~AliasScope()
  {
    // This runs on every exit, including the early failure returns, so the links of clones that
    // were already inserted are translated before the table is freed.
    if (table_ != nullptr) Resolve();
    AliasTable::Free(&table_);
  }
  AliasScope(const AliasScope&) = delete;
  AliasScope& operator=(const AliasScope&) = delete;
  AliasTable* Get() const { return table_; }
  // Links to elements that were not cloned stay on them.
  void Resolve() { table_->Translate(true); }

private:
  AliasTable* table_ = nullptr;
};

template <class T>
T* CloneOf(Atom* element, AliasTable* table)
{
  // The table may be null, in which case nothing is re-pointed. A clone of the wrong class is
  // deleted and null is returned, so callers see one failure case for both a failed clone and a
  // type mismatch.
  Atom* clone = element->GetClone(0, table);
  auto* typed = dynamic_cast<T*>(clone);
  if (typed == nullptr) delete clone;
  return typed;
}

void ClearBitsBelow(ListNode* node)
{
  for (; node != nullptr; node = node->GetNext()) {
    // Clears every bit of each named node in the sibling chain and, recursively, in each subtree.
    // The stored clones therefore carry no selection or marks from the source.
    if (BaseList2D* named = node->AsNamed()) named->SetAllBits(0);
    ClearBitsBelow(node->GetDown());
  }
}

BaseMaterial* FindEqualMaterial(BaseDocument* document, const BaseMaterial* stored)
{
  const String name = stored->GetName();
  for (BaseMaterial* m = document->GetFirstMaterial(); m != nullptr; m = m->GetNextMaterial())
    if (m->Compare(stored) && m->GetName() == name) return m;
  return nullptr;
}

} // namespace

ContainerData* AllocClipValues(int32 count)
{
  // For example, a count of 3 requests VALUES_HEADER + 3 * sizeof(ContainerData) bytes. The count
  // is written at the front and each value is constructed in place.
  if (count <= 0) return nullptr;
  void* block = ::operator new(VALUES_HEADER + size_t(count) * sizeof(ContainerData), std::nothrow);
  if (block == nullptr) return nullptr;
  *static_cast<int32*>(block) = count;
  auto* values = reinterpret_cast<ContainerData*>(static_cast<char*>(block) + VALUES_HEADER);
  for (int32 i = 0; i < count; ++i) new (values + i) ContainerData();
  return values;
}

int32 GetClipValueCount(const ContainerData* values)
{
  // A null array gives 0, matching the null that AllocClipValues returns for a non-positive count.
  return values != nullptr ? *static_cast<const int32*>(ValuesBlock(values)) : 0;
}

// --- The slot --------------------------------------------------------------------------------------

void BaseClip::Set(int32 kind, void* content)
{
  // Release runs first, so the old content is freed according to the kind it was stored with,
  // before kind_ changes.
  Release();
  content_ = content;
  kind_ = content != nullptr ? kind : CLIP_EMPTY;
}

void BaseClip::Release()
{
  // The casts matter: deleting through void* would run no destructor. CLIP_EMPTY and unknown kinds
  // free nothing.
  switch (kind_) {
    case CLIP_OBJECTS:
    case CLIP_OBJECTS_B: delete static_cast<ObjectClip*>(content_); break;
    case CLIP_MATERIALS: delete static_cast<GeListHead*>(content_); break;
    case CLIP_VALUES: FreeClipValues(static_cast<ContainerData*>(content_)); break;
    default: break;
  }
  content_ = nullptr;
  kind_ = CLIP_EMPTY;
}

// --- Copying ---------------------------------------------------------------------------------------

bool BaseClip::CopyMaterials(BaseDocument* document)
{
  if (document == nullptr) return false;
  auto* list = new (std::nothrow) GeListHead;
  if (list == nullptr) return false;
  for (BaseMaterial* m = document->GetFirstMaterial(); m != nullptr; m = m->GetNextMaterial()) {
    // Only materials with BIT_ACTIVE are cloned, in document order, with no alias table. When none
    // are selected, the slot still receives an empty list.
    if (!m->GetBit(BIT_ACTIVE)) continue;
    BaseMaterial* clone = CloneOf<BaseMaterial>(m, nullptr);
    if (clone == nullptr) {
      // Set has not run yet, so the previous content of the slot stays.
      delete list;
      return false;
    }
    list->InsertLast(clone);
  }
  Set(CLIP_MATERIALS, list);
  return true;
}

bool BaseClip::CopyObjects(BaseDocument* document, const AtomArray& selected, AtomArray& work)
{
  if (document == nullptr) return false;
  AliasScope scope;
  auto* clip = new (std::nothrow) ObjectClip;
  if (scope.Get() == nullptr || clip == nullptr) {
    delete clip;
    return false;
  }
  // Marks are cleared first so that only materials used by this copy's objects end up marked.
  for (BaseMaterial* m = document->GetFirstMaterial(); m != nullptr; m = m->GetNextMaterial())
    m->DelBit(BIT_MATMARK);

  GetTopLevelElements(selected, work);
  for (int32 i = 0; i < work.GetCount(); ++i) {
    auto* object = dynamic_cast<BaseObject*>(work.GetIndex(i));
    if (object == nullptr) continue;
    // MULTIMSG_SUBALL sends the mark message to the object and everything below it, so materials
    // used anywhere in the copied subtree get marked.
    object->MultiMessage(MULTIMSG_SUBALL, MSG_MARK_MATERIALS, nullptr);
    // The shared alias table lets links between copied objects, and links to the materials cloned
    // below, be re-pointed to the clones once the scope resolves.
    BaseObject* clone = CloneOf<BaseObject>(object, scope.Get());
    if (clone == nullptr) {
      delete clip;
      return false;
    }
    // At the top level the clone keeps its place in space.
    clone->SetMl(object->GetMg(), true);
    clip->objects.InsertLast(clone);
  }
  for (BaseMaterial* m = document->GetFirstMaterial(); m != nullptr; m = m->GetNextMaterial()) {
    if (!m->GetBit(BIT_MATMARK)) continue;
    BaseMaterial* clone = CloneOf<BaseMaterial>(m, scope.Get());
    if (clone == nullptr) {
      delete clip;
      return false;
    }
    clip->materials.Insert(clone, nullptr, nullptr);
  }
  // Resolve waits until objects and materials are both cloned, so that object links to marked
  // materials land on the material clones.
  scope.Resolve();
  ClearBitsBelow(clip->objects.GetFirst());
  Set(CLIP_OBJECTS, clip);
  return true;
}

// --- Pasting ---------------------------------------------------------------------------------------

bool BaseClip::Paste(BaseDocument* document)
{
  // CLIP_OBJECTS_B and CLIP_VALUES contents are not pasted here and give false.
  if (document == nullptr || content_ == nullptr) return false;
  if (kind_ == CLIP_OBJECTS) return PasteObjects(document);
  if (kind_ == CLIP_MATERIALS) return PasteMaterials(document);
  return false;
}

bool BaseClip::PasteMaterials(BaseDocument* document)
{
  // All materials are deselected first, so only the pasted ones end up selected. Each clone goes
  // after the previous one, starting from a null predecessor, which keeps the stored order.
  document->SetActiveMat(nullptr, 0);
  BaseMaterial* previous = nullptr;
  for (ListNode* node = static_cast<GeListHead*>(content_)->GetFirst(); node != nullptr;
       node = node->GetNext()) {
    // No alias table is used, so links held by these clones are not re-pointed.
    BaseMaterial* clone = CloneOf<BaseMaterial>(node, nullptr);
    if (clone == nullptr) return false;
    document->InsertMaterial(clone, previous, true);
    document->AddUndo(UNDO_NEW, clone);
    document->SetActiveMat(clone, 1);
    previous = clone;
  }
  GeEventAddRedraw(0);
  return true;
}

bool BaseClip::PasteObjects(BaseDocument* document)
{
  auto* clip = static_cast<ObjectClip*>(content_);
  AliasScope scope;
  if (scope.Get() == nullptr) return false;
  // Materials come before objects. Their alias targets must be in the table before the object
  // clones are made, so that object links can be re-pointed.
  document->SetActiveMat(nullptr, 0);
  for (ListNode* node = clip->materials.GetFirst(); node != nullptr; node = node->GetNext()) {
    auto* stored = static_cast<BaseMaterial*>(node);
    if (BaseMaterial* existing = FindEqualMaterial(document, stored)) {
      // The pasted objects' links to the stored material end on the document's own.
      AliasIdentity* target = existing->RequireAliasIdentity();
      if (target == nullptr) return false;
      // A stored material without an identity has no key to map and is simply skipped. Otherwise
      // its 8-byte key is redirected to the document's own material.
      if (AliasIdentity* identity = stored->GetAliasIdentity()) {
        uchar key[8];
        identity->GetKey(key);
        if (!scope.Get()->SetTarget(key, target)) return false;
      }
      continue;
    }
    BaseMaterial* clone = CloneOf<BaseMaterial>(stored, scope.Get());
    if (clone == nullptr) return false;
    document->InsertMaterial(clone, nullptr, false);
    document->AddUndo(UNDO_NEW, clone);
    document->SetActiveMat(clone, 1);
  }

  document->SetActiveObject(nullptr, 0);
  // Each inserted first, from the last: the pasted objects keep the stored order.
  for (ListNode* node = clip->objects.GetLast(); node != nullptr; node = node->GetPred()) {
    BaseObject* clone = CloneOf<BaseObject>(node, scope.Get());
    if (clone == nullptr) return false;
    document->InsertObject(clone, nullptr, nullptr, true);
    document->AddUndo(UNDO_NEW, clone);
    document->SetActiveObject(clone, 1);
  }
  document->FitTimeToAnimation();
  // This resolves only after both loops, so object links reach both material clones and reused
  // materials.
  scope.Resolve();
  GeEventAddRedraw(0);
  return true;
}
