// ParticleObject: the particle emitter's base. The animator gathers emitters while it walks a document
// and, after all tracks are evaluated, lets each advance its particles to the time with the particle
// modifiers it met. Until the emitter exists, its step only remembers the time it was advanced to.
#pragma once

#include "foundation/base_time.h"
#include "scene/base_object.h"

class PoolList;

constexpr int32 NODE_TYPE_PARTICLEOBJECT = 5109;

class ParticleObject : public BaseObject
{
public:
  int32 GetType() const override { return NODE_TYPE_PARTICLEOBJECT; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_PARTICLEOBJECT || BaseObject::IsInstanceOf(type);
  }

  // Advances the particles to the time; modifiers holds the element pointers of the particle modifier
  // objects gathered in the same pass.
  virtual void ParticleStep(const BaseTime& time, const PoolList* modifiers);

  // The time of the last step (0 before the first).
  const BaseTime& GetStepTime() const { return stepTime_; }

  static ListNode* Alloc();

private:
  BaseTime stepTime_;
};
