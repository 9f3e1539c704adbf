// Restriction tags: defaults, the old container chunk, the display name and the enabling of strengths.
#include "scene/restriction_tag.h"

#include <new>

#include "foundation/hyper_file.h"
#include "resource/ge_load_string.h"
#include "resource/parameter_id.h"

namespace {
constexpr int32 STRING_RESTRICTION_KIND = 13903;
constexpr int32 STRING_RESTRICTION_TAG = 16323;
} // namespace

RestrictionTag::RestrictionTag()
    : BuiltinTag(NODE_TYPE_RESTRICTIONTAG, TAG_INFO_DISPLAY, STRING_RESTRICTION_TAG, 144, 96)
{
  // Every strength starts at 1, the same value GetEntryStrength falls back to when the settings
  // hold none.
  for (int32 n = 0; n < RESTRICTION_ENTRIES; ++n) GetSettings().SetFloat(RESTRICTIONTAG_VAL_01 + n, 1.0f);
}

bool RestrictionTag::Read(HyperFile* file, int32 id, int32 level)
{
  // The base reader gets each chunk first, and only a chunk it declines is tried here.
  if (BaseTag::Read(file, id, level)) return true;
  // Only the tag's own chunk from files of FILE_VERSION_OLD_TAG or older holds the whole
  // container; anything else is declined so the caller can go on.
  if (id != NODE_TYPE_RESTRICTIONTAG || file->GetFileVersion() > FILE_VERSION_OLD_TAG) return false;
  // Read aside, so that a damaged container leaves the tag's settings as they were.
  BaseContainer settings;
  if (!file->ReadContainer(&settings, true)) return true;
  GetSettings() = settings;
  // After a good read the file is moved to the chunk end, even when the container took up less
  // than the chunk.
  file->SkipToEndChunk();
  return true;
}

String RestrictionTag::GetPluginDisplayName() const
{
  String text = GeLoadString(STRING_RESTRICTION_KIND);
  // Empty names are left out: names "A", "" and "B" give the kind followed by |"A"|"B".
  for (int32 n = 0; n < RESTRICTION_ENTRIES; ++n) {
    const String name = GetEntryName(n);
    if (!name.IsEmpty()) text += String("|\"") + name + String("\"");
  }
  return text;
}

bool RestrictionTag::GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                                          const void* further)
{
  const int32 first = id.GetLevel(0).id;
  // The six ids from RESTRICTIONTAG_VAL_01 are the strengths; VAL_01 + 2 belongs to entry 2 and is
  // enabled only while name 2 is non-empty.
  if (first >= RESTRICTIONTAG_VAL_01 && first < RESTRICTIONTAG_VAL_01 + RESTRICTION_ENTRIES)
    return !GetEntryName(first - RESTRICTIONTAG_VAL_01).IsEmpty();
  return BaseTag::GetParameterEnabling(id, value, flags, further);
}

ListNode* RestrictionTag::Alloc() { return new (std::nothrow) RestrictionTag; }
