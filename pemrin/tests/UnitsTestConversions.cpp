/*
 * Checks the arithmetic between the base units (metres, square and cubic metres, radians) and the
 * units a user selects, in both directions. Each test sets units on its own TestUnits and calls
 * the conversion, which looks up the unit currently set. Two rules run through the conversions:
 * GEO_UNSET passes through unchanged, and a unit value without a factor gives GEO_UNSET. Grades
 * are not plain factors: they go through the tangent and have limits near level and vertical.
 */
#include "UnitsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace units_test;

TEST(UnitsConversion, DistanceFactorsOfEveryUnit)
{
  TestUnits u;
  const struct {
    units_HorizontalDistance unit;
    // The number of selected units in one metre, which is 1 for metres themselves.
    double feetPerMetre;
  } cases[] = {{hdist_Meters, 1.0},
               {hdist_USSurveyFeet, 1 / kUsFoot},
               {hdist_IntFeet, 1 / 0.3048},
               {hdist_FeetInches, 1 / kUsFoot}}; // decimal feet
  for (const auto& c : cases) {
    u.SetHorizontalDistance(c.unit);
    // The cast relies on the horizontal and vertical enumerations giving the same number to the
    // same unit, so one table can serve both.
    u.SetVerticalDistance(static_cast<units_VerticalDistance>(c.unit));
    EXPECT_DOUBLE_EQ(u.MetresToHDistance(1.0), c.feetPerMetre) << c.unit;
    EXPECT_DOUBLE_EQ(u.MetresToVDistance(1.0), c.feetPerMetre) << c.unit;
    EXPECT_DOUBLE_EQ(u.HDistanceToMetres(c.feetPerMetre), 1.0) << c.unit;
    EXPECT_DOUBLE_EQ(u.VDistanceToMetres(c.feetPerMetre), 1.0) << c.unit;
  }
  u.SetHorizontalDistance(hdist_USSurveyFeet);
  // The survey foot and the international foot first differ in the sixth decimal of this figure,
  // so a looser tolerance could let one pass for the other.
  EXPECT_NEAR(u.MetresToHDistance(1.0), 3.2808333333, 1e-9);
  u.SetHorizontalDistance(hdist_IntFeet);
  EXPECT_NEAR(u.MetresToHDistance(1.0), 3.2808398950, 1e-9);

  // Metres per unit, indexed by the numeric value of units_Length; reordering that enumeration
  // breaks the match. Values 1 and 4 share the foot factor.
  const double lengthFactors[] = {1.0, kUsFoot, kUsInch, 0.01, kUsFoot};
  for (int l = 0; l <= 4; ++l) {
    u.SetLength(static_cast<units_Length>(l));
    EXPECT_DOUBLE_EQ(u.LengthToMetres(2.0), 2.0 * lengthFactors[l]) << l;
    EXPECT_DOUBLE_EQ(u.MetresToLength(2.0 * lengthFactors[l]), 2.0) << l;
  }
}

TEST(UnitsConversion, AreaVolumeAngleAndBearingFactors)
{
  TestUnits u;
  // Square metres in one unit, indexed by the numeric value of units_Area.
  const double areas[] = {1.0, 0.09290341161327482, 4046.8561188869207, 10000.0};
  for (int a = 0; a <= 3; ++a) {
    u.SetArea(static_cast<units_Area>(a));
    EXPECT_DOUBLE_EQ(u.SquareMetresToArea(areas[a]), 1.0) << a;
    EXPECT_DOUBLE_EQ(u.AreaToSquareMetres(1.0), areas[a]) << a;
  }
  u.SetVolume(volume_CubicYards);
  EXPECT_DOUBLE_EQ(u.CubicMetresToVolume(0.764554857984), 1.0);
  EXPECT_DOUBLE_EQ(u.VolumeToCubicMetres(2.0), 2 * 0.764554857984);
  u.SetVolume(volume_CubicMeters);
  EXPECT_EQ(u.CubicMetresToVolume(3.5), 3.5);

  u.SetAngles(angles_Gons);
  EXPECT_DOUBLE_EQ(u.RadiansToAngle(kPi), 200.0);
  EXPECT_DOUBLE_EQ(u.AngleToRadians(100.0), kPi / 2);
  u.SetAngles(angles_Degrees);
  EXPECT_DOUBLE_EQ(u.RadiansToAngle(kPi), 180.0);
  // Quadrant bearings convert as plain degrees; the quadrant letters and digit exist only in the
  // text forms.
  u.SetBearings(bearings_Quadrant);
  EXPECT_DOUBLE_EQ(u.RadiansToBearing(kPi / 2), 90.0);
  u.SetBearings(bearings_Gons);
  EXPECT_DOUBLE_EQ(u.BearingToRadians(400.0), 2 * kPi);
  // Bearings are not brought into one turn.
  u.SetBearings(bearings_Degrees);
  EXPECT_NEAR(u.RadiansToBearing(7.0), 401.07045, 1e-5);
}

TEST(UnitsConversion, UnsetPassesUnchangedAndNothingElseDoes)
{
  TestUnits u;
  using Conversion = double (CQuantityUnits::*)(double) const;
  // Member pointers let one loop cover both directions of each quantity. The grade unit is varied
  // around it because the grade conversions take a different path for each unit and each path must
  // honour the sentinel.
  const Conversion conversions[] = {
      &CQuantityUnits::HDistanceToMetres,   &CQuantityUnits::MetresToHDistance,
      &CQuantityUnits::VDistanceToMetres,   &CQuantityUnits::MetresToVDistance,
      &CQuantityUnits::LengthToMetres,      &CQuantityUnits::MetresToLength,
      &CQuantityUnits::AngleToRadians,      &CQuantityUnits::RadiansToAngle,
      &CQuantityUnits::BearingToRadians,    &CQuantityUnits::RadiansToBearing,
      &CQuantityUnits::AreaToSquareMetres,  &CQuantityUnits::SquareMetresToArea,
      &CQuantityUnits::VolumeToCubicMetres, &CQuantityUnits::CubicMetresToVolume,
      &CQuantityUnits::RadiansToGrade,      &CQuantityUnits::GradeToRadians};
  for (int g = 0; g <= 3; ++g) {
    u.SetGrade(static_cast<units_Grade>(g));
    for (Conversion c : conversions) {
      EXPECT_EQ((u.*c)(GEO_UNSET), GEO_UNSET);
      // The sentinel is matched by exact value, so another tiny number must be converted like any
      // other input.
      EXPECT_NE((u.*c)(2.0000000001e-308), GEO_UNSET);
    }
  }
}

// Most values here lie one past the last valid one, for instance 5 where lengths run from 0 to 4,
// and -1 tests the lower end. The bad unit shows up in the result, and the setters accept it.
TEST(UnitsConversion, UnitOutsideItsTableGivesUnset)
{
  TestUnits u;
  u.SetHorizontalDistance(static_cast<units_HorizontalDistance>(7));
  u.SetVerticalDistance(static_cast<units_VerticalDistance>(-1));
  u.SetLength(static_cast<units_Length>(5));
  u.SetAngles(static_cast<units_Angles>(3));
  u.SetBearings(static_cast<units_Bearings>(4));
  u.SetArea(static_cast<units_Area>(4));
  u.SetVolume(static_cast<units_Volume>(2));
  u.SetGrade(static_cast<units_Grade>(4));
  EXPECT_EQ(u.MetresToHDistance(1.0), GEO_UNSET);
  EXPECT_EQ(u.VDistanceToMetres(1.0), GEO_UNSET);
  EXPECT_EQ(u.LengthToMetres(1.0), GEO_UNSET);
  EXPECT_EQ(u.RadiansToAngle(1.0), GEO_UNSET);
  EXPECT_EQ(u.BearingToRadians(1.0), GEO_UNSET);
  EXPECT_EQ(u.SquareMetresToArea(1.0), GEO_UNSET);
  EXPECT_EQ(u.CubicMetresToVolume(1.0), GEO_UNSET);
  EXPECT_EQ(u.RadiansToGrade(0.1), GEO_UNSET);
  EXPECT_EQ(u.GradeToRadians(1.0), GEO_UNSET);
}

TEST(UnitsConversion, SlopeToGradeInEveryGradeUnit)
{
  TestUnits u;
  // The tangent of the rounded pi/4 need not be exactly 1, and the comparison below is exact, so
  // the expected values are built from the computed tangent.
  const double t = std::tan(kPi / 4);
  // At 1.56 the percentage is about 9262 and passes; at 1.565 it would be about 17252 and is held
  // at 9999.999. The reciprocal of 0.00005 is about 20000, beyond the ratio limit of 9999. The
  // limit takes the sign of the slope: just below half a turn the tangent is negative, but the
  // result is +9999.
  const struct {
    units_Grade grade;
    double slope;
    double expected;
  } cases[] = {
      {grade_Percent, kPi / 4, t * 100},
      {grade_PerMille, kPi / 4, t * 1000},
      {grade_RunRise, kPi / 4, 1 / t},
      {grade_RiseRun, kPi / 4, t},
      {grade_Percent, 0.1, std::tan(0.1) * 100},
      {grade_Percent, -0.2, std::tan(-0.2) * 100},
      // Near vertical the percent and per-mille values saturate.
      {grade_Percent, 1.565, 9999.999},
      {grade_Percent, -1.565, -9999.999},
      {grade_PerMille, 1.565, 9999.999},
      {grade_Percent, 1.56, std::tan(1.56) * 100},
      // Run : rise saturates at level and at half a turn.
      {grade_RunRise, 0.0, 9999},
      {grade_RunRise, -0.00005, -9999},
      {grade_RunRise, kPi - 0.00005, 9999},
      {grade_RiseRun, kPi / 2 - 0.00005, 9999},
      {grade_RiseRun, -(kPi / 2 - 0.00005), -9999},
  };
  for (const auto& c : cases) {
    u.SetGrade(c.grade);
    EXPECT_EQ(u.RadiansToGrade(c.slope), c.expected) << c.grade << " " << c.slope;
  }
}

TEST(UnitsConversion, GradeToSlopeInEveryGradeUnit)
{
  TestUnits u;
  // Run:rise is inverted before the arctangent, so 2 gives atan(0.5), and zero or nearly zero
  // gives a vertical slope with the sign of the input. For rise:run, 1e7 still goes through the
  // arctangent while 2e7 becomes exactly a quarter turn.
  const struct {
    units_Grade grade;
    double g;
    double expected;
  } cases[] = {
      {grade_Percent, 100, std::atan(1.0)}, {grade_PerMille, -50, std::atan(-0.05)},
      {grade_RunRise, 2, std::atan(0.5)},   {grade_RunRise, 0, kPi / 2},
      {grade_RunRise, -1e-8, -kPi / 2},     {grade_RiseRun, 0.5, std::atan(0.5)},
      {grade_RiseRun, 1e7, std::atan(1e7)}, {grade_RiseRun, 2e7, kPi / 2},
      {grade_RiseRun, -2e7, -kPi / 2},
  };
  for (const auto& c : cases) {
    u.SetGrade(c.grade);
    EXPECT_EQ(u.GradeToRadians(c.g), c.expected) << c.grade << " " << c.g;
  }
}

// The result is the size in metres of the last place shown. Decimal units divide by ten for each
// precision step, so two decimals of a survey foot give 0.01 foot. Feet and inches halve the inch
// instead: precision 0 is a whole inch, 1 a half, 4 a sixteenth.
TEST(UnitsConversion, VerticalResolutionFollowsUnitAndPrecision)
{
  TestUnits u;
  const struct {
    units_VerticalDistance unit;
    units_Precision precision;
    double metres;
  } cases[] = {
      {vdist_Meters, prec_3dp, 0.001},
      {vdist_Meters, prec_0dp, 1.0},
      {vdist_USSurveyFeet, prec_2dp, 0.01 * kUsFoot},
      {vdist_IntFeet, prec_1dp, 0.1 * 0.3048},
      {vdist_FeetInches, prec_0dp, kUsInch},
      {vdist_FeetInches, prec_1dp, kUsInch / 2},
      {vdist_FeetInches, prec_4dp, kUsInch / 16},
  };
  for (const auto& c : cases) {
    u.SetVerticalDistance(c.unit);
    u.SetDistancePrecision(c.precision);
    EXPECT_DOUBLE_EQ(u.VDistanceResolution(), c.metres) << c.unit << " " << c.precision;
  }
}

TEST(UnitsConversion, RoundToDecimalRoundsHalvesAwayFromZero)
{
  // A negative n rounds to the left of the decimal point: with -2, 1250 is a tie between hundreds
  // and goes to 1300, while 1249 goes to 1200. Values such as 0.125 and 2.5 are exact in binary,
  // so they are true ties.
  const struct {
    double x;
    short n;
    double expected;
  } cases[] = {
      {0.125, 2, 0.13}, {2.5, 0, 3},   {-2.5, 0, -3}, {1250, -2, 1300},   {1249, -2, 1200},
      {2.4, 0, 2},      {-2.4, 0, -2}, {0.0, 3, 0.0}, {-0.125, 2, -0.13}, {12.3456, 3, 12.346},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(CQuantityUnits::RoundToDecimal(c.x, c.n), c.expected) << c.x << " " << c.n;
}
