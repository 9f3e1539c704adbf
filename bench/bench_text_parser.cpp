// Tokenizing and loading a string table of 20000 entries: the tokenizer's pass over the bytes, and
// the table's read with its one sort and the binary-search lookups after it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_temp_folder.h"
#include "resource/string_table.h"
#include "resource/symbol_table.h"
#include "resource/text_parser.h"

namespace {

constexpr int32 ENTRIES = 20000;

// A symbol header and a string table with ENTRIES names, written once.
const std::string& Fixture()
{
  // The files are written once per process into the benchmark folder, which is removed when the
  // program ends.
  static const std::string folder = [] {
    const std::string path = BenchFolder("strings").Folder();
    std::string symbols = "enum\n{\n";
    std::string strings = "STRINGTABLE\n{\n";
    for (int32 i = 0; i < ENTRIES; i++) {
      const std::string name = "IDS_BENCH_" + std::to_string(i);
      symbols += "  " + name + " = " + std::to_string(100000 + i) + ",\n";
      // Each text holds $" sequences, so the scan also meets them inside quoted strings.
      strings += "  " + name + " \"The text of entry " + std::to_string(i) + ", with $\"quotes$\".\";\n";
    }
    if (path.empty()) return path;
    if (FILE* f = std::fopen((path + "/symbols.h").c_str(), "wb")) {
      std::fputs((symbols + "};\n").c_str(), f);
      std::fclose(f);
    }
    if (FILE* f = std::fopen((path + "/hlv_strings.str").c_str(), "wb")) {
      std::fputs((strings + "}\n").c_str(), f);
      std::fclose(f);
    }
    return path;
  }();
  return folder;
}

void BM_TextParserScan(benchmark::State& state)
{
  const Filename file((Fixture() + "/hlv_strings.str").c_str());
  int64_t tokens = 0;
  for (auto _ : state) {
    TextParser parser;
    parser.Open(file, FILE_NODIALOG);
    // Each Scan while the state is TEXTPARSER_READING counts as one token; tokens accumulates over
    // all iterations, which is the total that SetItemsProcessed expects.
    while (parser.GetState() == TEXTPARSER_READING) {
      parser.Scan();
      tokens++;
    }
  }
  state.SetItemsProcessed(tokens);
}
BENCHMARK(BM_TextParserScan)->Unit(benchmark::kMillisecond);

void BM_StringTableLoadAndFind(benchmark::State& state)
{
  // The symbol table is loaded once, outside the loop, so only the string table's load and lookups
  // are timed.
  SymbolTable* symbols = SymbolTable::Load(Filename((Fixture() + "/symbols.h").c_str()));
  const Filename folder(Fixture().c_str());
  for (auto _ : state) {
    StringTable table(symbols, folder);
    table.Load();
    // Looks up every id from 100000 to 119999, each of which is defined in the fixture.
    for (int32 i = 0; i < ENTRIES; i++) benchmark::DoNotOptimize(table.Find(100000 + i));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * ENTRIES);
  delete symbols;
}
BENCHMARK(BM_StringTableLoadAndFind)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
