// The built-in tags: class answers and defaults, their chunks of every level, the phong conversion after
// loading, parameter enabling, copying, the transform copy, and what objects and documents read of them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "foundation/container_data.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/builtin_tags.h"
#include "scene/compositing_tag.h"
#include "scene/display_tag.h"
#include "scene/node_alloc.h"
#include "scene_test_support.h"

using namespace scene_test;

namespace {

// Every test starts with the scene classes registered, so NewTagById and the tag constructors can
// be used.
class BuiltinTagTest : public ::testing::Test
{
protected:
  void SetUp() override { RegisterSceneClasses(); }
};

// Wraps a single-level parameter id.
ParameterId Id(int32 id) { return ParameterId(ParameterIdLevel(id)); }

// Fails the test when the read fails; in that case the default-constructed value is returned.
ContainerData Get(BaseList2D* element, int32 id)
{
  ContainerData value;
  EXPECT_TRUE(element->GetParameter(Id(id), value, 0));
  return value;
}

// Asks with empty data, so only the tag's own state decides the answer.
bool Enabled(BaseList2D* element, int32 id)
{
  return element->GetParameterEnabling(Id(id), ContainerData(), 0, nullptr);
}

// Writes the tag to bytes and reads them back into a new tag of the same type through a memory
// filename. The caller deletes the result.
template <class T>
T* ReadBack(T* tag)
{
  const std::vector<uchar> bytes = WriteElement(tag);
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  EXPECT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
  auto* back = static_cast<T*>(NewTagById(tag->GetType(), 0));
  EXPECT_TRUE(back->ReadObject(&hf, true));
  return back;
}

// A null object that reports type 5105, so that FindVisibleObjectOfType looks for it by that
// number.
class SkyObject : public NullObject
{
public:
  int32 GetType() const override { return 5105; }
};

} // namespace

TEST_F(BuiltinTagTest, ClassesAnswerTheirIdsFlagsAndIcons)
{
  // Each row gives a tag type, its expected GetInfo value and the cell of its icon in the world
  // icon bitmap.
  const struct
  {
    int32 type;
    int32 info;
    int32 iconX, iconY;
  } rows[] = {
    {5608, 1, 0, 168},   {5629, 1, 24, 168}, {5612, 1, 72, 168},  {5636, 5, 96, 168},
    {5647, 1, 120, 168}, {5693, 1, 192, 96}, {5637, 5, 144, 168}, {5613, 5, 168, 168},
  };
  // Only this buffer's address is used: each icon must report exactly this pointer as its bitmap.
  alignas(16) static unsigned char storage[64];
  auto* bitmap = reinterpret_cast<BaseBitmap*>(storage);
  SetWorldIconBitmap(bitmap);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    BaseTag* tag = NewTagById(row.type, 0);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetType(), row.type);
    EXPECT_TRUE(tag->IsInstanceOf(row.type));
    EXPECT_TRUE(tag->IsInstanceOf(NODE_TYPE_TAG));
    EXPECT_FALSE(tag->IsInstanceOf(NODE_TYPE_VARIABLETAG));
    EXPECT_EQ(tag->GetInfo(), row.info);
    IconData icon;
    ASSERT_TRUE(tag->GetPluginIcon(&icon));
    EXPECT_EQ(icon.bmp, bitmap);
    // Every icon is a 24 by 24 cell at the row's position.
    EXPECT_EQ(std::vector<int32>({icon.x, icon.y, icon.w, icon.h}),
              std::vector<int32>({row.iconX, row.iconY, 24, 24}));
    EXPECT_EQ(NewTagById(row.type, 1), nullptr) << "no elements of their own";
    delete tag;
  }
  // The transform copy tag takes its icon position from the plugin layer constants instead of a
  // row.
  BaseTag* copy = NewTagById(NODE_TYPE_TRANSFORMCOPYTAG, 0);
  ASSERT_NE(copy, nullptr);
  IconData icon;
  ASSERT_TRUE(copy->GetPluginIcon(&icon));
  EXPECT_EQ(std::vector<int32>({icon.x, icon.y}),
            std::vector<int32>({PLUGINLAYER_ICON_X, PLUGINLAYER_ICON_Y}));
  delete copy;
  // The global bitmap is reset so later tests do not see this test's pointer.
  SetWorldIconBitmap(nullptr);
}

TEST_F(BuiltinTagTest, NewTagsHoldTheirDefaults)
{
  PhongTag phong;
  EXPECT_EQ(Get(&phong, PHONGTAG_PHONG_ANGLELIMIT).GetLong(), 0);
  EXPECT_EQ(Get(&phong, PHONGTAG_PHONG_ANGLE).GetReal(), 1.3962634f);
  EXPECT_EQ(Get(&phong, PHONGTAG_PHONG_OPTION).GetLong(), 1);
  MotionblurTag blur;
  EXPECT_EQ(Get(&blur, MOTIONBLURTAG_STRENGTH).GetReal(), 1.0f);
  WWWTag www;
  EXPECT_EQ(Get(&www, WWWTAG_URL).GetString(), String("http://"));
  EXPECT_EQ(Get(&www, WWWTAG_INFO).GetString(), String());
  StopTag stop;
  EXPECT_EQ(Get(&stop, STOPTAG_FLAG1).GetLong(), 1);
  EXPECT_EQ(Get(&stop, STOPTAG_FLAG2).GetLong(), 0);

  CompositingTag compositing;
  // Pairs of parameter id and expected value for the compositing tag's integer parameters.
  const std::pair<int32, int32> longs[] = {{1000, 1}, {1001, 1}, {1002, 1}, {1003, 1}, {1004, 0},
                                           {1017, 1}, {1005, 0}, {1008, 0}, {1006, 0}, {1007, 2},
                                           {1010, 0}, {1015, 0}, {1110, 1}, {1113, 4}, {1115, 6}};
  for (const auto& [id, expected] : longs) {
    const ContainerData value = Get(&compositing, id);
    // The type is checked as well as the value, so a default stored as a real would fail.
    EXPECT_EQ(value.GetType(), DA_LONG) << id;
    EXPECT_EQ(value.GetLong(), expected) << id;
  }
  EXPECT_EQ(Get(&compositing, 1009).GetReal(), 0.7f);
  EXPECT_EQ(Get(&compositing, 1016).GetReal(), 0.1f);

  DisplayTag display;
  for (const auto& [id, expected] :
       {std::pair{1010, 0}, {1007, 0}, {1008, 0}, {1009, 0}, {1012, 0}, {1000, 0}, {1001, 1}, {1002, 1}})
    EXPECT_EQ(Get(&display, id).GetLong(), expected) << id;
  EXPECT_EQ(Get(&display, 1004).GetReal(), 1.0f);
  EXPECT_EQ(Get(&display, 1006).GetReal(), 1.0f);
}

TEST_F(BuiltinTagTest, RecordParametersAreStoredInTheRecordAndOthersInTheContainer)
{
  CompositingTag compositing;
  EXPECT_TRUE(compositing.SetParameter(Id(1009), ContainerData(0.25f), 0));
  EXPECT_TRUE(compositing.SetParameter(Id(1112), ContainerData(9), 0));
  // The real 3.75 is stored into an integer field and reads back as 3.
  EXPECT_TRUE(compositing.SetParameter(Id(1006), ContainerData(3.75f), 0)) << "a real into a LONG entry";
  EXPECT_EQ(compositing.GetData().valueB, 0.25f);
  EXPECT_EQ(compositing.GetData().bufferId[2], 9);
  EXPECT_EQ(compositing.GetData().valueA1, 3);
  // These three ids go into the record only, so the container stays empty.
  EXPECT_EQ(compositing.GetSettings().GetCount(), 0) << "the record's ids never reach the container";

  // Ids the display tag does not own go on to the base class.
  DisplayTag display;
  // Ids the display tag does not handle itself land in its container.
  for (int32 id : {1003, 1005, 1011}) {
    EXPECT_TRUE(display.SetParameter(Id(id), ContainerData(7), 0));
    EXPECT_EQ(display.GetSettings().GetInt(id), 7) << id;
  }
  EXPECT_TRUE(display.SetParameter(Id(DISPLAYTAG_LODVAL), ContainerData(0.5f), 0));
  EXPECT_EQ(display.GetData().lod, 0.5f);
  // The level-of-detail value went into the record, so the container holds only the three ids from
  // the loop.
  EXPECT_EQ(display.GetSettings().GetCount(), 3);
}

TEST_F(BuiltinTagTest, EnablingFollowsTheSwitches)
{
  // Each row gives a tag type, a parameter and the switch that controls it: the parameter is
  // disabled on a new tag and enabled once its switch is 1.
  const struct
  {
    int32 type;
    int32 id;
    int32 switchId;
  } rows[] = {
    {5637, 1113, 1013}, {5637, 1006, 1005}, {5637, 1016, 1005}, {5637, 1009, 1008}, {5613, 1004, 1010},
    {5613, 1000, 1007}, {5613, 1006, 1012}, {5612, 1002, 1001}, {5612, 1003, 1001},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    BaseTag* tag = NewTagById(row.type, 0);
    ASSERT_NE(tag, nullptr);
    EXPECT_FALSE(Enabled(tag, row.id));
    ASSERT_TRUE(tag->SetParameter(Id(row.switchId), ContainerData(1), 0));
    EXPECT_TRUE(Enabled(tag, row.id));
    EXPECT_TRUE(Enabled(tag, row.switchId)) << "switches are always enabled";
    delete tag;
  }
}

TEST_F(BuiltinTagTest, OldChunksOfTheirOwnTypeSetTheContainer)
{
  const struct
  {
    Real angle;
    int32 limit;
    Real expected;
  } phongRows[] = {{0.0f, 0, 1.3962634f}, {0.5f, 1, 0.5f}};
  for (const auto& row : phongRows) {
    PhongTag tag;
    // A level-0 phong chunk holds only an angle. An angle of 0 leaves the limit off and the
    // default angle, while 0.5 turns the limit on and keeps 0.5.
    ReadOneChunk(&tag, NODE_TYPE_PHONGTAG, 0, [&](HyperFile* hf) { hf->WriteFloat(row.angle); });
    EXPECT_EQ(tag.GetSettings().GetInt(PHONGTAG_PHONG_ANGLELIMIT), row.limit);
    EXPECT_EQ(tag.GetSettings().GetFloat(PHONGTAG_PHONG_ANGLE), row.expected);
  }
  MotionblurTag blur;
  ReadOneChunk(&blur, NODE_TYPE_MOTIONBLURTAG, 0, [](HyperFile* hf) { hf->WriteFloat(0.25f); });
  EXPECT_EQ(blur.GetSettings().GetFloat(MOTIONBLURTAG_STRENGTH), 0.25f);
  WWWTag www;
  ReadOneChunk(&www, NODE_TYPE_WWWTAG, 0, [](HyperFile* hf) {
    hf->WriteString(String("http://a"));
    hf->WriteString(String("info"));
  });
  EXPECT_EQ(www.GetSettings().GetString(WWWTAG_URL), String("http://a"));
  EXPECT_EQ(www.GetSettings().GetString(WWWTAG_INFO), String("info"));

  // A negative level reads nothing; a chunk of another class's id is skipped.
  MotionblurTag untouched;
  ReadOneChunk(&untouched, NODE_TYPE_MOTIONBLURTAG, -1, [](HyperFile* hf) { hf->WriteFloat(0.25f); });
  ReadOneChunk(&untouched, NODE_TYPE_PHONGTAG, 0, [](HyperFile* hf) { hf->WriteFloat(0.25f); });
  EXPECT_EQ(untouched.GetSettings().GetFloat(MOTIONBLURTAG_STRENGTH), 1.0f);
}

TEST_F(BuiltinTagTest, ThePhongAngleOfOlderVersionsIsConvertedAfterLoading)
{
  // Rows give the file version, whether the old phong entry is set, its angle, and whether
  // conversion happens. Versions 6000 to 7502 convert; 5999 and 7503 do not.
  const struct
  {
    int32 version;
    bool hasOld;
    Real angle;
    bool converted;
  } rows[] = {
    {5999, true, 0.5f, false}, {6000, true, 0.5f, true},   {7502, true, 0.0f, true},
    {7503, true, 0.5f, false}, {7000, false, 0.5f, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    PhongTag tag;
    if (row.hasOld) tag.GetSettings().SetFloat(PHONGTAG_PHONG, row.angle);
    DocumentLoadedData data;
    data.version = row.version;
    EXPECT_TRUE(tag.Message(MSG_DOCUMENT_LOADED, &data));
    // Conversion removes the old entry. A nonzero angle turns the limit on and is stored as the
    // new angle, while a zero angle leaves the defaults.
    EXPECT_EQ(tag.GetSettings().FindIndex(PHONGTAG_PHONG) == -1, row.converted || !row.hasOld);
    EXPECT_EQ(tag.GetSettings().GetInt(PHONGTAG_PHONG_ANGLELIMIT),
              row.converted && row.angle != 0.0f ? 1 : 0);
    EXPECT_EQ(tag.GetSettings().GetFloat(PHONGTAG_PHONG_ANGLE),
              row.converted && row.angle != 0.0f ? row.angle : 1.3962634f);
  }
  PhongTag tag;
  tag.GetSettings().SetFloat(PHONGTAG_PHONG, 0.5f);
  // With no loaded data there is no version, and the old entry stays.
  EXPECT_TRUE(tag.Message(MSG_DOCUMENT_LOADED, nullptr));
  EXPECT_NE(tag.GetSettings().FindIndex(PHONGTAG_PHONG), -1) << "without data nothing converts";
}

TEST_F(BuiltinTagTest, CompositingChunksOfEveryLevel)
{
  // Every value differs from its default; each level holds the groups up to its own.
  const std::function<void(HyperFile*)> groups[] = {
    [](HyperFile* hf) {
      // Five flags; only the last is on, so every value differs from its default.
      for (bool on : {false, false, false, false, true}) hf->WriteBool(on);
    },
    [](HyperFile* hf) {
      hf->WriteBool(true);
      hf->WriteInt(7);
      hf->WriteInt(8);
    },
    [](HyperFile* hf) {
      hf->WriteBool(true);
      hf->WriteFloat(0.25f);
    },
    [](HyperFile* hf) {
      hf->WriteFloat(0.5f);
      // Six buffer pairs with ids 11 to 16; the last is checked against its default of 6.
      for (int32 n = 0; n < 6; ++n) {
        hf->WriteBool(true);
        hf->WriteInt(11 + n);
      }
    },
    [](HyperFile* hf) { hf->WriteBool(false); },
  };
  // Level n writes groups 0 to n, so the fields of later groups must keep their defaults.
  for (int32 level = 0; level <= 4; ++level) {
    SCOPED_TRACE(level);
    CompositingTag tag;
    ReadOneChunk(&tag, NODE_TYPE_COMPOSITINGTAG, level, [&](HyperFile* hf) {
      for (int32 g = 0; g <= level; ++g) groups[g](hf);
    });
    const CompositingData& d = tag.GetData();
    const CompositingData defaults;
    EXPECT_EQ(std::vector<int32>({d.castShadow, d.receiveShadow, d.seenByCamera, d.seenByRays, d.background}),
              std::vector<int32>({0, 0, 0, 0, 1}));
    EXPECT_EQ(std::vector<int32>({d.optionA, d.valueA1, d.valueA2}),
              level >= 1 ? std::vector<int32>({1, 7, 8}) : std::vector<int32>({0, 0, 2}));
    EXPECT_EQ(d.optionB, level >= 2 ? 1 : 0);
    EXPECT_EQ(d.valueB, level >= 2 ? 0.25f : defaults.valueB);
    EXPECT_EQ(d.valueA3, level >= 3 ? 0.5f : defaults.valueA3);
    EXPECT_EQ(d.bufferEnable[5], level >= 3 ? 1 : 0);
    EXPECT_EQ(d.bufferId[5], level >= 3 ? 16 : 6);
    EXPECT_EQ(d.optionC, level >= 4 ? 0 : 1);
  }
}

TEST_F(BuiltinTagTest, CompositingWritesLevelFourAndReadsItBack)
{
  CompositingTag tag;
  CompositingData& d = tag.GetData();
  d.castShadow = 0;
  d.optionC = 0;
  d.valueA1 = -4;
  d.valueB = 0.125f;
  d.bufferEnable[2] = 1;
  d.bufferId[4] = 42;
  // Among the depth-1 tokens of the written file, the last compositing chunk token decides whether
  // the chunk was written at level 4.
  const std::vector<Token> tokens = AtDepth(Tokenize(WriteElement(&tag)), 1);
  bool found = false;
  for (const Token& token : tokens)
    if (token.type == 1 && token.id == NODE_TYPE_COMPOSITINGTAG) found = token.level == 4;
  EXPECT_TRUE(found);
  CompositingTag* back = ReadBack(&tag);
  // The whole record is compared byte for byte, so every field must survive the round trip.
  EXPECT_EQ(std::memcmp(&back->GetData(), &d, sizeof d), 0);
  delete back;
}

TEST_F(BuiltinTagTest, DisplayChunksOfEveryLevel)
{
  // Values 1-5, then 6-7, then 8-14 as the record's chunk holds them.
  const auto write = [](HyperFile* hf, int32 level) {
    hf->WriteInt(3);
    hf->WriteBool(true);
    hf->WriteBool(true);
    hf->WriteBool(false);
    hf->WriteBool(false);
    if (level < 1) return;
    hf->WriteBool(true);
    hf->WriteFloat(0.25f);
    if (level < 2) return;
    hf->WriteBool(false);
    hf->WriteBool(true);
    hf->WriteBool(false);
    hf->WriteBool(true);
    hf->WriteBool(true);
    hf->WriteFloat(0.75f);
    hf->WriteVector(Vector(1, 2, 3));
  };
  for (int32 level = 0; level <= 2; ++level) {
    SCOPED_TRACE(level);
    DisplayTag tag;
    // visibility is set before the read so that levels below 2 show the read left it unchanged.
    tag.GetData().visibility = 0.5f;
    ReadOneChunk(&tag, CHUNK_DISPLAYTAG_DATA, level, [&](HyperFile* hf) { write(hf, level); });
    const DisplayTagData& d = tag.GetData();
    EXPECT_EQ(std::vector<int32>({d.displayMode, d.backfaceCulling, d.textures}),
              std::vector<int32>({3, 0, 0}));
    // Only level 2 carries these switches; below it they keep 1.
    EXPECT_EQ(std::vector<int32>({d.displayModeSwitch, d.backfaceSwitch, d.texturesSwitch}),
              level < 2 ? std::vector<int32>({1, 1, 1}) : std::vector<int32>({0, 1, 0}));
    EXPECT_EQ(d.lodSwitch, level >= 1 ? 1 : 0);
    EXPECT_EQ(d.lod, level >= 1 ? 0.25f : 1.0f);
    EXPECT_EQ(d.visibilitySwitch, level >= 2 ? 1 : 0);
    EXPECT_EQ(d.visibility, level >= 2 ? 0.75f : 0.5f);
  }
  DisplayTag tag;
  // A record with every field set is written and read back unchanged.
  tag.GetData() = DisplayTagData{1, 0, 1, 0, 1, 5, 0, 1, 0.5f, 0.25f};
  DisplayTag* back = ReadBack(&tag);
  EXPECT_EQ(std::memcmp(&back->GetData(), &tag.GetData(), sizeof(DisplayTagData)), 0);
  delete back;
}

TEST_F(BuiltinTagTest, CopiesTakeTheWholeRecordOnlyBetweenTagsOfOneType)
{
  CompositingTag compositing;
  compositing.SetName(String("c"));
  compositing.GetData().bufferId[5] = 99;
  compositing.GetData().valueA3 = 0.9f;
  CompositingTag target;
  // Between two compositing tags the whole record is copied.
  ASSERT_TRUE(compositing.CopyTo(&target, 0, nullptr));
  EXPECT_EQ(std::memcmp(&target.GetData(), &compositing.GetData(), sizeof(CompositingData)), 0);
  DisplayTag other;
  // Copying into a display tag still copies the name, but the display record stays at its
  // defaults.
  ASSERT_TRUE(compositing.CopyTo(&other, 0, nullptr));
  EXPECT_EQ(other.GetName(), String("c"));
  EXPECT_EQ(std::memcmp(&other.GetData(), &DisplayTag().GetData(), sizeof(DisplayTagData)), 0);

  DisplayTag display;
  display.GetData().visibility = 0.3f;
  display.GetData().lodSwitch = 1;
  // Cloning a display tag copies its record as well.
  auto* clone = static_cast<DisplayTag*>(display.GetClone(0, nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(std::memcmp(&clone->GetData(), &display.GetData(), sizeof(DisplayTagData)), 0);
  delete clone;
}

TEST_F(BuiltinTagTest, TheTransformCopyKeepsAndGivesBackThePlacement)
{
  TransformCopyTag fresh;
  // A new tag holds the identity matrix and a zero scale.
  EXPECT_EQ(fresh.GetMatrix(), Matrix());
  EXPECT_EQ(fresh.GetScale(), Vector());

  NullObject object;
  object.SetPosition(Vector(1, 2, 3));
  object.SetScale(Vector(2, 2, 2));
  object.SetRotation(Vector(0.5f, 0.25f, 0.0f));
  TransformCopyTag tag;
  // Store takes the object's matrix and rotation, and the clone keeps both.
  tag.Store(&object);
  auto* copy = static_cast<TransformCopyTag*>(tag.GetClone(0, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetMatrix(), object.GetMl());
  EXPECT_EQ(copy->GetRotation(), Vector(0.5f, 0.25f, 0.0f));
  // Neither value goes to files: the clone writes the same bytes as the new tag.
  EXPECT_TRUE(WriteElement(copy) == WriteElement(&fresh)) << "nothing of its own goes to files";

  object.SetPosition(Vector(9, 9, 9));
  object.SetScale(Vector(1, 1, 1));
  object.SetRotation(Vector());
  // Restore puts back position, scale and rotation over the changed ones.
  copy->Restore(&object);
  EXPECT_EQ(object.GetPos(), Vector(1, 2, 3));
  EXPECT_EQ(object.GetScale(), Vector(2, 2, 2));
  // The rotation the matrix gives lies within the setter's tolerance of the stored one.
  EXPECT_NEAR(object.GetRot().x, 0.5f, 1e-5f);
  EXPECT_NEAR(object.GetRot().y, 0.25f, 1e-5f);
  EXPECT_NEAR(object.GetRot().z, 0.0f, 1e-5f);
  delete copy;
}

TEST_F(BuiltinTagTest, ObjectsSetPhongAndReadDisplayOverrides)
{
  NullObject object;
  // The anchor tag is made first, so the test can tell that the phong tag goes in front of it.
  object.MakeTag(NODE_TYPE_ANCHORTAG);
  const struct
  {
    Real angle;
    int32 limit;
    Real expected;
  } rows[] = {{0.0f, 0, 1.3962634f}, {0.5f, 1, 0.5f}};
  for (const auto& row : rows) {
    // The second call replaces the first phong tag rather than adding another.
    ASSERT_EQ(object.SetPhong(true, row.angle), 1);
    BaseTag* phong = object.GetTag(NODE_TYPE_PHONGTAG);
    ASSERT_NE(phong, nullptr);
    EXPECT_EQ(object.GetFirstTag(), phong) << "in front";
    EXPECT_EQ(object.GetTag(NODE_TYPE_PHONGTAG, 1), nullptr) << "the old one went";
    EXPECT_EQ(phong->GetSettings().GetInt(PHONGTAG_PHONG_ANGLELIMIT), row.limit);
    EXPECT_EQ(phong->GetSettings().GetFloat(PHONGTAG_PHONG_ANGLE), row.expected);
  }
  // Turning phong off removes the tag.
  EXPECT_EQ(object.SetPhong(false, 0.5f), 1);
  EXPECT_EQ(object.GetTag(NODE_TYPE_PHONGTAG), nullptr);

  // With no display tag, both calls return the value passed in.
  EXPECT_EQ(object.GetVisibility(0.25f), 0.25f);
  EXPECT_EQ(object.GetDetail(0.5f), 0.5f);
  auto* display = static_cast<DisplayTag*>(object.MakeTag(NODE_TYPE_DISPLAYTAG));
  ASSERT_NE(display, nullptr);
  display->GetData().visibility = 0.75f;
  display->GetData().lod = 0.125f;
  EXPECT_EQ(object.GetVisibility(0.25f), 0.25f) << "the switches are off";
  EXPECT_EQ(object.GetDetail(0.5f), 0.5f);
  display->GetData().visibilitySwitch = 1;
  display->GetData().lodSwitch = 1;
  EXPECT_EQ(object.GetVisibility(0.25f), 0.75f);
  EXPECT_EQ(object.GetDetail(0.5f), 0.125f);
}

TEST_F(BuiltinTagTest, ASkyWithACompositingTagCountsWhileTheCameraSeesIt)
{
  BaseDocument doc;
  auto* sky = new SkyObject;
  doc.InsertObjectLast(sky);
  // Without a compositing tag the sky is found.
  EXPECT_EQ(doc.FindVisibleObjectOfType(5105, true), sky);
  auto* tag = static_cast<CompositingTag*>(sky->MakeTag(NODE_TYPE_COMPOSITINGTAG));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(doc.FindVisibleObjectOfType(5105, false), sky);
  // Once the camera no longer sees it, the sky is skipped for either flag.
  tag->GetData().seenByCamera = 0;
  EXPECT_EQ(doc.FindVisibleObjectOfType(5105, true), nullptr);
  EXPECT_EQ(doc.FindVisibleObjectOfType(5105, false), nullptr);
  auto* second = new SkyObject;
  doc.InsertObjectLast(second);
  // The search continues to the next sky object, which has no compositing tag.
  EXPECT_EQ(doc.FindVisibleObjectOfType(5105, false), second) << "the search goes on to the next sky";
}
