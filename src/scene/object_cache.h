// The object side of scene execution: the hierarchy state handed down the object tree, the list of
// deformers and grouped objects collected on the way down, the dependency entries by which a generator
// tells whether its cache still holds, the way generators build from their children, and the freeing of
// every cache of a document. The cache slots and their rules are BaseObject members (object_cache.cpp).
#pragma once

#include "foundation/ge_matrix.h"
#include "foundation/pool_list.h"

#include <memory>

class AliasTable;
class BaseDocument;
class BaseObject;
class BaseTag;
class WorkerThread;

constexpr int32 NODE_TYPE_LINEOBJECT = 5137;
constexpr int32 NODE_TYPE_STICKTEXTURETAG = 5690;
// The stick texture tag's switch: the tag keeps the undeformed points of its object.
constexpr int32 STICKTEXTURETAG_ACTIVE = 1000;

// Build flags of BuildCache and Generate, and of the hierarchy state.
enum : int32
{
  BUILD_GEOMETRY = 2, // objects that produce no splines
  BUILD_SPLINES = 4,  // spline-producing objects (spline info or line objects)
  STATE_RENDER = 4,
  STATE_ISOPARMS = 8,
  STATE_POLYGONS = 16,
};

// Execution modes of the hierarchy state.
enum : int32
{
  EXEC_DEFORMERS = 1,
  EXEC_GENERATORS = 2,
};

// Display flag bits that the display tag rewrites and that ask for polygons (0x2, 0x8) or isoparms
// (0x4, 0x10).
enum : int32
{
  DISPLAYFLAG_POLYGONS = 0x02,
  DISPLAYFLAG_ISOPARMS = 0x04,
  DISPLAYFLAG_TAG_POLYGONS = 0x08,
  DISPLAYFLAG_TAG_ISOPARMS = 0x10,
  DISPLAYFLAG_TAG_AFFECTS = 0x20,
};

// An entry of the collection list: a deformer or grouped object, its global matrix and whether it acts.
struct CollectedEntry
{
  BaseObject* object;
  Matrix matrix;
  int32 value;
};

// An entry of a dependency list: an element the build read, the entry's value (non-zero: the element
// is consumed when the cache is reused) and the element's GetDirty (6) when the entry was made. The
// element is only compared, never reached, unless the list is the current one of this pass.
struct DependencyEntry
{
  BaseObject* element;
  int32 value;
  int32 dirty;
};

// One level of the walk down the object tree; lives on the stack of the level and is released when
// the level is left. Not copyable: the collection list may be its own.
struct HierarchyState
{
  HierarchyState();
  ~HierarchyState();
  HierarchyState(const HierarchyState&) = delete;
  HierarchyState& operator=(const HierarchyState&) = delete;

  int32 mark = 0; // the list's count when this level was entered
  BaseDocument* document = nullptr;
  BaseObject* object = nullptr;
  PoolList* list = nullptr; // the collection list in effect at this level and below
  PoolList ownList;         // used below a stop tag
  Matrix matrix;            // the global matrix of this level's object
  Real detail = 0.0f;
  int32 displayFlags = 0;
  WorkerThread* breakTest = nullptr;
  int32 flags = 0;     // build flags handed to generators
  int32 baseFlags = 0; // inherited unchanged
  int32 dirtySum = 0;  // GetDirty (2) summed over the path since the list began
  int32 changedCount = 0;
  int32 mode = EXEC_DEFORMERS | EXEC_GENERATORS;
  HierarchyState* textureLevel = nullptr; // the nearest level whose object carries a texture tag
  // A state made by GetHierarchyState outlives the levels above it: a texture level among them is kept
  // here as a state holding only its object.
  std::unique_ptr<HierarchyState> keptTextureLevel;
};

void InitHierarchyState(HierarchyState* state);
// Fills the new state for the object (or for no object) below the parent; an explicit list replaces
// the inherited one.
void EnterObject(HierarchyState* state, HierarchyState* parent, BaseObject* object, PoolList* explicitList);
// The state of any object: its parent's (the cache origin for a cache root), recursively from a copy of
// the root state, entered with the object. The state stands alone: it holds its own copy of the list.
// False when memory runs out.
bool GetHierarchyState(HierarchyState* state, BaseObject* object, const HierarchyState* root);
void ReleaseHierarchyState(HierarchyState* state);
void SetCollectionList(HierarchyState* state, PoolList* list);
// Whether the state's break test says stop.
bool TestBreak(const HierarchyState* state);

void CollectChildren(PoolList* list, BaseObject* object, const Matrix& matrix, BaseDocument* document);
// False when the list cannot grow.
bool AppendCollected(PoolList* list, BaseObject* object, const Matrix& matrix, int32 value,
                     BaseDocument* document);
// Entry n, or null.
const CollectedEntry* GetCollected(const PoolList* list, int32 n);
// The matrix of entry n, or the unit matrix.
Matrix GetCollectedMatrix(const PoolList* list, int32 n);

// The generators' hierarchy evaluation, installed by them. With a dirty flag (check mode) it registers
// the elements of the child as dependencies of the generator (AddDirtyCheck with value 1) and ORs their
// changed state into the flag; without one it answers a new object holding the child's geometry, or
// null. Without an installed evaluation nothing is registered and the answer is null.
class HierarchyCache
{
public:
  using EvaluateHook = BaseObject* (*)(AliasTable* hierarchy, HierarchyState* state, BaseObject* child,
                                       int32 mode, BaseObject* generator, int32* dirty);
  static void SetEvaluateHook(EvaluateHook hook);
  static BaseObject* Evaluate(AliasTable* hierarchy, HierarchyState* state, BaseObject* child, int32 mode,
                              BaseObject* generator, int32* dirty);
};

// The object from which the generator builds: its present cache when neither the generator, the build
// settings nor its inputs changed (the inputs are then consumed), else the evaluation of the child (with
// all: a null object holding the evaluations of the child and its following siblings). dirty, when
// given, is the caller's own reason to rebuild on entry and the decision on return.
BaseObject* BuildFromChildren(AliasTable* hierarchy, HierarchyState* state, BaseObject* child, int32 mode,
                              BaseObject* generator, int32* dirty, bool all);

// Frees the generator and deform cache of every object of the document at every depth.
void FreeAllCaches(BaseDocument* document);
// The same for one object and everything below it.
void FreeObjectCaches(BaseObject* object);

// A stick texture tag takes a copy of the points of its object (installed by the geometry subsystem);
// false on failure. Without an installed copy nothing is copied and the answer is true.
using CopyObjectPointsToTagHook = bool (*)(BaseTag* tag, BaseObject* object, int32 flag);
void SetCopyObjectPointsToTagHook(CopyObjectPointsToTagHook hook);
bool CopyObjectPointsToTag(BaseTag* tag, BaseObject* object, int32 flag);
