// The byte flags of the editor's settings chunks, kept in int32 fields.
#pragma once

#include "foundation/hyper_file.h"

inline bool ReadSettingsFlag(HyperFile* file, int32* flag)
{
  bool value = false;
  if (!file->ReadBool(&value)) return false;
  *flag = value ? 1 : 0;
  return true;
}
