// Description elements, loaded descriptions, the description set and the registrations of names.
#include "resource/description_resource.h"

#include <atomic>
#include <cstdint>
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

// Counts the changes of the descriptions and their registrations; a remembered answer holds only while
// the count is the one it was found under. Even values only: 0 marks an empty slot of the cache.
std::atomic<uint32> g_descriptionGeneration{2};

void ForgetRememberedDescriptions() { g_descriptionGeneration.fetch_add(2, std::memory_order_acq_rel); }

// A direct-mapped table per thread: a program has a few hundred element types, and the few that a frame
// sets parameters of stay in their slots.
struct RememberedDescription
{
  int32 type = 0;
  uint32 generation = 0;
  DescriptionResource* found = nullptr;
};
constexpr uint32 REMEMBERED_SLOTS = 64;
thread_local RememberedDescription t_remembered[REMEMBERED_SLOTS];

RememberedDescription& SlotOf(int32 type)
{
  // Type ids run in blocks of neighbours: a multiplicative hash spreads them over the slots.
  return t_remembered[(uint32(type) * 0x9E3779B1u) >> 26];
}
static_assert(REMEMBERED_SLOTS == 1u << (32 - 26));

struct RememberedLimits
{
  const DescriptionResource* description = nullptr;
  ParameterIdLevel parameter;
  uint32 generation = 0;
  VectorLimits limits;
};
thread_local RememberedLimits t_limits[REMEMBERED_SLOTS];

RememberedLimits& SlotOf(const DescriptionResource* description, const ParameterIdLevel& parameter)
{
  // The few vector parameters of a description are neighbours; the description's address spreads
  // the descriptions apart.
  const auto address = uint32(reinterpret_cast<uintptr_t>(description) >> 4);
  return t_limits[((address ^ uint32(parameter.id)) * 0x9E3779B1u) >> 26];
}

} // namespace

bool FindRememberedDescription(int32 type, DescriptionResource** found, uint32* stamp)
{
  const uint32 generation = g_descriptionGeneration.load(std::memory_order_acquire);
  const RememberedDescription& slot = SlotOf(type);
  if (generation != 0 && slot.generation == generation && slot.type == type) {
    *found = slot.found;
    return true;
  }
  *stamp = generation;
  return false;
}

void RememberDescription(int32 type, DescriptionResource* found, uint32 stamp)
{
  // A change during the search makes the answer one of the old state: the slot keeps nothing then.
  if (stamp == 0 || g_descriptionGeneration.load(std::memory_order_acquire) != stamp) return;
  RememberedDescription& slot = SlotOf(type);
  slot.type = type;
  slot.generation = stamp;
  slot.found = found;
}

const VectorLimits* FindRememberedLimits(const DescriptionResource* description,
                                         const ParameterIdLevel& parameter, uint32* stamp)
{
  const uint32 generation = g_descriptionGeneration.load(std::memory_order_acquire);
  const RememberedLimits& slot = SlotOf(description, parameter);
  if (generation != 0 && slot.generation == generation && slot.description == description &&
      slot.parameter.id == parameter.id && slot.parameter.dtype == parameter.dtype &&
      slot.parameter.creator == parameter.creator)
    return &slot.limits;
  *stamp = generation;
  return nullptr;
}

void RememberLimits(const DescriptionResource* description, const ParameterIdLevel& parameter,
                    const VectorLimits& limits, uint32 stamp)
{
  if (stamp == 0 || g_descriptionGeneration.load(std::memory_order_acquire) != stamp) return;
  RememberedLimits& slot = SlotOf(description, parameter);
  slot.description = description;
  slot.parameter = parameter;
  slot.generation = stamp;
  slot.limits = limits;
}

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

DescriptionSet::DescriptionSet() : CResource(CRESOURCE_DESCRIPTIONS) { ForgetRememberedDescriptions(); }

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
  ForgetRememberedDescriptions();
}

void DescriptionSet::Flush()
{
  CResource::Flush();
  ForgetRememberedDescriptions();
}

void DescriptionSet::Changed()
{
  CResource::Changed();
  ForgetRememberedDescriptions();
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
  ForgetRememberedDescriptions();
  return true;
}
