// Reading movies and pictures through the movie library: the timing rules come from the containers'
// own headers (ge_movie_headers), the frames from the library's demuxers and decoders, fed from the
// program's own file access.
#include "system/ge_movie_reader.h"

#include <cstring>
#include <limits>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "foundation/ge_filename.h"
#include "system/ge_byte_swap.h"
#include "system/ge_codec_call.h"
#include "system/ge_movie_headers.h"

namespace {

constexpr int32 IO_BUFFER_SIZE = 32768;
constexpr int32 DIB_HEADER_SIZE = 40;

bool IsStillDemuxer(const AVInputFormat* format, bool gifIsStill)
{
  const std::string name = format && format->name ? format->name : "";
  const auto ends = [&](const char* tail) {
    const size_t n = std::strlen(tail);
    return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
  };
  return name == "image2" || ends("_pipe") || (gifIsStill && name == "gif");
}

bool IsQuickTimeDemuxer(const AVInputFormat* format)
{
  return format && format->name && std::strncmp(format->name, "mov,", 4) == 0;
}

int32 ErrorResult(int error) { return error == AVERROR(ENOMEM) ? GE_MOVIE_MEMORY : GE_MOVIE_UNREADABLE; }

// A demuxer and a decoder on the first video stream of a file. Used inside a GeCodecCall.
class MovieDecoder
{
public:
  ~MovieDecoder()
  {
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
  }

  GeMovieSource& Source() { return source_; }
  AVStream* Stream() const { return format_->streams[stream_]; }
  const AVInputFormat* Format() const { return format_->iformat; }

  // Opens the container (forced: that demuxer only) and finds the first video stream; with a decoder
  // when decode is set.
  int32 Open(const Filename& name, const AVInputFormat* forced, bool decode)
  {
    GeRouteCodecReports();
    int32 result = source_.Open(name);
    if (result != GE_MOVIE_OK) return result;
    auto* buffer = static_cast<uchar*>(av_malloc(IO_BUFFER_SIZE));
    if (!buffer) return GE_MOVIE_MEMORY;
    io_ = avio_alloc_context(buffer, IO_BUFFER_SIZE, 0, this, ReadPacket, nullptr, SeekTo);
    if (!io_) {
      av_free(buffer);
      return GE_MOVIE_MEMORY;
    }
    format_ = avformat_alloc_context();
    if (!format_) return GE_MOVIE_MEMORY;
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Playlists and references would open further names: they get none.
    format_->io_open = RefuseOpen;
    int error = avformat_open_input(&format_, "", forced, nullptr);
    if (error < 0) return ErrorResult(error);
    stream_ = FindVideoStream();
    if (stream_ < 0 && (format_->ctx_flags & AVFMTCTX_NOHEADER) != 0) {
      if ((error = avformat_find_stream_info(format_, nullptr)) < 0) return ErrorResult(error);
      stream_ = FindVideoStream();
    }
    if (stream_ < 0) return GE_MOVIE_NO_VIDEO;
    return decode ? OpenDecoder() : GE_MOVIE_OK;
  }

  // Decodes the frame whose timestamp is the last at or before target (the first frame when all come
  // later); target none: the first frame.
  int32 Decode(int64 target, AVFrame* frame)
  {
    AVPacket* packet = av_packet_alloc();
    AVFrame* work = av_frame_alloc();
    if (!packet || !work) {
      av_packet_free(&packet);
      av_frame_free(&work);
      return GE_MOVIE_MEMORY;
    }
    if (target != AV_NOPTS_VALUE && av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) >= 0)
      avcodec_flush_buffers(codec_);
    int32 result = GE_MOVIE_UNREADABLE;
    bool have = false, done = false, draining = false;
    int64 last = AV_NOPTS_VALUE;
    while (!done) {
      if (!draining) {
        const int error = av_read_frame(format_, packet);
        if (error == AVERROR(ENOMEM)) {
          result = GE_MOVIE_MEMORY;
          break;
        }
        if (error < 0) {
          draining = true;
          avcodec_send_packet(codec_, nullptr);
        } else if (packet->stream_index != stream_ || packet->size == 0) {
          av_packet_unref(packet);
          continue;
        } else {
          const int sent = avcodec_send_packet(codec_, packet);
          av_packet_unref(packet);
          if (sent == AVERROR(ENOMEM)) {
            result = GE_MOVIE_MEMORY;
            break;
          }
          // A damaged packet is passed over: the next key frame decodes again.
        }
      }
      for (;;) {
        const int got = avcodec_receive_frame(codec_, work);
        if (got == AVERROR(EAGAIN)) break;
        if (got < 0) {
          if (draining) done = true;
          if (got == AVERROR(ENOMEM)) result = GE_MOVIE_MEMORY;
          break;
        }
        int64 stamp = work->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE) stamp = last == AV_NOPTS_VALUE ? 0 : last + 1;
        last = stamp;
        if (have && target != AV_NOPTS_VALUE && stamp > target) {
          done = true;
          av_frame_unref(work);
          break;
        }
        av_frame_unref(frame);
        av_frame_move_ref(frame, work);
        have = true;
        if (target == AV_NOPTS_VALUE || stamp >= target) {
          done = true;
          break;
        }
      }
      if (result == GE_MOVIE_MEMORY) break;
    }
    av_packet_free(&packet);
    av_frame_free(&work);
    if (result == GE_MOVIE_MEMORY) return result;
    return have ? GE_MOVIE_OK : GE_MOVIE_UNREADABLE;
  }

private:
  static int ReadPacket(void* opaque, uint8_t* buffer, int size)
  {
    auto* self = static_cast<MovieDecoder*>(opaque);
    const int64 n = self->source_.ReadAt(self->position_, buffer, size);
    if (n < 0) return AVERROR(EIO);
    if (n == 0) return AVERROR_EOF;
    self->position_ += n;
    return int(n);
  }

  static int64_t SeekTo(void* opaque, int64_t offset, int whence)
  {
    auto* self = static_cast<MovieDecoder*>(opaque);
    const int64 length = self->source_.Length();
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return length;
      case SEEK_SET: break;
      case SEEK_CUR: offset += self->position_; break;
      case SEEK_END: offset += length; break;
      default: return -1;
    }
    if (offset < 0) return -1;
    self->position_ = offset;
    return offset;
  }

  static int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
  {
    return AVERROR(EPERM);
  }

  int FindVideoStream() const
  {
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      const AVStream* s = format_->streams[i];
      if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
          (s->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
        return int(i);
    }
    return -1;
  }

  int32 OpenDecoder()
  {
    const AVCodecParameters* parameters = Stream()->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) return GE_MOVIE_UNREADABLE;
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_) return GE_MOVIE_MEMORY;
    const int error = avcodec_parameters_to_context(codec_, parameters);
    if (error < 0) return ErrorResult(error);
    codec_->thread_count = 1;
    codec_->max_pixels = GE_MOVIE_MAX_PIXELS;
    codec_->pkt_timebase = Stream()->time_base;
    const int opened = avcodec_open2(codec_, decoder, nullptr);
    return opened < 0 ? ErrorResult(opened) : GE_MOVIE_OK;
  }

  GeMovieSource source_;
  int64 position_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  int stream_ = -1;
};

// The frame count of the opened movie and the timestamp of frame index in its stream's time base.
struct MovieTiming
{
  int64 frames = 0;
  int64 (*stamp)(const AVStream*, int64) = nullptr;
};

int64 StampPerFrame(const AVStream* stream, int64 index)
{
  const int64 start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  return start + index; // AVI: one unit of the time base per frame
}

int64 StampFromRate(const AVStream* stream, int64 index)
{
  const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return AV_NOPTS_VALUE;
  const int64 start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  return start + av_rescale_q(index, av_inv_q(rate), stream->time_base);
}

// The index holds one entry per sample in decoding order; without reordering that is the order shown.
int64 StampFromIndex(const AVStream* stream, int64 index)
{
  AVStream* s = const_cast<AVStream*>(stream);
  if (index < avformat_index_get_entries_count(s))
    if (const AVIndexEntry* entry = avformat_index_get_entry(s, int(index))) return entry->timestamp;
  return StampFromRate(stream, index);
}

// The timing rules of the container: an AVI's from its stream header (no length or scale: unreadable), a
// QuickTime movie's from its video track (no track, samples or time scales: no video), any other
// container's from what the library knows of the stream.
int32 ReadTiming(MovieDecoder& movie, int32 kind, MovieTiming* timing)
{
  AVStream* stream = movie.Stream();
  // An AVI file follows the AVI rules whichever loader reads it.
  if (kind == GE_MOVIE_AVI || std::strcmp(movie.Format()->name, "avi") == 0) {
    const GeAviTiming avi = GeReadAviTiming(movie.Source());
    if (!avi.found || avi.length == 0 || avi.scale == 0) return GE_MOVIE_UNREADABLE;
    timing->frames = avi.length;
    timing->stamp = StampPerFrame;
    return GE_MOVIE_OK;
  }
  if (IsQuickTimeDemuxer(movie.Format())) {
    const GeQuickTimeTiming qt = GeReadQuickTimeTiming(movie.Source());
    if (!qt.video || qt.samples == 0 || qt.movieScale == 0 || qt.mediaScale == 0) return GE_MOVIE_NO_VIDEO;
    timing->frames = int64(qt.samples);
    timing->stamp = avformat_index_get_entries_count(stream) > 0 ? StampFromIndex : StampFromRate;
    return GE_MOVIE_OK;
  }
  timing->frames = stream->nb_frames;
  if (timing->frames <= 0 && stream->duration > 0 && stream->avg_frame_rate.num > 0)
    timing->frames = av_rescale_q(stream->duration, stream->time_base, av_inv_q(stream->avg_frame_rate));
  if (timing->frames <= 0) return GE_MOVIE_NO_VIDEO;
  timing->stamp = avformat_index_get_entries_count(stream) >= timing->frames ? StampFromIndex : StampFromRate;
  return GE_MOVIE_OK;
}

// How a decoded frame is laid out in the packed bitmap.
struct PackedLayout
{
  int32 depth = 24;
  AVPixelFormat convert = AV_PIX_FMT_BGR24; // what the converter makes of the frame
  int32 colours = 0;
  bool alpha = false;
  bool palette = false; // the frame's own colour table
  bool mono = false;    // grey converted to two colours
};

PackedLayout ChooseLayout(const AVPixFmtDescriptor* desc, int32 kind)
{
  PackedLayout layout;
  const bool paletted = (desc->flags & AV_PIX_FMT_FLAG_PAL) != 0;
  const bool grey = !paletted && desc->nb_components == 1;
  const bool rgb = (desc->flags & AV_PIX_FMT_FLAG_RGB) != 0;
  const bool carriesAlpha = !paletted && (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
  const int32 bits = av_get_bits_per_pixel(desc);
  if (kind == GE_MOVIE_QUICKTIME) {
    // A QuickTime movie is drawn into a 32-bit world: rows of 24 bits, perhaps an alpha channel.
    layout.alpha = carriesAlpha;
    layout.convert = carriesAlpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    return layout;
  }
  if (paletted) {
    layout.depth = 8;
    layout.convert = AV_PIX_FMT_NONE;
    layout.colours = 256;
    layout.palette = true;
  } else if (grey) {
    // Depths round up to 4 or 8 bits with a grey colour table.
    layout.mono = kind == GE_MOVIE_PICTURE && bits == 1;
    layout.depth = layout.mono ? 4 : 8;
    layout.colours = layout.mono ? 2 : 256;
    layout.convert = AV_PIX_FMT_GRAY8;
  } else if (kind == GE_MOVIE_PICTURE && rgb && !carriesAlpha && bits <= 16) {
    layout.depth = 16;
    layout.convert = AV_PIX_FMT_RGB555LE;
  } else if (kind == GE_MOVIE_PICTURE && carriesAlpha) {
    layout.alpha = true;
    layout.convert = AV_PIX_FMT_BGRA;
  }
  return layout;
}

int64 PackedStride(int32 width, int32 depth) { return ((int64(width) * depth + 31) / 32) * 4; }

// Converts the frame into the packed bitmap (and the alpha plane) of the layout.
int32 PackFrame(const AVFrame* frame, int32 kind, GeMoviePicture* out)
{
  const int32 w = frame->width, h = frame->height;
  if (w < 1 || h < 1 || w > GE_MOVIE_MAX_SIDE || h > GE_MOVIE_MAX_SIDE || int64(w) * h > GE_MOVIE_MAX_PIXELS)
    return GE_MOVIE_UNREADABLE;
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
  if (!desc) return GE_MOVIE_UNREADABLE;
  PackedLayout layout = ChooseLayout(desc, kind);

  // The frame in the converter's format, top row first.
  uint8_t* data[4] = {};
  int lines[4] = {};
  const uint8_t* rows = frame->data[0];
  int64 rowBytes = frame->linesize[0];
  if (layout.convert != AV_PIX_FMT_NONE) {
    if (av_image_alloc(data, lines, w, h, layout.convert, 32) < 0) return GE_MOVIE_MEMORY;
    SwsContext* scaler = sws_getContext(w, h, AVPixelFormat(frame->format), w, h, layout.convert, SWS_BICUBIC,
                                        nullptr, nullptr, nullptr);
    if (!scaler) {
      av_freep(&data[0]);
      return GE_MOVIE_UNREADABLE;
    }
    sws_scale(scaler, frame->data, frame->linesize, 0, h, data, lines);
    sws_freeContext(scaler);
    rows = data[0];
    rowBytes = lines[0];
  }
  struct Release
  {
    uint8_t** data;
    ~Release() { av_freep(&data[0]); }
  } release{data};

  if (layout.alpha && kind == GE_MOVIE_QUICKTIME) {
    // A movie whose pixels are all fully transparent has no real alpha: drawn as the 32-bit world.
    bool any = false;
    for (int32 y = 0; y < h && !any; ++y)
      for (int32 x = 0; x < w && !any; ++x) any = rows[y * rowBytes + 4 * x + 3] != 0;
    layout.alpha = any;
  }

  const int32 depth = layout.depth;
  const int64 stride = PackedStride(w, depth);
  const int64 tableBytes = 4 * int64(layout.colours);
  const int64 size = DIB_HEADER_SIZE + tableBytes + stride * h;
  out->packed.reset(new (std::nothrow) uchar[size_t(size)]);
  if (!out->packed) return GE_MOVIE_MEMORY;
  if (layout.alpha) {
    out->alpha.reset(new (std::nothrow) uchar[size_t(w) * size_t(h)]);
    if (!out->alpha) return GE_MOVIE_MEMORY;
  } else {
    out->alpha.reset();
  }
  uchar* p = out->packed.get();
  std::memset(p, 0, size_t(DIB_HEADER_SIZE + tableBytes));
  GePutLE32(p, DIB_HEADER_SIZE);
  GePutLE32(p + 4, uint32(w));
  GePutLE32(p + 8, uint32(h));
  GePutLE16(p + 12, 1);
  GePutLE16(p + 14, uint32(depth));
  GePutLE32(p + 20, uint32(stride * h));
  GePutLE32(p + 32, uint32(layout.colours));
  uchar* table = p + DIB_HEADER_SIZE;
  for (int32 i = 0; i < layout.colours; ++i) {
    uint32 rgb = 0;
    if (layout.palette)
      rgb = reinterpret_cast<const uint32*>(frame->data[1])[i] & 0xFFFFFF;
    else if (layout.mono)
      rgb = i ? 0xFFFFFF : 0;
    else
      rgb = uint32(i) * 0x010101;
    table[4 * i] = uchar(rgb);
    table[4 * i + 1] = uchar(rgb >> 8);
    table[4 * i + 2] = uchar(rgb >> 16);
  }
  uchar* pixels = table + tableBytes;
  for (int32 y = 0; y < h; ++y) {
    const uint8_t* src = rows + y * rowBytes;
    uchar* dst = pixels + (h - 1 - y) * stride;
    std::memset(dst, 0, size_t(stride));
    if (layout.mono) {
      for (int32 x = 0; x < w; ++x)
        if (src[x] >= 128) dst[x / 2] |= uchar(x % 2 ? 0x01 : 0x10);
    } else if (layout.convert == AV_PIX_FMT_BGRA) {
      uchar* alpha = layout.alpha ? out->alpha.get() + int64(y) * w : nullptr;
      for (int32 x = 0; x < w; ++x) {
        std::memcpy(dst + 3 * x, src + 4 * x, 3);
        if (alpha) alpha[x] = src[4 * x + 3];
      }
    } else {
      std::memcpy(dst, src, size_t(w) * size_t(depth / 8));
    }
  }
  out->packedSize = size;
  out->width = w;
  out->height = h;
  return GE_MOVIE_OK;
}

const AVInputFormat* ForcedFormat(int32 kind)
{
  return kind == GE_MOVIE_AVI ? av_find_input_format("avi") : nullptr;
}

// Whether the opened container suits the kind: a picture is a still picture, a movie is not one.
bool Suits(const MovieDecoder& movie, int32 kind)
{
  if (kind == GE_MOVIE_PICTURE) return IsStillDemuxer(movie.Format(), true);
  return !IsStillDemuxer(movie.Format(), false);
}

} // namespace

bool GeMovieIsPicture(const Filename& name, const uchar* head, int32 length)
{
  if (!head || length <= 0) return false;
  // The probes read up to their padding past the bytes given.
  std::string bytes(reinterpret_cast<const char*>(head), size_t(length));
  bytes.append(AVPROBE_PADDING_SIZE, '\0');
  AVProbeData probe = {};
  probe.filename = "";
  probe.buf = reinterpret_cast<unsigned char*>(bytes.data());
  probe.buf_size = length;
  int score = AVPROBE_SCORE_RETRY;
  GeCodecCall call;
  if (const AVInputFormat* format = av_probe_input_format2(&probe, 1, &score))
    return IsStillDemuxer(format, true);
  // Some pictures (JPEG among them) tell what they are only further in than the head.
  MovieDecoder picture;
  return picture.Open(name, nullptr, false) == GE_MOVIE_OK && Suits(picture, GE_MOVIE_PICTURE);
}

bool GeMovieOpensAsMovie(const Filename& name)
{
  GeCodecCall call;
  MovieDecoder movie;
  return movie.Open(name, nullptr, false) == GE_MOVIE_OK && Suits(movie, GE_MOVIE_QUICKTIME);
}

int32 GeMovieReadFrame(const Filename& name, int32 kind, int32 frame, GeMoviePicture* out)
{
  if (!out) return GE_MOVIE_UNREADABLE;
  if (name.GetMemoryMode() == FILENAME_DISK && !name.Content()) return GE_MOVIE_BAD_NAME;
  GeCodecCall call;
  MovieDecoder movie;
  int32 result = movie.Open(name, ForcedFormat(kind), true);
  if (result != GE_MOVIE_OK) return result;
  if (!Suits(movie, kind)) return GE_MOVIE_UNREADABLE;
  int64 target = AV_NOPTS_VALUE;
  if (kind != GE_MOVIE_PICTURE) {
    MovieTiming timing;
    if ((result = ReadTiming(movie, kind, &timing)) != GE_MOVIE_OK) return result;
    const int64 index = (int64(frame) % timing.frames + timing.frames) % timing.frames;
    target = timing.stamp(movie.Stream(), index);
  }
  AVFrame* decoded = av_frame_alloc();
  if (!decoded) return GE_MOVIE_MEMORY;
  result = movie.Decode(target, decoded);
  if (result == GE_MOVIE_OK) result = PackFrame(decoded, kind, out);
  av_frame_free(&decoded);
  return result;
}

bool GeMovieReadInfo(const Filename& name, int32* frames, int32* fps)
{
  GeMovieSource source;
  uchar head[16] = {};
  if (source.Open(name) != GE_MOVIE_OK || source.ReadAt(0, head, sizeof head) < 12) return false;
  uint64 count = 0, perSecond = 0;
  if (GeMovieHasAviHead(head, sizeof head)) {
    // Rate and scale as unsigned numbers, rounded to the nearest whole frame rate.
    const GeAviTiming avi = GeReadAviTiming(source);
    if (!avi.found || avi.length == 0 || avi.scale == 0) return false;
    count = avi.length;
    perSecond = (uint64(avi.rate) + avi.scale / 2) / avi.scale;
  } else {
    // Movies of the QuickTime family often begin with a file-type atom: any other file is walked as
    // atoms, and one that is none has no video track.
    const GeQuickTimeTiming qt = GeReadQuickTimeTiming(source);
    if (!qt.video || qt.samples == 0 || qt.mediaScale == 0 || qt.mediaDuration == 0) return false;
    count = qt.samples;
    const unsigned __int128 product = (unsigned __int128)qt.samples * qt.mediaScale;
    const unsigned __int128 rounded = (product + qt.mediaDuration / 2) / qt.mediaDuration;
    perSecond = rounded > std::numeric_limits<int32>::max() ? uint64(std::numeric_limits<int32>::max())
                                                            : uint64(rounded);
  }
  if (frames) *frames = int32(std::min<uint64>(count, uint64(std::numeric_limits<int32>::max())));
  if (fps) *fps = int32(std::min<uint64>(perSecond, uint64(std::numeric_limits<int32>::max())));
  return true;
}
