// Key recording: the record command, automatic keying, single parameters and the placement message,
// each case a row that runs on a small document with one null object and compares the object's tracks,
// written out as text, with what the row expects.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "animation/animation_module.h"
#include "animation/key_recording.h"
#include "animation/track_kinds.h"
#include "description/Obase.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "geometry/point_object.h"
#include "objects/null_object.h"
#include "parameter_track_support.h"
#include "plugin/library.h"
#include "scene/alias_link.h"
#include "scene/base_document.h"
#include "scene/base_undo.h"

namespace {

// Frames per second for the document, and for turning seconds into frames in Dump.
constexpr int32 FPS = 30;

// Hundredths of a frame: the fields of a time are whole numbers.
BaseTime Frames(Real frames) { return BaseTime(frames * 100.0f, Real(FPS) * 100.0f); }

ParameterId Component(int32 vector, int32 component)
{
  // Two levels: the vector parameter, then the component as a real, as in
  // Component(OBASE_POSITION, 1000).
  return ParameterId(ParameterIdLevel(vector, DA_VECTOR), ParameterIdLevel(component, DA_REAL));
}

std::string Number(LReal value)
{
  char text[32];
  // %g prints six significant digits with no trailing zeros, so float noise below that drops out
  // and 10.0 prints as 10.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The tracks of an element: "903.1000[0-90]{10=1}" for each track, sequences by their frames, keys as
// frame=value (parameter keys only).
std::string Dump(BaseList2D* element)
{
  std::string out;
  // Tracks in list order, separated by single spaces. A track with no sequence appears as its id
  // alone, as in "901".
  for (ListNode* node = element->GetFirstTrack(); node != nullptr; node = node->GetNext()) {
    auto* track = static_cast<BaseTrack*>(node);
    if (!out.empty()) out += ' ';
    const ParameterId& id = track->GetParameterId();
    // The levels of the parameter id, joined by dots.
    for (int32 i = 0; i < id.GetCount(); ++i) out += (i > 0 ? "." : "") + std::to_string(id.GetLevel(i).id);
    for (BaseSequence* s = track->GetFirstSequence(); s != nullptr;
         s = static_cast<BaseSequence*>(s->GetNext())) {
      // Sequence start and end in frames, seconds times FPS: 3 s prints as 90.
      out += "[" + Number(s->GetT1().GetSecond() * FPS) + "-" + Number(s->GetT2().GetSecond() * FPS) + "]{";
      for (BaseKey* k = s->GetFirstKey(); k != nullptr; k = static_cast<BaseKey*>(k->GetNext())) {
        if (k != s->GetFirstKey()) out += ',';
        out += Number(k->GetTime().GetSecond() * FPS);
        // Only DescKey values are printed. Other keys, such as those of a data track, show their
        // frame alone.
        if (auto* value = dynamic_cast<DescKey*>(k)) out += "=" + Number(value->GetValue());
      }
      out += "}";
    }
  }
  return out;
}

// A keying filter library that accepts elements by name.
struct FakeFilter
{
  std::string accepted;
};
// Counts of filters made and freed. The KeyingFilter test reads them to see one free per creation.
int g_filtersMade = 0, g_filtersFreed = 0;
// Built by an immediately run lambda. {} starts every member at zero before the three callbacks
// are set.
KeyingFilterLibrary g_filterLibrary = [] {
  KeyingFilterLibrary library{};
  library.create = [](void* data, BaseDocument*, int32) -> void* {
    ++g_filtersMade;
    // Copies the accepted name out of the data handed to create, a std::string as held by
    // FilterDataType.
    return new FakeFilter{*static_cast<std::string*>(data)};
  };
  library.accepts = [](void* filter, BaseList2D* element) {
    // Accepts only an element whose name, as UTF-8, equals the stored one.
    return static_cast<FakeFilter*>(filter)->accepted == element->GetName().GetUtf8();
  };
  library.free = [](void* filter) {
    ++g_filtersFreed;
    delete static_cast<FakeFilter*>(filter);
  };
  return library;
}();

// The filter's data: the name of the element it accepts.
class FilterDataType : public CustomDataType
{
public:
  int32 GetId() const override { return DATATYPE_KEYING_FILTER; }
  void* AllocData() override { return new std::string; }
  void FreeData(void* data) override { delete static_cast<std::string*>(data); }
  bool CopyData(const void* source, void* destination, AliasTable*) override
  {
    *static_cast<std::string*>(destination) = *static_cast<const std::string*>(source);
    return true;
  }
  int32 Compare(const void* a, const void* b) override
  {
    // Equal strings compare as 0, and any other pair as 1.
    return *static_cast<const std::string*>(a) == *static_cast<const std::string*>(b) ? 0 : 1;
  }
  // The string is neither written nor read, and both calls report success.
  bool WriteData(const void*, HyperFile*) override { return true; }
  bool ReadData(void*, HyperFile*, int32) override { return true; }
};

class KeyRecording : public parameter_track_test::DescribedTest
{
public:
  void SetUp() override
  {
    parameter_track_test::DescribedTest::SetUp();
    ResetDocument();
  }
  void TearDown() override
  {
    // The document is destroyed before the filter library is removed and the base fixture is torn
    // down.
    document.reset();
    RemoveLibrary(KEYING_FILTER_LIBRARY_ID);
    parameter_track_test::DescribedTest::TearDown();
  }
  // A document of 90 frames at 10 frames with one null object, inside an undo step; the switch that
  // records all components off, so that the rows that want it say so.
  void ResetDocument()
  {
    document = std::make_unique<BaseDocument>(false);
    document->SetFps(FPS);
    // Range 0 to 90 and the current time at frame 10: recorded sequences span [0-90], and
    // automatic keys fall at 10.
    document->SetMaxTime(Frames(90));
    document->SetMinTime(Frames(0));
    document->SetTime(Frames(10));
    object = new NullObject;
    object->SetName(String("joint"));
    document->InsertObjectLast(object);
    // The undo step is opened so that UndoTypes can list the entries that recording adds.
    ASSERT_NE(document->GetUndo(), nullptr);
    ASSERT_TRUE(document->StartUndo());
    Switch(DOCUMENT_KEY_COMPONENTS, false);
  }
  // Writes 1 or 0 into instance 1 of the document's settings.
  void Switch(int32 id, bool on) { document->GetSettingsInstance(1)->SetInt(id, on ? 1 : 0); }
  void AutoKeyOn()
  {
    // The master switch plus position, scale, rotation and parameters. Points stay off.
    for (int32 id : {DOCUMENT_AUTOKEY, DOCUMENT_AUTOKEY_POSITION, DOCUMENT_AUTOKEY_SCALE,
                     DOCUMENT_AUTOKEY_ROTATION, DOCUMENT_AUTOKEY_PARAMETERS})
      Switch(id, true);
  }
  // The object moved to the position, the copy from before the move handed to automatic keying.
  void MoveAndAutoKey(const Vector& position)
  {
    // The clone keeps the state from before the move. AutoKey compares it with the moved object
    // and keys what differs.
    auto* before = static_cast<BaseObject*>(object->GetClone(0, nullptr));
    object->SetPosition(position);
    // The first false keeps children out, as ChildrenAreComparedPairwise shows. The remaining five
    // flags are true.
    AutoKey(document.get(), before, object, false, true, true, true, true, true);
    delete before;
  }
  bool RecordPosition(Real frame)
  {
    // Only the first of the four switches is on, and the rows show position tracks only.
    return RecordTransformKeys(document.get(), object, Frames(frame), true, false, false, false);
  }
  std::vector<int32> UndoTypes()
  {
    std::vector<int32> types;
    // Group-start entries are skipped, so only the NEW and CHANGE entries remain, in order.
    for (ListNode* n = document->GetUndo()->GetUndoList().GetFirst(); n != nullptr; n = n->GetNext())
      if (static_cast<UndoEntry*>(n)->type != UNDO_GROUP_START)
        types.push_back(static_cast<UndoEntry*>(n)->type);
    return types;
  }

  std::unique_ptr<BaseDocument> document;
  NullObject* object = nullptr;
};

// result is the expected return of act, and tracks the expected Dump of the object afterwards.
struct Row
{
  const char* name;
  std::function<bool(KeyRecording&)> act;
  bool result;
  const char* tracks;
};

TEST_F(KeyRecording, Table)
{
  const Row rows[] = {
    {"the record command makes three tracks over the range with one key, none at 0",
     [](KeyRecording& t) {
       // Position (1, 2, 3) recorded at frame 10 gives one track per component. Each has a key at
       // 10 and a sequence over the document's range.
       t.object->SetPosition(Vector(1, 2, 3));
       return t.RecordPosition(10);
     },
     true, "903.1000[0-90]{10=1} 903.1001[0-90]{10=2} 903.1002[0-90]{10=3}"},
    {"the record command at time 0 records there",
     [](KeyRecording& t) {
       t.object->SetPosition(Vector(1, 2, 3));
       return t.RecordPosition(0);
     },
     true, "903.1000[0-90]{0=1} 903.1001[0-90]{0=2} 903.1002[0-90]{0=3}"},
    {"automatic keying keeps the old position at 0, all components with 10052",
     [](KeyRecording& t) {
       t.AutoKeyOn();
       t.Switch(DOCUMENT_KEY_COMPONENTS, true);
       // From (0, 0, 0) to (5, 0, 0): the copy's old value is keyed at frame 0 and the new one at
       // 10, for every component, since the switch is on.
       t.MoveAndAutoKey(Vector(5, 0, 0));
       return true;
     },
     true, "903.1000[0-90]{0=0,10=5} 903.1001[0-90]{0=0,10=0} 903.1002[0-90]{0=0,10=0}"},
    {"without 10052 only the changed component",
     [](KeyRecording& t) {
       t.AutoKeyOn();
       // Only the third component changes, from 0 to 7, so only it gets a track.
       t.MoveAndAutoKey(Vector(0, 0, 7));
       return true;
     },
     true, "903.1002[0-90]{0=0,10=7}"},
    {"10014 off records no position",
     [](KeyRecording& t) {
       t.AutoKeyOn();
       t.Switch(DOCUMENT_AUTOKEY_POSITION, false);
       t.MoveAndAutoKey(Vector(5, 0, 0));
       return true;
     },
     true, ""},
    {"automatic keying off records nothing",
     [](KeyRecording& t) {
       t.MoveAndAutoKey(Vector(5, 0, 0));
       return true;
     },
     true, ""},
    {"automatic keying at time 0 without a track records nothing",
     [](KeyRecording& t) {
       t.AutoKeyOn();
       // At frame 0 the old and new keys would share one time. With no track yet, nothing is made.
       t.document->SetTime(Frames(0));
       t.MoveAndAutoKey(Vector(5, 0, 0));
       return true;
     },
     true, ""},
    {"a key within a quarter frame moves to the time",
     [](KeyRecording& t) {
       t.object->SetPosition(Vector(1, 0, 0));
       // Frame 10.2 lies under a quarter frame from 10, so that key moves to 10 and takes the
       // value 4 instead of a second key being added.
       t.RecordPosition(10.2f);
       t.object->SetPosition(Vector(4, 0, 0));
       return t.RecordPosition(10);
     },
     true, "903.1000[0-90]{10=4} 903.1001[0-90]{10=0} 903.1002[0-90]{10=0}"},
    {"a key a third of a frame away stays",
     [](KeyRecording& t) {
       const ParameterId x = Component(OBASE_POSITION, 1000);
       // Frame 10.34 lies 0.34 of a frame from 10, past a quarter, so both keys stay, each holding
       // 0 from the unmoved object.
       RecordParameterKey(t.document.get(), t.object, Frames(10.34f), x, nullptr, false, false, false);
       return RecordParameterKey(t.document.get(), t.object, Frames(10), x, nullptr, false, false, false);
     },
     true, "903.1000[0-90]{10=0,10.34=0}"},
    {"a time in a sequence's loop part fails and makes nothing",
     [](KeyRecording& t) {
       const ParameterId x = Component(OBASE_POSITION, 1000);
       BaseTrack* track = CreateValueTrack(t.object, x);
       t.object->InsertTrackLast(track);
       // One sequence from 0 to 1 s, frames 0 to 30. Frame 45 lies after it, in its loop part, and
       // the call returns false.
       parameter_track_test::AddSequence(track, 0, 1, 1, {});
       return RecordParameterKey(t.document.get(), t.object, Frames(45), x, nullptr, false, false, false);
     },
     false, "903.1000[0-30]{}"},
    {"a gap of less than two frames between sequences fails",
     [](KeyRecording& t) {
       const ParameterId x = Component(OBASE_POSITION, 1000);
       BaseTrack* track = CreateValueTrack(t.object, x);
       t.object->InsertTrackLast(track);
       parameter_track_test::AddSequence(track, 0, 1, 0, {});
       // The second sequence starts at 1.05 s, frame 31.5. Frame 31.2 lies in the 1.5-frame gap,
       // under two frames, so nothing is recorded.
       parameter_track_test::AddSequence(track, 1.05, 2, 0, {});
       return RecordParameterKey(t.document.get(), t.object, Frames(31.2f), x, nullptr, false, false, false);
     },
     false, "903.1000[0-30]{}[31.5-60]{}"},
    {"after a sequence the new one is merged into it",
     [](KeyRecording& t) {
       const ParameterId x = Component(OBASE_POSITION, 1000);
       BaseTrack* track = CreateValueTrack(t.object, x);
       t.object->InsertTrackLast(track);
       // A key at 0.5 s (frame 15) holds 3. Recording at frame 60 lengthens that sequence to the
       // end of the range and adds the new key to it.
       parameter_track_test::AddSequence(track, 0, 1, 0, {{0.5, 3.0f}});
       return RecordParameterKey(t.document.get(), t.object, Frames(60), x, nullptr, false, false, false);
     },
     true, "903.1000[0-90]{15=3,60=0}"},
    {"past the maximum the sequence ends 5 s past it",
     [](KeyRecording& t) {
       // Frame 120 is past the maximum of 90, so the sequence ends at 90 + 150 = 240, five seconds
       // past the maximum.
       return RecordParameterKey(t.document.get(), t.object, Frames(120), Component(OBASE_POSITION, 1000),
                                 nullptr, false, false, false);
     },
     true, "903.1000[0-240]{120=0}"},
    {"further past in 5 s steps",
     [](KeyRecording& t) {
       // Frame 250 is past 240, so a second five-second step is added: 240 + 150 = 390.
       return RecordParameterKey(t.document.get(), t.object, Frames(250), Component(OBASE_POSITION, 1000),
                                 nullptr, false, false, false);
     },
     true, "903.1000[0-390]{250=0}"},
    {"a time before the range makes no track",
     [](KeyRecording& t) {
       // The range now starts at frame 20, after the requested frame 5, so the call fails and no
       // track is created.
       t.document->SetMinTime(Frames(20));
       t.document->SetTime(Frames(25));
       return RecordParameterKey(t.document.get(), t.object, Frames(5), Component(OBASE_POSITION, 1000),
                                 nullptr, false, false, false);
     },
     false, ""},
    {"a current time outside the range records nothing",
     [](KeyRecording& t) {
       // The current time of 100 lies outside 0 to 90. The call returns true yet records nothing.
       t.document->SetTime(Frames(100));
       return t.RecordPosition(10);
     },
     true, ""},
    {"new tracks stand in parameter order",
     [](KeyRecording& t) {
       // Scale is recorded first and the position components out of order. The dump lists them by
       // parameter id, and the scale key holds the object's scale of 1.
       RecordParameterKey(t.document.get(), t.object, Frames(5), Component(OBASE_SCALE, 1000), nullptr, false,
                          false, false);
       RecordParameterKey(t.document.get(), t.object, Frames(5), Component(OBASE_POSITION, 1002), nullptr,
                          false, false, false);
       return RecordParameterKey(t.document.get(), t.object, Frames(5), Component(OBASE_POSITION, 1000),
                                 nullptr, false, false, false);
     },
     true, "903.1000[0-90]{5=0} 903.1002[0-90]{5=0} 905.1000[0-90]{5=1}"},
    {"a long with a cycle list goes into a data track",
     [](KeyRecording& t) {
       // A long parameter gets an ANIM_DATA track, and its key has no printed value in the dump.
       const bool done = RecordParameterKey(t.document.get(), t.object, Frames(5),
                                            ParameterId(ParameterIdLevel(OBASE_EDITOR_MODE, DA_LONG)),
                                            nullptr, false, false, false);
       return done && static_cast<BaseTrack*>(t.object->GetFirstTrack())->GetType() == ANIM_DATA;
     },
     true, "901[0-90]{5}"},
    {"a parameter no description names is not recorded",
     [](KeyRecording& t) {
       // No description names id 123456. The call returns true and makes nothing.
       return RecordParameterKey(t.document.get(), t.object, Frames(5),
                                 ParameterId(ParameterIdLevel(123456, DA_REAL)), nullptr, false, false,
                                 false);
     },
     true, ""},
    {"marked-only records only parameters with a flag",
     [](KeyRecording& t) {
       // Only the second component carries a flag. With the whole vector passed and marked-only
       // on, only that component is recorded.
       t.object->SetParameterFlag(Component(OBASE_POSITION, 1001), 1);
       return RecordParameterKey(t.document.get(), t.object, Frames(5),
                                 ParameterId(ParameterIdLevel(OBASE_POSITION, DA_VECTOR)), nullptr, true,
                                 false, false);
     },
     true, "903.1001[0-90]{5=0}"},
    {"a value given to the attribute editor's entry records the changed components",
     [](KeyRecording& t) {
       // Scale goes from the given old value (1, 1, 1) to (1, 2, 1). Only the second component is
       // keyed: the old value at frame 0, the new at 5.
       t.object->SetScale(Vector(1, 2, 1));
       const ContainerData before(Vector(1, 1, 1));
       return RecordDescriptionKey(t.document.get(), t.object, Frames(5),
                                   ParameterId(ParameterIdLevel(OBASE_SCALE, DA_VECTOR)), &before, false,
                                   true);
     },
     true, "905.1001[0-90]{0=1,5=2}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts on a new document and object, so no row sees another row's tracks.
    ResetDocument();
    EXPECT_EQ(row.act(*this), row.result);
    EXPECT_EQ(Dump(object), row.tracks);
  }
}

TEST_F(KeyRecording, ColoursAndUndoEntries)
{
  // Track, sequence and key all take the object's colour.
  object->SetColor(0x123456);
  ASSERT_TRUE(RecordPosition(10));
  // The curve colours expected for the three position components.
  const Vector expected[3] = {{0.7500293f, 0, 0}, {0, 0.5000196f, 0}, {0, 0, 0.7500293f}};
  int32 i = 0;
  for (ListNode* node = object->GetFirstTrack(); node != nullptr; node = node->GetNext(), ++i) {
    auto* track = static_cast<DescTrack*>(node);
    EXPECT_EQ(track->GetCurveColor(), expected[i]);
    EXPECT_EQ(track->GetColor(), 0x123456);
    EXPECT_EQ(track->GetFirstSequence()->GetColor(), 0x123456);
    EXPECT_EQ(track->GetFirstSequence()->GetFirstKey()->GetColor(), 0x123456);
  }
  // A real-level id gets the grey (0.5000196, 0.5000196, 0.5000196).
  EXPECT_EQ(RecordingTrackColor(ParameterId(ParameterIdLevel(OBASE_POSITION, DA_REAL))),
            Vector(0.5000196f, 0.5000196f, 0.5000196f));
  // A second recording on the same tracks: three UNDO_NEW entries from the first, then three
  // UNDO_CHANGE from the second.
  ASSERT_TRUE(RecordPosition(20));
  EXPECT_EQ(UndoTypes(),
            (std::vector<int32>{UNDO_NEW, UNDO_NEW, UNDO_NEW, UNDO_CHANGE, UNDO_CHANGE, UNDO_CHANGE}));
}

TEST_F(KeyRecording, InterpolationOfNewKeys)
{
  ASSERT_TRUE(RecordPosition(10));
  auto* key = static_cast<DescKey*>(
    static_cast<BaseTrack*>(object->GetFirstTrack())->GetFirstSequence()->GetFirstKey());
  // A key recorded with the defaults switch off: modes 6 and 1, left weight 0.5, unlocked.
  EXPECT_EQ(key->GetData().leftMode, 6);
  EXPECT_EQ(key->GetData().rightMode, 1);
  EXPECT_EQ(key->GetData().leftWeight, 0.5f);
  EXPECT_EQ(key->GetData().locked, 0);

  // With DOCUMENT_KEY_DEFAULTS on, the new key takes its lock, modes, weights and clamp from the
  // document's linkWord, values30, ratios31 and switches32.
  Switch(DOCUMENT_KEY_DEFAULTS, true);
  document->linkWord = 1;
  document->values30[0] = CURVE_MODE_LINEAR;
  document->values30[1] = CURVE_MODE_STEP;
  document->ratios31[0] = 0.25f;
  document->ratios31[1] = 0.75f;
  document->switches32[0] = 1;
  object->SetPosition(Vector(3, 0, 0));
  ASSERT_TRUE(RecordPosition(30));
  key = static_cast<DescKey*>(key->GetNext());
  const DescKeyData& d = key->GetData();
  EXPECT_EQ(d.locked, 1);
  EXPECT_EQ(d.leftMode, CURVE_MODE_LINEAR);
  EXPECT_EQ(d.rightMode, CURVE_MODE_STEP);
  EXPECT_EQ(d.leftWeight, 0.25f);
  EXPECT_EQ(d.rightWeight, 0.75f);
  EXPECT_EQ(d.leftClamp, 1);
  // Its left tangent equals what ComputeAutoTangents gives, and it is not zero.
  const DescKeyData automatic = key->ComputeAutoTangents();
  EXPECT_EQ(d.leftTime, automatic.leftTime);
  EXPECT_EQ(d.leftValue, automatic.leftValue);
  EXPECT_NE(d.leftTime, 0.0f);

  // With the switch after the link word, recording again at the exact time keeps the interpolation.
  document->field29 = 1;
  Switch(DOCUMENT_KEY_DEFAULTS, false);
  object->SetPosition(Vector(8, 0, 0));
  ASSERT_TRUE(RecordPosition(30));
  EXPECT_EQ(key->GetData().leftMode, CURVE_MODE_LINEAR);
  EXPECT_EQ(key->GetValue(), 8.0f);
}

TEST_F(KeyRecording, KeyingFilter)
{
  AutoKeyOn();
  // A filter link whose element holds no filter data: nothing is recorded.
  auto* filterElement = new NullObject;
  // The filter element is linked from the document settings but holds no filter data yet, so the
  // move to 5 is not recorded.
  document->InsertObjectLast(filterElement);
  AliasLink link;
  ASSERT_TRUE(link.SetLink(filterElement));
  document->GetSettings().SetData(DOCUMENT_KEYING_FILTER, ContainerData(link));
  MoveAndAutoKey(Vector(5, 0, 0));
  EXPECT_EQ(Dump(object), "");

  ASSERT_TRUE(RegisterCustomDataTypePlugin(String("filter"), DATATYPE_INFO_NOGRAPH, new FilterDataType, 0));
  const std::string accepted = "joint";
  ContainerData data;
  // The custom data holds joint, the fixture object's name.
  ASSERT_TRUE(data.InitCustomData(DATATYPE_KEYING_FILTER, &accepted));
  filterElement->GetSettings().SetData(KEYING_FILTER_DATA, data);
  MoveAndAutoKey(Vector(6, 0, 0));
  // Data but no installed library: the move to 6 is not recorded either.
  EXPECT_EQ(Dump(object), "") << "data but no library";

  // With the library installed, each automatic keying makes a filter, asks it and frees it.
  ASSERT_TRUE(InstallLibrary(KEYING_FILTER_LIBRARY_ID, &g_filterLibrary.header, 1, sizeof g_filterLibrary));
  MoveAndAutoKey(Vector(7, 0, 0));
  // The copy taken before this move held 6 from the earlier unrecorded move, so the key at 0 holds
  // 6 and the key at 10 holds 7.
  EXPECT_EQ(Dump(object), "903.1000[0-90]{0=6,10=7}");
  EXPECT_EQ(g_filtersMade, 1);
  EXPECT_EQ(g_filtersFreed, 1);

  // Renamed, the object no longer matches and the dump stays as it was. The filter is still freed,
  // which brings the count to 2.
  object->SetName(String("other"));
  MoveAndAutoKey(Vector(9, 0, 0));
  EXPECT_EQ(Dump(object), "903.1000[0-90]{0=6,10=7}") << "the filter refuses the element";
  EXPECT_EQ(g_filtersFreed, 2);
}

TEST_F(KeyRecording, PlacementMessage)
{
  // The hooks are installed before the document is sent MSG_DOCUMENT_RECORD_KEYS.
  InstallAnimationHooks();
  object->SetPosition(Vector(1, 2, 3));
  object->SetRotation(Vector(0.5f, 0, 0));
  // The request names the object, the key time, the sequence range and a colour. done is read
  // back.
  KeyRecordRequest request;
  request.object = object;
  request.keyTime = Frames(12);
  request.start = Frames(0);
  request.end = Frames(60);
  request.color = 7;
  document->Message(MSG_DOCUMENT_RECORD_KEYS, &request);
  EXPECT_EQ(request.done, 1);
  // Position, scale and rotation each get three tracks over frames 0 to 60 with a key at 12:
  // position 1, 2, 3; scale 1; rotation 0.5, 0, 0.
  EXPECT_EQ(Dump(object),
            "903.1000[0-60]{12=1} 903.1001[0-60]{12=2} 903.1002[0-60]{12=3} 905.1000[0-60]{12=1} "
            "905.1001[0-60]{12=1} 905.1002[0-60]{12=1} 904.1000[0-60]{12=0.5} 904.1001[0-60]{12=0} "
            "904.1002[0-60]{12=0}");
  // Again with another range: the tracks and sequences of the colour are reused.
  request.done = 0;
  // At frame 20 with end 80, the first track's sequence grows to [0-80] and holds both keys, and
  // colour 7 stays on it.
  request.keyTime = Frames(20);
  request.end = Frames(80);
  document->Message(MSG_DOCUMENT_RECORD_KEYS, &request);
  EXPECT_EQ(request.done, 1);
  auto* first = static_cast<BaseTrack*>(object->GetFirstTrack());
  EXPECT_EQ(Dump(object).rfind("903.1000[0-80]{12=1,20=1} ", 0), 0u);
  EXPECT_EQ(first->GetFirstSequence()->GetColor(), 7);
}

} // namespace

namespace {

TEST_F(KeyRecording, AFarTimeIsReachedInOneStep)
{
  // Adding five seconds at a time would stop changing a float time long before this one.
  BaseTrack* track = CreateValueTrack(object, Component(OBASE_POSITION, 1000));
  object->InsertTrackLast(track);
  // 4e9 seconds. The sequence is expected to start at the document minimum, frame 0.
  const BaseTime far(4e9f, 1.0f);
  BaseSequence* sequence = CreateSequenceAtTime(document.get(), track, far);
  ASSERT_NE(sequence, nullptr);
  EXPECT_TRUE(sequence->GetT2() >= far);
  EXPECT_TRUE(sequence->GetT1() == Frames(0));
  // The second call finds the time inside the sequence just made and returns null.
  EXPECT_EQ(CreateSequenceAtTime(document.get(), track, far), nullptr) << "the time lies in a sequence now";
}

} // namespace

namespace {

TEST_F(KeyRecording, ChildrenAreComparedPairwise)
{
  AutoKeyOn();
  auto* child = new NullObject;
  document->InsertObject(child, object, nullptr);
  // The hierarchy copy keeps the child (checked next), so each child can be compared with its own
  // copy.
  BaseObject* before = object->GetCloneHierarchy(true, 0, nullptr);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(before->GetDownObject(), nullptr);
  child->SetPosition(Vector(0, 2, 0));
  // With recursive false only the object is compared, and the object has not moved.
  AutoKey(document.get(), before, object, false, true, true, true, true, true);
  EXPECT_EQ(Dump(child), "") << "without recursive the children are not looked at";
  // With recursive true the child is compared with its copy. Its second component, from 0 to 2, is
  // keyed at 0 and 10.
  AutoKey(document.get(), before, object, true, true, true, true, true, true);
  EXPECT_EQ(Dump(object), "");
  EXPECT_EQ(Dump(child), "903.1001[0-90]{0=0,10=2}");
  delete before;
}

} // namespace

namespace {

// A point key that notes how many points its element has when it takes the element's state.
class CountingPointKey : public PLAKey
{
public:
  int32 SetFromElement() override
  {
    // count is the number of points at the moment the key takes the element's state, or -1 with no
    // element.
    auto* object = static_cast<BaseObject*>(GetAnimatedElement());
    count = object != nullptr ? GetPointCount(object) : -1;
    return 1;
  }
  bool CopyData(BaseKey* destination, AliasTable*) override
  {
    // Copies count into the destination, so copies of the key carry it. The destination must be a
    // CountingPointKey.
    static_cast<CountingPointKey*>(destination)->count = count;
    return true;
  }
  using BaseKey::CopyData;
  // -1 until SetFromElement runs or CopyData sets it.
  int32 count = -1;
};

TEST_F(KeyRecording, PointsChangedKeepTheOldPointsAtZero)
{
  // Static, so &record stays valid after the test returns.
  static NodePlugin record;
  record.id = ANIM_PLA;
  record.allocElement = []() -> ListNode* { return new CountingPointKey; };
  // The registered point-level key is replaced, so the keys that automatic keying makes are
  // CountingPointKeys.
  RegistryRemove(ANIM_PLA, REGISTRYTYPE_KEY);
  ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_KEY, &record));

  AutoKeyOn();
  Switch(DOCUMENT_AUTOKEY_POINTS, true);
  auto* spline = static_cast<BaseObject*>(SplineObject::Alloc());
  ASSERT_NE(spline, nullptr);
  document->InsertObjectLast(spline);
  auto* points = static_cast<VariableTag*>(spline->GetTag(NODE_TYPE_POINTTAG));
  // Two points in the copy, three after the next resize.
  ASSERT_TRUE(points->Resize(2));
  auto* before = static_cast<BaseObject*>(spline->GetClone(0, nullptr));
  ASSERT_TRUE(points->Resize(3));
  AutoKey(document.get(), before, spline, false, true, true, true, true, true);
  EXPECT_EQ(before->GetFirstTrack(), nullptr) << "the copy's lent track went back";
  delete before;

  auto* track = static_cast<BaseTrack*>(spline->FindTrack(ANIM_PLA));
  ASSERT_NE(track, nullptr);
  BaseSequence* sequence = track->GetFirstSequence();
  ASSERT_EQ(sequence->GetKeyCount(), 2);
  auto* start = static_cast<CountingPointKey*>(sequence->GetFirstKey());
  auto* moved = static_cast<CountingPointKey*>(start->GetNext());
  // The first key, at frame 0, counted 2 points, the state of the copy. The second, at frame 10,
  // counted the object's 3.
  EXPECT_TRUE(start->GetTime() == Frames(0));
  EXPECT_EQ(start->count, 2);
  EXPECT_TRUE(moved->GetTime() == Frames(10));
  EXPECT_EQ(moved->count, 3);
}

} // namespace

namespace {

TEST_F(KeyRecording, CreatedTracks)
{
  object->SetColor(5);
  // With the sequence and ordered flags, the track for the second scale component is a value track
  // with one sequence, both in the object's colour 5.
  BaseTrack* track =
    CreateTrack(object, Component(OBASE_SCALE, 1001), CREATETRACK_SEQUENCE | CREATETRACK_ORDERED);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->GetType(), ANIM_VALUE);
  EXPECT_EQ(track->GetColor(), 5);
  EXPECT_EQ(track->GetFirstSequence()->GetColor(), 5);
  EXPECT_EQ(static_cast<DescTrack*>(track)->GetCurveColor(), Vector(0, 0.5000196f, 0));
  BaseTrack* data =
    CreateTrack(object, ParameterId(ParameterIdLevel(OBASE_EDITOR_MODE, DA_LONG)), CREATETRACK_ORDERED);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetType(), ANIM_DATA);
  EXPECT_EQ(Dump(object), "901 905.1001[0-90]{}");
  // FindValueTrack finds the component track, and FindTrack finds it with only the vector level.
  // FindValueTrack returns null for the data track's id.
  EXPECT_EQ(FindValueTrack(object, Component(OBASE_SCALE, 1001)), track);
  EXPECT_EQ(FindTrack(object, ParameterId(ParameterIdLevel(OBASE_SCALE, DA_VECTOR))), track);
  EXPECT_EQ(FindValueTrack(object, ParameterId(ParameterIdLevel(OBASE_EDITOR_MODE, DA_LONG))), nullptr);

  // The empty value track counts as a time track.
  std::unique_ptr<BaseTrack> empty(CreateEmptyValueTrack());
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->IsTimeTrack());
  std::unique_ptr<BaseKey> key(AllocValueKey());
  ASSERT_NE(key, nullptr);
  // A freshly allocated value key has modes 0 and 0, unlike the 6 and 1 of a recorded key.
  EXPECT_EQ(static_cast<DescKey*>(key.get())->GetData().leftMode, 0);
  EXPECT_EQ(static_cast<DescKey*>(key.get())->GetData().rightMode, 0);
}

} // namespace

namespace {

TEST_F(KeyRecording, PointKeysHoldThePointsBeforeAndAfter)
{
  AutoKeyOn();
  Switch(DOCUMENT_AUTOKEY_POINTS, true);
  auto* spline = static_cast<BaseObject*>(SplineObject::Alloc());
  ASSERT_NE(spline, nullptr);
  document->InsertObjectLast(spline);
  auto* points = static_cast<VariableTag*>(spline->GetTag(NODE_TYPE_POINTTAG));
  const Vector old[2] = {{1, 0, 0}, {2, 0, 0}};
  ASSERT_TRUE(points->SetElements(old, 2));
  auto* before = static_cast<BaseObject*>(spline->GetClone(0, nullptr));
  // Only point 1 moves, from (2, 0, 0) to (5, 0, 0).
  GetPoints(spline)[1] = Vector(5, 0, 0);
  AutoKey(document.get(), before, spline, false, true, true, true, true, true);
  delete before;

  auto* track = static_cast<BaseTrack*>(spline->FindTrack(ANIM_PLA));
  ASSERT_NE(track, nullptr);
  BaseSequence* sequence = track->GetFirstSequence();
  ASSERT_EQ(sequence->GetKeyCount(), 2);
  auto* start = static_cast<PLAKeyData*>(sequence->GetFirstKey());
  auto* moved = static_cast<PLAKeyData*>(start->GetNext());
  ASSERT_EQ(start->GetPointTag().GetDataCount(), 2);
  ASSERT_EQ(moved->GetPointTag().GetDataCount(), 2);
  // The key at the start holds the points from before the move, and the second key the points
  // after it.
  EXPECT_EQ(static_cast<Vector*>(start->GetPointTag().GetDataAddress())[1], Vector(2, 0, 0));
  EXPECT_EQ(static_cast<Vector*>(moved->GetPointTag().GetDataAddress())[1], Vector(5, 0, 0));
}

} // namespace
