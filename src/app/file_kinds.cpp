// The built-in file kinds and the identification of files by their heads.
#include "app/file_kinds.h"

#include "animation/sound_file.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"

namespace {

// The chunked-file magics, in both byte orders, as the chunked-file reader accepts them.
constexpr uint32 CHUNKED_MAGICS[] = {GeFourCC("HLV6"), GeFourCC("HLVA"), GeFourCC("6HLV"), GeFourCC("AHLV")};

// The bytes are read most significant first whatever the host order. For example, 01 02 03 04
// gives 0x01020304.
uint32 BigEndianLong(const uchar* bytes)
{
  return (uint32(bytes[0]) << 24) | (uint32(bytes[1]) << 16) | (uint32(bytes[2]) << 8) | uint32(bytes[3]);
}

FileKind g_catalog(FILEKIND_CATALOG, GeFourCC("CAT6"));
// An ident of 0 makes Identify use the sound-head test instead of the chunked-file test.
FileKind g_sound(FILEKIND_SOUND, 0);
FileKind g_layout(FILEKIND_LAYOUT, GeFourCC("LAY6"));
FileKind g_palette(FILEKIND_PALETTE, GeFourCC("PAL6"));

// These stay 0 until SetSuffixFilteredLoaders names the two loaders.
int32 g_filteredImageLoader = 0;
int32 g_filteredMovieLoader = 0;

const char* const IMAGE_SUFFIXES[] = {"bmp",  "pntg", "pnt", "mac", "pict",  "pic", "pct",  "png",
                                      "qtif", "qti",  "sgi", "rgb", "targa", "tif", "tiff", "tga"};
const char* const MOVIE_SUFFIXES[] = {"mpg", "mpeg", "qt",  "mov", "smi", "smil", "sml",
                                      "avi", "wfv",  "fli", "mp4", "swf", "flc"};

template <size_t N>
bool HasSuffix(const Filename& name, const char* const (&suffixes)[N])
{
  for (const char* suffix : suffixes)
    if (name.CheckSuffix(String(suffix))) return true;
  return false;
}

// The families in the order they are asked.
struct LoaderFamily
{
  int32 flag;
  int32 registryType;
};
// FindLoaderForFile returns the first claim, so a file that several families accept goes to the
// earliest family in this order.
constexpr LoaderFamily FAMILIES[] = {
  {LOADER_SCENE, REGISTRYTYPE_SCENE_LOADER}, {LOADER_CATALOG, REGISTRYTYPE_CATALOG},
  {LOADER_LAYOUT, REGISTRYTYPE_LAYOUT_FILE}, {LOADER_IMAGE, REGISTRYTYPE_BITMAP_LOADER},
  {LOADER_MOVIE, REGISTRYTYPE_MOVIE_LOADER}, {LOADER_SOUND, REGISTRYTYPE_SOUND_FILE},
};

// Whether the suffix filter keeps the entry from being asked about the file.
bool FilteredOut(const RegistryEntry* entry, const Filename& name)
{
  const int32 type = entry->GetRegistryType();
  const int32 id = entry->GetId();
  if (type == REGISTRYTYPE_BITMAP_LOADER && id == g_filteredImageLoader)
    return !HasSuffix(name, IMAGE_SUFFIXES);
  if (type == REGISTRYTYPE_MOVIE_LOADER && id == g_filteredMovieLoader)
    return !HasSuffix(name, MOVIE_SUFFIXES);
  return false;
}

} // namespace

bool FileKind::Identify(const Filename&, const uchar* head, int32 length)
{
  // Heads shorter than 12 bytes are never identified.
  if (head == nullptr || length < 12) return false;
  if (ident_ == 0) return IsSoundFileHead(head, length);
  return IsChunkedFileHead(head, ident_);
}

bool IsChunkedFileHead(const uchar* head, uint32 ident)
{
  // The magic may be in either byte order, but the ident is compared in big-endian order only.
  if (head == nullptr || BigEndianLong(head + 4) != ident) return false;
  const uint32 first = BigEndianLong(head);
  for (uint32 magic : CHUNKED_MAGICS)
    if (first == magic) return true;
  return false;
}

int32 FileKind::Load(const Filename& name) { return load_ != nullptr ? load_(name) : 0; }

FileKind* GetFileKind(int32 id)
{
  switch (id) {
    case FILEKIND_CATALOG: return &g_catalog;
    case FILEKIND_SOUND: return &g_sound;
    case FILEKIND_LAYOUT: return &g_layout;
    case FILEKIND_PALETTE: return &g_palette;
    default: return nullptr;
  }
}

void SetSuffixFilteredLoaders(int32 imageLoaderId, int32 movieLoaderId)
{
  g_filteredImageLoader = imageLoaderId;
  g_filteredMovieLoader = movieLoaderId;
}

RegistryEntry* FindLoaderForFile(const Filename& name, int32 flags)
{
  // The buffer is zero-filled. Identify receives the count of bytes actually read, at most 1024.
  uchar head[FILE_HEAD_SIZE] = {};
  const int32 length = ReadFileHead(name, head, FILE_HEAD_SIZE);
  // A count of zero or less means an empty or unreadable file.
  if (length <= 0) return nullptr;
  for (const LoaderFamily& family : FAMILIES) {
    if ((flags & family.flag) == 0) continue;
    RegistryEntry* cursor = nullptr;
    for (RegistryEntry* entry = RegistryGetFirst(family.registryType, &cursor); entry != nullptr;
         entry = RegistryGetNext(&cursor)) {
      auto* loader = static_cast<FileLoader*>(entry->GetData());
      // Entries without loader data are skipped.
      if (loader == nullptr || ((flags & LOADER_FILTER_SUFFIX) != 0 && FilteredOut(entry, name))) continue;
      if (loader->Identify(name, head, length)) return entry;
    }
  }
  return nullptr;
}
