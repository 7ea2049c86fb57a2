// The dual paver's design-elevation averaging: samples along the bearing centred on the sensor's
// point (odd and even counts), the mean of the hits, every miss, the road that gives no station
// and a side that does not average.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/implement/2DElevationControlInterface.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

using namespace pavertest;

// A plane z = 100 + 0.1 (east - 2000).
constexpr double kRise = 0.1;
// The height the tests expect, in closed form: it depends on the easting alone, so east 2010 gives
// 100 + 0.1 * 10 = 101. It has to describe the same plane as EastRisingPlane, or the expected
// values mean nothing.
double PlaneZ(double east) { return 100.0 + kRise * (east - 2000.0); }

std::unique_ptr<CGeoSurface> EastRisingPlane()
{
  auto* plane = new CGeoPlane;
  // The anchor at east 2000 and height 100 matches the constants in PlaneZ. The slope goes in as
  // an angle, hence the arctangent of the rise, and a direction of pi/2 is east.
  plane->SetSlopingPlane(geo_nee{1000, 2000, 100}, std::numbers::pi / 2, std::atan(kRise), 0.0);
  return std::make_unique<CGeoSurface>(plane, geosurf_Plane);
}

struct AveragingPaver {
  MadePaver made;
  std::unique_ptr<CGeoSurface> plane = EastRisingPlane();
  TestPaver& paver() { return *made.paver; }
};

// Without a surface the paver has no design to sample, which is how a test gets every sample to
// miss.
std::unique_ptr<AveragingPaver> MakeAveragingPaver(bool withSurface = true)
{
  auto a = std::make_unique<AveragingPaver>();
  a->made = MakePaverFromFile(PaverFileSpec{});
  // Facing up the slope gives neighbouring samples different heights. Facing north they would all
  // be equal, and a wrong offset or step would go unnoticed.
  a->paver().bearing = std::numbers::pi / 2; // east
  if (withSurface)
    a->paver().SetElevationSurface(a->plane.get(), false);
  return a;
}

TEST(DualPaverAveraging, SamplesRunAlongTheBearingCentredOnThePoint)
{
  struct Case {
    int n;
    double step;
    int firstOffset; // steps from the point to the first sample
  };
  // The first offset is -(n / 2) in whole steps. Five samples at 0.25 lie evenly from -0.5 to 0.5,
  // but four at 0.5 lie at -1.0, -0.5, 0 and 0.5, so their mean belongs to east 2009.75 and is
  // 100.975, not 101.
  for (const Case& c : {Case{1, 0.5, 0}, Case{4, 0.5, -2}, Case{5, 0.25, -2}, Case{41, 0.1, -20}}) {
    SCOPED_TRACE(c.n);
    for (bool left : {true, false}) {
      auto a = MakeAveragingPaver();
      CGeoPoint point(1000.0, 2010.0, 0.0);
      const double mean = a->paver().AverageDesign(c.n, c.step, point, left);
      const DualPaverAverage& record = left ? a->paver().LeftAverageRecord() : a->paver().RightAverageRecord();
      ASSERT_EQ(record.count, c.n);
      EXPECT_EQ(record.missing, 0);
      double sum = 0.0;
      for (int k = 0; k < c.n; ++k) {
        const double z = PlaneZ(2010.0 + (c.firstOffset + k) * c.step);
        EXPECT_NEAR(record.values[k], z, 1e-9) << k;
        sum += z;
      }
      EXPECT_NEAR(mean, sum / c.n, 1e-9);
      EXPECT_EQ(record.average, mean);
      // The start point, then one point after each sample, all at the mean.
      const auto points = a->paver().AveragePoints(left);
      ASSERT_EQ(points.size(), static_cast<std::size_t>(c.n + 1));
      CGeoPoint first = points.front();
      CGeoPoint last = points.back();
      EXPECT_NEAR(first.Easting(), 2010.0 + c.firstOffset * c.step, 1e-9);
      // The last point lies one step past the last sample: with four samples at 0.5 the points run
      // from 2009 to 2011, while the last sample is at 2010.5.
      EXPECT_NEAR(last.Easting(), 2010.0 + (c.firstOffset + c.n) * c.step, 1e-9);
      for (CGeoPoint p : points)
        EXPECT_EQ(p.Elevation(), mean);
      // The other side is not touched.
      const DualPaverAverage& other = left ? a->paver().RightAverageRecord() : a->paver().LeftAverageRecord();
      // INT_MAX is the count of a record that no averaging has filled yet.
      EXPECT_EQ(other.count, INT_MAX);
    }
  }
}

TEST(DualPaverAveraging, EveryMissGivesNoValue)
{
  auto a = MakeAveragingPaver(false);
  CGeoPoint point(1000.0, 2010.0, 0.0);
  EXPECT_EQ(a->paver().AverageDesign(3, 1.0, point, true), 2e-308);
  const DualPaverAverage& record = a->paver().LeftAverageRecord();
  EXPECT_EQ(record.count, 3);
  // Misses still count as samples, so count stays 3 and missing says how many of them gave no
  // height.
  EXPECT_EQ(record.missing, 3);
  EXPECT_EQ(record.average, 2e-308);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(record.values[k], 2e-308);
  for (CGeoPoint p : a->paver().AveragePoints(true))
    EXPECT_EQ(p.Elevation(), 2e-308);
}

TEST(DualPaverAveraging, ARoadWithoutStationFallsBackToTheSurface)
{
  auto a = MakeAveragingPaver();
  CGeoRoad road; // no alignment: no station anywhere
  a->paver().LeftRoad()->Set(&road);
  CGeoPoint point(1000.0, 2010.0, 0.0);
  // The samples at 2009, 2010 and 2011 give 100.9, 101.0 and 101.1, whose mean is the plane's
  // height at the point itself.
  EXPECT_NEAR(a->paver().AverageDesign(3, 1.0, point, true), PlaneZ(2010.0), 1e-9);
  // The road is a local that is destroyed before the paver, so it has to be taken away from the
  // paver first.
  a->paver().LeftRoad()->Set(nullptr);
}

TEST(DualPaverAveraging, ASideThatDoesNotAverageIsLeftAlone)
{
  PaverFileSpec spec;
  spec.controlType = L"Wirtgen";
  spec.hasPaver = true;
  spec.paver.Source2D = L"Wirtgen";
  auto made = MakePaverFromFile(spec);
  TestPaver& paver = *made.paver;
  C2DElevationSensor* sensor = paver.ElevationControl2D()->GetElevationSensor(SMP_IMPLEMENT_LEFT);
  ASSERT_NE(sensor, nullptr);
  auto plane = EastRisingPlane();
  paver.SetElevationSurface(plane.get(), false);
  paver.bearing = std::numbers::pi / 2;
  paver.averageLeft = 0;
  CGeoPoint point(1000.0, 2010.0, 0.0);
  // A surface is set and would be hit, so the missing value comes from the switch alone.
  EXPECT_EQ(paver.AverageDesignElevation(sensor, point, true), 2e-308);
  EXPECT_EQ(paver.LeftAverageRecord().count, INT_MAX);
  EXPECT_TRUE(paver.AveragePoints(true).empty());
  CGeoPoint untouched = point;
  EXPECT_EQ(untouched.Easting(), 2010.0);
  // Switched on, the sensor's own count and step are used.
  paver.averageLeft = 1;
  EXPECT_NE(paver.AverageDesignElevation(sensor, point, true), 2e-308);
  // The expected count is the sensor's own, held between 1 and 41 samples.
  EXPECT_EQ(paver.LeftAverageRecord().count, std::clamp(sensor->NumAveragingPoints(), 1, 41));
}

} // namespace
