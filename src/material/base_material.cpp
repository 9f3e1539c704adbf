// Materials: comparison, cloning and the channel preparation.
#include "material/base_material.h"

#include <new>

#include "foundation/ge_registry.h"
#include "scene/typed_container.h"

Atom* BaseMaterial::GetClone(int32 flags, AliasTable* translator)
{
  BaseList2D* clone = AllocSameType(REGISTRYTYPE_MATERIAL);
  if (clone == nullptr) return nullptr;
  if (!CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

bool BaseMaterial::Compare(const BaseMaterial* other) const
{
  return other != nullptr && other->GetType() == GetType() &&
         ContainersEqual(GetSettings(), other->GetSettings());
}

BaseBitmap* BaseMaterial::GetPreview(bool) const { return nullptr; }

bool BaseMaterial::PrepareChannels(void*, void*, void*, void*) { return true; }

ListNode* Material::Alloc() { return new (std::nothrow) Material; }

bool Material::Compare(const BaseMaterial* other) const
{
  if (!BaseMaterial::Compare(other)) return false;
  const auto* material = dynamic_cast<const Material*>(other);
  if (material == nullptr) return false;
  for (int32 i = 0; i < MATERIAL_CHANNEL_COUNT; ++i)
    if (channels_[i].GetTextureName() != material->channels_[i].GetTextureName()) return false;
  return true;
}

bool Material::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseMaterial::CopyData(destination, flags, translator)) return false;
  if (auto* target = dynamic_cast<Material*>(destination))
    for (int32 i = 0; i < MATERIAL_CHANNEL_COUNT; ++i) target->channels_[i] = channels_[i];
  return true;
}
