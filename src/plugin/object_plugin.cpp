// Object plug-ins: the object operations answered through the object record of the first item.
#include "plugin/object_plugin.h"

#include <new>

#include "foundation/ge_vector.h"
#include "hlv_object_plugin.h"

namespace {

// The first item's object record with its instance; null record without the plug-in.
struct Plugin
{
  const ObjectPluginRecord* record = nullptr;
  PluginDataBase* instance = nullptr;
};

Plugin PluginOf(const PluginObject& object)
{
  PluginDataBase* instance = object.GetInstance(0);
  if (instance == nullptr) return {};
  return {reinterpret_cast<const ObjectPluginRecord*>(object.GetItem(0)), instance};
}

} // namespace

PluginObject::~PluginObject() { FreeItems(); }

int32 PluginObject::GetType() const
{
  const PluginLayerItem* item = GetItemAt(0);
  return item != nullptr ? item->id : NODE_TYPE_PLUGINOBJECT;
}

bool PluginObject::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_PLUGINOBJECT || BaseObject::IsInstanceOf(type);
}

int32 PluginObject::GetPluginType() const { return PLUGINTYPE_OBJECT; }

int32 PluginObject::GetInfo() const
{
  const NodeData* record = GetItem(0);
  return record != nullptr ? record->head.info : 0;
}

bool PluginObject::Deform(BaseDocument* document, BaseObject* target, const Matrix& objectMatrix,
                          const Matrix& deformerMatrix, Real detail, int32 flags, WorkerThread* breakTest)
{
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || (GetInfo() & OBJECT_MODIFIER) == 0 ||
      plugin.record->ModifyObject == nullptr)
    return true;
  return plugin.record->ModifyObject(plugin.instance, this, target, document,
                                     const_cast<Matrix*>(&objectMatrix), const_cast<Matrix*>(&deformerMatrix),
                                     breakTest, detail, flags);
}

BaseObject* PluginObject::Generate(HierarchyState* state, int32 flags)
{
  (void)flags;
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || (GetInfo() & OBJECT_GENERATOR) == 0 ||
      plugin.record->GetVirtualObjects == nullptr)
    return nullptr;
  return plugin.record->GetVirtualObjects(plugin.instance, this, state);
}

Vector PluginObject::Dimension(bool centre)
{
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || plugin.record->GetDimension == nullptr) return Vector();
  // The vector asked for starts at (-1, -1, -1): one the plug-in leaves there was not answered.
  const Vector unset(-1.0f, -1.0f, -1.0f);
  Vector mid = centre ? unset : Vector();
  Vector size = centre ? Vector() : unset;
  plugin.record->GetDimension(plugin.instance, this, &mid, &size);
  const Vector& answer = centre ? mid : size;
  return answer.x != -1.0f || answer.y != -1.0f || answer.z != -1.0f ? answer : Vector();
}

Vector PluginObject::GetBoundingCenter() { return Dimension(true); }

Vector PluginObject::GetBoundingRadius() { return Dimension(false); }

int32 PluginObject::Draw(int32 pass, BaseDraw* view)
{
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || plugin.record->Draw == nullptr) return 1;
  return plugin.record->Draw(plugin.instance, this, pass, view, nullptr) ? 1 : 0;
}

int32 PluginObject::DrawPass1(BaseDraw* view) { return Draw(1, view); }
int32 PluginObject::DrawPass0(BaseDraw* view) { return Draw(0, view); }
int32 PluginObject::DrawPass2(BaseDraw* view) { return Draw(2, view); }

int32 PluginObject::DetectHandle(BaseDraw* view, int32 x, int32 y)
{
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || plugin.record->DetectHandle == nullptr)
    return BaseObject::DetectHandle(view, x, y);
  return plugin.record->DetectHandle(plugin.instance, this, view, x, y, 0);
}

int32 PluginObject::Execute(BaseDocument* document, WorkerThread* thread, int32 priority, int32 flags)
{
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || plugin.record->Execute == nullptr) return 1;
  return plugin.record->Execute(plugin.instance, this, document, thread, priority, flags);
}

bool PluginObject::AddToExecution(PriorityList* list)
{
  const Plugin plugin = PluginOf(*this);
  if (plugin.record == nullptr || plugin.record->AddToExecution == nullptr) return false;
  return plugin.record->AddToExecution(plugin.instance, this, list);
}

ListNode* PluginObject::Alloc() { return new (std::nothrow) PluginObject; }
