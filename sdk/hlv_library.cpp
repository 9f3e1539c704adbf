// The library lookup of the interface library, over the registry slots of the general table.
#include "hlv_library.h"

namespace {

constexpr int32 REGISTRY_TYPE_LIBRARY = 28;

LibraryHeader* FindRecord(int32 id)
{
  ApiGeneral* general = HlvGeneral();
  if (general == nullptr || general->RegistryFind == nullptr || general->GetRegistryEntry == nullptr)
    return nullptr;
  void* data = nullptr;
  if (!general->GetRegistryEntry(general->RegistryFind(id, REGISTRY_TYPE_LIBRARY), nullptr, nullptr, &data))
    return nullptr;
  return static_cast<LibraryHeader*>(data);
}

} // namespace

LibraryHeader* CheckLibrary(int32 id, std::size_t needed, LibraryHeader** cache)
{
  LibraryHeader* record = FindRecord(id);
  if (cache != nullptr) *cache = record;
  if (record == nullptr || record->size < 0 || std::size_t(record->size) < needed) return nullptr;
  return record;
}
