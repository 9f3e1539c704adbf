// Index selections: ranges joined and split, walks over ranges, arrays, copies and the file form.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"
#include "geometry/base_select.h"
#include "scene/base_list2d.h"

namespace {

// Collects each range as (first, last) by asking GetRange for range 0, 1, 2 and so on until it
// returns false. The limit is the largest int32, so for the indices used here only running out of
// ranges ends the walk.
std::vector<std::pair<int32, int32>> Ranges(const BaseSelect& s)
{
  std::vector<std::pair<int32, int32>> out;
  int32 first = 0, last = 0;
  for (int32 r = 0; s.GetRange(r, 0x7fffffff, &first, &last); ++r) out.emplace_back(first, last);
  return out;
}

} // namespace

TEST(BaseSelectTest, RangesJoinAndSplit)
{
  BaseSelect s;
  EXPECT_EQ(s.GetCount(), 0);
  EXPECT_FALSE(s.IsSelected(0));
  // Deselecting an index that was never selected still reports success.
  EXPECT_TRUE(s.Deselect(5));
  s.Select(3);
  s.Select(5);
  // 4 lies between the single-index ranges 3 and 5, so selecting it joins them into the one range
  // {3, 5}.
  s.Select(4);
  EXPECT_EQ(Ranges(s), (std::vector<std::pair<int32, int32>>{{3, 5}}));
  // Removing an inner index splits its range in two.
  s.Deselect(4);
  EXPECT_EQ(Ranges(s), (std::vector<std::pair<int32, int32>>{{3, 3}, {5, 5}}));
  s.Deselect(3);
  EXPECT_EQ(Ranges(s), (std::vector<std::pair<int32, int32>>{{5, 5}}));
  // 4 joins the lone range {5, 5}, 3 and 2 extend it downward and 6 extends it upward. That gives
  // {2, 6}, with 6 - 2 + 1 = 5 selected indices.
  s.Select(4);
  s.Select(3);
  s.Select(2);
  s.Select(6);
  EXPECT_EQ(Ranges(s), (std::vector<std::pair<int32, int32>>{{2, 6}}));
  EXPECT_EQ(s.GetCount(), 5);
  int32 first = 0, last = 0;
  EXPECT_FALSE(s.GetRange(0, 4, &first, &last)) << "the range reaches past the limit";
  // A refused range still writes its bounds: first and last come back as 2 and 6, though 6 lies
  // past the limit 4.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 6);
  // There is only one range, so range 1 does not exist.
  EXPECT_FALSE(s.GetRange(1, 10, &first, &last));
  s.DeselectAll();
  EXPECT_EQ(s.GetRangeCount(), 0);
}

TEST(BaseSelectTest, ArraysCopiesAndFiles)
{
  BaseSelect s;
  for (int32 i : {1, 2, 3, 4, 8, 9}) s.Select(i);
  // ToArray(3) gives one byte per index from 0 to 2: index 0 is unselected, while 1 and 2 are
  // selected. The test owns the array and releases it with delete[] through unique_ptr.
  std::unique_ptr<uchar[]> bytes(s.ToArray(3));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[2], 1);
  BaseSelect copy;
  // The index 100 already in the target does not survive CopyTo: afterwards both selections list
  // the same ranges.
  copy.Select(100);
  ASSERT_TRUE(s.CopyTo(&copy));
  EXPECT_EQ(Ranges(copy), Ranges(s));

  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile out;
  ASSERT_TRUE(out.Open(int32(GeFourCC("HLV6")), name, HYPERFILE_WRITE));
  ASSERT_TRUE(s.Write(&out));
  ASSERT_TRUE(out.Close());
  // The written bytes are copied out before Free, because the read below works on this copy.
  std::vector<uchar> data(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  // The 1 + 2 * 2 values are the range count plus the first and last index of each of the two
  // ranges {1, 4} and {8, 9}.
  EXPECT_EQ(data.size(), 8u + 9 + 5 * (1 + 2 * 2) + 1) << "the count and two LONG values per range";
  Filename in;
  in.SetMemoryRead(data.data(), int32(data.size()));
  HyperFile hf;
  ASSERT_TRUE(hf.Open(int32(GeFourCC("HLV6")), in, HYPERFILE_READ));
  uchar type = 0;
  int32 id = 0, level = 0;
  // Read is called after the value type and chunk start have been consumed, and it takes the
  // chunk's id and level from that header.
  ASSERT_TRUE(hf.ReadValueType(&type) && hf.ReadChunkStart(&id, &level));
  BaseSelect back;
  // With an id that does not match the chunk, Read returns false. The next Read with the chunk's
  // own id still succeeds and restores every range.
  EXPECT_FALSE(back.Read(&hf, 110012, level));
  ASSERT_TRUE(back.Read(&hf, id, level));
  EXPECT_EQ(Ranges(back), Ranges(s));
}

// Remap takes a VariableChanged made of the old count, the new count and an optional map from old
// to new index, where -1 deletes.
TEST(BaseSelectTest, RenumberingsMoveTheSelectedIndices)
{
  using Ranges_ = std::vector<std::pair<int32, int32>>;
  // Keeps old 0 as 0, deletes 1, moves 2 and 3 to 1 and 2, and deletes 4, so five elements become
  // three.
  int32 deletes[] = {0, -1, 1, 2, -1};
  int32 swaps[] = {2, 7, 0}; // 7 lies outside the new count: the element goes
  // In the edge rows an edge index is polygon × 4 + side. With swaps, edge 1 of polygon 0 moves to
  // polygon 2 as 2 × 4 + 1 = 9, and edges 8 and 11 of polygon 2 become 0 and 3.
  const struct
  {
    const char* what;
    std::vector<int32> selected;
    VariableChanged change;
    bool edges;
    Ranges_ expected;
  } cases[] = {
    {"deleted elements close the gaps", {0, 1, 2, 3, 4}, {5, 3, deletes}, false, {{0, 2}}},
    {"without a map indices stay below the new count", {0, 1, 2, 3, 4}, {5, 3, nullptr}, false, {{0, 2}}},
    {"indices past the old count are dropped", {1, 6}, {5, 8, nullptr}, false, {{1, 1}}},
    {"entries outside the new count delete", {0, 1, 2}, {3, 3, swaps}, false, {{0, 0}, {2, 2}}},
    {"edges of polygons past the new count go", {4, 5, 6, 7}, {2, 1, deletes + 1}, true, Ranges_{}},
    {"edges of a deleted polygon go", {0, 3, 4, 7}, {2, 1, deletes}, true, {{0, 0}, {3, 3}}},
    {"edges follow a reordering side by side", {1, 8, 11}, {3, 3, swaps}, true, {{0, 0}, {3, 3}, {9, 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BaseSelect s;
    for (int32 i : c.selected) s.Select(i);
    VariableChanged change = c.change;
    ASSERT_TRUE(c.edges ? s.RemapEdges(&change) : s.Remap(&change));
    EXPECT_EQ(Ranges(s), c.expected);
  }
  // EdgeSelect::Remap renumbers edges directly: with the map {-1, 0}, polygon 1's edges 4 to 7
  // move to polygon 0 as 0 to 3.
  EdgeSelect edges;
  for (int32 e = 4; e <= 7; ++e) edges.Select(e);
  int32 map[] = {-1, 0};
  VariableChanged change{2, 1, map};
  ASSERT_TRUE(edges.Remap(&change));
  EXPECT_EQ(Ranges(edges), (Ranges_{{0, 3}}));
  const uchar bytes[] = {0, 1, 1, 0, 1};
  BaseSelect fromArray;
  // Each nonzero byte selects its index, so bytes 1, 2 and 4 become the ranges {1, 2} and {4, 4}.
  ASSERT_TRUE(fromArray.FromArray(bytes, 5));
  EXPECT_EQ(Ranges(fromArray), (Ranges_{{1, 2}, {4, 4}}));
}
