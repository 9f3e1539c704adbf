// BaseMaterial and Material as the scene core needs them so far: a material compares equal to another of
// the same type with equal settings, has no preview bitmap of its own and prepares its channels without
// refusal. Channels, shaders and previews belong to the materials subsystem.
#pragma once

#include "scene/base_list2d.h"

class BaseBitmap;

constexpr int32 NODE_TYPE_BASEMATERIAL = 5702;
constexpr int32 NODE_TYPE_STANDARDMATERIAL = 5703;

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
  static ListNode* Alloc();
};
