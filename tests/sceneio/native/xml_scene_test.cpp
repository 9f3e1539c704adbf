// Scene documents as XML text: the registration after the native pair, identification by the head,
// documents that load back equal (saved again in the native form, they give the native bytes), kept
// data of missing plug-ins, files other parsers accept, and XML files that are no scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "foundation/base_container.h"
#include "foundation/ge_base_file.h"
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
#include "sceneio/native/native_scene.h"
#include "sceneio/scene_file.h"
#include "sceneio/scene_file_support.h"

using namespace sceneio_test;

namespace {

constexpr int32 PLUGIN_DATA = 990611;

class ValueData : public PluginDataBase
{
public:
  // Writes three values (int 7, the string "kept" and float 0.5), so the kept record carries more
  // than one field through each form.
  bool Write(BaseList2D*, HyperFile* file) override
  {
    return file->WriteInt(7) && file->WriteString(String("kept")) && file->WriteFloat(0.5f);
  }
  bool Read(BaseList2D*, HyperFile* file, int32) override
  {
    // Reads back only the leading int; the result is whether that read succeeded.
    int32 value = 0;
    return file->ReadInt(&value);
  }
};

// Global plug-in record whose address is passed to each registration in the kept-data test; that
// test fills in its fields before registering.
NodePlugin g_plugin;

// Builds one scene that covers many parts of the XML form: a name containing quote, angle-bracket
// and ampersand characters, a child object, a protection tag, a mesh, a material linked through a
// texture tag, the document timing and one render setting.
void BuildScene(BaseDocument* d)
{
  NullObject* a = Null("a 'quoted' <name> & more");
  d->InsertObjectLast(a);
  a->SetPosition(Vector(1, 2.5f, -3));
  d->InsertObject(Null("child"), a, nullptr);
  a->MakeTag(NODE_TYPE_PROTECTIONTAG);
  auto* mesh = static_cast<PolygonObject*>(PolygonObject::Alloc());
  mesh->SetName(String("mesh"));
  auto* pointTag = static_cast<PointTag*>(mesh->GetTag(NODE_TYPE_POINTTAG));
  auto* polygonTag = static_cast<PolygonTag*>(mesh->GetTag(NODE_TYPE_POLYGONTAG));
  // Both resizes must succeed before the data addresses are written, because the loops below write
  // 5 points and 3 polygons.
  ASSERT_TRUE(pointTag->Resize(5));
  ASSERT_TRUE(polygonTag->Resize(3));
  auto* point = static_cast<Vector*>(pointTag->GetDataAddress());
  for (int32 i = 0; i < 5; ++i) point[i] = Vector(Real(i) * 0.1f, Real(2 * i), Real(-i));
  auto* polygon = static_cast<CPolygon*>(polygonTag->GetDataAddress());
  // Polygon i uses points i, i+1 and i+2, so the last one (i = 2) refers to points 2, 3 and 4,
  // which is the highest index of the 5 points.
  for (int32 i = 0; i < 3; ++i) polygon[i] = CPolygon(i, i + 1, i + 2);
  d->InsertObjectLast(mesh);
  auto* material = static_cast<BaseMaterial*>(Material::Alloc());
  material->SetName(String("wood"));
  d->InsertMaterialLast(material);
  // Links the texture tag to the material, so the reloaded document can be checked to resolve the
  // link to its own first material.
  static_cast<TextureTag*>(a->MakeTag(NODE_TYPE_TEXTURETAG))->GetProjection().SetMaterial(material);
  d->SetFps(25);
  d->SetMaxTime(BaseTime(10.0f, 1.0f));
  d->SetTime(BaseTime(4.0f, 1.0f));
  d->GetFirstRenderData()->GetSettings().SetInt(5008, 640);
}

class XmlSceneTest : public SceneFileTest
{
protected:
  // Saves through the registered XML saver and returns the file's bytes; a missing saver fails the
  // expectation and yields an empty vector.
  std::vector<uchar> SaveXml(BaseDocument* document, const std::string& name)
  {
    SceneFilterNode* saver = FindSceneFilter(SCENEFILTER_XML_SAVER, REGISTRYTYPE_SCENE_SAVER);
    EXPECT_NE(saver, nullptr);
    if (saver == nullptr) return {};
    EXPECT_TRUE(saver->Save(Name(name), document, 0));
    return scene_test::ReadFileBytes(Path(name));
  }
  // Runs the XML loader with objects and materials enabled and returns its result code; the error
  // text and import count are dropped.
  int32 RunXml(BaseDocument* document, const std::string& name)
  {
    String error;
    int32 imported = 0;
    return RunSceneLoader(FindSceneFilter(SCENEFILTER_XML_LOADER, REGISTRYTYPE_SCENE_LOADER), Name(name),
                          document, SCENELOAD_OBJECTS | SCENELOAD_MATERIALS, &error, &imported);
  }
};

TEST_F(XmlSceneTest, RegisteredAfterTheNativePair)
{
  // Loaders and savers are checked separately, each against the native filter of the same kind.
  for (int32 type : {REGISTRYTYPE_SCENE_LOADER, REGISTRYTYPE_SCENE_SAVER}) {
    std::vector<int32> ids;
    RegistryEntry* cursor = nullptr;
    // Collects filter types in registry order; entries that are not scene filters are skipped.
    for (RegistryEntry* e = RegistryGetFirst(type, &cursor); e != nullptr; e = RegistryGetNext(&cursor))
      if (SceneFilterNode* node = SceneFilterNode::FromEntry(e)) ids.push_back(node->GetType());
    const int32 native =
      type == REGISTRYTYPE_SCENE_LOADER ? SCENEFILTER_NATIVE_LOADER : SCENEFILTER_NATIVE_SAVER;
    const int32 xml = type == REGISTRYTYPE_SCENE_LOADER ? SCENEFILTER_XML_LOADER : SCENEFILTER_XML_SAVER;
    // Gives the position of an id, or ids.size() when it is absent; a missing native filter then
    // gives size + 1, and the equality below fails.
    auto at = [&](int32 id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    ASSERT_LT(at(xml), long(ids.size()));
    // The XML filter must sit directly after the native one, e.g. native at 0 and XML at 1.
    EXPECT_EQ(at(xml), at(native) + 1);
  }
  SceneFilterNode* loader = FindSceneFilter(SCENEFILTER_XML_LOADER, REGISTRYTYPE_SCENE_LOADER);
  SceneFilterNode* saver = FindSceneFilter(SCENEFILTER_XML_SAVER, REGISTRYTYPE_SCENE_SAVER);
  ASSERT_TRUE(loader && saver);
  EXPECT_EQ(loader->GetInfo(), 0x20000000);
  EXPECT_EQ(saver->GetInfo(), 0);
  EXPECT_EQ(saver->GetSuffix(), String("xml"));
  EXPECT_EQ(saver->GetFilterName(), String("Halvane XML"));
}

TEST_F(XmlSceneTest, IdentifiedByTheDeclarationOnly)
{
  XmlSceneLoader loader;
  const struct
  {
    const char* head;
    int32 count;
    bool accepted;
  } cases[] = {
    {"<?xml version", 13, true}, {"<?xml ", 6, true},    {"<?xml", 5, false},
    {"<?XML ", 6, false},        {" <?xml ", 7, false},  {"\xef\xbb\xbf<?xml ", 9, false},
    {"<?xml\0 ", 7, false},      {"HLV6HLV6", 8, false},
  };
  // Each head is copied into a zeroed 64-byte buffer, and only count bytes are offered. Acceptance
  // needs the exact lower-case declaration followed by a space. The bare 5-byte "<?xml", upper
  // case, any byte before the declaration, a NUL after it and the native head are all rejected.
  for (const auto& c : cases) {
    uchar head[64] = {};
    std::memcpy(head, c.head, size_t(c.count));
    EXPECT_EQ(loader.Identify(nullptr, Filename(), head, c.count), c.accepted) << c.head;
  }
}

TEST_F(XmlSceneTest, DocumentsLoadBackEqual)
{
  BaseDocument document;
  BuildScene(&document);
  const std::vector<uchar> native = Save(&document, "scene.hlv");
  const std::vector<uchar> xml = SaveXml(&document, "scene.xml");
  const std::string text(xml.begin(), xml.end());
  // rfind from position 0 can only match at the start, so this is a prefix check on the
  // declaration, the root with id HLV6 and the first document element.
  ASSERT_EQ(text.rfind("<?xml version=\"1.0\"?>\r\n<hlv_file id='HLV6'>\r\n\t<v6_basedocument level='", 0),
            0u);
  EXPECT_NE(text.find("<v6_version level='"), std::string::npos);
  // The last 13 characters are CR, LF and the 11-character closing root tag.
  EXPECT_EQ(text.substr(text.size() - 13), "\r\n</hlv_file>");
  // Two outside parsers, xmllint and Python's ElementTree, must both accept the file; each must be
  // on the path, and a nonzero exit status fails the check.
  EXPECT_EQ(std::system(("xmllint --noout '" + Path("scene.xml") + "'").c_str()), 0);
  EXPECT_EQ(std::system(("python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' '" +
                         Path("scene.xml") + "'")
                          .c_str()),
            0);

  BaseDocument back;
  ASSERT_TRUE(LoadSceneFile(&back, nullptr, Name("scene.xml"), true, nullptr));
  BaseObject* a = back.GetFirstObject();
  ASSERT_NE(a, nullptr);
  // The special characters must come back unchanged, so the saver's escaping and the loader's
  // unescaping have to agree.
  EXPECT_EQ(a->GetName(), String("a 'quoted' <name> & more"));
  EXPECT_EQ(a->GetPos(), Vector(1, 2.5f, -3));
  auto* tag = static_cast<TextureTag*>(a->GetTag(NODE_TYPE_TEXTURETAG));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetMaterial(), back.GetFirstMaterial());
  EXPECT_EQ(back.GetFps(), 25);
  // Saved again in the native form, the document read from XML gives the native bytes.
  EXPECT_EQ(WithoutAliasKeys(Save(&back, "again.hlv")), WithoutAliasKeys(native));
  // Loading must not have shown any message text.
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(XmlSceneTest, KeptPlugInDataSurvivesTheXmlForm)
{
  // The fields are set before registering, so the factory below creates a ValueData for this id.
  g_plugin.id = PLUGIN_DATA;
  g_plugin.name = String("Gamma");
  g_plugin.allocData = []() -> PluginDataBase* { return new (std::nothrow) ValueData; };
  ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_SHADER, &g_plugin));
  BaseDocument source;
  NullObject* object = Null("with plug-in data");
  ASSERT_TRUE(object->AttachPluginData(0, PLUGIN_DATA));
  source.InsertObjectLast(object);
  const std::vector<uchar> native = Save(&source, "plugins.hlv");
  // The plug-in is unregistered after the save, so the native file now holds data of a plug-in
  // that is no longer installed.
  UnregisterNodePlugin(REGISTRYTYPE_SHADER, PLUGIN_DATA);

  // Binary kept bytes through XML and back, and XML elements kept as binary bytes.
  BaseDocument fromNative;
  ASSERT_TRUE(LoadSceneFile(&fromNative, nullptr, Name("plugins.hlv"), false, nullptr));
  const std::vector<uchar> xml = SaveXml(&fromNative, "kept.xml");
  // Without the plug-in, the data is written as an element that carries its size.
  EXPECT_NE(std::string(xml.begin(), xml.end()).find("<alien size="), std::string::npos);
  BaseDocument fromXml;
  EXPECT_EQ(RunXml(&fromXml, "kept.xml"), 0);
  EXPECT_EQ(WithoutAliasKeys(Save(&fromXml, "again.hlv")), WithoutAliasKeys(native));

  ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_SHADER, &g_plugin));
  // With the plug-in registered again, the source is saved to XML; once it is removed, loading
  // must turn that form into the same kept bytes that the native file holds.
  SaveXml(&source, "elements.xml");
  UnregisterNodePlugin(REGISTRYTYPE_SHADER, PLUGIN_DATA);
  BaseDocument converted;
  EXPECT_EQ(RunXml(&converted, "elements.xml"), 0);
  EXPECT_EQ(WithoutAliasKeys(Save(&converted, "converted.hlv")), WithoutAliasKeys(native));
}

TEST_F(XmlSceneTest, XmlThatIsNoSceneFailsAndKeepsTheTarget)
{
  // The first three cases are well-formed XML with a wrong root, a wrong file id, or a root that
  // has no document element; the last stops inside an open document element and gives a read
  // error.
  const std::vector<std::pair<std::string, int32>> cases = {
    {"<?xml version=\"1.0\"?><html></html>", HYPERFILE_ERROR_FORMAT},
    {"<?xml version=\"1.0\"?><hlv_file id='PRF6'></hlv_file>", HYPERFILE_ERROR_FORMAT},
    {"<?xml version=\"1.0\"?><hlv_file id='HLV6'><long v='1' /></hlv_file>", HYPERFILE_ERROR_FORMAT},
    {"<?xml version=\"1.0\"?><hlv_file id='HLV6'><v6_basedocument level='0'>", FILEERROR_READ},
  };
  // Each case writes the text and loads it into a document that already holds one object, then
  // expects the given error code.
  for (const auto& [text, code] : cases) {
    WriteBytes("other.xml", std::vector<uchar>(text.begin(), text.end()));
    BaseDocument target;
    target.InsertObjectLast(Null("mine"));
    EXPECT_EQ(RunXml(&target, "other.xml"), code) << text;
    // A failed load must leave the single "mine" object in place and add nothing after it.
    ASSERT_NE(target.GetFirstObject(), nullptr);
    EXPECT_EQ(target.GetFirstObject()->GetName(), String("mine"));
    EXPECT_EQ(target.GetFirstObject()->GetNextObject(), nullptr);
  }
}

} // namespace
