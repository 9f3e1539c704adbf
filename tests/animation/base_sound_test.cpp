// Sampled sound in memory: the sample operations, markers, the waveform picture, copies and the sound
// chunk in both forms of the chunked file, damaged chunks included.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation/base_sound.h"
#include "animation/marker_key.h"
#include "animation_test_support.h"
#include "bitmap/base_bitmap.h"
#include "foundation/file_test_folder.h"
#include "foundation/hyper_file.h"
#include "foundation/xml_hyper_file.h"

using namespace animation_test;

namespace {

// One left and right sample pair as GetSample reports it; the defaulted == lets EXPECT_EQ compare
// whole frames.
struct Frame
{
  int32 left;
  int32 right;
  bool operator==(const Frame&) const = default;
};

Frame SampleOf(const BaseSound& sound, int32 pos)
{
  // The frame starts at zero, so it holds defined values before GetSample fills it.
  Frame f{};
  sound.GetSample(pos, &f.left, &f.right);
  return f;
}

BaseKey* NewMarker(Real seconds, const char* name)
{
  // Sec puts the time on a 1000-per-second base, so 0.25 becomes 250/1000. The marker belongs to
  // the caller until InsertMarker accepts it.
  auto* marker = static_cast<BaseKey*>(NewKeyById(NODE_TYPE_MARKER));
  marker->SetTime(Sec(seconds));
  marker->SetName(String(name));
  return marker;
}

std::vector<std::string> MarkerNames(const BaseSound& sound)
{
  // The names come out in list order, which is how the tests check where each marker was inserted.
  std::vector<std::string> names;
  for (const ListNode* node = sound.GetFirstMarker(); node != nullptr; node = node->GetNext())
    names.push_back(static_cast<const BaseKey*>(node)->GetName().GetUtf8());
  return names;
}

class BaseSoundTest : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    // Registering the animation classes makes NewKeyById resolve the marker type used by
    // NewMarker.
    RegisterAnimationClasses();
  }
};

} // namespace

TEST_F(BaseSoundTest, InitSetsTheFormatAndLength)
{
  BaseSound sound;
  sound.SetName(String("old"));
  ASSERT_TRUE(sound.Init(22050, SOUND_RATE_22050, true, true));
  const SoundInfo info = sound.GetInfo();
  EXPECT_EQ(info.stereo, 1);
  EXPECT_EQ(info.bits16, 1);
  EXPECT_EQ(info.count, 22050);
  // 22050 samples at the 22050 rate last exactly one second.
  EXPECT_EQ(info.length, BaseTime(1.0f, 1.0f));
  // Stereo 16-bit takes 2 channels × 2 bytes, so 4 bytes per sample.
  EXPECT_EQ(sound.GetByteSize(), 22050 * 4);
  // Init clears the name, while Free further down keeps it.
  EXPECT_TRUE(sound.GetName().GetUtf8().empty());
  EXPECT_EQ(SampleOf(sound, 100), (Frame{0, 0})) << "cleared samples";

  ASSERT_TRUE(sound.Init(10, 7, false, false));
  EXPECT_EQ(sound.GetInfo().length, BaseTime()) << "an unknown rate code leaves the length 0";
  EXPECT_FALSE(sound.Init(-1, SOUND_RATE_11025, false, false));
  // 0x7fffffff samples × 4 bytes does not fit in a size, so Init fails. The failed Init leaves no
  // buffer behind.
  EXPECT_FALSE(sound.Init(0x7fffffff, SOUND_RATE_44100, true, true)) << "beyond what a size can hold";
  EXPECT_EQ(sound.GetInfo().data, nullptr);

  sound.Init(5, SOUND_RATE_11025, false, false);
  sound.SetName(String("kept"));
  sound.Free();
  EXPECT_EQ(sound.GetInfo().count, 0);
  EXPECT_EQ(sound.GetInfo().length, BaseTime());
  EXPECT_EQ(sound.GetName().GetUtf8(), "kept");
}

TEST_F(BaseSoundTest, SampleOperations)
{
  struct Case
  {
    bool stereo;
    bool bits16;
    Frame set;
    Frame expected;
  };
  // The 8-bit cases keep only the high byte: -768 is -3 × 256 and reads back unchanged. 0x1234
  // becomes 0x1200, while -0x1234 (-4660) shifts down to -19, giving -0x1300. 255 has a zero high
  // byte, so it reads back as 0. Mono keeps the mean: (1000 + 2001) / 2 = 1500.
  const Case cases[] = {
    {false, false, {-768, -768}, {-768, -768}},          // 8-bit mono -3
    {false, true, {1000, 2001}, {1500, 1500}},           // mono stores the mean
    {false, true, {-1001, 0}, {-500, -500}},             // integer division towards zero
    {true, true, {-32768, 32767}, {-32768, 32767}},      // stereo keeps both
    {true, false, {0x1234, -0x1234}, {0x1200, -0x1300}}, // 8-bit keeps the high byte, arithmetically
    {false, false, {255, 255}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stereo) + std::to_string(c.bits16) + " " + std::to_string(c.set.left));
    BaseSound sound;
    ASSERT_TRUE(sound.Init(4, SOUND_RATE_11025, c.stereo, c.bits16));
    sound.SetSample(2, c.set.left, c.set.right);
    EXPECT_EQ(SampleOf(sound, 2), c.expected);
    EXPECT_EQ(SampleOf(sound, 1), (Frame{0, 0}));
    // Positions -1 and 4 lie outside the four samples: writes there are dropped and reads there
    // give zero.
    sound.SetSample(-1, 100, 100);
    sound.SetSample(4, 100, 100);
    EXPECT_EQ(SampleOf(sound, -1), (Frame{0, 0}));
    EXPECT_EQ(SampleOf(sound, 4), (Frame{0, 0}));
  }

  BaseSound bytes;
  ASSERT_TRUE(bytes.Init(2, SOUND_RATE_11025, false, false));
  static_cast<int8*>(bytes.GetData())[0] = -3;
  EXPECT_EQ(SampleOf(bytes, 0), (Frame{-768, -768}));
  // ToggleSign moves 8-bit data between signed and unsigned by adding 128 to each byte: -3 becomes
  // 125 and 0 becomes 128. A second toggle restores the original bytes.
  bytes.ToggleSign();
  EXPECT_EQ(static_cast<uchar*>(bytes.GetData())[0], 125);
  EXPECT_EQ(static_cast<uchar*>(bytes.GetData())[1], 128);
  bytes.ToggleSign();
  EXPECT_EQ(static_cast<int8*>(bytes.GetData())[0], -3);
  BaseSound words;
  ASSERT_TRUE(words.Init(1, SOUND_RATE_11025, false, true));
  words.SetSample(0, 7, 7);
  words.ToggleSign();
  EXPECT_EQ(SampleOf(words, 0), (Frame{7, 7})) << "16-bit data is signed already";
}

TEST_F(BaseSoundTest, InterpolatedSamplesAt44100)
{
  BaseSound sound;
  ASSERT_TRUE(sound.Init(8, SOUND_RATE_11025, true, true));
  sound.SetSample(2, 1000, -1000);
  sound.SetSample(3, 2000, 32767);
  int32 l = 0, r = 0;
  // The position is counted at 44100 per second, a quarter sample at 11025, so 10 is sample 2.5.
  // Left is 1000 + 0.5 × 1000 = 1500. Right is -1000 + 0.5 × 33767 = 15883.5, truncated to 15883.
  sound.GetSampleAt(10, &l, &r); // x = 2.5
  EXPECT_EQ(l, 1500);
  EXPECT_EQ(r, 15883);
  sound.GetSampleAt(8, &l, &r);
  EXPECT_EQ(l, 1000);

  BaseSound loud;
  // At 44100 positions map one to one onto samples.
  ASSERT_TRUE(loud.Init(2, SOUND_RATE_44100, false, true));
  loud.SetSample(0, -32768, -32768);
  loud.GetSampleAt(0, &l, &r);
  EXPECT_EQ(l, -32767) << "clamped";
  loud.GetSampleAt(1.5, &l, &r);
  EXPECT_EQ(l, 0) << "past the end interpolates towards silence";
}

TEST_F(BaseSoundTest, MarkersInsideTheLengthOnly)
{
  BaseSound sound;
  // 11025 samples at the 11025 rate last one second, so only marker times in [0, 1] are accepted.
  // The end point itself is accepted, as c shows.
  ASSERT_TRUE(sound.Init(11025, SOUND_RATE_11025, false, false)); // 1 s
  BaseKey* before = NewMarker(-1.0f, "before");
  BaseKey* after = NewMarker(1.5f, "after");
  EXPECT_FALSE(sound.InsertMarker(before, nullptr));
  EXPECT_FALSE(sound.InsertMarker(after, nullptr));
  // Rejected markers stay owned by the test and are deleted here.
  delete before;
  delete after;
  BaseKey* b = NewMarker(0.5f, "b");
  ASSERT_TRUE(sound.InsertMarker(b, nullptr));
  ASSERT_TRUE(sound.InsertMarker(NewMarker(1.0f, "c"), b));
  // The a, b, c order agrees both with the times and with the predecessors passed in.
  ASSERT_TRUE(sound.InsertMarker(NewMarker(0.0f, "a"), nullptr));
  EXPECT_EQ(MarkerNames(sound), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(BaseSoundTest, WaveformPicture)
{
  BaseSound sound;
  EXPECT_EQ(sound.GetBitmap(10, 10, 1.0f, 0.0f, 1.0f), nullptr) << "no samples";
  ASSERT_TRUE(sound.Init(11025, SOUND_RATE_11025, false, true)); // 1 s
  // Samples 0 to 5512 are full scale and the rest are silent, so column 10 of the picture is loud
  // and column 80 is quiet.
  for (int32 i = 0; i < 11025; ++i) sound.SetSample(i, i < 5513 ? 32767 : 0, i < 5513 ? 32767 : 0);
  EXPECT_EQ(sound.GetBitmap(10, 10, 0.0f, 0.0f, 1.0f), nullptr) << "span 0";
  EXPECT_EQ(sound.GetBitmap(0, 10, 1.0f, 0.0f, 1.0f), nullptr);
  ASSERT_TRUE(sound.InsertMarker(NewMarker(0.25f, "m"), nullptr));

  BaseBitmap* wave = sound.GetBitmap(100, 21, 1.0f, -1.0f, 2.0f);
  ASSERT_NE(wave, nullptr);
  // 100 columns are asked for, but 101 come back.
  EXPECT_EQ(wave->GetWidth(), 101) << "the range is limited to the sound";
  EXPECT_EQ(wave->GetHeight(), 21);
  auto pixel = [&](int32 x, int32 y) {
    UWORD r = 0, g = 0, b = 0;
    wave->GetPixelRGB(x, y, &r, &g, &b);
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
  };
  // A loud column reaches half - (32767 * 20 / 65536) = 10 - 9 = 1 and half + 9 = 19.
  EXPECT_EQ(pixel(10, 1), "0,0,220");
  EXPECT_EQ(pixel(10, 19), "0,0,220");
  EXPECT_EQ(pixel(10, 0), "192,192,192");
  EXPECT_EQ(pixel(80, 9), "192,192,192") << "silence draws nothing";
  EXPECT_EQ(pixel(80, 10), "0,0,220") << "but its centre line";
  // The marker at 0.25 s lands in column 25 of the one-second picture.
  EXPECT_EQ(pixel(25, 0), "0,192,192") << "the marker runs the full height";
  EXPECT_EQ(pixel(25, 20), "0,192,192");
  delete wave;

  // When the window starts at the marker's time, the picture is a single column, and its centre
  // shows the marker colour, not the waveform.
  BaseBitmap* column = sound.GetBitmap(100, 21, 1.0f, 0.25f, 0.25f);
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->GetWidth(), 1);
  UWORD r = 0, g = 0, b = 0;
  column->GetPixelRGB(0, 10, &r, &g, &b);
  EXPECT_EQ(r, 0) << "only the marker line";
  EXPECT_EQ(g, 192);
  delete column;
}

TEST_F(BaseSoundTest, CopyTakesSamplesNameAndMarkers)
{
  BaseSound sound;
  ASSERT_TRUE(sound.Init(100, SOUND_RATE_22050, true, false));
  sound.SetSample(7, 0x4000, -0x4000);
  sound.SetName(String("voice.wav"));
  ASSERT_TRUE(sound.InsertMarker(NewMarker(0.001f, "x"), nullptr));
  BaseSound copy;
  // The target first gets a different format, so the checks below prove that CopyTo replaces the
  // count, rate and samples instead of keeping them.
  ASSERT_TRUE(copy.Init(5, SOUND_RATE_44100, false, true));
  ASSERT_TRUE(sound.CopyTo(&copy, 0, nullptr));
  EXPECT_EQ(copy.GetName().GetUtf8(), "voice.wav");
  EXPECT_EQ(copy.GetInfo().count, 100);
  EXPECT_EQ(copy.GetInfo().rate, SOUND_RATE_22050);
  // The samples are copied into a buffer of their own, not shared with the source.
  EXPECT_NE(copy.GetInfo().data, sound.GetInfo().data);
  EXPECT_EQ(SampleOf(copy, 7), (Frame{0x4000, -0x4000}));
  EXPECT_EQ(MarkerNames(copy), (std::vector<std::string>{"x"}));
  EXPECT_NE(copy.GetFirstMarker(), sound.GetFirstMarker());
}

namespace {

// The sound written as the chunks of an element and read back through the same form of file.
template <class File>
bool RoundTrip(BaseSound* source, BaseSound* target, const Filename& name)
{
  {
    // The writer lives in its own scope, so the file is closed before it is read. Chunk 5417 wraps
    // the sound as an element would be wrapped.
    File out;
    if (!out.Open(scene_test::IDENT, name, HYPERFILE_WRITE) || !out.WriteChunkStart(5417, 0) ||
        !source->Write(&out) || !out.WriteChunkEnd() || !out.Close())
      return false;
  }
  File in;
  if (!in.Open(scene_test::IDENT, name, HYPERFILE_READ)) return false;
  in.SetFileVersion(8000);
  uchar type = 0;
  int32 id = 0, level = 0;
  // The first chunk start is the 5417 wrapper; it is consumed without being passed to Read.
  bool ok = in.ReadValueType(&type) && type == HYPERFILE_CHUNK_START && in.ReadChunkStart(&id, &level);
  // Every further chunk start goes to the sound's Read. The loop ends at the first value that is
  // not a chunk start, and any read error fails the round trip.
  while (ok && in.ReadValueType(&type) && type == HYPERFILE_CHUNK_START && in.ReadChunkStart(&id, &level))
    ok = target->Read(&in, id, level) && in.GetError() == 0;
  ok = ok && in.GetError() == 0;
  in.Close();
  return ok;
}

} // namespace

TEST_F(BaseSoundTest, ChunkRoundTripsInBothForms)
{
  for (bool bits16 : {false, true}) {
    BaseSound sound;
    ASSERT_TRUE(sound.Init(300, SOUND_RATE_44100, true, bits16));
    // Left runs from -30000 to 29800 and right from 30000 down to -26810, which fits 16 bits. In
    // the 8-bit form the values are truncated on storing, and memcmp then compares the stored
    // bytes.
    for (int32 i = 0; i < 300; ++i) sound.SetSample(i, i * 200 - 30000, 30000 - i * 190);
    sound.SetName(String("drum.wav"));
    // Both marker times, 0.001 s and 0.005 s, fall inside the 300 / 44100 ≈ 0.0068 s length.
    ASSERT_TRUE(sound.InsertMarker(NewMarker(0.001f, "a"), nullptr));
    ASSERT_TRUE(sound.InsertMarker(NewMarker(0.005f, "bc"), sound.GetFirstMarker()));
    for (int32 form = 0; form < 2; ++form) {
      SCOPED_TRACE(std::to_string(bits16) + (form == 0 ? " binary" : " xml"));
      BaseSound back;
      // The target starts mono, 8-bit and with 3 samples, so matching fields afterwards show that
      // Read replaced its format.
      ASSERT_TRUE(back.Init(3, SOUND_RATE_11025, false, false));
      const Filename name = Name(form == 0 ? "s.hlv" : "s.xml");
      ASSERT_TRUE(form == 0 ? RoundTrip<HyperFile>(&sound, &back, name)
                            : RoundTrip<XmlHyperFile>(&sound, &back, name));
      EXPECT_EQ(back.GetName().GetUtf8(), "drum.wav");
      const SoundInfo a = sound.GetInfo(), b = back.GetInfo();
      EXPECT_EQ(b.stereo, a.stereo);
      EXPECT_EQ(b.bits16, a.bits16);
      EXPECT_EQ(b.rate, a.rate);
      EXPECT_EQ(b.count, a.count);
      EXPECT_EQ(b.length, a.length);
      ASSERT_NE(b.data, nullptr);
      EXPECT_EQ(std::memcmp(a.data, b.data, size_t(sound.GetByteSize())), 0);
      EXPECT_EQ(MarkerNames(back), (std::vector<std::string>{"a", "bc"}));
    }
  }
}

TEST_F(BaseSoundTest, DamagedSoundChunksAllocateNothing)
{
  struct Case
  {
    const char* what;
    int32 rate;
    int32 count;
  };
  // Each case corrupts the rate code or the count. A count of 1000000000 asks for far more samples
  // than the two data bytes the chunk holds.
  const Case cases[] = {
    {"negative count", SOUND_RATE_11025, -1},
    {"more samples than the file holds", SOUND_RATE_11025, 1000000000},
    {"rate code outside 0-2", 3, 2},
    {"negative rate code", -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BaseSound sound;
    const Filename name = Name("bad.hlv");
    {
      HyperFile out;
      ASSERT_TRUE(out.Open(scene_test::IDENT, name, HYPERFILE_WRITE));
      // The fields are written by hand in the sound chunk's order: name, two flags, rate code,
      // sample count and length, then two data bytes.
      out.WriteChunkStart(CHUNK_SOUND, 0);
      out.WriteString(String("x"));
      out.WriteBool(false);
      out.WriteBool(false);
      out.WriteInt(c.rate);
      out.WriteInt(c.count);
      out.WriteTime(BaseTime());
      out.WriteChar(1);
      out.WriteChar(2);
      out.WriteChunkEnd();
      ASSERT_TRUE(out.Close());
    }
    HyperFile in;
    ASSERT_TRUE(in.Open(scene_test::IDENT, name, HYPERFILE_READ));
    uchar type = 0;
    int32 id = 0, level = 0;
    ASSERT_TRUE(in.ReadValueType(&type) && in.ReadChunkStart(&id, &level));
    // The result of Read is ignored; the test checks instead that the file reports a format error
    // and that no sample buffer was allocated.
    sound.Read(&in, id, level);
    EXPECT_EQ(in.GetError(), HYPERFILE_ERROR_FORMAT);
    EXPECT_EQ(sound.GetInfo().data, nullptr);
    in.Close();
  }
}
