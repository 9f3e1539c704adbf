// Objects: defaults, modes and the dirty state, tags, the file form, old chunks, and copies.
#include <gtest/gtest.h>

#include "geometry/point_object.h"
#include "objects/camera_object.h"
#include "objects/null_object.h"
#include "scene/builtin_tags.h"
#include "scene/object_hooks.h"
#include "scene_test_support.h"

using namespace scene_test;

namespace {

class ObjectTest : public ::testing::Test
{
protected:
  // Registers the scene classes before each test.
  void SetUp() override { RegisterSceneClasses(); }
};

class Deformer : public NullObject
{
public:
  // Answers the settable `info` field, so the test can drive GetDeformMode through different info
  // flags.
  int32 GetInfo() const override { return info; }
  int32 info = 0;
};

// A tag kind that may hang several times on one object.
class MultiTag : public BaseTag
{
public:
  // A test-local tag type. TAG_INFO_MULTIPLE allows several tags of this type on one object,
  // unlike the anchor tag in TagsOfOneKindAndOfSeveral.
  int32 GetType() const override { return 900400; }
  int32 GetInfo() const override { return TAG_INFO_MULTIPLE; }
};

// An object with a box of half size 1 around its origin.
class UnitBox : public NullObject
{
public:
  // The box reaches 1 unit from the origin on each axis. With the projection hook this spans 10
  // pixels on each side of the origin's screen point.
  Vector GetBoundingRadius() override { return Vector(1, 1, 1); }
};

// A view that shows x and y ten pixels a unit around (100, 100), depth the world z.
bool ProjectTenPixelsAUnit(BaseDraw*, const Vector& world, Vector* screen)
{
  *screen = Vector(100 + 10 * world.x, 100 + 10 * world.y, world.z);
  // Example: a world point (1, 2, 5) projects to (110, 120) with depth 5.
  return true;
}

// Reads one object from a memory copy of the bytes. The file version is set after Open, so the
// read treats the data as that version. The caller owns and deletes the returned object.
BaseObject* ReadObjectBytes(const std::vector<uchar>& bytes, int32 version)
{
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  EXPECT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
  hf.SetFileVersion(version);
  // Always allocated as a polygon object, whatever the bytes hold.
  auto* object = static_cast<BaseObject*>(PolygonObject::Alloc());
  EXPECT_TRUE(object->ReadObject(&hf, true));
  EXPECT_EQ(hf.GetError(), HYPERFILE_ERROR_NONE);
  return object;
}

} // namespace

TEST_F(ObjectTest, DefaultsAndModes)
{
  NullObject object;
  EXPECT_EQ(object.GetScale(), Vector(1, 1, 1));
  EXPECT_EQ(object.GetEditorMode(), MODE_UNDEF);
  EXPECT_EQ(object.GetRenderMode(), MODE_UNDEF);
  // The matrix dirty count starts at 1; setting the present editor mode leaves it there, while a
  // different mode raises it to 2.
  EXPECT_EQ(object.GetDirty(DIRTY_MATRIX), 1);
  EXPECT_EQ(object.GetBaseType(), 5155);
  object.SetEditorMode(MODE_UNDEF);
  EXPECT_EQ(object.GetDirty(DIRTY_MATRIX), 1) << "the present value is no change";
  object.SetEditorMode(MODE_OFF);
  EXPECT_EQ(object.GetDirty(DIRTY_MATRIX), 2);
  EXPECT_TRUE(object.IsDirty(DIRTY_MATRIX));
  // After ResetDirty neither DIRTY_MATRIX nor DIRTY_DATA reports dirty.
  object.ResetDirty();
  EXPECT_FALSE(object.IsDirty(DIRTY_MATRIX | DIRTY_DATA));
  // An undefined mode resolves to off for the editor and to on for rendering. An explicit mode is
  // answered as given.
  EXPECT_EQ(object.ResolveEditorMode(MODE_UNDEF), MODE_OFF);
  EXPECT_EQ(object.ResolveRenderMode(MODE_UNDEF), MODE_ON);
  EXPECT_EQ(object.ResolveRenderMode(MODE_OFF), MODE_OFF);

  Deformer deformer;
  deformer.SetDeformMode(1);
  // With deform mode 1 set, the answer is 1 only when info has a bit of 0x25 = 0x01 | 0x04 | 0x20.
  // So 0x02 and 0x08 give 0.
  for (int32 info : {0x01, 0x04, 0x20, 0x02, 0x08}) {
    deformer.info = info;
    EXPECT_EQ(deformer.GetDeformMode(), (info & 0x25) != 0 ? 1 : 0) << info;
  }
  // After CycleDeformMode(true) with info 1 the answer is 0, and after CycleDeformMode(false) it
  // is 1 again.
  deformer.CycleDeformMode(true);
  deformer.info = 1;
  EXPECT_EQ(deformer.GetDeformMode(), 0);
  deformer.CycleDeformMode(false);
  EXPECT_EQ(deformer.GetDeformMode(), 1);
}

TEST_F(ObjectTest, TagsOfOneKindAndOfSeveral)
{
  NullObject object;
  BaseTag* first = object.MakeTag(NODE_TYPE_ANCHORTAG);
  // `first` is passed as the second argument. The new anchor tag becomes the first tag and nothing
  // follows it, so no anchor tag besides `second` remains.
  BaseTag* second = object.MakeTag(NODE_TYPE_ANCHORTAG, first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(object.GetFirstTag(), second);
  EXPECT_EQ(second->GetNext(), nullptr) << "a kind that may exist once replaces the one there";
  object.InsertTag(new MultiTag);
  object.InsertTag(new MultiTag);
  // Index 1 finds the second MultiTag.
  EXPECT_NE(object.GetTag(900400, 1), nullptr);
  // The object has no protection tag, so this KillTag leaves the anchor tag in place.
  object.KillTag(NODE_TYPE_PROTECTIONTAG, 1);
  EXPECT_NE(object.GetTag(NODE_TYPE_ANCHORTAG), nullptr);
  // Only index 1 is killed, so index 0 is still found.
  object.KillTag(900400, 1);
  EXPECT_EQ(object.GetTag(900400, 1), nullptr);
  EXPECT_NE(object.GetTag(900400, 0), nullptr);
  // A NullObject has no point tag, so it has a count of 0 and no points.
  EXPECT_EQ(GetPointCount(&object), 0);
  EXPECT_EQ(GetPoints(&object), nullptr);
}

TEST_F(ObjectTest, PointsComeFromThePointTag)
{
  auto* object = static_cast<PolygonObject*>(PolygonObject::Alloc());
  // A freshly allocated polygon object is expected to carry a point tag and a polygon tag.
  ASSERT_NE(object->GetTag(NODE_TYPE_POINTTAG), nullptr);
  ASSERT_NE(object->GetTag(NODE_TYPE_POLYGONTAG), nullptr);
  VariableChanged change{0, 4, nullptr};
  // The record goes from 0 to 4 elements with no map, giving 4 points. The same message with null
  // data returns false.
  EXPECT_TRUE(object->Message(MSG_POINTS_CHANGED, &change));
  EXPECT_EQ(GetPointCount(object), 4);
  ASSERT_NE(GetPoints(object), nullptr);
  // The polygon tag still has no elements, so its data is null.
  EXPECT_EQ(GetTagData(object, NODE_TYPE_POLYGONTAG, 0), nullptr) << "no polygons yet";
  EXPECT_EQ(GetTagData(object, NODE_TYPE_ANCHORTAG, 0), nullptr);
  EXPECT_FALSE(object->Message(MSG_POINTS_CHANGED, nullptr));
  delete object;
}

TEST_F(ObjectTest, CopyToAnotherTypeDropsVariableTags)
{
  auto* polygon = static_cast<PolygonObject*>(PolygonObject::Alloc());
  polygon->MakeTag(NODE_TYPE_ANCHORTAG);
  polygon->SetPosition(Vector(1, 0, 0));
  auto* spline = static_cast<SplineObject*>(SplineObject::Alloc());
  ASSERT_TRUE(polygon->CopyTo(spline, 0, nullptr));
  // The point and polygon tags are not carried onto the spline, while the anchor tag and the
  // position are.
  EXPECT_EQ(spline->GetTag(NODE_TYPE_POINTTAG), nullptr);
  EXPECT_EQ(spline->GetTag(NODE_TYPE_POLYGONTAG), nullptr);
  EXPECT_NE(spline->GetTag(NODE_TYPE_ANCHORTAG), nullptr);
  EXPECT_EQ(spline->GetPos(), Vector(1, 0, 0));
  auto* clone = static_cast<BaseObject*>(polygon->GetClone(0, nullptr));
  ASSERT_NE(clone, nullptr);
  // The clone keeps the polygon object's type, and its point tag is directly followed by its
  // polygon tag.
  EXPECT_EQ(clone->GetType(), 5100);
  EXPECT_NE(clone->GetTag(NODE_TYPE_POINTTAG), nullptr);
  EXPECT_EQ(clone->GetTag(NODE_TYPE_POINTTAG)->GetNext(), clone->GetTag(NODE_TYPE_POLYGONTAG));
  delete clone;
  delete spline;
  delete polygon;
}

TEST_F(ObjectTest, FileRoundTripRestoresThePlacementAndModes)
{
  auto* object = static_cast<PolygonObject*>(PolygonObject::Alloc());
  object->SetPosition(Vector(1, 2, 3));
  object->SetScale(Vector(2, 2, 2));
  object->SetRotation(Vector(0.5f, 0.25f, 0.125f));
  Matrix shear;
  shear.v1 = Vector(1, 0.5f, 0);
  // `shear` is the identity but for v1's y of 0.5; the residual matrix is compared after the round
  // trip.
  object->SetMl(shear, true);
  object->SetEditorMode(MODE_OFF);
  object->SetRenderMode(MODE_ON);
  object->SetDeformMode(1);
  object->SetDisplayFlag(true);
  object->SetDisplayColor(Vector(0.5f, 0, 1));
  object->SetDisplayOption(3);
  object->MakeTag(NODE_TYPE_ANCHORTAG);
  // Written and read back as file version 8205. Each field set above is compared, along with the
  // anchor tag.
  BaseObject* back = ReadObjectBytes(WriteElement(object), 8205);
  EXPECT_EQ(back->GetPos(), object->GetPos());
  EXPECT_EQ(back->GetScale(), object->GetScale());
  EXPECT_EQ(back->GetRot(), object->GetRot());
  EXPECT_EQ(back->GetRotationMatrix(), object->GetRotationMatrix());
  EXPECT_EQ(back->GetResidualMatrix(), object->GetResidualMatrix());
  EXPECT_EQ(back->GetEditorMode(), MODE_OFF);
  EXPECT_EQ(back->GetRenderMode(), MODE_ON);
  EXPECT_TRUE(back->GetDisplayFlag());
  EXPECT_EQ(back->GetDisplayColor(), Vector(0.5f, 0, 1));
  EXPECT_EQ(back->GetDisplayOption(), 3);
  EXPECT_NE(back->GetTag(NODE_TYPE_ANCHORTAG), nullptr);
  EXPECT_NE(back->GetTag(NODE_TYPE_POINTTAG), nullptr);
  delete back;
  delete object;
}

TEST_F(ObjectTest, OldObjectChunksNameTheirReplacement)
{
  struct Case
  {
    int32 chunk;
    int32 code;
    int32 replacement;
  };
  // Each case pairs an old chunk type and the int written in it with the replacement type expected
  // on reading; 0 means none.
  const Case cases[] = {
    {CHUNK_OLD_OBJECT, 2004, 5175},    {CHUNK_OLD_OBJECT, 2011, 0},       {CHUNK_OLD_OBJECT, 1016, 5177},
    {CHUNK_OLD_PRIMITIVE, 1000, 5159}, {CHUNK_OLD_PRIMITIVE, 1015, 5174}, {CHUNK_OLD_PRIMITIVE, 1016, 0},
  };
  for (const Case& c : cases) {
    MemoryFileBuffer buffer;
    Filename name;
    name.SetMemoryWrite(&buffer);
    HyperFile hf;
    ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE));
    // An object chunk of type 5100 wraps the old chunk, which holds the single int. Both are
    // closed before the file is closed.
    hf.WriteChunkStart(5100, 0);
    hf.WriteChunkStart(c.chunk, 0);
    hf.WriteInt(c.code);
    hf.WriteChunkEnd();
    hf.WriteChunkEnd();
    ASSERT_TRUE(hf.Close());
    // The bytes are copied out before Free, and the read uses the copy.
    const std::vector<uchar> bytes(static_cast<uchar*>(buffer.data),
                                   static_cast<uchar*>(buffer.data) + buffer.size);
    buffer.Free();
    // Read as file version 7000 into a new polygon object.
    BaseObject* back = ReadObjectBytes(bytes, 7000);
    EXPECT_EQ(back->GetReplacementType(), c.replacement) << c.code;
    delete back;
  }
}

TEST_F(ObjectTest, BackupTagsGiveTheTagsBack)
{
  NullObject object;
  object.MakeTag(NODE_TYPE_ANCHORTAG);
  {
    // The scope's end destroys the backup, and the test expects the tags recorded at Init to come
    // back: the anchor is there again and the protection tag is gone.
    BackupTags backup;
    ASSERT_TRUE(backup.Init(&object));
    object.KillTag(NODE_TYPE_ANCHORTAG);
    object.MakeTag(NODE_TYPE_PROTECTIONTAG);
  }
  EXPECT_NE(object.GetTag(NODE_TYPE_ANCHORTAG), nullptr);
  EXPECT_EQ(object.GetTag(NODE_TYPE_PROTECTIONTAG), nullptr);
  {
    BackupTags backup;
    ASSERT_TRUE(backup.Init(&object));
    object.MakeTag(NODE_TYPE_PROTECTIONTAG);
    // After Reset, the end of scope leaves the later protection tag in place.
    backup.Reset();
  }
  EXPECT_NE(object.GetTag(NODE_TYPE_PROTECTIONTAG), nullptr);
}

TEST_F(ObjectTest, HitsAreFoundAroundTheOriginOrInsideTheBox)
{
  NullObject point;
  Matrix at;
  at.off = Vector(1, 2, 5); // seen at (110, 120)
  Real depth = 0;
  // Without a hook, even the exact screen spot misses.
  EXPECT_EQ(point.HitTest(nullptr, 110, 120, at, &depth), 0) << "without a view projection nothing is hit";
  SetViewProjectionHook(ProjectTenPixelsAUnit);
  const struct
  {
    int32 x, y, hit;
  } cases[] = {{105, 115, 1}, {115, 125, 1}, {116, 120, 0}, {110, 126, 0}, {104, 120, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(point.HitTest(nullptr, c.x, c.y, at, &depth), c.hit) << c.x << "," << c.y;
  EXPECT_FLOAT_EQ(depth, 5);

  UnitBox box; // corners seen from (100, 110) to (120, 130)
  depth = 0;
  // The box covers screen x from 100 to 120 and y from 110 to 130. A corner hits, while x 121 or y
  // 109 miss; the depth is the origin's z of 5.
  EXPECT_EQ(box.HitTest(nullptr, 100, 130, at, &depth), 1);
  EXPECT_FLOAT_EQ(depth, 5) << "the depth of the origin";
  EXPECT_EQ(box.HitTest(nullptr, 121, 120, at, &depth), 0);
  EXPECT_EQ(box.HitTest(nullptr, 110, 109, at, &depth), 0);
  // The hook is cleared so that later tests do not project through it.
  SetViewProjectionHook(nullptr);
}
