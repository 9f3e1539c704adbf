// The sound output over SDL's audio: one block of PCM frames played through two alternating buffers of
// one second each. The application thread fills both buffers when playback starts; after that the
// device's thread fills each buffer again as soon as it has been played. Playback started on another
// thread is handed to the application thread by the output's id.
#include "system/ge_sound_output.h"

#include "foundation/ge_memory.h"
#include "system/ge_sound_device.h"
#include "system/ge_thread_layer.h"
#include "system/ge_win_main_loop.h"
#include "system/ge_win_sdl_events.h"
#include "system/ge_win_system_services.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class SoundOutput;

namespace {

constexpr int32 SOUND_BUFFERS = 2;

int32 RateOfCode(int32 code)
{
  switch (code) {
    case 0: return 11025;
    case 1: return 22050;
    default: return 44100;
  }
}

// SDL asks for samples in its callback; this device keeps the written buffers in a queue and hands
// them out in order, reporting each one as soon as its last byte has been taken.
class SdlSoundDevice final : public SoundDevice
{
public:
  ~SdlSoundDevice() override { Close(); }

  bool Open(const SoundDeviceFormat& format, SoundDeviceDone done, void* owner) override
  {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audioStarted_ = true;
    done_ = done;
    owner_ = owner;
    SDL_AudioSpec want{};
    want.freq = format.rate;
    want.format = format.bits == 16 ? AUDIO_S16SYS : AUDIO_U8;
    want.channels = uint8(format.channels);
    want.samples = 1024; // about 23 ms at 44100 Hz: the position the user hears stays close to the timer's
    want.callback = &SdlSoundDevice::Pull;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the system plays, the buffers stay in our format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      Close();
      return false;
    }
    silence_ = have.silence;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool Write(int32 buffer, const uint8* data, int32 bytes) override
  {
    if (device_ == 0 || data == nullptr || bytes <= 0) return false;
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.push_back({buffer, data, bytes, 0});
    return true;
  }

  void Reset() override
  {
    std::lock_guard<std::mutex> report(reportLock_);
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.clear();
  }

  void Close() override
  {
    if (device_ != 0) SDL_CloseAudioDevice(device_); // waits for the callback to return
    device_ = 0;
    {
      std::lock_guard<std::mutex> lock(queueLock_);
      queue_.clear();
    }
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
  }

private:
  struct Queued
  {
    int32 buffer;
    const uint8* data;
    int32 bytes;
    int32 taken;
  };

  static void SDLCALL Pull(void* self, Uint8* stream, int length)
  {
    static_cast<SdlSoundDevice*>(self)->Take(stream, length);
  }

  void Take(uint8* stream, int32 length)
  {
    // Held across the report, so that a Reset never returns while a report of the old queue runs.
    std::lock_guard<std::mutex> report(reportLock_);
    while (length > 0) {
      int32 played = -1;
      int32 bytes = 0;
      {
        std::lock_guard<std::mutex> lock(queueLock_);
        if (queue_.empty()) break;
        Queued& front = queue_.front();
        bytes = std::min(length, front.bytes - front.taken);
        std::memcpy(stream, front.data + front.taken, size_t(bytes));
        front.taken += bytes;
        if (front.taken >= front.bytes) {
          played = front.buffer;
          queue_.pop_front();
        }
      }
      stream += bytes;
      length -= bytes;
      // The report writes the next buffer, which takes the queue's lock: it runs without it.
      if (played >= 0 && done_) done_(owner_, played);
    }
    if (length > 0) std::memset(stream, silence_, size_t(length));
  }

  SDL_AudioDeviceID device_ = 0;
  bool audioStarted_ = false;
  uint8 silence_ = 0;
  SoundDeviceDone done_ = nullptr;
  void* owner_ = nullptr;
  std::mutex reportLock_;
  std::mutex queueLock_;
  std::deque<Queued> queue_;
};

std::atomic<SoundDeviceFactory> g_deviceFactory{nullptr};

std::unique_ptr<SoundDevice> NewDevice()
{
  if (SoundDeviceFactory factory = g_deviceFactory.load()) return factory();
  return std::make_unique<SdlSoundDevice>();
}

// The live outputs by id. The refill looks its output up here and holds the lock while it fills, so
// that an output destroyed meanwhile is never touched.
std::mutex g_liveLock;
std::vector<std::pair<int32, SoundOutput*>> g_live;
int32 g_nextId = 1;

} // namespace

// Fields as the output keeps them: the format, the two buffers, the device, the start time, the
// buffer size, the samples per buffer, then the counters of playback. The counters are read and
// written by the device's thread as well, so they are atomic; filling a buffer takes fillLock_.
class SoundOutput final : public SoundOutputBase
{
public:
  SoundOutput()
  {
    std::lock_guard<std::mutex> lock(g_liveLock);
    id_ = g_nextId++;
    g_live.emplace_back(id_, this);
  }

  ~SoundOutput() override
  {
    {
      std::lock_guard<std::mutex> lock(g_liveLock);
      std::erase_if(g_live, [this](const auto& entry) { return entry.second == this; });
    }
    Close();
  }

  bool Open(const SoundInfo& info) override
  {
    Close();
    format_.channels = info.stereo ? 2 : 1;
    format_.bits = info.bits16 ? 16 : 8;
    format_.rate = RateOfCode(info.rate);
    blockAlign_ = format_.channels * format_.bits / 8;
    device_ = NewDevice();
    if (!device_ || !device_->Open(format_, &SoundOutput::Done, this)) {
      Close();
      return false;
    }
    bufferSize_ = format_.rate * blockAlign_; // one second
    samplesPerBuffer_ = bufferSize_ / blockAlign_;
    // Without samples there is nothing to play: the output opens and plays nothing.
    count_ = info.data != nullptr ? std::max(info.count, 0) : 0;
    data_ = static_cast<const uint8*>(info.data);
    for (Buffer& buffer : buffers_) {
      buffer.data = static_cast<uint8*>(GeAlloc(bufferSize_));
      if (buffer.data == nullptr) {
        Close();
        return false;
      }
      buffer.length = bufferSize_;
    }
    return true;
  }

  void Close() override
  {
    Stop();
    if (device_) device_->Close();
    device_.reset();
    for (Buffer& buffer : buffers_) {
      if (buffer.data != nullptr) GeFree(buffer.data);
      buffer.length = 0;
      buffer.queued = false;
    }
    format_ = SoundDeviceFormat{};
    blockAlign_ = 0;
    bufferSize_ = 0;
    samplesPerBuffer_ = 0;
    startTime_ = 0;
    position_ = 0;
    count_ = 0;
    next_ = 0;
    end_ = 0;
    data_ = nullptr;
  }

  void Play(int32 start, int32 count) override
  {
    if (!device_) return;
    Stop();
    // Frames before the block do not exist: playback begins at its first frame.
    const int64 end = std::clamp<int64>(int64(start) + count, 0, INT32_MAX);
    start = std::max(start, 0);
    position_ = start;
    next_ = start;
    end_ = int32(end);
    startTime_ = GeGetTimer();
    stopped_ = false;
    if (GeIsAppThread()) {
      FillFreeBuffers();
    } else if (GeWinPushUserEvent(GE_USEREVENT_SOUND, id_)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else {
      // Without an event queue no application thread would ever fill them; filling is locked anyway.
      FillFreeBuffers();
    }
  }

  void Stop() override
  {
    stopped_ = true;
    if (!device_) return;
    // A fill under way ends first, and every later one sees the output stopped: nothing is written
    // after the device has handed every queued buffer back.
    {
      std::lock_guard<std::mutex> lock(fillLock_);
    }
    device_->Reset();
    std::lock_guard<std::mutex> lock(fillLock_);
    for (Buffer& buffer : buffers_) buffer.queued = false;
  }

  bool IsPlaying() override { return device_ != nullptr && !stopped_; }

  int32 GetPosition() override
  {
    if (!IsPlaying()) return 0;
    const int64 elapsed = int32(uint32(GeGetTimer()) - uint32(startTime_.load()));
    if (elapsed <= 0) return 0;
    return int32(std::min<int64>(int64(format_.rate) * elapsed / 1000, INT32_MAX));
  }

  int32 Id() const { return id_; }

  void Refill()
  {
    if (!stopped_) FillFreeBuffers();
  }

private:
  struct Buffer
  {
    uint8* data = nullptr;
    int32 length = 0;
    bool queued = false; // written to the device and not yet handed back
  };

  static void Done(void* owner, int32 buffer)
  {
    SoundOutput* self = static_cast<SoundOutput*>(owner);
    if (buffer < 0 || buffer >= SOUND_BUFFERS) return;
    std::lock_guard<std::mutex> lock(self->fillLock_);
    self->buffers_[buffer].queued = false;
    self->FillBuffer(self->buffers_[buffer]);
  }

  void FillFreeBuffers()
  {
    std::lock_guard<std::mutex> lock(fillLock_);
    for (Buffer& buffer : buffers_) FillBuffer(buffer);
  }

  // Queues the frames [next, end) that fit into the buffer; with none left the output stops, while a
  // buffer queued before plays out. Called with fillLock_ held.
  void FillBuffer(Buffer& buffer)
  {
    if (stopped_ || buffer.queued || buffer.data == nullptr) return;
    const int32 next = next_;
    const int32 end = end_;
    if (next >= end) {
      stopped_ = true;
      return;
    }
    position_ = next;
    const int32 limit = int32(std::min<int64>({int64(end), int64(count_), int64(next) + samplesPerBuffer_}));
    if (limit <= next) {
      stopped_ = true;
      return;
    }
    const int32 bytes = (limit - next) * blockAlign_;
    const uint8* from = data_ + size_t(next) * size_t(blockAlign_);
    if (format_.bits == 8) {
      // Samples are held signed; the device plays 8-bit samples unsigned.
      for (int32 i = 0; i < bytes; ++i) buffer.data[i] = uint8(from[i] + 128);
    } else {
      std::memcpy(buffer.data, from, size_t(bytes));
    }
    next_ = limit;
    buffer.length = bytes;
    buffer.queued = true;
    if (!device_->Write(int32(&buffer - buffers_), buffer.data, bytes)) {
      buffer.queued = false;
      stopped_ = true;
    }
  }

  SoundDeviceFormat format_;
  int32 blockAlign_ = 0;
  Buffer buffers_[SOUND_BUFFERS];
  std::unique_ptr<SoundDevice> device_;
  std::atomic<int32> startTime_{0};
  int32 bufferSize_ = 0;
  int32 samplesPerBuffer_ = 0;
  std::atomic<int32> position_{0}; // first frame of the buffer queued last
  int32 count_ = 0;
  std::atomic<int32> next_{0};
  std::atomic<int32> end_{0};
  std::atomic<bool> stopped_{true};
  const uint8* data_ = nullptr;
  std::mutex fillLock_;
  int32 id_ = 0;
};

SoundOutputBase* CreateSoundOutput()
{
  static const bool hooked = (GeWinSetSoundRefillHook(GeSoundOutputRefill), true);
  (void)hooked;
  return new (std::nothrow) SoundOutput;
}

void DestroySoundOutput(SoundOutputBase*& output)
{
  delete output;
  output = nullptr;
}

void GeSetSoundDeviceFactory(SoundDeviceFactory factory) { g_deviceFactory.store(factory); }

int32 GeSoundOutputId(const SoundOutputBase* output)
{
  const SoundOutput* own = dynamic_cast<const SoundOutput*>(output);
  return own != nullptr ? own->Id() : 0;
}

void GeSoundOutputRefill(int32 id)
{
  std::lock_guard<std::mutex> lock(g_liveLock);
  for (const auto& [liveId, output] : g_live)
    if (liveId == id) {
      output->Refill();
      return;
    }
}
