// Description elements, loaded descriptions, the description set and the registrations of names.
#include "resource/description_resource.h"

#include <new>

#include "foundation/ge_registry.h"
#include "resource/command_resource.h"
#include "resource/description_index.h"
#include "resource/string_table.h"

namespace {

// Every registration made, in registration order; the set deletes them (and their registry entries)
// at its end. Lookups walk this list rather than trusting whatever data an entry of the registry type
// points at.
DescriptionRegistration* g_registrations = nullptr;
DescriptionRegistration* g_lastRegistration = nullptr;

DescriptionRegistration* RegistrationOf(RegistryEntry* entry)
{
  return entry != nullptr ? static_cast<DescriptionRegistration*>(entry->GetData()) : nullptr;
}

} // namespace

bool DescriptionElement::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  auto* target = dynamic_cast<DescriptionElement*>(destination);
  if (target == nullptr) return false;
  if (!target->id_.Assign(id_) && id_.GetCount() > 0) return false;
  target->settings_ = settings_;
  target->FreeChildren();
  if (!CopyChildrenTo(target, flags, translator)) return false;
  return ListNode::CopyData(destination, flags, translator);
}

Atom* DescriptionElement::GetClone(int32 flags, AliasTable* translator)
{
  auto* clone = new (std::nothrow) DescriptionElement;
  if (clone == nullptr) return nullptr;
  if (!CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

DescriptionResource::DescriptionResource()
{
  root_.GetId().PushLevel(ParameterIdLevel(DESCRIPTION_ROOT_ID, 0, 0));
}

DescriptionResource::~DescriptionResource() { DropIndex(); }

bool DescriptionResource::BuildIndex()
{
  if (index_ == nullptr) index_ = DescriptionIndex::Build(&root_);
  return index_ != nullptr;
}

void DescriptionResource::DropIndex()
{
  delete index_;
  index_ = nullptr;
}

void DescriptionResource::ClearTree()
{
  DropIndex();
  root_.GetSettings().FlushAll();
  root_.FreeChildren();
}

void DescriptionResource::CopyTo(CResourceObject* destination) const
{
  auto* target = dynamic_cast<DescriptionResource*>(destination);
  if (target == nullptr || target == this) return;
  target->ClearTree();
  target->root_.GetSettings() = root_.GetSettings();
  root_.CopyChildrenTo(&target->root_, 0, nullptr);
}

DescriptionSet::~DescriptionSet()
{
  Flush();
  // The registrations end with the set: an entry left behind would point at a deleted record.
  while (g_registrations != nullptr) {
    DescriptionRegistration* registration = g_registrations;
    g_registrations = registration->next;
    if (RegistrationOf(RegistryFind(registration->id, REGISTRYTYPE_DESCRIPTION)) == registration)
      RegistryRemove(registration->id, REGISTRYTYPE_DESCRIPTION);
    delete registration;
  }
  g_lastRegistration = nullptr;
}

CResourceObject* DescriptionSet::FindByName(const String& name)
{
  if (CResourceObject* found = CResource::FindByName(name)) return found;
  for (DescriptionRegistration* registration = g_registrations; registration != nullptr;
       registration = registration->next) {
    if (registration->name != name) continue;
    if (!DescriptionResource::Load(this, registration)) return nullptr;
    return CResource::FindByName(name);
  }
  return nullptr;
}

CResourceObject* DescriptionSet::FindById(int32 id)
{
  if (CResourceObject* found = CResource::FindById(id)) return found;
  DescriptionRegistration* registration = FindDescriptionRegistration(id);
  if (registration == nullptr || !DescriptionResource::Load(this, registration)) return nullptr;
  return CResource::FindById(id);
}

DescriptionResource* DescriptionSet::FindDescriptionByName(const String& name)
{
  return dynamic_cast<DescriptionResource*>(FindByName(name));
}

DescriptionResource* DescriptionSet::FindDescriptionById(int32 id)
{
  return dynamic_cast<DescriptionResource*>(FindById(id));
}

CResource* NewDescriptionSet() { return new (std::nothrow) DescriptionSet; }

DescriptionSet* GetProgramDescriptionSet() { return dynamic_cast<DescriptionSet*>(GetDescriptionSet()); }

DescriptionRegistration* FindDescriptionRegistration(int32 id)
{
  for (DescriptionRegistration* registration = g_registrations; registration != nullptr;
       registration = registration->next)
    if (registration->id == id) return registration;
  return nullptr;
}

bool RegisterDescription(int32 id, const String& name, GeResource* resource)
{
  if (GetProgramDescriptionSet() == nullptr) return false;
  if (RegistryFind(id, REGISTRYTYPE_DESCRIPTION) != nullptr) return false;
  auto* registration = new (std::nothrow) DescriptionRegistration;
  if (registration == nullptr) return false;
  registration->id = id;
  registration->name = name;
  registration->resource = resource != nullptr ? resource : GeGetProgramResource();
  if (!RegistryAdd(id, REGISTRYTYPE_DESCRIPTION, registration)) {
    delete registration;
    return false;
  }
  if (g_lastRegistration != nullptr)
    g_lastRegistration->next = registration;
  else
    g_registrations = registration;
  g_lastRegistration = registration;
  return true;
}
