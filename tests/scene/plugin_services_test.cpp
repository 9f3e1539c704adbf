// What the plug-in layer gives a named element: attaching a scene hook, the plug-in's say on the
// document and the sub-lists, icons and names, editing and removing user parameters (with the tracks
// that animate them) and the script-link hook; scene-hook nodes and their lookup in a document.
#include <gtest/gtest.h>

#include "element_test_classes.h"
#include "resource/description_resource.h"
#include "scene/scene_hook.h"

using namespace element_test;

namespace {

// Id of the hook registered in SetUp. The tests use TYPE_HOOK + 1, + 2 and + 5 for a second hook,
// an absent one and an unregistered one.
constexpr int32 TYPE_HOOK = 900300;

// Plug-in data that hangs a list of its own in the element and names a document of its own.
class HookData : public PluginDataBase
{
public:
  // Returning false leaves the element to find its document through the tree; true makes
  // theDocument the answer.
  bool GetDocument(BaseList2D*, BaseDocument** document) override
  {
    if (!answerDocument) return false;
    *document = theDocument;
    return true;
  }
  // Fills at most min(capacity, lists) entries, all pointing at own, but returns lists unclipped.
  // The caller must clamp: 99 is held to the table, and −3 fills nothing and is counted as no
  // lists.
  int32 GetSubLists(BaseList2D*, SubListRecord* table, int32 capacity) override
  {
    for (int32 i = 0; i < capacity && i < lists; ++i) {
      table[i].head = &own;
      table[i].type = 4711;
    }
    return lists;
  }
  // Appends to the name the layer passes in, and only while renames is set.
  void GetDisplayName(BaseList2D*, String* name) override
  {
    if (renames) *name += String("(renamed)");
  }
  // Static so a test can switch the answers without reaching the instance that Attach allocated.
  // SetUp resets only answerDocument, so a test that sets renames clears it itself.
  static inline bool answerDocument = false;
  static inline bool renames = false;
  static inline BaseDocument* theDocument = nullptr;
  int32 lists = 1;
  GeListHead own;
};

// Registered as allocData. Attach and NewSceneHook create the plug-in data through it, which the
// dynamic_casts to HookData confirm.
PluginDataBase* AllocHookData() { return new HookData; }

class PluginServicesTest : public ElementTest
{
protected:
  // The hook is registered before every test. TearDown clears the global callbacks so that no test
  // sees another's editor, rebinder, recorder or icon.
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
    SetUndoRecorder(nullptr);
    SetWorldIconBitmap(nullptr);
    ElementTest::TearDown();
  }
  NodePlugin hook;
};

TEST_F(PluginServicesTest, AttachTakesOnlyARegisteredHookOnANewNode)
{
  Item node;
  ASSERT_TRUE(PluginLayer::Attach(&node, &hook));
  ASSERT_EQ(node.GetItemCount(), 1);
  EXPECT_EQ(node.GetItem(0), GetNodePluginRecord(&hook));
  EXPECT_NE(dynamic_cast<HookData*>(node.GetPluginData()), nullptr);
  EXPECT_FALSE(PluginLayer::Attach(&node, &hook)) << "the node carries a hook already";
  EXPECT_EQ(node.GetItemCount(), 1);

  // A copy with the same id fails, so Attach accepts only the registered record itself and not an
  // equal-looking one.
  NodePlugin lookalike = hook; // same id, never registered itself
  NodePlugin noData;
  noData.id = 900301;
  Item other;
  EXPECT_FALSE(PluginLayer::Attach(&other, &lookalike));
  EXPECT_FALSE(PluginLayer::Attach(&other, &noData));
  EXPECT_FALSE(PluginLayer::Attach(&other, nullptr));
  EXPECT_FALSE(PluginLayer::Attach(nullptr, &hook));
  EXPECT_EQ(other.GetItemCount(), 0);
}

TEST_F(PluginServicesTest, ThePluginAnswersDocumentAndSubListsFirst)
{
  Item node;
  EXPECT_EQ(node.GetDocument(), nullptr);
  ASSERT_TRUE(PluginLayer::Attach(&node, &hook));
  EXPECT_EQ(node.GetDocument(), nullptr) << "a plug-in that does not answer leaves it to the tree";
  // Only the address is used: it is compared as the document pointer.
  static char stand_in;
  HookData::answerDocument = true;
  HookData::theDocument = reinterpret_cast<BaseDocument*>(&stand_in);
  EXPECT_EQ(node.GetDocument(), HookData::theDocument);

  auto* data = static_cast<HookData*>(node.GetPluginData());
  SubListRecord table[SUBLIST_CAPACITY];
  // The plug-in's own list comes first, then the element's track list typed NODE_TYPE_TRACK.
  ASSERT_EQ(node.GetSubLists(table, SUBLIST_CAPACITY), 2);
  EXPECT_EQ(table[0].head, &data->own);
  EXPECT_EQ(table[0].type, 4711);
  EXPECT_EQ(table[1].head, node.GetTrackList());
  EXPECT_EQ(table[1].type, NODE_TYPE_TRACK);

  // A table with room for the plug-in's lists only still counts the track list; a plug-in that claims
  // more lists than the table holds is held to the table.
  SubListRecord one[1];
  // The plug-in's list fills the one slot. The track list finds no room but is still counted,
  // giving 2.
  EXPECT_EQ(node.GetSubLists(one, 1), 2);
  EXPECT_EQ(one[0].head, &data->own);
  data->lists = 99;
  // 99 lists are held to SUBLIST_CAPACITY, and the track list adds one.
  EXPECT_EQ(node.GetSubLists(table, SUBLIST_CAPACITY), SUBLIST_CAPACITY + 1);
  data->lists = -3;
  // A negative count is treated as none, so the track list moves to index 0 and the total is 1.
  EXPECT_EQ(node.GetSubLists(table, SUBLIST_CAPACITY), 1);
  EXPECT_EQ(table[0].head, node.GetTrackList());
}

TEST_F(PluginServicesTest, IconsDisplayNamesAndExtraText)
{
  // Only the pointer is compared, so any distinct address serves as the bitmap.
  auto* world = reinterpret_cast<BaseBitmap*>(this);
  SetWorldIconBitmap(world);
  SetDefaultElementName(String("Element"));
  Item plain, hooked;
  ASSERT_TRUE(PluginLayer::Attach(&hooked, &hook));
  IconData icon;
  ASSERT_TRUE(plain.GetIcon(&icon));
  EXPECT_EQ(icon.bmp, world);
  // The default icon is the 24 × 24 cell at (168, 96) of the world bitmap.
  EXPECT_EQ(icon.x, 168);
  EXPECT_EQ(icon.y, 96);
  EXPECT_EQ(icon.w, 24);
  EXPECT_EQ(icon.h, 24);
  EXPECT_FALSE(plain.GetIcon(nullptr));

  // The name, a blank and the extra text (empty here); the plug-in has its say; an element's own name
  // follows in brackets.
  EXPECT_EQ(plain.GetPluginDisplayName().GetCStringCopy(), "Element ");
  EXPECT_EQ(hooked.GetPluginDisplayName().GetCStringCopy(), "Hook ");
  hooked.SetName(String("Mine"));
  plain.SetName(String("Plain"));
  EXPECT_EQ(hooked.GetPluginDisplayName().GetCStringCopy(), "Hook  [Mine]");
  EXPECT_EQ(plain.GetPluginDisplayName().GetCStringCopy(), "Element  [Plain]");
  HookData::renames = true;
  EXPECT_EQ(hooked.GetPluginDisplayName().GetCStringCopy(), "Hook (renamed) [Mine]");
  HookData::renames = false;
  EXPECT_TRUE(plain.GetExtraText().IsEmpty());
  // Restores the empty default so later tests do not inherit "Element".
  SetDefaultElementName(String());
}

TEST_F(PluginServicesTest, ThePluginIconIsTheRegisteredOneElseTheDefault)
{
  auto* world = reinterpret_cast<BaseBitmap*>(this);
  auto* own = reinterpret_cast<BaseBitmap*>(&hook);
  SetWorldIconBitmap(world);
  Item plain, hooked;
  ASSERT_TRUE(PluginLayer::Attach(&hooked, &hook));
  IconData icon;
  ASSERT_TRUE(hooked.GetPluginIcon(&icon));
  EXPECT_EQ(icon.bmp, world) << "a plug-in registered without an icon shows the default";
  // Set after Attach and still shown, so the icon is read from the registered record at each call.
  hook.icon = IconData(own, 0, 0, 32, 32);
  ASSERT_TRUE(hooked.GetPluginIcon(&icon));
  EXPECT_EQ(icon.bmp, own);
  EXPECT_EQ(icon.w, 32);
  ASSERT_TRUE(plain.GetPluginIcon(&icon));
  EXPECT_EQ(icon.bmp, world);
  EXPECT_FALSE(plain.GetPluginIcon(nullptr));
}

// A document stand-in: an element whose scene-hook list it reports among its sub-lists.
class HookOwner : public Item
{
public:
  int32 GetSubLists(SubListRecord* table, int32 capacity) override
  {
    // Base entries first. The hook list is appended only if a slot remains, but it is always
    // counted, the same convention as the plug-in data.
    const int32 count = Item::GetSubLists(table, capacity);
    if (count < capacity) {
      table[count].head = &hooks;
      table[count].type = NODE_TYPE_SCENEHOOK;
    }
    return count + 1;
  }
  GeListHead hooks;
};

TEST_F(PluginServicesTest, SceneHooksAreMadeFromTheirRegistrationAndFoundByPluginId)
{
  // A second record with its own id, registered separately so each id can be looked up.
  NodePlugin second = hook;
  second.id = TYPE_HOOK + 1;
  Register(REGISTRYTYPE_SCENEHOOK, &second);
  HookOwner document;
  PluginSceneHook* first = NewSceneHook(&hook);
  PluginSceneHook* other = NewSceneHook(&second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(first->GetHookId(), TYPE_HOOK);
  EXPECT_TRUE(first->IsInstanceOf(NODE_TYPE_SCENEHOOK));
  EXPECT_TRUE(first->IsInstanceOf(NODE_TYPE_BASELIST2D));
  document.hooks.InsertLast(first);
  document.hooks.InsertLast(other);
  // Lookup is by hook id. An unknown id, a null document or an element without a scene-hook list
  // all give null.
  EXPECT_EQ(FindSceneHook(&document, TYPE_HOOK), first);
  EXPECT_EQ(FindSceneHook(&document, TYPE_HOOK + 1), other);
  EXPECT_EQ(FindSceneHook(&document, TYPE_HOOK + 2), nullptr);
  EXPECT_EQ(FindSceneHook(nullptr, TYPE_HOOK), nullptr);
  Item noHooks;
  EXPECT_EQ(FindSceneHook(&noHooks, TYPE_HOOK), nullptr);

  // A clone carries a hook of the same plug-in.
  auto* clone = dynamic_cast<PluginSceneHook*>(first->GetClone(0, nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetHookId(), TYPE_HOOK);
  EXPECT_NE(dynamic_cast<HookData*>(clone->GetPluginData()), nullptr);
  delete clone;

  NodePlugin unregistered = hook;
  unregistered.id = TYPE_HOOK + 5;
  EXPECT_EQ(NewSceneHook(&unregistered), nullptr);
  EXPECT_EQ(NewSceneHook(nullptr), nullptr);
}

// A track that animates a parameter given to it.
class AnimatingTrack : public Track
{
public:
  // Reports the id it was given as the parameter it animates. The plain Track below is left in
  // place by the removal.
  explicit AnimatingTrack(const ParameterId& id) : animated(id) {}
  const ParameterId* GetAnimatedParameter() const override { return &animated; }
  ParameterId animated;
};

struct RecordedUndo
{
  BaseDocument* document;
  int32 type;
  BaseList2D* element;
};
std::vector<RecordedUndo> g_undos;
// Collects the calls in order and reports success, so the test can check the type, document and
// element of each undo.
bool RecordUndo(BaseDocument* document, int32 type, BaseList2D* element)
{
  g_undos.push_back({document, type, element});
  return true;
}

TEST_F(PluginServicesTest, RemovingAUserParameterDeletesTheTracksThatAnimateIt)
{
  Item node;
  BaseContainer description;
  ASSERT_TRUE(BaseList2D::NewUserParameterDescription(DA_VECTOR, String("Offset"), &description));
  ParameterId removed, kept;
  ASSERT_TRUE(node.AddUserParameter(description, &removed));
  ASSERT_TRUE(node.AddUserParameter(description, &kept));
  // The component id is removed's id with one more level. Its track goes too, so removal matches
  // tracks at or below the removed parameter.
  ParameterId component = removed;
  ASSERT_TRUE(component.PushLevel(ParameterIdLevel(1001, DA_REAL)));
  auto* whole = new AnimatingTrack(removed);
  auto* part = new AnimatingTrack(component);
  auto* other = new AnimatingTrack(kept);
  auto* plain = new Track;
  // The list order is whole, plain, part, other, which fixes the order of the undo entries as
  // whole, then part.
  for (ListNode* track : std::initializer_list<ListNode*>{whole, plain, part, other})
    node.InsertTrackLast(track);

  static char stand_in;
  HookData::answerDocument = true;
  HookData::theDocument = reinterpret_cast<BaseDocument*>(&stand_in);
  // The document is answered by the plug-in, so the undo entries carry theDocument.
  ASSERT_TRUE(PluginLayer::Attach(&node, &hook));
  g_undos.clear();
  SetUndoRecorder(RecordUndo);
  EXPECT_TRUE(node.Message(MSG_REMOVE_USERDATA, &removed));

  std::vector<ListNode*> left;
  for (ListNode* track = node.GetFirstTrack(); track != nullptr; track = track->GetNext())
    left.push_back(track);
  EXPECT_EQ(left, (std::vector<ListNode*>{plain, other}));
  ASSERT_EQ(g_undos.size(), 2u);
  EXPECT_EQ(g_undos[0].type, UNDO_TRACK_DEL);
  EXPECT_EQ(g_undos[0].document, HookData::theDocument);
  EXPECT_EQ(g_undos[0].element, whole);
  EXPECT_EQ(g_undos[1].element, part);

  // Outside a document the tracks go all the same, without undo entries.
  HookData::answerDocument = false;
  g_undos.clear();
  EXPECT_TRUE(node.Message(MSG_REMOVE_USERDATA, &kept));
  EXPECT_EQ(node.GetFirstTrack(), plain);
  EXPECT_EQ(plain->GetNext(), nullptr);
  EXPECT_TRUE(g_undos.empty());
}

// What the editor last saw, and whether it confirms.
BaseContainer* g_seenUserData = nullptr;
bool g_confirm = false;
// Records the user-data container it was handed, renames the description to "Edited", and returns
// g_confirm. The layer keeps the edit only on true.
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
  auto name = [&] {
    // The first added user parameter's description is read from entry 1 of the user data.
    return node.GetUserData().GetContainerPointer(1)->GetString(ELEM_NAME).GetCStringCopy();
  };

  // The message still reports true, and the name is unchanged.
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
  // 2000 is not a user-data id, index 7 was never added, and a null id is passed too. All three
  // return true without calling the editor.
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
  // Marks the element as a plug-in element, which alone gets rebound.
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
  // With no rebinder set, these moves call nothing.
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
  // The three entries come from InsertAfter, Remove and InsertBefore of the plug-in element. The
  // two moves of plain add none.
  EXPECT_EQ(g_rebound, (std::vector<BaseList2D*>{&element, &element, &element})) << "only plug-in elements";
  element.Remove();
  anchor.Remove();
}

} // namespace

namespace {

// Class lookups are remembered between calls: each answer must follow the registry as it changes.
TEST(ClassLookupTest, FollowsTheRegistryAsItChanges)
{
  // Both records share one id but register under different types in turn. After each unregister
  // the lookup must return null rather than the record it found before, and the type-filtered
  // lookup must answer only for the current type. The test unregisters both records so the
  // registry ends as it began.
  constexpr int32 TYPE_LOOKED_UP = 900377;
  NodePlugin first;
  first.id = TYPE_LOOKED_UP;
  NodePlugin second;
  second.id = TYPE_LOOKED_UP;
  EXPECT_EQ(FindNodePlugin(TYPE_LOOKED_UP), nullptr);
  ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_OBJECT, &first));
  EXPECT_EQ(FindNodePlugin(TYPE_LOOKED_UP), &first);
  EXPECT_EQ(FindNodePluginOfType(TYPE_LOOKED_UP, REGISTRYTYPE_OBJECT), &first);
  EXPECT_EQ(FindNodePluginOfType(TYPE_LOOKED_UP, REGISTRYTYPE_TAG), nullptr);
  UnregisterNodePlugin(REGISTRYTYPE_OBJECT, TYPE_LOOKED_UP);
  EXPECT_EQ(FindNodePlugin(TYPE_LOOKED_UP), nullptr);
  ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_TAG, &second));
  EXPECT_EQ(FindNodePlugin(TYPE_LOOKED_UP), &second);
  EXPECT_EQ(FindNodePluginOfType(TYPE_LOOKED_UP, REGISTRYTYPE_OBJECT), nullptr);
  UnregisterNodePlugin(REGISTRYTYPE_TAG, TYPE_LOOKED_UP);
  EXPECT_EQ(FindNodePlugin(TYPE_LOOKED_UP), nullptr);
}

} // namespace
