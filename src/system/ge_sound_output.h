// Sampled sound as the program holds it, and the sound output that plays one block of it through the
// system's audio device with two alternating buffers and reports how far playback has got.
#pragma once

#include "foundation/base_time.h"
#include "foundation/ge_types.h"

// The format, size and samples of a sound. Samples are frames in time order, stereo frames as (left,
// right); 8-bit samples are signed bytes, 16-bit samples signed words in the machine's byte order.
struct SoundInfo
{
  int32 stereo = 0;
  int32 bits16 = 0;
  int32 rate = 0;  // 0: 11025 Hz, 1: 22050 Hz, 2 (and any other code at the output): 44100 Hz
  int32 count = 0; // sample frames
  void* data = nullptr;
  BaseTime length; // count / rate in seconds
};

// The output's operations; plug-in libraries reach them through library 1000496.
class SoundOutputBase
{
public:
  virtual bool Open(const SoundInfo& info) = 0;
  virtual void Close() = 0;
  // Plays the frames [start, start + count).
  virtual void Play(int32 start, int32 count) = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() = 0;
  // The frame being heard, from the start of the block.
  virtual int32 GetPosition() = 0;
  virtual ~SoundOutputBase() = default;
};

// A new, stopped output over the system's audio device (the class SoundOutput); null when memory ran
// out. Destroying sets the pointer to null in any case.
SoundOutputBase* CreateSoundOutput();
void DestroySoundOutput(SoundOutputBase*& output);
