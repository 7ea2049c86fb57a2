/*
 * Checks how typed text becomes a number in the unit system's internal measures: metres for
 * distances and lengths, radians for bearings, grades, latitudes and longitudes. Each test owns a
 * TestUnits object and feeds it a list of texts. Where the result depends on a unit, that unit is
 * set before the call, since the object keeps it between calls. Expected values are worked out
 * from constants such as kUsFoot and helpers such as Dms, not by the parser. GEO_UNSET means no
 * value, and many rows pin down where a text gives that and where it gives zero.
 */
#include "UnitsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace units_test;

TEST(UnitsParse, DistancesInEveryUnit)
{
  TestUnits u;
  // Reading stops at the first character that is not part of the number, so 12.5' and 7.25m pass
  // with their suffixes. With no digits at all, abc gives 0 in metres, while an empty text gives
  // GEO_UNSET. In feet and inches the point separates two fields: 12.5 is 12 feet 5 inches, 149
  // inches in all.
  const struct {
    units_HorizontalDistance unit;
    const wchar_t* text;
    double metres;
  } cases[] = {
      {hdist_USSurveyFeet, L"12.5", 12.5 * kUsFoot},
      {hdist_USSurveyFeet, L"  12.5'", 12.5 * kUsFoot},
      {hdist_IntFeet, L"-3", -3 * 0.3048},
      {hdist_Meters, L"7.25m", 7.25},
      {hdist_Meters, L"abc", 0.0},
      {hdist_Meters, L"1e3", 1000.0},
      {hdist_FeetInches, L"12.5", FeetInches(12, 5)},
      {hdist_Meters, L"", GEO_UNSET},
      {hdist_FeetInches, L"", GEO_UNSET},
  };
  for (const auto& c : cases) {
    u.SetHorizontalDistance(c.unit);
    // The cast relies on both enums numbering their units alike. Both units are set because
    // ParseDistance follows the horizontal one and ParseVDistance the vertical one.
    u.SetVerticalDistance(static_cast<units_VerticalDistance>(c.unit));
    EXPECT_DOUBLE_EQ(u.ParseDistance(c.text), c.metres)
        << c.unit << " '" << CStringA(c.text).GetString() << "'";
    EXPECT_DOUBLE_EQ(u.ParseVDistance(c.text), c.metres);
    EXPECT_DOUBLE_EQ(u.ParseFloatQuantity(c.text, type_HorizontalDistance), c.metres);
    EXPECT_DOUBLE_EQ(u.ParseFloatQuantity(c.text, type_VerticalDistance), c.metres);
  }
  EXPECT_EQ(u.ParseDistance(nullptr), GEO_UNSET);
  // Neither type 2 nor unit 4 selects a conversion, so a well-formed number gives GEO_UNSET
  // instead of an unscaled 1.0.
  EXPECT_EQ(u.ParseFloatQuantity(L"1.0", static_cast<units_Type>(2)), GEO_UNSET);
  u.SetHorizontalDistance(static_cast<units_HorizontalDistance>(4));
  EXPECT_EQ(u.ParseDistance(L"1.0"), GEO_UNSET);
}

TEST(UnitsParse, LengthsInEveryUnit)
{
  TestUnits u;
  // Feet and inches here are US survey ones, so 2 feet is about 0.6096012 m rather than 0.6096.
  // The cast value 5 in the last row selects no length unit and gives no value.
  const struct {
    units_Length unit;
    const wchar_t* text;
    double metres;
  } cases[] = {
      {length_Meters, L"1.5m", 1.5},
      {length_Feet, L"2", 2 * kUsFoot},
      {length_Inches, L"3\"", 3 * kUsInch},
      {length_Centimeters, L"12.3cm", 0.123},
      {length_FeetInches, L"5.3.1/2", FeetInches(5, 3.5)},
      {length_Meters, L"", GEO_UNSET},
      {static_cast<units_Length>(5), L"1", GEO_UNSET},
  };
  for (const auto& c : cases) {
    u.SetLength(c.unit);
    EXPECT_DOUBLE_EQ(u.ParseLength(c.text), c.metres) << c.unit;
  }
}

TEST(UnitsParse, FeetAndInchesEditForms)
{
  TestUnits u;
  // Points part the feet, the whole inches and a fraction: 5.3.1/2 is 5 * 12 + 3.5 = 63.5 inches.
  // The inches are not decimals, so 5.08 is 8 inches. A zero denominator drops the fraction. The
  // minus must be taken from the text, because zero feet has no sign as a whole number: -0.6 is
  // minus 6 inches.
  const struct {
    const wchar_t* text;
    double metres;
  } cases[] = {
      {L"5", FeetInches(5, 0)},
      {L"5.3", FeetInches(5, 3)},
      {L"5.08", FeetInches(5, 8)},
      {L"5.3.1/2", FeetInches(5, 3.5)},
      {L"5.3.3/16", FeetInches(5, 3 + 3.0 / 16)},
      {L"5.3.1/0", FeetInches(5, 3)},
      {L".6", FeetInches(0, 6)},
      {L".6.1/4", FeetInches(0, 6.25)},
      {L"-5.3", -FeetInches(5, 3)},
      {L"-0.6", -FeetInches(0, 6)},
      {L"  -0.6.1/2", -FeetInches(0, 6.5)},
      {L"12.11.7/8", FeetInches(12, 11.875)},
      {L"x", GEO_UNSET},
      {L".", GEO_UNSET},
      {L"", GEO_UNSET},
  };
  // A text without any digit gives GEO_UNSET here, where ParseDistance in metres turns abc into 0.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(u.ParseFeetAndInches(c.text), c.metres) << CStringA(c.text).GetString();
}

TEST(UnitsParse, BearingsInDegreeForms)
{
  TestUnits u;
  // After the point come two digits of minutes, two of seconds, then decimals of a second. A short
  // field is filled on the right, so 0.2 is 20 minutes, and large minutes carry: 10.75 is 11°15'.
  // In quadrant form the hundreds digit picks the quadrant: 245.30 is 180° - 45°30' = 134°30', and
  // 410 is 360° - 10°. Multiples of 400 drop out first, so 545 reads as 145. Gons and degrees are
  // not wrapped to one turn.
  const struct {
    units_Bearings unit;
    const wchar_t* text;
    double bearing;
  } cases[] = {
      {bearings_DMS, L"123.4506", Dms(123, 45, 6)},
      {bearings_DMS, L"-10.30", Dms(349, 30, 0)},
      {bearings_DMS, L"10.75", Dms(11, 15, 0)},
      {bearings_DMS, L"0.2", Dms(0, 20, 0)},
      {bearings_DMS, L"370", Dms(10, 0, 0)},
      {bearings_DMS, L"45.301512345", Dms(45, 30, 15.12345)},
      {bearings_Quadrant, L"145", Dms(45, 0, 0)},
      {bearings_Quadrant, L"245", Dms(135, 0, 0)},
      {bearings_Quadrant, L"245.30", Dms(134, 30, 0)},
      {bearings_Quadrant, L"245.3015", Dms(134, 29, 45)},
      {bearings_Quadrant, L"345.3015", Dms(225, 30, 15)},
      {bearings_Quadrant, L"410", Dms(350, 0, 0)},
      {bearings_Quadrant, L"545", Dms(45, 0, 0)},
      {bearings_Quadrant, L"945", Dms(45, 0, 0)},
      {bearings_Quadrant, L"45.3", Dms(45, 30, 0)},
      {bearings_Quadrant, L"-145", Dms(315, 0, 0)},
      {bearings_Gons, L"450", 450 * kGon},
      {bearings_Degrees, L"-90", -kPi / 2},
  };
  for (const auto& c : cases) {
    u.SetBearings(c.unit);
    EXPECT_NEAR(u.ParseBearing(c.text), c.bearing, 1e-13) << c.unit << " " << CStringA(c.text).GetString();
  }
  u.SetBearings(bearings_DMS);
  EXPECT_EQ(u.ParseBearing(L""), GEO_UNSET);
  EXPECT_EQ(u.ParseBearing(L"abc"), 0.0);
  // A huge quadrant number is reduced at once rather than 400 at a time.
  u.SetBearings(bearings_Quadrant);
  // Neighbouring doubles near 1e300 lie far more than 400 apart, so no particular bearing can be
  // expected and only the range of one turn is checked.
  const double huge = u.ParseBearing(L"1e300");
  EXPECT_GE(huge, 0.0);
  EXPECT_LT(huge, 2 * kPi);
  EXPECT_EQ(u.ParseBearing(L"inf"), GEO_UNSET);
}

TEST(UnitsParse, Grades)
{
  TestUnits u;
  // RiseRun text is the run for a rise of 1, so 4 is atan(1/4). Its ratio is capped at 1e7:
  // -0.00000001 would give -1e8 and becomes -1e7. RunRise reads 4 the same way, but its zero is an
  // exact quarter turn. Percent divides by 100 and per mille by 1000.
  const struct {
    units_Grade unit;
    const wchar_t* text;
    double slope;
  } cases[] = {
      {grade_RiseRun, L"0", std::atan(1e7)},
      {grade_RiseRun, L"-0.00000001", std::atan(-1e7)},
      {grade_RiseRun, L"4", std::atan(0.25)},
      {grade_RiseRun, L"-4", std::atan(-0.25)},
      {grade_RunRise, L"4", std::atan(0.25)},
      {grade_RunRise, L"0", kPi / 2},
      {grade_Percent, L"0", 0.0},
      {grade_Percent, L"25%", std::atan(0.25)},
      {grade_PerMille, L"250", std::atan(0.25)},
      {grade_Percent, L"", GEO_UNSET},
      // A run of zero in a ratio grade is the vertical; a typed minus, as the typing form of a
      // steep downhill slope writes it ("-0.00"), makes it the downhill one.
      {grade_RiseRun, L"-0", std::atan(-1e7)},
      {grade_RiseRun, L"-0.00", std::atan(-1e7)},
      {grade_RiseRun, L"-0.000", std::atan(-1e7)},
      {grade_RiseRun, L"0.00", std::atan(1e7)},
      {grade_RunRise, L"-0", -kPi / 2},
      {grade_RunRise, L"-0.000", -kPi / 2},
      {grade_RunRise, L"0.000", kPi / 2},
      {grade_Percent, L"-0", 0.0},
  };
  for (const auto& c : cases) {
    u.SetGrade(c.unit);
    EXPECT_DOUBLE_EQ(u.ParseGrade(c.text), c.slope) << c.unit << " " << CStringA(c.text).GetString();
  }
}

TEST(UnitsParse, LatitudesAndLongitudes)
{
  TestUnits u;
  const struct {
    units_Angles unit;
    const wchar_t* text;
    double latitude;
    // The minus stands outside Dms in the expected values, because Dms takes its sign from deg < 0
    // and would lose it for -0 degrees.
    double longitude;
  } cases[] = {
      {angles_DMS, L"-0.3", -Dms(0, 30, 0), -Dms(0, 30, 0)},
      {angles_DMS, L"45.301512345", Dms(45, 30, 15.12345), Dms(45, 30, 15.12345)},
      {angles_DMS, L"-33.5210", -Dms(33, 52, 10), -Dms(33, 52, 10)},
      {angles_DMS, L"90", kPi / 2, kPi / 2},
      // Minutes of 60 carry a value to the limit, not past it.
      {angles_DMS, L"89.6000", kPi / 2, Dms(90, 0, 0)},
      {angles_DMS, L"179.6000", GEO_UNSET, kPi},
      // Beyond 90 (latitude) or 180 (longitude) there is no such position.
      {angles_DMS, L"100", GEO_UNSET, Dms(100, 0, 0)},
      {angles_DMS, L"190", GEO_UNSET, GEO_UNSET},
      {angles_DMS, L"-190", GEO_UNSET, GEO_UNSET},
      {angles_Gons, L"50", 50 * kGon, 50 * kGon},
      {angles_Gons, L"150", GEO_UNSET, 150 * kGon},
      {angles_Degrees, L"-45.5", -45.5 * kDegree, -45.5 * kDegree},
      {angles_Degrees, L"181", GEO_UNSET, GEO_UNSET},
      {angles_DMS, L"", GEO_UNSET, GEO_UNSET},
  };
  for (const auto& c : cases) {
    u.SetAngles(c.unit);
    const std::string text = CStringA(c.text).GetString();
    // A refused text must give exactly GEO_UNSET; the tolerance is for real angles only. Each
    // limit is judged on its own: 150 gons is 135 degrees, refused as a latitude but accepted as a
    // longitude.
    if (c.latitude == GEO_UNSET)
      EXPECT_EQ(u.ParseLatitude(c.text), GEO_UNSET) << c.unit << " " << text;
    else
      EXPECT_NEAR(u.ParseLatitude(c.text), c.latitude, 1e-10) << c.unit << " " << text;
    if (c.longitude == GEO_UNSET)
      EXPECT_EQ(u.ParseLongitude(c.text), GEO_UNSET) << c.unit << " " << text;
    else
      EXPECT_NEAR(u.ParseLongitude(c.text), c.longitude, 1e-10) << c.unit << " " << text;
  }
}

// "nan", "inf" and a number beyond a double read as numbers by the C library; none of them is a
// distance, a length or an angle, so each is no value, as an empty text.
TEST(UnitsParse, TextsThatAreNoFiniteNumberGiveNoValue)
{
  TestUnits u;
  // 1e400 is beyond the largest double, about 1.8e308, and reads as infinity. The last text shows
  // that a unit suffix does not hide this.
  const wchar_t* const texts[] = {L"nan", L"-nan", L"inf", L"-infinity", L"1e400", L"-1e400m"};
  for (const wchar_t* text : texts) {
    const std::string shown = CStringA(text).GetString();
    for (const auto unit : {hdist_Meters, hdist_USSurveyFeet, hdist_IntFeet}) {
      u.SetHorizontalDistance(unit);
      u.SetVerticalDistance(static_cast<units_VerticalDistance>(unit));
      EXPECT_EQ(u.ParseDistance(text), GEO_UNSET) << unit << " " << shown;
      EXPECT_EQ(u.ParseVDistance(text), GEO_UNSET) << unit << " " << shown;
      EXPECT_EQ(u.ParseFloatQuantity(text, type_HorizontalDistance), GEO_UNSET) << unit << " " << shown;
    }
    for (const auto unit : {length_Meters, length_Feet, length_Inches, length_Centimeters}) {
      u.SetLength(unit);
      EXPECT_EQ(u.ParseLength(text), GEO_UNSET) << unit << " " << shown;
    }
    for (const auto unit : {bearings_DMS, bearings_Quadrant, bearings_Gons, bearings_Degrees}) {
      u.SetBearings(unit);
      EXPECT_EQ(u.ParseBearing(text), GEO_UNSET) << unit << " " << shown;
    }
  }
  // A slope of infinite grade is vertical or flat, as the largest typed number gives; only a
  // text that is not a number at all is no slope.
  for (const auto unit : {grade_Percent, grade_RiseRun, grade_RunRise, grade_PerMille}) {
    u.SetGrade(unit);
    // NaN fails every ordered comparison, so a cap on the size of a slope does not catch it by
    // itself.
    EXPECT_EQ(u.ParseGrade(L"nan"), GEO_UNSET) << unit;
    EXPECT_EQ(u.ParseGrade(L"-nan"), GEO_UNSET) << unit;
  }
}
