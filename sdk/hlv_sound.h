// The sound function library (id 1000496): the host's sound output for plug-ins. A plug-in looks the
// record up with CheckLibrary and the size that covers the slot it calls (LibrarySlotNeeds), creates
// an output, opens it with a sound, plays frames of it, asks how far playback has got and destroys
// the output again. The slot order is the interface.
#pragma once

#include "hlv_library.h"

// The host's sound output, held by pointer only.
class SoundOutputBase;

constexpr int32 SOUND_LIBRARY_ID = 1000496;
constexpr int32 SOUND_LIBRARY_VERSION = 1000;

// A sound as the output plays it, laid out as the host's sound information.
struct SoundDescription
{
  int32 stereo = 0; // 0 mono, otherwise two channels
  int32 bits16 = 0; // 0: signed 8-bit samples, otherwise signed 16-bit ones in the machine's byte order
  int32 rate = 0;   // 0: 11025 Hz, 1: 22050 Hz, any other value 44100 Hz
  int32 count = 0;  // sample frames; stereo frames are (left, right)
  void* data = nullptr;
  Real lengthNominator = 0; // the length in seconds as a fraction; the output does not read it
  Real lengthDenominator = 1;
};

enum SoundLibrarySlot : int32
{
  SOUND_SLOT_CREATE = 0,
  SOUND_SLOT_DESTROY = 1,
  SOUND_SLOT_OPEN = 2,
  SOUND_SLOT_CLOSE = 3,
  SOUND_SLOT_PLAY = 4,
  SOUND_SLOT_STOP = 5,
  SOUND_SLOT_ISPLAYING = 6,
  SOUND_SLOT_GETPOSITION = 7,
  SOUND_LIBRARY_SLOTS = 8,
};

struct SoundLibrary
{
  LibraryHeader header;
  // Null when memory ran out.
  SoundOutputBase* (*create)();
  // Destroys the output when there is one; the pointer is null afterwards in any case.
  void (*destroy)(SoundOutputBase** output);
  bool (*open)(SoundOutputBase* output, const SoundDescription* sound);
  void (*close)(SoundOutputBase* output);
  // Plays the frames [start, start + count).
  void (*play)(SoundOutputBase* output, int32 start, int32 count);
  void (*stop)(SoundOutputBase* output);
  bool (*isPlaying)(SoundOutputBase* output);
  // The frames played since play, counted from the start of playback; 0 when not playing.
  int32 (*getPosition)(SoundOutputBase* output);
};

constexpr std::size_t SoundSlotOffset(int32 slot) { return LibrarySlotNeeds(slot) - sizeof(void (*)()); }
static_assert(offsetof(SoundLibrary, create) == SoundSlotOffset(SOUND_SLOT_CREATE));
static_assert(offsetof(SoundLibrary, destroy) == SoundSlotOffset(SOUND_SLOT_DESTROY));
static_assert(offsetof(SoundLibrary, open) == SoundSlotOffset(SOUND_SLOT_OPEN));
static_assert(offsetof(SoundLibrary, close) == SoundSlotOffset(SOUND_SLOT_CLOSE));
static_assert(offsetof(SoundLibrary, play) == SoundSlotOffset(SOUND_SLOT_PLAY));
static_assert(offsetof(SoundLibrary, stop) == SoundSlotOffset(SOUND_SLOT_STOP));
static_assert(offsetof(SoundLibrary, isPlaying) == SoundSlotOffset(SOUND_SLOT_ISPLAYING));
static_assert(offsetof(SoundLibrary, getPosition) == SoundSlotOffset(SOUND_SLOT_GETPOSITION));
static_assert(sizeof(SoundLibrary) == LibrarySlotNeeds(SOUND_LIBRARY_SLOTS - 1),
              "the record is its header and its slots");
