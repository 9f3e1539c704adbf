// Every plug-in type the host takes, registered by the test libraries started together: one id of each
// type, its entry and the entry's type, whether the entry is in the plug-in tree, and the registry type
// that holds the registration.
#include <gtest/gtest.h>

#include <string>

#include "bitmap/image_filter.h"
#include "foundation/custom_data_type.h"
#include "foundation/file_loader.h"
#include "foundation/ge_registry.h"
#include "hlv_plugin.h"
#include "hlv_scene_filter.h"
#include "plugin/command_plugin.h"
#include "plugin/custom_types_plugin.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin_folder_support.h"
#include "sceneio/scene_file_support.h"
#include "sceneio/scene_filter.h"
#include "system/ge_plugin_library.h"

namespace {

// No registry entry under the id; a receiver frame of the core messages under an id of its own.
constexpr int32 NO_REGISTRY = -1;
constexpr int32 RECEIVER = -2;

struct TypeRow
{
  int32 type;
  int32 id;
  bool inTree;
  int32 registryType;
};

// The ids are those the libraries register (ids shared by two types are avoided for the rows without
// a registry entry, which are checked across every registry type), and of the program's own formats,
// which take the same path.
const TypeRow TYPE_ROWS[] = {
  {PLUGINTYPE_SHADER, 1030402, true, REGISTRYTYPE_SHADER},
  {PLUGINTYPE_MATERIAL, 1030401, true, REGISTRYTYPE_MATERIAL},
  {PLUGINTYPE_COMMAND, 1020002, true, NO_REGISTRY},
  {PLUGINTYPE_OBJECT, 1030201, true, REGISTRYTYPE_OBJECT},
  {PLUGINTYPE_TAG, 1030202, true, REGISTRYTYPE_TAG},
  {PLUGINTYPE_VIDEOPOST, 1030301, true, REGISTRYTYPE_VIDEOPOST},
  {PLUGINTYPE_TOOL, 1030403, true, NO_REGISTRY},
  {PLUGINTYPE_SCENEHOOK, 1030205, true, REGISTRYTYPE_SCENEHOOK},
  {PLUGINTYPE_NODE, 1030301, true, REGISTRYTYPE_GRAPH_NODE},
  {PLUGINTYPE_KEY, 1030203, true, REGISTRYTYPE_KEY},
  {PLUGINTYPE_SEQUENCE, 1030203, true, REGISTRYTYPE_SEQUENCE},
  {PLUGINTYPE_TRACK, 1030203, true, REGISTRYTYPE_TRACK},
  {PLUGINTYPE_BITMAPLOADER, 1030501, true, REGISTRYTYPE_BITMAP_LOADER},
  {PLUGINTYPE_BITMAPSAVER, 1030502, true, REGISTRYTYPE_BITMAP_SAVER},
  {PLUGINTYPE_BITMAPSAVER, FILTER_TIF, true, REGISTRYTYPE_BITMAP_SAVER},
  {PLUGINTYPE_BITMAPSAVER, FILTER_AVI_SMALL, true, REGISTRYTYPE_BITMAP_SAVER},
  {PLUGINTYPE_SCENELOADER, 1030206, true, REGISTRYTYPE_SCENE_LOADER},
  {PLUGINTYPE_SCENESAVER, 1030504, true, REGISTRYTYPE_SCENE_SAVER},
  {PLUGINTYPE_COREMESSAGE, 1020003, true, RECEIVER},
  {PLUGINTYPE_CUSTOMGUI, 1090103, true, NO_REGISTRY},
  {PLUGINTYPE_CUSTOMDATATYPE, 1090101, false, REGISTRYTYPE_CUSTOMDATATYPE},
  {PLUGINTYPE_RESOURCEDATATYPE, 1090102, false, REGISTRYTYPE_RESOURCEDATATYPE},
};

bool InTree(const PluginEntry* first, const PluginEntry* wanted)
{
  for (const PluginEntry* entry = first; entry != nullptr; entry = entry->GetNext())
    if (entry == wanted || InTree(entry->GetDown(), wanted)) return true;
  return false;
}

// The registry data of the filter types is part of their entry: the image layer's loader or saver
// object inside it, or the settings element that message 23 answers.
void ExpectFilterDataOf(PluginEntry* entry, const RegistryEntry* registered)
{
  void* data = registered->GetData();
  switch (entry->GetPluginType()) {
    case PLUGINTYPE_BITMAPLOADER:
      EXPECT_EQ(dynamic_cast<PluginEntry*>(static_cast<FileLoader*>(data)), entry);
      break;
    case PLUGINTYPE_BITMAPSAVER:
      EXPECT_EQ(dynamic_cast<PluginEntry*>(static_cast<BitmapSaver*>(data)), entry);
      break;
    case PLUGINTYPE_SCENELOADER:
    case PLUGINTYPE_SCENESAVER: {
      BaseList2D* settings = nullptr;
      ASSERT_TRUE(entry->Message(PLUGINENTRY_MSG_SETTINGS, &settings));
      EXPECT_EQ(static_cast<BaseList2D*>(SceneFilterNode::FromEntry(registered)), settings);
      break;
    }
    default: break;
  }
}

bool ReceiverRegistered(const CoreMessageReceiver* receiver)
{
  RegistryEntry* cursor = nullptr;
  for (RegistryEntry* entry = RegistryGetFirst(REGISTRYTYPE_EVENT_RECEIVER, &cursor); entry != nullptr;
       entry = RegistryGetNext(&cursor))
    if (entry->GetData() == receiver) return true;
  return false;
}

class PluginTypesTableTest : public sceneio_test::SceneFileTest, protected plugin_test::PluginFolders
{
protected:
  void SetUp() override
  {
    SceneFileTest::SetUp();
    ASSERT_TRUE(BuildPluginApiTable());
    for (const char* library : {"nodes", "nodes_hooks", "materials", "registrar", "videopost", "tools",
                                "graphnodes", "datatypes", "filters"})
      Place(library, std::string("plugins/Table/") + library + ".so");
    ASSERT_TRUE(PluginHostModuleStart());
    ASSERT_EQ(InitPlugins(), 1);
  }
  void TearDown() override
  {
    plugin_test::EndPluginHost();
    SceneFileTest::TearDown();
  }
};

TEST_F(PluginTypesTableTest, EveryTakenTypeHasItsEntryTreePlaceAndRegistryType)
{
  for (const TypeRow& row : TYPE_ROWS) {
    SCOPED_TRACE("type " + std::to_string(row.type) + ", id " + std::to_string(row.id));
    PluginEntry* entry = row.inTree ? FindPluginEntry(row.id, row.type) : FindDataTypeEntry(row.id, row.type);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetPluginType(), row.type);
    EXPECT_EQ(entry->GetPluginId(), row.id);
    EXPECT_EQ(InTree(GetFirstPluginEntry(), entry), row.inTree);
    if (!row.inTree) {
      EXPECT_EQ(FindPluginEntry(row.id, row.type), nullptr);
    }
    switch (row.registryType) {
      case NO_REGISTRY: EXPECT_EQ(RegistryFind(row.id, REGISTRYTYPE_ANY), nullptr); break;
      case RECEIVER: EXPECT_TRUE(ReceiverRegistered(FindCoreMessageReceiver(row.id))); break;
      default:
        const RegistryEntry* registered = RegistryFind(row.id, row.registryType);
        ASSERT_NE(registered, nullptr);
        ExpectFilterDataOf(entry, registered);
    }
  }
}

} // namespace
