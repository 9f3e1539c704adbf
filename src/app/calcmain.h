// Calcmain, the main start-up of the program, and its twin, the main shut-down. The start-up runs the
// module bands around the world, the GUI, the first document and the plug-in libraries, and ends with
// the template document and the browser catalog; any failing step ends it with what was made left for
// the shut-down, which runs to the end whatever state the start-up left.
#pragma once

#include "foundation/ge_types.h"

constexpr int32 STARTUP_STEP_COUNT = 30;
constexpr int32 SHUTDOWN_STEP_COUNT = 15;
// The splash texts of the start-up.
enum : int32
{
  STRING_SPLASH_PREPARING = 13835,
  STRING_SPLASH_WORLD = 13836,
  STRING_SPLASH_LAYOUT = 13838,
};
// The built-in icon bitmap that serves when "icons/IconsB.tif" does not load.
constexpr int32 ICON_BITMAP_RESOURCE = 2013;

bool Calcmain();
void MainShutDown();

// The world's sound output and its two sounds (made with the managers, freed with them); true when
// they exist.
bool CreateWorldSounds();
void FreeWorldSounds();

// For tests: the allocation of the start-up step (4 the world, 18 the start document) fails as when
// memory runs out; 0 for none.
void SetStartUpAllocationFailure(int32 step);
