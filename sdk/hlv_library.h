// Libraries of functions by id: records of function pointers that a module installs under an id so
// that others call them without linking. A record is {version, size in bytes, functions...}; a caller
// checks that the size covers the function it wants and calls it only then, so that an older, shorter
// record stays usable and a missing library only gives the caller's default.
#pragma once

#include "hlv_api.h"

struct LibraryHeader
{
  int32 version = 0;
  int32 size = 0; // sizeof the whole record, header included
};

// The size a caller needs to reach a member of a record type: offsetof(Record, member) + its size.
#define LIBRARY_NEEDS(Record, member) (offsetof(Record, member) + sizeof(Record::member))
// The size that covers function slot n of a record whose functions follow the header.
constexpr std::size_t LibrarySlotNeeds(int32 slot)
{
  return sizeof(LibraryHeader) + (std::size_t(slot) + 1) * sizeof(void (*)());
}

// The record installed under the id when it covers needed bytes, else null. The cache (may be null)
// keeps the record once found; it is confirmed against the registry on every call, so that a record
// whose library was removed (or replaced) is never used again.
LibraryHeader* CheckLibrary(int32 id, std::size_t needed, LibraryHeader** cache);
