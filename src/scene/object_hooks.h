// What objects ask of later subsystems, installed by them: the conversion of expression tags of old
// camera files, the view's projection of world points to the screen and the view's box drawing.
// Without a hook its work is not done (no trigger conversion, no hit, no box).
#pragma once

#include "foundation/ge_types.h"
#include "foundation/ge_vector.h"
#include "scene/icon_data.h"

class BaseDraw;
class BaseObject;
class BaseTag;

using ExpressionTriggerHook = void (*)(BaseTag* tag);
void SetExpressionTriggerHook(ExpressionTriggerHook hook);

// The screen position (x, y) and depth (z) of a world point seen through the view; false when it
// cannot be projected.
using ViewProjectionHook = bool (*)(BaseDraw* view, const Vector& world, Vector* screen);
void SetViewProjectionHook(ViewProjectionHook hook);

using BoxDrawHook = void (*)(BaseDraw* view, BaseObject* object);
void SetBoxDrawHook(BoxDrawHook hook);
