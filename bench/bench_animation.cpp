// The animator over a scene of 1,000 objects, each with the nine component tracks of its position,
// rotation and scale (one sequence of 20 default keys each): AnimateDocument per frame against the
// same 9,000 sequences evaluated into a plain array. Goal: the animator within 4x of the bare curves.
#include <benchmark/benchmark.h>

#include "bench_object_description.h"

#include <memory>
#include <vector>

#include "animation/animator.h"
#include "animation/desc_track.h"
#include "description/Obase.h"
#include "foundation/container_data.h"
#include "objects/null_object.h"
#include "scene/base_document.h"

namespace {

constexpr int32 OBJECTS = 1000;
constexpr int32 KEYS = 20;
constexpr int32 FPS = 25;
// Nineteen key gaps at 25 frames a second gives 475, and the frame counters below run from 0 to
// 475 inclusive, so the last frame falls exactly on the last key at 19 seconds.
constexpr int32 FRAMES = (KEYS - 1) * FPS; // one key a second

// Both benchmarks call this before touching the scene; the && means the document globals are set
// up only after the object description succeeds.
bool Setup() { return SetupObjectDescription() && InitDocumentGlobals(); }

// The document holds all objects and their tracks, while sequences lists each of the 9,000
// sequences in insertion order so the bare-curve loop can evaluate them without the animator.
struct Scene
{
  std::unique_ptr<BaseDocument> document;
  std::vector<const DescSequence*> sequences;
};

// Values that wander, so that no curve is flat.
Real Wander(uint32& state)
{
  // A linear congruential step; uint32 arithmetic wraps, which gives the modulus 2^32 for free.
  state = state * 1664525u + 1013904223u;
  // The top 24 bits become a fraction in [0, 1), which is stretched to [-5, 5); for example
  // 8388608 gives 0.5 and so 0.0.
  return Real(state >> 8) * (1.0f / 16777216.0f) * 10.0f - 5.0f;
}

const Scene& GetScene()
{
  // A function-local static is built on the first call only, so both benchmarks share one scene
  // and time the same curves.
  static Scene scene = [] {
    Scene made;
    made.document = std::make_unique<BaseDocument>(false);
    made.document->SetFps(FPS);
    // A fixed seed makes every run produce the same key values.
    uint32 state = 1;
    for (int32 n = 0; n < OBJECTS; ++n) {
      auto* object = static_cast<BaseObject*>(NullObject::Alloc());
      made.document->InsertObjectLast(object);
      for (int32 vector : {OBASE_POSITION, OBASE_ROTATION, OBASE_SCALE}) {
        for (int32 component = 1000; component <= 1002; ++component) {
          auto* track = static_cast<DescTrack*>(DescTrack::Alloc());
          object->InsertTrackLast(track);
          // The id has two levels, the vector parameter and then one real component of it.
          ParameterId id(ParameterIdLevel(vector, DA_VECTOR));
          id.PushLevel(ParameterIdLevel(component, DA_REAL));
          track->SetParameterId(object, id);
          auto* sequence = static_cast<DescSequence*>(DescSequence::Alloc());
          // T2 is set to 19 seconds, the time of the last key.
          sequence->SetT2(BaseTime(Real(KEYS - 1), 1.0f));
          for (int32 k = 0; k < KEYS; ++k) {
            auto* key = static_cast<DescKey*>(DescKey::Alloc());
            // Key k sits at k seconds because the time is given as k at a rate of 1.
            key->SetTime(BaseTime(Real(k), 1.0f));
            key->SetValue(Wander(state));
            sequence->InsertKey(key, false);
          }
          track->InsertSequence(sequence, false, false);
          made.sequences.push_back(sequence);
        }
      }
    }
    return made;
  }();
  return scene;
}

void BM_AnimateDocument(benchmark::State& state)
{
  if (!Setup()) {
    state.SkipWithError("the shipped description does not load");
    return;
  }
  const Scene& scene = GetScene();
  int32 frame = 0;
  for (auto _ : state) {
    // The time is frame/FPS seconds; frame 50 gives 2 s.
    scene.document->SetTime(BaseTime(Real(frame), Real(FPS)));
    benchmark::DoNotOptimize(AnimateDocument(scene.document.get(), 0));
    frame = frame == FRAMES ? 0 : frame + 1;
  }
  // Counting one item per sequence makes the rate directly comparable with BM_BareCurves.
  state.SetItemsProcessed(state.iterations() * int64_t(scene.sequences.size()));
}
BENCHMARK(BM_AnimateDocument)->Unit(benchmark::kMillisecond);

void BM_BareCurves(benchmark::State& state)
{
  if (!Setup()) {
    state.SkipWithError("the shipped description does not load");
    return;
  }
  const Scene& scene = GetScene();
  // The result array is allocated outside the loop so that only evaluation is timed.
  std::vector<LReal> values(scene.sequences.size());
  int32 frame = 0;
  for (auto _ : state) {
    const LReal seconds = BaseTime(Real(frame), Real(FPS)).GetSecond();
    for (size_t i = 0; i < scene.sequences.size(); ++i)
      values[i] = scene.sequences[i]->Evaluate(seconds, FPS);
    benchmark::DoNotOptimize(values.data());
    frame = frame == FRAMES ? 0 : frame + 1;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(scene.sequences.size()));
}
BENCHMARK(BM_BareCurves)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
