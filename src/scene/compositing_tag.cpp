// The compositing tag: its record, the record's parameters and its chunk.
#include "scene/compositing_tag.h"

#include <new>

#include "foundation/hyper_file.h"
#include "resource/parameter_id.h"
#include "scene/tag_record.h"

namespace {

// Each entry ties a parameter id to the byte offset of its field in CompositingData, a flag for a
// Real field, and the id of the parameter that enables it, which is 0 where there is none.
#define ENTRY(id, field, real, enabledBy)                                                                    \
  {                                                                                                          \
    id, offsetof(CompositingData, field), real, enabledBy                                                    \
  }
// The buffer entries rely on consecutive ids. For example, COMPOSITINGTAG_BUFFER_ID_1 + 2 lives in
// bufferId[2] and depends on COMPOSITINGTAG_BUFFER_ENABLE_1 + 2.
const TagRecordEntry ENTRIES[] = {
  ENTRY(COMPOSITINGTAG_CAST_SHADOW, castShadow, false, 0),
  ENTRY(COMPOSITINGTAG_RECEIVE_SHADOW, receiveShadow, false, 0),
  ENTRY(COMPOSITINGTAG_SEEN_BY_CAMERA, seenByCamera, false, 0),
  ENTRY(COMPOSITINGTAG_SEEN_BY_RAYS, seenByRays, false, 0),
  ENTRY(COMPOSITINGTAG_BACKGROUND, background, false, 0),
  ENTRY(COMPOSITINGTAG_OPTION_C, optionC, false, 0),
  ENTRY(COMPOSITINGTAG_OPTION_A, optionA, false, 0),
  ENTRY(COMPOSITINGTAG_OPTION_B, optionB, false, 0),
  ENTRY(COMPOSITINGTAG_VALUE_A1, valueA1, false, COMPOSITINGTAG_OPTION_A),
  ENTRY(COMPOSITINGTAG_VALUE_A2, valueA2, false, COMPOSITINGTAG_OPTION_A),
  ENTRY(COMPOSITINGTAG_VALUE_B, valueB, true, COMPOSITINGTAG_OPTION_B),
  ENTRY(COMPOSITINGTAG_VALUE_A3, valueA3, true, COMPOSITINGTAG_OPTION_A),
  ENTRY(COMPOSITINGTAG_BUFFER_ENABLE_1, bufferEnable[0], false, 0),
  ENTRY(COMPOSITINGTAG_BUFFER_ENABLE_1 + 1, bufferEnable[1], false, 0),
  ENTRY(COMPOSITINGTAG_BUFFER_ENABLE_1 + 2, bufferEnable[2], false, 0),
  ENTRY(COMPOSITINGTAG_BUFFER_ENABLE_1 + 3, bufferEnable[3], false, 0),
  ENTRY(COMPOSITINGTAG_BUFFER_ENABLE_1 + 4, bufferEnable[4], false, 0),
  ENTRY(COMPOSITINGTAG_BUFFER_ENABLE_1 + 5, bufferEnable[5], false, 0),
  ENTRY(COMPOSITINGTAG_BUFFER_ID_1, bufferId[0], false, COMPOSITINGTAG_BUFFER_ENABLE_1),
  ENTRY(COMPOSITINGTAG_BUFFER_ID_1 + 1, bufferId[1], false, COMPOSITINGTAG_BUFFER_ENABLE_1 + 1),
  ENTRY(COMPOSITINGTAG_BUFFER_ID_1 + 2, bufferId[2], false, COMPOSITINGTAG_BUFFER_ENABLE_1 + 2),
  ENTRY(COMPOSITINGTAG_BUFFER_ID_1 + 3, bufferId[3], false, COMPOSITINGTAG_BUFFER_ENABLE_1 + 3),
  ENTRY(COMPOSITINGTAG_BUFFER_ID_1 + 4, bufferId[4], false, COMPOSITINGTAG_BUFFER_ENABLE_1 + 4),
  ENTRY(COMPOSITINGTAG_BUFFER_ID_1 + 5, bufferId[5], false, COMPOSITINGTAG_BUFFER_ENABLE_1 + 5),
};
#undef ENTRY
// The count comes from the array's size, so adding an entry needs no other change.
const TagRecordTable TABLE{ENTRIES, int32(sizeof ENTRIES / sizeof ENTRIES[0])};

} // namespace

// The record is handed over by address and size, so RecordTag reaches the fields through the
// table's offsets.
CompositingTag::CompositingTag()
    : RecordTag(NODE_TYPE_COMPOSITINGTAG, TAG_INFO_DISPLAY | TAG_INFO_KEEP, 16312, 144, 168, TABLE, &data_,
                sizeof data_)
{}

bool CompositingTag::Write(HyperFile* file)
{
  const CompositingData& d = data_;
  if (!BaseList2D::Write(file) ||
      !file->WriteChunkStart(NODE_TYPE_COMPOSITINGTAG, COMPOSITINGTAG_CHUNK_LEVEL))
    return false;
  // The file order is not the record order. Option A and its two ints follow background, the
  // buffer pairs follow valueA3, and optionC comes last. This sequence must stay in step with
  // Read.
  bool ok = file->WriteBool(d.castShadow != 0) && file->WriteBool(d.receiveShadow != 0) &&
            file->WriteBool(d.seenByCamera != 0) && file->WriteBool(d.seenByRays != 0) &&
            file->WriteBool(d.background != 0) && file->WriteBool(d.optionA != 0) &&
            file->WriteInt(d.valueA1) && file->WriteInt(d.valueA2) && file->WriteBool(d.optionB != 0) &&
            file->WriteFloat(d.valueB) && file->WriteFloat(d.valueA3);
  // Each buffer is written as an enable/id pair. The loop stops at the first failed write.
  for (int32 n = 0; ok && n < COMPOSITINGTAG_BUFFER_COUNT; ++n)
    ok = file->WriteBool(d.bufferEnable[n] != 0) && file->WriteInt(d.bufferId[n]);
  // The chunk is closed only when every value was written.
  return ok && file->WriteBool(d.optionC != 0) && file->WriteChunkEnd();
}

bool CompositingTag::Read(HyperFile* file, int32 id, int32 level)
{
  if (BaseTag::Read(file, id, level)) return true;
  if (id != NODE_TYPE_COMPOSITINGTAG) return false;
  CompositingData& d = data_;
  // Each level adds values at the end; a failed value leaves the rest as it was and the file's error
  // tells the reader.
  bool ok = level >= 0 && ReadTagSwitch(file, &d.castShadow) && ReadTagSwitch(file, &d.receiveShadow) &&
            ReadTagSwitch(file, &d.seenByCamera) && ReadTagSwitch(file, &d.seenByRays) &&
            ReadTagSwitch(file, &d.background);
  ok = ok && level > 0 && ReadTagSwitch(file, &d.optionA) && file->ReadInt(&d.valueA1) &&
       file->ReadInt(&d.valueA2);
  ok = ok && level >= 2 && ReadTagSwitch(file, &d.optionB) && file->ReadFloat(&d.valueB);
  ok = ok && level >= 3 && file->ReadFloat(&d.valueA3);
  for (int32 n = 0; ok && n < COMPOSITINGTAG_BUFFER_COUNT; ++n)
    ok = ReadTagSwitch(file, &d.bufferEnable[n]) && file->ReadInt(&d.bufferId[n]);
  // optionC is read only from level 4 chunks, after all the buffer pairs were read.
  if (ok && level >= 4) ReadTagSwitch(file, &d.optionC);
  // True is returned even after a partial read, because the chunk belonged to this tag.
  file->SkipToEndChunk();
  return true;
}

ListNode* CompositingTag::Alloc() { return new (std::nothrow) CompositingTag; }
