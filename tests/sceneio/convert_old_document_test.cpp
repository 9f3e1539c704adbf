// The conversion of older documents: the message to every element, the repairs of point and polygon
// objects, the old edit modes, the steps of versions below 6400 and 7500, the particle flag, the
// material wrappers and the order in which the track conversion runs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/base_time.h"
#include "geometry/cpolygon.h"
#include "geometry/point_object.h"
#include "material/base_material.h"
#include "objects/camera_object.h"
#include "objects/null_object.h"
#include "objects/particle_object.h"
#include "scene/base_document.h"
#include "scene/render_data.h"
#include "scene/scene_test_support.h"
#include "scene/texture_tag.h"
#include "sceneio/conversion_test_classes.h"

#include "sceneio/convert_old_document.h"
#include "view/base_draw.h"

using namespace conversion_test;

namespace {

// Each test gets a fresh document with the scene classes registered. TearDown removes the track
// hook, so a test that installs RecordTrackCall does not leave it for the next.
class ConvertOldDocumentTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    scene_test::RegisterSceneClasses();
    doc = std::make_unique<BaseDocument>();
  }
  void TearDown() override { SetConvertOldTracksHook(nullptr); }

  // Puts the object last under parent, or last at the top level when parent is null, and returns
  // it so that it can be declared in the same line.
  BaseObject* AddObject(BaseObject* object, BaseObject* parent = nullptr)
  {
    if (parent != nullptr)
      object->InsertUnderLast(parent);
    else
      doc->InsertObjectLast(object);
    return object;
  }

  std::unique_ptr<BaseDocument> doc;
};

// Whole seconds, for the document and preview ranges the tests set and compare.
BaseTime Sec(int32 s) { return BaseTime(Real(s), 1.0f); }

// A polygon object with the counts of points and the polygons given.
PolygonObject* MakePolygonObject(int32 points, const std::vector<CPolygon>& polygons)
{
  // The polygons are copied in without being checked against the point count, so a test can build
  // polygons that name points that do not exist.
  auto* object = static_cast<PolygonObject*>(PolygonObject::Alloc());
  EXPECT_TRUE(static_cast<VariableTag*>(object->GetTag(NODE_TYPE_POINTTAG))->Resize(points));
  auto* tag = static_cast<VariableTag*>(object->GetTag(NODE_TYPE_POLYGONTAG));
  EXPECT_TRUE(tag->Resize(int32(polygons.size())));
  auto* data = static_cast<CPolygon*>(tag->GetDataAddress());
  for (size_t i = 0; i < polygons.size(); ++i) data[i] = polygons[i];
  return object;
}

// Copies the polygon tag's data out so it can be compared after the conversion. The object must
// have a polygon tag; RecordTrackCall checks for one first.
std::vector<CPolygon> PolygonsOf(BaseObject* object)
{
  auto* tag = static_cast<VariableTag*>(object->GetTag(NODE_TYPE_POLYGONTAG));
  auto* data = static_cast<CPolygon*>(tag->GetDataAddress());
  return std::vector<CPolygon>(data, data + tag->GetDataCount());
}

// Selects each index from first through last inclusive. A refused Select fails the test but
// returns only from this helper.
void SelectRange(BaseSelect& selection, int32 first, int32 last)
{
  for (int32 i = first; i <= last; ++i) ASSERT_TRUE(selection.Select(i));
}

// Makes the selection tag first when the object has none of that type, so the rows can select into
// it directly.
BaseSelect& TagSelection(BaseObject* object, int32 type)
{
  BaseTag* tag = object->GetTag(type);
  if (tag == nullptr) tag = object->MakeTag(type);
  return static_cast<SelectionTag*>(tag)->GetSelection();
}

// Records the messages an object or tag receives.
struct Received
{
  int32 id;
  int32 version;
};
// Wraps a node class and logs the loaded and update messages, then passes every message on to
// Base, so the node otherwise behaves as before.
template <typename Base>
class Recording : public Base
{
public:
  bool Message(int32 id, void* data) override
  {
    // A loaded message records the version from its DocumentLoadedData. An update, or a loaded
    // message without data, records 0.
    if (id == MSG_DOCUMENT_LOADED || id == MSG_UPDATE)
      received.push_back({id, id == MSG_DOCUMENT_LOADED && data != nullptr
                                ? static_cast<DocumentLoadedData*>(data)->version
                                : 0});
    return Base::Message(id, data);
  }
  std::vector<Received> received;
};

struct TrackCall
{
  BaseObject* object;
  bool native;
  std::vector<CPolygon> polygons; // as the conversion found them
};
std::vector<TrackCall> g_trackCalls;

// Installed as the track-conversion hook. It snapshots the polygons at the moment of the call,
// which shows whether the repairs had already run on that object.
void RecordTrackCall(BaseDocument*, BaseObject* object, bool native)
{
  g_trackCalls.push_back(
    {object, native,
     object->GetTag(NODE_TYPE_POLYGONTAG) != nullptr ? PolygonsOf(object) : std::vector<CPolygon>{}});
}

} // namespace

TEST_F(ConvertOldDocumentTest, PolygonsNamingMissingPointsBecomeZero)
{
  const CPolygon kept(0, 1, 2, 3);
  BaseObject* object = AddObject(MakePolygonObject(4, {kept, {0, 1, 4, 2}, {-1, 0, 1, 2}, {3, 2, 1, 1}}));
  ConvertOldDocument(doc.get(), 8205);
  // With 4 points the valid indices are 0 to 3. Polygon {0,1,4,2} names point 4 and {-1,0,1,2} a
  // negative index, so both become all zeros; {3,2,1,1} only repeats a valid index and stays.
  EXPECT_EQ(PolygonsOf(object), (std::vector<CPolygon>{kept, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 2, 1, 1}}));
}

TEST_F(ConvertOldDocumentTest, SelectionsOutsideTheirElementsAreCleared)
{
  // 3 points, 2 polygons, so 8 edges. Each row: the selection, its last selected index, whether kept.
  struct Row
  {
    const char* what;
    BaseSelect& (*select)(PolygonObject*);
    int32 last;
    bool kept;
  };
  const Row rows[] = {
    {"points inside", [](PolygonObject* o) -> BaseSelect& { return o->GetPointS(); }, 2, true},
    {"points at the count", [](PolygonObject* o) -> BaseSelect& { return o->GetPointS(); }, 3, false},
    {"a negative point", [](PolygonObject* o) -> BaseSelect& { return o->GetPointS(); }, -1, false},
    {"hidden points", [](PolygonObject* o) -> BaseSelect& { return o->GetPointH(); }, 3, false},
    {"point tag",
     [](PolygonObject* o) -> BaseSelect& { return TagSelection(o, NODE_TYPE_POINTSELECTIONTAG); }, 3, false},
    {"point tag inside",
     [](PolygonObject* o) -> BaseSelect& { return TagSelection(o, NODE_TYPE_POINTSELECTIONTAG); }, 2, true},
    {"polygons inside", [](PolygonObject* o) -> BaseSelect& { return o->GetPolygonS(); }, 1, true},
    {"polygons at the count", [](PolygonObject* o) -> BaseSelect& { return o->GetPolygonS(); }, 2, false},
    {"hidden polygons", [](PolygonObject* o) -> BaseSelect& { return o->GetPolygonH(); }, 2, false},
    {"polygon tag",
     [](PolygonObject* o) -> BaseSelect& { return TagSelection(o, NODE_TYPE_POLYSELECTIONTAG); }, 2, false},
    {"polygon tag inside",
     [](PolygonObject* o) -> BaseSelect& { return TagSelection(o, NODE_TYPE_POLYSELECTIONTAG); }, 1, true},
    {"edges inside", [](PolygonObject* o) -> BaseSelect& { return o->GetEdgeS(); }, 7, true},
    {"edges at the count", [](PolygonObject* o) -> BaseSelect& { return o->GetEdgeS(); }, 8, false},
    {"hidden edges", [](PolygonObject* o) -> BaseSelect& { return o->GetEdgeH(); }, 8, false},
    {"phong breaks", [](PolygonObject* o) -> BaseSelect& { return o->GetPhongBreak(); }, 8, false},
    {"edge tag", [](PolygonObject* o) -> BaseSelect& { return TagSelection(o, NODE_TYPE_EDGESELECTIONTAG); },
     8, false},
    {"edge tag inside",
     [](PolygonObject* o) -> BaseSelect& { return TagSelection(o, NODE_TYPE_EDGESELECTIONTAG); }, 7, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh document for each row, so no row sees the selections of an earlier one; assigning
    // the pointer destroys the previous document.
    doc = std::make_unique<BaseDocument>();
    auto* object = static_cast<PolygonObject*>(AddObject(MakePolygonObject(3, {{0, 1, 2}, {2, 1, 0}})));
    BaseSelect& selection = row.select(object);
    // Index 0 is always selected together with row.last, so a kept selection counts 2.
    SelectRange(selection, 0, 0);
    SelectRange(selection, row.last, row.last);
    ConvertOldDocument(doc.get(), 8205);
    // One index out of range clears the whole selection, index 0 included, which is why a dropped
    // row counts 0 rather than 1.
    EXPECT_EQ(selection.GetCount(), row.kept ? 2 : 0);
  }
}

TEST_F(ConvertOldDocumentTest, PointObjectsOtherThanPolygonsAreRepairedAndChildrenToo)
{
  BaseObject* group = AddObject(static_cast<BaseObject*>(NullObject::Alloc()));
  auto* spline =
    static_cast<SplineObject*>(AddObject(static_cast<BaseObject*>(SplineObject::Alloc()), group));
  // The spline has 2 points, so the selection of indices 1 and 2 holds one out of range and must
  // be cleared.
  ASSERT_TRUE(static_cast<VariableTag*>(spline->GetTag(NODE_TYPE_POINTTAG))->Resize(2));
  SelectRange(spline->GetPointS(), 1, 2);
  auto* deep = static_cast<PolygonObject*>(AddObject(MakePolygonObject(1, {{0, 0, 1}}), spline));
  // Version 0 still runs the repairs, and they reach the polygon object two levels down, under the
  // spline under the null. Its polygon names point 1 of 1 point and is zeroed.
  ConvertOldDocument(doc.get(), 0);
  EXPECT_EQ(spline->GetPointS().GetCount(), 0);
  EXPECT_EQ(PolygonsOf(deep), (std::vector<CPolygon>{{0, 0, 0, 0}}));
}

TEST_F(ConvertOldDocumentTest, EveryElementHearsTheVersionAndObjectsAnUpdate)
{
  auto* object = new Recording<BaseObject>;
  AddObject(object);
  auto* child = new Recording<BaseObject>;
  AddObject(child, object);
  auto* tag = new Recording<BaseTag>;
  object->InsertTag(tag);
  // Each object must first get MSG_DOCUMENT_LOADED carrying 7200 and then MSG_UPDATE, in that
  // order.
  ConvertOldDocument(doc.get(), 7200);
  for (const auto* received : {&object->received, &child->received}) {
    ASSERT_EQ(received->size(), 2u);
    EXPECT_EQ((*received)[0].id, MSG_DOCUMENT_LOADED);
    EXPECT_EQ((*received)[0].version, 7200);
    EXPECT_EQ((*received)[1].id, MSG_UPDATE);
  }
  // Only the tag's first message is pinned down; more than one message is allowed.
  ASSERT_GE(tag->received.size(), 1u);
  EXPECT_EQ(tag->received[0].id, MSG_DOCUMENT_LOADED);
  EXPECT_EQ(tag->received[0].version, 7200);
  EXPECT_EQ(doc->GetConvertedVersion(), 7200);
}

TEST_F(ConvertOldDocumentTest, OldEditModesBecomeModeOne)
{
  const struct
  {
    int32 mode;
    int32 expected;
  } rows[] = {{11, 11}, {12, 1}, {13, 1}, {14, 1}, {15, 15}, {2, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    // The same document is converted once per row; only its mode changes between rows.
    doc->SetMode(row.mode);
    ConvertOldDocument(doc.get(), 8205);
    EXPECT_EQ(doc->GetMode(), row.expected);
  }
}

TEST_F(ConvertOldDocumentTest, TheTrackConversionRunsBelow7500BeforeTheRepairs)
{
  SetConvertOldTracksHook(RecordTrackCall);
  // The polygon names point 3 of 3 points, so the repairs will zero it. Only the first row's hook
  // call sees it before that.
  BaseObject* first = AddObject(MakePolygonObject(3, {{0, 1, 3}}));
  BaseObject* child = AddObject(static_cast<BaseObject*>(NullObject::Alloc()), first);
  BaseObject* second = AddObject(static_cast<BaseObject*>(NullObject::Alloc()));
  const struct
  {
    int32 version;
    size_t calls;
    bool native;
  } rows[] = {{7200, 3, true}, {0, 3, false}, {7499, 3, true}, {7500, 0, false}, {8205, 0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    g_trackCalls.clear();
    ConvertOldDocument(doc.get(), row.version);
    ASSERT_EQ(g_trackCalls.size(), row.calls);
    if (row.calls == 0) continue;
    EXPECT_EQ(g_trackCalls[0].object, first);
    EXPECT_EQ(g_trackCalls[1].object, child);
    EXPECT_EQ(g_trackCalls[2].object, second);
    for (const TrackCall& call : g_trackCalls) EXPECT_EQ(call.native, row.native);
  }
  // Only the first pass found the polygon unrepaired.
  g_trackCalls.clear();
  BaseObject* fresh = AddObject(MakePolygonObject(3, {{0, 1, 3}}));
  // ConvertImportedDocument calls the hook for all four objects. fresh's snapshot still holds the
  // triangle {0,1,3} (compared as {0,1,3,3}), while afterwards it is zeroed, so the hook runs
  // before the repairs.
  ConvertImportedDocument(doc.get());
  ASSERT_EQ(g_trackCalls.size(), 4u);
  EXPECT_EQ(g_trackCalls[3].object, fresh);
  EXPECT_EQ(g_trackCalls[3].polygons, (std::vector<CPolygon>{{0, 1, 3, 3}}));
  EXPECT_EQ(PolygonsOf(fresh), (std::vector<CPolygon>{{0, 0, 0, 0}}));
}

TEST_F(ConvertOldDocumentTest, ConvertObjectsWalksOnlyFromTheGivenObject)
{
  SetConvertOldTracksHook(RecordTrackCall);
  AddObject(static_cast<BaseObject*>(NullObject::Alloc()));
  BaseObject* parent = AddObject(static_cast<BaseObject*>(NullObject::Alloc()));
  BaseObject* a = AddObject(static_cast<BaseObject*>(NullObject::Alloc()), parent);
  BaseObject* b = AddObject(static_cast<BaseObject*>(NullObject::Alloc()), parent);
  BaseObject* bChild = AddObject(static_cast<BaseObject*>(NullObject::Alloc()), b);
  AddObject(static_cast<BaseObject*>(NullObject::Alloc()));
  g_trackCalls.clear();
  // Starting at a, the walk covers a, its next sibling b and b's child. It skips parent and the
  // two other top-level nulls.
  ConvertObjects(doc.get(), a, 7000);
  ASSERT_EQ(g_trackCalls.size(), 3u) << "the object, its following siblings and their children";
  EXPECT_EQ(g_trackCalls[0].object, a);
  EXPECT_EQ(g_trackCalls[1].object, b);
  EXPECT_EQ(g_trackCalls[2].object, bChild);
  // A null start object must simply return; nothing is checked after it.
  ConvertObjects(doc.get(), nullptr, 7000);
}

TEST_F(ConvertOldDocumentTest, PreviewRangeIsClampedToTheTimeRangeBelow7500)
{
  const struct
  {
    int32 version;
    bool clamped;
  } rows[] = {{7200, true}, {6000, true}, {7500, false}, {8205, false}, {0, false}};
  // Each row resets the document range to 1 to 5 s and settings 10007 and 10008 to 0 and 9 s.
  // Versions 7200 and 6000 pull them into the document range; 7500, 8205 and 0 leave them.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    doc->SetMinTime(Sec(1));
    doc->SetMaxTime(Sec(5));
    doc->GetSettings().SetTime(10007, Sec(0));
    doc->GetSettings().SetTime(10008, Sec(9));
    ConvertOldDocument(doc.get(), row.version);
    EXPECT_EQ(doc->GetSettings().GetTime(10007), row.clamped ? Sec(1) : Sec(0));
    EXPECT_EQ(doc->GetSettings().GetTime(10008), row.clamped ? Sec(5) : Sec(9));
  }
  // A range within the document's stays.
  doc->GetSettings().SetTime(10007, Sec(2));
  doc->GetSettings().SetTime(10008, Sec(3));
  ConvertOldDocument(doc.get(), 7000);
  EXPECT_EQ(doc->GetSettings().GetTime(10007), Sec(2));
  EXPECT_EQ(doc->GetSettings().GetTime(10008), Sec(3));
}

TEST_F(ConvertOldDocumentTest, Below6400TheCameraEntryGoesUnlessTheRenderCameraKeepsIt)
{
  auto* panel = static_cast<ViewPanel*>(ViewPanel::Alloc());
  doc->GetViewPanelList()->InsertLast(panel);
  auto* camera = static_cast<CameraObject*>(AddObject(static_cast<BaseObject*>(CameraObject::Alloc())));
  // The shared default view must not stand in for a view the document lacks.
  ASSERT_NE(GetDefaultBaseDraw(), nullptr);
  GetDefaultBaseDraw()->SetSceneCamera(camera);
  // Each row: the render view setting, whether the view looks through the camera, its settings 1111
  // and 1114, the version, whether entry 1000 stays.
  const struct
  {
    int32 renderView;
    bool linked;
    int32 s1111, s1114;
    int32 version;
    bool stays;
  } rows[] = {
    {1, true, 0, 0, 6000, false}, {1, true, 1, 0, 6000, false}, {1, true, 1, 1, 6000, true},
    {1, true, 0, 0, 6400, true},  {1, true, 0, 0, 0, true},     {1, false, 0, 0, 6000, true},
    {4, true, 0, 0, 6000, true}, // no second panel: no view
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.renderView << " " << row.s1111 << row.s1114 << " " << row.version);
    doc->SetRenderViewIndex(row.renderView);
    // View 0 always looks through the camera and only view 1 varies, so the rows show that the
    // render view index chooses which view counts.
    panel->GetBaseDraw(1)->SetSceneCamera(row.linked ? camera : nullptr);
    panel->GetBaseDraw(0)->SetSceneCamera(camera);
    camera->GetSettings().SetInt(1111, row.s1111);
    camera->GetSettings().SetInt(1114, row.s1114);
    // A fresh container for each row holds entries 1000 and 1001. Only 1000 may be removed, and
    // 1001 must survive in every row.
    BaseContainer effects;
    effects.SetInt(1000, 1);
    effects.SetInt(1001, 1);
    doc->GetFirstRenderData()->GetSettings().SetContainer(RDATA_CAMERA_SETTINGS, effects);
    ConvertOldDocument(doc.get(), row.version);
    BaseContainer* after =
      doc->GetFirstRenderData()->GetSettings().GetContainerPointer(RDATA_CAMERA_SETTINGS);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->FindIndex(1000) != -1, row.stays);
    EXPECT_NE(after->FindIndex(1001), -1);
  }
  // The default view is unlinked so that it no longer points at a camera in this test's document.
  GetDefaultBaseDraw()->SetSceneCamera(nullptr);
}

TEST_F(ConvertOldDocumentTest, Below6400AlphaOfTheColourAndTransparencyTextureIsSwitchedOff)
{
  // Setting 1027 goes to 0 only below 6400, and only when the colour, transparency and alpha
  // textures all name the same file. One different name, version 6400, or version 0 keeps it at 1.
  const struct
  {
    const char* colour;
    const char* transparency;
    const char* alpha;
    int32 version;
    int32 expected;
  } rows[] = {
    {"a.tif", "a.tif", "a.tif", 6000, 0}, {"a.tif", "b.tif", "a.tif", 6000, 1},
    {"a.tif", "a.tif", "b.tif", 6000, 1}, {"a.tif", "a.tif", "a.tif", 6400, 1},
    {"a.tif", "a.tif", "a.tif", 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.colour << row.transparency << row.alpha << row.version);
    auto* material = static_cast<Material*>(Material::Alloc());
    material->GetChannel(CHANNEL_COLOR)->SetTextureName(String(row.colour));
    material->GetChannel(CHANNEL_TRANSPARENCY)->SetTextureName(String(row.transparency));
    material->GetChannel(CHANNEL_ALPHA)->SetTextureName(String(row.alpha));
    material->GetSettings().SetInt(1027, 1);
    doc->InsertMaterial(material);
    ConvertOldDocument(doc.get(), row.version);
    EXPECT_EQ(material->GetSettings().GetInt(1027), row.expected);
    // Removed and deleted after each row, so every conversion sees just one material.
    material->Remove();
    delete material;
  }
}

TEST_F(ConvertOldDocumentTest, AnEmitterWithoutParticleTagSetsTheParticleFlag)
{
  BaseObject* group = AddObject(static_cast<BaseObject*>(NullObject::Alloc()));
  auto* tagged = AddObject(new ParticleObject, group);
  tagged->InsertTag(new ParticleTag);
  ConvertOldDocument(doc.get(), 8205);
  EXPECT_FALSE(doc->GetParticleFlag()) << "every emitter has its tag";
  // The new emitter sits under the tagged emitter, two levels below the top, and has no particle
  // tag of its own.
  AddObject(new ParticleObject, tagged);
  ConvertOldDocument(doc.get(), 8205);
  // One untagged emitter anywhere in the tree is enough to set the flag.
  EXPECT_TRUE(doc->GetParticleFlag()) << "a nested emitter without tag";
}

TEST_F(ConvertOldDocumentTest, AMaterialWrapperGivesWayToItsMaterial)
{
  auto* before = static_cast<Material*>(Material::Alloc());
  auto* wrapper = new MaterialWrapper;
  auto* inner = static_cast<Material*>(Material::Alloc());
  auto* after = static_cast<Material*>(Material::Alloc());
  auto* emptyWrapper = new MaterialWrapper;
  inner->SetName(String("inner"));
  // inner becomes the wrapper's child, which is where a wrapper holds its material.
  inner->InsertUnder(wrapper);
  doc->InsertMaterialLast(before);
  doc->InsertMaterialLast(wrapper);
  doc->InsertMaterialLast(after);
  doc->InsertMaterialLast(emptyWrapper);
  BaseObject* object = AddObject(static_cast<BaseObject*>(NullObject::Alloc()));
  TextureTag* tag = object->MakeTextureTag();
  ASSERT_NE(tag, nullptr);
  tag->GetProjection().SetMaterial(wrapper);
  ASSERT_EQ(tag->GetMaterial(), wrapper);

  ConvertOldDocument(doc.get(), 8205);

  // Collects the material list in order. The wrapper's place between before and after must now
  // hold inner.
  std::vector<BaseMaterial*> order;
  for (BaseMaterial* m = doc->GetFirstMaterial(); m != nullptr; m = m->GetNextMaterial()) order.push_back(m);
  EXPECT_EQ(order, (std::vector<BaseMaterial*>{before, inner, after, emptyWrapper}))
    << "a wrapper without a material stays";
  EXPECT_EQ(inner->GetDown(), nullptr);
  // A texture tag that linked the wrapper is relinked to the material the wrapper held.
  EXPECT_EQ(tag->GetMaterial(), inner);
}
