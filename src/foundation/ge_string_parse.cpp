// String::ParseToReal and String::ParseToLong: every number given as text (typed into a field, read
// from a file, handed over by a script or a plug-in) is read as a formula.
//
// Each call acts as on a fresh FormulaParser: no variables, angles in degrees. The evaluator is kept
// per thread so that reading a number takes no heap memory.
#include "foundation/ge_formula_eval.h"
#include "foundation/ge_string.h"

namespace {

RealFormulaEvaluator& ThreadRealEvaluator()
{
  thread_local RealFormulaEvaluator evaluator;
  return evaluator;
}

LongFormulaEvaluator& ThreadLongEvaluator()
{
  thread_local LongFormulaEvaluator evaluator;
  return evaluator;
}

} // namespace

float String::ParseToReal(int32* error, int32 unit, int32 option, int32 base) const
{
  int32 code = FORMULA_ERROR_SYNTAX;
  Real result = 0;
  // An empty text is no number here, although the evaluator reads it as 0.
  if (!IsEmpty())
    ThreadRealEvaluator().Evaluate(GetCharacters(), GetLength(), &code, &result, unit, option, base);
  if (error) *error = code;
  return result;
}

int32 String::ParseToLong(int32* error) const
{
  int32 code = 0;
  int32 result = 0;
  ThreadLongEvaluator().Evaluate(GetCharacters(), GetLength(), &code, &result, 0, 10);
  if (error) *error = code;
  return result;
}
