// Container storage: insertion, typed set rules, the change counter, copying, comparison, iteration.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/ge_debug_sink.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_string.h"
#include "foundation/marker.h"

namespace {
// The stored kind of a numeric entry wins over the setter's kind: a long written over a real is
// stored as 3.0, and a real written over a long is truncated toward zero, so 2.9 becomes 2.
TEST(BaseContainerTest, SetDataKeepsTheKindOfNumericEntries)
{
  BaseContainer bc;
  bc.SetFloat(1, 2.5f);
  bc.SetInt(1, 3); // a long set on a real entry stays a real
  EXPECT_EQ(bc.GetData(1)->GetType(), DA_REAL);
  EXPECT_EQ(bc.GetFloat(1), 3.0f);
  bc.SetInt(2, 7);
  bc.SetFloat(2, 2.9f); // a real set on a long entry is truncated
  EXPECT_EQ(bc.GetData(2)->GetType(), DA_LONG);
  EXPECT_EQ(bc.GetInt(2), 2);
  // Entry 3 is created as a real; reading it as a long truncates toward zero, so -2.7 gives -2,
  // not -3.
  bc.SetFloat(3, -2.7f);
  EXPECT_EQ(bc.GetInt(3), -2);
}

TEST(BaseContainerTest, DirtyCountsOnlyRealChanges)
{
  BaseContainer bc;
  bc.SetFloat(1, 1.0f);
  uint16 dirty = bc.GetDirty();
  float nudged;
  int32 bits;
  float one = 1.0f;
  // memcpy moves the float's bit pattern into an integer and back without breaking aliasing rules,
  // so the value can be nudged by three units of its last place.
  std::memcpy(&bits, &one, 4);
  bits += 3; // fewer than 8 units of the float pattern
  std::memcpy(&nudged, &bits, 4);
  // A float that close to the stored one counts as equal and leaves the change counter alone.
  bc.SetFloat(1, nudged);
  EXPECT_EQ(bc.GetDirty(), dirty);
  bc.SetString(2, String("a"));
  dirty = bc.GetDirty();
  bc.SetString(2, String("b"));
  bc.SetString(2, String("b"));
  // Only the first write of "b" is a change; the uint16 cast keeps the comparison right if the
  // counter wraps past 65535.
  EXPECT_EQ(bc.GetDirty(), uint16(dirty + 1));
  // Two empty values are never equal: setting one over an empty entry counts as a change.
  bc.SetData(3, ContainerData());
  dirty = bc.GetDirty();
  bc.SetData(3, ContainerData());
  EXPECT_EQ(bc.GetDirty(), uint16(dirty + 1));
  bc.ClearDirty();
  EXPECT_FALSE(bc.IsDirty());
  bc.SetDirty();
  EXPECT_TRUE(bc.IsDirty());
}

// Container id 77 is kept apart from the entries; InsData always appends, even for an id already
// present.
TEST(BaseContainerTest, InsertFindRemoveAndIndices)
{
  BaseContainer bc(77);
  EXPECT_EQ(bc.GetId(), 77);
  bc.InsData(5, ContainerData(int32(1)));
  bc.InsData(5, ContainerData(int32(2)));  // a second entry with the same id
  bc.InsData(-5, ContainerData(int32(3))); // stored as -1
  EXPECT_EQ(bc.GetCount(), 3);
  // With duplicate ids, lookups find the first entry; the id -5 was stored as -1.
  EXPECT_EQ(bc.GetInt(5), 1);
  EXPECT_EQ(bc.GetIndexId(2), -1);
  EXPECT_EQ(bc.GetInt(-1), 3);
  // Any negative id is looked up as -1, so -7 finds the entry at index 2.
  EXPECT_EQ(bc.FindIndex(-7), 2);
  EXPECT_EQ(bc.FindIndex(9), -1);
  EXPECT_EQ(bc.GetData(9)->GetType(), DA_NIL);
  // Out-of-range indices give a null pointer or the id -1.
  EXPECT_EQ(bc.GetIndexData(3), nullptr);
  EXPECT_EQ(bc.GetIndexId(-1), -1);
  EXPECT_TRUE(bc.RemoveData(5));
  // RemoveData takes only the first entry with id 5, so the second one, holding 2, becomes
  // visible.
  EXPECT_EQ(bc.GetInt(5), 2);
  EXPECT_TRUE(bc.RemoveIndex(1));
  EXPECT_FALSE(bc.RemoveIndex(1));
  EXPECT_EQ(bc.GetCount(), 1);
  // The entries are now [5:2]; a new id goes at the end, index 1.
  bc.SetInt(8, 4); // appended after a removal at the end
  EXPECT_EQ(bc.GetIndexId(1), 8);
}

TEST(BaseContainerTest, TypedGettersUseDefaultsOnlyForMissingIds)
{
  BaseContainer bc;
  bc.SetString(1, String("text"));
  // The default applies only to a missing id: a string entry read as a long gives 0, not 5.
  EXPECT_EQ(bc.GetInt(1, 5), 0);
  EXPECT_EQ(bc.GetInt(2, 5), 5);
  bc.SetInt(3, 3);
  EXPECT_EQ(bc.GetFloat(3), 3.0f);
  bc.SetVector(4, Vector(1, 2, 3));
  EXPECT_EQ(bc.GetVector(4), Vector(1, 2, 3));
  bc.SetTime(5, BaseTime(1, 30));
  // Times compare by value, so 1/30 equals 2/60.
  EXPECT_TRUE(BaseTime::IsEQ(bc.GetTime(5), BaseTime(2, 60)));
  Marker marker;
  bc.SetMarker(6, marker);
  EXPECT_TRUE(bc.GetMarker(6).IsEQ(marker));
}

TEST(BaseContainerTest, CopiesAreDeepAndCompareEqual)
{
  BaseContainer inner(9);
  inner.SetString(1, String("inner"));
  BaseContainer bc(1);
  bc.SetContainer(10, inner);
  bc.SetMatrix(11, Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  uchar bytes[3] = {1, 2, 3};
  bc.SetData(12, ContainerData(MemoryBlock{3, bytes}));
  BaseContainer copy(bc);
  EXPECT_TRUE(copy.IsEqual(bc));
  // Changing the nested container in the copy leaves the original's "inner" untouched, so the copy
  // owns its own nested container.
  copy.GetContainerPointer(10)->SetString(1, String("changed"));
  EXPECT_EQ(bc.GetContainerPointer(10)->GetString(1), String("inner"));
  EXPECT_TRUE(copy.IsDifferent(bc));

  BaseContainer other;
  // CopyNodesTo carries over the container id (1) as well as the entries.
  bc.CopyNodesTo(&other, 0, nullptr);
  EXPECT_EQ(other.GetId(), 1);
  EXPECT_TRUE(BaseContainer::IsEqual(other, bc));
  // Entries in another order are a different container.
  BaseContainer a, b;
  a.SetInt(1, 1);
  a.SetInt(2, 2);
  b.SetInt(2, 2);
  b.SetInt(1, 1);
  // Equality compares entries in order, so the same ids and values in another order differ.
  EXPECT_FALSE(a.IsEqual(b));
}

TEST(BaseContainerTest, ValueEquality)
{
  // A long and a real with the same value are equal in both directions.
  EXPECT_TRUE(ContainerData(int32(2)).IsEqual(ContainerData(2.0f)));
  EXPECT_TRUE(ContainerData(2.0f).IsEqual(ContainerData(int32(2))));
  // An empty value never equals another empty value.
  EXPECT_FALSE(ContainerData().IsEqual(ContainerData()));
  // Memory blocks compare by their bytes, not only by their size.
  uchar x[2] = {1, 2}, y[2] = {1, 3};
  EXPECT_FALSE(ContainerData(MemoryBlock{2, x}).IsEqual(ContainerData(MemoryBlock{2, y})));
  EXPECT_TRUE(ContainerData(MemoryBlock{2, x}).IsEqual(ContainerData(MemoryBlock{2, x})));
  // These two filenames differ only in letter case and compare equal.
  EXPECT_TRUE(ContainerData(Filename::FilenameFromString(String("C:\\A.TXT")))
                .IsEqual(ContainerData(Filename::FilenameFromString(String("c:\\a.txt")))));
  // Unset markers are never equal, even to each other.
  EXPECT_FALSE(ContainerData(Marker::Unset()).IsEqual(ContainerData(Marker::Unset())));
}

TEST(BaseContainerTest, GettersOfAnotherTypeGiveSharedDefaults)
{
  ContainerData value(String("x"));
  // A getter of another type returns zero, a default vector, a default matrix or null, never the
  // string's data.
  EXPECT_EQ(value.GetLong(), 0);
  EXPECT_EQ(value.GetVector(), Vector());
  EXPECT_EQ(value.GetMatrix(), Matrix());
  EXPECT_EQ(value.GetContainer(), nullptr);
  EXPECT_EQ(value.GetCustomDataPtr(DA_VECTOR), nullptr);
  ContainerData alternate;
  // The alternate long type is stored as DA_LONG; an unknown type number is refused and the value
  // stays nil.
  EXPECT_TRUE(alternate.SetType(DA_LONG_ALTERNATE));
  EXPECT_EQ(alternate.GetType(), DA_LONG);
  ContainerData unknown;
  EXPECT_FALSE(unknown.SetType(77));
  EXPECT_EQ(unknown.GetType(), DA_NIL);
}

TEST(BaseContainerTest, BrowserWalksInOrder)
{
  BaseContainer bc;
  for (int32 i = 0; i < 5; ++i) bc.SetInt(10 + i, i);
  ContainerBrowser browser(&bc);
  int32 id;
  ContainerData* value;
  int32 expected = 0;
  // GetNext yields entries in insertion order and returns false after the last one.
  while (browser.GetNext(&id, &value)) {
    EXPECT_EQ(id, 10 + expected);
    EXPECT_EQ(value->GetLong(), expected);
    ++expected;
  }
  EXPECT_EQ(expected, 5);
  browser.Reset();
  // Reset starts over from the first entry, and null output pointers are accepted.
  EXPECT_TRUE(browser.GetNext(nullptr, nullptr));
  ContainerBrowser none(nullptr);
  // A browser over no container yields nothing.
  EXPECT_FALSE(none.GetNext(&id, &value));
}

TEST(BaseContainerTest, MarkersAreFreshAndUnique)
{
  Marker a, b;
  // A new marker is set and differs from any other new marker.
  EXPECT_TRUE(a.IsSet());
  EXPECT_TRUE(a.IsNE(b));
  EXPECT_TRUE(a.IsEQ(a));
  EXPECT_FALSE(Marker::Unset().IsEQ(Marker::Unset()));
}

TEST(BaseContainerTest, MergeFromSetsEveryEntry)
{
  BaseContainer a, b;
  a.SetInt(1, 1);
  a.SetInt(2, 2);
  b.SetInt(2, 20);
  b.SetInt(3, 30);
  // Merging overwrites ids both containers hold (2 becomes 20) and appends the rest (3), giving
  // three entries.
  a.MergeFrom(b);
  EXPECT_EQ(a.GetCount(), 3);
  EXPECT_EQ(a.GetInt(2), 20);
  EXPECT_EQ(a.GetInt(3), 30);
}
} // namespace
