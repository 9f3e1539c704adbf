// BaseFile: cached disk files, memory files, typed values in both byte orders, the first-error rule.
#include "foundation/ge_base_file.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "foundation/ge_debug_sink.h"
#include "resource/ge_load_string.h"
#include "system/ge_file_services.h"
#include "system/ge_message_box.h"
#include "system/ge_system_file.h"

namespace {

// Positions and sizes are 32-bit values at the interface: no file grows or is read past this.
constexpr int64 BASEFILE_MAX_POSITION = std::numeric_limits<int32>::max();
// A file open longer than this reports its open time, transfers and seeks to the debug sink.
constexpr int64 BASEFILE_SLOW_MS = 500;

// Debug statistics of the file opened last (process-wide, as they only describe one file).
std::atomic<int32> g_transfers{0};
// g_seeks counts transfers that start away from where the last one ended, plus each write-mode
// seek; g_transfers counts each disk read or write call. Open resets both.
std::atomic<int32> g_seeks{0};

int64 NowMilliseconds()
{
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the typed values assume a little-endian platform");

} // namespace

BaseFile::BaseFile() = default;

// Close writes any pending bytes. file_ outlives Close because Open reuses it, so it is deleted
// only here.
BaseFile::~BaseFile()
{
  Close();
  delete file_;
}

// Reports a rule-breaking call to the debug sink without touching error_, so the file stays open.
// GetPosition and GetLength return the code it gives back.
int32 BaseFile::Misuse(const char* what, int32 line)
{
  GeDebugSink(what, line, __FILE__);
  return FILEERROR_INVALID;
}

bool BaseFile::Open(const Filename& name, int32 mode, int32 dialog, int32 order, int32 /*type*/,
                    int32 /*creator*/)
{
  // Any earlier file is closed first and every cursor, cache and memory field is reset, so one
  // BaseFile can be opened again and again. length_ -1 means the length has not been asked;
  // cache_start_ -1 means no cached range.
  Close();
  mode_ = mode;
  dialog_ = dialog;
  order_ = order;
  error_ = FILEERROR_NONE;
  name_ = name;
  memory_capacity_ = BASEFILE_MEMORY_START_CAPACITY;
  position_ = 0;
  length_ = -1;
  cache_start_ = -1;
  cache_fill_ = 0;
  file_position_ = 0;
  memory_size_ = 0;
  memory_source_ = nullptr;
  memory_data_ = nullptr;
  memory_target_ = nullptr;
  // memory_ is set only when the name's memory mode matches the access: a memory-read name with
  // GE_READ, or a memory-write name with GE_WRITE.
  memory_ = (name.GetMemoryMode() == FILENAME_MEMORY_READ && mode == GE_READ) ||
            (name.GetMemoryMode() == FILENAME_MEMORY_WRITE && mode == GE_WRITE);

  if ((mode != GE_READ && mode != GE_WRITE && mode != GE_APPEND) ||
      (mode == GE_APPEND && name.GetMemoryMode() == FILENAME_MEMORY_WRITE) || !name.IsMemoryValid()) {
    SetError(FILEERROR_INVALID);
    return false;
  }

  if (memory_) {
    if (mode == GE_READ) {
      memory_source_ = static_cast<const uchar*>(name.GetMemoryData());
      memory_size_ = name.GetMemorySize();
    } else {
      memory_target_ = name.GetMemoryBuffer();
      if (!memory_target_) {
        SetError(FILEERROR_INVALID);
        return false;
      }
      // The target's previous block is freed and replaced by a fresh block of the start capacity
      // with size 0. From here on the target points at the block being written.
      memory_target_->Free();
      memory_data_ = new (std::nothrow) uchar[size_t(memory_capacity_)];
      if (!memory_data_) {
        SetError(FILEERROR_MEMORY);
        return false;
      }
      memory_target_->data = memory_data_;
      memory_target_->size = 0;
    }
  } else {
    std::string path;
    if (!file_) file_ = new (std::nothrow) SystemFile;
    bool opened = false;
    if (file_ && GeGetSystemPath(name, &path)) {
      if (mode == GE_READ)
        opened = file_->OpenRead(path.c_str());
      else if (mode == GE_WRITE)
        opened = file_->OpenSave(path.c_str());
      else
        opened = file_->OpenAppend(path.c_str());
    }
    if (!opened) {
      SetError(FILEERROR_OPEN);
      return false;
    }
    cache_size_ = mode == GE_READ ? BASEFILE_READ_CACHE_SIZE : BASEFILE_CACHE_SIZE;
    if (mode == GE_READ) {
      length_ = file_->Length();
      // A small file gets a cache of its length plus 2 bytes instead of the full read cache: a
      // 10-byte file gets 12.
      if (length_ >= 0 && length_ < BASEFILE_READ_CACHE_SIZE) cache_size_ = int32(length_) + 2;
    }
    cache_ = new (std::nothrow) uchar[size_t(cache_size_)];
    if (!cache_) {
      file_->Discard();
      SetError(FILEERROR_MEMORY);
      return false;
    }
    if (mode == GE_APPEND) {
      // Appending starts at the current end. A file past the 32-bit limit is refused as invalid,
      // and one whose length cannot be read fails as a seek error.
      const int64 end = file_->Length();
      if (end < 0 || end > BASEFILE_MAX_POSITION) {
        file_->Close();
        delete[] cache_;
        cache_ = nullptr;
        SetError(end < 0 ? FILEERROR_SEEK : FILEERROR_INVALID);
        return false;
      }
      position_ = end;
      file_position_ = end;
    }
    if (mode != GE_READ) cache_start_ = position_;
  }

  open_ = true;
  // The fast cursors are built only now, because UpdateFastPaths sets none while open_ is false.
  UpdateFastPaths();
  open_time_ = NowMilliseconds();
  g_transfers.store(0, std::memory_order_relaxed);
  g_seeks.store(0, std::memory_order_relaxed);
  return true;
}

bool BaseFile::Close()
{
  // A second Close, or one after a failed Open, only reports whether an error was recorded.
  if (!open_) return error_ == FILEERROR_NONE;
  Settle();
  const int64 elapsed = NowMilliseconds() - open_time_;
  // Only a file open longer than 500 ms is reported, with its elapsed time, transfers and seeks.
  if (elapsed > BASEFILE_SLOW_MS) {
    char text[64];
    std::snprintf(text, sizeof text, "FILE_TIME %d,%d,%d", int(elapsed), int(g_transfers.load()),
                  int(g_seeks.load()));
    GeDebugSink(text, __LINE__, __FILE__);
  }
  int32 code = FILEERROR_NONE;
  if (!memory_) {
    // Pending cached bytes are written before the system file is closed; a memory file needs no
    // flush.
    if (mode_ != GE_READ && !FlushCache()) code = FILEERROR_WRITE;
    if (code != FILEERROR_NONE) {
      SetError(code); // ends the file, so a save leaves the old file in place
      return false;
    }
    delete[] cache_;
    cache_ = nullptr;
    // Closing a save is the moment its new content takes the place of the old.
    const bool closed = file_->Close();
    open_ = false;
    UpdateFastPaths();
    if (!closed) {
      SetError(FILEERROR_CLOSE);
      return false;
    }
  }
  // A memory target keeps its data and size for the caller.
  open_ = false;
  memory_source_ = nullptr;
  memory_data_ = nullptr;
  memory_target_ = nullptr;
  UpdateFastPaths();
  return error_ == FILEERROR_NONE;
}

void BaseFile::EndFile(bool keep)
{
  // With keep set, the system file is closed with what it holds. Otherwise it is discarded, and a
  // memory target's block is freed too.
  if (!memory_ && file_) {
    if (keep)
      file_->Close();
    else
      file_->Discard();
  }
  delete[] cache_;
  cache_ = nullptr;
  if (memory_target_ && !keep) memory_target_->Free();
  memory_source_ = nullptr;
  memory_data_ = nullptr;
  memory_target_ = nullptr;
  open_ = false;
  UpdateFastPaths();
}

void BaseFile::SetError(int32 code)
{
  // Only the first error counts: later codes are ignored, so error_ keeps the first cause and the
  // file is ended once.
  if (error_ != FILEERROR_NONE || code == FILEERROR_NONE) return;
  // A save that fails is dropped (the old file stays); an appended file keeps what it holds.
  EndFile(mode_ == GE_APPEND);
  error_ = code;
  ShowError(code);
}

void BaseFile::ShowError(int32 code)
{
  // FILE_NODIALOG shows nothing, and FILE_IGNOREOPEN hides only a failed open for reading. Each
  // code maps to a string resource loaded with the file's full name as its argument; unlisted
  // codes and empty texts show nothing.
  if (dialog_ == FILE_NODIALOG) return;
  int32 id = 0;
  switch (code) {
    case FILEERROR_OPEN:
      if (mode_ == GE_READ && dialog_ == FILE_IGNOREOPEN) return;
      id = mode_ == GE_READ ? 11968 : 11969;
      break;
    case FILEERROR_CLOSE: id = 11970; break;
    case FILEERROR_READ: id = 11971; break;
    case FILEERROR_WRITE: id = 11972; break;
    case FILEERROR_SEEK: id = 11973; break;
    case FILEERROR_INVALID: id = 11974; break;
    case FILEERROR_MEMORY: id = 10002; break;
    default: return;
  }
  const String text = GeLoadStringArg(id, name_.GetFullString());
  if (text.Content()) TextDialog(text, DLG_OK | DLG_ICONEXCLAMATION);
}

int32 BaseFile::ReadBytes(void* buffer, int32 n, bool try_only)
{
  if (!open_ || mode_ != GE_READ || n < 0 || (n > 0 && !buffer)) {
    Misuse("BaseFile::ReadBytes: not open for reading or a bad count", __LINE__);
    return 0;
  }
  auto* bytes = static_cast<uchar*>(buffer);
  // The common case: the request lies in the window.
  if (read_end_ - read_next_ >= n) {
    if (n > 0) std::memcpy(bytes, read_next_, size_t(n));
    // Only read_next_ moves here; position_ is left as it was, and the slow path calls Settle
    // before it uses position_.
    read_next_ += n;
    return n;
  }
  Settle();
  const int32 got = ReadBytesSettled(bytes, n, try_only);
  UpdateFastPaths();
  return got;
}

// Works from position_ after Settle. A cache hit returns n at once; otherwise the count may fall
// short, which only try_only accepts. With 10 memory bytes, position 8 and n 4, try_only returns 2
// and ends at 10; without it, FILEERROR_READ is recorded and 0 returned.
int32 BaseFile::ReadBytesSettled(uchar* bytes, int32 n, bool try_only)
{
  int32 got;
  if (memory_) {
    const int64 left = memory_size_ - position_;
    got = int32(left < n ? (left > 0 ? left : 0) : n);
    if (got > 0) std::memcpy(bytes, memory_source_ + position_, size_t(got));
    position_ += got;
  } else {
    const int64 offset = position_ - cache_start_;
    if (cache_start_ >= 0 && offset >= 0 && offset + n <= cache_fill_) {
      std::memcpy(bytes, cache_ + offset, size_t(n));
      position_ += n;
      return n;
    }
    got = ReadFromDisk(bytes, n);
    if (got < 0) {
      SetError(FILEERROR_READ);
      return 0;
    }
  }
  if (got < n && !try_only) {
    SetError(FILEERROR_READ);
    return 0;
  }
  return got;
}

int32 BaseFile::ReadFromDisk(uchar* buffer, int32 n)
{
  const int32 got = TransferIn(buffer, n);
  UpdateFastPaths();
  return got;
}

// Returns the bytes served, or -1 on a disk error. Example: an 8-byte cache holds positions 100 to
// 107 and position_ is 104, so kept is 4. A 6-byte read moves those 4 to the front, reads up to 4
// more from 108, serves 6, and leaves the cache starting at 104.
int32 BaseFile::TransferIn(uchar* buffer, int32 n)
{
  // Nothing is read past the last position a 32-bit value can name.
  const int64 reachable = BASEFILE_MAX_POSITION - position_;
  if (reachable < n) n = int32(reachable > 0 ? reachable : 0);
  if (n == 0) return 0;
  auto transfer = [this](int64 at, uchar* into, int64 count) {
    // file_position_ follows each successful transfer, so only a jump away from it counts as a
    // seek.
    if (at != file_position_) g_seeks.fetch_add(1, std::memory_order_relaxed);
    g_transfers.fetch_add(1, std::memory_order_relaxed);
    const int64 got = file_->ReadAt(at, into, count);
    if (got >= 0) file_position_ = at + got;
    return got;
  };
  // Bytes still in the cache are served first.
  int32 kept = 0;
  const int64 offset = position_ - cache_start_;
  if (cache_start_ >= 0 && offset >= 0 && offset < cache_fill_) kept = int32(cache_fill_ - offset);
  if (n >= cache_size_) {
    // A read the cache could not hold whole goes straight into the caller's bytes.
    if (kept > 0) std::memcpy(buffer, cache_ + offset, size_t(kept));
    // The cache is dropped, because the new bytes went to the caller and not into it.
    cache_start_ = -1;
    cache_fill_ = 0;
    const int64 got = transfer(position_ + kept, buffer + kept, n - kept);
    if (got < 0) return -1;
    position_ += kept + got;
    return int32(kept + got);
  }
  // Otherwise they move to the cache's start and the rest of the cache is filled from the file.
  if (kept > 0) std::memmove(cache_, cache_ + offset, size_t(kept));
  cache_start_ = position_;
  cache_fill_ = kept;
  const int64 got = transfer(position_ + kept, cache_ + kept, cache_size_ - kept);
  if (got < 0) {
    cache_start_ = -1;
    cache_fill_ = 0;
    return -1;
  }
  cache_fill_ += int32(got);
  // Near the end of the file the refill may be short, so fewer than n bytes can be served;
  // ReadBytesSettled decides whether that is an error.
  const int32 served = n < cache_fill_ ? n : cache_fill_;
  std::memcpy(buffer, cache_, size_t(served));
  position_ += served;
  return served;
}

bool BaseFile::WriteBytes(const void* buffer, int32 n)
{
  if (!open_ || mode_ == GE_READ || n < 0 || (n > 0 && !buffer)) {
    Misuse("BaseFile::WriteBytes: not open for writing or a bad count", __LINE__);
    return false;
  }
  const auto* bytes = static_cast<const uchar*>(buffer);
  // The common case: the bytes fit into the room left in the cache or the memory block.
  if (write_end_ - write_next_ >= n) {
    if (n > 0) std::memcpy(write_next_, bytes, size_t(n));
    write_next_ += n;
    return true;
  }
  Settle();
  return memory_ ? WriteToMemory(bytes, n) : WriteToDisk(bytes, n);
}

// Pending cached bytes are flushed first, so the file keeps the order of the writes. A block
// larger than the whole cache is written directly at position_ and the cache restarts after it; a
// smaller block becomes the cache's new content.
bool BaseFile::WriteToDisk(const uchar* buffer, int32 n)
{
  // A write that would end past the 32-bit limit fails as a write error before anything is
  // written.
  if (position_ + n > BASEFILE_MAX_POSITION || !FlushCache()) {
    SetError(FILEERROR_WRITE);
    return false;
  }
  if (n > cache_size_) {
    g_transfers.fetch_add(1, std::memory_order_relaxed);
    if (!file_->WriteAt(position_, buffer, n)) {
      SetError(FILEERROR_WRITE);
      return false;
    }
    position_ += n;
    cache_start_ = position_;
    UpdateFastPaths();
    return true;
  }
  std::memcpy(cache_, buffer, size_t(n));
  cache_fill_ = n;
  position_ += n;
  UpdateFastPaths();
  return true;
}

void BaseFile::UpdateFastPaths()
{
  // Every cursor is cleared first, so a closed file, a position outside the window or a missing
  // cache leaves the fast paths empty and forces the slow path.
  window_ = nullptr;
  window_start_ = 0;
  window_size_ = 0;
  read_next_ = read_end_ = read_swapped_end_ = read_native_end_ = nullptr;
  write_next_ = write_end_ = write_swapped_end_ = write_native_end_ = nullptr;
  if (!open_) return;
  if (mode_ == GE_READ) {
    if (memory_) {
      window_ = memory_source_;
      window_size_ = memory_source_ != nullptr ? memory_size_ : 0;
    } else if (cache_ != nullptr && cache_start_ >= 0) {
      // Nothing past the last position a 32-bit value can name.
      const int64 reachable = BASEFILE_MAX_POSITION - cache_start_;
      window_ = cache_;
      window_start_ = cache_start_;
      // The window holds the filled part of the cache, cut at the 32-bit limit.
      window_size_ = cache_fill_ < reachable ? cache_fill_ : (reachable > 0 ? reachable : 0);
    }
    // A position outside the window (after a seek) leaves the cursor unset: the next read refills.
    const int64 offset = position_ - window_start_;
    if (window_ != nullptr && offset >= 0 && offset <= window_size_) {
      read_next_ = window_ + offset;
      read_end_ = window_ + window_size_;
    }
    UpdateOrderEnds();
  } else if (memory_ ? memory_data_ != nullptr : cache_ != nullptr) {
    // The room ends at the block's (or the cache's) end, and before the last position there is.
    const int64 room = memory_ ? memory_capacity_ - position_ : cache_size_ - cache_fill_;
    // Example: a 4096-byte cache holding 1000 bytes gives 3096 bytes of room, unless the position
    // is closer than that to the 32-bit limit.
    const int64 reachable = BASEFILE_MAX_POSITION - position_;
    const int64 least = room < reachable ? room : reachable;
    write_next_ = memory_ ? memory_data_ + position_ : cache_ + cache_fill_;
    write_end_ = write_next_ + (least > 0 ? least : 0);
    UpdateOrderEnds();
  }
}

bool BaseFile::FlushCache()
{
  if (cache_fill_ == 0) {
    cache_start_ = position_;
    UpdateFastPaths();
    return true;
  }
  g_transfers.fetch_add(1, std::memory_order_relaxed);
  const bool written = file_->WriteAt(cache_start_, cache_, cache_fill_);
  // The fill is cleared even when the write fails. Callers turn false into FILEERROR_WRITE, which
  // ends the file.
  cache_fill_ = 0;
  cache_start_ = position_;
  UpdateFastPaths();
  return written;
}

bool BaseFile::WriteToMemory(const uchar* buffer, int32 n)
{
  // Grows the block by doubling, copies the written bytes over, and keeps the target's data and
  // size current. Example: capacity 1024 and a write ending at 3000 grows to 4096; growth stops at
  // the 32-bit limit.
  const int64 end = position_ + n;
  if (end > BASEFILE_MAX_POSITION) {
    SetError(FILEERROR_MEMORY);
    return false;
  }
  if (end > memory_capacity_) {
    int64 capacity = memory_capacity_;
    while (capacity < end) capacity *= 2;
    if (capacity > BASEFILE_MAX_POSITION) capacity = BASEFILE_MAX_POSITION;
    uchar* grown = new (std::nothrow) uchar[size_t(capacity)];
    if (!grown) {
      SetError(FILEERROR_MEMORY);
      return false;
    }
    std::memcpy(grown, memory_data_, size_t(memory_size_));
    delete[] memory_data_;
    memory_data_ = grown;
    memory_capacity_ = capacity;
    memory_target_->data = grown;
  }
  // A seek back and beyond the written end leaves no unset bytes: the gap reads as zeros.
  if (position_ > memory_size_) std::memset(memory_data_ + memory_size_, 0, size_t(position_ - memory_size_));
  std::memcpy(memory_data_ + position_, buffer, size_t(n));
  position_ = end;
  if (end > memory_size_) {
    memory_size_ = end;
    memory_target_->size = int32(end);
  }
  UpdateFastPaths();
  return true;
}

bool BaseFile::Seek(int32 position, int32 mode)
{
  // SeekSettled works on position_, so Settle comes first; UpdateFastPaths then rebuilds the
  // cursors for the new position.
  Settle();
  const bool done = SeekSettled(position, mode);
  UpdateFastPaths();
  return done;
}

bool BaseFile::SeekSettled(int32 position, int32 mode)
{
  if (!open_) {
    Misuse("BaseFile::Seek: not open", __LINE__);
    return false;
  }
  if (mode != GE_SEEK_START && mode != GE_SEEK_CURRENT) {
    Misuse("BaseFile::Seek: unknown mode", __LINE__);
    return false;
  }
  // A relative seek by 0 succeeds at once. Any other target must lie between 0 and the 32-bit
  // limit: at position 100, a relative -150 gives -50 and is refused as misuse.
  if (mode == GE_SEEK_CURRENT && position == 0) return true;
  const int64 target = mode == GE_SEEK_START ? int64(position) : position_ + position;
  if (target < 0 || target > BASEFILE_MAX_POSITION) {
    Misuse("BaseFile::Seek: position outside the file", __LINE__);
    return false;
  }
  if (memory_) {
    // A memory file cannot seek past its current size, whether reading or writing.
    if (target > memory_size_) {
      Misuse("BaseFile::Seek: position beyond the memory", __LINE__);
      return false;
    }
    position_ = target;
    return true;
  }
  if (mode_ == GE_READ) {
    // Within the cached range only the position moves; elsewhere the next read refills the cache.
    position_ = target;
    return true;
  }
  // When writing, cached bytes are written at their old positions before the cache restarts at the
  // target. A failed flush ends the file with a write error.
  if (!FlushCache()) {
    SetError(FILEERROR_WRITE);
    return false;
  }
  g_seeks.fetch_add(1, std::memory_order_relaxed);
  position_ = target;
  cache_start_ = target;
  UpdateFastPaths();
  return true;
}

int32 BaseFile::GetPosition()
{
  if (!open_) return Misuse("BaseFile::GetPosition: not open", __LINE__);
  Settle();
  return int32(position_);
}

int32 BaseFile::GetLength()
{
  if (!open_ || mode_ != GE_READ) return Misuse("BaseFile::GetLength: not open for reading", __LINE__);
  if (memory_) return int32(memory_size_);
  // length_ normally comes from Open, and only a failed length is asked again here. A length that
  // still cannot be read is a read error returning 0; a file past the limit reports 2147483647.
  if (length_ < 0) length_ = file_->Length();
  if (length_ < 0) {
    SetError(FILEERROR_READ);
    return 0;
  }
  return int32(length_ > BASEFILE_MAX_POSITION ? BASEFILE_MAX_POSITION : length_);
}

template <typename T>
BaseFile::SlowRead<T> BaseFile::ReadValueSlow()
{
  uchar bytes[sizeof(T)] = {};
  const int32 got = ReadBytes(bytes, int32(sizeof(T)));
  // A short read gives a value built from zero bytes; the count returned with it lets the caller
  // tell.
  if (got != int32(sizeof(T))) std::memset(bytes, 0, sizeof bytes);
  return {FromFile<T>(bytes), got};
}

template <typename T>
bool BaseFile::WriteValueSlow(T value)
{
  uchar bytes[sizeof(T)];
  // ToFile converts the value into the byte buffer, and WriteBytes takes its fast path when there
  // is room.
  ToFile(value, bytes);
  return WriteBytes(bytes, int32(sizeof(T)));
}

// The general paths of the inline typed reads and writes.
namespace {

// The bytes of a run of values turned between the file's order and the machine's, in place (the bytes
// need not be aligned); reals that are not finite become 0.0, as single values do: read, after the
// turn; written, before it.
template <typename T>
void TurnRun(uchar* bytes, int32 count, bool swap, bool reading)
{
  using Bits = BaseFileBits<sizeof(T)>;
  auto zeroNonFinite = [&]() {
    if constexpr (std::is_floating_point_v<T>)
      for (int32 i = 0; i < count; ++i) {
        T value;
        std::memcpy(&value, bytes + size_t(i) * sizeof(T), sizeof value);
        if (!__builtin_isfinite(value)) std::memset(bytes + size_t(i) * sizeof(T), 0, sizeof(T));
      }
  };
  // Reals are checked in machine order: before the turn when writing, after it when reading.
  if (!reading) zeroNonFinite();
  if (swap)
    for (int32 i = 0; i < count; ++i) {
      Bits bits;
      std::memcpy(&bits, bytes + size_t(i) * sizeof(T), sizeof bits);
      bits = BaseFileSwap(bits);
      std::memcpy(bytes + size_t(i) * sizeof(T), &bits, sizeof bits);
    }
  if (reading) zeroNonFinite();
}

} // namespace

template <typename T>
int32 BaseFile::ReadRun(T* values, int32 count)
{
  // The count is capped so the byte size fits an int32: for 4-byte values, at most 536870911.
  if (count < 0 || (count > 0 && values == nullptr) ||
      count > std::numeric_limits<int32>::max() / int32(sizeof(T))) {
    Misuse("BaseFile::ReadRun: a bad count", __LINE__);
    return 0;
  }
  const int32 n = count * int32(sizeof(T));
  if (n == 0) return 0;
  // A short read zeroes the whole run and returns 0. Otherwise the result is the byte count, not
  // the value count.
  if (ReadBytes(values, n) != n) {
    std::memset(static_cast<void*>(values), 0, size_t(n));
    return 0;
  }
  auto* bytes = reinterpret_cast<uchar*>(values);
  // Big-endian 4-byte runs go through BaseFileTurnWords, with BaseFileFiniteRealBits for reals.
  // All others go through TurnRun, which swaps only for GE_MOTOROLA.
  if constexpr (sizeof(T) == 4) {
    if (order_ == GE_MOTOROLA) {
      if constexpr (std::is_floating_point_v<T>)
        BaseFileTurnWords(bytes, n, BaseFileFiniteRealBits{});
      else
        BaseFileTurnWords(bytes, n, BaseFileSameBits{});
      return n;
    }
  }
  TurnRun<T>(bytes, count, order_ == GE_MOTOROLA, true);
  return n;
}

template <typename T>
bool BaseFile::WriteRun(const T* values, int32 count)
{
  if (count < 0 || (count > 0 && values == nullptr)) {
    Misuse("BaseFile::WriteRun: a bad count", __LINE__);
    return false;
  }
  // The values are turned in pieces that the cache takes whole, or through a small block of their own
  // where there is no cache room (memory targets, a full cache).
  constexpr int32 PIECE = 4096 / int32(sizeof(T));
  uchar block[PIECE * sizeof(T)];
  // Example with int32, where PIECE is 1024: writing 3000 values with room for 500 copies and
  // turns those 500 in the cache. With no room left, up to 1024 at a time go through block and
  // WriteBytes, after which the room is measured again. The caller's values are copied before
  // turning and are never changed.
  while (count > 0) {
    const int64 room = (write_end_ - write_next_) / int64(sizeof(T));
    uchar* into = room > 0 ? write_next_ : block;
    const int32 k = int32(room > 0 ? (room < count ? room : count) : (count < PIECE ? count : PIECE));
    std::memcpy(into, values, size_t(k) * sizeof(T));
    TurnRun<T>(into, k, order_ == GE_MOTOROLA, false);
    if (room > 0)
      write_next_ += size_t(k) * sizeof(T);
    else if (!WriteBytes(block, k * int32(sizeof(T))))
      return false;
    values += k;
    count -= k;
  }
  return true;
}

// Instantiated for these types only; runs and single values of other types would not link.
template int32 BaseFile::ReadRun(int16*, int32);
template int32 BaseFile::ReadRun(int32*, int32);
template int32 BaseFile::ReadRun(Real*, int32);
template int32 BaseFile::ReadRun(LReal*, int32);
template bool BaseFile::WriteRun(const int16*, int32);
template bool BaseFile::WriteRun(const int32*, int32);
template bool BaseFile::WriteRun(const Real*, int32);
template bool BaseFile::WriteRun(const LReal*, int32);
template BaseFile::SlowRead<int8> BaseFile::ReadValueSlow();
template BaseFile::SlowRead<uint8> BaseFile::ReadValueSlow();
template BaseFile::SlowRead<int16> BaseFile::ReadValueSlow();
template BaseFile::SlowRead<uint16> BaseFile::ReadValueSlow();
template BaseFile::SlowRead<int32> BaseFile::ReadValueSlow();
template BaseFile::SlowRead<uint32> BaseFile::ReadValueSlow();
template BaseFile::SlowRead<Real> BaseFile::ReadValueSlow();
template BaseFile::SlowRead<LReal> BaseFile::ReadValueSlow();
template bool BaseFile::WriteValueSlow(int8);
template bool BaseFile::WriteValueSlow(uint8);
template bool BaseFile::WriteValueSlow(int16);
template bool BaseFile::WriteValueSlow(uint16);
template bool BaseFile::WriteValueSlow(int32);
template bool BaseFile::WriteValueSlow(uint32);
template bool BaseFile::WriteValueSlow(Real);
template bool BaseFile::WriteValueSlow(LReal);
