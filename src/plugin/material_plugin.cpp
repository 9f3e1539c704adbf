// Plug-in materials and channel shaders, their render calls and registrations.
#include "plugin/material_plugin.h"

#include <new>

#include "foundation/base_container.h"
#include "foundation/ge_registry.h"
#include "plugin/node_registrations.h"
#include "resource/ge_load_string.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/typed_container.h"

namespace {

struct MaterialRegistration
{
  NodePlugin plugin;
  int32 info = 0;
};

NodeRegistrations<MaterialRegistration>& Materials()
{
  static NodeRegistrations<MaterialRegistration> registrations(REGISTRYTYPE_MATERIAL);
  return registrations;
}

NodeRegistrations<MaterialRegistration>& Shaders()
{
  static NodeRegistrations<MaterialRegistration> registrations(REGISTRYTYPE_SHADER);
  return registrations;
}

bool Register(NodeRegistrations<MaterialRegistration>& family, int32 id, const String& name, int32 info,
              ListNode* (*allocElement)(), MaterialPluginAllocator allocator, int32 level)
{
  std::unique_ptr<MaterialRegistration> registration = family.Make(id, name, level, allocElement, allocator);
  if (registration == nullptr) return false;
  registration->info = info;
  return family.Add(std::move(registration));
}

// The standard settings a plug-in material takes from another material.
bool IsTransferredSetting(int32 id)
{
  return (id >= 1100 && id <= 1102) || (id >= 1108 && id <= 1126) || (id >= 1130 && id <= 1133) ||
         id == 520000000;
}

// The render info bit that each kind of the capability test reads.
int32 CapabilityBit(int32 kind)
{
  switch (kind) {
    case 2: return 4;
    case 3: return 2;
    case 6: return 0x2000;
    case 7: return 8;
    case 10: return 0x10000000;
    case 11: return 0x4000;
    default: return 0;
  }
}

} // namespace

bool RenderProblemList::Add(const String& text)
{
  for (const String& known : texts_)
    if (known == text) return false;
  try {
    texts_.push_back(text);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

PluginMaterial::~PluginMaterial()
{
  FreeRender();
  FreePluginRecords(this);
}

int32 PluginMaterial::GetType() const { return PluginNodeType(*this, NODE_TYPE_PLUGINMATERIAL); }

bool PluginMaterial::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_PLUGINMATERIAL || BaseMaterial::IsInstanceOf(type);
}

Atom* PluginMaterial::GetClone(int32 flags, AliasTable* translator)
{
  return FillClone(this, new (std::nothrow) PluginMaterial, flags, translator);
}

ListNode* PluginMaterial::Alloc() { return new (std::nothrow) PluginMaterial; }

MaterialPlugin* PluginMaterial::GetPlugin() const { return dynamic_cast<MaterialPlugin*>(GetPluginData()); }

bool PluginMaterial::Message(int32 id, void* data)
{
  if (id == MSG_ADD_UNDO)
    if (auto* document = static_cast<BaseDocument*>(data)) document->AddUndo(UNDO_MATERIAL_DATA, this);
  return BaseMaterial::Message(id, data);
}

bool PluginMaterial::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  Message(MSG_UPDATE, nullptr);
  return BaseMaterial::SetParameter(id, value, flags);
}

bool PluginMaterial::Compare(const BaseMaterial* other) const
{
  if (other == nullptr || other->GetType() != GetType()) return false;
  auto* that = dynamic_cast<const PluginMaterial*>(other);
  if (that == nullptr || GetPlugin() == nullptr || that->GetPlugin() == nullptr) return true;
  BaseContainer mine, theirs;
  const_cast<PluginMaterial*>(this)->Message(MSG_MATERIAL_GIVE_SETTINGS, &mine);
  const_cast<PluginMaterial*>(that)->Message(MSG_MATERIAL_GIVE_SETTINGS, &theirs);
  return ContainersEqual(mine, theirs);
}

int32 PluginMaterial::GetRenderInfo()
{
  MaterialPlugin* plugin = GetPlugin();
  return plugin != nullptr ? plugin->GetRenderInfo(this) : 0;
}

int32 PluginMaterial::InitRender(const RenderInitData* data)
{
  MaterialPlugin* plugin = GetPlugin();
  if (plugin == nullptr) {
    if (data != nullptr && data->problems != nullptr) {
      String text = GetName() + String(" ") + GeLoadString(IDS_PLUGIN_MISSING);
      String missing;
      const PluginLayerItem* first = GetItemAt(0);
      if (first != nullptr && first->preserved != nullptr && GetPluginName(&missing))
        text += String(" ") + missing;
      data->problems->Add(text);
    }
    return 0;
  }
  FreeRender();
  renderData_ = new (std::nothrow) BaseContainer(GetSettings());
  if (renderData_ == nullptr) return INITRENDER_OUT_OF_MEMORY;
  return plugin->InitRender(this, data);
}

void PluginMaterial::FreeRender()
{
  if (renderData_ == nullptr) return;
  delete renderData_;
  renderData_ = nullptr;
  if (MaterialPlugin* plugin = GetPlugin()) plugin->FreeRender(this);
}

bool PluginMaterial::HasRenderCapability(int32 kind)
{
  if (kind == 0) return true;
  const int32 bit = CapabilityBit(kind);
  return bit != 0 && (GetRenderInfo() & bit) != 0;
}

Vector PluginMaterial::GetColorOfKind(int32 kind)
{
  if (kind == 0 || (kind == 2 && (GetRenderInfo() & MATERIAL_RENDERINFO_WHITE_BUMP) != 0))
    return Vector(1, 1, 1);
  return Vector();
}

void PluginMaterial::TakeSettings(const BaseContainer& source)
{
  for (int32 i = 0; i < source.GetCount(); ++i) {
    const int32 id = source.GetIndexId(i);
    if (!IsTransferredSetting(id)) continue;
    if (const ContainerData* value = source.GetData(id)) GetSettings().SetData(id, *value);
  }
  Message(MSG_MATERIAL_TAKE_SETTINGS, const_cast<BaseContainer*>(&source));
}

void PluginMaterial::GiveSettings(BaseContainer* target)
{
  if (target == nullptr) return;
  target->CopyFrom(GetSettings());
  Message(MSG_MATERIAL_GIVE_SETTINGS, target);
}

PluginShader::~PluginShader() { FreePluginRecords(this); }

int32 PluginShader::GetType() const { return PluginNodeType(*this, NODE_TYPE_PLUGINSHADER); }

bool PluginShader::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_PLUGINSHADER || BaseList2D::IsInstanceOf(type);
}

Atom* PluginShader::GetClone(int32 flags, AliasTable* translator)
{
  return FillClone(this, new (std::nothrow) PluginShader, flags, translator);
}

ListNode* PluginShader::Alloc() { return new (std::nothrow) PluginShader; }

ShaderPlugin* PluginShader::GetPlugin() const { return dynamic_cast<ShaderPlugin*>(GetPluginData()); }

bool PluginShader::Message(int32 id, void* data)
{
  // The shader belongs to the material whose channel holds it: changes are the material's.
  auto* material = dynamic_cast<BaseMaterial*>(GetListOwner());
  if (id == MSG_ADD_UNDO) {
    if (auto* document = static_cast<BaseDocument*>(data); document != nullptr && material != nullptr)
      document->AddUndo(UNDO_MATERIAL_DATA, material);
  } else if (id == MSG_QUERY_STATE) {
    if (auto* state = static_cast<QueryStateData*>(data)) state->flags |= 4;
    if (material != nullptr) material->Message(MSG_UPDATE, nullptr);
  }
  return BaseList2D::Message(id, data);
}

int32 PluginShader::GetRenderInfo()
{
  ShaderPlugin* plugin = GetPlugin();
  return plugin != nullptr ? plugin->GetRenderInfo(this) : 0;
}

int32 PluginShader::InitRender(const RenderInitData* data)
{
  ShaderPlugin* plugin = GetPlugin();
  return plugin != nullptr ? plugin->InitRender(this, data) : INITRENDER_PLUGIN_MISSING;
}

void PluginShader::FreeRender()
{
  if (ShaderPlugin* plugin = GetPlugin()) plugin->FreeRender(this);
}

Vector PluginShader::Output(void* channelData)
{
  ShaderPlugin* plugin = GetPlugin();
  return plugin != nullptr ? plugin->Output(this, channelData) : Vector();
}

bool RegisterMaterialPlugin(int32 id, const String& name, int32 info, MaterialPluginAllocator allocator,
                            int32 level)
{
  return Register(Materials(), id, name, info, PluginMaterial::Alloc, allocator, level);
}

bool RegisterShaderPlugin(int32 id, const String& name, int32 info, MaterialPluginAllocator allocator,
                          int32 level)
{
  return Register(Shaders(), id, name, info, PluginShader::Alloc, allocator, level);
}

void FreeMaterialPlugins()
{
  Materials().Clear();
  Shaders().Clear();
}
