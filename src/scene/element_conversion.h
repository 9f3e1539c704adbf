// What reading does for elements of classes that changed: the old-type map of element ids, the
// settings migration of renamed parameters, and the conversion of elements of files older than 7500.
#pragma once

#include "foundation/ge_types.h"

class BaseContainer;
class BaseList2D;
class HyperFile;

// The id that replaces an element id no class is registered for (0 when none).
int32 MapOldElementType(int32 id);
// Rewrites the settings of an element of the type as the current class expects them.
void MigrateSettings(int32 type, BaseContainer& settings);
// The conversion of an element read from a file older than version 7500; false when it fails (the
// element is then to be deleted).
bool ConvertOldElement(BaseList2D* element);
