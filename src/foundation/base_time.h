// BaseTime: the exact time value of the whole program, a fraction of two whole numbers held as two
// 32-bit floats. Times in frames of any frame rate (one frame at 30 fps is 1/30) stay exact where a
// single float would drift. Every operation that builds a time leaves it normalised: both fields whole,
// the sign on the nominator, the denominator at least 1, no common divisor, and zero exactly 0/1.
#pragma once

#include "foundation/ge_types.h"

class BaseTime
{
public:
  BaseTime() = default;
  // The normalised fraction n/d; both are rounded half away from zero first, and a zero denominator
  // gives 0/1. The scripting language's SetFrame(frame, fps) is this constructor.
  BaseTime(Real n, Real d);

  // A time of s seconds on a 1/1000 s grid (the value is rounded to whole milliseconds first).
  void SetSecond(Real seconds);
  Real GetSecond() const;
  // The frame number at the rate; non-whole negative frame positions move toward 0.
  int32 GetFrame(Real fps) const;
  // Snaps this time to the whole frame at or before it.
  void Quantize(Real fps);

  Real GetNominator() const { return nominator_; }
  Real GetDenominator() const { return denominator_; }

  static BaseTime Add(const BaseTime& a, const BaseTime& b);
  static BaseTime Sub(const BaseTime& a, const BaseTime& b);
  static BaseTime Mul(const BaseTime& a, const BaseTime& b);
  static BaseTime Div(const BaseTime& a, const BaseTime& b);

  // Equal fields are equal; otherwise the cross products decide, so that a value that was stored
  // unreduced (2/4) still compares equal to its reduced form.
  static bool IsEQ(const BaseTime& a, const BaseTime& b);
  static bool IsNE(const BaseTime& a, const BaseTime& b);
  static bool IsLT(const BaseTime& a, const BaseTime& b);
  static bool IsLE(const BaseTime& a, const BaseTime& b);
  static bool IsGT(const BaseTime& a, const BaseTime& b);
  static bool IsGE(const BaseTime& a, const BaseTime& b);

  // Both fields as they stand, without normalising: for readers of stored times, which keep what the
  // file holds (comparisons still work on unreduced values).
  static BaseTime FromFields(Real nominator, Real denominator);

  BaseTime operator+(const BaseTime& other) const { return Add(*this, other); }
  BaseTime operator-(const BaseTime& other) const { return Sub(*this, other); }
  bool operator==(const BaseTime& other) const { return IsEQ(*this, other); }
  bool operator<(const BaseTime& other) const { return IsLT(*this, other); }
  bool operator<=(const BaseTime& other) const { return IsLE(*this, other); }
  bool operator>(const BaseTime& other) const { return IsGT(*this, other); }
  bool operator>=(const BaseTime& other) const { return IsGE(*this, other); }

private:
  // Steps 3 to 5 of construction: zero test, greatest common divisor and reduction of two whole,
  // already signed values.
  void Reduce(LReal rn, LReal rd);

  Real nominator_ = 0.0f;
  Real denominator_ = 1.0f;
};

static_assert(sizeof(BaseTime) == 8, "a time is copied as its two words");
