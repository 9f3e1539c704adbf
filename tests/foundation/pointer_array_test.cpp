/*
 * Checks PointerArray, a growable array of raw pointers. The tests cover how its capacity grows
 * from a first capacity and a step, how SetAt pads with nulls, and how Pop, RemoveAt, Find and
 * Flush treat count, capacity and null items. P turns small integers into distinct pointer values
 * to compare.
 */
#include "foundation/ge_pointer_array.h"

#include <gtest/gtest.h>

namespace {

void* P(intptr_t value) { return reinterpret_cast<void*>(value); }

// With step 0 the capacity doubles from the first capacity, e.g. 1,2,4,8,16. With step 5 it grows
// by five each time: 3,8,13,18. Pushes continue until that many distinct capacities have been
// seen.
TEST(PointerArrayTest, GrowthFollowsFirstCapacityAndStep)
{
  struct Case
  {
    int32 first, step;
    std::vector<int32> capacities;
  };
  const Case cases[] = {
    {1, 0, {1, 2, 4, 8, 16}},
    {4, 0, {4, 8, 16}},
    {3, 5, {3, 8, 13, 18}},
  };
  for (const Case& c : cases) {
    PointerArray array(c.first, c.step);
    std::vector<int32> seen;
    for (int32 i = 0; seen.size() < c.capacities.size(); ++i) {
      ASSERT_TRUE(array.Push(P(i + 1)));
      if (seen.empty() || seen.back() != array.GetCapacity()) seen.push_back(array.GetCapacity());
    }
    EXPECT_EQ(seen, c.capacities) << "first " << c.first << " step " << c.step;
  }
}

// A first capacity of zero with step 0 leaves no room to grow, so Grow and Push both fail and
// nothing changes.
TEST(PointerArrayTest, FirstCapacityZeroCannotGrow)
{
  PointerArray array(0, 0);
  EXPECT_FALSE(array.Grow());
  EXPECT_FALSE(array.Push(P(1)));
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_EQ(array.GetCapacity(), 0);
}

// SetAt past the count raises the count to index plus one and fills the gap with nulls. A negative
// index is refused.
TEST(PointerArrayTest, SetAtBeyondCountFillsWithNulls)
{
  PointerArray array;
  ASSERT_TRUE(array.SetAt(3, P(9)));
  ASSERT_EQ(array.GetCount(), 4);
  EXPECT_EQ(array.GetAt(0), nullptr);
  EXPECT_EQ(array.GetAt(1), nullptr);
  EXPECT_EQ(array.GetAt(2), nullptr);
  EXPECT_EQ(array.GetAt(3), P(9));
  EXPECT_TRUE(array.SetAt(1, P(5)));
  EXPECT_EQ(array.GetAt(1), P(5));
  EXPECT_EQ(array.GetCount(), 4);
  EXPECT_FALSE(array.SetAt(-1, P(1)));
}

// After the last two items are removed, SetAt(3) must write null at index 2 rather than leave the
// earlier value 3 visible there.
TEST(PointerArrayTest, SetAtAfterRemoveClearsStaleSlots)
{
  PointerArray array;
  for (int32 i = 1; i <= 4; ++i) array.Push(P(i));
  array.RemoveAt(3);
  array.RemoveAt(2);
  ASSERT_TRUE(array.SetAt(3, P(7)));
  EXPECT_EQ(array.GetAt(2), nullptr);
  EXPECT_EQ(array.GetAt(3), P(7));
}

// Pop on an empty array answers null. A null last item is returned but not removed, so the count
// stays 2 until that slot holds a non-null pointer.
TEST(PointerArrayTest, PopKeepsANullLastItem)
{
  PointerArray array;
  EXPECT_EQ(array.Pop(), nullptr);
  array.Push(P(1));
  array.Push(nullptr);
  EXPECT_EQ(array.Pop(), nullptr);
  EXPECT_EQ(array.GetCount(), 2);
  array.SetAt(1, P(2));
  EXPECT_EQ(array.Pop(), P(2));
  EXPECT_EQ(array.Pop(), P(1));
  EXPECT_EQ(array.GetCount(), 0);
}

// An index equal to the count, or a negative index, is refused. Removing index 1 from 1..5 shifts
// 3, 4 and 5 down.
TEST(PointerArrayTest, RemoveAtClosesTheGap)
{
  PointerArray array;
  for (int32 i = 1; i <= 5; ++i) array.Push(P(i));
  EXPECT_FALSE(array.RemoveAt(5));
  EXPECT_FALSE(array.RemoveAt(-1));
  EXPECT_TRUE(array.RemoveAt(1));
  ASSERT_EQ(array.GetCount(), 4);
  const intptr_t expected[] = {1, 3, 4, 5};
  for (int32 i = 0; i < 4; ++i) EXPECT_EQ(array.GetAt(i), P(expected[i]));
}

// Thirteen items, with 100 and 101 repeated at the end. Find and FindIndex both return the first
// position of each value, and -1 for an absent value or for null.
TEST(PointerArrayTest, FindAtEveryPositionAroundTheFiveItemStep)
{
  PointerArray array;
  for (int32 i = 0; i < 13; ++i) array.Push(P(100 + i % 11)); // 100..110, then 100, 101 again
  for (int32 i = 0; i < 11; ++i) {
    EXPECT_EQ(array.Find(P(100 + i)), i);
    EXPECT_EQ(array.FindIndex(P(100 + i)), i);
  }
  EXPECT_EQ(array.Find(P(99)), -1);
  EXPECT_EQ(array.Find(nullptr), -1);
}

// Flush drops count, capacity and storage, and the next Push starts again from the first capacity
// of 2.
TEST(PointerArrayTest, FlushReleasesEverything)
{
  PointerArray array(2, 3);
  for (int32 i = 1; i <= 6; ++i) array.Push(P(i));
  array.Flush();
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_EQ(array.GetCapacity(), 0);
  EXPECT_EQ(array.GetItems(), nullptr);
  EXPECT_TRUE(array.Push(P(1)));
  EXPECT_EQ(array.GetCapacity(), 2);
}

} // namespace
