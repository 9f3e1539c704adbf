// A container tree of about a million values (integers, reals, vectors, matrices, times, strings,
// nested containers, a few memory blocks) written and read through the XML form and through the
// binary chunked file. Goal: the XML form within 15x of the binary form writing and 25x reading.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/container_data.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_file.h"
#include "foundation/xml_hyper_file.h"

namespace {
// Both the writers and the readers open their files with this identity, so the bytes written by
// Write can be opened again by BM_Read.
constexpr int32 IDENT = int32(GeFourCC("HLV6"));
constexpr int32 GROUPS = 1000; // each about a thousand values

// Ids in a group are i * 8 plus an offset from 0 to 6, so for i = 99 they run from 792 to 798.
// They never reach 999, where the memory block goes.
BaseContainer MakeTree()
{
  BaseContainer root(1);
  const char block[64] = "memory block of the benchmark";
  for (int32 g = 0; g < GROUPS; ++g) {
    BaseContainer group(g);
    for (int32 i = 0; i < 100; ++i) {
      // Multiples of eight keep each value row apart: 0..6 for i = 0, 8..14 for i = 1, and so on.
      const int32 id = i * 8;
      group.SetInt(id, g * 1000 + i);
      group.SetFloat(id + 1, Real(i) * 0.37f + 0.1f);
      group.SetVector(id + 2, Vector(Real(i), Real(g) * 0.5f, -0.25f));
      group.SetTime(id + 3, BaseTime(Real(i), 25));
      group.SetString(id + 4, String("name of a value"));
      if (i % 10 == 0) {
        Matrix m;
        m.off = Vector(Real(i), 1.5f, 2.0f);
        group.SetData(id + 5, ContainerData(m));
        BaseContainer leaf(i);
        leaf.SetInt(1, i);
        leaf.SetFloat(2, 0.3f);
        group.SetContainer(id + 6, leaf);
      }
    }
    // Only groups 0, 100, ..., 900 carry the 64-byte block, which gives ten blocks in all.
    if (g % 100 == 0) group.SetData(999, ContainerData(MemoryBlock{64, const_cast<char*>(block)}));
    root.SetContainer(g, group);
  }
  return root;
}

template <typename File>
std::vector<char> Write(const BaseContainer& tree)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  File file;
  file.Open(IDENT, name, HYPERFILE_WRITE);
  file.WriteContainer(tree);
  file.Close();
  // The bytes are copied out before Free releases the buffer, so the vector outlives it.
  std::vector<char> bytes(static_cast<char*>(buffer.data), static_cast<char*>(buffer.data) + buffer.size);
  buffer.Free();
  return bytes;
}

template <typename File>
void BM_Write(benchmark::State& state)
{
  // The tree is built once outside the timed loop, so only the writing is measured.
  const BaseContainer tree = MakeTree();
  for (auto _ : state) {
    // Each pass writes into a fresh memory buffer and frees it, so memory does not grow across
    // iterations.
    MemoryFileBuffer buffer;
    Filename name;
    name.SetMemoryWrite(&buffer);
    File file;
    file.Open(IDENT, name, HYPERFILE_WRITE);
    benchmark::DoNotOptimize(file.WriteContainer(tree));
    file.Close();
    buffer.Free();
  }
}

template <typename File>
void BM_Read(benchmark::State& state)
{
  // The input is written by the same File type, so the XML reader reads XML and the binary reader
  // reads binary.
  const std::vector<char> bytes = Write<File>(MakeTree());
  for (auto _ : state) {
    Filename name;
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    File file;
    file.Open(IDENT, name, HYPERFILE_READ);
    BaseContainer tree;
    benchmark::DoNotOptimize(file.ReadContainer(&tree, true));
    file.Close();
  }
  // The rate is counted in the size of each form's own bytes, so the two forms' rates differ in
  // scale; compare their times instead.
  state.SetBytesProcessed(int64(state.iterations()) * int64(bytes.size()));
}

BENCHMARK_TEMPLATE(BM_Write, HyperFile)->Name("BM_BinaryWrite")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Write, XmlHyperFile)->Name("BM_XmlWrite")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, HyperFile)->Name("BM_BinaryRead")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, XmlHyperFile)->Name("BM_XmlRead")->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
