// The host class of object plug-ins: a scene object whose plug-in item holds the plug-in's data and
// whose generating, deforming, drawing, handle and execution operations call the object record. The
// same class stands for the built-in plug-in object class 5154, whose item comes from the file. A spline
// generator's contour is kept in a cache of its own. The type function of object plug-ins also registers
// the command that creates the object.
#pragma once

#include "hlv_object_plugin.h"
#include "scene/base_object.h"

class PriorityList;
class WorkerThread;

constexpr int32 NODE_TYPE_PLUGINOBJECT = 5154;
// The construction plane's plug-in: in pass 0 it draws only in the view whose scene camera it is.
constexpr int32 PLUGIN_ID_CONSTRUCTION_PLANE = 5153;

// The help text of an object's creation command; its argument is the object's name.
constexpr int32 IDS_PLUGIN_OBJECT_HELP = 13997;

class PluginObject : public BaseObject
{
public:
  ~PluginObject() override;
  // Read anew, the contour is built again.
  bool Read(HyperFile* file, int32 id, int32 level) override;
  bool Message(int32 id, void* data) override;
  // A change that marks the settings changed takes the contour cache.
  bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags) override;
  // The plug-in's id; 5154 without one.
  int32 GetType() const override;
  int32 GetDiskType() const override { return NODE_TYPE_PLUGINOBJECT; }
  bool IsInstanceOf(int32 type) const override;
  int32 GetPluginType() const override;
  bool GetPluginFlag() const override { return true; }
  // The first record's info; 0 without one.
  int32 GetInfo() const override;

  // The settings as the plug-in gives and takes them (messages 112001 and 112000); without the
  // plug-in's own answer the data container.
  void FillDataContainer(BaseContainer* container) override;
  void TakeDataContainer(const BaseContainer& container) override;
  // Message 112004 to the instance; true without the plug-in.
  bool AnnounceChange() override;
  // Info bit 0: the record's modify notification before the deformer is collected.
  void PrepareDeformer(BaseDocument* document) override;
  // Info bit 7: the contour cache, built on demand; else null.
  BaseObject* GetResultObject() override;
  // Info bit 0: the record's ModifyObject.
  bool Deform(BaseDocument* document, BaseObject* target, const Matrix& objectMatrix,
              const Matrix& deformerMatrix, Real detail, int32 flags, WorkerThread* breakTest) override;
  // Info bit 7: the contour spline's object (the cache kept while nothing changed); else info bit 2:
  // the record's GetVirtualObjects.
  BaseObject* Generate(HierarchyState* state, int32 flags) override;
  // The record's GetDimension; a vector it leaves at (-1, -1, -1) is the contour's answer for a
  // spline generator, else (0, 0, 0).
  Vector GetBoundingCenter() override;
  Vector GetBoundingRadius() override;
  // The record's Draw with pass 1, 0 and 2; true without the plug-in.
  int32 DrawPass1(BaseDraw* view) override;
  int32 DrawPass0(BaseDraw* view) override;
  int32 DrawPass2(BaseDraw* view) override;
  int32 DetectHandle(BaseDraw* view, int32 x, int32 y) override;
  // Handles: DetectHandle with the qualifier bits (1, 2) of the two flags; a handle found is grabbed
  // until the next detection. None is detected in the tool modes 5, 6 and 7.
  int32 DetectHandle(BaseDraw* view, int32 x, int32 y, bool first, bool second, int32 toolMode);
  // Moves the grabbed handle by the record's MoveHandle when the source (the object as the drag began)
  // is of this object's type; a moved handle takes the contour cache. Without a grabbed handle
  // BaseObject's operation and false.
  bool MoveHandle(BaseObject* source, const Vector& move);
  using BaseObject::MoveHandle;
  int32 GetHandle() const { return handle_; }

  // The spline built from the record's GetContour, or null; DeleteContour drops it.
  BaseObject* GetContour(BaseDocument* document, WorkerThread* thread);
  void DeleteContour();

  // The scene execution: the record's callbacks; without the plug-in 1 and false.
  int32 Execute(BaseDocument* document, WorkerThread* thread, int32 priority, int32 flags);
  bool AddToExecution(PriorityList* list);

  static ListNode* Alloc();

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  Vector Dimension(bool centre);
  int32 Draw(int32 pass, BaseDraw* view);
  bool BuildContour(BaseDocument* document, WorkerThread* thread);

  BaseObject* contour_ = nullptr;
  int32 handle_ = -1;
  int32 qualifier_ = 0;
  bool grabbed_ = false; // a handle was detected: moves go to the plug-in
};

// Registers the menu command that creates objects of a registered object plug-in (the same id, the name
// as registered, its info and the record's command icon); false when the command is refused.
bool RegisterObjectCreationCommand(int32 id, const String& name, int32 info, BaseBitmap* icon);
