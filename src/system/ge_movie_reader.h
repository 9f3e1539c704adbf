// Reading movies of the AVI and MOV containers frame by frame through the movie library.
#pragma once

#include "foundation/ge_types.h"

class Filename;

// The frame count and the frames per second (rounded to the nearest whole number) of the file's first
// video stream; false when the file is no readable movie or has no timing.
bool GeMovieReadInfo(const Filename& name, int32* frames, int32* fps);
