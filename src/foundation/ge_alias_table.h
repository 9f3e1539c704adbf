// AliasTable: redirects the links inside copied data. While elements and their data are copied, every
// copied element is recorded under the key of its source's target, and every copied link under the
// key of the target it pointed at; Translate then leaves the links to copied elements on the copies.
// A table lives for one copy operation: Alloc, the copies, Translate, Free. Application thread only.
#pragma once

#include "foundation/ge_smart_link.h"

class AliasRecord;

class AliasTable
{
public:
  static bool Alloc(AliasTable** table);
  // Deletes the table with its records (links still at a placeholder become empty); nulls the pointer.
  static void Free(AliasTable** table);

  AliasTable();
  AliasTable(const AliasTable&) = delete;
  AliasTable& operator=(const AliasTable&) = delete;
  ~AliasTable();

  // The copy's target stands for the element whose key is given. Its own links are dropped first; an
  // all-zero key stops there. Links recorded for the key so far move onto the copy. False only when
  // memory runs out.
  bool AddCopy(const uchar key[8], SmartLinkTarget* copy);
  // The link is a copy of a link to the element of the key, whose target in the source is given (or
  // null). It points at the copy at once when one is recorded; an all-zero key leaves it empty.
  bool AddLink(const uchar key[8], SmartLink* link, SmartLinkTarget* source);
  // Points the record of the key at the target.
  bool SetTarget(const uchar key[8], SmartLinkTarget* target);
  // Links whose key got no copy go back to their source when asked (and the source is still alive and
  // linked), else they become empty. The table is emptied and stays allocated.
  void Translate(bool giveBack);

  int32 GetCount() const;

private:
  AliasRecord* Require(const uchar key[8]);
  struct Impl;
  Impl* impl_;
};
