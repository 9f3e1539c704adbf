// The commands, menus, shortcuts and icon pool of the resource tree the program ships, read by the
// start of band 0-9999 as the program's start-up reads them.
#include "resource/command_resource.h"
#include "resource/commands.h"
#include "resource/icon_pool.h"
#include "resource/menus.h"
#include "resource/resource_set.h"
#include "resource/shipped_resource_fixture.h"
#include "resource/shortcuts.h"
#include "resource/symbol_table.h"

namespace {

// Adds only a lookup of program symbols by name to the shipped-resource fixture, so the expected
// ids come from the shipped symbol headers and not from fixed numbers.
class ShippedCommandsTest : public ShippedResourceTest
{
protected:
  // Returns what ResourceFindSymbol gives. The checks below treat 0 as a name the tables do not
  // know.
  static int32 Symbol(const char* name) { return ResourceFindSymbol(String(name)); }
};

TEST_F(ShippedCommandsTest, StartReadsTheShippedCommandFiles)
{
  // All message texts are joined, so a failed start or an unexpected message prints what the
  // readers reported.
  std::string shown;
  for (const std::string& text : ShownTexts()) shown += text + "\n";
  ASSERT_EQ(started_, 1) << shown;
  EXPECT_TRUE(shown.empty()) << shown;
  EXPECT_TRUE(CommandResourceIsStarted());
  ASSERT_NE(GetCommandSet(), nullptr);
  ASSERT_NE(GetCResource(CRESOURCE_MENUS), nullptr);
  ASSERT_NE(GetCResource(CRESOURCE_ICONS), nullptr);
  ASSERT_NE(Symbol("IDM_NEW"), 0);

  CommandSet* commands = GetCommandSet();
  CResourceObject* save_as = commands->FindByName(String("IDM_SAVEAS"));
  ASSERT_NE(save_as, nullptr);
  EXPECT_EQ(save_as->GetId(), Symbol("IDM_SAVEAS"));
  EXPECT_EQ(save_as->GetGroup(), Symbol("IDG_FILE"));
  // The destination is stored as the destination's symbol value, so it is compared with the value
  // of IDD_EDITOR.
  EXPECT_EQ(save_as->GetData()->GetInt(COMMAND_DEST), Symbol("IDD_EDITOR"));
  EXPECT_EQ(GetCommandName(Symbol("IDM_SAVEAS")), String("Save as..."));
  EXPECT_EQ(GetCommandName(Symbol("IDM_PAINT_NEWTEXTURE")), String("New texture..."));
  // Every command that was read must carry a non-empty title, not only the two named above.
  for (int32 i = 0; i < commands->GetCount(); i++)
    EXPECT_TRUE(commands->GetByIndex(i)->GetData()->GetString(COMMAND_TITL).Content());

  CResourceObject* menu = GetCResource(CRESOURCE_MENUS)->FindByName(String("M_EDITOR"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetId(), Symbol("M_EDITOR"));
  // The submenu held under MENU_SUBMENU keeps its title and command as names, not as resolved ids.
  const BaseContainer* file_menu = menu->GetData()->GetContainerPointer(MENU_SUBMENU);
  ASSERT_NE(file_menu, nullptr);
  EXPECT_EQ(file_menu->GetString(MENU_TITLE), String("IDS_MENU_FILE"));
  EXPECT_EQ(file_menu->GetString(MENU_COMMAND), String("IDM_NEW"));

  CResourceObject* pool = GetCResource(CRESOURCE_ICONS)->FindByName(String("HLV_COMMAND_ICONS"));
  ASSERT_NE(pool, nullptr);
  const BaseContainer* description = pool->GetData()->GetContainerPointer(ICONPOOL_DESCRIPTION);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->GetString(ICONPOOL_FILE), String("hlv_command_icons.tif"));

  // Shortcuts are loaded in a separate step after the band has started, and loading them must show
  // no message either.
  LoadShortcuts();
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_TRUE(CommandHasShortcut(Symbol("IDM_SAVEAS"), 'S', QUALIFIER_CTRL | QUALIFIER_SHIFT));
  EXPECT_TRUE(CommandHasShortcut(Symbol("IDM_DELETE"), 0x8009, 0));
  EXPECT_TRUE(CommandHasShortcut(Symbol("IDM_DELETE"), 0x8010, 0));
  EXPECT_TRUE(IsDestinationShortcutKey('H'));
}

} // namespace
