// Installation and lookup of libraries of functions in the registry.
#include "plugin/library.h"

#include "foundation/base_container.h"
#include "foundation/ge_registry.h"

// The record itself is stored in the registry, not a copy of it. It must be at least a header
// long, and an id that is already registered is refused before anything is changed. Version and
// size are stamped into the caller's header just before registering.
bool InstallLibrary(int32 id, LibraryHeader* record, int32 version, int32 size)
{
  if (record == nullptr || size < int32(sizeof(LibraryHeader))) return false;
  if (RegistryFind(id, REGISTRYTYPE_LIBRARY) != nullptr) return false;
  record->version = version;
  record->size = size;
  return RegistryAdd(id, REGISTRYTYPE_LIBRARY, record);
}

LibraryHeader* FindLibrary(int32 id, std::size_t needed)
{
  RegistryEntry* entry = RegistryFind(id, REGISTRYTYPE_LIBRARY);
  auto* record = entry != nullptr ? static_cast<LibraryHeader*>(entry->GetData()) : nullptr;
  // A negative size is refused first, because converting it to size_t would give a huge value that
  // passes any needed check.
  if (record == nullptr || record->size < 0 || std::size_t(record->size) < needed) return nullptr;
  return record;
}

bool RemoveLibrary(int32 id) { return RegistryRemove(id, REGISTRYTYPE_LIBRARY); }

namespace {

// The functions of the two libraries as their client calls see them.
struct PaintQueryLibrary
{
  LibraryHeader header;
  void (*reserved0)();
  int32 (*Query)(int32 value);
};

struct ContainerQueryLibrary
{
  LibraryHeader header;
  void (*reserved[34])();
  void (*Fill)(int32 value, BaseContainer* out);
};
// Fill must sit behind exactly 34 reserved slots; adding or removing one breaks this at compile
// time.
static_assert(LIBRARY_NEEDS(ContainerQueryLibrary, Fill) == LibrarySlotNeeds(34));

} // namespace

int32 PaintLibraryQuery(int32 value)
{
  auto* library = reinterpret_cast<PaintQueryLibrary*>(
    FindLibrary(LIBRARY_PAINT_QUERY, LIBRARY_NEEDS(PaintQueryLibrary, Query)));
  // The result is -1 when the library is missing, too short for slot 1, or the slot is empty.
  return library != nullptr && library->Query != nullptr ? library->Query(value) : -1;
}

BaseContainer ContainerLibraryQuery(int32 value)
{
  // The container keeps id -1 and stays empty unless the library's Fill writes into it.
  BaseContainer result(-1);
  auto* library = reinterpret_cast<ContainerQueryLibrary*>(
    FindLibrary(LIBRARY_CONTAINER_QUERY, LIBRARY_NEEDS(ContainerQueryLibrary, Fill)));
  if (library != nullptr && library->Fill != nullptr) library->Fill(value, &result);
  return result;
}
