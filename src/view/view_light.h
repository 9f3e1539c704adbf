// ViewLight: a light of the viewport's light list, one per scene light, as the drawports read it when
// shaded drawing asks for lights. Position and direction are in the space of the current camera.
#pragma once

#include "foundation/ge_types.h"
#include "foundation/ge_vector.h"

struct ViewLight
{
  int32 active = 0;
  int32 type = 0;        // 0 .. 8: the scene light's kind
  Real coneAngle = 0.0f; // radians, the whole cone
  int32 noDiffuse = 0;   // each pair: on turns the light's diffuse or specular part off
  int32 noSpecular = 0;
  Vector colour;
  Vector position;
  Vector direction;
  uchar noDiffuse2 = 0; // when this pair turns off both, the light is left out
  uchar noSpecular2 = 0;
};
