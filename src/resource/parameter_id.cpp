// ParameterId operations, its stored form and the DESCID custom data type.
#include "resource/parameter_id.h"

#include <new>

#include "foundation/atom.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_file.h"

// The level GetLevel answers for an index outside the array, and GetLastLevel when no level has an
// id; its id of 0 ends the loop in IsEqual.
const ParameterIdLevel ParameterId::emptyLevel_{};

bool ParameterIdLevel::IsEqual(const ParameterIdLevel& a, const ParameterIdLevel& b)
{
  if (a.id != b.id) return false;
  // A 0 on either side matches anything: {5, 0, 0} equals {5, 7, 3}, while {5, 7, 0} and {5, 8, 0}
  // differ.
  if (a.dtype != 0 && b.dtype != 0 && a.dtype != b.dtype) return false;
  return a.creator == 0 || b.creator == 0 || a.creator == b.creator;
}

ParameterId::ParameterId(const ParameterIdLevel& first) { PushLevel(first); }

ParameterId::ParameterId(const ParameterIdLevel& first, const ParameterIdLevel& second)
{
  PushLevel(first);
  PushLevel(second);
}

bool ParameterId::Assign(const ParameterId& source)
{
  if (&source == this) return true;
  Free();
  if (source.count_ == 0) return true;
  // Only the source's count is copied, so the new array is exact-size even when the source kept
  // spare room after PopLevel.
  levels_ = new (std::nothrow) ParameterIdLevel[size_t(source.count_)];
  if (levels_ == nullptr) return false;
  for (int32 i = 0; i < source.count_; ++i) levels_[i] = source.levels_[i];
  count_ = capacity_ = source.count_;
  return true;
}

void ParameterId::Free()
{
  delete[] levels_;
  levels_ = nullptr;
  count_ = capacity_ = 0;
}

bool ParameterId::PushLevel(const ParameterIdLevel& level)
{
  // Room left by PopLevel is reused; otherwise the array grows by exactly one level, copying all
  // the others.
  if (count_ < capacity_) {
    levels_[count_++] = level;
    return true;
  }
  auto* grown = new (std::nothrow) ParameterIdLevel[size_t(count_) + 1];
  if (grown == nullptr) return false;
  for (int32 i = 0; i < count_; ++i) grown[i] = levels_[i];
  grown[count_] = level;
  delete[] levels_;
  levels_ = grown;
  capacity_ = ++count_;
  return true;
}

bool ParameterId::SetLastLevel(const ParameterIdLevel& level)
{
  if (count_ == 0) return PushLevel(level);
  levels_[count_ - 1] = level;
  return true;
}

int32 ParameterId::PopLevel()
{
  if (count_ > 0) --count_;
  return count_;
}

const ParameterIdLevel& ParameterId::GetLastLevel() const
{
  // Searches from the end, so trailing levels of id 0 are passed over: for {1, 2, 0} it answers
  // the level with id 2.
  for (int32 i = count_ - 1; i >= 0; --i)
    if (levels_[i].id != 0) return levels_[i];
  return emptyLevel_;
}

bool ParameterId::IsPartOf(const ParameterId& other, int32* count) const
{
  const int32 depth = GetDepth();
  // The depth check keeps the index inside other's levels. Only ids are compared: {1, 2} is part
  // of {1, 2, 3} with count 2, and {1, 3} is not.
  if (depth == 0 || depth > other.GetDepth()) return false;
  for (int32 i = 0; i < depth; ++i)
    if (levels_[i].id != other.levels_[i].id) return false;
  if (count != nullptr) *count = depth;
  return true;
}

int32 ParameterId::GetDepth() const
{
  // Counts from the front up to the first level of id 0: {1, 0, 3} has depth 1 though its count is
  // 3.
  int32 depth = 0;
  while (depth < count_ && levels_[depth].id != 0) ++depth;
  return depth;
}

bool ParameterId::SubId(const ParameterId& source, int32 first)
{
  // The copy is built apart and assigned at the end, so source may be this id itself.
  ParameterId result;
  if (first == -1) {
    first = -1;
    for (int32 i = source.count_ - 1; i >= 0; --i)
      if (source.levels_[i].id != 0) {
        first = i;
        break;
      }
  }
  // When no level has an id, first stays -1 and the result is empty.
  if (first >= 0)
    for (int32 i = first; i < source.count_ && source.levels_[i].id != 0; ++i)
      if (!result.PushLevel(source.levels_[i])) return false;
  return Assign(result);
}

bool ParameterId::IsEqual(const ParameterId& other) const
{
  // The loop ends at the first level of other with id 0, which the empty level supplies past the
  // count, so {1, 2} and {1, 2, 3} differ at index 2 in either order.
  for (int32 i = 0;; ++i) {
    const ParameterIdLevel& a = GetLevel(i);
    const ParameterIdLevel& b = other.GetLevel(i);
    if (!ParameterIdLevel::IsEqual(a, b)) return false;
    if (b.id == 0) return true;
  }
}

bool ParameterId::Write(HyperFile* file) const
{
  if (file == nullptr) return false;
  // Only the levels before the first id of 0 are written.
  const int32 depth = GetDepth();
  if (!file->WriteChunkStart(PARAMETERID_CHUNK, 2) || !file->WriteInt(depth)) return false;
  for (int32 i = 0; i < depth; ++i)
    if (!file->WriteInt(levels_[i].id) || !file->WriteInt(levels_[i].dtype) ||
        !file->WriteInt(levels_[i].creator))
      return false;
  return file->WriteChunkEnd();
}

bool ParameterId::Read(HyperFile* file)
{
  // Freed first, so any failure leaves the id empty.
  Free();
  if (file == nullptr) return false;
  uchar type = 0;
  // Peeking leaves the value unread when it is not a chunk.
  if (!file->PeekValueType(&type) || type != HYPERFILE_CHUNK_START) return false;
  int32 chunkId = 0, level = 0;
  if (!file->ReadValueType(&type) || !file->ReadChunkStart(&chunkId, &level)) return false;
  if (chunkId != PARAMETERID_CHUNK) {
    file->SkipToEndChunk();
    return false;
  }
  if (level > 0) {
    int32 count = 0;
    if (!file->ReadInt(&count)) return false;
    // Each level is at least two LONG values of five bytes: a count the file cannot hold is damage.
    if (count < 0 || count > file->GetRemaining() / 10) {
      file->SetError(HYPERFILE_ERROR_FORMAT);
      return false;
    }
    for (int32 i = 0; i < count; ++i) {
      ParameterIdLevel read;
      if (!file->ReadInt(&read.id) || !file->ReadInt(&read.dtype)) return false;
      // Level 1 stores no creator, which then stays 0 and matches any creator.
      if (level >= 2 && !file->ReadInt(&read.creator)) return false;
      if (!PushLevel(read)) {
        file->SetError(ELEMENT_ERROR_MEMORY);
        return false;
      }
    }
  }
  return file->SkipToEndChunk();
}

namespace {

class ParameterIdDataType : public CustomDataType
{
public:
  int32 GetId() const override { return CUSTOMDATATYPE_DESCID; }
  void* AllocData() override { return new (std::nothrow) ParameterId(); }
  void FreeData(void* data) override { delete static_cast<ParameterId*>(data); }
  bool CopyData(const void* source, void* destination, AliasTable*) override
  {
    if (source == nullptr || destination == nullptr) return false;
    return static_cast<ParameterId*>(destination)->Assign(*static_cast<const ParameterId*>(source));
  }
  int32 Compare(const void* a, const void* b) override
  {
    if (a == nullptr || b == nullptr) return 0;
    // Answers 0 for equal and 1 otherwise, with no order; a missing value compares as equal.
    return static_cast<const ParameterId*>(a)->IsEqual(*static_cast<const ParameterId*>(b)) ? 0 : 1;
  }
  bool WriteData(const void* data, HyperFile* file) override
  {
    return data != nullptr && static_cast<const ParameterId*>(data)->Write(file);
  }
  // Always a success: a value that holds no id chunk reads as an empty id.
  bool ReadData(void* data, HyperFile* file, int32 level) override
  {
    if (data == nullptr || level < 0) return true;
    static_cast<ParameterId*>(data)->Read(file);
    return true;
  }
  const char* GetResourceSymbol() const override { return "DESCID"; }
};

} // namespace

bool RegisterParameterIdDataType()
{
  auto* type = new (std::nothrow) ParameterIdDataType();
  if (type == nullptr) return false;
  // On a failed registration the type is deleted here.
  if (!RegisterCustomDataTypePlugin(String("DESCID"), 0x20000000, type, 0)) {
    delete type;
    return false;
  }
  return true;
}
