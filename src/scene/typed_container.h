// Typed container access of the scene core: values reached by ParameterId path (through sub-containers
// and into the values of custom data types), links to elements stored in containers, and the container
// helpers that element messages and value comparison use.
#pragma once

#include "foundation/ge_types.h"

class BaseContainer;
class BaseDocument;
class BaseList2D;
class ContainerData;
class ParameterId;

// Level data type that names a sub-container.
constexpr int32 PARAMETER_DTYPE_CONTAINER = 5;
constexpr int32 NODE_TYPE_OBJECT = 5155;
constexpr int32 NODE_TYPE_MATERIAL = 5702;

// What a custom data type offers when the parts of its values can be addressed by the levels of a
// ParameterId after its own. A type's operations object implements it beside CustomDataType.
class CustomDataPartAccess
{
public:
  virtual ~CustomDataPartAccess() = default;
  virtual bool GetPart(const void* data, const ParameterId& rest, ContainerData& out) = 0;
  virtual bool SetPart(void* data, const ParameterId& rest, const ContainerData& value) = 0;
  // Limits a value by a parameter's description container; false refuses it.
  virtual bool CheckValue(const BaseContainer& description, ContainerData& value)
  {
    (void)description;
    (void)value;
    return true;
  }
};

// The value at the path. Missing entries and sub-containers read as an empty value (true); false for a
// custom data type without part access, an entry of a conflicting type, or an empty id.
bool GetParameterByParameterId(const BaseContainer& container, const ParameterId& id, ContainerData& out);
// Stores the value at the path, making missing sub-containers and default custom values on the way.
bool SetParameterByParameterId(BaseContainer& container, const ParameterId& id, const ContainerData& value);

// An alias link to the element (an empty link for null) under the id; the element's identity is made on
// demand. False when memory runs out.
bool SetContainerLink(BaseContainer& container, int32 id, BaseList2D* element);
BaseList2D* GetContainerLink(const BaseContainer& container, int32 id, const BaseDocument* document, int32 type = 0);
BaseList2D* GetObjectLink(const BaseContainer& container, int32 id, const BaseDocument* document);
BaseList2D* GetMaterialLink(const BaseContainer& container, int32 id, const BaseDocument* document);

// Walks the id's levels through sub-containers (made empty where missing) and removes the entry of the
// last level. False when a level before the last is not a sub-container level.
bool RemoveParameterData(BaseContainer& container, const ParameterId& id);
// Same number of entries and, in order, equal ids, value types and values.
bool ContainersEqual(const BaseContainer& a, const BaseContainer& b);
