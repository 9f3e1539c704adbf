// Libraries of functions: records of function pointers that the host installs under fixed ids, so that
// plug-ins reach host services without linking against the program. A record starts with a header
// {version, size in bytes}; callers look a library up with the size they need and use only the slots
// that the installed record covers, so older, shorter records stay usable.
#pragma once

#include <cstddef>

#include "foundation/ge_types.h"
#include "hlv_library.h"

class BaseContainer;

// Writes version and size into the record's header and registers it under the id (registry type 28);
// false when the id is taken or memory runs out. The record is not copied and must outlive the
// registration.
bool InstallLibrary(int32 id, LibraryHeader* record, int32 version, int32 size);
// The record installed under the id when it is at least needed bytes long; null otherwise.
LibraryHeader* FindLibrary(int32 id, std::size_t needed);
// Removes the registration (module ends and tests).
bool RemoveLibrary(int32 id);

// Library ids with defaults of their own when the library is missing.
constexpr int32 LIBRARY_PAINT_QUERY = 1009310;     // slot 1 answers -1 when missing
constexpr int32 LIBRARY_CONTAINER_QUERY = 1009371; // slot 34 answers an empty container when missing

// The client calls of those two slots, as the interface library makes them.
int32 PaintLibraryQuery(int32 value);
BaseContainer ContainerLibraryQuery(int32 value);
