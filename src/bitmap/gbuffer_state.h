// The render data that a render to RLA or RPF collects for its output bitmap: the selected per-pixel
// channels, one encoded block per image row, the object name table and the render information block.
// The renderer's capture fills it and hangs it on the output bitmap (a painting bitmap); the RLA and
// RPF savers write what they find there.
#pragma once

#include <memory>

#include "foundation/ge_types.h"

class BaseBitmap;
struct GBufferLine;

// Channels, by bit: the letters "ZEOUNRCBIGTVWM".
constexpr int32 GBUFFER_CHANNEL_COUNT = 14;
constexpr uint32 GBUFFER_CHANNELS_ALL = 0x377D; // what can be selected at all
constexpr uint32 GBUFFER_CHANNELS_RLA = 0x007D; // Z, O, U, N, R, C
constexpr int32 GBUFFER_RENDER_INFO_SIZE = 244;

// The bytes of one value of the channel of bit `letter`; 0 outside the fourteen.
int32 GBufferChannelSize(int32 letter);

struct GBufferState
{
  int32 width = 0, height = 0;
  uint32 channelBits = 0;
  int32 recordSize = 0;
  int32 channelOffsets[GBUFFER_CHANNEL_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // One per image row (top row first), null for a row without a block: an int32 byte count and the
  // block's bytes as they go to the file.
  std::unique_ptr<std::unique_ptr<uchar[]>[]> rowBlocks;
  // Written as it lies: object count, byte length of the names, then the zero-terminated names.
  std::unique_ptr<uchar[]> nameTable;
  int32 nameTableSize = 0;
  // The capture's own working memory, one per render thread and line record.
  void* scratch[16] = {};
  int32 scratchCapacity[16] = {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
  int32 lineCount = 0;
  GBufferLine* lines = nullptr;
  // Written as it lies in memory (little-endian).
  uchar renderInfo[GBUFFER_RENDER_INFO_SIZE] = {};

  // The block of image row y and its size; null when the row has none.
  const uchar* RowBlock(int32 y, int32* size) const;
};
