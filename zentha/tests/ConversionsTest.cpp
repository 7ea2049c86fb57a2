// Angle, length, calendar, epoch-time, byte, text and string-id conversions.
#include "zentha/Conversions.h"
#include "zentha/EpochTime.h"
#include "zentha/GeoTypes.h"
#include "zentha/TextConversions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// The US survey foot, 1200/3937 m. It is about 0.6 micrometres longer than the international foot
// of 0.3048 m, a gap that the 1e-15 tolerance in the feet-to-metres test would reject.
constexpr double kFoot = 0.3048006096012192;

// Computes the input angles without calling _degtorad, so a fault there cannot hide one in the
// split or the join.
double radOf(double degrees)
{
  return degrees * kPi / 180;
}

} // namespace

TEST(AngleConversions, DegreesToRadians)
{
  EXPECT_DOUBLE_EQ(_degtorad(180), kPi);
  EXPECT_DOUBLE_EQ(_degtorad(-90), -kPi / 2);
  EXPECT_EQ(_degtorad(0), 0);
}

TEST(AngleConversions, RadiansSplitIntoDegreesMinutesSeconds)
{
  // The input carries its sign, but deg, min and sec are magnitudes and the sign comes back in the
  // flag alone. That is how -0.5 can be told from 0.5 although both split into 0, 30, 0.
  struct Case {
    double degrees;
    int deg, min;
    double sec;
    bool positive;
  } cases[] = {
      {0.5, 0, 30, 0, true},
      {-0.5, 0, 30, 0, false},
      {12 + 34 / 60.0 + 56.789 / 3600, 12, 34, 56.789, true},
      {-(45 + 0.5 / 60), 45, 0, 30, false},
      {29.0 / 60 + 59.9999999 / 3600, 0, 30, 0, true}, // just short of a whole minute rounds up
      {359 + 59 / 60.0 + 59.5 / 3600, 359, 59, 59.5, true},
      {0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    int d = -1, m = -1;
    double s = -1;
    // Starts as the opposite of the expected flag, and the numbers start at -1, so an output that
    // is not written fails the checks.
    bool positive = !c.positive;
    _radtodms(radOf(c.degrees), &d, &m, &s, &positive);
    EXPECT_EQ(d, c.deg) << c.degrees;
    EXPECT_EQ(m, c.min) << c.degrees;
    // The row of 59.9999999 seconds lies within this tolerance of 60. The exact checks on degrees
    // and minutes are what force the carry from 29 to 30 minutes.
    EXPECT_NEAR(s, c.sec, 1e-6) << c.degrees;
    EXPECT_EQ(positive, c.positive) << c.degrees;
  }
  // Whole minutes and degrees never leave a negative rest of seconds.
  for (int minutes = 0; minutes < 24 * 60; ++minutes) {
    double s = -1;
    // Outputs the caller does not want may be null. Here only the seconds are asked for.
    _radtodms(radOf(minutes / 60.0), nullptr, nullptr, &s, nullptr);
    EXPECT_GE(s, 0.0) << minutes;
  }
}

TEST(AngleConversions, DegreesMinutesSecondsToRadiansCarrySignInDegrees)
{
  // There is no sign flag in this direction. A negative degree count makes the minutes and seconds
  // count downwards too, so -12 and 30 give -12.5 and not -11.5. The integer -0 is plain 0, so the
  // last row is +36/3600 = 0.01 degrees.
  struct Case {
    int deg, min;
    double sec;
    double degrees;
  } cases[] = {
      {0, 30, 0, 0.5}, // a negative angle under a degree cannot be expressed
      {-12, 30, 0, -12.5},
      {12, 34, 56.789, 12 + 34 / 60.0 + 56.789 / 3600},
      {-0, 0, 36, 0.01},
  };
  for (const Case& c : cases) {
    double out = 0;
    _dmstorad(c.deg, c.min, c.sec, &out);
    EXPECT_NEAR(out, radOf(c.degrees), 1e-15) << c.deg << " " << c.min << " " << c.sec;
  }
  // Round trip through the split.
  for (double degrees : {0.25, 1.0, 89.999, 123.456789, 271.5}) {
    int d = 0, m = 0;
    double s = 0;
    bool positive = false;
    // The flag is not handed on to _dmstorad, so this round trip holds only for the non-negative
    // angles listed.
    _radtodms(radOf(degrees), &d, &m, &s, &positive);
    double back = 0;
    _dmstorad(d, m, s, &back);
    EXPECT_NEAR(back, radOf(degrees), 1e-14) << degrees;
  }
}

TEST(AngleConversions, NormalisedBearingReducesEveryFiniteMagnitude)
{
  // The result lies in [0, 2 pi). For 150 rad, 23 whole turns are 144.513, which leaves 5.487. For
  // -150 std::fmod keeps the minus sign and gives -5.487, so one turn is added to reach 0.796.
  struct Case {
    double in, expected;
  } cases[] = {
      {-0.1, kTwoPi - 0.1},
      {kTwoPi, 0},
      {7.0, 7.0 - kTwoPi},
      {150, std::fmod(150, kTwoPi)},
      {-150, std::fmod(-150, kTwoPi) + kTwoPi},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(_normalisedbearing(c.in), c.expected, 1e-12) << c.in;
  // The unset marker must come back exactly as it went in. Reducing it like an angle would turn a
  // missing bearing into a plausible one.
  EXPECT_EQ(_normalisedbearing(GEO_UNSET), GEO_UNSET);
  // Values so large that subtracting a turn does not change them still end in range.
  for (double big : {GEO_INFINITE, -GEO_INFINITE, 1e300, 1e17}) {
    // Near 1e17 neighbouring doubles are 16 apart, so taking 6.28 away rounds back to the same
    // number. A loop that subtracts turns would never end here.
    const double r = _normalisedbearing(big);
    EXPECT_GE(r, 0) << big;
    EXPECT_LT(r, kTwoPi) << big;
  }
  // Infinity must come back as infinity, although std::fmod of infinity is NaN. Non-finite input
  // therefore has to bypass the reduction.
  EXPECT_TRUE(std::isinf(_normalisedbearing(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(_normalisedbearing(std::numeric_limits<double>::quiet_NaN())));
}

TEST(AngleConversions, NormalisedBearingJustBelowZeroIsNorthNotAWholeTurn)
{
  // Adding a turn to these rounds to the turn itself; the result must still lie below it.
  for (double hair : {-1e-17, -4e-16, -std::numeric_limits<double>::denorm_min()}) {
    // Doubles just below a turn are about 8.9e-16 apart, so -4e-16 plus a turn rounds up to the
    // turn itself, which is outside the half-open range.
    const double r = _normalisedbearing(hair);
    EXPECT_GE(r, 0) << hair;
    EXPECT_LT(r, kTwoPi) << hair;
    // Compares modulo a turn, so both 0 and the largest double below a turn would be accepted as
    // the place of the tiny negative angle.
    EXPECT_NEAR(std::remainder(r - hair, kTwoPi), 0, 1e-15) << hair;
  }
}

TEST(AngleConversions, Factorial)
{
  EXPECT_EQ(factorial(0), 1);
  EXPECT_EQ(factorial(1), 1);
  EXPECT_EQ(factorial(5), 120);
  // 20! still compares exactly, because its many factors of two let it fit a double's 53-bit
  // mantissa.
  EXPECT_EQ(factorial(20), 2432902008176640000.0);
  // 170! is about 7.3e306 and is the last factorial a double can hold. 171! exceeds the largest
  // double, so infinity is the overflow result.
  EXPECT_TRUE(std::isfinite(factorial(170)));
  EXPECT_TRUE(std::isinf(factorial(171)));
  EXPECT_TRUE(std::isinf(factorial(0xFFFFFFFFu))); // returns at once instead of looping
}

TEST(LengthConversions, MetresToFeetInchesAndFraction)
{
  // Feet, inches and fraction are magnitudes, with the sign in the flag. For 11.99 inches in
  // sixteenths, 191.84 rounds to 192 sixteenths, which is 12 inches and so carries to 1 foot. For
  // -30.5 in eighths, 4/8 reduces to 1/2 after 2 feet 6 inches. A denominator of 0 asks for whole
  // inches, and when no fraction is left both its numerator and denominator come back as 0.
  struct Case {
    double inches; // input length in inches of the US survey foot (sign included)
    int denom;
    bool positive;
    int feet, in, numer, denomOut;
  } cases[] = {
      {12, 0, true, 1, 0, 0, 0},       {1.5, 16, true, 0, 1, 1, 2},   // 8/16 reduced to 1/2
      {1.1875, 16, true, 0, 1, 3, 16},                                // 3/16 is already reduced
      {1.25, 16, true, 0, 1, 1, 4},    {11.99, 16, true, 1, 0, 0, 0}, // rounds up into the next inch and foot
      {11.6, 0, true, 1, 0, 0, 0}, // to the nearest inch, carrying into the feet
      {11.4, 0, true, 0, 11, 0, 0},    {-30.5, 8, false, 2, 6, 1, 2},
      {-0.0, 0, false, 0, 0, 0, 0},                                // the sign bit of -0 counts
      {0.0, 4, true, 0, 0, 0, 0},      {1.3, 3, true, 0, 1, 1, 3}, // odd denominators are not reduced
  };
  for (const Case& c : cases) {
    bool positive = !c.positive;
    int feet = -1, inches = -1, numer = -1, denomOut = -1;
    // Multiplying and dividing by positive numbers keeps the sign of -0.0, so the row for negative
    // zero still reaches the function as negative zero.
    _mtoftin(c.inches / 12 * kFoot, c.denom, &positive, &feet, &inches, &numer, &denomOut);
    EXPECT_EQ(positive, c.positive) << c.inches;
    EXPECT_EQ(feet, c.feet) << c.inches;
    EXPECT_EQ(inches, c.in) << c.inches;
    EXPECT_EQ(numer, c.numer) << c.inches;
    EXPECT_EQ(denomOut, c.denomOut) << c.inches;
  }
}

TEST(LengthConversions, FeetInchesToMetres)
{
  // The sign sits in the feet and covers the inches and the fraction as well: -1 foot 6 inches is
  // -1.5 feet, and -2 feet 6 1/2 inches is -(2 + 6.5 / 12) feet.
  struct Case {
    int feet;
    double inches;
    int numer, denom;
    double metres;
  } cases[] = {
      {1, 0, 0, 0, kFoot},
      {0, 1, 1, 2, 1.5 / 12 * kFoot},
      {-1, 6, 0, 0, -1.5 * kFoot},
      {2, 3, 7, 0, 2.25 * kFoot}, // no denominator: the numerator is ignored
      {-2, 6, 1, 2, -(2 + 6.5 / 12) * kFoot},
  };
  for (const Case& c : cases) {
    double out = 0;
    _ftintom(c.feet, c.inches, c.numer, c.denom, &out);
    EXPECT_NEAR(out, c.metres, 1e-15) << c.feet << " " << c.inches;
  }
  // Round trip at a sixteenth of an inch.
  for (double m : {0.0254, 1.0, 3.7, 123.456}) {
    bool positive = false;
    int feet = 0, inches = 0, numer = 0, denom = 0;
    _mtoftin(m, 16, &positive, &feet, &inches, &numer, &denom);
    double back = 0;
    _ftintom(feet, inches, numer, denom, &back);
    // Rounding to the nearest sixteenth moves a length by at most a thirty-second of an inch,
    // about 0.8 mm. That is the loss allowed here, plus a little for arithmetic.
    EXPECT_NEAR(back, m, 0.0254 / 32 + 1e-12) << m;
  }
}

TEST(LengthConversions, HugeAndInvalidLengthsDoNotOverflow)
{
  bool positive = false;
  int feet = 0, inches = 0, numer = 0, denom = 0;
  // 1e300 m in feet is far beyond an int, and casting such a double to int is undefined in C++.
  // Only the sign and a non-negative foot count are required, not a particular value.
  _mtoftin(1e300, 16, &positive, &feet, &inches, &numer, &denom);
  EXPECT_TRUE(positive);
  EXPECT_GE(feet, 0);
  _mtoftin(std::numeric_limits<double>::quiet_NaN(), 0, &positive, &feet, &inches, &numer, &denom);
  EXPECT_EQ(numer, 0);
}

TEST(CalendarConversions, GregorianToModifiedJulianDay)
{
  // Weekdays count from Sunday = 0. Day 0, 17 November 1858, is a Wednesday, so the weekday is
  // (mjd + 3) % 7: for 44244 that is 44247 % 7 = 0, a Sunday. The pair 51603 and 51604 checks that
  // 2000 has a 29 February.
  struct Case {
    USHORT y, m, d;
    ULONG mjd;
    USHORT weekday;
  } cases[] = {
      {1980, 1, 6, 44244, 0}, {1858, 11, 17, 0, 3},    {1970, 1, 1, 40587, 4},
      {2000, 1, 1, 51544, 6}, {2000, 2, 29, 51603, 2}, {2000, 3, 1, 51604, 3},
      {1900, 3, 1, 15079, 4}, {2024, 3, 1, 60370, 5},  {2099, 12, 31, 88068, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_greg2mjd(c.y, c.m, c.d), c.mjd) << c.y << "-" << c.m << "-" << c.d;
    // No weekday is 9, so a weekday that is left unwritten shows up.
    USHORT y = 0, m = 0, d = 0, w = 9;
    _mjd2greg(c.mjd, y, m, d, w);
    EXPECT_EQ(y, c.y) << c.mjd;
    EXPECT_EQ(m, c.m) << c.mjd;
    EXPECT_EQ(d, c.d) << c.mjd;
    EXPECT_EQ(w, c.weekday) << c.mjd;
  }
}

TEST(CalendarConversions, EveryDayRoundTripsWithItsWeekday)
{
  // MJD 0 was a Wednesday; day by day across leap and century years.
  for (ULONG mjd = 0; mjd < 100000; ++mjd) {
    // The range runs from 1858 into 2132. It crosses 1900 and 2100, which are not leap years, and
    // 2000, which is. The ASSERT macros stop at the first bad day instead of reporting each later
    // one.
    USHORT y = 0, m = 0, d = 0, w = 0;
    _mjd2greg(mjd, y, m, d, w);
    ASSERT_EQ(_greg2mjd(y, m, d), mjd);
    ASSERT_EQ(w, (mjd + 3) % 7) << y << "-" << m << "-" << d;
  }
}

TEST(CalendarConversions, GpsWeekAndSecond)
{
  // Week 0 starts at MJD 44244, 6 January 1980. For 60370 the difference is 16126 days, which is
  // 2303 weeks and 5 days, so the second of the week is 5 * 86400 plus the second of the day. The
  // week is unsigned, so a day before the start stays in week 0 and gets negative seconds.
  struct Case {
    ULONG mjd;
    double secOfDay;
    USHORT week;
    double secOfWeek;
  } cases[] = {
      {44251, 10, 1, 10},
      {44244, 0, 0, 0},
      {44250, 86399.5, 0, 6 * 86400 + 86399.5},
      {60370, 3600, 2303, 5 * 86400 + 3600},
      {44243, 100, 0, -86400 + 100}, // the day before the GPS epoch counts back from it
  };
  for (const Case& c : cases) {
    USHORT week = 99;
    double sow = -1;
    _mjd2gps(c.mjd, c.secOfDay, week, sow);
    EXPECT_EQ(week, c.week) << c.mjd;
    EXPECT_DOUBLE_EQ(sow, c.secOfWeek) << c.mjd;
    // The way back yields a fractional day, which must also undo the negative seconds of the row
    // before week 0.
    EXPECT_NEAR(_gps2mjd(week, sow), c.mjd + c.secOfDay / 86400, 1e-9) << c.mjd;
  }
  EXPECT_EQ(_gps2mjd(1, 0), 44251);
}

TEST(EpochTime, CalendarTimeToMilliseconds)
{
  // SYSTEMTIME puts the day of the week between month and day, so {2026, 12, 3, 16, ...} is
  // Wednesday 16 December. The fields are read as UTC, with no time zone shift: 2000-01-01 00:00
  // gives exactly 946684800000.
  struct Case {
    SYSTEMTIME st;
    ULONGLONG ms;
  } cases[] = {
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 1, 0}, 1000},
      {{1970, 1, 0, 1, 0, 0, 0, 7}, 7}, // the day of the week is not read
      {{2000, 1, 6, 1, 0, 0, 0, 0}, 946684800000ULL},
      {{2026, 12, 3, 16, 19, 20, 1, 999}, 1797448801999ULL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(_systime2javatime(&c.st), c.ms) << c.st.wYear;
}

TEST(EpochTime, InvalidOrEarlyCalendarTimeGivesZero)
{
  const SYSTEMTIME badMonth{2020, 13, 0, 1, 0, 0, 0, 0};
  // One second before 1970 would need a negative count, which the unsigned result cannot hold. The
  // 0 returned is also the value of the epoch itself, so the result alone does not tell the two
  // apart.
  const SYSTEMTIME before{1969, 12, 3, 31, 23, 59, 59, 0};
  EXPECT_EQ(_systime2javatime(&badMonth), 0u);
  EXPECT_EQ(_systime2javatime(&before), 0u);
  EXPECT_EQ(_systime2javatime(nullptr), 0u);
}

TEST(EpochTime, MillisecondsToCalendarTime)
{
  SYSTEMTIME st{};
  // The caller's own record is filled in and its address returned, which lets the call be used
  // inside an expression.
  EXPECT_EQ(_javatime2systemtime(946684800123ULL, &st), &st);
  EXPECT_EQ(st.wYear, 2000);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 1);
  EXPECT_EQ(st.wDayOfWeek, 6);
  EXPECT_EQ(st.wHour, 0);
  EXPECT_EQ(st.wMilliseconds, 123);
  // The values cover the epoch, one millisecond after it, the leap day 29 February 2000 and the
  // last millisecond of 2099.
  for (ULONGLONG ms : {0ULL, 1ULL, 951782400000ULL, 4102444799999ULL}) {
    ASSERT_EQ(_javatime2systemtime(ms, &st), &st);
    EXPECT_EQ(_systime2javatime(&st), ms);
  }
  // Beyond the calendar's range the record is cleared rather than left stale.
  st = SYSTEMTIME{2000, 1, 6, 1, 0, 0, 0, 0};
  _javatime2systemtime(~0ULL, &st);
  EXPECT_EQ(st.wYear, 0);
  EXPECT_EQ(_javatime2systemtime(5, nullptr), nullptr);
}

TEST(EpochTime, CurrentTimeFollowsTheSystemClock)
{
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const ULONGLONG ours = _currentjavatime();
  // The two clocks are read one after the other, so up to two seconds of difference is accepted.
  // Millisecond counts of this size are exact in a double.
  EXPECT_NEAR(static_cast<double>(ours), static_cast<double>(now), 2000.0);
}

TEST(EpochTime, SettingAnInvalidClockFails)
{
  // This is 30 February. A valid date here could change the clock of the machine that runs the
  // test.
  const SYSTEMTIME invalid{2020, 2, 0, 30, 0, 0, 0, 0};
  EXPECT_EQ(_setsystime(&invalid), 0);
  EXPECT_EQ(_setsystime(nullptr), 0);
}

TEST(ByteConversions, ReverseBytesInPlace)
{
  // With an odd length the middle byte stays where it is, and a length of 0 touches nothing.
  struct Case {
    std::string in, out;
  } cases[] = {{"abcd", "dcba"}, {"abc", "cba"}, {"a", "a"}, {"", ""}, {"abcdefgh", "hgfedcba"}};
  for (const Case& c : cases) {
    std::string s = c.in;
    _reversebytes(s.data(), static_cast<ULONG>(s.size()));
    EXPECT_EQ(s, c.out);
  }
  // A null pointer is ignored even with a length of 4. The check is simply that the call returns.
  _reversebytes(nullptr, 4);
}

TEST(ByteConversions, RandomNumbersStayBelowTheModulus)
{
  std::set<USHORT> seen;
  for (int i = 0; i < 2000; ++i) {
    const USHORT r = _random_uint16();
    // The largest value allowed is 65534, so 65535 itself must not appear although it fits the
    // type.
    EXPECT_LT(r, 65535);
    seen.insert(r);
  }
  EXPECT_GT(seen.size(), 100u); // consecutive calls within one tick do not repeat one value
}

TEST(StringIdReplacement, MapsOnlyWhileSwitchedOn)
{
  // The table and its switch are global and outlive a test. Each test here resets them first and
  // again at the end, so that no pairs leak into other tests.
  _REPLACE_CLEANUP();
  _REPLACE_FLAG(false);
  _REPLACE_LOAD(100, 200);
  _REPLACE_LOAD(100, 300); // a later pair for the same id is shadowed by the first
  _REPLACE_LOAD(101, 201);
  // Pairs may be loaded while the switch is off. They are kept but not applied until it is turned
  // on.
  EXPECT_EQ(_REPLACE(100), 100u);
  _REPLACE_FLAG(true);
  EXPECT_EQ(_REPLACE(100), 200u);
  EXPECT_EQ(_REPLACE(101), 201u);
  EXPECT_EQ(_REPLACE(102), 102u);
  _REPLACE_CLEANUP();
  EXPECT_EQ(_REPLACE(100), 100u);
  _REPLACE_LOAD(100, 400); // a new table after the clean-up
  // The switch was not set again after the clean-up, so clearing the table leaves it on.
  EXPECT_EQ(_REPLACE(100), 400u);
  _REPLACE_CLEANUP();
  _REPLACE_FLAG(false);
}

TEST(StringIdReplacement, HoldsAtMostAThousandPairs)
{
  _REPLACE_CLEANUP();
  _REPLACE_FLAG(true);
  // Ids 0 to 999 fill the table and the remaining 200 loads are dropped without an error. Id 999
  // is thus the last one mapped, and id 1000 comes back unchanged.
  for (UINT i = 0; i < 1200; ++i)
    _REPLACE_LOAD(i, i + 50000);
  EXPECT_EQ(_REPLACE(999), 50999u);
  EXPECT_EQ(_REPLACE(1000), 1000u);
  _REPLACE_CLEANUP();
  _REPLACE_FLAG(false);
}

TEST(TextConversions, WideCopiesStopAtTheCount)
{
  using Fn = void (*)(const wchar_t*, wchar_t*, int);
  // The three functions share one signature because TCHAR is wchar_t in this build, so one table
  // of cases serves them all.
  for (Fn fn : {Fn(_wchar2tchar), Fn(_tchar2wchar), Fn(_tchar2tchar)}) {
    struct Case {
      const wchar_t* src;
      int count;
      const wchar_t* expected;
    } cases[] = {
        {L"abcdef", 3, L"abc"}, {L"ab", 5, L"ab"}, {L"abc", 0, L""}, {nullptr, 4, L""}, {L"xyz", 3, L"xyz"},
    };
    for (const Case& c : cases) {
      wchar_t buf[8];
      std::wmemset(buf, L'#', 8);
      fn(c.src, buf, c.count);
      EXPECT_STREQ(buf, c.expected);
      // The count leaves out the terminator, so a destination needs count + 1 places, and the one
      // after those must keep its filler.
      EXPECT_EQ(buf[c.count + 1], L'#') << "wrote past count + 1";
    }
    wchar_t buf[2] = {L'#', L'#'};
    // A negative count writes nothing at all, whereas a count of 0 still writes the terminator.
    fn(L"abc", buf, -1);
    EXPECT_EQ(buf[0], L'#');
  }
}

TEST(TextConversions, AnsiToWideStaysInsideTheBuffer)
{
  // Here cch is the whole capacity, terminator included, so 4 leaves room for three letters and 1
  // gives an empty string. The first literal is split before the e because a hex escape takes in
  // as many hex digits as follow.
  struct Case {
    const char* src;
    int cch;
    const wchar_t* expected;
  } cases[] = {
      {"Gr\xFC\xDF"
       "e",
       16, L"Gr\u00FC\u00DFe"}, // code page 1252 letters
      {"\x80 5", 16, L"\u20AC 5"},
      {"abcdef", 4, L"abc"}, // the terminator takes the last place
      {"abc", 4, L"abc"},
      {"", 4, L""},
      {"abc", 1, L""},
  };
  for (const Case& c : cases) {
    // One place more than the largest capacity used, so that the guard check below stays inside
    // the array.
    wchar_t buf[17];
    std::wmemset(buf, L'#', 17);
    _char2tchar(c.src, buf, c.cch);
    EXPECT_STREQ(buf, c.expected) << c.src;
    EXPECT_EQ(buf[c.cch], L'#') << "wrote past the capacity";
  }
  // With no capacity there is no room even for a terminator, so the single character must stay as
  // it was.
  wchar_t one = L'#';
  _char2tchar("abc", &one, 0);
  EXPECT_EQ(one, L'#');
}

TEST(TextConversions, WideToAnsiIsAllOrNothing)
{
  // Here cb counts bytes without the terminator, so the buffer must hold cb + 1. Text that does
  // not fit is dropped whole rather than cut: "hello world" with 5 gives an empty string, not
  // "hello".
  struct Case {
    const wchar_t* src;
    int cb;
    const char* expected;
  } cases[] = {
      {L"hello", 16, "hello"},
      {L"hello", 5, "hello"},  // exactly cb bytes, terminator in the extra byte
      {L"hello world", 5, ""}, // too long: empty
      {L"\u00E9t\u00E9", 8, "\xE9t\xE9"},
      {L"\u4E2D", 8, "?"}, // no byte in the code page
      {L"", 4, ""},
      {nullptr, 4, ""},
  };
  for (const Case& c : cases) {
    // The largest cb is 16, so the byte after its terminator is index 17, the last one here.
    char buf[18];
    std::memset(buf, '#', sizeof buf);
    _tchar2char(c.src, buf, c.cb);
    EXPECT_STREQ(buf, c.expected) << c.cb;
    EXPECT_EQ(buf[c.cb + 1], '#') << "wrote past cb + 1";
  }
}

TEST(TextConversions, IntegerDigitsInRadix)
{
  // The size includes the terminator: -1 in hexadecimal needs 8 digits and so a size of 9. Only
  // radix 10 shows a minus sign; in radix 16 a negative value appears as its 32-bit two's
  // complement pattern.
  struct Case {
    int value, size, radix;
    const wchar_t* expected;
  } cases[] = {
      {255, 8, 16, L"ff"}, {-42, 8, 10, L"-42"}, {-1, 9, 16, L"ffffffff"},
      {5, 8, 2, L"101"},   {123456, 4, 10, L""}, // too small: empty
      {7, 8, 1, L""},                            // invalid radix: empty
      {0, 2, 10, L"0"},
  };
  for (const Case& c : cases) {
    wchar_t buf[12];
    std::wmemset(buf, L'#', 12);
    _int2tchar(c.value, buf, c.size, c.radix);
    EXPECT_STREQ(buf, c.expected) << c.value << " r" << c.radix;
    // Holds for the failing rows too: a number that is too long must not spill over before the
    // result is emptied.
    EXPECT_EQ(buf[c.size], L'#') << "wrote past the size";
  }
}
