// Installation and lookup of libraries of functions in the registry.
#include "plugin/library.h"

#include "foundation/ge_registry.h"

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
  if (record == nullptr || record->size < 0 || std::size_t(record->size) < needed) return nullptr;
  return record;
}

bool RemoveLibrary(int32 id) { return RegistryRemove(id, REGISTRYTYPE_LIBRARY); }
