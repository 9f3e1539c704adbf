// The picture viewer's settings and their chunk.
#include "editor/out_window_settings.h"

#include "editor/settings_flag.h"

bool OutWindowSettings::Write(HyperFile* file)
{
  // Write and Read share one field order: five flags, an int 0 that Read throws away, then the
  // level-1 fields fit, reservedValue and renderRows, then the level-2 singleLayer. The && chain
  // stops at the first write that fails.
  return file != nullptr && file->WriteChunkStart(CHUNK_OUTWINDOWSETTINGS, OUTWINDOWSETTINGS_LEVEL) &&
         file->WriteBool(showRed != 0) && file->WriteBool(showGreen != 0) && file->WriteBool(showBlue != 0) &&
         file->WriteBool(reservedFlag != 0) && file->WriteBool(grey != 0) && file->WriteInt(0) &&
         file->WriteBool(fit != 0) && file->WriteFloat(reservedValue) && file->WriteBool(renderRows != 0) &&
         file->WriteBool(singleLayer != 0) && file->WriteChunkEnd();
}

bool OutWindowSettings::Read(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr || id != CHUNK_OUTWINDOWSETTINGS) return false;
  int32 unused = 0;
  // Level 0 data holds only the five flags and the discarded int. A negative level reads none of
  // them.
  bool ok = level < 0 || (ReadSettingsFlag(file, &showRed) && ReadSettingsFlag(file, &showGreen) &&
                          ReadSettingsFlag(file, &showBlue) && ReadSettingsFlag(file, &reservedFlag) &&
                          ReadSettingsFlag(file, &grey) && file->ReadInt(&unused));
  // Each higher level only appends fields. A level-1 chunk therefore fills fit, reservedValue and
  // renderRows, while singleLayer keeps its present value.
  if (ok && level > 0)
    ok =
      ReadSettingsFlag(file, &fit) && file->ReadFloat(&reservedValue) && ReadSettingsFlag(file, &renderRows);
  if (ok && level > 1) ok = ReadSettingsFlag(file, &singleLayer);
  // Moving to the chunk end passes over whatever the levels above did not read, so the next read
  // starts after this chunk.
  if (ok) file->SkipToEndChunk();
  return true;
}

// All nine fields are copied, the two reserved ones included.
void OutWindowSettings::CopyFrom(const OutWindowSettings& other)
{
  showRed = other.showRed;
  showGreen = other.showGreen;
  showBlue = other.showBlue;
  reservedFlag = other.reservedFlag;
  grey = other.grey;
  fit = other.fit;
  renderRows = other.renderRows;
  singleLayer = other.singleLayer;
  reservedValue = other.reservedValue;
}
