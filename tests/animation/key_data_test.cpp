// The data of the kinds' keys and sequences: defaults, chunk round trips, the value forms of older
// files, damaged chunks, copies, remapping, taking the element's state, messages and the data track.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animation/key_data.h"
#include "animation_test_support.h"
#include "foundation/container_data.h"
#include "geometry/point_object.h"
#include "material/base_material.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/texture_tag.h"
#include "scene/typed_container.h"

using namespace animation_test;

namespace {

// A file version below 7500. The tests below show that an element reads the old values from its
// own chunk at 7499 and at 7000, and skips that chunk from 7500 on.
constexpr int32 OLD_FILE = 7499;

class KeyDataTest : public testing::Test
{
protected:
  // RegisterAnimationClasses runs before every test of this fixture. The factory calls below
  // (NewKeyById, NewSequenceById, NewNodeById) come after it.
  void SetUp() override { RegisterAnimationClasses(); }
};

template <typename T>
T* NewKey(int32 kind)
{
  // dynamic_cast gives null when the node made for the kind is not a T. A wrong pairing of kind
  // and class therefore shows up as a null key, which the first test asserts against.
  return dynamic_cast<T*>(NewKeyById(kind));
}

// The element written whole and read back into a fresh node of its class.
BaseList2D* RoundTrip(BaseList2D* element, int32 registryType)
{
  // The whole element, with the data of its class, is written to a byte buffer by the test
  // support.
  const std::vector<uchar> bytes = scene_test::WriteElement(element);
  // The copy is made by type and registry type. A key and a sequence of the same kind id, such as
  // the folder, get different classes, and ReadObject runs the reader of the right one.
  auto* copy = static_cast<BaseList2D*>(NewNodeById(element->GetType(), registryType));
  Filename name;
  // The filename reads from memory, so bytes must stay alive until the read ends. Both it and hf
  // live until the function returns.
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  EXPECT_TRUE(hf.Open(scene_test::IDENT, name, HYPERFILE_READ));
  // Version 8000 makes ReadObject take the present layout. Other tests pass 7803, 7499 or 7000 to
  // reach the readers of older files.
  hf.SetFileVersion(8000);
  // Both the return value and the file's error state must show success. The caller owns the
  // returned copy and deletes it.
  EXPECT_TRUE(copy->ReadObject(&hf, true));
  EXPECT_EQ(hf.GetError(), HYPERFILE_ERROR_NONE);
  return copy;
}

void ExpectVector(const Vector& a, const Vector& b)
{
  // Exact comparison of all three components. On failure the components of the first vector are
  // printed, so the message shows which value arrived.
  EXPECT_TRUE(a == b) << a.x << " " << a.y << " " << a.z;
}

PointObject* NewPointObject(std::initializer_list<Vector> points, int32 type = NODE_TYPE_POLYGONOBJECT)
{
  // The object is made by type, with a polygon object as the default. The spline test passes
  // NODE_TYPE_SPLINEOBJECT.
  auto* object = static_cast<PointObject*>(NewObjectById(type));
  // GetTag, not MakeTag, so the type passed must already come with a point tag of its own.
  auto* tag = static_cast<VariableTag*>(object->GetTag(NODE_TYPE_POINTTAG));
  // The vector hands SetElements a pointer and a count, so the number of points set equals the
  // length of the list.
  std::vector<Vector> v(points);
  EXPECT_TRUE(tag->SetElements(v.data(), int32(v.size())));
  return object;
}

} // namespace

TEST_F(KeyDataTest, NewKeysHoldTheirKindsDefaults)
{
  auto* scale = NewKey<PSRKey>(ANIM_SCALE);
  auto* position = NewKey<PSRKey>(ANIM_POS);
  ASSERT_NE(scale, nullptr);
  ExpectVector(scale->GetVectorValue(PSRKEY_VALUE), Vector(1, 1, 1));
  ExpectVector(position->GetVectorValue(PSRKEY_VALUE), Vector(0, 0, 0));
  // Records 3 to 5 hold the left tangents and 6 to 8 the right tangents. Their times default to
  // -1/8 s and +1/8 s, and the left values to zero.
  for (int32 i = 0; i < 3; ++i) {
    EXPECT_TRUE(scale->GetRecord(3 + i).time == BaseTime(-1.0f, 8.0f));
    EXPECT_TRUE(scale->GetRecord(6 + i).time == BaseTime(1.0f, 8.0f));
    EXPECT_EQ(scale->GetRecord(3 + i).value, 0.0f);
  }
  ContainerData value;
  // A tangent is also reachable as a parameter. PSRKEY_VL_Y_XX yields a time of -0.125 s, which is
  // BaseTime(-1, 8) as held in the records.
  EXPECT_TRUE(scale->GetParameter(ParameterId(ParameterIdLevel(PSRKEY_VL_Y_XX)), value, 0));
  EXPECT_FLOAT_EQ(value.GetTime().GetSecond(), -0.125f);

  auto* pulsate = NewKey<StoredValuesKey>(ANIM_PULSATE);
  // Pulsate and vibrate keep their values as numbered stored values with kind-specific defaults:
  // vectors in the low slots, reals above them.
  ExpectVector(pulsate->GetStoredValue(1).GetVector(), Vector(2, 2, 2));
  EXPECT_EQ(pulsate->GetStoredValue(5).GetReal(), 1.0f);
  auto* vibrate = NewKey<StoredValuesKey>(ANIM_VIBRATE);
  ExpectVector(vibrate->GetStoredValue(0).GetVector(), Vector(10, 10, 10));
  EXPECT_EQ(vibrate->GetStoredValue(4).GetReal(), 2.0f);
  auto* align = NewKey<StoredValuesKey>(ANIM_ALIGNTOPATH);
  // Stored value 1 of the align-to-path key is a time that defaults to one second.
  EXPECT_FLOAT_EQ(align->GetStoredValue(1).GetTime().GetSecond(), 1.0f);

  // Sequences come from their own factory, and their defaults sit in the settings container.
  auto* blend = static_cast<BaseSequence*>(NewSequenceById(ANIM_BLEND));
  EXPECT_EQ(blend->GetSettings().GetFloat(BLENDSEQUENCE_WEIGHT), 1.0f);
  // The fade-out time defaults to BaseTime(1, 5), a fifth of a second.
  EXPECT_TRUE(blend->GetSettings().GetTime(BLENDSEQUENCE_FADEOUT_TIME) == BaseTime(1.0f, 5.0f));
  auto* texture = static_cast<BaseSequence*>(NewSequenceById(ANIM_TEXTURE));
  EXPECT_EQ(texture->GetSettings().GetInt(TEXTURESEQUENCE_VALUE), 1);
  // None of these nodes is in a list, so each one is deleted directly.
  for (BaseList2D* node :
       std::initializer_list<BaseList2D*>{scale, position, pulsate, vibrate, align, blend, texture})
    delete node;
}

// One row per class with data of its own: the element is filled, written and read back, and the copy
// must hold what the original holds.
TEST_F(KeyDataTest, KeysAndSequencesComeBackFromTheirChunks)
{
  BaseDocument doc;
  struct Row
  {
    const char* name;
    int32 kind;
    int32 registryType;
    std::function<void(BaseList2D*)> fill;
    std::function<void(BaseList2D*)> check;
  };
  // Each row names a kind and a registry type and fills the element through its class interface.
  // Its check then runs twice: after a chunk round trip and on a clone.
  const std::vector<Row> rows = {
    {"position", ANIM_POS, REGISTRYTYPE_KEY,
     [](BaseList2D* e) {
       auto* k = static_cast<PSRKey*>(e);
       k->SetVectorValue(PSRKEY_VALUE, Vector(1, 2, 3));
       k->SetVectorValue(PSRKEY_RIGHT, Vector(4, 5, 6));
       // Only the time of record 4 is changed. The check also reads record 8, to see that
       // untouched records come back at their default of 1/8 s.
       k->GetRecord(4).time = BaseTime(1.0f, 3.0f);
     },
     [](BaseList2D* e) {
       auto* k = static_cast<PSRKey*>(e);
       ExpectVector(k->GetVectorValue(PSRKEY_VALUE), Vector(1, 2, 3));
       ExpectVector(k->GetVectorValue(PSRKEY_RIGHT), Vector(4, 5, 6));
       EXPECT_TRUE(k->GetRecord(4).time == BaseTime(1.0f, 3.0f));
       EXPECT_TRUE(k->GetRecord(8).time == BaseTime(1.0f, 8.0f));
     }},
    {"time", ANIM_TIME, REGISTRYTYPE_KEY,
     [](BaseList2D* e) {
       auto* k = static_cast<TimeKeyData*>(e);
       // The time key keeps its point and both tangents as plain vector fields, and each must come
       // back whole.
       k->p = Vector(0.5f, 2, 0);
       k->vl = Vector(-0.1f, 1, 0);
       k->vr = Vector(0.1f, 3, 0);
     },
     [](BaseList2D* e) {
       auto* k = static_cast<TimeKeyData*>(e);
       ExpectVector(k->p, Vector(0.5f, 2, 0));
       ExpectVector(k->vl, Vector(-0.1f, 1, 0));
       ExpectVector(k->vr, Vector(0.1f, 3, 0));
     }},
    {"pla", ANIM_PLA, REGISTRYTYPE_KEY,
     [](BaseList2D* e) {
       auto* k = static_cast<PLAKeyData*>(e);
       const Vector p[2] = {{1, 2, 3}, {4, 5, 6}};
       // The tangent tag holds two vectors per element. A count of 2 therefore takes all four
       // vectors of t, and the check reads index 3.
       const Vector t[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
       k->GetPointTag().SetElements(p, 2);
       k->GetTangentTag().SetElements(t, 2);
       k->GetSettings().SetFloat(PLAKEY_STRENGTH, 0.25f);
     },
     [](BaseList2D* e) {
       auto* k = static_cast<PLAKeyData*>(e);
       // ASSERT ends the check before the indexed reads if a tag came back shorter.
       ASSERT_EQ(k->GetPointTag().GetDataCount(), 2);
       ASSERT_EQ(k->GetTangentTag().GetDataCount(), 2);
       ExpectVector(static_cast<Vector*>(k->GetPointTag().GetDataAddress())[1], Vector(4, 5, 6));
       ExpectVector(static_cast<Vector*>(k->GetTangentTag().GetDataAddress())[3], Vector(1, 1, 1));
       EXPECT_EQ(k->GetSettings().GetFloat(PLAKEY_STRENGTH), 0.25f);
     }},
    {"texture", ANIM_TEXTURE, REGISTRYTYPE_KEY,
     [](BaseList2D* e) {
       // The projection is reached by reference and changed in place.
       auto* k = static_cast<TextureKeyData*>(e);
       k->GetProjection().offsetX = 0.5f;
       k->GetProjection().tile = 0;
     },
     [](BaseList2D* e) {
       auto* k = static_cast<TextureKeyData*>(e);
       EXPECT_EQ(k->GetProjection().offsetX, 0.5f);
       EXPECT_EQ(k->GetProjection().tile, 0);
     }},
    {"morph", ANIM_MORPH, REGISTRYTYPE_KEY,
     [](BaseList2D* e) {
       // Strength and mode of the morph key live in the settings container and travel with it.
       e->GetSettings().SetFloat(MORPHKEY_STRENGTH, -0.5f);
       e->GetSettings().SetInt(MORPHKEY_MODE, 1);
     },
     [](BaseList2D* e) {
       EXPECT_EQ(e->GetSettings().GetFloat(MORPHKEY_STRENGTH), -0.5f);
       EXPECT_EQ(e->GetSettings().GetInt(MORPHKEY_MODE), 1);
     }},
    {"folder sequence", ANIM_FOLDER, REGISTRYTYPE_SEQUENCE,
     [](BaseList2D* e) {
       // An object of type 5140 named inside goes into the folder's object list. The check expects
       // it as the list's first entry, with that name.
       BaseList2D* object = NewObjectById(5140);
       object->SetName(String("inside"));
       static_cast<FolderSequenceData*>(e)->GetObjectList()->InsertLast(object);
     },
     [](BaseList2D* e) {
       auto* first =
         static_cast<BaseList2D*>(static_cast<FolderSequenceData*>(e)->GetObjectList()->GetFirst());
       ASSERT_NE(first, nullptr);
       EXPECT_EQ(std::string(first->GetName().GetCStringCopy()), "inside");
     }},
    {"blend sequence", ANIM_BLEND, REGISTRYTYPE_SEQUENCE,
     [](BaseList2D* e) { e->GetSettings().SetFloat(BLENDSEQUENCE_WEIGHT, 0.5f); },
     [](BaseList2D* e) {
       EXPECT_EQ(e->GetSettings().GetFloat(BLENDSEQUENCE_WEIGHT), 0.5f);
       // fill never sets the fade-in, yet both copies must read 1 for it. A value the sequence
       // held before filling has to come through as well.
       EXPECT_EQ(e->GetSettings().GetInt(BLENDSEQUENCE_FADEIN), 1);
     }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh element per row, so no row sees another row's data.
    auto* element = static_cast<BaseList2D*>(NewNodeById(row.kind, row.registryType));
    ASSERT_NE(element, nullptr);
    row.fill(element);
    // RoundTrip returns a new node and leaves the original as it was, ready for the clone below.
    BaseList2D* copy = RoundTrip(element, row.registryType);
    row.check(copy);
    // A copy of the same kind carries the data too.
    auto* clone = static_cast<BaseList2D*>(element->GetClone(0, nullptr));
    // The clone must pass the same check as the read copy, so both ways of duplicating carry the
    // class data.
    ASSERT_NE(clone, nullptr);
    row.check(clone);
    delete clone;
    delete copy;
    delete element;
  }
}

// The values that older files kept in the element's own chunk, written from their byte layout.
TEST_F(KeyDataTest, OldFilesGiveTheirValues)
{
  struct Row
  {
    const char* name;
    int32 kind;
    int32 registryType;
    std::function<void(HyperFile*)> write;
    std::function<void(BaseList2D*)> check;
  };
  // Reads a numbered stored value. The rows of stored-value kinds use it through their [&]
  // capture.
  const auto stored = [](BaseList2D* e, int32 n) {
    return static_cast<StoredValuesKey*>(e)->GetStoredValue(n);
  };
  const std::vector<Row> rows = {
    {"fade", ANIM_FADE, REGISTRYTYPE_KEY, [](HyperFile* hf) { hf->WriteFloat(0.75f); },
     [&](BaseList2D* e) { EXPECT_EQ(stored(e, 0).GetReal(), 0.75f); }},
    {"align to spline", ANIM_ALIGNTOSPLINE, REGISTRYTYPE_KEY,
     [](HyperFile* hf) {
       // The old align-to-spline chunk holds the target name, then a bool. The bool ends up as
       // stored value 1, a long of 1 for true.
       hf->WriteString(String("path"));
       hf->WriteBool(true);
     },
     [&](BaseList2D* e) {
       EXPECT_EQ(std::string(static_cast<NameKey*>(e)->GetObjectName().GetCStringCopy()), "path");
       EXPECT_EQ(stored(e, 1).GetLong(), 1);
     }},
    {"target", ANIM_TARGET, REGISTRYTYPE_KEY, [](HyperFile* hf) { hf->WriteString(String("aim")); },
     [](BaseList2D* e) {
       EXPECT_EQ(std::string(static_cast<NameKey*>(e)->GetObjectName().GetCStringCopy()), "aim");
     }},
    {"align to path", ANIM_ALIGNTOPATH, REGISTRYTYPE_KEY,
     [](HyperFile* hf) {
       // A real, then a time. They land in stored values 0 and 1, in that order.
       hf->WriteFloat(0.5f);
       hf->WriteTime(BaseTime(2.0f, 1.0f));
     },
     [&](BaseList2D* e) {
       EXPECT_EQ(stored(e, 0).GetReal(), 0.5f);
       EXPECT_TRUE(stored(e, 1).GetTime() == BaseTime(2.0f, 1.0f));
     }},
    {"pulsate", ANIM_PULSATE, REGISTRYTYPE_KEY,
     [](HyperFile* hf) {
       // Three vectors, then three reals, map to stored values 0 to 5 in order. The third vector,
       // (2, 0, 0), becomes value 2, and the last real, 5 + 2 = 7, becomes value 5.
       for (int32 i = 0; i < 3; ++i) hf->WriteVector(Vector(Real(i), 0, 0));
       for (int32 i = 0; i < 3; ++i) hf->WriteFloat(Real(5 + i));
     },
     [&](BaseList2D* e) {
       ExpectVector(stored(e, 2).GetVector(), Vector(2, 0, 0));
       EXPECT_EQ(stored(e, 5).GetReal(), 7.0f);
     }},
    {"vibrate", ANIM_VIBRATE, REGISTRYTYPE_KEY,
     [](HyperFile* hf) {
       // In the old vibrate chunk the vectors go to slots 0 to 2, then an int is read as a long
       // into 3 and a real into 4.
       for (int32 i = 0; i < 3; ++i) hf->WriteVector(Vector(0, Real(i), 0));
       hf->WriteInt(42);
       hf->WriteFloat(3.0f);
     },
     [&](BaseList2D* e) {
       ExpectVector(stored(e, 1).GetVector(), Vector(0, 1, 0));
       EXPECT_EQ(stored(e, 3).GetLong(), 42);
       EXPECT_EQ(stored(e, 4).GetReal(), 3.0f);
     }},
    {"folder key", ANIM_FOLDER, REGISTRYTYPE_KEY, [](HyperFile* hf) { hf->WriteFloat(9.0f); },
     [](BaseList2D* e) { EXPECT_LT(e->GetSettings().FindIndex(OLDKEY_FIRST_VALUE), 0); }},
    {"parameter key", ANIM_PARAMETER, REGISTRYTYPE_KEY,
     [](HyperFile* hf) {
       // An object type id, then a container. The id goes to PARAMETERKEY_OBJECTID, and the
       // container's entries, such as id 1 = 5, appear in the key's settings.
       hf->WriteInt(5140);
       BaseContainer settings;
       settings.SetInt(1, 5);
       hf->WriteContainer(settings);
     },
     [](BaseList2D* e) {
       EXPECT_EQ(e->GetSettings().GetInt(PARAMETERKEY_OBJECTID), 5140);
       EXPECT_EQ(e->GetSettings().GetInt(1), 5);
     }},
    {"texture sequence", ANIM_TEXTURE, REGISTRYTYPE_SEQUENCE, [](HyperFile* hf) { hf->WriteBool(false); },
     [](BaseList2D* e) { EXPECT_EQ(e->GetSettings().GetInt(TEXTURESEQUENCE_VALUE), 0); }},
    {"folder sequence", ANIM_FOLDER, REGISTRYTYPE_SEQUENCE,
     [](HyperFile* hf) { hf->WriteString(String("f")); },
     [](BaseList2D* e) { EXPECT_EQ(std::string(e->GetName().GetCStringCopy()), "f"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* element = static_cast<BaseList2D*>(NewNodeById(row.kind, row.registryType));
    // The row writes the body of the old chunk. The helper takes it with the kind's id at level 0
    // and reads it into the element as a 7499 file, and no error may result.
    EXPECT_EQ(scene_test::ReadChunkInto(element, row.kind, 0, row.write, OLD_FILE), HYPERFILE_ERROR_NONE);
    row.check(element);
    delete element;
  }

  // The parameter key of a version 7000 file.
  auto* parameter = NewKey<BaseKey>(ANIM_PARAMETER);
  // A 7000 file takes the old path too. An empty container still yields the object id.
  EXPECT_EQ(scene_test::ReadChunkInto(
              parameter, ANIM_PARAMETER, 0,
              [](HyperFile* hf) {
                hf->WriteInt(5100);
                hf->WriteContainer(BaseContainer());
              },
              7000),
            HYPERFILE_ERROR_NONE);
  EXPECT_EQ(parameter->GetSettings().GetInt(PARAMETERKEY_OBJECTID), 5100);
  delete parameter;

  // From 7500 on the old chunk is not the key's: it is skipped and the defaults stay.
  auto* pulsate = NewKey<StoredValuesKey>(ANIM_PULSATE);
  // At 7500 the written vector is ignored. Stored value 0 keeps its zero default rather than (9,
  // 9, 9), and the read still succeeds.
  EXPECT_EQ(scene_test::ReadChunkInto(
              pulsate, ANIM_PULSATE, 0, [](HyperFile* hf) { hf->WriteVector(Vector(9, 9, 9)); }, 7500),
            HYPERFILE_ERROR_NONE);
  ExpectVector(pulsate->GetStoredValue(0).GetVector(), Vector(0, 0, 0));
  delete pulsate;

  // The morph sequence's old mode goes to each of its keys.
  BaseSequence* morph = NewSequence(ANIM_MORPH, 0, 1, 0, {0, 1});
  // The old chunk of the morph sequence carries a single bool for the whole sequence.
  EXPECT_EQ(scene_test::ReadChunkInto(
              morph, ANIM_MORPH, 0, [](HyperFile* hf) { hf->WriteBool(true); }, OLD_FILE),
            HYPERFILE_ERROR_NONE);
  // true becomes mode 1 on each key, walked through the sequence's key list.
  for (BaseKey* key = morph->GetFirstKey(); key != nullptr; key = static_cast<BaseKey*>(key->GetNext()))
    EXPECT_EQ(key->GetSettings().GetInt(MORPHKEY_MODE), 1);
  delete morph;
}

TEST_F(KeyDataTest, PSRChunksKeepTheSecondSetAndDamagedOnesKeepTheDefaults)
{
  // Builds a chunk body: nine reals of a first set (100 to 108), six tangent times (1/4 to 6/4 s),
  // then nine reals of a second set, or only four of them when cut.
  auto writeSets = [](bool cut) {
    return [cut](HyperFile* hf) {
      for (int32 i = 0; i < 9; ++i) hf->WriteFloat(100.0f + Real(i));
      for (int32 i = 0; i < 6; ++i) hf->WriteTime(BaseTime(Real(i + 1), 4.0f));
      for (int32 i = 0; i < (cut ? 4 : 9); ++i) hf->WriteFloat(Real(i));
    };
  };
  auto* key = NewKey<PSRKey>(ANIM_ROT);
  EXPECT_EQ(scene_test::ReadChunkInto(key, ANIM_ROT, 0, writeSets(false), 8000), HYPERFILE_ERROR_NONE);
  // The value comes from reals 0 to 2 of the second set and the right tangent from 6 to 8, so the
  // first set is read past and dropped. Record 3 takes the first time, BaseTime(1, 4).
  ExpectVector(key->GetVectorValue(PSRKEY_VALUE), Vector(0, 1, 2));
  ExpectVector(key->GetVectorValue(PSRKEY_RIGHT), Vector(6, 7, 8));
  EXPECT_TRUE(key->GetRecord(3).time == BaseTime(1.0f, 4.0f));
  delete key;

  // A cut chunk fails the file and leaves every record as it was.
  auto* cut = NewKey<PSRKey>(ANIM_SCALE);
  // With four of nine reals the read runs short and returns an error. The key keeps (1, 1, 1) and
  // -1/8 s at record 3, so nothing read before the failure is applied.
  EXPECT_NE(scene_test::ReadChunkInto(cut, ANIM_SCALE, 0, writeSets(true), 8000), HYPERFILE_ERROR_NONE);
  ExpectVector(cut->GetVectorValue(PSRKEY_VALUE), Vector(1, 1, 1));
  EXPECT_TRUE(cut->GetRecord(3).time == BaseTime(-1.0f, 8.0f));
  delete cut;

  // A chunk of another kind's id is not the key's.
  auto* other = NewKey<PSRKey>(ANIM_POS);
  // The chunk carries the ANIM_SCALE id but is read into a position key. No error comes back, and
  // the value stays at the position default of zero.
  EXPECT_EQ(scene_test::ReadChunkInto(other, ANIM_SCALE, 0, writeSets(false), 8000), HYPERFILE_ERROR_NONE);
  ExpectVector(other->GetVectorValue(PSRKEY_VALUE), Vector(0, 0, 0));
  delete other;
}

TEST_F(KeyDataTest, PointLevelChunksHoldAPointAndATangentTag)
{
  // Two point tags in place of a point and a tangent tag: error -100, the key's tags stay empty.
  auto* key = NewKey<PLAKeyData>(ANIM_PLA);
  // Two tags of the point type stand where the key expects a point tag followed by a tangent tag.
  PointTag first, second;
  const Vector p[1] = {{1, 1, 1}};
  first.SetElements(p, 1);
  second.SetElements(p, 1);
  EXPECT_EQ(scene_test::ReadChunkInto(
              key, ANIM_PLA, 0,
              [&](HyperFile* hf) {
                first.WriteObject(hf);
                second.WriteObject(hf);
              },
              8000),
            HYPERFILE_ERROR_FORMAT);
  // After the format error neither tag of the key has taken any element.
  EXPECT_EQ(key->GetPointTag().GetDataCount(), 0);
  EXPECT_EQ(key->GetTangentTag().GetDataCount(), 0);
  delete key;

  // Files up to 7803 held the tags' own chunks directly.
  auto* old = NewKey<PLAKeyData>(ANIM_PLA);
  // The old layout: inside the key's chunk, the point tag's own data, written with Write rather
  // than WriteObject.
  const std::vector<uchar> bytes = scene_test::WriteChunked([&](HyperFile* hf) {
    hf->WriteChunkStart(old->GetDiskType(), 0);
    first.Write(hf);
    hf->WriteChunkEnd();
  });
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  ASSERT_TRUE(hf.Open(scene_test::IDENT, name, HYPERFILE_READ));
  // Read as a 7803 file, the key fills its point tag from the single point.
  hf.SetFileVersion(7803);
  EXPECT_TRUE(old->ReadObject(&hf, true));
  EXPECT_EQ(old->GetPointTag().GetDataCount(), 1);
  delete old;

  // A tangent tag whose count the chunk cannot hold fails with -100 and keeps its tangents.
  HermiteTag tangents;
  const Vector t[2] = {{1, 2, 3}, {4, 5, 6}};
  // A count of 1 with two vectors in t, since the tangent tag stores two vectors per element.
  tangents.SetElements(t, 1);
  // The chunk claims a million elements but holds only two vectors. No version is passed to the
  // helper here.
  EXPECT_EQ(scene_test::ReadChunkInto(&tangents, NODE_TYPE_HERMITETAG, 0,
                                      [](HyperFile* hf) {
                                        hf->WriteInt(1000000);
                                        hf->WriteVector(Vector());
                                        hf->WriteVector(Vector());
                                      }),
            HYPERFILE_ERROR_FORMAT);
  // The failed read leaves the old element in place with both its vectors, so index 1 is still (4,
  // 5, 6).
  ASSERT_EQ(tangents.GetDataCount(), 1);
  EXPECT_TRUE(static_cast<Vector*>(tangents.GetDataAddress())[1] == Vector(4, 5, 6));
}

TEST_F(KeyDataTest, KeysTakeTheElementsState)
{
  BaseDocument doc;
  // A spline with two points. Position and scale are set so the keys take values other than their
  // defaults.
  auto* object = NewPointObject({{1, 2, 3}, {4, 5, 6}}, NODE_TYPE_SPLINEOBJECT);
  doc.InsertObjectLast(object);
  object->SetPosition(Vector(7, 8, 9));
  object->SetScale(Vector(2, 2, 2));
  // A hermite tag of two elements (four vectors), matching the point count.
  auto* hermite = static_cast<VariableTag*>(object->MakeTag(NODE_TYPE_HERMITETAG));
  ASSERT_NE(hermite, nullptr);
  const Vector t[4] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  hermite->SetElements(t, 2);
  auto* textureA = static_cast<TextureTag*>(object->MakeTag(NODE_TYPE_TEXTURETAG));
  // The second texture tag is made with textureA as its second argument, and the offsets tell the
  // two projections apart.
  auto* textureB = static_cast<TextureTag*>(object->MakeTag(NODE_TYPE_TEXTURETAG, textureA));
  ASSERT_NE(textureB, nullptr);
  textureA->GetProjection().offsetX = 0.1f;
  textureB->GetProjection().offsetX = 0.2f;

  // Puts a one-key sequence of the kind into a new track on the object and returns that key. The
  // key reaches the object only through its track.
  auto keyOn = [&](int32 kind) {
    BaseTrack* track = NewTrack(kind);
    BaseSequence* sequence = NewSequence(kind, 0, 1, 0, {0});
    track->InsertSequence(sequence, false, false);
    object->InsertTrackLast(track);
    return sequence->GetFirstKey();
  };
  BaseKey* scale = keyOn(ANIM_SCALE);
  BaseKey* position = keyOn(ANIM_POS);
  keyOn(ANIM_TEXTURE);
  // Two texture tracks: the key on the second must take 0.2 from the second tag, not 0.1 from the
  // first.
  BaseKey* secondTexture = keyOn(ANIM_TEXTURE);
  BaseKey* pla = keyOn(ANIM_PLA);
  BaseKey* parameter = keyOn(ANIM_PARAMETER);

  // A return of 1 means a value was taken: scale becomes (2, 2, 2) and position (7, 8, 9).
  EXPECT_EQ(scale->SetFromElement(), 1);
  ExpectVector(static_cast<PSRKey*>(scale)->GetVectorValue(PSRKEY_VALUE), Vector(2, 2, 2));
  EXPECT_EQ(position->SetFromElement(), 1);
  ExpectVector(static_cast<PSRKey*>(position)->GetVectorValue(PSRKEY_VALUE), Vector(7, 8, 9));
  EXPECT_EQ(secondTexture->SetFromElement(), 1);
  EXPECT_EQ(static_cast<TextureKeyData*>(secondTexture)->GetProjection().offsetX, 0.2f);
  // The point key takes both the point tag and the hermite tag, two elements each.
  EXPECT_EQ(pla->SetFromElement(), 1);
  EXPECT_EQ(static_cast<PLAKeyData*>(pla)->GetPointTag().GetDataCount(), 2);
  EXPECT_EQ(static_cast<PLAKeyData*>(pla)->GetTangentTag().GetDataCount(), 2);
  EXPECT_EQ(parameter->SetFromElement(), 1);
  // The parameter key records the type of its element, here NODE_TYPE_SPLINEOBJECT.
  EXPECT_EQ(parameter->GetSettings().GetInt(PARAMETERKEY_OBJECTID), NODE_TYPE_SPLINEOBJECT);

  // Without an element, or on a null object, there is nothing to take.
  auto* loose = NewKey<PSRKey>(ANIM_POS);
  // A key in no track has no element and returns 0.
  EXPECT_EQ(loose->SetFromElement(), 0);
  delete loose;
  BaseList2D* null = NewObjectById(5140);
  doc.InsertObjectLast(static_cast<BaseObject*>(null));
  BaseTrack* plaTrack = NewTrack(ANIM_PLA);
  plaTrack->InsertSequence(NewSequence(ANIM_PLA, 0, 1, 0, {0}), false, false);
  null->InsertTrackLast(plaTrack);
  // On the object made from type 5140, the point-level key also returns 0.
  EXPECT_EQ(plaTrack->GetFirstSequence()->GetFirstKey()->SetFromElement(), 0);
}

TEST_F(KeyDataTest, RemappingScalesTheTangentTimes)
{
  auto* key = NewKey<PSRKey>(ANIM_POS);
  // The key sits at 1 s, with its tangent times at their defaults of ±1/8 s.
  key->SetTime(Sec(1));
  // With REMAP_MOVE_SCALE the key moves from 1 s to 2 s, and its tangent times grow by the same
  // factor of two: -1/8 becomes -1/4 and +1/8 becomes +1/4. Records 0 to 2 hold a zero time, which
  // stays zero.
  key->RemapTime(BaseTime(), BaseTime(), BaseTime(2.0f, 1.0f), REMAP_MOVE_SCALE);
  EXPECT_TRUE(key->GetTime() == Sec(2));
  for (int32 i = 0; i < 3; ++i) {
    EXPECT_TRUE(key->GetRecord(i).time == BaseTime());
    EXPECT_TRUE(key->GetRecord(3 + i).time == BaseTime(-1.0f, 4.0f));
    EXPECT_TRUE(key->GetRecord(6 + i).time == BaseTime(1.0f, 4.0f));
  }
  delete key;
}

TEST_F(KeyDataTest, OldMorphKeysLinkTheirTargetByNameOnceLoaded)
{
  BaseDocument doc;
  BaseList2D* target = NewObjectById(5140);
  target->SetName(String("shape"));
  doc.InsertObjectLast(static_cast<BaseObject*>(target));
  // Only 7499 links. At 7500 and at version 0 the message leaves the link empty.
  for (int32 version : {7499, 7500, 0}) {
    SCOPED_TRACE(version);
    auto* key = NewKey<MorphKeyData>(ANIM_MORPH);
    // The name must match the target object's name for the link to be made.
    key->SetObjectName(String("shape"));
    DocumentLoadedData loaded{&doc, version};
    // The key handles MSG_DOCUMENT_LOADED with the document and the version the file was read at.
    key->Message(MSG_DOCUMENT_LOADED, &loaded);
    EXPECT_EQ(key->GetSettings().GetLink(MORPHKEY_LINK, &doc), version == 7499 ? target : nullptr);
    delete key;
  }
}

TEST_F(KeyDataTest, DataKeysMarkAndReplaceTheirMaterial)
{
  BaseDocument doc;
  // Two materials of type 5703 in the document: one linked first, one to replace it.
  auto* oldMaterial = static_cast<BaseList2D*>(NewNodeById(5703, REGISTRYTYPE_MATERIAL));
  auto* newMaterial = static_cast<BaseList2D*>(NewNodeById(5703, REGISTRYTYPE_MATERIAL));
  ASSERT_NE(oldMaterial, nullptr);
  doc.InsertMaterial(static_cast<BaseMaterial*>(oldMaterial));
  doc.InsertMaterial(static_cast<BaseMaterial*>(newMaterial));
  auto* key = NewKey<DataKeyData>(ANIM_DATA);
  // SetContainerLink must succeed before the messages below mean anything.
  ASSERT_TRUE(SetContainerLink(key->GetSettings(), DATAKEY_VALUE, oldMaterial));
  // With null data the message marks the linked material by setting BIT_MATMARK.
  key->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_TRUE(oldMaterial->GetBit(BIT_MATMARK));
  MarkMaterialsData change{oldMaterial, newMaterial};
  // With MarkMaterialsData the message swaps the link from the first material to the second.
  key->Message(MSG_MARK_MATERIALS, &change);
  EXPECT_EQ(key->GetSettings().GetLink(DATAKEY_VALUE, &doc), newMaterial);
  delete key;

  // A texture key in the document marks the material of its projection.
  BaseList2D* object = NewObjectById(5140);
  doc.InsertObjectLast(static_cast<BaseObject*>(object));
  BaseTrack* track = NewTrack(ANIM_TEXTURE);
  track->InsertSequence(NewSequence(ANIM_TEXTURE, 0, 1, 0, {0}), false, false);
  object->InsertTrackLast(track);
  // The key of the track's first sequence. Its projection then gets the new material.
  auto* texture = static_cast<TextureKeyData*>(track->GetFirstSequence()->GetFirstKey());
  texture->GetProjection().SetMaterial(newMaterial);
  texture->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_TRUE(newMaterial->GetBit(BIT_MATMARK));
}

TEST_F(KeyDataTest, DataTracksSetTheirParameterFromTheKeys)
{
  // An id for a real in the object's settings. It starts at 1.0 so that changes show.
  constexpr int32 PARAMETER = 4711;
  BaseDocument doc;
  BaseList2D* object = NewObjectById(5140);
  doc.InsertObjectLast(static_cast<BaseObject*>(object));
  object->GetSettings().SetFloat(PARAMETER, 1.0f);
  BaseTrack* track = NewTrack(ANIM_DATA);
  // A data sequence from 0 to 2 with keys built from {0, 2}, used below as the first and second
  // key.
  BaseSequence* sequence = NewSequence(ANIM_DATA, 0, 2, 0, {0, 2});
  track->InsertSequence(sequence, false, false);
  object->InsertTrackLast(track);
  const ParameterId id(ParameterIdLevel(PARAMETER, DA_REAL));
  // The track learns which parameter it drives from a CHUNK_TRACK_PARAMETER chunk holding the id,
  // a real at PARAMETER.
  scene_test::ReadOneChunk(track, CHUNK_TRACK_PARAMETER, 0, [&](HyperFile* hf) { id.Write(hf); });
  BaseKey* first = sequence->GetFirstKey();
  BaseKey* second = static_cast<BaseKey*>(first->GetNext());
  first->GetSettings().SetFloat(DATAKEY_VALUE, 3.0f);
  // The first key holds a real and the second a long, so the two keys differ in type.
  second->GetSettings().SetInt(DATAKEY_VALUE, 9);

  // The info names the document, element, track, sequence and the current pair of keys. mix places
  // the time between the two keys.
  AnimationInfo info;
  info.document = &doc;
  info.element = object;
  info.track = track;
  info.sequence = sequence;
  info.key = first;
  info.nextKey = second;
  // The next key holds another type: between the keys the parameter keeps its value.
  info.mix = 0.5f;
  // Animate returns 1 even though the value stays at 1.0.
  EXPECT_EQ(track->Animate(info, 0, nullptr), 1);
  EXPECT_EQ(object->GetSettings().GetFloat(PARAMETER), 1.0f);
  // At the key itself it takes the key's value.
  info.mix = 0.0f;
  EXPECT_EQ(track->Animate(info, 0, nullptr), 1);
  EXPECT_EQ(object->GetSettings().GetFloat(PARAMETER), 3.0f);
  // A value query hands the key value out and leaves the element alone.
  ContainerData out;
  first->GetSettings().SetFloat(DATAKEY_VALUE, 5.0f);
  // A non-null out takes the key's value instead of the element: 5.0 arrives in out, and 3.0 stays
  // on the object.
  EXPECT_EQ(track->Animate(info, 0, &out), 1);
  EXPECT_EQ(out.GetReal(), 5.0f);
  EXPECT_EQ(object->GetSettings().GetFloat(PARAMETER), 3.0f);

  // The key takes the parameter's present value.
  EXPECT_EQ(second->SetFromElement(), 1);
  // The long in the second key is replaced, and its data now has DA_REAL, the type of the
  // parameter.
  EXPECT_EQ(second->GetSettings().GetData(DATAKEY_VALUE)->GetType(), DA_REAL);
}
