// The folder below which the program writes its own files (preferences, menus, shortcuts): the
// program folder when HALVANE_HOME names it or when it is writable, else $XDG_CONFIG_HOME/halvane
// (~/.config/halvane when that is unset).
#pragma once

#include "foundation/ge_filename.h"

Filename GeGetWritableFolder();
