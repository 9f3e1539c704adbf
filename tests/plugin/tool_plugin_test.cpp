// Tool plug-ins: a library's tools (tests/plugin/plugins/tools) registered with their activation
// commands, made the current tool and driven by a stand-in of a view's receiver frame with the tool
// settings of the document, freed and deactivated when another tool or document takes their place; the
// double activation that opens the settings dialog, the break test of a preparation, the icon of the icon
// library and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/world.h"
#include "bitmap/base_bitmap.h"
#include "foundation/base_container.h"
#include "foundation/ge_string.h"
#include "hlv_tool_plugin.h"
#include "icon_library_support.h"
#include "plugin/command_plugin.h"
#include "plugin/library.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "plugin/tool_plugin.h"
#include "plugin_folder_support.h"
#include "scene/base_document.h"
#include "scene/icon_data.h"
#include "system/ge_plugin_library.h"
#include "system/ge_thread.h"
#include "system/ge_thread_layer.h"

namespace {

constexpr int32 ID_KNIFE = 1030401;
constexpr int32 ID_HIDDEN = 1030402;
constexpr int32 ID_STUBBORN = 1030403;

int32 g_now = 0;
std::vector<int32> g_dialogs;

std::string Address(const void* pointer)
{
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

// Plays a view's receiver frame: hands its events to the current tool as a view does.
class ViewFrame
{
public:
  bool Mouse(BaseDocument* document)
  {
    ToolPlugin* tool = GetActiveToolPlugin(true);
    const BaseContainer message(1);
    return tool != nullptr && tool->DoInput(false, document, nullptr, this, &message);
  }
  bool Key(BaseDocument* document, bool force = false)
  {
    ToolPlugin* tool = GetActiveToolPlugin(true);
    const BaseContainer message(2);
    return tool != nullptr && tool->DoKeyboard(force, document, nullptr, this, &message, nullptr);
  }
};

class ToolTest : public ::testing::Test, protected plugin_test::PluginFolders
{
protected:
  void SetUp() override
  {
    GeThreadsInit();
    g_now = 10000;
    g_dialogs.clear();
    SetToolClockHook([] { return g_now; });
    SetToolDialogHook([](int32 id) {
      g_dialogs.push_back(id);
      return true;
    });
    ASSERT_TRUE(BuildPluginApiTable());
    ASSERT_TRUE(PluginHostModuleStart());
    ASSERT_TRUE(CreateWorld());
    Open(&document_);
  }
  void TearDown() override
  {
    GetWorld()->SetActiveDocumentPointer(nullptr);
    document_.Remove();
    other_.Remove();
    plugin_test::EndPluginHost();
    DeleteWorld();
    SetToolClockHook(nullptr);
    SetToolDialogHook(nullptr);
    SetToolBreakKeyHook(nullptr);
    GeThreadsEnd();
  }
  void StartLibrary()
  {
    Place("tools", "plugins/Tools/tools.so");
    ASSERT_EQ(InitPlugins(), 1);
    ASSERT_EQ(Lines("registered").size(), 3u);
  }
  void Open(BaseDocument* document)
  {
    GetWorld()->GetDocumentList().InsertLast(document);
    GetWorld()->SetActiveDocumentPointer(document);
  }
  ToolPlugin* Tool(int32 id) { return static_cast<ToolPlugin*>(FindPluginEntry(id, PLUGINTYPE_TOOL)); }
  std::string Settings(BaseDocument* document, int32 id)
  {
    return Address(document->GetSettingsInstance(DOCUMENT_TOOL_SETTINGS)->GetContainerPointer(id));
  }

  BaseDocument document_;
  BaseDocument other_;
};

TEST_F(ToolTest, ALibrarysToolsRegisterWithTheirActivationCommands)
{
  StartLibrary();
  ASSERT_NE(Tool(ID_KNIFE), nullptr);
  EXPECT_EQ(Tool(ID_KNIFE)->GetName(), String("Knife"));
  EXPECT_NE(FindPluginEntry(ID_KNIFE, PLUGINTYPE_COMMAND), nullptr) << "a command may share the tool's id";
  ASSERT_NE(GetCommandPluginHelp(ID_KNIFE), nullptr);
  EXPECT_EQ(*GetCommandPluginHelp(ID_KNIFE), String("Knife")) << "an empty help text shows the name";
  EXPECT_EQ(*GetCommandPluginHelp(ID_STUBBORN), String("Cannot start"));
  ASSERT_NE(Tool(ID_STUBBORN)->GetToolRecord().help, nullptr);
  EXPECT_EQ(*Tool(ID_STUBBORN)->GetToolRecord().help, String("Cannot start")) << "the host's copy";
  ASSERT_NE(Tool(ID_HIDDEN), nullptr);
  EXPECT_TRUE(Tool(ID_HIDDEN)->IsHidden());
  EXPECT_EQ(FindPluginEntry(ID_HIDDEN, PLUGINTYPE_COMMAND), nullptr) << "a hidden tool has no command";
  EXPECT_EQ(GetCommandPluginIcon(ID_KNIFE), nullptr) << "no bitmap and no icon library: no icon";

  // The command's state is the tool's enabled bit, checked while the tool is current.
  EXPECT_EQ(GetCommandPluginState(ID_KNIFE, &document_), CMD_ENABLED);
  ASSERT_TRUE(ExecuteCommandPlugin(ID_KNIFE, &document_));
  EXPECT_EQ(document_.GetTool(), ID_KNIFE);
  EXPECT_EQ(GetCommandPluginState(ID_KNIFE, &document_), CMD_ENABLED | CMD_VALUE);
  EXPECT_TRUE(ExecuteCommandPlugin(ID_KNIFE, nullptr)) << "without a document nothing happens";

  // A second tool of the same id, from anywhere, is refused.
  const String name("Knife");
  ToolPluginRecord record{};
  EXPECT_FALSE(RegisterPluginInternal(PLUGINTYPE_TOOL, ID_KNIFE, &name, &record, sizeof record));
}

TEST_F(ToolTest, ActivatingTheCurrentToolAgainWithinHalfASecondOpensItsSettings)
{
  StartLibrary();
  ASSERT_TRUE(ExecuteCommandPlugin(ID_KNIFE, &document_));
  EXPECT_TRUE(g_dialogs.empty()) << "it was not the current tool";
  g_now += 499;
  ASSERT_TRUE(ExecuteCommandPlugin(ID_KNIFE, &document_));
  EXPECT_EQ(g_dialogs, std::vector<int32>({TOOL_SETTINGS_DIALOG}));
  g_now += 500;
  ASSERT_TRUE(ExecuteCommandPlugin(ID_KNIFE, &document_));
  EXPECT_EQ(g_dialogs.size(), 1u) << "after half a second it does not";
  // A temporary tool ends when a tool is activated.
  document_.ToggleSavedTool(false);
  document_.SetTool(12152);
  ASSERT_TRUE(ExecuteCommandPlugin(ID_STUBBORN, &document_));
  EXPECT_EQ(document_.GetTool(), ID_STUBBORN);
  document_.ToggleSavedTool(true);
  EXPECT_EQ(document_.GetTool(), ID_STUBBORN) << "no saved tool is left";
}

TEST_F(ToolTest, TheCurrentToolGetsTheViewsCallsWithItsSettings)
{
  StartLibrary();
  ViewFrame view;
  document_.SetTool(ID_KNIFE);
  EXPECT_EQ(GetActiveToolPlugin(false), nullptr) << "not prepared without init";
  ToolPlugin* knife = GetActiveToolPlugin(true);
  ASSERT_EQ(knife, Tool(ID_KNIFE));
  EXPECT_TRUE(knife->IsInitialised());
  const std::string settings = Settings(&document_, ID_KNIFE);
  EXPECT_EQ(Lines("init"), std::vector<std::string>({"init 1030401 " + settings + " 0"}));

  EXPECT_FALSE(view.Mouse(&document_));
  EXPECT_TRUE(view.Key(&document_));
  EXPECT_EQ(Lines("init").size(), 1u) << "prepared once while document and tool stay";
  EXPECT_EQ(Lines("mouse"), std::vector<std::string>({"mouse 1030401 " + settings + " 0"}));
  EXPECT_TRUE(knife->DoDraw(false, &document_, nullptr, nullptr, 3, nullptr));
  EXPECT_EQ(Lines("draw"), std::vector<std::string>({"draw 1030401 " + settings + " 3"}));
  int32 parent = 0;
  EXPECT_EQ(knife->AllocSubDialog(&parent), &parent);
  EXPECT_EQ(Lines("subdialog"), std::vector<std::string>({"subdialog 1030401 " + settings + " 1000"}));
  knife->FreeSubDialog(&parent);
  EXPECT_EQ(Lines("closedialog").size(), 1u);

  // Another tool takes the place: the knife is freed and deactivated; the stubborn one's preparation
  // fails, it is freed again and gets no input (which it is taken to have used), unless forced.
  document_.SetTool(ID_STUBBORN);
  EXPECT_EQ(GetActiveToolPlugin(true), nullptr);
  EXPECT_FALSE(knife->IsInitialised());
  EXPECT_EQ(Lines("deactivate"), std::vector<std::string>({"deactivate 1030401 " + settings + " 1"}));
  EXPECT_EQ(Lines("free"), std::vector<std::string>({"free 1030401 (nil) 0", "free 1030403 (nil) 0"}));
  ToolPlugin* stubborn = Tool(ID_STUBBORN);
  EXPECT_TRUE(stubborn->DoInput(false, &document_, nullptr, nullptr, nullptr));
  EXPECT_FALSE(stubborn->DoKeyboard(false, &document_, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(stubborn->AllocSubDialog(&parent), nullptr);
  EXPECT_TRUE(stubborn->DoKeyboard(true, &document_, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(Lines("mouse").size(), 1u);
  EXPECT_EQ(Lines("keyboard").size(), 2u);

  // A tool of a document that was closed meanwhile is deactivated without it.
  Open(&other_);
  other_.SetTool(ID_KNIFE);
  ASSERT_EQ(GetActiveToolPlugin(true), knife);
  other_.Remove();
  GetWorld()->SetActiveDocumentPointer(&document_);
  document_.SetTool(12152);
  EXPECT_EQ(GetActiveToolPlugin(true), nullptr) << "12152 is no tool plug-in";
  EXPECT_EQ(Lines("deactivate").back(),
            "deactivate 1030401 " + Address(knife->GetToolSettings(nullptr)) + " 0");
  EXPECT_EQ(GetActiveToolPlugin(false), nullptr);

  GetWorld()->SetActiveDocumentPointer(nullptr);
  EXPECT_EQ(GetActiveToolPlugin(true), nullptr) << "no active document";
}

// A tool of the program's own, registered through the same wrapper: its preparation asks the break test.
class Preparing : public ToolData
{
public:
  void* InitTool(BaseDocument*, BaseContainer*, WorkerThread* breakTest) override
  {
    for (int32 i = 0; i < 3; ++i) answers.push_back(breakTest->TestBreak());
    std::thread other([&] { offThread = breakTest->TestBreak(); });
    other.join();
    return this;
  }
  static inline std::vector<int32> answers;
  static inline int32 offThread = -1;
};

TEST_F(ToolTest, APreparationBreaksOnceTheBreakKeyIsSeenAskingAtMostEvery50ms)
{
  constexpr int32 ID_PREPARING = 1030480;
  static int32 asked = 0;
  asked = 0;
  SetToolBreakKeyHook([] { return ++asked >= 2; });
  EXPECT_FALSE(RegisterToolPlugin(ID_PREPARING, nullptr, 0, nullptr, nullptr, new Preparing))
    << "a tool needs a name";
  const String name("Preparing");
  ASSERT_TRUE(RegisterToolPlugin(ID_PREPARING, &name, PLUGINFLAG_HIDE, nullptr, nullptr, new Preparing));
  Preparing::answers.clear();
  document_.SetTool(ID_PREPARING);
  ASSERT_NE(GetActiveToolPlugin(true), nullptr);
  // The key is asked once within the 50 ms (the clock stands), and it was not yet pressed then.
  EXPECT_EQ(Preparing::answers, std::vector<int32>({WorkerThread::BREAK_NONE, WorkerThread::BREAK_NONE,
                                                    WorkerThread::BREAK_NONE}));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Preparing::offThread, WorkerThread::BREAK_NONE);

  // Next time the clock moves on between the questions: the second question sees the key.
  document_.SetTool(12152);
  GetActiveToolPlugin(true);
  SetToolClockHook([] { return g_now += 50; });
  Preparing::answers.clear();
  asked = 0;
  document_.SetTool(ID_PREPARING);
  ASSERT_NE(GetActiveToolPlugin(true), nullptr);
  EXPECT_EQ(Preparing::answers, std::vector<int32>({WorkerThread::BREAK_NONE, WorkerThread::BREAK_REQUESTED,
                                                    WorkerThread::BREAK_REQUESTED}));
  EXPECT_EQ(asked, 2) << "once broken the test stays broken without asking";
}

TEST_F(ToolTest, AToolWithoutABitmapTakesTheIconLibrarysRegionForItsCommand)
{
  using plugin_test::StandInIconLibrary;
  // Only the id with bit 30 has a region.
  StandInIconLibrary library([](int32 id, IconData* icon) {
    if (id != (1030490 | 0x40000000)) return false;
    *icon = IconData(StandInIconLibrary::Sheet(), 32, 0, 32, 32);
    return true;
  });
  ASSERT_TRUE(library.installed);
  const String name("Pooled");
  EXPECT_TRUE(RegisterToolPlugin(1030490, &name, 0, nullptr, nullptr, new ToolData));
  BaseBitmap* icon = GetCommandPluginIcon(1030490);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetWidth(), 32);
  EXPECT_EQ(icon->GetHeight(), 32);
  EXPECT_NE(icon, &library.sheet) << "the command keeps a copy";

  // A region the copy cannot take refuses the command, and with it the tool: nothing stays behind.
  library.record.GetIcon = [](int32, IconData* icon) {
    *icon = IconData(StandInIconLibrary::Sheet(), 48, 0, 32, 32);
    return true;
  };
  const String broken("Broken");
  EXPECT_FALSE(RegisterToolPlugin(1030491, &broken, 0, nullptr, nullptr, new ToolData));
  EXPECT_EQ(FindPluginEntry(1030491, PLUGINTYPE_ANY), nullptr);
}

TEST_F(ToolTest, AShortRecordIsRefusedWithoutAnEntry)
{
  const String name("Short");
  const char record[16] = {};
  EXPECT_FALSE(RegisterPluginInternal(PLUGINTYPE_TOOL, 1030495, &name, record, sizeof record));
  EXPECT_FALSE(RegisterPluginInternal(PLUGINTYPE_TOOL, 1030495, &name, nullptr, 0));
  EXPECT_EQ(FindPluginEntry(1030495, PLUGINTYPE_ANY), nullptr);
}

} // namespace
