// The records of the preferences file, each read from a chunk made by hand: their levels, counts and
// the chunks they refuse.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/recent_file.h"
#include "editor/browser_settings.h"
#include "editor/out_window_settings.h"
#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"
#include "painter/model/paint_prefs.h"
#include "scene/unit_settings.h"

namespace {

// Both the writing and the reading side open the memory file with this ident.
constexpr int32 IDENT = int32(GeFourCC("TEST"));

// Writes the chunk that make writes, followed by a LONG 4711, and hands the chunk to the record's
// Read; answers Read's result and whether the marker after the chunk is the next value (the record
// consumed exactly its chunk).
struct ReadResult
{
  // True when the record's Read accepted the chunk's id and level; false means ReadChunk skips the
  // chunk itself.
  bool taken = false;
  // True only if the LONG right after the chunk reads as 4711, which shows the file stood exactly
  // past the chunk end after Read or the skip.
  bool markerNext = false;
  // The HyperFile error after the marker was read; the tests compare it with HYPERFILE_ERROR_NONE.
  int32 error = 0;
};
// Writes the chunk that make produces into a memory buffer and closes it, then reopens those same
// bytes for reading. It reads the chunk start itself and only then calls the record's Read, so
// Read gets the id and level as arguments and starts at the chunk's first value.
ReadResult ReadChunk(Atom& record, const std::function<bool(HyperFile*)>& make)
{
  MemoryFileBuffer buffer;
  Filename name;
  // The writing file lives in its own scope and is closed there, before the buffer's bytes are
  // handed to the reading side.
  name.SetMemoryWrite(&buffer);
  {
    HyperFile file;
    EXPECT_TRUE(file.Open(IDENT, name, HYPERFILE_WRITE));
    // The marker is written directly after the chunk end that make wrote, so nothing but the chunk
    // lies between the start and 4711.
    EXPECT_TRUE(make(&file) && file.WriteInt(4711));
    EXPECT_TRUE(file.Close());
  }
  Filename source;
  source.SetMemoryRead(buffer.data, buffer.size);
  HyperFile file;
  EXPECT_TRUE(file.Open(IDENT, source, HYPERFILE_READ));
  int32 id = 0, level = 0, marker = 0;
  ReadResult result;
  EXPECT_TRUE(file.ExpectValueType(HYPERFILE_CHUNK_START) && file.ReadChunkStart(&id, &level));
  result.taken = record.Read(&file, id, level);
  // A refused chunk is skipped here, so the marker check still tests the position after it; an
  // accepted chunk must be consumed by Read alone, up to and including its end.
  if (!result.taken) file.SkipToEndChunk();
  result.markerNext = file.ReadInt(&marker) && marker == 4711;
  result.error = file.GetError();
  file.Close();
  // The buffer is freed only after the reading file is closed, because that file was given
  // buffer.data and buffer.size.
  buffer.Free();
  return result;
}

// Writes a level 0 paint-prefs chunk: two floats, an int, the colour count as stored, then the
// vectors. written and counted are separate so a chunk can claim a count that differs from the
// vectors it holds; for example Colors(f, 3, 44) claims 44 colours but holds 3.
bool Colors(HyperFile* f, int32 written, int32 counted)
{
  bool ok = f->WriteChunkStart(CHUNK_PAINTPREFS, 0) && f->WriteFloat(2) && f->WriteFloat(3) &&
            f->WriteInt(7) && f->WriteInt(counted);
  // Vector i has x equal to i and z equal to 9, so a check such as colors[39].x == 39 shows which
  // slot received which vector.
  for (int32 i = 0; i < written; ++i) ok = ok && f->WriteVector(Vector(Real(i), 0, 9));
  return ok && f->WriteChunkEnd();
}

TEST(PreferenceRecords, Defaults)
{
  UnitSettings units;
  EXPECT_EQ(units.unit, 2);
  EXPECT_EQ(units.timeFormat, 0);
  EXPECT_EQ(units.third, 0);
  EXPECT_TRUE(units.showUnit);
  PaintPrefs paint;
  EXPECT_EQ(paint.count, 400);
  EXPECT_FLOAT_EQ(paint.colors[0].x, 0.6f);
  EXPECT_FLOAT_EQ(paint.colors[13].y, 0.2f);
  EXPECT_FLOAT_EQ(paint.colors[37].y, 0.8f);
  EXPECT_FLOAT_EQ(paint.colors[43].x, 1.0f);
  OutWindowSettings viewer;
  // If every flag is 0 or 1, the sum is 3 only when fit, showRed and singleLayer are 1 and grey
  // and reservedFlag are 0.
  EXPECT_EQ(viewer.fit + viewer.showRed + viewer.singleLayer - viewer.grey - viewer.reservedFlag, 3);
  BrowserSettings browser;
  // Width times 1000 plus height: 80060 means width 80 and height 60, as long as the height stays
  // below 1000.
  EXPECT_EQ(browser.previewWidth * 1000 + browser.previewHeight, 80060);
  EXPECT_EQ(browser.allFilesToMovieLoader, 0);
  EXPECT_EQ(browser.reservedFlag, 1);
}

TEST(PreferenceRecords, ChunksOfEveryRecord)
{
  // Each case gives a factory for a fresh record, the chunk to feed it, whether Read should accept
  // it, and a check of the record's fields afterwards.
  struct Case
  {
    const char* what;
    std::function<Atom*()> make;
    std::function<bool(HyperFile*)> chunk;
    bool taken;
    std::function<bool(Atom*)> check;
  };
  const Case cases[] = {
    {"units", [] { return new UnitSettings; },
     [](HyperFile* f) {
       return f->WriteChunkStart(CHUNK_UNITSETTINGS, 0) && f->WriteInt(9) && f->WriteInt(2) &&
              f->WriteInt(7) && f->WriteBool(false) && f->WriteChunkEnd();
     },
     true,
     [](Atom* a) {
       auto* u = static_cast<UnitSettings*>(a);
       return u->unit == 9 && u->timeFormat == 2 && u->third == 7 && !u->showUnit;
     }},
    {"units of a later level with more values", [] { return new UnitSettings; },
     [](HyperFile* f) {
       // The level is 3 and a string follows the four known values; the marker check then needs
       // Read to pass over that trailing string to reach the chunk end.
       return f->WriteChunkStart(CHUNK_UNITSETTINGS, 3) && f->WriteInt(1) && f->WriteInt(1) &&
              f->WriteInt(1) && f->WriteBool(true) && f->WriteString(String("later")) && f->WriteChunkEnd();
     },
     true, [](Atom* a) { return static_cast<UnitSettings*>(a)->unit == 1; }},
    {"units refuse another chunk", [] { return new UnitSettings; },
     [](HyperFile* f) { return f->WriteChunkStart(CHUNK_PAINTPREFS, 0) && f->WriteChunkEnd(); }, false,
     [](Atom* a) { return static_cast<UnitSettings*>(a)->unit == 2; }},
    {"40 colours: the rest keep theirs", [] { return new PaintPrefs; },
     [](HyperFile* f) { return Colors(f, 40, 40); }, true,
     [](Atom* a) {
       // With 40 colours, slot 39 gets the last vector written, while slot 40 keeps x 0 and y 1
       // and slot 43 keeps its default x of 1. In the next case 50 are written: slots 0 to 43 take
       // them, so colors[43].x is 43, and the six left over must be skipped for the marker to
       // follow.
       auto* p = static_cast<PaintPrefs*>(a);
       return p->factorA == 2 && p->factorB == 3 && p->count == 7 && p->colors[39].x == 39 &&
              p->colors[39].z == 9 && p->colors[40].x == 0 && p->colors[40].y == 1 && p->colors[43].x == 1;
     }},
    {"50 colours: 44 read, the rest skipped", [] { return new PaintPrefs; },
     [](HyperFile* f) { return Colors(f, 50, 50); }, true,
     [](Atom* a) { return static_cast<PaintPrefs*>(a)->colors[43].x == 43; }},
    {"colours refuse another chunk", [] { return new PaintPrefs; },
     [](HyperFile* f) { return f->WriteChunkStart(CHUNK_UNITSETTINGS, 0) && f->WriteChunkEnd(); }, false,
     [](Atom* a) { return static_cast<PaintPrefs*>(a)->count == 400; }},
    {"viewer level 0: only the channel flags and grey", [] { return new OutWindowSettings; },
     [](HyperFile* f) {
       // Ten values follow: five flags, an int, a flag, the float 7 and two flags. The check shows
       // reservedValue staying at 1 although 7 is written, and fit and singleLayer staying at 1
       // although the last flags are false.
       return f->WriteChunkStart(CHUNK_OUTWINDOWSETTINGS, 0) && f->WriteBool(false) && f->WriteBool(false) &&
              f->WriteBool(true) && f->WriteBool(true) && f->WriteBool(true) && f->WriteInt(0) &&
              f->WriteBool(false) && f->WriteFloat(7) && f->WriteBool(false) && f->WriteBool(false) &&
              f->WriteChunkEnd();
     },
     true,
     [](Atom* a) {
       auto* v = static_cast<OutWindowSettings*>(a);
       return v->showRed == 0 && v->showGreen == 0 && v->showBlue == 1 && v->reservedFlag == 1 &&
              v->grey == 1 && v->fit == 1 && v->renderRows == 1 && v->singleLayer == 1 &&
              v->reservedValue == 1.0f;
     }},
    {"viewer level 2: everything", [] { return new OutWindowSettings; },
     [](HyperFile* f) {
       // The record's own Write makes this chunk, so the case checks that Write and Read agree;
       // renderRows was left untouched and reads back as 1.
       OutWindowSettings changed;
       changed.fit = 0;
       changed.singleLayer = 0;
       changed.reservedValue = 7;
       return changed.Write(f);
     },
     true,
     [](Atom* a) {
       auto* v = static_cast<OutWindowSettings*>(a);
       return v->fit == 0 && v->singleLayer == 0 && v->reservedValue == 7 && v->renderRows == 1;
     }},
    {"browser level 0 clears all-files-to-the-movie-loader", [] { return new BrowserSettings; },
     [](HyperFile* f) {
       // All seven flags are true, yet allFilesToMovieLoader ends at 0, so no value of a level 0
       // chunk sets it.
       bool ok = f->WriteChunkStart(CHUNK_BROWSERSETTINGS, 0) && f->WriteInt(100) && f->WriteInt(90) &&
                 f->WriteInt(1) && f->WriteInt(2);
       for (int i = 0; i < 7; ++i) ok = ok && f->WriteBool(true);
       return ok && f->WriteChunkEnd();
     },
     true,
     [](Atom* a) {
       auto* b = static_cast<BrowserSettings*>(a);
       return b->previewWidth == 100 && b->previewHeight == 90 && b->sortMode == 1 &&
              b->scenePreviewMode == 2 && b->allFilesToMovieLoader == 0 && b->reservedFlag == 1;
     }},
    {"browser level 1 keeps it", [] { return new BrowserSettings; },
     [](HyperFile* f) {
       // This chunk comes from Write, which the layout test shows writes level 1; there the flag
       // written as 1 is kept.
       BrowserSettings changed;
       changed.allFilesToMovieLoader = 1;
       changed.images = 0;
       return changed.Write(f);
     },
     true,
     [](Atom* a) {
       auto* b = static_cast<BrowserSettings*>(a);
       return b->allFilesToMovieLoader == 1 && b->images == 0 && b->movies == 1;
     }},
  };
  for (const Case& c : cases) {
    // Each case gets a new record, so its check sees the defaults rather than values left by an
    // earlier case.
    std::unique_ptr<Atom> record(c.make());
    const ReadResult result = ReadChunk(*record, c.chunk);
    EXPECT_EQ(result.taken, c.taken) << c.what;
    // This must hold for refused chunks as well, since ReadChunk skips them.
    EXPECT_TRUE(result.markerNext) << c.what;
    EXPECT_EQ(result.error, HYPERFILE_ERROR_NONE) << c.what;
    EXPECT_TRUE(c.check(record.get())) << c.what;
  }
}

TEST(PreferenceRecords, DamagedChunksSetTheFileError)
{
  PaintPrefs paint;
  // A count of -1, and a count of 44 with only 3 vectors present, must both set the file error.
  EXPECT_NE(ReadChunk(paint, [](HyperFile* f) { return Colors(f, 0, -1); }).error, HYPERFILE_ERROR_NONE);
  EXPECT_NE(ReadChunk(paint, [](HyperFile* f) { return Colors(f, 3, 44); }).error, HYPERFILE_ERROR_NONE);
  UnitSettings units;
  const ReadResult cut = ReadChunk(units, [](HyperFile* f) {
    // Only the first of the unit chunk's four values is present; the error is set and unit stays
    // at its default 2.
    return f->WriteChunkStart(CHUNK_UNITSETTINGS, 0) && f->WriteInt(9) && f->WriteChunkEnd();
  });
  EXPECT_NE(cut.error, HYPERFILE_ERROR_NONE);
  EXPECT_EQ(units.unit, 2) << "a cut chunk applies none of its values";
}

} // namespace
