// Normalisation, arithmetic and comparison of BaseTime. The cross products of arithmetic and comparison
// are formed in double: the product of two 24-bit float mantissas is exact there, so only the final
// store into the 32-bit fields rounds (results beyond 2^24 lose exactness before reduction).
#include "foundation/base_time.h"

#include <cmath>

#include "foundation/ge_convert.h"

namespace {

constexpr LReal kTwoPow31 = 2147483648.0;

LReal GreatestCommonDivisor(LReal a, LReal b)
{
  // Every time of a normal scene takes the integer path; the floating one only makes sure that huge
  // values still terminate.
  if (a < kTwoPow31 && b < kTwoPow31) {
    uint32 x = uint32(a);
    uint32 y = uint32(b);
    while (y != 0) {
      const uint32 r = x % y;
      x = y;
      y = r;
    }
    return LReal(x);
  }
  LReal r;
  do {
    r = std::fmod(a, b);
    a = b;
    b = r;
  } while (r > 0.001);
  return a;
}

} // namespace

BaseTime::BaseTime(Real n, Real d)
{
  LReal rn = std::floor(std::fabs(LReal(n)) + 0.5);
  const LReal rd = std::floor(std::fabs(LReal(d)) + 0.5);
  // -0.0 counts as not negative: the comparison with 0 is true for it.
  if ((n >= 0.0f) != (d >= 0.0f)) rn = -rn;
  Reduce(rn, rd);
}

void BaseTime::Reduce(LReal rn, LReal rd)
{
  // Also catches NaN: every comparison with it is false, so !(x >= 0.001) is true.
  if (!(std::fabs(rn) >= 0.001) || !(rd >= 0.001) || std::isinf(rn) || std::isinf(rd)) {
    nominator_ = 0.0f;
    denominator_ = 1.0f;
    return;
  }
  const LReal g = GreatestCommonDivisor(std::fabs(rn), rd);
  const LReal reciprocal = 1.0 / g;
  nominator_ = Real(rn * reciprocal);
  denominator_ = Real(rd * reciprocal);
}

BaseTime BaseTime::FromFields(Real nominator, Real denominator)
{
  BaseTime t;
  t.nominator_ = nominator;
  t.denominator_ = denominator;
  return t;
}

void BaseTime::SetSecond(Real seconds)
{
  // Rounded on the signed value, in REAL arithmetic: -0.0005 s is a hair below -0.0005 as a float, and
  // only the float product comes out as exactly -0.5, so -0.0015 s gives -1 ms and -0.0005 s gives 0.
  const Real milliseconds = seconds * 1000.0f;
  Reduce(std::floor(LReal(milliseconds + 0.5f)), 1000.0);
}

Real BaseTime::GetSecond() const { return nominator_ * (1.0f / denominator_); }

int32 BaseTime::GetFrame(Real fps) const
{
  const LReal frames = std::floor(LReal(nominator_) * LReal(fps)) * (1.0 / std::floor(LReal(denominator_)));
  return GeSaturateInt32(frames);
}

void BaseTime::Quantize(Real fps)
{
  const LReal f =
    std::floor(std::floor(LReal(nominator_) * LReal(fps)) * (1.0 / std::floor(LReal(denominator_))));
  Reduce(f, std::floor(LReal(fps)));
}

BaseTime BaseTime::Add(const BaseTime& a, const BaseTime& b)
{
  const LReal n = LReal(a.nominator_) * b.denominator_ + LReal(b.nominator_) * a.denominator_;
  return BaseTime(Real(n), Real(LReal(a.denominator_) * b.denominator_));
}

BaseTime BaseTime::Sub(const BaseTime& a, const BaseTime& b)
{
  const LReal n = LReal(a.nominator_) * b.denominator_ - LReal(b.nominator_) * a.denominator_;
  return BaseTime(Real(n), Real(LReal(a.denominator_) * b.denominator_));
}

BaseTime BaseTime::Mul(const BaseTime& a, const BaseTime& b)
{
  return BaseTime(Real(LReal(a.nominator_) * b.nominator_), Real(LReal(a.denominator_) * b.denominator_));
}

BaseTime BaseTime::Div(const BaseTime& a, const BaseTime& b)
{
  // The constructor moves the sign of the divisor onto the nominator.
  return BaseTime(Real(LReal(a.nominator_) * b.denominator_), Real(LReal(a.denominator_) * b.nominator_));
}

namespace {

// The two cross products of a comparison, a.nom * b.den and b.nom * a.den, rounded down.
struct Cross
{
  LReal x;
  LReal y;
};

Cross CrossProducts(Real an, Real ad, Real bn, Real bd)
{
  return {std::floor(LReal(an) * bd), std::floor(LReal(bn) * ad)};
}

} // namespace

bool BaseTime::IsEQ(const BaseTime& a, const BaseTime& b)
{
  if (a.nominator_ == b.nominator_ && a.denominator_ == b.denominator_) return true;
  const Cross c = CrossProducts(a.nominator_, a.denominator_, b.nominator_, b.denominator_);
  return c.x == c.y;
}

bool BaseTime::IsNE(const BaseTime& a, const BaseTime& b) { return !IsEQ(a, b); }

bool BaseTime::IsLT(const BaseTime& a, const BaseTime& b)
{
  if (a.nominator_ == b.nominator_ && a.denominator_ == b.denominator_) return false;
  const Cross c = CrossProducts(a.nominator_, a.denominator_, b.nominator_, b.denominator_);
  return c.x < c.y;
}

bool BaseTime::IsLE(const BaseTime& a, const BaseTime& b)
{
  if (a.nominator_ == b.nominator_ && a.denominator_ == b.denominator_) return true;
  const Cross c = CrossProducts(a.nominator_, a.denominator_, b.nominator_, b.denominator_);
  return c.x <= c.y;
}

bool BaseTime::IsGT(const BaseTime& a, const BaseTime& b) { return !IsLE(a, b); }

bool BaseTime::IsGE(const BaseTime& a, const BaseTime& b) { return !IsLT(a, b); }
