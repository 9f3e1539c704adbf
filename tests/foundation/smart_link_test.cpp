/*
 * Checks smart links, the alias table used when copying, and the recursive lock. A SmartLinkTarget
 * stands for an element and carries an 8-byte key once it is first linked. A SmartLink resolves to
 * the element while its target lives and is enabled. The alias table pairs copied links with
 * copied targets by that key, in either order, and Translate then resolves what is left. The lock
 * tests check nesting depth, other threads, and a break test that ends a wait.
 */
#include "foundation/ge_alias_table.h"
#include "foundation/ge_recursive_lock.h"
#include "foundation/ge_smart_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Holds a target's 8-byte key by value, so tests can compare keys or check for all zero.
struct Key
{
  uchar bytes[8];
  bool IsZero() const
  {
    for (uchar b : bytes)
      if (b != 0) return false;
    return true;
  }
};

Key KeyOf(const SmartLinkTarget& target)
{
  Key key;
  target.GetKey(key.bytes);
  return key;
}

// Only the addresses are used: these ints serve as distinct element and holder pointers.
int g_elementA, g_elementB, g_holder1, g_holder2;

// A link answers null while its target is disabled but keeps the target, and a copied link follows
// the same target. When the target is destroyed, both links drop to null and lose it.
TEST(SmartLink, FollowsTargetLifeAndEnabling)
{
  SmartLink first, second;
  {
    SmartLinkTarget target(&g_elementA);
    EXPECT_TRUE(KeyOf(target).IsZero()) << "no link yet";
    ASSERT_TRUE(first.SetLink(&target));
    first.CopyTo(&second, nullptr);
    EXPECT_EQ(first.GetLink(), &g_elementA);
    EXPECT_EQ(second.GetLink(), &g_elementA);
    EXPECT_FALSE(KeyOf(target).IsZero());
    // The test expects the key in its first four bytes, with the upper four zero.
    EXPECT_EQ(
      KeyOf(target).bytes[4] | KeyOf(target).bytes[5] | KeyOf(target).bytes[6] | KeyOf(target).bytes[7], 0);

    target.SetEnabled(0);
    EXPECT_EQ(first.GetLink(), nullptr);
    EXPECT_EQ(first.GetTarget(), &target);
    target.SetEnabled(1);
    EXPECT_EQ(first.GetLink(), &g_elementA);
  }
  EXPECT_EQ(first.GetLink(), nullptr);
  EXPECT_EQ(second.GetLink(), nullptr);
  EXPECT_EQ(first.GetTarget(), nullptr);
}

// Three targets are made in turn at the same stack address, and each must get a key different from
// the one before.
TEST(SmartLink, KeysAreSerialsThatNeverRepeat)
{
  Key previous{};
  for (int i = 0; i < 3; ++i) {
    SmartLinkTarget target(&g_elementA);
    SmartLink link;
    link.SetLink(&target);
    const Key key = KeyOf(target);
    EXPECT_NE(std::memcmp(key.bytes, previous.bytes, 8), 0)
      << "a target made at the same address gets a new key";
    previous = key;
  }
}

// GetFirstLink and GetNextLink walk a target's links in the order they were set and answer each
// link's holder. TakeLinks moves every link to b and clears a's key. MoveTo hands a link over and
// leaves the source empty.
TEST(SmartLink, WalkTakeLinksAndMove)
{
  SmartLinkTarget a(&g_elementA), b(&g_elementB);
  SmartLink l1(&g_holder1), l2(&g_holder2), l3;
  l1.SetLink(&a);
  l2.SetLink(&a);
  l3.SetLink(&a);
  SmartLinkNode* cursor = nullptr;
  EXPECT_EQ(a.GetFirstLink(&cursor), &g_holder1);
  EXPECT_EQ(a.GetNextLink(&cursor), &g_holder2);
  EXPECT_NE(a.GetNextLink(&cursor), nullptr) << "a link without holder answers the shared empty holder";
  EXPECT_EQ(a.GetNextLink(&cursor), nullptr);

  a.TakeLinks(&b);
  EXPECT_EQ(l1.GetLink(), &g_elementB);
  EXPECT_EQ(l3.GetLink(), &g_elementB);
  EXPECT_TRUE(KeyOf(a).IsZero());
  EXPECT_EQ(b.GetFirstLink(&cursor), &g_holder1);

  SmartLink moved;
  l1.MoveTo(&moved);
  EXPECT_EQ(l1.GetLink(), nullptr);
  EXPECT_EQ(moved.GetLink(), &g_elementB);
  moved.Clear();
  EXPECT_EQ(moved.GetLink(), nullptr);
}

// The copy of a scene: element A is copied to A', and a link to A is copied too.
struct CopyFixture
{
  // source stands for element A, with the link original and the key taken from it. copy stands for
  // A' and starts unlinked.
  SmartLinkTarget source{&g_elementA};
  SmartLink original;
  SmartLinkTarget copy{&g_elementB};
  SmartLink copiedLink;
  Key key;
  CopyFixture()
  {
    original.SetLink(&source);
    key = KeyOf(source);
  }
};

// A link registered before its copy waits for the copy; one registered after points at the copy at
// once. Either way Translate empties the table, and the original link stays on A.
TEST(AliasTable, CopiedLinksFollowCopiedElementsInEitherOrder)
{
  for (bool linkFirst : {true, false}) {
    SCOPED_TRACE(linkFirst ? "link first" : "copy first");
    CopyFixture f;
    AliasTable* table = nullptr;
    ASSERT_TRUE(AliasTable::Alloc(&table));
    if (linkFirst) {
      ASSERT_TRUE(table->AddLink(f.key.bytes, &f.copiedLink, &f.source));
      ASSERT_TRUE(table->AddCopy(f.key.bytes, &f.copy));
    } else {
      ASSERT_TRUE(table->AddCopy(f.key.bytes, &f.copy));
      ASSERT_TRUE(table->AddLink(f.key.bytes, &f.copiedLink, &f.source));
      EXPECT_EQ(f.copiedLink.GetLink(), &g_elementB) << "points at the copy at once";
    }
    table->Translate(true);
    EXPECT_EQ(table->GetCount(), 0);
    AliasTable::Free(&table);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(f.copiedLink.GetLink(), &g_elementB);
    EXPECT_EQ(f.original.GetLink(), &g_elementA);
  }
}

// A link whose source never gets a copy is pointed back at the source when Translate is given
// true, and emptied when it is given false.
TEST(AliasTable, LinksWithoutACopyGoBackOrBecomeEmpty)
{
  for (bool giveBack : {true, false}) {
    CopyFixture f;
    AliasTable* table = nullptr;
    ASSERT_TRUE(AliasTable::Alloc(&table));
    table->AddLink(f.key.bytes, &f.copiedLink, &f.source);
    table->Translate(giveBack);
    AliasTable::Free(&table);
    EXPECT_EQ(f.copiedLink.GetLink(), giveBack ? &g_elementA : nullptr);
    EXPECT_EQ(f.original.GetLink(), &g_elementA);
  }
}

// When the source target is destroyed before Translate, the pending link becomes empty even when
// Translate is given true.
TEST(AliasTable, SourceThatDiedIsNotFollowed)
{
  SmartLink copiedLink;
  AliasTable* table = nullptr;
  ASSERT_TRUE(AliasTable::Alloc(&table));
  {
    CopyFixture f;
    table->AddLink(f.key.bytes, &copiedLink, &f.source);
  }
  table->Translate(true);
  AliasTable::Free(&table);
  EXPECT_EQ(copiedLink.GetLink(), nullptr);
}

// AddCopy with this key still drops the links already on the copy. AddLink succeeds but leaves the
// link empty and adds no entry.
TEST(AliasTable, ZeroKeysNameNothing)
{
  const uchar zero[8] = {};
  SmartLinkTarget copy(&g_elementB);
  SmartLink onCopy;
  onCopy.SetLink(&copy);
  SmartLink link;
  link.SetLink(&copy);
  AliasTable* table = nullptr;
  ASSERT_TRUE(AliasTable::Alloc(&table));
  EXPECT_TRUE(table->AddCopy(zero, &copy));
  EXPECT_EQ(onCopy.GetLink(), nullptr) << "the copy's own links are dropped first";
  link.SetLink(&copy);
  EXPECT_TRUE(table->AddLink(zero, &link, nullptr));
  EXPECT_EQ(link.GetLink(), nullptr);
  EXPECT_EQ(table->GetCount(), 0);
  AliasTable::Free(&table);
}

// Three takes on one thread give depth 3. While the lock is held, another thread's TryLock fails
// and its Unlock changes nothing. Only after the owner's three unlocks does the other thread get
// the lock and release it itself.
TEST(RecursiveLock, NestedTakesNeedAsManyUnlocks)
{
  RecursiveLock lock;
  ASSERT_TRUE(lock.Lock());
  ASSERT_TRUE(lock.Lock());
  ASSERT_TRUE(lock.TryLock());
  EXPECT_EQ(lock.GetDepth(), 3);

  auto otherTries = [&] {
    bool got = false;
    std::thread([&] {
      got = lock.TryLock();
      lock.Unlock(); // not the holder (or releases its own take)
    }).join();
    return got;
  };
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(otherTries());
    EXPECT_EQ(lock.GetDepth(), 3 - i) << "an unlock by another thread changes nothing";
    lock.Unlock();
  }
  EXPECT_TRUE(otherTries());
  lock.Unlock();
  EXPECT_EQ(lock.GetDepth(), 0);
}

// The waiting thread's Lock calls TestBreak, which answers nonzero on its third call. Lock then
// returns false and the holder's depth stays 1.
TEST(RecursiveLock, BreakerStopsTheWait)
{
  RecursiveLock lock;
  ASSERT_TRUE(lock.Lock());
  struct Breaker : GeBreakTest
  {
    int32 TestBreak() override { return ++calls >= 3; }
    int calls = 0;
  };
  bool result = true;
  Breaker breaker;
  std::thread([&] { result = lock.Lock(&breaker); }).join();
  EXPECT_FALSE(result);
  EXPECT_EQ(breaker.calls, 3);
  EXPECT_EQ(lock.GetDepth(), 1);
  lock.Unlock();
}

} // namespace
