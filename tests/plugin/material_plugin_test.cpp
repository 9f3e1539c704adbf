// Plug-in materials and shaders as the renderer calls them: the set-up with and without the plug-in,
// the problems listed for missing ones, parameter changes, the capability and colour answers, the
// comparison through the plug-ins' data, and the shader's defaults without its plug-in.
#include <gtest/gtest.h>

#include "../scene/scene_test_support.h"
#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_file.h"
#include "plugin/material_plugin.h"
#include "resource/ge_load_string.h"
#include "resource/parameter_id.h"
#include "scene/base_tag.h"
#include "scene/node_alloc.h"

using namespace scene_test;

namespace {

constexpr int32 MARBLE = 1900001;
constexpr int32 STRIPES = 1900002;

class Marble : public MaterialPlugin
{
public:
  static PluginDataBase* Alloc() { return new Marble; }
  int32 GetRenderInfo(BaseMaterial*) override { return info; }
  int32 InitRender(BaseMaterial* material, const RenderInitData*) override
  {
    sawRenderData = static_cast<PluginMaterial*>(material)->GetRenderData() != nullptr;
    return 0;
  }
  bool Message(BaseList2D*, int32 id, void* data) override
  {
    if (id == MSG_UPDATE) ++updates;
    if (id == MSG_MATERIAL_GIVE_SETTINGS) static_cast<BaseContainer*>(data)->SetInt(1, veins);
    return true;
  }
  bool Write(BaseList2D*, HyperFile* file) override { return file->WriteInt(veins); }
  bool Read(BaseList2D*, HyperFile* file, int32) override { return file->ReadInt(&veins); }
  static inline int32 info = 0;
  int32 veins = 3;
  int32 updates = 0;
  bool sawRenderData = false;
};

class Stripes : public ShaderPlugin
{
public:
  static PluginDataBase* Alloc() { return new Stripes; }
  Vector Output(BaseList2D*, void*) override { return Vector(0.5f, 0.25f, 1); }
};

class MaterialPluginTest : public testing::Test
{
protected:
  void SetUp() override
  {
    RegisterSceneClasses();
    Marble::info = 0;
    ASSERT_TRUE(RegisterMaterialPlugin(MARBLE, String("Marble"), 0, Marble::Alloc, 0));
    ASSERT_TRUE(RegisterShaderPlugin(STRIPES, String("Stripes"), 0, Stripes::Alloc, 0));
  }
  void TearDown() override { FreeMaterialPlugins(); }

  static PluginMaterial* NewMarble(const char* name)
  {
    auto* material = dynamic_cast<PluginMaterial*>(NewElementById(MARBLE, REGISTRYTYPE_MATERIAL));
    if (material != nullptr) material->SetName(String(name));
    return material;
  }
  static Marble* PluginOf(PluginMaterial* material) { return static_cast<Marble*>(material->GetPlugin()); }

  // The material as a file read after its plug-in went away.
  static PluginMaterial* ReadWithoutPlugin(const std::vector<uchar>& bytes)
  {
    Filename name;
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    HyperFile file;
    EXPECT_TRUE(file.Open(IDENT, name, HYPERFILE_READ));
    file.SetFileVersion(8205);
    auto* material = static_cast<PluginMaterial*>(PluginMaterial::Alloc());
    EXPECT_TRUE(material->ReadObject(&file, true));
    return material;
  }
};

TEST_F(MaterialPluginTest, TheRenderSetUpCallsThePluginWithTheRenderData)
{
  PluginMaterial* material = NewMarble("Stone");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetType(), MARBLE);
  EXPECT_EQ(material->GetDiskType(), NODE_TYPE_PLUGINMATERIAL);
  EXPECT_TRUE(material->IsInstanceOf(NODE_TYPE_BASEMATERIAL));
  RenderProblemList problems;
  RenderInitData data;
  data.problems = &problems;
  EXPECT_EQ(material->InitRender(&data), 0);
  EXPECT_TRUE(PluginOf(material)->sawRenderData);
  EXPECT_EQ(problems.GetCount(), 0);
  material->FreeRender();
  EXPECT_EQ(material->GetRenderData(), nullptr);
  delete material;
}

TEST_F(MaterialPluginTest, AMissingPluginIsListedOncePerMaterialWithItsName)
{
  PluginMaterial* stone = NewMarble("Stone");
  const std::vector<uchar> bytes = WriteElement(stone);
  delete stone;
  FreeMaterialPlugins();

  PluginMaterial* first = ReadWithoutPlugin(bytes);
  PluginMaterial* again = ReadWithoutPlugin(bytes);
  PluginMaterial* other = ReadWithoutPlugin(bytes);
  other->SetName(String("Slate"));
  RenderProblemList problems;
  RenderInitData data;
  data.problems = &problems;
  for (PluginMaterial* material : {first, again, other}) EXPECT_EQ(material->InitRender(&data), 0);
  ASSERT_EQ(problems.GetCount(), 2);
  const String missing = String(" ") + GeLoadString(IDS_PLUGIN_MISSING) + String(" Marble");
  EXPECT_EQ(problems.Get(0), String("Stone") + missing);
  EXPECT_EQ(problems.Get(1), String("Slate") + missing);
  EXPECT_EQ(first->GetRenderData(), nullptr);
  // Its data goes out again as it came in.
  EXPECT_EQ(WriteElement(first), bytes);
  for (PluginMaterial* material : {first, again, other}) delete material;
}

TEST_F(MaterialPluginTest, SettingAParameterTellsThePluginFirst)
{
  PluginMaterial* material = NewMarble("Stone");
  ASSERT_TRUE(material->SetParameter(ParameterId(ParameterIdLevel(1000, 0, 0)), ContainerData(int32(4)), 0));
  EXPECT_EQ(PluginOf(material)->updates, 1);
  delete material;
}

TEST_F(MaterialPluginTest, CapabilitiesColoursAndComparisonFollowThePlugin)
{
  PluginMaterial* material = NewMarble("Stone");
  Marble::info = 4 | 0x2000 | MATERIAL_RENDERINFO_WHITE_BUMP;
  const struct
  {
    int32 kind;
    bool capable;
  } cases[] = {{0, true}, {2, true}, {3, false}, {6, true}, {7, false}, {10, false}, {11, false}, {5, false}};
  for (const auto& c : cases) EXPECT_EQ(material->HasRenderCapability(c.kind), c.capable) << c.kind;
  EXPECT_EQ(material->GetColorOfKind(0), Vector(1, 1, 1));
  EXPECT_EQ(material->GetColorOfKind(2), Vector(1, 1, 1));
  EXPECT_EQ(material->GetColorOfKind(3), Vector());

  PluginMaterial* twin = NewMarble("Twin");
  EXPECT_TRUE(material->Compare(twin));
  PluginOf(twin)->veins = 9;
  EXPECT_FALSE(material->Compare(twin));

  // Only the standard settings are taken from another material.
  BaseContainer source;
  source.SetInt(1100, 1);
  source.SetInt(1127, 1);
  source.SetInt(520000000, 1);
  material->TakeSettings(source);
  EXPECT_EQ(material->GetSettings().GetInt(1100), 1);
  EXPECT_EQ(material->GetSettings().FindIndex(1127), -1);
  EXPECT_EQ(material->GetSettings().GetInt(520000000), 1);
  BaseContainer given;
  twin->GiveSettings(&given);
  EXPECT_EQ(given.GetInt(1), 9);
  delete twin;
  delete material;
}

TEST_F(MaterialPluginTest, AShaderSamplesItsPluginAndBlackWithoutIt)
{
  auto* shader = dynamic_cast<PluginShader*>(NewElementById(STRIPES, REGISTRYTYPE_SHADER));
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetType(), STRIPES);
  EXPECT_EQ(shader->GetDiskType(), NODE_TYPE_PLUGINSHADER);
  EXPECT_EQ(shader->InitRender(nullptr), 0);
  EXPECT_EQ(shader->Output(nullptr), Vector(0.5f, 0.25f, 1));
  QueryStateData state;
  shader->Message(MSG_QUERY_STATE, &state);
  EXPECT_EQ(state.flags & 4, 4);

  auto* bare = static_cast<PluginShader*>(PluginShader::Alloc());
  EXPECT_EQ(bare->GetType(), NODE_TYPE_PLUGINSHADER);
  EXPECT_EQ(bare->InitRender(nullptr), INITRENDER_PLUGIN_MISSING);
  EXPECT_EQ(bare->Output(nullptr), Vector());
  auto* clone = static_cast<PluginShader*>(shader->GetClone(0, nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetType(), STRIPES);
  EXPECT_EQ(clone->Output(nullptr), Vector(0.5f, 0.25f, 1));
  delete clone;
  delete bare;
  delete shader;
}

} // namespace
