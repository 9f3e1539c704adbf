// The program's own post effects (glow, colour correction, comic, the motion blurs, the filters, the
// remote and lens effects) as the render settings hold them: video post effects registered through
// the plug-in interface like a library's, one registration per effect id, their settings in the effect
// node's container. What each effect does in a render belongs to the render subsystem.
#pragma once

#include "foundation/ge_types.h"

// Registers the effects (plug-in type 13, registry type 23) and removes them again: the module's start
// and end, after the plug-in host's start and before the first document is made. False, with none of
// this call's registrations left, when one is refused.
bool RegisterVideoPosts();
void FreeVideoPosts();
