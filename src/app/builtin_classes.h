// The registration of the built-in classes and file kinds: one table, registered in its order by a
// start function of module band 0-9999, so that every element can be made by id (NewNodeById) and
// every built-in file kind is found by file identification.
#pragma once

#include "foundation/ge_types.h"

class BaseList2D;
class ListNode;

// One row: the id and registry type, and either an allocator (classes) or a record (file kinds).
// A row with neither is a class that does not exist yet: it is left out at registration.
struct BuiltinClass
{
  int32 id;
  int32 registryType;
  ListNode* (*alloc)();
  void* record;
};

// The module's priority in band 0-9999.
constexpr int32 BUILTIN_CLASSES_PRIORITY = 3000;

// The table in registration order.
const BuiltinClass* GetBuiltinClasses(int32* count);
// Registers the table's rows in order; false at the first id already present in its type (a second
// registration fails). The module's start function.
bool RegisterBuiltinClasses();
// Removes the registrations that RegisterBuiltinClasses made (the module's end).
void FreeBuiltinClasses();

// NewNodeById(id, materials), then the material initialisation; a failed one destroys the material.
BaseList2D* NewMaterialById(int32 id);
