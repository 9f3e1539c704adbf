// The undo buffer: every entry type undone and redone, groups, pruning by the undo depth, unclosed
// groups, missing places and purging.
#include <gtest/gtest.h>

#include <functional>

#include "app/world.h"
#include "geometry/point_object.h"
#include "material/base_material.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/base_undo.h"
#include "scene/builtin_tags.h"
#include "scene/document_hooks.h"
#include "scene/render_data.h"
#include "scene/typed_container.h"
#include "scene_test_support.h"

using namespace scene_test;

namespace {

// Fixture for the undo tests: each test starts from a document whose tree reads "a(child) b ",
// with a, b and child kept as raw pointers for direct changes.
class UndoTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    RegisterSceneClasses();
    a = Null("a");
    b = Null("b");
    child = Null("child");
    doc.InsertObjectLast(a);
    doc.InsertObjectLast(b);
    // The second argument is the parent and the third the predecessor, so with no predecessor
    // child becomes a's first child and Tree() gives "a(child) b ".
    doc.InsertObject(child, a, nullptr);
  }

  // Returns a named null object that is not yet in any document; each caller inserts it, or
  // deletes it itself after removing it.
  static NullObject* Null(const char* name)
  {
    auto* object = static_cast<NullObject*>(NullObject::Alloc());
    object->SetName(String(name));
    return object;
  }
  std::string Tree() const { return TreeOf(doc); }
  // The names of the top-level objects and of their children, in order.
  static std::string TreeOf(const BaseDocument& document)
  {
    std::string text;
    for (BaseObject* o = document.GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
      text += o->GetName().GetCStringCopy();
      if (o->GetDownObject() != nullptr) {
        text += "(";
        for (BaseObject* c = o->GetDownObject(); c != nullptr; c = c->GetNextObject())
          text += c->GetName().GetCStringCopy();
        text += ")";
      }
      text += " ";
    }
    return text;
  }
  // Group start and end markers are entries of the same list, so they can be counted by their
  // types like any change entry.
  int32 Count(const GeListHead& list, int32 type) const
  {
    int32 n = 0;
    for (ListNode* node = list.GetFirst(); node != nullptr; node = node->GetNext())
      if (static_cast<UndoEntry*>(node)->type == type) ++n;
    return n;
  }

  BaseDocument doc;
  NullObject* a = nullptr;
  NullObject* b = nullptr;
  NullObject* child = nullptr;
};

// One row of the table below: the trace label, the recorded change, and a state text that must
// differ before and after the change.
struct Operation
{
  const char* name;
  // Records the entry and makes the change; the document's state before and after as text.
  std::function<void(BaseDocument&)> change;
  std::function<std::string(BaseDocument&)> state;
};

} // namespace

TEST_F(UndoTest, EveryEntryTypeUndoesAndRedoes)
{
  // Objects are looked up by name at call time rather than held as pointers, because each row runs
  // on its own document and state() is called again after undo and redo.
  auto name = [](BaseDocument& d, const char* n) { return d.FindObject(String(n)); };
  // The loop wraps each change in StartUndo/EndUndo. The activation row calls no AddUndo, so
  // SetActiveObject itself has to record an entry for that row's undo to restore the bit.
  const Operation operations[] = {
    {"change",
     [&](BaseDocument& d) {
       // The entry is added before the change so that it holds the state to go back to.
       d.AddUndo(UNDO_CHANGE, name(d, "a"));
       name(d, "a")->SetPosition(Vector(1, 2, 3));
       name(d, "a")->SetName(String("a2"));
     },
     [&](BaseDocument& d) {
       // a was inserted first and stays first, so the x of its position joins the tree text in the
       // state.
       BaseObject* o = d.GetFirstObject();
       return TreeOf(d) + std::to_string(o->GetPos().x);
     }},
    {"change without children",
     [&](BaseDocument& d) {
       d.AddUndo(UNDO_CHANGE_NOCHILDS, name(d, "a"));
       name(d, "a")->SetName(String("a3"));
     },
     [&](BaseDocument& d) { return TreeOf(d); }},
    {"small change moved",
     [&](BaseDocument& d) {
       BaseObject* o = name(d, "b");
       // Besides the scale, b is taken out and reinserted at the top level with no parent or
       // predecessor. Undo must then restore both its place in the order and its scale.
       d.AddUndo(UNDO_CHANGE_SMALL, o);
       o->SetScale(Vector(3, 3, 3));
       o->Remove();
       d.InsertObject(o, nullptr, nullptr);
     },
     [&](BaseDocument& d) { return TreeOf(d) + std::to_string(name(d, "b")->GetScale().x); }},
    {"small change of a first element",
     [&](BaseDocument& d) {
       // a is the document's first object, so the recorded place has no predecessor.
       d.AddUndo(UNDO_CHANGE_SMALL, name(d, "a"));
       name(d, "a")->SetPosition(Vector(9, 0, 0));
     },
     [&](BaseDocument& d) { return TreeOf(d) + std::to_string(name(d, "a")->GetPos().x); }},
    {"new",
     [&](BaseDocument& d) {
       NullObject* fresh = Null("new");
       d.InsertObject(fresh, name(d, "a"), name(d, "child"));
       // Here the entry follows the insertion, since the object must already be in its place for
       // undo to take it out again.
       d.AddUndo(UNDO_NEW, fresh);
     },
     [&](BaseDocument& d) { return TreeOf(d); }},
    {"delete",
     [&](BaseDocument& d) {
       BaseObject* o = name(d, "a");
       // The object is deleted right after its entry is recorded, so undo must bring a and its
       // child back without the object itself.
       d.AddUndo(UNDO_DELETE, o);
       o->Remove();
       delete o;
     },
     [&](BaseDocument& d) { return TreeOf(d); }},
    {"tag delete",
     [&](BaseDocument& d) {
       BaseTag* tag = name(d, "b")->GetTag(NODE_TYPE_ANCHORTAG);
       // Same pattern for a tag: the state is "1" while b holds the anchor tag and "0" after the
       // deletion.
       d.AddUndo(UNDO_DELETE, tag);
       tag->Remove();
       delete tag;
     },
     [&](BaseDocument& d) { return std::to_string(name(d, "b")->GetTag(NODE_TYPE_ANCHORTAG) != nullptr); }},
    {"material change",
     [&](BaseDocument& d) {
       d.AddUndo(UNDO_CHANGE, d.GetFirstMaterial());
       d.GetFirstMaterial()->SetName(String("renamed"));
     },
     [&](BaseDocument& d) { return d.GetFirstMaterial()->GetName().GetCStringCopy(); }},
    {"activation", [&](BaseDocument& d) { d.SetActiveObject(name(d, "b"), 0); },
     [&](BaseDocument& d) { return std::to_string(name(d, "b")->GetBit(BIT_ACTIVE)); }},
    {"timeline activation",
     [&](BaseDocument& d) {
       d.AddUndo(UNDO_TLACTIVATE, name(d, "b"));
       name(d, "b")->SetBit(BIT_TIMELINE_SELECTED);
     },
     [&](BaseDocument& d) { return std::to_string(name(d, "b")->GetBit(BIT_TIMELINE_SELECTED)); }},
    {"selection",
     [&](BaseDocument& d) {
       auto* poly = static_cast<PolygonObject*>(d.FindObject(String("poly")));
       // The entry type is given as a plain number. The state concatenates the two selection
       // counts, for example "00" before and "11" after one polygon and one point are selected.
       d.AddUndo(34, poly);
       poly->GetPolygonS().Select(4);
       poly->GetPointS().Select(1);
     },
     [&](BaseDocument& d) {
       auto* poly = static_cast<PolygonObject*>(d.FindObject(String("poly")));
       return std::to_string(poly->GetPolygonS().GetCount()) + std::to_string(poly->GetPointS().GetCount());
     }},
    {"axis",
     [&](BaseDocument& d) {
       d.AddUndo(UNDO_CHANGE, d.GetAxisObject());
       d.GetAxisObject()->SetPosition(Vector(5, 0, 0));
     },
     [&](BaseDocument& d) { return std::to_string(d.GetAxisObject()->GetPos().x); }},
  };
  // Each row gets a new document with the tree "a(child) b poly ", an anchor tag on b and one
  // material named "mat", so no row sees another's changes.
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    BaseDocument d;
    NullObject* na = Null("a");
    d.InsertObjectLast(na);
    d.InsertObject(Null("child"), na, nullptr);
    NullObject* nb = Null("b");
    d.InsertObjectLast(nb);
    nb->MakeTag(NODE_TYPE_ANCHORTAG);
    auto* poly = static_cast<PolygonObject*>(PolygonObject::Alloc());
    poly->SetName(String("poly"));
    d.InsertObjectLast(poly);
    d.InsertMaterialLast(static_cast<BaseMaterial*>(Material::Alloc()));
    d.GetFirstMaterial()->SetName(String("mat"));
    auto state = [&]() { return op.state(d); };
    // a's marker is taken before any change; the final check compares against it.
    const Marker before = na->GetMarker();
    d.StartUndo();
    // The state is captured inside the open group but before the change runs.
    const std::string original = state();
    op.change(d);
    d.EndUndo();
    const std::string changed = state();
    EXPECT_NE(original, changed);
    EXPECT_TRUE(d.GetChanged());
    ASSERT_TRUE(d.DoUndo());
    EXPECT_EQ(state(), original);
    // Undoing back to the first state must also clear the changed flag.
    EXPECT_FALSE(d.GetChanged()) << "back at the unchanged state";
    // Undo, redo, undo shows that the redo entry itself round-trips, not only the undo entry.
    ASSERT_TRUE(d.DoRedo());
    EXPECT_EQ(state(), changed);
    ASSERT_TRUE(d.DoUndo());
    EXPECT_EQ(state(), original);
    // Whatever object named a is present after the last undo, including one rebuilt after the
    // delete row, must carry a's original marker.
    if (BaseObject* again = d.FindObject(String("a"))) {
      EXPECT_TRUE(again->GetMarker().IsEQ(before)) << "the element found again by its marker";
    }
  }
}

TEST_F(UndoTest, GroupsOpenCloseAndCollapse)
{
  EXPECT_TRUE(doc.StartUndo());
  EXPECT_TRUE(doc.StartUndo());
  EXPECT_EQ(Count(doc.GetUndo()->GetUndoList(), UNDO_GROUP_START), 1) << "an empty open group is reused";
  // Closing a group that holds nothing removes it, and a second EndUndo with no group open returns
  // false.
  EXPECT_TRUE(doc.EndUndo());
  EXPECT_EQ(doc.GetUndo()->GetUndoList().GetFirst(), nullptr) << "an empty group goes";
  EXPECT_FALSE(doc.EndUndo());

  // Opening a group closes the unclosed one before it.
  doc.StartUndo();
  doc.AddUndo(UNDO_CHANGE, a);
  doc.StartUndo();
  EXPECT_EQ(Count(doc.GetUndo()->GetUndoList(), UNDO_GROUP_END), 1);
  // A null element is refused.
  EXPECT_FALSE(doc.AddUndo(UNDO_CHANGE, nullptr));
  EXPECT_TRUE(doc.AddUndo(77, a)) << "unknown types are recorded and change nothing";
  EXPECT_TRUE(doc.EndUndo());
  // The finished group can be undone, and nothing has been undone yet, so there is nothing to
  // redo.
  EXPECT_TRUE(doc.GetUndo()->CanUndo());
  EXPECT_FALSE(doc.GetUndo()->CanRedo());
}

TEST_F(UndoTest, AnUnclosedGroupUndoesItsNewestEntryAtATime)
{
  // The group is never closed, so each DoUndo takes back one entry, newest first: b's rename goes
  // first, giving "a1(child) b ", then a's.
  doc.StartUndo();
  doc.AddUndo(UNDO_CHANGE, a);
  a->SetName(String("a1"));
  doc.AddUndo(UNDO_CHANGE, b);
  b->SetName(String("b1"));
  ASSERT_TRUE(doc.DoUndo());
  EXPECT_EQ(Tree(), "a1(child) b ");
  ASSERT_TRUE(doc.DoUndo());
  EXPECT_EQ(Tree(), "a(child) b ");
}

TEST_F(UndoTest, DepthPrunesChangeGroupsButKeepsSelectionOnes)
{
  // The world holds the preferences that give the undo depth. WorldEnd deletes it on every exit
  // from the test, including an ASSERT returning early.
  ASSERT_TRUE(CreateWorld());
  // With a depth of one, starting the second group prunes the first.
  GetWorld()->GetPreferences().SetInt(WPREF_MAX_UNDOS, 1);
  struct WorldEnd
  {
    ~WorldEnd() { DeleteWorld(); }
  } end;
  doc.StartUndo();
  doc.AddUndo(UNDO_CHANGE, a);
  a->SetName(String("a1"));
  doc.EndUndo();
  doc.StartUndo();
  EXPECT_EQ(Count(doc.GetUndo()->GetUndoList(), UNDO_CHANGE), 0) << "the older change group went whole";
  EXPECT_TRUE(doc.GetUndo()->IsHistoryLost());
  doc.AddUndo(UNDO_CHANGE, b);
  b->SetName(String("b1"));
  doc.EndUndo();
  // Only b's group is left, so a keeps "a1".
  doc.DoUndo();
  EXPECT_EQ(Tree(), "a1(child) b ");
  EXPECT_TRUE(doc.GetChanged()) << "history was lost: the empty list is not the unchanged state";

  BaseDocument selections;
  NullObject* n = Null("n");
  selections.InsertObjectLast(n);
  // Twelve groups that each hold only an activation, alternating between two modes. With the depth
  // still one, ten of them remain, so these groups are not pruned by the depth alone.
  for (int32 i = 0; i < 12; ++i) {
    selections.StartUndo();
    selections.SetActiveObject(n, i % 2 == 0 ? 1 : 2);
    selections.EndUndo();
  }
  EXPECT_EQ(Count(selections.GetUndo()->GetUndoList(), UNDO_GROUP_START), 10) << "ten groups of activations";
}

TEST_F(UndoTest, WithoutItsPlaceAChangeKeepsTheElementAndTheClone)
{
  doc.StartUndo();
  // child's entry records its place under a.
  doc.AddUndo(UNDO_CHANGE, child);
  child->SetName(String("child2"));
  doc.EndUndo();
  // The parent goes without an entry of its own.
  child->Remove();
  doc.InsertObjectLast(child);
  a->Remove();
  delete a;
  a = nullptr;
  doc.DoUndo();
  // The undo leaves child2 as it is, and the entry still moves to the redo list.
  EXPECT_EQ(Tree(), "b child2 ") << "the present element stays";
  EXPECT_EQ(Count(doc.GetUndo()->GetRedoList(), UNDO_CHANGE), 1);
}

TEST_F(UndoTest, PurgingAnElementLeavesNoEmptyGroup)
{
  doc.StartUndo();
  doc.AddUndo(UNDO_CHANGE, a);
  doc.EndUndo();
  doc.StartUndo();
  doc.AddUndo(UNDO_CHANGE, b);
  doc.EndUndo();
  // Purging a takes out its change entry and the group that would be left empty, leaving b's
  // group: one start, one end and one change.
  doc.GetUndo()->PurgeElement(a);
  const GeListHead& list = doc.GetUndo()->GetUndoList();
  EXPECT_EQ(Count(list, UNDO_GROUP_START), 1);
  EXPECT_EQ(Count(list, UNDO_GROUP_END), 1);
  EXPECT_EQ(Count(list, UNDO_CHANGE), 1);
}

TEST_F(UndoTest, NewObjectsComeBackWithTheirMarkerAtTheirPlace)
{
  NullObject* fresh = Null("fresh");
  doc.StartUndo();
  // fresh is inserted at the top level after a.
  doc.InsertObject(fresh, nullptr, a);
  doc.AddUndo(UNDO_NEW, fresh);
  doc.EndUndo();
  const Marker marker = fresh->GetMarker();
  doc.DoUndo();
  EXPECT_EQ(Tree(), "a(child) b ");
  // Redo puts fresh back between a and b, with the marker it had, and FindByMarker finds that same
  // object.
  doc.DoRedo();
  EXPECT_EQ(Tree(), "a(child) fresh b ");
  BaseObject* back = doc.FindObject(String("fresh"));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->GetMarker().IsEQ(marker));
  EXPECT_EQ(doc.GetUndo()->FindByMarker(marker), back);
}

// The elements a step takes out of the scene are kept whole by the opposite list; links into them,
// from outside and from inside their own tree, must find the element in the scene after every step.
TEST_F(UndoTest, LinksFollowTheElementThroughUndoAndRedo)
{
  // Slot 1 of b and of child both link to a. child's link points into its own parent's tree, which
  // an undo step takes out whole.
  ASSERT_TRUE(SetContainerLink(b->GetSettings(), 1, a));
  ASSERT_TRUE(SetContainerLink(child->GetSettings(), 1, a));
  struct Case
  {
    const char* name;
    int32 type;
  };
  for (const Case& c : {Case{"change", UNDO_CHANGE}, Case{"change without children", UNDO_CHANGE_NOCHILDS}}) {
    SCOPED_TRACE(c.name);
    doc.StartUndo();
    // a is looked up by name on each pass, since the object in the scene may be a different one
    // after the steps of the first case.
    BaseObject* current = doc.FindObject(String("a"));
    doc.AddUndo(c.type, current);
    current->SetPosition(Vector(7, 0, 0));
    doc.EndUndo();
    // Even steps undo, giving x 0, and odd steps redo, giving x 7; four steps run the cycle twice.
    for (int step = 0; step < 4; ++step) {
      ASSERT_TRUE(step % 2 == 0 ? doc.DoUndo() : doc.DoRedo());
      BaseObject* inScene = doc.FindObject(String("a"));
      ASSERT_NE(inScene, nullptr);
      EXPECT_EQ(inScene->GetPos().x, step % 2 == 0 ? 0.0f : 7.0f);
      EXPECT_EQ(Tree(), "a(child) b ");
      // Both links must resolve to whichever object named a is in the scene now, not to the one
      // held by the opposite list.
      EXPECT_EQ(doc.FindObject(String("b"))->GetSettings().GetLink(1, &doc), inScene);
      EXPECT_EQ(inScene->GetDownObject()->GetSettings().GetLink(1, &doc), inScene);
    }
    // Flushing and zeroing the position let the next case start from x 0, which its first undo
    // expects.
    doc.GetUndo()->Flush();
    doc.FindObject(String("a"))->SetPosition(Vector());
  }
}

TEST_F(UndoTest, EndUndoCentresTheAxisOnTheActiveObjects)
{
  a->SetPosition(Vector(2, 0, 0));
  b->SetPosition(Vector(4, 2, 0));
  doc.StartUndo();
  doc.SetActiveObject(a, 1);
  doc.SetActiveObject(b, 1);
  // Closing the group centres the axis on the two active objects: the midpoint of (2,0,0) and
  // (4,2,0) is (3,1,0).
  doc.EndUndo();
  EXPECT_EQ(doc.GetAxisObject()->GetPos(), Vector(3, 1, 0));
  // Undo takes back the activation recorded in that group.
  doc.DoUndo();
  EXPECT_FALSE(a->GetBit(BIT_ACTIVE));
}
