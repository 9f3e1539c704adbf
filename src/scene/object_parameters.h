// The parameters an object answers from its own fields rather than its settings container: its modes,
// placement and display settings, and its global placement derived from its ancestors. The attribute
// editor learns them from the description "Obase".
#pragma once

#include "foundation/ge_types.h"

enum : int32
{
  OBASE_EDITOR_MODE = 901,
  OBASE_RENDER_MODE = 902,
  OBASE_POSITION = 903,
  OBASE_ROTATION = 904,
  OBASE_SCALE = 905,
  OBASE_ENABLED = 906,
  OBASE_COLOR_MODE = 907,
  OBASE_COLOR = 908,
  OBASE_DISPLAY_FLAG = 909,
  OBASE_GLOBAL_POSITION = 910,
  OBASE_GLOBAL_ROTATION = 911,
};

// The second-level ids that name one component of a vector parameter (x, red, heading; y, green,
// pitch; z, blue, bank).
enum : int32
{
  VECTOR_X = 1000,
  VECTOR_Y = 1001,
  VECTOR_Z = 1002,
};
