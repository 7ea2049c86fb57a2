/*
 * Checks the IEUtils conversions in two ways: against values worked out by hand, and by sending a
 * value through a conversion and back through its inverse. Much of it turns on packed decimals,
 * where the digits after the point hold smaller units in base 12, 8 or 60, so rounding has to
 * carry from one unit into the next. Round trips over whole grids look for combinations at which a
 * carry goes wrong. The tests share no state and can run in any order.
 */
#include "orbisk/ieObjects/IEUtils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace IEUtils;

TEST(IEUtilsUnits, DistanceUnitsConvertToAndFromMetres)
{
  EXPECT_DOUBLE_EQ(ToMetersFactor(100, DIST_US_FEET), 30.48006096012192);
  EXPECT_DOUBLE_EQ(ToMetersFactor(100, DIST_INT_FEET), 30.48);
  EXPECT_EQ(ToMetersFactor(1, DIST_MILES), 1609.344);
  EXPECT_EQ(ToMetersFactor(12.5, static_cast<EDIST_UNITS>(5)), 12.5);
  EXPECT_EQ(ToMetersFactor(12.5, DIST_NOT_SET), 12.5);
  EXPECT_DOUBLE_EQ(FromMetersFactor(30.48, DIST_INT_FEET), 100.0);
  EXPECT_DOUBLE_EQ(FromMetersFactor(1609.344, DIST_MILES), 1.0);
  EXPECT_DOUBLE_EQ(FromMetersFactor(ToMetersFactor(250, DIST_US_FEET), DIST_US_FEET), 250.0);
  EXPECT_DOUBLE_EQ(ToMetersFactor(5.066, DIST_INT_FEET_INCHES), 1.69545);
  EXPECT_EQ(FromMetersFactor(7.0, static_cast<EDIST_UNITS>(26)), 7.0);
}

TEST(IEUtilsUnits, FeetInchesAndEighths)
{
  // 5.066 packs 5 feet, 06 inches and 6 eighths: 6.75 inches are 0.5625 foot, and 5.5625 * 0.3048
  // = 1.69545. The flag picks the US survey foot instead.
  EXPECT_DOUBLE_EQ(FFFII2Meter(5.066, false), 1.69545);
  EXPECT_DOUBLE_EQ(FFFII2Meter(5.06, false), 5.5 * 0.3048);
  EXPECT_DOUBLE_EQ(FFFII2Meter(-5.066, false), -1.69545);
  EXPECT_DOUBLE_EQ(FFFII2Meter(5.066, true), 5.5625 * 0.3048006096012192);
  EXPECT_DOUBLE_EQ(FFFII2Meter(5.119, false), (6.0 + 0.125 / 12) * 0.3048) << "9 eighths carry into 12 inches, a foot";
  EXPECT_DOUBLE_EQ(FFFII2Meter(5.13, false), 6.083333333333333 * 0.3048) << "13 inches carry into the feet";
  EXPECT_NEAR(Meter2FFFII(1.69545, false), 5.066, 1e-12);
  EXPECT_NEAR(Meter2FFFII(-1.69545, false), -5.066, 1e-12);
  // 0.99999 foot is 11 inches and 7.999 eighths. These round to 8 eighths, which make 12 inches,
  // so the result must be 1.0 and not 0.118.
  EXPECT_NEAR(Meter2FFFII(0.3048 * 0.99999, false), 1.0, 1e-12) << "eighths rounding up carry to a foot";
}

TEST(IEUtilsUnits, FeetInchesAndEighthsReturnTheirInputToTheFormsPrecision)
{
  for (bool us : {false, true}) {
    for (double feet : {0.0, 1.0, 7.0, 123.0, 4567.0, 98765.0}) {
      for (int inches = 0; inches < 12; ++inches) {
        for (int eighths = 0; eighths < 8; ++eighths) {
          for (double sign : {1.0, -1.0}) {
            const double packed = sign * (feet + inches / 100.0 + eighths / 1000.0);
            // Negative zero equals zero, which the positive pass has already covered.
            if (packed == 0.0 && sign < 0)
              continue;
            const double back = Meter2FFFII(FFFII2Meter(packed, us), us);
            ASSERT_NEAR(back, packed, 1e-9) << packed << (us ? " US" : " international");
          }
        }
      }
    }
    // Metres come back within half an eighth of an inch.
    for (double m = -500.0; m <= 500.0; m += 0.0173) {
      const double back = FFFII2Meter(Meter2FFFII(m, us), us);
      // An eighth is 3.175 mm, so rounding to the nearest one moves a length by up to 1.5875 mm,
      // which is 0.0254 / 16; the 1e-9 leaves room for floating-point error.
      ASSERT_NEAR(back, m, 0.0254 / 16 + 1e-9) << m;
    }
  }
}

TEST(IEUtilsUnits, AnglesConvertBetweenUnits)
{
  EXPECT_DOUBLE_EQ(Deg2Rad(180.0), M_PI);
  EXPECT_DOUBLE_EQ(Deg2Rad(-90.0), 1.5 * M_PI);
  EXPECT_DOUBLE_EQ(Deg2Grad(90.0), 100.0);
  EXPECT_DOUBLE_EQ(Deg2Mil(90.0), 1600.0);
  // With the flag set the angle is brought into one positive turn, -30 + 360 = 330; without it a
  // negative angle keeps its sign.
  EXPECT_DOUBLE_EQ(ModDeg360(-30.0, true), 330.0);
  EXPECT_DOUBLE_EQ(ModDeg360(-30.0, false), -30.0);
  EXPECT_DOUBLE_EQ(ModDeg360(725.0, true), 5.0);
  EXPECT_DOUBLE_EQ(AngleToDecDeg(M_PI, ANGLE_RADIANS), 180.0);
  EXPECT_DOUBLE_EQ(AngleToDecDeg(100.0, ANGLE_GRADS), 90.0);
  EXPECT_DOUBLE_EQ(AngleToDecDeg(1600.0, ANGLE_MILS), 90.0);
  EXPECT_NEAR(AngleToDecDeg(10.3030, ANGLE_DDDMMSS), 10.508333333333, 1e-9);
  EXPECT_EQ(AngleToDecDeg(12.5, ANGLE_DEGREES), 12.5);
  EXPECT_EQ(AngleByStyleToString(ANGLE_GRADS, 90.0, 3), L"100.000");
  EXPECT_EQ(AngleByStyleToString(ANGLE_DDDMMSS, 10.5, 4), L"10.3000");
  EXPECT_EQ(AngleByStyleToString(ANGLE_DEGREES, 10.5, 2), L"10.50");
  EXPECT_DOUBLE_EQ(StringByStyleToAngle(ANGLE_GRADS, Text(L"100")), 90.0);
  EXPECT_EQ(StringByStyleToAngle(ANGLE_GRADS, Text(L"")), 0.0);
}

TEST(IEUtilsUnits, PackedDegreesCarrySecondsAndMinutes)
{
  // 10.9999999 is 10 degrees 59 minutes 59.99964 seconds. Four digits leave whole seconds, so
  // these round to 60 and carry through the minutes to 11; twelve digits have room for 59.99964.
  EXPECT_EQ(Deg2DDDMMSS(10.9999999, 4), 11.0);
  EXPECT_NEAR(Deg2DDDMMSS(10.9999999, 12), 10.595999964, 1e-9) << "at twelve digits the seconds stay";
  EXPECT_NEAR(Deg2DDDMMSS(-10.5, 4), -10.30, 1e-12);
  EXPECT_EQ(Deg2DDDMMSS(359.99999999, 4), 0.0) << "a full circle wraps to 0";
  EXPECT_NEAR(DDDMMSS2Deg(10.3030), 10.508333333333, 1e-9);
  EXPECT_NEAR(DDDMMSS2Deg(-10.3030), -10.508333333333, 1e-9);
  EXPECT_NEAR(DDDMMSS2Deg(10.5960), 11.0, 1e-12) << "60 seconds are a minute, 60 minutes a degree";
  // Read digit by digit this would be 59 minutes and almost 100 seconds, near 11.011. The expected
  // 11 needs a value this close to 10.60 to count as 60 minutes.
  EXPECT_NEAR(DDDMMSS2Deg(10.59999999999), 11.0, 1e-9);
}

TEST(IEUtilsUnits, PackedDegreesReturnTheirInputToTheFormsPrecision)
{
  for (int d = 0; d < 360; d += 7) {
    for (int m = 0; m < 60; m += 3) {
      for (double s = 0.0; s < 60.0; s += 2.75) {
        const double packed = d + m / 100.0 + s / 10000.0;
        const double back = Deg2DDDMMSS(DDDMMSS2Deg(packed), 8);
        ASSERT_NEAR(back, packed, 1e-9) << packed;
        ASSERT_NEAR(Deg2DDDMMSS(DDDMMSS2Deg(-packed), 8), -packed, 1e-9) << -packed;
      }
    }
  }
  for (double x = -359.0; x < 360.0; x += 0.3217) {
    // Ten digits keep six decimals of a second; rounding there costs at most about 1.4e-10 degree,
    // well inside the tolerance.
    ASSERT_NEAR(DDDMMSS2Deg(Deg2DDDMMSS(x, 10)), x, 1e-9) << x;
  }
}

TEST(IEUtilsUnits, CoordinateStylesWriteAndRead)
{
  struct Case {
    ECOORDS_STYLE style;
    double value;
    int digits;
    const wchar_t* text;
  };
  // A digit count of -1 shows each style's own precision: five decimals of a second, none for the
  // whole form, three for COORDS_DECIMAL_ZERO, which also drops the minus sign when a value rounds
  // to zero.
  const Case cases[] = {
      {COORDS_DECIMAL, 10.5, 3, L"10.500"},
      {COORDS_DDDMMSS_PACKED, 10.5, 4, L"10.3000"},
      {COORDS_DDDMMSS_S, 10.5, -1, L"103000.00000"},
      {COORDS_DDD_MM_SS, 10.5, -1, L"10 30 00.00000"},
      {COORDS_DDD_MM_SS, -10.5, -1, L"-10 30 00.00000"},
      {COORDS_DDDMMSS_WHOLE, 10.5, -1, L"103000"},
      {COORDS_DECIMAL_ZERO, 0.00009, -1, L"0.000"},
      {COORDS_DECIMAL_ZERO, -0.00009, -1, L"0.000"},
      {COORDS_DECIMAL_ZERO, 1.23456, -1, L"1.235"},
      {static_cast<ECOORDS_STYLE>(9), 1.0, -1, L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CoordsByStyleToString(c.style, c.value, c.digits), c.text) << c.style << " " << c.value;

  bool ok = false;
  EXPECT_NEAR(StringByStyleToCoords(COORDS_DDD_MM_SS, Text(L"10 30 00.00000"), ok), 10.5, 1e-12);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(StringByStyleToCoords(COORDS_DDD_MM_SS, Text(L"10 30 00.00000S"), ok), -10.5, 1e-12);
  EXPECT_NEAR(StringByStyleToCoords(COORDS_DDD_MM_SS, Text(L"10 30 00W"), ok), -10.5, 1e-12);
  EXPECT_NEAR(StringByStyleToCoords(COORDS_DDDMMSS_S, Text(L"103000.00000"), ok), 10.5, 1e-12);
  EXPECT_NEAR(StringByStyleToCoords(COORDS_DDDMMSS_WHOLE, Text(L"103000"), ok), 10.5, 1e-12);
  EXPECT_NEAR(StringByStyleToCoords(COORDS_DDDMMSS_PACKED, Text(L"10.3"), ok), 10.5, 1e-12);
  EXPECT_EQ(StringByStyleToCoords(COORDS_DECIMAL, Text(L"7.25"), ok), 7.25);
  // A failed read also returns 0.0, so only the flag tells it from a real zero.
  EXPECT_EQ(StringByStyleToCoords(COORDS_DDDMMSS_S, Text(L"north"), ok), 0.0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(StringByStyleToCoords(COORDS_DDD_MM_SS, Text(L"S"), ok), 0.0);
  EXPECT_FALSE(ok);
  for (double v : {0.0, 1.25, 47.123456789, 179.999, 359.5}) {
    for (ECOORDS_STYLE style : {COORDS_DDDMMSS_PACKED, COORDS_DDDMMSS_S, COORDS_DDD_MM_SS}) {
      EXPECT_NEAR(StringByStyleToCoords(style, CoordsByStyleToString(style, v, -1), ok), v, 1e-6) << style << " " << v;
      EXPECT_TRUE(ok);
    }
  }
}

TEST(IEUtilsUnits, WeatherAndPlaneGeometry)
{
  EXPECT_DOUBLE_EQ(FromCelsius(100, TEMPERATURE_FAHRENHEIT), 212.0);
  EXPECT_EQ(FromCelsius(100, TEMPERATURE_CELSIUS), 100.0);
  EXPECT_DOUBLE_EQ(FromHPA(1.33322387415, PRESSURE_MMHG), 1.0);
  EXPECT_DOUBLE_EQ(FromHPA(1000, PRESSURE_INHG), 29.53);
  EXPECT_EQ(FromHPA(1000, PRESSURE_MBAR), 1000.0);

  const double a[2] = {0, 0}, b[2] = {3, 4};
  EXPECT_EQ(DTT(a, b), 5.0);
  EXPECT_DOUBLE_EQ(CTT(a, b), std::atan2(4.0, 3.0));

  // From (0,-1) heading north to (0,0), then round a unit circle about (1,0) to (1,1).
  const double p1[2] = {0, -1}, p2[2] = {0, 0}, p3[2] = {1, 1};
  // The nines make sure that the zero expected in c[2] was written by the call.
  double c[3] = {9, 9, 9}, r = 0, start = 0, end = 0;
  // The centre lies square to the heading at p2, so on y = 0, and equally far from p2 and p3: x *
  // x = (1 - x) * (1 - x) + 1 gives x = 1.
  ASSERT_TRUE(ArcBy3Points(p1, p2, p3, c, r, start, end));
  EXPECT_NEAR(c[0], 1.0, 1e-12);
  EXPECT_NEAR(c[1], 0.0, 1e-12);
  EXPECT_EQ(c[2], 0.0);
  EXPECT_NEAR(r, 1.0, 1e-12);
  EXPECT_NEAR(start, 0.0, 1e-12);
  // Both angles fit the direction from an end of the arc to its centre: (0,0) to (1,0) is 0, and
  // (1,1) to (1,0) is -pi/2.
  EXPECT_NEAR(end, -M_PI / 2, 1e-12);
  const double straight[2] = {0, 5};
  EXPECT_FALSE(ArcBy3Points(p1, p2, straight, c, r, start, end)) << "three points on a line allow no arc";
  EXPECT_FALSE(ArcBy3Points(nullptr, p2, p3, c, r, start, end));
  EXPECT_FALSE(ArcBy3Points(p1, p2, p3, nullptr, r, start, end));
}
