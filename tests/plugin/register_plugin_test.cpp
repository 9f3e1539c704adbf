// RegisterPlugin's version checks and refusals: what the console shows and what is refused silently.
#include <gtest/gtest.h>

#include <string>

#include "foundation/base_container.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "hlv_command_plugin.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "system/ge_console.h"

namespace {

// Collects everything the console sink receives, so a test can compare the exact text a refusal
// prints; SetUp clears it and hooks the sink, and TearDown unhooks it.
std::string g_console;

class RegisterPluginTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The host module must be running before any registration; if it cannot start, the test stops
    // here.
    ASSERT_TRUE(PluginHostModuleStart());
    g_console.clear();
    // The lambda captures nothing and only appends to the global string. TearDown resets the sink
    // to null before the module ends.
    GeSetConsoleSink([](const char* text) { g_console += text; });
  }
  void TearDown() override
  {
    GeSetConsoleSink(nullptr);
    PluginHostModuleEnd();
  }
};

TEST_F(RegisterPluginTest, VersionsOutsideTheHostsRangeAreRefusedWithTheirText)
{
  // Each row pairs a version that RegisterPlugin refuses with the exact console line it prints,
  // including the plug-in's name.
  const struct
  {
    int32 version;
    const char* text;
  } cases[] = {
    {8206, "Plugin 'Knot' requires at least V8.206\n"},
    {7599, "Plugin 'Knot' could not be registered (outdated R8 SDK)\n"},
    {7499, "Plugin 'Knot' could not be registered (emulation layer missing)\n"},
  };
  const String name("Knot");
  // A zeroed 288-byte record: these calls test only the version handling, not the record's
  // contents.
  const char record[288] = {};
  for (const auto& row : cases) {
    // Cleared for each row so the comparison sees only that call's text.
    g_console.clear();
    EXPECT_FALSE(RegisterPlugin(row.version, PLUGINTYPE_OBJECT, 1020001, &name, record, sizeof(record)));
    EXPECT_EQ(g_console, row.text) << row.version;
  }
  g_console.clear();
  // Version 6200 with id 1001222 is refused just like the rows above, but it prints nothing.
  EXPECT_FALSE(RegisterPlugin(6200, PLUGINTYPE_OBJECT, 1001222, &name, record, sizeof(record)));
  EXPECT_EQ(g_console, "") << "an outdated plug-in is refused silently";
}

TEST_F(RegisterPluginTest, NothingIsTakenWithoutNameRecordOrHostState)
{
  const String name("Knot");
  const char record[288] = {};
  // A null name, and then a null record of size 0, are each refused while the host is running; the
  // third call is refused only because the module has ended.
  EXPECT_FALSE(RegisterPlugin(8205, PLUGINTYPE_OBJECT, 1020001, nullptr, record, sizeof(record)));
  EXPECT_FALSE(RegisterPlugin(8205, PLUGINTYPE_OBJECT, 1020001, &name, nullptr, 0));
  PluginHostModuleEnd();
  EXPECT_FALSE(RegisterPlugin(8205, PLUGINTYPE_OBJECT, 1020001, &name, record, sizeof(record)));
}

// A minimal entry whose only override is its type. Registration replaces its id 0 and empty name,
// as the checks below show.
class NodeEntry : public PluginEntry
{
public:
  NodeEntry() : PluginEntry(0, String()) {}
  int32 GetPluginType() const override { return PLUGINTYPE_OBJECT; }
};

TEST_F(RegisterPluginTest, NodeEntriesDropTheSortPrefixAndAWithdrawalLeavesNothing)
{
  int32 data = 0;
  auto* entry = new NodeEntry;
  const String* recordName = nullptr;
  // The "#$01" sort prefix is dropped, so the entry's name is "Word". recordName is set to point
  // at the entry's own name, and info 5 is stored as given.
  ASSERT_TRUE(
    RegisterPluginEntry(entry, 1020001, String("#$01Word"), 5, REGISTRYTYPE_OBJECT, &data, &recordName));
  EXPECT_EQ(entry->GetName().GetCStringCopy(), "Word");
  EXPECT_EQ(recordName, &entry->GetName());
  EXPECT_EQ(entry->GetInfo(), 5);
  EXPECT_EQ(FindPluginEntry(1020001, PLUGINTYPE_OBJECT), entry);
  ASSERT_NE(RegistryFind(1020001, REGISTRYTYPE_OBJECT), nullptr);

  auto* twin = new NodeEntry;
  // A second entry under the same id and registry type is refused, and the console names the
  // clashing id. The test still owns twin and deletes it.
  EXPECT_FALSE(RegisterPluginEntry(twin, 1020001, String("Twin"), 0, REGISTRYTYPE_OBJECT, &data, nullptr));
  EXPECT_NE(g_console.find("  The plugin ID '1020001' in file: '"), std::string::npos);
  delete twin;

  // The type's later step failed: registry and tree forget the entry, the next one takes its place.
  WithdrawPluginEntry(entry, REGISTRYTYPE_OBJECT, &data);
  EXPECT_EQ(RegistryFind(1020001, REGISTRYTYPE_OBJECT), nullptr);
  EXPECT_EQ(FindPluginEntry(1020001, PLUGINTYPE_ANY), nullptr);
  // The previous-entry pointer is null because the withdrawn entry was the only one in the tree.
  EXPECT_EQ(GetPreviousPluginEntry(), nullptr);
  delete entry;
}

TEST_F(RegisterPluginTest, AnOutdatedIdBuiltForThisHostRegistersAndACommandMayShareAnObjectsId)
{
  const String name("Knot");
  CommandPluginRecord command{};
  // Version 8205 with id 1001222 registers, although the first test saw version 6200 with this id
  // refused.
  EXPECT_TRUE(RegisterPlugin(8205, PLUGINTYPE_COMMAND, 1001222, &name, &command, sizeof(command)));
  int32 data = 0;
  auto* object = new NodeEntry;
  ASSERT_TRUE(RegisterPluginEntry(object, 1020001, name, 0, REGISTRYTYPE_OBJECT, &data, nullptr));
  // A command can take id 1020001 while an object entry holds it, and no console text results.
  EXPECT_TRUE(RegisterPluginInternal(PLUGINTYPE_COMMAND, 1020001, &name, &command, sizeof(command)));
  EXPECT_EQ(g_console, "");
  EXPECT_NE(FindPluginEntry(1020001, PLUGINTYPE_COMMAND), nullptr);
  RegistryRemove(1020001, REGISTRYTYPE_OBJECT);
  FreePluginTree();
}

TEST_F(RegisterPluginTest, AnEntryDeletedLastLeavesTheNextRegistrationAfterItsPredecessor)
{
  const String name("Word");
  CommandPluginRecord command{};
  ASSERT_TRUE(RegisterPluginInternal(PLUGINTYPE_COMMAND, 1020011, &name, &command, sizeof(command)));
  ASSERT_TRUE(RegisterPluginInternal(PLUGINTYPE_COMMAND, 1020012, &name, &command, sizeof(command)));
  PluginEntry* first = FindPluginEntry(1020011, PLUGINTYPE_COMMAND);
  ASSERT_NE(first, nullptr);
  // Deleting the last entry moves the previous-entry pointer back to first, so 1020013 is linked
  // directly after first.
  delete FindPluginEntry(1020012, PLUGINTYPE_COMMAND);
  EXPECT_EQ(GetPreviousPluginEntry(), first);
  ASSERT_TRUE(RegisterPluginInternal(PLUGINTYPE_COMMAND, 1020013, &name, &command, sizeof(command)));
  EXPECT_EQ(first->GetNext(), FindPluginEntry(1020013, PLUGINTYPE_COMMAND));
  delete first;
  delete FindPluginEntry(1020013, PLUGINTYPE_COMMAND);
  // Once both entries are deleted, the tree is empty.
  EXPECT_EQ(GetPreviousPluginEntry(), nullptr) << "the first entry has no predecessor";
  EXPECT_EQ(GetFirstPluginEntry(), nullptr);
}

TEST_F(RegisterPluginTest, ExchangeCommandsWorkButStayOutOfThePluginsMenu)
{
  const String name("Exchange");
  CommandPluginRecord command{};
  for (int32 id : {1001377, 1004199, 1008913, 1020005})
    ASSERT_TRUE(RegisterPluginInternal(PLUGINTYPE_COMMAND, id, &name, &command, sizeof(command)));
  // Of the four ids, only 1004199's hide flag is checked directly; the menu checks below show the
  // other exchange ids are left out too.
  EXPECT_NE(FindPluginEntry(1004199, PLUGINTYPE_COMMAND)->GetInfo() & PLUGINFLAG_HIDEPLUGINMENU, 0);
  BuildPluginMenu();
  const BaseContainer* menu = GetPluginMenu();
  // Only 1020005 reaches the menu, so the menu has one item and it sits at index 0.
  EXPECT_EQ(menu->GetCount(), 1);
  EXPECT_EQ(menu->GetIndexId(0), 1020005);
  FreePluginTree();
}

} // namespace
