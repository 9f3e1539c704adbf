// NodeDescriptionHook: plug-in data (NodeData) that fills its node's description implements this as
// well; a named element asks it before it loads the description of its type.
#pragma once

#include "foundation/ge_types.h"

class BaseList2D;
class Description;

class NodeDescriptionHook
{
public:
  virtual ~NodeDescriptionHook() = default;
  // True when it filled the description; it may add to flags (bit 1: a description was loaded).
  virtual bool GetDescription(BaseList2D* node, Description* description, int32& flags) = 0;
};
