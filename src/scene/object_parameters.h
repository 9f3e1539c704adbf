// The parameters an object answers from its own fields rather than its settings container: its modes,
// placement and display settings, and its global placement derived from its ancestors. The attribute
// editor learns them from the description "Obase".
#pragma once

#include "description/Obase.h"
#include "foundation/ge_types.h"

// The second-level ids that name one component of a vector parameter (x, red, heading; y, green,
// pitch; z, blue, bank).
enum : int32
{
  VECTOR_X = 1000,
  VECTOR_Y = 1001,
  VECTOR_Z = 1002,
};
