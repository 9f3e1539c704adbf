#include "foundation/ge_edge_hash.h"

#include <gtest/gtest.h>

namespace {

TEST(EdgeHashTest, WithoutATableEveryEdgeIsNew)
{
  EdgeHash hash;
  EXPECT_TRUE(hash.Mark(1, 2, 0));
  EXPECT_TRUE(hash.Mark(1, 2, 0));
  EXPECT_EQ(hash.GetCount(), 0);
  hash.Clear(); // nothing to clear
}

TEST(EdgeHashTest, MarksInEitherDirectionAndByTag)
{
  struct Step
  {
    int32 a, b, tag;
    bool result;
  };
  const Step steps[] = {
    {3, 5, 1, true},   {5, 3, 1, false}, // same edge, other direction
    {3, 5, 2, true},                     // another tag overwrites the entry
    {3, 5, 1, true},   {3, 7, 9, true},     {7, 3, 9, false},
    {0, 255, 0, true}, {256, 511, 0, true}, // both fall on entry 1 * 256 + 0 and displace each other
    {0, 255, 0, true}, {0, 255, 0, false},
  };
  EdgeHash hash;
  ASSERT_TRUE(hash.Init());
  int32 count = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(hash.Mark(s.a, s.b, s.tag), s.result) << s.a << "," << s.b << " tag " << s.tag;
    count += s.result;
  }
  EXPECT_EQ(hash.GetCount(), count);
}

TEST(EdgeHashTest, ClearMakesEdgesNewAndKeepsTheCount)
{
  EdgeHash hash;
  ASSERT_TRUE(hash.Init());
  ASSERT_TRUE(hash.Init()); // the table exists already
  EXPECT_TRUE(hash.Mark(10, 20, 4));
  EXPECT_FALSE(hash.Mark(20, 10, 4));
  hash.Clear();
  EXPECT_EQ(hash.GetCount(), 1);
  EXPECT_TRUE(hash.Mark(10, 20, 4));
  hash.Free();
  EXPECT_TRUE(hash.Mark(10, 20, 4));
}

TEST(EdgeHashTest, ZeroTagOnACleanTableIsNew)
{
  // The stored indices are one more than the point indices, so a cleared entry matches no edge.
  EdgeHash hash;
  ASSERT_TRUE(hash.Init());
  EXPECT_TRUE(hash.Mark(0, 0, 0));
  EXPECT_FALSE(hash.Mark(0, 0, 0));
}

} // namespace
