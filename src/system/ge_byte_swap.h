// Byte-order swapping of 16- and 32-bit words in place, the primitive under every reader and writer that
// works in the other byte order, and the little- and big-endian words of records laid out in bytes.
// Inline, because typed file access calls it for every single value.
#pragma once

#include <cstring>

#include "foundation/ge_types.h"

// Exchanges the two bytes of each of count 16-bit words.
inline void GeSwapWords(void* data, int32 count)
{
  auto* bytes = static_cast<uchar*>(data);
  for (int32 i = 0; i < count; ++i, bytes += 2) {
    uint16 word;
    std::memcpy(&word, bytes, 2);
    word = __builtin_bswap16(word);
    std::memcpy(bytes, &word, 2);
  }
}

// Reverses the four bytes of each of count 32-bit words.
inline void GeSwapLongs(void* data, int32 count)
{
  auto* bytes = static_cast<uchar*>(data);
  for (int32 i = 0; i < count; ++i, bytes += 4) {
    uint32 word;
    std::memcpy(&word, bytes, 4);
    word = __builtin_bswap32(word);
    std::memcpy(bytes, &word, 4);
  }
}

// Words of records in a fixed byte order, whatever the processor's.
inline void GePutLE16(uchar* p, uint32 v)
{
  p[0] = uchar(v);
  p[1] = uchar(v >> 8);
}
inline void GePutLE32(uchar* p, uint32 v)
{
  GePutLE16(p, v);
  GePutLE16(p + 2, v >> 16);
}
inline uint32 GeGetLE32(const uchar* p)
{
  return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}
inline uint32 GeGetBE32(const uchar* p)
{
  return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | uint32(p[3]);
}
