// The chunks of tracks, sequences, keys and markers: round trips, their byte layouts, files of older
// versions and damaged input; message 24 and the descriptions and names of the kinds.
#include <gtest/gtest.h>

#include <vector>

#include "animation/marker_key.h"
#include "animation_test_support.h"
#include "foundation/container_data.h"
#include "foundation/ge_debug_sink.h"
#include "resource/ge_load_string.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/load_context.h"
#include "scene/scene_test_support.h"

using namespace animation_test;

namespace {

// Writes tracks, sequences, keys and markers into in-memory hyperfiles, reads them back through a
// list's Read, and checks the round trip, the chunk ids and value types that come out, the
// conversion of version-7000 files, damaged input, marker editing through a dialog hook, removal
// of a user parameter and the data of a plug-in that has no class. ReadListBytes is the common
// read path: it opens the bytes, stamps the version a test asks for, attaches a SceneLoadContext
// for the read, finishes it only after an error-free read and returns the file's error code.
// Hand-built streams nest their chunk starts and ends the way the writer does, so an unbalanced
// count of ends changes what the reader sees.
constexpr int32 OLD_VERSION = 7000;

class TrackChunkTest : public testing::Test
{
protected:
  // Registered before any read, since the list readers below create elements from the class ids
  // they find in the chunks.
  void SetUp() override { RegisterAnimationClasses(); }
};

// Reads bytes that hold one list chunk into the list as a file of the version; the file's error.
int32 ReadListBytes(const std::vector<uchar>& bytes, GeListHead* list, int32 version)
{
  Filename name;
  // The file reads straight from the vector's storage, so bytes must stay alive until Close below;
  // the caller's const reference guarantees that.
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  EXPECT_TRUE(hf.Open(scene_test::IDENT, name, HYPERFILE_READ));
  // Set after Open so every reader checks its version branches against the version the test asks
  // for.
  hf.SetFileVersion(version);
  SceneLoadContext context;
  // The context stays attached for the whole read and is detached from the file before Close.
  context.Attach(&hf);
  uchar type = 0;
  int32 id = 0, level = 0;
  // Only a chunk start is handed to the list; anything else leaves the list untouched and the
  // file's error as it stands.
  if (hf.ReadValueType(&type) && type == HYPERFILE_CHUNK_START && hf.ReadChunkStart(&id, &level))
    list->Read(&hf, id, level);
  // Finish runs only after an error-free read, so a damaged file never reaches that step.
  if (hf.GetError() == HYPERFILE_ERROR_NONE) context.Finish();
  SceneLoadContext::Detach(&hf);
  // The error is taken before Close so the caller sees the read's own result.
  const int32 error = hf.GetError();
  hf.Close();
  return error;
}

BaseObject* NewHolder() { return static_cast<BaseObject*>(NewObjectById(5140)); }

std::string NameOf(const BaseList2D* node) { return node->GetName().GetCStringCopy(); }

// A parameter track of the parameter, as read from a file.
BaseTrack* NewParameterTrack(const ParameterId& id)
{
  BaseTrack* track = NewTrack(ANIM_VALUE);
  // The id is written inside a CHUNK_TRACK_PARAMETER chunk at level 0 and passed to the track's
  // reader, so the track gets its parameter the way a loaded file sets it.
  scene_test::ReadOneChunk(track, CHUNK_TRACK_PARAMETER, 0, [&](HyperFile* hf) { id.Write(hf); });
  return track;
}

} // namespace

TEST_F(TrackChunkTest, TracksSequencesAndKeysComeBackWhole)
{
  BaseDocument doc;
  BaseObject* source = NewHolder();
  doc.InsertObjectLast(source);
  BaseTrack* timeTrack = NewTrack(ANIM_VALUE);
  // Gives the value track the time-track parameter, making it a valid link target for s.
  timeTrack->SetParameterId(nullptr, ParameterId(ParameterIdLevel(TIMETRACK_ID)));
  timeTrack->InsertSequence(NewSequence(ANIM_VALUE, 0, 2, 0, {0, 2}), false, false);
  source->InsertTrackLast(timeTrack);
  BaseTrack* track = NewTrack(ANIM_POS);
  BaseSequence* s = NewSequence(ANIM_POS, 1, 2, 0.5f, {1, 1.5f, 2});
  s->SetSoft(true);
  s->SetLeftInfluence(false);
  track->InsertSequence(s, false, false);
  track->InsertSequence(NewSequence(ANIM_POS, 4, 5), false, false);
  source->InsertTrackLast(track);
  // Linked only after both tracks are inside the object in doc, where GetLinkedTrack can find the
  // time track.
  s->SetLink(timeTrack);
  ASSERT_EQ(s->GetLinkedTrack(&doc), timeTrack);

  const std::vector<uchar> bytes =
    scene_test::WriteChunked([&](HyperFile* hf) { EXPECT_TRUE(source->GetTrackList()->Write(hf)); });
  BaseDocument other;
  BaseObject* read = NewHolder();
  other.InsertObjectLast(read);
  // Read at version 8000 into an object of a second document, so every link has to be rebuilt from
  // the file.
  ASSERT_EQ(ReadListBytes(bytes, read->GetTrackList(), 8000), HYPERFILE_ERROR_NONE);
  auto* timeCopy = static_cast<BaseTrack*>(read->GetFirstTrack());
  ASSERT_NE(timeCopy, nullptr);
  EXPECT_TRUE(timeCopy->IsTimeTrack());
  auto* copy = static_cast<BaseTrack*>(timeCopy->GetNext());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), ANIM_POS);
  BaseSequence* first = copy->GetFirstSequence();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetT1(), Sec(1));
  EXPECT_EQ(first->GetT3(), Sec(0.5f));
  EXPECT_TRUE(first->GetSoft());
  EXPECT_FALSE(first->GetLeftInfluence());
  EXPECT_TRUE(first->GetRightInfluence());
  EXPECT_EQ(first->GetKeyCount(), 3);
  EXPECT_EQ(first->GetLastKey()->GetTime(), Sec(2));
  // The read link points to the copy in the other document, not to the original time track.
  EXPECT_EQ(first->GetLinkedTrack(&other), timeCopy) << "the link follows the file";
  ASSERT_NE(first->GetNext(), nullptr);
  // The second sequence was written without keys and comes back without any.
  EXPECT_EQ(static_cast<BaseSequence*>(first->GetNext())->GetFirstKey(), nullptr);
}

TEST_F(TrackChunkTest, ChunksHaveTheirLayouts)
{
  BaseTrack* track = NewTrack(ANIM_FADE);
  BaseSequence* s = NewSequence(ANIM_FADE, 1, 2, 0, {1});
  track->InsertSequence(s, false, false);
  track->InsertSequence(NewSequence(ANIM_FADE, 3, 4), false, false);
  // The track is written as one element and its stream is split into tokens with chunk ids, levels
  // and value types.
  const std::vector<scene_test::Token> tokens = scene_test::Tokenize(scene_test::WriteElement(track));
  ASSERT_FALSE(tokens.empty());
  // The track: its element chunk holds 110050, then the sequences (110110) and the parameter (110054).
  std::vector<int32> starts;
  // Depth 1 holds only the chunks directly inside the track's element chunk.
  for (const scene_test::Token& t : scene_test::AtDepth(tokens, 1))
    if (t.type == HYPERFILE_CHUNK_START) starts.push_back(t.id);
  EXPECT_EQ(starts, (std::vector<int32>{CHUNK_BASELIST2D, CHUNK_TRACK_SEQUENCES, CHUNK_TRACK_PARAMETER}));
  // Every sequence's fields: level 2, three times, bool, LONG 0, two REAL 0, two bools, then the link.
  int32 found = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].type != HYPERFILE_CHUNK_START || tokens[i].id != CHUNK_SEQUENCE_FIELDS) continue;
    ++found;
    EXPECT_EQ(tokens[i].level, 2);
    std::vector<int32> types;
    // Collects the value types of the nine tokens after the chunk start, stopping early if the
    // stream ends first.
    for (size_t j = i + 1; j < tokens.size() && j <= i + 9; ++j) types.push_back(tokens[j].type);
    EXPECT_EQ(types, (std::vector<int32>{22, 22, 22, 21, 15, 19, 19, 21, 21}));
  }
  // One fields chunk per sequence, and the track holds two.
  EXPECT_EQ(found, 2);
  // A sequence's key list comes only when it has keys; the key's time is chunk 110056 level 0.
  int32 keyLists = 0, keyTimes = 0;
  for (const scene_test::Token& t : tokens) {
    keyLists += t.type == HYPERFILE_CHUNK_START && t.id == CHUNK_SEQUENCE_KEYS;
    keyTimes += t.type == HYPERFILE_CHUNK_START && t.id == CHUNK_KEY_TIME && t.level == 0;
  }
  // Only the first sequence has a key, so one key list and one key-time chunk appear.
  EXPECT_EQ(keyLists, 1);
  EXPECT_EQ(keyTimes, 1);
  delete track;
}

// A version-7000 file: the track's settings stand in its parameter chunk, and time keys inside the
// sequence become a time track of their own before the track.
TEST_F(TrackChunkTest, OldFilesGiveSettingsAndTimeTracks)
{
  // Builds by hand one track of class 5302 with its element chunk, a level-1 parameter chunk
  // holding an int and a settings container, and one sequence of class 5402 whose level-1 fields
  // chunk is followed by a chunk of old time keys holding a single key at 2 s.
  const std::vector<uchar> bytes = scene_test::WriteChunked([](HyperFile* hf) {
    hf->WriteChunkStart(CHUNK_LIST, 0);
    hf->WriteChunkStart(5302, 0);
    hf->WriteChunkStart(CHUNK_BASELIST2D, 0);
    hf->WriteInt(0);
    hf->WriteInt(0);
    hf->WriteChunkEnd();
    hf->WriteChunkStart(CHUNK_TRACK_PARAMETER, 1);
    hf->WriteInt(5);
    BaseContainer settings;
    settings.SetInt(77, 12);
    hf->WriteContainer(settings);
    hf->WriteChunkEnd();
    hf->WriteChunkStart(CHUNK_TRACK_SEQUENCES, 0);
    hf->WriteChunkStart(CHUNK_LIST, 0);
    hf->WriteChunkStart(5402, 0);
    hf->WriteChunkStart(CHUNK_SEQUENCE_FIELDS, 1);
    hf->WriteTime(Sec(1));
    hf->WriteTime(Sec(3));
    hf->WriteTime(Sec(1));
    hf->WriteBool(true);
    hf->WriteInt(9);
    hf->WriteFloat(1.0f);
    hf->WriteFloat(2.0f);
    hf->WriteBool(false);
    hf->WriteBool(true);
    hf->WriteChunkEnd();
    hf->WriteChunkStart(CHUNK_SEQUENCE_OLD_TIMEKEYS, 0);
    hf->WriteChunkStart(CHUNK_LIST, 0);
    hf->WriteChunkStart(KEY_CLASS_VALUE, 0);
    hf->WriteChunkStart(CHUNK_KEY_TIME, 0);
    hf->WriteTime(Sec(2));
    hf->WriteChunkEnd();
    hf->WriteChunkEnd();
    hf->WriteChunkEnd();
    hf->WriteChunkEnd();
    // These five ends close the sequence, its list, the sequences chunk, the track and the outer
    // list, in that order.
    for (int32 i = 0; i < 5; ++i) hf->WriteChunkEnd();
  });
  BaseDocument doc;
  BaseObject* object = NewHolder();
  doc.InsertObjectLast(object);
  ASSERT_EQ(ReadListBytes(bytes, object->GetTrackList(), OLD_VERSION), HYPERFILE_ERROR_NONE);
  auto* timeTrack = static_cast<BaseTrack*>(object->GetFirstTrack());
  ASSERT_NE(timeTrack, nullptr);
  ASSERT_EQ(timeTrack->GetType(), ANIM_VALUE) << "the time track comes first";
  EXPECT_TRUE(timeTrack->IsTimeTrack());
  EXPECT_EQ(timeTrack->GetOwnName(), GeLoadString(16493));
  auto* track = static_cast<BaseTrack*>(timeTrack->GetNext());
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetSettings().GetInt(77), 12) << "the old settings container";
  BaseSequence* s = track->GetFirstSequence();
  ASSERT_NE(s, nullptr);
  // The fields give T2 3 s and T3 1 s, so the end lies at 3 + 1 = 4 s.
  EXPECT_EQ(s->GetEnd(), Sec(4));
  EXPECT_FALSE(s->GetLeftInfluence());
  // The converted sequence links to the time track made from its own old time keys.
  EXPECT_EQ(s->GetLinkedTrack(&doc), timeTrack);
  BaseSequence* timed = timeTrack->GetFirstSequence();
  ASSERT_NE(timed, nullptr);
  EXPECT_EQ(timed->GetT1(), Sec(1)) << "the time keys take the sequence's range";
  EXPECT_EQ(timed->GetT2(), Sec(3));
  ASSERT_EQ(timed->GetKeyCount(), 1);
  EXPECT_EQ(timed->GetFirstKey()->GetTime(), Sec(2));
}

TEST_F(TrackChunkTest, DamagedListsFailOrSkip)
{
  // A value where the sequence list belongs fails the read.
  std::vector<uchar> bytes = scene_test::WriteChunked([](HyperFile* hf) {
    hf->WriteChunkStart(CHUNK_LIST, 0);
    hf->WriteChunkStart(5302, 0);
    hf->WriteChunkStart(CHUNK_TRACK_SEQUENCES, 0);
    // An int where a chunk start is expected makes the read fail with a format error.
    hf->WriteInt(3);
    hf->WriteChunkEnd();
    hf->WriteChunkEnd();
    hf->WriteChunkEnd();
  });
  BaseObject* object = NewHolder();
  EXPECT_EQ(ReadListBytes(bytes, object->GetTrackList(), 8000), HYPERFILE_ERROR_FORMAT);
  // Drops whatever the failed read left, so the next read starts from an empty track list.
  object->FreeTracks();

  // Kind numbers of another family are skipped: a key list makes only keys, a track list only tracks.
  bytes = scene_test::WriteChunked([](HyperFile* hf) {
    hf->WriteChunkStart(CHUNK_LIST, 0);
    // Three empty chunks with one class id each; the same bytes are later read as a key list too.
    for (int32 id : {5202, 5402, 5302}) {
      hf->WriteChunkStart(id, 0);
      hf->WriteChunkEnd();
    }
    hf->WriteChunkEnd();
  });
  EXPECT_EQ(ReadListBytes(bytes, object->GetTrackList(), 8000), HYPERFILE_ERROR_NONE);
  int32 count = 0;
  for (ListNode* t = object->GetFirstTrack(); t != nullptr; t = t->GetNext(), ++count)
    EXPECT_EQ(t->GetType(), ANIM_POS);
  EXPECT_EQ(count, 2) << "5202 and 5302 as tracks, the sequence class skipped";
  BaseSequence* s = NewSequence(ANIM_POS, 0, 1);
  // The same bytes read into a key list make a key only from 5202.
  EXPECT_EQ(ReadListBytes(bytes, s->GetKeyList(), 8000), HYPERFILE_ERROR_NONE);
  ASSERT_EQ(s->GetKeyCount(), 1) << "only 5202 is a key";
  EXPECT_TRUE(s->GetFirstKey()->IsInstanceOf(NODE_TYPE_KEY));
  delete s;
  delete object;

  // A cut chunk fails; what was read stays consistent.
  bytes = scene_test::WriteChunked([](HyperFile* hf) {
    // The stream stops after one time inside a level-2 fields chunk, with no chunk ends written.
    hf->WriteChunkStart(CHUNK_LIST, 0);
    hf->WriteChunkStart(5402, 0);
    hf->WriteChunkStart(CHUNK_SEQUENCE_FIELDS, 2);
    hf->WriteTime(Sec(1));
  });
  BaseTrack* track = NewTrack(ANIM_POS);
  EXPECT_NE(ReadListBytes(bytes, track->GetSequenceList(), 8000), HYPERFILE_ERROR_NONE);
  // If the half-read sequence is kept at all, its T1 must still be the default zero time and not
  // the partly read 1 s.
  if (BaseSequence* cut = track->GetFirstSequence()) {
    EXPECT_EQ(cut->GetT1(), BaseTime());
  }
  delete track;
}

TEST_F(TrackChunkTest, MarkersReadOldNamesAndEditThroughTheDialog)
{
  // Versions on each side of 7500, each with the name it should end up with.
  for (auto [version, expected] : {std::pair{7499, "Old"}, std::pair{7500, "New"}}) {
    const std::vector<uchar> bytes = scene_test::WriteChunked([&, version = version](HyperFile* hf) {
      hf->WriteChunkStart(CHUNK_LIST, 0);
      hf->WriteChunkStart(KEY_CLASS_MARKER, 0);
      hf->WriteChunkStart(CHUNK_BASELIST2D, 2);
      hf->WriteInt(0);
      hf->WriteInt(0);
      // From 7500 on the element chunk holds the name "New" among its own fields; before that only
      // the marker chunk's string "Old" names the marker.
      if (version >= 7500) {
        hf->WriteContainer(BaseContainer());
        hf->WriteUChar(0);
        hf->WriteString(String("New"));
        hf->WriteInt(0);
        hf->WriteInt(1);
        hf->WriteInt(0);
      }
      hf->WriteChunkEnd();
      hf->WriteChunkStart(NODE_TYPE_MARKER, 0);
      hf->WriteString(String("Old"));
      hf->WriteChunkEnd();
      hf->WriteChunkEnd();
      hf->WriteChunkEnd();
    });
    BaseDocument doc;
    ASSERT_EQ(ReadListBytes(bytes, doc.GetMarkerList(), version), HYPERFILE_ERROR_NONE) << version;
    auto* marker = static_cast<MarkerKey*>(doc.GetMarkerList()->GetFirst());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetType(), NODE_TYPE_MARKER);
    EXPECT_EQ(NameOf(marker), expected) << version;
  }

  MarkerKey marker;
  marker.SetName(String("Cue"));
  marker.SetColor(3);
  // With no dialog hook installed, Edit returns false.
  EXPECT_FALSE(marker.Edit()) << "no dialog";
  // Static so the captureless hook lambda, which must convert to a plain function pointer, can
  // read it.
  static bool confirm = false;
  // The hook receives the marker's current values, overwrites them and returns confirm, which
  // decides whether Edit applies them.
  SetMarkerDialogHook([](MarkerDialogValues* values) {
    EXPECT_EQ(values->name.GetCStringCopy(), std::string("Cue"));
    values->name = String("Edited");
    values->color = 9;
    values->time = Sec(4);
    return confirm;
  });
  // A declined dialog leaves name, color and time as they were.
  EXPECT_FALSE(marker.Edit());
  EXPECT_EQ(NameOf(&marker), "Cue") << "cancel changes nothing";
  EXPECT_EQ(marker.GetColor(), 3);
  confirm = true;
  EXPECT_TRUE(marker.Edit());
  EXPECT_EQ(NameOf(&marker), "Edited");
  EXPECT_EQ(marker.GetColor(), 9);
  EXPECT_EQ(marker.GetTime(), Sec(4));
  // Cleared so later tests see no dialog again.
  SetMarkerDialogHook(nullptr);
}

TEST_F(TrackChunkTest, RemovingAUserParameterDeletesItsTracks)
{
  // Static so the captureless recorder lambda can append to it.
  static std::vector<int32> recorded;
  SetUndoRecorder([](BaseDocument*, int32 type, BaseList2D*) {
    recorded.push_back(type);
    return true;
  });
  BaseDocument doc;
  BaseObject* object = NewHolder();
  doc.InsertObjectLast(object);
  BaseContainer description;
  ASSERT_TRUE(BaseList2D::NewUserParameterDescription(DA_REAL, String("Amount"), &description));
  ParameterId user;
  // AddUserParameter fills user with the new parameter's id, which both the track and the removal
  // message below use.
  ASSERT_TRUE(object->AddUserParameter(description, &user));
  BaseTrack* animated = NewParameterTrack(user);
  object->InsertTrackLast(animated);
  // A track for a component of a vector parameter, which the removal must leave alone.
  BaseTrack* other =
    NewParameterTrack(ParameterId(ParameterIdLevel(903, DA_VECTOR), ParameterIdLevel(1000, DA_REAL)));
  object->InsertTrackLast(other);
  EXPECT_TRUE(other->IsVectorComponent());
  ASSERT_EQ(animated->GetAnimatedParameter()->GetLevel(0).id, 700);
  // The message deletes only the track of the removed parameter and records exactly one
  // track-delete undo step for it.
  EXPECT_TRUE(object->Message(MSG_REMOVE_USERDATA, &user));
  EXPECT_EQ(object->GetFirstTrack(), other) << "only the parameter's track goes";
  EXPECT_EQ(recorded, (std::vector<int32>{UNDO_TRACK_DEL}));
  // Cleared so later tests record no undo steps.
  SetUndoRecorder(nullptr);
}

TEST_F(TrackChunkTest, PluginTracksKeepTheDataOfAMissingPlugin)
{
  const std::vector<uchar> bytes = scene_test::WriteChunked([](HyperFile* hf) {
    hf->WriteChunkStart(CHUNK_LIST, 0);
    hf->WriteChunkStart(5321, 0);
    // A level-4 plug-in chunk with the plug-in id 987650, a zero, a name and a payload of 42; that
    // id has no registered class.
    hf->WriteChunkStart(PLUGINLAYER_CHUNK, 4);
    hf->WriteInt(987650);
    hf->WriteInt(0);
    hf->WriteString(String("Gone"));
    hf->WriteInt(42);
    hf->WriteChunkEnd();
    hf->WriteChunkEnd();
    hf->WriteChunkEnd();
  });
  BaseObject* object = NewHolder();
  ASSERT_EQ(ReadListBytes(bytes, object->GetTrackList(), 8000), HYPERFILE_ERROR_NONE);
  auto* track = static_cast<BaseTrack*>(object->GetFirstTrack());
  ASSERT_NE(track, nullptr);
  // The track reports the plug-in id as its type while still counting as an instance of the
  // plug-in kind.
  EXPECT_EQ(track->GetType(), 987650) << "the kept item answers for the plug-in";
  EXPECT_TRUE(track->IsInstanceOf(ANIM_CPLUGIN));
  ASSERT_EQ(track->GetItemCount(), 1);
  EXPECT_TRUE(track->GetItemAt(0)->preserved != nullptr);
  // Written back, the kept record holds the plug-in's bytes as they were.
  const std::vector<scene_test::Token> tokens = scene_test::Tokenize(scene_test::WriteElement(track));
  bool kept = false;
  // The bound i + 4 keeps the look-ahead inside the vector; a match needs level 4, the id in the
  // next token and 42 four tokens on.
  for (size_t i = 0; i + 4 < tokens.size(); ++i)
    if (tokens[i].type == HYPERFILE_CHUNK_START && tokens[i].id == PLUGINLAYER_CHUNK)
      kept = tokens[i].level == 4 && tokens[i + 1].number == 987650 && tokens[i + 4].number == 42;
  EXPECT_TRUE(kept);
  delete object;
}
