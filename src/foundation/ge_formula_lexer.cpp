// Token reader of the formula language. Keywords, units and function names are matched by prefix in a
// fixed trial order with no test of what follows them ('ORBIT' reads as "OR" and 'BIT', 'MASS' as the
// unit "M"): formulas stored in files rely on exactly this reading.
#include "foundation/ge_formula_lexer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <system_error>

const Real FORMULA_UNIT_FACTORS[FORMULA_UNIT_COUNT] = {
  1.0f, 1000.0f, 1.0f, 0.01f, 0.001f, 0.000001f, 0.000000001f, 1609.344f, 0.9144f, 0.3048f, 0.0254f,
};

namespace {

struct Keyword
{
  const char* text;
  int32 token;
};

// In trial order; the integer evaluator stops after "==" (it has no units).
constexpr Keyword KEYWORDS[] = {
  {"SHL", FORMULA_SHIFT_LEFT},   {"SHR", FORMULA_SHIFT_RIGHT}, {"AND", FORMULA_BIT_AND},
  {"OR", FORMULA_BIT_OR},        {"XOR", FORMULA_BIT_XOR},     {"NOT", FORMULA_COMPLEMENT},
  {"MOD", FORMULA_REMAINDER},    {"&&", FORMULA_LOGICAL_AND},  {"||", FORMULA_LOGICAL_OR},
  {">=", FORMULA_GREATER_EQUAL}, {"<=", FORMULA_LESS_EQUAL},   {"!=", FORMULA_NOT_EQUAL},
  {"==", FORMULA_EQUAL},         {"KM", 24 + FORMULA_UNIT_KM}, {"CM", 24 + FORMULA_UNIT_CM},
  {"MM", 24 + FORMULA_UNIT_MM},  {"UM", 24 + FORMULA_UNIT_UM}, {"NM", 24 + FORMULA_UNIT_NM},
  {"MI", 24 + FORMULA_UNIT_MI},  {"M", 24 + FORMULA_UNIT_M},   {"YD", 24 + FORMULA_UNIT_YD},
  {"FT", 24 + FORMULA_UNIT_FT},  {"IN", 24 + FORMULA_UNIT_IN},
};
constexpr int32 INTEGER_KEYWORD_COUNT = 13;

struct FunctionName
{
  const char* text;
  int32 id;
};

// Tried in this order among the names of the identifier's first letter: "LOG10" before "LOG", so
// 'LOG2(' calls LOG; "COSH" before "COS".
constexpr FunctionName FUNCTIONS[] = {
  {"ABS", FORMULA_ABS},   {"ACOS", FORMULA_ACOS},   {"ASIN", FORMULA_ASIN},   {"ATAN", FORMULA_ATAN},
  {"COSH", FORMULA_COSH}, {"COS", FORMULA_COS},     {"EXP", FORMULA_EXP},     {"LOG10", FORMULA_LOG10},
  {"LOG", FORMULA_LOG},   {"POW10", FORMULA_POW10}, {"ROUND", FORMULA_ROUND}, {"SINH", FORMULA_SINH},
  {"SIN", FORMULA_SIN},   {"SQRT", FORMULA_SQRT},   {"SQR", FORMULA_SQR},     {"TANH", FORMULA_TANH},
  {"TAN", FORMULA_TAN},   {"TRUNC", FORMULA_TRUNC},
};

constexpr Real FORMULA_E = 2.7182817f;
constexpr Real FORMULA_PI = 3.1415927f;

// The C library's classes in the "C" locale.
bool IsSpace(uint16 c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(uint16 c) { return c >= '0' && c <= '9'; }
bool IsAlpha(uint16 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAlnum(uint16 c) { return IsDigit(c) || IsAlpha(c); }

// True when text begins with the characters of word.
bool StartsWith(const uint16* text, const char* word)
{
  for (; *word; ++text, ++word)
    if (*text != uchar(*word)) return false;
  return true;
}

int32 DigitValue(uint16 c)
{
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// An unsigned 32-bit integer read as the C library's strtoul reads it: blanks, a sign, "0X" in base
// 16, then the longest run of digits. Without digits *end is text and the value 0. A value beyond 32
// bits gives 4294967295 and sets *overflow; a minus sign negates modulo 2^32.
uint32 ScanUnsigned(const uint16* text, int32 base, const uint16** end, bool* overflow)
{
  const uint16* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (base == 16 && p[0] == '0' && (p[1] == 'X' || p[1] == 'x') && DigitValue(p[2]) < 16) p += 2;
  const uint16* digits = p;
  uint64 value = 0;
  bool tooLarge = false;
  for (int32 digit; (digit = DigitValue(*p)) < base; ++p) {
    value = value * uint32(base) + uint32(digit);
    if (value > 0xFFFFFFFFull) {
      tooLarge = true;
      value = 0xFFFFFFFFull;
    }
  }
  if (p == digits) {
    *end = text;
    return 0;
  }
  *end = p;
  if (tooLarge) {
    *overflow = true;
    return 0xFFFFFFFFu;
  }
  return negative ? 0u - uint32(value) : uint32(value);
}

} // namespace

void FormulaLexer::Start(const uint16* text, int32 base)
{
  cursor_ = text;
  base_ = base;
  error_ = 0;
  rangeFault_ = false;
  number_ = 0;
  integer_value_ = 0;
}

void FormulaLexer::SkipSpace()
{
  while (IsSpace(*cursor_)) ++cursor_;
}

int32 FormulaLexer::NextToken()
{
  if (error_ != 0) return FORMULA_UNRECOGNISED;
  SkipSpace();

  const uint16 first = *cursor_;
  const int32 keywordCount = integer_ ? INTEGER_KEYWORD_COUNT : int32(std::size(KEYWORDS));
  for (int32 i = 0; i < keywordCount; ++i) {
    const Keyword& keyword = KEYWORDS[i];
    if (first == uchar(keyword.text[0]) && StartsWith(cursor_, keyword.text)) {
      cursor_ += std::strlen(keyword.text);
      return keyword.token;
    }
  }

  if (IsAlpha(first)) {
    if (const int32 id = ScanFunction()) {
      integer_value_ = id;
      return FORMULA_FUNCTION;
    }
  }

  const uint16 c = *cursor_++;
  switch (c) {
    case 0:
      --cursor_; // stay on the terminator: every later call answers the end again
      return FORMULA_END;
    case '&': {
      int32 base = 0;
      switch (*cursor_) {
        case 'H': base = 16; break;
        case 'D': base = 10; break;
        case 'O': base = 8; break;
        case 'B': base = 2; break;
        default: return FORMULA_UNRECOGNISED;
      }
      ++cursor_;
      return ReadInBase(base, true);
    }
    case '(': return FORMULA_OPEN;
    case ')': return FORMULA_CLOSE;
    case '*': return FORMULA_TIMES;
    case '+': return FORMULA_PLUS;
    case '-': return FORMULA_MINUS;
    case '/': return FORMULA_DIVIDE;
    case '<': return FORMULA_LESS;
    case '>': return FORMULA_GREATER;
    case '^': return FORMULA_POWER;
    default: break;
  }

  --cursor_;
  if (IsDigit(c) || (c == '.' && !integer_))
    return (base_ == 10 && !integer_) ? ReadDecimal() : ReadInBase(base_, false);
  if (c >= 'A' && c <= 'F' && base_ != 10) return ReadInBase(base_, false);

  // Names: variables come before the constants, so a variable named E hides Euler's number.
  int32 index = 0;
  if (!integer_ && FindVariable(&index)) {
    integer_value_ = index;
    return FORMULA_VARIABLE;
  }
  if (c == 'E') {
    ++cursor_;
    number_ = FORMULA_E;
    integer_value_ = 2;
    return FORMULA_NUMBER;
  }
  if (StartsWith(cursor_, "PI")) {
    cursor_ += 2;
    number_ = FORMULA_PI;
    integer_value_ = 3;
    return FORMULA_NUMBER;
  }
  return FORMULA_UNRECOGNISED;
}

// A decimal literal in the C notation: digits, an optional point and fraction, an optional exponent.
// An "E" without digits after it is not part of the literal ('1E' is 1 followed by Euler's number).
int32 FormulaLexer::ReadDecimal()
{
  const uint16* p = cursor_;
  int32 digits = 0;
  while (IsDigit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) { // a lone "."
    SetError(FORMULA_ERROR_SYNTAX);
    return FORMULA_UNRECOGNISED;
  }
  if (*p == 'E') {
    const uint16* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
    }
  }

  const size_t length = size_t(p - cursor_);
  char small[64];
  std::unique_ptr<char[]> large;
  char* text = small;
  if (length > sizeof(small)) {
    large.reset(new (std::nothrow) char[length]);
    if (!large) {
      SetError(FORMULA_ERROR_RANGE);
      return FORMULA_UNRECOGNISED;
    }
    text = large.get();
  }
  for (size_t i = 0; i < length; ++i) text[i] = char(cursor_[i]);
  cursor_ = p;

  double value = 0;
  const std::from_chars_result result = std::from_chars(text, text + length, value);
  // Beyond the double range, or so small that it lost precision (a subnormal): out of range.
  if (result.ec == std::errc::result_out_of_range || std::fpclassify(value) == FP_SUBNORMAL) {
    SetError(FORMULA_ERROR_RANGE);
    return FORMULA_UNRECOGNISED;
  }
  if (result.ec != std::errc() || value == 9e18) { // 9e18 has always been refused as malformed
    SetError(FORMULA_ERROR_SYNTAX);
    return FORMULA_UNRECOGNISED;
  }
  number_ = Real(value);
  return FORMULA_NUMBER;
}

// An unsigned integer literal in the given base. A literal without digits is malformed, as is one
// followed by a letter or digit (the real evaluator's plain literals) or by a decimal digit (every
// literal of the integer evaluator: '19' in base 8).
int32 FormulaLexer::ReadInBase(int32 base, bool prefixed)
{
  const uint16* end = cursor_;
  bool overflow = false;
  const uint32 value = ScanUnsigned(cursor_, base, &end, &overflow);
  if (end == cursor_) {
    SetError(FORMULA_ERROR_SYNTAX);
    return FORMULA_UNRECOGNISED;
  }
  cursor_ = end;
  if (overflow) SetRangeFault();
  if (integer_) {
    if (IsDigit(*cursor_)) {
      SetError(FORMULA_ERROR_SYNTAX);
      return FORMULA_UNRECOGNISED;
    }
    integer_value_ = int32(value);
  } else {
    if (!prefixed && IsAlnum(*cursor_)) {
      SetError(FORMULA_ERROR_SYNTAX);
      return FORMULA_UNRECOGNISED;
    }
    number_ = Real(value);
  }
  return FORMULA_NUMBER;
}

int32 FormulaLexer::IdentifierLength() const
{
  int32 length = 0;
  while (IsAlnum(cursor_[length])) ++length;
  return length;
}

// A function call is an identifier followed (after blanks) by "(": the first name of the identifier's
// letter that the identifier begins with gives the id ('ABSX(' calls ABS). On success the cursor stands
// on the "("; otherwise nothing is consumed.
int32 FormulaLexer::ScanFunction()
{
  const int32 length = IdentifierLength();
  const uint16* after = cursor_ + length;
  while (IsSpace(*after)) ++after;
  if (*after != '(') return 0;
  for (const FunctionName& function : FUNCTIONS) {
    if (integer_ && function.id != FORMULA_ABS) continue;
    const int32 nameLength = int32(std::strlen(function.text));
    if (nameLength <= length && StartsWith(cursor_, function.text)) {
      cursor_ = after;
      return function.id;
    }
  }
  return 0;
}

bool FormulaLexer::AddVariable(const uint16* name, int32 length, Real* value)
{
  if (!variablesInUse_) {
    for (Variable& variable : variables_) variable.name[0] = 0;
    variablesInUse_ = true;
  }
  for (Variable& variable : variables_) {
    if (variable.name[0] != 0) continue;
    // An empty name leaves the record free: the next definition takes it over.
    int32 i = 0;
    for (; i < length && i < FORMULA_VARIABLE_NAME_LENGTH && name[i] != 0; ++i) {
      const uint16 c = name[i];
      variable.name[i] = (c >= 'a' && c <= 'z') ? uint16(c - 'a' + 'A') : c;
    }
    variable.name[i] = 0;
    variable.value = value;
    return true;
  }
  return false;
}

// The first defined variable whose name the text begins with: with 'T' and 'TT' defined in this order,
// 'TT' reads as T twice.
bool FormulaLexer::FindVariable(int32* index)
{
  if (!variablesInUse_) return false;
  for (int32 i = 0; i < FORMULA_MAX_VARIABLES; ++i) {
    const Variable& variable = variables_[i];
    if (variable.name[0] == 0) continue;
    int32 n = 0;
    while (variable.name[n] != 0 && cursor_[n] == variable.name[n]) ++n;
    if (variable.name[n] != 0) continue;
    cursor_ += n;
    *index = i;
    return true;
  }
  return false;
}
