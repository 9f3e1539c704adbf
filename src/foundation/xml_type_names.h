// The type-name table of the XML form of chunked files: readable element names of chunk ids.
#pragma once

#include "foundation/ge_types.h"

struct TypeNameRecord
{
  char name[64];
  int32 id;
};

constexpr int32 TYPENAME_RECORD_COUNT = 333;
// The records, then a terminating record with an empty name and the id -1.
extern const TypeNameRecord TypeNameTable[TYPENAME_RECORD_COUNT + 1];

// The name of the first record with the id, or null.
const char* FindTypeName(int32 id);
// The id of the first record whose name is exactly these bytes (case-sensitive), or 0.
int32 FindTypeNameId(const char* name, int32 length);
