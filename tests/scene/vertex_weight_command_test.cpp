// The vertex-weight command: the three ways of applying a value, the points it acts on in the point
// and polygon modes, the map it makes, what it announces, and what it leaves alone.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/world.h"
#include "foundation/ge_event_queue.h"
#include "geometry/cpolygon.h"
#include "geometry/point_object.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/base_undo.h"
#include "scene/vertex_map_tag.h"
#include "scene/vertex_weight_command.h"
#include "scene_test_support.h"

using namespace scene_test;

namespace {

// What the fake dialog confirms with; a negative mode cancels.
Real g_value = 0.0f;
int32 g_mode = 0;
// Counts the dialog's openings, so a test can tell a refused precondition, which never opens it,
// from a cancel.
int32 g_runs = 0;

// Stands in for the dialog. The hook receives only the settings container, so the value and mode
// come from the globals, and on confirm they are written into the settings that the command reads.
bool FakeDialog(BaseContainer* settings)
{
  ++g_runs;
  if (g_mode < 0) return false;
  settings->SetFloat(VERTEXWEIGHT_VALUE, g_value);
  settings->SetInt(VERTEXWEIGHT_MODE, g_mode);
  return true;
}

std::vector<int32> g_redraws;
// Records only document-changed events, so a test can count the redraws the command queued.
void EditorMethod(int32 id, int32, void*, int32)
{
  if (id == EVMSG_DOCUMENTCHANGED) g_redraws.push_back(id);
}

// The two polygons {0, 1, 4, 3} and {1, 2, 5, 4} share the edge 1–4 and use all six points.
constexpr int32 POINTS = 6;

class VertexWeightTest : public ::testing::Test
{
public:
  void SetUp() override
  {
    RegisterSceneClasses();
    SetVertexWeightDialogHook(FakeDialog);
    g_runs = 0;
    object = static_cast<PolygonObject*>(PolygonObject::Alloc());
    ASSERT_TRUE(static_cast<VariableTag*>(object->GetTag(NODE_TYPE_POINTTAG))->Resize(POINTS));
    const CPolygon polygons[] = {{0, 1, 4, 3}, {1, 2, 5, 4}};
    ASSERT_TRUE(static_cast<VariableTag*>(object->GetTag(NODE_TYPE_POLYGONTAG))->SetElements(polygons, 2));
    doc.InsertObjectLast(object);
    doc.SetActiveObject(object);
    // Mode 5 is the one in which the first test's point selection decides which points are
    // affected.
    doc.SetMode(5);
  }
  void TearDown() override { SetVertexWeightDialogHook(nullptr); }

  // The map is made active so that the command writes into it instead of making a new one.
  VertexmapTag* ActiveMap(std::vector<Real> values)
  {
    auto* map = static_cast<VertexmapTag*>(object->MakeTag(NODE_TYPE_VERTEXMAPTAG));
    EXPECT_TRUE(map->SetElements(values.data(), int32(values.size())));
    map->SetBit(BIT_ACTIVE);
    return map;
  }
  static std::vector<Real> Values(VertexmapTag* map)
  {
    return std::vector<Real>(map->GetValues(), map->GetValues() + map->GetDataCount());
  }
  // The dialog hook hands these globals to the command, and Run returns the command's result.
  bool Run(Real value, int32 mode)
  {
    g_value = value;
    g_mode = mode;
    return SetVertexWeights(&doc);
  }

  BaseDocument doc;
  PolygonObject* object = nullptr;
};

} // namespace

TEST_F(VertexWeightTest, ValuesAreSetAddedAndSubtractedWithinZeroAndOne)
{
  VertexmapTag* map = ActiveMap({0.4f, 0.2f, 0.9f, 0, 0, 0});
  object->GetPointS().Select(0);
  object->GetPointS().Select(1);
  // Traced: 0.4 + 0.5 + 0.5 and 0.2 + 0.5 + 0.5 are both clamped to 1, while point 2 is not
  // selected and keeps 0.9.
  ASSERT_TRUE(Run(0.5f, VERTEXWEIGHT_ADD));
  ASSERT_TRUE(Run(0.5f, VERTEXWEIGHT_ADD));
  EXPECT_EQ(Values(map), (std::vector<Real>{1.0f, 1.0f, 0.9f, 0, 0, 0}));
  ASSERT_TRUE(Run(0.8f, VERTEXWEIGHT_SUBTRACT));
  EXPECT_FLOAT_EQ(map->GetValues()[0], 0.2f);
  // 0.2 - 0.5 is clamped to 0 instead of going negative.
  ASSERT_TRUE(Run(0.5f, VERTEXWEIGHT_SUBTRACT));
  EXPECT_EQ(Values(map), (std::vector<Real>{0.0f, 0.0f, 0.9f, 0, 0, 0}));
  ASSERT_TRUE(Run(0.3f, VERTEXWEIGHT_SET));
  EXPECT_EQ(Values(map), (std::vector<Real>{0.3f, 0.3f, 0.9f, 0, 0, 0}));
  EXPECT_EQ(doc.GetSettings().GetInt(VERTEXWEIGHT_MODE), VERTEXWEIGHT_SET) << "the dialog's settings stay";
}

TEST_F(VertexWeightTest, WithNothingSelectedEveryPointChanges)
{
  VertexmapTag* map = ActiveMap({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
  ASSERT_TRUE(Run(0.75f, VERTEXWEIGHT_SET));
  EXPECT_EQ(Values(map), std::vector<Real>(POINTS, 0.75f));
}

TEST_F(VertexWeightTest, ThePolygonModesTakeTheCornersOfSelectedPolygons)
{
  for (int32 mode : {6, 7}) {
    VertexmapTag* map = ActiveMap(std::vector<Real>(POINTS, 0.0f));
    // Polygon 1 is {1, 2, 5, 4}, so those four points get 1 while points 0 and 3 stay 0.
    object->GetPolygonS().Select(1);
    object->GetPointS().Select(0); // not read in these modes
    doc.SetMode(mode);
    ASSERT_TRUE(Run(1.0f, VERTEXWEIGHT_SET)) << mode;
    EXPECT_EQ(Values(map), (std::vector<Real>{0, 1, 1, 0, 1, 1})) << mode;
    // The map is removed and freed so that the next pass starts with one active map.
    map->Remove();
    delete map;
  }
}

TEST_F(VertexWeightTest, WithoutAnActiveMapOneIsMadeAndAnnounced)
{
  // A map that is present but not active is passed over and left unwritten, and a new map is made
  // instead.
  auto* inactive = static_cast<VertexmapTag*>(object->MakeTag(NODE_TYPE_VERTEXMAPTAG));
  GeEventEnable(true);
  GeEventSetEditorMethod(EditorMethod);
  g_redraws.clear();
  const int32 dirty = object->GetDirty(DIRTY_DATA);
  ASSERT_TRUE(Run(0.5f, VERTEXWEIGHT_SET));
  VertexmapTag* made = nullptr;
  for (BaseTag* tag = object->GetFirstTag(); tag != nullptr; tag = static_cast<BaseTag*>(tag->GetNext()))
    if (tag != inactive && tag->GetType() == NODE_TYPE_VERTEXMAPTAG) made = static_cast<VertexmapTag*>(tag);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Values(made), std::vector<Real>(POINTS, 0.5f));
  EXPECT_EQ(inactive->GetDataCount(), 0);
  EXPECT_EQ(doc.GetOnlyActiveTag(), made);
  // The command raises the object's data dirty count, records an undo step and queues one
  // document-changed event, which shows up after dispatch.
  EXPECT_GT(object->GetDirty(DIRTY_DATA), dirty);
  EXPECT_TRUE(doc.GetUndo()->CanUndo());
  GeEventDispatch();
  EXPECT_EQ(g_redraws.size(), 1u);
  GeEventSetEditorMethod(nullptr);
  GeEventEnable(false);
  // The second run paints into the map that is now active.
  ASSERT_TRUE(Run(0.25f, VERTEXWEIGHT_ADD));
  EXPECT_FLOAT_EQ(made->GetValues()[3], 0.75f);
}

TEST_F(VertexWeightTest, AMapOfAnotherCountIsWrittenBelowBothCounts)
{
  // A three-value map on a six-point object: only the first three values are written and the map
  // is not resized.
  VertexmapTag* map = ActiveMap({0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(Run(1.0f, VERTEXWEIGHT_SET));
  EXPECT_EQ(Values(map), std::vector<Real>(3, 1.0f));
}

TEST_F(VertexWeightTest, FailedPreconditionsAndCancelChangeAndRecordNothing)
{
  const struct
  {
    const char* what;
    std::function<void(VertexWeightTest*)> arrange;
    bool asked; // whether the dialog opens
  } cases[] = {
    {"the default mode", [](VertexWeightTest* t) { t->doc.SetMode(DOCUMENT_MODE_DEFAULT); }, false},
    {"no active object", [](VertexWeightTest* t) { t->doc.SetActiveObject(nullptr); }, false},
    {"two active objects",
     [](VertexWeightTest* t) {
       auto* other = static_cast<BaseObject*>(NullObject::Alloc());
       t->doc.InsertObjectLast(other);
       other->SetBit(BIT_ACTIVE);
     },
     false},
    {"not a point object",
     [](VertexWeightTest* t) {
       auto* other = static_cast<BaseObject*>(NullObject::Alloc());
       t->doc.InsertObjectLast(other);
       t->doc.SetActiveObject(other);
     },
     false},
    {"a spline in the polygon mode",
     [](VertexWeightTest* t) {
       auto* spline = static_cast<BaseObject*>(SplineObject::Alloc());
       t->doc.InsertObjectLast(spline);
       t->doc.SetActiveObject(spline);
       t->doc.SetMode(7);
     },
     false},
    {"a cancelled dialog", [](VertexWeightTest*) { g_mode = -1; }, true},
    {"no dialog yet", [](VertexWeightTest*) { SetVertexWeightDialogHook(nullptr); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rebuilds the document: old objects are freed and SetUp runs again, which also
    // restores the dialog hook that the last case clears.
    while (BaseObject* old = doc.GetFirstObject()) {
      old->Remove();
      delete old;
    }
    SetUp();
    VertexmapTag* map = ActiveMap(std::vector<Real>(POINTS, 0.5f));
    g_value = 1.0f;
    g_mode = VERTEXWEIGHT_SET;
    c.arrange(this);
    // Flushing the undo list lets CanUndo below show only whether the command recorded a step.
    doc.GetUndo()->Flush();
    g_runs = 0;
    EXPECT_FALSE(SetVertexWeights(&doc));
    // Only the cancelled case opens the dialog, since the others are refused before it, and no
    // case stores the dialog's settings in the document.
    EXPECT_EQ(g_runs, c.asked ? 1 : 0);
    EXPECT_EQ(Values(map), std::vector<Real>(POINTS, 0.5f));
    EXPECT_FALSE(doc.GetUndo()->CanUndo());
    EXPECT_EQ(doc.GetSettings().FindIndex(VERTEXWEIGHT_VALUE), -1);
  }
}

TEST_F(VertexWeightTest, TheEditorCommandActsOnTheActiveDocument)
{
  VertexmapTag* map = ActiveMap(std::vector<Real>(POINTS, 0.0f));
  g_value = 0.5f;
  g_mode = VERTEXWEIGHT_SET;
  // Without arguments the command works on the world's active document, so it fails while no world
  // exists.
  EXPECT_FALSE(SetVertexWeights()) << "no world, no active document";
  ASSERT_TRUE(CreateWorld());
  GetWorld()->SetActiveDocumentPointer(&doc);
  EXPECT_TRUE(SetVertexWeights());
  GetWorld()->SetActiveDocumentPointer(nullptr);
  DeleteWorld();
  EXPECT_EQ(Values(map), std::vector<Real>(POINTS, 0.5f));
}
