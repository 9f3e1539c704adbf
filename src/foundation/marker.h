// Marker: an 8-byte stamp {serial, epoch} that is unique within one run of the program. Elements keep
// one to tell whether something changed since they last looked; all zero means unset.
#pragma once

#include "foundation/ge_types.h"

class Marker
{
public:
  // A fresh stamp: the process-wide serial counts up first (so the first stamp has serial 1); when it
  // wraps to 0 the process-wide epoch counts up and the new epoch is used.
  Marker();
  // An explicit stamp, as read from a file or a shared default (0, 0 is unset).
  Marker(int32 serial, int32 epoch) : serial_(serial), epoch_(epoch) {}

  static Marker Unset() { return Marker(0, 0); }

  int32 GetSerial() const { return serial_; }
  int32 GetEpoch() const { return epoch_; }
  bool IsSet() const { return serial_ != 0 || epoch_ != 0; }

  // Equal only when both stamps are set and identical: two unset stamps are not equal.
  bool IsEQ(const Marker& other) const
  {
    return IsSet() && other.IsSet() && serial_ == other.serial_ && epoch_ == other.epoch_;
  }
  bool IsNE(const Marker& other) const { return !IsEQ(other); }

private:
  int32 serial_;
  int32 epoch_;
};

static_assert(sizeof(Marker) == 8, "a Marker is an 8-byte stamp");
