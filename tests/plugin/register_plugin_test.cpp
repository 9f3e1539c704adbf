// RegisterPlugin's version checks and refusals: what the console shows and what is refused silently.
#include <gtest/gtest.h>

#include <string>

#include "foundation/ge_string.h"
#include "hlv_plugin.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"
#include "system/ge_console.h"

namespace {

std::string g_console;

class RegisterPluginTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(PluginHostModuleStart());
    g_console.clear();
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
  const char record[288] = {};
  for (const auto& row : cases) {
    g_console.clear();
    EXPECT_FALSE(RegisterPlugin(row.version, PLUGINTYPE_OBJECT, 1020001, &name, record, sizeof(record)));
    EXPECT_EQ(g_console, row.text) << row.version;
  }
  g_console.clear();
  EXPECT_FALSE(RegisterPlugin(6200, PLUGINTYPE_OBJECT, 1001222, &name, record, sizeof(record)));
  EXPECT_EQ(g_console, "") << "an outdated plug-in is refused silently";
}

TEST_F(RegisterPluginTest, NothingIsTakenWithoutNameRecordOrHostState)
{
  const String name("Knot");
  const char record[288] = {};
  EXPECT_FALSE(RegisterPlugin(8205, PLUGINTYPE_OBJECT, 1020001, nullptr, record, sizeof(record)));
  EXPECT_FALSE(RegisterPlugin(8205, PLUGINTYPE_OBJECT, 1020001, &name, nullptr, 0));
  PluginHostModuleEnd();
  EXPECT_FALSE(RegisterPlugin(8205, PLUGINTYPE_OBJECT, 1020001, &name, record, sizeof(record)));
}

} // namespace
