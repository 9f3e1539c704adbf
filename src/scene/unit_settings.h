// UnitSettings: how values and times are shown as text (length unit, time format, unit signs). The
// world keeps one in its preferences; it is stored as its own chunk of the preferences file.
#pragma once

#include "foundation/atom.h"
#include "foundation/ge_string.h"

constexpr int32 CHUNK_UNITSETTINGS = 110006;

class UnitSettings : public Atom
{
public:
  // Length unit: 0 none, 1 km, 2 m, 3 cm, 4 mm, 5 micrometre, 6 nm, 7 mi, 8 yd, 9 ft, 10 in.
  int32 unit = 2;
  // 0 frames, 1 seconds, 2 minutes:seconds:frames.
  int32 timeFormat = 0;
  // Stored and read with the others; no operation uses it.
  int32 third = 0;
  bool showUnit = true;

  // Chunk 110006, level 0: the three LONG values and the flag.
  bool Write(HyperFile* file) override;
  // Takes chunk 110006 only; reads the values for a level of 0 or more, then skips to the chunk end.
  bool Read(HyperFile* file, int32 id, int32 level) override;
  void CopyFrom(const UnitSettings& other);

  // The sign that follows a length, " m" and so on (with its leading blank); empty while units are not
  // shown or for unit 0 and unknown units.
  String UnitSuffix() const;
};
