// Custom and resource data types in the node-graph interface: a custom data type becomes a value type
// and a resource data type a data type, so that node graphs can carry their values. The records hold
// adapters that only forward to the type's own operations; the type object of a value type is the
// custom data type's registration record.
#pragma once

#include "foundation/ge_types.h"

struct CustomDataTypeRecord;

// Registers the custom data type of that id as a value type; false when the interface knows the id
// already, the type is not registered, or the interface (or its function) is missing or refuses.
bool RegisterCustomValueType(int32 id);
// Registers the resource data type of that id as a data type on the base value type; false as above.
bool RegisterResourceDataType(int32 id, int32 baseValueType);
// Deletes the node-graph records whose type object is the registration (its type is going away).
void ForgetGraphRegistrations(const void* registration);

// The placeholders of the node-graph interface: the value type 400007000 and the data type 400006000 on
// it, for values whose type is not known. False when the interface refuses them.
bool RegisterUndefinedDataType();
bool RegisterUndefinedGraphType();
// Removes both placeholders and frees what RegisterUndefinedDataType made.
void FreeUndefinedTypes();

// Name strings of the placeholders.
constexpr int32 IDS_GRAPH_UNDEFINED_DATATYPE = 16663;
constexpr int32 IDS_GRAPH_UNDEFINED_VALUETYPE = 16664;
