// The host's plug-in tree: registered custom GUI types join the tree after the previous entry, are found
// depth first by id and type, and leave it again without disturbing the entries of others.
#include <gtest/gtest.h>

#include "foundation/ge_string.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"

namespace {

class GuiType : public CustomGuiType
{
public:
  GuiType(int32 id, const char* symbol) : id_(id), symbol_(symbol) {}
  int32 GetId() const override { return id_; }
  const char* GetSymbol() const override { return symbol_; }
  int32 GetResourceDataTypes(const int32** types) const override
  {
    *types = kinds_;
    return 2;
  }

private:
  int32 id_;
  const char* symbol_;
  const int32 kinds_[2] = {19, 23};
};

class Library : public PluginEntry
{
public:
  using PluginEntry::PluginEntry;
  int32 GetPluginType() const override { return 1; }
};

TEST(PluginTree, CustomGuiTypesJoinTheTreeAndLeaveIt)
{
  // Another owner's tree: a library with a child that has the same id as a GUI registered below.
  auto* library = new Library(700, String("library"));
  auto* child = new Library(900, String("child"));
  child->InsertUnderLast(library);
  SetFirstPluginEntry(library);
  // Registrations are placed after the previous entry of the registering place.
  ASSERT_TRUE(PluginHostModuleStart());
  SetCurrentPluginPlace(Filename(), Filename(), nullptr, library);

  ASSERT_TRUE(RegisterCustomGuiPlugin(String("Slider"), 1, new GuiType(900, "SLIDER")));
  auto* gui = new GuiType(901, "KNOB");
  ASSERT_TRUE(RegisterCustomGuiPlugin(String("Knob"), 0, gui));
  auto* duplicate = new GuiType(901, "OTHER");
  EXPECT_FALSE(RegisterCustomGuiPlugin(String("Other"), 0, duplicate)) << "the id is taken";
  delete duplicate;
  EXPECT_FALSE(RegisterCustomGuiPlugin(String("None"), 0, nullptr));

  EXPECT_EQ(FindPluginEntry(900, PLUGINTYPE_ANY), child) << "depth first";
  auto* slider = static_cast<CustomGuiRegistration*>(FindPluginEntry(900, PLUGINTYPE_CUSTOMGUI));
  ASSERT_NE(slider, nullptr);
  EXPECT_STREQ(slider->GetResourceSymbol(), "SLIDER");
  EXPECT_EQ(slider->GetName().GetCStringCopy(), "Slider");
  EXPECT_EQ(slider->GetInfo(), 1);
  EXPECT_TRUE(slider->ShowsDataType(23));
  EXPECT_FALSE(slider->ShowsDataType(15));
  auto* knob = static_cast<CustomGuiRegistration*>(FindPluginEntry(901, PLUGINTYPE_CUSTOMGUI));
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(knob->GetType(), gui);
  EXPECT_EQ(library->GetNext(), slider);

  FreeCustomGuiPlugins();
  EXPECT_EQ(FindPluginEntry(900, PLUGINTYPE_CUSTOMGUI), nullptr);
  EXPECT_EQ(GetFirstPluginEntry(), library);
  EXPECT_EQ(library->GetNext(), nullptr);
  EXPECT_EQ(library->GetDown(), child);
  delete library;
  EXPECT_EQ(GetFirstPluginEntry(), nullptr);
  PluginHostModuleEnd();
}

TEST(PluginTree, TheFirstRegistrationStartsAnEmptyTree)
{
  SetFirstPluginEntry(nullptr);
  ASSERT_TRUE(RegisterCustomGuiPlugin(String("Slider"), 0, new GuiType(900, "SLIDER")));
  ASSERT_NE(GetFirstPluginEntry(), nullptr);
  EXPECT_EQ(GetFirstPluginEntry()->GetPluginId(), 900);
  FreeCustomGuiPlugins();
  EXPECT_EQ(GetFirstPluginEntry(), nullptr);
}

} // namespace
