// The machine interface's path calculator: points closer than 2 cm in plan to the newest are
// ignored, only the last two stay, the travel's grid bearing for each direction (due north is
// 2π), and the newest point's values, defaults when empty.
#include "rigvane/excavators/KomatsuPathCalculator.h"

#include <gtest/gtest.h>

#include <numbers>

namespace komatsu_path_test {

constexpr double kPi = std::numbers::pi;

TEST(KomatsuPathCalculator, KeepsPointsTwoCentimetresApartAndOnlyTheLastTwo)
{
  KomatsuPathCalculator path;
  path.AddPoint(CGeoPoint(100.0, 200.0, 10.0), 0.1, 0.2, 0.3);
  EXPECT_EQ(path.Count(), 1);
  EXPECT_EQ(path.PathHeading(), 0.0) << "one point gives no direction";
  path.AddPoint(CGeoPoint(100.0, 200.02, 10.0), 0.4, 0.5, 0.6); // exactly 2 cm: kept
  EXPECT_EQ(path.Count(), 2);
  path.AddPoint(CGeoPoint(100.0, 200.039, 55.0), 0.7, 0.8, 0.9); // 1.9 cm from the newest: ignored
  EXPECT_EQ(path.Count(), 2);
  EXPECT_DOUBLE_EQ(path.LatestPitch(), 0.4);
  EXPECT_DOUBLE_EQ(path.LatestRoll(), 0.5);
  EXPECT_DOUBLE_EQ(path.LatestHeading(), 0.6);
  // The elevation plays no part in the spacing; a third accepted point pushes the first out.
  path.AddPoint(CGeoPoint(100.0, 200.05, 10.0), 1.0, 1.1, 1.2);
  EXPECT_EQ(path.Count(), 2);
  CGeoPoint latest = path.LatestPoint();
  EXPECT_DOUBLE_EQ(latest.Easting(), 200.05);
  EXPECT_NEAR(path.PathHeading(), kPi / 2.0, 1e-12) << "from 200.02 to 200.05: east";
}

TEST(KomatsuPathCalculator, ThePathHeadingIsTheBearingOfTheTravel)
{
  const struct {
    const char* name;
    double north, east;
    double heading;
  } cases[] = {
      {"east", 0.0, 1.0, kPi / 2.0},        {"south", -1.0, 0.0, kPi},
      {"west", 0.0, -1.0, 3.0 * kPi / 2.0}, {"north", 1.0, 0.0, 2.0 * kPi},
      {"north-east", 1.0, 1.0, kPi / 4.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KomatsuPathCalculator path;
    path.AddPoint(CGeoPoint(500.0, 500.0, 0.0), 0.0, 0.0, 0.0);
    path.AddPoint(CGeoPoint(500.0 + c.north, 500.0 + c.east, 0.0), 0.0, 0.0, 0.0);
    EXPECT_NEAR(path.PathHeading(), c.heading, 1e-12);
  }
}

TEST(KomatsuPathCalculator, AnEmptyCalculatorGivesADefaultPointAndZeros)
{
  KomatsuPathCalculator path;
  CGeoPoint latest = path.LatestPoint();
  CGeoPoint fresh;
  EXPECT_EQ(latest.Northing(), fresh.Northing());
  EXPECT_EQ(latest.Easting(), fresh.Easting());
  EXPECT_EQ(latest.Elevation(), fresh.Elevation());
  EXPECT_EQ(path.LatestPitch(), 0.0);
  EXPECT_EQ(path.LatestRoll(), 0.0);
  EXPECT_EQ(path.LatestHeading(), 0.0);
  EXPECT_EQ(path.PathHeading(), 0.0);
}

} // namespace komatsu_path_test
