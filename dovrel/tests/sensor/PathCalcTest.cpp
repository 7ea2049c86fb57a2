// The path estimator on a clock the test sets: its first position, rejected jumps, standing
// still, the direction of travel, restarts after a gap, its limits and extrapolation.
#include "dovrel/implement/PathCalc.h"

#include "dovrel/tests/sensor/support/SensorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pathcalctest {
namespace {

using sensortest::TestClock;

class PathCalcTest : public ::testing::Test {
protected:
  PathCalcTest() { path_.SetClock(&clock_); }

  // Feeds (north, east, elev) `afterMs` after the previous update.
  void Feed(double north, double east, double elev, DWORD afterMs = 100, double tolerance = 0.0)
  {
    clock_.Advance(afterMs);
    CGeoPoint p(north, east, elev);
    path_.UpdatePosition(p, tolerance);
  }

  TestClock clock_;
  CPathCalc path_;
};

TEST_F(PathCalcTest, TheFirstPositionOnlyStartsTheFit)
{
  path_.SetBearing(1.0);
  Feed(100.0, 200.0, 10.0);
  EXPECT_EQ(path_.CurrentRegressionCount(), 1);
  EXPECT_EQ(path_.Velocity(), 0.0);
  EXPECT_EQ(path_.Bearing(), 1.0);
}

TEST_F(PathCalcTest, ImplausibleJumpsAreRejected)
{
  const struct {
    const char* what;
    double dNorth, dElev;
  } cases[] = {{"2 m in 100 ms", 2.0, 0.0}, {"0.4 m up in 100 ms", 0.0, 0.4}};
  for (const auto& c : cases) {
    CPathCalc path;
    path.SetClock(&clock_);
    CGeoPoint first(100.0, 200.0, 10.0), jump(100.0 + c.dNorth, 200.0, 10.0 + c.dElev);
    path.UpdatePosition(first, 0.0);
    clock_.Advance(100);
    path.UpdatePosition(jump, 0.0);
    EXPECT_EQ(path.CurrentRegressionCount(), 1) << c.what;
    CGeoPoint out;
    path.ExtrapolatePosition(0, 0.0, out);
    EXPECT_EQ(out.Northing(), 100.0) << c.what;
    EXPECT_EQ(out.Elevation(), 10.0) << c.what;
  }
}

TEST_F(PathCalcTest, ThreeMillimetresIsStandingStillAndTakesOnlyTheElevation)
{
  Feed(100.0, 200.0, 10.0);
  Feed(100.1, 200.0, 10.0);
  ASSERT_GT(path_.Velocity(), 0.0);
  Feed(100.103, 200.0, 10.05);
  EXPECT_EQ(path_.Velocity(), 0.0);
  EXPECT_EQ(path_.CurrentRegressionCount(), 2);
  CGeoPoint out;
  path_.ExtrapolatePosition(0, 0.0, out);
  EXPECT_EQ(out.Northing(), 100.1);
  EXPECT_EQ(out.Elevation(), 10.05);
  EXPECT_EQ(path_.GetElapsedMsInMotion(), 0u);
}

TEST_F(PathCalcTest, TheLineFollowsTheDirectionOfTravel)
{
  const struct {
    const char* what;
    double step;
    double bearing;
  } cases[] = {{"north", 0.1, 0.0}, {"south", -0.1, std::numbers::pi}};
  for (const auto& c : cases) {
    CPathCalc path;
    path.SetClock(&clock_);
    for (int i = 0; i < 5; ++i) {
      clock_.Advance(100);
      CGeoPoint p(1000.0 + c.step * i, 500.0, 20.0 + 0.001 * i);
      path.UpdatePosition(p, 0.0);
    }
    EXPECT_NEAR(path.Bearing(), c.bearing, 1e-9) << c.what;
    EXPECT_NEAR(path.Velocity(), 1.0, 1e-9) << c.what;
    EXPECT_NEAR(path.Grade(), 0.01, 1e-4) << c.what;
  }
}

TEST_F(PathCalcTest, AGapOfMoreThanTenIntervalsRestartsTheFit)
{
  Feed(100.0, 200.0, 10.0);
  Feed(100.1, 200.0, 10.0);
  Feed(100.2, 200.0, 10.0);
  ASSERT_EQ(path_.CurrentRegressionCount(), 3);
  Feed(100.3, 200.0, 10.0, 1000);
  EXPECT_EQ(path_.CurrentRegressionCount(), 4) << "ten intervals is no gap yet";
  Feed(101.0, 200.0, 10.0, 1100);
  EXPECT_EQ(path_.CurrentRegressionCount(), 1);
  EXPECT_EQ(path_.Velocity(), 0.0);
}

// The tick count wraps after 49.7 days of up-time; the fit, its gaps and its extrapolation take
// the same course whether the wrap comes before, inside or after the positions they look at.
// Each case starts its clock `beforeWrap` ms short of the wrap (0: far from it).
struct WrapCase {
  const char* what;
  DWORD beforeWrap;
};

DWORD StartTick(const WrapCase& c)
{
  return c.beforeWrap == 0 ? 0x10000000u : 0u - c.beforeWrap;
}

TEST_F(PathCalcTest, SteadyTravelKeepsItsFitAcrossTheTickWrap)
{
  const WrapCase cases[] = {{"far from the wrap", 0},
                            {"the wrap inside the fit", 250},
                            {"the extrapolation across the wrap", 550},
                            {"the fit and its extrapolation in the last second before it", 800}};
  for (const auto& c : cases) {
    CPathCalc path;
    path.SetClock(&clock_);
    clock_.tick = StartTick(c);
    for (int i = 0; i < 5; ++i) {
      clock_.Advance(100);
      CGeoPoint p(100.0 + 0.1 * i, 200.0, 10.0);
      path.UpdatePosition(p, 0.0);
    }
    EXPECT_EQ(path.CurrentRegressionCount(), 5) << c.what;
    EXPECT_NEAR(path.Velocity(), 1.0, 1e-9) << c.what;
    clock_.Advance(100);
    CGeoPoint out;
    ASSERT_TRUE(path.ExtrapolatePosition(100, 0.0, out));
    EXPECT_NEAR(out.Northing(), 100.6, 1e-9) << c.what;
  }
}

TEST_F(PathCalcTest, AGapAcrossTheTickWrapRestartsTheFit)
{
  const struct {
    WrapCase wrap; // of the last position before the gap
    DWORD gapMs;
    int count;
  } cases[] = {{{"ten intervals, far from the wrap", 0}, 1000, 4},
               {{"eleven intervals, far from the wrap", 0}, 1100, 1},
               {{"ten intervals up to the wrap", 1000}, 1000, 4},
               {{"eleven intervals across the wrap", 1050}, 1100, 1},
               {{"two seconds across the wrap", 1500}, 2000, 1}};
  for (const auto& c : cases) {
    CPathCalc path;
    path.SetClock(&clock_);
    clock_.tick = StartTick(c.wrap) - 300;
    for (int i = 0; i < 3; ++i) {
      clock_.Advance(100);
      CGeoPoint p(100.0 + 0.1 * i, 200.0, 10.0);
      path.UpdatePosition(p, 0.0);
    }
    ASSERT_EQ(path.CurrentRegressionCount(), 3) << c.wrap.what;
    clock_.Advance(c.gapMs);
    CGeoPoint p(100.3, 200.0, 10.0);
    path.UpdatePosition(p, 0.0);
    EXPECT_EQ(path.CurrentRegressionCount(), c.count) << c.wrap.what;
  }
}

TEST_F(PathCalcTest, AStaleFitIsNotExtrapolatedAcrossTheTickWrap)
{
  const struct {
    WrapCase wrap; // of the last position
    DWORD sinceMs;
    double northing;
  } cases[] = {{{"three intervals, far from the wrap", 0}, 300, 100.8},
               {{"five seconds, far from the wrap", 0}, 5000, 100.4},
               {{"five seconds across the wrap", 1000}, 5000, 100.4},
               {{"a minute across the wrap", 30000}, 60000, 100.4}};
  for (const auto& c : cases) {
    CPathCalc path;
    path.SetClock(&clock_);
    clock_.tick = StartTick(c.wrap) - 500;
    for (int i = 0; i < 5; ++i) {
      clock_.Advance(100);
      CGeoPoint p(100.0 + 0.1 * i, 200.0, 10.0);
      path.UpdatePosition(p, 0.0);
    }
    ASSERT_NEAR(path.Velocity(), 1.0, 1e-9) << c.wrap.what;
    clock_.Advance(c.sinceMs);
    CGeoPoint out;
    ASSERT_TRUE(path.ExtrapolatePosition(100, 0.0, out));
    EXPECT_NEAR(out.Northing(), c.northing, 1e-9) << c.wrap.what;
  }
}

TEST_F(PathCalcTest, ATurnBeyondTheMaximumDeviationRestartsFromTheNewestPoint)
{
  for (int i = 0; i < 4; ++i)
    Feed(100.0 + 0.1 * i, 200.0, 10.0);
  Feed(100.2, 200.0, 10.0); // straight back: 180 degrees
  EXPECT_EQ(path_.CurrentRegressionCount(), 2);
}

TEST_F(PathCalcTest, RegressionCountsAreLimitedToFifty)
{
  path_.SetMaxRegressionCount(80);
  EXPECT_EQ(path_.MaxRegressionCount(), 50);
  path_.SetMinRegressionCount(60);
  EXPECT_EQ(path_.MinRegressionCount(), 50);
  path_.SetMaxRegressionCount(3);
  for (int i = 0; i < 6; ++i)
    Feed(100.0 + 0.1 * i, 200.0, 10.0);
  EXPECT_EQ(path_.CurrentRegressionCount(), 3);
}

TEST_F(PathCalcTest, ExtrapolationCarriesTheLastPositionAlongThePathWhileTheFitIsRecent)
{
  for (int i = 0; i < 3; ++i)
    Feed(100.0 + 0.1 * i, 200.0, 10.0);
  CGeoPoint out;
  clock_.Advance(100);
  ASSERT_TRUE(path_.ExtrapolatePosition(100, std::atan(0.5), out));
  EXPECT_NEAR(out.Northing(), 100.4, 1e-9);
  EXPECT_NEAR(out.Elevation(), 10.1, 1e-9);
  clock_.Advance(201);
  ASSERT_TRUE(path_.ExtrapolatePosition(100, 0.0, out));
  EXPECT_EQ(out.Northing(), 100.2) << "more than three intervals: no extrapolation";
}

TEST_F(PathCalcTest, ALocalOriginIsInvisibleToTheCaller)
{
  geo_nee origin{5000000.0, 600000.0, 300.0};
  path_.Reset(false, &origin);
  for (int i = 0; i < 3; ++i)
    Feed(5000100.0, 600200.0 + 0.1 * i, 310.0);
  EXPECT_NEAR(path_.Bearing(), std::numbers::pi / 2, 1e-9);
  CGeoPoint out;
  path_.ExtrapolatePosition(0, 0.0, out);
  EXPECT_NEAR(out.Easting(), 600200.2, 1e-6);
  EXPECT_NEAR(out.Northing(), 5000100.0, 1e-6);
}

TEST_F(PathCalcTest, AveragesTakeTheLastRawPositionsRejectedOnesIncluded)
{
  Feed(100.0, 200.0, 10.0);
  Feed(100.1, 200.0, 10.1);
  Feed(150.0, 200.0, 10.2); // rejected, but in the raw ring
  CGeoPoint out;
  path_.avgPosition(2, 3, out);
  EXPECT_NEAR(out.Northing(), 125.05, 1e-9);
  EXPECT_NEAR(out.Elevation(), 10.1, 1e-9);
  path_.avgPosition(0, 0, out);
  EXPECT_EQ(out.Northing(), 100.1);
}

TEST_F(PathCalcTest, ACopyCarriesTheFit)
{
  for (int i = 0; i < 3; ++i)
    Feed(100.0 + 0.1 * i, 200.0, 10.0);
  CPathCalc copy(path_);
  EXPECT_EQ(copy.CurrentRegressionCount(), 3);
  EXPECT_EQ(copy.Velocity(), path_.Velocity());
  CGeoPoint a, b;
  copy.ExtrapolatePosition(0, 0.0, a);
  path_.ExtrapolatePosition(0, 0.0, b);
  EXPECT_EQ(a.Northing(), b.Northing());
}

} // namespace
} // namespace pathcalctest
