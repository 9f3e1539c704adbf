// The OpenGL step of the start-up over the system layer's contexts.
#include "app/gl_start.h"

#include "app/world.h"
#include "foundation/base_container.h"
#include "system/ge_gl_context.h"

namespace {

int32 WorldPreference(int32 id)
{
  World* world = GetWorld();
  return world ? world->GetPreferences().GetInt(id, 0) : 0;
}

} // namespace

bool GeGlInit()
{
  GeGlSetPreferenceHook(WorldPreference);
  if (GeGlProbe()) World::SetSetting(WORLDSETTING_OPENGL_STARTED, 1);
  return true;
}
