// The lookup of user-visible texts by resource id in the string tables of the chosen language, and
// the variant that puts a text in place of the first "#".
#pragma once

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

String GeLoadString(int32 id);
// The string of id with argument in place of its first "#".
String GeLoadStringArg(int32 id, const String& argument);
