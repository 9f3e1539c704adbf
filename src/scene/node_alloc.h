// The creation of scene elements by id inside the scene core: a registered class's allocator in one
// registry type, the new element given its registry entry.
#pragma once

#include "foundation/ge_types.h"

class BaseList2D;

// A new element of the class registered under the id in the registry type; null when none is
// registered or memory runs out.
BaseList2D* NewSceneNode(int32 id, int32 registryType);

class BaseTag;
// A new tag of the class registered in registry type 7. A variable tag gets count elements (a failed
// resize gives null); any other tag only with a count of 0.
BaseTag* NewSceneTag(int32 type, int32 count);
