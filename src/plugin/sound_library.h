// The sound function library: the sound output published to plug-in libraries under
// SOUND_LIBRARY_ID (the record is declared in the interface library's hlv_sound.h). A start-up module
// installs it before anything that may look it up.
#pragma once

#include "foundation/ge_types.h"

constexpr int32 SOUND_LIBRARY_PRIORITY = 1000;

// The module's start: 1 when the library is installed (or was already), 0 otherwise.
int32 SoundLibraryStart();
