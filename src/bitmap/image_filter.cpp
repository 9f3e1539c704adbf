// The image loader and saver registry: loading by content, saving by format id, the movie saver and the
// start-up registration of the formats.
#include "bitmap/image_filter.h"

#include "bitmap/image_file_data.h"
#include "bitmap/movie_formats.h"

#include "bitmap/base_bitmap.h"
#include "foundation/base_container.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "plugin/filter_plugin.h"
#include "resource/module_register.h"

namespace {

// The head read for identification matches what Identify may see, so no loader gets more of the
// file through it.
constexpr int32 IDENTIFY_HEAD_SIZE = 256;

// Default for a format hook: it answers true, so registration goes on past any part of the program
// that has not set its hook.
bool HookTrue() { return true; }
ImageFormatHook g_photoshopHook = HookTrue;
ImageFormatHook g_paintingHook = HookTrue;

// One registry type's walk; result carries the walk before it.
int32 AskLoaders(int32 type, const Filename& name, BaseBitmap* bitmap, int32 frame, const uchar* head,
                 int32 count, int32 result)
{
  RegistryEntry* cursor = nullptr;
  for (RegistryEntry* entry = RegistryGetFirst(type, &cursor); entry; entry = RegistryGetNext(&cursor)) {
    auto* loader = static_cast<BitmapLoader*>(static_cast<FileLoader*>(entry->GetData()));
    if (!loader || !loader->Identify(name, head, count)) continue;
    const int32 r = loader->Load(name, bitmap, frame);
    // Only an unsupported answer from Load passes the file on to the next loader that identifies
    // it; success and every other failure end the walk.
    if (r == IMAGE_RESULT_UNSUPPORTED) continue;
    return r;
  }
  // With no loader deciding, the result carried in stands: a bitmap loader's -4 survives a movie
  // walk that finds no taker.
  return result;
}

// Set only after every registration step has succeeded.
bool g_registered = false;

} // namespace

Bool BitmapSaver::EditSettings(int32, BaseContainer*) { return 0; }
int32 BitmapSaver::Save(const Filename&, BaseBitmap*, BaseContainer*, int32)
{
  return IMAGE_RESULT_UNSUPPORTED;
}
// Answers the flag given at construction; the render settings play no part here.
Bool BitmapSaver::SupportsAlpha(BaseContainer*) { return alpha_ ? 1 : 0; }

Bool BitmapSaver::GetCapabilities(BaseContainer* renderSettings, BaseContainer* out)
{
  // Clears out first, then key 1 holds the alpha answer and keys 2 and 3 hold zero.
  if (!out) return 0;
  out->FlushAll();
  out->SetInt(1, SupportsAlpha(renderSettings));
  out->SetInt(2, 0);
  out->SetInt(3, 0);
  return 1;
}

// The defaults refuse every movie call, and GetMovieInfo answers false, so the search in the free
// GetMovieInfo moves on to the next saver.
int32 BitmapSaver::OpenMovie(void**, const Filename&, BaseBitmap*, int32, BaseContainer*, int32)
{
  return IMAGE_RESULT_UNSUPPORTED;
}
void BitmapSaver::CloseMovie(void**) {}
int32 BitmapSaver::AppendMovieFrame(void**, BaseBitmap*) { return IMAGE_RESULT_UNSUPPORTED; }
Bool BitmapSaver::GetMovieInfo(const Filename&, int32*, int32*) { return 0; }

// Must run before the loader registers, since the loader goes in under the saver's name.
void BitmapSaver::SetNames()
{
  suffix = String(suffixText_);
  name = String(nameText_);
}

bool RegisterImageFormat(BitmapLoader* loader, BitmapSaver* saver, int32 id)
{
  saver->SetNames();
  int32 loaderId = 0;
  // The saver registers only when the loader did, because && stops at the first false.
  return RegisterImageLoader(loader, saver->name, &loaderId) && RegisterImageSaver(id, saver);
}

int32 LoadImageFile(const Filename& name, BaseBitmap* bitmap, int32 frame, Bool* isMovie)
{
  // A negative frame asks for the first one.
  if (frame < 0) frame = 0;
  if (isMovie) *isMovie = 0;
  // Zero-filled, so every Identify reads the bytes past a short file as zero.
  uchar head[IDENTIFY_HEAD_SIZE] = {};
  const int32 count = ReadFileHead(name, head, IDENTIFY_HEAD_SIZE);
  // A head read that answers -1 means the file did not open; any other negative is a read failure.
  if (count == -1) return IMAGE_RESULT_NOT_OPENED;
  if (count < 0) return IMAGE_RESULT_DISK;
  int32 result = IMAGE_RESULT_UNSUPPORTED;
  // Bitmap loaders are asked first; movie loaders are asked only when none of the bitmap loaders
  // succeeded.
  const int32 types[] = {REGISTRYTYPE_BITMAP_LOADER, REGISTRYTYPE_MOVIE_LOADER};
  for (int32 type : types) {
    result = AskLoaders(type, name, bitmap, frame, head, count, result);
    if (result == IMAGE_RESULT_OK) {
      if (isMovie && type == REGISTRYTYPE_MOVIE_LOADER) *isMovie = 1;
      return result;
    }
    // A corrupt file stops the search before the movie loaders.
    if (result == IMAGE_RESULT_CORRUPT) break;
  }
  // Any failed load leaves the bitmap empty.
  if (bitmap) bitmap->FreeImage();
  return result;
}

int32 SaveImageFile(const Filename& name, BaseBitmap* bitmap, int32 format, const BaseContainer* settings,
                    int32 flags)
{
  BitmapSaver* saver = FindBitmapSaverPlugin(format);
  // Movie savers take their frames through MovieSaver and never through this function.
  if (!saver || saver->isMovie || !bitmap) return IMAGE_RESULT_UNSUPPORTED;
  // The savers take a container of their own: the caller's stays untouched.
  BaseContainer copy = settings ? *settings : BaseContainer();
  return saver->Save(name, bitmap, &copy, flags);
}

Bool IsMovieSaver(int32 id)
{
  BitmapSaver* saver = FindBitmapSaverPlugin(id);
  return saver ? saver->isMovie : 0;
}

Bool SaverForcesSuffix(int32 id)
{
  BitmapSaver* saver = FindBitmapSaverPlugin(id);
  return saver ? saver->forceSuffix : 0;
}

void SetImageSuffix(Filename* out, const Filename& name, int32 id)
{
  if (!out) return;
  *out = name;
  // An unknown id leaves out as a plain copy of name.
  if (BitmapSaver* saver = FindBitmapSaverPlugin(id)) out->SetSuffix(saver->suffix);
}

Bool GetMovieInfo(const Filename& name, int32* frames, int32* fps)
{
  RegistryEntry* cursor = nullptr;
  for (RegistryEntry* entry = RegistryGetFirst(REGISTRYTYPE_BITMAP_SAVER, &cursor); entry;
       entry = RegistryGetNext(&cursor)) {
    auto* saver = static_cast<BitmapSaver*>(entry->GetData());
    // The first saver that knows the file answers, and the search stops there.
    if (saver && saver->GetMovieInfo(name, frames, fps)) return 1;
  }
  return 0;
}

int32 MovieSaver::Open(const Filename& name, BaseBitmap* bitmap, int32 fps, int32 format,
                       BaseContainer* settings, int32 flags)
{
  BitmapSaver* saver = FindBitmapSaverPlugin(format);
  if (!saver) return IMAGE_RESULT_UNSUPPORTED;
  // The saver is kept even when OpenMovie fails; AppendFrame and Close then find no handle and
  // refuse or do nothing.
  saver_ = saver;
  return saver->OpenMovie(&handle_, name, bitmap, fps, settings, flags);
}

int32 MovieSaver::AppendFrame(BaseBitmap* bitmap)
{
  if (!saver_ || !handle_) return IMAGE_RESULT_UNSUPPORTED;
  return saver_->AppendMovieFrame(&handle_, bitmap);
}

int32 MovieSaver::Close()
{
  // With nothing open this answers 0, which lets the destructor call it whether or not a movie is
  // open.
  if (!saver_ || !handle_) return 0;
  saver_->CloseMovie(&handle_);
  // Cleared so that the destructor's Close after an explicit one does nothing.
  handle_ = nullptr;
  return 1;
}

// A null hook restores the default, which answers true.
void SetPhotoshopFormatHook(ImageFormatHook hook) { g_photoshopHook = hook ? hook : HookTrue; }
void SetPaintingFormatHook(ImageFormatHook hook) { g_paintingHook = hook ? hook : HookTrue; }

int32 RegisterImageFormats()
{
  // The formats leave with the plug-in tree (and FreeBitmapFilterPlugins): then they register anew.
  if (g_registered && IsImageSaverRegistered(FILTER_TIF)) return 1;
  // Cleared first, so a step that fails midway leaves the next call to run every step again.
  g_registered = false;
  // Each only when all before succeeded; formats not yet built join this list as they come.
  const ImageFormatHook steps[] = {
    RegisterTiffFormat, RegisterTargaFormat, RegisterBmpFormat, RegisterPictFormat, RegisterIffFormat,
    RegisterJpegFormat, RegisterRlaFormats,  g_photoshopHook,   g_paintingHook,     RegisterMovieFormats};
  // The hooks are read on each call, so a hook set after registration takes part only in the next
  // registration; the first failing step stops the rest.
  for (ImageFormatHook step : steps)
    if (!step()) return 0;
  g_registered = true;
  return 1;
}

namespace {
// Runs RegisterImageFormats at start-up at its priority in the module list, with no end function.
ModuleRegister g_module(IMAGE_FORMATS_PRIORITY, RegisterImageFormats, nullptr);
} // namespace

int32 PackBitsEncode(const uchar* in, int32 count, uchar* out)
{
  int32 o = 0;
  int32 i = 0;
  while (i < count) {
    // Runs of three or more equal bytes become repeat packets; shorter ones stay in the literals.
    int32 run = 1;
    while (i + run < count && run < 128 && in[i + run] == in[i]) ++run;
    // For "AAAAB", run 4 writes 253 and then 'A'; the single B falls to the literal branch below,
    // which writes 0 and then 'B', four bytes in all.
    if (run >= 3) {
      out[o++] = uchar(257 - run);
      out[o++] = in[i];
      i += run;
      continue;
    }
    int32 start = i;
    int32 literal = 0;
    while (i < count && literal < 128) {
      // A literal stops before three equal bytes so that they become a repeat packet; the first
      // byte always passes, because the run test found fewer than three, so a literal holds 1 to
      // 128 bytes.
      if (i + 2 < count && in[i + 1] == in[i] && in[i + 2] == in[i]) break;
      ++i;
      ++literal;
    }
    out[o++] = uchar(literal - 1);
    for (int32 k = 0; k < literal; ++k) out[o++] = in[start + k];
  }
  return o;
}

int32 ReadWholeImageFile(const Filename& name, int32 order, std::unique_ptr<uchar[]>* data, int64* length)
{
  BaseFile file;
  if (!file.Open(name, GE_READ, FILE_NODIALOG, order, GeFourCC("RIRO"), GeFourCC("HLV1")))
    return IMAGE_RESULT_NOT_OPENED;
  *length = file.GetLength();
  *data = TryAllocUncleared<uchar>(*length > 0 ? *length : 1);
  if (!*data) return IMAGE_RESULT_MEMORY;
  // The length is cast to int32 for the read, and a shorter read answers -4.
  if (*length > 0 && file.ReadBytes(data->get(), int32(*length)) != *length) return IMAGE_RESULT_DISK;
  file.Close();
  return IMAGE_RESULT_OK;
}
