// Evaluation of formulas by operator precedence over an explicit stack.
//
// Binary operators fall into groups with a threshold, the lowest code of the group: comparison and
// logic 1, bit operations 9, addition 14, multiplication 16, power 19. When a binary operator is read,
// the operator under the topmost operand is reduced if it is at least the threshold of the new one's
// group; further reductions then stop at the first operator below the new one's own code. So "^"
// groups to the left ('2^3^2' is 64), negation binds tighter than "^" ('-2^2' is 4), and
// '2*3^2 MOD 5' is 2*(9 MOD 5) = 8: formulas in stored files depend on these exact rules.
//
// Every result is stored as a 32-bit real (or integer) before it is pushed: intermediates carry no
// more precision than the result. Domain, pole and range errors of the arithmetic are detected by
// explicit tests rather than errno, and fail the evaluation with FORMULA_ERROR_RANGE.
#include "foundation/ge_formula_eval.h"

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "foundation/ge_convert.h"

namespace {

constexpr Real PI_REAL = 3.1415927f;
constexpr Real HALF_PI_REAL = 1.5707964f;
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr double GRADS_PER_RADIAN = 63.66197723675813;

bool IsBinary(int32 code) { return code >= FORMULA_LOGICAL_AND && code <= FORMULA_POWER; }

int32 Threshold(int32 code)
{
  if (code >= FORMULA_POWER) return FORMULA_POWER;
  if (code >= FORMULA_TIMES) return FORMULA_TIMES;
  if (code >= FORMULA_PLUS) return FORMULA_PLUS;
  if (code >= FORMULA_SHIFT_LEFT) return FORMULA_SHIFT_LEFT;
  return FORMULA_LOGICAL_AND;
}

bool IsUnit(int32 code) { return code >= FORMULA_UNIT_FIRST && code <= FORMULA_UNIT_LAST; }

uint16 UpperAscii(uint16 c) { return (c >= 'a' && c <= 'z') ? uint16(c - 'a' + 'A') : c; }

// A result that the C library would report through errno: a value that became infinite or NaN from
// finite operands (overflow, a pole, a domain error).
bool Faulted(double result, double a, double b = 0)
{
  return std::isfinite(a) && std::isfinite(b) && !std::isfinite(result);
}

} // namespace

int32 FormulaBitInteger(double value)
{
  if (std::isnan(value)) return 0;
  if (std::fabs(value) > 4294967295.0) return -1;
  const double whole = std::trunc(value);
  if (whole > 2147483647.0 || whole < -2147483648.0) return std::numeric_limits<int32>::min();
  return GeSaturateInt32(whole);
}

template <typename Value>
bool FormulaEvaluator<Value>::Run(const uint16* text, int32 length, int32 base, int32* error, Value* result)
{
  // A text is read up to its first zero character, as it would be through a C string. Longer texts
  // than the built-in buffer are read whole from a temporary one, never cut.
  if (!text || length < 0) length = 0;
  std::unique_ptr<uint16[]> large;
  uint16* copy = text_;
  if (length > FORMULA_TEXT_LIMIT) {
    large.reset(new (std::nothrow) uint16[size_t(length) + 1]);
    if (!large) {
      *error = FORMULA_ERROR_RANGE;
      *result = 0;
      return false;
    }
    copy = large.get();
  }
  int32 n = 0;
  for (; n < length && text[n] != 0; ++n) copy[n] = UpperAscii(text[n]);
  copy[n] = 0;

  *result = 0;
  top_ = -1;
  if (base < 2 || base > 36) {
    *error = FORMULA_ERROR_SYNTAX;
    return false;
  }
  lexer_.Start(copy, base);
  Value value = 0;
  ParseGroup(&value);
  top_ = -1;
  *error = lexer_.Error();
  if (*error != 0) return false;
  *result = value;
  return true;
}

template <typename Value>
Value FormulaEvaluator<Value>::TokenValue() const
{
  if constexpr (std::is_same_v<Value, Real>)
    return lexer_.Number();
  else
    return lexer_.Integer();
}

template <typename Value>
void FormulaEvaluator<Value>::Push(int32 kind, Value value)
{
  if (lexer_.Error() != 0) return;
  if (top_ + 1 >= FORMULA_STACK_SIZE) {
    lexer_.ReplaceError(FORMULA_ERROR_STACK_FULL);
    return;
  }
  stack_[++top_] = Entry{kind, value};
}

template <typename Value>
typename FormulaEvaluator<Value>::Entry FormulaEvaluator<Value>::Pop()
{
  if (top_ < 0) {
    lexer_.ReplaceError(FORMULA_ERROR_SYNTAX);
    return Entry{FORMULA_GROUP_MARKER, 0};
  }
  return stack_[top_--];
}

// One group: the whole text, or the inside of parentheses or of a function call. True with the value
// when the group gave a number; false when it failed (the error is set) or held only blanks.
template <typename Value>
bool FormulaEvaluator<Value>::ParseGroup(Value* value)
{
  *value = 0;
  lexer_.SkipSpace();
  if (lexer_.AtEnd()) return false;

  const int32 marker = top_ + 1;
  Push(FORMULA_GROUP_MARKER, 0);
  token_ = lexer_.NextToken();

  bool finished = false;
  while (!finished && lexer_.Error() == 0 && !lexer_.RangeFault()) {
    // With only the outermost marker on the stack, the token itself stands below: an operator there
    // has no left operand and fails when it is reduced.
    const int32 below = top_ == 0 ? token_ : Below();
    const int32 token = token_;
    if (IsBinary(token) && (token != FORMULA_MINUS || TopIsNumber())) {
      if (below >= Threshold(token)) Reduce(below);
      Push(token, 0);
      token_ = lexer_.NextToken();
    } else if (token == FORMULA_MINUS) {
      Push(FORMULA_NEGATE, 0);
      token_ = lexer_.NextToken();
    } else if (token == FORMULA_COMPLEMENT) {
      Push(FORMULA_COMPLEMENT, 0);
      token_ = lexer_.NextToken();
    } else if (token == FORMULA_FUNCTION) {
      Push(FORMULA_FUNCTION, Value(lexer_.Integer()));
      token_ = lexer_.NextToken();
      if (token_ != FORMULA_OPEN) {
        lexer_.SetError(FORMULA_ERROR_SYNTAX);
      } else {
        Reduce(FORMULA_FUNCTION); // evaluates the argument and applies the function at once
        token_ = lexer_.NextToken();
      }
    } else if (token == FORMULA_NUMBER) {
      Push(FORMULA_NUMBER, TokenValue());
      token_ = lexer_.NextToken();
    } else if (token == FORMULA_VARIABLE) {
      if constexpr (std::is_same_v<Value, Real>) Push(FORMULA_NUMBER, lexer_.VariableValue(lexer_.Integer()));
      token_ = lexer_.NextToken();
    } else if (IsUnit(token)) {
      Reduce(token); // converts the number before it at once
      token_ = lexer_.NextToken();
    } else if (token == FORMULA_OPEN) {
      Value inner = 0;
      if (lexer_.AtEnd()) {
        lexer_.SetError(FORMULA_ERROR_BALANCE);
      } else if (ParseGroup(&inner)) {
        Push(FORMULA_NUMBER, inner);
        token_ = lexer_.NextToken();
      } else {
        lexer_.SetError(FORMULA_ERROR_BALANCE); // only blanks after the "("
      }
    } else if (token == FORMULA_CLOSE) {
      // A ")" closes a group that holds a value above its marker; in the outermost group, or right
      // after its own "(", it is out of balance.
      if (top_ != marker) ApplyDown();
      if (top_ == marker || top_ <= 1)
        lexer_.ReplaceError(FORMULA_ERROR_BALANCE);
      else
        finished = true;
    } else if (token == FORMULA_END || token == FORMULA_UNRECOGNISED) {
      // The group ends here; whatever follows an unrecognised character is not read.
      if (top_ == marker)
        lexer_.SetError(FORMULA_ERROR_SYNTAX);
      else
        ApplyDown();
      finished = true;
    } else {
      lexer_.SetError(FORMULA_ERROR_SYNTAX);
    }
  }

  if (lexer_.RangeFault()) lexer_.SetError(FORMULA_ERROR_RANGE);
  if (lexer_.Error() != 0) {
    top_ = -1;
    return false;
  }
  const Entry result = Pop();
  Pop(); // the group's marker
  if (result.kind != FORMULA_NUMBER) {
    lexer_.SetError(FORMULA_ERROR_SYNTAX);
    top_ = -1;
    return false;
  }
  *value = result.value;
  return true;
}

// Applies op, then the operators below it while they are not below the current token's code.
template <typename Value>
void FormulaEvaluator<Value>::Reduce(int32 op)
{
  if (op == FORMULA_GROUP_MARKER) return;
  while (lexer_.Error() == 0) {
    Apply(op);
    op = Below();
    if (op < token_ || op == FORMULA_GROUP_MARKER) break;
  }
}

// Applies every operator down to the group's marker.
template <typename Value>
void FormulaEvaluator<Value>::ApplyDown()
{
  for (int32 op = top_ == 0 ? token_ : Below(); op != FORMULA_GROUP_MARKER && lexer_.Error() == 0;
       op = Below())
    Apply(op);
}

template <typename Value>
void FormulaEvaluator<Value>::Apply(int32 op)
{
  if (op == FORMULA_GROUP_MARKER) return;
  if (IsBinary(op)) {
    const Entry right = Pop();
    Pop();
    const Entry left = Pop();
    if (right.kind != FORMULA_NUMBER || left.kind != FORMULA_NUMBER) {
      lexer_.SetError(FORMULA_ERROR_OPERAND);
      return;
    }
    ApplyBinary(op, left.value, right.value);
    return;
  }
  if (op == FORMULA_NEGATE || op == FORMULA_COMPLEMENT) {
    const Entry operand = Pop();
    Pop();
    if (operand.kind != FORMULA_NUMBER) {
      lexer_.ReplaceError(FORMULA_ERROR_NO_OPERAND);
      return;
    }
    if constexpr (std::is_same_v<Value, Real>) {
      Push(FORMULA_NUMBER, op == FORMULA_NEGATE ? -operand.value : Real(~GeSaturateInt32(operand.value)));
    } else {
      const uint32 bits = uint32(operand.value);
      Push(FORMULA_NUMBER, int32(op == FORMULA_NEGATE ? 0u - bits : ~bits));
    }
    return;
  }
  if (op == FORMULA_FUNCTION) {
    const Entry function = Pop();
    Value argument = 0;
    if (!ParseGroup(&argument)) {
      lexer_.SetError(FORMULA_ERROR_SYNTAX);
      return;
    }
    Value result = 0;
    if (ApplyFunction(int32(function.value), argument, &result)) Push(FORMULA_NUMBER, result);
    return;
  }
  if constexpr (std::is_same_v<Value, Real>) {
    if (IsUnit(op)) {
      const Entry operand = Pop();
      if (operand.kind != FORMULA_NUMBER) {
        lexer_.ReplaceError(FORMULA_ERROR_NO_OPERAND);
        return;
      }
      const int32 unit = op - 24;
      Real value = operand.value;
      // The unit argument names the unit of the result; outside the table it converts nothing.
      if (unit_ > 0 && unit_ < FORMULA_UNIT_COUNT && unit_ != unit)
        value = value * FORMULA_UNIT_FACTORS[unit] * (1.0f / FORMULA_UNIT_FACTORS[unit_]);
      Push(FORMULA_NUMBER, value);
      return;
    }
  }
  lexer_.SetError(FORMULA_ERROR_SYNTAX);
}

template <typename Value>
void FormulaEvaluator<Value>::ApplyBinary(int32 op, Value a, Value b)
{
  Value r = 0;
  if constexpr (std::is_same_v<Value, Real>) {
    switch (op) {
      case FORMULA_LOGICAL_AND: r = (a != 0 && b != 0) ? 1.0f : 0.0f; break;
      case FORMULA_LOGICAL_OR: r = (a != 0 || b != 0) ? 1.0f : 0.0f; break;
      case FORMULA_GREATER: r = a > b; break;
      case FORMULA_LESS: r = a < b; break;
      case FORMULA_GREATER_EQUAL: r = a >= b; break;
      case FORMULA_LESS_EQUAL: r = a <= b; break;
      case FORMULA_NOT_EQUAL: r = a != b; break;
      case FORMULA_EQUAL: r = a == b; break;
      case FORMULA_SHIFT_LEFT:
        r = Real(int32(uint32(FormulaBitInteger(a)) << (FormulaBitInteger(b) & 31)));
        break;
      case FORMULA_SHIFT_RIGHT: r = Real(FormulaBitInteger(a) >> (FormulaBitInteger(b) & 31)); break;
      case FORMULA_BIT_AND: r = Real(FormulaBitInteger(a) & FormulaBitInteger(b)); break;
      case FORMULA_BIT_OR: r = Real(FormulaBitInteger(a) | FormulaBitInteger(b)); break;
      case FORMULA_BIT_XOR: r = Real(FormulaBitInteger(a) ^ FormulaBitInteger(b)); break;
      case FORMULA_PLUS: r = a + b; break;
      case FORMULA_MINUS: r = a - b; break;
      case FORMULA_TIMES: r = a * b; break;
      case FORMULA_DIVIDE:
        if (b == 0) {
          lexer_.SetError(FORMULA_ERROR_DIVISION);
          return;
        }
        r = a * (1.0f / b);
        break;
      case FORMULA_REMAINDER: {
        // A zero divisor or an infinite dividend is a domain error of fmod.
        if (b == 0 || std::isinf(a)) lexer_.SetRangeFault();
        r = Real(std::fmod(double(a), double(b)));
        break;
      }
      case FORMULA_POWER: {
        const double p = std::pow(double(a), double(b));
        if (Faulted(p, a, b)) lexer_.SetRangeFault();
        r = Real(p);
        break;
      }
    }
  } else {
    const uint32 ua = uint32(a), ub = uint32(b);
    switch (op) {
      case FORMULA_LOGICAL_AND: r = (a != 0 && b != 0); break;
      case FORMULA_LOGICAL_OR: r = (a != 0 || b != 0); break;
      case FORMULA_GREATER: r = a > b; break;
      case FORMULA_LESS: r = a < b; break;
      case FORMULA_GREATER_EQUAL: r = a >= b; break;
      case FORMULA_LESS_EQUAL: r = a <= b; break;
      case FORMULA_NOT_EQUAL: r = a != b; break;
      case FORMULA_EQUAL: r = a == b; break;
      case FORMULA_SHIFT_LEFT: r = int32(ua << (ub & 31)); break;
      case FORMULA_SHIFT_RIGHT: r = a >> (ub & 31); break;
      case FORMULA_BIT_AND: r = a & b; break;
      case FORMULA_BIT_OR: r = a | b; break;
      case FORMULA_BIT_XOR: r = a ^ b; break;
      case FORMULA_PLUS: r = int32(ua + ub); break;
      case FORMULA_MINUS: r = int32(ua - ub); break;
      case FORMULA_TIMES: r = int32(ua * ub); break;
      case FORMULA_DIVIDE:
        if (b == 0) {
          lexer_.SetError(FORMULA_ERROR_DIVISION);
          return;
        }
        // The smallest integer divided by -1 has no 32-bit quotient: a range error.
        if (a == std::numeric_limits<int32>::min() && b == -1) {
          lexer_.SetRangeFault();
          return;
        }
        r = a / b;
        break;
      case FORMULA_REMAINDER:
        if (b == 0) {
          lexer_.SetRangeFault();
          return;
        }
        r = int32(std::fmod(double(a), double(b))); // |result| < |b|: always in range
        break;
      case FORMULA_POWER: {
        const double p = std::pow(double(a), double(b));
        if (Faulted(p, a, b)) {
          lexer_.SetRangeFault();
          return;
        }
        r = FormulaBitInteger(p);
        break;
      }
    }
  }
  Push(FORMULA_NUMBER, r);
}

template <typename Value>
bool FormulaEvaluator<Value>::ApplyFunction(int32 id, Value x, Value* result)
{
  if constexpr (std::is_same_v<Value, int32>) {
    if (id != FORMULA_ABS) {
      lexer_.SetError(FORMULA_ERROR_SYNTAX);
      return false;
    }
    *result = x < 0 ? int32(0u - uint32(x)) : x;
    return true;
  } else {
    // Trigonometric arguments and results follow the angle mode; grads are 400 to a full turn.
    auto argument = [&](Real v) -> Real {
      if (angleMode_ == FORMULA_DEGREES) return v * PI_REAL / 180.0f;
      if (angleMode_ == FORMULA_GRADS) return v * PI_REAL / 200.0f;
      return v;
    };
    auto angle = [&](Real radians) -> Real {
      if (angleMode_ == FORMULA_DEGREES) return Real(radians * DEGREES_PER_RADIAN);
      if (angleMode_ == FORMULA_GRADS) return Real(radians * GRADS_PER_RADIAN);
      return radians;
    };
    // Functions whose C form reports overflow to infinity as a range error.
    auto ranged = [&](double r, double a) -> Real {
      if (Faulted(r, a)) lexer_.SetRangeFault();
      return Real(r);
    };
    // sin, cos and tan of an infinity are domain errors.
    auto periodic = [&](double (*f)(double), Real a) -> Real {
      if (std::isinf(a)) lexer_.SetRangeFault();
      return Real(f(a));
    };
    // A logarithm of 0 is a pole, of a negative number a domain error.
    auto logarithm = [&](double (*f)(double), Real a) -> Real {
      if (a <= 0) lexer_.SetRangeFault();
      return Real(f(a));
    };

    Real r = 0;
    switch (id) {
      case FORMULA_ACOS: r = angle(x >= 1 ? 0.0f : x <= -1 ? PI_REAL : Real(std::acos(double(x)))); break;
      case FORMULA_ASIN:
        r = angle(x >= 1 ? HALF_PI_REAL : x <= -1 ? -HALF_PI_REAL : Real(std::asin(double(x))));
        break;
      case FORMULA_ATAN: r = angle(Real(std::atan(double(x)))); break;
      case FORMULA_COSH: {
        const Real a = argument(x);
        r = ranged(std::cosh(double(a)), a);
        break;
      }
      case FORMULA_COS: r = periodic(std::cos, argument(x)); break;
      case FORMULA_EXP: r = ranged(std::exp(double(x)), x); break;
      case FORMULA_LOG10: r = logarithm(std::log10, x); break;
      case FORMULA_LOG: r = logarithm(std::log, x); break;
      case FORMULA_POW10: r = ranged(std::pow(10.0, double(x)), x); break;
      case FORMULA_ROUND: r = Real(GeSaturateInt32(double(x) + 0.5)); break;
      case FORMULA_SINH: {
        const Real a = argument(x);
        r = ranged(std::sinh(double(a)), a);
        break;
      }
      case FORMULA_SIN: r = periodic(std::sin, argument(x)); break;
      case FORMULA_SQRT: r = Real(std::sqrt(double(x))); break; // NaN for a negative x, not an error
      case FORMULA_SQR: r = x * x; break;
      case FORMULA_TANH: r = Real(std::tanh(double(argument(x)))); break;
      case FORMULA_TAN: r = periodic(std::tan, argument(x)); break;
      case FORMULA_TRUNC: r = Real(GeSaturateInt32(x)); break;
      case FORMULA_ABS: r = std::fabs(x); break;
      default: lexer_.SetError(FORMULA_ERROR_SYNTAX); return false;
    }
    *result = r;
    return true;
  }
}

template class FormulaEvaluator<Real>;
template class FormulaEvaluator<int32>;

bool RealFormulaEvaluator::Evaluate(const uint16* text, int32 length, int32* error, Real* result, int32 unit,
                                    int32 angleMode, int32 base)
{
  unit_ = unit;
  angleMode_ = angleMode;
  return Run(text, length, base, error, result);
}

bool LongFormulaEvaluator::Evaluate(const uint16* text, int32 length, int32* error, int32* result,
                                    int32 option, int32 base)
{
  option_ = option;
  return Run(text, length, base, error, result);
}
