// The property ids of a parameter's description settings that scene elements read.
#pragma once

#include "foundation/ge_types.h"


// Values of a parameter's description container.
enum : int32
{
  DESC_NAME = 1,
  DESC_SHORT_NAME = 2,
  DESC_MIN = 5,
  DESC_MAX = 6,
  DESC_STEP = 9,
  DESC_ANIMATE = 10, // 0 off, 1 on, 2 mix (animatable)
  DESC_UNIT = 12,
  DESC_CYCLE = 14,   // a container of the allowed integer values by id
  DESC_HIDE = 15,
};
constexpr int32 DESC_ANIMATE_MIX = 2;
