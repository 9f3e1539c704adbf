// The global operator new and delete of the program: every object lives in a block of MemAlloc. An
// alignment above 16 is served from a larger block, with the block's own address stored just below
// the aligned pointer so that the aligned delete finds it again.
#include <cstdint>
#include <new>

#include "foundation/ge_memory.h"

#if !GE_MEMORY_SANITIZED

namespace {

// Stands in for the source file name that MemAlloc records, so leak reports and debug guard
// headers show every object block as coming from operator new.
constexpr const char* NEW_SOURCE = "operator new";
constexpr std::size_t NATURAL_ALIGNMENT = 16;

// Asks MemAllocSize for the block and, when it fails, calls the installed new handler, which may
// free memory for another try or throw. With no handler it answers null, and the throwing forms
// turn that into std::bad_alloc.
void* Allocate(std::size_t size)
{
  // A request of 0 bytes still gets a 1-byte block, so each new returns a distinct non-null
  // pointer.
  if (size == 0) size = 1;
  for (;;) {
    if (void* block = MemAllocSize(size, __LINE__, NEW_SOURCE)) return block;
    std::new_handler handler = std::get_new_handler();
    // A handler that throws std::bad_alloc leaves this loop through the exception; the nothrow
    // forms catch it and answer null.
    if (!handler) return nullptr;
    handler();
  }
}

void* AllocateAligned(std::size_t size, std::size_t alignment)
{
  if (alignment <= NATURAL_ALIGNMENT) return Allocate(size);
  // Keeps size + alignment below from wrapping around to a small request.
  if (size > SIZE_MAX - alignment) return nullptr;
  // The block is 16-aligned, so rounding up past it leaves at least 16 bytes for the stored address.
  auto* block = static_cast<unsigned char*>(Allocate(size + alignment));
  if (!block) return nullptr;
  // Rounds up to the next multiple strictly above the block. For a block at 0x1010 and alignment
  // 64: 0x1010 + 64 = 0x1050, masked with ~63 gives 0x1040, which is 48 bytes past the block.
  // Because the block is 16-aligned, the gap is between 16 and alignment bytes, so the stored
  // address and size bytes both fit in the size + alignment bytes requested.
  const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(block) + alignment) & ~(alignment - 1);
  // The slot just below the aligned pointer holds the real block start, which ReleaseAligned reads
  // back.
  reinterpret_cast<void**>(aligned)[-1] = block;
  return reinterpret_cast<void*>(aligned);
}

// A pointer from the over-aligned new is not a block start, so it must come back through an
// aligned delete with the same alignment, never through this one.
void Release(void* pointer) { MemFreePtr(pointer); }

void ReleaseAligned(void* pointer, std::size_t alignment)
{
  // Without this check, reading the stored address below a null pointer would fault.
  if (!pointer) return;
  // Alignments up to 16 were served by Allocate directly, so the pointer is the block itself.
  if (alignment <= NATURAL_ALIGNMENT)
    MemFreePtr(pointer);
  else
    MemFreePtr(static_cast<void**>(pointer)[-1]);
}

} // namespace

void* operator new(std::size_t size)
{
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
// The catch turns an exception thrown by the new handler into the null answer that nothrow callers
// expect.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
  if (void* block = AllocateAligned(size, std::size_t(alignment))) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  if (void* block = AllocateAligned(size, std::size_t(alignment))) return block;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  try {
    return AllocateAligned(size, std::size_t(alignment));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  try {
    return AllocateAligned(size, std::size_t(alignment));
  } catch (...) {
    return nullptr;
  }
}

// The size given to the sized forms is ignored; every form frees through MemFreePtr.
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete(void* pointer, std::align_val_t alignment) noexcept
{
  ReleaseAligned(pointer, std::size_t(alignment));
}
void operator delete[](void* pointer, std::align_val_t alignment) noexcept
{
  ReleaseAligned(pointer, std::size_t(alignment));
}
void operator delete(void* pointer, std::size_t, std::align_val_t alignment) noexcept
{
  ReleaseAligned(pointer, std::size_t(alignment));
}
void operator delete[](void* pointer, std::size_t, std::align_val_t alignment) noexcept
{
  ReleaseAligned(pointer, std::size_t(alignment));
}
void operator delete(void* pointer, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  ReleaseAligned(pointer, std::size_t(alignment));
}
void operator delete[](void* pointer, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  ReleaseAligned(pointer, std::size_t(alignment));
}

#endif // !GE_MEMORY_SANITIZED

// Under the address sanitizer the array comes from its operator new, so that its delete[] matches.
void* operator new[](std::size_t size, const std::nothrow_t& nothrow, UnclearedMemory) noexcept
{
#if GE_MEMORY_SANITIZED
  // Under the sanitizer the array comes from the nothrow new[], so the plain delete[] below
  // releases it.
  return ::operator new[](size, nothrow);
#else
  (void)nothrow;
  // A 0-byte request becomes 1 byte, as in Allocate, but no new handler is called; null when
  // memory runs out.
  return MemAllocUncleared(size != 0 ? size : 1, __LINE__, "operator new");
#endif
}
void operator delete[](void* pointer, const std::nothrow_t&, UnclearedMemory) noexcept
{
  ::operator delete[](pointer);
}
