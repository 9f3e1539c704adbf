// File identification: the built-in file kinds (sound files, browser catalogs, layout files, command
// palettes) and FindLoaderForFile, which tells from the head of a file which registered loader claims
// it, asking the loader families in a fixed order.
#pragma once

#include "foundation/file_loader.h"
#include "foundation/ge_types.h"

class Filename;
class RegistryEntry;

// Ids and registry types of the file kinds.
enum : int32
{
  FILEKIND_CATALOG = 1016,
  FILEKIND_SOUND = 1018,
  FILEKIND_LAYOUT = 1020,
  FILEKIND_PALETTE = 1022,
  REGISTRYTYPE_CATALOG = 17,
  REGISTRYTYPE_SOUND_FILE = 18,
  REGISTRYTYPE_LAYOUT_FILE = 21,
};

// Flags of FindLoaderForFile: the families asked.
enum : int32
{
  LOADER_IMAGE = 0x2,
  LOADER_MOVIE = 0x4,
  LOADER_SCENE = 0x8,
  LOADER_CATALOG = 0x40,
  LOADER_SOUND = 0x80,
  LOADER_LAYOUT = 0x200,
  // The suffix-filtered image and movie loaders are asked only about files of their suffixes.
  LOADER_FILTER_SUFFIX = int32(0x80000000u),
};

// The most bytes of a file that identification reads.
constexpr int32 FILE_HEAD_SIZE = 1024;

// A built-in file kind: identified by the chunked-file magic and its second word (or, for sound files,
// the RIFF/WAVE and FORM/AIFF heads); its load hands the file to the part of the program that reads it.
class FileKind : public FileLoader
{
public:
  using LoadFunction = int32 (*)(const Filename& name);
  FileKind(int32 id, uint32 ident) : id_(id), ident_(ident) {}

  bool Identify(const Filename& name, const uchar* head, int32 length) override;
  // The reader's result; 0 (failure) while no reader is installed.
  int32 Load(const Filename& name);
  // Installed by the part that reads the kind: the browser for catalogs, the GUI for layouts and
  // palettes. Null removes it.
  void SetLoad(LoadFunction load) { load_ = load; }
  int32 GetId() const { return id_; }

private:
  int32 id_;
  uint32 ident_; // the second word of a chunked file; 0 for sound files
  LoadFunction load_ = nullptr;
};

// True when the head starts with a chunked-file magic (either byte order) followed by the ident, as the
// chunked-file reader accepts it.
bool IsChunkedFileHead(const uchar* head, uint32 ident);

// The record of a file kind id; null for other ids.
FileKind* GetFileKind(int32 id);

// The entry of the first loader whose family is among the flags and that claims the file, asking scene
// loaders, catalogs, layout files, image loaders, movie loaders and sound files in that order, each
// family in registration order. Null for an empty or unreadable file and when none claims it.
RegistryEntry* FindLoaderForFile(const Filename& name, int32 flags);
// Names the image loader and the movie loader (registry ids; 0 for none) that the suffix filter of
// LOADER_FILTER_SUFFIX applies to.
void SetSuffixFilteredLoaders(int32 imageLoaderId, int32 movieLoaderId);
