// Object plug-ins beyond the node basics: the creation command of a visible object, the contour cache
// of a spline generator (its bounding box, its life across messages, parameter changes and copies),
// handles, and the settings the plug-in gives and takes.
#include <gtest/gtest.h>

#include <string>

#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/ge_string.h"
#include "hlv_command_plugin.h"
#include "hlv_object_plugin.h"
#include "plugin/command_plugin.h"
#include "plugin/object_plugin.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "plugin_folder_support.h"
#include "resource/parameter_id.h"
#include "scene/base_document.h"
#include "scene/node_alloc.h"
#include "scene/scene_test_support.h"
#include "sceneio/scene_file_support.h"
#include "system/ge_plugin_library.h"
#include "view/base_draw.h"

using namespace sceneio_test;

namespace {

// Ring is visible and creatable by command. Ghost reuses the Ring class but is registered with
// PLUGINFLAG_HIDE, so it gets no command.
constexpr int32 ID_RING = 1030401;
constexpr int32 ID_GHOST = 1030402;

// What a contour answers for its box.
class Outline : public BaseObject
{
public:
  // Fixed values, so the tests can tell that the box came from the contour.
  Vector GetBoundingCenter() override { return Vector(1.0f, 2.0f, 3.0f); }
  Vector GetBoundingRadius() override { return Vector(4.0f, 5.0f, 6.0f); }
  // Each clone is a new Outline, so a copied object's contour is a different pointer, as the copy
  // test checks.
  Atom* GetClone(int32, AliasTable*) override { return new Outline; }
};

// A spline generator that leaves the box to its contour, offers handle 3 and answers the settings
// messages while `own` is set.
class Ring : public ObjectData
{
public:
  // Counts every build in the static contours and stores the lod. The box test expects the first
  // build to get 1.0.
  BaseObject* GetContour(BaseObject*, BaseDocument*, Real lod, WorkerThread*) override
  {
    ++contours;
    lastLod = lod;
    return new Outline;
  }
  // Always offers handle 3 and records the qualifier it was given, so the test can see what the
  // host passed.
  int32 DetectHandle(BaseObject*, BaseDraw*, int32, int32, int32 q) override
  {
    ++detections;
    qualifier = q;
    return 3;
  }
  // Records the handle, the qualifier and the move, so the test can check that the host passed
  // them on unchanged.
  bool MoveHandle(BaseObject*, BaseObject*, Vector* move, int32 h, int32 q) override
  {
    handle = h;
    qualifier = q;
    moved = *move;
    return true;
  }
  // Answering MSG_OBJECT_MENUPREPARE with false stops the command from inserting the object. While
  // own is set, the settings messages are marked handled, and GETSETTINGS also writes 77 = 1, so
  // the host skips its own container.
  bool Message(BaseList2D*, int32 id, void* data) override
  {
    if (id == MSG_OBJECT_MENUPREPARE) return !refusePrepare;
    if ((id == MSG_OBJECT_GETSETTINGS || id == MSG_OBJECT_TAKESETTINGS) && own) {
      auto* message = static_cast<ObjectSettingsMessage*>(data);
      if (id == MSG_OBJECT_GETSETTINGS) message->container->SetInt(77, 1);
      message->handled = true;
    }
    return true;
  }
  // Shared by every Ring instance, Ghost's included, and reset in SetUp.
  static inline int contours = 0;
  static inline int detections = 0;
  static inline bool refusePrepare = false;
  static inline bool own = false;
  // Per-instance state, read back through DataOf.
  Real lastLod = 0.0f;
  int32 handle = -1;
  int32 qualifier = -1;
  Vector moved;
};

PluginDataBase* MakeRing() { return new Ring; }

class ObjectPluginTest : public SceneFileTest
{
protected:
  // Both plug-ins are registered before each test. Ring is both a spline and a generator, which
  // the contour tests need.
  void SetUp() override
  {
    SceneFileTest::SetUp();
    ASSERT_TRUE(PluginHostModuleStart());
    Ring::contours = 0;
    Ring::detections = 0;
    Ring::refusePrepare = false;
    Ring::own = false;
    ObjectPluginRecord ring;
    FillObjectPluginCallbacks(&ring, MakeRing, OBJECT_ISSPLINE | OBJECT_GENERATOR, 0, HLV_API_VERSION);
    // The command test expects the command to keep "#$20Ring" while its help text says "Ring".
    const String name("#$20Ring");
    ASSERT_TRUE(RegisterPluginInternal(PLUGINTYPE_OBJECT, ID_RING, &name, &ring, sizeof ring));
    ObjectPluginRecord ghost;
    FillObjectPluginCallbacks(&ghost, MakeRing, PLUGINFLAG_HIDE, 0, HLV_API_VERSION);
    const String hidden("Ghost");
    ASSERT_TRUE(RegisterPluginInternal(PLUGINTYPE_OBJECT, ID_GHOST, &hidden, &ghost, sizeof ghost));
  }
  void TearDown() override
  {
    // Releases the whole plug-in tree, including the commands made for visible objects, before the
    // host ends.
    FreePluginTree();
    PluginHostModuleEnd();
    SceneFileTest::TearDown();
  }
  // A registered object id yields a node the tests use as a PluginObject.
  static PluginObject* NewRing() { return static_cast<PluginObject*>(NewObjectById(ID_RING)); }
  static Ring* DataOf(PluginObject* object) { return static_cast<Ring*>(object->GetPluginData()); }
};

TEST_F(ObjectPluginTest, AVisibleObjectGetsACommandThatCreatesIt)
{
  // Registering a visible object also gives a command under the same id.
  PluginEntry* command = FindPluginEntry(ID_RING, PLUGINTYPE_COMMAND);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetName().GetUtf8(), "#$20Ring") << "the command keeps the name as registered";
  ASSERT_NE(GetCommandPluginHelp(ID_RING), nullptr);
  EXPECT_EQ(GetCommandPluginHelp(ID_RING)->GetUtf8(), "Creates a new Ring object");
  EXPECT_EQ(GetCommandPluginState(ID_RING, nullptr), CMD_ENABLED);
  EXPECT_EQ(FindPluginEntry(ID_GHOST, PLUGINTYPE_COMMAND), nullptr) << "a hidden object gets none";

  BaseDocument document;
  // Ghost can still be made by id even though it has no command.
  BaseObject* first = static_cast<BaseObject*>(NewObjectById(ID_GHOST));
  ASSERT_NE(first, nullptr);
  document.InsertObjectLast(first);
  // The command puts the new object at the top, ahead of the Ghost, and makes it active.
  ASSERT_TRUE(ExecuteCommandPlugin(ID_RING, &document));
  BaseObject* made = document.GetFirstObject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), ID_RING) << "inserted at the top";
  EXPECT_EQ(document.GetActiveObject(), made);
  EXPECT_EQ(made->GetNextObject(), first);

  // An object that refuses its preparation is not inserted.
  Ring::refusePrepare = true;
  // Nothing is inserted, so the Ring made above is still first.
  EXPECT_FALSE(ExecuteCommandPlugin(ID_RING, &document));
  EXPECT_EQ(document.GetFirstObject(), made);
}

TEST_F(ObjectPluginTest, TheContourCacheAnswersTheBoxAndLivesUntilTheObjectChanges)
{
  PluginObject* ring = NewRing();
  ASSERT_NE(ring, nullptr);
  ring->SetPosition(Vector(10.0f, 0.0f, 0.0f));
  // The plug-in leaves both vectors unset: the contour answers.
  EXPECT_EQ(ring->GetBoundingCenter(), Vector(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(ring->GetBoundingRadius(), Vector(4.0f, 5.0f, 6.0f));
  EXPECT_EQ(Ring::contours, 1) << "built once for both";
  // The box query built the contour with lod 1.0.
  EXPECT_EQ(DataOf(ring)->lastLod, 1.0f);
  BaseObject* contour = ring->GetResultObject();
  ASSERT_NE(contour, nullptr);
  // The contour's matrix offset matches the position set above.
  EXPECT_EQ(contour->GetMl().off, Vector(10.0f, 0.0f, 0.0f)) << "the contour stands where the object does";

  // The update drops the contour without rebuilding it. The next GetResultObject builds it again.
  ring->Message(MSG_OBJECT_UPDATE, nullptr);
  EXPECT_EQ(Ring::contours, 1) << "dropped, built on the next use";
  EXPECT_NE(ring->GetResultObject(), nullptr);
  EXPECT_EQ(Ring::contours, 2);

  // A parameter change that marks the settings changed drops it too.
  ASSERT_TRUE(ring->SetParameter(ParameterId(1000), ContainerData(int32(5)), 0));
  EXPECT_NE(ring->GetResultObject(), nullptr);
  EXPECT_EQ(Ring::contours, 3);

  // The generated object is the contour's, named as the object.
  ring->SetName(String("hoop"));
  BaseObject* generated = ring->Generate(nullptr, 0);
  ASSERT_NE(generated, nullptr);
  EXPECT_EQ(generated->GetName().GetUtf8(), "hoop");
  delete generated;

  // A copy takes a clone of the contour instead of building its own.
  const int before = Ring::contours;
  auto* copy = static_cast<PluginObject*>(ring->GetClone(0, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetResultObject(), nullptr);
  EXPECT_NE(copy->GetResultObject(), ring->GetResultObject());
  EXPECT_EQ(Ring::contours, before);
  delete copy;
  delete ring;
}

TEST_F(ObjectPluginTest, AGrabbedHandleMovesThroughThePlugin)
{
  PluginObject* ring = NewRing();
  ASSERT_NE(ring, nullptr);
  PluginObject* other = static_cast<PluginObject*>(NewObjectById(ID_GHOST));
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(ring->MoveHandle(ring, Vector(1.0f, 0.0f, 0.0f))) << "no handle grabbed";
  // In tool mode 6 the host answers -1 without calling the plug-in, so detections stays 0.
  EXPECT_EQ(ring->DetectHandle(nullptr, 5, 5, true, true, 6), -1) << "not in the tool modes 5 to 7";
  EXPECT_EQ(Ring::detections, 0);
  EXPECT_EQ(ring->DetectHandle(nullptr, 5, 5, false, true, 0), 3);
  // 0 was passed here, yet the plug-in gets 2, and MoveHandle later gets the same 2.
  EXPECT_EQ(DataOf(ring)->qualifier, 2);
  // The source is a Ghost, which is of another type, so nothing moves.
  EXPECT_FALSE(ring->MoveHandle(other, Vector(1.0f, 0.0f, 0.0f))) << "a source of another type";
  // Builds the contour first, so its drop after the move shows up as one more build.
  EXPECT_NE(ring->GetResultObject(), nullptr);
  const int built = Ring::contours;
  EXPECT_TRUE(ring->MoveHandle(ring, Vector(0.0f, 2.0f, 0.0f)));
  EXPECT_EQ(DataOf(ring)->handle, 3);
  EXPECT_EQ(DataOf(ring)->qualifier, 2);
  EXPECT_EQ(DataOf(ring)->moved, Vector(0.0f, 2.0f, 0.0f));
  EXPECT_NE(ring->GetResultObject(), nullptr);
  EXPECT_EQ(Ring::contours, built + 1) << "a moved handle drops the contour";
  delete other;
  delete ring;
}

TEST_F(ObjectPluginTest, ThePluginMayGiveAndTakeTheSettingsItself)
{
  PluginObject* ring = NewRing();
  ASSERT_NE(ring, nullptr);
  ring->GetSettings().SetInt(5, 9);
  BaseContainer given;
  ring->FillDataContainer(&given);
  // When the plug-in does not answer, the container is filled from the settings, so 5 = 9 comes
  // through.
  EXPECT_EQ(given.GetInt(5), 9) << "unanswered: the data container";
  BaseContainer source;
  source.SetInt(6, 3);
  ring->TakeDataContainer(source);
  EXPECT_EQ(ring->GetSettings().GetInt(6), 3);

  Ring::own = true;
  BaseContainer own;
  ring->FillDataContainer(&own);
  EXPECT_EQ(own.GetInt(77), 1);
  // The plug-in handled it, so the settings' 5 was not copied and reads 0.
  EXPECT_EQ(own.GetInt(5), 0) << "the plug-in filled it";
  source.SetInt(6, 4);
  ring->TakeDataContainer(source);
  // Marked as handled, so the settings keep 3 and the 4 is not taken.
  EXPECT_EQ(ring->GetSettings().GetInt(6), 3) << "the plug-in took it";
  delete ring;
}

// The object of a real library (tests/plugin/plugins/nodes) gets its command as well.
class ObjectLibraryTest : public SceneFileTest, protected plugin_test::PluginFolders
{
protected:
  void TearDown() override
  {
    // Ends the host that each test started itself after building the API table.
    plugin_test::EndPluginHost();
    SceneFileTest::TearDown();
  }
};

TEST_F(ObjectLibraryTest, TheLibrarysObjectIsCreatedByItsCommand)
{
  constexpr int32 ID_KNOT = 1030201;
  ASSERT_TRUE(BuildPluginApiTable());
  ASSERT_TRUE(PluginHostModuleStart());
  // Places the library in the plug-in folder that InitPlugins then scans.
  Place("nodes", "plugins/Nodes/nodes.so");
  // One library is expected to load.
  ASSERT_EQ(InitPlugins(), 1);
  PluginEntry* command = FindPluginEntry(ID_KNOT, PLUGINTYPE_COMMAND);
  ASSERT_NE(command, nullptr);
  // The command records the file it came from, under the folder Place used.
  EXPECT_NE(command->GetFile().GetFullString().GetUtf8().find("Nodes"), std::string::npos);
  ASSERT_NE(GetCommandPluginHelp(ID_KNOT), nullptr);
  EXPECT_EQ(GetCommandPluginHelp(ID_KNOT)->GetUtf8(), "Creates a new Knot object");
  BaseDocument document;
  ASSERT_TRUE(ExecuteCommandPlugin(ID_KNOT, &document));
  ASSERT_NE(document.GetFirstObject(), nullptr);
  EXPECT_EQ(document.GetFirstObject()->GetType(), ID_KNOT);
  // The command names the new object after the plug-in.
  EXPECT_EQ(document.GetFirstObject()->GetName().GetUtf8(), "Knot");
}

// The construction plane of tests/plugin/plugins/nodes (its NODES_PLANE build), object plug-in 5153.
constexpr int32 ID_PLANE = 5153;
// These are the chunk ids of the newer and the older plug-in data. The old-data test sets the file
// version below and, in one case, above the 7500 that its writer checks.
constexpr int32 CHUNK_PLUGIN_DATA = 110064;
constexpr int32 CHUNK_OLD_PLUGIN_DATA = 5706;
constexpr int32 FILE_VERSION_OLD = 7000;

TEST_F(ObjectLibraryTest, TheConstructionPlaneDrawsItsFirstPassOnlyInTheViewThatLooksThroughIt)
{
  ASSERT_TRUE(BuildPluginApiTable());
  ASSERT_TRUE(PluginHostModuleStart());
  Place("nodes_plane", "plugins/Plane/nodes_plane.so");
  ASSERT_EQ(InitPlugins(), 1);
  BaseDocument document;
  auto* plane = static_cast<PluginObject*>(NewObjectById(ID_PLANE));
  ASSERT_NE(plane, nullptr);
  document.InsertObjectLast(plane);
  auto* other = static_cast<BaseObject*>(NewObjectById(ID_PLANE));
  ASSERT_NE(other, nullptr);
  document.InsertObjectLast(other);

  BaseDraw view;
  // Pass 0 with no camera, or with no view, still returns 1 and draws nothing.
  EXPECT_EQ(plane->DrawPass0(&view), 1) << "a view without a camera";
  EXPECT_EQ(plane->DrawPass0(nullptr), 1);
  ASSERT_TRUE(view.SetSceneCamera(other));
  // Looking through the other plane also draws nothing in pass 0.
  EXPECT_EQ(plane->DrawPass0(&view), 1) << "a view through another plane";
  // The log is empty: none of the three calls above drew.
  EXPECT_EQ(Lines("draw"), std::vector<std::string>{});
  // The other passes draw in every view.
  EXPECT_EQ(plane->DrawPass1(&view), 1);
  EXPECT_EQ(plane->DrawPass2(&view), 1);
  ASSERT_TRUE(view.SetSceneCamera(plane));
  EXPECT_EQ(plane->DrawPass0(&view), 1);
  // Passes 1 and 2 drew while the view looked through the other plane. Pass 0 drew only once the
  // view looked through this plane.
  EXPECT_EQ(Lines("draw"), (std::vector<std::string>{"draw 1 0", "draw 2 0", "draw 0 0"}));
}

TEST_F(ObjectLibraryTest, AnObjectIsToldOfOldDataOnlyForTheOldPluginChunkOfAnOldFile)
{
  ASSERT_TRUE(BuildPluginApiTable());
  ASSERT_TRUE(PluginHostModuleStart());
  Place("nodes_plane", "plugins/Plane/nodes_plane.so");
  ASSERT_EQ(InitPlugins(), 1);
  constexpr int32 SETTING = 7;
  BaseContainer settings;
  settings.SetInt(SETTING, 3);
  struct Case
  {
    int32 chunk;
    int32 version;
    // Only the first case expects the message, the container in the data and a logged "old-data"
    // line.
    bool told; // the message, after the data container ahead of the plug-in's values was read
  };
  for (const Case& c :
       {Case{CHUNK_OLD_PLUGIN_DATA, FILE_VERSION_OLD, true}, Case{CHUNK_PLUGIN_DATA, FILE_VERSION_OLD, false},
        Case{CHUNK_OLD_PLUGIN_DATA, 8205, false}}) {
    SCOPED_TRACE(std::to_string(c.chunk) + " in a file of version " + std::to_string(c.version));
    const size_t before = Lines("old-data").size();
    // An empty plugin object. Its type comes from the id at the start of the chunk.
    auto* plane = static_cast<PluginObject*>(PluginObject::Alloc());
    ASSERT_NE(plane, nullptr);
    // The lambda writes one chunk by hand, which is then read into plane as a file of c.version.
    scene_test::ReadOneChunk(
      plane, c.chunk, 0,
      [&](HyperFile* file) {
        file->WriteInt(ID_PLANE);
        // The newer chunk has an extra int before the name.
        if (c.chunk == CHUNK_PLUGIN_DATA) file->WriteInt(0);
        // The old chunk of an old file holds the plug-in's name; the newer chunk always does.
        if (c.chunk == CHUNK_PLUGIN_DATA || c.version < 7500) file->WriteString(String("Plane"));
        // Only a told case writes a container ahead of the plug-in's value.
        if (c.told) file->WriteContainer(settings);
        // The plug-in's own value, which every case must read back as 9.
        file->WriteInt(9);
      },
      c.version);
    EXPECT_EQ(plane->GetType(), ID_PLANE);
    int32 value = -1;
    // 1030291 is the same number as plugin_test::NODE_GET_VALUE.
    plane->Message(1030291, &value); // NODES_GET_VALUE
    EXPECT_EQ(value, 9);
    // The setting is 3 only when the container was read from the chunk, and 0 otherwise.
    EXPECT_EQ(plane->GetSettings().GetInt(SETTING), c.told ? 3 : 0);
    const std::vector<std::string> told = Lines("old-data");
    // Exactly one new line in a told case and none otherwise.
    ASSERT_EQ(told.size(), before + (c.told ? 1 : 0));
    if (c.told) {
      EXPECT_EQ(told.back(), "old-data 5153 1") << "with the file and the plug-in id";
    }
    delete plane;
  }
}

} // namespace
