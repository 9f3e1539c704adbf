// Helpers shared by the image readers and writers: allocation that answers null instead of throwing, and
// a whole file read into memory so that a reader checks every offset against the file's length.
#pragma once

#include <memory>
#include <new>

#include "foundation/ge_types.h"

class Filename;

template <typename T>
std::unique_ptr<T[]> TryAllocArray(int64 count)
{
  if (count < 0 || count > (int64(1) << 40)) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[size_t(count)]());
}

// The same without clearing, for buffers that are filled whole before they are read.
template <typename T>
std::unique_ptr<T[]> TryAllocUncleared(int64 count)
{
  if (count < 0 || count > (int64(1) << 40)) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[size_t(count)]);
}

// Reads the file whole: 1, or the loader results -1 (open), -3 (memory), -4 (read).
int32 ReadWholeImageFile(const Filename& name, int32 order, std::unique_ptr<uchar[]>* data, int64* length);

// Unsigned values from bytes in either order; the caller has checked that they lie inside the data.
inline uint32 ImageLe16(const uchar* p) { return uint32(p[0]) | uint32(p[1]) << 8; }
inline uint32 ImageLe32(const uchar* p) { return ImageLe16(p) | ImageLe16(p + 2) << 16; }
inline uint32 ImageBe16(const uchar* p) { return uint32(p[0]) << 8 | uint32(p[1]); }
inline uint32 ImageBe32(const uchar* p) { return ImageBe16(p) << 16 | ImageBe16(p + 2); }
