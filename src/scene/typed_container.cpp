// Parameter paths through containers, container links and container comparison.
#include "scene/typed_container.h"

#include "foundation/base_container.h"
#include "foundation/custom_data_type.h"
#include "resource/parameter_id.h"
#include "scene/alias_link.h"

namespace {

// Looks up the registered custom data type for a level's data type; null when no plugin is
// registered for it, which every caller treats as failure.
CustomDataType* DataTypeOf(int32 type)
{
  const CustomDataTypeRecord* record = FindCustomDataTypePlugin(type);
  return record == nullptr ? nullptr : record->type;
}

// Copies the levels after index `after`. For a path of three levels (sub-container 1, vector 2,
// component) with after = 1, the result holds only the third level, which is the part the vector's
// type is asked about.
ParameterId RestOf(const ParameterId& id, int32 after)
{
  ParameterId rest;
  for (int32 i = after + 1; i < id.GetCount(); ++i) rest.PushLevel(id.GetLevel(i));
  return rest;
}

// The raw value that the data type's operations take: the payload of vectors and matrices and the
// instance of custom values; null for the other built-in kinds, whose types address no parts.
void* RawValueOf(const ContainerData& entry, int32 type) { return entry.GetCustomDataPtr(type); }

} // namespace

// Each level but the last either descends into a sub-container or hands the remaining levels to a
// custom data type and ends there, so only a pure sub-container path reaches the final plain read.
bool GetParameterByParameterId(const BaseContainer& container, const ParameterId& id, ContainerData& out)
{
  const int32 count = id.GetCount();
  // An empty id clears the output and fails.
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
      // A missing entry, or one that is not a container, at a sub-container level reads as an
      // empty value and still answers true.
      if (sub == nullptr) {
        out.Free();
        return true;
      }
      current = sub;
      continue;
    }
    CustomDataType* type = DataTypeOf(step.dtype);
    // An unregistered type returns before the output is cleared, so the output keeps whatever it
    // held.
    if (type == nullptr) return false;
    out.Free();
    // A nil entry counts as a missing value, while a stored value of another type is a conflict.
    if (entry->GetType() == DA_NIL) return true;
    if (entry->GetType() != step.dtype) return false;
    // What the operation answers does not matter: a part it does not know reads as empty.
    int32 flags = 0;
    ContainerData part;
    type->GetSubParameter(RawValueOf(*entry, step.dtype), RestOf(id, level), part, flags);
    out = part;
    return true;
  }
  // The last level of a plain path: the entry's value is copied into the output.
  out = *current->GetData(id.GetLevel(count - 1).id);
  return true;
}

// Walks the same path as GetParameterByParameterId but builds what is missing instead of reading
// it as empty.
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
        // Whatever sits under the id is removed first, so the new empty sub-container replaces it
        // instead of joining it.
        current->RemoveData(step.id);
        sub = current->InsContainer(step.id, BaseContainer());
        if (sub == nullptr) return false;
      }
      current = sub;
      continue;
    }
    CustomDataType* type = DataTypeOf(step.dtype);
    if (type == nullptr) return false;
    ContainerData* entry = current->GetDataPointer(step.id);
    // An existing value of another data type is a conflict and stays untouched.
    if (entry != nullptr && entry->GetStoredType() != DA_NIL && entry->GetType() != step.dtype) return false;
    int32 flags = 0;
    if (entry != nullptr && entry->GetStoredType() != DA_NIL) {
      // An operation that does not know the part changes nothing.
      type->SetSubParameter(RawValueOf(*entry, step.dtype), RestOf(id, level), value, flags);
      if ((flags & DATATYPE_FLAG_HANDLED) == 0) return false;
      // The value was changed in place through its raw data rather than through SetData, so the
      // container is marked dirty by hand.
      current->SetDirty();
      return true;
    }
    // A missing value starts as the type's default and is stored only when the part was set.
    ContainerData fresh;
    // The type check makes sure InitType really produced the requested type before its raw value
    // is handed on.
    if (!fresh.InitType(step.dtype) || fresh.GetType() != step.dtype) return false;
    type->SetSubParameter(RawValueOf(fresh, step.dtype), RestOf(id, level), value, flags);
    if ((flags & DATATYPE_FLAG_HANDLED) == 0) return false;
    // Storing only after the handled flag means a rejected part leaves no default value behind in
    // the container.
    return current->SetData(step.id, fresh);
  }
  return current->SetData(id.GetLevel(count - 1).id, value);
}

bool SetContainerLink(BaseContainer& container, int32 id, BaseList2D* element)
{
  AliasLink link;
  if (!link.SetLink(element)) return false;
  // The cast to ContainerLink selects the ContainerData constructor for links, so the entry is
  // stored as a link value.
  return container.SetData(id, ContainerData(static_cast<const ContainerLink&>(link)));
}

BaseList2D* GetContainerLink(const BaseContainer& container, int32 id, const BaseDocument* document,
                             int32 type)
{
  return container.GetLink(id, document, type);
}

// Same lookup, with the type fixed to the object node type; GetMaterialLink below fixes it to the
// material node type.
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
    // Custom data type levels are not supported here. Sub-containers already made for earlier
    // levels stay in place, for example the container under level 0 of (container 1, vector 2,
    // part).
    if (step.dtype != PARAMETER_DTYPE_CONTAINER) return false;
    BaseContainer* sub = current->GetContainerPointer(step.id);
    if (sub == nullptr) {
      current->RemoveData(step.id);
      sub = current->InsContainer(step.id, BaseContainer());
      if (sub == nullptr) return false;
    }
    current = sub;
  }
  // Removing an id that is absent still answers true.
  current->RemoveData(id.GetLevel(count - 1).id);
  return true;
}

// Both browsers advance together, so entries are compared position by position in browse order.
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
    // One container ran out before the other, so they hold different numbers of entries.
    if (moreA != moreB) return false;
    if (!moreA) return true;
    // Stored types are compared before IsEqual, so values of different stored types never reach
    // IsEqual.
    if (idA != idB || valueA->GetStoredType() != valueB->GetStoredType() || !valueA->IsEqual(*valueB))
      return false;
  }
}
