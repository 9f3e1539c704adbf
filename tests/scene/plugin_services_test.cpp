// What the plug-in layer gives a named element: attaching a scene hook, the plug-in's say on the
// document and the sub-lists, icons and names, editing user parameters and the script-link hook.
#include <gtest/gtest.h>

#include "element_test_classes.h"
#include "resource/description_resource.h"

using namespace element_test;

namespace {

constexpr int32 TYPE_HOOK = 900300;

// Plug-in data that hangs a list of its own in the element and names a document of its own.
class HookData : public NodeData
{
public:
  bool GetDocument(BaseList2D*, BaseDocument** document) override
  {
    if (!answerDocument) return false;
    *document = theDocument;
    return true;
  }
  int32 GetSubLists(BaseList2D*, SubListRecord* table, int32 capacity) override
  {
    for (int32 i = 0; i < capacity && i < lists; ++i) {
      table[i].head = &own;
      table[i].type = 4711;
    }
    return lists;
  }
  static inline bool answerDocument = false;
  static inline BaseDocument* theDocument = nullptr;
  int32 lists = 1;
  GeListHead own;
};

NodeData* AllocHookData() { return new HookData; }

class PluginServicesTest : public ElementTest
{
protected:
  void SetUp() override
  {
    ElementTest::SetUp();
    hook.id = TYPE_HOOK;
    hook.name = String("Hook");
    hook.allocData = AllocHookData;
    Register(REGISTRYTYPE_SCENEHOOK, &hook);
    HookData::answerDocument = false;
  }
  void TearDown() override
  {
    SetUserParameterEditor(nullptr);
    SetScriptLinkRebinder(nullptr);
    SetWorldIconBitmap(nullptr);
    ElementTest::TearDown();
  }
  NodePlugin hook;
};

TEST_F(PluginServicesTest, AttachTakesOnlyARegisteredHookOnANewNode)
{
  Item node;
  ASSERT_TRUE(PluginLayer::Attach(&node, &hook));
  ASSERT_EQ(node.GetRecordCount(), 1);
  EXPECT_EQ(node.GetRecord(0)->plugin, &hook);
  EXPECT_NE(dynamic_cast<HookData*>(node.GetNodeData()), nullptr);
  EXPECT_FALSE(PluginLayer::Attach(&node, &hook)) << "the node carries a hook already";
  EXPECT_EQ(node.GetRecordCount(), 1);

  NodePlugin lookalike = hook; // same id, never registered itself
  NodePlugin noData;
  noData.id = 900301;
  Item other;
  EXPECT_FALSE(PluginLayer::Attach(&other, &lookalike));
  EXPECT_FALSE(PluginLayer::Attach(&other, &noData));
  EXPECT_FALSE(PluginLayer::Attach(&other, nullptr));
  EXPECT_FALSE(PluginLayer::Attach(nullptr, &hook));
  EXPECT_EQ(other.GetRecordCount(), 0);
}

TEST_F(PluginServicesTest, ThePluginAnswersDocumentAndSubListsFirst)
{
  Item node;
  EXPECT_EQ(node.GetDocument(), nullptr);
  ASSERT_TRUE(PluginLayer::Attach(&node, &hook));
  EXPECT_EQ(node.GetDocument(), nullptr) << "a plug-in that does not answer leaves it to the tree";
  static char stand_in;
  HookData::answerDocument = true;
  HookData::theDocument = reinterpret_cast<BaseDocument*>(&stand_in);
  EXPECT_EQ(node.GetDocument(), HookData::theDocument);

  auto* data = static_cast<HookData*>(node.GetNodeData());
  SubListRecord table[SUBLIST_CAPACITY];
  ASSERT_EQ(node.GetSubLists(table, SUBLIST_CAPACITY), 2);
  EXPECT_EQ(table[0].head, &data->own);
  EXPECT_EQ(table[0].type, 4711);
  EXPECT_EQ(table[1].head, node.GetTrackList());
  EXPECT_EQ(table[1].type, NODE_TYPE_TRACK);

  // A table with room for the plug-in's lists only still counts the track list; a plug-in that claims
  // more lists than the table holds is held to the table.
  SubListRecord one[1];
  EXPECT_EQ(node.GetSubLists(one, 1), 2);
  EXPECT_EQ(one[0].head, &data->own);
  data->lists = 99;
  EXPECT_EQ(node.GetSubLists(table, SUBLIST_CAPACITY), SUBLIST_CAPACITY + 1);
  data->lists = -3;
  EXPECT_EQ(node.GetSubLists(table, SUBLIST_CAPACITY), 1);
  EXPECT_EQ(table[0].head, node.GetTrackList());
}

TEST_F(PluginServicesTest, IconsDisplayNamesAndExtraText)
{
  auto* world = reinterpret_cast<BaseBitmap*>(this);
  SetWorldIconBitmap(world);
  SetDefaultElementName(String("Element"));
  Item plain, hooked;
  ASSERT_TRUE(PluginLayer::Attach(&hooked, &hook));
  IconData icon;
  ASSERT_TRUE(plain.GetIcon(&icon));
  EXPECT_EQ(icon.bmp, world);
  EXPECT_EQ(icon.x, 168);
  EXPECT_EQ(icon.y, 96);
  EXPECT_EQ(icon.w, 24);
  EXPECT_EQ(icon.h, 24);
  EXPECT_FALSE(plain.GetIcon(nullptr));

  EXPECT_EQ(plain.GetPluginDisplayName().GetCStringCopy(), "Element");
  EXPECT_EQ(hooked.GetPluginDisplayName().GetCStringCopy(), "Hook");
  hooked.SetName(String("Mine"));
  EXPECT_EQ(hooked.GetPluginDisplayName().GetCStringCopy(), "Hook") << "the plug-in's name, not the element's";
  EXPECT_TRUE(plain.GetExtraText().IsEmpty());
  SetDefaultElementName(String());
}

// What the editor last saw, and whether it confirms.
BaseContainer* g_seenUserData = nullptr;
bool g_confirm = false;
bool EditUserParameter(BaseContainer* userData, BaseContainer* description)
{
  g_seenUserData = userData;
  description->SetString(ELEM_NAME, String("Edited"));
  return g_confirm;
}

TEST_F(PluginServicesTest, EditingAUserParameterKeepsTheEditOnlyWhenConfirmed)
{
  Item node;
  BaseContainer description;
  ASSERT_TRUE(BaseList2D::NewUserParameterDescription(DA_REAL, String("Size"), &description));
  ParameterId id;
  ASSERT_TRUE(node.AddUserParameter(description, &id));
  auto name = [&] { return node.GetUserData().GetContainerPointer(1)->GetString(ELEM_NAME).GetCStringCopy(); };

  EXPECT_TRUE(node.Message(MSG_EDIT_USERDATA, &id)) << "no editor installed";
  EXPECT_EQ(name(), "Size");

  SetUserParameterEditor(EditUserParameter);
  g_confirm = false;
  EXPECT_TRUE(node.Message(MSG_EDIT_USERDATA, &id));
  EXPECT_EQ(g_seenUserData, &node.GetUserData());
  EXPECT_EQ(name(), "Size") << "a cancelled edit changes nothing";
  g_confirm = true;
  EXPECT_TRUE(node.Message(MSG_EDIT_USERDATA, &id));
  EXPECT_EQ(name(), "Edited");

  // Ids that name no user parameter reach no editor.
  g_seenUserData = nullptr;
  ParameterId plain(2000);
  ParameterId missing = BaseList2D::UserParameterId(7, description);
  EXPECT_TRUE(node.Message(MSG_EDIT_USERDATA, &plain));
  EXPECT_TRUE(node.Message(MSG_EDIT_USERDATA, &missing));
  EXPECT_TRUE(node.Message(MSG_EDIT_USERDATA, nullptr));
  EXPECT_EQ(g_seenUserData, nullptr);
}

class PluginItem : public Item
{
public:
  bool GetPluginFlag() const override { return true; }
};

std::vector<BaseList2D*> g_rebound;
void Rebind(BaseList2D* element) { g_rebound.push_back(element); }

TEST_F(PluginServicesTest, ScriptLinksOfPluginElementsAreReboundAfterEveryMove)
{
  GeListHead list;
  Item anchor;
  PluginItem element;
  Item plain;
  list.InsertLast(&anchor);
  element.InsertAfter(&anchor); // no hook installed: nothing to call
  element.Remove();

  g_rebound.clear();
  SetScriptLinkRebinder(Rebind);
  element.InsertAfter(&anchor);
  EXPECT_EQ(element.GetPred(), &anchor) << "the tree operation comes first";
  element.Remove();
  element.InsertBefore(&anchor);
  EXPECT_EQ(element.GetNext(), &anchor);
  plain.InsertAfter(&anchor);
  plain.Remove();
  EXPECT_EQ(g_rebound, (std::vector<BaseList2D*>{&element, &element, &element})) << "only plug-in elements";
  element.Remove();
  anchor.Remove();
}

} // namespace
