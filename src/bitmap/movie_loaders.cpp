// The movie loaders of the AVI and MOV containers and the picture loader of the QuickTime layer. Each
// decodes one frame through the system layer's movie reader into a packed bitmap, which the bitmap
// import checks against its size before it fills the bitmap; an alpha plane becomes the alpha channel.
#include <string>

#include "app/file_kinds.h"
#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "bitmap/movie_formats.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "plugin/filter_plugin.h"
#include "system/ge_file_services.h"
#include "system/ge_movie_reader.h"
#include "system/ge_quicktime.h"
#include "system/win_drawport.h"

namespace {

int32 ImportPicture(BaseBitmap* bitmap, const GeMoviePicture& picture)
{
  if (!WinDrawPort::ImportPackedBitmap(bitmap, picture.packed.get(), picture.packedSize))
    return IMAGE_RESULT_MEMORY;
  if (picture.alpha) {
    const int32 channel = bitmap->AddChannel(1);
    if (channel <= 0) return IMAGE_RESULT_MEMORY;
    for (int32 y = 0; y < picture.height; ++y)
      bitmap->SetChannelLine(y, picture.alpha.get() + int64(y) * picture.width, channel);
  }
  return IMAGE_RESULT_OK;
}

int32 LoadFrame(const Filename& name, BaseBitmap* bitmap, int32 frame, int32 kind)
{
  if (!bitmap) return IMAGE_RESULT_UNSUPPORTED;
  GeMoviePicture picture;
  const int32 result = GeMovieReadFrame(name, kind, frame, &picture);
  return result == GE_MOVIE_OK ? ImportPicture(bitmap, picture) : result;
}

// A name that no file can have: empty on disk, or a path the file layer refuses.
bool Unusable(const Filename& name)
{
  if (name.GetMemoryMode() != FILENAME_DISK) return !name.IsMemoryValid();
  std::string path;
  return !GeGetSystemPath(name, &path);
}

bool IsAvi(const Filename& name, const uchar* head, int32 length)
{
  return name.CheckSuffix(String("avi")) || GeMovieHasAviHead(head, length);
}

bool IsQuickTimeMovie(const Filename& name, const uchar* head, int32 length)
{
  return GeMovieHasQuickTimeHead(head, length) || GeMovieOpensAsMovie(name);
}

bool IsQuickTimePicture(const Filename& name, const uchar* head, int32 length)
{
  return GetQuickTimeForImages() && GeMovieIsPicture(name, head, length);
}

// One loader per way of reading: the kind of the movie reader and the rule that identifies its files.
class FrameLoader : public BitmapLoader
{
public:
  using Rule = bool (*)(const Filename& name, const uchar* head, int32 length);
  FrameLoader(int32 kind, Rule rule) : kind_(kind), rule_(rule) {}

  bool Identify(const Filename& name, const uchar* head, int32 length) override
  {
    return !Unusable(name) && rule_(name, head, length);
  }
  int32 Load(const Filename& name, BaseBitmap* bitmap, int32 frame) override
  {
    return LoadFrame(name, bitmap, kind_ == GE_MOVIE_PICTURE ? 0 : frame, kind_);
  }
  int32 GetSaverId() override { return 0; }

private:
  int32 kind_;
  Rule rule_;
};

FrameLoader g_aviLoader(GE_MOVIE_AVI, IsAvi);
FrameLoader g_movieLoader(GE_MOVIE_QUICKTIME, IsQuickTimeMovie);
FrameLoader g_pictureLoader(GE_MOVIE_PICTURE, IsQuickTimePicture);

bool RegisterLoader(int32 type, BitmapLoader* loader, int32* id)
{
  return RegistryNewId(id) && RegistryAdd(*id, type, static_cast<FileLoader*>(loader));
}

} // namespace

bool RegisterAviLoader()
{
  int32 id = 0;
  return RegisterLoader(REGISTRYTYPE_MOVIE_LOADER, &g_aviLoader, &id);
}

bool RegisterQuickTimeLoaders()
{
  if (!QuickTimeIsPresent()) return true;
  int32 pictureId = 0, movieId = 0;
  // The picture loader is an image loader as the still formats are; movie loaders are no plug-in type.
  if (!RegisterImageLoader(&g_pictureLoader, String("QuickTime"), &pictureId) ||
      !RegisterLoader(REGISTRYTYPE_MOVIE_LOADER, &g_movieLoader, &movieId))
    return false;
  // These two are the loaders that identification by suffix filters.
  SetSuffixFilteredLoaders(pictureId, movieId);
  return true;
}
