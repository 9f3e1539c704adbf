// Video-post elements.
#include "render/video_post.h"

#include <new>

#include "foundation/ge_registry.h"

namespace {
template <int32 Id>
BaseList2D* AllocVideoPost()
{
  return new (std::nothrow) VideoPostElement(Id);
}
} // namespace

const int32 VIDEOPOST_IDS[8] = {1001007, 1001049, 1001009, 1001010, 1001012, 1001013, 1001014, 1001015};
const VideoPostAllocator VIDEOPOST_ALLOCATORS[8] = {
  AllocVideoPost<1001007>, AllocVideoPost<1001049>, AllocVideoPost<1001009>, AllocVideoPost<1001010>,
  AllocVideoPost<1001012>, AllocVideoPost<1001013>, AllocVideoPost<1001014>, AllocVideoPost<1001015>,
};

Atom* VideoPostElement::GetClone(int32 flags, AliasTable* translator)
{
  auto* clone = new (std::nothrow) VideoPostElement(type_);
  if (clone == nullptr) return nullptr;
  clone->SetRegistryEntry(GetRegistryEntry());
  if (!CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}
