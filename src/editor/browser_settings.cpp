// The content browser's settings and their chunk.
#include "editor/browser_settings.h"

#include "editor/settings_flag.h"

bool BrowserSettings::Write(HyperFile* file)
{
  // The fields go out as four integers, then seven flags, in the order Read takes them back. The
  // first failed write ends the chain with false.
  return file != nullptr && file->WriteChunkStart(CHUNK_BROWSERSETTINGS, BROWSERSETTINGS_LEVEL) &&
         file->WriteInt(previewWidth) && file->WriteInt(previewHeight) && file->WriteInt(sortMode) &&
         file->WriteInt(scenePreviewMode) && file->WriteBool(recursion != 0) &&
         file->WriteBool(images != 0) && file->WriteBool(movies != 0) && file->WriteBool(scenes != 0) &&
         file->WriteBool(sounds != 0) && file->WriteBool(allFilesToMovieLoader != 0) &&
         file->WriteBool(reservedFlag != 0) && file->WriteChunkEnd();
}

bool BrowserSettings::Read(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr || id != CHUNK_BROWSERSETTINGS) return false;
  // A negative level reads no field and only skips the chunk, so the current values stay.
  if (level >= 0) {
    const bool ok = file->ReadInt(&previewWidth) && file->ReadInt(&previewHeight) &&
                    file->ReadInt(&sortMode) && file->ReadInt(&scenePreviewMode) &&
                    ReadSettingsFlag(file, &recursion) && ReadSettingsFlag(file, &images) &&
                    ReadSettingsFlag(file, &movies) && ReadSettingsFlag(file, &scenes) &&
                    ReadSettingsFlag(file, &sounds) && ReadSettingsFlag(file, &allFilesToMovieLoader) &&
                    ReadSettingsFlag(file, &reservedFlag);
    // Fields read before a failed read keep their new values, and the level-0 clearing is not
    // applied.
    if (!ok) return true;
    // A level-0 chunk that stored 1 in this flag still leaves it 0.
    if (level == 0) allFilesToMovieLoader = 0;
  }
  // Skips whatever the chunk holds past the fields read.
  file->SkipToEndChunk();
  return true;
}

// Copies the eleven settings members one by one; the Atom base part is not assigned here.
void BrowserSettings::CopyFrom(const BrowserSettings& other)
{
  previewWidth = other.previewWidth;
  previewHeight = other.previewHeight;
  sortMode = other.sortMode;
  recursion = other.recursion;
  scenes = other.scenes;
  movies = other.movies;
  images = other.images;
  sounds = other.sounds;
  allFilesToMovieLoader = other.allFilesToMovieLoader;
  reservedFlag = other.reservedFlag;
  scenePreviewMode = other.scenePreviewMode;
}
