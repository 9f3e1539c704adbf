/*
 * Checks PoolList, a list of fixed-size records copied in by value. The tests cover capacity
 * growth, index and count limits, copying between lists of the same record size, freeing, and the
 * ready-made forms for 56-byte records, 12-byte records and pointers.
 */
#include "foundation/pool_list.h"

#include <gtest/gtest.h>

namespace {

// The first append allocates 8 slots and the ninth doubles the capacity to 16. Each record is a
// copy of the appended int32, so the loop variable can change afterwards.
TEST(PoolList, GrowsByDoublingFromEight)
{
  PoolList list(int32(sizeof(int32)));
  EXPECT_FALSE(list.HasItems());
  EXPECT_EQ(list.GetItem(0), nullptr);
  for (int32 i = 0; i < 9; ++i) {
    ASSERT_TRUE(list.Append(&i));
    EXPECT_EQ(list.GetCapacity(), i < 8 ? 8 : 16);
  }
  EXPECT_EQ(list.GetCount(), 9);
  for (int32 i = 0; i < 9; ++i) EXPECT_EQ(*static_cast<int32*>(list.GetItem(i)), i);
  EXPECT_TRUE(list.HasItems());
}

// GetItem answers any index below the capacity, even past the count. SetCount accepts values from
// 0 up to one below the capacity, here 7 of 8.
TEST(PoolList, IndexAndCountAreCheckedAgainstTheCapacity)
{
  PoolList list(4);
  const int32 v = 7;
  list.Append(&v);
  EXPECT_NE(list.GetItem(1), nullptr) << "the first slot past the count";
  EXPECT_EQ(list.GetItem(8), nullptr);
  EXPECT_EQ(list.GetItem(-1), nullptr);
  EXPECT_FALSE(list.SetCount(-1));
  EXPECT_FALSE(list.SetCount(8));
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_TRUE(list.SetCount(7));
  EXPECT_EQ(list.GetCount(), 7);
}

// Capacity only grows. CopyTo gives the destination the source's capacity and its own copy of the
// records. It fails for a destination with another record size, without allocating there. After
// Free, a request for 0x7FFFFFFF records of 12 bytes is refused.
TEST(PoolList, CapacityCopyAndFree)
{
  PoolList list(12);
  EXPECT_TRUE(list.SetCapacity(20));
  EXPECT_EQ(list.GetCapacity(), 20);
  EXPECT_TRUE(list.SetCapacity(5));
  EXPECT_EQ(list.GetCapacity(), 20) << "a smaller capacity does nothing";
  const char record[12] = "abcdefghijk";
  list.Append(record);

  PoolList copy(12);
  const char other[12] = "zzzzzzzzzzz";
  copy.Append(other);
  ASSERT_TRUE(list.CopyTo(&copy));
  EXPECT_EQ(copy.GetCount(), 1);
  EXPECT_EQ(copy.GetCapacity(), 20);
  EXPECT_STREQ(static_cast<const char*>(copy.GetItem(0)), "abcdefghijk");
  EXPECT_NE(copy.GetItem(0), list.GetItem(0));

  PoolList wrongSize(4);
  EXPECT_FALSE(list.CopyTo(&wrongSize));
  EXPECT_EQ(wrongSize.GetCapacity(), 0);

  list.Free();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCapacity(), 0);
  EXPECT_FALSE(list.SetCapacity(int32(0x7FFFFFFF))) << "a block beyond 2 GB is refused";
}

// Each Init form resets the element size of an existing list. The pointer form stores the pointers
// themselves, which GetPtr reads back.
TEST(PoolList, ReadyMadeForms)
{
  PoolList list(1);
  PoolList::InitPool56(&list);
  EXPECT_EQ(list.GetElementSize(), 56);
  PoolList::InitDependencyPool(&list);
  EXPECT_EQ(list.GetElementSize(), 12);
  PoolList::InitPtrPool(&list);
  int a, b;
  ASSERT_TRUE(PoolList::AppendPtr(&list, &a));
  ASSERT_TRUE(PoolList::AppendPtr(&list, &b));
  EXPECT_EQ(list.GetPtr(0), &a);
  EXPECT_EQ(list.GetPtr(1), &b);
}

} // namespace
