// The display tag and its settings record.
#include "scene/display_tag.h"

#include <new>

#include "foundation/hyper_file.h"
#include "resource/parameter_id.h"
#include "scene/tag_record.h"

namespace {

// Each entry ties a parameter id to the byte offset of its field in DisplayTagData, a flag for a
// Real field, and the id of the switch that enables it, which is 0 where there is none.
#define ENTRY(id, field, real, enabledBy)                                                                    \
  {                                                                                                          \
    id, offsetof(DisplayTagData, field), real, enabledBy                                                     \
  }
// lod and visibility are the only Real fields. Every value except the switches is enabled by its
// own switch.
const TagRecordEntry ENTRIES[] = {
  ENTRY(DISPLAYTAG_LOD, lodSwitch, false, 0),
  ENTRY(DISPLAYTAG_AFFECT_DISPLAY, displayModeSwitch, false, 0),
  ENTRY(DISPLAYTAG_AFFECT_BACKCULL, backfaceSwitch, false, 0),
  ENTRY(DISPLAYTAG_AFFECT_TEXTURES, texturesSwitch, false, 0),
  ENTRY(DISPLAYTAG_AFFECT_VISIBILITY, visibilitySwitch, false, 0),
  ENTRY(DISPLAYTAG_DISPLAY, displayMode, false, DISPLAYTAG_AFFECT_DISPLAY),
  ENTRY(DISPLAYTAG_BACKCULL, backfaceCulling, false, DISPLAYTAG_AFFECT_BACKCULL),
  ENTRY(DISPLAYTAG_TEXTURES, textures, false, DISPLAYTAG_AFFECT_TEXTURES),
  ENTRY(DISPLAYTAG_LODVAL, lod, true, DISPLAYTAG_LOD),
  ENTRY(DISPLAYTAG_VISIBILITY, visibility, true, DISPLAYTAG_AFFECT_VISIBILITY),
};
#undef ENTRY
const TagRecordTable TABLE{ENTRIES, int32(sizeof ENTRIES / sizeof ENTRIES[0])};

} // namespace

bool DisplayTagData::Write(HyperFile* file) const
{
  // The false flags and the zero vector fill slots that Read consumes into throwaway values. Their
  // positions must match Read exactly.
  return file->WriteChunkStart(CHUNK_DISPLAYTAG_DATA, DISPLAYTAG_CHUNK_LEVEL) &&
         file->WriteInt(displayMode) && file->WriteBool(false) && file->WriteBool(false) &&
         file->WriteBool(backfaceCulling != 0) && file->WriteBool(textures != 0) &&
         file->WriteBool(lodSwitch != 0) && file->WriteFloat(lod) &&
         file->WriteBool(displayModeSwitch != 0) && file->WriteBool(backfaceSwitch != 0) &&
         file->WriteBool(texturesSwitch != 0) && file->WriteBool(false) &&
         file->WriteBool(visibilitySwitch != 0) && file->WriteFloat(visibility) &&
         file->WriteVector(Vector()) && file->WriteChunkEnd();
}

bool DisplayTagData::Read(HyperFile* file, int32 id, int32 level)
{
  // Any other id returns false, so DisplayTag::Read reports the chunk as not its own.
  if (id != CHUNK_DISPLAYTAG_DATA) return false;
  int32 unused = 0;
  Vector unusedVector;
  bool ok = level >= 0 && file->ReadInt(&displayMode) && ReadTagSwitch(file, &unused) &&
            ReadTagSwitch(file, &unused) && ReadTagSwitch(file, &backfaceCulling) &&
            ReadTagSwitch(file, &textures);
  // The three switches are forced on before the level 1 values are read, so a level 1 chunk still
  // reads lodSwitch and lod.
  if (ok && level < 2) {
    // Files before the switches showed these three values always.
    displayModeSwitch = backfaceSwitch = texturesSwitch = 1;
  }
  // Level 1 adds the lod switch and value. Level 2 adds the remaining switches, the visibility and
  // a trailing vector. A level 0 chunk therefore keeps the default lod and visibility.
  ok = ok && level >= 1 && ReadTagSwitch(file, &lodSwitch) && file->ReadFloat(&lod);
  ok = ok && level >= 2 && ReadTagSwitch(file, &displayModeSwitch) && ReadTagSwitch(file, &backfaceSwitch) &&
       ReadTagSwitch(file, &texturesSwitch) && ReadTagSwitch(file, &unused) &&
       ReadTagSwitch(file, &visibilitySwitch) && file->ReadFloat(&visibility) &&
       file->ReadVector(&unusedVector);
  file->SkipToEndChunk();
  return true;
}

DisplayTag::DisplayTag()
    : RecordTag(NODE_TYPE_DISPLAYTAG, TAG_INFO_DISPLAY | TAG_INFO_KEEP, 16313, 168, 168, TABLE, &data_,
                sizeof data_)
{}

// The base data is written first and then the tag's own chunk. Failure of either gives false.
bool DisplayTag::Write(HyperFile* file) { return BaseList2D::Write(file) && data_.Write(file); }

bool DisplayTag::Read(HyperFile* file, int32 id, int32 level)
{
  // The base tag sees each chunk first. Only chunks it does not take go to the record.
  return BaseTag::Read(file, id, level) || data_.Read(file, id, level);
}

ListNode* DisplayTag::Alloc() { return new (std::nothrow) DisplayTag; }
