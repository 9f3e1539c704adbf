// The node-graph record in the master table: its place, the engine's zeroed tables, and the host's
// registration of hooks.
#include <gtest/gtest.h>

#include "hlv_api.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_host.h"

namespace {

TEST(GraphViewTables, TheMasterTableHoldsTheRecordWithZeroedEngineTables)
{
  // The graph-view tables are installed before the master table is built, and the table's
  // graphView must point at that same record.
  InstallGraphViewTables();
  ASSERT_TRUE(BuildPluginApiTable());
  ApiGraphView* view = GetPluginApiTable()->graphView;
  ASSERT_EQ(view, GetGraphView());
  ASSERT_EQ(view->host, GetGraphViewHost());
  EXPECT_EQ(view->host->GetEngine(), nullptr) << "no engine is installed";
  EXPECT_EQ(view->host->RegisterOperator, nullptr) << "the engine's own entry";
  // The record is read as pointer words; words 1 to 11 each point to a table of
  // HLV_GRAPH_TABLE_SLOTS[i] null words.
  void* const* tables = reinterpret_cast<void* const*>(view);
  for (int32 i = 1; i < 12; ++i) {
    const auto* words = static_cast<void* const*>(tables[i]);
    ASSERT_NE(words, nullptr) << i;
    for (int32 w = 0; w < HLV_GRAPH_TABLE_SLOTS[i]; ++w) EXPECT_EQ(words[w], nullptr) << i << " " << w;
    // Tables 1 to 10 each end where the next begins; table 11 is last and has no successor to
    // check.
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
  // Refused sizes: 0, -1, one word more than the record, and one that ends before the test field.
  for (int32 size : {0, -1, full + 1, int32(offsetof(GraphHookRecord, test))})
    EXPECT_EQ(host->RegisterHook(&record, size), 0) << size;
  EXPECT_EQ(host->RegisterHook(nullptr, full), 0);
  GraphHookRecord refusing = record;
  refusing.user = nullptr;
  EXPECT_EQ(host->RegisterHook(&refusing, full), 0) << "its test answers 0";
  // Hook numbers start at 1; none of the refused attempts above took one.
  EXPECT_EQ(FindGraphHook(1), nullptr);

  EXPECT_NE(host->RegisterHook(&record, full), 0);
  // The same record registered twice becomes two hooks, 1 and 2.
  EXPECT_NE(host->RegisterHook(&record, full), 0) << "hooks are numbered, not named";
  ASSERT_NE(FindGraphHook(1), nullptr);
  EXPECT_NE(FindGraphHook(1), &record) << "the host keeps a copy";
  EXPECT_EQ(FindGraphHook(2)->user, &user);
  // Freeing the registrations drops every hook, so number 1 no longer resolves.
  FreeGraphViewRegistrations();
  EXPECT_EQ(FindGraphHook(1), nullptr);
}

} // namespace
