// Typed arrays from the program's allocator, for element counts whose byte size may pass 32 bits.
#pragma once

#include <cstddef>

#include "foundation/ge_memory.h"

// A cleared block of count elements (freed with GeFree), recorded under the caller's source line; null
// for no elements or a size no allocator serves.
template <class T>
T* GeAllocElements(int64 count, int32 line = __builtin_LINE(), const char* file = __builtin_FILE())
{
  if (count <= 0 || uint64(count) > (uint64(1) << 62) / sizeof(T)) return nullptr;
  return static_cast<T*>(MemAllocSize(std::size_t(count) * sizeof(T), line, file));
}
