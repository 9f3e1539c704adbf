// FormulaParser: the holder through which the program and the plug-ins evaluate formulas. It creates
// each evaluator on first use and keeps it, so variables defined through a holder stay defined for
// every later evaluation on it. A holder serves one thread at a time.
#pragma once

#include <memory>

#include "foundation/ge_types.h"

class String;
class RealFormulaEvaluator;
class LongFormulaEvaluator;

class FormulaParser
{
public:
  FormulaParser();
  ~FormulaParser();
  FormulaParser(const FormulaParser&) = delete;
  FormulaParser& operator=(const FormulaParser&) = delete;

  // Binds the name (case does not matter, 15 characters are kept) to a real that the caller owns and
  // that must outlive the holder's evaluations. False when 10 variables exist or memory runs out.
  bool DefineVariable(const String& name, Real* value);

  // Evaluates in 32-bit reals: unit is the unit of the result (FormulaUnit, 0 = lengths unconverted),
  // angleMode a FormulaAngleMode, base the base of plain literals (2-36). On failure false, *result 0
  // and the FormulaError in *error; when memory runs out, false with both outputs untouched.
  bool EvalReal(const String& text, int32* error, Real* result, int32 unit = 0, int32 angleMode = 0,
                int32 base = 10);
  // Evaluates in 32-bit signed integers; option is kept and has no effect (pass 0).
  bool EvalLong(const String& text, int32* error, int32* result, int32 option = 0, int32 base = 10);

private:
  std::unique_ptr<RealFormulaEvaluator> real_;
  std::unique_ptr<LongFormulaEvaluator> long_;
};
