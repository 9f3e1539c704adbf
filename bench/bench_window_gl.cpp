// Window drawing and the GL drawport, in one run on SDL's dummy video driver:
// - 10,000 short texts drawn into a window and measured through the layer (glyphs cached) against
//   FreeType loading and rendering the same glyphs each time; goal: within 1.5x.
// - 100,000 Gouraud triangles through the GL drawport's batch against the same vertices drawn by one
//   plain glDrawArrays, on the EGL driver (llvmpipe without a display); goal: within 1.3x.
#include <benchmark/benchmark.h>

#include "bitmap/base_bitmap.h"
#include "foundation/ge_string.h"
#include "system/ge_gl_context.h"
#include "system/ge_thread_layer.h"
#include "system/ge_win_draw.h"
#include "system/ge_win_framebuffer.h"
#include "system/ge_win_window.h"
#include "system/gl_drawport.h"

#include <GL/gl.h>

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32 TEXT_COUNT = 10000;

const std::vector<String>& Texts()
{
  // Texts are "Cube.<i> Phong", or "Cube.<i> Null" when i is divisible by 3; the longest,
  // "Cube.9999 Phong", fits the 32-byte buffer. Both text benchmarks share this list.
  static const std::vector<String> texts = [] {
    std::vector<String> all;
    char buffer[32];
    for (int32 i = 0; i < TEXT_COUNT; ++i) {
      std::snprintf(buffer, sizeof buffer, "Cube.%d %s", i, i % 3 ? "Phong" : "Null");
      all.push_back(String(buffer));
    }
    return all;
  }();
  return texts;
}

GeWinWindow* BenchWindow()
{
  static GeWinWindow* window = [] {
    // Passing overwrite 0 keeps any SDL_VIDEODRIVER already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    GeThreadsInit();
    WindowEventHook([](GeWinWindow*, int32, void*) { return int32(1); });
    // A static int gives a frame pointer that stays valid for the whole program.
    static int32 frameTag = 0;
    GeWinWindow* made =
      GeWinWindow::Create(GE_WINKIND_MAIN, nullptr, reinterpret_cast<SystemFrame*>(&frameTag));
    // 640 x 480 matches the pixel buffer used by the FreeType benchmark.
    if (made) SDL_SetWindowSize(GeWinGetWindowHandle(made), 640, 480);
    return made;
  }();
  return window;
}

void BM_TextDrawAndMeasure(benchmark::State& state)
{
  GeWinWindow* window = BenchWindow();
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  const std::vector<String>& texts = Texts();
  int64 total = 0;
  for (auto _ : state) {
    GeWinWindow::DrawBegin(window);
    GeWinWindow::SetTextColorIndex(window, 0);
    for (int32 i = 0; i < TEXT_COUNT; ++i) {
      // The position formulas keep x below 560 and y below 460, and the FreeType benchmark uses
      // the same ones; summing the widths keeps the measure calls in use.
      GeWinWindow::DrawText(window, texts[i], (i * 7) % 560, (i * 13) % 460, true);
      total += GeWinGetTextWidth(0, texts[i]);
    }
    GeWinWindow::DrawEnd(window);
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * TEXT_COUNT);
}
BENCHMARK(BM_TextDrawAndMeasure)->Unit(benchmark::kMillisecond);

// The same texts with FreeType alone: every glyph loaded and rendered when it is drawn, the advances
// summed, the coverage blended into a buffer of the window's size.
void BM_TextFreeTypeRender(benchmark::State& state)
{
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // fontconfig resolves "sans-serif" to a font file; if any step fails, the benchmark is skipped.
  FcInit();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || FT_Init_FreeType(&library) ||
      FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face)) {
    state.SkipWithError("no font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 11);
  const std::vector<String>& texts = Texts();
  std::vector<uint32> pixels(640 * 480, 0xC0C0C0);
  int64 total = 0;
  for (auto _ : state) {
    for (int32 i = 0; i < TEXT_COUNT; ++i) {
      int32 pen = (i * 7) % 560;
      // The baseline sits 10 pixels below the text's y, so glyphs drawn above it stay near the
      // same spot as in the window benchmark.
      const int32 baseline = (i * 13) % 460 + 10;
      const uint16* characters = texts[i].GetCharacters();
      for (int32 k = 0; k < texts[i].GetLength(); ++k) {
        if (FT_Load_Char(face, characters[k], FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot slot = face->glyph;
        for (uint32 y = 0; y < slot->bitmap.rows; ++y)
          for (uint32 x = 0; x < slot->bitmap.width; ++x) {
            // bitmap_left and bitmap_top place the glyph's bitmap relative to the pen and
            // baseline, and pixels outside 640 x 480 are clipped.
            const int32 px = pen + slot->bitmap_left + int32(x), py = baseline - slot->bitmap_top + int32(y);
            const uchar a = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
            if (a && px >= 0 && px < 640 && py >= 0 && py < 480) pixels[py * 640 + px] = a;
          }
        // The advance is in 1/64 pixel, so adding 32 before the shift rounds to the nearest pixel;
        // 416 (6.5 px) gives 448 >> 6 = 7.
        pen += int32((slot->advance.x + 32) >> 6);
      }
      total += pen;
    }
  }
  benchmark::DoNotOptimize(total);
  benchmark::DoNotOptimize(pixels.data());
  state.SetItemsProcessed(state.iterations() * TEXT_COUNT);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
}
BENCHMARK(BM_TextFreeTypeRender)->Unit(benchmark::kMillisecond);

constexpr int32 W = 320, H = 240, TRIANGLES = 100000;

struct Scene
{
  std::vector<Vector> points, colours;
  std::vector<float> flatPoints, flatColours;
  GeWinWindow* window = nullptr;
  BaseBitmap bitmap;
  GLDrawPort* port = nullptr;
  bool ready = false;

  Scene()
  {
    // A fixed seed gives the same 300,000 vertices on every run. The flat arrays hold the same
    // values as plain float triples for the client-array path.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0.0f, W), y(0.0f, H), z(1.0f, 100.0f), c(0.0f, 1.0f);
    for (int32 i = 0; i < TRIANGLES * 3; ++i) {
      points.emplace_back(x(random), y(random), z(random));
      colours.emplace_back(c(random), c(random), c(random));
      flatPoints.insert(flatPoints.end(), {points.back().x, points.back().y, points.back().z});
      flatColours.insert(flatColours.end(), {colours.back().x, colours.back().y, colours.back().z});
    }
    window = BenchWindow();
    // ready becomes true only when the window, the GL probe, the bitmap and the port's context all
    // succeed.
    if (!window || !GeGlProbe() || bitmap.Init(W, H, 32, DRAWPORT_KIND_OPENGL) != 1) return;
    port = static_cast<GLDrawPort*>(bitmap.GetImage());
    // One drawing bracket in the constructor is enough to check HasContext.
    port->BeginDrawing(window, 0, 0, W - 1, H - 1, 0, 0);
    ready = port->HasContext();
    port->EndDrawing(false);
  }

  void Begin()
  {
    port->BeginDrawing(window, 0, 0, W - 1, H - 1, 0, 0);
    // Each frame starts with the whole area cleared and the same projection set.
    port->DrawRect(0, 0, W - 1, H - 1, 0, 0, 0, nullptr, 0, 0, 0, 0);
    port->SetProjection(2, Matrix(), 0.0f, Vector(), Vector(1, 1, 1), Vector(), 0, W - 1, 0, H - 1, nullptr);
  }
};

Scene& TheScene()
{
  static Scene scene;
  return scene;
}

// Frames of the scene, each drawn by draw and finished.
template <typename Draw>
void RunFrames(benchmark::State& state, Draw draw)
{
  Scene& scene = TheScene();
  if (!scene.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    scene.Begin();
    draw(scene);
    scene.port->Flush();
    // glFinish waits for GL to complete the frame, so the timing includes the rendering, not just
    // the submission.
    glFinish();
    scene.port->EndDrawing(false);
  }
  state.SetItemsProcessed(state.iterations() * TRIANGLES);
}

void BM_GlDrawPortTriangles(benchmark::State& state)
{
  RunFrames(state, [](Scene& scene) {
    for (int32 i = 0; i < TRIANGLES; ++i)
      scene.port->DrawPolygon3D(&scene.points[std::size_t(i) * 3], &scene.colours[std::size_t(i) * 3],
                                nullptr, 3, 0);
  });
}
BENCHMARK(BM_GlDrawPortTriangles)->Unit(benchmark::kMillisecond);

void BM_PlainDrawArraysTriangles(benchmark::State& state)
{
  RunFrames(state, [](Scene& scene) {
    // Sends whatever the port has batched since Begin before the raw GL calls.
    scene.port->Flush();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, scene.flatPoints.data());
    glColorPointer(3, GL_FLOAT, 0, scene.flatColours.data());
    // One call draws all TRIANGLES * 3 = 300,000 vertices.
    glDrawArrays(GL_TRIANGLES, 0, TRIANGLES * 3);
    // The client states are disabled again so the port's later drawing does not find them enabled.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  });
}
BENCHMARK(BM_PlainDrawArraysTriangles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
