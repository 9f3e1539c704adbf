// Description: what scene elements need of a loaded parameter description: the description container
// of one parameter, found by its ParameterId. The description module implements it and installs the
// factory at start-up; without a factory no element has a description.
#pragma once

#include "foundation/ge_types.h"

class BaseContainer;
class ParameterId;

// Values of a parameter's description container.
enum : int32
{
  DESC_NAME = 1,
  DESC_SHORT_NAME = 2,
  DESC_MIN = 5,
  DESC_MAX = 6,
  DESC_STEP = 9,
  DESC_ANIMATE = 10, // 0 off, 1 on, 2 mix (animatable)
  DESC_UNIT = 12,
  DESC_CYCLE = 14,   // a container of the allowed integer values by id
  DESC_HIDE = 15,
};
constexpr int32 DESC_ANIMATE_MIX = 2;

class Description
{
public:
  virtual ~Description() = default;
  // Loads the description of an element type; false when the type has none.
  virtual bool LoadDescription(int32 type) = 0;
  // Limits later lookups to the parameters below the id.
  virtual void SetScope(const ParameterId& id) { (void)id; }
  // The description container of one parameter (its id is the parameter's data type), or null.
  virtual const BaseContainer* GetParameter(const ParameterId& id) const = 0;
};

using DescriptionFactory = Description* (*)();
void SetDescriptionFactory(DescriptionFactory factory);
// A new empty description, or null without a factory or memory.
Description* AllocDescription();
void FreeDescription(Description** description);
