// The audio device beneath the sound output: it plays the buffers written to it one after the other
// and reports each one played, as the system's wave-out device does. SDL pulls samples from a
// callback; the device layer turns that pull into this queue. Tests put a device of their own beneath
// the output to see the buffer sequence.
#pragma once

#include "foundation/ge_types.h"

#include <memory>

class SoundOutputBase;

struct SoundDeviceFormat
{
  int32 channels = 1;
  int32 rate = 44100;
  int32 bits = 8; // 8: unsigned bytes; 16: signed words in the machine's byte order
};

// Runs on the device's thread when a written buffer has been played out.
using SoundDeviceDone = void (*)(void* owner, int32 buffer);

class SoundDevice
{
public:
  virtual ~SoundDevice() = default;
  // Opens the default output with the format; done(owner, buffer) reports every buffer played.
  virtual bool Open(const SoundDeviceFormat& format, SoundDeviceDone done, void* owner) = 0;
  // Queues a buffer behind those already queued; its data stays in use until its done report.
  virtual bool Write(int32 buffer, const uint8* data, int32 bytes) = 0;
  // Drops every queued buffer without a done report, and waits for a report that is under way.
  virtual void Reset() = 0;
  virtual void Close() = 0;
};

// The device of every output created afterwards; null restores SDL's audio.
using SoundDeviceFactory = std::unique_ptr<SoundDevice> (*)();
void GeSetSoundDeviceFactory(SoundDeviceFactory factory);

// The id of an output (0 for null): the refill names an output by it, never by its address.
int32 GeSoundOutputId(const SoundOutputBase* output);
// The refill of the output with the id, on the application thread: when it is live and playing, its
// free buffers are filled and queued. An id of an output that is gone does nothing.
void GeSoundOutputRefill(int32 id);
