// ParameterId: the address of one parameter of a scene element, a short list of levels {id, data type,
// creator}. Data types and creators of 0 are wildcards in comparisons. The level array is exact-size and
// owned: copies never share it. Its custom data type "DESCID" lets a container hold one.
#pragma once

#include "foundation/ge_types.h"

class HyperFile;

struct ParameterIdLevel
{
  int32 id = 0;      // 0 marks an unused level
  int32 dtype = 0;   // data type or element kind at this level
  int32 creator = 0; // the description that made the level

  ParameterIdLevel() = default;
  ParameterIdLevel(int32 levelId, int32 dataType = 0, int32 levelCreator = 0)
      : id(levelId), dtype(dataType), creator(levelCreator)
  {}
  // Ids equal; data types and creators equal where both are not 0.
  static bool IsEqual(const ParameterIdLevel& a, const ParameterIdLevel& b);
};

// The custom data type id of a stored ParameterId.
constexpr int32 CUSTOMDATATYPE_DESCID = 1000486;
// The chunk id of the stored form.
constexpr int32 PARAMETERID_CHUNK = 1;

class ParameterId
{
public:
  ParameterId() = default;
  explicit ParameterId(const ParameterIdLevel& first);
  ParameterId(const ParameterIdLevel& first, const ParameterIdLevel& second);
  ParameterId(const ParameterId& source) { Assign(source); }
  ParameterId& operator=(const ParameterId& source)
  {
    if (&source != this) Assign(source);
    return *this;
  }
  ~ParameterId() { Free(); }

  static ParameterId Copy(const ParameterId& source) { return ParameterId(source); }
  // Replaces the levels by a copy of the source's; on memory failure this id ends empty.
  bool Assign(const ParameterId& source);
  void Free();

  int32 GetCount() const { return count_; }
  // Appends; on memory failure the id stays as it was and the answer is false.
  bool PushLevel(const ParameterIdLevel& level);
  // Overwrites the last level (appends when empty).
  bool SetLastLevel(const ParameterIdLevel& level);
  // The count goes down by one, never below 0; the array is kept. Answers the new count.
  int32 PopLevel();
  // Index -1: the last level whose id is not 0. Outside the levels: the shared empty level.
  const ParameterIdLevel& GetLevel(int32 index) const
  {
    // Inline: setting a parameter asks for its levels several times.
    if (index >= 0 && index < count_) return levels_[index];
    return index == -1 ? GetLastLevel() : emptyLevel_;
  }
  // The levels before the first level of id 0.
  int32 GetDepth() const;
  // Copies the source's levels from the first index (-1 as in GetLevel) up to the first level of id 0.
  bool SubId(const ParameterId& source, int32 first);

  bool IsEqual(const ParameterId& other) const;
  // True when this id is a non-empty prefix of other, comparing ids only; count receives this id's
  // depth.
  bool IsPartOf(const ParameterId& other, int32* count = nullptr) const;
  bool IsNotEqual(const ParameterId& other) const { return !IsEqual(other); }
  bool operator==(const ParameterId& other) const { return IsEqual(other); }

  // The stored form: chunk (1, level 2), LONG count, then id, data type and creator per level.
  bool Write(HyperFile* file) const;
  // False when no chunk of id 1 starts here (a chunk of another id is skipped whole); else the result
  // of skipping to the chunk end. Level 0 holds no levels, level 1 only id and data type.
  bool Read(HyperFile* file);

private:
  const ParameterIdLevel& GetLastLevel() const;

  static const ParameterIdLevel emptyLevel_;
  int32 count_ = 0;
  int32 capacity_ = 0; // PopLevel keeps the array
  ParameterIdLevel* levels_ = nullptr;
};

// Registers the DESCID custom data type (the description module calls this at its start-up).
bool RegisterParameterIdDataType();
