// The scene pass of a view and the bounds of a set of points.
#include "scene/view_pass.h"

#include "view/base_draw.h"

namespace {

constexpr Real BOUNDS_START = 9.0e18f;

ExecuteGeneratorsHook g_executeGenerators = nullptr;

} // namespace

// Must run before the first AddPoint; valid stays 0 until then.
void PointBounds::Init()
{
  minX = minY = minZ = BOUNDS_START;
  maxX = maxY = maxZ = -BOUNDS_START;
  valid = 0;
}

// Each axis on its own: points (1, 5, 0) and (3, 2, 0) give minima (1, 2, 0) and maxima (3, 5, 0).
void PointBounds::AddPoint(Real x, Real y, Real z)
{
  if (x < minX) minX = x;
  if (y < minY) minY = y;
  if (z < minZ) minZ = z;
  if (x > maxX) maxX = x;
  if (y > maxY) maxY = y;
  if (z > maxZ) maxZ = z;
  valid = 1;
}

Vector PointBounds::GetHalfSize() const
{
  // The example above gives (1, 1.5, 0).
  if (valid == 0) return Vector();
  return Vector((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, (maxZ - minZ) * 0.5f);
}

void SetExecuteGeneratorsHook(ExecuteGeneratorsHook hook) { g_executeGenerators = hook; }

bool ExecuteGenerators(BaseDocument* document, WorkerThread* breakTest, int32 flags, bool freeFirst)
{
  // Without a hook the pass counts as done.
  return g_executeGenerators == nullptr || g_executeGenerators(document, breakTest, flags, freeFirst);
}

int32 GetViewPassFlags(const BaseDraw* view)
{
  // A null view reads as display mode 0 without the switch, giving 2.
  const bool option = view != nullptr && view->GetOption();
  const int32 mode = view != nullptr ? view->GetDisplayMode() : 0;
  if (mode == 3) return option ? 48 : 4;
  if (mode == 6) return 0;
  return option ? 40 : 2;
}

bool ExecuteGeneratorsForView(BaseDocument* document, const BaseDraw* view)
{
  return ExecuteGenerators(document, nullptr, GetViewPassFlags(view), true);
}
