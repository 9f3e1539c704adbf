// String conversion of 8-bit text: reading C strings into Strings and writing them back, through the
// built-in code page and without it, for a short name and a long resource line.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/ge_codepage.h"
#include "foundation/ge_string.h"

namespace {

const std::string& Text(int64_t length)
{
  // Lengths up to 16 choose the 6-byte name and anything longer the long line, so the arguments 6
  // and 4096 pick one each.
  static std::string shortText = "Cube.1";
  static std::string longText = [] {
    std::string text;
    // The phrase, which includes bytes above 0x7F, is repeated until the text reaches at least
    // 4096 bytes, so its size is a whole number of phrases.
    while (text.size() < 4096)
      text += "Gr\xFC\xDF"
              "e aus der Stra\xDF"
              "e, 12,5 \x80 pro St\xFC"
              "ck; ";
    return text;
  }();
  return length <= 16 ? shortText : longText;
}

void CodePage(bool tables)
{
  // The code page state is global and persists across benchmarks in the process, so each benchmark
  // sets it first.
  if (tables)
    GeInitCodePage();
  else
    GeFreeCodePage();
}

void BM_SetCString(benchmark::State& state)
{
  CodePage(state.range(1) != 0);
  const std::string& text = Text(state.range(0));
  String s;
  for (auto _ : state) {
    s.SetCString(text.c_str(), int32(text.size()), GE_XBIT);
    benchmark::DoNotOptimize(s.GetCharacters());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ConstructFromCString(benchmark::State& state)
{
  CodePage(true);
  const std::string& text = Text(state.range(0));
  for (auto _ : state) {
    String s(text.c_str());
    benchmark::DoNotOptimize(s.GetCharacters());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_GetCString(benchmark::State& state)
{
  CodePage(state.range(1) != 0);
  const std::string& text = Text(state.range(0));
  const String s(text.c_str(), int32(text.size()), GE_XBIT);
  // The buffer allows six bytes per input byte plus a terminator; 4096 input bytes give 24577.
  std::string buffer(text.size() * 6 + 1, '\0');
  const int32 encoding = int32(state.range(2));
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.GetCString(buffer.data(), int32(buffer.size()), encoding));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Utf8RoundTrip(benchmark::State& state)
{
  CodePage(true);
  const std::string& text = Text(state.range(0));
  // The UTF-8 text is made once, outside the loop, so only the decode and re-encode are timed.
  const std::string utf8 = String(text.c_str()).GetUtf8();
  for (auto _ : state) {
    String s = String::FromUtf8(utf8.c_str(), int32(utf8.size()));
    benchmark::DoNotOptimize(s.GetUtf8());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(utf8.size()));
}

} // namespace

// The product gives four runs: bytes {6, 4096} times tables {0, 1}.
BENCHMARK(BM_SetCString)->ArgsProduct({{6, 4096}, {0, 1}})->ArgNames({"bytes", "tables"});
BENCHMARK(BM_ConstructFromCString)->Arg(6)->Arg(4096)->ArgName("bytes");
// Tables is fixed at 1, and the three encodings make six runs.
BENCHMARK(BM_GetCString)
  ->ArgsProduct({{6, 4096}, {1}, {GE_XBIT, GE_8BIT, GE_7BITHEX}})
  ->ArgNames({"bytes", "tables", "encoding"});
BENCHMARK(BM_Utf8RoundTrip)->Arg(6)->Arg(4096)->ArgName("bytes");

BENCHMARK_MAIN();
