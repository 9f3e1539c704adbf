// Parameter paths through containers, container links and container comparison.
#include "scene/typed_container.h"

#include "foundation/base_container.h"
#include "foundation/custom_data_type.h"
#include "resource/parameter_id.h"
#include "scene/alias_link.h"

namespace {

CustomDataPartAccess* PartAccessOf(int32 type)
{
  const CustomDataTypeRecord* record = FindCustomDataTypePlugin(type);
  return record == nullptr ? nullptr : dynamic_cast<CustomDataPartAccess*>(record->type);
}

ParameterId RestOf(const ParameterId& id, int32 after)
{
  ParameterId rest;
  for (int32 i = after + 1; i < id.GetCount(); ++i) rest.PushLevel(id.GetLevel(i));
  return rest;
}

} // namespace

bool GetParameterByParameterId(const BaseContainer& container, const ParameterId& id, ContainerData& out)
{
  const int32 count = id.GetCount();
  if (count <= 0) {
    out.Free();
    return false;
  }
  const BaseContainer* current = &container;
  for (int32 level = 0; level + 1 < count; ++level) {
    const ParameterIdLevel& step = id.GetLevel(level);
    const ContainerData* entry = current->GetData(step.id);
    if (step.dtype == PARAMETER_DTYPE_CONTAINER) {
      BaseContainer* sub = entry->GetType() == DA_CONTAINER ? entry->GetContainer() : nullptr;
      if (sub == nullptr) {
        out.Free();
        return true;
      }
      current = sub;
      continue;
    }
    CustomDataPartAccess* access = PartAccessOf(step.dtype);
    if (access == nullptr) return false;
    if (entry->GetType() == step.dtype) return access->GetPart(entry->GetCustomDataPtr(step.dtype), RestOf(id, level), out);
    if (entry->GetType() != DA_NIL) return false;
    out.Free();
    return true;
  }
  out = *current->GetData(id.GetLevel(count - 1).id);
  return true;
}

bool SetParameterByParameterId(BaseContainer& container, const ParameterId& id, const ContainerData& value)
{
  const int32 count = id.GetCount();
  if (count <= 0) return false;
  BaseContainer* current = &container;
  for (int32 level = 0; level + 1 < count; ++level) {
    const ParameterIdLevel& step = id.GetLevel(level);
    if (step.dtype == PARAMETER_DTYPE_CONTAINER) {
      BaseContainer* sub = current->GetContainerPointer(step.id);
      if (sub == nullptr) {
        current->RemoveData(step.id);
        sub = current->InsContainer(step.id, BaseContainer());
        if (sub == nullptr) return false;
      }
      current = sub;
      continue;
    }
    CustomDataPartAccess* access = PartAccessOf(step.dtype);
    if (access == nullptr) return false;
    ContainerData* entry = current->GetDataPointer(step.id);
    if (entry == nullptr) {
      ContainerData fresh;
      if (!fresh.InitType(step.dtype) || !current->InsData(step.id, fresh)) return false;
      entry = current->GetDataPointer(step.id);
      if (entry == nullptr) return false;
    } else if (entry->GetStoredType() == DA_NIL) {
      if (!entry->InitType(step.dtype)) return false;
    }
    if (entry->GetType() != step.dtype) return false;
    const bool ok = access->SetPart(entry->GetCustomDataPtr(step.dtype), RestOf(id, level), value);
    if (ok) current->SetDirty();
    return ok;
  }
  return current->SetData(id.GetLevel(count - 1).id, value);
}

bool SetContainerLink(BaseContainer& container, int32 id, BaseList2D* element)
{
  AliasLink link;
  if (!link.SetLink(element)) return false;
  return container.SetData(id, ContainerData(static_cast<const ContainerLink&>(link)));
}

BaseList2D* GetContainerLink(const BaseContainer& container, int32 id, const BaseDocument* document, int32 type)
{
  return container.GetLink(id, document, type);
}

BaseList2D* GetObjectLink(const BaseContainer& container, int32 id, const BaseDocument* document)
{
  return container.GetLink(id, document, NODE_TYPE_OBJECT);
}

BaseList2D* GetMaterialLink(const BaseContainer& container, int32 id, const BaseDocument* document)
{
  return container.GetLink(id, document, NODE_TYPE_MATERIAL);
}

bool RemoveParameterData(BaseContainer& container, const ParameterId& id)
{
  const int32 count = id.GetCount();
  if (count <= 0) return false;
  BaseContainer* current = &container;
  for (int32 level = 0; level + 1 < count; ++level) {
    const ParameterIdLevel& step = id.GetLevel(level);
    if (step.dtype != PARAMETER_DTYPE_CONTAINER) return false;
    BaseContainer* sub = current->GetContainerPointer(step.id);
    if (sub == nullptr) {
      current->RemoveData(step.id);
      sub = current->InsContainer(step.id, BaseContainer());
      if (sub == nullptr) return false;
    }
    current = sub;
  }
  current->RemoveData(id.GetLevel(count - 1).id);
  return true;
}

bool ContainersEqual(const BaseContainer& a, const BaseContainer& b)
{
  if (&a == &b) return true;
  ContainerBrowser left(&a), right(&b);
  for (;;) {
    int32 idA = 0, idB = 0;
    ContainerData* valueA = nullptr;
    ContainerData* valueB = nullptr;
    const bool moreA = left.GetNext(&idA, &valueA);
    const bool moreB = right.GetNext(&idB, &valueB);
    if (moreA != moreB) return false;
    if (!moreA) return true;
    if (idA != idB || valueA->GetStoredType() != valueB->GetStoredType() || !valueA->IsEqual(*valueB)) return false;
  }
}
