// Writing and reading a chunked file of a million mixed values, against plain buffered writing and
// reading of the same bytes through the file layer. Goals: writing within 1.3x of the plain form,
// reading within 2x.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_temp_folder.h"
#include "foundation/ge_base_file.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "foundation/hyper_file.h"

namespace {
constexpr int32 IDENT = int32(GeFourCC("HLV6"));
constexpr int32 VALUES = 1000000;

// Longs, reals, vectors, bools and short strings, in chunks of 100 values.
bool WriteMixed(HyperFile& hf, const String& text)
{
  // Each pass writes one chunk of 100 values: k runs 0, 4, …, 96, which is 25 steps of four
  // values. For k = 0, 8, …, 96 that is 13 strings, and the other 12 steps write bools, so 10,000
  // chunks hold the million values.
  for (int32 i = 0; i < VALUES; i += 100) {
    hf.WriteChunkStart(1000, 1);
    for (int32 k = 0; k < 98; k += 4) {
      hf.WriteInt(i + k);
      hf.WriteFloat(Real(k) * 0.5f);
      hf.WriteVector(Vector(1.0f, Real(k), 3.0f));
      if (k % 8 == 0)
        hf.WriteString(text);
      else
        hf.WriteBool(true);
    }
    hf.WriteChunkEnd();
  }
  // Only the file's error state is checked, once at the end, so a failure inside the loop does not
  // stop the writing.
  return hf.GetError() == 0;
}

// Must mirror WriteMixed value for value. The reader relies on the order alone to stay in step
// with the bytes.
bool ReadMixed(HyperFile& hf)
{
  int32 l;
  Real r;
  Vector v;
  bool b;
  String s;
  uchar type;
  int32 id, level;
  for (int32 i = 0; i < VALUES; i += 100) {
    // A value-type byte is read ahead of the chunk start and again ahead of the chunk end. Any
    // change to WriteMixed's chunk layout must change these two reads too.
    hf.ReadValueType(&type);
    hf.ReadChunkStart(&id, &level);
    for (int32 k = 0; k < 98; k += 4) {
      hf.ReadInt(&l);
      hf.ReadFloat(&r);
      hf.ReadVector(&v);
      if (k % 8 == 0)
        hf.ReadString(&s);
      else
        hf.ReadBool(&b);
    }
    hf.ReadValueType(&type);
    hf.ReadChunkEnd();
  }
  return hf.GetError() == 0;
}

// Builds the reference file once in memory, so the read and plain cases have bytes without timing
// their making.
std::vector<uchar> MakeFile()
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile hf;
  hf.Open(IDENT, name, HYPERFILE_WRITE);
  WriteMixed(hf, String("material"));
  hf.Close();
  // The bytes are copied out before buffer.Free() releases the memory buffer; the vector alone
  // then owns them.
  std::vector<uchar> bytes(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  return bytes;
}

void BM_HyperFileWrite(benchmark::State& state)
{
  String text("material");
  for (auto _ : state) {
    MemoryFileBuffer buffer;
    Filename name;
    name.SetMemoryWrite(&buffer);
    HyperFile hf;
    hf.Open(IDENT, name, HYPERFILE_WRITE);
    // DoNotOptimize keeps the write from being dropped as unused. The result is not checked, so a
    // failed write is still timed.
    benchmark::DoNotOptimize(WriteMixed(hf, text));
    hf.Close();
    buffer.Free();
  }
}
BENCHMARK(BM_HyperFileWrite)->Unit(benchmark::kMillisecond);

void BM_HyperFileRead(benchmark::State& state)
{
  // Made before the loop, so only reading is timed. Each iteration opens a fresh read over the
  // same vector.
  std::vector<uchar> bytes = MakeFile();
  for (auto _ : state) {
    Filename name;
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    HyperFile hf;
    hf.Open(IDENT, name, HYPERFILE_READ);
    benchmark::DoNotOptimize(ReadMixed(hf));
    hf.Close();
  }
  // The rate counts the whole file size for each iteration, so it compares directly with
  // BM_PlainBufferedRead.
  state.SetBytesProcessed(int64(state.iterations()) * int64(bytes.size()));
}
BENCHMARK(BM_HyperFileRead)->Unit(benchmark::kMillisecond);

// The same bytes written as the values' sizes in one buffered write each, without the chunked file.
void BM_PlainBufferedWrite(benchmark::State& state)
{
  std::vector<uchar> bytes = MakeFile();
  for (auto _ : state) {
    MemoryFileBuffer buffer;
    Filename name;
    name.SetMemoryWrite(&buffer);
    BaseFile file;
    file.Open(name, GE_WRITE, FILE_NODIALOG);
    // Typical value sizes: 5-byte longs, reals and bools-with-type, 13-byte vectors.
    for (size_t at = 0; at < bytes.size();) {
      // Takes steps of at most 5 bytes, with a shorter last step. For example, 12 bytes go as 5,
      // 5, 2, so no step runs past the end.
      size_t step = bytes.size() - at < 5 ? bytes.size() - at : 5;
      file.WriteBytes(bytes.data() + at, int32(step));
      at += step;
    }
    file.Close();
    buffer.Free();
  }
}
BENCHMARK(BM_PlainBufferedWrite)->Unit(benchmark::kMillisecond);

void BM_PlainBufferedRead(benchmark::State& state)
{
  std::vector<uchar> bytes = MakeFile();
  // Holds 16 bytes and each read takes at most 5, so the sink is reused and never overrun; only
  // the call cost is measured.
  std::vector<uchar> sink(16);
  for (auto _ : state) {
    Filename name;
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    BaseFile file;
    file.Open(name, GE_READ, FILE_NODIALOG);
    for (size_t at = 0; at < bytes.size();) {
      size_t step = bytes.size() - at < 5 ? bytes.size() - at : 5;
      file.ReadBytes(sink.data(), int32(step));
      at += step;
    }
    benchmark::DoNotOptimize(sink.data());
    file.Close();
  }
  state.SetBytesProcessed(int64(state.iterations()) * int64(bytes.size()));
}
BENCHMARK(BM_PlainBufferedRead)->Unit(benchmark::kMillisecond);

// A disk file: the chunked file against the plain bytes through the same file layer.
void BM_HyperFileWriteDisk(benchmark::State& state)
{
  String text("material");
  // One path is reused, so each iteration writes over the previous file rather than filling the
  // folder.
  const Filename name(BenchFolder("hyper-file").Path("values.hlv").c_str());
  for (auto _ : state) {
    HyperFile hf;
    hf.Open(IDENT, name, HYPERFILE_WRITE);
    benchmark::DoNotOptimize(WriteMixed(hf, text));
    hf.Close();
  }
}
BENCHMARK(BM_HyperFileWriteDisk)->Unit(benchmark::kMillisecond);

void BM_PlainWriteDisk(benchmark::State& state)
{
  std::vector<uchar> bytes = MakeFile();
  // Uses a separate file from the chunked case, so the two disk cases don't write over each other.
  const Filename name(BenchFolder("hyper-file").Path("plain.bin").c_str());
  for (auto _ : state) {
    BaseFile file;
    file.Open(name, GE_WRITE, FILE_NODIALOG);
    for (size_t at = 0; at < bytes.size();) {
      size_t step = bytes.size() - at < 5 ? bytes.size() - at : 5;
      file.WriteBytes(bytes.data() + at, int32(step));
      at += step;
    }
    file.Close();
  }
}
BENCHMARK(BM_PlainWriteDisk)->Unit(benchmark::kMillisecond);
} // namespace

// Supplies main, which runs each registered case in the order above.
BENCHMARK_MAIN();
