/*
 * Pins the exact texts that the unit system produces for bearings, angles, latitudes, longitudes
 * and grades, both for display and for edit fields. Each test sets a unit on its own TestUnits,
 * passes a value in radians and compares the returned text. The number after the buffer is its
 * length including the terminator, with -1 for the uncut text. GEO_UNSET gives an empty text,
 * except for displayed latitudes, where it gives N/A.
 */
#include "UnitsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace units_test;

// The value is first rounded to a whole second, with carry into minutes and degrees, and only then
// are the fields beyond the precision cut off. At precision 1, 10°29'50" therefore stays 10°29',
// while 10°29'59.6" becomes 10°30'. Precision 3 and 4 show seconds, 1 and 2 stop at minutes, 0 and
// -1 at degrees. A carry to 360° shows 0°, but a negative bearing keeps its sign.
TEST(UnitsAngleText, BearingsInDegreesMinutesSeconds)
{
  TestUnits u;
  u.SetBearings(bearings_DMS);
  wchar_t b[66];
  const struct {
    double bearing;
    int precision;
    const wchar_t* text;
  } cases[] = {
      {Dms(359, 59, 59.6), 3, L"0\u00b000'00\""},
      {Dms(10, 29, 59.6), 3, L"10\u00b030'00\""},
      {Dms(10, 29, 59.4), 3, L"10\u00b029'59\""},
      {Dms(123, 45, 6), 4, L"123\u00b045'06\""},
      {Dms(10, 29, 50), 1, L"10\u00b029'"},
      {Dms(10, 29, 50), 2, L"10\u00b029'"},
      {Dms(10, 29, 59.6), 1, L"10\u00b030'"},
      {Dms(10, 29, 50), 0, L"10\u00b0"},
      {Dms(10, 59, 59.7), -1, L"11\u00b0"},
      {-0.1, 3, L"-5\u00b043'46\""},
      {0.0, 3, L"0\u00b000'00\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(u.FormatBearing(c.bearing, b, -1, c.precision)), c.text) << c.bearing << " " << c.precision;
  EXPECT_EQ(Str(u.FormatBearing(GEO_UNSET, b, -1, 3)), L"");
  EXPECT_EQ(Str(u.FormatBearing(std::nan(""), b, -1, 3)), L"-0\u00b000'00\"") << "no undefined conversion";
  // Length 5 leaves room for four characters and the terminator, so the minutes and seconds are
  // lost.
  EXPECT_EQ(Str(u.FormatBearing(Dms(123, 45, 6), b, 5, 3)), L"123\u00b0");
}

// The angle is measured from north or south, whichever end the letter names: 134°29'45" is 180°
// less 45°30'15", hence S45°30'15"E. The cases on the axes fix which side owns them: 90° reads
// from north to the east, 180° is S0°E, and 270° reads from north to the west.
TEST(UnitsAngleText, QuadrantBearings)
{
  TestUnits u;
  u.SetBearings(bearings_Quadrant);
  wchar_t b[66];
  const struct {
    double bearing;
    int precision;
    const wchar_t* text;
  } cases[] = {
      {0.0, 3, L"N0\u00b000'00\"E"},
      {kPi / 2, 3, L"N90\u00b000'00\"E"},
      {kPi, 3, L"S0\u00b000'00\"E"},
      {3 * kPi / 2, 3, L"N90\u00b000'00\"W"},
      {2 * kPi - 0.1, 3, L"N5\u00b043'46\"W"},
      {Dms(134, 29, 45), 3, L"S45\u00b030'15\"E"},
      {Dms(225, 30, 15), 3, L"S45\u00b030'15\"W"},
      {Dms(350, 0, 0), 3, L"N10\u00b000'00\"W"},
      // Seconds are rounded without carry and can read 60.
      {Dms(10, 29, 59.6), 3, L"N10\u00b029'60\"E"},
      {Dms(45, 30, 15), 1, L"N45\u00b030'E"},
      {Dms(45, 30, 15), 0, L"N45\u00b0E"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(u.FormatBearing(c.bearing, b, -1, c.precision)), c.text) << c.bearing;
}

TEST(UnitsAngleText, BearingsInGonsAndDecimalDegrees)
{
  TestUnits u;
  wchar_t b[66];
  // For gons and decimal degrees the precision is the number of decimals, not a choice of fields.
  u.SetBearings(bearings_Gons);
  EXPECT_EQ(Str(u.FormatBearing(kPi, b, -1, 4)), L"200.0000G");
  EXPECT_EQ(Str(u.FormatBearing(kPi / 3, b, -1, 2)), L"66.67G");
  u.SetBearings(bearings_Degrees);
  EXPECT_EQ(Str(u.FormatBearing(kPi / 2, b, -1, 2)), L"90.00\u00b0");
  EXPECT_EQ(Str(u.FormatBearing(7.0, b, -1, 2)), L"401.07\u00b0") << "not brought into one turn";
  // A unit value with no text form gives an empty string instead of falling back to another unit.
  u.SetBearings(static_cast<units_Bearings>(4));
  EXPECT_EQ(Str(u.FormatBearing(1.0, b, -1, 2)), L"");
}

// A bearing or angle a hair below a full turn rounds, at the last decimal shown, to the turn
// itself: it is shown as north, 0, as the degrees-minutes-seconds forms show it.
TEST(UnitsAngleText, GonsAndDegreesJustBelowAFullTurnShowZero)
{
  TestUnits u;
  wchar_t b[66];
  // One gon in radians, with 400 to the turn. The test at a full turn applies to the rounded
  // number, so it depends on the decimals: 399.996 becomes 400.00 and shows 0.00 at two decimals,
  // and 399.99996 does the same at four, but 399.99994 rounds to 399.9999 and stays.
  const double gon = kPi / 200;
  u.SetBearings(bearings_Gons);
  EXPECT_EQ(Str(u.FormatBearing(399.99996 * gon, b, -1, 4)), L"0.0000G");
  EXPECT_EQ(Str(u.FormatBearing(399.996 * gon, b, -1, 2)), L"0.00G");
  EXPECT_EQ(Str(u.FormatBearing(399.99994 * gon, b, -1, 4)), L"399.9999G");
  u.SetBearings(bearings_Degrees);
  EXPECT_EQ(Str(u.FormatBearing(Dms(359, 59, 59.9), b, -1, 2)), L"0.00\u00b0");
  EXPECT_EQ(Str(u.FormatBearing(Dms(359, 59, 0), b, -1, 2)), L"359.98\u00b0");
  // FormatHAngle takes no precision and shows gons and degrees with four decimals, so the same two
  // values fall on either side of the wrap.
  u.SetAngles(angles_Gons);
  EXPECT_EQ(Str(u.FormatHAngle(399.99996 * gon, b, -1)), L"0.0000G");
  EXPECT_EQ(Str(u.FormatHAngle(399.99994 * gon, b, -1)), L"399.9999G");
  u.SetAngles(angles_Degrees);
  EXPECT_EQ(Str(u.FormatHAngle(359.99996 * kPi / 180, b, -1)), L"0.0000\u00b0");
}

// Rounding works on the magnitude and the sign is kept apart from the degrees: -0°30' must keep
// its minus although its degree field is zero, and -10°29'59.6" becomes -10°30'00", away from
// zero.
TEST(UnitsAngleText, HorizontalAngles)
{
  TestUnits u;
  wchar_t b[66];
  const struct {
    units_Angles unit;
    double angle;
    const wchar_t* text;
  } cases[] = {
      {angles_DMS, -Dms(0, 30, 0), L"-0\u00b030'00\""},
      {angles_DMS, Dms(45, 30, 15), L"45\u00b030'15\""},
      {angles_DMS, Dms(359, 59, 59.7), L"0\u00b000'00\""},
      {angles_DMS, -Dms(10, 29, 59.6), L"-10\u00b030'00\""},
      {angles_Gons, kPi / 2, L"100.0000G"},
      {angles_Degrees, kPi / 4, L"45.0000\u00b0"},
      {static_cast<units_Angles>(3), 1.0, L""},
      {angles_DMS, GEO_UNSET, L""},
  };
  for (const auto& c : cases) {
    u.SetAngles(c.unit);
    EXPECT_EQ(Str(u.FormatHAngle(c.angle, b, -1)), c.text) << c.unit << " " << c.angle;
  }
}

// The edit form packs degrees, minutes and seconds as D.MMSS, so 123°45'06" is 123.4506. In
// quadrant form a leading digit gives the quadrant, 1 to 4 for NE, SE, SW and NW: 134°29'45" is
// S45°30'15"E and so 245.3015. Seconds are rounded without carry here, which is why 59.6 is
// written as 60. The bearing unit selects the form.
TEST(UnitsAngleText, BearingEditForms)
{
  TestUnits u;
  wchar_t b[66];
  const struct {
    units_Bearings unit;
    double bearing;
    const wchar_t* text;
  } cases[] = {
      {bearings_DMS, Dms(123, 45, 6), L"123.4506"},
      {bearings_DMS, Dms(10, 29, 59.6), L"10.2960"},
      {bearings_DMS, -Dms(10, 30, 0), L"-10.3000"},
      {bearings_Quadrant, Dms(45, 0, 0), L"145.0000"},
      {bearings_Quadrant, Dms(134, 29, 45), L"245.3015"},
      {bearings_Quadrant, Dms(225, 30, 15), L"345.3015"},
      {bearings_Quadrant, Dms(350, 0, 0), L"410.0000"},
      {bearings_Gons, kPi, L"200.0000"},
      {bearings_Degrees, kPi / 8, L"22.5000"},
      {bearings_DMS, GEO_UNSET, L""},
  };
  for (const auto& c : cases) {
    u.SetBearings(c.unit);
    EXPECT_EQ(Str(u.FormatAngleForEdit(c.bearing, b, -1)), c.text) << c.unit << " " << c.bearing;
  }
}

// In degrees, minutes and seconds a hemisphere letter replaces the sign, and the degrees are
// padded to two digits. Values beyond a full turn either way, such as 6.4 against 2 pi of about
// 6.283, read N/A.
TEST(UnitsAngleText, LatitudesAndLongitudes)
{
  TestUnits u;
  wchar_t b[66];
  u.SetAngles(angles_DMS);
  EXPECT_EQ(Str(u.FormatLatitude(-Dms(33, 52, 10.12345), b, -1)), L"S33\u00b052'10.12345\"");
  EXPECT_EQ(Str(u.FormatLatitude(Dms(5, 3, 1.5), b, -1)), L"N05\u00b003'01.50000\"");
  EXPECT_EQ(Str(u.FormatLatitude(6.4, b, -1)), L"N/A");
  EXPECT_EQ(Str(u.FormatLatitude(-6.4, b, -1)), L"N/A");
  EXPECT_EQ(Str(u.FormatLatitude(GEO_UNSET, b, -1)), L"N/A");
  EXPECT_EQ(Str(u.FormatLatitude(GEO_UNSET, b, 3)), L"N/");
  // A longitude past half a turn is shown from the other side: 270° east becomes W90°.
  EXPECT_EQ(Str(u.FormatLongitude(3 * kPi / 2, b, -1)), L"W90\u00b000'00.00000\"");
  EXPECT_EQ(Str(u.FormatLongitude(Dms(151, 12, 30), b, -1)), L"E151\u00b012'30.00000\"");
  EXPECT_EQ(Str(u.FormatLongitude(-Dms(0, 30, 0), b, -1)), L"W00\u00b030'00.00000\"");
  EXPECT_EQ(Str(u.FormatLongitude(6.39, b, -1)), L"N/A");

  // Gons and decimal degrees drop the hemisphere letter and use a signed number with nine
  // decimals.
  u.SetAngles(angles_Gons);
  EXPECT_EQ(Str(u.FormatLatitude(kPi / 4, b, -1)), L"50.000000000G");
  EXPECT_EQ(Str(u.FormatLongitude(-kPi / 2, b, -1)), L"-100.000000000G");
  u.SetAngles(angles_Degrees);
  EXPECT_EQ(Str(u.FormatLatitude(kPi / 4, b, -1)), L"45.000000000\u00b0");
}

// The packing is DD.MMSS followed by five more decimals of the seconds, so 45°30'15.12345" becomes
// 45.301512345 and 15.5 seconds end in 1550000. Degrees keep their leading zero, and a minus
// survives in front of 00.
TEST(UnitsAngleText, LatitudeEditForms)
{
  TestUnits u;
  CString out = L"old";
  const struct {
    units_Angles unit;
    double angle;
    const wchar_t* text;
  } cases[] = {
      {angles_DMS, Dms(45, 30, 15.12345), L"45.301512345"},
      {angles_DMS, -Dms(45, 30, 15.12345), L"-45.301512345"},
      {angles_DMS, Dms(45, 30, 15.5), L"45.301550000"},
      {angles_DMS, Dms(5, 0, 7), L"05.000700000"},
      {angles_DMS, -Dms(0, 30, 0), L"-00.300000000"},
      {angles_Gons, kPi / 4, L"50.000000000"},
      {angles_Degrees, -kPi / 4, L"-45.000000000"},
      {angles_DMS, GEO_UNSET, L""},
  };
  for (const auto& c : cases) {
    u.SetAngles(c.unit);
    EXPECT_EQ(Str(u.FormatLatitudeForEdit(c.angle, out)), c.text) << c.unit << " " << c.angle;
    // Longitudes use the same edit text as latitudes, with no hemisphere mark.
    EXPECT_EQ(Str(u.FormatLongitudeForEdit(c.angle, out)), c.text);
  }
  // Gons and degrees follow the angle unit the latitude is shown in, whatever the bearing unit.
  u.SetAngles(angles_Gons);
  // If the bearing unit were consulted here, the text would be 45.000000000.
  u.SetBearings(bearings_Degrees);
  EXPECT_EQ(Str(u.FormatLatitudeForEdit(kPi / 4, out)), L"50.000000000");
}

// Percent and per mille are the tangent times 100 or 1000, held at 9999.999 whatever decimals are
// asked for. From a quarter turn on, the sign comes from the slope and not from its tangent:
// tan(-2.0) is positive, yet the text is negative. The ratio forms put the 1 on the rise for
// ordinary slopes, so 0.1 gives 1:9.97 in rise:run. At their limits they use 9999, with decimals
// when level in rise:run but without them when vertical.
TEST(UnitsAngleText, GradesInEveryUnit)
{
  TestUnits u;
  wchar_t b[66];
  const struct {
    units_Grade unit;
    double slope;
    int decimals;
    const wchar_t* text;
  } cases[] = {
      {grade_Percent, kPi / 2, 3, L"9999.999%"},
      {grade_Percent, -kPi / 2, 3, L"-9999.999%"},
      {grade_Percent, 1.565, 3, L"9999.999%"},
      {grade_Percent, 0.1, 2, L"10.03%"},
      {grade_Percent, -0.1, 1, L"-10.0%"},
      {grade_PerMille, 0.1, 1, L"100.3\u2030"},
      {grade_PerMille, kPi / 2, 1, L"9999.999\u2030"},
      {grade_PerMille, -2.0, 1, L"-9999.999\u2030"},
      {grade_RiseRun, 0.1, 2, L"1:9.97"},
      {grade_RiseRun, -0.1, 2, L"-1:9.97"},
      {grade_RiseRun, 0.0, 2, L"1:9999.00"},
      {grade_RiseRun, kPi / 2, 2, L"9999:1"},
      {grade_RiseRun, -kPi / 2, 2, L"-9999:1"},
      {grade_RunRise, 0.0, 2, L"9999.00:1"},
      {grade_RunRise, std::atan(0.5), 2, L"2.00:1"},
      {grade_RunRise, kPi / 2, 2, L"1:9999"},
      {grade_RunRise, -kPi, 2, L"-1:9999"},
      {grade_Percent, GEO_UNSET, 2, L""},
  };
  for (const auto& c : cases) {
    u.SetGrade(c.unit);
    EXPECT_EQ(Str(u.FormatGrade(c.slope, c.decimals, b, -1)), c.text) << c.unit << " " << c.slope;
  }
  u.SetGrade(grade_Percent);
  EXPECT_EQ(Str(u.FormatGrade(kPi / 2, 3, b, 5)), L"9999");
}

TEST(UnitsAngleText, PercentDegreeAndEditGrades)
{
  TestUnits u;
  wchar_t b[66];
  u.SetGrade(grade_RiseRun);
  EXPECT_EQ(Str(u.FormatPercentGrade(0.1, 2, b, -1)), L"10.03%") << "percent whatever the grade unit";
  // The tangent of 1.565 is about 172.5, which FormatGrade would cap; this method caps only from a
  // quarter turn on.
  EXPECT_EQ(Str(u.FormatPercentGrade(1.565, 1, b, -1)), L"17252.1%") << "no saturation inside a quarter turn";
  EXPECT_EQ(Str(u.FormatPercentGrade(kPi / 2, 1, b, -1)), L"9999.999%");
  EXPECT_EQ(Str(u.FormatPercentGrade(-kPi / 2, 1, b, -1)), L"-9999.999%");
  EXPECT_EQ(Str(u.FormatDegreesGrade(0.5, 1, b, -1)), L"28.6\u00b0");
  EXPECT_EQ(Str(u.FormatDegreesGrade(0.5, 1, b, 3)), L"28");

  // Edit texts carry no unit sign or colon. Both ratio units give the run for a rise of one, so a
  // tangent of 0.25 reads 4.00 in each; a level slope, whose run has no end, gives 10000000
  // instead of a division by zero.
  const struct {
    units_Grade unit;
    double slope;
    int decimals;
    const wchar_t* text;
  } edits[] = {
      {grade_RiseRun, 0.0, 3, L"10000000.000"},
      {grade_RiseRun, std::atan(0.25), 2, L"4.00"},
      {grade_RiseRun, -std::atan(0.25), 2, L"-4.00"},
      {grade_RunRise, std::atan(0.25), 2, L"4.00"},
      {grade_Percent, std::atan(0.25), 1, L"25.0"},
      {grade_PerMille, std::atan(0.25), 0, L"250"},
      {grade_Percent, GEO_UNSET, 1, L""},
  };
  for (const auto& c : edits) {
    u.SetGrade(c.unit);
    EXPECT_EQ(Str(u.FormatGradeForEdit(c.slope, c.decimals, b, -1)), c.text) << c.unit << " " << c.slope;
  }
}

// A bearing outside one turn, as one typed in gons or decimal degrees or made by a computation, is
// shown and offered for editing in quadrant form from its place within the turn, and the edit form
// reads back to that same bearing.
TEST(UnitsAngleText, QuadrantFormsOfBearingsOutsideOneTurn)
{
  TestUnits u;
  u.SetBearings(bearings_Quadrant);
  wchar_t b[66];
  // Values are brought into one turn before the quadrant is picked. For example, -114°35'30"
  // becomes 245°24'30", which is 65°24'30" past south: S65°24'30"W, or 365.2430 for editing. The
  // last case lies more than one turn below zero, so adding a single turn would not be enough.
  const struct {
    double bearing;
    const wchar_t* shown;
    const wchar_t* edit;
  } cases[] = {
      {2 * kPi + Dms(5, 43, 46), L"N5\u00b043'46\"E", L"105.4346"},
      {Dms(450, 0, 0), L"N90\u00b000'00\"E", L"190.0000"},
      {Dms(-114, 35, 30), L"S65\u00b024'30\"W", L"365.2430"},
      {-kPi, L"S0\u00b000'00\"E", L"200.0000"},
      {-kPi / 2, L"N90\u00b000'00\"W", L"490.0000"},
      {-Dms(5, 43, 46), L"N5\u00b043'46\"W", L"405.4346"},
      {-4 * kPi + Dms(134, 29, 45), L"S45\u00b030'15\"E", L"245.3015"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(u.FormatBearing(c.bearing, b, -1, 3)), c.shown) << c.bearing;
    const std::wstring edit = Str(u.FormatAngleForEdit(c.bearing, b, -1));
    EXPECT_EQ(edit, c.edit) << c.bearing;
    // fmod keeps the sign of its first argument, so the inner result can be negative; a turn is
    // added and the outer fmod removes any excess. For -pi this goes from -pi to pi and stays
    // there.
    const double within = std::fmod(std::fmod(c.bearing, 2 * kPi) + 2 * kPi, 2 * kPi);
    // The edit text holds whole seconds, so reading it back can differ by up to half a second of
    // arc.
    EXPECT_NEAR(u.ParseBearing(edit.c_str()), within, 0.5 * kDegree / 3600) << c.bearing;
  }
}
