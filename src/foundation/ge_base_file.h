// BaseFile: the program's file of bytes. It opens a Filename for reading, writing or appending, keeps a
// cache in front of the operating system's file (256 KB, reading and writing), reads and writes bytes
// and typed values in either byte order, and keeps the first error that occurs. A memory Filename makes
// the same object read from or write into a block of memory; the block and its size are handed to the
// caller's buffer as they grow, the size brought up to date by every call but the inline writes (and so
// complete at Close).
//
// Errors: the first error of a file is stored, closes the file and, with a dialog mode, is shown to the
// user with the file's path. Saving never destroys what was there: a file opened for writing is
// written beside the old one and takes its place only at a successful Close; after an error the old
// file stays as it was. A file opened for appending is never deleted. A misuse (reading a file opened
// for writing, asking the length of a file being written, a bad seek mode or position, any call on a
// file that is not open) fails that call alone: it answers false, 0 or FILEERROR_INVALID, goes to the
// debug sink, is not stored and does not close the file.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/ge_filename.h"
#include "foundation/ge_types.h"

class SystemFile;

// File modes.
enum : int32
{
  GE_APPEND = 0,
  GE_READ = 1,
  GE_WRITE = 2,
};

// Dialog modes: whether errors are shown to the user.
enum : int32
{
  FILE_NODIALOG = 0,
  FILE_DIALOG = 1,
  FILE_IGNOREOPEN = 2, // as FILE_DIALOG, but a file that cannot be opened for reading is not reported
};

// Byte orders of the typed values.
enum : int32
{
  GE_MOTOROLA = 1, // big-endian
  GE_INTEL = 2,    // little-endian, the platform's order
};

enum : int32
{
  FILEERROR_NONE = 0,
  FILEERROR_OPEN = -1,
  FILEERROR_CLOSE = -2,
  FILEERROR_READ = -3,
  FILEERROR_WRITE = -4,
  FILEERROR_SEEK = -5,
  FILEERROR_INVALID = -6,
  FILEERROR_MEMORY = -7,
};

// Seek modes.
enum : int32
{
  GE_SEEK_START = 0,
  GE_SEEK_CURRENT = 2,
};

// The cache in front of a disk file being written or appended to. Large enough that the operating
// system takes a file in a few large pieces, which it also serves far faster when the file is read.
constexpr int32 BASEFILE_CACHE_SIZE = 262144;
// The cache in front of a disk file being read; a shorter file gets its length + 2. Reading is where
// the program waits on files, and the operating system serves a few large transfers far faster than
// many small ones; a read at least this long goes past the cache straight into the caller's bytes.
constexpr int32 BASEFILE_READ_CACHE_SIZE = 262144;
// The first block of a memory target; it doubles as the data grows.
constexpr int32 BASEFILE_MEMORY_START_CAPACITY = 5000;

class BaseFile
{
public:
  BaseFile();
  virtual ~BaseFile();
  BaseFile(const BaseFile&) = delete;
  BaseFile& operator=(const BaseFile&) = delete;

  // The file type and creator are four-character codes of other platforms, accepted and not used.
  virtual bool Open(const Filename& name, int32 mode = GE_READ, int32 dialog = FILE_DIALOG,
                    int32 order = GE_MOTOROLA, int32 type = 0, int32 creator = 0);
  // True when the file was closed without an error, and when it was never opened; false when an
  // error has ended it.
  virtual bool Close();
  virtual void SetOrder(int32 order)
  {
    order_ = order;
    UpdateOrderEnds();
  }
  // Bytes read, 0 on an error or a misuse. Fewer than n set FILEERROR_READ unless try_only is set.
  virtual int32 ReadBytes(void* buffer, int32 n, bool try_only = false);
  virtual bool WriteBytes(const void* buffer, int32 n);
  int32 TryReadBytes(void* buffer, int32 n) { return ReadBytes(buffer, n, true); }
  virtual bool Seek(int32 position, int32 mode = GE_SEEK_CURRENT);
  // FILEERROR_INVALID when not open.
  virtual int32 GetPosition();
  // Only for a file open for reading; FILEERROR_INVALID otherwise.
  virtual int32 GetLength();
  int32 GetError() const { return error_; }
  // Stores the first error, ends the file and shows the error as the dialog mode asks.
  virtual void SetError(int32 code);

  // Typed values in the file's byte order; reals that are NaN or infinite read and write as 0.0.
  // Reads answer the bytes read and give 0 when the value could not be read. A value that lies whole
  // in the cache (or in the memory being read) is taken from there inline; everything else, and every
  // error, goes the general way.
  int32 ReadChar(int8* value) { return ReadValue(value); }
  int32 ReadUChar(uint8* value) { return ReadValue(value); }
  int32 ReadWord(int16* value) { return ReadValue(value); }
  int32 ReadUWord(uint16* value) { return ReadValue(value); }
  int32 ReadLong(int32* value) { return ReadValue(value); }
  int32 ReadULong(uint32* value) { return ReadValue(value); }
  int32 ReadReal(Real* value) { return ReadValue(value); }
  int32 ReadLReal(LReal* value) { return ReadValue(value); }
  bool WriteChar(int8 value) { return WriteValue(value); }
  bool WriteUChar(uint8 value) { return WriteValue(value); }
  bool WriteWord(int16 value) { return WriteValue(value); }
  bool WriteUWord(uint16 value) { return WriteValue(value); }
  bool WriteLong(int32 value) { return WriteValue(value); }
  bool WriteULong(uint32 value) { return WriteValue(value); }
  bool WriteReal(Real value) { return WriteValue(value); }
  bool WriteLReal(LReal value) { return WriteValue(value); }

  // Runs of typed values, as the readers of arrays and images want them: the bytes move in as few
  // transfers as the cache allows (a run as long as the cache goes straight into the values) and the
  // byte order is turned over the whole run. Reads answer the bytes read; a run that cannot be read
  // whole is the file's error, answers 0 and leaves the values 0. A negative count is a misuse.
  int32 ReadWords(int16* values, int32 count) { return ReadRun(values, count); }
  int32 ReadLongs(int32* values, int32 count) { return ReadRun(values, count); }
  int32 ReadReals(Real* values, int32 count) { return ReadRun(values, count); }
  int32 ReadLReals(LReal* values, int32 count) { return ReadRun(values, count); }
  bool WriteWords(const int16* values, int32 count) { return WriteRun(values, count); }
  bool WriteLongs(const int32* values, int32 count) { return WriteRun(values, count); }
  bool WriteReals(const Real* values, int32 count) { return WriteRun(values, count); }
  bool WriteLReals(const LReal* values, int32 count) { return WriteRun(values, count); }

  // Reading: the next n bytes (n > 0) when they lie whole in the cache or in the memory being read,
  // taken from the file; null otherwise, with nothing taken (ReadBytes then reads them). The bytes stay
  // valid until the next call on the file.
  const uchar* TakeCached(int32 n)
  {
    const uchar* bytes = read_next_;
    if (read_end_ - bytes < n) return nullptr;
    read_next_ = bytes + n;
    return bytes;
  }

  // Writing: room for the next n bytes (n > 0) when the cache or the memory being written holds it,
  // taken for them: the caller puts all n bytes there before the next call on the file. Null
  // otherwise, with nothing taken (WriteBytes then writes them).
  uchar* TakeRoom(int32 n)
  {
    uchar* bytes = write_next_;
    if (write_end_ - bytes < n) return nullptr;
    write_next_ = bytes + n;
    return bytes;
  }

  bool IsOpen() const { return open_; }
  int32 GetMode() const { return mode_; }
  const Filename& GetFilename() const { return name_; }
  // Bytes allocated for a memory target.
  int32 GetMemoryCapacity() const { return int32(memory_capacity_); }

private:
  int32 Misuse(const char* what, int32 line);
  bool FlushCache();
  int32 ReadFromDisk(uchar* buffer, int32 n);
  int32 TransferIn(uchar* buffer, int32 n);
  bool WriteToDisk(const uchar* buffer, int32 n);
  bool WriteToMemory(const uchar* buffer, int32 n);
  void EndFile(bool keep);
  void ShowError(int32 code);
  // What the inline paths may use: the read window over the cache or the memory source, and the room
  // left in the write cache or the memory block, as cursors set from the position; both empty whenever
  // the general path must decide.
  void UpdateFastPaths();
  // Points the end of the byte order in use at the end of the read window (or of the write cache's
  // room) and the other one at its start, never past the cursor (both null while the cursor is
  // unset), so that the inline paths need no test of the order.
  void UpdateOrderEnds()
  {
    const bool swapped = order_ == GE_MOTOROLA;
    const uchar* no_read = read_end_ != nullptr ? window_ : nullptr;
    read_swapped_end_ = swapped ? read_end_ : no_read;
    read_native_end_ = swapped ? no_read : read_end_;
    uchar* no_write = write_end_ != nullptr ? (memory_ ? memory_data_ : cache_) : nullptr;
    write_swapped_end_ = swapped ? write_end_ : no_write;
    write_native_end_ = swapped ? no_write : write_end_;
  }
  // While a cursor is set it is the truth of the position (and, writing, of the cache fill): the inline
  // paths move only the cursor, so that a value costs one load, compare and store of it besides its own
  // bytes. Every general path settles first.
  void Settle()
  {
    if (read_next_ != nullptr) {
      position_ = window_start_ + (read_next_ - window_);
    } else if (write_next_ != nullptr && memory_) {
      // Writing memory, the cursor may lie before the written end after a seek back.
      position_ = write_next_ - memory_data_;
      if (position_ > memory_size_) {
        memory_size_ = position_;
        memory_target_->size = int32(position_);
      }
    } else if (write_next_ != nullptr) {
      // Writing a disk file, the cache always ends at the position.
      cache_fill_ = int32(write_next_ - cache_);
      position_ = cache_start_ + cache_fill_;
    }
  }
  int32 ReadBytesSettled(uchar* bytes, int32 n, bool try_only);
  bool SeekSettled(int32 position, int32 mode);
  // A value of the file's byte order from its bytes, and the bytes of a value.
  template <typename T>
  T FromFile(const uchar* bytes) const
  {
    return order_ == GE_MOTOROLA ? Decode<T, true>(bytes) : Decode<T, false>(bytes);
  }
  template <typename T, bool SWAP>
  static T Decode(const uchar* bytes);
  template <typename T>
  void ToFile(T value, uchar* bytes) const
  {
    if (order_ == GE_MOTOROLA)
      Encode<T, true>(value, bytes);
    else
      Encode<T, false>(value, bytes);
  }
  template <typename T, bool SWAP>
  static void Encode(T value, uchar* bytes);
  // The slow path hands the value back in registers with the count, so that the caller's value need
  // not live in memory for it; it is cold and out of line, so the inline path stays a few instructions.
  template <typename T>
  struct SlowRead
  {
    T value;
    int32 got;
  };
  template <typename T>
  int32 ReadValue(T* value)
  {
    // One compare per value: the file's byte order picks which of the two ends is the window's. The
    // cursor goes back to the object with every value, as the cold call in the caller's loop may move
    // it; held in a register instead, a loop of values would be only about a sixth faster, and neither
    // a count of bytes left nor an add in memory beats the store.
    const uchar* bytes = read_next_;
    const uintptr_t next = uintptr_t(bytes) + sizeof(T);
    if (next <= uintptr_t(read_swapped_end_)) [[likely]] {
      read_next_ = bytes + sizeof(T);
      *value = Decode<T, true>(bytes);
      return int32(sizeof(T));
    }
    if (next <= uintptr_t(read_native_end_)) {
      read_next_ = bytes + sizeof(T);
      *value = Decode<T, false>(bytes);
      return int32(sizeof(T));
    }
    const SlowRead<T> read = ReadValueSlow<T>();
    *value = read.value;
    return read.got;
  }
  template <typename T>
  bool WriteValue(T value)
  {
    uchar* bytes = write_next_;
    const uintptr_t next = uintptr_t(bytes) + sizeof(T);
    if (next <= uintptr_t(write_swapped_end_)) [[likely]] {
      write_next_ = bytes + sizeof(T);
      Encode<T, true>(value, bytes);
      return true;
    }
    if (next <= uintptr_t(write_native_end_)) {
      write_next_ = bytes + sizeof(T);
      Encode<T, false>(value, bytes);
      return true;
    }
    return WriteValueSlow(value);
  }
  template <typename T>
  [[gnu::cold, gnu::noinline]] SlowRead<T> ReadValueSlow();
  template <typename T>
  int32 ReadRun(T* values, int32 count);
  template <typename T>
  bool WriteRun(const T* values, int32 count);
  template <typename T>
  [[gnu::cold, gnu::noinline]] bool WriteValueSlow(T value);

  SystemFile* file_ = nullptr; // the disk file while open on disk
  Filename name_;              // the file opened last
  bool memory_ = false;        // reading or writing memory instead of a disk file
  bool open_ = false;
  int32 dialog_ = FILE_NODIALOG;
  int32 error_ = FILEERROR_NONE;
  int32 order_ = GE_MOTOROLA;
  int32 mode_ = GE_READ;
  const uchar* memory_source_ = nullptr;
  uchar* memory_data_ = nullptr; // the block being written to memory
  MemoryFileBuffer* memory_target_ = nullptr;
  int64 memory_size_ = 0;
  int64 memory_capacity_ = BASEFILE_MEMORY_START_CAPACITY;
  int64 length_ = -1;  // a disk file being read, once measured
  int64 position_ = 0; // settled: see Settle
  uchar* cache_ = nullptr;
  int32 cache_size_ = 0;
  int64 cache_start_ = -1;        // file position of the cache's first byte, -1 when empty
  int32 cache_fill_ = 0;          // reading: valid bytes; writing: bytes not yet on disk
  int64 file_position_ = 0;       // where the last transfer ended, to count seeks
  const uchar* window_ = nullptr; // reading: the bytes from window_start_ on that the inline path takes
  int64 window_start_ = 0;
  int64 window_size_ = 0;
  const uchar* read_next_ = nullptr; // reading: the cursor in the window and the window's end
  const uchar* read_end_ = nullptr;
  // The window's end for the inline typed reads of the byte order in use, and the window's start (never
  // past the cursor) for the other order; see UpdateOrderEnds.
  const uchar* read_swapped_end_ = nullptr;
  const uchar* read_native_end_ = nullptr;
  // Writing: the cursor in the cache (or in the memory block being written) and the end of its room.
  uchar* write_next_ = nullptr;
  uchar* write_end_ = nullptr;
  uchar* write_swapped_end_ = nullptr; // as the read ends, over the write cache's room
  uchar* write_native_end_ = nullptr;
  int64 open_time_ = 0; // milliseconds
};

// The unsigned word of a value's size, in which its bytes are turned.
template <size_t N>
using BaseFileBits =
  std::conditional_t<N == 1, uint8,
                     std::conditional_t<N == 2, uint16, std::conditional_t<N == 4, uint32, uint64>>>;

// Turns the bytes between the machine's order (little-endian) and the other one.
template <typename Bits>
inline Bits BaseFileSwap(Bits bits)
{
  if constexpr (sizeof(Bits) == 1) return bits;
  if constexpr (sizeof(Bits) == 2) return __builtin_bswap16(bits);
  if constexpr (sizeof(Bits) == 4) return __builtin_bswap32(bits);
  if constexpr (sizeof(Bits) == 8) return __builtin_bswap64(bits);
}

// Runs of 32-bit words turned from the other byte order into the machine's where they lie, four at a
// time in the vector registers every 64-bit machine has, each decoded on the way. The decoders are
// function objects, so that every reader has its decoding inlined into its loop; each decodes one word
// or four.
using BaseFileWords = uint32 __attribute__((vector_size(16)));

// A real's bits as the readers decode them: a value that is not finite reads as 0.
struct BaseFileFiniteRealBits
{
  uint32 operator()(uint32 bits) const { return (bits & 0x7f800000u) == 0x7f800000u ? 0u : bits; }
  BaseFileWords operator()(BaseFileWords bits) const
  {
    const BaseFileWords exponent = bits & 0x7f800000u;
    return bits & ~BaseFileWords(exponent == 0x7f800000u);
  }
};
struct BaseFileSameBits
{
  uint32 operator()(uint32 bits) const { return bits; }
  BaseFileWords operator()(BaseFileWords bits) const { return bits; }
};

// size is a multiple of 4.
template <typename Decode>
inline void BaseFileTurnWords(uchar* bytes, int64 size, Decode decode)
{
  int64 at = 0;
  for (; at + 16 <= size; at += 16) {
    BaseFileWords words;
    std::memcpy(&words, bytes + at, 16);
    words = (words >> 16) | (words << 16);
    words = ((words & 0x00ff00ffu) << 8) | ((words >> 8) & 0x00ff00ffu);
    words = decode(words);
    std::memcpy(bytes + at, &words, 16);
  }
  for (; at < size; at += 4) {
    uint32 word;
    std::memcpy(&word, bytes + at, 4);
    word = decode(BaseFileSwap(word));
    std::memcpy(bytes + at, &word, 4);
  }
}

template <typename T, bool SWAP>
inline T BaseFile::Decode(const uchar* bytes)
{
  BaseFileBits<sizeof(T)> bits;
  std::memcpy(&bits, bytes, sizeof bits);
  if constexpr (SWAP) bits = BaseFileSwap(bits);
  T value;
  std::memcpy(&value, &bits, sizeof value);
  if constexpr (std::is_floating_point_v<T>)
    if (!__builtin_isfinite(value)) value = T(0);
  return value;
}

template <typename T, bool SWAP>
inline void BaseFile::Encode(T value, uchar* bytes)
{
  if constexpr (std::is_floating_point_v<T>)
    if (!__builtin_isfinite(value)) value = T(0);
  BaseFileBits<sizeof(T)> bits;
  std::memcpy(&bits, &value, sizeof bits);
  if constexpr (SWAP) bits = BaseFileSwap(bits);
  std::memcpy(bytes, &bits, sizeof bits);
}
