// The module start-up list and its band runs.
#include "resource/module_register.h"

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_sort_search.h"

namespace {

class PrioritySort : public SortSearch
{
public:
  int32 Compare(const void* a, const void* b) override
  {
    const int32 pa = (*static_cast<ModuleRegister* const*>(a))->GetPriority();
    const int32 pb = (*static_cast<ModuleRegister* const*>(b))->GetPriority();
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
  }
};

} // namespace

bool ModuleList::Add(ModuleRegister* record)
{
  if (!record) return false;
  if (count_ >= MODULELIST_CAPACITY) {
    GeDebugSink("module list full, record not registered", __LINE__, __FILE__);
    return false;
  }
  entries_[count_++] = record;
  record->mark_ = MODULEREGISTER_MARK;
  return true;
}

int32 ModuleList::StartBand(int32 lowest, int32 highest)
{
  PrioritySort sorter;
  sorter.Sort(entries_, count_, int32(sizeof(ModuleRegister*)));
  int32 result = 1;
  // A start function may register further records, so the count is read again after every call.
  for (int32 i = 0; i < count_ && result != 0; i++) {
    ModuleRegister* record = entries_[i];
    if (!record || record->priority_ < lowest || record->priority_ > highest) continue;
    // A record without a start function counts as started once its band reached it.
    record->started_ = true;
    if (record->start_) result &= record->start_();
  }
  return result & 1;
}

void ModuleList::EndBand(int32 lowest, int32 highest)
{
  // Only records whose start ran are ended: a start-up that stops between two bands must not end the
  // modules of a later band.
  for (int32 i = count_ - 1; i >= 0; i--) {
    ModuleRegister* record = entries_[i];
    if (!record || !record->started_ || record->priority_ < lowest || record->priority_ > highest) continue;
    record->started_ = false;
    if (record->end_) record->end_();
  }
}

ModuleList& ModuleRegister::ProgramList()
{
  // Built on first use, so that records of any translation unit may register during static
  // initialisation regardless of the order in which the units are initialised.
  static ModuleList list;
  return list;
}

ModuleRegister::ModuleRegister(int32 priority, ModuleStartFunction start, ModuleEndFunction end,
                               ModuleList* list)
    : priority_(priority), start_(start), end_(end)
{
  (list ? *list : ProgramList()).Add(this);
}

int32 ModuleRegister::StartBand(int32 lowest, int32 highest)
{
  return ProgramList().StartBand(lowest, highest);
}

void ModuleRegister::EndBand(int32 lowest, int32 highest) { ProgramList().EndBand(lowest, highest); }
