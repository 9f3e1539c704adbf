/*
 * Exercises the node tree through GTest with an Element subclass of ListNode, which logs its
 * destruction and messages and can be made to fail cloning or refuse messages, and a FakeDocument
 * that ends the owner chain. Tests build trees under GeListHead roots with the insertion calls.
 * After each change they check child order with Names and link invariants with ExpectConsistent.
 * WalkFixture builds a document, an object list and a tag list owned by one object, so that
 * MultiMessage walks can be compared with the order in which elements log. The clone and CopyTo
 * tests check deep and shallow copies, and check that a failed clone leaves the destination empty.
 */
#include "foundation/ge_list_head.h"
#include "foundation/list_node.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

// A named test element: its clone copies its name and its children, and it records the messages it
// receives. Optionally it holds one sub-list (as an object holds its tags).
class Element : public ListNode
{
public:
  // log_ is not owned. When it is null, neither the destructor nor Message records anything, so
  // elements built without a log stay silent.
  explicit Element(std::string n, std::vector<std::string>* log = nullptr) : name(std::move(n)), log_(log) {}
  ~Element() override
  {
    // The destructor writes "~name", which lets the deletion test read the order in which a
    // subtree is destroyed.
    if (log_ != nullptr) log_->push_back("~" + name);
  }

  // 900001 is this test's own type id. TypeIds checks that IsInstanceOf and GetDiskType answer it,
  // and GetSubLists labels the sub-list with the same value.
  int32 GetType() const override { return 900001; }

  // Builds a copy from the name and log, then lets CopyTo fill it, and CopyChildrenTo as well
  // unless COPY_NO_CHILDREN is set. Any failure deletes the partial copy and returns null;
  // ListCopyRules uses this through failClone to make a whole list copy fail.
  Atom* GetClone(int32 flags, AliasTable* translator) override
  {
    if (failClone) return nullptr;
    auto* clone = new (std::nothrow) Element(name, log_);
    if (clone == nullptr) return nullptr;
    if (!CopyTo(clone, flags, translator) ||
        ((flags & COPY_NO_CHILDREN) == 0 && !CopyChildrenTo(clone, flags, translator))) {
      delete clone;
      return nullptr;
    }
    return clone;
  }

  // The MSG_MULTI_PRECHECK query is answered without logging and checks that the walk passes the
  // id 77 that WalkFixture::Walk sends. A refused precheck keeps the node out of the log. Every
  // other message is logged by name and answered false when refuseMessage is set.
  bool Message(int32 id, void* data) override
  {
    if (id == MSG_MULTI_PRECHECK) {
      EXPECT_EQ(static_cast<MultiMessageCheck*>(data)->id, 77);
      return !refusePrecheck;
    }
    if (log_ != nullptr) log_->push_back(name);
    return !refuseMessage;
  }

  // Reports at most one sub-list, typed 900001. It reports nothing when there is no sub-list or
  // the table has no room. MULTIMSG_SUBALL reaches t1 through this record.
  int32 GetSubLists(SubListRecord* table, int32 capacity) override
  {
    if (sublist == nullptr || capacity < 1) return 0;
    table[0].head = sublist;
    table[0].type = 900001;
    return 1;
  }

  std::string name;
  // Switches read by GetClone and Message, so a test can make a clone fail or a walk stop at one
  // chosen node.
  bool failClone = false;
  bool refusePrecheck = false;
  bool refuseMessage = false;
  // Not owned: the tag list lives in the test or fixture, which must empty it before the owning
  // element is deleted.
  GeListHead* sublist = nullptr;

private:
  std::vector<std::string>* log_;
};

// Stands for the document: the type test and AsDocument are all the node tree asks of it.
class FakeDocument : public Element
{
public:
  // Built without a log, so a walk that reaches the document adds nothing to the log.
  FakeDocument() : Element("doc") {}
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_DOCUMENT || Element::IsInstanceOf(type);
  }
  // In these tests the result is only compared with what GetDocument answers.
  BaseDocument* AsDocument() override { return reinterpret_cast<BaseDocument*>(this); }
};

// Joins the names of a parent's direct children in link order, e.g. "a,b,c"; an empty string means
// no children. Every child is taken to be an Element.
std::string Names(const ListNode* parent)
{
  std::string s;
  for (const ListNode* n = parent->GetDown(); n != nullptr; n = n->GetNext()) {
    if (!s.empty()) s += ",";
    s += static_cast<const Element*>(n)->name;
  }
  return s;
}

// Checks every invariant of the links below a parent, recursively.
void ExpectConsistent(const ListNode* parent)
{
  // Walking forward, each child must point up at parent and back at the child before it. After the
  // loop, the parent's last-child link must name the final child, or be null when there are no
  // children.
  const ListNode* prev = nullptr;
  for (const ListNode* n = parent->GetDown(); n != nullptr; n = n->GetNext()) {
    EXPECT_EQ(n->GetUp(), parent);
    EXPECT_EQ(n->GetPred(), prev);
    ExpectConsistent(n);
    prev = n;
  }
  EXPECT_EQ(parent->GetDownLast(), prev);
}

// Places each new node relative to b or at the end. c is inserted after b once d is already there,
// so it lands between them and the order reads a,b,c,d,e.
TEST(NodeTree, InsertionKeepsTheLinks)
{
  GeListHead head;
  auto* b = new Element("b");
  // InsertUnder returns the parent it linked into; in an empty head the node becomes both the
  // first and the last child.
  EXPECT_EQ(b->InsertUnder(&head), &head);
  EXPECT_EQ(head.GetDown(), b);
  EXPECT_EQ(head.GetDownLast(), b);

  auto* a = new Element("a");
  a->InsertBefore(b);
  auto* d = new Element("d");
  d->InsertAfter(b);
  auto* c = new Element("c");
  c->InsertAfter(b);
  auto* e = new Element("e");
  e->InsertUnderLast(&head);
  EXPECT_EQ(Names(&head), "a,b,c,d,e");
  EXPECT_EQ(head.GetFirst(), a);
  EXPECT_EQ(head.GetLast(), e);
  ExpectConsistent(&head);

  Element loose("loose");
  // With a null anchor or parent, every insertion returns null and leaves the node unlinked.
  EXPECT_EQ(loose.InsertBefore(nullptr), nullptr);
  EXPECT_EQ(loose.InsertAfter(nullptr), nullptr);
  EXPECT_EQ(loose.InsertUnder(nullptr), nullptr);
  EXPECT_EQ(loose.GetUp(), nullptr);

  auto* child = new Element("child");
  // Insert takes a node, a parent and a predecessor. With parent c, child becomes c's first child.
  // With null parent and null predecessor, z goes to the front of the head; with predecessor z, y
  // goes right after it.
  head.Insert(child, c, nullptr);
  auto* z = new Element("z");
  head.Insert(z, nullptr, nullptr);
  auto* y = new Element("y");
  head.Insert(y, nullptr, z);
  EXPECT_EQ(Names(&head), "z,y,a,b,c,d,e");
  EXPECT_EQ(Names(c), "child");
  ExpectConsistent(&head);
}

// Removing a node unlinks it together with its subtree and clears its up, next and pred links.
// Removing the two remaining nodes leaves the head's first and last links null.
TEST(NodeTree, RemovalKeepsTheLinks)
{
  GeListHead head;
  std::vector<Element*> nodes;
  for (const char* n : {"a", "b", "c"}) {
    nodes.push_back(new Element(n));
    head.InsertLast(nodes.back());
  }
  auto* grandchild = new Element("g");
  grandchild->InsertUnder(nodes[1]);

  nodes[1]->Remove();
  EXPECT_EQ(Names(&head), "a,c");
  EXPECT_EQ(nodes[1]->GetUp(), nullptr);
  EXPECT_EQ(nodes[1]->GetNext(), nullptr);
  EXPECT_EQ(nodes[1]->GetPred(), nullptr);
  EXPECT_EQ(Names(nodes[1]), "g") << "children stay with the removed node";
  // A removed node belongs to the caller, and deleting it also deletes g.
  delete nodes[1];

  nodes[0]->Remove();
  nodes[2]->Remove();
  EXPECT_EQ(head.GetDown(), nullptr);
  EXPECT_EQ(head.GetDownLast(), nullptr);
  delete nodes[0];
  delete nodes[2];

  // A list head is never linked into another list.
  GeListHead other;
  Element anchor("anchor");
  anchor.InsertUnder(&other);
  // Inserting a list head after another node is refused with null and leaves the head without a
  // parent.
  EXPECT_EQ(head.InsertAfter(&anchor), nullptr);
  EXPECT_EQ(head.GetUp(), nullptr);
  // anchor lives on the stack, so it must be unlinked before other is destroyed, because a head
  // deletes its elements.
  anchor.Remove();
}

// Deleting a linked node unlinks it, and the log shows a's own destructor before a1 and a2.
// Leaving the scope then makes the head delete b.
TEST(NodeTree, DeletingANodeDeletesItsSubtree)
{
  std::vector<std::string> log;
  {
    GeListHead head;
    auto* a = new Element("a", &log);
    head.InsertLast(a);
    (new Element("a1", &log))->InsertUnderLast(a);
    (new Element("a2", &log))->InsertUnderLast(a);
    head.InsertLast(new Element("b", &log));
    delete a;
    EXPECT_EQ(Names(&head), "b");
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "~a1", "~a2"}));
    log.clear();
  }
  EXPECT_EQ(log, std::vector<std::string>{"~b"}) << "the head deletes its elements";
}

// Builds a document, an object list owned by the document, an object in it and a tag list owned by
// that object. The test checks what each node reports as its list head, list owner and document.
TEST(NodeTree, DocumentAndListOwner)
{
  // document -> object list -> object -> tag list -> tag
  FakeDocument document;
  GeListHead objects(&document);
  auto* object = new Element("object");
  objects.InsertLast(object);
  auto* child = new Element("child");
  child->InsertUnder(object);
  GeListHead tags(object);
  object->sublist = &tags;
  auto* tag = new Element("tag");
  tags.InsertLast(tag);

  // A tag reports the object as its list owner. child sits under the object, so it reports the
  // document, the owner of the objects list at the top of its chain.
  EXPECT_EQ(tag->GetListHead(), &tags);
  EXPECT_EQ(tag->GetListOwner(), object);
  EXPECT_EQ(child->GetListOwner(), &document);
  EXPECT_EQ(tag->GetDocument(), document.AsDocument());
  EXPECT_EQ(child->GetDocument(), document.AsDocument());
  EXPECT_EQ(document.GetDocument(), document.AsDocument());
  // A list head has no list head above it.
  EXPECT_EQ(tags.GetListHead(), nullptr);

  Element loose("loose");
  EXPECT_EQ(loose.GetDocument(), nullptr);
  EXPECT_EQ(loose.GetListHead(), nullptr);
  EXPECT_EQ(loose.GetListOwner(), nullptr);
  // A head without an owner gives its nodes neither a list owner nor a document.
  GeListHead orphan;
  auto* inOrphan = new Element("x");
  orphan.InsertLast(inOrphan);
  EXPECT_EQ(inOrphan->GetDocument(), nullptr);
  EXPECT_EQ(inOrphan->GetListOwner(), nullptr);
}

// A list head is an atom but not of the element type. An element is both its own type and an atom,
// and GetDiskType answers its type id.
TEST(NodeTree, TypeIds)
{
  GeListHead head;
  EXPECT_EQ(head.GetType(), NODE_TYPE_LISTHEAD);
  EXPECT_TRUE(head.IsInstanceOf(NODE_TYPE_LISTHEAD));
  EXPECT_TRUE(head.IsInstanceOf(NODE_TYPE_ATOM));
  EXPECT_FALSE(head.IsInstanceOf(900001));
  EXPECT_TRUE(head.IsListHead());
  Element e("e");
  EXPECT_TRUE(e.IsInstanceOf(900001));
  EXPECT_TRUE(e.IsInstanceOf(NODE_TYPE_ATOM));
  EXPECT_FALSE(e.IsListHead());
  EXPECT_EQ(e.GetDiskType(), 900001);
}

// The tree of the message walks: doc / objects: [o1 [o1a [o1a1]], o2], o1 carries tags [t1].
struct WalkFixture
{
  // Declared first so it outlives every element that logs into it, including those deleted while
  // the heads are destroyed.
  std::vector<std::string> log;
  FakeDocument document;
  // Owned by the document. The constructor's SetOwner makes o1 own tags, the same shape as in
  // DocumentAndListOwner.
  GeListHead objects{&document};
  GeListHead tags;
  // Raw pointers: once linked, these nodes are deleted by their list heads, not by the fixture.
  Element* o1 = new Element("o1", &log);
  Element* o1a = new Element("o1a", &log);
  Element* o1a1 = new Element("o1a1", &log);
  Element* o2 = new Element("o2", &log);
  Element* t1 = new Element("t1", &log);

  WalkFixture()
  {
    objects.InsertLast(o1);
    objects.InsertLast(o2);
    o1a->InsertUnder(o1);
    o1a1->InsertUnder(o1a);
    tags.SetOwner(o1);
    tags.InsertLast(t1);
    o1->sublist = &tags;
  }
  ~WalkFixture()
  {
    // The owner of the tag list is deleted with the object list; empty the tags first.
    tags.FreeChildren();
  }
  // Clears the log and sends message 77 from start in the given mode. It returns the visited names
  // joined by commas and stores the walk's boolean in result when one is given.
  std::string Walk(ListNode* start, int32 mode, bool* result = nullptr)
  {
    log.clear();
    const bool r = start->MultiMessage(mode, 77, nullptr);
    if (result != nullptr) *result = r;
    std::string s;
    for (const std::string& n : log) s += (s.empty() ? "" : ",") + n;
    return s;
  }
};

// Each case builds a fresh fixture and starts from the member chosen by the pointer-to-member
// start. It then compares the visit order and the answer.
TEST(NodeTree, MultiMessageModes)
{
  struct Case
  {
    const char* name;
    Element* WalkFixture::*start;
    int32 mode;
    const char* visited;
    bool result;
  };
  const Case cases[] = {
    {"up stops below the list head", &WalkFixture::o1a1, MULTIMSG_UP, "o1a1,o1a,o1", true},
    {"up on a top-level object", &WalkFixture::o1, MULTIMSG_UP, "o1", true},
    {"up across owners continues at the document", &WalkFixture::o1, MULTIMSG_ROOTUP, "o1", false},
    {"up across owners from a tag", &WalkFixture::t1, MULTIMSG_ROOTUP, "t1,o1", false},
    {"down", &WalkFixture::o1, MULTIMSG_DOWN, "o1,o1a,o1a1", true},
    {"down and into sub-lists", &WalkFixture::o1, MULTIMSG_SUBALL, "o1,o1a,o1a1,t1", true},
    {"other modes reach only the node", &WalkFixture::o1, 6, "o1", true},
    {"only the low three bits count", &WalkFixture::o1, 8 | MULTIMSG_DOWN, "o1,o1a,o1a1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WalkFixture f;
    // Starting from the opposite of the expected answer shows that the walk really writes result.
    bool result = !c.result;
    EXPECT_EQ(f.Walk(f.*c.start, c.mode, &result), c.visited);
    // Mode 2 reaches the document, which logs nothing (no log) and answers true there, but its own
    // parent chain ends at no list head: the walk answers false at the top.
    EXPECT_EQ(result, c.result);
  }
}

// A refused precheck at o1a stops the down walk before o1a is messaged, and the walk answers
// false. A false answer from o1a's message stops the walk after o1a is logged, so neither o1a1 nor
// t1 is reached. From the head itself, o1's subtree and its tags are visited before o2.
TEST(NodeTree, MultiMessageStopsWhereRefused)
{
  WalkFixture f;
  f.o1a->refusePrecheck = true;
  bool result = true;
  EXPECT_EQ(f.Walk(f.o1, MULTIMSG_DOWN, &result), "o1");
  EXPECT_FALSE(result);

  WalkFixture g;
  g.o1a->refuseMessage = true;
  EXPECT_EQ(g.Walk(g.o1, MULTIMSG_SUBALL, &result), "o1,o1a");
  EXPECT_FALSE(result);

  WalkFixture h;
  EXPECT_EQ(h.Walk(&h.objects, MULTIMSG_SUBALL, &result), "o1,o1a,o1a1,t1,o2");
  EXPECT_TRUE(result);
}

// The clone of a head is a new head without an owner, holding copies of the whole tree; the test
// checks names, depth and links. COPY_NO_CHILDREN copies a node alone.
TEST(NodeTree, CloneCopiesTheSubtree)
{
  GeListHead head;
  auto* a = new Element("a");
  head.InsertLast(a);
  (new Element("a1"))->InsertUnderLast(a);
  (new Element("a2"))->InsertUnderLast(a);
  (new Element("a21"))->InsertUnder(a->GetDownLast());
  head.InsertLast(new Element("b"));

  Atom* clone = head.GetClone(0, nullptr);
  ASSERT_NE(clone, nullptr);
  auto* copy = static_cast<GeListHead*>(clone);
  EXPECT_EQ(copy->GetOwner(), nullptr);
  EXPECT_EQ(Names(copy), "a,b");
  EXPECT_EQ(Names(copy->GetFirst()), "a1,a2");
  EXPECT_EQ(Names(copy->GetFirst()->GetDownLast()), "a21");
  EXPECT_NE(copy->GetFirst(), a);
  ExpectConsistent(copy);
  delete clone;

  Atom* shallow = a->GetClone(COPY_NO_CHILDREN, nullptr);
  ASSERT_NE(shallow, nullptr);
  EXPECT_EQ(static_cast<ListNode*>(shallow)->GetDown(), nullptr);
  delete shallow;
}

// With COPY_LIST_SKIP, CopyTo returns true and changes nothing; without it, the destination's
// elements are replaced. When one element's clone fails, CopyTo returns false and leaves the
// destination empty. Cloning the source head then fails too, while the source stays intact.
TEST(NodeTree, ListCopyRules)
{
  GeListHead source, destination;
  source.InsertLast(new Element("a"));
  source.InsertLast(new Element("b"));
  destination.InsertLast(new Element("old"));

  EXPECT_TRUE(source.CopyTo(&destination, COPY_LIST_SKIP, nullptr));
  EXPECT_EQ(Names(&destination), "old") << "flag 0x80 leaves the destination untouched";

  EXPECT_TRUE(source.CopyTo(&destination, 0, nullptr));
  EXPECT_EQ(Names(&destination), "a,b") << "the old elements are replaced";

  static_cast<Element*>(source.GetLast())->failClone = true;
  EXPECT_FALSE(source.CopyTo(&destination, 0, nullptr));
  EXPECT_EQ(destination.GetDown(), nullptr) << "a failed copy leaves the destination empty";
  EXPECT_EQ(source.GetClone(0, nullptr), nullptr);
  EXPECT_EQ(Names(&source), "a,b");
}

} // namespace
