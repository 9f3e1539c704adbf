// The render data of a render to RLA or RPF as its savers read it.
#include "bitmap/gbuffer_state.h"

#include <cstring>

int32 GBufferChannelSize(int32 letter)
{
  static constexpr int32 sizes[GBUFFER_CHANNEL_COUNT] = {4, 1, 2, 8, 4, 4, 1, 3, 2, 3, 3, 8, 3, 2};
  return letter >= 0 && letter < GBUFFER_CHANNEL_COUNT ? sizes[letter] : 0;
}

const uchar* GBufferState::RowBlock(int32 y, int32* size) const
{
  if (!rowBlocks || y < 0 || y >= height || !rowBlocks[y]) return nullptr;
  int32 n;
  std::memcpy(&n, rowBlocks[y].get(), sizeof n);
  if (n < 0) return nullptr;
  *size = n;
  return rowBlocks[y].get() + sizeof n;
}
