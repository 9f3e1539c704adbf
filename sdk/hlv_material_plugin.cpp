// The forwarders of material and shader records. Each record's allocator makes objects of its class
// (MaterialData or ShaderData), so the class object handed back is one.
#include "hlv_material_plugin.h"

// The node is unused here. SetWhiteSurface sets all three colour components to 1 and skips a null
// sample.
void MaterialData::CalcSurface(BaseMaterial* node, VolumeData* sample)
{
  (void)node;
  SetWhiteSurface(sample);
}

namespace {

// These casts are sound only because each fill function installs these forwarders in records of
// its own class.
MaterialData* Material(PluginDataBase* self) { return static_cast<MaterialData*>(self); }
ShaderData* Shader(PluginDataBase* self) { return static_cast<ShaderData*>(self); }

// The four values pass through unread, and the class's answer goes back unchanged.
int32 CheckShaders(PluginDataBase* self, BaseMaterial* node, int32 a, int32 b, int32 c, int32 d)
{
  return HlvGuard<int32>([&] { return Material(self)->CheckShaders(node, a, b, c, d); });
}

// The render set-up of both classes (Class MaterialData on a material, or ShaderData on a shader).
template <class Class, class Node>
int32 GetRenderInfo(PluginDataBase* self, Node* node)
{
  // The template parameters pick the class and node type. The material fill builds it with
  // MaterialData and BaseMaterial, and the shader fill with ShaderData and BaseList2D.
  return HlvGuard<int32>([&] { return static_cast<Class*>(self)->GetRenderInfo(node); });
}
// A throwing InitRender fails the render's set-up rather than answer success.
template <class Class, class Node>
int32 InitRender(PluginDataBase* self, Node* node, const RenderInitData* data)
{
  // The call is made directly so that any exception, whatever its type, becomes
  // INITRENDER_OUT_OF_MEMORY (-100).
  try {
    return static_cast<Class*>(self)->InitRender(node, data);
  } catch (...) {
    return INITRENDER_OUT_OF_MEMORY;
  }
}
template <class Class, class Node>
void FreeRender(PluginDataBase* self, Node* node)
{
  HlvGuard<void>([&] { static_cast<Class*>(self)->FreeRender(node); });
}
void RenderNotify(PluginDataBase* self, BaseMaterial* node, void* a, void* b)
{
  HlvGuard<void>([&] { Material(self)->RenderNotify(node, a, b); });
}

// The sample operations share one form: the class's operation on the sample.
template <void (MaterialData::*Operation)(BaseMaterial*, VolumeData*)>
void Sample(PluginDataBase* self, BaseMaterial* node, VolumeData* sample)
{
  // Operation is a member pointer, so Displace, ChangeNormal and the other sample slots each get a
  // separate instantiation of this one body.
  HlvGuard<void>([&] { (Material(self)->*Operation)(node, sample); });
}
// The record's slot must return the sample, so this wrapper gives back the same pointer it was
// handed, even when that pointer is null.
VolumeData* CalcSurface(PluginDataBase* self, BaseMaterial* node, VolumeData* sample)
{
  Sample<&MaterialData::CalcSurface>(self, node, sample);
  return sample;
}

bool Check(PluginDataBase* self, BaseList2D* node, int32 a, int32 b, int32 c, int32 d)
{
  return HlvGuard<bool>([&] { return Shader(self)->Check(node, a, b, c, d); });
}
void Output(PluginDataBase* self, BaseList2D* node, const ChannelData* data, Real* color)
{
  // With a null colour the shader is not called at all, so nothing is written.
  if (color != nullptr) HlvGuard<void>([&] { Shader(self)->Output(node, data, color); });
}

} // namespace

MaterialPluginRecord* FillMaterialPluginCallbacks(MaterialPluginRecord* record, PluginDataAllocator allocator,
                                                  int32 info, int32 value, int32 version)
{
  if (record == nullptr) return nullptr;
  // Materials and shaders register no icon. The value parameter goes into head.user as the chunk
  // level, and version is ignored by the common fill.
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, value, version);
  record->CheckShaders = CheckShaders;
  record->GetRenderInfo = GetRenderInfo<MaterialData, BaseMaterial>;
  record->InitRender = InitRender<MaterialData, BaseMaterial>;
  record->FreeRender = FreeRender<MaterialData, BaseMaterial>;
  record->RenderNotify = RenderNotify;
  record->Displace = Sample<&MaterialData::Displace>;
  record->ChangeNormal = Sample<&MaterialData::ChangeNormal>;
  record->CalcSurface = CalcSurface;
  // Transparency, alpha and volumetric reuse the Sample template, unlike CalcSurface, because
  // their slots return nothing.
  record->CalcTransparency = Sample<&MaterialData::CalcTransparency>;
  record->CalcAlpha = Sample<&MaterialData::CalcAlpha>;
  record->CalcVolumetric = Sample<&MaterialData::CalcVolumetric>;
  return record;
}

ShaderPluginRecord* FillShaderPluginCallbacks(ShaderPluginRecord* record, PluginDataAllocator allocator,
                                              int32 info, int32 value, int32 version)
{
  if (record == nullptr) return nullptr;
  FillNodePluginCallbacks(&record->node, info, allocator, nullptr, value, version);
  record->GetRenderInfo = GetRenderInfo<ShaderData, BaseList2D>;
  record->InitRender = InitRender<ShaderData, BaseList2D>;
  record->FreeRender = FreeRender<ShaderData, BaseList2D>;
  record->Check = Check;
  record->Output = Output;
  return record;
}

// This answers null when there is no API table, no material table or no slot 0. Otherwise the
// slot's own answer comes back, so type 5705 with realType 0 still gives null.
BaseMaterial* HlvNewMaterial(int32 type, int32 realType)
{
  PluginApiTable* api = HlvGetApi();
  ApiMaterial* table = api != nullptr ? api->material : nullptr;
  if (table == nullptr || table->NewMaterialById == nullptr) return nullptr;
  return table->NewMaterialById(type, realType);
}
