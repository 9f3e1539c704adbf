// Fixed-width base types of the whole program: the integer widths and the real type that records,
// files and the plug-in interface are laid out in. A real is a 32-bit float, LReal a double.
#pragma once

#include <cstddef>
#include <cstdint>

// The widths themselves are the plug-in interface's, so that host and plug-ins share one definition.
#include "hlv_types.h"

using uchar = std::uint8_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using UWORD = std::uint16_t;

// Four-character codes: the first character is the most significant byte ('mous' is 0x6D6F7573).
constexpr uint32 GeFourCC(const char (&code)[5])
{
  return (uint32(uchar(code[0])) << 24) | (uint32(uchar(code[1])) << 16) | (uint32(uchar(code[2])) << 8) |
         uint32(uchar(code[3]));
}
