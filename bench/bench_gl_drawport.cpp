// 100,000 Gouraud triangles through the GL drawport's batch against the same vertices drawn by one
// plain glDrawArrays, on the EGL driver (llvmpipe without a display). Goal: the drawport within 1.3x.
#include <benchmark/benchmark.h>

#include "bitmap/base_bitmap.h"
#include "system/ge_gl_context.h"
#include "system/ge_thread_layer.h"
#include "system/ge_win_main_loop.h"
#include "system/ge_win_window.h"
#include "system/gl_drawport.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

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
    // A fixed seed keeps the triangles the same from run to run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0.0f, W), y(0.0f, H), z(1.0f, 100.0f), c(0.0f, 1.0f);
    for (int32 i = 0; i < TRIANGLES * 3; ++i) {
      points.emplace_back(x(random), y(random), z(random));
      colours.emplace_back(c(random), c(random), c(random));
      // Tightly packed xyz floats let the plain path hand the arrays to glVertexPointer and
      // glColorPointer with stride 0.
      flatPoints.insert(flatPoints.end(), {points.back().x, points.back().y, points.back().z});
      flatColours.insert(flatColours.end(), {colours.back().x, colours.back().y, colours.back().z});
    }
    // On any failure ready stays false, and both benchmarks then skip.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    GeThreadsInit();
    // The hook answers 1 for every window event.
    WindowEventHook([](GeWinWindow*, int32, void*) -> int32 { return 1; });
    // The tag is static, so the pointer passed as the frame stays valid for the scene's lifetime.
    static int frameTag = 0;
    window = GeWinWindow::Create(GE_WINKIND_MAIN, nullptr, reinterpret_cast<SystemFrame*>(&frameTag));
    if (!window || !GeGlProbe() || bitmap.Init(W, H, 32, DRAWPORT_KIND_OPENGL) != 1) return;
    port = static_cast<GLDrawPort*>(bitmap.GetImage());
    // Drawing is opened once here only to learn whether a GL context exists, and is closed again
    // at once.
    port->BeginDrawing(window, 0, 0, W - 1, H - 1, 0, 0);
    ready = port->HasContext();
    port->EndDrawing(false);
  }

  // Each Begin is paired with the EndDrawing in RunFrames.
  void Begin()
  {
    port->BeginDrawing(window, 0, 0, W - 1, H - 1, 0, 0);
    // A rectangle over the whole view gives every frame the same starting contents.
    port->DrawRect(0, 0, W - 1, H - 1, 0, 0, 0, nullptr, 0, 0, 0, 0);
    port->SetProjection(2, Matrix(), 0.0f, Vector(), Vector(1, 1, 1), Vector(), 0, W - 1, 0, H - 1, nullptr);
  }
};

Scene& TheScene()
{
  // Built on first use and shared, so the window and context are created once for both benchmarks.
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
    // Flush sends the drawport's batch, and glFinish waits for rendering to complete, so the timed
    // frame includes the GPU work.
    scene.port->Flush();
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
    // The drawport's pending batch is sent before the raw client-array calls begin.
    scene.port->Flush();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, scene.flatPoints.data());
    glColorPointer(3, GL_FLOAT, 0, scene.flatColours.data());
    glDrawArrays(GL_TRIANGLES, 0, TRIANGLES * 3);
    // The client arrays are switched off again so later drawport drawing does not find them
    // enabled.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  });
}
BENCHMARK(BM_PlainDrawArraysTriangles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  // The final 0 leaves an SDL_VIDEODRIVER that is already set untouched.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
