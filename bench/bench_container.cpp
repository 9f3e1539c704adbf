// BaseContainer get and set of one entry among 20.
#include <benchmark/benchmark.h>

#include "foundation/base_container.h"

namespace {
BaseContainer MakeContainer()
{
  BaseContainer bc(1);
  for (int32 id = 1; id <= 20; ++id) {
    // Odd ids get ints and even ids get floats, so the 20 entries alternate in type.
    if (id % 2)
      bc.SetInt(id, id);
    else
      bc.SetFloat(id, Real(id));
  }
  return bc;
}

void BM_ContainerGetInt(benchmark::State& state)
{
  BaseContainer bc = MakeContainer();
  int32 id = int32(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(bc.GetInt(id));
}
// The odd ids 1, 11 and 19 hold int entries near the start, middle and end.
BENCHMARK(BM_ContainerGetInt)->Arg(1)->Arg(11)->Arg(19);

void BM_ContainerSetFloat(benchmark::State& state)
{
  BaseContainer bc = MakeContainer();
  int32 id = int32(state.range(0));
  Real value = 0.0f;
  for (auto _ : state) {
    bc.SetFloat(id, value);
    value += 1.0f;
  }
  // Reading the container after the loop gives the timed sets an observable use.
  benchmark::DoNotOptimize(bc.GetDirty());
}
// The even ids 2, 12 and 20 already hold floats, so each set overwrites an existing entry.
BENCHMARK(BM_ContainerSetFloat)->Arg(2)->Arg(12)->Arg(20);

void BM_ContainerGetData(benchmark::State& state)
{
  BaseContainer bc = MakeContainer();
  // Id 20 was set last, so the lookup passes every other entry.
  for (auto _ : state) benchmark::DoNotOptimize(bc.GetData(20));
}
BENCHMARK(BM_ContainerGetData);
} // namespace

BENCHMARK_MAIN();
