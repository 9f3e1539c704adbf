// Movie saving against the ffmpeg command line, one run each: 100 frames of 640 x 480 through the
// lossless MOV saver (1124) and the small AVI saver (1120), 20 through the big AVI saver (1121, whose
// codec is slow), and the command line encoding the same raw frames (written to a file first) with the
// same codec, settings and thread count. Goal: each within 1.25x of its peer. The peer's time is its
// whole run, start-up and reading the raw frames included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_temp_folder.h"
#include "bench_tools.h"
#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "system/ge_quicktime.h"

namespace {

constexpr int32 W = 640, H = 480, FPS = 25, FRAMES = 100, SLOW_FRAMES = 20;

// The frames as bitmaps and as one raw file of blue, green, red bytes, rows from the top.
struct Frames
{
  std::vector<std::unique_ptr<BaseBitmap>> bitmaps;
  std::string raw;
  bool ok = false;

  Frames()
  {
    QuickTimeInit();
    RegisterImageFormats();
    raw = BenchFolder("movie").Path("frames.bgr");
    FILE* file = std::fopen(raw.c_str(), "wb");
    if (!file) return;
    std::vector<uchar> rgb(size_t(W) * 3), bgr(size_t(W) * 3);
    uint32 seed = 4711;
    for (int32 n = 0; n < FRAMES; ++n) {
      auto bmp = std::make_unique<BaseBitmap>();
      if (bmp->Init(W, H, 24) != 1) return;
      // A moving gradient with a little noise: what rendered animations look like to a codec.
      for (int32 y = 0; y < H; ++y) {
        for (int32 x = 0; x < W; ++x) {
          seed = seed * 1664525u + 1013904223u;
          const int32 noise = int32(seed >> 30);
          rgb[3 * size_t(x)] = uchar(((x + n * 4) >> 2) + noise);
          rgb[3 * size_t(x) + 1] = uchar(((y + n * 2) >> 1) + noise);
          rgb[3 * size_t(x) + 2] = uchar(((x ^ y) >> 3) + n);
          bgr[3 * size_t(x)] = rgb[3 * size_t(x) + 2];
          bgr[3 * size_t(x) + 1] = rgb[3 * size_t(x) + 1];
          bgr[3 * size_t(x) + 2] = rgb[3 * size_t(x)];
        }
        bmp->SetLine(y, rgb.data(), 24);
        std::fwrite(bgr.data(), 1, bgr.size(), file);
      }
      bitmaps.push_back(std::move(bmp));
    }
    ok = std::fclose(file) == 0;
  }
};

Frames& GetFrames()
{
  static Frames frames;
  return frames;
}

void Ours(benchmark::State& state, int32 format, const char* leaf, int32 count)
{
  Frames& frames = GetFrames();
  if (!frames.ok) {
    state.SkipWithError("the frames could not be made");
    return;
  }
  const Filename name(BenchFolder("movie").Path(leaf).c_str());
  for (auto _ : state) {
    MovieSaver saver;
    BaseContainer settings;
    if (saver.Open(name, frames.bitmaps[0].get(), FPS, format, &settings, 0) != 1) {
      state.SkipWithError("the movie could not be opened");
      break;
    }
    for (int32 n = 0; n < count; ++n)
      if (saver.AppendFrame(frames.bitmaps[size_t(n)].get()) != 1) state.SkipWithError("a frame failed");
    saver.Close();
  }
  state.SetItemsProcessed(int64(state.iterations()) * count);
}

void Peer(benchmark::State& state, int32 count, const std::vector<std::string>& codec, const char* leaf)
{
  Frames& frames = GetFrames();
  const std::string tool = FindTool({"ffmpeg"});
  if (tool.empty() || !frames.ok) {
    state.SkipWithError("ffmpeg is not installed or the frames could not be made");
    return;
  }
  std::vector<std::string> command = {
    tool,       "-v",      "error",      "-y", "-f", "rawvideo", "-pix_fmt",  "bgr24",
    "-s",       "640x480", "-framerate", "25", "-i", frames.raw, "-frames:v", std::to_string(count),
    "-threads", "0"};
  command.insert(command.end(), codec.begin(), codec.end());
  command.push_back(BenchFolder("movie").Path(leaf));
  for (auto _ : state) {
    const double seconds = RunTimed(command);
    if (seconds < 0) {
      state.SkipWithError("ffmpeg failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(int64(state.iterations()) * count);
}

void BM_MovieLossless(benchmark::State& state) { Ours(state, FILTER_MOVIE_BIG, "ours.mov", FRAMES); }
void BM_FfmpegQtrle(benchmark::State& state)
{
  Peer(state, FRAMES, {"-c:v", "qtrle", "-pix_fmt", "rgb24", "-g", "1", "-video_track_timescale", "2500"},
       "ffmpeg.mov");
}
void BM_AviSmall(benchmark::State& state) { Ours(state, FILTER_AVI_SMALL, "ours-small.avi", FRAMES); }
void BM_FfmpegMpeg4(benchmark::State& state)
{
  Peer(state, FRAMES, {"-c:v", "mpeg4", "-vtag", "FMP4", "-pix_fmt", "yuv420p", "-q:v", "1", "-g", "7"},
       "ffmpeg-small.avi");
}
void BM_AviBig(benchmark::State& state) { Ours(state, FILTER_AVI_BIG, "ours-big.avi", SLOW_FRAMES); }
void BM_FfmpegCinepak(benchmark::State& state)
{
  Peer(state, SLOW_FRAMES, {"-c:v", "cinepak", "-pix_fmt", "rgb24", "-q:v", "1"}, "ffmpeg-big.avi");
}

#define PAIR(ours, theirs)                                                                                   \
  BENCHMARK(ours)->Iterations(1)->Unit(benchmark::kMillisecond);                                             \
  BENCHMARK(theirs)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)

PAIR(BM_MovieLossless, BM_FfmpegQtrle);
PAIR(BM_AviSmall, BM_FfmpegMpeg4);
PAIR(BM_AviBig, BM_FfmpegCinepak);

} // namespace

BENCHMARK_MAIN();
