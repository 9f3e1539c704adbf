// HyperFile: header, value encoding, chunks, containers and the defensive reader of the chunked file.
//
// Every value is encoded into a small buffer and handed to the file layer in one write; reading takes
// the payload in one read after checking that the file still holds it. Counts read from the file are
// checked against the bytes that remain before anything is allocated or skipped.
#include "foundation/hyper_file.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_bitmap_io.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_new_array.h"

// Each record names one module that the file refers to but that could not be found. The records
// form a singly linked list owned by the HyperFile that collects them, and its destructor deletes
// every record.
struct HyperFileMissingModule
{
  int32 id = 0;
  String name;
  HyperFileMissingModule* next = nullptr;
};

// The three accessors accept a null record, so a caller can walk the list with
// GetNextMissingModule until it returns null. For a null record they answer 0, an empty name and
// null.
int32 GetMissingModuleId(const HyperFileMissingModule* record) { return record ? record->id : 0; }

const String& GetMissingModuleName(const HyperFileMissingModule* record)
{
  // The static empty String lets the accessor return a reference even when there is no record to
  // take the name from.
  static const String empty;
  return record ? record->name : empty;
}

const HyperFileMissingModule* GetNextMissingModule(const HyperFileMissingModule* record)
{
  return record ? record->next : nullptr;
}

namespace {
// Open writes one of these as the first 4-byte word of a new file. The caller's ident follows as
// the second word.
constexpr int32 MAGIC_SCENE = int32(GeFourCC("HLV6"));
constexpr int32 MAGIC_PAINT = int32(GeFourCC("HLVA"));
// The same magics as other pieces of the program show them, with the bytes swapped in words.
constexpr int32 MAGIC_SCENE_SWAPPED = int32(GeFourCC("6HLV"));
constexpr int32 MAGIC_PAINT_SWAPPED = int32(GeFourCC("AHLV"));
// Only a file opened with this ident gets MAGIC_PAINT as its first word; every other ident gets
// MAGIC_SCENE.
constexpr int32 IDENT_PAINT = int32(GeFourCC("Texl"));
// Handed to the file layer as the creator on every open.
constexpr int32 CREATOR = int32(GeFourCC("HLV1"));

// The file's own negative error codes. Close hands any code below -7 to the file layer as
// ERROR_WRITE.
constexpr int32 ERROR_OUT_OF_MEMORY = -7;
constexpr int32 ERROR_SEEK = -5;
constexpr int32 ERROR_WRITE = -4;

// Containers nest through recursion; a hostile file must not exhaust the stack.
constexpr int32 MAX_CONTAINER_DEPTH = 256;

// Modules whose elements carry no module name of their own.
bool IsVortaneModule(int32 id)
{
  return id == 1000200 || id == 1000203 || id == 1000204 || (id >= 1000209 && id <= 1000214) ||
         (id >= 1000216 && id <= 1000219) || (id >= 1000300 && id <= 1000316);
}

// Writes the value most significant byte first, so 0x01020304 becomes the bytes 01 02 03 04 on
// every machine, and returns the position just past them.
inline uchar* PutLong(uchar* out, uint32 value)
{
  out[0] = uchar(value >> 24);
  out[1] = uchar(value >> 16);
  out[2] = uchar(value >> 8);
  out[3] = uchar(value);
  return out + 4;
}

inline uchar* PutWord(uchar* out, uint16 value)
{
  out[0] = uchar(value >> 8);
  out[1] = uchar(value);
  return out + 2;
}

// A NaN or infinity is written as 0, and GetReal does the same on reading. A non-finite real
// therefore never passes through the file in either direction.
inline uchar* PutReal(uchar* out, Real value)
{
  if (!std::isfinite(value)) value = 0.0f;
  uint32 bits;
  std::memcpy(&bits, &value, 4);
  return PutLong(out, bits);
}

// The 64 bits of the double go out as two big-endian longs, high word first. GetLReal joins them
// in the same order.
inline uchar* PutLReal(uchar* out, LReal value)
{
  if (!std::isfinite(value)) value = 0.0;
  uint64 bits;
  std::memcpy(&bits, &value, 8);
  out = PutLong(out, uint32(bits >> 32));
  return PutLong(out, uint32(bits));
}

inline uchar* PutVector(uchar* out, const Vector& v)
{
  out = PutReal(out, v.x);
  out = PutReal(out, v.y);
  return PutReal(out, v.z);
}

inline uint32 GetLong(const uchar* in)
{
  return (uint32(in[0]) << 24) | (uint32(in[1]) << 16) | (uint32(in[2]) << 8) | uint32(in[3]);
}

inline uint16 GetWord(const uchar* in) { return uint16((uint32(in[0]) << 8) | uint32(in[1])); }

// The bits are copied with memcpy rather than by casting the pointer. This keeps the read correct
// whatever the alignment of in, which often points into the middle of a cached value.
inline Real GetReal(const uchar* in)
{
  uint32 bits = GetLong(in);
  Real value;
  std::memcpy(&value, &bits, 4);
  return std::isfinite(value) ? value : 0.0f;
}

inline LReal GetLReal(const uchar* in)
{
  uint64 bits = (uint64(GetLong(in)) << 32) | GetLong(in + 4);
  LReal value;
  std::memcpy(&value, &bits, 8);
  return std::isfinite(value) ? value : 0.0;
}

inline Vector GetVectorAt(const uchar* in) { return Vector(GetReal(in), GetReal(in + 4), GetReal(in + 8)); }

// The payload bytes that SkipValue passes over for the fixed-size types (-1: a LONG count follows).
int32 FixedPayloadSize(int32 type)
{
  // Types from 128 up carry a 4-byte byte count after the type byte, and SkipValue reads that
  // count instead of using a fixed size.
  if (type >= 128) return -1;
  switch (type) {
    case HYPERFILE_CHUNK_START: return 8;
    case HYPERFILE_CHAR:
    case HYPERFILE_UCHAR:
    case HYPERFILE_BOOL: return 1;
    case HYPERFILE_WORD:
    case HYPERFILE_UWORD: return 2;
    case HYPERFILE_LONG:
    case HYPERFILE_ULONG:
    case HYPERFILE_REAL: return 4;
    case 17:
    case 18:
    case HYPERFILE_LREAL:
    case HYPERFILE_TIME: return 8;
    case HYPERFILE_VECTOR: return 12;
    case HYPERFILE_LVECTOR: return 24;
    case HYPERFILE_MATRIX: return 48;
    case HYPERFILE_LMATRIX: return 96;
    // Any other type below 128, such as a chunk end marker, is treated as having no payload, so
    // SkipValue passes over nothing after the type byte.
    default: return 0;
  }
}

// A scratch buffer on the stack for small payloads, on the heap for large ones.
class ScratchBuffer
{
public:
  // Sizes up to 512 bytes use the inline array. Larger ones are allocated with nothrow new, so Get
  // returns null when that allocation fails, and every caller checks it.
  explicit ScratchBuffer(size_t size) : data_(size <= sizeof local_ ? local_ : new (std::nothrow) uchar[size])
  {}
  ~ScratchBuffer()
  {
    if (data_ != local_) delete[] data_;
  }
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;
  uchar* Get() const { return data_; }

private:
  // local_ is declared before data_, so it already exists when the initializer of data_ points at
  // it.
  uchar local_[512];
  uchar* data_;
};
} // namespace

HyperFile::HyperFile(BaseDocument* document) : document_(document) {}

// Closing first lets a file being written with an error be marked before the file object is
// deleted. After that the missing-module list and the lazily created module name are freed.
HyperFile::~HyperFile()
{
  Close();
  delete file_;
  while (missing_) {
    HyperFileMissingModule* next = missing_->next;
    delete missing_;
    missing_ = next;
  }
  delete moduleName_;
}

const String& HyperFile::GetModuleName() const
{
  static const String empty;
  return moduleName_ ? *moduleName_ : empty;
}

void HyperFile::SetModuleName(const String& name)
{
  // The name is created on first use only. If that allocation fails, the module name silently
  // stays empty.
  if (!moduleName_) moduleName_ = new (std::nothrow) String();
  if (moduleName_) *moduleName_ = name;
}

// Progress

void HyperFile::StepReadProgress()
{
  // Progress is reported once every HYPERFILE_PROGRESS_STEPS values rather than for each one.
  // Reading and writing share valueCounter_, which OpenBaseFile resets.
  if (!progress_) return;
  if (++valueCounter_ < HYPERFILE_PROGRESS_STEPS) return;
  valueCounter_ = 0;
  int32 length = GetLength();
  // The product is taken in 64 bits because position × 100 overflows a 32-bit int past about 21
  // million bytes. For example, position 1,500,000 in a 3,000,000-byte file gives 50.
  int32 percent = length > 0 ? int32(int64(GetPosition()) * 100 / length) : 0;
  progress_->SetPercent(percent);
}

void HyperFile::StepWriteProgress()
{
  if (!progress_) return;
  if (++valueCounter_ < HYPERFILE_PROGRESS_STEPS) return;
  valueCounter_ = 0;
  progress_->Step();
}

// Positions

int32 HyperFile::GetLength()
{
  // When the file is embedded in a larger one, its own length replaces the length of the whole
  // file.
  if (embeddedLength_ > 0) return embeddedLength_;
  return fileLength_;
}

// position_ is the absolute offset in the file, and the position reported here is counted from the
// start of the embedded data.
int32 HyperFile::GetPosition() { return position_ - startOffset_; }

// Open and close

bool HyperFile::OpenBaseFile(const Filename& name, int32 mode, HyperFileProgress* progress, int32 errorDialog,
                             int32 fileType, int32 creator)
{
  // Reusing a HyperFile closes whatever it had open and resets the counters, the error and the
  // container depth before the new file is opened.
  HyperFile::Close();
  valueCounter_ = 0;
  fileLength_ = 0;
  position_ = 0;
  error_ = 0;
  mode_ = mode;
  progress_ = progress;
  containerDepth_ = 0;
  // Any mode other than read or write is rejected before any file object is created.
  if (mode != HYPERFILE_READ && mode != HYPERFILE_WRITE) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  // The BaseFile object is created once and kept across opens; the destructor deletes it.
  if (!file_) file_ = new (std::nothrow) BaseFile;
  if (!file_) {
    error_ = ERROR_OUT_OF_MEMORY;
    return false;
  }
  int32 fileMode = mode == HYPERFILE_READ ? GE_READ : GE_WRITE;
  if (!file_->Open(name, fileMode, errorDialog, GE_MOTOROLA, fileType, creator)) {
    // When the file layer reports no error, -1 is used, so a failed open always leaves error_
    // nonzero.
    error_ = file_->GetError() != 0 ? file_->GetError() : -1;
    open_ = false;
    return false;
  }
  open_ = true;
  // The length is known only when reading. Every remaining-bytes check below depends on it.
  if (mode == HYPERFILE_READ) fileLength_ = file_->GetLength();
  return true;
}

bool HyperFile::Open(int32 ident, const Filename& name, int32 mode, HyperFileProgress* progress,
                     int32 errorDialog, int32 flag, int32 fileType)
{
  flag_ = flag;
  if (!OpenBaseFile(name, mode, progress, errorDialog, fileType, CREATOR)) return false;

  if (mode == HYPERFILE_WRITE) {
    uchar header[8];
    // The header is two big-endian longs: the magic chosen by the ident, then the ident itself.
    PutLong(header, uint32(ident == IDENT_PAINT ? MAGIC_PAINT : MAGIC_SCENE));
    PutLong(header + 4, uint32(ident));
    if (!WriteRaw(header, 8)) {
      error_ = HYPERFILE_ERROR_FORMAT;
      file_->SetError(ERROR_WRITE);
      Close();
      return false;
    }
    return true;
  }

  // An empty file has no header. An embedded region must also lie inside the file; the sum is
  // taken in 64 bits so that a huge offset plus length cannot wrap around.
  bool ok = fileLength_ > 0;
  if (ok && embeddedLength_ > 0 && int64(startOffset_) + embeddedLength_ > fileLength_) ok = false;
  if (ok && startOffset_ > 0) {
    // For embedded data the reader seeks to its start, and position_ follows so that later
    // remaining-bytes checks count from there.
    ok = startOffset_ < fileLength_ && file_->Seek(startOffset_, 0);
    position_ = startOffset_;
  }
  uchar header[8];
  if (ok) ok = GetRemaining() >= 8 && ReadRaw(header, 8);
  if (ok) {
    int32 magic = int32(GetLong(header));
    // Any of the four magics is accepted, but the second word must equal the ident the caller
    // expects. A scene file opened with a paint ident, for example, fails with
    // HYPERFILE_ERROR_FORMAT.
    ok = (magic == MAGIC_SCENE || magic == MAGIC_PAINT || magic == MAGIC_SCENE_SWAPPED ||
          magic == MAGIC_PAINT_SWAPPED) &&
         int32(GetLong(header + 4)) == ident;
  }
  if (!ok) {
    Close();
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  return true;
}

bool HyperFile::Close()
{
  // Closing twice, or closing a HyperFile that never opened, succeeds without touching the file
  // layer.
  if (!file_ || !open_) return true;
  open_ = false;
  // A file being written that ends with an error is not left behind half-written.
  if (mode_ == HYPERFILE_WRITE && error_ != 0) file_->SetError(error_ < -7 ? ERROR_WRITE : error_);
  bool closed = file_->Close();
  // An error recorded earlier is kept. Only a failure at close with no earlier error takes the
  // file layer's code.
  if (!closed && error_ == 0) error_ = file_->GetError();
  return closed;
}

// Raw transfer

bool HyperFile::TakeFileError()
{
  // The first error sticks. A missing file object gives -6, and a file layer reporting no error
  // gives -3. The result is always false, so callers can write return TakeFileError().
  if (error_ == 0) {
    int32 code = file_ ? file_->GetError() : -6;
    error_ = code != 0 ? code : -3;
  }
  return false;
}

bool HyperFile::WriteRaw(const void* bytes, int32 size)
{
  if (size <= 0) return true;
  // TakeRoom hands out space in the file layer's cache when it has enough, and the bytes are
  // copied straight into it. Otherwise they go through WriteBytes. file_ is used without a check,
  // so WriteRaw must only run while a file is open.
  if (uchar* room = file_->TakeRoom(size))
    std::memcpy(room, bytes, size_t(size));
  else if (!file_->WriteBytes(bytes, size))
    return TakeFileError();
  // position_ advances only after a successful write, so it stays equal to the bytes actually
  // handed over.
  position_ += size;
  return true;
}

bool HyperFile::WriteValue(const uchar* bytes, int32 size)
{
  if (!CanWrite()) return false;
  if (!WriteRaw(bytes, size)) return false;
  StepWriteProgress();
  return true;
}

// The fixed size lets the room check and the copy into the file layer's cache (or memory block) be a
// few instructions of the writer itself; where the room ends the value goes the general way.
template <int32 SIZE>
bool HyperFile::WriteFixed(const uchar (&bytes)[SIZE])
{
  if (!CanWrite()) return false;
  // position_ is advanced here by hand because this fast path bypasses WriteRaw.
  if (uchar* room = file_->TakeRoom(SIZE)) {
    std::memcpy(room, bytes, SIZE);
    position_ += SIZE;
  } else if (!WriteRaw(bytes, SIZE)) {
    return false;
  }
  StepWriteProgress();
  return true;
}

inline const uchar* HyperFile::TakeCachedBytes(int32 size)
{
  // A null result means either that the file does not hold size more bytes or that the cache does
  // not hold them whole. Callers then fall back to ReadRaw, which tells the two apart and records
  // the error.
  if (GetRemaining() < size) return nullptr;
  const uchar* cached = file_->TakeCached(size);
  // position_ moves only when bytes were actually taken from the cache.
  if (cached != nullptr) position_ += size;
  return cached;
}

bool HyperFile::ReadRaw(void* bytes, int32 size)
{
  if (size <= 0) return true;
  // Checking the remaining bytes first means no read ever starts that would run off the end of the
  // file or of the embedded region.
  if (GetRemaining() < size) {
    // The data ends inside the value: the file layer's read error, as a read past its end gives.
    if (error_ == 0) error_ = FILEERROR_READ;
    return false;
  }
  if (const uchar* cached = file_->TakeCached(size))
    std::memcpy(bytes, cached, size_t(size));
  else if (file_->ReadBytes(bytes, size, false) != size)
    return TakeFileError();
  position_ += size;
  return true;
}

bool HyperFile::ReadCount(int32* count)
{
  uchar bytes[4];
  if (!ReadRaw(bytes, 4)) return false;
  int32 n = int32(GetLong(bytes));
  if (n < 0) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  // A count larger than the bytes left is rejected before anyone allocates or skips by it. A count
  // of 0x7FFFFFFF in a 1000-byte file, for example, fails here instead of asking for 2 GB.
  if (n > GetRemaining()) {
    error_ = FILEERROR_READ;
    return false;
  }
  *count = n;
  return true;
}

bool HyperFile::SkipBytes(int32 count)
{
  if (!CanRead()) return false;
  if (count < 0) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  if (count > GetRemaining()) {
    error_ = FILEERROR_READ;
    return false;
  }
  // When the cache holds the whole span it is dropped in one step. Otherwise it is read through in
  // slices of at most 4096 bytes: skipping 10000 bytes reads 4096, 4096, then 1808.
  if (count > 0 && TakeCachedBytes(count) == nullptr) {
    uchar scratch[4096];
    while (count > 0) {
      int32 step = count < int32(sizeof scratch) ? count : int32(sizeof scratch);
      if (!ReadRaw(scratch, step)) return false;
      count -= step;
    }
  }
  StepRead();
  return true;
}

// Value types and chunks

bool HyperFile::ReadValueType(uchar* type)
{
  if (!CanRead()) return false;
  // No bytes left at all is reported as HYPERFILE_ERROR_PASTEND. A value that is cut off part-way
  // is reported as FILEERROR_READ by ReadRaw instead.
  if (GetRemaining() <= 0) {
    // The data ends between two values, so inside whatever chunk is open.
    error_ = HYPERFILE_ERROR_PASTEND;
    return false;
  }
  // The type byte is taken from the cache when it is there, which avoids the copy and checks in
  // ReadRaw for a single byte.
  if (const uchar* cached = TakeCachedBytes(1)) {
    *type = *cached;
    return true;
  }
  return ReadRaw(type, 1);
}

bool HyperFile::PeekValueType(uchar* type)
{
  if (!ReadValueType(type)) return false;
  // Seeking back one byte, and moving position_ back with it, leaves the type byte to be read
  // again by the next reader.
  if (!file_->Seek(-1, 2)) return TakeFileError();
  position_ -= 1;
  return true;
}

bool HyperFile::ExpectValueType(int32 type)
{
  uchar found;
  if (!ReadValueType(&found)) return false;
  if (found != type) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  return true;
}

bool HyperFile::SkipValue(int32 type)
{
  if (!CanRead()) return false;
  // A fixed-size type is skipped by its known payload size. A counted type reads its 4-byte count
  // first; ReadCount has already limited that count to the bytes that remain.
  int32 size = FixedPayloadSize(type);
  if (size < 0 && !ReadCount(&size)) return false;
  return SkipBytes(size);
}

bool HyperFile::WriteChunkStart(int32 id, int32 level)
{
  uchar bytes[9];
  // A chunk start is 9 bytes: the type byte, the chunk id, then the level, both as big-endian
  // longs.
  bytes[0] = HYPERFILE_CHUNK_START;
  PutLong(bytes + 1, uint32(id));
  PutLong(bytes + 5, uint32(level));
  return WriteFixed(bytes);
}

bool HyperFile::WriteChunkEnd()
{
  const uchar bytes[1] = {HYPERFILE_CHUNK_END};
  return WriteFixed(bytes);
}

bool HyperFile::ReadChunkStart(int32* id, int32* level)
{
  if (!CanRead()) return false;
  uchar scratch[8];
  // Only the 8-byte payload is read here. The caller has already consumed the
  // HYPERFILE_CHUNK_START type byte, as ReadContainer and SkipToEndChunk do.
  const uchar* bytes = TakeCachedBytes(8);
  if (bytes == nullptr) {
    if (!ReadRaw(scratch, 8)) return false;
    bytes = scratch;
  }
  if (id) *id = int32(GetLong(bytes));
  if (level) *level = int32(GetLong(bytes + 4));
  StepRead();
  return true;
}

bool HyperFile::ReadChunkEnd()
{
  // Called on a file being written, it records ERROR_WRITE, unless an error is already recorded,
  // and fails. When reading, it takes no bytes itself and only counts a value for progress.
  if (mode_ == HYPERFILE_WRITE) {
    if (error_ == 0) error_ = ERROR_WRITE;
    return false;
  }
  if (!CanRead()) return false;
  StepRead();
  return true;
}

bool HyperFile::SkipToEndChunk()
{
  if (!CanRead()) return false;
  int32 depth = 0;
  for (;;) {
    // This check reports running out of data as PASTEND. Without it, the same end of file would
    // surface from ReadValueType.
    if (GetRemaining() <= 0) {
      // The data ends inside the chunk.
      error_ = HYPERFILE_ERROR_PASTEND;
      return false;
    }
    uchar type;
    if (!ReadValueType(&type)) return false;
    // Nested chunks raise the depth so that their end markers are not taken for the end of the
    // chunk being skipped.
    if (type == HYPERFILE_CHUNK_START) {
      if (!SkipBytes(8)) return false;
      ++depth;
    } else if (type == HYPERFILE_CHUNK_END) {
      // The loop stops on the end marker that takes the depth below zero, which is the end of the
      // chunk already open when the skip began. For the values START, x, END, END, the depth goes
      // 1, 1, 0, -1, and the reader stops just after the second END.
      if (--depth < 0) return true;
    } else if (!SkipValue(type))
      return false;
  }
}

// Writers of plain values

bool HyperFile::WriteChar(int8 value)
{
  // Every plain value is its type byte followed by its big-endian payload, built in one array so
  // that WriteFixed hands it over in a single write.
  uchar bytes[2] = {HYPERFILE_CHAR, uchar(value)};
  return WriteFixed(bytes);
}

bool HyperFile::WriteUChar(uchar value)
{
  uchar bytes[2] = {HYPERFILE_UCHAR, value};
  return WriteFixed(bytes);
}

bool HyperFile::WriteWord(int16 value)
{
  uchar bytes[3] = {HYPERFILE_WORD};
  PutWord(bytes + 1, uint16(value));
  return WriteFixed(bytes);
}

bool HyperFile::WriteUWord(uint16 value)
{
  uchar bytes[3] = {HYPERFILE_UWORD};
  PutWord(bytes + 1, value);
  return WriteFixed(bytes);
}

bool HyperFile::WriteInt(int32 value)
{
  uchar bytes[5] = {HYPERFILE_LONG};
  PutLong(bytes + 1, uint32(value));
  return WriteFixed(bytes);
}

bool HyperFile::WriteUInt(uint32 value)
{
  uchar bytes[5] = {HYPERFILE_ULONG};
  PutLong(bytes + 1, value);
  return WriteFixed(bytes);
}

bool HyperFile::WriteFloat(Real value)
{
  uchar bytes[5] = {HYPERFILE_REAL};
  PutReal(bytes + 1, value);
  return WriteFixed(bytes);
}

bool HyperFile::WriteDouble(LReal value)
{
  uchar bytes[9] = {HYPERFILE_LREAL};
  PutLReal(bytes + 1, value);
  return WriteFixed(bytes);
}

bool HyperFile::WriteBool(bool value)
{
  uchar bytes[2] = {HYPERFILE_BOOL, uchar(value ? 1 : 0)};
  return WriteFixed(bytes);
}

bool HyperFile::WriteTime(const BaseTime& value)
{
  uchar bytes[9] = {HYPERFILE_TIME};
  // A time is stored as two 4-byte reals, numerator then denominator. Each goes through PutReal,
  // so a non-finite part is written as 0.
  PutReal(bytes + 1, value.GetNominator());
  PutReal(bytes + 5, value.GetDenominator());
  return WriteFixed(bytes);
}

bool HyperFile::WriteVector(const Vector& value)
{
  uchar bytes[13] = {HYPERFILE_VECTOR};
  PutVector(bytes + 1, value);
  return WriteFixed(bytes);
}

bool HyperFile::WriteDoubleVector(const LVector& value)
{
  uchar bytes[25] = {HYPERFILE_LVECTOR};
  uchar* out = PutLReal(bytes + 1, value.x);
  out = PutLReal(out, value.y);
  PutLReal(out, value.z);
  return WriteFixed(bytes);
}

bool HyperFile::WriteMatrix(const Matrix& value)
{
  uchar bytes[49] = {HYPERFILE_MATRIX};
  // The matrix goes out as the offset first and then v1, v2, v3, each as three reals: 48 payload
  // bytes, matching FixedPayloadSize.
  uchar* out = PutVector(bytes + 1, value.off);
  out = PutVector(out, value.v1);
  out = PutVector(out, value.v2);
  PutVector(out, value.v3);
  return WriteFixed(bytes);
}

bool HyperFile::WriteDoubleMatrix(const LMatrix& value)
{
  uchar bytes[97] = {HYPERFILE_LMATRIX};
  uchar* out = bytes + 1;
  for (const LVector* v : {&value.off, &value.v1, &value.v2, &value.v3}) {
    out = PutLReal(out, v->x);
    out = PutLReal(out, v->y);
    out = PutLReal(out, v->z);
  }
  return WriteFixed(bytes);
}

namespace {
// A text value's bytes into out (5 + 2 * length of them): the type, the byte count and the code units,
// each most significant byte first.
void EncodeText(const uint16* units, int32 length, int32 type, uchar* out)
{
  out[0] = uchar(type);
  PutLong(out + 1, uint32(2 * length));
  for (int32 i = 0; i < length; ++i) PutWord(out + 5 + 2 * i, units[i]);
}
} // namespace

bool HyperFile::WriteText(int32 type, const String& value)
{
  if (!CanWrite()) return false;
  const int32 length = value.GetLength();
  // The limit keeps 5 + 2 × length within int32. The largest length allowed, 1,073,741,821, gives
  // a size of exactly 2,147,483,647.
  if (length < 0 || length > (std::numeric_limits<int32>::max() - 5) / 2) {
    error_ = ERROR_OUT_OF_MEMORY;
    return false;
  }
  // Encoded straight into the file layer's room when it has it, else through a buffer of its own.
  const int32 size = 5 + 2 * length;
  // When the cache has room, the text is encoded directly into it with no buffer in between. Texts
  // whose encoding fits in 512 bytes use the stack part of ScratchBuffer instead.
  if (uchar* room = file_->TakeRoom(size)) {
    EncodeText(value.GetCharacters(), length, type, room);
    position_ += size;
  } else {
    ScratchBuffer bytes{size_t(size)};
    if (!bytes.Get()) {
      error_ = ERROR_OUT_OF_MEMORY;
      return false;
    }
    EncodeText(value.GetCharacters(), length, type, bytes.Get());
    if (!WriteRaw(bytes.Get(), size)) return false;
  }
  StepWriteProgress();
  return true;
}

bool HyperFile::WriteString(const String& value) { return WriteText(HYPERFILE_STRING, value); }

bool HyperFile::WriteFilename(const Filename& value)
{
  return WriteText(HYPERFILE_FILENAME, value.GetFullString());
}

bool HyperFile::WriteBlock(int32 type, const void* data, int32 size)
{
  if (!CanWrite()) return false;
  // A size of 0 with a null pointer is allowed and writes an empty block: the type byte and a
  // count of 0.
  if (size < 0 || (size > 0 && !data)) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  uchar head[5] = {uchar(type)};
  PutLong(head + 1, uint32(size));
  if (!WriteRaw(head, 5) || !WriteRaw(data, size)) return false;
  StepWriteProgress();
  return true;
}

bool HyperFile::WriteMemory(const void* data, int32 size) { return WriteBlock(HYPERFILE_MEMORY, data, size); }

bool HyperFile::WriteImage(BaseBitmap* bitmap, int32 format, const BaseContainer* settings)
{
  if (!CanWrite()) return false;
  GeBitmapIo* io = GeGetBitmapIo();
  // A missing bitmap, a missing bitmap I/O, or a bitmap with no width is written as an empty image
  // block, which ReadImage reads back as "no image" without an error.
  if (!bitmap || !io || io->GetWidth(bitmap) <= 0) return WriteBlock(HYPERFILE_IMAGE, nullptr, 0);
  MemoryFileBuffer buffer;
  Filename memory;
  memory.SetMemoryWrite(&buffer);
  BaseContainer empty;
  // The bitmap is saved into a memory buffer through a memory filename, and that buffer then
  // becomes the block's payload. The code treats a result of 1 as success.
  int32 result = io->Save(bitmap, memory, format, settings ? *settings : empty);
  bool ok;
  if (result == 1)
    ok = WriteBlock(HYPERFILE_IMAGE, buffer.data, buffer.size);
  else {
    // The value stays readable as "no image"; the caller learns that the image was not stored.
    WriteBlock(HYPERFILE_IMAGE, nullptr, 0);
    ok = false;
  }
  buffer.Free();
  return ok;
}

bool HyperFile::WriteChunkData(const void* data, int32 size)
{
  if (!CanWrite()) return false;
  // A null data pointer writes a chunk end marker instead. With data, the bytes go out raw,
  // without any type byte or count in front.
  if (!data) return WriteChunkEnd();
  if (size < 0) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  if (!WriteRaw(data, size)) return false;
  StepWriteProgress();
  return true;
}

namespace {
// count x size as a payload byte count, or -1 when it does not fit a LONG.
int32 ArrayBytes(int32 count, int32 size, int32 extra = 0)
{
  if (count < 0) return -1;
  // The product is computed in 64 bits. For example, 200,000,000 records of 16 bytes is 3.2
  // billion, which exceeds the int32 limit and yields -1 instead of a wrapped-around count.
  int64 bytes = int64(count) * size + extra;
  return bytes > std::numeric_limits<int32>::max() - 5 ? -1 : int32(bytes);
}
} // namespace

bool HyperFile::WriteArray(int32 type, int32 count, int32 recordSize, int32 extra, const uchar* extraBytes,
                           void (*encode)(uchar* out, const void* records, int32 index), const void* records)
{
  if (!CanWrite()) return false;
  // The byte count in the header covers the extra bytes and all the records, not the record count.
  int32 bytes = ArrayBytes(count, recordSize, extra);
  if (bytes < 0 || (count > 0 && !records)) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  uchar head[5] = {uchar(type)};
  PutLong(head + 1, uint32(bytes));
  if (!WriteRaw(head, 5) || !WriteRaw(extraBytes, extra)) return false;
  // Records are encoded in batches that fill the buffer.
  uchar batch[4096];
  // With 44-byte records, 93 of them fill 4092 of the 4096 bytes per batch. recordSize must be
  // between 1 and 4096.
  int32 perBatch = int32(sizeof batch) / recordSize;
  for (int32 start = 0; start < count; start += perBatch) {
    int32 end = count - start < perBatch ? count : start + perBatch;
    for (int32 i = start; i < end; ++i) encode(batch + (i - start) * recordSize, records, i);
    if (!WriteRaw(batch, (end - start) * recordSize)) return false;
    // Progress is stepped once per record, so a large array moves the progress bar as much as the
    // same number of single values would.
    if (progress_)
      for (int32 i = start; i < end; ++i) StepWriteProgress();
  }
  return true;
}

bool HyperFile::WriteFloatArray(const Real* values, int32 count)
{
  return WriteArray(
    HYPERFILE_REALARRAY, count, 4, 0, nullptr,
    [](uchar* out, const void* records, int32 i) { PutReal(out, static_cast<const Real*>(records)[i]); },
    values);
}

bool HyperFile::WriteVectorArray(const Vector* values, int32 count)
{
  return WriteArray(
    HYPERFILE_VECTORARRAY, count, 12, 0, nullptr,
    [](uchar* out, const void* records, int32 i) { PutVector(out, static_cast<const Vector*>(records)[i]); },
    values);
}

bool HyperFile::WritePolygonArray(const int32* records, int32 count, bool shortIndices)
{
  uchar flag[4];
  // The flag tells the reader how wide the indices are: 1 for four 16-bit indices per record, 0
  // for four 32-bit ones. Each record is four int32 in memory either way.
  PutLong(flag, shortIndices ? 1 : 0);
  if (shortIndices)
    return WriteArray(
      HYPERFILE_POLYGONARRAY, count, 8, 4, flag,
      [](uchar* out, const void* data, int32 i) {
        const int32* p = static_cast<const int32*>(data) + 4 * i;
        // Only the low 16 bits of each index are written in the short form.
        for (int32 k = 0; k < 4; ++k) PutWord(out + 2 * k, uint16(p[k]));
      },
      records);
  return WriteArray(
    HYPERFILE_POLYGONARRAY, count, 16, 4, flag,
    [](uchar* out, const void* data, int32 i) {
      const int32* p = static_cast<const int32*>(data) + 4 * i;
      for (int32 k = 0; k < 4; ++k) PutLong(out + 4 * k, uint32(p[k]));
    },
    records);
}

bool HyperFile::WriteUWordArray(const uint16* values, int32 count)
{
  return WriteArray(
    HYPERFILE_UWORDARRAY, count, 2, 0, nullptr,
    [](uchar* out, const void* records, int32 i) { PutWord(out, static_cast<const uint16*>(records)[i]); },
    values);
}

bool HyperFile::WriteVectorTripleArray(const VectorTripleRecord* records, int32 count)
{
  // The file order of a record is A, C, B, the real, the long.
  return WriteArray(
    HYPERFILE_VECTORTRIPLEARRAY, count, 44, 0, nullptr,
    [](uchar* out, const void* data, int32 i) {
      const VectorTripleRecord& r = static_cast<const VectorTripleRecord*>(data)[i];
      out = PutVector(out, r.a);
      out = PutVector(out, r.c);
      out = PutVector(out, r.b);
      out = PutReal(out, r.value);
      PutLong(out, uint32(r.index));
    },
    records);
}

// Readers of plain values

// The general path of a value of a fixed size: a value the file layer's cache does not hold whole (or
// none, with an error to record).
bool HyperFile::ReadPayload(int32 type, uchar* bytes, int32 size)
{
  if (!CanRead()) return false;
  // The type byte and the payload in one read when the file holds both; a wrong type then fails
  // as it would otherwise (the error is sticky, so the bytes taken with it do not matter).
  uchar value[1 + 96];
  // A type byte plus a payload of up to 96 bytes fits the local array, which covers every fixed
  // type up to the double matrix.
  const bool whole = GetRemaining() >= 1 + size;
  if (size <= 96 && whole) {
    if (!ReadRaw(value, 1 + size)) return false;
    if (value[0] != type) {
      error_ = HYPERFILE_ERROR_FORMAT;
      return false;
    }
    std::memcpy(bytes, value + 1, size_t(size));
  } else if (!ExpectValueType(type) || !ReadRaw(bytes, size))
    return false;
  StepRead();
  return true;
}

template <int32 Size>
inline const uchar* HyperFile::TakePayload(int32 type, uchar* scratch)
{
  // Most values lie in the file layer's cache: checked against the rest of the file once, taken
  // where they lie. A wrong type fails as it would otherwise (the error is sticky, so the bytes taken
  // with it do not matter).
  if (CanRead()) {
    if (const uchar* cached = TakeCachedBytes(1 + Size)) {
      if (cached[0] != type) {
        error_ = HYPERFILE_ERROR_FORMAT;
        return nullptr;
      }
      StepRead();
      return cached + 1;
    }
  }
  // The cache did not hold the value whole, or reading is not possible. ReadPayload then takes the
  // general path, and the value is decoded from scratch. Callers decode the returned bytes at
  // once.
  return ReadPayload(type, scratch, Size) ? scratch : nullptr;
}

bool HyperFile::ReadTypeAndCount(int32 type, int32* count)
{
  if (!CanRead()) return false;
  // With fewer than 5 bytes left, the slower path reads the type and the count separately, so a
  // file cut off inside the header reports the same error as ExpectValueType and ReadCount would.
  if (GetRemaining() < 5) return ExpectValueType(type) && ReadCount(count);
  uchar scratch[5];
  const uchar* head = TakeCachedBytes(5);
  if (head == nullptr) {
    if (!ReadRaw(scratch, 5)) return false;
    head = scratch;
  }
  if (head[0] != type) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  // The count is checked as in ReadCount: a negative count is a format error, and a count beyond
  // the remaining bytes is a read error. This happens before any caller allocates by it.
  int32 n = int32(GetLong(head + 1));
  if (n < 0) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  if (n > GetRemaining()) {
    error_ = FILEERROR_READ;
    return false;
  }
  *count = n;
  return true;
}

bool HyperFile::ReadChar(int8* value)
{
  uchar scratch[1];
  const uchar* bytes = TakePayload<1>(HYPERFILE_CHAR, scratch);
  if (bytes == nullptr) return false;
  *value = int8(bytes[0]);
  return true;
}

bool HyperFile::ReadUChar(uchar* value)
{
  uchar scratch[1];
  const uchar* bytes = TakePayload<1>(HYPERFILE_UCHAR, scratch);
  if (bytes == nullptr) return false;
  *value = bytes[0];
  return true;
}

bool HyperFile::ReadWord(int16* value)
{
  uchar scratch[2];
  const uchar* bytes = TakePayload<2>(HYPERFILE_WORD, scratch);
  if (bytes == nullptr) return false;
  *value = int16(GetWord(bytes));
  return true;
}

bool HyperFile::ReadUWord(uint16* value)
{
  uchar scratch[2];
  const uchar* bytes = TakePayload<2>(HYPERFILE_UWORD, scratch);
  if (bytes == nullptr) return false;
  *value = GetWord(bytes);
  return true;
}

bool HyperFile::ReadInt(int32* value)
{
  uchar scratch[4];
  const uchar* bytes = TakePayload<4>(HYPERFILE_LONG, scratch);
  if (bytes == nullptr) return false;
  *value = int32(GetLong(bytes));
  return true;
}

bool HyperFile::ReadUInt(uint32* value)
{
  uchar scratch[4];
  const uchar* bytes = TakePayload<4>(HYPERFILE_ULONG, scratch);
  if (bytes == nullptr) return false;
  *value = GetLong(bytes);
  return true;
}

bool HyperFile::ReadFloat(Real* value)
{
  uchar scratch[4];
  const uchar* bytes = TakePayload<4>(HYPERFILE_REAL, scratch);
  if (bytes == nullptr) return false;
  *value = GetReal(bytes);
  return true;
}

bool HyperFile::ReadDouble(LReal* value)
{
  uchar scratch[8];
  const uchar* bytes = TakePayload<8>(HYPERFILE_LREAL, scratch);
  if (bytes == nullptr) return false;
  *value = GetLReal(bytes);
  return true;
}

bool HyperFile::ReadBool(bool* value)
{
  uchar scratch[1];
  const uchar* bytes = TakePayload<1>(HYPERFILE_BOOL, scratch);
  if (bytes == nullptr) return false;
  *value = bytes[0] != 0;
  return true;
}

bool HyperFile::ReadTime(BaseTime* value)
{
  uchar scratch[8];
  const uchar* bytes = TakePayload<8>(HYPERFILE_TIME, scratch);
  if (bytes == nullptr) return false;
  *value = BaseTime(GetReal(bytes), GetReal(bytes + 4));
  return true;
}

bool HyperFile::ReadVector(Vector* value)
{
  uchar scratch[12];
  const uchar* bytes = TakePayload<12>(HYPERFILE_VECTOR, scratch);
  if (bytes == nullptr) return false;
  *value = GetVectorAt(bytes);
  return true;
}

bool HyperFile::ReadDoubleVector(LVector* value)
{
  uchar scratch[24];
  const uchar* bytes = TakePayload<24>(HYPERFILE_LVECTOR, scratch);
  if (bytes == nullptr) return false;
  value->x = GetLReal(bytes);
  value->y = GetLReal(bytes + 8);
  value->z = GetLReal(bytes + 16);
  return true;
}

bool HyperFile::ReadMatrix(Matrix* value)
{
  uchar scratch[48];
  const uchar* bytes = TakePayload<48>(HYPERFILE_MATRIX, scratch);
  if (bytes == nullptr) return false;
  value->off = GetVectorAt(bytes);
  value->v1 = GetVectorAt(bytes + 12);
  value->v2 = GetVectorAt(bytes + 24);
  value->v3 = GetVectorAt(bytes + 36);
  return true;
}

bool HyperFile::ReadDoubleMatrix(LMatrix* value)
{
  uchar scratch[96];
  const uchar* in = TakePayload<96>(HYPERFILE_LMATRIX, scratch);
  if (in == nullptr) return false;
  for (LVector* v : {&value->off, &value->v1, &value->v2, &value->v3}) {
    v->x = GetLReal(in);
    v->y = GetLReal(in + 8);
    v->z = GetLReal(in + 16);
    in += 24;
  }
  return true;
}

bool HyperFile::ReadText(int32 type, String* value)
{
  int32 size = 0;
  if (!ReadTypeAndCount(type, &size)) return false;
  if (size == 0) {
    *value = String();
    StepRead();
    return true;
  }
  // An odd final byte is dropped.
  const int32 length = size / 2;
  // The big-endian units, where the file layer's cache holds them or read into the scratch bytes, are
  // turned into the machine's order in the units' buffer.
  ScratchBuffer scratch(size_t(size) + 1 + size_t(length) * 2);
  // The buffer holds the raw bytes, one pad byte, and the decoded units. If the cache already
  // holds the raw bytes, the first part simply goes unused.
  if (!scratch.Get()) {
    error_ = ERROR_OUT_OF_MEMORY;
    return false;
  }
  const uchar* bytes = TakeCachedBytes(size);
  if (bytes == nullptr) {
    if (!ReadRaw(scratch.Get(), size)) return false;
    bytes = scratch.Get();
  }
  // For an odd size the units start one byte later, so they start at an even offset. For size 7,
  // length is 3, the units occupy bytes 8 to 13 of the 14-byte buffer, and the seventh raw byte is
  // dropped.
  uchar* units = scratch.Get() + size + (size & 1);
  for (int32 i = 0; i < length; ++i) {
    uint16 unit = GetWord(bytes + 2 * i);
    std::memcpy(units + 2 * i, &unit, 2);
  }
  // A text that finds no room reads as empty, as it always has.
  if (!value->SetUcBlock(reinterpret_cast<const uint16*>(units), length)) *value = String();
  StepRead();
  return true;
}

bool HyperFile::ReadString(String* value) { return ReadText(HYPERFILE_STRING, value); }

bool HyperFile::ReadFilename(Filename* value)
{
  String text;
  if (!ReadText(HYPERFILE_FILENAME, &text)) return false;
  value->SetString(text);
  return true;
}

bool HyperFile::ReadBlock(int32 type, void** data, int32* size)
{
  int32 count = 0;
  if (!ReadTypeAndCount(type, &count)) return false;
  return ReadBlockBytes(count, data, size);
}

bool HyperFile::ReadBlockBytes(int32 count, void** data, int32* size)
{
  // An empty block yields a null pointer and a size of 0 without allocating, and counts no
  // progress.
  if (count == 0) {
    *data = nullptr;
    *size = 0;
    return true;
  }
  // The block belongs to the caller once the read succeeds and is released with FreeMemory. If the
  // read fails, it is freed here and *data is left untouched.
  void* block = MemAlloc(count, __LINE__, __FILE__);
  if (!block) {
    error_ = ERROR_OUT_OF_MEMORY;
    return false;
  }
  if (!ReadRaw(block, count)) {
    MemFreePtr(block);
    return false;
  }
  *data = block;
  *size = count;
  StepRead();
  return true;
}

bool HyperFile::ReadMemory(void** data, int32* size) { return ReadBlock(HYPERFILE_MEMORY, data, size); }

void HyperFile::FreeMemory(void* data) { MemFreePtr(data); }

bool HyperFile::ReadImage(BaseBitmap* bitmap)
{
  void* data = nullptr;
  int32 size = 0;
  if (!ReadBlock(HYPERFILE_IMAGE, &data, &size)) return false;
  // An empty image block, as WriteImage writes for no image, succeeds and leaves the bitmap as it
  // was.
  if (size == 0) return true;
  const bool ok = GeLoadBitmapFromMemory(bitmap, data, size);
  FreeMemory(data);
  if (!ok) error_ = ERROR_OUT_OF_MEMORY; // the image cannot be decoded
  return ok;
}

bool HyperFile::ReadChunkData(void** data, int32* size)
{
  if (!CanRead()) return false;
  // position_ is the absolute offset, so the Seek below with mode 0 can return to it directly.
  int32 start = position_;
  if (!SkipToEndChunk()) return false;
  // The length covers every value in the chunk and the end marker that closes it, since the skip
  // stops just after that marker.
  int32 length = position_ - start;
  *data = nullptr;
  *size = 0;
  if (length <= 0) return true;
  void* block = MemAlloc(length, __LINE__, __FILE__);
  if (!block) {
    error_ = ERROR_OUT_OF_MEMORY;
    return false;
  }
  // The skip only measured the chunk. Seeking back lets the same bytes be read again, this time
  // into the block.
  if (!file_->Seek(start, 0)) {
    MemFreePtr(block);
    error_ = ERROR_SEEK;
    return false;
  }
  position_ = start;
  if (!ReadRaw(block, length)) {
    MemFreePtr(block);
    // A read that finds no file error (-3) after the seek is reported as a seek error, like the
    // failed seek above.
    if (error_ == 0 || error_ == -3) error_ = ERROR_SEEK;
    return false;
  }
  *data = block;
  *size = length;
  return true;
}

bool HyperFile::ReadArrayHead(int32 type, int32 recordSize, int32 extra, uchar* extraBytes, int32* count)
{
  int32 bytes = 0;
  if (!ReadTypeAndCount(type, &bytes)) return false;
  // The byte count must hold the extra bytes. A shorter count is a format error whether or not the
  // read itself would succeed.
  if (bytes < extra || !ReadRaw(extraBytes, extra)) {
    if (error_ == 0) error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  bytes -= extra;
  // What remains must be whole records. A real array of 10 bytes, for example, leaves 2 bytes over
  // and fails as a format error.
  if (bytes % recordSize != 0) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  *count = bytes / recordSize;
  return true;
}

template <typename T, typename Decode>
bool HyperFile::ReadArrayBody(int32 count, int32 recordSize, int32 perRecord, HyperArrayStorage* storage,
                              Decode decode)
{
  // The storage provides count records of perRecord elements of T each. A null result is an error
  // only when records are actually needed, so a count of 0 can pass with no buffer.
  auto* records = static_cast<T*>(storage->Reserve(count));
  if (count > 0 && records == nullptr) {
    error_ = ERROR_OUT_OF_MEMORY;
    return false;
  }
  uchar batch[4096];
  // Records are read 4096 bytes at a time and decoded from there, so the whole array is never held
  // twice in memory.
  int32 perBatch = int32(sizeof batch) / recordSize;
  for (int32 start = 0; start < count; start += perBatch) {
    int32 end = count - start < perBatch ? count : start + perBatch;
    if (!ReadRaw(batch, (end - start) * recordSize)) return false;
    for (int32 i = start; i < end; ++i)
      decode(batch + (i - start) * recordSize, records + size_t(i) * size_t(perRecord));
  }
  StepRead();
  return true;
}

template <typename Decode>
bool HyperFile::ReadWordArrayBody(int32 count, int32 recordSize, HyperArrayStorage* storage, Decode decode)
{
  auto* bytes = static_cast<uchar*>(storage->Reserve(count));
  if (count > 0 && bytes == nullptr) {
    error_ = ERROR_OUT_OF_MEMORY;
    return false;
  }
  // The records are the file's words in the file's order: read them in place, then turn each word
  // into the machine's order where it lies, a piece at a time so that the piece is still in the cache.
  // A piece as long as the file's read cache goes past it, straight into the records.
  constexpr int32 PIECE = BASEFILE_READ_CACHE_SIZE;
  static_assert(PIECE % 16 == 0, "pieces of whole words");
  // This cannot overflow: the count comes from a byte count already limited to the bytes left in
  // the file.
  const int32 size = count * recordSize;
  for (int32 at = 0; at < size; at += PIECE) {
    const int32 length = size - at < PIECE ? size - at : PIECE;
    if (!ReadRaw(bytes + at, length)) return false;
    BaseFileTurnWords(bytes + at, length, decode);
  }
  StepRead();
  return true;
}

bool HyperFile::ReadFloatArray(Real** values, int32* count)
{
  // The Into variant can fill any HyperArrayStorage. Here it fills a NewArrayStorage of one Real
  // per record, and Hand passes the read's outcome on together with the values and the count.
  NewArrayStorage<Real> storage(1);
  return storage.Hand(ReadFloatArrayInto(&storage), values, count);
}

bool HyperFile::ReadFloatArrayInto(HyperArrayStorage* storage)
{
  int32 n = 0;
  if (!ReadArrayHead(HYPERFILE_REALARRAY, 4, 0, nullptr, &n)) return false;
  return ReadWordArrayBody(n, 4, storage, BaseFileFiniteRealBits{});
}

bool HyperFile::ReadVectorArray(Vector** values, int32* count)
{
  NewArrayStorage<Vector> storage(1);
  return storage.Hand(ReadVectorArrayInto(&storage), values, count);
}

bool HyperFile::ReadVectorArrayInto(HyperArrayStorage* storage)
{
  static_assert(sizeof(Vector) == 12, "a vector is its three reals");
  int32 n = 0;
  if (!ReadArrayHead(HYPERFILE_VECTORARRAY, 12, 0, nullptr, &n)) return false;
  return ReadWordArrayBody(n, 12, storage, BaseFileFiniteRealBits{});
}

bool HyperFile::ReadPolygonArray(int32** records, int32* count)
{
  NewArrayStorage<int32> storage(4);
  return storage.Hand(ReadPolygonArrayInto(&storage), records, count);
}

bool HyperFile::ReadPolygonArrayInto(HyperArrayStorage* storage)
{
  int32 bytes = 0;
  uchar flag[4];
  if (!ReadTypeAndCount(HYPERFILE_POLYGONARRAY, &bytes)) return false;
  if (bytes < 4 || !ReadRaw(flag, 4)) {
    if (error_ == 0) error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  // Any nonzero flag selects the short form.
  bool shortIndices = GetLong(flag) != 0;
  int32 recordSize = shortIndices ? 8 : 16;
  // The count is the byte count (flag included) over the record size; what is left after the
  // records is passed over.
  int32 n = bytes / recordSize;
  // Short form, 32 bytes: n is 4 at first, rest is 32 - 4 - 32 = -4, so n becomes 28 / 8 = 3 and 4
  // bytes are left over to pass. The rest is at most 15 bytes, so it fits the 16-byte scratch.
  int32 rest = bytes - 4 - n * recordSize;
  if (rest < 0) {
    n = (bytes - 4) / recordSize;
    rest = bytes - 4 - n * recordSize;
  }
  bool ok;
  if (shortIndices)
    ok = ReadArrayBody<int32>(n, 8, 4, storage, [](const uchar* in, int32* out) {
      // Each 16-bit index is widened without a sign, so indices read back as 0 to 65535.
      for (int32 k = 0; k < 4; ++k) out[k] = int32(GetWord(in + 2 * k));
    });
  else
    ok = ReadWordArrayBody(n, 16, storage, BaseFileSameBits{});
  // The leftover bytes are consumed so that the next value starts right after the array, as its
  // byte count says.
  if (ok && rest > 0) {
    uchar scratch[16];
    if (!ReadRaw(scratch, rest)) return false;
  }
  return ok;
}

bool HyperFile::ReadUWordArray(uint16** values, int32* count)
{
  int32 n = 0;
  if (!ReadArrayHead(HYPERFILE_UWORDARRAY, 2, 0, nullptr, &n)) return false;
  NewArrayStorage<uint16> storage(1);
  return storage.Hand(
    ReadArrayBody<uint16>(n, 2, 1, &storage, [](const uchar* in, uint16* out) { *out = GetWord(in); }),
    values, count);
}

bool HyperFile::ReadVectorTripleArray(VectorTripleRecord** records, int32* count)
{
  int32 n = 0;
  if (!ReadArrayHead(HYPERFILE_VECTORTRIPLEARRAY, 44, 0, nullptr, &n)) return false;
  NewArrayStorage<VectorTripleRecord> storage(1);
  const bool ok =
    ReadArrayBody<VectorTripleRecord>(n, 44, 1, &storage, [](const uchar* in, VectorTripleRecord* out) {
      // The fields are filled in the file's order, A, C, B, then the real and the long, which
      // undoes the order WriteVectorTripleArray writes them in.
      out->a = GetVectorAt(in);
      out->c = GetVectorAt(in + 12);
      out->b = GetVectorAt(in + 24);
      out->value = GetReal(in + 36);
      out->index = int32(GetLong(in + 40));
    });
  return storage.Hand(ok, records, count);
}

// Containers

bool HyperFile::WriteContainer(const BaseContainer& container)
{
  // A container is a chunk with id HYPERFILE_CONTAINER and level 1, holding the container's id and
  // then one LONG id and one value per entry, and closed by a chunk end marker.
  if (!WriteChunkStart(HYPERFILE_CONTAINER, 1) || !WriteInt(container.GetId())) return false;
  bool ok = true;
  ContainerBrowser browser(&container);
  int32 id;
  ContainerData* value;
  while (ok && browser.GetNext(&id, &value)) ok = WriteInt(id) && value->Write(this) && error_ == 0;
  // Writing stops at the first entry whose write fails or leaves an error recorded, and no end
  // marker is written after it.
  if (!ok || !WriteChunkEnd()) return false;
  StepWriteProgress();
  return true;
}

bool HyperFile::ReadContainerEntry(BaseContainer* container, bool replace, int32 id)
{
  ContainerData value;
  if (!value.Read(this)) return false;
  // In replace mode the value is inserted with InsData into a container that was emptied first.
  // Otherwise SetData sets it under the id. A failed store is taken as out of memory.
  bool stored = replace ? container->InsData(id, value) : container->SetData(id, value);
  if (!stored) {
    error_ = ERROR_OUT_OF_MEMORY;
    return false;
  }
  return true;
}

bool HyperFile::ReadContainer(BaseContainer* container, bool replace)
{
  if (!CanRead() || !container) return false;
  // Each nested container goes one level deeper through ReadContainer. DepthGuard undoes the count
  // on every return, so a file nesting 257 containers fails as a format error instead of recursing
  // further.
  if (containerDepth_ >= MAX_CONTAINER_DEPTH) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  struct DepthGuard
  {
    int32& depth;
    explicit DepthGuard(int32& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  } guard(containerDepth_);

  // The container is emptied before anything is read, so a failed read in replace mode leaves it
  // holding only the entries read so far.
  if (replace) container->FlushAll();
  uchar type;
  if (!ReadValueType(&type)) return false;
  // The type byte decides the form: HYPERFILE_CONTAINER starts the older form with a byte count,
  // and a chunk start begins the current form.
  if (type == HYPERFILE_CONTAINER) return ReadOldContainer(container, replace);
  if (type != HYPERFILE_CHUNK_START) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  int32 chunkId = 0;
  int32 level = 0;
  if (!ReadChunkStart(&chunkId, &level)) return false;
  if (chunkId != HYPERFILE_CONTAINER) {
    error_ = HYPERFILE_ERROR_FORMAT;
    return false;
  }
  // A level of 0 or less stands for an empty container: no id and no entries are read, and the
  // caller goes on right after the chunk start.
  if (level <= 0) {
    StepRead();
    return true;
  }
  int32 containerId = 0;
  if (!ReadInt(&containerId)) return false;
  container->SetId(containerId);
  // Every pass reads one entry: a LONG id, then a value. A chunk end marker instead of the LONG
  // ends the container.
  while (error_ == 0) {
    uchar next;
    if (!ReadValueType(&next)) return false;
    if (next == HYPERFILE_CHUNK_END) {
      StepRead();
      return true;
    }
    // Anything else in place of the id means the entries cannot be read on from here, so it fails
    // as a format error.
    if (next != HYPERFILE_LONG) {
      error_ = HYPERFILE_ERROR_FORMAT;
      return false;
    }
    uchar scratch[4];
    const uchar* bytes = TakeCachedBytes(4);
    if (bytes == nullptr) {
      if (!ReadRaw(scratch, 4)) return false;
      bytes = scratch;
    }
    StepRead();
    if (!ReadContainerEntry(container, replace, int32(GetLong(bytes)))) {
      if (error_ == 0) error_ = HYPERFILE_ERROR_FORMAT;
      return false;
    }
  }
  // The loop ends only once an error has been recorded.
  return false;
}

bool HyperFile::ReadOldContainer(BaseContainer* container, bool replace)
{
  int32 size = 0;
  if (!ReadCount(&size)) return false;
  // The byte count covers everything after itself: the id, the entries and the end entry. end is
  // the position where the container must stop.
  int32 end = position_ + size;
  int32 containerId = 0;
  if (!ReadInt(&containerId)) return false;
  container->SetId(containerId);
  while (error_ == 0) {
    uchar head[5];
    // Every entry begins with a 5-byte head: the entry id as a long, then a type byte.
    if (position_ + 5 > end) {
      // The entries run past the byte count of the container.
      error_ = HYPERFILE_ERROR_FORMAT;
      return false;
    }
    if (!ReadRaw(head, 5)) return false;
    int32 id = int32(GetLong(head));
    int32 type = head[4];
    // An entry of type 3 ends the container and must carry the id -1. Any other id with it is a
    // format error.
    if (type == 3) {
      if (id != -1) {
        error_ = HYPERFILE_ERROR_FORMAT;
        return false;
      }
      // Whatever the byte count holds beyond the end entry is passed over.
      return position_ >= end || SkipBytes(end - position_);
    }
    ContainerData value;
    bool ok = false;
    switch (type) {
      case DA_LONG: {
        int32 v;
        ok = ReadInt(&v);
        if (ok) value.InitLong(v);
        break;
      }
      case DA_REAL: {
        Real v;
        ok = ReadFloat(&v);
        if (ok) value.InitReal(v);
        break;
      }
      case DA_TIME:
      case DA_VECTOR:
      case DA_MATRIX:
      case DA_BYTEARRAY:
      case DA_STRING:
      case DA_FILENAME:
        // SetType creates the value's storage for its type, and the reader below then fills that
        // storage where it lies.
        if (!value.SetType(type)) {
          error_ = ERROR_OUT_OF_MEMORY;
          return false;
        }
        switch (type) {
          case DA_TIME: ok = ReadTime(const_cast<BaseTime*>(&value.GetTime())); break;
          case DA_VECTOR: ok = ReadVector(static_cast<Vector*>(value.GetCustomDataPtr(DA_VECTOR))); break;
          case DA_MATRIX: ok = ReadMatrix(static_cast<Matrix*>(value.GetCustomDataPtr(DA_MATRIX))); break;
          case DA_BYTEARRAY: {
            MemoryBlock* block = const_cast<MemoryBlock*>(&value.GetMemory());
            ok = ReadMemory(&block->data, &block->size);
            break;
          }
          case DA_STRING: ok = ReadString(const_cast<String*>(&value.GetString())); break;
          case DA_FILENAME: ok = ReadFilename(const_cast<Filename*>(&value.GetFilename())); break;
        }
        break;
      case DA_CONTAINER: {
        // A nested container in the current form, read in replace mode into the sub-container.
        BaseContainer* sub = replace ? nullptr : container->GetContainerPointer(id);
        // When merging and the container already holds a sub-container under this id, that
        // sub-container is read in place and refilled. continue skips the store, because the entry
        // is already there.
        if (sub) {
          if (!ReadContainer(sub, true)) {
            if (error_ == 0) error_ = HYPERFILE_ERROR_FORMAT;
            return false;
          }
          continue;
        }
        // Otherwise the nested container is read into a fresh one, and the stored value is made
        // from it.
        BaseContainer fresh;
        ok = ReadContainer(&fresh, true);
        if (ok) value = ContainerData(fresh);
        break;
      }
      default:
        // An unknown value type has no known length: reading on would start at the wrong place.
        error_ = HYPERFILE_ERROR_FORMAT;
        return false;
    }
    if (!ok) {
      if (error_ == 0) error_ = HYPERFILE_ERROR_FORMAT;
      return false;
    }
    // As in ReadContainerEntry: InsData in replace mode, SetData otherwise, and a failed store is
    // taken as out of memory.
    bool stored = replace ? container->InsData(id, value) : container->SetData(id, value);
    if (!stored) {
      error_ = ERROR_OUT_OF_MEMORY;
      return false;
    }
  }
  return false;
}

// Missing modules

void HyperFile::AddMissingModule(int32 pluginId, const String& moduleName)
{
  // A module already listed under the same id is not added twice. The only change is that a name
  // arrives if the record had none.
  for (HyperFileMissingModule* record = missing_; record; record = record->next) {
    if (record->id == pluginId) {
      if (record->name.GetLength() == 0) record->name = moduleName;
      return;
    }
  }
  // A failed allocation drops the record without recording an error.
  HyperFileMissingModule* record = new (std::nothrow) HyperFileMissingModule;
  if (!record) return;
  record->id = pluginId;
  record->name = moduleName;
  // For the ids IsVortaneModule lists, an empty name is replaced by a fixed module name.
  if (record->name.GetLength() == 0 && IsVortaneModule(pluginId)) record->name = String("Vortane");
  // New records go to the head, so the list runs from the most recently reported module to the
  // first one.
  record->next = missing_;
  missing_ = record;
}
