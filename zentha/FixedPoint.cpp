#include "zentha/FixedPoint.h"

#include <cstdint>
#include <iterator>

namespace qelv_util {

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;
using u128 = unsigned __int128;

// ln(2^n) * 2^28 for n = 35 down to 1, then ln(1 + 2^-k) * 2^28 for k = 1 to 27.
constexpr int kPowerCount = 35;
constexpr i64 kPowers[] = {6512284782, 6326219503, 6140154223, 5954088944, 5768023664, 5581958385, 5395893105,
                           5209827826, 5023762546, 4837697267, 4651631987, 4465566708, 4279501428, 4093436149,
                           3907370869, 3721305590, 3535240310, 3349175031, 3163109751, 2977044472, 2790979193,
                           2604913913, 2418848633, 2232783354, 2046718075, 1860652795, 1674587515, 1488522236,
                           1302456956, 1116391677, 930326397, 744261118, 558195838, 372130559, 186065279,
                           // ln(1 + 2^-k)
                           108841211, 59899641, 31617143, 16273798, 8260204, 4161873, 2089002, 1046533,
                           523777, 262016, 131040, 65528, 32766, 16384, 8192, 4096, 2048, 1024, 512, 256, 128,
                           64, 32, 16, 8, 4, 2};

// ln(2^n) * 2^28 for n = 28 down to 1: the steps of the exponential of negative numbers.
constexpr i64 kNegPowers[] = {5209827826, 5023762546, 4837697267, 4651631987, 4465566708, 4279501428,
                              4093436149, 3907370869, 3721305590, 3535240310, 3349175031, 3163109751,
                              2977044472, 2790979193, 2604913913, 2418848633, 2232783354, 2046718075,
                              1860652795, 1674587515, 1488522236, 1302456956, 1116391677, 930326397,
                              744261118,  558195838,  372130559,  186065279};

// -ln(1 - 2^-k) * 2^28 for k = 1 to 28.
constexpr i64 kReduction[] = {186065280, 77224068, 35844560, 17324427, 8522476, 4227417, 2105387,
                              1050629,   524801,   262272,   131104,   65544,   32770,   16385,
                              8192,      4096,     2048,     1024,     512,     256,     128,
                              64,        32,       16,       8,        4,       2,       1};

// atan(2^-i) * 2^28 for i = -1 to 28.
constexpr i64 kAtan[] = {297197971, 210828714, 124459457, 65760959, 33381290, 16755422, 8385879, 4193963,
                         2097109,   1048571,   524287,    262144,   131072,   65536,    32768,   16384,
                         8192,      4096,      2048,      1024,     512,      256,      128,     64,
                         32,        16,        8,         4,        2,        1};

// The reciprocal of the gain of the 30 rotation steps, as a multiplier and a shift.
constexpr i64 kGainMul = 583195932;
constexpr int kGainShift = 31;

constexpr i64 kExpMax = 6512284782;  // ln(2^35)
constexpr i64 kExpMin = -5209827826; // -ln(2^28)

i64 Wrap(u64 v)
{
  return static_cast<i64>(v);
}
u64 Magnitude(i64 v)
{
  return v < 0 ? 0ULL - static_cast<u64>(v) : static_cast<u64>(v);
}
i64 Signed(u64 magnitude, bool negative)
{
  return Wrap(negative ? 0ULL - magnitude : magnitude);
}

// Shift by the step index of the rotation: left by 1 for i = -1, right by i otherwise.
i64 StepShift(i64 v, int i)
{
  return i < 0 ? v * 2 : v >> i;
}

i64 Compensate(i64 v)
{
  return (v * kGainMul) >> kGainShift;
}

u64 IntegerSqrt(u128 v)
{
  u128 result = 0;
  u128 bit = static_cast<u128>(1) << 126;
  while (bit > v)
    bit >>= 2;
  while (bit != 0) {
    if (v >= result + bit) {
      v -= result + bit;
      result = (result >> 1) + bit;
    } else {
      result >>= 1;
    }
    bit >>= 2;
  }
  return static_cast<u64>(result);
}

i64 ExpPositive(i64 x)
{
  i64 r = fixed::kOne;
  for (int i = 0; i < static_cast<int>(std::size(kPowers)) && x > 0; ++i) {
    while (x >= kPowers[i]) {
      x -= kPowers[i];
      if (i < kPowerCount)
        r <<= (kPowerCount - i);
      else
        r += r >> (i - kPowerCount + 1);
    }
  }
  return r;
}

i64 ExpNegative(i64 x)
{
  i64 r = fixed::kOne;
  for (int i = 0; i < static_cast<int>(std::size(kNegPowers)) && x < 0; ++i) {
    while (x + kNegPowers[i] <= 0) {
      x += kNegPowers[i];
      r >>= (28 - i);
    }
  }
  for (int k = 1; k <= static_cast<int>(std::size(kReduction)) && x < 0; ++k) {
    while (x + kReduction[k - 1] <= 0) {
      x += kReduction[k - 1];
      r -= r >> k;
    }
  }
  return r;
}

// n * ln 2 in raw units for -28 <= n <= 34.
i64 PowerOfTwoLog(int n)
{
  if (n > 0)
    return kPowers[kPowerCount - n];
  if (n < 0)
    return -kNegPowers[28 + n];
  return 0;
}

} // namespace

fixed& fixed::operator+=(const fixed& o)
{
  m_raw = Wrap(static_cast<u64>(m_raw) + static_cast<u64>(o.m_raw));
  return *this;
}

fixed& fixed::operator-=(const fixed& o)
{
  m_raw = Wrap(static_cast<u64>(m_raw) - static_cast<u64>(o.m_raw));
  return *this;
}

fixed& fixed::operator*=(const fixed& o)
{
  // floor(|x| * |y| / 2^28) taken from the full 128-bit product, keeping the low 64 bits, so
  // that in-range results never lose bits to an intermediate overflow.
  const bool negative = (m_raw < 0) != (o.m_raw < 0);
  const u128 product = static_cast<u128>(Magnitude(m_raw)) * Magnitude(o.m_raw);
  m_raw = Signed(static_cast<u64>(product >> 28), negative);
  return *this;
}

fixed& fixed::operator/=(const fixed& o)
{
  if (o.m_raw == 0) {
    m_raw = kLargest;
    return *this;
  }
  const bool negative = (m_raw < 0) != (o.m_raw < 0);
  const u128 dividend = static_cast<u128>(Magnitude(m_raw)) << 28;
  m_raw = Signed(static_cast<u64>(dividend / Magnitude(o.m_raw)), negative);
  return *this;
}

fixed& fixed::operator%=(const fixed& o)
{
  if (o.m_raw == 0 || (o.m_raw == -1 && m_raw == INT64_MIN))
    return *this;
  m_raw %= o.m_raw;
  return *this;
}

fixed& fixed::MulInt(std::int64_t n)
{
  m_raw = Wrap(static_cast<u64>(m_raw) * static_cast<u64>(n));
  return *this;
}

std::int64_t fixed::FromDouble(double v)
{
  const double scaled = v * 268435456.0;
  if (!(scaled == scaled))
    return 0;
  if (scaled >= 9223372036854775807.0)
    return kLargest;
  if (scaled <= -9223372036854775808.0)
    return INT64_MIN;
  return static_cast<i64>(scaled);
}

fixed& fixed::DivInt(std::int64_t n)
{
  if (n == 0) {
    m_raw = kLargest;
    return *this;
  }
  if (n == -1)
    return *this = -*this;
  m_raw /= n;
  return *this;
}

fixed fixed::operator++()
{
  *this += FromRaw(kOne);
  return *this;
}

fixed fixed::operator--()
{
  *this -= FromRaw(kOne);
  return *this;
}

fixed fixed::floor() const
{
  return FromRaw(m_raw & ~(kOne - 1));
}

fixed fixed::ceil() const
{
  return -(-*this).floor();
}

fixed fixed::abs() const
{
  return m_raw < 0 ? -*this : *this;
}

fixed fixed::modf(fixed* intpart) const
{
  const i64 whole = (m_raw / kOne) * kOne;
  if (intpart)
    *intpart = FromRaw(whole);
  return FromRaw(m_raw - whole);
}

fixed fixed::sqrt() const
{
  if (m_raw <= 0)
    return fixed();
  return FromRaw(static_cast<i64>(IntegerSqrt(static_cast<u128>(m_raw) << 28)));
}

fixed fixed::exp() const
{
  if (m_raw >= kExpMax)
    return FromRaw(kLargest);
  if (m_raw < kExpMin)
    return fixed();
  if (m_raw == 0)
    return FromRaw(kOne);
  return FromRaw(m_raw > 0 ? ExpPositive(m_raw) : ExpNegative(m_raw));
}

fixed fixed::log() const
{
  if (m_raw <= 0)
    return FromRaw(-kLargest);
  if (m_raw == kOne)
    return fixed();
  // Normalise to a mantissa m in [1, 2) held with 62 fractional bits: number = m * 2^n.
  u64 m = static_cast<u64>(m_raw);
  int shifts = 0;
  while ((m & (1ULL << 62)) == 0) {
    m <<= 1;
    ++shifts;
  }
  i64 result = PowerOfTwoLog(34 - shifts);
  const u64 one = 1ULL << 62;
  // Divide the mantissa down toward 1 by factors (1 - 2^-k); each applied factor adds its
  // logarithm.
  for (int k = 1; k <= 27; ++k) {
    while (m - (m >> k) >= one) {
      m -= m >> k;
      result += kReduction[k - 1];
    }
  }
  return FromRaw(result);
}

void fixed::sin_cos(const fixed& angle, fixed* s, fixed* c)
{
  i64 a = angle.m_raw % kTwoPi;
  if (a < 0)
    a += kTwoPi;
  bool negSin = false;
  bool negCos = false;
  if (a > kPi) {
    a = kTwoPi - a;
    negSin = true;
  }
  if (a > kHalfPi) {
    a = kPi - a;
    negCos = true;
  }
  i64 x = kOne;
  i64 y = 0;
  for (int i = -1; i <= 28; ++i) {
    const i64 dx = StepShift(x, i);
    const i64 dy = StepShift(y, i);
    if (a < 0) {
      a += kAtan[i + 1];
      y -= dx;
      x += dy;
    } else {
      a -= kAtan[i + 1];
      y += dx;
      x -= dy;
    }
  }
  if (s)
    *s = FromRaw(negSin ? -Compensate(y) : Compensate(y));
  if (c)
    *c = FromRaw(negCos ? -Compensate(x) : Compensate(x));
}

void fixed::to_polar(const fixed& fx, const fixed& fy, fixed* r, fixed* angle)
{
  u64 mx = Magnitude(fx.m_raw);
  u64 my = Magnitude(fy.m_raw);
  int halvings = 0;
  while (mx > 0x0FFFFFFFULL || my > 0x0FFFFFFFULL) {
    mx >>= 1;
    my >>= 1;
    ++halvings;
  }
  i64 x = static_cast<i64>(mx);
  i64 y = static_cast<i64>(my);
  i64 sum = 0;
  for (int i = -1; i <= 28; ++i) {
    const i64 dx = StepShift(x, i);
    const i64 dy = StepShift(y, i);
    if (y < 0) {
      y += dx;
      x -= dy;
      sum -= kAtan[i + 1];
    } else {
      y -= dx;
      x += dy;
      sum += kAtan[i + 1];
    }
  }
  if (r)
    *r = FromRaw(Compensate(x) << halvings);
  if (angle) {
    i64 a = sum;
    if (fx.m_raw < 0 && fy.m_raw < 0)
      a = sum - kPi;
    else if (fx.m_raw < 0)
      a = kPi - sum;
    else if (fy.m_raw < 0)
      a = -sum;
    *angle = FromRaw(a);
  }
}

fixed fixed::sin() const
{
  fixed s;
  sin_cos(*this, &s, nullptr);
  return s;
}

fixed fixed::cos() const
{
  fixed c;
  sin_cos(*this, nullptr, &c);
  return c;
}

fixed fixed::tan() const
{
  fixed s;
  fixed c;
  sin_cos(*this, &s, &c);
  return s /= c;
}

fixed fixed::atan() const
{
  fixed a;
  to_polar(FromRaw(kOne), *this, nullptr, &a);
  return a;
}

} // namespace qelv_util
