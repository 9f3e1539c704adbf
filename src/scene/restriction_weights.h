// The weight computation of influencing elements: one weight per point of an object for an element
// (a bone or deformer), from the element's restriction tag (selections and vertex maps of the object,
// each with a strength) and the object's weight tag for the element.
#pragma once

#include "foundation/ge_types.h"

class BaseDocument;
class BaseList2D;
class BaseObject;

// The WeightMap of the object for the element: one weight per point of the object's point tag, from the
// allocator (GeFree by the caller). Null when the object or the element is missing, when nothing
// restricts the element (neither a restriction tag on it nor a weight tag for it of the object's point
// count), or when memory runs out. A restriction whose names match nothing gives all zeros.
Real* GetRestrictionWeights(BaseDocument* document, BaseObject* object, BaseList2D* element);
