// The painting preferences record and its chunk.
#include "painter/model/paint_prefs.h"

#include "foundation/hyper_file.h"

namespace {

// One RGB triple per colour index, 44 rows in all, which the constructor turns into the default
// colours.
constexpr Real DEFAULT_COLORS[PAINTPREFS_COLOR_COUNT][3] = {
  {0.6f, 0.6f, 0.6f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.7f}, {0.2f, 0.2f, 0.2f}, {0.5f, 0.5f, 0.5f},
  {1, 1, 0},          {1, 0, 0},          {0, 0.8f, 0},       {1, 1, 1},          {1, 1, 0},
  {0, 1, 0},          {0, 1, 1},          {1, 0.4f, 0},       {0.5f, 0.2f, 0},    {1, 0, 0.8f},
  {1, 0, 0},          {0, 1, 1},          {0, 1, 1},          {0, 0, 0},          {1, 0, 0},
  {1, 1, 0},          {1, 0, 0},          {0, 1, 0},          {0, 0, 1},          {0.5f, 0, 0},
  {0, 0.5f, 0},       {0, 0, 0.5f},       {1, 1, 0},          {0, 0, 0},          {0, 0, 0},
  {0, 0, 0},          {0, 0, 0},          {0, 0, 0},          {0, 0, 0},          {0, 0, 0},
  {0, 0, 0},          {0.8f, 0, 0},       {0.8f, 0.8f, 0},    {0, 0, 0},          {1, 0, 0},
  {0, 1, 1},          {1, 0.4f, 0},       {0.5f, 0.2f, 0},    {1, 1, 0},
};

} // namespace

PaintPrefs::PaintPrefs()
{
  for (int32 i = 0; i < PAINTPREFS_COLOR_COUNT; ++i)
    colors[i] = Vector(DEFAULT_COLORS[i][0], DEFAULT_COLORS[i][1], DEFAULT_COLORS[i][2]);
}

bool PaintPrefs::Write(HyperFile* file)
{
  // The header order (factor A, factor B, count, colour count) must match Read; storing the colour
  // count lets a reader with a different colour count take what fits.
  if (file == nullptr || !file->WriteChunkStart(CHUNK_PAINTPREFS, 0) || !file->WriteFloat(factorA) ||
      !file->WriteFloat(factorB) || !file->WriteInt(count) || !file->WriteInt(PAINTPREFS_COLOR_COUNT))
    return false;
  for (const Vector& color : colors)
    if (!file->WriteVector(color)) return false;
  return file->WriteChunkEnd();
}

bool PaintPrefs::Read(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr || id != CHUNK_PAINTPREFS) return false;
  // A negative level skips the body and only seeks the chunk end.
  if (level >= 0) {
    int32 n = 0;
    // A short read returns true without skipping to the chunk end; fields already read keep their
    // new values, the others their old ones.
    if (!file->ReadFloat(&factorA) || !file->ReadFloat(&factorB) || !file->ReadInt(&count) ||
        !file->ReadInt(&n))
      return true;
    if (n < 0) {
      file->SetError(HYPERFILE_ERROR_FORMAT);
      return true;
    }
    // Example: n = 50 reads 44 colours and leaves 6 for SkipToEndChunk; n = 40 reads 40, and
    // colours 40-43 keep their values.
    for (int32 i = 0; i < n && i < PAINTPREFS_COLOR_COUNT; ++i)
      if (!file->ReadVector(&colors[i])) return true;
  }
  file->SkipToEndChunk();
  return true;
}

void PaintPrefs::CopyFrom(const PaintPrefs& other)
{
  // Field by field: count, both factors and all 44 colours.
  count = other.count;
  factorA = other.factorA;
  factorB = other.factorB;
  for (int32 i = 0; i < PAINTPREFS_COLOR_COUNT; ++i) colors[i] = other.colors[i];
}
