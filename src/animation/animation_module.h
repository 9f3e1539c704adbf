// The animation core's part of the start-up: it answers the scene core's questions about animation
// (the time range of an element's tracks) through the document hooks.
#pragma once

#include "foundation/ge_types.h"

class BaseList2D;
class BaseTime;

constexpr int32 ANIMATION_MODULE_PRIORITY = 3100;

// The earliest start and latest end (T2 + T3) of every sequence of every track of the element; false
// when it has none.
bool GetAnimatedRange(BaseList2D* element, BaseTime* start, BaseTime* end);
// Installs the hooks (the module's start function does it; tests call it themselves).
void InstallAnimationHooks();
