// Reading short numbers as formulas, the way every numeric field and text file hands them over.
// Goal: under a microsecond each.
#include <benchmark/benchmark.h>

#include "foundation/ge_formula_eval.h"
#include "foundation/ge_parser.h"
#include "foundation/ge_string.h"

namespace {

// DenseRange(0, 2) picks these by index: a plain number, bracketed arithmetic, and a sum with
// units.
const char* const FORMULAS[] = {"12.5", "2*(3+4)", "10cm+5mm"};

void BM_StringParseToReal(benchmark::State& state)
{
  const String text(FORMULAS[state.range(0)]);
  state.SetLabel(FORMULAS[state.range(0)]);
  int32 error = 0;
  // Only the error from the last round is checked, and only after the loop, so a failing formula
  // is reported without slowing the timed loop.
  for (auto _ : state) benchmark::DoNotOptimize(text.ParseToReal(&error, FORMULA_UNIT_M));
  if (error != 0) state.SkipWithError("evaluation failed");
}
BENCHMARK(BM_StringParseToReal)->DenseRange(0, 2);

void BM_FormulaParserEvalReal(benchmark::State& state)
{
  const String text(FORMULAS[state.range(0)]);
  state.SetLabel(FORMULAS[state.range(0)]);
  FormulaParser parser;
  int32 error = 0;
  Real result = 0;
  for (auto _ : state) {
    // The result is written through a pointer, so DoNotOptimize is applied to it afterwards to
    // keep the call live.
    parser.EvalReal(text, &error, &result, FORMULA_UNIT_M, 0, 10);
    benchmark::DoNotOptimize(result);
  }
  if (error != 0) state.SkipWithError("evaluation failed");
}
BENCHMARK(BM_FormulaParserEvalReal)->DenseRange(0, 2);

void BM_StringParseToLong(benchmark::State& state)
{
  // An integer formula whose value is 14, timed through the integer path.
  const String text("2*(3+4)");
  int32 error = 0;
  for (auto _ : state) benchmark::DoNotOptimize(text.ParseToLong(&error));
  if (error != 0) state.SkipWithError("evaluation failed");
}
BENCHMARK(BM_StringParseToLong);

} // namespace

BENCHMARK_MAIN();
