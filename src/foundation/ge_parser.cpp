// FormulaParser: evaluators created on first use, kept for the holder's life.
#include "foundation/ge_parser.h"

#include <new>

#include "foundation/ge_formula_eval.h"
#include "foundation/ge_string.h"

// Defaulted here, where ge_formula_eval.h makes both evaluator types complete, so that the
// unique_ptr members can destroy them.
FormulaParser::FormulaParser() = default;
FormulaParser::~FormulaParser() = default;

bool FormulaParser::DefineVariable(const String& name, Real* value)
{
  // A failed nothrow creation leaves real_ null, so this call answers false and the next one tries
  // again.
  if (!real_) real_.reset(new (std::nothrow) RealFormulaEvaluator);
  if (!real_) return false;
  return real_->AddVariable(name.GetCharacters(), name.GetLength(), value);
}

bool FormulaParser::EvalReal(const String& text, int32* error, Real* result, int32 unit, int32 angleMode,
                             int32 base)
{
  if (!real_) real_.reset(new (std::nothrow) RealFormulaEvaluator);
  if (!real_) return false;
  // The evaluator writes into these locals, so callers may pass null for error or result.
  int32 code = 0;
  Real value = 0;
  const bool ok =
    real_->Evaluate(text.GetCharacters(), text.GetLength(), &code, &value, unit, angleMode, base);
  if (error) *error = code;
  if (result) *result = value;
  return ok;
}

bool FormulaParser::EvalLong(const String& text, int32* error, int32* result, int32 option, int32 base)
{
  // The integer evaluator is separate from the real one, so variables bound through DefineVariable
  // are known only to EvalReal.
  if (!long_) long_.reset(new (std::nothrow) LongFormulaEvaluator);
  if (!long_) return false;
  int32 code = 0;
  int32 value = 0;
  const bool ok = long_->Evaluate(text.GetCharacters(), text.GetLength(), &code, &value, option, base);
  if (error) *error = code;
  if (result) *result = value;
  return ok;
}
