// What the RLA and RPF format offers beyond its loaders and savers: the header check of its loaders, the
// run-length packer of its planes and the program field that names what follows the scanlines, which the
// render-data capture writes through as well.
#pragma once

#include <string>

#include "foundation/ge_types.h"

// True when the first count bytes hold a plausible active window (at most 16000 pixels each way).
bool RlaCheckHeader(const uchar* head, int32 count);

// Packs count bytes of source, taken step bytes apart, into out (capacity bytes): runs of three or more
// as repeat packets, the rest as literal packets, each of at most 128 bytes. The bytes written, or -1
// when out would overflow.
int64 RlaEncodePlane(uchar* out, int64 capacity, const uchar* source, int64 step, int64 count);

// "Halvane : (", a blank and the letter of every render-data channel in the mask, " L", " P", " D" for
// layers, the render information block and the object name table, then " )"; at most 63 characters.
std::string RlaProgramText(uint32 channels, bool layers, bool renderInfo, bool objectNames);

// A check box of the render-data dialogs and the channel bit it stands for.
struct RlaOptionBox
{
  int32 id;
  uint32 bit;
};

// The dialog resource of the format's render-data settings (16146 RLA, 16147 RPF) and its check boxes;
// null for another format.
const RlaOptionBox* RlaOptionBoxes(int32 format, int32* dialog, int32* count);

// Shows the modal dialog of the resource with one check box per entry, each checked as given; on
// confirmation leaves the boxes' states in checked and answers true. The GUI toolkit installs the
// `RlaOptionsDialog` and `RpfOptionsDialog`; until it does the savers' settings are cancelled.
using RlaOptionsDialogRunner = bool (*)(int32 dialog, const RlaOptionBox* boxes, int32 count, bool* checked);
void SetRlaOptionsDialogRunner(RlaOptionsDialogRunner runner);
