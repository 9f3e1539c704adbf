// The movie writer over the movie library: one encoder, one muxer writing through a custom I/O context
// into a saved system file, one frame whose buffers come from a private pool (so the steady state
// allocates nothing), and one pixel converter chosen for the frames' layout.
#include "system/ge_movie_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "foundation/ge_filename.h"
#include "system/ge_codec_call.h"
#include "system/ge_file_services.h"
#include "system/ge_system_file.h"

namespace {

// The avio buffer of 1 << 18 = 262144 bytes collects muxer output before WritePacket receives it.
constexpr int32 IO_BUFFER_SIZE = 1 << 18;
// Frame planes start on a 64-byte boundary and their rows are padded to multiples of 64 bytes.
// Pool buffers carry 64 spare bytes so that rounding the start up still leaves room for the whole
// image.
constexpr int32 FRAME_ALIGN = 64;

// The library's tags hold the first character in the lowest byte.
uint32 LibraryTag(uint32 tag) { return __builtin_bswap32(tag); }

// Only GE_MOVIE_CONTAINER_MOV selects the MOV tag table; every other container value falls to the
// RIFF (AVI) table.
const AVCodecTag* ContainerTags(int32 container)
{
  return container == GE_MOVIE_CONTAINER_MOV ? avformat_get_mov_video_tags() : avformat_get_riff_video_tags();
}

// As with ContainerTags, any value other than GE_MOVIE_CONTAINER_MOV is treated as AVI.
const char* ContainerName(int32 container) { return container == GE_MOVIE_CONTAINER_MOV ? "mov" : "avi"; }

AVCodecID CodecOfTag(int32 container, uint32 tag)
{
  // Tag 0 stands for frames as the container stores them unpacked; the movies here are always coded.
  if (tag == 0) return AV_CODEC_ID_NONE;
  // av_codec_get_id walks a null-terminated list of tables. The caller's tag keeps the first
  // character in the highest byte, so it is swapped into the library's order before the lookup.
  const AVCodecTag* tables[] = {ContainerTags(container), nullptr};
  return av_codec_get_id(tables, LibraryTag(tag));
}

// Only an out-of-memory error maps to -3 (GE_MOVIE_MEMORY). Every other error, including a success
// code passed in when a context came back null, maps to -4.
int32 ResultOf(int error) { return error == AVERROR(ENOMEM) ? -3 : -4; }

// Any layout other than the two BGR ones is read as RGB24.
AVPixelFormat SourceFormat(int32 layout)
{
  switch (layout) {
    case GE_MOVIE_PIXELS_BGR24: return AV_PIX_FMT_BGR24;
    case GE_MOVIE_PIXELS_BGR0: return AV_PIX_FMT_BGR0;
    default: return AV_PIX_FMT_RGB24;
  }
}

// The picture format the encoder is given: the one the depth asks for when the encoder takes it, else
// the encoder's best match for such a picture.
AVPixelFormat ChooseFormat(const AVCodec* codec, int32 depth)
{
  // Depth maps to a format: 32 or more gives ARGB, 24 to 31 gives RGB24, 16 to 23 gives RGB555BE,
  // and anything lower gives GRAY8.
  const AVPixelFormat wanted = depth >= 32   ? AV_PIX_FMT_ARGB
                               : depth >= 24 ? AV_PIX_FMT_RGB24
                               : depth >= 16 ? AV_PIX_FMT_RGB555BE
                                             : AV_PIX_FMT_GRAY8;
  // An encoder that publishes no list of formats is handed the wanted format unchanged.
  if (!codec->pix_fmts) return wanted;
  for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
    if (*f == wanted) return wanted;
  // The best match counts alpha as wanted only for depth 32 or more.
  return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, wanted, depth >= 32, nullptr);
}

// An unknown format has no descriptor and counts as having no alpha.
bool HasAlpha(AVPixelFormat format)
{
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
}

} // namespace

// Calls run Open once, then Append per frame, then Finish and Free, and finally Commit or Abandon.
// Open can fail halfway, leaving partly built contexts that only Free releases.
class GeMovieWriter
{
public:
  ~GeMovieWriter() { Free(); }

  int32 Open(const std::string& path, const GeMovieFormat& format);
  int32 Append(const GeMovieFrame& frame);
  int32 Finish();
  void Free();
  // Puts the saved file in place of the target; false when that fails (nothing is then left).
  bool Commit() { return file_.Close(); }
  void Abandon() { file_.Discard(); }

  // Counts frames the encoder accepted and whose packets were written. It also serves as the next
  // frame's pts.
  int32 frames = 0;

private:
  // The avio callbacks receive this writer as opaque, passed in by Open.
  static int WritePacket(void* opaque, uint8_t* data, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  int32 Drain();
  int32 Convert(const GeMovieFrame& frame);

  SystemFile file_;
  // position_ is the avio write cursor; length_ is the furthest byte ever written.
  int64 position_ = 0;
  int64 length_ = 0;
  // Once set, this stays set: every later write fails and Finish reports -4.
  bool ioFailed_ = false;

  GeMovieFormat format_;
  AVFormatContext* muxer_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVBufferPool* pool_ = nullptr;
  SwsContext* converter_ = nullptr;
  AVPixelFormat pictureFormat_ = AV_PIX_FMT_NONE;
  // -1 means no converter has been built yet, -2 means the ARGB scratch is the source, and any
  // other value is the frame layout the converter was built for.
  int32 convertedLayout_ = -1;
  bool keepAlpha_ = false;
  bool headerWritten_ = false;
  // Frames with alpha for a picture format other than ARGB pass through ARGB here first.
  uint8_t* argb_ = nullptr;
  int argbStride_ = 0;
};

int GeMovieWriter::WritePacket(void* opaque, uint8_t* data, int size)
{
  auto* self = static_cast<GeMovieWriter*>(opaque);
  // A muxer that seeks back to patch its header rewrites bytes below length_. The max keeps the
  // length from shrinking.
  if (self->ioFailed_ || !self->file_.WriteAt(self->position_, data, size)) {
    self->ioFailed_ = true;
    return AVERROR(EIO);
  }
  self->position_ += size;
  self->length_ = std::max(self->length_, self->position_);
  return size;
}

// AVSEEK_SIZE returns length_, and the AVSEEK_FORCE bit is ignored. For example, with length_
// 1000, SEEK_END and offset -8 place the cursor at 992.
int64_t GeMovieWriter::Seek(void* opaque, int64_t offset, int whence)
{
  auto* self = static_cast<GeMovieWriter*>(opaque);
  if (whence & AVSEEK_SIZE) return self->length_;
  int64 base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: base = self->position_; break;
    case SEEK_END: base = self->length_; break;
    default: return AVERROR(EINVAL);
  }
  // A target before the start of the file is refused and leaves the cursor where it was.
  if (base + offset < 0) return AVERROR(EINVAL);
  self->position_ = base + offset;
  return self->position_;
}

int32 GeMovieWriter::Open(const std::string& path, const GeMovieFormat& format)
{
  // format_ is stored before validation; Append compares frame sizes against it.
  format_ = format;
  if (format.width <= 0 || format.height <= 0 || format.timeScale <= 0 || format.frameDuration <= 0)
    return -4;
  const AVCodecID id = CodecOfTag(format.container, format.codec);
  const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
  if (!codec) return -4;
  // The save file is opened only after the codec checks, so a rejected format never creates one.
  if (!file_.OpenSave(path.c_str())) return -4;

  int error = avformat_alloc_output_context2(&muxer_, nullptr, ContainerName(format.container), nullptr);
  if (error < 0 || !muxer_) return ResultOf(error);
  auto* ioBuffer = static_cast<uint8_t*>(av_malloc(IO_BUFFER_SIZE));
  if (!ioBuffer) return -3;
  io_ = avio_alloc_context(ioBuffer, IO_BUFFER_SIZE, 1, this, nullptr, WritePacket, Seek);
  if (!io_) {
    av_free(ioBuffer);
    return -3;
  }
  muxer_->pb = io_;
  // With the custom-I/O flag, the muxer leaves pb to its owner. Free releases io_ itself.
  muxer_->flags |= AVFMT_FLAG_CUSTOM_IO;

  encoder_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!encoder_ || !frame_ || !packet_) return -3;
  pictureFormat_ = ChooseFormat(codec, format.depth);
  keepAlpha_ = format.depth >= 32 && HasAlpha(pictureFormat_);
  AVRational frameTime{format.frameDuration, format.timeScale};
  // Reduction keeps both terms within 1 << 30. For example, frameDuration 100 over timeScale 2500
  // becomes 1/25, and the encoder framerate becomes 25/1.
  av_reduce(&frameTime.num, &frameTime.den, frameTime.num, frameTime.den, 1 << 30);
  encoder_->width = format.width;
  encoder_->height = format.height;
  encoder_->pix_fmt = pictureFormat_;
  encoder_->time_base = frameTime;
  encoder_->framerate = av_inv_q(frameTime);
  encoder_->sample_aspect_ratio = AVRational{1, 1};
  encoder_->thread_count = format.threads;
  if (format.keyInterval > 0) encoder_->gop_size = format.keyInterval;
  // A positive bit rate wins over the quantiser. A quantiser outside 1 to 31 is clamped first, so
  // 40 becomes 31 before it is scaled to lambda.
  if (format.bitRate > 0) {
    encoder_->bit_rate = format.bitRate;
  } else if (format.quantiser > 0) {
    encoder_->flags |= AV_CODEC_FLAG_QSCALE;
    encoder_->global_quality = FF_QP2LAMBDA * std::clamp(format.quantiser, 1, 31);
  }
  if (muxer_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // The encoder refuses sizes and rates it cannot code here: that is the codec error of the size.
  error = avcodec_open2(encoder_, codec, nullptr);
  if (error < 0) return ResultOf(error);

  stream_ = avformat_new_stream(muxer_, nullptr);
  if (!stream_) return -3;
  error = avcodec_parameters_from_context(stream_->codecpar, encoder_);
  if (error < 0) return ResultOf(error);
  // The caller's tag, swapped into library byte order, is stored so the container writes exactly
  // that tag.
  stream_->codecpar->codec_tag = LibraryTag(format.codec);
  stream_->avg_frame_rate = encoder_->framerate;
  stream_->r_frame_rate = encoder_->framerate;
  AVDictionary* options = nullptr;
  if (format.container == GE_MOVIE_CONTAINER_MOV) {
    // The media clock is the movie's own: timeScale units a second, frameDuration units a frame.
    stream_->time_base = AVRational{1, format.timeScale};
    av_dict_set_int(&options, "video_track_timescale", format.timeScale, 0);
  } else {
    // AVI counts one unit per frame, so encoder and stream clocks match.
    stream_->time_base = frameTime;
  }
  // The muxer may replace stream_->time_base while writing the header. Drain rescales to whatever
  // value remains afterwards.
  error = avformat_write_header(muxer_, &options);
  av_dict_free(&options);
  if (error < 0) return ResultOf(error);
  // From here on, Free writes a trailer so the muxer releases what it holds.
  headerWritten_ = true;

  const int size = av_image_get_buffer_size(pictureFormat_, format.width, format.height, FRAME_ALIGN);
  if (size < 0) return -4;
  // Each buffer holds the aligned image, 64 bytes of slack for the start alignment in Append, and
  // the library's input padding.
  pool_ = av_buffer_pool_init(size_t(size) + FRAME_ALIGN + AV_INPUT_BUFFER_PADDING_SIZE, av_buffer_alloc);
  if (!pool_) return -3;
  if (keepAlpha_ && pictureFormat_ != AV_PIX_FMT_ARGB) {
    // For example, a width of 100 gives 400 bytes of ARGB per row, padded to 448.
    argbStride_ = FFALIGN(format.width * 4, FRAME_ALIGN);
    argb_ = static_cast<uint8_t*>(av_malloc(size_t(argbStride_) * size_t(format.height)));
    if (!argb_) return -3;
  }
  return 1;
}

namespace {

// Alpha, red, green, blue bytes from a frame of any layout and its alpha plane (opaque without one).
void ComposeArgb(const GeMovieFrame& f, uint8_t* out, int outStride)
{
  // BGR0 pixels step 4 bytes; RGB24, BGR24 and any other layout step 3. Only RGB24 keeps red
  // first.
  const int32 step = f.layout == GE_MOVIE_PIXELS_BGR0 ? 4 : 3;
  const bool bgr = f.layout != GE_MOVIE_PIXELS_RGB24;
  for (int32 y = 0; y < f.height; ++y) {
    const uchar* p = f.pixels + y * f.stride;
    const uchar* a = f.alpha ? f.alpha + y * f.alphaStride : nullptr;
    uint8_t* o = out + int64(y) * outStride;
    for (int32 x = 0; x < f.width; ++x, p += step, o += 4) {
      o[0] = a ? a[x] : 255;
      o[1] = bgr ? p[2] : p[0];
      o[2] = p[1];
      o[3] = bgr ? p[0] : p[2];
    }
  }
}

} // namespace

// Alpha is kept in one of two ways. For ARGB the frame is written straight into the pool buffer;
// otherwise it goes through the ARGB scratch and the converter. Frames without alpha are converted
// directly from their own layout.
int32 GeMovieWriter::Convert(const GeMovieFrame& f)
{
  if (keepAlpha_) {
    if (pictureFormat_ == AV_PIX_FMT_ARGB) {
      ComposeArgb(f, frame_->data[0], frame_->linesize[0]);
      return 1;
    }
    ComposeArgb(f, argb_, argbStride_);
    // The cached context is rebuilt only when the source changes. Widths and heights are fixed by
    // Append's size check.
    if (convertedLayout_ != -2) {
      converter_ = sws_getCachedContext(converter_, f.width, f.height, AV_PIX_FMT_ARGB, f.width, f.height,
                                        pictureFormat_, SWS_BICUBIC, nullptr, nullptr, nullptr);
      convertedLayout_ = -2;
    }
    if (!converter_) return -3;
    const uint8_t* planes[1] = {argb_};
    const int strides[1] = {argbStride_};
    sws_scale(converter_, planes, strides, 0, f.height, frame_->data, frame_->linesize);
    return 1;
  }
  if (convertedLayout_ != f.layout) {
    converter_ = sws_getCachedContext(converter_, f.width, f.height, SourceFormat(f.layout), f.width,
                                      f.height, pictureFormat_, SWS_BICUBIC, nullptr, nullptr, nullptr);
    convertedLayout_ = f.layout;
  }
  if (!converter_) return -3;
  const uint8_t* planes[1] = {f.pixels};
  const int strides[1] = {int(f.stride)};
  sws_scale(converter_, planes, strides, 0, f.height, frame_->data, frame_->linesize);
  return 1;
}

int32 GeMovieWriter::Drain()
{
  for (;;) {
    const int error = avcodec_receive_packet(encoder_, packet_);
    // EAGAIN means the encoder wants more input and EOF means a flush has finished; both are
    // normal ends of the loop.
    if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return 1;
    if (error < 0) return ResultOf(error);
    // A packet without a duration is given one frame. In MOV with a 1/600 stream clock and frames
    // of 1/30, that becomes 20 units after rescaling.
    if (packet_->duration == 0) packet_->duration = 1;
    av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    const int written = av_write_frame(muxer_, packet_);
    av_packet_unref(packet_);
    // av_write_frame can report success while a write inside it failed, so the sticky I/O flag is
    // checked too.
    if (written < 0 || ioFailed_) return ResultOf(written < 0 ? written : AVERROR(EIO));
  }
}

int32 GeMovieWriter::Append(const GeMovieFrame& f)
{
  // Frames must match the size given to Open and must carry pixels.
  if (f.width != format_.width || f.height != format_.height || !f.pixels) return -4;
  // The encoder may still hold the last frame's buffer; the pool hands back one it has released.
  av_frame_unref(frame_);
  frame_->format = pictureFormat_;
  frame_->width = format_.width;
  frame_->height = format_.height;
  frame_->buf[0] = av_buffer_pool_get(pool_);
  if (!frame_->buf[0]) return -3;
  // The pointer is rounded up to the next 64-byte boundary, using the slack allocated in Open.
  uint8_t* start = reinterpret_cast<uint8_t*>(FFALIGN(uintptr_t(frame_->buf[0]->data), FRAME_ALIGN));
  if (av_image_fill_arrays(frame_->data, frame_->linesize, start, pictureFormat_, format_.width,
                           format_.height, FRAME_ALIGN) < 0)
    return -4;
  const int32 converted = Convert(f);
  if (converted != 1) return converted;
  // pts counts frames in the encoder's time base, one unit per frame.
  frame_->pts = frames;
  frame_->quality = encoder_->global_quality;
  frame_->pict_type = AV_PICTURE_TYPE_NONE;
  const int error = avcodec_send_frame(encoder_, frame_);
  if (error < 0) return ResultOf(error);
  const int32 drained = Drain();
  if (drained != 1) return drained;
  // frames grows only on full success, so a failed Append does not skip a pts.
  ++frames;
  return 1;
}

int32 GeMovieWriter::Finish()
{
  // With no frames, Finish returns 0 and writes no trailer. A second Finish after a trailer has
  // been written returns -4.
  if (frames == 0 || !headerWritten_) return frames == 0 ? 0 : -4;
  // A null frame starts the flush; Drain then runs until EOF.
  int error = avcodec_send_frame(encoder_, nullptr);
  if (error < 0) return ResultOf(error);
  const int32 drained = Drain();
  if (drained != 1) return drained;
  error = av_write_trailer(muxer_);
  // Cleared before the error check so Free never writes a second trailer.
  headerWritten_ = false;
  if (error < 0) return ResultOf(error);
  // Bytes still in the avio buffer reach WritePacket only with this flush, so the failure checks
  // come after it.
  avio_flush(io_);
  if (ioFailed_ || io_->error < 0) return -4;
  return 1;
}

void GeMovieWriter::Free()
{
  if (headerWritten_) {
    // Frees what the muxer holds; the bytes go into a file that is discarded.
    av_write_trailer(muxer_);
    headerWritten_ = false;
  }
  sws_freeContext(converter_);
  converter_ = nullptr;
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&encoder_);
  av_buffer_pool_uninit(&pool_);
  av_freep(&argb_);
  if (io_) {
    // The buffer is freed through the context, whose buffer pointer may differ from the one Open
    // allocated.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  if (muxer_) {
    // pb is detached first, so freeing the muxer leaves the already-freed I/O context alone.
    muxer_->pb = nullptr;
    avformat_free_context(muxer_);
    muxer_ = nullptr;
  }
}

int32 GeMovieWriterOpen(GeMovieWriter** out, const Filename& name, const GeMovieFormat& format)
{
  if (!out) return -4;
  *out = nullptr;
  std::string path;
  if (!GeGetSystemPath(name, &path)) return -4;
  // Every library call below runs inside a GeCodecCall scope, as in the other entry points.
  GeRouteCodecReports();
  auto* writer = new (std::nothrow) GeMovieWriter;
  if (!writer) return -3;
  int32 result;
  {
    GeCodecCall call;
    result = writer->Open(path, format);
  }
  // On failure the half-opened writer is freed and its save file abandoned, leaving *out null.
  if (result != 1) {
    GeMovieWriterDiscard(&writer);
    return result;
  }
  *out = writer;
  return 1;
}

int32 GeMovieWriterAppend(GeMovieWriter* writer, const GeMovieFrame& frame)
{
  if (!writer) return -4;
  GeCodecCall call;
  return writer->Append(frame);
}

int32 GeMovieWriterClose(GeMovieWriter** writer)
{
  // A null handle, or a handle already closed, returns 0.
  if (!writer || !*writer) return 0;
  GeMovieWriter* w = *writer;
  *writer = nullptr;
  int32 result;
  {
    GeCodecCall call;
    result = w->Finish();
    w->Free();
  }
  // Only a whole movie takes the old file's place.
  if (result == 1 && !w->Commit()) result = -4;
  if (result != 1) w->Abandon();
  delete w;
  return result;
}

// Drops the movie without writing a trailer for the target: the saved file is abandoned and the
// handle nulled.
void GeMovieWriterDiscard(GeMovieWriter** writer)
{
  if (!writer || !*writer) return;
  {
    GeCodecCall call;
    (*writer)->Free();
  }
  (*writer)->Abandon();
  delete *writer;
  *writer = nullptr;
}

// A null writer counts 0 frames.
int32 GeMovieWriterFrameCount(const GeMovieWriter* writer) { return writer ? writer->frames : 0; }

std::vector<GeMovieCodec> GeMovieListCodecs(int32 container)
{
  std::vector<GeMovieCodec> list;
  GeCodecCall call;
  const AVOutputFormat* muxer = av_guess_format(ContainerName(container), nullptr, nullptr);
  if (!muxer) return list;
  const AVCodecTag* tables[] = {ContainerTags(container), nullptr};
  void* cursor = nullptr;
  while (const AVCodec* codec = av_codec_iterate(&cursor)) {
    if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO) continue;
    if (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) continue;
    unsigned int tag = 0;
    // A codec is skipped when the container's table has no tag for it or its tag is 0.
    if (!av_codec_get_tag2(tables, codec->id, &tag) || tag == 0) continue;
    // A codec is kept only when the muxer answers 1, meaning it can store the codec at normal
    // compliance.
    if (avformat_query_codec(muxer, codec->id, FF_COMPLIANCE_NORMAL) != 1) continue;
    // One entry per codec: the first encoder the library offers for it.
    const uint32 ours = LibraryTag(tag);
    // Several encoders can map to one tag; only the first one iterated is listed.
    if (std::any_of(list.begin(), list.end(), [&](const GeMovieCodec& c) { return c.tag == ours; })) continue;
    list.push_back({ours, String(codec->long_name ? codec->long_name : codec->name)});
  }
  return list;
}

// True when a nonzero tag maps to a codec that has an encoder. Unlike GeMovieListCodecs, this does
// not ask the muxer.
bool GeMovieCanEncode(int32 container, uint32 tag)
{
  GeCodecCall call;
  const AVCodecID id = CodecOfTag(container, tag);
  return id != AV_CODEC_ID_NONE && avcodec_find_encoder(id) != nullptr;
}
