// ReadWriteLock: many readers or one writer, on a spin-lock word that guards a state word whose bit
// 0x1000 marks the writer and whose low bits count the readers. Readers that arrive while a writer
// waits for the readers to leave are let in (readers go first). Not re-entrant.
#pragma once

#include "foundation/ge_types.h"

class ReadWriteLock
{
public:
  static constexpr int32 WRITER = 0x1000;

  void ReadLock();
  void ReadUnlock();
  void WriteLock();
  void WriteUnlock();

  int32 GetState() const;

private:
  int32 guard_ = 0;
  int32 state_ = 0;
};

static_assert(sizeof(ReadWriteLock) == 8);
