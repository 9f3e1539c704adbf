// The default frame rate, read from the string tables.
#include "system/ge_frame_rate.h"

#include "resource/ge_load_string.h"

int32 GeGetDefaultFrameRate()
{
  int32 error = 0;
  const int32 rate = GeLoadString(GE_STRING_DEFAULT_FRAMERATE).ParseToLong(&error);
  return error != 0 || rate <= 0 ? GE_FALLBACK_FRAMERATE : rate;
}
