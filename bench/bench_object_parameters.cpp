// The object parameters as animation tracks set them every frame: one component of the position,
// (903, 1001), through SetParameter and through the clamped SetParameterChecked with the shipped
// description, against the plain SetPosition. Goals: SetParameter within 4x of SetPosition,
// SetParameterChecked within 10x.
#include <benchmark/benchmark.h>

#include "bench_object_description.h"

#include "foundation/container_data.h"
#include "objects/null_object.h"
#include "resource/parameter_id.h"
#include "scene/object_parameters.h"

namespace {

bool Setup() { return SetupObjectDescription(); }

const ParameterId& PositionY()
{
  static ParameterId id = [] {
    ParameterId made(ParameterIdLevel(OBASE_POSITION, DA_VECTOR, 0));
    made.PushLevel(ParameterIdLevel(VECTOR_Y, DA_REAL, 0));
    return made;
  }();
  return id;
}

// Each step sets a new value, as a playing animation does: no step is skipped as unchanged.
Real Next(Real& y)
{
  y = y > 1000.0f ? 0.0f : y + 0.5f;
  return y;
}

void BM_SetPosition(benchmark::State& state)
{
  NullObject object;
  Real y = 0.0f;
  for (auto _ : state) {
    Vector p = object.GetPos();
    p.y = Next(y);
    object.SetPosition(p);
  }
  benchmark::DoNotOptimize(object.GetPos());
}
BENCHMARK(BM_SetPosition);

void BM_SetParameterPositionY(benchmark::State& state)
{
  NullObject object;
  const ParameterId& id = PositionY();
  Real y = 0.0f;
  for (auto _ : state) benchmark::DoNotOptimize(object.SetParameter(id, ContainerData(Next(y)), 0));
}
BENCHMARK(BM_SetParameterPositionY);

void BM_SetParameterCheckedPositionY(benchmark::State& state)
{
  if (!Setup()) {
    state.SkipWithError("the shipped description does not load");
    return;
  }
  NullObject object;
  const ParameterId& id = PositionY();
  Real y = 0.0f;
  for (auto _ : state) benchmark::DoNotOptimize(object.SetParameterChecked(id, ContainerData(Next(y)), 0));
}
BENCHMARK(BM_SetParameterCheckedPositionY);

} // namespace

BENCHMARK_MAIN();
