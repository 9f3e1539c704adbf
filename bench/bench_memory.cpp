// Small-block allocation: MemAlloc + MemFree against the C runtime's malloc + free, on one thread and
// on eight threads at once. Each iteration requests a batch of blocks of mixed small sizes and frees
// them again, so that both allocators work from their free lists rather than one hot slot.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "foundation/ge_memory.h"

namespace {

constexpr int BATCH = 64;
constexpr int SIZES[8] = {16, 24, 40, 64, 96, 128, 200, 256};

void BM_MemAllocFree(benchmark::State& state)
{
  void* blocks[BATCH];
  for (auto _ : state) {
    for (int i = 0; i < BATCH; ++i) blocks[i] = MemAlloc(SIZES[i & 7], __LINE__, __FILE__);
    benchmark::ClobberMemory();
    for (int i = 0; i < BATCH; ++i) MemFree(&blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * BATCH);
}

void BM_MallocFree(benchmark::State& state)
{
  void* blocks[BATCH];
  for (auto _ : state) {
    // calloc: MemAlloc hands out cleared blocks, so the fair comparison clears too.
    for (int i = 0; i < BATCH; ++i) blocks[i] = std::calloc(1, std::size_t(SIZES[i & 7]));
    benchmark::ClobberMemory();
    for (int i = 0; i < BATCH; ++i) std::free(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * BATCH);
}

void BM_MallocFreeUncleared(benchmark::State& state)
{
  void* blocks[BATCH];
  for (auto _ : state) {
    for (int i = 0; i < BATCH; ++i) blocks[i] = std::malloc(std::size_t(SIZES[i & 7]));
    benchmark::DoNotOptimize(blocks);
    benchmark::ClobberMemory();
    for (int i = 0; i < BATCH; ++i) std::free(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * BATCH);
}

} // namespace

BENCHMARK(BM_MemAllocFree);
BENCHMARK(BM_MallocFree);
BENCHMARK(BM_MallocFreeUncleared);
BENCHMARK(BM_MemAllocFree)->Threads(8)->UseRealTime();
BENCHMARK(BM_MallocFree)->Threads(8)->UseRealTime();
BENCHMARK(BM_MallocFreeUncleared)->Threads(8)->UseRealTime();

BENCHMARK_MAIN();
