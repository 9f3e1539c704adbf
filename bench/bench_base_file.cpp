// Writing and reading 64 MB of 4-byte values through BaseFile, against the C library's stdio on the
// same bytes, one value per call (the like-for-like case) and in one block (the floor).
// BaseFile's save includes making the file durable and renaming it into place.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/ge_base_file.h"

namespace {

constexpr int32 VALUES = 64 * 1024 * 1024 / 4;

std::string BenchPath()
{
  const char* folder = std::getenv("HALVANE_BENCH_DIR");
  return std::string(folder ? folder : "/tmp") + "/halvane-bench-" + std::to_string(getpid()) + ".bin";
}

void BM_BaseFileWriteLongs(benchmark::State& state)
{
  const Filename name(BenchPath().c_str());
  for (auto _ : state) {
    BaseFile file;
    file.Open(name, GE_WRITE, FILE_NODIALOG, GE_MOTOROLA);
    for (int32 i = 0; i < VALUES; ++i) file.WriteLong(i);
    if (!file.Close()) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(int64(state.iterations()) * VALUES * 4);
}

void BM_BaseFileReadLongs(benchmark::State& state)
{
  const Filename name(BenchPath().c_str());
  int64 sum = 0;
  for (auto _ : state) {
    BaseFile file;
    file.Open(name, GE_READ, FILE_NODIALOG, GE_MOTOROLA);
    for (int32 i = 0, value; i < VALUES; ++i) {
      file.ReadLong(&value);
      sum += value;
    }
    file.Close();
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(int64(state.iterations()) * VALUES * 4);
}

void BM_StdioWriteLongs(benchmark::State& state)
{
  const std::string path = BenchPath();
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "wb");
    for (int32 i = 0; i < VALUES; ++i) {
      const uint32 value = __builtin_bswap32(uint32(i));
      std::fwrite(&value, 4, 1, file);
    }
    std::fclose(file);
  }
  state.SetBytesProcessed(int64(state.iterations()) * VALUES * 4);
}

void BM_StdioReadLongs(benchmark::State& state)
{
  const std::string path = BenchPath();
  int64 sum = 0;
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    for (int32 i = 0; i < VALUES; ++i) {
      uint32 value = 0;
      if (std::fread(&value, 4, 1, file) == 1) sum += int32(__builtin_bswap32(value));
    }
    std::fclose(file);
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(int64(state.iterations()) * VALUES * 4);
}

void BM_StdioWriteBlock(benchmark::State& state)
{
  const std::string path = BenchPath();
  std::vector<uint32> values(VALUES);
  for (int32 i = 0; i < VALUES; ++i) values[size_t(i)] = __builtin_bswap32(uint32(i));
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(values.data(), 4, values.size(), file);
    std::fclose(file);
  }
  state.SetBytesProcessed(int64(state.iterations()) * VALUES * 4);
}

void BM_StdioReadBlock(benchmark::State& state)
{
  const std::string path = BenchPath();
  std::vector<uint32> values(VALUES);
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(values.data(), 4, values.size(), file));
    std::fclose(file);
  }
  state.SetBytesProcessed(int64(state.iterations()) * VALUES * 4);
}

// Each reading benchmark reads what the writing one before it left.
BENCHMARK(BM_BaseFileWriteLongs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaseFileReadLongs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWriteLongs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioReadLongs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWriteBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioReadBlock)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(BenchPath().c_str());
  return 0;
}
