// Plug-in materials and shaders as the renderer calls them: the program's own registered through the
// interface library's wrappers, and a real library's (tests/plugin/plugins/materials) loaded by the
// start phase. The set-up with and without the plug-in, the problems listed for missing ones, the
// surface and channel calls, parameter changes, the capability and colour answers, the comparison
// through the plug-ins' data, and old files' plug-in materials.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../scene/scene_test_support.h"
#include "../sceneio/scene_file_support.h"
#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_file.h"
#include "plugin/material_plugin.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "plugin_folder_support.h"
#include "resource/ge_load_string.h"
#include "resource/parameter_id.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/base_undo.h"
#include "scene/node_alloc.h"
#include "system/ge_plugin_library.h"

using namespace scene_test;

namespace {

// MARBLE and STRIPES are registered as a material and a shader in SetUp; the first test also
// registers a shader under MARBLE to show that an id only has to be unique within its plug-in
// type.
constexpr int32 MARBLE = 1900001;
constexpr int32 STRIPES = 1900002;
// The shader an old plug-in material 8805 became.
constexpr int32 CONVERTED_SHADER = 5825;

// Records each plug-in message the test classes receive, in order, as one text line, for example
// "collect Stone 6 -1". SetUp clears it so each test compares only its own calls.
std::vector<std::string> g_calls;

// A material plug-in whose one stored value is veins: Write and Read move it,
// MSG_MATERIAL_GIVE_SETTINGS hands it out under id 1, and the comparison test shows two materials
// differ once their veins differ (3 against 9).
class Marble : public MaterialData
{
public:
  static PluginDataBase* Alloc() { return new Marble; }
  int32 GetRenderInfo(BaseMaterial*) override { return info; }
  // Records whether the host had attached render data to the material before calling the plug-in;
  // the render test expects true here and null again after FreeRender.
  int32 InitRender(BaseMaterial* material, const RenderInitData*) override
  {
    sawRenderData = static_cast<PluginMaterial*>(material)->GetRenderData() != nullptr;
    return 0;
  }
  // Counts MSG_UPDATE for the parameter test, copies veins into the caller's container for
  // CopySettings, and logs the owner's name, the flags and the channel of a texture collection.
  bool Message(BaseList2D*, int32 id, void* data) override
  {
    if (id == MSG_UPDATE) ++updates;
    if (id == MSG_MATERIAL_GIVE_SETTINGS) static_cast<BaseContainer*>(data)->SetInt(1, veins);
    if (id == MSG_MATERIAL_COLLECT_TEXTURES) {
      const auto* collect = static_cast<const CollectTexturesData*>(data);
      g_calls.push_back("collect " + collect->ownerName->GetUtf8() + " " + std::to_string(collect->flags) +
                        " " + std::to_string(collect->channel));
    }
    return true;
  }
  // Write and Read must stay symmetric, since several tests require the bytes written after a read
  // to equal the bytes read.
  bool Write(BaseList2D*, HyperFile* file) override { return file->WriteInt(veins); }
  bool Read(BaseList2D*, HyperFile* file, int32) override { return file->ReadInt(&veins); }
  // Static, so it is shared by every Marble instance and read by GetRenderInfo; SetUp resets it to
  // 0 because the capabilities test changes it.
  static inline int32 info = 0;
  int32 veins = 3;
  int32 updates = 0;
  bool sawRenderData = false;
};

// Reads one value of old data and tells what the host said before and after.
class Stripes : public ShaderData
{
public:
  static PluginDataBase* Alloc() { return new Stripes; }
  // Puts the texture coordinate's u into red, with fixed green 0.25 and blue 1, so a test can see
  // which coordinate reached the shader: uvw[0] = 0.5 gives (0.5, 0.25, 1).
  void Output(BaseList2D*, const ChannelData* data, Real* color) override
  {
    color[0] = data->uvw[0];
    color[1] = 0.25f;
    color[2] = 1;
  }
  bool Write(BaseList2D*, HyperFile* file) override { return file->WriteInt(width); }
  bool Read(BaseList2D*, HyperFile* file, int32) override { return file->ReadInt(&width); }
  // Logs the value the host passes with old data and the type of the element passed on conversion;
  // the 8805 test expects exactly "old data 8805" then "converted 5703".
  bool Message(BaseList2D*, int32 id, void* data) override
  {
    if (id == MSG_OLD_PLUGIN_DATA)
      g_calls.push_back("old data " + std::to_string(static_cast<const OldPluginData*>(data)->value));
    if (id == MSG_MATERIAL_CONVERTED)
      g_calls.push_back("converted " + std::to_string(static_cast<BaseList2D*>(data)->GetType()));
    return true;
  }
  int32 width = 0;
};

class MaterialPluginTest : public testing::Test
{
protected:
  // The host module starts before the two registrations, and TearDown frees the plug-ins before
  // ending the module, in the reverse order.
  void SetUp() override
  {
    RegisterSceneClasses();
    ASSERT_TRUE(PluginHostModuleStart());
    g_calls.clear();
    Marble::info = 0;
    ASSERT_TRUE(RegisterMaterialPlugin(MARBLE, String("Marble"), 0, Marble::Alloc, 0));
    ASSERT_TRUE(RegisterShaderPlugin(STRIPES, String("Stripes"), 0, Stripes::Alloc, 0));
  }
  // Frees every material and shader plug-in registered during the test, including the extra ones
  // some tests add, before the host module ends.
  void TearDown() override
  {
    FreeMaterialPlugins();
    PluginHostModuleEnd();
  }

  // Makes the element by id through the registry; dynamic_cast yields null when the element made
  // is not a PluginMaterial, and then no name is set and callers' assertions stop the test.
  static PluginMaterial* NewMarble(const char* name)
  {
    auto* material = dynamic_cast<PluginMaterial*>(NewElementById(MARBLE, REGISTRYTYPE_MATERIAL));
    if (material != nullptr) material->SetName(String(name));
    return material;
  }
  // Assumes the plug-in data is a Marble; it is null for a material read without its plug-in,
  // which the old-file test checks before using it.
  static Marble* PluginOf(PluginMaterial* material)
  {
    return static_cast<Marble*>(material->GetPluginData());
  }

  // The element of the class read back from its bytes.
  template <class Class>
  static Class* ReadBack(const std::vector<uchar>& bytes)
  {
    // Reads from memory: the bytes are usually those WriteElement produced earlier in the same
    // test.
    Filename name;
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    HyperFile file;
    // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
    // void; on failure the element is still returned.
    EXPECT_TRUE(file.Open(IDENT, name, HYPERFILE_READ));
    file.SetFileVersion(8205);
    // Class::Alloc makes a blank element and ReadObject fills it, so its type comes from the
    // bytes, not from the class.
    auto* element = static_cast<Class*>(Class::Alloc());
    EXPECT_TRUE(element->ReadObject(&file, true));
    return element;
  }
  // The material as a file read after its plug-in went away.
  static PluginMaterial* ReadWithoutPlugin(const std::vector<uchar>& bytes)
  {
    return ReadBack<PluginMaterial>(bytes);
  }
};

TEST_F(MaterialPluginTest, TheProgramsOwnClassesRegisterAsEntriesOfTheirPluginTypes)
{
  // A registered material has a plug-in entry with its name and record and also a registry entry;
  // the same id finds no shader entry.
  PluginEntry* material = FindPluginEntry(MARBLE, PLUGINTYPE_MATERIAL);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetName(), String("Marble"));
  ASSERT_NE(material->GetRecord(), nullptr);
  EXPECT_NE(RegistryFind(MARBLE, REGISTRYTYPE_MATERIAL), nullptr);
  EXPECT_EQ(FindPluginEntry(MARBLE, PLUGINTYPE_SHADER), nullptr);
  ASSERT_NE(FindPluginEntry(STRIPES, PLUGINTYPE_SHADER), nullptr);
  EXPECT_NE(RegistryFind(STRIPES, REGISTRYTYPE_SHADER), nullptr);

  // Refusals leave nothing behind: the first registration of the id still answers.
  RegistryEntry* registered = RegistryFind(MARBLE, REGISTRYTYPE_MATERIAL);
  // Each refusal differs in one respect from a valid registration: a taken id, id 0, a null
  // allocator, a record size of 8 bytes, or a negative id.
  EXPECT_FALSE(RegisterMaterialPlugin(MARBLE, String("again"), 0, Marble::Alloc, 0));
  EXPECT_FALSE(RegisterMaterialPlugin(0, String("none"), 0, Marble::Alloc, 0));
  EXPECT_FALSE(RegisterShaderPlugin(1900009, String("empty"), 0, nullptr, 0));
  // A record filled with the same callbacks and API version as a valid registration, so the size 8
  // on the next line and the id -5 after it are what cause the refusals.
  MaterialPluginRecord record;
  FillMaterialPluginCallbacks(&record, Marble::Alloc, 0, 0, HLV_API_VERSION);
  const String shortName("short");
  EXPECT_FALSE(RegisterPluginInternal(PLUGINTYPE_MATERIAL, 1900009, &shortName, &record, 8));
  EXPECT_FALSE(RegisterPluginInternal(PLUGINTYPE_SHADER, -5, &shortName, &record, int32(sizeof record)));
  // The registry entry is the same pointer as before the refusals, so a refused duplicate did not
  // replace it.
  EXPECT_EQ(RegistryFind(MARBLE, REGISTRYTYPE_MATERIAL), registered);
  EXPECT_EQ(FindPluginEntry(1900009, PLUGINTYPE_ANY), nullptr);
  EXPECT_EQ(FindPluginEntry(0, PLUGINTYPE_MATERIAL), nullptr);
  EXPECT_EQ(FindPluginEntry(-5, PLUGINTYPE_SHADER), nullptr);
  EXPECT_EQ(RegistryFind(1900009, REGISTRYTYPE_MATERIAL), nullptr);
  // A shader may share a material's id: ids are unique per plug-in type.
  EXPECT_TRUE(RegisterShaderPlugin(MARBLE, String("Marble shader"), 0, Stripes::Alloc, 0));

  // Freeing removes entries of both plug-in types and their registry entries, checked with
  // PLUGINTYPE_ANY.
  FreeMaterialPlugins();
  EXPECT_EQ(FindPluginEntry(MARBLE, PLUGINTYPE_ANY), nullptr);
  EXPECT_EQ(RegistryFind(MARBLE, REGISTRYTYPE_MATERIAL), nullptr);
  EXPECT_EQ(RegistryFind(STRIPES, REGISTRYTYPE_SHADER), nullptr);
}

TEST_F(MaterialPluginTest, TheRenderSetUpCallsThePluginWithTheRenderData)
{
  // The material's type is the plug-in id while its disk type is the generic plug-in material
  // type, which lets a file be read without the plug-in.
  PluginMaterial* material = NewMarble("Stone");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetType(), MARBLE);
  EXPECT_EQ(material->GetDiskType(), NODE_TYPE_PLUGINMATERIAL);
  // The instance test succeeds for the plug-in id and for each class in the chain up to the
  // plug-in layer.
  for (int32 type : {MARBLE, NODE_TYPE_PLUGINMATERIAL, NODE_TYPE_BASEMATERIAL, int32(NODE_TYPE_PLUGINLAYER)})
    EXPECT_TRUE(material->IsInstanceOf(type)) << type;
  RenderProblemList problems;
  RenderInitData data;
  data.problems = &problems;
  // With the plug-in present the set-up returns 0 and adds no render problem.
  EXPECT_EQ(material->InitRender(&data), 0);
  EXPECT_TRUE(PluginOf(material)->sawRenderData);
  EXPECT_EQ(problems.GetCount(), 0);
  material->FreeRender();
  EXPECT_EQ(material->GetRenderData(), nullptr);

  // The render's preparation asks the plug-in for its textures with the caller's flags.
  EXPECT_TRUE(material->CollectTextures(nullptr, nullptr, 6));
  EXPECT_EQ(g_calls, std::vector<std::string>{"collect Stone 6 -1"});
  // A class that leaves the surface alone makes it white.
  VolumeData sample;
  // CalcSurface returns the sample it was given; the colour sum 3.0 means all three components are
  // 1.
  EXPECT_EQ(material->CalcSurface(&sample), &sample);
  EXPECT_EQ(sample.color[0] + sample.color[1] + sample.color[2], 3.0f);
  // Marble overrides no shader check, and the result with the plug-in present is 1.
  EXPECT_EQ(material->CheckShaders(0, 0, 0, 0), 1);
  delete material;
}

TEST_F(MaterialPluginTest, AMissingPluginIsListedOncePerMaterialWithItsName)
{
  // The bytes are written while the plug-in exists, and the plug-in is freed afterwards, so the
  // three reads below find no class for the id.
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
  // Two reads keep the name Stone and one is renamed Slate; three set-ups give only two problem
  // lines, so equal lines are listed once.
  for (PluginMaterial* material : {first, again, other}) EXPECT_EQ(material->InitRender(&data), 0);
  ASSERT_EQ(problems.GetCount(), 2);
  // The problem line is the material's name, a space, the loaded missing text, a space, and the
  // plug-in name kept from the file.
  const String missing = String(" ") + GeLoadString(IDS_PLUGIN_MISSING) + String(" Marble");
  EXPECT_EQ(problems.Get(0), String("Stone") + missing);
  EXPECT_EQ(problems.Get(1), String("Slate") + missing);
  EXPECT_EQ(first->GetRenderData(), nullptr);
  // It renders as the base material: a white surface, every other sample untouched.
  VolumeData sample;
  first->Displace(&sample);
  first->CalcSurface(&sample);
  EXPECT_EQ(sample.color[1], 1.0f);
  EXPECT_EQ(sample.traceMode, 0);
  // Its data goes out again as it came in.
  EXPECT_EQ(WriteElement(first), bytes);
  // Each read made its own element, and all three are deleted here.
  for (PluginMaterial* material : {first, again, other}) delete material;
}

TEST_F(MaterialPluginTest, SettingAParameterTellsThePluginFirst)
{
  PluginMaterial* material = NewMarble("Stone");
  // Setting parameter 1000 on the material reaches the plug-in as exactly one MSG_UPDATE.
  ASSERT_TRUE(material->SetParameter(ParameterId(ParameterIdLevel(1000, 0, 0)), ContainerData(int32(4)), 0));
  EXPECT_EQ(PluginOf(material)->updates, 1);
  delete material;
}

TEST_F(MaterialPluginTest, CapabilitiesColoursAndComparisonFollowThePlugin)
{
  PluginMaterial* material = NewMarble("Stone");
  // The render info value is set after the material is made, which works because info is read on
  // each call.
  Marble::info = 4 | 0x2000 | MATERIAL_RENDERINFO_WHITE_BUMP;
  // Each case pairs a channel kind with the answer expected for this render info value, traced
  // through IsChannelUsed.
  const struct
  {
    int32 kind;
    bool capable;
  } cases[] = {{0, true}, {2, true}, {3, false}, {6, true}, {7, false}, {10, false}, {11, false}, {5, false}};
  for (const auto& c : cases) EXPECT_EQ(material->IsChannelUsed(c.kind), c.capable) << c.kind;
  // Channels that answer as used here (0 and 2) report white and the unused channel 3 reports the
  // zero vector.
  EXPECT_EQ(material->GetChannelDisplayColor(0), Vector(1, 1, 1));
  EXPECT_EQ(material->GetChannelDisplayColor(2), Vector(1, 1, 1));
  EXPECT_EQ(material->GetChannelDisplayColor(3), Vector());

  PluginMaterial* twin = NewMarble("Twin");
  // Both materials start with veins 3 and compare equal; the comparison goes through the plug-ins'
  // own data, so changing the twin's veins to 9 makes them differ.
  EXPECT_TRUE(material->Compare(twin));
  PluginOf(twin)->veins = 9;
  EXPECT_FALSE(material->Compare(twin));

  // Only the standard settings are taken from another material.
  BaseContainer source;
  // Of the three ids, 1100 and 520000000 are taken by MergeSettings and 1127 is not, so FindIndex
  // gives -1 for it.
  source.SetInt(1100, 1);
  source.SetInt(1127, 1);
  source.SetInt(520000000, 1);
  material->MergeSettings(source);
  EXPECT_EQ(material->GetSettings().GetInt(1100), 1);
  EXPECT_EQ(material->GetSettings().FindIndex(1127), -1);
  EXPECT_EQ(material->GetSettings().GetInt(520000000), 1);
  BaseContainer given;
  // CopySettings sends MSG_MATERIAL_GIVE_SETTINGS to the twin, whose plug-in writes veins 9 under
  // id 1.
  twin->CopySettings(&given);
  EXPECT_EQ(given.GetInt(1), 9);
  delete twin;
  delete material;
}

TEST_F(MaterialPluginTest, AShaderSamplesItsPluginAndBlackWithoutIt)
{
  // The shader made by id keeps the plug-in id as its type and the generic plug-in shader type on
  // disk, like the material.
  auto* shader = dynamic_cast<PluginShader*>(NewElementById(STRIPES, REGISTRYTYPE_SHADER));
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetType(), STRIPES);
  EXPECT_EQ(shader->GetDiskType(), NODE_TYPE_PLUGINSHADER);
  EXPECT_EQ(shader->InitRender(nullptr), 0);
  EXPECT_TRUE(shader->Check(0, 0, 0, 0));
  ChannelData channel;
  channel.uvw[0] = 0.5f;
  // The channel form passes the sample straight to the plug-in: u 0.5 comes back as red.
  EXPECT_EQ(shader->Output(&channel), Vector(0.5f, 0.25f, 1));
  // The sampler's own form puts the texture coordinate where the shader reads it.
  EXPECT_EQ(shader->Output(Vector(9, 9, 9), Vector(0, 1, 0), Vector(0.75f, 0, 0), 0, 1),
            Vector(0.75f, 0.25f, 1));
  // The state query sets bit 4 of the flags for a shader that has its plug-in.
  QueryStateData state;
  shader->Message(MSG_QUERY_STATE, &state);
  EXPECT_EQ(state.flags & 4, 4);

  // A shader allocated without an id has only the generic type; it reports its plug-in as missing,
  // samples black, still passes Check, and gives an icon at 72, 0.
  auto* bare = static_cast<PluginShader*>(PluginShader::Alloc());
  EXPECT_EQ(bare->GetType(), NODE_TYPE_PLUGINSHADER);
  EXPECT_EQ(bare->InitRender(nullptr), INITRENDER_PLUGIN_MISSING);
  EXPECT_EQ(bare->Output(&channel), Vector());
  EXPECT_TRUE(bare->Check(0, 0, 0, 0));
  IconData icon;
  ASSERT_TRUE(bare->GetIcon(&icon));
  EXPECT_EQ(icon.x, 72);
  EXPECT_EQ(icon.y, 0);
  // The clone keeps the plug-in id and a working plug-in, sampling the same colour as the
  // original.
  auto* clone = static_cast<PluginShader*>(shader->GetClone(0, nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetType(), STRIPES);
  EXPECT_EQ(clone->Output(&channel), Vector(0.5f, 0.25f, 1));
  delete clone;
  delete bare;
  delete shader;
}

// An old file's plug-in material chunk: the id, the plug-in's name, then its data.
void WriteOldPluginMaterial(HyperFile* file, int32 id, int32 data)
{
  // Fixed layout: id, name, one integer of data; the fixed name is what GetPluginName returns for
  // a missing plug-in later.
  file->WriteInt(id);
  file->WriteString(String("old plug-in"));
  file->WriteInt(data);
}

TEST_F(MaterialPluginTest, AnOldMaterial8805BecomesAStandardMaterialThatKeepsItsShaderThroughSaveAndLoad)
{
  // The converted shader id needs a registered class here so that its plug-in can read the old
  // value 17 into width.
  ASSERT_TRUE(RegisterShaderPlugin(CONVERTED_SHADER, String("Converted"), 0, Stripes::Alloc, 0));
  auto* node = static_cast<PluginMaterial*>(PluginMaterial::Alloc());
  // The chunk is read with file version 7000 into a blank plug-in material.
  ReadOneChunk(
    node, CHUNK_OLD_PLUGIN_MATERIAL, 0, [](HyperFile* file) { WriteOldPluginMaterial(file, 8805, 17); },
    7000);
  // The standard material that conversion makes is placed below the node, not in the node itself.
  auto* material = dynamic_cast<Material*>(node->GetDown());
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetType(), NODE_TYPE_STANDARDMATERIAL);
  auto* shader = dynamic_cast<PluginShader*>(material->GetChannel(CHANNEL_COLOR)->GetShader());
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetType(), CONVERTED_SHADER);
  EXPECT_EQ(static_cast<Stripes*>(shader->GetPluginData())->width, 17);
  // The shader first receives the old data, then the converted notice.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"old data 8805", "converted 5703"}));
  // The node keeps no items of its own after the conversion.
  EXPECT_EQ(node->GetItemCount(), 0);

  // A copy of the material holds a copy of the shader.
  auto* copy = static_cast<Material*>(material->GetClone(0, nullptr));
  ASSERT_NE(copy, nullptr);
  BaseList2D* copied = copy->GetChannel(CHANNEL_COLOR)->GetShader();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, shader);
  EXPECT_TRUE(material->Compare(copy));
  delete copy;
  // The material is taken out of the node before the node is deleted, so it stays alive for the
  // checks below.
  material->Remove();
  delete node;
  // GetFirstShader still finds the colour channel's shader after the material has left the node.
  EXPECT_EQ(material->GetFirstShader(), shader) << "the shader stands in its material's list";

  // The shader's undo entry is one of its material, in the material's document (whose undo copy goes
  // before the plug-in does).
  {
    // The document lives only in this block; the material is taken out again before the document
    // is destroyed, so the later steps can still use it.
    BaseDocument document;
    document.InsertMaterialLast(material);
    ASSERT_TRUE(document.StartUndo());
    // The undo entry is asked for through the shader, yet the last entry records the standard
    // material.
    EXPECT_TRUE(shader->Message(MSG_ADD_UNDO, &document));
    const UndoEntry* entry = document.GetUndo()->GetLastEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->element, nullptr);
    EXPECT_EQ(entry->element->GetType(), NODE_TYPE_STANDARDMATERIAL);
    EXPECT_TRUE(document.EndUndo());
    material->Remove();
  }

  // The converted material saved with its plug-in present must read back equal and write the same
  // bytes again.
  const std::vector<uchar> bytes = WriteElement(material);
  Material* back = ReadBack<Material>(bytes);
  auto* again = dynamic_cast<PluginShader*>(back->GetChannel(CHANNEL_COLOR)->GetShader());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetType(), CONVERTED_SHADER);
  ASSERT_NE(again->GetPluginData(), nullptr);
  EXPECT_EQ(static_cast<Stripes*>(again->GetPluginData())->width, 17);
  EXPECT_TRUE(back->Compare(material));
  EXPECT_EQ(WriteElement(back), bytes);
  delete back;
  delete material;

  // Without its plug-in the shader keeps its id and data, and goes out as it came in.
  FreeMaterialPlugins();
  // Read again after FreeMaterialPlugins, so the colour shader has no class for its id.
  back = ReadBack<Material>(bytes);
  ASSERT_NE(back->GetChannel(CHANNEL_COLOR)->GetShader(), nullptr);
  EXPECT_EQ(back->GetChannel(CHANNEL_COLOR)->GetShader()->GetType(), CONVERTED_SHADER);
  EXPECT_EQ(WriteElement(back), bytes);
  delete back;
}

TEST_F(MaterialPluginTest, AChannelMakesItsShaderByIdAndLibrariesTheirMaterialsBySlotZero)
{
  Material material;
  BaseContainer values;
  // Storing CH_SHADER in the channel's container makes the shader of that id; reading the
  // container back gives the same id.
  values.SetInt(CH_SHADER, STRIPES);
  material.GetChannel(CHANNEL_LUMINANCE)->SetContainer(values);
  PluginShader* shader = material.GetChannel(CHANNEL_LUMINANCE)->GetShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetType(), STRIPES);
  // A shader made by its channel is also listed as the material's first shader.
  EXPECT_EQ(material.GetFirstShader(), shader);
  BaseContainer out;
  material.GetChannel(CHANNEL_LUMINANCE)->GetContainer(&out);
  EXPECT_EQ(out.GetInt(CH_SHADER), STRIPES);
  // MARBLE is registered only as a material in this test, so no shader is made from it.
  EXPECT_EQ(PluginShader::Alloc(MARBLE), nullptr) << "a material's id makes no shader";

  // The plug-in API table's material function makes the program's materials for a library; it
  // needs both table and function to be present.
  ApiMaterial* table = GetPluginApiTable()->material;
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->NewMaterialById, nullptr);
  // A plug-in material type with a registered material id yields a material carrying plug-in data.
  BaseMaterial* made = table->NewMaterialById(NODE_TYPE_PLUGINMATERIAL, MARBLE);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), MARBLE);
  EXPECT_NE(static_cast<PluginMaterial*>(made)->GetPluginData(), nullptr);
  delete made;
  made = HlvNewMaterial(NODE_TYPE_STANDARDMATERIAL, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), NODE_TYPE_STANDARDMATERIAL);
  delete made;
  // Null for the plug-in type with id 0, for an unknown type, and for a shader's id given as a
  // material type.
  EXPECT_EQ(table->NewMaterialById(NODE_TYPE_PLUGINMATERIAL, 0), nullptr);
  EXPECT_EQ(table->NewMaterialById(1999999, 0), nullptr);
  EXPECT_EQ(table->NewMaterialById(STRIPES, 0), nullptr) << "a shader is no material";
}

TEST_F(MaterialPluginTest, OtherOldPluginMaterialsReadIntoTheMaterialItself)
{
  // A registered one reads its data after the container its record asks for.
  FreeMaterialPlugins();
  // Re-registered with NODEINFO_CONTAINER_FIRST, so the old data expected is id, name, a settings
  // container, then the plug-in's integer 11.
  ASSERT_TRUE(RegisterMaterialPlugin(MARBLE, String("Marble"), NODEINFO_CONTAINER_FIRST, Marble::Alloc, 0));
  auto* node = static_cast<PluginMaterial*>(PluginMaterial::Alloc());
  // The container's id 1100 ends up in the settings and the 11 in veins, and no converted child is
  // made.
  ReadOneChunk(
    node, CHUNK_OLD_PLUGIN_MATERIAL, 0,
    [](HyperFile* file) {
      file->WriteInt(MARBLE);
      file->WriteString(String("Marble"));
      BaseContainer settings;
      settings.SetInt(1100, 0);
      file->WriteContainer(settings);
      file->WriteInt(11);
    },
    7000);
  EXPECT_EQ(node->GetType(), MARBLE);
  ASSERT_NE(PluginOf(node), nullptr);
  EXPECT_EQ(PluginOf(node)->veins, 11);
  EXPECT_EQ(node->GetSettings().FindIndex(1100) >= 0, true);
  EXPECT_EQ(node->GetDown(), nullptr);
  delete node;

  // Damaged data of a registered one fails the read.
  node = static_cast<PluginMaterial*>(PluginMaterial::Alloc());
  // A string stands where the plug-in's Read expects an integer, so the chunk read returns an
  // error.
  EXPECT_NE(ReadChunkInto(
              node, CHUNK_OLD_PLUGIN_MATERIAL, 0,
              [](HyperFile* file) {
                file->WriteInt(MARBLE);
                file->WriteString(String("Marble"));
                file->WriteContainer(BaseContainer());
                file->WriteString(String("not a number"));
              },
              7000),
            HYPERFILE_ERROR_NONE);
  delete node;

  // A missing one keeps its data and is reported; so is the shader of a converted one.
  int32 error = ReadChunkInto(
    node = static_cast<PluginMaterial*>(PluginMaterial::Alloc()), CHUNK_OLD_PLUGIN_MATERIAL, 0,
    [](HyperFile* file) { WriteOldPluginMaterial(file, 1900077, 5); }, 7000);
  // An unregistered id is not an error: the node keeps the id and the name written in the old
  // chunk.
  EXPECT_EQ(error, HYPERFILE_ERROR_NONE);
  EXPECT_EQ(node->GetType(), 1900077);
  String name;
  EXPECT_TRUE(node->GetPluginName(&name));
  EXPECT_EQ(name, String("old plug-in"));
  delete node;

  // CONVERTED_SHADER is not registered in this test, yet the 8805 conversion still makes the
  // material and its shader with that id.
  node = static_cast<PluginMaterial*>(PluginMaterial::Alloc());
  ReadOneChunk(
    node, CHUNK_OLD_PLUGIN_MATERIAL, 0, [](HyperFile* file) { WriteOldPluginMaterial(file, 8805, 5); }, 7000);
  auto* material = dynamic_cast<Material*>(node->GetDown());
  ASSERT_NE(material, nullptr);
  BaseList2D* shader = material->GetChannel(CHANNEL_COLOR)->GetShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetType(), CONVERTED_SHADER) << "the shader keeps the id and data of its missing plug-in";
  delete node;

  // Older files wrap the material's own chunks in one more chunk of its class id.
  node = static_cast<PluginMaterial*>(PluginMaterial::Alloc());
  // The wrapper chunk holds a plug-in layer chunk with the id, an integer 0, the name, and the
  // plug-in's data 8, which ends up in veins.
  ReadOneChunk(node, CHUNK_WRAPPED_MATERIAL, 0, [](HyperFile* file) {
    file->WriteChunkStart(PLUGINLAYER_CHUNK, 0);
    file->WriteInt(MARBLE);
    file->WriteInt(0);
    file->WriteString(String("Marble"));
    file->WriteInt(8);
    file->WriteChunkEnd();
  });
  EXPECT_EQ(node->GetType(), MARBLE);
  ASSERT_NE(PluginOf(node), nullptr);
  EXPECT_EQ(PluginOf(node)->veins, 8);
  delete node;

  // The old material data chunk is dropped.
  node = static_cast<PluginMaterial*>(PluginMaterial::Alloc());
  // Three integers and a string are read past and dropped, leaving the node with no items.
  ReadOneChunk(
    node, CHUNK_OLD_MATERIAL_DATA, 0,
    [](HyperFile* file) {
      for (int32 value : {1, 2, 3}) file->WriteInt(value);
      file->WriteString(String("dropped"));
    },
    7000);
  EXPECT_EQ(node->GetItemCount(), 0);
  delete node;
}

TEST_F(MaterialPluginTest, AnOldChannelShaderIsRenumberedAndToldItsDataIsOld)
{
  // Old files stored the channel plug-ins 5801 and 5824 that later became shader 5830.
  ASSERT_TRUE(RegisterShaderPlugin(5830, String("Merged"), 0, Stripes::Alloc, 0));
  // An old channel plug-in 5801 read into a blank shader gets type 5830 and its plug-in reads
  // width 23.
  auto* shader = static_cast<PluginShader*>(PluginShader::Alloc());
  ReadOneChunk(
    shader, CHUNK_OLD_PLUGIN_MATERIAL, 0, [](HyperFile* file) { WriteOldPluginMaterial(file, 5801, 23); },
    7000);
  EXPECT_EQ(shader->GetType(), 5830);
  ASSERT_NE(shader->GetPluginData(), nullptr);
  EXPECT_EQ(static_cast<Stripes*>(shader->GetPluginData())->width, 23);
  // The old data message carries the new id 5830, not the id stored in the file.
  EXPECT_EQ(g_calls, std::vector<std::string>{"old data 5830"});
  delete shader;
}

// The library's material and shader through the start phase, as the renderer calls them.
constexpr int32 ID_MARBLE = 1030401;
// Ids used by the library under test; the two message ids set and read the one value each of its
// nodes keeps.
constexpr int32 ID_STRIPES = 1030402;
constexpr int32 MATERIALS_SET_VALUE = 1030490;
constexpr int32 MATERIALS_GET_VALUE = 1030491;

// The value is passed by pointer to a local; ValueOf starts at -1, so a node that does not answer
// yields -1.
void SetValue(BaseList2D* node, int32 value) { node->Message(MATERIALS_SET_VALUE, &value); }
int32 ValueOf(BaseList2D* node)
{
  int32 value = -1;
  node->Message(MATERIALS_GET_VALUE, &value);
  return value;
}

class MaterialLibraryTest : public sceneio_test::SceneFileTest, protected plugin_test::PluginFolders
{
protected:
  // The API table is built and the library placed before the host starts, and InitPlugins must
  // report 1.
  void SetUp() override
  {
    SceneFileTest::SetUp();
    ASSERT_TRUE(BuildPluginApiTable());
    Place("materials", "plugins/Materials/materials.so");
    ASSERT_TRUE(PluginHostModuleStart());
    ASSERT_EQ(InitPlugins(), 1);
  }
  void TearDown() override
  {
    Stop();
    SceneFileTest::TearDown();
  }
  // Tests call Stop part-way to unload the library and then restart the host without calling
  // InitPlugins, so nothing is loaded.
  void Stop() { plugin_test::EndPluginHost(); }
};

TEST_F(MaterialLibraryTest, TheLibrarysMaterialAndShaderAnswerTheRenderersCalls)
{
  // The library's start logs three accepted registrations and one refusal of id 1030401 with the
  // code 3, and the console gets the collision notice.
  EXPECT_EQ(Lines("registered").size(), 3u);
  EXPECT_EQ(Lines("refused"), std::vector<std::string>{"refused 1030401 3"});
  EXPECT_NE(Console().find("collides with the same ID"), std::string::npos);
  ASSERT_NE(FindPluginEntry(ID_MARBLE, PLUGINTYPE_MATERIAL), nullptr);
  EXPECT_EQ(FindPluginEntry(ID_MARBLE, PLUGINTYPE_MATERIAL)->GetName(), String("Marble"));

  auto* material = dynamic_cast<PluginMaterial*>(NewElementById(ID_MARBLE, REGISTRYTYPE_MATERIAL));
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetType(), ID_MARBLE);
  // The element gets no program-side plug-in data; the value 42 comes through a message to the
  // library.
  EXPECT_EQ(material->GetPluginData(), nullptr) << "a library's instance is never taken for the program's";
  EXPECT_EQ(ValueOf(material), 42);
  RenderProblemList problems;
  RenderInitData data;
  data.problems = &problems;
  // A library material's set-up attaches render data, and the library logs the value 42 and 0.
  EXPECT_EQ(material->InitRender(&data), 0);
  EXPECT_NE(material->GetRenderData(), nullptr);
  EXPECT_EQ(Lines("init"), std::vector<std::string>{"init 42 0"});

  VolumeData sample;
  EXPECT_EQ(material->CalcSurface(&sample), &sample);
  // Each render call's effect on the sample comes from the library: red 0.42, trace mode 7, alpha
  // 0.5, transparency left at 0, and 10 from the shader check.
  EXPECT_EQ(sample.color[0], 0.42f);
  material->Displace(&sample);
  EXPECT_EQ(sample.traceMode, 7);
  material->CalcAlpha(&sample);
  EXPECT_EQ(sample.alpha, 0.5f);
  material->CalcTransparency(&sample);
  material->CalcVolumetric(&sample);
  material->ChangeNormal(&sample);
  EXPECT_EQ(sample.transparency[0], 0.0f);
  EXPECT_EQ(material->CheckShaders(1, 2, 3, 4), 10);
  material->FreeRender();
  EXPECT_EQ(material->GetRenderData(), nullptr);
  EXPECT_EQ(Lines("free"), std::vector<std::string>{"free 42 0"});

  // With the value set to the same bits as Marble's render info, channels 2 and 6 answer as used
  // and 3 does not, as in the program's own material test.
  SetValue(material, 4 | 0x2000);
  EXPECT_TRUE(material->IsChannelUsed(2));
  EXPECT_TRUE(material->IsChannelUsed(6));
  EXPECT_FALSE(material->IsChannelUsed(3));
  EXPECT_EQ(material->InitRender(&data), 0);
  material->FreeRender();
  // A value of -1 makes the library's set-up fail, which comes back as INITRENDER_OUT_OF_MEMORY.
  SetValue(material, -1);
  EXPECT_EQ(material->InitRender(&data), INITRENDER_OUT_OF_MEMORY);
  material->FreeRender();
  // The parameter change reaches the library as an update, logged with the value 5.
  SetValue(material, 5);
  ASSERT_TRUE(material->SetParameter(ParameterId(ParameterIdLevel(1000, 0, 0)), ContainerData(int32(1)), 0));
  EXPECT_EQ(Lines("update"), std::vector<std::string>{"update 5 0"});
  EXPECT_EQ(problems.GetCount(), 0);

  auto* shader = dynamic_cast<PluginShader*>(NewElementById(ID_STRIPES, REGISTRYTYPE_SHADER));
  ASSERT_NE(shader, nullptr);
  // The library's shader reports render info 2 and samples u 0.25 as red with green 0.42.
  EXPECT_EQ(shader->GetRenderInfo(), 2);
  EXPECT_EQ(shader->InitRender(&data), 0);
  ChannelData channel;
  channel.uvw[0] = 0.25f;
  EXPECT_EQ(shader->Output(&channel), Vector(0.25f, 0.42f, 1));
  EXPECT_FALSE(shader->Check(0, 1, 1, 1));
  EXPECT_TRUE(shader->Check(1, 0, 0, 0));
  shader->FreeRender();
  // The library's second registration under the shader's id is a material.
  auto* namesake = dynamic_cast<PluginMaterial*>(NewElementById(ID_STRIPES, REGISTRYTYPE_MATERIAL));
  // The material registered under the shader's id is a separate element from the shader and also
  // starts at 42.
  ASSERT_NE(namesake, nullptr);
  EXPECT_EQ(ValueOf(namesake), 42);
  delete namesake;
  delete shader;
  delete material;
}

TEST_F(MaterialLibraryTest, AMaterialOfAMissingLibraryIsARenderProblemAndKeepsItsData)
{
  auto* material = dynamic_cast<PluginMaterial*>(NewElementById(ID_MARBLE, REGISTRYTYPE_MATERIAL));
  ASSERT_NE(material, nullptr);
  material->SetName(String("Floor"));
  SetValue(material, 77);
  // Both elements are written while the library is loaded and deleted before Stop, so none of them
  // calls into an unloaded library.
  const std::vector<uchar> bytes = WriteElement(material);
  auto* shader = dynamic_cast<PluginShader*>(NewElementById(ID_STRIPES, REGISTRYTYPE_SHADER));
  ASSERT_NE(shader, nullptr);
  const std::vector<uchar> shaderBytes = WriteElement(shader);
  delete shader;
  delete material;
  // The host restarts without InitPlugins, so the library's ids have no class.
  Stop();
  ASSERT_TRUE(PluginHostModuleStart());

  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile file;
  ASSERT_TRUE(file.Open(IDENT, name, HYPERFILE_READ));
  file.SetFileVersion(8205);
  auto* without = static_cast<PluginMaterial*>(PluginMaterial::Alloc());
  ASSERT_TRUE(without->ReadObject(&file, true));
  // The file records the library as a missing module, while the material still gets the library's
  // id.
  ASSERT_NE(file.GetFirstMissingModule(), nullptr);
  EXPECT_EQ(without->GetType(), ID_MARBLE);
  RenderProblemList problems;
  RenderInitData data;
  data.problems = &problems;
  EXPECT_EQ(without->InitRender(&data), 0);
  // The set-up returns 0 but lists one problem with the material's name Floor and the plug-in name
  // Marble.
  ASSERT_EQ(problems.GetCount(), 1);
  EXPECT_EQ(problems.Get(0), String("Floor ") + GeLoadString(IDS_PLUGIN_MISSING) + String(" Marble"));
  // The bytes written without the library equal the ones written with it, so the value 77
  // survives.
  EXPECT_EQ(WriteElement(without), bytes);
  delete without;

  name.SetMemoryRead(shaderBytes.data(), int32(shaderBytes.size()));
  HyperFile shaderFile;
  ASSERT_TRUE(shaderFile.Open(IDENT, name, HYPERFILE_READ));
  shaderFile.SetFileVersion(8205);
  // The shader without its library keeps its id, reports its plug-in as missing, samples black,
  // and writes the same bytes.
  auto* bare = static_cast<PluginShader*>(PluginShader::Alloc());
  ASSERT_TRUE(bare->ReadObject(&shaderFile, true));
  EXPECT_EQ(bare->GetType(), ID_STRIPES);
  EXPECT_EQ(bare->InitRender(&data), INITRENDER_PLUGIN_MISSING);
  ChannelData channel;
  EXPECT_EQ(bare->Output(&channel), Vector());
  EXPECT_EQ(WriteElement(bare), shaderBytes);
  delete bare;
}

TEST_F(MaterialLibraryTest, AScenesMaterialsAndShadersLoadWithoutTheLibraryAndSaveTheSameBytes)
{
  // The documents made with the library go before it does: their plug-in items call into it.
  std::vector<uchar> bytes;
  {
    // The documents in this block, and the library's items in them, are destroyed before Stop.
    BaseDocument source;
    auto* standard = static_cast<Material*>(Material::Alloc());
    standard->SetName(String("Tiles"));
    PluginShader* shader = PluginShader::Alloc(ID_STRIPES);
    ASSERT_NE(shader, nullptr);
    SetValue(shader, 55);
    standard->GetChannel(CHANNEL_COLOR)->SetShader(shader);
    source.InsertMaterialLast(standard);
    auto* marble = static_cast<BaseMaterial*>(NewElementById(ID_MARBLE, REGISTRYTYPE_MATERIAL));
    ASSERT_NE(marble, nullptr);
    SetValue(marble, 7);
    source.InsertMaterialLast(marble);
    // The document holds a standard material whose colour shader comes from the library, and a
    // library material; both values must survive a read and write the same bytes.
    bytes = WriteDocument(&source);
    BaseDocument back;
    ASSERT_TRUE(ReadDocument(bytes, &back));
    auto* tiles = dynamic_cast<Material*>(back.GetFirstMaterial());
    ASSERT_NE(tiles, nullptr);
    ASSERT_NE(tiles->GetChannel(CHANNEL_COLOR)->GetShader(), nullptr);
    EXPECT_EQ(ValueOf(tiles->GetChannel(CHANNEL_COLOR)->GetShader()), 55);
    ASSERT_NE(tiles->GetNextMaterial(), nullptr);
    EXPECT_EQ(tiles->GetNextMaterial()->GetType(), ID_MARBLE);
    EXPECT_EQ(ValueOf(tiles->GetNextMaterial()), 7);
    EXPECT_EQ(WriteDocument(&back), bytes);
  }

  // After the restart only the host runs, so both plug-in items are read with no class.
  Stop();
  ASSERT_TRUE(PluginHostModuleStart());
  BaseDocument without;
  int32 error = 0;
  // The read error code is printed if reading the document fails.
  ASSERT_TRUE(ReadDocument(bytes, &without, nullptr, &error)) << error;
  auto* tiles = dynamic_cast<Material*>(without.GetFirstMaterial());
  ASSERT_NE(tiles, nullptr);
  ASSERT_NE(tiles->GetChannel(CHANNEL_COLOR)->GetShader(), nullptr);
  EXPECT_EQ(tiles->GetChannel(CHANNEL_COLOR)->GetShader()->GetType(), ID_STRIPES);
  ASSERT_NE(tiles->GetNextMaterial(), nullptr);
  EXPECT_EQ(tiles->GetNextMaterial()->GetType(), ID_MARBLE);
  // The shader and the material keep their library ids, and writing the document gives the bytes
  // saved with the library.
  EXPECT_EQ(WriteDocument(&without), bytes) << "the missing plug-ins' data goes out as it was read";
}

} // namespace
