// The host class of tag plug-ins: a tag whose plug-in item holds the plug-in's data and whose drawing
// and execution call the tag record. The same class stands for the built-in plug-in tag classes 5691,
// 5686 and 5687, whose item comes from the file.
#pragma once

#include "scene/base_tag.h"

class BaseDraw;
class PriorityList;

constexpr int32 NODE_TYPE_PLUGINTAG = 5691;

class PluginTag : public BaseTag
{
public:
  ~PluginTag() override;
  // The plug-in's id; 5691 without one.
  int32 GetType() const override;
  int32 GetDiskType() const override { return NODE_TYPE_PLUGINTAG; }
  bool IsInstanceOf(int32 type) const override;
  int32 GetPluginType() const override;
  bool GetPluginFlag() const override { return true; }
  // The first record's info; 3 without one.
  int32 GetInfo() const override;

  // Without the plug-in: 1.
  int32 Execute(BaseDocument* document, BaseObject* object, void* thread, int32 priority,
                int32 flags) override;
  // Only a tag with the expression bit is asked; every other one (and one without the plug-in) answers
  // true: the pass does not add it.
  bool AddToExecution(void* list) override;
  bool Draw(BaseObject* object, BaseDraw* view, void* drawData);

  static ListNode* Alloc();
};
