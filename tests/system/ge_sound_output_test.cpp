// The sound output: the format it opens, the sequence of buffers it queues on a device of the test's
// own, what it copies into them, stopping and running out, the position, the refill by id on the
// application thread, and a run on SDL's dummy audio driver.
#include "win_test_fixture.h"

#include "system/ge_sound_device.h"
#include "system/ge_sound_output.h"
#include "system/ge_thread_layer.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A device that plays nothing by itself: the test says when a buffer has been played.
class FakeDevice final : public SoundDevice
{
public:
  struct Written
  {
    int32 buffer;
    std::vector<uint8> bytes;
  };

  static inline FakeDevice* last = nullptr;
  static inline bool refuseOpen = false;
  // Counted across devices: the output frees its device when it closes it.
  static inline int32 closes = 0;

  FakeDevice() { last = this; }
  ~FakeDevice() override
  {
    if (last == this) last = nullptr;
  }

  bool Open(const SoundDeviceFormat& f, SoundDeviceDone d, void* o) override
  {
    if (refuseOpen) return false;
    format = f;
    done = d;
    owner = o;
    return true;
  }
  bool Write(int32 buffer, const uint8* data, int32 length) override
  {
    writes.push_back({buffer, std::vector<uint8>(data, data + length)});
    queue.push_back(buffer);
    return true;
  }
  void Reset() override
  {
    ++resets;
    queue.clear();
  }
  void Close() override { ++closes; }

  // The device's report of the buffer at the head of its queue.
  void PlayOne()
  {
    ASSERT_FALSE(queue.empty());
    const int32 buffer = queue.front();
    queue.erase(queue.begin());
    done(owner, buffer);
  }

  static std::unique_ptr<SoundDevice> Make() { return std::make_unique<FakeDevice>(); }

  SoundDeviceFormat format;
  SoundDeviceDone done = nullptr;
  void* owner = nullptr;
  std::vector<Written> writes;
  std::vector<int32> queue;
  int32 resets = 0;
};

// Frames whose bytes count up from 0 (signed bytes, so 8-bit samples run through -128..127).
std::vector<uint8> Ramp(int32 frames, int32 blockAlign)
{
  std::vector<uint8> data(size_t(frames) * size_t(blockAlign));
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8(i);
  return data;
}

// 16-bit mono frames whose values are their numbers.
std::vector<uint8> Numbered(int32 frames)
{
  std::vector<uint8> data;
  for (int32 n = 0; n < frames; ++n) {
    const int16 v = int16(n);
    data.insert(data.end(), reinterpret_cast<const uint8*>(&v), reinterpret_cast<const uint8*>(&v) + 2);
  }
  return data;
}

SoundInfo Info(std::vector<uint8>& data, int32 frames, int32 rate = 0, bool stereo = false,
               bool bits16 = false)
{
  SoundInfo info;
  info.stereo = stereo;
  info.bits16 = bits16;
  info.rate = rate;
  info.count = frames;
  info.data = data.data();
  return info;
}

class SoundOutputTest : public testing::Test
{
protected:
  void SetUp() override
  {
    GeThreadsInit();
    FakeDevice::refuseOpen = false;
    FakeDevice::closes = 0;
    GeSetSoundDeviceFactory(&FakeDevice::Make);
    output = CreateSoundOutput();
    ASSERT_NE(output, nullptr);
  }
  void TearDown() override
  {
    DestroySoundOutput(output);
    GeSetSoundDeviceFactory(nullptr);
  }

  FakeDevice& Device() { return *FakeDevice::last; }

  SoundOutputBase* output = nullptr;
};

TEST_F(SoundOutputTest, OpensTheFormatOfTheSound)
{
  struct Case
  {
    int32 rate;
    bool stereo, bits16;
    int32 hz, channels, bits;
  };
  const Case cases[] = {
    {0, false, false, 11025, 1, 8}, {1, true, false, 22050, 2, 8},   {2, false, true, 44100, 1, 16},
    {7, true, true, 44100, 2, 16},  {-1, false, false, 44100, 1, 8},
  };
  std::vector<uint8> data(4);
  for (const Case& c : cases) {
    ASSERT_TRUE(output->Open(Info(data, 1, c.rate, c.stereo, c.bits16))) << c.rate;
    EXPECT_EQ(Device().format.rate, c.hz) << c.rate;
    EXPECT_EQ(Device().format.channels, c.channels) << c.rate;
    EXPECT_EQ(Device().format.bits, c.bits) << c.rate;
    EXPECT_FALSE(output->IsPlaying()) << "open, stopped";
  }
}

// Two buffers of one second each alternate until the frames run out; the last buffer queued plays out.
TEST_F(SoundOutputTest, BuffersAlternateUntilTheFramesRunOut)
{
  const int32 frames = 11025 * 2 + 5000;
  std::vector<uint8> data = Ramp(frames, 1);
  ASSERT_TRUE(output->Open(Info(data, frames)));
  output->Play(0, frames);
  FakeDevice& device = Device();
  ASSERT_EQ(device.writes.size(), 2u) << "both buffers are filled at once";
  EXPECT_EQ(device.writes[0].buffer, 0);
  EXPECT_EQ(device.writes[1].buffer, 1);
  EXPECT_EQ(device.writes[0].bytes.size(), 11025u);
  EXPECT_EQ(device.writes[1].bytes.size(), 11025u);
  EXPECT_TRUE(output->IsPlaying());

  device.PlayOne(); // buffer 0 comes back and takes the rest
  ASSERT_EQ(device.writes.size(), 3u);
  EXPECT_EQ(device.writes[2].buffer, 0);
  EXPECT_EQ(device.writes[2].bytes.size(), 5000u);
  // The copied frames are the sound's, continuing where buffer 1 ended (bytes plus 128).
  EXPECT_EQ(device.writes[2].bytes[0], uint8((11025 * 2) + 128));

  device.PlayOne(); // buffer 1: nothing is left
  EXPECT_FALSE(output->IsPlaying());
  EXPECT_EQ(device.writes.size(), 3u);
  EXPECT_EQ(device.resets, 1) << "only the Stop inside Play: running out drops nothing";
  EXPECT_EQ(device.queue, std::vector<int32>{0}) << "the last buffer still plays";
  device.PlayOne();
  EXPECT_EQ(device.writes.size(), 3u);
}

TEST_F(SoundOutputTest, PlaysTheFramesFromStartToBeforeTheEnd)
{
  struct Case
  {
    const char* what;
    int32 start, count;
    std::vector<int32> firstFrames; // first frame of each buffer written, -1 for none
    int32 framesWritten;
  };
  const int32 frames = 100;
  const Case cases[] = {
    {"one frame", 0, 1, {0}, 1},
    {"two from the middle", 40, 2, {40}, 2},
    {"past the sound's end", 90, 50, {90}, 10},
    {"start beyond the sound", 100, 5, {}, 0},
    {"nothing", 10, 0, {}, 0},
    {"before the sound's start", -10, 15, {0}, 5},
  };
  for (const Case& c : cases) {
    std::vector<uint8> data = Numbered(frames);
    ASSERT_TRUE(output->Open(Info(data, frames, 1, false, true)));
    output->Play(c.start, c.count);
    FakeDevice& device = Device();
    int32 written = 0;
    std::vector<int32> firsts;
    for (const FakeDevice::Written& w : device.writes) {
      written += int32(w.bytes.size()) / 2;
      int16 first = 0;
      std::memcpy(&first, w.bytes.data(), 2);
      firsts.push_back(first);
    }
    EXPECT_EQ(written, c.framesWritten) << c.what;
    EXPECT_EQ(firsts, c.firstFrames) << c.what;
    // A sound shorter than a buffer takes one; the second finds nothing and the output stops.
    EXPECT_FALSE(output->IsPlaying()) << c.what;
  }
}

TEST_F(SoundOutputTest, EightBitSamplesAreQueuedUnsignedSixteenBitAsTheyAre)
{
  std::vector<uint8> mono = {0x80, 0xFF, 0x00, 0x7F};
  ASSERT_TRUE(output->Open(Info(mono, 4)));
  output->Play(0, 4);
  EXPECT_EQ(Device().writes.at(0).bytes, (std::vector<uint8>{0x00, 0x7F, 0x80, 0xFF}));

  std::vector<uint8> stereo = {0x80, 0x01, 0xFE, 0x7F};
  ASSERT_TRUE(output->Open(Info(stereo, 2, 0, true)));
  output->Play(0, 2);
  EXPECT_EQ(Device().writes.at(0).bytes, (std::vector<uint8>{0x00, 0x81, 0x7E, 0xFF}));

  std::vector<uint8> words = {0x00, 0x80, 0xFF, 0x7F};
  ASSERT_TRUE(output->Open(Info(words, 2, 0, false, true)));
  output->Play(0, 2);
  EXPECT_EQ(Device().writes.at(0).bytes, words);
}

TEST_F(SoundOutputTest, StopDropsTheQueuedBuffersAndLateReportsDoNothing)
{
  const int32 frames = 11025 * 4;
  std::vector<uint8> data = Ramp(frames, 1);
  ASSERT_TRUE(output->Open(Info(data, frames)));
  output->Play(0, frames);
  FakeDevice& device = Device();
  const SoundDeviceDone done = device.done;
  void* owner = device.owner;
  output->Stop();
  EXPECT_FALSE(output->IsPlaying());
  EXPECT_EQ(device.resets, 2);
  EXPECT_TRUE(device.queue.empty());
  done(owner, 0); // a report the device had under way
  EXPECT_EQ(device.writes.size(), 2u);

  // Playing again starts over with both buffers from the new start.
  output->Play(11025 * 3, 11025);
  ASSERT_EQ(device.writes.size(), 3u);
  EXPECT_EQ(device.writes[2].bytes.size(), 11025u);
  EXPECT_EQ(device.writes[2].bytes[0], uint8(11025 * 3 + 128));

  const int32 closes = FakeDevice::closes;
  output->Close();
  EXPECT_EQ(FakeDevice::closes, closes + 1);
  EXPECT_EQ(FakeDevice::last, nullptr) << "the device went with the close";
  EXPECT_FALSE(output->IsPlaying());
  output->Play(0, 10); // without a device: nothing
  EXPECT_FALSE(output->IsPlaying());
}

TEST_F(SoundOutputTest, PositionCountsFromTheStartOfPlaybackAtTheRate)
{
  const int32 frames = 22050 * 10;
  std::vector<uint8> data = Ramp(frames, 1);
  ASSERT_TRUE(output->Open(Info(data, frames, 1)));
  EXPECT_EQ(output->GetPosition(), 0) << "not playing";
  output->Play(22050 * 5, frames);
  const int32 first = output->GetPosition();
  EXPECT_LT(first, 22050 / 10) << "counted from playback's start, not the start frame";
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  const int32 later = output->GetPosition();
  EXPECT_GE(later, 22050 * 50 / 1000);
  EXPECT_GT(later, first);
  output->Stop();
  EXPECT_EQ(output->GetPosition(), 0);
}

TEST_F(SoundOutputTest, AFailedOpenLeavesTheOutputClosed)
{
  FakeDevice::refuseOpen = true;
  std::vector<uint8> data(8);
  EXPECT_FALSE(output->Open(Info(data, 8)));
  output->Play(0, 8);
  EXPECT_FALSE(output->IsPlaying());
  EXPECT_EQ(output->GetPosition(), 0);
  // Without samples an output opens and plays nothing.
  FakeDevice::refuseOpen = false;
  SoundInfo empty;
  empty.count = 1000;
  ASSERT_TRUE(output->Open(empty));
  output->Play(0, 1000);
  EXPECT_TRUE(Device().writes.empty());
  EXPECT_FALSE(output->IsPlaying());
}

// Playback started on another thread is filled by the application thread, through the main loop, by
// the output's id.
using SoundRefillTest = WinLayerTest;

TEST_F(SoundRefillTest, PlaybackFromAnotherThreadIsFilledOnTheApplicationThread)
{
  GeSetSoundDeviceFactory(&FakeDevice::Make);
  SoundOutputBase* output = CreateSoundOutput();
  ASSERT_NE(output, nullptr);
  std::vector<uint8> data = Ramp(30000, 1);
  ASSERT_TRUE(output->Open(Info(data, 30000)));
  std::thread([output] { output->Play(0, 30000); }).join();
  FakeDevice& device = *FakeDevice::last;
  EXPECT_TRUE(device.writes.empty()) << "nothing is filled off the application thread";
  EXPECT_TRUE(output->IsPlaying());

  EXPECT_FALSE(GeProcessOneMessage());
  ASSERT_EQ(device.writes.size(), 2u);
  // A second refill finds both buffers queued and writes nothing.
  GeSoundOutputRefill(GeSoundOutputId(output));
  EXPECT_EQ(device.writes.size(), 2u);

  // A refill naming an output that is gone touches nothing.
  const int32 id = GeSoundOutputId(output);
  std::thread([output] { output->Play(0, 100); }).join();
  DestroySoundOutput(output);
  EXPECT_EQ(output, nullptr);
  EXPECT_FALSE(GeProcessOneMessage());
  GeSoundOutputRefill(id);
  GeSoundOutputRefill(0);
  GeSetSoundDeviceFactory(nullptr);
}

// SDL's dummy driver takes samples in real time without a sound card.
TEST(SoundOutputDummyDriver, OpensPlaysCountsAndStops)
{
  GeThreadsInit();
  SoundOutputBase* output = CreateSoundOutput();
  ASSERT_NE(output, nullptr);
  const int32 frames = 44100 * 3;
  std::vector<uint8> data = Ramp(frames, 2);
  ASSERT_TRUE(output->Open(Info(data, frames, 7, true))) << SDL_GetError();
  output->Play(0, frames);
  EXPECT_TRUE(output->IsPlaying());
  const int32 first = output->GetPosition();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(output->IsPlaying());
  const int32 later = output->GetPosition();
  EXPECT_GE(first, 0);
  EXPECT_GE(later, 44100 / 10) << "rate code 7 counts at 44100 Hz";
  EXPECT_LT(later, 44100 * 3);
  output->Stop();
  EXPECT_FALSE(output->IsPlaying());
  EXPECT_EQ(output->GetPosition(), 0);

  // The device reports the first buffer played after about a second; its refill finds nothing left.
  std::vector<uint8> short8 = Ramp(11025 + 2000, 1);
  ASSERT_TRUE(output->Open(Info(short8, 11025 + 2000)));
  output->Play(0, 11025 + 2000);
  EXPECT_TRUE(output->IsPlaying());
  for (int32 waited = 0; output->IsPlaying() && waited < 5000; waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(output->IsPlaying());
  DestroySoundOutput(output);
  EXPECT_EQ(output, nullptr);
  DestroySoundOutput(output); // null stays null
}

} // namespace
