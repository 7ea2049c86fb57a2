/*
 * Checks the fixed type, a signed 64-bit number with 28 fraction bits, so 1.0 is raw 268435456 and
 * the range ends just below 2^35. Exact results are compared by raw value, while square roots,
 * logarithms and sines get a tolerance in raw units through NearRaw. The loops over sample values
 * work out the expected result from the stored, already truncated input, so the loss on
 * construction is not counted against the function. Edge cases pin down saturation, division by
 * zero and logarithms without a real result.
 */
#include "zentha/FixedPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using qelv_util::fixed;

namespace {

constexpr std::int64_t kLargest = 0x7FFFFFFFFFFFFFFFLL;

// Closeness in raw units of 2^-28.
::testing::AssertionResult NearRaw(const fixed& actual, double expected, std::int64_t units)
{
  const double diff = std::fabs(static_cast<double>(actual.raw()) - expected * 268435456.0);
  if (diff <= static_cast<double>(units))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual.as_double() << " differs from " << expected << " by " << diff << " units";
}

} // namespace

TEST(FixedPoint, ConstructorsScaleAndTruncate)
{
  EXPECT_EQ(fixed(2.5).raw(), 0x28000000);
  // 0.1 * 268435456 = 26843545.6, and the fraction is dropped toward zero, so -0.1 gives the same
  // digits.
  EXPECT_EQ(fixed(0.1).raw(), 26843545); // truncated, not rounded
  EXPECT_EQ(fixed(-0.1).raw(), -26843545);
  EXPECT_EQ(fixed(3).raw(), 3LL << 28);
  EXPECT_EQ(fixed(static_cast<SHORT>(-2)).raw(), -(2LL << 28));
  EXPECT_EQ(fixed(static_cast<USHORT>(65535)).raw(), 65535LL << 28);
  EXPECT_EQ(fixed(static_cast<ULONG>(0xFFFFFFFFu)).raw(), 0xFFFFFFFFLL << 28);
  EXPECT_EQ(fixed(0.75f).raw(), 0xC000000);
  EXPECT_EQ(fixed().raw(), 0);
  EXPECT_EQ(fixed(fixed::internal{}, 12345).raw(), 12345);
}

TEST(FixedPoint, ConversionsBack)
{
  EXPECT_DOUBLE_EQ(fixed(-2.5).as_double(), -2.5);
  EXPECT_FLOAT_EQ(fixed(1.25).as_float(), 1.25f);
  EXPECT_EQ(fixed(7.9).as_unsigned_int64(), 7u);
  // Truncation gives -2, which wraps to 65534; 70000 likewise keeps its low 16 bits, 4464.
  EXPECT_EQ(fixed(-2.5).as_unsigned_short(), static_cast<USHORT>(-2));
  EXPECT_EQ(fixed(70000).as_unsigned_short(), static_cast<USHORT>(70000 & 0xFFFF));
  EXPECT_TRUE(static_cast<bool>(fixed(fixed::internal{}, 1)));
  EXPECT_TRUE(!fixed(0));
}

TEST(FixedPoint, RoundingFunctions)
{
  struct Case {
    double value, floor, ceil, frac, whole;
  };
  // floor and ceil go by direction, modf toward zero: -2.5 has floor -3 but whole part -2, and the
  // fraction -0.5 keeps the sign, so whole and fraction add up to the value.
  const Case cases[] = {
      {-2.5, -3, -2, -0.5, -2}, {2.5, 2, 3, 0.5, 2},   {3, 3, 3, 0, 3},
      {-3, -3, -3, 0, -3},      {0.25, 0, 1, 0.25, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const fixed f(c.value);
    EXPECT_EQ(f.floor().raw(), fixed(c.floor).raw());
    EXPECT_EQ(f.ceil().raw(), fixed(c.ceil).raw());
    fixed whole;
    EXPECT_EQ(f.modf(&whole).raw(), fixed(c.frac).raw());
    EXPECT_EQ(whole.raw(), fixed(c.whole).raw());
    EXPECT_EQ(f.abs().raw(), fixed(std::fabs(c.value)).raw());
  }
  EXPECT_EQ(fixed(1.5).modf(nullptr).raw(), fixed(0.5).raw());
}

TEST(FixedPoint, ArithmeticOperators)
{
  fixed a(3);
  a /= fixed(2);
  EXPECT_EQ(a.raw(), fixed(1.5).raw());
  fixed b(-7);
  b %= fixed(2);
  // The remainder takes the dividend's sign: -7 = -3 * 2 - 1.
  EXPECT_EQ(b.raw(), fixed(-1).raw());
  fixed c(1.5);
  c *= fixed(-2.5);
  EXPECT_EQ(c.raw(), fixed(-3.75).raw());
  fixed d(2);
  d += fixed(0.5);
  d -= fixed(1);
  EXPECT_EQ(d.raw(), fixed(1.5).raw());
  fixed e(1.5);
  e *= static_cast<char>(-3);
  EXPECT_EQ(e.raw(), fixed(-4.5).raw());
  e /= static_cast<SHORT>(2);
  EXPECT_EQ(e.raw(), fixed(-2.25).raw());
  e *= 2.0;
  EXPECT_EQ(e.raw(), fixed(-4.5).raw());
  fixed f(1);
  EXPECT_EQ((++f).raw(), fixed(2).raw());
  EXPECT_EQ((--f).raw(), fixed(1).raw());
  EXPECT_EQ((-f).raw(), fixed(-1).raw());
  EXPECT_EQ(f.raw(), fixed(1).raw());
}

TEST(FixedPoint, ProductOfTruncatesTowardMinusInfinityInMagnitude)
{
  // The smallest unit squared is below one unit: the magnitude floors to 0 for either sign.
  fixed tiny(fixed::internal{}, 1);
  tiny *= fixed(fixed::internal{}, -1);
  EXPECT_EQ(tiny.raw(), 0);
  // 3 units * 0.5 = 1.5 units: 1 unit, negated when one operand is negative.
  fixed x(fixed::internal{}, -3);
  x *= fixed(0.5);
  EXPECT_EQ(x.raw(), -1);
}

TEST(FixedPoint, ProductOfLargeInRangeOperandsIsExact)
{
  // The intermediate product exceeds 64 bits while the result is well inside the range.
  fixed a(3.0);
  // The raw operands multiply to 300 * 2^56, about 2.2e19; held in 64 bits, that product would
  // lose its top before the scale of 2^28 is taken out.
  a *= fixed(100.0);
  EXPECT_EQ(a.raw(), fixed(300).raw());
  fixed b(12345.5);
  b *= fixed(-1000);
  EXPECT_EQ(b.raw(), fixed(-12345500).raw());
}

TEST(FixedPoint, DivisionByZeroGivesLargestNumber)
{
  for (int sign : {1, -1, 0}) {
    fixed v(sign);
    v /= fixed(0);
    // The dividend's sign does not matter here: -1 / 0 and 0 / 0 give the largest value too.
    EXPECT_EQ(v.raw(), kLargest) << sign;
  }
}

TEST(FixedPoint, OutOfRangeInputsSaturateInsteadOfOverflowing)
{
  EXPECT_EQ(fixed(1e300).raw(), kLargest);
  EXPECT_EQ(fixed(-1e300).raw(), INT64_MIN);
  EXPECT_EQ(fixed(std::nan("")).raw(), 0);
  fixed v(5);
  v /= static_cast<SHORT>(0);
  EXPECT_EQ(v.raw(), kLargest);
  fixed w(5);
  w %= fixed(0);
  EXPECT_EQ(w.raw(), fixed(5).raw());
  fixed m(fixed::internal{}, INT64_MIN);
  m /= static_cast<std::int64_t>(-1); // wraps instead of trapping
  EXPECT_EQ(m.raw(), INT64_MIN);
}

TEST(FixedPoint, QuotientTruncatesTowardZero)
{
  fixed a(1);
  a /= fixed(3);
  EXPECT_EQ(a.raw(), 0x10000000LL / 3);
  fixed b(-1);
  b /= fixed(3);
  EXPECT_EQ(b.raw(), -(0x10000000LL / 3));
  fixed c(1000000);
  c /= fixed(0.001);
  // 0.001 is stored as 268435 / 2^28, slightly too small, so the quotient lands about 1699 above
  // 1e9. The expected value is scaled by that same loss, and the allowed 0x10000000 units are 1.0.
  EXPECT_TRUE(NearRaw(c, 1e9 * (0.001 / fixed(0.001).as_double()), 0x10000000)); // divisor truncated
}

TEST(FixedPoint, SquareRoot)
{
  const double values[] = {4, 2, 0.25, 1e-6, 12345.678, 1e10};
  for (double v : values) {
    SCOPED_TRACE(v);
    const fixed r = fixed(v).sqrt();
    EXPECT_TRUE(NearRaw(r, std::sqrt(fixed(v).as_double()), 1));
    EXPECT_LE(r.as_double(), std::sqrt(fixed(v).as_double())); // truncated
  }
  EXPECT_EQ(fixed(4).sqrt().raw(), fixed(2).raw());
  EXPECT_EQ(fixed(-4).sqrt().raw(), 0);
}

TEST(FixedPoint, ExponentialEdges)
{
  EXPECT_EQ(fixed(0).exp().raw(), fixed(1).raw());
  // e^30 is about 1.07e13, past the range limit of 2^35, about 3.4e10, so it saturates. e^-20 is
  // about 2.1e-9, less than one unit of 3.7e-9, and becomes 0.
  EXPECT_EQ(fixed(30).exp().raw(), kLargest);
  EXPECT_EQ(fixed(fixed::internal{}, 6512284782).exp().raw(), kLargest);
  EXPECT_EQ(fixed(-20).exp().raw(), 0);
}

TEST(FixedPoint, ExponentialMatchesWithinRelativeTolerance)
{
  const double values[] = {1, -1, 0.5, 2.302585, 10, -10, 20, 0.001, -0.001, -19};
  for (double v : values) {
    SCOPED_TRACE(v);
    const double expected = std::exp(fixed(v).as_double());
    const double got = fixed(v).exp().as_double();
    // The three added units matter for small results: e^-19 is only about 1.5 units, so truncation
    // alone would break a purely relative bound.
    EXPECT_NEAR(got, expected, expected * 1e-7 + 3.0 / 268435456.0);
  }
}

TEST(FixedPoint, LogarithmEdgesAndValues)
{
  // Zero and negative numbers share one result, -kLargest, which is one above INT64_MIN and so can
  // still be negated without overflow.
  EXPECT_EQ(fixed(0).log().raw(), -kLargest);
  EXPECT_EQ(fixed(-3).log().raw(), -kLargest);
  EXPECT_EQ(fixed(1).log().raw(), 0);
  const double values[] = {2, 0.5, 10, 0.1, 1e-8, 3.4e10, 1.0000001, 123.456};
  for (double v : values) {
    SCOPED_TRACE(v);
    // 1e-8 is stored as 2 units, about 7.45e-9, so a comparison with log(1e-8) itself would be off
    // by about 0.29.
    EXPECT_TRUE(NearRaw(fixed(v).log(), std::log(fixed(v).as_double()), 8));
  }
}

TEST(FixedPoint, SineAndCosine)
{
  const double pi = 3.14159265358979;
  // The angles reach all four quadrants, negative values and many full turns (100.0 is nearly 16),
  // so the reduction to one turn is tested as well.
  const double angles[] = {0, 0.3, pi / 2, 1.0, 2.0, pi, 4.0, 5.5, -0.7, -4.0, 100.0, 2 * pi - 1e-6};
  for (double a : angles) {
    SCOPED_TRACE(a);
    fixed s;
    fixed c;
    fixed::sin_cos(fixed(a), &s, &c);
    const double exact = fixed(a).as_double();
    EXPECT_TRUE(NearRaw(s, std::sin(exact), 16));
    EXPECT_TRUE(NearRaw(c, std::cos(exact), 16));
    EXPECT_EQ(fixed(a).sin().raw(), s.raw());
    EXPECT_EQ(fixed(a).cos().raw(), c.raw());
  }
  EXPECT_TRUE(NearRaw(fixed(fixed::internal{}, fixed::kHalfPi).sin(), 1.0, 4));
  fixed::sin_cos(fixed(1), nullptr, nullptr); // both outputs may be absent
  EXPECT_TRUE(NearRaw(fixed(0.5).tan(), std::tan(0.5), 32));
}

TEST(FixedPoint, PolarForm)
{
  const double pi = 3.14159265358979;
  struct Case {
    double x, y, r, angle, tolerance;
  };
  // The angle runs from -pi to pi: the negative x axis gives +pi, and the signs of x and y choose
  // the quadrant. For (-3, 4) that is pi - 0.9272952, about 2.2142974.
  const Case cases[] = {
      {-1, 0, 1, pi, 1e-7},
      {0, -1, 1, -pi / 2, 1e-7},
      {1, 0, 1, 0, 1e-7},
      {0, 1, 1, pi / 2, 1e-7},
      {3, 4, 5, 0.9272952, 1e-7},
      {-3, 4, 5, 2.2142974, 1e-7},
      {-3, -4, 5, -2.2142974, 1e-7},
      {3, -4, 5, -0.9272952, 1e-7},
      {1000, 1000, 1414.2135624, pi / 4, 1e-7},
      // Small vectors are not scaled up, so the angle carries fewer significant bits.
      {0.001, 0.002, 0.0022360680, 1.1071487, 1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    fixed r;
    fixed a;
    fixed::to_polar(fixed(c.x), fixed(c.y), &r, &a);
    EXPECT_NEAR(r.as_double(), c.r, c.r * 1e-7 + 1e-7);
    EXPECT_NEAR(a.as_double(), c.angle, c.tolerance);
  }
  EXPECT_TRUE(NearRaw(fixed(1).atan(), pi / 4, 16));
  EXPECT_TRUE(NearRaw(fixed(-2).atan(), std::atan(-2.0), 16));
}
