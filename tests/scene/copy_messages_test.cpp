// The messages of copying: a copied document tells every element of its copy which element it came
// from (message 11), and an object takes over the alias identities of another object's tags, tracks,
// sequences and keys (message 15).
#include <gtest/gtest.h>

#include "element_test_classes.h"
#include "foundation/ge_registry.h"
#include "objects/null_object.h"
#include "scene/alias_link.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/builtin_tags.h"
#include "scene/plugin_layer.h"
#include "scene_test_support.h"

using namespace scene_test;

namespace {

// Sent to each element of a copied document, with that element's source as the data.
constexpr int32 MSG_DOCUMENT_COPIED = 11;
// The data is the source object; a null source changes nothing, and the message returns true.
constexpr int32 MSG_COPY_ALIAS_DATA = 15;
// These ids are registered in SetUp; UncopyableObject reuses TYPE_RECORDING_OBJECT without a
// factory of its own.
constexpr int32 TYPE_RECORDING_OBJECT = 900610;
constexpr int32 TYPE_RECORDING_TAG = 900611;
constexpr int32 TYPE_RECORDING_TRACK = 900612;
constexpr int32 TYPE_MULTI_TAG = 900613;

// Counts message 11 and keeps the source it named.
template <class Base>
class Recording : public Base
{
public:
  using Base::Base;
  // Counts and records every message 11, then forwards all messages to Base so normal handling
  // still runs.
  bool Message(int32 id, void* data) override
  {
    if (id == MSG_DOCUMENT_COPIED) {
      ++copies;
      source = data;
    }
    return Base::Message(id, data);
  }
  // A correct copy gives exactly one message per copied element and none to the sources.
  int32 copies = 0;
  void* source = nullptr;
};

class RecordingObject : public Recording<BaseObject>
{
public:
  int32 GetType() const override { return TYPE_RECORDING_OBJECT; }
};

class RecordingTag : public Recording<BaseTag>
{
public:
  int32 GetType() const override { return TYPE_RECORDING_TAG; }
};

class RecordingTrack : public Recording<element_test::Track>
{
public:
  int32 GetType() const override { return TYPE_RECORDING_TRACK; }
};

class RecordingDocument : public Recording<BaseDocument>
{
public:
  RecordingDocument() : Recording<BaseDocument>(false) {}
};

class UncopyableObject : public BaseObject
{
public:
  int32 GetType() const override { return TYPE_RECORDING_OBJECT; }
  // Returning null makes any copy of a document that holds this object fail.
  Atom* GetClone(int32, AliasTable*) override { return nullptr; }
};

// A tag kind that may hang several times on one object.
class MultiTag : public BaseTag
{
public:
  int32 GetType() const override { return TYPE_MULTI_TAG; }
  // TAG_INFO_MULTIPLE lets several tags of this type hang on one object, so the alias test can
  // pair them by their place among tags of their type.
  int32 GetInfo() const override { return TAG_INFO_MULTIPLE; }
};

// A track, sequence or key of any type; its own elements may lie in a list it shares with another.
class Walked : public BaseList2D
{
public:
  // The type is chosen per instance so a test can make paired walks match or differ; shared may be
  // null.
  explicit Walked(int32 type, GeListHead* shared = nullptr) : type_(type), shared_(shared) {}
  int32 GetType() const override { return type_; }
  // With a shared list the element reports that one list as its only track sublist, in place of
  // its own.
  int32 GetSubLists(SubListRecord* table, int32 capacity) override
  {
    if (shared_ == nullptr) return BaseList2D::GetSubLists(table, capacity);
    // A null table or a zero capacity still returns the count 1, so a caller can ask for the size
    // first.
    if (table != nullptr && capacity > 0) table[0] = {shared_, nullptr, NODE_TYPE_TRACK, 0};
    return 1;
  }

private:
  int32 type_;
  GeListHead* shared_;
};

Walked* AddWalked(BaseList2D* owner, int32 type, GeListHead* shared = nullptr)
{
  auto* element = new Walked(type, shared);
  // Appended last, so the order of AddWalked calls is the order the walks meet.
  owner->InsertTrackLast(element);
  return element;
}

// Registers factories for the recording object, tag and track, so that those types can be built
// when needed.
class CopyMessageTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    RegisterSceneClasses();
    object_.id = TYPE_RECORDING_OBJECT;
    object_.allocElement = []() -> ListNode* { return new RecordingObject; };
    tag_.id = TYPE_RECORDING_TAG;
    tag_.allocElement = []() -> ListNode* { return new RecordingTag; };
    track_.id = TYPE_RECORDING_TRACK;
    track_.allocElement = []() -> ListNode* { return new RecordingTrack; };
    ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_OBJECT, &object_));
    ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_TAG, &tag_));
    ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_TRACK, &track_));
  }
  void TearDown() override
  {
    UnregisterNodePlugin(REGISTRYTYPE_OBJECT, TYPE_RECORDING_OBJECT);
    UnregisterNodePlugin(REGISTRYTYPE_TAG, TYPE_RECORDING_TAG);
    UnregisterNodePlugin(REGISTRYTYPE_TRACK, TYPE_RECORDING_TRACK);
  }

  NodePlugin object_, tag_, track_;
};

// The dynamic_cast checks that the copy kept its recording class; a failed ASSERT returns only
// from this helper.
template <class T>
void ExpectCopiedFrom(ListNode* copy, ListNode* source, const char* what)
{
  auto* recording = dynamic_cast<T*>(copy);
  ASSERT_NE(recording, nullptr) << what;
  EXPECT_EQ(recording->copies, 1) << what;
  EXPECT_EQ(recording->source, source) << what;
}

} // namespace

// Every level of the copy is checked: objects, a child, a tag, the tag's track, a track and its
// sequence.
TEST_F(CopyMessageTest, ACopiedDocumentTellsEachElementItsSource)
{
  BaseDocument doc;
  auto* a = new RecordingObject;
  auto* child = new RecordingObject;
  auto* b = new RecordingObject;
  doc.InsertObjectLast(a);
  doc.InsertObjectLast(b);
  child->InsertUnder(a);
  auto* tag = new RecordingTag;
  b->InsertTag(tag);
  auto* track = new RecordingTrack;
  auto* sequence = new RecordingTrack;
  b->InsertTrackLast(track);
  track->InsertTrackLast(sequence);
  auto* tagTrack = new RecordingTrack;
  tag->InsertTrackLast(tagTrack);

  RecordingDocument copy;
  // No translator is passed; the document copy itself must send message 11.
  ASSERT_TRUE(doc.CopyTo(&copy, 0, nullptr));
  EXPECT_EQ(copy.copies, 1);
  EXPECT_EQ(copy.source, &doc);

  BaseObject* copyA = copy.GetFirstObject();
  ASSERT_NE(copyA, nullptr);
  ExpectCopiedFrom<RecordingObject>(copyA, a, "first object");
  ExpectCopiedFrom<RecordingObject>(copyA->GetDown(), child, "child");
  BaseObject* copyB = static_cast<BaseObject*>(copyA->GetNext());
  ASSERT_NE(copyB, nullptr);
  ExpectCopiedFrom<RecordingObject>(copyB, b, "second object");
  BaseTag* copyTag = copyB->GetFirstTag();
  ASSERT_NE(copyTag, nullptr);
  ExpectCopiedFrom<RecordingTag>(copyTag, tag, "tag");
  ExpectCopiedFrom<RecordingTrack>(copyTag->GetFirstTrack(), tagTrack, "track of the tag");
  ListNode* copyTrack = copyB->GetFirstTrack();
  ASSERT_NE(copyTrack, nullptr);
  ExpectCopiedFrom<RecordingTrack>(copyTrack, track, "track");
  ExpectCopiedFrom<RecordingTrack>(static_cast<BaseList2D*>(copyTrack)->GetFirstTrack(), sequence,
                                   "sequence");

  for (auto* source : {a, child, b}) EXPECT_EQ(source->copies, 0) << "the source hears nothing";

  // A copy that fails on one object leaves the copy without elements and unmessaged.
  doc.InsertObjectLast(new UncopyableObject);
  RecordingDocument failed;
  EXPECT_FALSE(doc.CopyTo(&failed, 0, nullptr));
  // A failed copy leaves no objects behind and sends no message to the copy.
  EXPECT_EQ(failed.GetFirstObject(), nullptr);
  EXPECT_EQ(failed.copies, 0);
}

// The tags are matched by type and by their count among tags of that type, not by list position.
TEST_F(CopyMessageTest, AliasDataGoesToTheTagsOfTheSameTypeAndPlace)
{
  NullObject source, destination;
  // InsertTag with a predecessor puts the tag after it, so the source order is m0, protection, m1.
  auto* m0 = source.InsertTag(new MultiTag);
  auto* protection = source.InsertTag(new ProtectionTag, m0);
  auto* m1 = source.InsertTag(new MultiTag, protection);
  // Another order on the destination: list positions differ, places among each type agree.
  auto* protectionCopy = destination.InsertTag(new ProtectionTag);
  auto* m0Copy = destination.InsertTag(new MultiTag, protectionCopy);
  auto* m1Copy = destination.InsertTag(new MultiTag, m0Copy);

  AliasLink toObject, toM0, toProtection, toM1;
  ASSERT_TRUE(toObject.SetLink(&source) && toM0.SetLink(m0) && toProtection.SetLink(protection) &&
              toM1.SetLink(m1));
  // Afterwards each alias link to a source element resolves to its counterpart on the destination.
  destination.Message(MSG_COPY_ALIAS_DATA, &source);
  EXPECT_EQ(toObject.GetLink(nullptr), &destination);
  EXPECT_EQ(toM0.GetLink(nullptr), m0Copy);
  EXPECT_EQ(toProtection.GetLink(nullptr), protectionCopy);
  EXPECT_EQ(toM1.GetLink(nullptr), m1Copy);

  // Without a source nothing happens.
  EXPECT_TRUE(destination.Message(MSG_COPY_ALIAS_DATA, nullptr));
  EXPECT_EQ(toM1.GetLink(nullptr), m1Copy);
}

// Walks pair elements in order and stop at the first pair whose types differ; a stop below one
// track leaves the walk over tracks going.
TEST_F(CopyMessageTest, EachAliasWalkStopsAtThePairOfTypesThatDiffer)
{
  NullObject source, destination;
  // Tracks: the third pair differs, so the fourth is not reached.
  Walked* t0 = AddWalked(&source, 1);
  Walked* t1 = AddWalked(&source, 1);
  AddWalked(&source, 2);
  Walked* t3 = AddWalked(&source, 1);
  Walked* u0 = AddWalked(&destination, 1);
  Walked* u1 = AddWalked(&destination, 1);
  AddWalked(&destination, 3);
  AddWalked(&destination, 1);
  // Sequences of the first tracks: the second pair differs; keys of the first sequences.
  Walked* s0 = AddWalked(t0, 10);
  AddWalked(t0, 11);
  Walked* s2 = AddWalked(t0, 10);
  Walked* v0 = AddWalked(u0, 10);
  AddWalked(u0, 12);
  AddWalked(u0, 10);
  Walked* key = AddWalked(s0, 20);
  Walked* keyCopy = AddWalked(v0, 20);

  AliasLink toT1, toT3, toS0, toS2, toKey;
  ASSERT_TRUE(toT1.SetLink(t1) && toT3.SetLink(t3) && toS0.SetLink(s0) && toS2.SetLink(s2) &&
              toKey.SetLink(key));
  destination.Message(MSG_COPY_ALIAS_DATA, &source);
  EXPECT_EQ(toS0.GetLink(nullptr), v0);
  EXPECT_EQ(toKey.GetLink(nullptr), keyCopy);
  EXPECT_EQ(toS2.GetLink(nullptr), s2) << "the sequence walk stopped at the pair that differs";
  EXPECT_EQ(toT1.GetLink(nullptr), u1) << "a stopped sequence walk leaves the track walk going";
  EXPECT_EQ(toT3.GetLink(nullptr), t3) << "the track walk stopped at the pair that differs";
}

// The first tracks of both objects report the same key list, so the key would be paired with
// itself.
TEST_F(CopyMessageTest, ARefusedAliasCopyEndsTheWholeOperation)
{
  // The first tracks share their keys, so the key would hand its identity to itself, which is refused.
  GeListHead sharedKeys;
  auto* key = new Walked(20);
  sharedKeys.InsertLast(key);
  NullObject source, destination;
  AddWalked(&source, 1, &sharedKeys);
  Walked* t1 = AddWalked(&source, 1);
  AddWalked(&destination, 1, &sharedKeys);
  AddWalked(&destination, 1);

  AliasLink toKey, toT1;
  ASSERT_TRUE(toKey.SetLink(key) && toT1.SetLink(t1));
  destination.Message(MSG_COPY_ALIAS_DATA, &source);
  EXPECT_EQ(toKey.GetLink(nullptr), key);
  // The second tracks match by type, yet t1 keeps its identity because the refusal ended the whole
  // walk.
  EXPECT_EQ(toT1.GetLink(nullptr), t1) << "no track after the refusal takes part";
}
