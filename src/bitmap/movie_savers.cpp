// The movie savers of the AVI and MOV containers: each variant's codec, quality, key frames and clock,
// the options dialogs through the encoder chooser, and the frames handed to the movie writer straight
// from the bitmap's memory where its layout allows.
#include "bitmap/movie_savers.h"

#include <algorithm>
#include <memory>
#include <new>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "bitmap/movie_formats.h"
#include "bitmap/paint_bitmap.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "plugin/filter_plugin.h"
#include "resource/ge_load_string.h"
#include "system/ge_codec_chooser.h"
#include "system/ge_frame_rate.h"
#include "system/ge_movie_reader.h"
#include "system/ge_movie_writer.h"
#include "system/ge_quicktime.h"

namespace {

// The saver variants. SMALL and BIG use a fixed codec for each container. USER takes its codec
// from the settings its options dialog writes, and is the only variant with that dialog.
enum : int32
{
  VARIANT_SMALL = 0,
  VARIANT_BIG = 1,
  VARIANT_USER = 2,
};

// Written to AVISAVER_FCCTYPE when the AVI dialog is confirmed; the key's presence is what Format
// reads as "settings were chosen".
constexpr uint32 TAG_VIDS = GeMovieTag('v', 'i', 'd', 's');
// Indeo 3 has no encoder: MPEG-4 part 2 stands in, under the tag most players know it by.
constexpr uint32 TAG_IV32 = GeMovieTag('I', 'V', '3', '2');
constexpr uint32 TAG_FMP4 = GeMovieTag('F', 'M', 'P', '4');
constexpr uint32 TAG_CVID = GeMovieTag('c', 'v', 'i', 'd');
constexpr uint32 TAG_RLE = GeMovieTag('r', 'l', 'e', ' ');
// The small AVI saver, and the AVI dialog's default, make every seventh frame a key frame.
constexpr int32 AVI_SMALL_KEY_INTERVAL = 7;
// The top of the AVI quality scale (AVISAVER_LQ runs 0..10000); it maps to quantiser 1.
constexpr int32 AVI_BEST_QUALITY = 10000;
constexpr int32 MOV_MAX_QUALITY = 1023; // 1024 is lossless
constexpr int32 MOV_LOSSLESS_QUALITY = 1024;
// MOV time runs in hundredths of a frame: 25 fps gives a time scale of 2500 and a frame duration
// of 100.
constexpr int32 MOV_UNITS_PER_FRAME = 100;
// Lower bound for the small MOV saver's key interval, which is max(fps, 15): 10 fps gives 15, 30
// fps gives 30.
constexpr int32 MOV_MIN_KEY_INTERVAL = 15;

// Qualities become the encoder's quantiser: the best quality the finest step.
int32 QuantiserOf(int32 quality, int32 best)
{
  // Out-of-range qualities are clamped first, so a negative quality acts as 0 and an oversized one
  // as best.
  const int32 q = std::clamp(quality, 0, best);
  // Rounds onto the range 1..31. With best 10000: quality 10000 gives 1, 5000 gives 1 +
  // 155000/10000 = 16, and 0 gives 1 + 305000/10000 = 31.
  return 1 + ((best - q) * 30 + best / 2) / best;
}

// Upper-cases each ASCII letter of a four-byte tag and leaves other bytes alone, so 'iv32' and
// 'IV32' both compare equal to TAG_IV32.
uint32 Upper(uint32 tag)
{
  uint32 out = 0;
  for (int32 shift = 24; shift >= 0; shift -= 8) {
    uint32 c = (tag >> shift) & 0xFF;
    if (c >= 'a' && c <= 'z') c -= 32;
    out |= c << shift;
  }
  return out;
}

// Per-movie state between OpenMovie, AppendMovieFrame and CloseMovie. It is passed to the caller
// through the void* handle, and freed on close or on any failed append.
struct MovieHandle
{
  GeMovieWriter* writer = nullptr;
  // The size fixed at open; a later frame of another size is refused with IMAGE_RESULT_DISK.
  int32 width = 0;
  int32 height = 0;
  // True only for MOV movies opened with SAVEBIT_ALPHA whose picture has a primary channel.
  bool alpha = false;
  BaseBitmap flat; // a painting bitmap's picture
  // Pixels of bitmaps whose memory is not laid out as the writer reads it, made on first need.
  std::unique_ptr<uchar[]> rows;
  // One byte per pixel, made on the first frame whose alpha channel cannot be read in place.
  std::unique_ptr<uchar[]> alphaRows;
};

// Only images with pixels, the movie's exact size and one of these three kinds are read in place.
// All other images go through the GetLine copy.
bool PlainImage(const DrawPort* image, int32 w, int32 h)
{
  return image && image->pixels && image->width == w && image->height == h &&
         (image->kind == DRAWPORT_KIND_PLAIN || image->kind == DRAWPORT_KIND_PLAIN_FLAGGED ||
          image->kind == DRAWPORT_KIND_SECTION);
}

// The frame as the writer takes it: the image's own rows where they are 24 or 32 bits, else a copy.
int32 DescribeFrame(MovieHandle* h, BaseBitmap* bmp, GeMovieFrame* f)
{
  f->width = bmp->GetWidth();
  f->height = bmp->GetHeight();
  // A picture that changed size mid-movie is refused before anything is handed to the writer.
  if (f->width != h->width || f->height != h->height) return IMAGE_RESULT_DISK;
  const int64 w = h->width;
  DrawPort* image = bmp->GetImage();
  // In-place path: the rows go to the writer with the port's row size negated as the stride, and
  // no copy is made.
  if (PlainImage(image, h->width, h->height) && (image->depth == 24 || image->depth == 32)) {
    f->layout = image->depth == 24 ? GE_MOVIE_PIXELS_BGR24 : GE_MOVIE_PIXELS_BGR0;
    f->pixels = image->Row(0);
    f->stride = -int64(image->bytesPerRow);
  } else {
    // The copy buffer is allocated once per movie and reused for every later frame: 3 bytes per
    // pixel, so 640 x 480 needs 921600 bytes. w is int64 so the product cannot overflow int32.
    if (!h->rows) h->rows.reset(new (std::nothrow) uchar[size_t(w * 3 * h->height)]);
    if (!h->rows) return IMAGE_RESULT_MEMORY;
    // GetLine fills RGB24 rows top to bottom, which is why this path uses a positive stride of w *
    // 3.
    for (int32 y = 0; y < h->height; ++y) bmp->GetLine(y, &h->rows[size_t(w * 3 * y)]);
    f->layout = GE_MOVIE_PIXELS_RGB24;
    f->pixels = h->rows.get();
    f->stride = w * 3;
  }
  // Cleared first so that a frame without a usable channel carries no alpha, even after an earlier
  // frame had one.
  f->alpha = nullptr;
  // Movies opened without alpha never look at the channel; a channel index of 0 or below means
  // there is none.
  const int32 channel = h->alpha ? bmp->GetPrimaryChannel() : 0;
  if (channel <= 0) return IMAGE_RESULT_OK;
  BaseBitmap* alpha = bmp->GetChannel(channel);
  DrawPort* alphaImage = alpha ? alpha->GetImage() : nullptr;
  // The channel is read in place only when it is an 8-bit channel port of the movie's size;
  // otherwise it is copied line by line.
  if (alphaImage && alphaImage->depth == 8 && alphaImage->kind == DRAWPORT_KIND_CHANNEL &&
      alphaImage->pixels && alphaImage->width == h->width && alphaImage->height == h->height) {
    f->alpha = alphaImage->Row(0);
    f->alphaStride = -int64(alphaImage->bytesPerRow);
    return IMAGE_RESULT_OK;
  }
  if (!h->alphaRows) h->alphaRows.reset(new (std::nothrow) uchar[size_t(w * h->height)]);
  if (!h->alphaRows) return IMAGE_RESULT_MEMORY;
  for (int32 y = 0; y < h->height; ++y) bmp->GetChannelLine(y, &h->alphaRows[size_t(w * y)], channel);
  f->alpha = h->alphaRows.get();
  f->alphaStride = w;
  return IMAGE_RESULT_OK;
}

// One object per registered saver. container_ and variant_ choose the codec in Format, and
// readsInfo_ decides whether GetMovieInfo answers.
class MovieFileSaver : public BitmapSaver
{
public:
  MovieFileSaver(int32 container, int32 variant, int32 nameId, const char* fallbackName, bool alpha,
                 bool readsInfo = false)
      : BitmapSaver(container == GE_MOVIE_CONTAINER_AVI ? "avi" : "mov", fallbackName, alpha),
        container_(container), variant_(variant), nameId_(nameId), readsInfo_(readsInfo)
  {
    // Only AVI names are forced to carry the saver's suffix.
    forceSuffix = container == GE_MOVIE_CONTAINER_AVI;
    isMovie = 1;
    // The options flag is set only for USER savers, matching EditSettings, which opens a dialog
    // only for them.
    optionFlag = variant == VARIANT_USER;
  }

  // Must run once before the saver is used. The display name is replaced only when the string
  // resource yields text that is not the not-found marker.
  bool Register(int32 id)
  {
    SetNames();
    const String& text = GeLoadString(nameId_);
    if (text.Content() && text != String(GE_STRING_NOT_FOUND)) name = text;
    return RegisterImageSaver(id, this);
  }

  // Returns 0 without touching settings for SMALL and BIG savers or null settings. Otherwise it
  // returns the dialog's result: 0 on cancel, 1 after writing the settings.
  Bool EditSettings(int32, BaseContainer* settings) override
  {
    if (variant_ != VARIANT_USER || !settings) return 0;
    return container_ == GE_MOVIE_CONTAINER_AVI ? EditAvi(settings) : EditMov(settings);
  }

  // Call order: OpenMovie creates the handle, AppendMovieFrame is called once per frame, and
  // CloseMovie finishes the file and frees the handle.
  int32 OpenMovie(void** handle, const Filename& name, BaseBitmap* bitmap, int32 fps, BaseContainer* settings,
                  int32 flags) override;
  void CloseMovie(void** handle) override;
  int32 AppendMovieFrame(void** handle, BaseBitmap* bitmap) override;

  Bool GetMovieInfo(const Filename& file, int32* frames, int32* fps) override
  {
    // Only the savers built with readsInfo answer (the AVI and MOV USER savers); every other saver
    // reports no info.
    if (!readsInfo_ || !frames || !fps) return 0;
    return GeMovieReadInfo(file, frames, fps) ? 1 : 0;
  }

private:
  int32 Format(GeMovieFormat* f, int32 fps, const BaseContainer* settings, bool alpha) const;
  Bool EditAvi(BaseContainer* settings);
  Bool EditMov(BaseContainer* settings);

  int32 container_;
  int32 variant_;
  int32 nameId_;
  bool readsInfo_; // the savers with options answer for every movie of their container
};

// Fills the writer's format from the container and variant. When the writer cannot encode the
// chosen codec, the result is IMAGE_RESULT_DISK, so OpenMovie fails before a file is opened.
int32 MovieFileSaver::Format(GeMovieFormat* f, int32 fps, const BaseContainer* settings, bool alpha) const
{
  f->container = container_;
  if (container_ == GE_MOVIE_CONTAINER_AVI) {
    f->timeScale = fps; // rate fps, scale 1
    f->frameDuration = 1;
    f->depth = 24;
    // Settings count as chosen only for the USER variant, and only once the AVI dialog has stored
    // AVISAVER_FCCTYPE.
    const bool chosen = variant_ == VARIANT_USER && settings && settings->FindIndex(AVISAVER_FCCTYPE) >= 0;
    if (variant_ == VARIANT_BIG) {
      f->codec = TAG_CVID;
      // Best quality, so the quantiser is 1.
      f->quantiser = QuantiserOf(AVI_BEST_QUALITY, AVI_BEST_QUALITY);
    } else if (chosen) {
      const uint32 handler = uint32(settings->GetInt(AVISAVER_FCCHANDLER));
      // Upper is used only for the comparison; any other handler is passed on as stored.
      f->codec = Upper(handler) == TAG_IV32 ? TAG_FMP4 : handler;
      // A missing quality means best quality, so the quantiser is 1.
      f->quantiser = QuantiserOf(settings->GetInt(AVISAVER_LQ, AVI_BEST_QUALITY), AVI_BEST_QUALITY);
      f->keyInterval = std::max(settings->GetInt(AVISAVER_LKEY), 0);
      // Kilobytes a second become bits a second: 100 gives 100 * 1024 * 8 = 819200. The int64
      // keeps large rates from overflowing.
      f->bitRate = int64(std::max(settings->GetInt(AVISAVER_LDATARATE), 0)) * 1024 * 8;
    } else {
      // The SMALL saver, and a USER saver whose dialog was never confirmed, get FMP4 at quantiser
      // 1 with a key frame every 7 frames.
      f->codec = TAG_FMP4;
      f->quantiser = QuantiserOf(AVI_BEST_QUALITY, AVI_BEST_QUALITY);
      f->keyInterval = AVI_SMALL_KEY_INTERVAL;
    }
  } else {
    // OpenMovie bounds fps so that this product fits in int32.
    f->timeScale = fps * MOV_UNITS_PER_FRAME;
    f->frameDuration = MOV_UNITS_PER_FRAME;
    int32 depth = 0;
    const bool chosen =
      variant_ == VARIANT_USER && settings && settings->FindIndex(QTSAVER_FIXEDFRAMERATE) >= 0;
    // Small MOV: cvid at the top MOV quality (quantiser 1), with a key frame at least every 15
    // frames.
    if (variant_ == VARIANT_SMALL) {
      f->codec = TAG_CVID;
      f->quantiser = QuantiserOf(MOV_MAX_QUALITY, MOV_MAX_QUALITY);
      f->keyInterval = std::max(fps, MOV_MIN_KEY_INTERVAL);
    } else if (chosen) {
      f->codec = uint32(settings->GetInt(QTSAVER_COMPRESSOR));
      const int32 quality = settings->GetInt(QTSAVER_QUALITY);
      // Qualities of 1024 and up give quantiser 0. Below that, 512 maps to 1 + (511 * 30 + 511) /
      // 1023 = 16.
      f->quantiser = quality >= MOV_LOSSLESS_QUALITY ? 0 : QuantiserOf(quality, MOV_MAX_QUALITY);
      f->keyInterval = std::max(settings->GetInt(QTSAVER_KEYFRAMES), 0);
      // QTSAVER_DATARATE is in bytes a second; times 8 gives bits.
      f->bitRate = int64(std::max(settings->GetInt(QTSAVER_DATARATE), 0)) * 8;
      depth = settings->GetInt(QTSAVER_PLANES);
      // The movie's own rate: the time scale is the fixed-point rate times the units of a frame.
      const int64 fixed = settings->GetInt(QTSAVER_FIXEDFRAMERATE);
      // Scales the 16.16 rate by the units of a frame, rounding to nearest: 25 fps is 1638400,
      // which gives (163840000 + 32768) >> 16 = 2500.
      const int64 scale = (fixed * MOV_UNITS_PER_FRAME + 0x8000) >> 16;
      // A zero, negative or oversized result leaves the time scale at fps * 100.
      if (scale > 0 && scale <= 0x7FFFFFFF) f->timeScale = int32(scale);
    } else {
      // The BIG saver, and a USER saver without confirmed settings, use rle with every frame a key
      // frame.
      f->codec = TAG_RLE;
      f->keyInterval = 1;
    }
    // A depth of 0 or 32 resolves to 32 with alpha and 24 without. Any other stored depth, such as
    // 16, is passed on unchanged.
    f->depth = depth == 0 || depth == 32 ? (alpha ? 32 : 24) : depth;
  }
  return GeMovieCanEncode(container_, f->codec) ? IMAGE_RESULT_OK : IMAGE_RESULT_DISK;
}

int32 MovieFileSaver::OpenMovie(void** handle, const Filename& file, BaseBitmap* bitmap, int32 fps,
                                BaseContainer* settings, int32 flags)
{
  // The handle is nulled before any other check, so on every failure after this the caller holds
  // null.
  if (!handle) return IMAGE_RESULT_UNSUPPORTED;
  *handle = nullptr;
  if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0) return IMAGE_RESULT_UNSUPPORTED;
  // MOV savers can be registered without the QuickTime layer (panorama, object), but they refuse
  // to open a movie without it.
  if (container_ == GE_MOVIE_CONTAINER_MOV && !QuickTimeIsPresent()) return IMAGE_RESULT_DISK;
  // 0x7FFFFFFF / 100 = 21474836 is the largest rate whose MOV time scale fits int32; AVI movies
  // are held to the same limit.
  if (fps <= 0 || fps > 0x7FFFFFFF / MOV_UNITS_PER_FRAME) return IMAGE_RESULT_DISK;
  auto* h = new (std::nothrow) MovieHandle;
  if (!h) return IMAGE_RESULT_MEMORY;
  // A painting bitmap is flattened into h->flat; picture is the bitmap that is then measured and
  // saved.
  BaseBitmap* picture = FlattenForSaver(bitmap, &h->flat);
  if (!picture) {
    delete h;
    return IMAGE_RESULT_MEMORY;
  }
  h->width = picture->GetWidth();
  h->height = picture->GetHeight();
  // Alpha is written only to MOV movies.
  h->alpha =
    container_ == GE_MOVIE_CONTAINER_MOV && (flags & SAVEBIT_ALPHA) && picture->GetPrimaryChannel() > 0;
  GeMovieFormat format;
  format.width = h->width;
  format.height = h->height;
  int32 result = Format(&format, fps, settings, h->alpha);
  // The writer is opened only after Format succeeds. Either failure frees the handle, so no
  // half-made handle reaches the caller.
  if (result == IMAGE_RESULT_OK) result = GeMovieWriterOpen(&h->writer, file, format);
  if (result != IMAGE_RESULT_OK) {
    delete h;
    return result;
  }
  *handle = h;
  return IMAGE_RESULT_OK;
}

void MovieFileSaver::CloseMovie(void** handle)
{
  // Tolerates a null handle, including one already nulled by a failed append.
  if (!handle || !*handle) return;
  auto* h = static_cast<MovieHandle*>(*handle);
  // The writer is closed before its handle is deleted.
  GeMovieWriterClose(&h->writer);
  delete h;
  *handle = nullptr;
}

int32 MovieFileSaver::AppendMovieFrame(void** handle, BaseBitmap* bitmap)
{
  if (!handle || !*handle || !bitmap) return IMAGE_RESULT_UNSUPPORTED;
  auto* h = static_cast<MovieHandle*>(*handle);
  // Each frame is flattened again into the same h->flat.
  BaseBitmap* picture = FlattenForSaver(bitmap, &h->flat);
  GeMovieFrame frame;
  int32 result = picture ? DescribeFrame(h, picture, &frame) : IMAGE_RESULT_MEMORY;
  if (result == IMAGE_RESULT_OK) result = GeMovieWriterAppend(h->writer, frame);
  if (result != IMAGE_RESULT_OK) {
    // A movie that lost a frame is given up whole: the file that was there stays as it was.
    GeMovieWriterDiscard(&h->writer);
    // The handle is freed and nulled here, so a CloseMovie that follows does nothing.
    delete h;
    *handle = nullptr;
  }
  return result;
}

// Seeds the codec chooser from stored settings when AVISAVER_FCCTYPE is present. Otherwise it uses
// the small variant's defaults: FMP4, a key frame every 7 frames, best quality.
Bool MovieFileSaver::EditAvi(BaseContainer* settings)
{
  GeCodecChoice choice;
  if (settings->FindIndex(AVISAVER_FCCTYPE) >= 0) {
    choice.codec = uint32(settings->GetInt(AVISAVER_FCCHANDLER));
    choice.keyFrames = settings->GetInt(AVISAVER_LKEY);
    choice.dataRate = settings->GetInt(AVISAVER_LDATARATE);
    choice.quality = settings->GetInt(AVISAVER_LQ);
  } else {
    choice.codec = TAG_FMP4;
    choice.keyFrames = AVI_SMALL_KEY_INTERVAL;
    choice.quality = AVI_BEST_QUALITY;
  }
  // On cancel the settings are left as they were.
  if (!GeChooseCodec(GE_MOVIE_CONTAINER_AVI, String("Compressor"), &choice)) return 0;
  // Writing the vids type marks the settings as chosen, so Format uses them from now on.
  settings->SetInt(AVISAVER_FCCTYPE, int32(TAG_VIDS));
  settings->SetInt(AVISAVER_FCCHANDLER, int32(choice.codec));
  settings->SetInt(AVISAVER_LKEY, choice.keyFrames);
  settings->SetInt(AVISAVER_LDATARATE, choice.dataRate);
  settings->SetInt(AVISAVER_LQ, choice.quality);
  return 1;
}

Bool MovieFileSaver::EditMov(BaseContainer* settings)
{
  GeCodecChoice choice;
  if (settings->FindIndex(QTSAVER_FIXEDFRAMERATE) >= 0) {
    const int32 fixed = settings->GetInt(QTSAVER_FIXEDFRAMERATE);
    // When no fixed rate is stored, the integer rate is shifted into 16.16: 25 becomes 1638400.
    choice.frameRate = fixed != 0 ? fixed : int32(uint32(settings->GetInt(QTSAVER_FRAMERATE)) << 16);
    choice.temporalQuality = settings->GetInt(QTSAVER_TEMPQUAL);
    choice.keyFrames = settings->GetInt(QTSAVER_KEYFRAMES);
    choice.codec = uint32(settings->GetInt(QTSAVER_COMPRESSOR));
    choice.depth = settings->GetInt(QTSAVER_PLANES);
    choice.quality = settings->GetInt(QTSAVER_QUALITY);
    choice.dataRate = settings->GetInt(QTSAVER_DATARATE);
    choice.frameDuration = settings->GetInt(QTSAVER_FRAMEDURATION);
    choice.minQuality = settings->GetInt(QTSAVER_MINQUALITY);
    choice.minTemporalQuality = settings->GetInt(QTSAVER_MINTEMPQUAL);
  } else {
    // Defaults: the program's frame rate with one key frame a second, and rle at lossless quality.
    const int32 rate = GeGetDefaultFrameRate();
    choice.temporalQuality = MOV_MAX_QUALITY;
    choice.frameRate = int32(uint32(rate) << 16);
    choice.keyFrames = rate;
    choice.codec = TAG_RLE;
    choice.quality = MOV_LOSSLESS_QUALITY;
    choice.minQuality = 83;
    choice.minTemporalQuality = 256;
  }
  if (!GeChooseCodec(GE_MOVIE_CONTAINER_MOV, String("Compressor"), &choice)) return 0;
  settings->SetInt(QTSAVER_COMPRESSOR, int32(choice.codec));
  settings->SetInt(QTSAVER_QUALITY, choice.quality);
  settings->SetInt(QTSAVER_TEMPQUAL, choice.temporalQuality);
  // Only the integer part of the rate is kept here; a 16.16 value for 29.97 stores 29.
  settings->SetInt(QTSAVER_FRAMERATE, choice.frameRate >> 16);
  settings->SetInt(QTSAVER_KEYFRAMES, choice.keyFrames);
  settings->SetInt(QTSAVER_PLANES, choice.depth);
  settings->SetInt(QTSAVER_DATARATE, choice.dataRate);
  settings->SetInt(QTSAVER_FRAMEDURATION, choice.frameDuration);
  settings->SetInt(QTSAVER_MINQUALITY, choice.minQuality);
  settings->SetInt(QTSAVER_MINTEMPQUAL, choice.minTemporalQuality);
  // The full 16.16 rate is stored last. Its presence marks the MOV settings as chosen for Format.
  settings->SetInt(QTSAVER_FIXEDFRAMERATE, choice.frameRate);
  return 1;
}

MovieFileSaver g_aviSmall(GE_MOVIE_CONTAINER_AVI, VARIANT_SMALL, SAVER_STRING_AVI_SMALL, "AVI Movie Small",
                          false);
MovieFileSaver g_aviBig(GE_MOVIE_CONTAINER_AVI, VARIANT_BIG, SAVER_STRING_AVI_BIG, "AVI Movie Big", false);
MovieFileSaver g_aviUser(GE_MOVIE_CONTAINER_AVI, VARIANT_USER, SAVER_STRING_AVI_USER, "AVI Movie", false,
                         true);
MovieFileSaver g_movSmall(GE_MOVIE_CONTAINER_MOV, VARIANT_SMALL, SAVER_STRING_MOVIE_SMALL,
                          "QuickTime Movie Small", false);
MovieFileSaver g_movBig(GE_MOVIE_CONTAINER_MOV, VARIANT_BIG, SAVER_STRING_MOVIE_BIG, "QuickTime Movie Big",
                        true);
MovieFileSaver g_movUser(GE_MOVIE_CONTAINER_MOV, VARIANT_USER, SAVER_STRING_MOVIE_USER, "QuickTime Movie",
                         true, true);
// Panorama and object are USER savers whose dialog is the MOV one, but they do not answer
// GetMovieInfo.
MovieFileSaver g_movPanorama(GE_MOVIE_CONTAINER_MOV, VARIANT_USER, SAVER_STRING_MOVIE_PANORAMA,
                             "QuickTime Panorama", true);
MovieFileSaver g_movObject(GE_MOVIE_CONTAINER_MOV, VARIANT_USER, SAVER_STRING_MOVIE_OBJECT,
                           "QuickTime Object", true);

} // namespace

// Stops at the first saver that fails to register.
bool RegisterAviSavers()
{
  return g_aviSmall.Register(FILTER_AVI_SMALL) && g_aviBig.Register(FILTER_AVI_BIG) &&
         g_aviUser.Register(FILTER_AVI_USER);
}

bool RegisterQuickTimeSavers()
{
  // Without the QuickTime layer the small, big and user MOV savers are skipped without failing.
  if (QuickTimeIsPresent() && !(g_movSmall.Register(FILTER_MOVIE_SMALL) &&
                                g_movBig.Register(FILTER_MOVIE_BIG) && g_movUser.Register(FILTER_MOVIE_USER)))
    return false;
  // Registered whether or not QuickTime is present.
  return g_movPanorama.Register(FILTER_MOVIE_PANORAMA) && g_movObject.Register(FILTER_MOVIE_OBJECT);
}
