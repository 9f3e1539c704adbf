// Copying elements that link to each other: the front CopyTo opens an alias table, the element classes
// record their copies and links in it, and the links of the copies end on the copied elements.
#include <gtest/gtest.h>

#include <new>

#include "foundation/ge_alias_table.h"
#include "foundation/ge_list_head.h"
#include "foundation/ge_smart_link.h"

namespace {

class Linked : public ListNode
{
public:
  Linked() : target(this) {}
  int32 GetType() const override { return 900003; }

  Atom* GetClone(int32 flags, AliasTable* translator) override
  {
    auto* clone = new (std::nothrow) Linked;
    if (clone != nullptr && !CopyTo(clone, flags, translator)) {
      delete clone;
      return nullptr;
    }
    return clone;
  }

  SmartLinkTarget target;
  SmartLink link{this};

protected:
  bool CopyData(Atom* destination, int32, AliasTable* translator) override
  {
    auto* copy = static_cast<Linked*>(destination);
    if (translator == nullptr) {
      link.CopyTo(&copy->link, nullptr);
      return true;
    }
    uchar key[8];
    target.GetKey(key);
    if (!translator->AddCopy(key, &copy->target)) return false;
    if (SmartLinkTarget* linked = link.GetTarget()) {
      linked->GetKey(key);
      if (!translator->AddLink(key, &copy->link, linked)) return false;
    }
    return true;
  }
};

TEST(CopyLinks, LinksBetweenCopiedElementsMoveToTheCopies)
{
  GeListHead scene;
  auto* a = new Linked;
  auto* b = new Linked;
  scene.InsertLast(b); // the link is copied before its target
  scene.InsertLast(a);
  ASSERT_TRUE(b->link.SetLink(&a->target));

  Atom* clone = scene.GetClone(0, nullptr);
  ASSERT_NE(clone, nullptr);
  auto* copy = static_cast<GeListHead*>(clone);
  auto* b2 = static_cast<Linked*>(copy->GetFirst());
  auto* a2 = static_cast<Linked*>(copy->GetLast());
  EXPECT_EQ(b2->link.GetLink(), a2);
  EXPECT_EQ(b->link.GetLink(), a) << "the source keeps its link";
  delete clone;
  EXPECT_EQ(b->link.GetLink(), a);
}

TEST(CopyLinks, LinksToElementsNotCopiedStayOnTheSource)
{
  Linked a, b;
  ASSERT_TRUE(b.link.SetLink(&a.target));
  Linked copy;
  ASSERT_TRUE(b.CopyTo(&copy, 0, nullptr));
  EXPECT_EQ(copy.link.GetLink(), &a);
}

TEST(CopyLinks, AnElementNoLinkPointsAtRecordsNothing)
{
  Linked a, copy;
  uchar key[8];
  a.target.GetKey(key);
  for (uchar byte : key) EXPECT_EQ(byte, 0);
  EXPECT_TRUE(a.CopyTo(&copy, 0, nullptr));
  EXPECT_EQ(copy.link.GetLink(), nullptr);
}

} // namespace
