// What the track, sequence and key classes share: the walk from an element to the owner of its list,
// and one entry of their sub-list tables.
#pragma once

#include "foundation/ge_list_head.h"

class BaseList2D;

// The element whose list holds the node directly (its parent is a list head), or null.
inline ListNode* ListOwnerOf(const ListNode* node)
{
  ListNode* up = node != nullptr ? node->GetUp() : nullptr;
  return up != nullptr && up->IsListHead() ? static_cast<GeListHead*>(up)->GetOwner() : nullptr;
}

// Appends the entry of a list of elements of the type after the count entries already in the table;
// answers the new count (the count itself when the table is full).
inline int32 AppendSubList(SubListRecord* table, int32 capacity, int32 count, GeListHead* head, int32 type)
{
  if (table == nullptr || count >= capacity) return count;
  table[count].head = head;
  table[count].classInfo = nullptr;
  table[count].type = type;
  table[count].flags = 0;
  return count + 1;
}
