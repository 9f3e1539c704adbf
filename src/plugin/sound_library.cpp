// The sound function library's record and the module that installs it. Every slot after destroy
// forwards to the output's own operation; a null output does nothing and answers false or 0.
#include "plugin/sound_library.h"

#include "hlv_sound.h"
#include "plugin/library.h"
#include "resource/module_register.h"
#include "system/ge_sound_output.h"

#include <cstddef>

namespace {

// Plug-ins hand in their description as the host's sound information is laid out.
static_assert(sizeof(SoundDescription) == sizeof(SoundInfo));
static_assert(offsetof(SoundDescription, stereo) == offsetof(SoundInfo, stereo));
static_assert(offsetof(SoundDescription, bits16) == offsetof(SoundInfo, bits16));
static_assert(offsetof(SoundDescription, rate) == offsetof(SoundInfo, rate));
static_assert(offsetof(SoundDescription, count) == offsetof(SoundInfo, count));
static_assert(offsetof(SoundDescription, data) == offsetof(SoundInfo, data));
static_assert(offsetof(SoundDescription, lengthNominator) == offsetof(SoundInfo, length));

void LibDestroy(SoundOutputBase** output)
{
  if (output == nullptr) return;
  DestroySoundOutput(*output);
}

bool LibOpen(SoundOutputBase* output, const SoundDescription* sound)
{
  if (output == nullptr || sound == nullptr) return false;
  SoundInfo info;
  info.stereo = sound->stereo;
  info.bits16 = sound->bits16;
  info.rate = sound->rate;
  info.count = sound->count;
  info.data = sound->data;
  info.length = BaseTime(sound->lengthNominator, sound->lengthDenominator);
  return output->Open(info);
}

void LibClose(SoundOutputBase* output)
{
  if (output != nullptr) output->Close();
}

void LibPlay(SoundOutputBase* output, int32 start, int32 count)
{
  if (output != nullptr) output->Play(start, count);
}

void LibStop(SoundOutputBase* output)
{
  if (output != nullptr) output->Stop();
}

bool LibIsPlaying(SoundOutputBase* output) { return output != nullptr && output->IsPlaying(); }

int32 LibGetPosition(SoundOutputBase* output) { return output != nullptr ? output->GetPosition() : 0; }

SoundLibrary g_library;

ModuleRegister g_module(SOUND_LIBRARY_PRIORITY, SoundLibraryStart, nullptr);

} // namespace

int32 SoundLibraryStart()
{
  // The registry may have been emptied since (a shut-down and a new start): the record is asked for.
  if (FindLibrary(SOUND_LIBRARY_ID, sizeof g_library) == &g_library.header) return 1;
  g_library = SoundLibrary{};
  g_library.create = CreateSoundOutput;
  g_library.destroy = LibDestroy;
  g_library.open = LibOpen;
  g_library.close = LibClose;
  g_library.play = LibPlay;
  g_library.stop = LibStop;
  g_library.isPlaying = LibIsPlaying;
  g_library.getPosition = LibGetPosition;
  return InstallLibrary(SOUND_LIBRARY_ID, &g_library.header, SOUND_LIBRARY_VERSION, int32(sizeof g_library))
           ? 1
           : 0;
}
