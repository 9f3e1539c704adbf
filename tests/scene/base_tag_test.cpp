// Tags: clone chains, copies between types, the old tag chunk, the expression parameters, the state
// message, and the element arrays of variable tags.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "foundation/container_data.h"
#include "geometry/point_object.h"
#include "gui/windows/emu_window.h"
#include "objects/null_object.h"
#include "scene/builtin_tags.h"
#include "scene/node_alloc.h"
#include "scene_test_support.h"

using namespace scene_test;

namespace {

class TagTest : public ::testing::Test
{
protected:
  // Registers the scene classes before each test.
  void SetUp() override { RegisterSceneClasses(); }
};

// A variable tag of 4-byte elements holding 0, 1, 2 ... as its values.
class CountTag : public VariableTag
{
public:
  // Each element is 4 bytes wide, matching the int32 values.
  CountTag() : VariableTag(4) {}
  int32* Values() { return static_cast<int32*>(GetDataAddress()); }
  void Fill(int32 count)
  {
    ASSERT_TRUE(Resize(count));
    // Fill writes 1, 2, 3 and so on, so a 0 in the contents marks a slot that got no old value.
    for (int32 i = 0; i < count; ++i) Values()[i] = i + 1;
  }
  std::vector<int32> Contents()
  {
    // Checks the count first, because with no elements the data address is null, as
    // VariableTagFollowsCountChanges shows after Resize(0).
    return GetDataCount() == 0 ? std::vector<int32>()
                               : std::vector<int32>(Values(), Values() + GetDataCount());
  }
};

} // namespace

TEST_F(TagTest, ClonesPointAtTheHeadOfTheirChain)
{
  BaseTag* tag = NewTagById(NODE_TYPE_ANCHORTAG, 0);
  ASSERT_NE(tag, nullptr);
  auto* first = static_cast<BaseTag*>(tag->GetClone(0, nullptr));
  auto* second = static_cast<BaseTag*>(first->GetClone(0, nullptr));
  // Both clones name the head of the chain, `tag`, as their origin, even though `second` was
  // cloned from `first`.
  EXPECT_EQ(first->GetOrigin(), tag);
  EXPECT_EQ(second->GetOrigin(), tag);
  EXPECT_EQ(tag->GetOrigin(), nullptr);
  EXPECT_EQ(NewTagById(NODE_TYPE_ANCHORTAG, 1), nullptr) << "a tag without elements takes only a count of 0";
  // A point tag made with a count of 10 has 10 elements.
  BaseTag* points = NewTagById(NODE_TYPE_POINTTAG, 10);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(static_cast<VariableTag*>(points)->GetDataCount(), 10);
  delete points;
  delete second;
  delete first;
  delete tag;
}

TEST_F(TagTest, CopyBetweenTypesTakesTheCommonPart)
{
  PointTag points;
  ASSERT_TRUE(points.Resize(3));
  points.SetName(String("p"));
  PolygonTag polygons;
  ASSERT_TRUE(polygons.Resize(2));
  // The copy brings the name over, while the polygon tag keeps its own 2 elements.
  EXPECT_TRUE(points.CopyTo(&polygons, 0, nullptr));
  EXPECT_EQ(polygons.GetName(), String("p"));
  EXPECT_EQ(polygons.GetDataCount(), 2) << "the elements are the class's own data";
  PointTag other;
  static_cast<Vector*>(points.GetDataAddress())[2] = Vector(1, 2, 3);
  // Between two tags of the same type the elements are copied too, including the (1, 2, 3) in slot
  // 2.
  EXPECT_TRUE(points.CopyTo(&other, 0, nullptr));
  ASSERT_EQ(other.GetDataCount(), 3);
  EXPECT_EQ(static_cast<Vector*>(other.GetDataAddress())[2], Vector(1, 2, 3));
}

TEST_F(TagTest, OldTagChunkIsTakenOnlyFromOldFiles)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile out;
  ASSERT_TRUE(out.Open(IDENT, name, HYPERFILE_WRITE));
  // An anchor tag chunk wraps an old tag chunk, which holds a container mapping 5 to 55.
  out.WriteChunkStart(NODE_TYPE_ANCHORTAG, 0);
  out.WriteChunkStart(CHUNK_OLD_TAG, 0);
  BaseContainer settings;
  settings.SetInt(5, 55);
  out.WriteContainer(settings);
  out.WriteChunkEnd();
  out.WriteChunkEnd();
  ASSERT_TRUE(out.Close());
  const std::vector<uchar> bytes(static_cast<uchar*>(buffer.data),
                                 static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  // The same bytes are read as versions 7499 and 7500. Only 7499 takes the old chunk's 5, while
  // the 6 set before reading survives in both.
  for (int32 version : {7499, 7500}) {
    Filename in;
    in.SetMemoryRead(bytes.data(), int32(bytes.size()));
    HyperFile hf;
    ASSERT_TRUE(hf.Open(IDENT, in, HYPERFILE_READ));
    hf.SetFileVersion(version);
    AnchorTag tag;
    tag.GetSettings().SetInt(6, 66);
    EXPECT_TRUE(tag.ReadObject(&hf, true));
    EXPECT_EQ(tag.GetSettings().GetInt(5), version == 7499 ? 55 : 0) << version;
    EXPECT_EQ(tag.GetSettings().GetInt(6), 66) << "merged over what was there";
  }
}

TEST_F(TagTest, ExpressionParametersAndObjectState)
{
  NullObject object;
  BaseTag* tag = object.MakeTag(NODE_TYPE_ANCHORTAG);
  ASSERT_NE(tag, nullptr);
  ContainerData value;
  ASSERT_TRUE(tag->GetParameter(ParameterId(ParameterIdLevel(TAGEXPR_ENABLE)), value, 0));
  // Enable reads 1 and the priority reads as a PriorityData with mode 2 and offset 0, even though
  // the settings hold no priority entry.
  EXPECT_EQ(value.GetLong(), 1);
  ASSERT_TRUE(tag->GetParameter(ParameterId(ParameterIdLevel(TAGEXPR_PRIORITY)), value, 0));
  ASSERT_EQ(value.GetType(), CUSTOMDATATYPE_PRIORITY);
  auto* priority = static_cast<PriorityData*>(value.GetCustomDataPtr(CUSTOMDATATYPE_PRIORITY));
  ASSERT_NE(priority, nullptr);
  EXPECT_EQ(priority->mode, 2);
  EXPECT_EQ(priority->offset, 0);
  EXPECT_EQ(tag->GetSettings().FindIndex(TAGEXPR_PRIORITY), -1) << "the stored container is not changed";

  // The object's data dirty count is taken before the set, so the check can show the set raised
  // it.
  const int32 before = object.GetDirty(DIRTY_DATA);
  tag->SetParameter(ParameterId(ParameterIdLevel(1)), ContainerData(int32(3)), 0);
  EXPECT_GT(object.GetDirty(DIRTY_DATA), before) << "setting a parameter marks the object changed";

  QueryStateData state;
  tag->Message(MSG_QUERY_STATE, &state);
  // On an inactive object the state is 4 | 2; after BIT_ACTIVE is set it is 4 | 1.
  EXPECT_EQ(state.flags, 4 | 2);
  object.SetBit(BIT_ACTIVE);
  // The flags are cleared before each further query, so bits from the previous answer cannot
  // remain.
  state.flags = 0;
  tag->Message(MSG_QUERY_STATE, &state);
  EXPECT_EQ(state.flags, 4 | 1);
  AnchorTag loose;
  state.flags = 0;
  // A tag on no object still answers true, and its flags stay 0.
  EXPECT_TRUE(loose.Message(MSG_QUERY_STATE, &state));
  EXPECT_EQ(state.flags, 0);
}

TEST_F(TagTest, VariableTagFollowsCountChanges)
{
  CountTag tag;
  tag.Fill(3);
  VariableChanged grow{3, 5, nullptr};
  // Growing from 3 to 5 keeps 1, 2, 3 and fills the new slots with 0. Shrinking to 2 keeps the
  // first two.
  ASSERT_TRUE(tag.SetData(&grow));
  EXPECT_EQ(tag.Contents(), (std::vector<int32>{1, 2, 3, 0, 0}));
  VariableChanged shrink{5, 2, nullptr};
  ASSERT_TRUE(tag.SetData(&shrink));
  EXPECT_EQ(tag.Contents(), (std::vector<int32>{1, 2}));

  tag.Fill(3);
  // Each map entry is indexed by an old element and gives its new index, with -1 dropping it.
  // Traced on [1, 2, 3]: old 0 goes to slot 2, old 1 is dropped, and old 2 goes to slot 0, giving
  // [3, 0, 1].
  int32 map[] = {2, -1, 0};
  VariableChanged swap{3, 3, map};
  ASSERT_TRUE(tag.SetData(&swap));
  EXPECT_EQ(tag.Contents(), (std::vector<int32>{3, 0, 1}));

  // From [3, 0, 1]: 7 and -5 lie outside a new count of 2 and are skipped. Old element 2, the
  // value 1, goes to slot 1, giving [0, 1].
  int32 wild[] = {7, -5, 1};
  VariableChanged outside{3, 2, wild};
  ASSERT_TRUE(tag.SetData(&outside));
  EXPECT_EQ(tag.Contents(), (std::vector<int32>{0, 1})) << "entries outside the new array are skipped";

  tag.Fill(3);
  int32 foreign[] = {0, 1, 2, 3};
  // The record claims 4 old elements while the tag has 3. SetData clears the map in the record and
  // grows the tag without it, keeping 1, 2, 3 and adding a 0.
  VariableChanged mismatch{4, 4, foreign};
  ASSERT_TRUE(tag.SetData(&mismatch));
  EXPECT_EQ(mismatch.map, nullptr) << "a map of another count is dropped from the record";
  EXPECT_EQ(tag.Contents(), (std::vector<int32>{1, 2, 3, 0}));

  ASSERT_TRUE(tag.Resize(0));
  EXPECT_EQ(tag.GetDataAddress(), nullptr);
  VariableTag bare;
  // A default VariableTag refuses Resize(4), yet accepts a change record from 0 to 0.
  EXPECT_FALSE(bare.Resize(4));
  VariableChanged none{0, 0, nullptr};
  EXPECT_TRUE(bare.SetData(&none));
}

namespace {
// Reads an element file, less its last cut bytes, into tag; answers the file's error.
int32 ReadPointsInto(const std::vector<uchar>& bytes, int32 cut, PointTag* tag)
{
  Filename name;
  // The last `cut` bytes are left out of the memory file.
  name.SetMemoryRead(bytes.data(), int32(bytes.size()) - cut);
  HyperFile hf;
  // -1 means the open failed. Otherwise the file's error code is answered, and ReadObject's own
  // return value is not checked.
  if (!hf.Open(IDENT, name, HYPERFILE_READ)) return -1;
  tag->ReadObject(&hf, true);
  return hf.GetError();
}
} // namespace

TEST_F(TagTest, PointTagRoundTrip)
{
  PointTag tag;
  ASSERT_TRUE(tag.Resize(2));
  // Only element 1 is set; the round trip checks it and the count of 2.
  static_cast<Vector*>(tag.GetDataAddress())[1] = Vector(4, 5, 6);
  PointTag back;
  ASSERT_EQ(ReadPointsInto(WriteElement(&tag), 0, &back), 0);
  ASSERT_EQ(back.GetDataCount(), 2);
  EXPECT_EQ(static_cast<Vector*>(back.GetDataAddress())[1], Vector(4, 5, 6));
}

// The elements are read straight into the tag's new storage: coordinates that are not finite read as 0,
// and a file cut inside the array leaves the elements the tag had.
TEST_F(TagTest, PointTagReadsIntoFreshStorage)
{
  PointTag tag;
  ASSERT_TRUE(tag.Resize(100));
  auto* points = static_cast<Vector*>(tag.GetDataAddress());
  for (int32 i = 0; i < 100; ++i) points[i] = Vector(Real(i), 1, 2);
  // Element 7 holds NaN in x and infinity in z, and is expected back as (0, 3, 0): the finite y is
  // kept.
  points[7] = Vector(std::numeric_limits<Real>::quiet_NaN(), 3, std::numeric_limits<Real>::infinity());
  const std::vector<uchar> bytes = WriteElement(&tag);
  PointTag back;
  ASSERT_EQ(ReadPointsInto(bytes, 0, &back), 0);
  ASSERT_EQ(back.GetDataCount(), 100);
  EXPECT_EQ(static_cast<Vector*>(back.GetDataAddress())[7], Vector(0, 3, 0));
  EXPECT_EQ(static_cast<Vector*>(back.GetDataAddress())[99], Vector(99, 1, 2));

  PointTag kept;
  ASSERT_TRUE(kept.Resize(3));
  static_cast<Vector*>(kept.GetDataAddress())[2] = Vector(7, 8, 9);
  // Leaving out the last 600 bytes makes the read report an error. `kept` still has its 3 elements
  // and the (7, 8, 9) in slot 2.
  EXPECT_NE(ReadPointsInto(bytes, 600, &kept), 0);
  ASSERT_EQ(kept.GetDataCount(), 3);
  EXPECT_EQ(static_cast<Vector*>(kept.GetDataAddress())[2], Vector(7, 8, 9));
}

namespace {
class RecordingWindow : public EmuWindow
{
public:
  // Keeps the bitmap pointer and records every call's arguments in order, so the test can compare
  // them as one list.
  void DrawBitmap(BaseBitmap* bitmap, int32 x, int32 y, int32 width, int32 height, int32 sourceX,
                  int32 sourceY, int32 sourceWidth, int32 sourceHeight, int32 mode) override
  {
    drawn = bitmap;
    calls.push_back({x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, mode});
  }
  BaseBitmap* drawn = nullptr;
  std::vector<std::vector<int32>> calls;
};
} // namespace

TEST_F(TagTest, IconsDrawTheirRegionOfTheTagIcons)
{
  ProtectionTag tag;
  RecordingWindow window;
  // No world icon bitmap is set yet, so nothing is drawn.
  tag.DrawIcon(5, 6, &window);
  EXPECT_TRUE(window.calls.empty()) << "no icon bitmap yet";
  // The bitmap is only handed on, never read here.
  alignas(16) static unsigned char storage[64];
  auto* bitmap = reinterpret_cast<BaseBitmap*>(storage);
  SetWorldIconBitmap(bitmap);
  tag.DrawIcon(5, 6, &window);
  // Cleared right after the draw, so no later test sees this bitmap.
  SetWorldIconBitmap(nullptr);
  ASSERT_EQ(window.calls.size(), 1u);
  EXPECT_EQ(window.drawn, bitmap);
  // The expected call: a 24 by 24 destination at (5, 6), a 24 by 24 source region at (24, 168),
  // and mode 1135.
  EXPECT_EQ(window.calls[0], (std::vector<int32>{5, 6, 24, 24, 24, 168, 24, 24, 1135}));
  EXPECT_EQ(tag.GetInfo(), TAG_INFO_DISPLAY);
}
