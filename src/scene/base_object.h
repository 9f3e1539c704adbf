// BaseObject: the base class of every object of a document's object tree. It adds to BaseList4D its
// tags, its placement (position, scale and heading-pitch-bank rotation with the rotation and residual
// matrices), its editor, render and deform modes, a dirty counter, the caches of scene execution and the
// virtual operations through which derived classes generate, deform, draw and answer hit tests.
#pragma once

#include "foundation/ge_list_head.h"
#include "foundation/ge_matrix.h"
#include "scene/base_list4d.h"
#include "scene/typed_container.h"

class BaseMaterial;
class BaseTag;
class PoolList;
class WorkerThread;
struct HierarchyState;
class BaseDraw;
class EmuWindow;
class TextureProjection;
class TextureTag;
class VariableTag;

// NODE_TYPE_OBJECT (5155) comes with the typed container access.
constexpr int32 NODE_TYPE_POINTOBJECT = 5156;
constexpr int32 CHUNK_OBJECT_TAGS = 110108;
constexpr int32 CHUNK_OBJECT = 110052;
constexpr int32 CHUNK_OLD_PRIMITIVE = 110301;
constexpr int32 CHUNK_OLD_OBJECT = 110302;
constexpr int32 STRING_OBJECT_TEXT = 11916;

// Visibility modes.
enum : int32
{
  MODE_ON = 0,
  MODE_OFF = 1,
  MODE_UNDEF = 2,
};

// Dirty flags.
enum : int32
{
  DIRTY_MATRIX = 2, // the dirty counter
  DIRTY_DATA = 4,   // the settings container
};

// Info bits of object classes.
enum : int32
{
  OBJECT_INFO_MODIFIER = 0x01,  // a deformer: collected from its parent's children
  OBJECT_INFO_GROUPED = 0x02,   // collected with the descendants of its type; only the first acts
  OBJECT_INFO_GENERATOR = 0x04, // generates under a state of its own, without the collected deformers
  OBJECT_INFO_INPUTS = 0x08,    // builds from its children under any build flags
  OBJECT_INFO_HIERARCHY = 0x20,
  OBJECT_INFO_WRAPCACHE = 0x40,
  OBJECT_INFO_SPLINE = 0x80,      // produces splines: built under BUILD_SPLINES
  OBJECT_INFO_OWNNUMBERS = 0x100, // numbers the objects of its cache itself
};

// Placement tolerances: smaller changes are no changes.
constexpr Real PLACEMENT_EPSILON = 0.0001f;
constexpr Real ROTATION_EPSILON = 1.7453292e-6f;

class BaseObject : public BaseList4D
{
public:
  BaseObject();
  ~BaseObject() override;

  int32 GetType() const override { return NODE_TYPE_OBJECT; }
  int32 GetBaseType() const override { return NODE_TYPE_OBJECT; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_OBJECT || BaseList4D::IsInstanceOf(type);
  }
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  bool Message(int32 id, void* data) override;
  int32 GetSubLists(SubListRecord* table, int32 capacity) override;
  BaseDocument* GetDocument() override;
  String GetExtraText() const override;
  // The parameters 901-911 (object_parameters.h) come from the object's fields; every other id goes on
  // to the named element.
  bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags) override;
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  // The display colour (908) is offered only while the display option is on.
  bool GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                            const void* further) override;
  int32 GetReplacementType() const override { return replacementType_; }

  // Own virtual operations.
  virtual void FillDataContainer(BaseContainer* container);
  virtual void TakeDataContainer(const BaseContainer& container);
  // Deforms the target (the deform copy of an object whose global matrix is given) as the deformer
  // placed at its collected matrix; false is a failure that drops the target. The base succeeds.
  virtual bool Deform(BaseDocument* document, BaseObject* target, const Matrix& objectMatrix,
                      const Matrix& deformerMatrix, Real detail, int32 flags, WorkerThread* breakTest);
  // The generated geometry: a new tree that the caller owns, the present cache unchanged, or null (the
  // base class).
  virtual BaseObject* Generate(HierarchyState* state, int32 flags);
  virtual Vector GetBoundingCenter();
  virtual Vector GetBoundingRadius();
  virtual void DrawIcon(EmuWindow* target, int32 x, int32 y);
  virtual int32 DrawPass1(BaseDraw* view);
  virtual int32 DrawPass0(BaseDraw* view);
  virtual int32 DrawPass2(BaseDraw* view);
  virtual void GetHandlePair(Vector* a, Vector* b);
  // 1 and the projected depth when (x, y) hits the object seen through the view.
  virtual int32 HitTest(BaseDraw* view, int32 x, int32 y, const Matrix& matrix, Real* depth);
  virtual int32 DetectHandle(BaseDraw* view, int32 x, int32 y);
  virtual bool AnnounceChange();
  virtual void MoveHandle();
  virtual BaseObject* GetResultObject() { return nullptr; }
  bool IsDirty(int32 flags) const;
  void ResetDirty();
  void SetDirty(int32 flags);
  int32 GetDirty(int32 flags) const;
  // Called before a deformer is collected; the base does nothing.
  virtual void PrepareDeformer(BaseDocument* document);
  // The two builds of scene execution (object_cache.cpp); both answer 1.
  virtual int32 BuildCache(HierarchyState* state, int32 flags);
  virtual int32 BuildDeformCache(HierarchyState* state);

  // Caches. An object holds at most one of the generator and the deform cache; storing one frees the
  // other, and a cache that is replaced or dropped is freed.
  BaseObject* GetCache() const { return generatorCache_; }
  bool IsCacheDirty(const HierarchyState* state) const;
  void SetCache(BaseObject* cache, const HierarchyState* state);
  BaseObject* GetDeformCache() const { return deformCache_; }
  void SetDeformCache(BaseObject* copy);
  BaseObject* GetSecondaryCache() const { return secondaryCache_; }
  void SetSecondaryCache(BaseObject* cache);
  // Dependencies: the current list of this build and the previous list of the build before.
  void AddDirtyCheck(BaseObject* element, int32 value);
  void SwapDirtyCheck(int32 capacity);
  bool DependenciesUnchanged() const;
  void ConsumeDependencies();
  // Consumed as the input of a generator: handled, without caches of its own, changes seen.
  void MarkConsumed();

  // Modes.
  void SetEditorMode(int32 mode);
  void SetRenderMode(int32 mode);
  void SetDeformMode(int32 mode);
  int32 GetEditorMode() const { return editorMode_; }
  int32 GetRenderMode() const { return renderMode_; }
  // The stored mode only for deformers and generators (info bits 0x01, 0x04, 0x20); else 0.
  int32 GetDeformMode() const;
  void CycleDeformMode(bool forward);
  // The own mode unless it inherits (2); an inherited 2 becomes on.
  int32 ResolveEditorMode(int32 inherited) const { return Resolve(editorMode_, inherited); }
  int32 ResolveRenderMode(int32 inherited) const { return Resolve(renderMode_, inherited); }

  // Tags.
  GeListHead* GetTagList() { return &tags_; }
  BaseTag* GetFirstTag() const;
  // Inserts after the predecessor (or first); a kind that may exist once replaces the tags of its kind.
  BaseTag* InsertTag(BaseTag* tag, BaseTag* predecessor = nullptr);
  BaseTag* MakeTag(int32 type, BaseTag* predecessor = nullptr);
  VariableTag* MakeVariableTag(int32 type, int32 count, BaseTag* predecessor = nullptr);
  // Deletes the n-th tag of the type.
  void KillTag(int32 type, int32 n = 0);
  // The n-th tag of the type (5691 matched through the instance test).
  BaseTag* GetTag(int32 type, int32 n = 0) const;
  // Replaces the phong tag: none when off, else a new one at the front with the angle (0: no limit and
  // 80 degrees). 0 only when the new tag cannot be made.
  int32 SetPhong(bool on, Real angle);
  // A new texture tag at the front, its projection chosen by the object's type; null when it cannot be
  // made.
  TextureTag* MakeTextureTag();
  // The projection of the n-th texture tag, or null.
  TextureProjection* GetTextureTagData(int32 n) const;
  // The material of the first texture tag in the object's document, or null.
  BaseMaterial* GetFirstTextureMaterial();
  // The visibility and the level of detail of the first display tag while their switches are on, else
  // the default.
  Real GetVisibility(Real fallback) const;
  Real GetDetail(Real fallback) const;
  // Clones the tags that pass the filters (1, 0 or -1 for any) onto the destination.
  bool CopyTagsTo(BaseObject* destination, int32 displayFilter, int32 variableFilter, int32 keepFilter,
                  AliasTable* translator) const;
  // The clone, with the children when recurse is set.
  BaseObject* GetCloneHierarchy(bool recurse, int32 flags, AliasTable* translator);
  // The box corners transformed by the matrix, in the order of the signs (---, +--, +-+, --+, -+-, ++-,
  // +++, -++).
  void GetBoxCorners(Vector corners[8], const Matrix& matrix, bool enlarge);

  // Placement.
  const Vector& GetPos() const { return position_; }
  const Vector& GetScale() const { return scale_; }
  const Vector& GetRot() const { return rotation_; }
  const Matrix& GetRotationMatrix() const { return rotationMatrix_; }
  const Matrix& GetResidualMatrix() const { return residualMatrix_; }
  void SetPosition(const Vector& v);
  void SetScale(const Vector& v);
  void SetRotation(const Vector& v);
  Matrix GetMl() const;
  Matrix GetMg() const;
  void SetMl(const Matrix& m, bool exact = false);
  void SetMg(const Matrix& m, bool exact = false);
  // Whether a protection tag blocks the placement setters.
  bool IsProtected() const;

  // Display settings of the object parameters 907 to 909.
  int32 GetDisplayOption() const { return displayOption_; }
  void SetDisplayOption(int32 option) { displayOption_ = option; }
  bool GetDisplayFlag() const { return displayFlag_ != 0; }
  void SetDisplayFlag(bool flag) { displayFlag_ = flag ? 1 : 0; }
  const Vector& GetDisplayColor() const { return displayVector_; }
  void SetDisplayColor(const Vector& color) { displayVector_ = color; }

  // The object whose cache this object belongs to; null outside caches.
  BaseObject* GetCacheOrigin() const { return cacheOrigin_; }
  void SetCacheOrigin(BaseObject* origin) { cacheOrigin_ = origin; }
  int32 GetCacheIndex() const { return cacheIndex_; }
  void SetCacheIndex(int32 index) { cacheIndex_ = index; }

  BaseObject* GetUpObject() const;
  BaseObject* GetNextObject() const { return static_cast<BaseObject*>(GetNext()); }
  BaseObject* GetDownObject() const { return static_cast<BaseObject*>(GetDown()); }

  static ListNode* Alloc();

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;
  // The tree messages sent to the tags, first the geometry tags.
  bool SendToTags(int32 id, void* data);

private:
  static int32 Resolve(int32 own, int32 inherited)
  {
    return own != MODE_UNDEF ? own : inherited == MODE_UNDEF ? MODE_ON : inherited;
  }
  void FreeCaches();
  // The cache values that every object of a cache takes from its origin.
  void MarkAsCacheOf(BaseObject* origin);
  // Applies the collected deformers to the deform copy; false when one fails or the break test stops.
  bool DeformCopy(BaseObject* copy, HierarchyState* state);
  // The parameters 910 and 911 set through the parent's global matrix (part -1: the whole vector).
  void SetGlobalPosition(const ContainerData& value, int32 part);
  void SetGlobalRotation(const ContainerData& value, int32 part);

  GeListHead tags_;
  Vector position_;
  Vector scale_{1.0f, 1.0f, 1.0f};
  Vector rotation_;
  Matrix rotationMatrix_;
  Matrix residualMatrix_;
  int32 editorMode_ = MODE_UNDEF;
  int32 renderMode_ = MODE_UNDEF;
  int32 deformMode_ = 0;
  int32 replacementType_ = 0;
  int32 cacheIndex_ = 0;
  int32 dirtyCounter_ = 0;
  int32 seenDirtyCounter_ = 0;
  int32 deformStamp_ = 0;
  int32 displayOption_ = 0;
  int32 displayFlag_ = 0;
  Vector displayVector_{1.0f, 1.0f, 1.0f};
  BaseObject* generatorCache_ = nullptr;
  BaseObject* deformCache_ = nullptr;
  BaseObject* cacheOrigin_ = nullptr;
  BaseObject* secondaryCache_ = nullptr;
  int32 cacheBuildFlags_ = 0;
  Real cacheBuildDetail_ = 0.0f;
  PoolList* currentDependencies_ = nullptr;
  PoolList* previousDependencies_ = nullptr;
};

// A bare object that keeps clones of another object's tags; while armed, its destruction gives them
// back to that object in place of its present ones.
class BackupTags : public BaseObject
{
public:
  ~BackupTags() override;
  bool Init(BaseObject* object);
  void Reset()
  {
    object_ = nullptr;
    armed_ = false;
  }

private:
  BaseObject* object_ = nullptr;
  bool armed_ = false;
};

// The points of a point object: the element count and array of its first point tag (5600).
int32 GetPointCount(const BaseObject* object);
Vector* GetPoints(const BaseObject* object);
// The element array of the n-th tag of the type when it is a variable tag, else null.
void* GetTagData(const BaseObject* object, int32 type, int32 n);
