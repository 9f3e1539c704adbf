// Video-post elements.
#include "render/video_post.h"

#include <new>

#include "foundation/ge_registry.h"
#include "resource/module_register.h"

namespace {
template <int32 Id>
ListNode* AllocVideoPost()
{
  return new (std::nothrow) VideoPostElement(Id);
}
constexpr int32 VIDEOPOST_MODULE_PRIORITY = 3010;
NodePlugin g_records[VIDEOPOST_CLASS_COUNT];

int32 VideoPostStart() { return RegisterVideoPosts() ? 1 : 0; }

ModuleRegister g_module(VIDEOPOST_MODULE_PRIORITY, VideoPostStart, FreeVideoPosts);

} // namespace

const int32 VIDEOPOST_IDS[VIDEOPOST_CLASS_COUNT] = {1001007, 1001049, 1001009, 1001010, 1001012,
                                                    1001013, 1001014, 1001015, 1001008, 1001011};
const VideoPostAllocator VIDEOPOST_ALLOCATORS[VIDEOPOST_CLASS_COUNT] = {
  AllocVideoPost<1001007>, AllocVideoPost<1001049>, AllocVideoPost<1001009>, AllocVideoPost<1001010>,
  AllocVideoPost<1001012>, AllocVideoPost<1001013>, AllocVideoPost<1001014>, AllocVideoPost<1001015>,
  AllocVideoPost<1001008>, AllocVideoPost<1001011>,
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

bool RegisterVideoPosts()
{
  for (int32 i = 0; i < VIDEOPOST_CLASS_COUNT; ++i) {
    g_records[i].id = VIDEOPOST_IDS[i];
    g_records[i].allocElement = VIDEOPOST_ALLOCATORS[i];
    if (!RegisterNodePlugin(REGISTRYTYPE_VIDEOPOST, &g_records[i])) return false;
  }
  return true;
}

void FreeVideoPosts()
{
  for (int32 i = 0; i < VIDEOPOST_CLASS_COUNT; ++i) {
    RegistryEntry* found = RegistryFind(VIDEOPOST_IDS[i], REGISTRYTYPE_VIDEOPOST);
    if (found != nullptr && found->GetData() == &g_records[i]) delete found;
  }
}
