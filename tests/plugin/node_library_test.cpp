// The node families of real plug-in libraries (tests/plugin/plugins/nodes), loaded by the start phase:
// their objects, tags, tracks and scene hooks act like built-in ones, a document saved with them loads
// without the library (the missing-modules warning names them) and saves byte for byte, and with the
// library loaded again their data is back. A second library's tag of the same id is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ge_registry.h"
#include "hlv_scene_filter.h"
#include "node_round_trip.h"
#include "plugin/object_plugin.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/priority_list.h"
#include "plugin/track_plugin.h"
#include "plugin_folder_support.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/node_alloc.h"
#include "scene/scene_hook.h"
#include "sceneio/native/native_scene.h"
#include "sceneio/scene_file.h"
#include "sceneio/scene_file_support.h"
#include "system/ge_plugin_library.h"

using namespace sceneio_test;
using namespace plugin_test;

namespace {

constexpr int32 ID_OBJECT = 1030201;
constexpr int32 ID_TAG = 1030202;
constexpr int32 ID_ANIMATION = 1030203;
constexpr int32 ID_HOOK_HIGH = 1030205;
constexpr plugin_test::KnotPlugins KNOT = {ID_OBJECT, ID_TAG, ID_ANIMATION};

class NodeLibraryTest : public SceneFileTest, protected plugin_test::PluginFolders
{
protected:
  void SetUp() override
  {
    SceneFileTest::SetUp();
    ASSERT_TRUE(BuildPluginApiTable());
    Place("nodes", "plugins/Nodes/nodes.so");
  }
  void TearDown() override
  {
    Stop();
    SceneFileTest::TearDown();
  }
  void Start()
  {
    ASSERT_TRUE(PluginHostModuleStart());
    ASSERT_EQ(InitPlugins(), 1);
  }
  // The whole shut-down: the tree goes, then the libraries are ended and unloaded.
  void Stop() { plugin_test::EndPluginHost(); }
};

TEST_F(NodeLibraryTest, TheLibrarysNodesActLikeBuiltInOnes)
{
  Place("nodes_hooks", "plugins/Hooks/nodes_hooks.so");
  Start();
  EXPECT_EQ(Lines("refused").size(), 0u) << "every registration of the libraries was taken";
  EXPECT_EQ(Lines("registered").size(), 8u);
  PluginEntry* entry = FindPluginEntry(ID_OBJECT, PLUGINTYPE_OBJECT);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetName().GetUtf8(), "Knot");

  BaseDocument document;
  FillKnot(&document, KNOT);
  BaseObject* object = document.GetFirstObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetType(), ID_OBJECT);
  EXPECT_EQ(object->GetDiskType(), 5154);
  EXPECT_EQ(object->GetName().GetUtf8(), "knot");
  EXPECT_EQ(object->GetPluginData(), nullptr) << "a library's instance is never taken for the program's";
  BaseList2D* key = NewKeyById(ID_ANIMATION);
  ASSERT_NE(key, nullptr);
  SetValue(key, 5);
  static_cast<PluginKey*>(key)->Reset();
  EXPECT_EQ(ValueOf(key), 42) << "a reset key has the plug-in's defaults";
  delete key;

  // Execution: the hooks at 4000 in the order added, then the object; a tag that answers 2 stops it.
  PriorityList list;
  AddSceneHooksToExecution(&document, &list, false);
  ASSERT_TRUE(list.Add(static_cast<PluginObject*>(object), 4000, 0));
  ASSERT_TRUE(list.Add(object->GetFirstTag(), 3000, 0));
  EXPECT_TRUE(ExecutePriorityList(&document, &list, nullptr, 0));
  EXPECT_EQ(Lines("tag"), std::vector<std::string>{"tag 3000 -3"});
  EXPECT_EQ(Lines("hook").size(), 2u);
  EXPECT_EQ(Lines("object"), std::vector<std::string>{"object 4000 4711"});
  SetValue(object->GetFirstTag(), 2);
  EXPECT_FALSE(ExecutePriorityList(&document, &list, nullptr, 0));
  EXPECT_EQ(Lines("object").size(), 1u) << "the pass stopped at the tag";

  // Mouse input: the highest hook first; while it takes the event the low one hears nothing.
  for (ListNode* hook = document.GetSceneHookList()->GetFirst(); hook != nullptr; hook = hook->GetNext())
    if (static_cast<BaseList2D*>(hook)->GetType() == ID_HOOK_HIGH)
      SetValue(static_cast<BaseList2D*>(hook), 1);
  EXPECT_TRUE(SceneHooksMouseInput(&document, nullptr, nullptr, nullptr));
  EXPECT_EQ(Lines("mouse"), std::vector<std::string>{"mouse 1030205 1"});

  AnimationInfo info;
  info.document = &document;
  info.fps = 25;
  EXPECT_TRUE(static_cast<PluginTrack*>(object->GetFirstTrack())->Animate(info, 0, nullptr));
  EXPECT_EQ(Lines("animate"), std::vector<std::string>{"animate 25 99"});
}

TEST_F(NodeLibraryTest, TheLibrarysSceneLoaderReadsTheFilesItIdentifies)
{
  Start();
  PluginEntry* entry = FindPluginEntry(1030206, PLUGINTYPE_SCENELOADER);
  ASSERT_NE(entry, nullptr);
  BaseList2D* settings = nullptr;
  ASSERT_TRUE(entry->Message(PLUGINENTRY_MSG_SETTINGS, &settings));
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetType(), 1030206);
  auto* filter = static_cast<SceneFilterNode*>(settings);
  EXPECT_EQ(filter, FindSceneFilter(1030206, REGISTRYTYPE_SCENE_LOADER));
  EXPECT_EQ(filter->GetLoader(), nullptr) << "a library's loader is not one of the program's classes";
  EXPECT_EQ(filter->GetFilterName(), String("Node scenes"));

  WriteBytes("scene.nsc", {'N', 'O', 'D', 'E', 'S', 'C', 'E', 'N', 'E', '\n'});
  BaseDocument document;
  ASSERT_TRUE(LoadSceneFile(&document, nullptr, Name("scene.nsc"), false, nullptr));
  EXPECT_EQ(Lines("load").size(), 1u);
  WriteBytes("other.nsc", {'N', 'O', 'D', 'E'});
  EXPECT_FALSE(LoadSceneFile(&document, nullptr, Name("other.nsc"), false, nullptr));
  EXPECT_EQ(Lines("load").size(), 1u) << "a file it does not identify is not its";
}

TEST_F(NodeLibraryTest, ADocumentOutlivesItsMissingLibraryByteForByte)
{
  Start();
  std::vector<uchar> bytes;
  {
    BaseDocument source;
    FillKnot(&source, KNOT);
    bytes = Save(&source, "plugins.hlv");
    BaseDocument back;
    ASSERT_TRUE(LoadSceneFile(&back, nullptr, Name("plugins.hlv"), true, nullptr));
    ExpectKnotValues(&back);
    EXPECT_EQ(Save(&back, "same.hlv"), bytes);
  }
  // The program's own filters go with the tree: a restart without the library registers them anew.
  Stop();
  ASSERT_TRUE(PluginHostModuleStart());
  ASSERT_TRUE(RegisterNativeSceneFilters());

  {
    BaseDocument without;
    RecordingWindow window;
    ASSERT_TRUE(LoadSceneFile(&without, &window, Name("plugins.hlv"), true, nullptr));
    ExpectMissingNamed(window.messages, KNOT);
    BaseObject* object = without.GetFirstObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetType(), ID_OBJECT) << "the preserved item keeps the plug-in's id";
    EXPECT_EQ(Save(&without, "again.hlv"), bytes) << "the preserved data goes out as it was read";
  }

  Start();
  BaseDocument with;
  ASSERT_TRUE(LoadSceneFile(&with, nullptr, Name("again.hlv"), true, nullptr));
  ExpectKnotValues(&with);
}

TEST_F(NodeLibraryTest, ASecondLibrarysTagOfTheSameIdIsRefused)
{
  Place("nodes_rival", "plugins/Rival/nodes_rival.so");
  Start();
  // Which library starts first follows the heap order of equal priorities; the later one is refused.
  const std::vector<std::string> refused = Lines("refused");
  ASSERT_EQ(refused, std::vector<std::string>{"refused 1030202 10"});
  PluginEntry* tag = FindPluginEntry(ID_TAG, PLUGINTYPE_TAG);
  ASSERT_NE(tag, nullptr);
  const std::string kept = tag->GetName().GetUtf8() == "Rival" ? "Rival" : "Nodes";
  const std::string other = kept == "Rival" ? "Nodes" : "Rival";
  EXPECT_NE(Console().find("  The plugin ID '1030202' in file: '" + other), std::string::npos) << Console();
  EXPECT_NE(Console().find("  collides with the same ID in file: '" + kept), std::string::npos) << Console();
  EXPECT_NE(Console().find("  You have to use a unique ID for registering your plugin!\n"),
            std::string::npos);
}

} // namespace
