// Navigation target: the deltas from a machine position to the target point and along the target
// line, the evaluator over a target plane, and one target shared by two threads.
#include "tessam/GeoNavIterator.h"

#include "tessam/GeoSurfaceIterator.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace {

constexpr double kUntouched = -12345.0;

struct Deltas {
  double distance = kUntouched, bearing = kUntouched, vertical = kUntouched, slope = kUntouched,
         grade = kUntouched, offset = kUntouched, station = kUntouched, divergence = kUntouched;
};

Deltas Calc(CGeoNavIterator& nav, CGeoPoint position, double heading)
{
  Deltas d;
  nav.CalcGridDeltas(position, &d.distance, &d.bearing, &d.vertical, &d.slope, &d.grade, heading, &d.offset,
                     &d.station, &d.divergence);
  return d;
}

} // namespace

TEST(CGeoNavIterator, TargetPointAndReferencesAreCopied)
{
  CGeoPoint target(100, 200, 30);
  CGeoNavIterator nav(target, L"Stake 12");
  target = CGeoPoint(0, 0, 0);
  EXPECT_EQ(nav.TargetPt().Northing(), 100);
  EXPECT_EQ(nav.TargetDescription(), L"Stake 12");
  nav.SetTargetPt(target, nullptr);
  EXPECT_TRUE(nav.TargetDescription().IsEmpty());

  nav.SetTargetReferences(L"Ground", L"Main street", L"Blast 3");
  EXPECT_EQ(nav.SurfaceReference(), L"Ground");
  EXPECT_EQ(nav.AlignmentReference(), L"Main street");
  EXPECT_EQ(nav.PatternReference(), L"Blast 3");
  EXPECT_EQ(nav.TargetPlane(), nullptr);
}

TEST(CGeoNavIterator, DeltasToThePointAndAlongTheLine)
{
  CGeoPoint target(30, 40, 20);
  CGeoNavIterator nav(target, L"");
  const CGeoPoint position(0, 0, 10);

  // Without a target line only the five point deltas are written.
  Deltas d = Calc(nav, position, 0.0);
  EXPECT_DOUBLE_EQ(d.distance, 50.0);
  EXPECT_DOUBLE_EQ(d.bearing, std::atan2(40.0, 30.0));
  EXPECT_DOUBLE_EQ(d.vertical, 10.0);
  EXPECT_DOUBLE_EQ(d.slope, std::sqrt(2600.0));
  EXPECT_DOUBLE_EQ(d.grade, std::atan(10.0 / 50.0));
  EXPECT_EQ(d.offset, kUntouched);
  EXPECT_EQ(d.station, kUntouched);
  EXPECT_EQ(d.divergence, kUntouched);

  // A line north from (-20, 5): the position lies 25 along it and 5 to its left.
  CGeoLine line(geo_nee{-20, 5, 0}, geo_nee{80, 5, 0});
  nav.SetTargetLine(line);
  d = Calc(nav, CGeoPoint(5, 0, 10), std::numbers::pi);
  EXPECT_NEAR(d.station, 25.0, 1e-12);
  EXPECT_NEAR(d.offset, -5.0, 1e-12);
  const double toTarget = std::atan2(40.0, 25.0);
  EXPECT_NEAR(d.divergence, std::numbers::pi - toTarget, 1e-12);

  // An unset heading, or a line whose start has no elevation, leaves the line deltas alone.
  d = Calc(nav, position, GEO_UNSET);
  EXPECT_EQ(d.station, kUntouched);
  EXPECT_DOUBLE_EQ(d.distance, 50.0);
  CGeoLine flat(geo_nee{-20, 5, GEO_UNSET}, geo_nee{80, 5, 0});
  nav.SetTargetLine(flat);
  d = Calc(nav, position, 0.0);
  EXPECT_EQ(d.offset, kUntouched);
  EXPECT_EQ(d.divergence, kUntouched);

  // Null outputs are skipped.
  nav.CalcGridDeltas(const_cast<CGeoPoint&>(position), nullptr, nullptr, nullptr, nullptr, nullptr, 0.0, nullptr,
                     nullptr, nullptr);
}

TEST(CGeoNavIterator, UsablePlanesGetAnEvaluator)
{
  CGeoNavIterator nav;
  CGeoPlane undefined;
  nav.SetTargetPlane(undefined);
  EXPECT_EQ(nav.TargetPlane(), nullptr);

  CGeoPlane rising;
  rising.SetSlopingPlane(geo_nee{0, 0, 10}, 0.0, std::atan(0.02), 0.0);
  nav.SetTargetPlane(rising);
  ASSERT_NE(nav.TargetPlane(), nullptr);
  CGeoPoint at(100, 0, 0);
  EXPECT_NEAR(nav.TargetPlane()->Elevation(at), 12.0, 1e-9);
  EXPECT_EQ(nav.TargetPlane()->CalculationTolerance(), CGeoNavIterator::kPlaneTolerance);
  EXPECT_EQ(nav.TargetPlane()->ReassessmentInterval(), CGeoNavIterator::kPlaneReassessmentInterval);
  EXPECT_FALSE(nav.TargetPlane()->IsExtrapolationBeyondSurfaceExtentsEnabled());
  EXPECT_FALSE(nav.TargetPlane()->UsesIsolatedSurfaceRegionOnly());

  // The evaluator reads the target's own copy, and another plane replaces it.
  rising.SetFlatPlane(geo_nee{0, 0, 99});
  EXPECT_NEAR(nav.TargetPlane()->Elevation(at), 12.0, 1e-9);
  nav.SetTargetPlane(rising);
  ASSERT_NE(nav.TargetPlane(), nullptr);
  EXPECT_NEAR(nav.TargetPlane()->Elevation(at), 99.0, 1e-9);

  nav.SetTargetPlane(undefined);
  EXPECT_EQ(nav.TargetPlane(), nullptr);
  // The target is destroyed with an evaluator over its plane (checked for double frees under
  // the sanitizers).
  CGeoNavIterator withPlane;
  withPlane.SetTargetPlane(rising);
  EXPECT_NE(withPlane.TargetPlane(), nullptr);
}

TEST(CGeoNavIterator, DeltasNeverMixTwoTargets)
{
  // One thread moves the target between two points while another computes deltas: every answer
  // belongs wholly to one of them.
  CGeoPoint a(0, 100, 0), b(0, 200, 50);
  CGeoNavIterator nav(a, L"a");
  std::atomic<bool> stop{false};
  std::thread mover([&] {
    for (int i = 0; i < 20000; ++i)
      nav.SetTargetPt(i % 2 ? b : a, i % 2 ? L"b" : L"a");
    stop = true;
  });
  int mixed = 0;
  CGeoPoint origin(0, 0, 0);
  while (!stop) {
    double distance = 0, vertical = 0;
    nav.CalcGridDeltas(origin, &distance, nullptr, &vertical, nullptr, nullptr, GEO_UNSET,
                       nullptr, nullptr, nullptr);
    mixed += !((distance == 100 && vertical == 0) || (distance == 200 && vertical == 50));
  }
  mover.join();
  EXPECT_EQ(mixed, 0);
}
