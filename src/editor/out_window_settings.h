// OutWindowSettings: the picture viewer's persistent display options, stored as their own chunk of the
// preferences file (the world keeps them until the viewer exists).
#pragma once

#include "foundation/atom.h"

constexpr int32 CHUNK_OUTWINDOWSETTINGS = 110013;
constexpr int32 OUTWINDOWSETTINGS_LEVEL = 2;

class OutWindowSettings : public Atom
{
public:
  int32 showRed = 1;
  int32 showGreen = 1;
  int32 showBlue = 1;
  int32 reservedFlag = 0; // stored and read back; no other use
  int32 grey = 0;         // the picture as the average of its channels
  int32 fit = 1;          // the zoom follows the window
  int32 renderRows = 1;   // the render-row overlay
  int32 singleLayer = 1;  // one layer of a layered picture instead of the composite
  Real reservedValue = 1.0f;

  // Chunk 110013, level 2.
  bool Write(HyperFile* file) override;
  // Takes chunk 110013 only; what an older level lacks keeps its present value.
  bool Read(HyperFile* file, int32 id, int32 level) override;
  void CopyFrom(const OutWindowSettings& other);
};
