// The two formula evaluators: RealFormulaEvaluator computes in 32-bit reals with units of length,
// functions, angle modes and variables; LongFormulaEvaluator computes in 32-bit signed integers.
// Both use one operator-precedence scheme over an explicit stack of FORMULA_STACK_SIZE entries:
// operands and operators are pushed as they are read, and an operator is applied as soon as the
// operators that follow show that its operands are complete. Groups (parentheses, function arguments)
// are evaluated by a recursive call on the same stack; every group pushes a marker, so nesting is
// bounded by the stack as well.
//
// An evaluation takes no heap memory for texts of up to FORMULA_TEXT_LIMIT characters.
#pragma once

#include "foundation/ge_formula_lexer.h"
#include "foundation/ge_types.h"

constexpr int32 FORMULA_STACK_SIZE = 40;
constexpr int32 FORMULA_TEXT_LIMIT = 2047;

// Angle modes of the real evaluator; any other value acts as radians.
enum FormulaAngleMode : int32
{
  FORMULA_DEGREES = 0,
  FORMULA_RADIANS = 1,
  FORMULA_GRADS = 2,
};

template <typename Value>
class FormulaEvaluator
{
protected:
  explicit FormulaEvaluator(bool integer) : lexer_(integer) {}

  struct Entry
  {
    int32 kind;  // a token code, FORMULA_GROUP_MARKER or FORMULA_NUMBER
    Value value; // a number, or the id of a function entry
  };

  // Copies the text upper-cased, runs the outermost group and delivers the outcome.
  bool Run(const uint16* text, int32 length, int32 base, int32* error, Value* result);

  FormulaLexer lexer_;
  int32 unit_ = FORMULA_UNIT_NONE;    // real only
  int32 angleMode_ = FORMULA_DEGREES; // real only

private:
  bool ParseGroup(Value* value);
  void Reduce(int32 op);
  void ApplyDown();
  void Apply(int32 op);
  void ApplyBinary(int32 op, Value a, Value b);
  bool ApplyFunction(int32 id, Value x, Value* result);
  void Push(int32 kind, Value value);
  Entry Pop();
  int32 Below() const { return top_ >= 1 ? stack_[top_ - 1].kind : FORMULA_GROUP_MARKER; }
  bool TopIsNumber() const { return top_ >= 0 && stack_[top_].kind == FORMULA_NUMBER; }
  Value TokenValue() const;

  int32 top_ = -1;
  int32 token_ = 0;
  Entry stack_[FORMULA_STACK_SIZE] = {};
  uint16 text_[FORMULA_TEXT_LIMIT + 1] = {};
};

class RealFormulaEvaluator : public FormulaEvaluator<Real>
{
public:
  RealFormulaEvaluator() : FormulaEvaluator<Real>(false) {}

  // Evaluates length characters of text (up to a zero character): lengths written with a unit are
  // converted to unit (a FormulaUnit; 0 leaves them as written), angles follow the angle mode, plain
  // literals are read in base (2-36). False with *result 0 and the FormulaError in *error on failure;
  // neither pointer may be null.
  bool Evaluate(const uint16* text, int32 length, int32* error, Real* result, int32 unit = FORMULA_UNIT_NONE,
                int32 angleMode = FORMULA_DEGREES, int32 base = 10);
  bool AddVariable(const uint16* name, int32 length, Real* value)
  {
    return lexer_.AddVariable(name, length, value);
  }
};

class LongFormulaEvaluator : public FormulaEvaluator<int32>
{
public:
  LongFormulaEvaluator() : FormulaEvaluator<int32>(true) {}

  // option is kept and has no effect (every caller passes 0).
  bool Evaluate(const uint16* text, int32 length, int32* error, int32* result, int32 option = 0,
                int32 base = 10);

private:
  int32 option_ = 0;
};

// The integer value of a real for the bit operators: truncated toward zero; a magnitude beyond
// 4294967295 gives -1 (all bits set), any other value outside the signed range -2147483648; NaN 0.
int32 FormulaBitInteger(double value);
