// The node-graph record in the master table: its place, the engine's zeroed tables, and the host's
// registration of hooks.
#include <gtest/gtest.h>

#include "foundation/ge_registry.h"
#include "hlv_api.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_host.h"

namespace {

TEST(GraphViewTables, TheMasterTableHoldsTheRecordWithZeroedEngineTables)
{
  InstallGraphViewTables();
  ASSERT_TRUE(BuildPluginApiTable());
  ApiGraphView* view = GetPluginApiTable()->graphView;
  ASSERT_EQ(view, GetGraphView());
  ASSERT_EQ(view->host, GetGraphViewHost());
  EXPECT_EQ(view->host->GetEngine(), nullptr) << "no engine is installed";
  EXPECT_EQ(view->host->RegisterOperator, nullptr) << "the engine's own entry";
  void* const* tables = reinterpret_cast<void* const*>(view);
  for (int32 i = 1; i < 12; ++i) {
    const auto* words = static_cast<void* const*>(tables[i]);
    ASSERT_NE(words, nullptr) << i;
    for (int32 w = 0; w < HLV_GRAPH_TABLE_SLOTS[i]; ++w) EXPECT_EQ(words[w], nullptr) << i << " " << w;
    if (i < 11) {
      EXPECT_EQ(words + HLV_GRAPH_TABLE_SLOTS[i], tables[i + 1]) << "tables follow one another";
    }
  }
}

TEST(GraphViewTables, AHookIsKeptOnlyWhenItsTestPasses)
{
  InstallGraphViewTables();
  ApiGraphViewHost* host = GetGraphView()->host;
  static int32 user = 0;
  GraphHookRecord record{nullptr, &user, [](void* value) { return value == &user ? 1 : 0; }};
  const int32 full = int32(sizeof record);
  for (int32 size : {0, -1, full + 1, int32(offsetof(GraphHookRecord, test))})
    EXPECT_EQ(host->RegisterHook(&record, size), 0) << size;
  EXPECT_EQ(host->RegisterHook(nullptr, full), 0);
  GraphHookRecord refusing = record;
  refusing.user = nullptr;
  EXPECT_EQ(host->RegisterHook(&refusing, full), 0) << "its test answers 0";
  EXPECT_EQ(FindGraphHook(1), nullptr);

  EXPECT_NE(host->RegisterHook(&record, full), 0);
  EXPECT_NE(host->RegisterHook(&record, full), 0) << "hooks are numbered, not named";
  ASSERT_NE(FindGraphHook(1), nullptr);
  EXPECT_NE(FindGraphHook(1), &record) << "the host keeps a copy";
  EXPECT_EQ(FindGraphHook(2)->user, &user);
  FreeGraphViewRegistrations();
  EXPECT_EQ(FindGraphHook(1), nullptr);
}

// A value type with every callback the host requires (none of them is called at registration).
ValueTypeRecord ValueType(int32 id)
{
  ValueTypeRecord record{};
  record.id = id;
  record.flags = GRAPH_VALUETYPE_REQUIRED_FLAGS;
  record.allocateArray = [](const void*, int32, GraphValueArray**) { return false; };
  record.freeArray = [](const void*, GraphValueArray**) {};
  record.convert = [](const void*, int32, GraphValueArray*, int32, GraphValueArray*, int32) { return 2; };
  record.request = [](const void*, int32, GraphValueArray*, GraphValueArray*, GraphValueArray*, int32,
                      void*) { return 2; };
  record.copyOut =
    record.copyIn = [](const void*, GraphValueArray*, GraphValueArray*, int32) { return false; };
  record.forwardA = record.forwardB = record.forwardObject = [](const void*, void*) { return 0; };
  record.fill = record.set = [](const void*, GraphValueArray*, void*) { return false; };
  record.element = [](GraphValueArray*, int32) -> void* { return nullptr; };
  return record;
}

TEST(GraphViewTables, TypesAreNumberedInTheRegistryAndFoundByTheirOwnId)
{
  InstallGraphViewTables();
  FreeGraphViewRegistrations();
  ApiGraphViewHost* host = GetGraphView()->host;
  for (int32 id : {1500400, 1500401}) {
    const ValueTypeRecord record = ValueType(id);
    ASSERT_NE(host->RegisterValueType(&record, int32(sizeof record)), 0) << id;
  }
  RegistryEntry* second = RegistryFind(2, REGISTRYTYPE_GRAPH_VALUETYPE);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<const ValueTypeRecord*>(second->GetData())->id, 1500401);
  EXPECT_EQ(RegistryFind(1500400, REGISTRYTYPE_GRAPH_VALUETYPE), nullptr) << "the type's id is no entry";
  ASSERT_NE(FindGraphValueType(1500400), nullptr);
  EXPECT_TRUE(RemoveGraphValueType(1500400));
  EXPECT_EQ(FindGraphValueType(1500400), nullptr);
  EXPECT_NE(FindGraphValueType(1500401), nullptr) << "the other stays";
  FreeGraphViewRegistrations();
  EXPECT_EQ(FindGraphValueType(1500401), nullptr);
  EXPECT_EQ(RegistryGetFirst(REGISTRYTYPE_GRAPH_VALUETYPE, &second), nullptr);
}

} // namespace
