// ContainerData: the typed value of the whole program, a type id and a payload. Longs and reals are
// held inline; every other kind points to a heap object that the value owns. Containers, messages,
// preferences and element parameters are all made of these values.
#pragma once

#include "foundation/ge_types.h"

class AliasTable;
class BaseContainer;
class BaseDocument;
class BaseList2D;
class BaseTime;
class ContainerLink;
class Filename;
class HyperFile;
class Marker;
class String;
struct CustomDataTypeRecord;
struct Matrix;
struct Vector;

// Value type ids.
enum : int32
{
  DA_NIL = 0,
  DA_LONG = 15,
  DA_REAL = 19,
  DA_TIME = 22,
  DA_VECTOR = 23,
  DA_MATRIX = 25,
  DA_BYTEARRAY = 128, // memory block
  DA_STRING = 130,
  DA_FILENAME = 131,
  DA_CONTAINER = 132,
  DA_ALIASLINK = 133,
  DA_MARKER = 256,
  DA_ALIEN = 257,                // a custom value read while its type was not registered, kept as raw bytes
  DA_CUSTOMDATATYPE = 1000000,   // first id of the custom data types
  DA_LONG_ALTERNATE = 400006001, // accepted as a long
};

// A private copy of a block of bytes.
struct MemoryBlock
{
  int32 size = 0;
  void* data = nullptr;
};

// A custom value whose type was not registered when it was read: enough to write it back unchanged.
// The bytes are the rest of its chunk, the closing chunk end included.
struct AlienData
{
  int32 type = 0;  // the stored custom type id
  int32 level = 0; // the level of its chunk
  int32 size = 0;
  void* bytes = nullptr;
};

// A value of a registered custom type: the type's registration record and the instance it made.
struct CustomDataPayload
{
  const CustomDataTypeRecord* record = nullptr;
  void* instance = nullptr;
};

class ContainerData
{
public:
  ContainerData() = default;
  explicit ContainerData(int32 value) { InitLong(value); }
  explicit ContainerData(Real value) { InitReal(value); }
  explicit ContainerData(LReal value) { InitRealFromDouble(value); }
  explicit ContainerData(const Vector& value);
  explicit ContainerData(const Matrix& value);
  explicit ContainerData(const String& value);
  explicit ContainerData(const Filename& value);
  explicit ContainerData(const BaseTime& value);
  explicit ContainerData(const MemoryBlock& value);
  explicit ContainerData(const Marker& value);
  explicit ContainerData(const ContainerLink& link);  // a clone of the link
  explicit ContainerData(const BaseContainer& value); // a deep copy
  ContainerData(const ContainerData& other) { InitCopy(other); }
  ContainerData& operator=(const ContainerData& other)
  {
    Assign(other);
    return *this;
  }
  ~ContainerData() { Free(); }

  void InitLong(int32 value);
  void InitReal(Real value)
  {
    Free();
    type_ = DA_REAL;
    payload_.r = value;
  }
  void InitRealFromDouble(LReal value);
  void InitVector(const Vector& value);
  // The type's default payload in place of whatever the value held.
  bool InitType(int32 type)
  {
    Free();
    return SetType(type);
  }
  // A value of a custom type copied from an instance of that type; empty when the copy fails.
  bool InitCustomData(int32 type, const void* source);
  void InitCopy(const ContainerData& other) { Assign(other); }
  void Assign(const ContainerData& other)
  {
    // Longs and reals, the values parameters mostly carry, are copied inline.
    if (HoldsNoPointer() && other.HoldsNoPointer()) {
      type_ = other.type_;
      payload_ = other.payload_;
    } else {
      other.CopyTo(this, nullptr);
    }
  }

  // Releases the payload by its type; the value becomes empty (type 0). Inline, as most values hold
  // a long or a real and are freed in passing.
  void Free()
  {
    if (!HoldsNoPointer()) FreePayload();
    type_ = DA_NIL;
    payload_.pointer = nullptr;
  }

  // Gives the value the type with its default payload. The old payload is not looked at: callers free
  // first. False (and an empty value) when the type is unknown or its payload cannot be made.
  bool SetType(int32 type);

  // Leaves the destination holding a private copy of this value, links redirected through the table.
  void CopyTo(ContainerData* destination, AliasTable* table) const;

  // The type id; alien values answer 0.
  int32 GetType() const { return type_ == DA_ALIEN ? DA_NIL : type_; }
  // The type as stored, alien values included.
  int32 GetStoredType() const { return type_; }

  int32 GetLong() const;
  Real GetReal() const { return type_ == DA_REAL ? payload_.r : GetRealOfOtherType(); }
  const Vector& GetVector() const;
  const Matrix& GetMatrix() const;
  const String& GetString() const;
  const Filename& GetFilename() const;
  const BaseTime& GetTime() const;
  const MemoryBlock& GetMemory() const;
  const Marker& GetMarker() const;
  BaseContainer* GetContainer() const;
  ContainerLink* GetLinkObject() const;
  const AlienData* GetAlien() const;
  // Null unless the value has the type; for vector and matrix the payload itself, for custom types the
  // instance.
  void* GetCustomDataPtr(int32 type) const;
  BaseList2D* GetLink(const BaseDocument* document, int32 wantedType) const;

  // Turns this value into an alien value owning the bytes (taken over, freed with MemFree rules).
  void SetAlien(int32 storedType, int32 level, void* bytes, int32 size);

  bool IsEqual(const ContainerData& other) const;
  bool IsNotEqual(const ContainerData& other) const { return !IsEqual(other); }

  // One container entry value in its stored form: the type id as a LONG value, then the payload.
  bool Read(HyperFile* file);
  bool Write(HyperFile* file) const;

private:
  bool HoldsNoPointer() const { return type_ == DA_NIL || type_ == DA_LONG || type_ == DA_REAL; }
  void* Payload() const { return payload_.pointer; }
  void FreePayload(); // of a type held behind the pointer
  Real GetRealOfOtherType() const;
  bool ReportWrongType(int32 asked) const;

  int32 type_ = DA_NIL;
  union
  {
    int32 l;
    Real r;
    void* pointer;
  } payload_ = {0};
  // Payloads other than long and real live in `pointer`.
};

// True when the bit patterns of two floats differ by fewer than 8 units.
bool MemCompareBits(int32 a, int32 b);
