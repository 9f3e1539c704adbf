// The image loader and saver registry: the records every image format registers (loaders under registry
// type 12, movie loaders under 13, savers under 19 by format id), the front ends that load a file into a
// bitmap and save a bitmap under a format id, the movie saver, and the start-up registration of the
// program's own formats.
#pragma once

#include "foundation/file_loader.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"

class BaseBitmap;
using Bool = int32; // as the bitmap layer declares it
class BaseContainer;
class Filename;

// Format ids of the savers.
enum : int32
{
  FILTER_TIF = 1100,
  FILTER_TGA = 1101,
  FILTER_BMP = 1102,
  FILTER_IFF = 1103,
  FILTER_JPG = 1104,
  FILTER_PICT = 1105,
  FILTER_PSD = 1106,
  FILTER_RLA = 1107,
  FILTER_RPF = 1108,
  FILTER_PAINTING = 1109,
  FILTER_AVI_SMALL = 1120,
  FILTER_AVI_BIG = 1121,
  FILTER_AVI_USER = 1122,
  FILTER_MOVIE_SMALL = 1123,
  FILTER_MOVIE_BIG = 1124,
  FILTER_MOVIE_USER = 1125,
};

// Settings read by the savers.
enum : int32
{
  BITMAPSETTING_JPEGQUALITY = 10021,
  BITMAPSETTING_DPI = 10022,
  BITMAPSETTING_JPEGGREY = 10023,
  BITMAPSETTING_GBUFFERCHANNELS = 10024, // render-data channel bits of RLA and RPF; missing: all
  // The TIFF saver's compression as the file states it: 1 writes the strips uncompressed; any other value
  // (and none) PackBits.
  BITMAPSETTING_TIFFCOMPRESSION = 10099,
};

// Save flags.
enum : int32
{
  SAVEBIT_ALPHA = 1,
  SAVEBIT_LAYERS = 2,
  SAVEBIT_16BIT = 8,
  SAVEBIT_GREY = 16,
};

// Loader and saver results.
enum : int32
{
  IMAGE_RESULT_OK = 1,
  IMAGE_RESULT_NOT_OPENED = -1,
  IMAGE_RESULT_UNSUPPORTED = -2,
  IMAGE_RESULT_MEMORY = -3,
  IMAGE_RESULT_DISK = -4,
  IMAGE_RESULT_CORRUPT = -5,
};

// The priority of the formats' registration in the start-up list.
constexpr int32 IMAGE_FORMATS_PRIORITY = 2011;

// One per format, registered under a fresh id. Identify sees at most the first 256 bytes of the file
// (FileLoader's contract) and must not open it.
class BitmapLoader : public FileLoader
{
public:
  virtual int32 Load(const Filename& name, BaseBitmap* bitmap, int32 frame) = 0;
  virtual int32 GetSaverId() = 0;
};

// One per format, registered under its format id.
class BitmapSaver
{
public:
  BitmapSaver(const char* suffixText, const char* nameText, bool supportsAlpha = false)
      : suffixText_(suffixText), nameText_(nameText), alpha_(supportsAlpha)
  {}
  virtual ~BitmapSaver() = default;

  virtual Bool EditSettings(int32 flags, BaseContainer* settings);
  virtual int32 Save(const Filename& name, BaseBitmap* bitmap, BaseContainer* settings, int32 flags);
  virtual Bool SupportsAlpha(BaseContainer* renderSettings);
  virtual Bool GetCapabilities(BaseContainer* renderSettings, BaseContainer* out);
  virtual int32 OpenMovie(void** handle, const Filename& name, BaseBitmap* bitmap, int32 fps,
                          BaseContainer* settings, int32 flags);
  virtual void CloseMovie(void** handle);
  virtual int32 AppendMovieFrame(void** handle, BaseBitmap* bitmap);
  virtual Bool GetMovieInfo(const Filename& name, int32* frames, int32* fps);

  // Sets suffix and name from the texts given at construction.
  void SetNames();

  String suffix;
  String name;
  Bool forceSuffix = 0;
  Bool isMovie = 0;
  Bool optionFlag = 0;

private:
  const char* suffixText_;
  const char* nameText_;
  bool alpha_;
};

// Registers the loader under a fresh id (type 12) and the saver under id (type 19) as entries of the
// plug-in tree, the path a library's formats take (plug-in types 22 and 23); true when both did.
bool RegisterImageFormat(BitmapLoader* loader, BitmapSaver* saver, int32 id);

int32 LoadImageFile(const Filename& name, BaseBitmap* bitmap, int32 frame, Bool* isMovie);
int32 SaveImageFile(const Filename& name, BaseBitmap* bitmap, int32 format, const BaseContainer* settings,
                    int32 flags);
Bool IsMovieSaver(int32 id);
Bool SaverForcesSuffix(int32 id);
void SetImageSuffix(Filename* out, const Filename& name, int32 id);
Bool GetMovieInfo(const Filename& name, int32* frames, int32* fps);

class MovieSaver
{
public:
  ~MovieSaver() { Close(); }
  int32 Open(const Filename& name, BaseBitmap* bitmap, int32 fps, int32 format, BaseContainer* settings,
             int32 flags);
  int32 AppendFrame(BaseBitmap* bitmap);
  int32 Close();

private:
  BitmapSaver* saver_ = nullptr;
  void* handle_ = nullptr;
};

// The start function of the formats' start-up module: registers every format once (a second call
// answers true without registering again).
int32 RegisterImageFormats();

// Registrations that later parts of the program fill; each answers true until then.
using ImageFormatHook = bool (*)();
void SetPhotoshopFormatHook(ImageFormatHook hook);
void SetPaintingFormatHook(ImageFormatHook hook);

// PackBits encoding of count bytes into out, which holds at least PackBitsBound(count) bytes; answers
// the bytes written.
constexpr int64 PackBitsBound(int64 count) { return count + (count + 127) / 128; }
int32 PackBitsEncode(const uchar* in, int32 count, uchar* out);

// The format registrations, in start-up order.
bool RegisterTiffFormat();
bool RegisterTargaFormat();
bool RegisterBmpFormat();
bool RegisterPictFormat();
bool RegisterIffFormat();
bool RegisterJpegFormat();
bool RegisterRlaFormats(); // RLA, then RPF
