/*
 * Checks SortSearch's byte-wise Sort and Search through small subclasses that supply only Compare.
 * Integers of many shapes are sorted and checked against std::sort. 3-byte and 12-byte records
 * must move as whole elements. Search must return the first of several equal elements, and null
 * for a missing key or for any null or zero argument.
 */
#include "foundation/ge_sort_search.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Compares instead of subtracting, so the result stays -1, 0 or 1 for any pair of int32 values and
// cannot overflow.
struct IntOrder : SortSearch
{
  int32 Compare(const void* a, const void* b) override
  {
    const int32 x = *static_cast<const int32*>(a), y = *static_cast<const int32*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
};

// A 3-byte element (swapped byte by byte) ordered by its first byte.
struct Triple
{
  uchar key, a, b;
};
// Both keys lie in 0..255, so the widened difference always has the right sign. Only the key byte
// decides the order, which lets the test see whether a and b travel with it.
struct TripleOrder : SortSearch
{
  int32 Compare(const void* x, const void* y) override
  {
    return int32(static_cast<const Triple*>(x)->key) - int32(static_cast<const Triple*>(y)->key);
  }
};

// A 12-byte element (swapped a word at a time) ordered by its middle word.
struct Record
{
  int32 before, key, after;
};
struct RecordOrder : SortSearch
{
  int32 Compare(const void* x, const void* y) override
  {
    const int32 a = static_cast<const Record*>(x)->key, b = static_cast<const Record*>(y)->key;
    return a < b ? -1 : a > b ? 1 : 0;
  }
};

TEST(SortSearchTest, SortsIntegersOfManyShapes)
{
  std::mt19937 random(7);
  const std::vector<std::vector<int32>> inputs = {
    {}, {5}, {2, 1}, {1, 2, 3, 4}, {4, 3, 2, 1}, {3, 3, 3}, {9, -2, 7, 7, 0, -2, 100, 5},
  };
  std::vector<std::vector<int32>> all = inputs;
  std::vector<int32> big(1000);
  // The fixed seed gives the same 1000 values on every run. They lie in -100..99, so there are
  // many duplicates among only 200 possible values.
  for (int32& v : big) v = int32(random() % 200) - 100;
  all.push_back(big);
  IntOrder order;
  // values is taken by copy, so each case sorts its own vector while expected comes from std::sort
  // on the same input.
  for (std::vector<int32> values : all) {
    std::vector<int32> expected = values;
    std::sort(expected.begin(), expected.end());
    order.Sort(values.data(), int32(values.size()), sizeof(int32));
    EXPECT_EQ(values, expected);
  }
}

TEST(SortSearchTest, SortsOddAndWordSizedElementsWhole)
{
  Triple triples[] = {{5, 50, 51}, {1, 10, 11}, {3, 30, 31}, {2, 20, 21}, {4, 40, 41}};
  TripleOrder().Sort(triples, 5, sizeof(Triple));
  for (int32 i = 0; i < 5; ++i) {
    // Each payload was built from its key (10 times the key and that plus 1), so a mismatch here
    // shows an element that was split apart during a swap.
    EXPECT_EQ(triples[i].key, i + 1);
    EXPECT_EQ(triples[i].a, (i + 1) * 10);
    EXPECT_EQ(triples[i].b, (i + 1) * 10 + 1);
  }
  Record records[] = {{-3, 3, 30}, {-1, 1, 10}, {-2, 2, 20}};
  RecordOrder().Sort(records, 3, sizeof(Record));
  for (int32 i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].key, i + 1);
    EXPECT_EQ(records[i].before, -(i + 1));
    EXPECT_EQ(records[i].after, (i + 1) * 10);
  }
}

TEST(SortSearchTest, SearchFindsTheFirstOfEqualElements)
{
  const int32 values[] = {2, 4, 4, 4, 7};
  struct Case
  {
    int32 key;
    int32 index; // -1: not found
  };
  // In {2, 4, 4, 4, 7}, key 4 must give index 1, the first of three equals. Keys below, between
  // and above the stored values give -1.
  const Case cases[] = {{4, 1}, {2, 0}, {7, 4}, {1, -1}, {3, -1}, {5, -1}, {8, -1}};
  IntOrder order;
  for (const Case& c : cases) {
    const void* found = order.Search(&c.key, values, 5, sizeof(int32));
    if (c.index < 0)
      EXPECT_EQ(found, nullptr) << c.key;
    else
      EXPECT_EQ(found, &values[c.index]) << c.key;
  }
  const int32 same[] = {6, 6, 6, 6, 6, 6};
  const int32 six = 6;
  // Equal runs at the very start, and after one smaller value, must report the first element of
  // the run, not whichever equal element a halving step lands on.
  EXPECT_EQ(order.Search(&six, same, 6, sizeof(int32)), &same[0]);
  const int32 tail[] = {1, 6, 6, 6, 6, 6, 6, 6};
  EXPECT_EQ(order.Search(&six, tail, 8, sizeof(int32)), &tail[1]);
}

TEST(SortSearchTest, SearchRefusesNullAndZeroArguments)
{
  const int32 values[] = {1, 2, 3};
  const int32 key = 2;
  IntOrder order;
  // Each of a null key, a null array, a zero count or a zero element size alone makes Search
  // return null. The last call shows that the same arguments otherwise succeed.
  EXPECT_EQ(order.Search(nullptr, values, 3, 4), nullptr);
  EXPECT_EQ(order.Search(&key, nullptr, 3, 4), nullptr);
  EXPECT_EQ(order.Search(&key, values, 0, 4), nullptr);
  EXPECT_EQ(order.Search(&key, values, 3, 0), nullptr);
  EXPECT_EQ(order.Search(&key, values, 3, 4), &values[1]);
}

} // namespace
