// BrowserSettings: the content browser's persistent options, stored as their own chunk of the
// preferences file (the world keeps them until the browser exists).
#pragma once

#include "foundation/atom.h"

constexpr int32 CHUNK_BROWSERSETTINGS = 110014;
constexpr int32 BROWSERSETTINGS_LEVEL = 1;

class BrowserSettings : public Atom
{
public:
  int32 previewWidth = 80;  // 10-2000
  int32 previewHeight = 60; // 10-2000
  int32 sortMode = 0;       // 0 by name, 1 by size
  int32 recursion = 1;      // adding a folder descends into sub-folders
  int32 scenes = 1;         // adding a folder takes scene files ...
  int32 movies = 1;
  int32 images = 1;
  int32 sounds = 1;
  // Off: the suffix-filtered movie loader is asked only about files with a known movie suffix.
  int32 allFilesToMovieLoader = 0;
  int32 reservedFlag = 1; // stored and read back; no other use
  int32 scenePreviewMode = 0;

  // Chunk 110014, level 1.
  bool Write(HyperFile* file) override;
  // Takes chunk 110014 only; a chunk of level 0 (written before the flag meant anything) clears
  // all-files-to-the-movie-loader whatever it holds.
  bool Read(HyperFile* file, int32 id, int32 level) override;
  void CopyFrom(const BrowserSettings& other);
};
