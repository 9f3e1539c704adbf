// JPEG images through the system's JPEG library (its version-6 interface): the loader takes every JPEG
// file in grey or colour, the saver writes baseline files with floating-point DCT, quality 95 unless the
// settings say otherwise. The library reads and writes through source and destination managers over the
// program's own BaseFile.
//
// The library ends a fatal error with a long jump back to the operation that started it. Each operation
// therefore runs its library calls in a function whose locals are all trivially destructible, so that
// the jump passes over no C++ destructor; everything with a destructor (the file, the bitmap) lives in
// the caller.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <jpeglib.h>
// After the library header: the message codes and the macros that raise them.
#include <jerror.h>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/base_container.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"

namespace {

constexpr int32 JPEG_BUFFER_SIZE = 65536; // few calls into the file per picture
constexpr int32 JPEG_DEFAULT_QUALITY = 95;

// The standard error manager with a fatal exit that jumps back; warnings and messages are dropped.
struct JpegError
{
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int32 fatalResult; // what a fatal error answers: -5 reading, -4 writing
};

void JpegDropMessage(j_common_ptr) {}

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
  auto* error = reinterpret_cast<JpegError*>(info->err);
  if (error->pub.msg_code == JERR_OUT_OF_MEMORY) error->fatalResult = IMAGE_RESULT_MEMORY;
  std::longjmp(error->jump, 1);
}

void InitJpegError(JpegError* error, int32 fatalResult)
{
  jpeg_std_error(&error->pub);
  error->pub.error_exit = JpegErrorExit;
  error->pub.output_message = JpegDropMessage;
  error->fatalResult = fatalResult;
}

// Source manager over an open BaseFile.
struct JpegSource
{
  jpeg_source_mgr pub;
  BaseFile* file;
  JOCTET* buffer;
  boolean startOfFile;
};

void JpegInitSource(j_decompress_ptr info) { reinterpret_cast<JpegSource*>(info->src)->startOfFile = TRUE; }

boolean JpegFillInput(j_decompress_ptr info)
{
  auto* src = reinterpret_cast<JpegSource*>(info->src);
  int32 n = src->file->TryReadBytes(src->buffer, JPEG_BUFFER_SIZE);
  if (n <= 0) {
    if (src->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    // An end-of-image marker ends a file that stops early: what was read so far is the picture.
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = size_t(n);
  src->startOfFile = FALSE;
  return TRUE;
}

void JpegSkipInput(j_decompress_ptr info, long count)
{
  auto* src = reinterpret_cast<JpegSource*>(info->src);
  if (count <= 0) return;
  while (count > long(src->pub.bytes_in_buffer)) {
    count -= long(src->pub.bytes_in_buffer);
    JpegFillInput(info);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= size_t(count);
}

void JpegTermSource(j_decompress_ptr) {}

// Destination manager over an open BaseFile; a failed write is the library's fatal write error.
struct JpegDestination
{
  jpeg_destination_mgr pub;
  BaseFile* file;
  JOCTET* buffer;
};

void JpegInitDestination(j_compress_ptr info)
{
  auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
  dest->buffer = static_cast<JOCTET*>(
    (*info->mem->alloc_small)(j_common_ptr(info), JPOOL_IMAGE, JPEG_BUFFER_SIZE * sizeof(JOCTET)));
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = JPEG_BUFFER_SIZE;
}

boolean JpegEmptyOutput(j_compress_ptr info)
{
  auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
  if (!dest->file->WriteBytes(dest->buffer, JPEG_BUFFER_SIZE)) ERREXIT(info, JERR_FILE_WRITE);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = JPEG_BUFFER_SIZE;
  return TRUE;
}

void JpegTermDestination(j_compress_ptr info)
{
  auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
  const int32 filled = JPEG_BUFFER_SIZE - int32(dest->pub.free_in_buffer);
  if (filled > 0 && !dest->file->WriteBytes(dest->buffer, filled)) ERREXIT(info, JERR_FILE_WRITE);
}

// Everything a decoding needs, set up by the loader; trivially destructible, so the jump may cross it.
struct JpegReadJob
{
  jpeg_decompress_struct info;
  JpegError error;
  JpegSource source;
  BaseFile* file;
  BaseBitmap* bitmap;
};
static_assert(std::is_trivially_destructible_v<JpegReadJob>);

int32 DecodeJpeg(JpegReadJob* job)
{
  jpeg_decompress_struct* info = &job->info;
  InitJpegError(&job->error, IMAGE_RESULT_CORRUPT);
  info->err = &job->error.pub;
  if (setjmp(job->error.jump)) {
    jpeg_destroy_decompress(info);
    return job->error.fatalResult;
  }
  jpeg_create_decompress(info);
  job->source.file = job->file;
  job->source.buffer = static_cast<JOCTET*>(
    (*info->mem->alloc_small)(j_common_ptr(info), JPOOL_PERMANENT, JPEG_BUFFER_SIZE * sizeof(JOCTET)));
  job->source.pub.init_source = JpegInitSource;
  job->source.pub.fill_input_buffer = JpegFillInput;
  job->source.pub.skip_input_data = JpegSkipInput;
  job->source.pub.resync_to_restart = jpeg_resync_to_restart;
  job->source.pub.term_source = JpegTermSource;
  job->source.pub.bytes_in_buffer = 0;
  job->source.pub.next_input_byte = nullptr;
  info->src = &job->source.pub;

  jpeg_read_header(info, TRUE);
  jpeg_calc_output_dimensions(info);
  const int32 components = info->output_components;
  if (components != 1 && components != 3) {
    jpeg_destroy_decompress(info);
    return IMAGE_RESULT_UNSUPPORTED;
  }
  const int32 w = int32(info->output_width);
  const int32 h = int32(info->output_height);
  BaseBitmap* bmp = job->bitmap;
  if (bmp->Init(w, h, components * 8, DRAWPORT_KIND_PLAIN) <= 0) {
    jpeg_destroy_decompress(info);
    return IMAGE_RESULT_MEMORY;
  }
  if (components == 1)
    for (int32 i = 0; i < 256; ++i) bmp->SetPaletteEntry(i, i, i, i);
  JSAMPARRAY row = (*info->mem->alloc_sarray)(j_common_ptr(info), JPOOL_IMAGE, JDIMENSION(w * components), 1);
  jpeg_start_decompress(info);
  while (info->output_scanline < info->output_height) {
    const int32 y = int32(info->output_scanline);
    if (jpeg_read_scanlines(info, row, 1) != 1) break;
    bmp->SetLine(y, row[0], components * 8);
  }
  jpeg_finish_decompress(info);
  jpeg_destroy_decompress(info);
  return IMAGE_RESULT_OK;
}

struct JpegWriteJob
{
  jpeg_compress_struct info;
  JpegError error;
  JpegDestination destination;
  BaseFile* file;
  BaseBitmap* bitmap;
  int32 quality;
  bool grey;
};
static_assert(std::is_trivially_destructible_v<JpegWriteJob>);

int32 EncodeJpeg(JpegWriteJob* job)
{
  jpeg_compress_struct* info = &job->info;
  InitJpegError(&job->error, IMAGE_RESULT_DISK);
  info->err = &job->error.pub;
  if (setjmp(job->error.jump)) {
    jpeg_destroy_compress(info);
    return job->error.fatalResult;
  }
  jpeg_create_compress(info);
  job->destination.file = job->file;
  job->destination.pub.init_destination = JpegInitDestination;
  job->destination.pub.empty_output_buffer = JpegEmptyOutput;
  job->destination.pub.term_destination = JpegTermDestination;
  info->dest = &job->destination.pub;

  BaseBitmap* bmp = job->bitmap;
  const int32 w = bmp->GetWidth();
  info->image_width = JDIMENSION(w);
  info->image_height = JDIMENSION(bmp->GetHeight());
  info->input_components = job->grey ? 1 : 3;
  info->in_color_space = job->grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, job->quality, TRUE);
  info->dct_method = JDCT_FLOAT;

  // The bitmap's rows are red, green, blue; a grey file gets their plain mean.
  JSAMPARRAY rgb = (*info->mem->alloc_sarray)(j_common_ptr(info), JPOOL_IMAGE, JDIMENSION(w * 3), 1);
  JSAMPARRAY grey =
    job->grey ? (*info->mem->alloc_sarray)(j_common_ptr(info), JPOOL_IMAGE, JDIMENSION(w), 1) : nullptr;
  jpeg_start_compress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    bmp->GetLine(int32(info->next_scanline), rgb[0]);
    if (grey) {
      const JSAMPLE* in = rgb[0];
      for (int32 x = 0; x < w; ++x) grey[0][x] = JSAMPLE((in[3 * x] + in[3 * x + 1] + in[3 * x + 2]) / 3);
    }
    jpeg_write_scanlines(info, grey ? grey : rgb, 1);
  }
  jpeg_finish_compress(info);
  jpeg_destroy_compress(info);
  return IMAGE_RESULT_OK;
}

class JpegLoader : public BitmapLoader
{
public:
  // Start of image, then any marker: JFIF, EXIF and bare files alike.
  bool Identify(const Filename&, const uchar* head, int32 length) override
  {
    return head && length >= 4 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF && head[3] >= 0xC0 &&
           head[3] != 0xFF;
  }
  int32 Load(const Filename& name, BaseBitmap* bitmap, int32) override
  {
    if (!bitmap) return IMAGE_RESULT_UNSUPPORTED;
    BaseFile file;
    if (!file.Open(name, GE_READ, FILE_NODIALOG, GE_MOTOROLA, GeFourCC("RIRO"), GeFourCC("HLV1")))
      return IMAGE_RESULT_NOT_OPENED;
    JpegReadJob job{};
    job.file = &file;
    job.bitmap = bitmap;
    const int32 result = DecodeJpeg(&job);
    file.Close();
    if (result != IMAGE_RESULT_OK) bitmap->FreeImage();
    return result;
  }
  int32 GetSaverId() override { return FILTER_JPG; }
};

class JpegSaver : public BitmapSaver
{
public:
  JpegSaver() : BitmapSaver("jpg", "JPEG") {}
  int32 Save(const Filename& name, BaseBitmap* bitmap, BaseContainer* settings, int32) override
  {
    if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0) return IMAGE_RESULT_UNSUPPORTED;
    BaseFile file;
    if (!file.Open(name, GE_WRITE, FILE_NODIALOG, GE_MOTOROLA, GeFourCC("JPEG"), GeFourCC("HLV1")))
      return IMAGE_RESULT_DISK;
    JpegWriteJob job{};
    job.file = &file;
    job.bitmap = bitmap;
    job.quality =
      settings ? settings->GetInt(BITMAPSETTING_JPEGQUALITY, JPEG_DEFAULT_QUALITY) : JPEG_DEFAULT_QUALITY;
    job.grey = settings && settings->GetBool(BITMAPSETTING_JPEGGREY);
    const int32 result = EncodeJpeg(&job);
    // A failed coding keeps whatever file stood under the name.
    if (result != IMAGE_RESULT_OK) {
      file.SetError(FILEERROR_WRITE);
      file.Close();
      return result;
    }
    return file.Close() ? IMAGE_RESULT_OK : IMAGE_RESULT_DISK;
  }
};

JpegLoader g_loader;
JpegSaver g_saver;

} // namespace

bool RegisterJpegFormat() { return RegisterImageFormat(&g_loader, &g_saver, FILTER_JPG); }
