// The start phase over real plug-in folders: which folders are scanned, the order in which libraries
// start and end, the registrations they make, the tidied plug-in tree and the plug-ins menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base_container.h"
#include "foundation/ge_string.h"
#include "hlv_command_plugin.h"
#include "plugin/command_plugin.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin_folder_support.h"
#include "system/ge_console.h"
#include "system/ge_plugin_library.h"

namespace fs = std::filesystem;

namespace {

class StartPhase : public ::testing::Test, protected plugin_test::PluginFolders
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(BuildPluginApiTable());
    ASSERT_TRUE(PluginHostModuleStart());
  }
  void TearDown() override { plugin_test::EndPluginHost(); }
};

TEST_F(StartPhase, LibrariesStartByPriorityAndEndLowestFirst)
{
  Place("protocol_low", "plugins/low.so");
  Place("protocol_silent", "plugins/silent.so");
  Place("protocol_high", "modules/high.so");
  Place("protocol_refusing", "modules/refusing.so");
  EXPECT_EQ(InitPlugins(), 1);
  // refusing keeps the default of "modules" (10000), silent writes nothing and gets 0, not the default.
  const std::vector<std::string> starts = Lines(" start ");
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_TRUE(starts[0].starts_with("high") || starts[0].starts_with("refusing")) << starts[0];
  EXPECT_TRUE(starts[1].starts_with("high") || starts[1].starts_with("refusing")) << starts[1];
  EXPECT_EQ(starts[0], starts[0].substr(0, starts[0].find(' ')) + " start 8205");
  EXPECT_TRUE(starts[2].starts_with("low") || starts[2].starts_with("silent"));
  const std::vector<std::string> started = Lines("message 1000");
  ASSERT_EQ(started.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(started[i].substr(0, started[i].find(' ')), starts[i].substr(0, starts[i].find(' ')));

  EndPlugins(false);
  const std::vector<std::string> ending = Lines("message 1001");
  ASSERT_EQ(ending.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(ending[i].substr(0, ending[i].find(' ')), starts[3 - i].substr(0, starts[3 - i].find(' ')));
  EndPlugins(true);
  const std::vector<std::string> ends = Lines(" end ");
  ASSERT_EQ(ends.size(), 4u);
  EXPECT_EQ(ends[0].substr(0, ends[0].find(' ')), starts[3].substr(0, starts[3].find(' ')));
}

TEST_F(StartPhase, EqualPrioritiesFollowTheHeapSort)
{
  Place("protocol_low", "plugins/a/low.so");
  Place("protocol_silent", "plugins/b/silent.so");
  Place("protocol_refusing", "plugins/c/refusing.so");
  EXPECT_EQ(InitPlugins(), 1);
  // Loaded x, y, z (the listing's order, seen in the priority queries), all of priority 0: the heap
  // [x y z] swaps its root with z, sifts nothing and swaps the last two, which starts y, z, x.
  std::vector<std::string> loaded;
  for (const std::string& line : Lines("priority-preset")) loaded.push_back(line.substr(0, line.find(' ')));
  ASSERT_EQ(loaded.size(), 3u);
  const std::vector<std::string> starts = Lines(" start ");
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_TRUE(starts[0].starts_with(loaded[1])) << starts[0];
  EXPECT_TRUE(starts[1].starts_with(loaded[2])) << starts[1];
  EXPECT_TRUE(starts[2].starts_with(loaded[0])) << starts[2];
}

TEST_F(StartPhase, OnlyThePluginFoldersAreScannedAndEachFolderOnce)
{
  Place("protocol_low", "plugins/Resources/low.so");
  Place("protocol_low", "plugins/Strings_us/low.so");
  Place("protocol_low", "plugins/source/low.so");
  Place("protocol_low", "plugins/_api_x/low.so");
  Place("protocol_low", "elsewhere/low.so");
  Place("protocol_silent", "plugins/zorbel/silent.so");
  Place("protocol_high", "resource/modules/zorbel/high.so");
  Place("protocol_refusing", "plugins/inner/refusing.so");
  // A folder link back to an ancestor: the ancestor is not scanned a second time.
  std::ofstream((Home() / "plugins/inner/back.link").string()) << (Home() / "plugins").string();
  EXPECT_EQ(InitPlugins(), 1);
  const std::vector<std::string> starts = Lines(" start ");
  ASSERT_EQ(starts.size(), 2u) << "zorbel is skipped only directly in the resource modules";
  EXPECT_EQ(Lines("refusing start").size(), 1u);
  EXPECT_EQ(Lines("silent start").size(), 1u);
}

TEST_F(StartPhase, RegistrationsBuildTheTreeAndTheMenu)
{
  Place("registrar", "plugins/Tools/registrar.so");
  Place("registrar_single", "plugins/Single/registrar_single.so");
  EXPECT_EQ(InitPlugins(), 1);
  const std::vector<std::string> registered = Lines("register");
  const std::vector<std::string> expected = {
    "register 1020010 7 1",  "register 1020001 7 1",  "register 1020002 7 1",  "register 1020001 7 0",
    "register 1020003 26 1", "register 1020004 4 0",  "register 1020004 5 0",  "register 1020004 6 0",
    "register 1020004 9 0",  "register 1020004 11 0", "register 1020004 12 0", "register 1020004 17 0",
    "register 1020004 18 0", "register 1020004 1 0",  "register 1020004 30 0",
  };
  // The libraries start in the heap order of two equal priorities: the later-loaded one first.
  std::vector<std::string> sorted = registered;
  std::vector<std::string> want = expected;
  std::sort(sorted.begin(), sorted.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(sorted, want);
  EXPECT_EQ(Lines("free 1020001").size(), 1u) << "the refused duplicate's object is deleted";
  EXPECT_NE(Console().find("  The plugin ID '1020001' in file: 'Tools'\n"), std::string::npos) << Console();
  EXPECT_NE(Console().find("  collides with the same ID in file: 'Tools'\n \n"), std::string::npos);

  // The folder of the single command dissolved; the one with two commands stayed.
  PluginEntry* single = FindPluginEntry(1020010, PLUGINTYPE_COMMAND);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->GetUp(), nullptr);
  PluginEntry* knot = FindPluginEntry(1020001, PLUGINTYPE_COMMAND);
  ASSERT_NE(knot, nullptr);
  ASSERT_NE(knot->GetUp(), nullptr);
  EXPECT_EQ(knot->GetUp()->GetPluginId(), -1);
  EXPECT_EQ(knot->GetName().GetCStringCopy(), "#$01Knot") << "a command keeps its full name";
  EXPECT_EQ(GetCommandPluginHelp(1020001)->GetCStringCopy(), "Knot") << "its help loses the sort prefix";
  EXPECT_EQ(GetCommandPluginState(1020001, nullptr), CMD_ENABLED | CMD_VALUE);
  EXPECT_TRUE(ExecuteCommandPlugin(1020002, nullptr));
  EXPECT_EQ(Lines("execute 1020002").size(), 1u);
  EXPECT_FALSE(ExecuteCommandPlugin(1020099, nullptr));
  EXPECT_TRUE(SendCommandLinePluginMessage(1020001, String("text")));
  EXPECT_EQ(Lines("command-data 1 1 1").size(), 2u) << "every library hears it";
  EXPECT_FALSE(SendCommandLinePluginMessage(1020099, String("text")));
  EXPECT_EQ(Lines("command-data").size(), 2u) << "nothing is sent for an id that is no command";

  BaseContainer* menu = GetPluginMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetString(1020010).GetCStringCopy(), "CMD");
  BaseContainer* tools = menu->GetContainerPointer(PLUGINMENU_SUBMENU);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->GetString(PLUGINMENU_TITLE).GetCStringCopy(), "Tools");
  EXPECT_EQ(tools->GetString(1020001).GetCStringCopy(), "CMD");
  EXPECT_EQ(tools->GetString(1020002).GetCStringCopy(), "CMD");

  // The core message plug-in hears events while the libraries run and asks for its timer.
  CoreMessageReceiver* receiver = FindCoreMessageReceiver(1020003);
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(CoreMessageReceiverTimer(receiver), 0);
  CoreMessageReceiverDeliver(receiver, 604, 0, 0, 0);
  EXPECT_EQ(CoreMessageReceiverTimer(receiver), 100);
  CoreMessageReceiverTick(receiver);
  EXPECT_EQ(Lines("core").size(), 2u);
  EXPECT_EQ(Lines("core 112008").size(), 1u);
  EndPlugins(false);
  EXPECT_EQ(FindCoreMessageReceiver(1020003), nullptr);
}

} // namespace
