// The native scene format: the bytes a save writes (checked by the independent reader of the chunked
// format), documents that load back equal and save again to the same bytes, identification by the
// first eight bytes, damaged files, plug-in modules that are not installed, and failed saves.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "foundation/base_container.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "geometry/cpolygon.h"
#include "geometry/point_object.h"
#include "material/base_material.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/builtin_tags.h"
#include "scene/node_alloc.h"
#include "scene/render_data.h"
#include "scene/scene_test_support.h"
#include "scene/texture_tag.h"
#include "sceneio/conversion_test_classes.h"
#include "sceneio/native/native_scene.h"
#include "sceneio/scene_file.h"
#include "sceneio/scene_file_support.h"

using namespace sceneio_test;

namespace {

// A and B are saved while registered and unregistered before loading. The data of FAILING refuses
// to write.
constexpr int32 PLUGIN_DATA_A = 990601;
constexpr int32 PLUGIN_DATA_B = 990602;
constexpr int32 PLUGIN_DATA_FAILING = 990603;

// Plug-in data that writes one value, or (failing) refuses to write.
class ValueData : public PluginDataBase
{
public:
  explicit ValueData(bool failing) : failing_(failing) {}
  // Writes one int, or returns false without writing when failing, which makes the whole save
  // fail.
  bool Write(BaseList2D*, HyperFile* file) override { return !failing_ && file->WriteInt(7); }
  // Only the success of the read matters; the value read is not checked.
  bool Read(BaseList2D*, HyperFile* file, int32) override
  {
    int32 value = 0;
    return file->ReadInt(&value);
  }

private:
  bool failing_;
};

// One slot per registration in this file: 0 for A, 1 for B and 2 for the failing data.
NodePlugin g_plugins[3];

void RegisterPluginData(int32 slot, int32 id, const char* name, bool failing)
{
  NodePlugin& plugin = g_plugins[slot];
  plugin.id = id;
  plugin.name = String(name);
  // The nothrow form of new gives null instead of throwing when allocation fails.
  plugin.allocData = failing ? []() -> PluginDataBase* { return new (std::nothrow) ValueData(true); }
                             : []() -> PluginDataBase* { return new (std::nothrow) ValueData(false); };
  ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_SHADER, &plugin));
}

BaseMaterial* AddMaterial(BaseDocument* document, const char* name)
{
  auto* material = static_cast<BaseMaterial*>(Material::Alloc());
  material->SetName(String(name));
  document->InsertMaterialLast(material);
  return material;
}

// Point i is (i, 2i, -i), so point 3 is (3,6,-3). Polygon i uses points i, i+1 and i+2, wrapped by
// the point count, e.g. with 3 points polygon 1 is (1,2,0).
PolygonObject* AddPolygonObject(BaseDocument* document, int32 points, int32 polygons)
{
  auto* object = static_cast<PolygonObject*>(PolygonObject::Alloc());
  object->SetName(String("mesh"));
  auto* pointTag = static_cast<PointTag*>(object->GetTag(NODE_TYPE_POINTTAG));
  auto* polygonTag = static_cast<PolygonTag*>(object->GetTag(NODE_TYPE_POLYGONTAG));
  EXPECT_TRUE(pointTag->Resize(points));
  EXPECT_TRUE(polygonTag->Resize(polygons));
  auto* point = static_cast<Vector*>(pointTag->GetDataAddress());
  for (int32 i = 0; i < points; ++i) point[i] = Vector(Real(i), Real(2 * i), Real(-i));
  auto* polygon = static_cast<CPolygon*>(polygonTag->GetDataAddress());
  for (int32 i = 0; i < polygons; ++i) polygon[i] = CPolygon(i % points, (i + 1) % points, (i + 2) % points);
  document->InsertObjectLast(object);
  return object;
}

// Render data written as files before version 7500 hold it: the settings in chunk 110304.
class OldFormRenderData : public RenderData
{
public:
  // The old-form chunk comes after the normal write, so the file holds both forms. Any failing
  // step makes the write fail.
  bool Write(HyperFile* file) override
  {
    return RenderData::Write(file) && file->WriteChunkStart(NODE_TYPE_RENDERDATA, 2) &&
           file->WriteContainer(GetSettings()) && file->WriteChunkEnd();
  }
};

// The first 32 bytes that the saves in these tests begin with, compared byte for byte.
std::vector<uchar> Header()
{
  return {0x48, 0x4C, 0x56, 0x36, 0x48, 0x4C, 0x56, 0x36, 0x01, 0x00, 0x01, 0xAD, 0xEB, 0x00, 0x00, 0x00,
          0x00, 0x01, 0x00, 0x01, 0xAD, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x20, 0x0D, 0x02};
}

} // namespace

class NativeSceneTest : public SceneFileTest
{};

TEST_F(NativeSceneTest, ASavedFileIsOneDocumentChunkAfterTheHeader)
{
  BaseDocument document;
  const std::vector<uchar> bytes = Save(&document, "plain.hlv");
  ASSERT_GT(bytes.size(), Header().size());
  // Even an empty document must begin with exactly these bytes.
  EXPECT_EQ(std::vector<uchar>(bytes.begin(), bytes.begin() + 32), Header());
  EXPECT_EQ(bytes.back(), 2);
  EXPECT_EQ(scene_test::CheckSceneFile(bytes), "");
}

TEST_F(NativeSceneTest, DocumentsLoadBackEqualAndSaveToTheSameBytes)
{
  const struct
  {
    const char* name;
    std::function<void(BaseDocument*)> build;
    std::function<void(BaseDocument*)> check;
  } cases[] = {
    {"empty", [](BaseDocument*) {}, [](BaseDocument* back) { EXPECT_EQ(back->GetFirstObject(), nullptr); }},
    {"objects with children and tags",
     [](BaseDocument* d) {
       NullObject* a = Null("a");
       d->InsertObjectLast(a);
       a->SetPosition(Vector(1, 2, 3));
       d->InsertObject(Null("child"), a, nullptr);
       a->MakeTag(NODE_TYPE_PROTECTIONTAG);
       d->InsertObjectLast(Null("b"));
       AddPolygonObject(d, 4, 2);
     },
     [](BaseDocument* back) {
       BaseObject* a = back->GetFirstObject();
       ASSERT_NE(a, nullptr);
       EXPECT_EQ(a->GetName(), String("a"));
       EXPECT_EQ(a->GetPos(), Vector(1, 2, 3));
       ASSERT_NE(a->GetDownObject(), nullptr);
       EXPECT_EQ(a->GetDownObject()->GetName(), String("child"));
       EXPECT_NE(a->GetTag(NODE_TYPE_PROTECTIONTAG), nullptr);
       // The mesh is the third top-level object, after a and b; the child stays under a and is not
       // counted.
       auto* mesh = static_cast<PolygonObject*>(a->GetNextObject()->GetNextObject());
       ASSERT_NE(mesh, nullptr);
       ASSERT_EQ(mesh->GetPointCount(), 4);
       // AddPolygonObject wrote point 3 as (3,6,-3).
       EXPECT_EQ(mesh->GetPoints()[3], Vector(3, 6, -3));
     }},
    {"materials linked by texture tags",
     [](BaseDocument* d) {
       AddMaterial(d, "first");
       BaseMaterial* wood = AddMaterial(d, "wood");
       NullObject* object = Null("textured");
       d->InsertObjectLast(object);
       // wood is the second material, so the loaded tag must link the second loaded material, not
       // merely one with the same name.
       static_cast<TextureTag*>(object->MakeTag(NODE_TYPE_TEXTURETAG))->GetProjection().SetMaterial(wood);
     },
     [](BaseDocument* back) {
       auto* tag = static_cast<TextureTag*>(back->GetFirstObject()->GetTag(NODE_TYPE_TEXTURETAG));
       ASSERT_NE(tag, nullptr);
       ASSERT_NE(tag->GetMaterial(), nullptr);
       EXPECT_EQ(tag->GetMaterial(), back->GetFirstMaterial()->GetNext());
       EXPECT_EQ(tag->GetMaterial()->GetName(), String("wood"));
     }},
    {"render data with post effects and time settings",
     [](BaseDocument* d) {
       d->SetFps(25);
       d->SetMaxTime(BaseTime(10.0f, 1.0f));
       d->SetLoopMaxTime(BaseTime(7.0f, 1.0f));
       d->SetTime(BaseTime(4.0f, 1.0f));
       RenderData* render = d->GetFirstRenderData();
       render->GetSettings().SetInt(5008, 640);
       BaseContainer* glow = render->AddVideoPost(1001007);
       ASSERT_NE(glow, nullptr);
       glow->SetFloat(1000, 0.5f);
     },
     [](BaseDocument* back) {
       EXPECT_EQ(back->GetFps(), 25);
       EXPECT_EQ(back->GetMaxTime(), BaseTime(10.0f, 1.0f));
       EXPECT_EQ(back->GetLoopMaxTime(), BaseTime(7.0f, 1.0f));
       EXPECT_EQ(back->GetTime(), BaseTime(4.0f, 1.0f));
       RenderData* render = back->GetFirstRenderData();
       ASSERT_NE(render, nullptr);
       EXPECT_EQ(render->GetSettings().GetInt(5008), 640);
       bool glow = false;
       // Scans every video post for one of type 1001007 whose entry 1000 is 0.5, since the render
       // data may hold other posts too.
       for (auto* post = render->GetFirstVideoPost(); post != nullptr;
            post = static_cast<BaseList2D*>(post->GetNext()))
         glow = glow || (post->GetType() == 1001007 && post->GetSettings().GetFloat(1000) == 0.5f);
       EXPECT_TRUE(glow);
     }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BaseDocument document;
    c.build(&document);
    const std::vector<uchar> first = Save(&document, "round.hlv");
    EXPECT_EQ(scene_test::CheckSceneFile(first), "");

    BaseDocument back;
    ASSERT_TRUE(LoadSceneFile(&back, nullptr, Name("round.hlv"), true, nullptr));
    c.check(&back);
    const std::vector<uchar> second = Save(&back, "again.hlv");
    EXPECT_EQ(scene_test::CheckSceneFile(second), "");
    // Both saves go through WithoutAliasKeys first, so alias keys are the only bytes that may
    // differ between them.
    EXPECT_EQ(WithoutAliasKeys(first), WithoutAliasKeys(second))
      << "saving the loaded document gives the same bytes";
  }
  // No message may have been shown during any of the cases.
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(NativeSceneTest, IdentifiedByMagicAndIdent)
{
  NativeSceneLoader loader;
  const struct
  {
    const char* head;
    bool accepted;
  } cases[] = {
    {"HLV6HLV6", true},  {"HLVAHLV6", true},  {"6HLVHLV6", true},  {"AHLVHLV6", true},
    {"HLV6PRF6", false}, {"HLV5HLV6", false}, {"XXXXHLV6", false}, {"\0\0\0\0\0\0\0\0", false},
  };
  for (const auto& c : cases) {
    // The head is padded with zero bytes, but Identify is given a length of 8, so only the first
    // eight bytes may decide.
    uchar head[1024] = {};
    std::memcpy(head, c.head, 8);
    EXPECT_EQ(loader.Identify(nullptr, Filename(), head, 8), c.accepted) << c.head;
  }
}

TEST_F(NativeSceneTest, DamagedFilesFailWithTheirCodeAndKeepTheTarget)
{
  BaseDocument source;
  source.InsertObjectLast(Null("from file"));
  AddMaterial(&source, "file material");
  const std::vector<uchar> good = Save(&source, "good.hlv");
  ASSERT_GT(good.size(), 100u);

  // Keeps the first n bytes of the good file.
  auto cut = [&](size_t n) { return std::vector<uchar>(good.begin(), good.begin() + long(n)); };
  // Inside the first LONG of the second half (after its type byte and one payload byte).
  size_t middle = good.size() / 2;
  // Finds the first LONG at or after the midpoint and cuts two bytes into it: its type byte and
  // one payload byte.
  for (const scene_test::Token& token : scene_test::Tokenize(good))
    if (token.type == HYPERFILE_LONG && token.offset >= middle) {
      middle = token.offset + 2;
      break;
    }
  // Copies the good file and overwrites it from offset at with the given bytes.
  auto patched = [&](size_t at, std::vector<uchar> bytes) {
    std::vector<uchar> copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + long(at));
    return copy;
  };
  // A LONG before the document chunk, as earlier writers put one there.
  std::vector<uchar> leading(good.begin(), good.begin() + 8);
  for (uchar b : {0x0F, 0x00, 0x00, 0x00, 0x01}) leading.push_back(b);
  leading.insert(leading.end(), good.begin() + 8, good.end());
  // Another first value: a BOOL where the chunk start belongs.
  std::vector<uchar> otherFirst(good.begin(), good.begin() + 8);
  for (uchar b : {0x15, 0x01}) otherFirst.push_back(b);
  otherFirst.insert(otherFirst.end(), good.begin() + 8, good.end());
  // Two LONGs: only one is skipped.
  std::vector<uchar> twoLongs(leading.begin(), leading.begin() + 13);
  // The header and the first LONG, then leading again from byte 8, so the LONG appears twice
  // before the document chunk.
  twoLongs.insert(twoLongs.end(), leading.begin() + 8, leading.end());

  const struct
  {
    const char* name;
    std::vector<uchar> bytes;
    int32 result;
  } cases[] = {
    {"whole", good, 0},
    {"leading LONG", leading, 0},
    // Cut inside a value: the file layer's read error; cut between values: -104.
    {"cut inside the chunk start", cut(12), -3},
    {"cut inside the version", cut(29), -3},
    {"cut in the middle", cut(middle), -3},
    {"cut before the last chunk end", cut(good.size() - 1), -104},
    {"header only", cut(8), -104},
    {"wrong magic", patched(0, {'H', 'L', 'V', '5'}), -100},
    {"wrong ident", patched(4, {'P', 'R', 'F', '6'}), -100},
    {"empty", {}, -100},
    {"another first value", otherFirst, -100},
    {"two leading LONGs", twoLongs, -100},
    {"not the document chunk", patched(9, {0x00, 0x01, 0xAD, 0xEC}), -100},
  };
  for (const auto& c : cases) {
    WriteBytes("damaged.hlv", c.bytes);
    BaseDocument target;
    // The target starts with its own object and material, so the checks can tell whether a failed
    // load removed only what it added.
    target.InsertObjectLast(Null("mine"));
    AddMaterial(&target, "my material");
    EXPECT_EQ(RunNative(&target, "damaged.hlv"), c.result) << c.name;
    std::vector<std::string> objects, materials;
    for (BaseObject* o = target.GetFirstObject(); o != nullptr; o = o->GetNextObject())
      objects.push_back(o->GetName().GetUtf8());
    for (auto* m = target.GetFirstMaterial(); m != nullptr; m = static_cast<BaseMaterial*>(m->GetNext()))
      materials.push_back(m->GetName().GetUtf8());
    // A failure takes away exactly what the load added.
    using Names = std::vector<std::string>;
    // On success the file's object and material follow the target's own. On failure only the
    // target's remain.
    const Names expectedObjects = c.result == 0 ? Names{"mine", "from file"} : Names{"mine"};
    const Names expectedMaterials =
      c.result == 0 ? Names{"my material", "file material"} : Names{"my material"};
    EXPECT_EQ(objects, expectedObjects) << c.name;
    EXPECT_EQ(materials, expectedMaterials) << c.name;
    if (c.result != 0) {
      // The message boxes are cleared so that the count below covers only this load.
      boxes_.Clear();
      BaseDocument fresh;
      // A file shorter than the eight identifying bytes cannot be opened as a scene.
      const bool expectedOpen = c.bytes.size() >= 8;
      EXPECT_FALSE(LoadSceneFile(&fresh, nullptr, Name("damaged.hlv"), true, nullptr)) << c.name;
      // Files that no loader identifies are refused silently; the others report their code.
      const bool identified = expectedOpen && std::memcmp(c.bytes.data() + 4, "HLV6", 4) == 0 &&
                              std::memcmp(c.bytes.data(), "HLV5", 4) != 0;
      // The wrong magic, the wrong ident and the empty file show no message; every other failure
      // shows exactly one.
      EXPECT_EQ(ShownTexts().size(), identified ? 1u : 0u) << c.name;
    }
  }
}

TEST_F(NativeSceneTest, MissingPlugInModulesLoadWithAWarningListingThem)
{
  RegisterPluginData(0, PLUGIN_DATA_A, "Alpha", false);
  RegisterPluginData(1, PLUGIN_DATA_B, "Beta", false);
  BaseDocument source;
  for (int32 id : {PLUGIN_DATA_A, PLUGIN_DATA_B}) {
    NullObject* object = Null("with plug-in data");
    // Each object carries the data of a different plug-in, so both plug-ins must appear in the one
    // warning.
    ASSERT_TRUE(object->AttachPluginData(0, id));
    source.InsertObjectLast(object);
  }
  const std::vector<uchar> bytes = Save(&source, "plugins.hlv");
  // Unregistered after the save, so the load meets data whose plug-ins are not installed.
  UnregisterNodePlugin(REGISTRYTYPE_SHADER, PLUGIN_DATA_A);
  UnregisterNodePlugin(REGISTRYTYPE_SHADER, PLUGIN_DATA_B);

  BaseDocument back;
  RecordingWindow window;
  ASSERT_TRUE(LoadSceneFile(&back, &window, Name("plugins.hlv"), true, nullptr));
  // One message lists both missing plug-ins, each with its name and id.
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_NE(window.messages[0].find("Alpha (id 990601)"), std::string::npos) << window.messages[0];
  EXPECT_NE(window.messages[0].find("Beta (id 990602)"), std::string::npos) << window.messages[0];
  // The data of the missing plug-ins is kept and written back as it was.
  EXPECT_EQ(Save(&back, "again.hlv"), bytes);
}

TEST_F(NativeSceneTest, AFailedSaveLeavesThePreviousFile)
{
  BaseDocument good;
  good.InsertObjectLast(Null("kept"));
  const std::vector<uchar> before = Save(&good, "scene.hlv");

  RegisterPluginData(2, PLUGIN_DATA_FAILING, "Failing", true);
  BaseDocument bad;
  NullObject* object = Null("refuses");
  ASSERT_TRUE(object->AttachPluginData(0, PLUGIN_DATA_FAILING));
  bad.InsertObjectLast(object);
  SceneFilterNode* saver = FindSceneFilter(SCENEFILTER_NATIVE_SAVER, REGISTRYTYPE_SCENE_SAVER);
  // The failing plug-in data makes the native saver return false, and scene.hlv must still hold
  // the bytes of the earlier good save.
  EXPECT_FALSE(saver->Save(Name("scene.hlv"), &bad, 0));
  EXPECT_EQ(scene_test::ReadFileBytes(Path("scene.hlv")), before);

  // Saving through the document's own name, and into a folder that does not exist.
  good.SetDocumentPath(Filename(String::FromUtf8(folder_.c_str())));
  good.SetDocumentName(Filename("own.hlv"));
  // With a null second argument the file is written from the document's own path and name, and
  // holds the same bytes as the earlier save of good.
  EXPECT_TRUE(SaveSceneFile(&good, nullptr, 0, SCENEFILTER_NATIVE_SAVER));
  EXPECT_EQ(scene_test::ReadFileBytes(Path("own.hlv")), before);
  // No saver is registered under 990999, so the save fails.
  EXPECT_FALSE(SaveSceneFile(&good, nullptr, 0, 990999)) << "no such saver";
  good.SetDocumentPath(Filename(String::FromUtf8((folder_ + "/no/such/folder").c_str())));
  // The path names folders that do not exist, and the save fails.
  EXPECT_FALSE(SaveSceneFile(&good, nullptr, 0, SCENEFILTER_NATIVE_SAVER));
}

TEST_F(NativeSceneTest, LoadedFilesAreRepairedAndConverted)
{
  // A file of another version: the project's writer, with the version chunk's LONG (bytes 27-30)
  // changed.
  auto saveAs = [&](BaseDocument* document, int32 version) {
    std::vector<uchar> bytes = Save(document, "converted.hlv");
    // Writes the version highest byte first, e.g. 7200 (0x1C20) gives 00 00 1C 20 in bytes 27 to
    // 30.
    for (int32 i = 0; i < 4; ++i) bytes[size_t(27 + i)] = uchar(uint32(version) >> (24 - 8 * i));
    WriteBytes("converted.hlv", bytes);
  };
  auto load = [&](BaseDocument* back) {
    ASSERT_TRUE(LoadSceneFile(back, nullptr, Name("converted.hlv"), true, nullptr));
  };

  {
    SCOPED_TRACE("version 7200: old post effects become elements");
    BaseDocument document;
    // Container 5402 holds two old effect containers, 1002 and 1005, with entry 1 set to 1 and 0.
    // After loading, 5402 is gone and each converted post has lost entry 1. The posts come out as
    // 1001010 with bit 4 set, then 1001007 with it clear.
    BaseContainer old, glow, blur;
    glow.SetInt(1, 1);
    blur.SetInt(1, 0);
    blur.SetInt(1000, 3);
    old.SetContainer(1002, glow);
    old.SetContainer(1005, blur);
    // Files of those versions keep the render settings in a chunk of their own.
    auto* written = new OldFormRenderData;
    written->GetSettings().SetContainer(5402, old);
    // The document's default render data is flushed, so the old-form render data is the only one
    // saved.
    document.GetRenderDataList()->FlushAll();
    document.InsertRenderData(written);
    saveAs(&document, 7200);
    BaseDocument back;
    load(&back);
    RenderData* render = back.GetFirstRenderData();
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->GetSettings().FindIndex(5402), -1);
    std::vector<std::pair<int32, bool>> effects;
    for (auto* post = render->GetFirstVideoPost(); post != nullptr;
         post = static_cast<BaseList2D*>(post->GetNext()))
      if (post->GetType() == 1001010 || post->GetType() == 1001007) {
        effects.push_back({post->GetType(), post->GetBit(4)});
        EXPECT_EQ(post->GetSettings().FindIndex(1), -1);
      }
    EXPECT_EQ(effects, (std::vector<std::pair<int32, bool>>{{1001010, true}, {1001007, false}}));
  }
  {
    SCOPED_TRACE("a movie saver that is not installed gives way to its counterpart");
    // For this block, saver 1121 is taken out of the registry and 1124 is registered, so the
    // loaded file names an absent saver and the conversion picks 1124.
    conversion_test::AbsentSavers absent({1121});
    conversion_test::RegisteredSavers savers({1124});
    BaseDocument document;
    document.GetFirstRenderData()->GetSettings().SetInt(5033, 1121);
    saveAs(&document, 8205);
    BaseDocument back;
    load(&back);
    EXPECT_EQ(back.GetFirstRenderData()->GetSettings().GetInt(5033), 1124);
  }
  {
    SCOPED_TRACE("a polygon naming the point count is zeroed, edit mode 13 becomes 1");
    BaseDocument document;
    PolygonObject* mesh = AddPolygonObject(&document, 3, 2);
    // Polygon 1 is changed to name point 3 of 3 points. After loading it is zeroed, while polygon
    // 0, (0,1,2), keeps its c of 2.
    static_cast<CPolygon*>(
      static_cast<PolygonTag*>(mesh->GetTag(NODE_TYPE_POLYGONTAG))->GetDataAddress())[1] = CPolygon(0, 1, 3);
    document.SetMode(13);
    saveAs(&document, 8205);
    BaseDocument back;
    load(&back);
    auto* polygons = static_cast<PolygonTag*>(back.GetFirstObject()->GetTag(NODE_TYPE_POLYGONTAG));
    const CPolygon* polygon = static_cast<const CPolygon*>(polygons->GetDataAddress());
    EXPECT_EQ(polygon[0].c, 2);
    EXPECT_EQ(polygon[1].a + polygon[1].b + polygon[1].c + polygon[1].d, 0);
    EXPECT_EQ(back.GetMode(), 1);
  }
  {
    SCOPED_TRACE("after a loader of another format the conversion runs with version 0");
    // A loader registered for another format fills the document with mode 14. The conversion then
    // runs with version 0, which still turns 14 into 1.
    ASSERT_TRUE(RegisterTestLoader(990501));
    TestLoader::fill = [](BaseDocument* document) { document->SetMode(14); };
    WriteBytes("scene.tst", {'T', 'E', 'S', 'T'});
    BaseDocument back;
    ASSERT_TRUE(LoadSceneFile(&back, nullptr, Name("scene.tst"), false, nullptr));
    EXPECT_EQ(back.GetMode(), 1);
  }
}
