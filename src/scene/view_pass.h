// What the views take from the scene core before they draw: the scene-execution pass of a document run
// with flags chosen by the view's display mode, and the record that gathers the bounds of a set of
// points (the screen extent of an object's box corners).
#pragma once

#include "foundation/ge_types.h"
#include "foundation/ge_vector.h"

class BaseDocument;
class BaseDraw;
class WorkerThread;

// The bounds of the points added since Init; plain data of seven 32-bit words.
struct PointBounds
{
  Real minX, minY, minZ;
  Real maxX, maxY, maxZ;
  int32 valid;

  // Minima at the float nearest 9e18, maxima at its negative, so that the first point becomes both.
  void Init();
  void AddPoint(Real x, Real y, Real z);
  // (max - min) * 0.5 once a point was added, else (0, 0, 0).
  Vector GetHalfSize() const;
};
static_assert(sizeof(PointBounds) == 28, "seven 32-bit words");

// The scene-execution pass: generators, deformers and expressions of the document brought up to date.
// Installed by the view subsystem; without it nothing runs and the pass counts as done.
using ExecuteGeneratorsHook = bool (*)(BaseDocument* document, WorkerThread* breakTest, int32 flags,
                                       bool freeFirst);
void SetExecuteGeneratorsHook(ExecuteGeneratorsHook hook);
bool ExecuteGenerators(BaseDocument* document, WorkerThread* breakTest, int32 flags, bool freeFirst);

// The pass flags of a view: display mode 3 gives 4 (48 with the option switch), 6 gives 0, every other
// mode 2 (40 with the switch).
int32 GetViewPassFlags(const BaseDraw* view);
// The pass before the view draws the document: without a break test, caches freed first.
bool ExecuteGeneratorsForView(BaseDocument* document, const BaseDraw* view);
