// Libraries of functions: records of function pointers that the host installs under fixed ids, so that
// plug-ins reach host services without linking against the program. A record starts with a header
// {version, size in bytes}; callers look a library up with the size they need and use only the slots
// that the installed record covers, so older, shorter records stay usable.
#pragma once

#include <cstddef>

#include "foundation/ge_types.h"

struct LibraryHeader
{
  int32 version = 0;
  int32 size = 0; // sizeof the whole record, header included
};

// Writes version and size into the record's header and registers it under the id (registry type 28);
// false when the id is taken or memory runs out. The record is not copied and must outlive the
// registration.
bool InstallLibrary(int32 id, LibraryHeader* record, int32 version, int32 size);
// The record installed under the id when it is at least needed bytes long; null otherwise.
LibraryHeader* FindLibrary(int32 id, std::size_t needed);
// Removes the registration (module ends and tests).
bool RemoveLibrary(int32 id);

// The size a caller needs to reach a member of a record type: offsetof(Record, member) + its size.
#define LIBRARY_NEEDS(Record, member) (offsetof(Record, member) + sizeof(Record::member))
