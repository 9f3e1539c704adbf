// Material and shader plug-ins: the material (PluginMaterial) and channel shader (PluginShader) classes
// whose render operations call the plug-in's, the list of problems a render collects for materials
// whose plug-in is missing, and the registration of both families.
#pragma once

#include <vector>

#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "hlv_plugin.h"
#include "material/base_material.h"

class BaseContainer;

// The class ids answered without a plug-in.
constexpr int32 NODE_TYPE_PLUGINMATERIAL = 5705;
constexpr int32 NODE_TYPE_PLUGINSHADER = 5707;
// The text after a material's name in the problem entry of a missing plug-in.
constexpr int32 IDS_PLUGIN_MISSING = 13584;

// Answers of InitRender besides 0.
enum : int32
{
  INITRENDER_OUT_OF_MEMORY = -100,
  INITRENDER_PLUGIN_MISSING = -101,
};

// Messages of plug-in materials.
enum : int32
{
  MSG_MATERIAL_TAKE_SETTINGS = 112000, // data: the container the settings came from
  MSG_MATERIAL_GIVE_SETTINGS = 112001, // data: the container the plug-in fills with its data
  MSG_MATERIAL_RENDER_PREPARE = 112004,
};

// The undo entry a material change is recorded with.
constexpr int32 UNDO_MATERIAL_DATA = 5;

// Render info bit: the material's colour for kind 2 is white.
constexpr int32 MATERIAL_RENDERINFO_WHITE_BUMP = 0x20000000;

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

// The material a plug-in attaches to a plug-in material.
class MaterialPlugin : public PluginDataBase
{
public:
  virtual int32 GetRenderInfo(BaseMaterial* material)
  {
    (void)material;
    return 0;
  }
  // The render data block is the material's own (PluginMaterial::GetRenderData) when this is called.
  virtual int32 InitRender(BaseMaterial* material, const RenderInitData* data)
  {
    (void)material, (void)data;
    return 0;
  }
  virtual void FreeRender(BaseMaterial* material) { (void)material; }
};

// The shader a plug-in attaches to a channel shader.
class ShaderPlugin : public PluginDataBase
{
public:
  virtual int32 GetRenderInfo(BaseList2D* shader)
  {
    (void)shader;
    return 0;
  }
  virtual int32 InitRender(BaseList2D* shader, const RenderInitData* data)
  {
    (void)shader, (void)data;
    return 0;
  }
  virtual void FreeRender(BaseList2D* shader) { (void)shader; }
  // The channel's colour at the sample; the channel data is the channel sampler's.
  virtual Vector Output(BaseList2D* shader, void* channelData)
  {
    (void)shader, (void)channelData;
    return Vector();
  }
};

class PluginMaterial : public BaseMaterial
{
public:
  ~PluginMaterial() override;
  // The plug-in id of the first record, else the class id.
  int32 GetType() const override;
  int32 GetDiskType() const override { return NODE_TYPE_PLUGINMATERIAL; }
  bool IsInstanceOf(int32 type) const override;
  bool GetPluginFlag() const override { return true; }
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  bool Message(int32 id, void* data) override;
  // Tells the plug-in (MSG_UPDATE) before the value is set.
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  // Equal types, and equal plug-in data as the plug-ins give it (MSG_MATERIAL_GIVE_SETTINGS); a
  // material without its plug-in is equal to any of its type.
  bool Compare(const BaseMaterial* other) const override;

  MaterialPlugin* GetPlugin() const;
  int32 GetRenderInfo();
  // The render's set-up: without the plug-in, the material is listed among the render's problems (and
  // renders as the base material); with it, the render data block is made from the settings and the
  // plug-in's answer returned.
  int32 InitRender(const RenderInitData* data);
  void FreeRender();
  // The render data block of a running render; null outside one.
  BaseContainer* GetRenderData() const { return renderData_; }
  // Whether the material takes part in a render pass of the kind.
  bool HasRenderCapability(int32 kind);
  // The material's colour of a kind (-1: the base answer, black).
  Vector GetColorOfKind(int32 kind);
  // The standard settings (1100-1102, 1108-1126, 1130-1133, 520000000) of a container into this
  // material, then MSG_MATERIAL_TAKE_SETTINGS; and the material's settings into a container, then
  // MSG_MATERIAL_GIVE_SETTINGS.
  void TakeSettings(const BaseContainer& source);
  void GiveSettings(BaseContainer* target);

  static ListNode* Alloc();

private:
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
  bool GetPluginFlag() const override { return true; }
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  bool Message(int32 id, void* data) override;

  ShaderPlugin* GetPlugin() const;
  int32 GetRenderInfo();
  // INITRENDER_PLUGIN_MISSING without the plug-in.
  int32 InitRender(const RenderInitData* data);
  void FreeRender();
  // Black without the plug-in.
  Vector Output(void* channelData);

  static ListNode* Alloc();
};

using MaterialPluginAllocator = PluginDataBase* (*)();

// Register a material (registry type 8) or shader (registry type 9) plug-in: nodes of the id are
// PluginMaterial or PluginShader nodes holding what the allocator makes. False, with nothing left
// registered, for id 0, a taken id or a missing allocator.
bool RegisterMaterialPlugin(int32 id, const String& name, int32 info, MaterialPluginAllocator allocator,
                            int32 level);
bool RegisterShaderPlugin(int32 id, const String& name, int32 info, MaterialPluginAllocator allocator,
                          int32 level);
void FreeMaterialPlugins();
