// Resource sets: a reader appends thousands of commands and then looks them up; the indexes are sorted
// once after the appends, so the cost is one sort plus binary searches.
#include <benchmark/benchmark.h>

#include "resource/resource_set.h"

namespace {
void FillSet(CResource& set, int32 count)
{
  for (int32 i = 0; i < count; ++i) {
    auto* object = new CResourceObject;
    object->SetId((i * 7919) % count); // not in id order
    object->SetName(String::FromLong(i));
    set.AddObject(object);
  }
}

void BM_ResourceSetFillAndFirstLookup(benchmark::State& state)
{
  const int32 count = int32(state.range(0));
  for (auto _ : state) {
    CResource set;
    FillSet(set, count);
    benchmark::DoNotOptimize(set.FindById(count / 2));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ResourceSetFillAndFirstLookup)->Arg(1000)->Arg(10000);

void BM_ResourceSetFindById(benchmark::State& state)
{
  CResource set;
  FillSet(set, int32(state.range(0)));
  int32 id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(set.FindById(id));
    id = (id + 1) % int32(state.range(0));
  }
}
BENCHMARK(BM_ResourceSetFindById)->Arg(10000);

void BM_ResourceSetFindByName(benchmark::State& state)
{
  CResource set;
  FillSet(set, 10000);
  const String name = String::FromLong(4321);
  for (auto _ : state) benchmark::DoNotOptimize(set.FindByName(name));
}
BENCHMARK(BM_ResourceSetFindByName);
} // namespace

BENCHMARK_MAIN();
