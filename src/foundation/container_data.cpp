// ContainerData: payload management, copying, comparison and the stored form of one value.
#include "foundation/container_data.h"

#include <atomic>
#include <cstring>
#include <new>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/container_link.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_convert.h"
#include "foundation/ge_debug_sink.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_file.h"
#include "foundation/marker.h"

namespace {
// Shared defaults handed out by the getters when a value has another type. Built at program load and
// never changed.
const Vector& DefaultVector()
{
  // Each default is a function-local static, made on its first use and shared by every caller. A
  // getter asked for the wrong type returns a reference to one of these, so callers can read it
  // but never own or change it.
  static const Vector value(0.0f, 0.0f, 0.0f);
  return value;
}
const Matrix& DefaultMatrix()
{
  static const Matrix value;
  return value;
}
const String& DefaultString()
{
  static const String value;
  return value;
}
const Filename& DefaultFilename()
{
  static const Filename value;
  return value;
}
const BaseTime& DefaultTime()
{
  static const BaseTime value;
  return value;
}
const MemoryBlock& DefaultMemory()
{
  static const MemoryBlock value;
  return value;
}
const Marker& DefaultMarker()
{
  // An unset marker is also what SetType gives a fresh DA_MARKER value, so a wrong-type read and a
  // new marker look alike.
  static const Marker value = Marker::Unset();
  return value;
}

// Ids below DA_CUSTOMDATATYPE (1000000) are built-in types with their own cases; every id at or
// above it goes through a registered record.
bool IsCustomType(int32 type) { return type >= DA_CUSTOMDATATYPE; }

// A private copy of count bytes; null for an empty block or when memory runs out (ok tells which).
void* CopyBytes(const void* bytes, int32 size, bool* ok)
{
  *ok = true;
  // An empty or missing block is not a failure: the result is null with ok still true, and callers
  // then store size 0. For example, size 0 with any pointer gives null and true.
  if (size <= 0 || !bytes) return nullptr;
  void* copy = MemAlloc(size, __LINE__, __FILE__);
  if (!copy) {
    *ok = false;
    return nullptr;
  }
  std::memcpy(copy, bytes, size_t(size));
  return copy;
}

// Every byte block a value owns, whether copied here or read from a file, is released through this
// one call.
void FreeBytes(void* bytes) { HyperFile::FreeMemory(bytes); }

// Exact float equality, component by component: -0.0 equals 0.0, and a NaN component makes two
// vectors unequal even to themselves.
bool VectorsEqual(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A matrix is equal only when its offset and all three axes are exactly equal.
bool MatricesEqual(const Matrix& a, const Matrix& b)
{
  return VectorsEqual(a.off, b.off) && VectorsEqual(a.v1, b.v1) && VectorsEqual(a.v2, b.v2) &&
         VectorsEqual(a.v3, b.v3);
}
} // namespace

bool MemCompareBits(int32 a, int32 b)
{
  // The difference is taken in 64 bits so that extreme inputs cannot overflow. For example, a =
  // 2147483647 and b = -2147483648 give 4294967295, which is false. a = 100, b = 93 gives 7, which
  // is true; b = 92 gives 8, which is false.
  int64 difference = int64(a) - int64(b);
  return difference > -8 && difference < 8;
}

ContainerData::ContainerData(const Vector& value) { InitVector(value); }

// If the payload cannot be made, SetType leaves the value empty (DA_NIL) and the matrix is not
// stored.
ContainerData::ContainerData(const Matrix& value)
{
  if (SetType(DA_MATRIX)) *static_cast<Matrix*>(Payload()) = value;
}

ContainerData::ContainerData(const String& value)
{
  if (SetType(DA_STRING)) *static_cast<String*>(Payload()) = value;
}

ContainerData::ContainerData(const Filename& value)
{
  if (SetType(DA_FILENAME)) *static_cast<Filename*>(Payload()) = value;
}

ContainerData::ContainerData(const BaseTime& value)
{
  if (SetType(DA_TIME)) *static_cast<BaseTime*>(Payload()) = value;
}

ContainerData::ContainerData(const MemoryBlock& value)
{
  // The block is copied, never shared. If the copy runs out of memory, the value is freed back to
  // empty rather than left as a byte array without data.
  if (!SetType(DA_BYTEARRAY)) return;
  bool ok;
  void* bytes = CopyBytes(value.data, value.size, &ok);
  if (!ok) {
    Free();
    return;
  }
  MemoryBlock* block = static_cast<MemoryBlock*>(Payload());
  block->data = bytes;
  // The size is kept only when bytes exist, so an empty block is always size 0 with null data.
  block->size = bytes ? value.size : 0;
}

ContainerData::ContainerData(const Marker& value)
{
  if (SetType(DA_MARKER)) *static_cast<Marker*>(Payload()) = value;
}

// The type and pointer are set directly rather than through SetType, so no default link is made
// only to be replaced. If the clone fails, the value stays empty.
ContainerData::ContainerData(const ContainerLink& link)
{
  ContainerLink* clone = link.GetClone(nullptr);
  if (!clone) return;
  type_ = DA_ALIASLINK;
  payload_.pointer = clone;
}

ContainerData::ContainerData(const BaseContainer& value)
{
  // The deep copy is made without an alias table, so links inside it are cloned as they stand, not
  // redirected.
  BaseContainer* copy = value.GetClone(0, nullptr);
  if (!copy) return;
  type_ = DA_CONTAINER;
  payload_.pointer = copy;
}

void ContainerData::InitLong(int32 value)
{
  // Free runs first so that a heap payload held before is released and not leaked when the union
  // is overwritten.
  Free();
  type_ = DA_LONG;
  payload_.l = value;
}

// The double is narrowed to a float, so precision beyond a float's is lost.
void ContainerData::InitRealFromDouble(LReal value) { InitReal(Real(value)); }

void ContainerData::InitVector(const Vector& value)
{
  Free();
  if (SetType(DA_VECTOR)) *static_cast<Vector*>(Payload()) = value;
}

bool ContainerData::InitCustomData(int32 type, const void* source)
{
  Free();
  // SetType makes a fresh instance through the type's record. For built-in ids only the default
  // payload is made and the source is ignored.
  if (!SetType(type)) return false;
  // A null source leaves the freshly made default instance. If the record's copy fails, the value
  // is emptied and false is returned.
  if (IsCustomType(type) && source) {
    const CustomDataPayload* custom = static_cast<const CustomDataPayload*>(Payload());
    if (!custom->record->Copy(source, custom->instance, nullptr)) {
      Free();
      return false;
    }
  }
  return true;
}

// Only Free calls this, and only for types held behind the pointer. Each heap type is deleted as
// its own class; byte arrays and alien values first release their byte block.
void ContainerData::FreePayload()
{
  void* pointer = payload_.pointer;
  switch (type_) {
    case DA_TIME: delete static_cast<BaseTime*>(pointer); break;
    case DA_VECTOR: delete static_cast<Vector*>(pointer); break;
    case DA_MATRIX: delete static_cast<Matrix*>(pointer); break;
    case DA_BYTEARRAY:
      if (pointer) {
        FreeBytes(static_cast<MemoryBlock*>(pointer)->data);
        delete static_cast<MemoryBlock*>(pointer);
      }
      break;
    case DA_STRING: delete static_cast<String*>(pointer); break;
    case DA_FILENAME: delete static_cast<Filename*>(pointer); break;
    case DA_CONTAINER: delete static_cast<BaseContainer*>(pointer); break;
    case DA_ALIASLINK: delete static_cast<ContainerLink*>(pointer); break;
    case DA_MARKER: delete static_cast<Marker*>(pointer); break;
    // SetType(DA_ALIEN) sets the type without making a payload, so an alien value's pointer may be
    // null.
    case DA_ALIEN:
      if (pointer) {
        FreeBytes(static_cast<AlienData*>(pointer)->bytes);
        delete static_cast<AlienData*>(pointer);
      }
      break;
    default:
      // The record frees the instance it allocated, and only then is the wrapper deleted.
      if (IsCustomType(type_) && pointer) {
        CustomDataPayload* custom = static_cast<CustomDataPayload*>(pointer);
        custom->record->Free(custom->instance);
        delete custom;
      }
      break;
  }
}

bool ContainerData::SetType(int32 type)
{
  // The value is reset to empty before anything is made, so every failure path below returns with
  // type DA_NIL. The old payload is not freed here.
  type_ = DA_NIL;
  payload_.pointer = nullptr;
  void* made = nullptr;
  switch (type) {
    case DA_NIL: return true;
    case DA_LONG:
    // The alternate long id is stored as DA_LONG, so reads, comparisons and writes only ever see
    // one long id.
    case DA_LONG_ALTERNATE:
      type_ = DA_LONG;
      payload_.l = 0;
      return true;
    case DA_REAL:
      type_ = DA_REAL;
      payload_.r = 0.0f;
      return true;
    // Allocations use nothrow new, so running out of memory shows as a null result that is
    // reported below, not as an exception.
    case DA_TIME: made = new (std::nothrow) BaseTime(); break;
    case DA_VECTOR: made = new (std::nothrow) Vector(0.0f, 0.0f, 0.0f); break;
    case DA_MATRIX: made = new (std::nothrow) Matrix(); break;
    case DA_BYTEARRAY: made = new (std::nothrow) MemoryBlock(); break;
    case DA_STRING: made = new (std::nothrow) String(); break;
    case DA_FILENAME: made = new (std::nothrow) Filename(); break;
    case DA_CONTAINER: made = new (std::nothrow) BaseContainer(); break;
    case DA_ALIASLINK: made = NewContainerLink(); break;
    case DA_MARKER: made = new (std::nothrow) Marker(Marker::Unset()); break;
    // The alien type is set without a payload; the pointer stays null until SetAlien gives it one.
    case DA_ALIEN: type_ = DA_ALIEN; return true;
    default: {
      // Ids with no built-in case, including unknown ids below the custom range, are looked up as
      // custom types. Zero is handled above and negative ids skip the lookup, so both end as an
      // unknown type.
      const CustomDataTypeRecord* record = type > 0 ? FindCustomDataTypePlugin(type) : nullptr;
      if (!record) {
        GeDebugSink("ContainerData: unknown value type", __LINE__, __FILE__);
        return false;
      }
      CustomDataPayload* custom = new (std::nothrow) CustomDataPayload;
      if (!custom) return false;
      custom->record = record;
      // If the record cannot make an instance, the wrapper is deleted, so a failed SetType leaves
      // nothing allocated.
      custom->instance = record->Alloc();
      if (!custom->instance) {
        delete custom;
        GeDebugSink("ContainerData: custom value could not be made", __LINE__, __FILE__);
        return false;
      }
      made = custom;
      break;
    }
  }
  if (!made) {
    GeDebugSink("ContainerData: out of memory", __LINE__, __FILE__);
    return false;
  }
  // The type and pointer are set only after the payload exists, keeping the rule that a non-empty
  // value of a heap type has its payload.
  type_ = type;
  payload_.pointer = made;
  return true;
}

void ContainerData::CopyTo(ContainerData* destination, AliasTable* table) const
{
  // Copying into itself would free the source in the rebuild path below, so it returns at once.
  if (destination == this) return;
  void* source = Payload();
  void* target = destination->Payload();
  // Same type: copy in place where the payload allows it.
  if (destination->type_ == type_ && type_ != DA_ALIASLINK) {
    switch (type_) {
      case DA_NIL: return;
      case DA_LONG:
      // A long or real is copied as the whole union.
      case DA_REAL: destination->payload_ = payload_; return;
      case DA_TIME: *static_cast<BaseTime*>(target) = *static_cast<const BaseTime*>(source); return;
      case DA_VECTOR: *static_cast<Vector*>(target) = *static_cast<const Vector*>(source); return;
      case DA_MATRIX: *static_cast<Matrix*>(target) = *static_cast<const Matrix*>(source); return;
      case DA_MARKER: *static_cast<Marker*>(target) = *static_cast<const Marker*>(source); return;
      case DA_STRING: *static_cast<String*>(target) = *static_cast<const String*>(source); return;
      case DA_FILENAME: *static_cast<Filename*>(target) = *static_cast<const Filename*>(source); return;
      // Byte arrays, containers, alien values and custom types drop through to the custom check or
      // to the rebuild below.
      default: break; // the rest is made afresh below
    }
    if (IsCustomType(type_)) {
      const CustomDataPayload* from = static_cast<const CustomDataPayload*>(source);
      CustomDataPayload* to = static_cast<CustomDataPayload*>(target);
      // With the same record, the instance is copied into the destination's existing one. A failed
      // copy leaves the destination empty; with different records, the destination is built
      // afresh.
      if (from->record == to->record) {
        if (!from->record->Copy(from->instance, to->instance, table)) destination->Free();
        return;
      }
    }
  }

  // From here on, the destination starts empty, and any failure below leaves it empty.
  destination->Free();
  switch (type_) {
    case DA_NIL: return;
    case DA_LONG:
    case DA_REAL:
      destination->type_ = type_;
      destination->payload_ = payload_;
      return;
    case DA_BYTEARRAY: {
      const MemoryBlock* block = static_cast<const MemoryBlock*>(source);
      bool ok;
      void* bytes = CopyBytes(block->data, block->size, &ok);
      // An empty source block gives null bytes with ok true, so the copy becomes a size-0 block;
      // only a real allocation failure stops here.
      if (!ok) return;
      MemoryBlock* copy = new (std::nothrow) MemoryBlock;
      if (!copy) {
        FreeBytes(bytes);
        return;
      }
      copy->data = bytes;
      copy->size = bytes ? block->size : 0;
      destination->type_ = DA_BYTEARRAY;
      destination->payload_.pointer = copy;
      return;
    }
    case DA_CONTAINER: {
      // The container is cloned through the table, so links inside it are redirected as well.
      BaseContainer* copy = static_cast<const BaseContainer*>(source)->GetClone(0, table);
      if (!copy) return;
      destination->type_ = DA_CONTAINER;
      destination->payload_.pointer = copy;
      return;
    }
    case DA_ALIASLINK: {
      ContainerLink* copy = static_cast<const ContainerLink*>(source)->GetClone(table);
      if (!copy) return;
      destination->type_ = DA_ALIASLINK;
      destination->payload_.pointer = copy;
      return;
    }
    case DA_ALIEN: {
      const AlienData* alien = static_cast<const AlienData*>(source);
      // An alien value made by SetType has no payload; its copy is likewise just the type.
      if (!alien) {
        destination->type_ = DA_ALIEN;
        return;
      }
      bool ok;
      void* bytes = CopyBytes(alien->bytes, alien->size, &ok);
      if (!ok) return;
      // SetAlien takes over the copied bytes, freeing them itself if it cannot allocate.
      destination->SetAlien(alien->type, alien->level, bytes, bytes ? alien->size : 0);
      return;
    }
    default: break;
  }
  // A fresh instance is made from the source's record and filled by the record's copy. On any
  // failure, the instance and wrapper are released and the destination stays empty.
  if (IsCustomType(type_)) {
    const CustomDataPayload* from = static_cast<const CustomDataPayload*>(source);
    CustomDataPayload* copy = new (std::nothrow) CustomDataPayload;
    if (!copy) return;
    copy->record = from->record;
    copy->instance = from->record->Alloc();
    if (!copy->instance || !from->record->Copy(from->instance, copy->instance, table)) {
      from->record->Free(copy->instance);
      delete copy;
      return;
    }
    destination->type_ = type_;
    destination->payload_.pointer = copy;
    return;
  }
  // Types with a plain payload: make the default, then copy in place.
  if (destination->SetType(type_)) CopyTo(destination, table);
}

bool ContainerData::ReportWrongType(int32 asked) const
{
  // An empty value asked for any type is silent; only a non-empty value of another type is
  // reported. The result is always false.
  if (type_ != DA_NIL && type_ != asked)
    GeDebugSink("ContainerData: value asked for with the wrong type", __LINE__, __FILE__);
  return false;
}

int32 ContainerData::GetLong() const
{
  if (type_ == DA_LONG) return payload_.l;
  // A real asked for as a long is converted by GeSaturateInt32 rather than reported as the wrong
  // type.
  if (type_ == DA_REAL) return GeSaturateInt32(payload_.r);
  ReportWrongType(DA_LONG);
  return 0;
}

// Reached from GetReal only when the type is not real. A long converts to a float exactly up to
// 2^24; for example, 16777217 becomes 16777216.0.
Real ContainerData::GetRealOfOtherType() const
{
  if (type_ == DA_LONG) return Real(payload_.l);
  ReportWrongType(DA_REAL);
  return 0.0f;
}

const Vector& ContainerData::GetVector() const
{
  // The reference points into the owned payload and stays valid only until the value is freed,
  // reassigned or given a new type.
  if (type_ == DA_VECTOR) return *static_cast<const Vector*>(Payload());
  ReportWrongType(DA_VECTOR);
  return DefaultVector();
}

const Matrix& ContainerData::GetMatrix() const
{
  if (type_ == DA_MATRIX) return *static_cast<const Matrix*>(Payload());
  ReportWrongType(DA_MATRIX);
  return DefaultMatrix();
}

const String& ContainerData::GetString() const
{
  if (type_ == DA_STRING) return *static_cast<const String*>(Payload());
  ReportWrongType(DA_STRING);
  return DefaultString();
}

const Filename& ContainerData::GetFilename() const
{
  if (type_ == DA_FILENAME) return *static_cast<const Filename*>(Payload());
  ReportWrongType(DA_FILENAME);
  return DefaultFilename();
}

const BaseTime& ContainerData::GetTime() const
{
  if (type_ == DA_TIME) return *static_cast<const BaseTime*>(Payload());
  ReportWrongType(DA_TIME);
  return DefaultTime();
}

const MemoryBlock& ContainerData::GetMemory() const
{
  if (type_ == DA_BYTEARRAY) return *static_cast<const MemoryBlock*>(Payload());
  ReportWrongType(DA_BYTEARRAY);
  return DefaultMemory();
}

const Marker& ContainerData::GetMarker() const
{
  if (type_ == DA_MARKER) return *static_cast<const Marker*>(Payload());
  ReportWrongType(DA_MARKER);
  return DefaultMarker();
}

BaseContainer* ContainerData::GetContainer() const
{
  // The pointer stays owned by the value; Free deletes it, so callers must not delete it or keep
  // it past the value's lifetime.
  if (type_ == DA_CONTAINER) return static_cast<BaseContainer*>(Payload());
  ReportWrongType(DA_CONTAINER);
  return nullptr;
}

ContainerLink* ContainerData::GetLinkObject() const
{
  if (type_ == DA_ALIASLINK) return static_cast<ContainerLink*>(Payload());
  ReportWrongType(DA_ALIASLINK);
  return nullptr;
}

const AlienData* ContainerData::GetAlien() const
{
  // Unlike the other getters, this one reports nothing on a type mismatch. It also answers null
  // for an alien value that has no payload.
  return type_ == DA_ALIEN ? static_cast<const AlienData*>(Payload()) : nullptr;
}

void* ContainerData::GetCustomDataPtr(int32 type) const
{
  // Only vectors, matrices and custom types hand out a pointer; other built-in types answer null
  // even when the type matches.
  if (type != type_ || type_ == DA_NIL) return nullptr;
  if (type_ == DA_VECTOR || type_ == DA_MATRIX) return Payload();
  if (IsCustomType(type_)) return static_cast<CustomDataPayload*>(Payload())->instance;
  return nullptr;
}

BaseList2D* ContainerData::GetLink(const BaseDocument* document, int32 wantedType) const
{
  if (type_ != DA_ALIASLINK) return nullptr;
  // Link resolution is left to the ContainerLink; any other type answers null.
  return static_cast<const ContainerLink*>(Payload())->GetLink(document, wantedType);
}

void ContainerData::SetAlien(int32 storedType, int32 level, void* bytes, int32 size)
{
  // The current payload is freed first. If the AlienData cannot be made, the bytes are still taken
  // over and freed, and the value stays empty.
  Free();
  AlienData* alien = new (std::nothrow) AlienData;
  if (!alien) {
    FreeBytes(bytes);
    return;
  }
  alien->type = storedType;
  alien->level = level;
  alien->size = bytes ? size : 0;
  alien->bytes = bytes;
  type_ = DA_ALIEN;
  payload_.pointer = alien;
}

bool ContainerData::IsEqual(const ContainerData& other) const
{
  // A long and a real compare as floats, so 3 equals 3.0, and 16777217 equals 16777216.0 after
  // conversion. All other pairs must have the same type.
  if (type_ == DA_LONG && other.type_ == DA_REAL) return Real(payload_.l) == other.payload_.r;
  if (type_ == DA_REAL && other.type_ == DA_LONG) return payload_.r == Real(other.payload_.l);
  if (type_ != other.type_) return false;
  const void* a = Payload();
  const void* b = other.Payload();
  switch (type_) {
    case DA_LONG: return payload_.l == other.payload_.l;
    case DA_REAL: return payload_.r == other.payload_.r;
    case DA_TIME: return BaseTime::IsEQ(*static_cast<const BaseTime*>(a), *static_cast<const BaseTime*>(b));
    case DA_VECTOR: return VectorsEqual(*static_cast<const Vector*>(a), *static_cast<const Vector*>(b));
    case DA_MATRIX: return MatricesEqual(*static_cast<const Matrix*>(a), *static_cast<const Matrix*>(b));
    case DA_STRING: return static_cast<const String*>(a)->IsEqual(*static_cast<const String*>(b));
    case DA_FILENAME: return static_cast<const Filename*>(a)->IsEQ(*static_cast<const Filename*>(b));
    case DA_CONTAINER:
      return BaseContainer::IsEqual(*static_cast<const BaseContainer*>(a),
                                    *static_cast<const BaseContainer*>(b));
    case DA_ALIASLINK:
      return static_cast<const ContainerLink*>(a)->IsSameTarget(*static_cast<const ContainerLink*>(b));
    case DA_MARKER: return static_cast<const Marker*>(a)->IsEQ(*static_cast<const Marker*>(b));
    case DA_BYTEARRAY: {
      // Blocks compare by their bytes: two different blocks of one size are different values.
      const MemoryBlock* x = static_cast<const MemoryBlock*>(a);
      const MemoryBlock* y = static_cast<const MemoryBlock*>(b);
      if (x->size != y->size) return false;
      // memcmp is reached only for a nonzero size, so the null data of empty blocks is never
      // passed to it.
      return x->size == 0 || std::memcmp(x->data, y->data, size_t(x->size)) == 0;
    }
    default: break;
  }
  if (IsCustomType(type_)) {
    const CustomDataPayload* x = static_cast<const CustomDataPayload*>(a);
    const CustomDataPayload* y = static_cast<const CustomDataPayload*>(b);
    // Custom values are equal only when both use one record and its Compare answers 0.
    return x->record == y->record && x->record->Compare(x->instance, y->instance) == 0;
  }
  return false; // empty values and alien values are never equal
}

bool ContainerData::Write(HyperFile* file) const
{
  // An alien value is written under its stored custom id, not DA_ALIEN, so it reads back as the
  // original custom value once its type is registered. One with no payload is written as empty.
  if (type_ == DA_ALIEN) {
    const AlienData* alien = static_cast<const AlienData*>(Payload());
    if (!alien) return file->WriteInt(DA_NIL);
    // The kept bytes are the rest of the chunk and end with its chunk end.
    return file->WriteInt(alien->type) && file->WriteChunkStart(0, alien->level) &&
           file->WriteChunkData(alien->bytes, alien->size);
  }
  // The type id always comes first; Read reads it first and picks the payload reader by it.
  if (!file->WriteInt(type_)) return false;
  const void* payload = Payload();
  switch (type_) {
    case DA_NIL: return true;
    case DA_LONG: return file->WriteInt(payload_.l);
    case DA_REAL: return file->WriteFloat(payload_.r);
    case DA_TIME: return file->WriteTime(*static_cast<const BaseTime*>(payload));
    case DA_VECTOR: return file->WriteVector(*static_cast<const Vector*>(payload));
    case DA_MATRIX: return file->WriteMatrix(*static_cast<const Matrix*>(payload));
    case DA_BYTEARRAY: {
      const MemoryBlock* block = static_cast<const MemoryBlock*>(payload);
      return file->WriteMemory(block->data, block->size);
    }
    case DA_STRING: return file->WriteString(*static_cast<const String*>(payload));
    case DA_FILENAME: return file->WriteFilename(*static_cast<const Filename*>(payload));
    case DA_CONTAINER: {
      // A missing payload is stored as an empty container so that the entry still reads back.
      if (!payload) return file->WriteContainer(BaseContainer());
      return file->WriteContainer(*static_cast<const BaseContainer*>(payload));
    }
    case DA_ALIASLINK: return static_cast<const ContainerLink*>(payload)->Write(file);
    case DA_MARKER: {
      // Serial then epoch, big-endian, as one 8-byte memory value.
      const Marker* marker = static_cast<const Marker*>(payload);
      uchar bytes[8];
      uint32 serial = uint32(marker->GetSerial());
      uint32 epoch = uint32(marker->GetEpoch());
      for (int32 i = 0; i < 4; ++i) {
        // The shift for byte i is 24 - 8i, most significant byte first; a serial of 0x01020304
        // gives the bytes 01 02 03 04.
        bytes[i] = uchar(serial >> (24 - 8 * i));
        bytes[4 + i] = uchar(epoch >> (24 - 8 * i));
      }
      return file->WriteMemory(bytes, 8);
    }
    default: break;
  }
  if (IsCustomType(type_)) {
    const CustomDataPayload* custom = static_cast<const CustomDataPayload*>(payload);
    // A custom payload is wrapped in a chunk whose level is the record's version. Read hands that
    // level to the record's reader and skips whatever part of the chunk the reader leaves.
    return file->WriteChunkStart(0, custom->record->version) &&
           custom->record->Write(custom->instance, file) && file->WriteChunkEnd();
  }
  // A type with no case here is written as its id alone.
  return true;
}

bool ContainerData::Read(HyperFile* file)
{
  // Free runs first, so every failed read leaves the value empty.
  Free();
  int32 type = 0;
  if (!file->ReadInt(&type)) return false;
  switch (type) {
    case DA_NIL: return true;
    case DA_LONG: {
      int32 value;
      if (!file->ReadInt(&value)) return false;
      InitLong(value);
      return true;
    }
    case DA_REAL: {
      Real value;
      if (!file->ReadFloat(&value)) return false;
      InitReal(value);
      return true;
    }
    case DA_MARKER: {
      // A marker is an 8-byte memory value. Anything else after its type is taken as an unset marker
      // and read on as the value it is, so that one marker never spoils the rest of a file.
      if (!SetType(DA_MARKER)) return false;
      uchar next;
      if (!file->PeekValueType(&next)) {
        Free();
        return false;
      }
      if (next != HYPERFILE_MEMORY) return true; // the value after the type is read as what it is
      void* data = nullptr;
      int32 size = 0;
      if (!file->ReadMemory(&data, &size)) {
        Free();
        return false;
      }
      // A memory value of any other size is consumed but leaves the marker unset. Bytes 00 00 00
      // 05 00 00 00 02 give serial 5 and epoch 2.
      if (size == 8) {
        const uchar* bytes = static_cast<const uchar*>(data);
        uint32 serial =
          (uint32(bytes[0]) << 24) | (uint32(bytes[1]) << 16) | (uint32(bytes[2]) << 8) | bytes[3];
        uint32 epoch =
          (uint32(bytes[4]) << 24) | (uint32(bytes[5]) << 16) | (uint32(bytes[6]) << 8) | bytes[7];
        *static_cast<Marker*>(Payload()) = Marker(int32(serial), int32(epoch));
      }
      // The memory that was read is released whatever its size.
      HyperFile::FreeMemory(data);
      return true;
    }
    default: break;
  }
  if (IsCustomType(type)) {
    uchar start;
    int32 id = 0;
    int32 level = 0;
    if (!file->ReadValueType(&start) || start != HYPERFILE_CHUNK_START) {
      // A format error is set only when no error is recorded yet, so the first error in the file
      // is the one kept.
      if (file->GetError() == 0) file->SetError(HYPERFILE_ERROR_FORMAT);
      return false;
    }
    if (!file->ReadChunkStart(&id, &level)) return false;
    // If the type is unregistered, the rest of the chunk is kept as an alien value, so writing the
    // file again keeps the custom value unchanged.
    if (FindCustomDataTypePlugin(type)) {
      if (!SetType(type)) return false;
      CustomDataPayload* custom = static_cast<CustomDataPayload*>(Payload());
      // The reader may leave part of its chunk unread (an older or newer layout); the rest is skipped.
      if (!custom->record->Read(custom->instance, file, level) || file->GetError() != 0 ||
          !file->SkipToEndChunk()) {
        Free();
        return false;
      }
      return true;
    }
    void* bytes = nullptr;
    int32 size = 0;
    if (!file->ReadChunkData(&bytes, &size)) return false;
    SetAlien(type, level, bytes, size);
    // SetAlien leaves the value empty when it cannot allocate; that is reported through error -7.
    if (type_ != DA_ALIEN) {
      file->SetError(-7);
      return false;
    }
    return true;
  }
  if (!SetType(type)) {
    // Unknown built-in ids cannot be skipped: their payload has no length.
    if (file->GetError() == 0) file->SetError(HYPERFILE_ERROR_FORMAT);
    return false;
  }
  bool ok = false;
  void* payload = Payload();
  // Nil, long, real and marker returned above, so only heap types reach here. A stored DA_ALIEN id
  // lands in default and fails, since alien values are written under their custom id.
  switch (type_) {
    case DA_TIME: ok = file->ReadTime(static_cast<BaseTime*>(payload)); break;
    case DA_VECTOR: ok = file->ReadVector(static_cast<Vector*>(payload)); break;
    case DA_MATRIX: ok = file->ReadMatrix(static_cast<Matrix*>(payload)); break;
    case DA_BYTEARRAY: {
      MemoryBlock* block = static_cast<MemoryBlock*>(payload);
      // The file read fills the block's pointer and size directly; the block is released later
      // through FreeBytes.
      ok = file->ReadMemory(&block->data, &block->size);
      break;
    }
    case DA_STRING: ok = file->ReadString(static_cast<String*>(payload)); break;
    case DA_FILENAME: ok = file->ReadFilename(static_cast<Filename*>(payload)); break;
    case DA_CONTAINER: ok = file->ReadContainer(static_cast<BaseContainer*>(payload), true); break;
    case DA_ALIASLINK: ok = static_cast<ContainerLink*>(payload)->Read(file); break;
    default: ok = false; break;
  }
  // A partly read payload is freed, and a format error is recorded unless an earlier error stands.
  if (!ok) {
    Free();
    if (file->GetError() == 0) file->SetError(HYPERFILE_ERROR_FORMAT);
  }
  return ok;
}
