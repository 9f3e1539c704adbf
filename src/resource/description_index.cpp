// The description index: every element of the tree in walk order, hashed by the ids of its levels.
// Only level ids go into the hash, because data types and creators of 0 match anything; the chains
// keep walk order, so the first match of a chain is the element the walk would reach first.
#include "resource/description_index.h"

#include <new>

#include "resource/description_resource.h"

namespace {

constexpr uint64 KEY_SEED = 0x84222325CBF29CE4ull;

// The key of the first depth+1 levels from the key of the first depth.
uint64 NextKey(uint64 key, int32 levelId)
{
  key ^= uint64(uint32(levelId));
  key *= 0x9E3779B97F4A7C15ull;
  return key ^ (key >> 29);
}

uint64 KeyOf(const ParameterId& id, int32 depth)
{
  uint64 key = KEY_SEED;
  for (int32 i = 0; i < depth; ++i) key = NextKey(key, id.GetLevel(i).id);
  return key;
}

bool IsContainerKind(int32 kind)
{
  return kind == DESCKIND_GROUP || kind == DESCKIND_SUBCONTAINER || kind == DESCKIND_MULTIPLEDATA;
}

// The elements from first on and below them, in walk order.
template <typename Visit>
void WalkElements(DescriptionElement* first, Visit& visit)
{
  for (DescriptionElement* element = first; element != nullptr; element = element->GetNextElement()) {
    visit(element);
    WalkElements(element->GetFirstChild(), visit);
  }
}

} // namespace

DescriptionIndex* DescriptionIndex::Build(DescriptionElement* root)
{
  if (root == nullptr) return nullptr;
  int32 count = 0;
  auto counter = [&count](DescriptionElement*) { ++count; };
  WalkElements(root, counter);

  auto* index = new (std::nothrow) DescriptionIndex;
  if (index == nullptr) return nullptr;
  uint32 buckets = 16;
  while (buckets < uint32(count) * 2) buckets *= 2;
  index->slots_ = new (std::nothrow) Slot[size_t(count)];
  index->buckets_ = new (std::nothrow) int32[buckets];
  if (index->slots_ == nullptr || index->buckets_ == nullptr) {
    delete index;
    return nullptr;
  }
  index->count_ = count;
  index->mask_ = buckets - 1;
  int32 at = 0;
  auto fill = [index, &at](DescriptionElement* element) {
    const int32 depth = element->GetId().GetDepth();
    index->slots_[at++] = Slot{KeyOf(element->GetId(), depth), element, depth, -1};
  };
  WalkElements(root, fill);
  for (uint32 b = 0; b < buckets; ++b) index->buckets_[b] = -1;
  // Pushed from the back, so that every chain runs in walk order.
  for (int32 i = count - 1; i >= 0; --i) {
    const uint32 b = uint32(index->slots_[i].key) & index->mask_;
    index->slots_[i].next = index->buckets_[b];
    index->buckets_[b] = i;
  }
  return index;
}

DescriptionIndex::~DescriptionIndex()
{
  delete[] slots_;
  delete[] buckets_;
}

template <typename Accept>
int32 DescriptionIndex::FirstMatch(uint64 key, int32 depth, Accept accepts) const
{
  for (int32 i = buckets_[uint32(key) & mask_]; i >= 0; i = slots_[i].next) {
    const Slot& slot = slots_[i];
    // The key only sorts out: accepts compares the ids themselves.
    if (slot.key == key && slot.depth == depth && accepts(*slot.element)) return i;
  }
  return -1;
}

DescriptionElement* DescriptionIndex::FindEqual(const ParameterId& id) const
{
  const int32 depth = id.GetDepth();
  const int32 i = FirstMatch(KeyOf(id, depth), depth, [&id](const DescriptionElement& element) {
    return element.GetId().IsEqual(id);
  });
  return i >= 0 ? slots_[i].element : nullptr;
}

DescriptionElement* DescriptionIndex::FindSearchEnd(const ParameterId& wanted) const
{
  const int32 depth = wanted.GetDepth();
  int32 first = -1;
  uint64 key = KEY_SEED;
  // Prefixes end the search only at parameters; the kind is asked when looking, as a caller may change
  // an element's settings (and so its kind) through the pointer it got.
  auto isParameter = [&wanted](const DescriptionElement& element) {
    return !IsContainerKind(element.GetKind()) && element.GetId().IsPartOf(wanted);
  };
  for (int32 prefix = 1; prefix < depth; ++prefix) {
    key = NextKey(key, wanted.GetLevel(prefix - 1).id);
    const int32 i = FirstMatch(key, prefix, isParameter);
    if (i >= 0 && (first < 0 || i < first)) first = i;
  }
  if (depth > 0) key = NextKey(key, wanted.GetLevel(depth - 1).id);
  const int32 i = FirstMatch(
    key, depth, [&wanted](const DescriptionElement& element) { return element.GetId().IsEqual(wanted); });
  if (i >= 0 && (first < 0 || i < first)) first = i;
  return first >= 0 ? slots_[first].element : nullptr;
}
