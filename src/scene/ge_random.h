// Random: the seeded generator that scripts and scene objects share. The sequence is fixed for a seed
// on every run and every machine: seed = (seed * 69069 + 69069) mod 2^32, kept to 31 bits.
#pragma once

#include "foundation/ge_types.h"

class Random
{
public:
  Random() = default;

  void Init(uint32 seed)
  {
    seed_ = seed;
    reserved_ = 0;
  }
  // The next value in [0, 1).
  Real Get01();
  // The next value in [-1, 1).
  Real Get11();
  uint32 GetSeed() const { return seed_; }

private:
  uint32 Next();

  uint32 seed_ = 100;
  int32 reserved_ = 0;
};
