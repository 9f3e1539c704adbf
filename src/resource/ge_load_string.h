// The lookup of user-visible texts by resource id in the string tables of the chosen language, and
// the variants that put texts in place of "#" placeholders.
#pragma once

#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

// The text of an id that no table holds.
constexpr const char* GE_STRING_NOT_FOUND = "StrNotFound";

// The text of id; GE_STRING_NOT_FOUND when no table holds it. Before the tables are loaded and after
// they are freed: empty, except for the file errors 11968-11974 and out of memory 10002, which have
// built-in English texts so that a resource file missing at start-up is still reported. The
// reference stays valid until the tables are freed.
const String& GeLoadString(int32 id);
// The string of id with each argument in turn in place of the first "#" of the text so far (searched
// from the start, so a "#" inside an argument takes the next one); arguments beyond the last "#" are
// ignored. Empty when the text is.
String GeLoadStringArg(int32 id, const String& argument);
String GeLoadStringArg2(int32 id, const String& a, const String& b);
String GeLoadStringArg3(int32 id, const String& a, const String& b, const String& c);
String GeLoadStringArg4(int32 id, const String& a, const String& b, const String& c, const String& d);
