// The display tag: per-object overrides of how views draw an object and its children (display mode,
// back-face culling, textures, level of detail, visibility), each value with its own switch. The
// settings live in a DisplayTagData record, written as chunk 110009.
#pragma once

#include "description/Tdisplay.h"
#include "scene/tag_record.h"

constexpr int32 NODE_TYPE_DISPLAYTAG = 5613;
constexpr int32 CHUNK_DISPLAYTAG_DATA = 110009;
constexpr int32 DISPLAYTAG_CHUNK_LEVEL = 2;

// A value takes effect only while its switch is on. Ten words in this order.
struct DisplayTagData
{
  int32 lodSwitch = 0;
  int32 displayModeSwitch = 0;
  int32 backfaceSwitch = 0;
  int32 texturesSwitch = 0;
  int32 visibilitySwitch = 0;
  int32 displayMode = 0;
  int32 backfaceCulling = 1;
  int32 textures = 1;
  Real lod = 1.0f;
  Real visibility = 1.0f;

  // Chunk 110009 at level 2; the answer of the chunk end.
  bool Write(HyperFile* file) const;
  // False for another chunk id; the levels of older files set what they hold.
  bool Read(HyperFile* file, int32 id, int32 level);
};
static_assert(sizeof(DisplayTagData) == 10 * 4);

class DisplayTag : public RecordTag
{
public:
  DisplayTag();
  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;

  const DisplayTagData& GetData() const { return data_; }
  DisplayTagData& GetData() { return data_; }
  static ListNode* Alloc();

private:
  DisplayTagData data_;
};
