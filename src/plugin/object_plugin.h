// The host class of object plug-ins: a scene object whose plug-in item holds the plug-in's data and
// whose generating, deforming, drawing, handle and execution operations call the object record. The
// same class stands for the built-in plug-in object class 5154, whose item comes from the file.
#pragma once

#include "scene/base_object.h"

class PriorityList;
class WorkerThread;

constexpr int32 NODE_TYPE_PLUGINOBJECT = 5154;

class PluginObject : public BaseObject
{
public:
  ~PluginObject() override;
  // The plug-in's id; 5154 without one.
  int32 GetType() const override;
  int32 GetDiskType() const override { return NODE_TYPE_PLUGINOBJECT; }
  bool IsInstanceOf(int32 type) const override;
  int32 GetPluginType() const override;
  bool GetPluginFlag() const override { return true; }
  // The first record's info; 0 without one.
  int32 GetInfo() const override;

  // Info bit 0: the record's ModifyObject.
  bool Deform(BaseDocument* document, BaseObject* target, const Matrix& objectMatrix,
              const Matrix& deformerMatrix, Real detail, int32 flags, WorkerThread* breakTest) override;
  // Info bit 2: the record's GetVirtualObjects.
  BaseObject* Generate(HierarchyState* state, int32 flags) override;
  // The record's GetDimension; a vector it leaves at (-1, -1, -1) answers (0, 0, 0).
  Vector GetBoundingCenter() override;
  Vector GetBoundingRadius() override;
  int32 DrawPass1(BaseDraw* view) override;
  int32 DrawPass0(BaseDraw* view) override;
  int32 DrawPass2(BaseDraw* view) override;
  int32 DetectHandle(BaseDraw* view, int32 x, int32 y) override;

  // The scene execution: the record's callbacks; without the plug-in 1 and false.
  int32 Execute(BaseDocument* document, WorkerThread* thread, int32 priority, int32 flags);
  bool AddToExecution(PriorityList* list);

  static ListNode* Alloc();

private:
  Vector Dimension(bool centre);
  int32 Draw(int32 pass, BaseDraw* view);
};
