// Object caches through a small scene pass: generator caches reused and rebuilt from dirty counts and
// dependency lists, deform caches from the collected deformers, the collection rules, the storing rules
// of the two slots, cache numbering, stick texture points, the break test and the freeing of caches.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/ge_registry.h"
#include "geometry/point_object.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/builtin_tags.h"
#include "scene/display_tag.h"
#include "scene/object_cache.h"
#include "scene/plugin_layer.h"
#include "scene/texture_tag.h"
#include "scene_test_support.h"
#include "system/ge_thread.h"

namespace {

// Plugin ids of the test objects; the generator and deformer ids are registered in SetUpTestSuite,
// while TYPE_GROUP is only given to TestDeformers constructed directly in the grouping test.
constexpr int32 TYPE_GENERATOR = 900600;
constexpr int32 TYPE_DEFORMER = 900601;
constexpr int32 TYPE_GROUP = 900602;

// Number of CacheObjects alive at any moment; TearDown expects it back at zero, so a cache that is
// leaked or freed twice shows up as a nonzero count once the scene is cleared.
int32 g_liveCaches = 0;

// A polygon object that counts the living instances: the objects generators build.
class CacheObject : public PolygonObject
{
public:
  // The count rises here and falls in the destructor, so a test can compare it with the caches it
  // expects to be held, e.g. 2 while a generator cache and an extra input cache both exist.
  CacheObject() { ++g_liveCaches; }
  ~CacheObject() override { --g_liveCaches; }
};

// Builds a cache object with `children` children (the first with one child of its own when nested),
// with the evaluated input under it.
class TestGenerator : public BaseObject
{
public:
  int32 GetType() const override { return TYPE_GENERATOR; }
  int32 GetInfo() const override { return info; }
  // Asks BuildFromChildren with a dirty counter first; when it reports no change, the generator
  // returns that result without counting a build, so `builds` counts only real rebuilds, which is
  // what the reuse tests measure.
  BaseObject* Generate(HierarchyState* state, int32) override
  {
    int32 dirty = 0;
    // allInputs goes straight to BuildFromChildren as its last argument; one test clears it to
    // build with a deformer among the children.
    BaseObject* input = BuildFromChildren(nullptr, state, GetDownObject(), 0, this, &dirty, allInputs);
    if (dirty == 0) return input;
    ++builds;
    auto* result = new CacheObject;
    // Builds `children` cache children under the result in order; with nested set, the first child
    // gets one grandchild, so children = 2 gives four polygon objects: result, first child, its
    // grandchild and second child.
    for (int32 i = 0; i < children; ++i) {
      auto* child = new CacheObject;
      if (i == 0 && nested) (new CacheObject)->InsertUnderLast(child);
      child->InsertUnderLast(result);
    }
    // The evaluated input, when there is one, becomes the last child of the result, after the
    // built children.
    if (input != nullptr) input->InsertUnderLast(result);
    return result;
  }

  // By default a generator with inputs, which builds under either build flag; the build-flag test
  // overwrites this per row.
  int32 info = OBJECT_INFO_GENERATOR | OBJECT_INFO_INPUTS;
  int32 children = 0;
  bool nested = false;
  bool allInputs = true;
  int32 builds = 0;
};

// Records the objects it deformed and moves their points by one in x.
class TestDeformer : public BaseObject
{
public:
  // The defaults make an ordinary modifier of the registered deformer type; the grouping test
  // passes OBJECT_INFO_GROUPED and TYPE_GROUP instead.
  explicit TestDeformer(int32 info = OBJECT_INFO_MODIFIER, int32 type = TYPE_DEFORMER)
      : info_(info), type_(type)
  {}
  int32 GetType() const override { return type_; }
  int32 GetInfo() const override { return info_; }
  // Each call is counted and the two matrices it received are kept, so tests can check both how
  // often a deform cache was rebuilt and which global matrices were handed over.
  bool Deform(BaseDocument*, BaseObject* target, const Matrix& objectMatrix, const Matrix& deformerMatrix,
              Real, int32, WorkerThread*) override
  {
    ++calls;
    lastObjectMatrix = objectMatrix;
    lastDeformerMatrix = deformerMatrix;
    const int32 count = GetPointCount(target);
    Vector* points = GetPoints(target);
    // Moves every point of the target, so a deformed copy can be told from its source by its first
    // point's x being one larger.
    for (int32 i = 0; i < count; ++i) points[i].x += 1.0f;
    // Failure is reported only when fail is set, after the points were already moved; the test
    // then expects no deform cache at all.
    return !fail;
  }
  // Counts preparations separately from Deform calls; one pass over one deformed object is
  // expected to prepare the deformer once.
  void PrepareDeformer(BaseDocument*) override { ++prepared; }

  int32 calls = 0;
  int32 prepared = 0;
  bool fail = false;
  Matrix lastObjectMatrix;
  Matrix lastDeformerMatrix;

private:
  int32 info_;
  int32 type_;
};

// A line object that generates a cache object of its own, counting its builds.
class LineObject : public PointObject
{
public:
  int32 GetType() const override { return NODE_TYPE_LINEOBJECT; }
  // With generates cleared, the line object builds nothing and is itself deformed as a line;
  // otherwise each call counts a build and returns a fresh counted cache.
  BaseObject* Generate(HierarchyState*, int32) override
  {
    if (!generates) return nullptr;
    ++builds;
    return new CacheObject;
  }
  // Allocator handed to the plugin registration under NODE_TYPE_LINEOBJECT, so objects of that
  // type that the library allocates are LineObjects.
  static ListNode* Alloc() { return new LineObject; }
  bool generates = true;
  int32 builds = 0;
};

// Minimal tag registered under NODE_TYPE_STICKTEXTURETAG, so that MakeTag and the cache copying
// can create tags of that type.
class StickTextureTag : public BaseTag
{
public:
  int32 GetType() const override { return NODE_TYPE_STICKTEXTURETAG; }
  static ListNode* Alloc() { return new StickTextureTag; }
};

// Calls made to the point-copy hook since SetUp or the last reset; the stick texture tests compare
// it with the number of polygon objects that took points.
int32 g_pointCopies = 0;
// Zero-based call index at which CopyPoints fails; the count never equals -1, so at -1 no call
// fails.
int32 g_failCopyAt = -1;

// Compares the count before incrementing it: with g_failCopyAt = 2, calls 0 and 1 succeed and call
// 2 fails.
bool CopyPoints(BaseTag*, BaseObject*, int32) { return g_pointCopies++ != g_failCopyAt; }

// The evaluation of a child: registered as a dependency; in check mode its changed state, in build mode
// a copy of it, the child consumed.
BaseObject* EvaluateChild(AliasTable*, HierarchyState*, BaseObject* child, int32, BaseObject* generator,
                          int32* dirty)
{
  // The child enters the generator's dependency list in both modes, so the list is the same
  // whether the generator only checks for changes or builds.
  generator->AddDirtyCheck(child, 1);
  if (dirty != nullptr) {
    // Only matrix or data changes of a child count; in check mode nothing is built and nullptr
    // comes back.
    if (child->IsDirty(DIRTY_MATRIX | DIRTY_DATA)) *dirty = 1;
    return nullptr;
  }
  // In build mode the generator receives a hierarchy copy rather than the child itself.
  BaseObject* copy = child->GetCloneHierarchy(false, 0, nullptr);
  child->MarkConsumed();
  return copy;
}

class BreakingThread : public WorkerThread
{
public:
  // Answers BREAK_REQUESTED while stop is set; the break test flips stop between passes.
  int32 TestBreak() override { return stop ? BREAK_REQUESTED : BREAK_NONE; }
  bool stop = false;
};

// The scene pass: every object's state entered below its parent's; unless handled, the generator and
// then the deform cache; then the children and the generator cache.
struct Pass
{
  // Copied into the root state on each Run; changing these fields between runs is how rows change
  // the display flags, base flags and detail.
  int32 displayFlags = 0;
  int32 baseFlags = 0;
  Real detail = 0.0f;
  WorkerThread* breakTest = nullptr;

  void Run(BaseDocument& document) const
  {
    // BIT_EVALUATED is cleared over the whole tree first, so marks from the previous run do not
    // stop objects from being built in this one.
    ClearBits(document.GetFirstObject());
    HierarchyState root;
    InitHierarchyState(&root);
    root.document = &document;
    // The root's list is pointed at its own storage before any object is entered below it.
    root.list = &root.ownList;
    root.displayFlags = displayFlags;
    root.baseFlags = baseFlags;
    root.detail = detail;
    root.breakTest = breakTest;
    // Top-level objects are built in document order, each under the same root state.
    for (BaseObject* object = document.GetFirstObject(); object != nullptr; object = object->GetNextObject())
      Build(object, &root);
    ReleaseHierarchyState(&root);
  }

  static void ClearBits(BaseObject* object)
  {
    for (; object != nullptr; object = object->GetNextObject()) {
      object->DelBit(BIT_EVALUATED);
      ClearBits(object->GetDownObject());
    }
  }

  static void Build(BaseObject* object, HierarchyState* parent)
  {
    // Each object gets its own state, entered below its parent's, which carries the matrix,
    // collected deformers and flags its caches are built under.
    HierarchyState state;
    EnterObject(&state, parent, object, nullptr);
    // Objects already marked evaluated, such as inputs a generator consumed, are left alone.
    if (!object->GetBit(BIT_EVALUATED)) {
      object->BuildCache(&state, BUILD_GEOMETRY | BUILD_SPLINES);
      // A stored cache marks the object evaluated, so a deform cache is built only for objects
      // that stored no generator cache.
      if (!object->GetBit(BIT_EVALUATED)) object->BuildDeformCache(&state);
    }
    // Dirty marks are reset after building and before the children, so the next run sees only
    // changes made between the two runs.
    object->ResetDirty();
    for (BaseObject* child = object->GetDownObject(); child != nullptr; child = child->GetNextObject())
      Build(child, &state);
    // The cache is built like a child under this object's state; this is how a generator's output
    // gets its own deform cache and nested generators are reached.
    if (BaseObject* cache = object->GetCache()) Build(cache, &state);
    ReleaseHierarchyState(&state);
  }
};

class ObjectCacheTest : public ::testing::Test
{
public:
  // Runs once for the whole suite, so the plugins and hooks stay registered for every test.
  static void SetUpTestSuite()
  {
    scene_test::RegisterSceneClasses();
    // Static, since the registry is given their addresses and they must outlive this function.
    static NodePlugin line, stick, generator, deformer;
    line.id = NODE_TYPE_LINEOBJECT;
    line.allocElement = LineObject::Alloc;
    stick.id = NODE_TYPE_STICKTEXTURETAG;
    stick.allocElement = StickTextureTag::Alloc;
    generator.id = TYPE_GENERATOR;
    generator.allocElement = []() -> ListNode* { return new TestGenerator; };
    deformer.id = TYPE_DEFORMER;
    deformer.allocElement = []() -> ListNode* { return new TestDeformer; };
    RegisterNodePlugin(REGISTRYTYPE_OBJECT, &line);
    RegisterNodePlugin(REGISTRYTYPE_TAG, &stick);
    RegisterNodePlugin(REGISTRYTYPE_OBJECT, &generator);
    RegisterNodePlugin(REGISTRYTYPE_OBJECT, &deformer);
    // From here on, every child evaluation during cache building goes through EvaluateChild, and
    // every point copy into a stick texture tag goes through CopyPoints.
    HierarchyCache::SetEvaluateHook(EvaluateChild);
    SetCopyObjectPointsToTagHook(CopyPoints);
  }
  void SetUp() override
  {
    // The copy counters are reset for each test; the row-based tests reset them again for each
    // row.
    g_pointCopies = 0;
    g_failCopyAt = -1;
  }
  void TearDown() override
  {
    // Caches are freed before the objects are deleted; tests also call TearDown between rows,
    // which leaves the scene empty, so the framework's own later call finds nothing to delete.
    FreeAllCaches(&doc);
    while (BaseObject* object = doc.GetFirstObject()) {
      object->Remove();
      delete object;
    }
    // Zero live caches shows that freeing and deleting released every cache that was built.
    EXPECT_EQ(g_liveCaches, 0);
  }

  template <typename T>
  T* Add(T* object, BaseObject* parent = nullptr)
  {
    if (parent == nullptr)
      doc.InsertObjectLast(object);
    else
      object->InsertUnderLast(parent);
    return object;
  }
  // Polygon object whose point tag is resized to `points` entries, four by default, so deformers
  // have points to move.
  static PolygonObject* Polygon(int32 points = 4)
  {
    auto* polygon = static_cast<PolygonObject*>(PolygonObject::Alloc());
    static_cast<VariableTag*>(polygon->GetTag(NODE_TYPE_POINTTAG))->Resize(points);
    return polygon;
  }
  static NullObject* Null() { return static_cast<NullObject*>(NullObject::Alloc()); }

  BaseDocument doc;
  Pass pass;
};

// Each row changes one thing between two passes; the generator must rebuild exactly when its settings,
// the build flags, the detail or its inputs (their dirty counts or their set) changed. The pass after
// that must reuse the cache again.
TEST_F(ObjectCacheTest, GeneratorCacheIsReusedUntilSomethingItReadChanges)
{
  // One row per change; rebuilds says whether the third run must call the generator again.
  struct Row
  {
    const char* name;
    std::function<void(ObjectCacheTest&, TestGenerator*, NullObject*, NullObject*)> change;
    bool rebuilds;
  };
  const std::vector<Row> rows = {
    {"nothing", [](auto&, auto*, auto*, auto*) {}, false},
    {"generator settings", [](auto&, auto* g, auto*, auto*) { g->SetDirty(DIRTY_DATA); }, true},
    {"generator moved", [](auto&, auto* g, auto*, auto*) { g->SetPosition(Vector(5, 0, 0)); }, false},
    {"input settings", [](auto&, auto*, auto* a, auto*) { a->SetDirty(DIRTY_DATA); }, true},
    {"input moved", [](auto&, auto*, auto*, auto* b) { b->SetPosition(Vector(0, 3, 0)); }, true},
    {"input added", [](auto& t, auto* g, auto*, auto*) { t.Add(ObjectCacheTest::Null(), g); }, true},
    {"input removed",
     [](auto&, auto*, auto*, auto* b) {
       // Deleting an input shortens the dependency list by one entry, which is enough for a
       // rebuild.
       b->Remove();
       delete b;
     },
     true},
    {"inputs reordered",
     [](auto&, auto*, auto* a, auto* b) {
       // Both inputs stay and stay clean; only their order in the dependency list changes.
       a->Remove();
       a->InsertAfter(b);
     },
     true},
    {"polygon display", [](auto& t, auto*, auto*, auto*) { t.pass.displayFlags = DISPLAYFLAG_POLYGONS; },
     true},
    {"isoparm display", [](auto& t, auto*, auto*, auto*) { t.pass.displayFlags = DISPLAYFLAG_ISOPARMS; },
     true},
    {"render flag", [](auto& t, auto*, auto*, auto*) { t.pass.baseFlags = STATE_RENDER; }, true},
    {"detail", [](auto& t, auto*, auto*, auto*) { t.pass.detail = 0.5f; }, true},
    {"display tag detail",
     [](auto&, auto* g, auto*, auto*) {
       // A display tag with lodSwitch set and its own lod changes the detail the generator is
       // built with.
       auto* tag = static_cast<DisplayTag*>(g->MakeTag(NODE_TYPE_DISPLAYTAG));
       tag->GetData().lodSwitch = 1;
       tag->GetData().lod = 0.25f;
       g->ResetDirty(); // the new tag alone must not count
     },
     true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh Pass for each row, so display flags, base flags or detail changed by an earlier row
    // do not carry over.
    pass = Pass();
    auto* generator = Add(new TestGenerator);
    NullObject* a = Add(Null(), generator);
    NullObject* b = Add(Null(), generator);
    // The first run builds and the second must reuse: builds stays at 1, and the cache pointer is
    // kept for comparison.
    pass.Run(doc);
    pass.Run(doc);
    ASSERT_EQ(generator->builds, 1);
    const BaseObject* cache = generator->GetCache();
    ASSERT_NE(cache, nullptr);
    // Consumed inputs carry BIT_EVALUATED after the pass.
    EXPECT_TRUE(a->GetBit(BIT_EVALUATED));
    row.change(*this, generator, a, b);
    pass.Run(doc);
    // E.g. "generator moved" leaves builds at 1, since only the generator's own matrix changed and
    // EvaluateChild looks only at the children; "input moved" raises it to 2.
    EXPECT_EQ(generator->builds, row.rebuilds ? 2 : 1);
    if (!row.rebuilds) {
      EXPECT_EQ(generator->GetCache(), cache);
    }
    // A fourth run after a rebuild must reuse again, because the pass reset every dirty mark.
    pass.Run(doc);
    EXPECT_EQ(generator->builds, row.rebuilds ? 2 : 1);
    // Clears the scene and checks for leaked caches before the next row.
    TearDown();
  }
}

TEST_F(ObjectCacheTest, ReusedCacheConsumesItsInputs)
{
  auto* generator = Add(new TestGenerator);
  NullObject* input = Add(Null(), generator);
  pass.Run(doc);
  // A cache the input got meanwhile is freed when the generator reuses its own.
  input->SetCache(new CacheObject, nullptr);
  // Two live caches: the generator's and the input's extra one.
  ASSERT_EQ(g_liveCaches, 2);
  pass.Run(doc);
  EXPECT_EQ(generator->builds, 1);
  EXPECT_TRUE(input->GetBit(BIT_EVALUATED));
  EXPECT_EQ(input->GetCache(), nullptr);
  // Only the generator's cache remains: the reuse still consumed the input and freed what the
  // input held.
  EXPECT_EQ(g_liveCaches, 1);
  // The pass reset the input's dirty marks even though it never built the input.
  EXPECT_FALSE(input->IsDirty(DIRTY_MATRIX | DIRTY_DATA));
}

TEST_F(ObjectCacheTest, DependencyListsCompareEntryByEntry)
{
  NullObject* owner = Add(Null());
  NullObject* a = Add(Null());
  NullObject* b = Add(Null());
  EXPECT_TRUE(owner->DependenciesUnchanged()); // no lists at all
  // Starts a new list; the one recorded before becomes the list it is compared with.
  owner->SwapDirtyCheck(0);
  owner->AddDirtyCheck(a, 1);
  EXPECT_FALSE(owner->DependenciesUnchanged()); // a first build has no previous list
  // Starts a list and records the given objects in order, as one build would.
  const auto record = [&](std::vector<NullObject*> elements) {
    owner->SwapDirtyCheck(int32(elements.size()));
    for (NullObject* e : elements) owner->AddDirtyCheck(e, 1);
  };
  record({a, b});
  // Same objects, same order and unchanged dirty counts: the lists compare equal.
  record({a, b});
  EXPECT_TRUE(owner->DependenciesUnchanged());
  record({b, a});
  // The same set in another order counts as a change, because entries are compared position by
  // position.
  EXPECT_FALSE(owner->DependenciesUnchanged());
  // a's matrix count now differs from the count held in the previous list.
  a->SetDirty(DIRTY_MATRIX);
  record({b, a});
  // Changed, because the previous list still holds a's old count; recording once more gives both
  // lists the new count.
  EXPECT_FALSE(owner->DependenciesUnchanged());
  record({b, a});
  EXPECT_TRUE(owner->DependenciesUnchanged());
  record({b});
  // A shorter list differs even where its entries match.
  EXPECT_FALSE(owner->DependenciesUnchanged());
}

TEST_F(ObjectCacheTest, BuildFlagsDecideWhetherObjectsWithoutInputsAreBuilt)
{
  // Each row builds one object that already has a cache stored and checks whether BuildCache
  // leaves a cache under the given flags.
  struct Row
  {
    const char* name;
    int32 info;
    bool line;
    int32 flags;
    bool built;
  };
  const Row rows[] = {
    {"geometry under geometry flag", OBJECT_INFO_GENERATOR, false, BUILD_GEOMETRY, true},
    {"geometry under spline flag", OBJECT_INFO_GENERATOR, false, BUILD_SPLINES, false},
    {"spline info under spline flag", OBJECT_INFO_GENERATOR | OBJECT_INFO_SPLINE, false, BUILD_SPLINES, true},
    {"spline info under geometry flag", OBJECT_INFO_GENERATOR | OBJECT_INFO_SPLINE, false, BUILD_GEOMETRY,
     false},
    {"inputs under either flag", OBJECT_INFO_GENERATOR | OBJECT_INFO_INPUTS, false, BUILD_SPLINES, true},
    {"line object under geometry flag", 0, true, BUILD_GEOMETRY, false},
    {"line object under spline flag", 0, true, BUILD_SPLINES, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BaseObject* object = nullptr;
    if (row.line) {
      object = new LineObject;
    } else {
      auto* generator = new TestGenerator;
      generator->info = row.info;
      object = generator;
    }
    // A root without a document or display flags is enough for BuildCache.
    HierarchyState root, state;
    InitHierarchyState(&root);
    root.list = &root.ownList;
    EnterObject(&state, &root, object, nullptr);
    // Stored beforehand; rows that do not build expect no cache afterwards, so the old one is
    // dropped rather than kept.
    object->SetCache(new CacheObject, nullptr);
    object->BuildCache(&state, row.flags);
    // E.g. "geometry under spline flag": a plain generator asked only for splines ends with no
    // cache.
    EXPECT_EQ(object->GetCache() != nullptr, row.built);
    ReleaseHierarchyState(&state);
    delete object;
    // Deleting the object released whatever cache it still held.
    EXPECT_EQ(g_liveCaches, 0);
  }
}

TEST_F(ObjectCacheTest, StoringOneCacheFreesTheOther)
{
  PolygonObject* polygon = Add(Polygon());
  // The deform slot is filled first; storing a generator cache then frees it, leaving one live
  // cache.
  polygon->SetDeformCache(new CacheObject);
  polygon->SetCache(new CacheObject, nullptr);
  EXPECT_EQ(polygon->GetDeformCache(), nullptr);
  EXPECT_EQ(g_liveCaches, 1);
  // The reverse also holds: a deform cache frees the generator cache.
  polygon->SetDeformCache(new CacheObject);
  EXPECT_EQ(polygon->GetCache(), nullptr);
  EXPECT_EQ(g_liveCaches, 1);
  // Storing a deform cache marks its owner evaluated.
  EXPECT_TRUE(polygon->GetBit(BIT_EVALUATED));
  EXPECT_EQ(polygon->GetDeformCache()->GetCacheOrigin(), polygon);
  // Storing nullptr frees the deform cache and leaves the slot empty.
  polygon->SetDeformCache(nullptr);
  EXPECT_EQ(polygon->GetDeformCache(), nullptr);
  EXPECT_EQ(g_liveCaches, 0);
}

TEST_F(ObjectCacheTest, CacheObjectsAreNumberedAndTakeTheOwnersDisplayValues)
{
  // Runs once with the default numbering and once with OBJECT_INFO_OWNNUMBERS.
  for (const bool ownNumbers : {false, true}) {
    SCOPED_TRACE(ownNumbers);
    auto* generator = Add(new TestGenerator);
    generator->children = 3;
    generator->nested = true;
    if (ownNumbers) generator->info |= OBJECT_INFO_OWNNUMBERS;
    // Index and display values are set on the generator before the build, so they can be found
    // again on the cache objects.
    generator->SetCacheIndex(7);
    generator->SetDisplayOption(1);
    generator->SetDisplayColor(Vector(0.5f, 0.25f, 0.0f));
    pass.Run(doc);
    BaseObject* cache = generator->GetCache();
    ASSERT_NE(cache, nullptr);
    // The cache's top object takes the generator's index negated: 7 becomes -7.
    EXPECT_EQ(cache->GetCacheIndex(), -7);
    std::vector<int32> indexes;
    for (BaseObject* child = cache->GetDownObject(); child != nullptr; child = child->GetNextObject())
      indexes.push_back(child->GetCacheIndex());
    // The grandchild's index goes last, after the three children.
    indexes.push_back(cache->GetDownObject()->GetDownObject()->GetCacheIndex());
    // Without own numbers the children are numbered 1, 2, 3 in order and the grandchild 1 within
    // its own parent; with own numbers all stay 0.
    EXPECT_EQ(indexes, ownNumbers ? std::vector<int32>({0, 0, 0, 0}) : std::vector<int32>({1, 2, 3, 1}));
    // Even the deepest cache object carries the generator as its origin, along with its display
    // option, colour and document.
    BaseObject* deepest = cache->GetDownObject()->GetDownObject();
    EXPECT_EQ(deepest->GetCacheOrigin(), generator);
    EXPECT_EQ(deepest->GetDisplayOption(), 1);
    EXPECT_EQ(deepest->GetDisplayColor(), Vector(0.5f, 0.25f, 0.0f));
    EXPECT_EQ(deepest->GetDocument(), &doc);
    TearDown();
  }
}

// Each row changes one thing between two passes over a null holding a deformer and a polygon object.
TEST_F(ObjectCacheTest, DeformCacheIsReusedWhileTheDirtySumAndDeformersStay)
{
  // REUSED: the same copy and no new Deform call; REBUILT: a copy after a second call; NONE: no
  // copy at all.
  enum Outcome
  {
    REUSED,
    REBUILT,
    NONE
  };
  struct Scene
  {
    NullObject* null;
    TestDeformer* deformer;
    PolygonObject* polygon;
  };
  struct Row
  {
    const char* name;
    std::function<void(ObjectCacheTest&, Scene&)> change;
    Outcome outcome;
  };
  // Moving the holder moves deformer and polygon together and keeps the deform cache; moving
  // either one alone rebuilds it.
  const std::vector<Row> rows = {
    {"nothing", [](auto&, auto&) {}, REUSED},
    {"polygon settings", [](auto&, Scene& s) { s.polygon->SetDirty(DIRTY_DATA); }, REBUILT},
    {"polygon moved", [](auto&, Scene& s) { s.polygon->SetPosition(Vector(1, 0, 0)); }, REBUILT},
    {"deformer settings", [](auto&, Scene& s) { s.deformer->SetDirty(DIRTY_DATA); }, REBUILT},
    {"deformer moved", [](auto&, Scene& s) { s.deformer->SetPosition(Vector(0, 1, 0)); }, REBUILT},
    {"holder moved", [](auto&, Scene& s) { s.null->SetPosition(Vector(0, 0, 1)); }, REUSED},
    {"deformer added", [](auto& t, Scene& s) { t.Add(new TestDeformer, s.null); }, REBUILT},
    {"deformer switched off", [](auto&, Scene& s) { s.deformer->SetDeformMode(MODE_OFF); }, NONE},
    {"deformer removed",
     [](auto&, Scene& s) {
       s.deformer->Remove();
       delete s.deformer;
       // The deformer pointer is cleared because the object is gone.
       s.deformer = nullptr;
     },
     NONE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a fresh holder, with the deformer first and the polygon after it.
    Scene scene{Add(Null()), nullptr, nullptr};
    scene.deformer = Add(new TestDeformer, scene.null);
    scene.polygon = Add(Polygon(), scene.null);
    // The second run must reuse the copy the first built, with one Deform call.
    pass.Run(doc);
    pass.Run(doc);
    const BaseObject* copy = scene.polygon->GetDeformCache();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(scene.deformer->calls, 1);
    row.change(*this, scene);
    pass.Run(doc);
    const BaseObject* now = scene.polygon->GetDeformCache();
    switch (row.outcome) {
      case REUSED:
        EXPECT_EQ(now, copy);
        EXPECT_EQ(scene.deformer->calls, 1);
        break;
      case REBUILT:
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(scene.deformer->calls, 2);
        break;
      // Switched off or removed, no deformer acts, and the earlier copy is freed.
      case NONE: EXPECT_EQ(now, nullptr); break;
    }
    TearDown();
  }
}

TEST_F(ObjectCacheTest, DeformCopyIsAPlainCopyAtTheOrigin)
{
  NullObject* null = Add(Null());
  auto* deformer = Add(new TestDeformer, null);
  deformer->SetPosition(Vector(0, 10, 0));
  PolygonObject* polygon = Add(Polygon(3), null);
  polygon->SetPosition(Vector(5, 0, 0));
  polygon->MakeTag(NODE_TYPE_PHONGTAG);
  // The holder's offset adds to both global matrices the deformer receives.
  null->SetPosition(Vector(0, 0, 2));
  pass.Run(doc);
  BaseObject* copy = polygon->GetDeformCache();
  ASSERT_NE(copy, nullptr);
  // The copy keeps the polygon type, sits at the identity local matrix, points back to its origin
  // and carries the phong tag along.
  EXPECT_EQ(copy->GetType(), NODE_TYPE_POLYGONOBJECT);
  EXPECT_EQ(copy->GetMl(), Matrix());
  EXPECT_EQ(copy->GetCacheOrigin(), polygon);
  EXPECT_NE(copy->GetTag(NODE_TYPE_PHONGTAG), nullptr);
  // Only the copy's points moved: the first point's x is 0 in the source and 1 in the copy.
  EXPECT_EQ(GetPoints(copy)[0].x, 1.0f);
  EXPECT_EQ(GetPoints(polygon)[0].x, 0.0f);
  // The deformer sees the polygon's and its own global matrix, each once.
  EXPECT_EQ(deformer->lastObjectMatrix.off, Vector(5, 0, 2));
  // (5,0,2) is the polygon's (5,0,0) plus the holder's (0,0,2); (0,10,2) is the deformer's
  // (0,10,0) plus the same offset.
  EXPECT_EQ(deformer->lastDeformerMatrix.off, Vector(0, 10, 2));
  EXPECT_EQ(deformer->prepared, 1);
  // A failed deformation leaves the object undeformed.
  deformer->fail = true;
  // Dirtying the deformer forces a rebuild, in which the failing Deform runs.
  deformer->SetDirty(DIRTY_DATA);
  pass.Run(doc);
  EXPECT_EQ(polygon->GetDeformCache(), nullptr);
  // With no deform cache stored, the polygon stays unevaluated.
  EXPECT_FALSE(polygon->GetBit(BIT_EVALUATED));
}

TEST_F(ObjectCacheTest, LineObjectsAreDeformedNullObjectsAreNot)
{
  NullObject* holder = Add(Null());
  auto* deformer = Add(new TestDeformer, holder);
  auto* line = Add(new LineObject, holder);
  // Since it builds nothing itself, the line object is deformed as it stands.
  line->generates = false;
  NullObject* null = Add(Null(), holder);
  pass.Run(doc);
  ASSERT_NE(line->GetDeformCache(), nullptr);
  EXPECT_EQ(line->GetDeformCache()->GetType(), NODE_TYPE_LINEOBJECT);
  // The null has no points and gets no deform cache; the single Deform call went to the line.
  EXPECT_EQ(null->GetDeformCache(), nullptr);
  EXPECT_EQ(deformer->calls, 1);
}

TEST_F(ObjectCacheTest, StopTagKeepsDeformersAboveOffItsSubtree)
{
  // Runs once with the stop tag's second flag at 0 and once at 1.
  for (const int32 stop : {0, 1}) {
    SCOPED_TRACE(stop);
    NullObject* null = Add(Null());
    auto* deformer = Add(new TestDeformer, null);
    PolygonObject* stopped = Add(Polygon(), null);
    PolygonObject* below = Add(Polygon(), stopped);
    // The tag sits on the upper polygon, whose child is the polygon below.
    stopped->MakeTag(NODE_TYPE_STOPTAG)->GetSettings().SetInt(STOPTAG_FLAG2, stop);
    pass.Run(doc);
    // With flag 0 the deformer acts on both polygons, two calls; flag 1 keeps it off the tagged
    // polygon and everything under it.
    EXPECT_EQ(stopped->GetDeformCache() != nullptr, stop == 0);
    EXPECT_EQ(below->GetDeformCache() != nullptr, stop == 0);
    EXPECT_EQ(deformer->calls, stop == 0 ? 2 : 0);
    TearDown();
  }
}

TEST_F(ObjectCacheTest, OnlyTheFirstGroupedSiblingOfATypeActs)
{
  NullObject* null = Add(Null());
  auto* first = Add(new TestDeformer(OBJECT_INFO_GROUPED, TYPE_GROUP), null);
  auto* inner = Add(new TestDeformer(OBJECT_INFO_GROUPED, TYPE_GROUP), first);
  auto* second = Add(new TestDeformer(OBJECT_INFO_GROUPED, TYPE_GROUP), null);
  PolygonObject* polygon = Add(Polygon(), null);

  // Entries are sized as CollectedEntry, the layout GetCollected reads.
  PoolList list(int32(sizeof(CollectedEntry)));
  CollectChildren(&list, null, Matrix(), &doc);
  // Three entries: second, first and inner; the polygon is not collected.
  ASSERT_EQ(list.GetCount(), 3);
  // Children are visited from the last: the second sibling, then the first with its own kind below it.
  EXPECT_EQ(GetCollected(&list, 0)->object, second);
  EXPECT_EQ(GetCollected(&list, 0)->value, 0);
  EXPECT_EQ(GetCollected(&list, 1)->object, first);
  // value is 1 only for first, the entry with an object of its own type below it.
  EXPECT_EQ(GetCollected(&list, 1)->value, 1);
  EXPECT_EQ(GetCollected(&list, 2)->object, inner);
  EXPECT_EQ(GetCollected(&list, 2)->value, 0);
  EXPECT_EQ(GetCollectedMatrix(&list, 2), Matrix());
  // Past the last entry, GetCollected returns nullptr.
  EXPECT_EQ(GetCollected(&list, 3), nullptr);
  // An object already collected is not collected again further down.
  CollectChildren(&list, first, Matrix(), &doc);
  EXPECT_EQ(list.GetCount(), 3);

  // In the pass only the first grouped sibling deforms, once; the later sibling and the nested one
  // of the same type do not.
  pass.Run(doc);
  EXPECT_NE(polygon->GetDeformCache(), nullptr);
  EXPECT_EQ(first->calls, 1);
  EXPECT_EQ(second->calls, 0);
  EXPECT_EQ(inner->calls, 0);
}

TEST_F(ObjectCacheTest, DeformersUnderAGeneratorDeformItsOutputNotItsBuild)
{
  auto* generator = Add(new TestGenerator);
  // The generator is told not to take all of its children as inputs.
  generator->allInputs = false;
  Add(Null(), generator);
  auto* deformer = Add(new TestDeformer, generator);
  pass.Run(doc);
  ASSERT_NE(generator->GetCache(), nullptr);
  // The generator built under a state without the deformer; its polygon output is deformed.
  EXPECT_NE(generator->GetCache()->GetDeformCache(), nullptr);
  // The deformer acts once, on the generator's output.
  EXPECT_EQ(deformer->calls, 1);
}

TEST_F(ObjectCacheTest, BreakTestDropsTheCacheBeingBuilt)
{
  BreakingThread thread;
  // The break test answers at once, so the pass stops every cache it builds.
  thread.stop = true;
  pass.breakTest = &thread;
  auto* generator = Add(new TestGenerator);
  NullObject* null = Add(Null());
  auto* deformer = Add(new TestDeformer, null);
  PolygonObject* polygon = Add(Polygon(), null);
  pass.Run(doc);
  // The generator ran once, yet its result was dropped, and the deformer was never called.
  EXPECT_EQ(generator->builds, 1);
  EXPECT_EQ(generator->GetCache(), nullptr);
  EXPECT_EQ(polygon->GetDeformCache(), nullptr);
  EXPECT_EQ(deformer->calls, 0);
  // The next pass builds them again.
  thread.stop = false;
  pass.Run(doc);
  // Nothing was stored, so the generator builds a second time.
  EXPECT_EQ(generator->builds, 2);
  EXPECT_NE(generator->GetCache(), nullptr);
  EXPECT_NE(polygon->GetDeformCache(), nullptr);
}

TEST_F(ObjectCacheTest, StickTexturePointsAreCopiedIntoEveryPolygonOfTheCache)
{
  auto* generator = Add(new TestGenerator);
  generator->children = 2;
  generator->nested = true;
  // An active stick texture tag on the generator is handed down to the polygons of its cache.
  generator->MakeTag(NODE_TYPE_STICKTEXTURETAG)->GetSettings().SetInt(STICKTEXTURETAG_ACTIVE, 1);
  pass.Run(doc);
  BaseObject* cache = generator->GetCache();
  ASSERT_NE(cache, nullptr);
  // Four copies: the top cache object, both children and the grandchild.
  EXPECT_EQ(g_pointCopies, 4);
  // Three of the four are checked for a copied tag that keeps the active setting.
  for (BaseObject* object : {cache, cache->GetDownObject(), cache->GetDownObject()->GetDownObject()}) {
    BaseTag* tag = object->GetFirstTag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetType(), NODE_TYPE_STICKTEXTURETAG);
    EXPECT_EQ(tag->GetSettings().GetInt(STICKTEXTURETAG_ACTIVE), 1);
  }
}

// A failed copy at any depth leaves the object without a cache, whether the cache is new or the present
// one stored again.
TEST_F(ObjectCacheTest, FailedStickTextureStepLeavesNoCache)
{
  auto* generator = Add(new TestGenerator);
  generator->children = 2;
  generator->nested = true;
  // The tag is made without setting it active; the copying still runs and fails at its third call.
  generator->MakeTag(NODE_TYPE_STICKTEXTURETAG);
  g_failCopyAt = 2;
  pass.Run(doc);
  EXPECT_EQ(generator->GetCache(), nullptr);
  // No cache, not evaluated, and the partly copied tree freed.
  EXPECT_FALSE(generator->GetBit(BIT_EVALUATED));
  EXPECT_EQ(g_liveCaches, 0);

  // With failures off, the next pass builds a cache normally.
  g_pointCopies = 0;
  g_failCopyAt = -1;
  pass.Run(doc);
  BaseObject* cache = generator->GetCache();
  ASSERT_NE(cache, nullptr);
  g_pointCopies = 0;
  // The very first copy now fails while the present cache is stored again, which frees it.
  g_failCopyAt = 0;
  generator->SetCache(cache, nullptr);
  EXPECT_EQ(generator->GetCache(), nullptr);
  EXPECT_EQ(g_liveCaches, 0);
}

TEST_F(ObjectCacheTest, FreeAllCachesReachesEveryDepth)
{
  auto* top = Add(new TestGenerator);
  NullObject* null = Add(Null());
  Add(new TestDeformer, null);
  PolygonObject* polygon = Add(Polygon(), null);
  auto* inner = Add(new TestGenerator, polygon);
  Add(new TestGenerator, inner); // consumed by the inner generator
  // One pass fills the top cache, the polygon's deform cache and the inner generator's cache.
  pass.Run(doc);
  ASSERT_NE(top->GetCache(), nullptr);
  ASSERT_NE(polygon->GetDeformCache(), nullptr);
  ASSERT_NE(inner->GetCache(), nullptr);
  // One call frees all three, at whatever depth of the tree they hang.
  FreeAllCaches(&doc);
  EXPECT_EQ(top->GetCache(), nullptr);
  EXPECT_EQ(polygon->GetDeformCache(), nullptr);
  EXPECT_EQ(inner->GetCache(), nullptr);
  EXPECT_EQ(g_liveCaches, 0);
}

TEST_F(ObjectCacheTest, HierarchyStateOfAnyObjectCollectsAlongItsPath)
{
  NullObject* null = Add(Null());
  null->SetPosition(Vector(1, 0, 0));
  // The null holds a texture tag, so it is the texture level for everything below it.
  null->MakeTextureTag();
  auto* deformer = Add(new TestDeformer, null);
  NullObject* middle = Add(Null(), null);
  PolygonObject* polygon = Add(Polygon(), middle);
  polygon->SetPosition(Vector(0, 2, 0));

  // A bare root; GetHierarchyState walks from it down to the polygon.
  HierarchyState root;
  InitHierarchyState(&root);
  root.list = &root.ownList;
  HierarchyState state;
  ASSERT_TRUE(GetHierarchyState(&state, polygon, &root));
  EXPECT_EQ(state.object, polygon);
  // The null's (1,0,0) plus the polygon's (0,2,0); the middle null adds nothing.
  EXPECT_EQ(state.matrix.off, Vector(1, 2, 0));
  ASSERT_EQ(state.list->GetCount(), 1);
  // The deformer collected at the null's level is the only entry on the path.
  EXPECT_EQ(GetCollected(state.list, 0)->object, deformer);
  ASSERT_NE(state.textureLevel, nullptr);
  EXPECT_EQ(state.textureLevel->object, null);
  // Collection went into the state's list, not the root's.
  EXPECT_EQ(root.ownList.GetCount(), 0);
  ReleaseHierarchyState(&state);
  // Release detaches the list from the state.
  EXPECT_EQ(state.list, nullptr);
}

// A display tag that affects the display rewrites the polygon and isoparm requests of the display flags;
// the build flags follow from the display flags.
TEST_F(ObjectCacheTest, DisplayTagAndDisplayFlagsGiveTheBuildFlags)
{
  struct Row
  {
    const char* name;
    int32 displayFlags;
    bool tag;
    int32 mode;
    int32 wantedDisplay;
    int32 wantedFlags;
  };
  // Shorthands for the display-tag bits the rows combine.
  constexpr int32 AFFECTS = DISPLAYFLAG_TAG_AFFECTS;
  constexpr int32 BOTH = DISPLAYFLAG_TAG_POLYGONS | DISPLAYFLAG_TAG_ISOPARMS;
  // Each row gives the display flags entered and, when a tag is present, its mode, then the
  // display flags the state must hold and the state flags that follow.
  const Row rows[] = {
    {"polygon request", DISPLAYFLAG_POLYGONS, false, 0, DISPLAYFLAG_POLYGONS, STATE_POLYGONS},
    {"isoparm request", DISPLAYFLAG_ISOPARMS, false, 0, DISPLAYFLAG_ISOPARMS, STATE_ISOPARMS},
    {"tag ignored without the affect bit", BOTH, true, 3, BOTH, STATE_POLYGONS | STATE_ISOPARMS},
    {"negative mode clears", AFFECTS | BOTH, true, -1, AFFECTS, 0},
    {"mode 0 asks for polygons", AFFECTS | BOTH, true, 0, AFFECTS | DISPLAYFLAG_TAG_POLYGONS, STATE_POLYGONS},
    {"mode 5 asks for polygons", AFFECTS, true, 5, AFFECTS | DISPLAYFLAG_TAG_POLYGONS, STATE_POLYGONS},
    {"mode 3 asks for isoparms", AFFECTS | BOTH, true, 3, AFFECTS | DISPLAYFLAG_TAG_ISOPARMS, STATE_ISOPARMS},
    {"mode 6 asks for nothing", AFFECTS | BOTH, true, 6, AFFECTS, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NullObject* null = Add(Null());
    if (row.tag) {
      auto* tag = static_cast<DisplayTag*>(null->MakeTag(NODE_TYPE_DISPLAYTAG));
      // displayModeSwitch turns the tag's mode on; the mode is the row's.
      tag->GetData().displayModeSwitch = 1;
      tag->GetData().displayMode = row.mode;
    }
    HierarchyState root, state;
    InitHierarchyState(&root);
    root.list = &root.ownList;
    root.displayFlags = row.displayFlags;
    // STATE_RENDER comes from the base flags and passes unchanged into the state flags.
    root.baseFlags = STATE_RENDER;
    EnterObject(&state, &root, null, nullptr);
    EXPECT_EQ(state.displayFlags, row.wantedDisplay);
    // E.g. "isoparm request": DISPLAYFLAG_ISOPARMS gives STATE_ISOPARMS, plus STATE_RENDER.
    EXPECT_EQ(state.flags, row.wantedFlags | STATE_RENDER);
    ReleaseHierarchyState(&state);
    TearDown();
  }
}

// A deformed polygon object under a texture whose projection sticks keeps a copy of its undeformed
// points in its stick texture tag; a failed copy is a failed deformation.
TEST_F(ObjectCacheTest, StickTextureTagOfADeformedObjectTakesItsPoints)
{
  struct Row
  {
    const char* name;
    int32 projection;
    int32 active;
    int32 failAt;
    int32 copies;
    bool deformed;
  };
  // copies counts hook calls; deformed says whether a deform cache must exist.
  const Row rows[] = {
    {"sticking projection", 0, 1, -1, 1, true},
    {"switched off", 0, 0, -1, 0, true},
    {"frontal projection", TEXTURETAG_PROJECTION_FRONTAL, 1, -1, 0, true},
    {"projection 6", 6, 1, -1, 0, true},
    {"failed copy", 0, 1, 0, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_pointCopies = 0;
    g_failCopyAt = row.failAt;
    NullObject* null = Add(Null());
    // The projection kind decides whether the deformed polygon keeps its points: 0 does, frontal
    // and 6 do not.
    null->MakeTextureTag()->GetProjection().projectionKind = row.projection;
    Add(new TestDeformer, null);
    PolygonObject* polygon = Add(Polygon(), null);
    // Switched off, the tag takes no points, yet the deformation itself still goes on.
    polygon->MakeTag(NODE_TYPE_STICKTEXTURETAG)->GetSettings().SetInt(STICKTEXTURETAG_ACTIVE, row.active);
    pass.Run(doc);
    EXPECT_EQ(g_pointCopies, row.copies);
    // "failed copy": the one copy fails, and the polygon ends up without a deform cache.
    EXPECT_EQ(polygon->GetDeformCache() != nullptr, row.deformed);
    TearDown();
  }
}

// An object that an undo step takes out of the scene keeps no caches; back in the scene it builds anew.
TEST_F(ObjectCacheTest, ObjectHeldByUndoKeepsNoCaches)
{
  auto* generator = new TestGenerator;
  // The insertion is wrapped in one undo step that records the new object.
  doc.StartUndo();
  doc.InsertObjectLast(generator);
  doc.AddUndo(UNDO_NEW, generator);
  doc.EndUndo();
  pass.Run(doc);
  ASSERT_EQ(g_liveCaches, 1);
  // Undo takes the generator out of the document, and its cache is freed.
  doc.DoUndo();
  EXPECT_EQ(doc.GetFirstObject(), nullptr);
  EXPECT_EQ(g_liveCaches, 0);
  // Redo puts the same object back, without a cache.
  doc.DoRedo();
  ASSERT_EQ(doc.GetFirstObject(), generator);
  pass.Run(doc);
  // It builds anew: a second build.
  EXPECT_EQ(generator->builds, 2);
  EXPECT_NE(generator->GetCache(), nullptr);
}

} // namespace
