// PaintPrefs: the painting side's count, two factors and 44 colours, kept by the world and stored as
// its own chunk of the preferences file.
#pragma once

#include "foundation/atom.h"
#include "foundation/ge_vector.h"

constexpr int32 CHUNK_PAINTPREFS = 110019;
constexpr int32 PAINTPREFS_COLOR_COUNT = 44;

class PaintPrefs : public Atom
{
public:
  PaintPrefs();

  int32 count = 400;
  Real factorA = 1.0f;
  Real factorB = 1.0f;
  Vector colors[PAINTPREFS_COLOR_COUNT];

  // Chunk 110019, level 0: factor A, factor B, count, the colour count 44 and the colours.
  bool Write(HyperFile* file) override;
  // Takes chunk 110019 only. Reads min(n, 44) colours of a chunk that holds n (the rest stay in the
  // file, missing ones keep their values); a negative n is damage. Then skips to the chunk end.
  bool Read(HyperFile* file, int32 id, int32 level) override;
  void CopyFrom(const PaintPrefs& other);
};
