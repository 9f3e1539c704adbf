// Bitmaps and drawports against their peers, each pair in one run:
// - Clear of an 8192 x 8192 bitmap at 24 and 32 bits against memset of the same bytes;
// - ScaleTo with sampling of 6000 x 4000 at 24 bits into 1920 x 1080 against ImageMagick's box-filter
//   resize of the same raw pixels, its read and write time (a 100 % resize) taken off; the pair is
//   skipped when neither "magick" nor "convert" is on the path;
// - 100,000 Gouraud and 100,000 textured triangles of 20 pixels (a mesh of 8 x 5 cells over the view)
//   through DrawPolygon3D into a z-buffered 1920 x 1080 32-bit bitmap, against FillRect of as many
//   pixels in as many rectangles over the same cells.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "bitmap/base_bitmap.h"
#include "system/win_drawport.h"

namespace {

constexpr int32 CLEAR_SIDE = 8192;

void BM_Clear(benchmark::State& state)
{
  BaseBitmap bitmap;
  if (bitmap.Init(CLEAR_SIDE, CLEAR_SIDE, int32(state.range(0))) != 1) {
    state.SkipWithError("no memory");
    return;
  }
  for (auto _ : state) {
    bitmap.Clear(10, 20, 30);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64(state.iterations()) * bitmap.GetBytesPerLine() * CLEAR_SIDE);
}
BENCHMARK(BM_Clear)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_MemsetSameBytes(benchmark::State& state)
{
  const std::size_t bytes = std::size_t(CLEAR_SIDE) * ((CLEAR_SIDE * state.range(0) + 31) / 32 * 4);
  std::unique_ptr<uchar[]> block(new uchar[bytes]);
  std::memset(block.get(), 1, bytes);
  for (auto _ : state) {
    std::memset(block.get(), 30, bytes);
    benchmark::DoNotOptimize(block.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64(state.iterations()) * int64(bytes));
}
BENCHMARK(BM_MemsetSameBytes)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

// Scaling -----------------------------------------------------------------------------------------------

constexpr int32 SOURCE_W = 6000, SOURCE_H = 4000, TARGET_W = 1920, TARGET_H = 1080;

void FillPattern(BaseBitmap& bitmap)
{
  std::vector<uchar> row(std::size_t(bitmap.GetWidth()) * 3);
  for (int32 y = 0; y < bitmap.GetHeight(); ++y) {
    for (int32 x = 0; x < bitmap.GetWidth(); ++x) {
      row[3 * x] = uchar(x * 7 + y);
      row[3 * x + 1] = uchar(x ^ y);
      row[3 * x + 2] = uchar(y * 3);
    }
    bitmap.SetLine(y, row.data(), 24);
  }
}

void BM_ScaleToSampled(benchmark::State& state)
{
  BaseBitmap source, target;
  if (source.Init(SOURCE_W, SOURCE_H, 24) != 1 || target.Init(TARGET_W, TARGET_H, 24) != 1) {
    state.SkipWithError("no memory");
    return;
  }
  FillPattern(source);
  for (auto _ : state) benchmark::DoNotOptimize(source.ScaleTo(&target, 256, 1, 0));
  state.SetItemsProcessed(int64(state.iterations()) * TARGET_W * TARGET_H);
}
BENCHMARK(BM_ScaleToSampled)->Unit(benchmark::kMillisecond);

void BM_ImageMagickBoxResize(benchmark::State& state)
{
  const std::string program = FindImageMagick();
  if (program.empty()) {
    state.SkipWithError("ImageMagick is not installed: pair skipped");
    return;
  }
  BaseBitmap source;
  if (source.Init(SOURCE_W, SOURCE_H, 24) != 1) {
    state.SkipWithError("no memory");
    return;
  }
  FillPattern(source);
  char folder[] = "/tmp/hlv_bench_XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string in = std::string(folder) + "/in.rgb", out = std::string(folder) + "/out.rgb";
  {
    FILE* f = std::fopen(in.c_str(), "wb");
    std::vector<uchar> row(std::size_t(SOURCE_W) * 3);
    for (int32 y = 0; f && y < SOURCE_H; ++y) {
      source.GetLine(y, row.data());
      std::fwrite(row.data(), 1, row.size(), f);
    }
    if (f) std::fclose(f);
  }
  const std::string size = std::to_string(SOURCE_W) + "x" + std::to_string(SOURCE_H);
  const std::string target = std::to_string(TARGET_W) + "x" + std::to_string(TARGET_H);
  const std::vector<std::string> resize = {program,   "-size", size,      "-depth", "8",         "rgb:" + in,
                                           "-filter", "Box",   "-resize", target,   "rgb:" + out};
  const std::vector<std::string> copy = {program,     "-size",   size,   "-depth",    "8",
                                         "rgb:" + in, "-resize", "100%", "rgb:" + out};
  for (auto _ : state) {
    const double full = RunTimed(resize), io = RunTimed(copy);
    if (full < 0.0 || io < 0.0) {
      state.SkipWithError("ImageMagick failed");
      break;
    }
    state.SetIterationTime(std::max(full - io, 1e-6));
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(folder);
  state.SetItemsProcessed(int64(state.iterations()) * TARGET_W * TARGET_H);
}
BENCHMARK(BM_ImageMagickBoxResize)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Triangles ---------------------------------------------------------------------------------------------

constexpr int32 VIEW_W = 1920, VIEW_H = 1080, TRIANGLES = 100000, CELL_W = 8, CELL_H = 5;

struct TriangleScene
{
  BaseBitmap bitmap;
  std::unique_ptr<DrawPort> texture;
  std::vector<Vector> points, colours, uvs;

  bool Init()
  {
    if (bitmap.Init(VIEW_W, VIEW_H, 32) != 1 || !bitmap.InitZBuffer()) return false;
    texture.reset(WinDrawPort::Alloc(DRAWPORT_KIND_PLAIN, 16, nullptr));
    if (!texture || texture->Init(256, 256) != 1) return false;
    for (int32 y = 0; y < 256; ++y)
      for (int32 x = 0; x < 256; ++x) texture->SetPixel(x, y, x, y, 128, 0);
    bitmap.SetProjection(2, Matrix(), 0, Vector(), Vector(1, 1, 1), Vector(), 0, VIEW_W - 1, 0, VIEW_H - 1,
                         nullptr);
    bitmap.SetScreenMode();
    // A mesh over the view, as a tessellated surface gives it: cells of 8 x 5 pixels in row order, each
    // split into two triangles of 20 pixels, depths and colours varying from vertex to vertex.
    std::mt19937 random(15);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int32 columns = VIEW_W / CELL_W;
    for (int32 cell = 0; cell < TRIANGLES / 2; ++cell) {
      const float x = float((cell % columns) * CELL_W), y = float((cell / columns) * CELL_H);
      const float z = 100.0f + x * 0.1f + y * 0.2f;
      const Vector a(x, y, z), b(x + CELL_W, y, z + 0.8f), c(x + CELL_W, y + CELL_H, z + 1.8f),
        d(x, y + CELL_H, z + 1.0f);
      points.insert(points.end(), {a, b, c, a, c, d});
      for (int32 k = 0; k < 6; ++k) colours.push_back(Vector(unit(random), unit(random), unit(random)));
      uvs.insert(uvs.end(), {Vector(0, 0, 0), Vector(0.5f, 0, 0), Vector(0.5f, 0.5f, 0), Vector(0, 0, 0),
                             Vector(0.5f, 0.5f, 0), Vector(0, 0.5f, 0)});
    }
    return true;
  }
  // Covered pixels after a pass, for the pixel rate.
  int64 CountPixels()
  {
    int64 count = 0;
    const int32* z = bitmap.GetImage()->zBuffer;
    for (int64 i = 0; i < int64(VIEW_W) * VIEW_H; ++i) count += z[i] != DRAWPORT_Z_FAR;
    return count;
  }
};

void RunTriangles(benchmark::State& state, bool textured)
{
  TriangleScene scene;
  if (!scene.Init()) {
    state.SkipWithError("no memory");
    return;
  }
  DrawPort* image = scene.bitmap.GetImage();
  image->SetTexture(textured ? scene.texture.get() : nullptr, 1, 1);
  int64 pixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    image->ClearZBuffer(0, 0, VIEW_W, VIEW_H);
    state.ResumeTiming();
    for (int32 i = 0; i < TRIANGLES; ++i) {
      const Vector* p = &scene.points[std::size_t(i) * 3];
      const Vector* c = &scene.colours[std::size_t(i) * 3];
      if (textured)
        scene.bitmap.DrawPolygon3DTextured(p, c, nullptr, &scene.uvs[std::size_t(i) * 3], 3, 0);
      else
        scene.bitmap.DrawPolygon3D(p, c, nullptr, 3, 0);
    }
    state.PauseTiming();
    if (pixels == 0) pixels = scene.CountPixels();
    state.ResumeTiming();
  }
  // Each triangle counts for its 20 pixels (the shared edges, drawn by both, not counted twice).
  state.counters["pixels_per_second"] =
    benchmark::Counter(double(TRIANGLES) * 20.0 * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["covered_pixels"] = double(pixels);
}

void BM_GouraudTriangles(benchmark::State& state) { RunTriangles(state, false); }
void BM_TexturedTriangles(benchmark::State& state) { RunTriangles(state, true); }
BENCHMARK(BM_GouraudTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexturedTriangles)->Unit(benchmark::kMillisecond);

void BM_FillRectSamePixels(benchmark::State& state)
{
  TriangleScene scene;
  if (!scene.Init()) {
    state.SkipWithError("no memory");
    return;
  }
  DrawPort* image = scene.bitmap.GetImage();
  // As many pixels in as many rectangles over the same cells: each cell as two rectangles of 4 x 5.
  for (auto _ : state) {
    for (int32 i = 0; i < TRIANGLES; i += 2) {
      const Vector& p = scene.points[std::size_t(i) * 3];
      const int32 x = int32(p.x), y = int32(p.y);
      image->FillRect(x, y, x + 3, y + CELL_H - 1, i & 255, 7, 9);
      image->FillRect(x + 4, y, x + 7, y + CELL_H - 1, 9, i & 255, 7);
    }
    benchmark::ClobberMemory();
  }
  state.counters["pixels_per_second"] =
    benchmark::Counter(double(TRIANGLES) * 20.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillRectSamePixels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
