// The compositing tag: how the renderer treats its object (shadows, visibility to camera and rays,
// background, the object buffers it renders into). The settings live in a record of the tag, which the
// renderer's scene preparation takes over from an object's first compositing tag.
#pragma once

#include "description/Tcompositing.h"
#include "scene/tag_record.h"

constexpr int32 NODE_TYPE_COMPOSITINGTAG = 5637;

constexpr int32 COMPOSITINGTAG_BUFFER_COUNT = 6;
constexpr int32 COMPOSITINGTAG_CHUNK_LEVEL = 4;

// The record, 24 words in this order (the renderer copies it whole).
struct CompositingData
{
  int32 castShadow = 1;
  int32 receiveShadow = 1;
  int32 seenByCamera = 1;
  int32 seenByRays = 1;
  int32 background = 0;
  int32 optionC = 1;
  int32 optionA = 0;
  int32 optionB = 0;
  int32 valueA1 = 0;
  int32 valueA2 = 2;
  Real valueB = 0.7f;
  Real valueA3 = 0.1f;
  int32 bufferEnable[COMPOSITINGTAG_BUFFER_COUNT] = {0, 0, 0, 0, 0, 0};
  int32 bufferId[COMPOSITINGTAG_BUFFER_COUNT] = {1, 2, 3, 4, 5, 6};
};
static_assert(sizeof(CompositingData) == 24 * 4);

class CompositingTag : public RecordTag
{
public:
  CompositingTag();

  bool Write(HyperFile* file) override;
  bool Read(HyperFile* file, int32 id, int32 level) override;

  const CompositingData& GetData() const { return data_; }
  CompositingData& GetData() { return data_; }
  static ListNode* Alloc();

private:
  CompositingData data_;
};
