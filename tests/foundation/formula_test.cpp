#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/ge_formula_eval.h"
#include "foundation/ge_parser.h"
#include "foundation/ge_string.h"

namespace {

std::u16string Text(const char* text)
{
  std::u16string out;
  for (; *text; ++text) out.push_back(char16_t(uchar(*text)));
  return out;
}

struct RealOutcome
{
  Real value;
  int32 error;
};

RealOutcome EvalReal(RealFormulaEvaluator& evaluator, const std::u16string& text, int32 unit = 0,
                     int32 angleMode = FORMULA_DEGREES, int32 base = 10)
{
  RealOutcome out{-99.0f, -99};
  const bool ok = evaluator.Evaluate(reinterpret_cast<const uint16*>(text.data()), int32(text.size()),
                                     &out.error, &out.value, unit, angleMode, base);
  EXPECT_EQ(ok, out.error == 0);
  if (!ok) {
    EXPECT_EQ(out.value, 0.0f);
  }
  return out;
}

struct LongOutcome
{
  int32 value;
  int32 error;
};

LongOutcome EvalLong(const std::u16string& text, int32 base = 10)
{
  LongFormulaEvaluator evaluator;
  LongOutcome out{-99, -99};
  const bool ok = evaluator.Evaluate(reinterpret_cast<const uint16*>(text.data()), int32(text.size()),
                                     &out.error, &out.value, 0, base);
  EXPECT_EQ(ok, out.error == 0);
  if (!ok) {
    EXPECT_EQ(out.value, 0);
  }
  return out;
}

constexpr Real INF = std::numeric_limits<Real>::infinity();
constexpr int32 INT_MIN32 = std::numeric_limits<int32>::min();

} // namespace

// Each row: the formula, the real evaluator's result and error (degrees, no unit, base 10), the
// integer evaluator's result and error (base 10).
TEST(Formula, BothEvaluatorsReadTheSameTable)
{
  struct Case
  {
    const char* text;
    Real real;
    int32 realError;
    int32 integer;
    int32 integerError;
  };
  const Case cases[] = {
    // Empty and blank texts are 0 with success.
    {"", 0, 0, 0, 0},
    {"   ", 0, 0, 0, 0},
    {"12.5", 12.5f, 0, 12, 0},
    {".5", 0.5f, 0, 0, 1},
    {"5.", 5, 0, 5, 0},
    {"1E5", 100000, 0, 1, 1}, // integer: "1" then E (2): two operands
    {"1E", 0, 1, 0, 1},       // 1 followed by Euler's number: two operands in a row
    {"1.5", 1.5f, 0, 1, 0},   // integer: the expression ends at the "."
    // Precedence and reduction.
    {"2+3*4", 14, 0, 14, 0},
    {"2^3^2", 64, 0, 64, 0},
    {"-2^2", 4, 0, 4, 0},
    {"2^-1", 0.5f, 0, 0, 0},
    {"2*3^2 MOD 5", 8, 0, 8, 0},
    {"1 < 2 == 1", 1, 0, 1, 0},
    {"2 > 3 || 4 >= 4", 0, 0, 0, 0}, // one group, left to right: ((0 || 4) >= 4)
    {"1 && 0", 0, 0, 0, 0},
    {"3 != 3", 0, 0, 0, 0},
    {"1 SHL 4 OR 1", 17, 0, 17, 0},
    {"-16 SHR 2", -4, 0, -4, 0},
    {"1 SHL 33", 2, 0, 2, 0}, // counts modulo 32
    {"6 AND 3 XOR 1", 3, 0, 3, 0},
    {"7/2", 3.5f, 0, 3, 0},
    {"-7/2", -3.5f, 0, -3, 0},
    {"-7 MOD 3", -1, 0, -1, 0},
    {"NOT 5", -6, 0, -6, 0},
    {"1 + NOT 0", 0, 0, 0, 0},
    {"-NOT 5", 6, 0, 6, 0},
    {"--3", 3, 0, 3, 0},
    {"(1+2)*3", 9, 0, 9, 0},
    {"2*(3+4)", 14, 0, 14, 0},
    {"(1+2", 3, 0, 3, 0}, // a missing ")" is accepted
    // Literals in other bases and the constants.
    {"&HFF", 255, 0, 255, 0},
    {"&B101 + &O17 + &D9", 29, 0, 29, 0},
    {"&HFFFFFFFF", 4294967296.0f, 0, -1, 0},
    {"&B12", 0, 1, 0, 1}, // real: two operands; integer: a digit right after a literal
    {"&X1", 0, 1, 0, 1},
    {"PI", 3.1415927f, 0, 3, 0},
    {"E", 2.7182817f, 0, 2, 0},
    {"2*PI", 6.2831855f, 0, 6, 0},
    // The expression ends at the first unrecognised character.
    {"5 apples", 5, 0, 5, 0},
    {"3 # 4", 3, 0, 3, 0},
    // Errors.
    {"7/0", 0, 2, 0, 2},
    {"2 3", 0, 1, 0, 1},
    {"*5", 0, 1, 0, 1},
    {"5+", 0, 1, 0, 1},
    {"-", 0, 1, 0, 1}, // a lone operator is the (empty) result
    {"-NOT", 0, 3, 0, 3},
    {"1+2)", 0, 5, 0, 5},
    {")", 0, 5, 0, 5},
    {"()", 0, 5, 0, 5},
    {"2*()", 0, 5, 0, 5},
    {"(", 0, 5, 0, 5},
    {"2*(  ", 0, 5, 0, 5},
    {".", 0, 1, 0, 1},
    {"ABS 3", 0, 1, 0, 1}, // a function name needs its "("
    // Functions.
    {"ABS(-3)", 3, 0, 3, 0},
    {"ABSX(-3)", 3, 0, 3, 0}, // names match by prefix
    {"ABS(-3", 3, 0, 3, 0},
    {"ABS()", 0, 5, 0, 5},
    {"ABS(", 0, 1, 0, 1},
    {"2*ABS(-2)^2", 8, 0, 8, 0},
    {"SIN(30)", 0.5f, 0, 0, 1},
    {"ASIN(1)", 90, 0, 0, 1},
    {"ACOS(2)", 0, 0, 0, 1},
    {"ROUND(2.5)", 3, 0, 0, 1},
    {"ROUND(-2.5)", -2, 0, 0, 1},
    {"TRUNC(-2.7)", -2, 0, 0, 1},
    {"SQR(3)", 9, 0, 0, 1},
    {"LOG10(1000)", 3, 0, 0, 1},
    {"LOG2(1)", 0, 0, 0, 1}, // "LOG10" fails, "LOG" matches
    {"POW10(2)", 100, 0, 0, 1},
    // Out-of-range arithmetic ends in order, never in undefined behaviour.
    {"LOG(0)", 0, 6, 0, 1},
    {"LOG(-1)", 0, 6, 0, 1},
    {"EXP(1000)", 0, 6, 2, 0},  // integer: E, then "X" ends the formula
    {"EXP(100)", INF, 0, 2, 0}, // beyond the real range only: infinity, not an error
    {"0^-1", 0, 6, 0, 6},
    {"(-8)^0.5", 0, 6, 1, 0}, // integer: 0.5 reads as 0
    {"5 MOD 0", 0, 6, 0, 6},
    {"2^31", 2147483648.0f, 0, INT_MIN32, 0},
    {"2^40", 1099511627776.0f, 0, -1, 0}, // beyond 4294967295: all bits set
    {"2147483647+1", 2147483648.0f, 0, INT_MIN32, 0},
    {"65536*65536", 4294967296.0f, 0, 0, 0},
    {"1E39", INF, 0, 0, 1},
    {"1E400", 0, 6, 0, 1},
    {"1E-400", 0, 6, 0, 1},
    {"1E-310", 0, 6, 0, 1}, // a subnormal double: out of range as well
    {"9E18", 0, 1, 0, 1},   // refused as malformed, as it always was
    {"99999999999", 99999999999.0f, 0, 0, 6},
    {"&H100000000", 0, 6, 0, 6},
    {"4294967296 AND 1", 1, 0, 0, 6}, // real: magnitude beyond 32 bits gives -1
    {"2147483648 OR 0", -2147483648.0f, 0, INT_MIN32, 0},
    {"1E39 AND 3", 3, 0, 0, 1},
    {"-2147483648/-1", 2147483648.0f, 0, 0, 6},
    {"1 || LOG(0)", 0, 6, 0, 1}, // both operands are always evaluated
    {"SIN(1E39)", 0, 6, 0, 1},
  };
  RealFormulaEvaluator real;
  for (const Case& c : cases) {
    const RealOutcome r = EvalReal(real, Text(c.text));
    EXPECT_EQ(r.error, c.realError) << "real: " << c.text;
    if (c.realError == 0) {
      if (std::isinf(c.real))
        EXPECT_EQ(r.value, c.real) << "real: " << c.text;
      else
        EXPECT_FLOAT_EQ(r.value, c.real) << "real: " << c.text;
    }
    const LongOutcome l = EvalLong(Text(c.text));
    EXPECT_EQ(l.error, c.integerError) << "integer: " << c.text;
    if (c.integerError == 0) {
      EXPECT_EQ(l.value, c.integer) << "integer: " << c.text;
    }
  }
}

TEST(Formula, NotANumberIsDeliveredNotConverted)
{
  RealFormulaEvaluator real;
  const RealOutcome root = EvalReal(real, Text("SQRT(-1)"));
  EXPECT_EQ(root.error, 0);
  EXPECT_TRUE(std::isnan(root.value));
  // NaN and infinities reach the integer operations only through the explicit rules.
  EXPECT_FLOAT_EQ(EvalReal(real, Text("SQRT(-1) OR 6")).value, 6);
  EXPECT_FLOAT_EQ(EvalReal(real, Text("NOT SQRT(-1)")).value, -1);
  EXPECT_FLOAT_EQ(EvalReal(real, Text("TRUNC(SQRT(-1))")).value, 0);
  EXPECT_FLOAT_EQ(EvalReal(real, Text("ROUND(1E39)")).value, 2147483647.0f);
}

TEST(Formula, UnitsConvertToTheUnitArgument)
{
  struct Case
  {
    const char* text;
    int32 unit;
    Real value;
    int32 error;
  };
  const Case cases[] = {
    {"3FT", FORMULA_UNIT_M, 0.9144f, 0},
    {"3FT", FORMULA_UNIT_NONE, 3, 0},
    {"1KM+1M", FORMULA_UNIT_M, 1001, 0},
    {"2M", FORMULA_UNIT_M, 2, 0},
    {"10cm+5mm", FORMULA_UNIT_CM, 10.5f, 0},
    {"1in", FORMULA_UNIT_MM, 25.4f, 0},
    {"2*3FT", FORMULA_UNIT_IN, 72, 0},
    {"1MI", FORMULA_UNIT_YD, 1760, 0},
    {"1UM+1NM", FORMULA_UNIT_NM, 1001, 0},
    {"IN2", FORMULA_UNIT_NONE, 0, 3}, // the unit "IN" has no number before it
    {"M", FORMULA_UNIT_M, 0, 3},
    {"5MIN", FORMULA_UNIT_M, 8046.72f, 0}, // the unit "MI", then an unrecognised "N"
    {"5MASS", FORMULA_UNIT_NONE, 5, 0},    // "M" is read, then "A" ends the formula
    {"3FT", 99, 3, 0},                     // a unit argument outside the table converts nothing
  };
  RealFormulaEvaluator real;
  for (const Case& c : cases) {
    const RealOutcome r = EvalReal(real, Text(c.text), c.unit);
    EXPECT_EQ(r.error, c.error) << c.text;
    if (c.error == 0) {
      EXPECT_FLOAT_EQ(r.value, c.value) << c.text;
    }
  }
  // The integer evaluator knows no units.
  EXPECT_EQ(EvalLong(Text("3FT")).value, 3);
}

TEST(Formula, AngleModes)
{
  struct Case
  {
    const char* text;
    int32 mode;
    Real value;
  };
  const Case cases[] = {
    {"SIN(30)", FORMULA_DEGREES, 0.5f},
    {"ASIN(1)", FORMULA_DEGREES, 90},
    {"ASIN(1)", FORMULA_RADIANS, 1.5707964f},
    {"ACOS(2)", FORMULA_RADIANS, 0},
    {"ACOS(-1)", FORMULA_RADIANS, 3.1415927f},
    {"ATAN(1)", FORMULA_DEGREES, 45},
    {"SIN(100)", FORMULA_GRADS, 1}, // true grads: 400 to a full turn
    {"COS(200)", FORMULA_GRADS, -1},
    {"ASIN(1)", FORMULA_GRADS, 100},
    {"ATAN(1)", FORMULA_GRADS, 50},
    {"SIN(PI/2)", 7, 1}, // any other mode acts as radians
    {"TAN(45)", FORMULA_DEGREES, 1},
    {"COSH(0)+SINH(0)+TANH(0)", FORMULA_DEGREES, 1},
  };
  RealFormulaEvaluator real;
  for (const Case& c : cases) {
    const RealOutcome r = EvalReal(real, Text(c.text), 0, c.mode);
    EXPECT_EQ(r.error, 0) << c.text;
    EXPECT_NEAR(r.value, c.value, 1e-6) << c.text << " mode " << c.mode;
  }
}

TEST(Formula, OtherBases)
{
  RealFormulaEvaluator real;
  EXPECT_FLOAT_EQ(EvalReal(real, Text("FF"), 0, 0, 16).value, 255);
  EXPECT_FLOAT_EQ(EvalReal(real, Text("E"), 0, 0, 16).value, 14); // a digit, not Euler's number
  EXPECT_FLOAT_EQ(EvalReal(real, Text("10+&D10"), 0, 0, 16).value, 26);
  EXPECT_EQ(EvalReal(real, Text("FG"), 0, 0, 16).error, 1); // a letter right after a literal
  EXPECT_EQ(EvalReal(real, Text("19"), 0, 0, 8).error, 1);
  EXPECT_EQ(EvalReal(real, Text("1"), 0, 0, 1).error, 1); // no such base
  EXPECT_EQ(EvalLong(Text("17"), 8).value, 15);
  EXPECT_EQ(EvalLong(Text("ff"), 16).value, 255);
  EXPECT_EQ(EvalLong(Text("19"), 8).error, 1);
  EXPECT_EQ(EvalLong(Text("FFFFFFFF"), 16).value, -1);
  EXPECT_EQ(EvalLong(Text("1G"), 16).value, 1); // letters after it are not checked
}

TEST(Formula, NestingAndLengthLimits)
{
  RealFormulaEvaluator real;
  // 39 open groups and the outermost marker fill the stack exactly; one more fails.
  std::string deep = std::string(38, '(') + "1" + std::string(38, ')');
  EXPECT_EQ(EvalReal(real, Text(deep.c_str())).error, 0);
  deep = std::string(40, '(') + "1" + std::string(40, ')');
  EXPECT_EQ(EvalReal(real, Text(deep.c_str())).error, 7);
  EXPECT_EQ(EvalLong(Text(deep.c_str())).error, 7);

  // A formula longer than the built-in buffer is read whole, never cut.
  std::string sum = "0";
  for (int i = 0; i < 1500; ++i) sum += "+1";
  EXPECT_FLOAT_EQ(EvalReal(real, Text(sum.c_str())).value, 1500);
  EXPECT_EQ(EvalLong(Text(sum.c_str())).value, 1500);

  // An identifier as long as the whole formula, followed by "(".
  std::string name(3000, 'Q');
  name += "(1)";
  EXPECT_EQ(EvalReal(real, Text(name.c_str())).error, 1);

  // Characters outside ASCII never take part; a zero character ends the text.
  std::u16string text = u"2\u00D73";
  EXPECT_FLOAT_EQ(EvalReal(real, text).value, 2);
  text = std::u16string(u"4+1") + char16_t(0) + u"+1";
  EXPECT_FLOAT_EQ(EvalReal(real, text).value, 5);
}

TEST(Formula, VariablesAreReadThroughTheirPointers)
{
  RealFormulaEvaluator real;
  Real t = 0.25f;
  const std::u16string nameT = u"t";
  ASSERT_TRUE(real.AddVariable(reinterpret_cast<const uint16*>(nameT.data()), 1, &t));
  EXPECT_NEAR(EvalReal(real, Text("SIN(T*PI*2.0)"), 0, FORMULA_RADIANS).value, 1, 1e-6);
  t = 0.5f;
  EXPECT_NEAR(EvalReal(real, Text("SIN(t*PI*2.0)"), 0, FORMULA_RADIANS).value, 0, 1e-6);

  // 'TT' reads as the variable T twice: two operands in a row.
  Real tt = 7;
  const std::u16string nameTT = u"TT";
  ASSERT_TRUE(real.AddVariable(reinterpret_cast<const uint16*>(nameTT.data()), 2, &tt));
  EXPECT_EQ(EvalReal(real, Text("TT")).error, 1);

  // A name starting with a unit or keyword can be defined but is never found.
  Real mass = 3;
  const std::u16string nameMass = u"mass";
  ASSERT_TRUE(real.AddVariable(reinterpret_cast<const uint16*>(nameMass.data()), 4, &mass));
  EXPECT_EQ(EvalReal(real, Text("MASS")).error, 3);

  // Names keep 15 characters; ten variables at most.
  Real longValue = 11;
  const std::u16string longName = u"abcdefghijklmnopq";
  ASSERT_TRUE(
    real.AddVariable(reinterpret_cast<const uint16*>(longName.data()), int32(longName.size()), &longValue));
  EXPECT_FLOAT_EQ(EvalReal(real, Text("ABCDEFGHIJKLMNO")).value, 11);
  Real more = 1;
  const std::u16string other = u"V";
  for (int i = 4; i < FORMULA_MAX_VARIABLES; ++i)
    EXPECT_TRUE(real.AddVariable(reinterpret_cast<const uint16*>(other.data()), 1, &more));
  EXPECT_FALSE(real.AddVariable(reinterpret_cast<const uint16*>(other.data()), 1, &more));
  EXPECT_FLOAT_EQ(EvalReal(real, Text("V+T")).value, 1.5f);
}

TEST(Formula, BitIntegerRule)
{
  EXPECT_EQ(FormulaBitInteger(5.9), 5);
  EXPECT_EQ(FormulaBitInteger(-5.9), -5);
  EXPECT_EQ(FormulaBitInteger(4294967296.0), -1);
  EXPECT_EQ(FormulaBitInteger(-4294967296.0), -1);
  EXPECT_EQ(FormulaBitInteger(3000000000.0), INT_MIN32);
  EXPECT_EQ(FormulaBitInteger(-2147483648.5), INT_MIN32);
  EXPECT_EQ(FormulaBitInteger(std::numeric_limits<double>::infinity()), -1);
  EXPECT_EQ(FormulaBitInteger(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(FormulaParser, KeepsVariablesAcrossEvaluations)
{
  FormulaParser parser;
  Real t = 0;
  ASSERT_TRUE(parser.DefineVariable(String("t"), &t));
  const String formula("Sin(t*PI*2.0)*0.5 + 0.5");
  int32 error = -1;
  Real result = -1;
  for (int step = 0; step <= 4; ++step) {
    t = Real(step) / 4;
    ASSERT_TRUE(parser.EvalReal(formula, &error, &result, 0, FORMULA_RADIANS, 10));
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(result, std::sin(t * 3.14159265 * 2) * 0.5 + 0.5, 1e-6) << step;
  }
  EXPECT_FALSE(parser.EvalReal(String("t/0"), &error, &result, 0, FORMULA_RADIANS, 10));
  EXPECT_EQ(error, 2);
  EXPECT_EQ(result, 0.0f);

  int32 integer = -1;
  ASSERT_TRUE(parser.EvalLong(String("ff + 1"), &error, &integer, 0, 16));
  EXPECT_EQ(integer, 256);
  EXPECT_FALSE(
    parser.EvalLong(String("t"), &error, &integer, 0, 10)); // the integer evaluator has no variables
  EXPECT_EQ(error, 1);

  for (int i = 1; i < FORMULA_MAX_VARIABLES; ++i) EXPECT_TRUE(parser.DefineVariable(String("x"), &t));
  EXPECT_FALSE(parser.DefineVariable(String("y"), &t));
}

TEST(FormulaParser, StringEntryPoints)
{
  int32 error = -1;
  EXPECT_FLOAT_EQ(String("12.5").ParseToReal(&error), 12.5f);
  EXPECT_EQ(error, 0);
  EXPECT_FLOAT_EQ(String("10cm+5mm").ParseToReal(&error, FORMULA_UNIT_MM), 105);
  EXPECT_FLOAT_EQ(String("3ft").ParseToReal(&error, FORMULA_UNIT_M), 0.9144f);
  EXPECT_FLOAT_EQ(String("asin(1)").ParseToReal(&error, 0, FORMULA_RADIANS), 1.5707964f);
  EXPECT_FLOAT_EQ(String("ff").ParseToReal(&error, 0, 0, 16), 255);
  EXPECT_EQ(String("2*(3").ParseToReal(&error), 6);
  EXPECT_EQ(error, 0);

  // An empty String is an error here; blanks are 0.
  EXPECT_EQ(String().ParseToReal(&error), 0.0f);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(String("  ").ParseToReal(&error), 0.0f);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(String("1+2)").ParseToReal(&error), 0.0f);
  EXPECT_EQ(error, 5);
  EXPECT_EQ(String("1").ParseToReal(), 1.0f); // the error output is optional

  EXPECT_EQ(String("7/2").ParseToLong(&error), 3);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(String("&HFFFFFFFF").ParseToLong(&error), -1);
  EXPECT_EQ(String("99999999999").ParseToLong(&error), 0);
  EXPECT_EQ(error, 6);
  EXPECT_EQ(String("-2147483648/-1").ParseToLong(&error), 0);
  EXPECT_EQ(error, 6);
}
