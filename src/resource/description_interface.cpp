// The installed description factory.
#include "resource/description_interface.h"

#include <atomic>

namespace {
// Null until SetDescriptionFactory installs one; being atomic, installing and allocating need no
// lock.
std::atomic<DescriptionFactory> g_factory{nullptr};
} // namespace

void SetDescriptionFactory(DescriptionFactory factory)
{
  g_factory.store(factory);
}

Description* AllocDescription()
{
  DescriptionFactory factory = g_factory.load();
  // Null while no factory is installed.
  return factory != nullptr ? factory() : nullptr;
}

void FreeDescription(Description** description)
{
  // A null handle is ignored; deleting a null description is harmless.
  if (description == nullptr) return;
  delete *description;
  *description = nullptr;
}
