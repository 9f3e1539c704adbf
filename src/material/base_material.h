// BaseMaterial and Material as the scene core needs them so far: a material compares equal to another of
// the same type with equal settings, has no preview bitmap of its own and prepares its channels without
// refusal; a Material's channels carry their texture names. Shaders and previews belong to the
// materials subsystem.
#pragma once

#include "scene/base_list2d.h"

class BaseBitmap;

constexpr int32 NODE_TYPE_BASEMATERIAL = 5702;
constexpr int32 NODE_TYPE_STANDARDMATERIAL = 5703;

// The channels of a Material, by index.
enum : int32
{
  CHANNEL_COLOR = 0,
  CHANNEL_LUMINANCE = 1,
  CHANNEL_TRANSPARENCY = 2,
  CHANNEL_REFLECTION = 3,
  CHANNEL_ENVIRONMENT = 4,
  CHANNEL_FOG = 5,
  CHANNEL_BUMP = 6,
  CHANNEL_ALPHA = 7,
  CHANNEL_SPECULAR = 8,
  CHANNEL_SPECULARCOLOR = 9,
  CHANNEL_GLOW = 10,
  CHANNEL_DISPLACEMENT = 11,
  CHANNEL_DIFFUSION = 12,
  MATERIAL_CHANNEL_COUNT = 13,
};

// One channel of a Material: so far the name of its texture file, or the shader that colours it in
// place of a texture. The channel owns its shader; a copy of the channel holds a clone of it.
class BaseChannel
{
public:
  BaseChannel() = default;
  BaseChannel(const BaseChannel&) = delete;
  BaseChannel& operator=(const BaseChannel&) = delete;
  ~BaseChannel();

  const String& GetTextureName() const { return textureName_; }
  void SetTextureName(const String& name) { textureName_ = name; }
  bool HasTexture() const { return textureName_.GetLength() > 0 || shader_ != nullptr; }
  BaseList2D* GetShader() const { return shader_; }
  // Deletes the shader the channel had and takes this one (null: none).
  void SetShader(BaseList2D* shader);
  // The texture name and a clone of the shader into the destination; false when the clone fails.
  bool CopyTo(BaseChannel* destination, int32 flags, AliasTable* translator) const;

private:
  String textureName_;
  BaseList2D* shader_ = nullptr;
};

class BaseMaterial : public BaseList2D
{
public:
  int32 GetType() const override { return NODE_TYPE_BASEMATERIAL; }
  int32 GetBaseType() const override { return NODE_TYPE_BASEMATERIAL; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == GetType() || type == NODE_TYPE_BASEMATERIAL || BaseList2D::IsInstanceOf(type);
  }
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  virtual bool Compare(const BaseMaterial* other) const;
  // The preview bitmap; null while materials have no previews.
  BaseBitmap* GetPreview(bool useDefault) const;
  virtual bool PrepareChannels(void* a, void* tag, void* b, void* c);

  BaseMaterial* GetNextMaterial() const { return static_cast<BaseMaterial*>(GetNext()); }
};

class Material : public BaseMaterial
{
public:
  int32 GetType() const override { return NODE_TYPE_STANDARDMATERIAL; }
  bool Compare(const BaseMaterial* other) const override;
  // Channel 0 to 12; null outside.
  BaseChannel* GetChannel(int32 index)
  {
    return index >= 0 && index < MATERIAL_CHANNEL_COUNT ? &channels_[index] : nullptr;
  }
  const BaseChannel* GetChannel(int32 index) const { return const_cast<Material*>(this)->GetChannel(index); }
  static ListNode* Alloc();

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  BaseChannel channels_[MATERIAL_CHANNEL_COUNT];
};
