// The unit settings and their chunk.
#include "scene/unit_settings.h"

#include "foundation/hyper_file.h"

namespace {
// By unit, 1 km to 10 in.
constexpr const char* UNIT_SUFFIXES[] = {" km", " m", " cm", " mm", " um", " nm", " mi", " yd", " ft", " in"};
// Ten suffixes. This count is the highest unit that UnitSuffix accepts.
constexpr int32 UNIT_SUFFIX_COUNT = int32(sizeof UNIT_SUFFIXES / sizeof UNIT_SUFFIXES[0]);
} // namespace

bool UnitSettings::Write(HyperFile* file)
{
  // The && chain stops at the first failed write and answers false. The order unit, timeFormat,
  // third, showUnit must match Read.
  return file != nullptr && file->WriteChunkStart(CHUNK_UNITSETTINGS, 0) && file->WriteInt(unit) &&
         file->WriteInt(timeFormat) && file->WriteInt(third) && file->WriteBool(showUnit) &&
         file->WriteChunkEnd();
}

bool UnitSettings::Read(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr || id != CHUNK_UNITSETTINGS) return false;
  // A negative level leaves the values as they are but still skips the chunk.
  if (level >= 0) {
    int32 u = 0, t = 0, x = 0;
    bool show = false;
    // All four or none: a chunk that ends early keeps the present values.
    if (file->ReadInt(&u) && file->ReadInt(&t) && file->ReadInt(&x) && file->ReadBool(&show)) {
      unit = u;
      timeFormat = t;
      third = x;
      showUnit = show;
    }
  }
  // Passes over anything after the four values, or the unread chunk, so the file ends up after the
  // chunk whether or not the values were taken.
  file->SkipToEndChunk();
  return true;
}

void UnitSettings::CopyFrom(const UnitSettings& other)
{
  unit = other.unit;
  timeFormat = other.timeFormat;
  third = other.third;
  showUnit = other.showUnit;
}

String UnitSettings::UnitSuffix() const
{
  // Unit 2 selects UNIT_SUFFIXES[1], giving " m"; unit 0 or any value above 10 gives an empty
  // suffix.
  if (!showUnit || unit < 1 || unit > UNIT_SUFFIX_COUNT) return String();
  return String(UNIT_SUFFIXES[unit - 1]);
}
