// Writing and reading 64 MB of 4-byte values through BaseFile, against the C library's stdio on the
// same bytes, one value per call (the like-for-like case) and in one block (the floor).
// BaseFile's save includes making the file durable and renaming it into place; the durable block
// write does the same, for the like-for-like floor of a save.
// Both sides of a reading ratio read one and the same file, written once before any read: how the page
// cache holds a file depends on how it was written, and a reader is measured on its own work, not on
// the writer that came before it. The readers run on two such files: one saved by BaseFile, as the
// program leaves its files ("saved"), and one written in one block ("block"), which the operating
// system may hold in larger pieces.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_temp_folder.h"
#include "foundation/ge_base_file.h"

namespace {

constexpr int32 VALUES = 64 * 1024 * 1024 / 4;

std::string BenchPath() { return BenchFolder("base-file").Path("longs.bin"); }

// The values big-endian, as every benchmark writes them.
std::vector<uint32> BigEndianValues()
{
  std::vector<uint32> values(VALUES);
  for (int32 i = 0; i < VALUES; ++i) values[size_t(i)] = __builtin_bswap32(uint32(i));
  return values;
}

// Which file the readers read.
enum class Input
{
  Saved,
  Block,
};

// The file the readers of an input read, written on first use.
const std::string& InputPath(Input input)
{
  static const std::string saved = [] {
    const std::string path = BenchFolder("base-file").Path("saved.bin");
    BaseFile file;
    file.Open(Filename(path.c_str()), GE_WRITE, FILE_NODIALOG, GE_MOTOROLA);
    for (int32 i = 0; i < VALUES; ++i) file.WriteLong(i);
    file.Close();
    return path;
  }();
  static const std::string block = [] {
    const std::string path = BenchFolder("base-file").Path("block.bin");
    const std::vector<uint32> values = BigEndianValues();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
      std::fwrite(values.data(), 4, values.size(), file);
      std::fclose(file);
    }
    return path;
  }();
  return input == Input::Saved ? saved : block;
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

// One pass over the values, in a function of its own so that the sum stays in a register rather than
// in a stack slot that every value would store and reload.
[[gnu::noinline]] int64 SumLongs(BaseFile& file)
{
  int64 sum = 0;
  for (int32 i = 0, value; i < VALUES; ++i) {
    file.ReadLong(&value);
    sum += value;
  }
  return sum;
}

// Every value of the file or memory that name names, one per call.
void ReadLongs(benchmark::State& state, const Filename& name)
{
  int64 sum = 0;
  for (auto _ : state) {
    BaseFile file;
    if (!file.Open(name, GE_READ, FILE_NODIALOG, GE_MOTOROLA)) {
      state.SkipWithError("cannot open the input");
      break;
    }
    sum += SumLongs(file);
    file.Close();
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(int64(state.iterations()) * VALUES * 4);
}

void BM_BaseFileReadLongs(benchmark::State& state, Input input)
{
  ReadLongs(state, Filename(InputPath(input).c_str()));
}

// The same pass over the values in memory: the reader's own work, without the operating system's
// transfers that the file readers add to it.
void BM_BaseFileReadLongsMemory(benchmark::State& state)
{
  const std::vector<uint32> values = BigEndianValues();
  Filename name;
  name.SetMemoryRead(values.data(), VALUES * 4);
  ReadLongs(state, name);
}

// The same values in runs of 64 K, as the readers and writers of arrays and images move them.
constexpr int32 RUN = 64 * 1024;

void BM_BaseFileWriteLongRuns(benchmark::State& state)
{
  const Filename name(BenchPath().c_str());
  std::vector<int32> run(RUN);
  for (auto _ : state) {
    BaseFile file;
    file.Open(name, GE_WRITE, FILE_NODIALOG, GE_MOTOROLA);
    for (int32 i = 0; i < VALUES; i += RUN) {
      for (int32 k = 0; k < RUN; ++k) run[size_t(k)] = i + k;
      file.WriteLongs(run.data(), RUN);
    }
    if (!file.Close()) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(int64(state.iterations()) * VALUES * 4);
}

void BM_BaseFileReadLongRuns(benchmark::State& state, Input input)
{
  const Filename name(InputPath(input).c_str());
  std::vector<int32> run(RUN);
  int64 sum = 0;
  for (auto _ : state) {
    BaseFile file;
    file.Open(name, GE_READ, FILE_NODIALOG, GE_MOTOROLA);
    for (int32 i = 0; i < VALUES; i += RUN) {
      file.ReadLongs(run.data(), RUN);
      for (int32 value : run) sum += value;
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

[[gnu::noinline]] int64 SumLongs(FILE* file)
{
  int64 sum = 0;
  for (int32 i = 0; i < VALUES; ++i) {
    uint32 value = 0;
    if (std::fread(&value, 4, 1, file) == 1) sum += int32(__builtin_bswap32(value));
  }
  return sum;
}

void BM_StdioReadLongs(benchmark::State& state, Input input)
{
  const std::string& path = InputPath(input);
  int64 sum = 0;
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    sum += SumLongs(file);
    std::fclose(file);
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(int64(state.iterations()) * VALUES * 4);
}

// The values in one block; durable: as BaseFile's save, written beside the old file, flushed to the
// disk and renamed into place.
void StdioWriteBlock(benchmark::State& state, bool durable)
{
  const std::string path = BenchPath();
  const std::string written = durable ? path + ".new" : path;
  const std::vector<uint32> values = BigEndianValues();
  for (auto _ : state) {
    FILE* file = std::fopen(written.c_str(), "wb");
    std::fwrite(values.data(), 4, values.size(), file);
    if (durable) {
      std::fflush(file);
      fsync(fileno(file));
    }
    std::fclose(file);
    if (durable) std::rename(written.c_str(), path.c_str());
  }
  state.SetBytesProcessed(int64(state.iterations()) * VALUES * 4);
}

void BM_StdioWriteBlock(benchmark::State& state) { StdioWriteBlock(state, false); }
void BM_StdioWriteBlockDurable(benchmark::State& state) { StdioWriteBlock(state, true); }

void BM_StdioReadBlock(benchmark::State& state, Input input)
{
  const std::string& path = InputPath(input);
  std::vector<uint32> values(VALUES);
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(values.data(), 4, values.size(), file));
    std::fclose(file);
  }
  state.SetBytesProcessed(int64(state.iterations()) * VALUES * 4);
}

BENCHMARK(BM_BaseFileWriteLongs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaseFileWriteLongRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWriteLongs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWriteBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWriteBlockDurable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaseFileReadLongsMemory)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BaseFileReadLongs, saved, Input::Saved)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BaseFileReadLongRuns, saved, Input::Saved)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StdioReadLongs, saved, Input::Saved)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StdioReadBlock, saved, Input::Saved)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BaseFileReadLongs, block, Input::Block)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BaseFileReadLongRuns, block, Input::Block)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StdioReadLongs, block, Input::Block)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StdioReadBlock, block, Input::Block)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
