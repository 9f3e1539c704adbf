// (placeholder until description objects land)
#include "resource/description.h"
#include <new>


#include "foundation/base_container.h"
#include "scene/ge_list_head.h"

Description* Description::Create() { return new (std::nothrow) Description; }
void Description::Free(Description** description)
{
  if (description == nullptr) return;
  delete *description;
  *description = nullptr;
}
Description::Description() = default;
Description::~Description() { delete entries_; }
bool Description::SetResource(DescriptionResource* resource, bool) { current_ = resource; return true; }
bool Description::LoadById(int32) { return false; }
bool Description::LoadByName(const String&) { return false; }
const BaseContainer* Description::GetParameter(const ParameterId&, BaseContainer*, const AtomArray*) { return nullptr; }
BaseContainer* Description::GetParameterI(const ParameterId&, const AtomArray*) { return nullptr; }
bool Description::SetParameter(const ParameterId&, const BaseContainer&, const ParameterId&) { return false; }
bool Description::FindParameter(const ParameterId&, const AtomArray*, ParameterId*) { return false; }
DescriptionIterator* Description::CreateIterator() { return nullptr; }
bool Description::GetNext(DescriptionIterator*, const BaseContainer**, ParameterId*, ParameterId*) { return false; }
void Description::FreeIterator(DescriptionIterator** iterator) { if (iterator) *iterator = nullptr; }
void Description::SetScope(const ParameterId& scope) { scoped_ = true; scope_ = scope; }
const ParameterId* Description::GetScope() const { return scoped_ ? &scope_ : nullptr; }
bool Description::LoadForElements(const ParameterId&, const AtomArray*, const ResourceDataTypeRecord*,
                                  const BaseContainer*, ParameterId*)
{
  return false;
}
bool Description::IsSameTree(const DescriptionResource*, int32*) const { return false; }
bool Description::Intersect(const DescriptionResource*, int32*) { return false; }
GeListHead* Description::GetEntryTree(const AtomArray*) { return nullptr; }
void Description::BuildEntryTree(GeListHead*, const AtomArray*) {}
bool Description::IsSameLayout(GeListHead*, const AtomArray*) { return false; }
bool Description::GetParameterNames(BaseContainer*) { return false; }
bool Description::FindParameterByEntryId(int32, ParameterId*) { return false; }
bool Description::IsRootId(const ParameterId& id) { return id.GetCount() >= 1 && id.GetLevel(0).id == 1000491; }
bool Description::MakePrivate() { return false; }
