// A plug-in library of the material family: a material "Marble" and a channel shader "Stripes",
// registered from filled records as any library registers them. Each keeps one value in the scene (42
// after Init), which message MATERIALS_SET_VALUE sets and MATERIALS_GET_VALUE reads from an int32, and
// records the renderer's calls, one line each, in the file HLV_TEST_PLUGIN_LOG names.
#include <cstdio>
#include <cstdlib>

#include "../valued_data.h"
#include "hlv_material_plugin.h"
#include "hlv_node_tables.h"
#include "hlv_string.h"

namespace {

constexpr int32 ID_MARBLE = 1030401;
constexpr int32 ID_STRIPES = 1030402;
constexpr int32 MATERIALS_SET_VALUE = 1030490;
constexpr int32 MATERIALS_GET_VALUE = 1030491;
// The element message that a parameter change sends first.
constexpr int32 MSG_UPDATE = 5;

// Also logs the update message that a parameter change sends first.
template <class Base>
class Valued : public ValuedData<Base, MATERIALS_SET_VALUE, MATERIALS_GET_VALUE>
{
public:
  bool Message(BaseList2D* node, int32 id, void* data) override
  {
    if (id == MSG_UPDATE) Record("update", this->value, 0);
    return ValuedData<Base, MATERIALS_SET_VALUE, MATERIALS_GET_VALUE>::Message(node, id, data);
  }
};

// Its value is its render info; the surface is grey by its value in hundredths, its alpha half.
class Marble : public Valued<MaterialData>
{
public:
  int32 CheckShaders(BaseMaterial*, int32 a, int32 b, int32 c, int32 d) override { return a + b + c + d; }
  int32 GetRenderInfo(BaseMaterial*) override { return value; }
  int32 InitRender(BaseMaterial*, const RenderInitData*) override
  {
    Record("init", value, 0);
    return value < 0 ? INITRENDER_OUT_OF_MEMORY : 0;
  }
  void FreeRender(BaseMaterial*) override { Record("free", value, 0); }
  void Displace(BaseMaterial*, VolumeData* sample) override { sample->traceMode = 7; }
  void CalcSurface(BaseMaterial*, VolumeData* sample) override
  {
    sample->color[0] = sample->color[1] = sample->color[2] = Real(value) / 100.0f;
  }
  void CalcAlpha(BaseMaterial*, VolumeData* sample) override { sample->alpha = 0.5f; }
};

// Red from the texture coordinate's u, green its value in hundredths, blue full.
class Stripes : public Valued<ShaderData>
{
public:
  int32 GetRenderInfo(BaseList2D*) override { return 2; }
  bool Check(BaseList2D*, int32 a, int32, int32, int32) override { return a != 0; }
  void Output(BaseList2D*, const ChannelData* data, Real* color) override
  {
    color[0] = data != nullptr ? data->uvw[0] : 0.0f;
    color[1] = Real(value) / 100.0f;
    color[2] = 1.0f;
  }
};

template <class Class>
PluginDataBase* Make()
{
  return new Class;
}

template <class Record>
void Add(int32 type, int32 id, const char* name, const Record& record)
{
  HlvString text(name);
  const bool done = RegisterPluginRecord(type, id, text.Get(), &record, int32(sizeof record));
  ::Record(done ? "registered" : "refused", id, type);
}

} // namespace

bool PluginStart()
{
  MaterialPluginRecord material;
  FillMaterialPluginCallbacks(&material, Make<Marble>, 0, 0, HLV_API_VERSION);
  Add(PLUGINTYPE_MATERIAL, ID_MARBLE, "Marble", material);
  ShaderPluginRecord shader;
  FillShaderPluginCallbacks(&shader, Make<Stripes>, 0, 0, HLV_API_VERSION);
  Add(PLUGINTYPE_SHADER, ID_STRIPES, "Stripes", shader);
  // A second material of the shader's id is a registration of another type: it is taken.
  Add(PLUGINTYPE_MATERIAL, ID_STRIPES, "Stripes material", material);
  // A second material of the first's id is refused.
  Add(PLUGINTYPE_MATERIAL, ID_MARBLE, "Rival", material);
  return true;
}

void PluginEnd() {}

bool PluginMessage(int32, void*) { return false; }
