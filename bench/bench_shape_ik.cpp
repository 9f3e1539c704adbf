// Shape blends and joint chains.
// (a) A point-level track blending four keys of 1,000,000 points into a point object per evaluation,
//     against the same four-point blend by HermitePoint over plain arrays. Goal: within 1.5x.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "animation/track_kinds.h"
#include "geometry/point_object.h"
#include "scene/numeric_ops.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// (a) Point-level blend

constexpr int32 BLEND_POINTS = 1000000;
constexpr int32 BLEND_KEYS = 4;

// Points that wander, so that no key equals another.
std::vector<Vector> WanderingPoints(uint32 seed)
{
  std::vector<Vector> points(BLEND_POINTS);
  uint32 state = seed;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return Real(state >> 8) * (1.0f / 16777216.0f) * 100.0f - 50.0f;
  };
  for (Vector& p : points) p = Vector(next(), next(), next());
  return points;
}

struct BlendScene
{
  std::unique_ptr<BaseObject> object;
  BaseTrack* track = nullptr;
  BaseSequence* sequence = nullptr;
  std::vector<Vector> keys[BLEND_KEYS];
};

BlendScene& GetBlendScene()
{
  static BlendScene scene = [] {
    BlendScene made;
    made.object.reset(static_cast<BaseObject*>(PolygonObject::Alloc()));
    static_cast<VariableTag*>(made.object->GetTag(NODE_TYPE_POINTTAG))->Resize(BLEND_POINTS);
    made.track = static_cast<BaseTrack*>(PLATrack::Alloc());
    made.sequence = static_cast<BaseSequence*>(PLASequence::Alloc());
    made.sequence->SetT2(BaseTime(Real(BLEND_KEYS - 1), 1.0f));
    for (int32 k = 0; k < BLEND_KEYS; ++k) {
      auto* key = static_cast<PLAKeyData*>(PLAKey::Alloc());
      key->SetTime(BaseTime(Real(k), 1.0f));
      key->GetSettings().SetInt(PLAKEY_MODE, PLAKEY_MODE_SPLINE);
      made.keys[k] = WanderingPoints(uint32(k + 1));
      key->GetPointTag().SetElements(made.keys[k].data(), BLEND_POINTS);
      made.sequence->InsertKey(key, false);
    }
    made.track->InsertSequence(made.sequence, false, false);
    made.object->InsertTrackLast(made.track);
    return made;
  }();
  return scene;
}

void BM_PointLevelTrack(benchmark::State& state)
{
  BlendScene& scene = GetBlendScene();
  AnimationInfo info;
  info.element = scene.object.get();
  info.track = scene.track;
  info.sequence = scene.sequence;
  info.key = static_cast<BaseKey*>(scene.sequence->GetFirstKey()->GetNext());
  info.nextKey = static_cast<BaseKey*>(info.key->GetNext());
  int32 step = 0;
  for (auto _ : state) {
    info.mix = Real(step) / 64.0f;
    benchmark::DoNotOptimize(scene.track->Animate(info, 0, nullptr));
    benchmark::DoNotOptimize(GetPoints(scene.object.get()));
    step = (step + 1) & 63;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(BLEND_POINTS));
}
BENCHMARK(BM_PointLevelTrack)->Unit(benchmark::kMillisecond);

void BM_PlainHermiteBlend(benchmark::State& state)
{
  BlendScene& scene = GetBlendScene();
  std::vector<Vector> out(BLEND_POINTS);
  const Vector* p[BLEND_KEYS];
  for (int32 k = 0; k < BLEND_KEYS; ++k) p[k] = scene.keys[k].data();
  int32 step = 0;
  for (auto _ : state) {
    const Real u = Real(step) / 64.0f;
    for (int32 i = 0; i < BLEND_POINTS; ++i) out[i] = HermitePoint(u, p[0][i], p[1][i], p[2][i], p[3][i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    step = (step + 1) & 63;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(BLEND_POINTS));
}
BENCHMARK(BM_PlainHermiteBlend)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
