// Variable tags: the element array, its resizing and remapping, and copying between tags.
#include "scene/variable_tag.h"

#include <cstring>
#include <memory>
#include <new>

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_memory.h"
#include "foundation/hyper_file.h"

namespace {
// Zero-filled block of count times size bytes, the product taken in size_t rather than int32; null
// when either is 0 or less or when memory runs out, so callers must tell an empty request from a
// failed one.
uchar* AllocElements(int32 count, int32 size)
{
  if (count <= 0 || size <= 0) return nullptr;
  return new (std::nothrow) uchar[size_t(count) * size_t(size)]();
}

// An array value read straight into a block, not cleared since every byte is about to be written.
class ElementBlock final : public HyperArrayStorage
{
public:
  explicit ElementBlock(int32 elementSize) : elementSize_(elementSize) {}

  // The read calls this with the element count before filling the block. count_ is kept even when
  // no block is made (count 0 or element size 0), so ReadElements trusts it only when block_ is
  // not null.
  void* Reserve(int32 count) override
  {
    count_ = count;
    if (count > 0 && elementSize_ > 0)
      block_.reset(new (std::nothrow, UNCLEARED) uchar[size_t(count) * size_t(elementSize_)]);
    return block_.get();
  }

  // Public so that ReadElements can take the block by release; whatever is not taken is freed with
  // the ElementBlock.
  std::unique_ptr<uchar[]> block_;
  int32 count_ = 0;

private:
  int32 elementSize_;
};
} // namespace

VariableTag::~VariableTag()
{
  delete[] data_;
  data_ = nullptr;
  count_ = 0;
  elementSize_ = 0;
}

bool VariableTag::Resize(int32 count)
{
  // Fails before touching data_, so the old elements survive an element size of 0 or a negative
  // count.
  if (elementSize_ == 0 || count < 0) return false;
  delete[] data_;
  data_ = nullptr;
  count_ = count;
  // Zero elements need no block: data_ stays null with count 0.
  if (count == 0) return true;
  data_ = AllocElements(count, elementSize_);
  if (data_ == nullptr) {
    // A tag that claims elements it does not hold would be read past its end.
    count_ = 0;
    return false;
  }
  return true;
}

// A newCount of 0 empties the tag even with an element size of 0.
bool VariableTag::SetData(VariableChanged* change)
{
  if (change == nullptr) return false;
  if (change->newCount == 0) {
    delete[] data_;
    data_ = nullptr;
    count_ = 0;
    return true;
  }
  if (elementSize_ == 0 || change->newCount < 0) return false;
  // Same count without a map: the elements already stand where they belong, so nothing is
  // reallocated.
  if (change->newCount == count_ && change->map == nullptr) return true;
  // A map is indexed by old element, so it is only read when it covers exactly count_ entries;
  // once dropped, the copy below keeps elements by position.
  if (change->map != nullptr && count_ != change->oldCount) {
    change->map = nullptr;
    GeDebugSink("SCHREII moeglicherweise falsche Tags!!", __LINE__, __FILE__);
  }
  uchar* fresh = AllocElements(change->newCount, elementSize_);
  if (fresh == nullptr) return false;
  const size_t size = size_t(elementSize_);
  if (data_ != nullptr) {
    if (change->map == nullptr) {
      // By position: 5 to 3 keeps elements 0 to 2; 3 to 5 copies three and leaves two zeroed.
      const int32 keep = change->newCount < count_ ? change->newCount : count_;
      std::memcpy(fresh, data_, size_t(keep) * size);
    } else {
      // map[i] is the new index of old element i. From 3 to 3 with {2, -1, 0}: old 0 goes to 2,
      // old 1 is dropped, old 2 goes to 0, new 1 stays zero. Two entries with one target leave the
      // later one.
      for (int32 i = 0; i < count_; ++i) {
        const int32 target = change->map[i];
        // Entries outside the new array name no element of it.
        if (target < 0 || target >= change->newCount) continue;
        std::memcpy(fresh + size_t(target) * size, data_ + size_t(i) * size, size);
      }
    }
  }
  // The old block is freed only once the new one is filled, so every earlier return leaves the tag
  // unchanged.
  delete[] data_;
  data_ = fresh;
  count_ = change->newCount;
  return true;
}

bool VariableTag::SetElements(const void* values, int32 count)
{
  // Count 0 is allowed with null values: AllocElements then gives null and the tag ends empty.
  if (elementSize_ == 0 || count < 0 || (count > 0 && values == nullptr)) return false;
  uchar* fresh = AllocElements(count, elementSize_);
  if (count > 0 && fresh == nullptr) return false;
  if (count > 0) std::memcpy(fresh, values, size_t(count) * size_t(elementSize_));
  delete[] data_;
  data_ = fresh;
  count_ = count;
  return true;
}

bool VariableTag::ReadElements(HyperFile* file, ArrayRead read)
{
  if (elementSize_ == 0) return false;
  // The block becomes the elements only once every element is in.
  ElementBlock elements(elementSize_);
  // The read is a HyperFile member chosen by the caller. On failure the block is freed with
  // elements and data_ is untouched.
  if (!(file->*read)(&elements)) return false;
  delete[] data_;
  data_ = elements.block_.release();
  count_ = data_ != nullptr ? elements.count_ : 0;
  return true;
}

bool VariableTag::CopyData(BaseTag* destination, AliasTable* translator)
{
  auto* target = dynamic_cast<VariableTag*>(destination);
  if (target == nullptr) return false;
  if (target->GetType() != GetType()) GeDebugSink("VariableTag: copy between types", __LINE__, __FILE__);
  if (!BaseTag::CopyData(destination, translator)) return false;
  // The base data is already copied here, so a false result can still leave it changed; only the
  // element array of the target is emptied.
  if (target->elementSize_ == elementSize_ && target->Resize(count_)) {
    if (count_ > 0) std::memcpy(target->data_, data_, size_t(count_) * size_t(elementSize_));
    return true;
  }
  delete[] target->data_;
  target->data_ = nullptr;
  target->count_ = 0;
  return false;
}
