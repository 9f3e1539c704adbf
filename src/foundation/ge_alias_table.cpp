// Records of the alias table: {key, placeholder target, the record's own link, source hub}. A new
// record's own link points at its placeholder, so links added before the copy gather there and move on
// together when the copy arrives. The source is remembered by the serial of its hub, and looked up
// among the live hubs at translation, so a source that died meanwhile is never touched.
#include "foundation/ge_alias_table.h"

#include <new>
#include <unordered_map>
#include <vector>

class AliasRecord
{
public:
  SmartLinkTarget placeholder;
  SmartLink link;
  uint32 sourceSerial = 0;
};

struct AliasTable::Impl
{
  std::vector<AliasRecord*> records; // in order of first use
  std::unordered_map<uint64, AliasRecord*> byKey;
};

namespace {

uint64 KeyValue(const uchar key[8])
{
  uint64 value = 0;
  for (int i = 0; i < 8; ++i) value |= uint64(key[i]) << (8 * i);
  return value;
}

uint32 SourceSerial(const SmartLinkTarget* source)
{
  if (source == nullptr) return 0;
  uchar key[8];
  source->GetKey(key);
  return uint32(KeyValue(key) & 0xFFFFFFFFu);
}

} // namespace

bool AliasTable::Alloc(AliasTable** table)
{
  if (table == nullptr) return false;
  *table = new (std::nothrow) AliasTable();
  if (*table != nullptr && (*table)->impl_ == nullptr) {
    delete *table;
    *table = nullptr;
  }
  return *table != nullptr;
}

void AliasTable::Free(AliasTable** table)
{
  if (table == nullptr) return;
  delete *table;
  *table = nullptr;
}

AliasTable::AliasTable() : impl_(new (std::nothrow) Impl) {}

AliasTable::~AliasTable()
{
  if (impl_ == nullptr) return;
  for (AliasRecord* record : impl_->records) delete record;
  delete impl_;
}

int32 AliasTable::GetCount() const { return int32(impl_->records.size()); }

AliasRecord* AliasTable::Require(const uchar key[8])
{
  const uint64 value = KeyValue(key);
  auto found = impl_->byKey.find(value);
  if (found != impl_->byKey.end()) return found->second;
  auto* record = new (std::nothrow) AliasRecord;
  if (record == nullptr) return nullptr;
  if (!record->link.SetLink(&record->placeholder)) {
    delete record;
    return nullptr;
  }
  try {
    impl_->records.push_back(record);
    impl_->byKey.emplace(value, record);
  } catch (const std::bad_alloc&) {
    if (!impl_->records.empty() && impl_->records.back() == record) impl_->records.pop_back();
    delete record;
    return nullptr;
  }
  return record;
}

bool AliasTable::AddCopy(const uchar key[8], SmartLinkTarget* copy)
{
  if (copy == nullptr) return false;
  copy->DropLinks();
  if (KeyValue(key) == 0) return true;
  AliasRecord* record = Require(key);
  if (record == nullptr) return false;
  record->placeholder.TakeLinks(copy);
  return true;
}

bool AliasTable::AddLink(const uchar key[8], SmartLink* link, SmartLinkTarget* source)
{
  if (link == nullptr) return false;
  link->Clear();
  if (KeyValue(key) == 0) return true;
  AliasRecord* record = Require(key);
  if (record == nullptr) return false;
  record->sourceSerial = SourceSerial(source);
  return link->SetLink(record->link.GetTarget());
}

bool AliasTable::SetTarget(const uchar key[8], SmartLinkTarget* target)
{
  AliasRecord* record = Require(key);
  if (record == nullptr) return false;
  return record->link.SetLink(target);
}

void AliasTable::Translate(bool giveBack)
{
  for (AliasRecord* record : impl_->records) {
    if (record->link.GetTarget() != &record->placeholder) continue;
    if (!giveBack || record->sourceSerial == 0) continue;
    if (SmartLinkTarget* source = SmartLinkFindLiveTarget(record->sourceSerial))
      record->placeholder.TakeLinks(source);
  }
  for (AliasRecord* record : impl_->records) delete record;
  impl_->records.clear();
  impl_->byKey.clear();
}
