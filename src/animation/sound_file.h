// The sound files BaseSound reads and writes: WAV (read and written, markers as cue points with
// labels) and AIFF (read, markers from its marker chunk). BaseSound::Load and Save live in
// sound_file.cpp; this header holds the identification that the sound file kind shares.
#pragma once

#include "foundation/ge_types.h"

// The head of a sound file: "RIFF" ... "WAVE" or "FORM" ... "AIFF" in its first twelve bytes.
bool IsSoundFileHead(const uchar* head, int32 length);

// The longest marker name a WAV file carries, in bytes of 8-bit text.
constexpr int32 SOUND_MARKER_NAME_MAX = 250;
