// HyperFile: the chunked file of typed values, the one format of the program's own data (scenes,
// preferences, layouts, painting files, plug-in data). A file is an 8-byte header (magic and ident)
// followed by values, each a type byte and its big-endian payload; chunks (a start value with an id and
// a level, and an end value) group values into nested blocks that a reader can skip whole.
//
// Reading is defensive: every count taken from the file is checked against the bytes the file still
// holds before anything is allocated or skipped, and the first error is kept (sticky): once set, every
// further value operation fails at once.
#pragma once

#include "foundation/ge_types.h"
#include "foundation/ge_vector.h"

class AliasTable;
class BaseBitmap;
class BaseContainer;
class BaseDocument;
class BaseFile;
class BaseTime;
class Filename;
class String;
struct LMatrix;
struct Matrix;

// Value type bytes.
enum : int32
{
  HYPERFILE_CHUNK_START = 1,
  HYPERFILE_CHUNK_END = 2,
  HYPERFILE_CHAR = 11,
  HYPERFILE_UCHAR = 12,
  HYPERFILE_WORD = 13,
  HYPERFILE_UWORD = 14,
  HYPERFILE_LONG = 15,
  HYPERFILE_ULONG = 16,
  HYPERFILE_REAL = 19,
  HYPERFILE_LREAL = 20,
  HYPERFILE_BOOL = 21,
  HYPERFILE_TIME = 22,
  HYPERFILE_VECTOR = 23,
  HYPERFILE_LVECTOR = 24,
  HYPERFILE_MATRIX = 25,
  HYPERFILE_LMATRIX = 26,
  HYPERFILE_MEMORY = 128,
  HYPERFILE_IMAGE = 129,
  HYPERFILE_STRING = 130,
  HYPERFILE_FILENAME = 131,
  HYPERFILE_CONTAINER = 132, // the old container form (read only); also the id of the container chunk
  HYPERFILE_VECTORARRAY = 133,
  HYPERFILE_POLYGONARRAY = 134,
  HYPERFILE_UWORDARRAY = 135,
  HYPERFILE_VECTORTRIPLEARRAY = 136,
  HYPERFILE_REALARRAY = 137,
};

// Error codes besides those of the file layer (-1 open ... -7 out of memory), which pass through.
enum : int32
{
  HYPERFILE_ERROR_NONE = 0,
  HYPERFILE_ERROR_FORMAT = -100,  // wrong header, wrong value type, bad count, write failure of the header
  HYPERFILE_ERROR_NOCHUNK = -103, // neither a chunk start nor a chunk end where an element expects one
  HYPERFILE_ERROR_PASTEND = -104, // the data ends between two values inside a chunk (inside a value: -3)
};

enum : int32
{
  HYPERFILE_READ = 1,
  HYPERFILE_WRITE = 2,
};

// Values counted between two progress reports.
constexpr int32 HYPERFILE_PROGRESS_STEPS = 50000;

// Receives the progress of a long read (percent) or write (a step).
class HyperFileProgress
{
public:
  virtual ~HyperFileProgress() = default;
  virtual void SetPercent(int32 percent) = 0;
  virtual void Step() = 0;
};

// A record of the vector-triple array. The file stores A, C, B; memory holds A, B, C.
struct VectorTripleRecord
{
  Vector a;
  Vector b;
  Vector c;
  Real value = 0.0f;
  int32 index = 0;
};

// A plug-in module that was missing while reading.
struct HyperFileMissingModule;

// Storage an array reader decodes into: asked once, with the record count (also 0), before the first
// record is read, for room the reader then fills entirely. For a count above 0, null means memory ran
// out. Whatever the reader answers, the storage keeps what it handed out.
class HyperArrayStorage
{
public:
  virtual void* Reserve(int32 count) = 0;

protected:
  ~HyperArrayStorage() = default;
};
int32 GetMissingModuleId(const HyperFileMissingModule* record);
const String& GetMissingModuleName(const HyperFileMissingModule* record);
const HyperFileMissingModule* GetNextMissingModule(const HyperFileMissingModule* record);

class HyperFile
{
public:
  explicit HyperFile(BaseDocument* document = nullptr);
  virtual ~HyperFile();
  HyperFile(const HyperFile&) = delete;
  HyperFile& operator=(const HyperFile&) = delete;

  virtual void StepReadProgress();
  virtual void StepWriteProgress();
  virtual bool SkipBytes(int32 count);
  virtual int32 GetLength();
  virtual int32 GetPosition();
  // Mode 1 reads, 2 writes. The magic is "HLVA" for the ident 'Texl', else "HLV6"; a reader accepts
  // "HLV6", "HLVA" and their byte-swapped forms "6HLV" and "AHLV" for any ident.
  virtual bool Open(int32 ident, const Filename& name, int32 mode, HyperFileProgress* progress = nullptr,
                    int32 errorDialog = 0, int32 flag = 0, int32 fileType = 0x5249524F /* RIRO */);
  virtual bool Close();
  virtual int32 GetError() const { return error_; }
  virtual void SetError(int32 code) { error_ = code; }
  virtual bool ExpectValueType(int32 type);
  virtual bool ReadValueType(uchar* type);
  // The next type byte, left in the file for the next read.
  virtual bool PeekValueType(uchar* type);
  virtual bool SkipValue(int32 type);
  virtual bool WriteChunkStart(int32 id, int32 level);
  virtual bool WriteChunkEnd();
  virtual bool ReadChunkStart(int32* id, int32* level);
  virtual bool ReadChunkEnd();
  virtual bool SkipToEndChunk();

  virtual bool WriteChar(int8 value);
  virtual bool WriteUChar(uchar value);
  virtual bool WriteWord(int16 value);
  virtual bool WriteUWord(uint16 value);
  virtual bool WriteInt(int32 value);
  virtual bool WriteUInt(uint32 value);
  virtual bool WriteFloat(Real value);
  virtual bool WriteDouble(LReal value);
  virtual bool WriteBool(bool value);
  virtual bool WriteTime(const BaseTime& value);
  virtual bool WriteVector(const Vector& value);
  virtual bool WriteDoubleVector(const LVector& value);
  virtual bool WriteMatrix(const Matrix& value);
  virtual bool WriteDoubleMatrix(const LMatrix& value);
  virtual bool WriteString(const String& value);
  virtual bool WriteFilename(const Filename& value);
  virtual bool WriteImage(BaseBitmap* bitmap, int32 format, const BaseContainer* settings);
  virtual bool WriteContainer(const BaseContainer& container);
  virtual bool WriteMemory(const void* data, int32 size);
  // Raw bytes kept by ReadChunkData, written back as they are; a chunk end when data is null.
  virtual bool WriteChunkData(const void* data, int32 size);
  virtual bool WriteFloatArray(const Real* values, int32 count);
  virtual bool WriteVectorArray(const Vector* values, int32 count);
  // Records of four indices a, b, c, d; with the short flag each index is written as a UWORD.
  virtual bool WritePolygonArray(const int32* records, int32 count, bool shortIndices);
  virtual bool WriteUWordArray(const uint16* values, int32 count);
  virtual bool WriteVectorTripleArray(const VectorTripleRecord* records, int32 count);

  virtual bool ReadChar(int8* value);
  virtual bool ReadUChar(uchar* value);
  virtual bool ReadWord(int16* value);
  virtual bool ReadUWord(uint16* value);
  virtual bool ReadInt(int32* value);
  virtual bool ReadUInt(uint32* value);
  virtual bool ReadFloat(Real* value);
  virtual bool ReadDouble(LReal* value);
  virtual bool ReadBool(bool* value);
  virtual bool ReadTime(BaseTime* value);
  virtual bool ReadVector(Vector* value);
  virtual bool ReadDoubleVector(LVector* value);
  virtual bool ReadMatrix(Matrix* value);
  virtual bool ReadDoubleMatrix(LMatrix* value);
  virtual bool ReadString(String* value);
  virtual bool ReadFilename(Filename* value);
  virtual bool ReadImage(BaseBitmap* bitmap);
  // With replace set the container is emptied first and entries are appended; without it entries
  // replace those of the same id (merge). False when any entry fails.
  virtual bool ReadContainer(BaseContainer* container, bool replace);
  // A new block, released with FreeMemory; null and 0 for an empty block.
  virtual bool ReadMemory(void** data, int32* size);
  static void FreeMemory(void* data);
  // Every byte from here through the end of the current chunk (its chunk end included).
  virtual bool ReadChunkData(void** data, int32* size);
  // Array readers: a new array (delete[]) and its count; null and 0 for an empty array.
  virtual bool ReadFloatArray(Real** values, int32* count);
  virtual bool ReadVectorArray(Vector** values, int32* count);
  virtual bool ReadPolygonArray(int32** records, int32* count); // 4 LONG per record
  virtual bool ReadUWordArray(uint16** values, int32* count);
  virtual bool ReadVectorTripleArray(VectorTripleRecord** records, int32* count);
  // The same arrays decoded straight into the caller's storage, without a copy in between.
  virtual bool ReadFloatArrayInto(HyperArrayStorage* storage);
  virtual bool ReadVectorArrayInto(HyperArrayStorage* storage);
  virtual bool ReadPolygonArrayInto(HyperArrayStorage* storage);

  // Makes the file start at an offset of a larger file (set before Open).
  void SetEmbedded(int32 offset, int32 length)
  {
    startOffset_ = offset;
    embeddedLength_ = length;
  }
  void AddMissingModule(int32 pluginId, const String& moduleName);
  const HyperFileMissingModule* GetFirstMissingModule() const { return missing_; }
  int32 GetFileVersion() const { return fileVersion_; }
  void SetFileVersion(int32 version) { fileVersion_ = version; }
  int32 GetFlag() const { return flag_; }
  int32 GetMode() const { return mode_; }
  BaseDocument* GetDocument() const { return document_; }
  void* GetLoadContext() const { return loadContext_; }
  void SetLoadContext(void* context) { loadContext_ = context; }
  const String& GetModuleName() const;
  void SetModuleName(const String& name);

  // The bytes still in the file (or the embedded content) after the current position when reading.
  int32 GetRemaining() const
  {
    if (mode_ != HYPERFILE_READ) return 0;
    int32 end = embeddedLength_ > 0 ? startOffset_ + embeddedLength_ : fileLength_;
    if (end > fileLength_) end = fileLength_;
    return position_ < end ? end - position_ : 0;
  }

protected:
  // Opens the file layer for the mode and resets the state of a fresh file; no header is written or
  // read. False with the error stored when the file cannot be opened.
  bool OpenBaseFile(const Filename& name, int32 mode, HyperFileProgress* progress, int32 errorDialog,
                    int32 fileType, int32 creator);
  BaseFile* GetBaseFile() const { return file_; }
  // For forms that read the file layer themselves: how far they have read.
  void SetReadPosition(int32 position) { position_ = position; }
  bool CanWrite() const { return error_ == 0 && mode_ == HYPERFILE_WRITE && file_ != nullptr; }
  bool CanRead() const { return error_ == 0 && mode_ == HYPERFILE_READ && file_ != nullptr; }
  // One value: the type byte and the payload in one write.
  bool WriteValue(const uchar* bytes, int32 size);
  template <int32 SIZE>
  bool WriteFixed(const uchar (&bytes)[SIZE]);
  bool WriteRaw(const void* bytes, int32 size);
  bool ReadRaw(void* bytes, int32 size);
  // Reads a LONG byte count and checks it against what the file still holds.
  bool ReadCount(int32* count);
  bool TakeFileError();
  bool ReadContainerEntry(BaseContainer* container, bool replace, int32 id);
  bool ReadOldContainer(BaseContainer* container, bool replace);
  bool WriteBlock(int32 type, const void* data, int32 size);
  bool WriteArray(int32 type, int32 count, int32 recordSize, int32 extra, const uchar* extraBytes,
                  void (*encode)(uchar* out, const void* records, int32 index), const void* records);
  bool ReadPayload(int32 type, uchar* bytes, int32 size);
  // The payload of a value of a fixed size, straight out of the file layer's cache when the file holds
  // it there whole (most values), else read into the scratch bytes; null when the read failed.
  template <int32 Size>
  const uchar* TakePayload(int32 type, uchar* scratch);
  // The next bytes straight out of the file layer's cache, taken from the file, when the file still
  // holds them and they lie whole in the cache; null otherwise, with nothing taken. The caller has
  // checked that the file can be read.
  const uchar* TakeCachedBytes(int32 size);
  // A read-progress step for a value read: only a file with a progress receiver counts its values.
  void StepRead()
  {
    if (progress_ != nullptr) StepReadProgress();
  }
  bool ReadTypeAndCount(int32 type, int32* count);
  bool WriteText(int32 type, const String& value);
  bool ReadText(int32 type, String* value);
  bool ReadBlock(int32 type, void** data, int32* size);
  bool ReadBlockBytes(int32 count, void** data, int32* size);
  bool ReadArrayHead(int32 type, int32 recordSize, int32 extra, uchar* extraBytes, int32* count);
  template <typename T, typename Decode>
  bool ReadArrayBody(int32 count, int32 recordSize, int32 perRecord, HyperArrayStorage* storage,
                     Decode decode);
  // An array of 32-bit words, read in one piece into the storage and decoded there.
  template <typename Decode>
  bool ReadWordArrayBody(int32 count, int32 recordSize, HyperArrayStorage* storage, Decode decode);

private:
  int32 error_ = 0;
  int32 mode_ = HYPERFILE_READ;
  int32 flag_ = 0;
  BaseFile* file_ = nullptr;
  bool open_ = false;
  int32 position_ = 0; // absolute position in the underlying file
  int32 fileLength_ = 0;
  int32 valueCounter_ = 0;
  HyperFileProgress* progress_ = nullptr;
  HyperFileMissingModule* missing_ = nullptr;
  int32 startOffset_ = 0;
  int32 embeddedLength_ = 0;
  int32 fileVersion_ = 6000;
  BaseDocument* document_ = nullptr;
  void* loadContext_ = nullptr;
  String* moduleName_ = nullptr;
  int32 containerDepth_ = 0;
};
