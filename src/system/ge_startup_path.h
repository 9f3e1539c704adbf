// The program folder as a Filename.
#pragma once

#include "foundation/ge_filename.h"

// The program folder (the executable's folder, or HALVANE_HOME) without its trailing separator;
// empty when it is unknown.
Filename GeGetStartupPath();
