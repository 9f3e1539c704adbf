// The texture tag: assigns one material to its object and says how it is projected onto it. The
// projection (placement, size, rotation, tiling, projection kind, restriction and the material link)
// is a TextureProjection embedded in the tag, the same record the texture keys of the animation use.
// The tag shows the material's preview as its icon and its name in the display name, follows material
// replacement, and hands its edit button to the painting module.
#pragma once

#include "description/Ttexture.h"
#include "foundation/ge_matrix.h"
#include "resource/parameter_id.h"
#include "scene/alias_link.h"
#include "scene/base_tag.h"

class BaseMaterial;

constexpr int32 NODE_TYPE_TEXTURETAG = 5616;
constexpr int32 CHUNK_TEXTURE_PROJECTION = 110010;
constexpr int32 TEXTURE_PROJECTION_LEVEL = 3;
constexpr int32 TEXTURE_TAG_MODULE_PRIORITY = 4999;
// The painting module's command that the edit button hands to the world's command dispatcher.
constexpr int32 COMMAND_PAINT_TEXTURE = 170225;

// Projection kinds the object class sets on new texture tags.
enum : int32
{
  TEXTURETAG_PROJECTION_FLAT = 2,
  TEXTURETAG_PROJECTION_FRONTAL = 4,
};

// Messages of the texture tag.
enum : int32
{
  MSG_DESCRIPTION_COMMAND = 18,
};

// The data of MSG_DESCRIPTION_COMMAND: the button that was pressed.
struct DescriptionCommand
{
  ParameterId id;
};

// The data of MSG_MARK_MATERIALS when a material is replaced by another; without data the message marks
// the materials in use.
struct MarkMaterialsData
{
  BaseList2D* oldMaterial = nullptr;
  BaseList2D* newMaterial = nullptr;
};

// What the texture tag asks of the world and the painting module, installed by them; without a hook the
// edit button does nothing and no tag counts as the painted one.
struct TextureTagHooks
{
  // The world's command dispatcher.
  void (*command)(int32 id) = nullptr;
  // The texture tag the painting module works on, resolved in the world's active document.
  BaseTag* (*paintedTag)() = nullptr;
};
TextureTagHooks& GetTextureTagHooks();

class TextureProjection : public Atom
{
public:
  TextureProjection() = default;

  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;

  // The linked element when it is a material in the document; null otherwise.
  BaseMaterial* GetMaterial(const BaseDocument* document) const;
  void SetMaterial(BaseList2D* element) { material.SetLink(element); }
  void SetRotation(const Vector& hpb);
  // Placement with size and correction; GetMl after SetMl gives back the matrix that was set.
  Matrix GetMl() const;
  // The rotation and position alone.
  Matrix GetMln() const;
  void SetMl(const Matrix& m);

  Vector position;
  Vector size{100.0f, 100.0f, 100.0f};
  Vector rotation;
  Matrix rotationMatrix;
  Matrix correction;
  Real offsetX = 0.0f;
  Real offsetY = 0.0f;
  Real lengthX = 1.0f;
  Real lengthY = 1.0f;
  int32 tile = 1;
  int32 seamless = 0;
  int32 mix = 0;
  int32 projectionKind = 0;
  int32 side = 0;
  String restriction;
  AliasLink material;

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;
};

class TextureTag : public BaseTag
{
public:
  TextureTag();

  int32 GetType() const override { return NODE_TYPE_TEXTURETAG; }
  int32 GetInfo() const override { return TAG_INFO_DISPLAY | TAG_INFO_MULTIPLE | TAG_INFO_KEEP; }
  String GetDefaultName() const override;
  // The tag's kind and the name of its material.
  String GetPluginDisplayName() const override;
  // The material's preview, else the default icon.
  bool GetPluginIcon(IconData* icon) const override;

  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  bool Message(int32 id, void* data) override;
  bool GetDescription(Description* description, int32 flags) override;
  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;

  using BaseTag::CopyData;
  bool CopyData(BaseTag* destination, AliasTable* translator) override;
  void DrawIcon(int32 x, int32 y, EmuWindow* target) override;
  bool PrepareMaterial(void* a, void* b, void* c) override;

  TextureProjection& GetProjection() { return projection_; }
  const TextureProjection& GetProjection() const { return projection_; }
  // The linked material in the tag's document, or null.
  BaseMaterial* GetMaterial() const;
  static ListNode* Alloc();

private:
  TextureProjection projection_;
};

// The module's bitmaps: the default icon (crossed out) and the scratch bitmap previews are scaled into.
bool TextureTagModuleStart();
void TextureTagModuleEnd();
