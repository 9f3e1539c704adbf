// The camera, null and particle objects.
#include <new>

#include "objects/camera_object.h"
#include "objects/null_object.h"
#include "objects/particle_object.h"

// Nothrow new, so a failed allocation gives null rather than an exception, as in the other Alloc
// functions.
ListNode* NullObject::Alloc() { return new (std::nothrow) NullObject; }

CameraObject::CameraObject()
{
  // Defaults: focus and aperture 36, zoom 1, projection 0.
  BaseContainer& settings = GetSettings();
  settings.SetFloat(CAMERAOBJECT_FOCUS, 36.0f);
  settings.SetFloat(CAMERAOBJECT_ZOOM, 1.0f);
  settings.SetInt(CAMERAOBJECT_PROJECTION, 0);
  settings.SetFloat(CAMERAOBJECT_APERTURE, 36.0f);
}

ListNode* CameraObject::Alloc() { return new (std::nothrow) CameraObject; }

void ParticleObject::ParticleStep(const BaseTime& time, const PoolList* modifiers)
{
  (void)modifiers;
  // Only the time is recorded; the modifiers are not read.
  stepTime_ = time;
}

ListNode* ParticleObject::Alloc() { return new (std::nothrow) ParticleObject; }
