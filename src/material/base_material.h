// BaseMaterial, the common base of every material of a document, and Material, the standard material
// with its thirteen channels. A material lives in the document's material list; it keeps the shader
// instances its channels use in its own shader list, counts its changes for the editors, and gives the
// renderer and the plug-in interface its render operations. Previews and editor textures are drawn by
// the material preview and are not kept yet: a material writes empty pictures.
#pragma once

#include "foundation/ge_list_head.h"
#include "foundation/ge_vector.h"
#include "material/base_channel.h"
#include "scene/base_list2d.h"

class BaseBitmap;
class PluginShader;

constexpr int32 NODE_TYPE_BASEMATERIAL = 5702;
constexpr int32 NODE_TYPE_STANDARDMATERIAL = 5703;

// The chunks of materials: the base material's own (name and pictures) and the standard material's
// channels.
constexpr int32 CHUNK_BASEMATERIAL = 110012;
constexpr int32 CHUNK_MATERIAL = NODE_TYPE_STANDARDMATERIAL;

// The element bit of a material whose preview is to be drawn again.
constexpr int32 BIT_MATERIAL_PREVIEW_DIRTY = 32;

// The channels of a Material, by id.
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

// Parameters of the standard material that its channels and readers touch.
enum : int32
{
  MATERIAL_BUMP_STRENGTH = 1009,
  MATERIAL_ENVIRONMENT_EXCLUSIVE = 1028,
  MATERIAL_COLOR_COLOR = 2100,
  MATERIAL_COLOR_BRIGHTNESS = 2101,
  MATERIAL_LUMINANCE_COLOR = 2300,
  MATERIAL_LUMINANCE_BRIGHTNESS = 2301,
  // The channel switches: 2000 + the editor's position of the channel.
  MATERIAL_SWITCH_FIRST = 2000,
  MATERIAL_SWITCH_LAST = 2012,
};

class BaseMaterial : public BaseList2D
{
public:
  BaseMaterial();
  // Destroys the shader list with the shaders still in it.
  ~BaseMaterial() override;

  int32 GetType() const override { return NODE_TYPE_BASEMATERIAL; }
  int32 GetBaseType() const override { return NODE_TYPE_BASEMATERIAL; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == GetType() || type == NODE_TYPE_BASEMATERIAL || BaseList2D::IsInstanceOf(type);
  }
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  // The named element's data, then the material chunk: the name and three empty pictures (preview,
  // editor texture and its mask).
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  // Counts MSG_UPDATE and MSG_MARK_DIRTY; MSG_QUERY_STATE marks the preview dirty.
  bool Message(int32 id, void* data) override;
  // The named element's lists, then the shader list.
  int32 GetSubLists(SubListRecord* table, int32 capacity) override;

  // The shaders of the material's channels. A shader goes in after the given one, or first.
  GeListHead* GetShaderList() { return &shaders_; }
  PluginShader* GetFirstShader() const;
  void InsertShader(PluginShader* shader, PluginShader* after);

  // The preview bitmap; null while materials have no previews.
  BaseBitmap* GetPreview(bool useDefault) const;
  void SetPreviewDirty(bool dirty);
  bool IsPreviewDirty() const { return GetBit(BIT_MATERIAL_PREVIEW_DIRTY); }
  // The settings' change counter plus the material's own.
  int32 GetDirtyCount() const;

  virtual bool PrepareChannels(void* a, void* tag, void* b, void* c);
  // The render operations that the renderer, the editors and the plug-in interface call on any
  // material. Whether the material uses a channel, or takes part in a render pass, of the kind.
  virtual bool IsChannelUsed(int32 kind);
  // The flat colour of a channel (-1: the whole material); white while there is no preview.
  virtual Vector GetChannelDisplayColor(int32 channel);
  // Equal type and settings.
  virtual bool Compare(const BaseMaterial* other) const;
  // Takes the settings of another material (the base: all of them, as they are) and gives its own.
  virtual void MergeSettings(const BaseContainer& settings);
  virtual void CopySettings(BaseContainer* out);
  // Asked with four values before the material's shaders are used: 0 keeps them out.
  virtual int32 CheckShaders(int32 a, int32 b, int32 c, int32 d);

  BaseMaterial* GetNextMaterial() const { return static_cast<BaseMaterial*>(GetNext()); }

private:
  int32 changeCount_ = 0;
  int32 changeCount2_ = 0;
  GeListHead shaders_;
};

class Material : public BaseMaterial
{
public:
  Material();
  // The channels delete their shaders before the base destroys the shader list.
  ~Material() override = default;

  int32 GetType() const override { return NODE_TYPE_STANDARDMATERIAL; }
  // Channel 0 to 12; null outside.
  BaseChannel* GetChannel(int32 index)
  {
    return index >= 0 && index < MATERIAL_CHANNEL_COUNT ? &channels_[index] : nullptr;
  }
  const BaseChannel* GetChannel(int32 index) const { return const_cast<Material*>(this)->GetChannel(index); }
  // The switch of channel 0 to 12 (not 0: on); 0 outside, and outside it is not set.
  int32 GetChannelState(int32 index) const;
  void SetChannelState(int32 index, int32 state);
  // The ids of the settings that hold the channel's colour, brightness, mix strength and mix mode.
  static ChannelParameterIds GetChannelParameterIds(int32 channel);

  // The base material's data, then chunk 5703: for each channel its switch and its chunk.
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  // Undo and state messages are the material's; every other one goes through the channels first.
  bool Message(int32 id, void* data) override;

  // Equal switches, channels and settings.
  bool Compare(const BaseMaterial* other) const override;
  Vector GetChannelDisplayColor(int32 channel) override;
  // The given entries replace those of the same ids; the others stay.
  void MergeSettings(const BaseContainer& settings) override;
  // The check of every switched-on channel's shader; the first 0 answers.
  int32 CheckShaders(int32 a, int32 b, int32 c, int32 d) override;

  static ListNode* Alloc();

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  // The layout of files older than the current channel chunks.
  bool ReadOldLayout(HyperFile* file, int32 level);

  BaseChannel channels_[MATERIAL_CHANNEL_COUNT];
  int32 switches_[MATERIAL_CHANNEL_COUNT] = {};
};
