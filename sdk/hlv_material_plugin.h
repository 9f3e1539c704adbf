// Material plug-ins (plug-in type 3) and channel shader plug-ins (type 2): their records, the class
// objects whose operations the records forward to, and the render records that the renderer hands them.
// A material shades whole surfaces and volumes; a shader gives a material channel its colour in place of
// a texture.
#pragma once

#include "hlv_node_data.h"

class BaseMaterial;
struct RenderInitData; // the renderer's set-up record, opaque to plug-ins

// Messages of material and shader plug-ins.
enum : int32
{
  MSG_MATERIAL_TAKE_SETTINGS = 112000,    // data: the container the settings came from
  MSG_MATERIAL_GIVE_SETTINGS = 112001,    // data: the container the plug-in fills with its data
  MSG_MATERIAL_COLLECT_TEXTURES = 112004, // data: CollectTexturesData
  MSG_MATERIAL_CONVERTED = 112006,        // to the shader of a converted old material; data: the new material
  MSG_OLD_PLUGIN_DATA = 112009,           // data: OldPluginData, before the plug-in reads data of an old file
};

// Answers of InitRender besides 0.
enum : int32
{
  INITRENDER_OUT_OF_MEMORY = -100,
  INITRENDER_PLUGIN_MISSING = -101,
};

// The render sample of one surface point as far as this interface reaches into it. The renderer owns
// the record; its words 2 to 5 are the renderer's own.
struct VolumeData
{
  void* renderContext = nullptr; // the render thread of the running render; null outside a render
  int32 traceMode = 0;           // 2 while a geometry-only trace runs
  int32 reserved[4] = {};
  Real color[3] = {};        // the surface colour that CalcSurface computes
  Real transparency[3] = {}; // CalcTransparency
  Real alpha = 0.0f;         // CalcAlpha
};

// What a channel hands its shader for one sample: the point's texture coordinate, a further vector and
// the filter extent, the sample's values and the render sample itself (null outside a render).
struct ChannelData
{
  Real uvw[3] = {};
  Real extra[3] = {};
  Real delta[3] = {};
  int32 extraValue = 0;
  int32 textureFlags = 0;
  VolumeData* sample = nullptr;
  Real offset = 0.0f;
  Real scale = 1.0f;
};

// The data of MSG_MATERIAL_COLLECT_TEXTURES: the render's preparation asks for the textures a material
// needs. The list and flags are the caller's and passed on as they came.
struct CollectTexturesData
{
  const Filename* documentPath = nullptr;
  const String* ownerName = nullptr;
  void* list = nullptr;
  int32 flags = 0;
  int32 channel = -1;
  const String* extra = nullptr;
};

// The data of MSG_OLD_PLUGIN_DATA: the file being read and the value its reader passes on (the plug-in
// id the data was stored under).
struct OldPluginData
{
  HyperFile* file = nullptr;
  intptr_t value = 0;
};

class MaterialData : public PluginDataBase
{
public:
  // Asked with four values before the material's shaders are used; the answer is the renderer's.
  virtual int32 CheckShaders(BaseMaterial* node, int32 a, int32 b, int32 c, int32 d)
  {
    (void)node, (void)a, (void)b, (void)c, (void)d;
    return 1;
  }
  // Bits of the render passes the material takes part in.
  virtual int32 GetRenderInfo(BaseMaterial* node)
  {
    (void)node;
    return 0;
  }
  // The material's render data block exists when this is called; 0 or an INITRENDER_* answer.
  virtual int32 InitRender(BaseMaterial* node, const RenderInitData* data)
  {
    (void)node, (void)data;
    return 0;
  }
  virtual void FreeRender(BaseMaterial* node) { (void)node; }
  // A call of the renderer with two values that this interface passes on unread.
  virtual void RenderNotify(BaseMaterial* node, void* a, void* b) { (void)node, (void)a, (void)b; }
  virtual void Displace(BaseMaterial* node, VolumeData* sample) { (void)node, (void)sample; }
  virtual void ChangeNormal(BaseMaterial* node, VolumeData* sample) { (void)node, (void)sample; }
  // The surface colour of the sample; white unless the material says otherwise.
  virtual void CalcSurface(BaseMaterial* node, VolumeData* sample);
  virtual void CalcTransparency(BaseMaterial* node, VolumeData* sample) { (void)node, (void)sample; }
  virtual void CalcAlpha(BaseMaterial* node, VolumeData* sample) { (void)node, (void)sample; }
  virtual void CalcVolumetric(BaseMaterial* node, VolumeData* sample) { (void)node, (void)sample; }
};

// Render info bit of a material: its colour for kind 2 is white.
constexpr int32 MATERIAL_RENDERINFO_WHITE_BUMP = 0x20000000;

struct MaterialPluginRecord
{
  NodeData node;
  int32 (*CheckShaders)(PluginDataBase* self, BaseMaterial* node, int32 a, int32 b, int32 c,
                        int32 d) = nullptr;
  int32 (*GetRenderInfo)(PluginDataBase* self, BaseMaterial* node) = nullptr;
  int32 (*InitRender)(PluginDataBase* self, BaseMaterial* node, const RenderInitData* data) = nullptr;
  void (*FreeRender)(PluginDataBase* self, BaseMaterial* node) = nullptr;
  void (*RenderNotify)(PluginDataBase* self, BaseMaterial* node, void* a, void* b) = nullptr;
  void (*Displace)(PluginDataBase* self, BaseMaterial* node, VolumeData* sample) = nullptr;
  void (*ChangeNormal)(PluginDataBase* self, BaseMaterial* node, VolumeData* sample) = nullptr;
  VolumeData* (*CalcSurface)(PluginDataBase* self, BaseMaterial* node, VolumeData* sample) = nullptr;
  void (*CalcTransparency)(PluginDataBase* self, BaseMaterial* node, VolumeData* sample) = nullptr;
  void (*CalcAlpha)(PluginDataBase* self, BaseMaterial* node, VolumeData* sample) = nullptr;
  void (*CalcVolumetric)(PluginDataBase* self, BaseMaterial* node, VolumeData* sample) = nullptr;
  void* rest[HLV_NODE_RECORD_WORDS - 51] = {};
};
static_assert(offsetof(MaterialPluginRecord, CheckShaders) == 40 * sizeof(void*));
static_assert(offsetof(MaterialPluginRecord, CalcVolumetric) == 50 * sizeof(void*));
static_assert(sizeof(MaterialPluginRecord) == HLV_NODE_RECORD_SIZE);

class ShaderData : public PluginDataBase
{
public:
  virtual int32 GetRenderInfo(BaseList2D* node)
  {
    (void)node;
    return 0;
  }
  virtual int32 InitRender(BaseList2D* node, const RenderInitData* data)
  {
    (void)node, (void)data;
    return 0;
  }
  virtual void FreeRender(BaseList2D* node) { (void)node; }
  // Asked with four values by the material preview; false keeps the shader out of it.
  virtual bool Check(BaseList2D* node, int32 a, int32 b, int32 c, int32 d)
  {
    (void)node, (void)a, (void)b, (void)c, (void)d;
    return true;
  }
  // The channel's colour at the sample (red, green, blue), black unless the shader writes it.
  virtual void Output(BaseList2D* node, const ChannelData* data, Real* color)
  {
    (void)node, (void)data, (void)color;
  }
};

struct ShaderPluginRecord
{
  NodeData node;
  int32 (*GetRenderInfo)(PluginDataBase* self, BaseList2D* node) = nullptr;
  int32 (*InitRender)(PluginDataBase* self, BaseList2D* node, const RenderInitData* data) = nullptr;
  void (*FreeRender)(PluginDataBase* self, BaseList2D* node) = nullptr;
  bool (*Check)(PluginDataBase* self, BaseList2D* node, int32 a, int32 b, int32 c, int32 d) = nullptr;
  // color: three reals, preset to black by the caller.
  void (*Output)(PluginDataBase* self, BaseList2D* node, const ChannelData* data, Real* color) = nullptr;
  void* rest[HLV_NODE_RECORD_WORDS - 45] = {};
};
static_assert(offsetof(ShaderPluginRecord, GetRenderInfo) == 40 * sizeof(void*));
static_assert(offsetof(ShaderPluginRecord, Output) == 44 * sizeof(void*));
static_assert(sizeof(ShaderPluginRecord) == HLV_NODE_RECORD_SIZE);

// The common part (the chunk level as value, no icon) plus the material's or the shader's callbacks.
MaterialPluginRecord* FillMaterialPluginCallbacks(MaterialPluginRecord* record, PluginDataAllocator allocator,
                                                  int32 info, int32 value, int32 version);
ShaderPluginRecord* FillShaderPluginCallbacks(ShaderPluginRecord* record, PluginDataAllocator allocator,
                                              int32 info, int32 value, int32 version);

// The material services. Only slot 0 is part of this interface so far; the other words stay null.
struct ApiMaterial
{
  // A new material of the class id; a plug-in material (type 5705) is made as the registered material
  // plug-in realType, and type 5705 with realType 0 answers null. Null for an unknown type, a refused
  // set-up or want of memory.
  BaseMaterial* (*NewMaterialById)(int32 type, int32 realType);
  void* reserved1[16]; // slots 1-16
};
HLV_SLOT(ApiMaterial, NewMaterialById, 0);
static_assert(sizeof(ApiMaterial) == 17 * sizeof(void*));

// A new material through slot 0; null while the host has no such slot.
BaseMaterial* HlvNewMaterial(int32 type, int32 realType);

// The surface colour a material without its own CalcSurface gives: white.
inline void SetWhiteSurface(VolumeData* sample)
{
  if (sample != nullptr) sample->color[0] = sample->color[1] = sample->color[2] = 1.0f;
}
