// The sound kind: blending of volume and balance, the sequence's information texts and buttons (load,
// play and stop through the world's sound output), its chunks and copies, the keys' older file form,
// and the timeline drawing of waveform and volume envelope.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animation/marker_key.h"
#include "animation/track_kinds.h"
#include "app/world.h"
#include "bitmap/base_bitmap.h"
#include "foundation/container_data.h"
#include "foundation/hyper_file.h"
#include "resource/description.h"
#include "resource/shipped_description_fixture.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/node_alloc.h"
#include "scene/scene_test_support.h"
#include "scene/texture_tag.h"
#include "system/ge_scripted_message_box.h"
#include "timeline/timeline_draw_record.h"

namespace {

// An output that records what it is asked.
class RecordingOutput : public SoundOutputBase
{
public:
  // Records the frame count and keeps the info, so a test can see whose sample data was opened.
  // The opens field decides the result, letting a test make opening fail.
  bool Open(const SoundInfo& info) override
  {
    calls.push_back("open " + std::to_string(info.count));
    opened = info;
    return opens;
  }
  // Closing is only recorded; nothing is released.
  void Close() override { calls.push_back("close"); }
  void Play(int32 start, int32 count) override
  {
    calls.push_back("play " + std::to_string(start) + " " + std::to_string(count));
  }
  void Stop() override { calls.push_back("stop"); }
  // Never reports playing and always reports position 0, so nothing the tests run depends on a
  // playing output.
  bool IsPlaying() override { return false; }
  int32 GetPosition() override { return 0; }

  std::vector<std::string> calls;
  SoundInfo opened;
  bool opens = true;
};

// Keeps each text, line and bitmap as a string of its coordinates, so a whole drawing can be
// compared as vectors. Colour and setting calls are ignored.
class RecordingDrawer : public TimelineDrawer
{
public:
  void SetDrawSetting(int32) override {}
  void SetTextColor(int32) override {}
  void SetPenColor(int32) override {}
  void DrawText(const String& text, int32 x0, int32, int32, int32) override
  {
    // Only the text and its left x are kept, which is enough to tell where the name was drawn.
    texts.push_back(text.GetUtf8() + "@" + std::to_string(x0));
  }
  void DrawLine(int32 x0, int32 y0, int32 x1, int32 y1) override
  {
    lines.push_back(std::to_string(x0) + "," + std::to_string(y0) + "-" + std::to_string(x1) + "," +
                    std::to_string(y1));
  }
  // Only the bitmap's size and position are kept, not its pixels.
  void DrawBitmap(BaseBitmap* bitmap, int32 x, int32 y) override
  {
    bitmaps.push_back(std::to_string(bitmap->GetWidth()) + "x" + std::to_string(bitmap->GetHeight()) + "@" +
                      std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string> texts, lines, bitmaps;
};

// Seconds as a time on a grid of 1/1000 s, so Sec(1.5) is 1500 at 1000 per second.
BaseTime Sec(Real seconds) { return BaseTime(seconds * 1000.0f, 1000.0f); }

// A sound key at the given second, with volume and balance written into its settings. The caller
// either deletes it or inserts it into a sequence.
SoundKey* NewSoundKey(Real seconds, Real volume, Real balance)
{
  auto* key = static_cast<SoundKey*>(NewKeyById(ANIM_SOUND));
  key->SetTime(Sec(seconds));
  key->GetSettings().SetFloat(SOUNDKEY_VOLUME, volume);
  key->GetSettings().SetFloat(SOUNDKEY_BALANCE, balance);
  return key;
}

// Reads one of the sequence's parameters by id and returns its string form; used for the
// information texts.
std::string Text(SoundSequence* sequence, int32 id)
{
  ContainerData value;
  sequence->GetParameter(ParameterId(ParameterIdLevel(id)), value, 0);
  return value.GetString().GetUtf8();
}

// A small WAV file: 8-bit mono at 11025 Hz.
std::string SmallWav(int32 frames)
{
  auto le32 = [](uint32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // The 16-byte fmt body in the order tag, channels, rate, byte rate, block align and bits.
  std::string fmt = std::string("\1\0\1\0", 4) + le32(11025) + le32(11025) + std::string("\1\0\x08\0", 4);
  std::string body =
    "WAVEfmt " + le32(16) + fmt + "data" + le32(uint32(frames)) + std::string(size_t(frames), '\x90');
  // An odd frame count gets a pad byte after the data, while the data chunk's size stays at
  // frames.
  if (frames % 2 != 0) body += '\0';
  // The RIFF size covers everything after the size field, WAVE included.
  return "RIFF" + le32(uint32(body.size())) + body;
}

// Creates a world, routes its sound output to the recording output and gives it the two fixture
// sounds. It then makes a fresh sound sequence that the fixture deletes in TearDown.
class SoundTrackTest : public ShippedDescriptionTest
{
protected:
  void SetUp() override
  {
    ShippedDescriptionTest::SetUp();
    ASSERT_TRUE(CreateWorld());
    GetWorld()->SetSoundOutput(&output_);
    // playback_ is where Play puts the world's copy of the sequence's sound, as the play test
    // checks; second_ stays empty there.
    GetWorld()->SetSounds(&playback_, &second_);
    sequence_ = static_cast<SoundSequence*>(NewSequenceById(ANIM_SOUND));
    ASSERT_NE(sequence_, nullptr);
  }
  void TearDown() override
  {
    // A test that hands the sequence to a track sets sequence_ to null first, so it is not deleted
    // twice.
    delete sequence_;
    // The output and sounds are members of this fixture, so the world is detached from them before
    // it is deleted.
    GetWorld()->SetSoundOutput(nullptr);
    GetWorld()->SetSounds(nullptr, nullptr);
    DeleteWorld();
    ShippedDescriptionTest::TearDown();
  }

  // Sends the description command for a button id, as a click on that button would, and returns
  // what Message reports.
  bool Command(int32 button)
  {
    DescriptionCommand command{ParameterId(ParameterIdLevel(button))};
    return sequence_->Message(MSG_DESCRIPTION_COMMAND, &command);
  }
  // Files for the load test are written to the folder named by the HALVANE_HOME environment
  // variable.
  std::string Folder() const { return std::getenv("HALVANE_HOME"); }

  RecordingOutput output_;
  BaseSound playback_, second_;
  SoundSequence* sequence_ = nullptr;
};

} // namespace

// Checks the track, sequence and key of the sound kind: their type and disk ids, the track's
// timeline height, flags and name, and the defaults of volume 1, balance 0 and setting 1.
TEST_F(SoundTrackTest, TheClassesOfTheKind)
{
  BaseList2D* track = NewTrackById(ANIM_SOUND);
  BaseList2D* key = NewKeyById(5517);
  ASSERT_NE(track, nullptr);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(track->GetType(), ANIM_SOUND);
  EXPECT_EQ(track->GetDiskType(), 5317);
  EXPECT_EQ(sequence_->GetDiskType(), 5417);
  EXPECT_EQ(key->GetDiskType(), 5517);
  EXPECT_TRUE(sequence_->IsInstanceOf(ANIM_SOUND));
  EXPECT_EQ(static_cast<BaseTrack*>(track)->GetTimelineHeight(), 50);
  EXPECT_EQ(static_cast<BaseTrack*>(track)->GetTrackFlags(), TRACKFLAG_QUICK);
  EXPECT_EQ(track->GetName().GetUtf8(), "Sound");
  EXPECT_EQ(key->GetSettings().GetFloat(SOUNDKEY_VOLUME), 1.0f);
  // The fallback of -5 shows the balance of 0 is really stored in the settings, not supplied by
  // GetFloat's default.
  EXPECT_EQ(key->GetSettings().GetFloat(SOUNDKEY_BALANCE, -5.0f), 0.0f);
  EXPECT_EQ(sequence_->GetSettings().GetInt(SOUNDSEQUENCE_SETTING), 1);

  // The descriptions by class id.
  for (BaseList2D* element : {static_cast<BaseList2D*>(sequence_), key}) {
    Description description;
    ASSERT_TRUE(element->GetDescription(&description, 0));
    BaseContainer scratch;
    const int32 id = element == key ? int32(SOUNDKEY_BALANCE) : int32(SOUNDSEQUENCE_PLAY);
    EXPECT_NE(description.GetParameter(ParameterId(ParameterIdLevel(id)), &scratch, nullptr), nullptr) << id;
  }
  delete track;
  delete key;
}

TEST_F(SoundTrackTest, VolumeAndBalanceBlendBetweenTheKeys)
{
  SoundTrack track;
  struct Case
  {
    const char* what;
    bool first, second;
    Real volumes[2], balances[2];
    Real mix;
    SoundLevel expected;
  };
  // Animate blends from key to nextKey by mix. For "between", volume is 0.5 + (1.5 - 0.5) x 0.5 =
  // 1 and balance -1 + 2 x 0.5 = 0. For "clamped", volume -1 + 301 x 0.5 = 149.5 is clamped to 100
  // and balance to -1. A single key is taken as is, unclamped, and with no key the level keeps its
  // defaults of 1 and 0.
  const Case cases[] = {
    {"between", true, true, {0.5f, 1.5f}, {-1.0f, 1.0f}, 0.5f, {1.0f, 0.0f}},
    {"clamped", true, true, {-1.0f, 300.0f}, {-2.0f, -2.0f}, 0.5f, {100.0f, -1.0f}},
    {"at the first", true, true, {0.2f, 0.8f}, {0.5f, 0.0f}, 0.0f, {0.2f, 0.5f}},
    {"one key is not clamped", true, false, {150.0f, 0.0f}, {-3.0f, 0.0f}, 0.5f, {150.0f, -3.0f}},
    {"the next key alone", false, true, {0.0f, 0.7f}, {0.0f, 0.25f}, 0.0f, {0.7f, 0.25f}},
    {"no key writes nothing", false, false, {0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, {1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundKey* a = NewSoundKey(0, c.volumes[0], c.balances[0]);
    SoundKey* b = NewSoundKey(1, c.volumes[1], c.balances[1]);
    AnimationInfo info;
    info.key = c.first ? a : nullptr;
    info.nextKey = c.second ? b : nullptr;
    info.mix = c.mix;
    SoundLevel level;
    // With a level to write into, the result is 1, even when no key supplies values.
    EXPECT_EQ(track.Animate(info, 0, &level), 1);
    EXPECT_FLOAT_EQ(level.volume, c.expected.volume);
    EXPECT_FLOAT_EQ(level.balance, c.expected.balance);
    EXPECT_EQ(track.Animate(info, 0, nullptr), 0) << "without an output nothing is applied";
    delete a;
    delete b;
  }
}

TEST_F(SoundTrackTest, EvaluatedInAScene)
{
  BaseDocument document;
  BaseObject* object = static_cast<BaseObject*>(NewObjectById(5140));
  document.InsertObjectLast(object);
  auto* track = static_cast<BaseTrack*>(NewTrackById(ANIM_SOUND));
  object->InsertTrackLast(track);
  sequence_->SetT2(Sec(2));
  sequence_->InsertKey(NewSoundKey(0, 0.5f, -1.0f), false);
  sequence_->InsertKey(NewSoundKey(2, 1.5f, 1.0f), false);
  ASSERT_TRUE(track->InsertSequence(sequence_, false, false));
  // The track now holds the sequence, so sequence_ is cleared and TearDown does not delete it.
  SoundSequence* owned = sequence_;
  sequence_ = nullptr;
  SoundLevel level;
  EXPECT_EQ(track->Animate(&document, object, Sec(1), 0, &level), 1);
  EXPECT_FLOAT_EQ(level.volume, 1.0f);
  EXPECT_FLOAT_EQ(level.balance, 0.0f);
  EXPECT_EQ(track->Animate(&document, object, Sec(1), 0, nullptr), 0);
  // The sequence's sound has no samples, so its length text is still "--".
  EXPECT_EQ(Text(owned, SOUNDSEQUENCE_LENGTH), "--");
}

TEST_F(SoundTrackTest, InformationTextsAndPlayEnabling)
{
  const ParameterId play{ParameterIdLevel(SOUNDSEQUENCE_PLAY)};
  // With no samples, every information text from size to bits reads "--", and the play button is
  // disabled.
  for (int32 id = SOUNDSEQUENCE_SIZE; id <= SOUNDSEQUENCE_BITS; ++id)
    EXPECT_EQ(Text(sequence_, id), "--") << id;
  EXPECT_FALSE(sequence_->GetParameterEnabling(play, ContainerData(), 0, nullptr));

  BaseSound* sound = sequence_->GetSound();
  // 524288 stereo 16-bit frames take 524288 x 4 = 2097152 bytes, shown as 2048 KB.
  ASSERT_TRUE(sound->Init(524288, SOUND_RATE_44100, true, true)); // 2 MB
  sound->SetName(String("song.wav"));
  EXPECT_EQ(Text(sequence_, SOUNDSEQUENCE_SIZE), "2048 KB");
  EXPECT_EQ(Text(sequence_, SOUNDSEQUENCE_RATE), "44100 Hz");
  EXPECT_EQ(Text(sequence_, SOUNDSEQUENCE_CHANNELS), "Stereo");
  EXPECT_EQ(Text(sequence_, SOUNDSEQUENCE_BITS), "16");
  EXPECT_FALSE(Text(sequence_, SOUNDSEQUENCE_LENGTH).empty());
  EXPECT_NE(Text(sequence_, SOUNDSEQUENCE_LENGTH), "--");
  EXPECT_EQ(Text(sequence_, SOUNDSEQUENCE_NAME), "song.wav");
  EXPECT_TRUE(sequence_->GetParameterEnabling(play, ContainerData(), 0, nullptr));

  ASSERT_TRUE(sound->Init(1000, SOUND_RATE_11025, false, false));
  // 1000 mono 8-bit frames are 1000 bytes, which rounds down to 0 KB.
  EXPECT_EQ(Text(sequence_, SOUNDSEQUENCE_SIZE), "0 KB");
  EXPECT_EQ(Text(sequence_, SOUNDSEQUENCE_RATE), "11025 Hz");
  EXPECT_EQ(Text(sequence_, SOUNDSEQUENCE_CHANNELS), "Mono");
  EXPECT_EQ(Text(sequence_, SOUNDSEQUENCE_BITS), "8");

  // Setting the name parameter renames the sound itself rather than storing a separate text.
  ASSERT_TRUE(sequence_->SetParameter(ParameterId(ParameterIdLevel(SOUNDSEQUENCE_NAME)),
                                      ContainerData(String("renamed")), 0));
  EXPECT_EQ(sound->GetName().GetUtf8(), "renamed");
  // The sequence's own parameters still answer.
  ContainerData t2;
  sequence_->GetParameter(ParameterId(ParameterIdLevel(SEQUENCE_T2)), t2, 0);
  EXPECT_EQ(t2.GetTime(), sequence_->GetT2());
}

TEST_F(SoundTrackTest, PlayAndStopGoThroughTheWorldsOutput)
{
  ASSERT_TRUE(sequence_->GetSound()->Init(300, SOUND_RATE_22050, false, true));
  sequence_->GetSound()->SetSample(5, 1234, 1234);
  // Play first stops the output, then opens it with the world's playback copy and plays all frames
  // from 0.
  Command(SOUNDSEQUENCE_PLAY);
  EXPECT_EQ(output_.calls, (std::vector<std::string>{"stop", "open 300", "play 0 300"}));
  EXPECT_EQ(output_.opened.data, playback_.GetInfo().data) << "the output plays the world's copy";
  int32 l = 0, r = 0;
  playback_.GetSample(5, &l, &r);
  EXPECT_EQ(l, 1234);
  // Only the first of the world's sounds is filled by Play.
  EXPECT_EQ(second_.GetInfo().count, 0);

  output_.calls.clear();
  Command(SOUNDSEQUENCE_STOP);
  EXPECT_EQ(output_.calls, (std::vector<std::string>{"stop"}));

  output_.calls.clear();
  // When Open fails, Play is never requested, yet the command still reports that it was handled.
  output_.opens = false;
  EXPECT_TRUE(Command(SOUNDSEQUENCE_PLAY));
  EXPECT_EQ(output_.calls, (std::vector<std::string>{"stop", "open 300"})) << "not opened: not played";

  // With no output, Play and Stop leave nothing for the recording output to see. Once the output
  // is back but the sounds are gone, Play still makes no call.
  GetWorld()->SetSoundOutput(nullptr);
  Command(SOUNDSEQUENCE_PLAY);
  Command(SOUNDSEQUENCE_STOP);
  GetWorld()->SetSounds(nullptr, nullptr);
  GetWorld()->SetSoundOutput(&output_);
  output_.calls.clear();
  Command(SOUNDSEQUENCE_PLAY);
  EXPECT_TRUE(output_.calls.empty()) << "without a playback sound nothing happens";
}

TEST_F(SoundTrackTest, LoadAsksForAFileAndPlaysIt)
{
  const std::string path = Folder() + "/beep.wav";
  // 1001 frames is odd, so SmallWav adds the pad byte after the data.
  std::ofstream(path, std::ios::binary) << SmallWav(1001);
  sequence_->GetSound()->SetName(String("before"));

  // The first file request is cancelled, so the sound's name and the output stay untouched.
  boxes_.AddFileCancel();
  EXPECT_TRUE(Command(SOUNDSEQUENCE_LOAD));
  EXPECT_EQ(sequence_->GetSound()->GetName().GetUtf8(), "before");
  ASSERT_EQ(boxes_.GetFileRequests().size(), 1u);
  EXPECT_EQ(boxes_.GetFileRequests()[0].title.GetUtf8(), GeLoadString(11642).GetUtf8());
  ASSERT_FALSE(boxes_.GetFileRequests()[0].filters.empty());
  EXPECT_EQ(boxes_.GetFileRequests()[0].filters[0].pattern.GetUtf8(), "*");
  EXPECT_TRUE(output_.calls.empty());

  // The second request answers with the WAV file. The sound takes the file's base name, loads its
  // 1001 frames and plays at once, with no message shown.
  boxes_.AddFileAnswer(String(path.c_str()));
  EXPECT_TRUE(Command(SOUNDSEQUENCE_LOAD));
  EXPECT_EQ(sequence_->GetSound()->GetName().GetUtf8(), "beep.wav");
  EXPECT_EQ(sequence_->GetSound()->GetInfo().count, 1001);
  EXPECT_EQ(output_.calls, (std::vector<std::string>{"stop", "open 1001", "play 0 1001"}));
  EXPECT_TRUE(ShownTexts().empty());

  // A 200-byte text file is not a sound: loading fails, string 10056 is shown, and the previous
  // sound keeps its name.
  const std::string other = Folder() + "/notes.txt";
  std::ofstream(other) << std::string(200, 'x');
  boxes_.AddFileAnswer(String(other.c_str()));
  EXPECT_TRUE(Command(SOUNDSEQUENCE_LOAD));
  EXPECT_EQ(sequence_->GetSound()->GetName().GetUtf8(), "beep.wav") << "the name stays";
  ASSERT_EQ(ShownTexts().size(), 1u);
  EXPECT_EQ(ShownTexts()[0], GeLoadString(10056).GetUtf8());
}

TEST_F(SoundTrackTest, SequencesCarryTheirSoundThroughFilesAndCopies)
{
  BaseSound* sound = sequence_->GetSound();
  ASSERT_TRUE(sound->Init(50, SOUND_RATE_11025, true, false));
  sound->SetSample(49, 0x7f00, -0x8000);
  sound->SetName(String("loop.wav"));
  auto* marker = static_cast<BaseKey*>(NewKeyById(NODE_TYPE_MARKER));
  marker->SetTime(BaseTime(10.0f, 11025.0f));
  marker->SetName(String("hit"));
  ASSERT_TRUE(sound->InsertMarker(marker, nullptr));
  sequence_->SetT2(Sec(3));
  sequence_->InsertKey(NewSoundKey(1, 0.25f, 0.5f), false);

  // The sequence is written to memory and read into a new sequence, then also cloned. Both copies
  // must carry the samples, name, marker, T2 and key.
  const std::vector<uchar> bytes = scene_test::WriteElement(sequence_);
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  ASSERT_TRUE(hf.Open(scene_test::IDENT, name, HYPERFILE_READ));
  hf.SetFileVersion(8000);
  auto* back = static_cast<SoundSequence*>(NewSequenceById(ANIM_SOUND));
  ASSERT_TRUE(back->ReadObject(&hf, true));
  EXPECT_EQ(hf.GetError(), 0);
  hf.Close();

  auto* clone = static_cast<SoundSequence*>(sequence_->GetClone(0, nullptr));
  ASSERT_NE(clone, nullptr);
  // The same checks run on the read-back sequence and on the clone.
  for (SoundSequence* copy : {back, clone}) {
    BaseSound* s = copy->GetSound();
    EXPECT_EQ(s->GetName().GetUtf8(), "loop.wav");
    EXPECT_EQ(s->GetInfo().stereo, 1);
    EXPECT_EQ(s->GetInfo().count, 50);
    int32 l = 0, r = 0;
    s->GetSample(49, &l, &r);
    EXPECT_EQ(l, 0x7f00);
    EXPECT_EQ(r, -0x8000);
    ASSERT_NE(s->GetFirstMarker(), nullptr);
    EXPECT_EQ(s->GetFirstMarker()->GetName().GetUtf8(), "hit");
    EXPECT_EQ(copy->GetT2(), Sec(3));
    ASSERT_NE(copy->GetFirstKey(), nullptr);
    EXPECT_FLOAT_EQ(copy->GetFirstKey()->GetSettings().GetFloat(SOUNDKEY_VOLUME), 0.25f);
  }
  delete back;
  delete clone;
}

// Keys read at version 7000 take volume and balance from the floats in the chunk of the kind's id,
// in that order. A float that is missing leaves its default of 1 or 0.
TEST_F(SoundTrackTest, OldKeysReadTheirValuesFromTheKindChunk)
{
  struct Case
  {
    int32 version;
    int32 values;
    Real volume, balance;
  };
  const Case cases[] = {
    {7000, 2, 0.3f, -0.6f},
    {7000, 1, 0.3f, 0.0f},
    {7000, 0, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    auto* key = static_cast<SoundKey*>(NewKeyById(ANIM_SOUND));
    scene_test::ReadOneChunk(
      key, ANIM_SOUND, 0,
      [&](HyperFile* hf) {
        if (c.values > 0) hf->WriteFloat(0.3f);
        if (c.values > 1) hf->WriteFloat(-0.6f);
      },
      c.version);
    EXPECT_FLOAT_EQ(key->GetSettings().GetFloat(SOUNDKEY_VOLUME), c.volume);
    EXPECT_FLOAT_EQ(key->GetSettings().GetFloat(SOUNDKEY_BALANCE), c.balance);
    delete key;
  }
  // A newer file's chunk of that id is not the key's.
  auto* key = static_cast<SoundKey*>(NewKeyById(ANIM_SOUND));
  scene_test::ReadOneChunk(
    key, ANIM_SOUND, 0, [](HyperFile* hf) { hf->WriteFloat(0.3f); }, 8000);
  // At version 8000 the float in the chunk is ignored, and the volume keeps its default of 1.
  EXPECT_FLOAT_EQ(key->GetSettings().GetFloat(SOUNDKEY_VOLUME), 1.0f);
  delete key;
}

TEST_F(SoundTrackTest, TheTimelineShowsWaveformNameAndVolume)
{
  ASSERT_TRUE(sequence_->GetSound()->Init(11025 * 4, SOUND_RATE_11025, false, false));
  sequence_->GetSound()->SetName(String("wave.wav"));
  sequence_->SetT1(Sec(0));
  sequence_->SetT2(Sec(4));
  sequence_->InsertKey(NewSoundKey(1, 0.5f, 0), false);
  sequence_->InsertKey(NewSoundKey(3, 1.0f, 0), false);
  TimelineDrawRecord record;
  RecordingDrawer drawer;
  record.drawer = &drawer;
  record.visibleStart = Sec(0);
  record.visibleEnd = Sec(10);
  record.x0 = 100;
  record.x1 = 500;
  record.y0 = 10;
  record.y1 = 60;
  record.firstColumn = 7;
  // The sequence spans 0 to 4 s with keys at 1 s (volume 0.5) and 3 s (volume 1) in a row from x
  // 100 and y 10 to y 60.
  sequence_->DrawInTimeline(&record);
  // The row's width is the span of the sequence: the picture has one column more, as its last column
  // is the end time's.
  EXPECT_EQ(drawer.bitmaps, (std::vector<std::string>{"402x51@100,10"}));
  EXPECT_EQ(drawer.texts, (std::vector<std::string>{"wave.wav@100"}));
  // Keys at x 200 (volume 0.5: y 35) and 400 (volume 1: y 10).
  const std::vector<std::string> lines = {
    "100,35-200,35", "199,34-201,34", "199,35-201,35", "199,36-201,36", "200,35-400,10",
    "399,10-401,10", "399,10-401,10", "399,11-401,11", "400,10-500,10",
  };
  // Between y0 = 10 and y1 = 60, volume v sits at 10 + (1 - v) x 50, so 0.5 gives 35. The line is
  // flat before the first key and after the last, ramps between the keys, and each key gets a
  // three-row tick. The second key's top tick row is held at y0, so 10 appears twice.
  EXPECT_EQ(drawer.lines, lines);

  // Starting before the visible range the visible part is drawn at the first visible column.
  RecordingDrawer later;
  // Fresh drawers per case keep each drawing's record separate.
  record.drawer = &later;
  // The keys place 1 s at 100 columns, so starting the view at 2 s drops 200 columns: 402 - 200 =
  // 202 remain, drawn from firstColumn 7.
  record.visibleStart = Sec(2);
  sequence_->DrawInTimeline(&record);
  ASSERT_EQ(later.bitmaps.size(), 1u);
  EXPECT_EQ(later.bitmaps[0], "202x51@7,10");

  // Outside the visible range: no waveform, still the name.
  RecordingDrawer none;
  record.drawer = &none;
  // The view now starts at 5 s, past the sequence's end at 4 s, so only the name is drawn.
  record.visibleStart = Sec(5);
  sequence_->DrawInTimeline(&record);
  EXPECT_TRUE(none.bitmaps.empty());
  EXPECT_EQ(none.texts.size(), 1u);
}
