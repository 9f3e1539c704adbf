// Material and shader plug-ins: the material (PluginMaterial) and channel shader (PluginShader) classes
// whose render operations call the plug-in's record, the list of problems a render collects for
// materials whose plug-in is missing, and the registration of both families (plug-in types 3 and 2)
// through the one path of every plug-in type.
#pragma once

#include <vector>

#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "hlv_material_plugin.h"
#include "material/base_material.h"

class BaseContainer;

// The class ids answered without a plug-in.
constexpr int32 NODE_TYPE_PLUGINMATERIAL = 5705;
constexpr int32 NODE_TYPE_PLUGINSHADER = 5707;
// The text after a material's name in the problem entry of a missing plug-in.
constexpr int32 IDS_PLUGIN_MISSING = 13584;

// The undo entry a material change is recorded with.
constexpr int32 UNDO_MATERIAL_DATA = 5;

// Chunks of old files inside a plug-in material: its old material data (dropped), the material's own
// chunks wrapped in one more chunk of the class id, and an old plug-in material, which loads as a
// standard material with a shader in its colour channel.
constexpr int32 CHUNK_OLD_MATERIAL_DATA = 5704;
constexpr int32 CHUNK_WRAPPED_MATERIAL = NODE_TYPE_PLUGINMATERIAL;
constexpr int32 CHUNK_OLD_PLUGIN_MATERIAL = 5706;

// The problems of one render: one text per missing plug-in material, each text once.
class RenderProblemList
{
public:
  // False when the text is there already or memory runs out.
  bool Add(const String& text);
  int32 GetCount() const { return int32(texts_.size()); }
  const String& Get(int32 index) const { return texts_[size_t(index)]; }

private:
  std::vector<String> texts_;
};

// What a render hands a material or shader at its set-up.
struct RenderInitData
{
  BaseDocument* document = nullptr;
  RenderProblemList* problems = nullptr;
};

class PluginMaterial : public BaseMaterial
{
public:
  ~PluginMaterial() override;
  // The plug-in id of the first item, else the class id.
  int32 GetType() const override;
  int32 GetDiskType() const override { return NODE_TYPE_PLUGINMATERIAL; }
  bool IsInstanceOf(int32 type) const override;
  int32 GetPluginType() const override { return PLUGINTYPE_MATERIAL; }
  bool GetPluginFlag() const override { return true; }
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  // The chunks of old files (CHUNK_OLD_*) before the element's own.
  bool ReadChunk(HyperFile* file, int32 id, int32 level) override;
  // The base material's chunks, also when an older file wrapped them (CHUNK_WRAPPED_MATERIAL).
  bool Read(HyperFile* file, int32 id, int32 level) override;
  // The undo entry of a change is one of the material's data.
  bool Message(int32 id, void* data) override;
  // Tells the plug-in (MSG_UPDATE) before the value is set.
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  // Equal types, and equal plug-in data as the plug-ins give it (MSG_MATERIAL_GIVE_SETTINGS); a
  // material without its plug-in is equal to any of its type.
  bool Compare(const BaseMaterial* other) const override;

  // The render's preparation: the plug-in is asked for its textures (MSG_MATERIAL_COLLECT_TEXTURES
  // with the document's file, the material's name and the caller's list and flags).
  bool CollectTextures(BaseDocument* document, void* list, int32 flags);
  // 1 without the plug-in.
  int32 CheckShaders(int32 a, int32 b, int32 c, int32 d) override;
  int32 GetRenderInfo();
  // The render's set-up: without the plug-in, the material is listed among the render's problems (and
  // renders as the base material); with it, the render data block is made from the settings and the
  // plug-in's answer returned.
  int32 InitRender(const RenderInitData* data);
  void FreeRender();
  // The render data block of a running render; null outside one.
  BaseContainer* GetRenderData() const { return renderData_; }
  void RenderNotify(void* a, void* b);
  // The sample operations of the render threads; without the plug-in they leave the sample as it is,
  // CalcSurface excepted, which makes the surface white.
  void Displace(VolumeData* sample);
  void ChangeNormal(VolumeData* sample);
  VolumeData* CalcSurface(VolumeData* sample);
  void CalcTransparency(VolumeData* sample);
  void CalcAlpha(VolumeData* sample);
  void CalcVolumetric(VolumeData* sample);
  // Whether the material takes part in a render pass of the kind, as its render info says.
  bool IsChannelUsed(int32 kind) override;
  // The material's colour of a kind (-1: the base answer).
  Vector GetChannelDisplayColor(int32 kind) override;
  // The standard settings (1100-1102, 1108-1126, 1130-1133, 520000000) of a container into this
  // material, then MSG_MATERIAL_TAKE_SETTINGS; and the material's settings into a container, then
  // MSG_MATERIAL_GIVE_SETTINGS.
  void MergeSettings(const BaseContainer& source) override;
  void CopySettings(BaseContainer* target) override;

  static ListNode* Alloc();

private:
  using SampleCall = void (*MaterialPluginRecord::*)(PluginDataBase*, BaseMaterial*, VolumeData*);
  const MaterialPluginRecord* Record(PluginDataBase** instance) const;
  // One sample operation of the first item's record, when the plug-in has it.
  void CallSample(SampleCall call, VolumeData* sample);
  bool ReadOldPluginMaterial(HyperFile* file, int32 level);

  BaseContainer* renderData_ = nullptr;
};

class PluginShader : public BaseList2D
{
public:
  ~PluginShader() override;
  int32 GetType() const override;
  int32 GetDiskType() const override { return NODE_TYPE_PLUGINSHADER; }
  int32 GetBaseType() const override { return NODE_TYPE_PLUGINSHADER; }
  bool IsInstanceOf(int32 type) const override;
  int32 GetPluginType() const override { return PLUGINTYPE_SHADER; }
  bool GetPluginFlag() const override { return true; }
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  bool Message(int32 id, void* data) override;
  // The shader's region of the world's icon bitmap.
  bool GetIcon(IconData* icon) const override;

  int32 GetRenderInfo();
  // INITRENDER_PLUGIN_MISSING without the plug-in.
  int32 InitRender(const RenderInitData* data);
  void FreeRender();
  // True without the plug-in.
  bool Check(int32 a, int32 b, int32 c, int32 d);
  // Black without the plug-in.
  Vector Output(const ChannelData* data);
  // The channel sampler's own form: a sample filled from the point, normal and texture coordinate and
  // two values.
  Vector Output(const Vector& point, const Vector& normal, const Vector& uvw, Real offset, Real scale);

  static ListNode* Alloc();
  // A shader of the registered shader plug-in; null for an id no shader plug-in has, or when the
  // plug-in refuses.
  static PluginShader* Alloc(int32 pluginId);

private:
  const ShaderPluginRecord* Record(PluginDataBase** instance) const;
};

// Register one of the program's own materials (registry type 8) or shaders (registry type 9) through
// the interface library, as a plug-in registers it: nodes of the id are PluginMaterial or PluginShader
// nodes holding what the allocator makes (a MaterialData or ShaderData). False, with nothing left
// registered, for a refused registration (id 0, a taken id, a missing allocator).
bool RegisterMaterialPlugin(int32 id, const String& name, int32 info, PluginDataAllocator allocator,
                            int32 level);
bool RegisterShaderPlugin(int32 id, const String& name, int32 info, PluginDataAllocator allocator,
                          int32 level);
// Deletes every material and shader entry of the plug-in tree, which withdraws their registrations.
void FreeMaterialPlugins();
