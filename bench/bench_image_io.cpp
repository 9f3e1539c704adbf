// Image files against the programs people use for them, each pair in one run, all on one 8192 x 8192
// colour picture (smooth gradients with fine noise):
// - JPEG load against djpeg of the same file to PPM, JPEG save against cjpeg of the same pixels with the
//   same settings (quality 95, baseline, floating-point DCT); goal within 1.2x each;
// - 24-bit TIFF load and save, uncompressed and PackBits, against ImageMagick converting the same file to
//   raw RGB and raw RGB to the same kind of file; goal within 1.0x.
// The peers' times are their whole runs, start-up and file writing included. A pair whose tool is not
// installed is skipped.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_temp_folder.h"
#include "bench_tools.h"
#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"

namespace {

constexpr int32 SIDE = 8192;

// The picture, its raw and PPM forms and each format's file, made once.
struct Files
{
  BaseBitmap picture;
  std::string raw, ppm, jpeg, tiffPacked, tiffRaw;
  bool ok = false;

  Files()
  {
    RegisterImageFormats();
    if (picture.Init(SIDE, SIDE, 24) != 1) return;
    std::vector<uchar> row(size_t(SIDE) * 3);
    uint32 seed = 12345;
    const std::string folder = BenchFolder("image-io").Folder();
    raw = folder + "/in.rgb";
    ppm = folder + "/in.ppm";
    FILE* rawFile = std::fopen(raw.c_str(), "wb");
    FILE* ppmFile = std::fopen(ppm.c_str(), "wb");
    if (!rawFile || !ppmFile) return;
    std::fprintf(ppmFile, "P6\n%d %d\n255\n", SIDE, SIDE);
    for (int32 y = 0; y < SIDE; ++y) {
      for (int32 x = 0; x < SIDE; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int32 noise = int32(seed >> 29);
        row[3 * size_t(x)] = uchar((x >> 5) + noise);
        row[3 * size_t(x) + 1] = uchar((y >> 5) + noise);
        row[3 * size_t(x) + 2] = uchar(((x + y) >> 6) + noise);
      }
      picture.SetLine(y, row.data(), 24);
      std::fwrite(row.data(), 1, row.size(), rawFile);
      std::fwrite(row.data(), 1, row.size(), ppmFile);
    }
    std::fclose(rawFile);
    std::fclose(ppmFile);
    jpeg = folder + "/ours.jpg";
    tiffPacked = folder + "/ours.tif";
    tiffRaw = folder + "/raw.tif";
    ok = picture.Save(Filename(jpeg.c_str()), FILTER_JPG, nullptr, 0) == 1 &&
         picture.Save(Filename(tiffPacked.c_str()), FILTER_TIF, nullptr, 0) == 1;
    const std::string magick = FindImageMagick();
    if (!magick.empty())
      RunTimed({magick, "-size", "8192x8192", "-depth", "8", "rgb:" + raw, "-compress", "none", tiffRaw});
  }
};

Files& GetFiles()
{
  static Files files;
  return files;
}

void Load(benchmark::State& state, const std::string& path)
{
  Files& files = GetFiles();
  if (!files.ok || path.empty() || access(path.c_str(), R_OK) != 0) {
    state.SkipWithError("the picture could not be made");
    return;
  }
  for (auto _ : state) {
    BaseBitmap bmp;
    if (bmp.Load(Filename(path.c_str())) != 1) state.SkipWithError("load failed");
  }
  state.SetItemsProcessed(int64(state.iterations()) * SIDE * SIDE);
}

void Save(benchmark::State& state, int32 format, const char* leaf, BaseContainer* settings = nullptr)
{
  Files& files = GetFiles();
  if (!files.ok) {
    state.SkipWithError("the picture could not be made");
    return;
  }
  const std::string path = BenchFolder("image-io").Path(leaf);
  for (auto _ : state)
    if (files.picture.Save(Filename(path.c_str()), format, settings, 0) != 1)
      state.SkipWithError("save failed");
  state.SetItemsProcessed(int64(state.iterations()) * SIDE * SIDE);
}

// One timed run of a tool per iteration.
void Peer(benchmark::State& state, const std::string& tool, const std::vector<std::string>& arguments)
{
  Files& files = GetFiles();
  if (tool.empty()) {
    state.SkipWithError("the tool is not installed: pair skipped");
    return;
  }
  if (!files.ok) {
    state.SkipWithError("the picture could not be made");
    return;
  }
  std::vector<std::string> command = {tool};
  command.insert(command.end(), arguments.begin(), arguments.end());
  for (auto _ : state) {
    const double seconds = RunTimed(command);
    if (seconds < 0) {
      state.SkipWithError("the tool failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(int64(state.iterations()) * SIDE * SIDE);
}

std::string Out(const char* leaf) { return BenchFolder("image-io").Path(leaf); }

void BM_JpegLoad(benchmark::State& state) { Load(state, GetFiles().jpeg); }
void BM_DjpegLoad(benchmark::State& state)
{
  Peer(state, FindTool({"djpeg"}), {"-ppm", "-outfile", Out("djpeg.ppm"), GetFiles().jpeg});
}
void BM_JpegSave(benchmark::State& state) { Save(state, FILTER_JPG, "save.jpg"); }
void BM_CjpegSave(benchmark::State& state)
{
  Peer(state, FindTool({"cjpeg"}),
       {"-quality", "95", "-baseline", "-dct", "float", "-outfile", Out("cjpeg.jpg"), GetFiles().ppm});
}
void BM_TiffLoadRaw(benchmark::State& state) { Load(state, GetFiles().tiffRaw); }
void BM_ImageMagickTiffLoadRaw(benchmark::State& state)
{
  Peer(state, FindImageMagick(), {GetFiles().tiffRaw, "-depth", "8", "rgb:" + Out("magick.rgb")});
}
void BM_TiffLoadPackBits(benchmark::State& state) { Load(state, GetFiles().tiffPacked); }
void BM_ImageMagickTiffLoadPackBits(benchmark::State& state)
{
  Peer(state, FindImageMagick(), {GetFiles().tiffPacked, "-depth", "8", "rgb:" + Out("magick.rgb")});
}
void BM_TiffSavePackBits(benchmark::State& state) { Save(state, FILTER_TIF, "save.tif"); }
void BM_ImageMagickTiffSavePackBits(benchmark::State& state)
{
  Peer(state, FindImageMagick(),
       {"-size", "8192x8192", "-depth", "8", "rgb:" + GetFiles().raw, "-compress", "RLE", Out("magick.tif")});
}

void BM_TiffSaveRaw(benchmark::State& state)
{
  BaseContainer settings;
  settings.SetInt(BITMAPSETTING_TIFFCOMPRESSION, 1);
  Save(state, FILTER_TIF, "save-raw.tif", &settings);
}
void BM_ImageMagickTiffSaveRaw(benchmark::State& state)
{
  Peer(state, FindImageMagick(),
       {"-size", "8192x8192", "-depth", "8", "rgb:" + GetFiles().raw, "-compress", "none",
        Out("magick-raw.tif")});
}

#define PAIR(ours, theirs)                                                                                   \
  BENCHMARK(ours)->Iterations(3)->Unit(benchmark::kMillisecond);                                             \
  BENCHMARK(theirs)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond)

PAIR(BM_JpegLoad, BM_DjpegLoad);
PAIR(BM_JpegSave, BM_CjpegSave);
PAIR(BM_TiffLoadRaw, BM_ImageMagickTiffLoadRaw);
PAIR(BM_TiffLoadPackBits, BM_ImageMagickTiffLoadPackBits);
PAIR(BM_TiffSaveRaw, BM_ImageMagickTiffSaveRaw);
PAIR(BM_TiffSavePackBits, BM_ImageMagickTiffSavePackBits);

} // namespace

BENCHMARK_MAIN();
