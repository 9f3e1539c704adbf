// Materials: comparison, cloning, the channel preparation and the channels' shaders.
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
  for (int32 i = 0; i < MATERIAL_CHANNEL_COUNT; ++i) {
    const BaseChannel& mine = channels_[i];
    const BaseChannel& theirs = material->channels_[i];
    if (mine.GetTextureName() != theirs.GetTextureName()) return false;
    const BaseList2D* a = mine.GetShader();
    const BaseList2D* b = theirs.GetShader();
    if ((a == nullptr) != (b == nullptr) || (a != nullptr && a->GetType() != b->GetType())) return false;
  }
  return true;
}

bool Material::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseMaterial::CopyData(destination, flags, translator)) return false;
  if (auto* target = dynamic_cast<Material*>(destination))
    for (int32 i = 0; i < MATERIAL_CHANNEL_COUNT; ++i)
      if (!channels_[i].CopyTo(&target->channels_[i], flags, translator)) return false;
  return true;
}

BaseChannel::~BaseChannel() { delete shader_; }

void BaseChannel::SetShader(BaseList2D* shader)
{
  if (shader == shader_) return;
  delete shader_;
  shader_ = shader;
}

bool BaseChannel::CopyTo(BaseChannel* destination, int32 flags, AliasTable* translator) const
{
  if (destination == nullptr || destination == this) return false;
  destination->textureName_ = textureName_;
  BaseList2D* clone = nullptr;
  if (shader_ != nullptr) {
    Atom* copy = shader_->GetClone(flags, translator);
    clone = dynamic_cast<BaseList2D*>(copy);
    if (clone == nullptr) {
      delete copy;
      return false;
    }
  }
  destination->SetShader(clone);
  return true;
}
