// Sound files: WAV and AIFF files made by other programs (Python's wave and aifc, with cue points,
// labels and markers added by hand) load; saved WAV files read back through Python's wave and a RIFF
// walker; damaged and unsupported files are refused without a crash or an allocation beyond the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "animation/base_sound.h"
#include "animation/marker_key.h"
#include "animation/sound_file.h"
#include "animation_test_support.h"
#include "foundation/file_test_folder.h"

using namespace animation_test;

namespace {

// Little-endian and big-endian pieces of the fixtures.
std::string Le32(uint32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// Keeps the low 16 bits of v, low byte first, as RIFF stores them; Le16(0x1234) gives the bytes
// 0x34, 0x12.
std::string Le16(uint32 v) { return std::string{char(v), char(v >> 8)}; }
// Most significant byte first, the order AIFF uses; Be32(0x01020304) gives the bytes 01 02 03 04.
std::string Be32(uint32 v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string Be16(uint32 v) { return std::string{char(v >> 8), char(v)}; }

// Builds one chunk from the four-character id, the body size in the file's byte order, and the
// body. The size counts the body only, so a 3-byte body becomes 4 + 4 + 3 + 1 = 12 bytes once the
// pad is added.
std::string Chunk(const std::string& id, const std::string& body, bool bigEndian = false)
{
  std::string out = id + (bigEndian ? Be32(uint32(body.size())) : Le32(uint32(body.size()))) + body;
  // An odd body gets a zero pad byte so the next chunk starts on an even offset, as both RIFF and
  // AIFF readers expect.
  if (body.size() % 2 != 0) out += '\0';
  return out;
}

// Fields of a PCM fmt chunk. The defaults describe 8-bit mono at 11025 Hz with tag 1, and each
// refused case in the damaged-file test changes one field.
struct WavFormat
{
  uint32 tag = 1;
  uint32 channels = 1;
  uint32 rate = 11025;
  uint32 bits = 8;
  int32 blockAlign = -1; // -1: channels x bytes
  // The length of the fmt body as written. Fmt resizes the 16 built bytes to this value: 14 cuts
  // off the bits field, and 18 appends two zero bytes.
  int32 size = 16;
};

std::string Fmt(const WavFormat& f)
{
  // With the default of -1 the block align is derived, rounding bits up to whole bytes. For 2
  // channels of 16 bits that is 2 x ((16 + 7) / 8) = 4; 12 bits would also count as 2 bytes.
  const uint32 align = f.blockAlign >= 0 ? uint32(f.blockAlign) : f.channels * ((f.bits + 7) / 8);
  // The byte rate is rate x align, so the defaults give 11025 x 1 = 11025.
  std::string body =
    Le16(f.tag) + Le16(f.channels) + Le32(f.rate) + Le32(f.rate * align) + Le16(align) + Le16(f.bits);
  body.resize(size_t(f.size), '\0');
  return Chunk("fmt ", body);
}

std::string Riff(const std::string& chunks)
{
  // The RIFF size counts everything after the size field: the four bytes of WAVE plus all chunks.
  std::string out = "RIFF" + Le32(uint32(chunks.size() + 4)) + "WAVE" + chunks;
  return out;
}

// One cue point per offset, with ids counted from 1.
std::string Cue(std::initializer_list<uint32> offsets)
{
  // The body starts with the point count, followed by 24 bytes per point.
  std::string body = Le32(uint32(offsets.size()));
  uint32 id = 1;
  // Each entry holds the id, the position, the data chunk's id, two zero fields and the sample
  // offset again. This is the layout the Python helper in the WAV test packs with '<II4sIII'.
  for (uint32 offset : offsets) body += Le32(id++) + Le32(offset) + "data" + Le32(0) + Le32(0) + Le32(offset);
  return Chunk("cue ", body);
}

// An AIFF file: COMM of the format, then the extra chunks, SSND of the frames.
std::string Extended(uint32 rate)
{
  // Encodes the rate as the 80-bit extended float that COMM stores. The integer starts in the
  // mantissa with exponent bias + 31, then shifts left until its top bit is set, lowering the
  // exponent once per shift. For 11025 (14 bits) that takes 18 shifts, so the exponent is 16383 +
  // 13, since 11025 lies between 2^13 and 2^14.
  int32 exponent = 16383 + 31;
  uint32 mantissa = rate;
  while ((mantissa & 0x80000000u) == 0) {
    mantissa <<= 1;
    --exponent;
  }
  // The low 32 bits of the 64-bit mantissa are zero because every rate used here fits in 32 bits.
  return Be16(uint32(exponent)) + Be32(mantissa) + Be32(0);
}

// The COMM body is channels (16 bits), frame count (32), sample size in bits (16) and the 10-byte
// extended rate: 18 bytes in all, so it needs no pad.
std::string Comm(uint32 channels, uint32 frames, uint32 bits, uint32 rate)
{
  return Chunk("COMM", Be16(channels) + Be32(frames) + Be16(bits) + Extended(rate), true);
}

// The FORM size counts the AIFF type plus the chunks, as the RIFF header does, but big-endian.
std::string Form(const std::string& chunks)
{
  return "FORM" + Be32(uint32(chunks.size() + 4)) + "AIFF" + chunks;
}

// Zero bytes, which are silence for 16-bit samples and filler for junk chunks.
std::string Silence(size_t n) { return std::string(n, '\0'); }

// The chunks of a RIFF file: id and body, in file order.
std::vector<std::pair<std::string, std::string>> WalkRiff(const std::string& bytes, size_t from = 12)
{
  // Each pair is the chunk id and its body, with the pad byte excluded.
  std::vector<std::pair<std::string, std::string>> chunks;
  // Reads chunks while a full 8-byte header remains. A start of 12 skips RIFF, its size and WAVE;
  // a start of 4 inside a LIST body skips its adtl type.
  for (size_t at = from; at + 8 <= bytes.size();) {
    uint32 size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    // substr clamps a size that runs past the end, so a cut-off last chunk yields a shorter body
    // instead of an exception.
    chunks.emplace_back(bytes.substr(at, 4), bytes.substr(at + 8, size));
    // Steps over the header, the body and the pad of an odd body; a 3-byte body advances 8 + 3 + 1
    // = 12 bytes.
    at += 8 + size + (size & 1);
  }
  return chunks;
}

// A marker reduced to its name and time, so whole marker lists can be compared with EXPECT_EQ.
struct SoundMark
{
  std::string name;
  BaseTime time;
};

std::vector<SoundMark> MarkersOf(const BaseSound& sound)
{
  std::vector<SoundMark> out;
  // Follows the sound's marker list from the first node in list order, reading each node as a
  // BaseKey for its name and time.
  for (const ListNode* node = sound.GetFirstMarker(); node != nullptr; node = node->GetNext()) {
    const auto* key = static_cast<const BaseKey*>(node);
    out.push_back({key->GetName().GetUtf8(), key->GetTime()});
  }
  return out;
}

// Each test gets its own file folder from FileTestFolder, and the animation classes are registered
// before any sound is loaded.
class SoundFileTest : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    RegisterAnimationClasses();
  }

  // Writes the bytes to in.snd in the folder and loads that file, so each call replaces the
  // previous fixture.
  bool Load(const std::string& content, BaseSound* sound)
  {
    Make("in.snd", content);
    return sound->Load(Name("in.snd"));
  }

  // Runs a Python snippet with the folder as its working directory; false when python3 is missing.
  bool HavePython() const { return std::system("python3 -c '' 2>/dev/null") == 0; }
  // The script is preceded by a warnings filter so warnings from the Python modules do not clutter
  // the test output. The shell's status is returned, so 0 means the script exited with 0.
  int RunPython(const std::string& script)
  {
    Make("script.py", "import warnings\nwarnings.simplefilter('ignore')\n" + script);
    // Path("") is the test folder. Changing into it makes the script's relative file names land
    // where Name() and Content() look.
    return std::system(("cd '" + Path("") + "' && python3 script.py").c_str());
  }
};

} // namespace

// Only the 12-byte head is examined: RIFF with WAVE and FORM with AIFF qualify, while other form
// types (AIFC included) and an 11-byte head do not.
TEST_F(SoundFileTest, TheHeadOfASoundFile)
{
  const struct
  {
    std::string head;
    bool sound;
  } cases[] = {
    {std::string("RIFF\x10\0\0\0WAVE", 12), true},  {std::string("FORM\x10\0\0\0AIFF", 12), true},
    {std::string("RIFF\x10\0\0\0AVI ", 12), false}, {std::string("FORM\x10\0\0\0AIFC", 12), false},
    {std::string("RIFF\x10\0\0\0WAV", 11), false},
  };
  // The head is streamed into the failure message so a failing case shows which bytes it was.
  for (const auto& c : cases)
    EXPECT_EQ(IsSoundFileHead(reinterpret_cast<const uchar*>(c.head.data()), int32(c.head.size())), c.sound)
      << c.head;
}

// Python writes the samples through its wave module. The test then checks 8-bit conversion, stereo
// 16-bit frames, the mapping of cue points to labels, a pad byte before the extra chunks, and
// refusal of a rate the sound does not take.
TEST_F(SoundFileTest, WavFilesOfTheModuleLoadWithTheirCuePointsAndLabels)
{
  if (!HavePython()) GTEST_SKIP() << "python3 is missing";
  // Python writes the samples; the cue points and labels, which its module cannot, are appended by hand.
  ASSERT_EQ(RunPython(R"(
import struct, wave
def make(name, channels, width, rate, frames):
    w = wave.open(name, 'wb')
    w.setnchannels(channels); w.setsampwidth(width); w.setframerate(rate)
    w.writeframes(frames)
    w.close()
def add_markers(name, cues, labels):
    cue = struct.pack('<I', len(cues)) + b''.join(struct.pack('<II4sIII', i + 1, p, b'data', 0, 0, p) for i, p in enumerate(cues))
    subs = b''
    for i, text in enumerate(labels):
        body = struct.pack('<I', i + 1) + text + b'\0'
        subs += b'labl' + struct.pack('<I', len(body)) + body + (b'\0' if len(body) % 2 else b'')
    subs += b'note' + struct.pack('<I', 8) + struct.pack('<I', 1) + b'abc\0'
    extra = b'cue ' + struct.pack('<I', len(cue)) + cue + b'LIST' + struct.pack('<I', len(subs) + 4) + b'adtl' + subs
    data = bytearray(open(name, 'rb').read())
    if len(data) % 2: data += b'\0'  # the module leaves an odd data chunk without its pad byte
    data += extra
    data[4:8] = struct.pack('<I', len(data) - 8)
    open(name, 'wb').write(data)
make('mono8.wav', 1, 1, 11025, bytes([0x80, 0x00, 0xff, 0x7d] * 100))
make('stereo16.wav', 2, 2, 44100, struct.pack('<4h', 1000, -1000, 32767, -32768) * 100)
add_markers('stereo16.wav', [10, 150], [b'first'])
make('mono16.wav', 1, 2, 22050, struct.pack('<h', -5) * 301)
add_markers('mono16.wav', [0, 300], [b'a', b'bc'])
make('odd.wav', 1, 1, 22050, bytes([0x81] * 101))
add_markers('odd.wav', [100], [b'x'])
make('rate48.wav', 1, 2, 48000, bytes(400))
)"),
            0);

  // The loader's sample count is in frames: 400 one-byte mono frames here.
  BaseSound mono8;
  ASSERT_TRUE(mono8.Load(Name("mono8.wav")));
  EXPECT_EQ(mono8.GetInfo().count, 400);
  EXPECT_EQ(mono8.GetInfo().rate, SOUND_RATE_11025);
  int32 l = 0, r = 0;
  // 8-bit WAV samples are unsigned, with 0x80 as the midpoint. Each byte has 128 subtracted and is
  // scaled by 256, so 0x00 becomes -128 x 256 and 0xff becomes 127 x 256.
  const int32 expected[] = {0, -128 * 256, 127 * 256, -3 * 256};
  for (int32 i = 0; i < 4; ++i) {
    mono8.GetSample(i, &l, &r);
    EXPECT_EQ(l, expected[i]) << "byte 0x80 is silence, 0x7d is -3";
  }

  BaseSound stereo;
  ASSERT_TRUE(stereo.Load(Name("stereo16.wav")));
  EXPECT_EQ(stereo.GetInfo().stereo, 1);
  EXPECT_EQ(stereo.GetInfo().bits16, 1);
  // Python wrote 4 values x 100 = 400 interleaved 16-bit values in two channels, which is 200
  // frames.
  EXPECT_EQ(stereo.GetInfo().count, 200);
  EXPECT_EQ(stereo.GetInfo().length, BaseTime(200.0f, 44100.0f));
  // Frame 1 is the second pair of the pattern, 32767 and -32768, the full 16-bit range.
  stereo.GetSample(1, &l, &r);
  EXPECT_EQ(l, 32767);
  EXPECT_EQ(r, -32768);
  const std::vector<SoundMark> markers = MarkersOf(stereo);
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0].name, "first") << "labels go to the cue points by order";
  // The file has two cue points but a single label, so the second marker has an empty name.
  EXPECT_EQ(markers[1].name, "");
  // A marker's time is its cue sample offset over the file's rate.
  EXPECT_EQ(markers[0].time, BaseTime(10.0f, 44100.0f));
  EXPECT_EQ(markers[1].time, BaseTime(150.0f, 44100.0f));

  BaseSound mono16;
  ASSERT_TRUE(mono16.Load(Name("mono16.wav")));
  const std::vector<SoundMark> named = MarkersOf(mono16);
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0].name, "a");
  EXPECT_EQ(named[1].name, "bc");
  // A cue point at 300, the last of 301 frames, is still inside the sound and is kept.
  EXPECT_EQ(named[1].time, BaseTime(300.0f, 22050.0f));

  BaseSound odd;
  ASSERT_TRUE(odd.Load(Name("odd.wav"))) << "reading goes on after the pad byte of an odd data chunk";
  // The count is the 101 data bytes; the pad byte the script adds is not a sample.
  EXPECT_EQ(odd.GetInfo().count, 101);
  ASSERT_EQ(MarkersOf(odd).size(), 1u);
  EXPECT_EQ(MarkersOf(odd)[0].name, "x");

  BaseSound refused;
  // 48000 Hz is not among the rates the sound takes, so an otherwise well-formed file is refused.
  EXPECT_FALSE(refused.Load(Name("rate48.wav")));
}

TEST_F(SoundFileTest, AiffFilesOfTheModuleLoadWithTheirMarkers)
{
  if (!HavePython()) GTEST_SKIP() << "python3 is missing";
  // aifc writes big-endian signed samples and a MARK chunk from setmark. Marker 2 at frame 1000
  // lies past the 200 frames, and marker 4 has an empty name.
  ASSERT_EQ(RunPython(R"(
import aifc, struct
def make(name, channels, width, rate, frames, marks=()):
    f = aifc.open(name, 'wb')
    f.aiff()
    f.setnchannels(channels); f.setsampwidth(width); f.setframerate(rate)
    f.writeframes(frames)
    for id, pos, text in marks:
        f.setmark(id, pos, text)
    f.close()
make('stereo16.aiff', 2, 2, 22050, struct.pack('>4h', 1, -2, 300, -400) * 100,
     [(1, 10, b'one'), (2, 1000, b'late'), (3, 50, b'three'), (4, 60, b'')])
make('mono8.aiff', 1, 1, 11025, bytes([0x80, 0x7f, 0xfd, 0x00]) * 30)
make('rate32.aiff', 1, 2, 32000, bytes(400))
)"),
            0);

  BaseSound stereo;
  ASSERT_TRUE(stereo.Load(Name("stereo16.aiff")));
  // 400 interleaved 16-bit values in two channels make 200 frames, as for the WAV file.
  EXPECT_EQ(stereo.GetInfo().count, 200);
  EXPECT_EQ(stereo.GetInfo().rate, SOUND_RATE_22050);
  int32 l = 0, r = 0;
  stereo.GetSample(1, &l, &r);
  EXPECT_EQ(l, 300);
  EXPECT_EQ(r, -400);
  const std::vector<SoundMark> markers = MarkersOf(stereo);
  ASSERT_EQ(markers.size(), 3u) << "the marker beyond the end is dropped, those after it stay";
  EXPECT_EQ(markers[0].name, "one");
  EXPECT_EQ(markers[0].time, BaseTime(10.0f, 22050.0f));
  EXPECT_EQ(markers[1].name, "three");
  // The empty-named marker 4 is kept with its position, 60 samples.
  EXPECT_EQ(markers[2].name, "");
  EXPECT_EQ(markers[2].time, BaseTime(60.0f, 22050.0f));

  BaseSound mono;
  ASSERT_TRUE(mono.Load(Name("mono8.aiff")));
  EXPECT_EQ(mono.GetInfo().bits16, 0);
  // AIFF 8-bit bytes are read as signed and scaled by 256, so 0x80 is -128 and 0x00 is silence,
  // the reverse of WAV.
  const int32 expected[] = {-128 * 256, 127 * 256, -3 * 256, 0};
  for (int32 i = 0; i < 4; ++i) {
    mono.GetSample(i, &l, &r);
    EXPECT_EQ(l, expected[i]) << "AIFF stores 8-bit samples signed";
  }

  BaseSound refused;
  // 32000 Hz is refused for AIFF, as 48000 Hz is for WAV.
  EXPECT_FALSE(refused.Load(Name("rate32.aiff")));
}

// Each case builds a sound, fills its samples and adds two markers, then saves it. It checks the
// RIFF layout byte by byte, reloads the file here, and, when python3 is present, has Python's wave
// module read it.
TEST_F(SoundFileTest, SavedWavFilesReadBackElsewhereAndHere)
{
  struct Case
  {
    bool stereo;
    bool bits16;
    int32 rate;
    int32 count;
  };
  const Case cases[] = {
    {false, false, SOUND_RATE_11025, 2205}, // an odd byte size
    {true, true, SOUND_RATE_44100, 4410},
    {false, true, SOUND_RATE_22050, 2205},
  };
  // Python's presence is checked once; without it only the in-process checks run.
  const bool python = HavePython();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    BaseSound sound;
    ASSERT_TRUE(sound.Init(c.count, c.rate, c.stereo, c.bits16));
    // The left pattern climbs in steps of 97 and the right falls in steps of 31 across the 16-bit
    // range. For i = 1 the left value is 97 - 32768 = -32671 and the right is 32767 - 31 = 32736.
    for (int32 i = 0; i < c.count; ++i)
      sound.SetSample(i, (i * 97) % 65536 - 32768, 32767 - (i * 31) % 65536);
    // For 8-bit sounds, samples 0 and 1 are set to silence and to the minimum so the saved bytes
    // can be checked below: 0 must be written as 0x80 and -32768 as 0x00.
    if (!c.bits16) {
      sound.SetSample(0, 0, 0);
      sound.SetSample(1, -32768, -32768);
    }
    // Markers are placed in samples of the sound's own rate, so each falls exactly on a sample and
    // survives the round trip unchanged.
    const int32 hz = sound.GetRateHz();
    auto* a = static_cast<BaseKey*>(NewKeyById(NODE_TYPE_MARKER));
    a->SetTime(BaseTime(17.0f, Real(hz)));
    a->SetName(String("a"));
    auto* bc = static_cast<BaseKey*>(NewKeyById(NODE_TYPE_MARKER));
    // Three samples before the end, so the marker is inside the sound even for the shortest case.
    bc->SetTime(BaseTime(Real(c.count - 3), Real(hz)));
    bc->SetName(String("bc"));
    ASSERT_TRUE(sound.InsertMarker(a, nullptr));
    // bc is inserted after a, so the list order a, bc gives cue ids 1 and 2 and the matching
    // labels.
    ASSERT_TRUE(sound.InsertMarker(bc, a));
    const std::string file = "out" + std::to_string(n++) + ".wav";
    ASSERT_TRUE(sound.Save(Name(file)));

    // The file's chunks as a RIFF walker sees them.
    const std::string bytes = Content(file);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    uint32 riffSize = 0;
    std::memcpy(&riffSize, bytes.data() + 4, 4);
    // The RIFF size is the file length minus the 8 bytes of RIFF and the size field itself.
    EXPECT_EQ(riffSize, bytes.size() - 8);
    const auto chunks = WalkRiff(bytes);
    // Exactly four top-level chunks in this order: format, samples, cue points, then the label
    // list.
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].first, "fmt ");
    EXPECT_EQ(chunks[1].first, "data");
    EXPECT_EQ(chunks[2].first, "cue ");
    // Each cue entry repeats the marker's sample index as both position and sample offset, with
    // the data chunk id and two zero fields between them.
    EXPECT_EQ(chunks[2].second, Le32(2) + Le32(1) + Le32(17) + "data" + Le32(0) + Le32(0) + Le32(17) +
                                  Le32(2) + Le32(c.count - 3) + "data" + Le32(0) + Le32(0) +
                                  Le32(c.count - 3));
    ASSERT_EQ(chunks[3].first, "LIST");
    EXPECT_EQ(chunks[3].second.substr(0, 4), "adtl");
    // Walked from offset 4 to skip the adtl type. Both labels come first, then notes carrying the
    // same texts, each NUL-terminated and padded to even length.
    const auto subs = WalkRiff(chunks[3].second, 4);
    ASSERT_EQ(subs.size(), 4u);
    const std::pair<std::string, std::string> expected[] = {
      {"labl", Le32(1) + std::string("a\0", 2)},
      {"labl", Le32(2) + std::string("bc\0", 3)},
      {"note", Le32(1) + std::string("a\0", 2)},
      {"note", Le32(2) + std::string("bc\0", 3)},
    };
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(subs[i], expected[i]) << i;
    if (!c.bits16) {
      EXPECT_EQ(uchar(chunks[1].second[0]), 0x80) << "silence is written as 0x80";
      // Sample 1 was set to -32768, the lowest value, which is stored as byte 0x00.
      EXPECT_EQ(uchar(chunks[1].second[1]), 0x00);
    }
    int32 l = 0, r = 0;
    sound.GetSample(1, &l, &r);
    if (!c.bits16) {
      EXPECT_EQ(l, -32768) << "the sound stays signed";
    }

    BaseSound back;
    ASSERT_TRUE(back.Load(Name(file)));
    // The reload must match the saved sound in every format field and in every byte of sample
    // memory.
    const SoundInfo was = sound.GetInfo(), is = back.GetInfo();
    EXPECT_EQ(is.count, was.count);
    EXPECT_EQ(is.stereo, was.stereo);
    EXPECT_EQ(is.bits16, was.bits16);
    EXPECT_EQ(is.rate, was.rate);
    // The compared length comes from the original; the matching count and format checked above
    // make both buffers that long.
    EXPECT_EQ(std::memcmp(is.data, was.data, size_t(sound.GetByteSize())), 0);
    const std::vector<SoundMark> markers = MarkersOf(back);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].name, "a");
    EXPECT_EQ(markers[1].name, "bc");
    EXPECT_EQ(markers[0].time, a->GetTime()) << "to the sample";
    EXPECT_EQ(markers[1].time, bc->GetTime());

    // The external check needs python3; without it the case ends after the checks made here.
    if (!python) continue;
    // Python's module reads what the file says and the same bytes.
    Make("samples.bin", std::string(static_cast<const char*>(was.data), size_t(sound.GetByteSize())));
    // The script shifts 8-bit memory bytes by 128 because memory holds them signed while WAV holds
    // them unsigned; memory 0x80 (-128) becomes file 0x00. It exits with 0 only when channels,
    // width, rate, frame count and frames all match.
    const std::string check =
      "import wave\nw = wave.open('" + file +
      "', 'rb')\n"
      "frames = w.readframes(w.getnframes())\n"
      "mine = open('samples.bin', 'rb').read()\n"
      "if w.getsampwidth() == 1: mine = bytes((b + 128) % 256 for b in mine)\n"
      "ok = (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()) == (" +
      std::to_string(c.stereo ? 2 : 1) + ", " + std::to_string(c.bits16 ? 2 : 1) + ", " + std::to_string(hz) +
      ", " + std::to_string(c.count) +
      ") and frames == mine\n"
      "raise SystemExit(0 if ok else 1)\n";
    EXPECT_EQ(RunPython(check), 0);
  }
  // A sound without samples is not saved, and no file is left behind.
  BaseSound empty;
  EXPECT_FALSE(empty.Save(Name("empty.wav")));
  EXPECT_FALSE(Exists("empty.wav"));
}

TEST_F(SoundFileTest, DamagedAndUnsupportedFilesAreRefused)
{
  // 200 zero bytes of data, an even size that needs no pad: 200 frames at the default 8-bit mono.
  const std::string data = Chunk("data", Silence(200));
  const std::string pad = Chunk("junk", Silence(100)); // keeps small fixtures above the 100-byte minimum
  struct Case
  {
    const char* what;
    std::string file;
    bool loads;
  };
  // Each format below differs from the default in a single field, so each case refuses for one
  // reason only.
  WavFormat float32;
  float32.tag = 3;
  float32.bits = 32;
  WavFormat three;
  three.channels = 3;
  WavFormat bits24;
  bits24.bits = 24;
  WavFormat align;
  align.blockAlign = 4;
  WavFormat shortFmt;
  shortFmt.size = 14;
  WavFormat rate48;
  rate48.rate = 48000;
  WavFormat wide;
  wide.size = 18; // an extension after the 16 bytes is skipped
  // In the loading cases, the cut-off data has 12 bytes of RIFF header, 24 of fmt and 8 of data
  // header ahead of it, so a 150-byte file keeps 106 of the 200 bytes promised. AIFF sound chunks
  // begin with 8 bytes of offset and block size, so 208 bytes hold 100 16-bit frames and a body of
  // 100 falls short of them. The short file is 12 + 24 + 18 = 54 bytes.
  const Case cases[] = {
    {"plain", Riff(Fmt({}) + data), true},
    {"fmt with an extension", Riff(Fmt(wide) + data), true},
    {"data cut by the file's end", Riff(Fmt({}) + data).substr(0, 150), true},
    {"unknown chunks between", Riff(pad + Fmt({}) + pad + data + pad), true},
    {"format tag 3", Riff(Fmt(float32) + data), false},
    {"three channels", Riff(Fmt(three) + data), false},
    {"24 bits", Riff(Fmt(bits24) + data), false},
    {"block align", Riff(Fmt(align) + data), false},
    {"fmt under 16 bytes", Riff(Fmt(shortFmt) + data), false},
    {"48000 Hz", Riff(Fmt(rate48) + data), false},
    {"data before fmt", Riff(data + Fmt({})), false},
    {"two fmt chunks", Riff(Fmt({}) + Fmt({}) + data), false},
    {"no data", Riff(Fmt({}) + pad + pad), false},
    {"cue count beyond its chunk", Riff(Fmt({}) + data + Chunk("cue ", Le32(1000000) + Silence(24))), false},
    {"labl under 4 bytes", Riff(Fmt({}) + data + Cue({1}) + Chunk("LIST", "adtl" + Chunk("labl", "ab"))),
     false},
    {"note under 4 bytes", Riff(Fmt({}) + data + Chunk("LIST", "adtl" + Chunk("note", ""))), false},
    {"shorter than 100 bytes", Riff(Fmt({}) + Chunk("data", Silence(10))), false},
    {"not a sound", "RIFF" + Le32(300) + "AVI " + Silence(300), false},
    {"AIFF", Form(Comm(1, 100, 16, 11025) + Chunk("SSND", Silence(208), true)), true},
    {"AIFF three channels", Form(Comm(3, 10, 16, 11025) + Chunk("SSND", Silence(200), true)), false},
    {"AIFF 12 bits", Form(Comm(1, 10, 12, 11025) + Chunk("SSND", Silence(200), true)), false},
    {"AIFF frames beyond the file", Form(Comm(2, 0x7fffffff, 16, 44100) + Chunk("SSND", Silence(200), true)),
     false},
    {"AIFF frames beyond the sound chunk",
     Form(Comm(1, 100, 16, 11025) + Chunk("SSND", Silence(100), true) + Chunk("junk", Silence(200), true)),
     false},
    {"AIFF markers before the format",
     Form(Chunk("MARK",
                Be16(1) + Be16(1) + Be32(0) +
                  "\x01"
                  "a",
                true) +
          Comm(1, 100, 8, 11025) + Chunk("SSND", Silence(108), true)),
     false},
    {"AIFF marker running past its chunk",
     Form(Comm(1, 100, 8, 11025) +
          Chunk("MARK",
                Be16(2) + Be16(1) + Be32(0) +
                  "\x01"
                  "a",
                true) +
          Chunk("SSND", Silence(108), true)),
     false},
    {"AIFF without sound", Form(Comm(1, 100, 8, 11025) + Chunk("junk", Silence(200), true)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BaseSound sound;
    // Every case writes the same in.snd, and each gets a fresh sound, so no earlier load carries
    // over.
    EXPECT_EQ(Load(c.file, &sound), c.loads);
  }
  BaseSound missing;
  // A file that does not exist is refused like a damaged one.
  EXPECT_FALSE(missing.Load(Name("nothing.wav")));
}
