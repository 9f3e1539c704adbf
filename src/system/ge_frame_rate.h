// The default frame rate of the program's language: what new documents and render settings start with.
#pragma once

#include "foundation/ge_types.h"

constexpr int32 GE_STRING_DEFAULT_FRAMERATE = 11975;
constexpr int32 GE_FALLBACK_FRAMERATE = 30;

// The integer that the string tables hold for the default frame rate; 30 when the text is missing,
// no number, or not positive.
int32 GeGetDefaultFrameRate();
