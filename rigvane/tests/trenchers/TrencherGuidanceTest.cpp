// The closed-form steps of the trencher's heading and steering against hand-worked values.
#include "rigvane/trenchers/Trencher.h"

#include "pemrin/QuantityUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
}

TEST(TrencherGuidance, TheHeadingCorrectionOfTwoAntennasAcrossTheMachine)
{
  // Offsets and distance are in metres, with right positive and left negative. The expected value
  // is minus the arcsine of (mainRight - auxRight) / distance: the first case gives (-0.5 - 0.5) /
  // 2.0 = -0.5, so a correction of about +0.524 rad.
  struct Case {
    const char* what;
    double mainRight, auxRight, distance;
    double expected; // the previous correction is 0.125
  };
  // The cases that keep 0.125 pin the guards. Equal offsets must not reset the correction to zero,
  // and offsets 4 m apart on antennas 1 m apart give a ratio of -4, which has no arcsine and would
  // yield NaN.
  const Case cases[] = {
      {"main one metre left of the auxiliary, two metres apart", -0.5, 0.5, 2.0, -std::asin(-0.5)},
      {"main right of the auxiliary", 0.3, -0.3, 1.2, -std::asin(0.5)},
      {"equal offsets right keep the previous correction", 0.4, 0.4, 3.0, 0.125},
      {"antennas within 0.01 m keep it", -0.5, 0.5, 0.01, 0.125},
      {"just beyond 0.01 m is corrected", -0.005, 0.005, 0.0101, -std::asin(-0.01 / 0.0101)},
      {"offsets wider than the antennas stand keep it", -2.0, 2.0, 1.0, 0.125},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CTrencher::HeadingCorrection(0.125, c.mainRight, c.auxRight, c.distance), c.expected, 1e-15)
        << c.what;
}

TEST(TrencherGuidance, TheHeadingIsTheSensorsTurnedRoundAndReversingIsByDivergence)
{
  // The half turn must wrap into one circle: a sensor at pi gives 0, not 2 pi, and one at 3 pi / 2
  // gives pi / 2.
  const std::pair<double, double> headings[] = {
      {0.0, kPi}, {kPi / 2.0, 3.0 * kPi / 2.0}, {kPi, 0.0}, {3.0 * kPi / 2.0, kPi / 2.0}, {0.25, 0.25 + kPi}};
  for (const auto& [sensor, machine] : headings)
    EXPECT_NEAR(CTrencher::ReversedHeading(sensor), machine, 1e-12) << sensor;

  struct Case {
    double heading, path;
    bool reversing;
  };
  // The divergence is the shorter way round the circle, and reversing begins past a right angle.
  // Heading 0.1 against path 2 pi - 0.1 is only 0.2 rad apart across zero, though the plain
  // difference is about 6.08.
  const Case cases[] = {
      {0.0, 0.1, false},
      {0.0, kPi / 2.0 - 0.01, false},
      {0.0, kPi / 2.0 + 0.01, true},
      {0.1, 2.0 * kPi - 0.1, false},
      {0.1, kPi, true},
      {3.0, 6.0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CTrencher::IsReversingAgainst(c.heading, c.path), c.reversing) << c.heading << " " << c.path;
}

TEST(TrencherGuidance, SoftWandRatios)
{
  struct Case {
    double softWand, length, planLength, expected;
  };
  // Only the size of the soft wand counts: 2.0 and -2.0 both give -(1 - 0.25) = -0.75. Zero must
  // yield -1 instead of dividing by it.
  const Case cases[] = {
      {0.0, 3.0, 2.5, -1.0},
      {2.0, 3.0, 2.5, -(1.0 + (2.5 - 3.0) / 2.0)},
      {-2.0, 3.0, 2.5, -(1.0 + (2.5 - 3.0) / 2.0)},
      {4.0, 1.735, 1.735, -1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(CTrencher::SoftWandRatio(c.softWand, c.length, c.planLength), c.expected) << c.softWand;
}

TEST(TrencherGuidance, TheCurveCorrectionTakesTheLegInsideTheCurve)
{
  struct Case {
    const char* what;
    double radius, insideAhead, insideRight, additional;
    double expected;
  };
  const double planLength = 2.0, trackLength = 2.55;
  // Left curves have a positive radius and right ones a negative. The expected value is
  // (planLength + insideAhead) / (radius - insideRight - additional) times half the track length:
  // on the left leg 2.835 / (50 + 0.95) * 1.275, about 0.071.
  const Case cases[] = {
      {"a straight", 2e100, 0.835, -0.95, 0.0, 0.0},
      {"a left curve on the left leg", 50.0, 0.835, -0.95, 0.0, (2.0 + 0.835) / 50.95 * 1.275},
      {"a right curve on the right leg", -40.0, 0.835, 0.95, 0.0, -(2.0 + 0.835) / 40.95 * 1.275},
      {"the additional steer offset moves the leg", 50.0, 0.835, -0.95, 0.2, (2.0 + 0.835) / 50.75 * 1.275},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CTrencher::CurveCorrection(c.radius, c.insideAhead, c.insideRight, c.additional, planLength,
                                           trackLength),
                c.expected, 1e-12)
        << c.what;
  // The curve's centre on the inside leg: a right angle, the correction beyond any road.
  EXPECT_LT(CTrencher::CurveCorrection(-0.95, 0.835, -0.95, 0.0, planLength, trackLength), -1e15);
}

TEST(TrencherGuidance, TheBodyCrossTrackTextTellsTheSideAndTheDistance)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  ASSERT_TRUE(units);
  // Reads the precision at each call, so the expected text follows whatever units the process has
  // set.
  auto formatted = [&](double metres) {
    wchar_t buffer[64] = {};
    units->FormatHDistance(metres, units->DistancePrecision(), buffer, 64);
    return CString(buffer);
  };
  // The sign goes only into the arrow and the number is the magnitude; zero falls on the "<" side.
  EXPECT_EQ(CTrencher::CrossTrackText(-0.25), CString(L"> ") + formatted(0.25));
  EXPECT_EQ(CTrencher::CrossTrackText(0.25), CString(L"< ") + formatted(0.25));
  EXPECT_EQ(CTrencher::CrossTrackText(0.0), CString(L"< ") + formatted(0.0));

  // In the user's unit at the user's precision: the units are the process's, put back after.
  const units_HorizontalDistance unit = units->HorizontalDistance();
  const units_Precision precision = units->DistancePrecision();
  units->SetHorizontalDistance(hdist_Meters);
  units->SetDistancePrecision(prec_2dp);
  const CString metres = CTrencher::CrossTrackText(-0.25);
  units->SetHorizontalDistance(hdist_IntFeet);
  units->SetDistancePrecision(prec_3dp);
  // 0.25 m / 0.3048 is 0.8202 ft, hence 0.820 at three decimals. The text is taken before the
  // units are restored, and the checks below compare only its leading characters.
  const CString feet = CTrencher::CrossTrackText(-0.25);
  units->SetHorizontalDistance(unit);
  units->SetDistancePrecision(precision);
  EXPECT_EQ(metres.Left(6), CString(L"> 0.25"));
  EXPECT_EQ(feet.Left(7), CString(L"> 0.820"));
}
