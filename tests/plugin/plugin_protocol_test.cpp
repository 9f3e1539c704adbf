// The entry protocol as a plug-in built against the interface library alone speaks it: loaded through
// the loader it is initialised with the master table and answers the priority query.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/ge_filename.h"
#include "hlv_api.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_host.h"
#include "system/ge_plugin_library.h"

namespace {

std::string ReadLog(const std::string& path)
{
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(PluginProtocol, ALibraryOfTheInterfaceLibraryIsInitialisedAndQueried)
{
  const std::string log = std::string(std::getenv("HALVANE_HOME")) + "/protocol.log";
  setenv("HLV_TEST_PLUGIN_LOG", log.c_str(), 1);
  ASSERT_TRUE(BuildPluginApiTable());
  int32 error = 0;
  PluginModule* module =
    GePluginLoad(Filename(HALVANE_TEST_SDK_PLUGIN_DIR "/protocol_high.so"), nullptr, nullptr, &error);
  ASSERT_NE(module, nullptr) << error;
  int32 priority = -1;
  EXPECT_GE(GePluginQueryPriority(module, &priority), 0);
  EXPECT_EQ(priority, 10000);
  EXPECT_EQ(GePluginStart(module, GetPluginApiTable(), nullptr), 0);
  GePluginUnloadAll();
  EXPECT_EQ(ReadLog(log), "high priority-preset 0\nhigh start 8205\nhigh end 0\n");
}

} // namespace
