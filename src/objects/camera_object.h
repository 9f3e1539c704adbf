// CameraObject: the object a view looks through. Its settings (focus, zoom, projection, aperture) live
// in its settings container.
#pragma once

#include "scene/base_object.h"

constexpr int32 NODE_TYPE_CAMERAOBJECT = 5103;

// Camera settings of the container.
enum : int32
{
  CAMERAOBJECT_FOCUS = 500,
  CAMERAOBJECT_ZOOM = 1000,
  CAMERAOBJECT_PROJECTION = 1001,
  CAMERAOBJECT_APERTURE = 1006,
};

class CameraObject : public BaseObject
{
public:
  CameraObject();
  int32 GetType() const override { return NODE_TYPE_CAMERAOBJECT; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_CAMERAOBJECT || BaseObject::IsInstanceOf(type);
  }
  static ListNode* Alloc();
};
