// The general services table as a plug-in sees it: the registry and plug-in tree slots answer what the
// host's own calls answer, and a null entry is refused where the slot checks it.
#include <gtest/gtest.h>

#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "hlv_command_plugin.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "plugin/register_plugin.h"

namespace {

TEST(ApiGeneralSlots, RegistryAndPluginTreeThroughTheTable)
{
  // Without a fixture the test follows the host's own order: build the table, start the host
  // module, use the slots, then free the plug-in tree and end the module at the bottom.
  ASSERT_TRUE(BuildPluginApiTable());
  ASSERT_TRUE(PluginHostModuleStart());
  PluginApiTable* api = GetPluginApiTable();
  ASSERT_NE(api, nullptr);
  // The same value is passed below as the API version of the registration made through the table.
  EXPECT_EQ(api->version, 8205);
  ApiGeneral* general = api->general;
  ASSERT_NE(general, nullptr);

  int32 value = 0;
  ASSERT_TRUE(general->RegistryAdd(1090002, 77, &value));
  // Adding the same id and type pair a second time is refused, so only one entry exists for it.
  EXPECT_FALSE(general->RegistryAdd(1090002, 77, &value));
  RegistryEntry* entry = general->RegistryFind(1090002, 77);
  int32 type = 0, id = 0;
  void* data = nullptr;
  // RegistryAdd takes the id before the type, but GetRegistryEntry hands back the type first, then
  // the id, then the data pointer that was added.
  ASSERT_TRUE(general->GetRegistryEntry(entry, &type, &id, &data));
  EXPECT_EQ(type, 77);
  EXPECT_EQ(id, 1090002);
  EXPECT_EQ(data, &value);
  // A null entry is refused here instead of being read.
  EXPECT_FALSE(general->GetRegistryEntry(nullptr, &type, &id, &data));
  // With one entry of type 77 it is both the first and the last, and it has no next.
  EXPECT_EQ(general->RegistryGetFirst(77), entry);
  EXPECT_EQ(general->RegistryGetLast(77), entry);
  EXPECT_EQ(general->RegistryGetNext(entry), nullptr);
  // Removing the pair here keeps the fresh-id call and later tests from finding it.
  EXPECT_TRUE(general->RegistryRemove(1090002, 77));
  int32 fresh = 0;
  EXPECT_TRUE(general->RegistryNewId(&fresh));
  EXPECT_GE(fresh, REGISTRY_FIRST_FRESH_ID);

  // The current place has to be set before RegisterPlugin, because the new entry takes its file
  // from it.
  SetCurrentPluginPlace(Filename("/p/knots"), Filename("knots"), nullptr, nullptr);
  const String name("Knot");
  CommandPluginRecord command{};
  command.head.info = PLUGINFLAG_HIDEPLUGINMENU;
  ASSERT_TRUE(general->RegisterPlugin(8205, PLUGINTYPE_COMMAND, 1090003, &name, &command, sizeof(command)));
  PluginEntry* found = general->FindPluginEntry(1090003, PLUGINTYPE_COMMAND);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(general->GetFirstPluginEntry(), found);
  EXPECT_EQ(general->GetPluginId(found), 1090003);
  EXPECT_EQ(general->GetPluginInfo(found), PLUGINFLAG_HIDEPLUGINMENU);
  Filename file;
  EXPECT_EQ(general->GetPluginFilename(found, &file), &file);
  EXPECT_EQ(file.GetFullString().GetCStringCopy(), "/p/Knots");
  auto* record = static_cast<CommandPluginRecord*>(general->GetPluginEntryData(found));
  ASSERT_NE(record, nullptr);
  // The record was zeroed and carried no help text, so the host's copy fills help with the
  // registration name.
  EXPECT_EQ(record->help->GetCStringCopy(), "Knot") << "the name stands in for a missing help text";
  // No data type was registered under this id, so both lookups answer null.
  EXPECT_EQ(general->FindCustomDataTypePlugin(1090004), nullptr);
  EXPECT_EQ(general->FindResourceDataTypePlugin(1090004), nullptr);
  FreePluginTree();
  PluginHostModuleEnd();
}

} // namespace
