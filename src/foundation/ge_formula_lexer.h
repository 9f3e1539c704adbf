// The token reader of the formula language: numbers, operators, units of length, function names,
// the constants E and PI and named variables. Both formula evaluators read their text through it; the
// integer evaluator uses a reduced set (no units, no variables, only ABS, E as 2 and PI as 3).
//
// The text is an upper-cased, zero-terminated copy of 16-bit characters. Only ASCII takes part in the
// language: every other character is unrecognised, as it is after any conversion to 8-bit text.
#pragma once

#include "foundation/ge_types.h"

// Token codes. The order of the operator codes is the precedence scheme of the evaluators.
enum FormulaToken : int32
{
  FORMULA_GROUP_MARKER = -1, // stack only: opens a group
  FORMULA_LOGICAL_AND = 1,
  FORMULA_LOGICAL_OR = 2,
  FORMULA_GREATER = 3,
  FORMULA_LESS = 4,
  FORMULA_GREATER_EQUAL = 5,
  FORMULA_LESS_EQUAL = 6,
  FORMULA_NOT_EQUAL = 7,
  FORMULA_EQUAL = 8,
  FORMULA_SHIFT_LEFT = 9,
  FORMULA_SHIFT_RIGHT = 10,
  FORMULA_BIT_AND = 11,
  FORMULA_BIT_OR = 12,
  FORMULA_BIT_XOR = 13,
  FORMULA_PLUS = 14,
  FORMULA_MINUS = 15,
  FORMULA_TIMES = 16,
  FORMULA_DIVIDE = 17,
  FORMULA_REMAINDER = 18,
  FORMULA_POWER = 19,
  FORMULA_NEGATE = 20, // a "-" where an operand is expected; never produced by the lexer
  FORMULA_COMPLEMENT = 21,
  FORMULA_FUNCTION = 22, // value: the function id
  FORMULA_NUMBER = 23,
  FORMULA_VARIABLE = 24,   // value: the variable's index
  FORMULA_UNIT_FIRST = 25, // 25-34: units, code - 24 is the unit index
  FORMULA_UNIT_LAST = 34,
  FORMULA_OPEN = 35,
  FORMULA_CLOSE = 36,
  FORMULA_END = 37,
  FORMULA_UNRECOGNISED = 38, // also answered while an error is pending
};

// Units of length; the index is also the unit argument of an evaluation (0: no conversion).
enum FormulaUnit : int32
{
  FORMULA_UNIT_NONE = 0,
  FORMULA_UNIT_KM,
  FORMULA_UNIT_M,
  FORMULA_UNIT_CM,
  FORMULA_UNIT_MM,
  FORMULA_UNIT_UM,
  FORMULA_UNIT_NM,
  FORMULA_UNIT_MI,
  FORMULA_UNIT_YD,
  FORMULA_UNIT_FT,
  FORMULA_UNIT_IN,
  FORMULA_UNIT_COUNT,
};

// Metres per unit, as 32-bit reals (index 0 unused).
extern const Real FORMULA_UNIT_FACTORS[FORMULA_UNIT_COUNT];

// Function ids.
enum FormulaFunction : int32
{
  FORMULA_ACOS = 1,
  FORMULA_ASIN,
  FORMULA_ATAN,
  FORMULA_COSH,
  FORMULA_COS,
  FORMULA_EXP,
  FORMULA_LOG10,
  FORMULA_LOG,
  FORMULA_POW10,
  FORMULA_ROUND,
  FORMULA_SINH,
  FORMULA_SIN,
  FORMULA_SQRT,
  FORMULA_SQR,
  FORMULA_TANH,
  FORMULA_TAN,
  FORMULA_TRUNC,
  FORMULA_ABS,
};

// Error codes of an evaluation, 0 = none. Codes 4 and 8 to 11 are never set.
enum FormulaError : int32
{
  FORMULA_OK = 0,
  FORMULA_ERROR_SYNTAX = 1,     // missing operand, two operands in a row, bad literal, empty result
  FORMULA_ERROR_DIVISION = 2,   // "/" by 0
  FORMULA_ERROR_NO_OPERAND = 3, // negation, complement or unit with no number to act on
  FORMULA_ERROR_BALANCE = 5,    // ")" in the outermost group, "(" at the end, "()"
  FORMULA_ERROR_RANGE = 6,      // a domain, pole or range error of the arithmetic, a literal out of range
  FORMULA_ERROR_STACK_FULL = 7, // more than FORMULA_STACK_SIZE entries
  FORMULA_ERROR_OPERAND = 12,   // a binary operator with an operand that is not a number
};

constexpr int32 FORMULA_MAX_VARIABLES = 10;
constexpr int32 FORMULA_VARIABLE_NAME_LENGTH = 15;

class FormulaLexer
{
public:
  // integer: the reduced token set of the integer evaluator.
  explicit FormulaLexer(bool integer) : integer_(integer) {}

  // Starts reading an upper-cased, zero-terminated text; literals are read in the given base (2-36).
  void Start(const uint16* text, int32 base);
  int32 NextToken();

  void SkipSpace();
  bool AtEnd() const { return *cursor_ == 0; }

  // The first error code wins; ReplaceError is for the codes that take precedence over earlier ones.
  int32 Error() const { return error_; }
  void SetError(int32 code)
  {
    if (error_ == 0) error_ = code;
  }
  void ReplaceError(int32 code) { error_ = code; }
  // The arithmetic reported a domain, pole or range error (the evaluation then fails with code 6).
  bool RangeFault() const { return rangeFault_; }
  void SetRangeFault() { rangeFault_ = true; }

  // The value of the last number, function or variable token: a number of the real evaluator in
  // Number(), one of the integer evaluator, a function id or a variable index in Integer().
  Real Number() const { return number_; }
  int32 Integer() const { return integer_value_; }

  // Variables (real evaluator only): up to 10, never removed. The name is taken upper-cased, its first
  // 15 characters kept; the value is read through the pointer each time the variable is used.
  bool AddVariable(const uint16* name, int32 length, Real* value);
  Real VariableValue(int32 index) const { return *variables_[index].value; }

private:
  struct Variable
  {
    uint16 name[FORMULA_VARIABLE_NAME_LENGTH + 1];
    Real* value;
  };

  int32 ScanFunction();
  int32 IdentifierLength() const;
  bool FindVariable(int32* index);
  int32 ReadDecimal();
  int32 ReadInBase(int32 base, bool literal);

  const uint16* cursor_ = nullptr;
  int32 base_ = 10;
  int32 error_ = 0;
  bool rangeFault_ = false;
  bool integer_;
  Real number_ = 0;
  int32 integer_value_ = 0;
  bool variablesInUse_ = false;
  Variable variables_[FORMULA_MAX_VARIABLES] = {};
};
