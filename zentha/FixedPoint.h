// A signed fixed-point number with 28 fractional bits: exact, deterministic additions and
// scalings, and elementary functions computed with shifts, adds and small tables instead of
// floating point, so that every machine gets bit-identical results.
//
// The raw value is a signed 64-bit integer; the number is raw / 2^28. 1.0 is raw 0x10000000.
// Additions and integer products wrap silently; division by a zero fixed and the exponential
// saturate to the largest number.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

namespace qelv_util {

class fixed {
public:
  // Tag of the constructor that takes a raw value as it is.
  struct internal {};

  static constexpr std::int64_t kLargest = 0x7FFFFFFFFFFFFFFFLL;
  static constexpr std::int64_t kOne = 0x10000000LL;
  static constexpr std::int64_t kHalf = 0x8000000LL;
  static constexpr std::int64_t kPi = 0x3243F6A8LL;
  static constexpr std::int64_t kTwoPi = 0x6487ED51LL;
  static constexpr std::int64_t kHalfPi = 0x1921FB54LL;
  static constexpr std::int64_t kQuarterPi = 0xC90FDAALL;

  fixed() = default;
  fixed(internal, std::int64_t raw) : m_raw(raw) {}
  fixed(LONG n) : m_raw(Scale(n)) {}
  fixed(SHORT n) : m_raw(Scale(n)) {}
  fixed(ULONG n) : m_raw(Scale(n)) {}
  fixed(USHORT n) : m_raw(Scale(n)) {}
  fixed(std::uint64_t n) : m_raw(static_cast<std::int64_t>(n << 28)) {}
  // Values beyond the range saturate; NaN gives 0.
  fixed(double v) : m_raw(FromDouble(v)) {}
  fixed(float v) : m_raw(FromDouble(static_cast<double>(v))) {}

  static fixed FromRaw(std::int64_t raw) { return fixed(internal{}, raw); }
  std::int64_t raw() const { return m_raw; }

  explicit operator bool() const { return m_raw != 0; }
  bool operator!() const { return m_raw == 0; }

  double as_double() const { return static_cast<double>(m_raw) / 268435456.0; }
  float as_float() const { return static_cast<float>(as_double()); }
  std::uint64_t as_unsigned_int64() const { return static_cast<std::uint64_t>(m_raw >> 28); }
  USHORT as_unsigned_short() const { return static_cast<USHORT>(m_raw / kOne); }

  fixed& operator+=(const fixed& o);
  fixed& operator-=(const fixed& o);

  fixed& operator*=(const fixed& o);
  fixed& operator*=(double v) { return *this *= fixed(v); }
  fixed& operator*=(float v) { return *this *= fixed(v); }
  fixed& operator*=(LONG n) { return MulInt(n); }
  fixed& operator*=(SHORT n) { return MulInt(n); }
  fixed& operator*=(char n) { return MulInt(static_cast<signed char>(n)); }
  fixed& operator*=(std::int64_t n) { return MulInt(n); }
  fixed& operator*=(std::uint64_t n) { return MulInt(static_cast<std::int64_t>(n)); }
  fixed& operator*=(ULONG n) { return MulInt(n); }
  fixed& operator*=(USHORT n) { return MulInt(n); }
  fixed& operator*=(unsigned char n) { return MulInt(n); }

  fixed& operator/=(const fixed& o);
  fixed& operator/=(double v) { return *this /= fixed(v); }
  fixed& operator/=(float v) { return *this /= fixed(v); }
  // Integer divisors: signed 64-bit division truncating toward zero; a zero divisor gives the
  // largest number, as a zero fixed divisor does.
  fixed& operator/=(std::int64_t n) { return DivInt(n); }
  fixed& operator/=(LONG n) { return DivInt(n); }
  fixed& operator/=(SHORT n) { return DivInt(n); }
  fixed& operator/=(char n) { return DivInt(static_cast<signed char>(n)); }
  fixed& operator/=(std::uint64_t n) { return DivInt(static_cast<std::int64_t>(n)); }
  fixed& operator/=(ULONG n) { return DivInt(n); }
  fixed& operator/=(USHORT n) { return DivInt(n); }
  fixed& operator/=(unsigned char n) { return DivInt(n); }

  // Signed remainder of the raw values, with the sign of the dividend. A zero divisor leaves the
  // number unchanged.
  fixed& operator%=(const fixed& o);

  // Add or subtract 1.0 and return the new value.
  fixed operator++();
  fixed operator--();
  fixed operator-() const
  {
    return FromRaw(static_cast<std::int64_t>(0ULL - static_cast<std::uint64_t>(m_raw)));
  }

  fixed ceil() const;
  fixed floor() const;
  fixed abs() const;
  // Fractional part with the sign of the number; *intpart (when given) is the number truncated
  // toward zero.
  fixed modf(fixed* intpart) const;
  // Square root, truncated; the root of a negative number is 0.
  fixed sqrt() const;
  fixed exp() const;
  // Natural logarithm; a number not above 0 gives -0x7FFFFFFFFFFFFFFF.
  fixed log() const;
  fixed sin() const;
  fixed cos() const;
  fixed tan() const;
  fixed atan() const;

  // Sine and cosine of an angle in radians; either output may be null.
  static void sin_cos(const fixed& angle, fixed* s, fixed* c);
  // Length and angle, in (-pi, pi], of the vector (x, y); either output may be null.
  static void to_polar(const fixed& x, const fixed& y, fixed* r, fixed* angle);

private:
  template <class I> static std::int64_t Scale(I n)
  {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(n)) << 28);
  }
  static std::int64_t FromDouble(double v);
  fixed& MulInt(std::int64_t n);
  fixed& DivInt(std::int64_t n);

  std::int64_t m_raw = 0;
};

} // namespace qelv_util
