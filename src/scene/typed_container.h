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

// The value at the path. A level of data type 5 names a sub-container; a level of any other data type
// before the last names a value of that registered data type, whose sub-parameter operation reads the
// part that the remaining levels address (a vector's component, a matrix's axis ...). Missing entries,
// sub-containers and parts read as an empty value (true); false for an unregistered data type, an entry
// of a conflicting type, or an empty id.
bool GetParameterByParameterId(const BaseContainer& container, const ParameterId& id, ContainerData& out);
// Stores the value at the path, making missing sub-containers and default values of the data types on
// the way. False when nothing was stored: an empty id, an unregistered data type, a conflicting entry,
// or a part that the data type does not know.
bool SetParameterByParameterId(BaseContainer& container, const ParameterId& id, const ContainerData& value);

// An alias link to the element (an empty link for null) under the id; the element's identity is made on
// demand. False when memory runs out.
bool SetContainerLink(BaseContainer& container, int32 id, BaseList2D* element);
BaseList2D* GetContainerLink(const BaseContainer& container, int32 id, const BaseDocument* document,
                             int32 type = 0);
BaseList2D* GetObjectLink(const BaseContainer& container, int32 id, const BaseDocument* document);
BaseList2D* GetMaterialLink(const BaseContainer& container, int32 id, const BaseDocument* document);

// Walks the id's levels through sub-containers (made empty where missing) and removes the entry of the
// last level. False when a level before the last is not a sub-container level.
bool RemoveParameterData(BaseContainer& container, const ParameterId& id);
// Same number of entries and, in order, equal ids, value types and values.
bool ContainersEqual(const BaseContainer& a, const BaseContainer& b);
