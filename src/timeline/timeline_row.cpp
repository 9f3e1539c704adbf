// Timeline rows and their links.
#include "timeline/timeline_row.h"

#include <new>

#include "foundation/ge_registry.h"

// The two allocators differ only in the type code the row reports; nothrow new returns null when
// allocation fails.
ListNode* TimelineRow::AllocRow() { return new (std::nothrow) TimelineRow(NODE_TYPE_TIMELINEROW); }
ListNode* TimelineRow::AllocChildRow() { return new (std::nothrow) TimelineRow(NODE_TYPE_TIMELINECHILDROW); }

Atom* TimelineRow::GetClone(int32 flags, AliasTable* translator)
{
  return CloneWithChildren(REGISTRYTYPE_OBJECT, flags, translator);
}

bool TimelineRow::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseList4D::CopyData(destination, flags, translator)) return false;
  // The link is copied only into another TimelineRow; any other destination gets just the base
  // data, and the copy still succeeds.
  if (auto* target = dynamic_cast<TimelineRow*>(destination)) link_.CopyTo(&target->link_, translator);
  return true;
}
