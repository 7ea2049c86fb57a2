// The surface iterator: one analytic surface held as TIN, plane, grid and road answers alike;
// offsets, tilted and normal intersections, sections, settings and the remembered offset.
#include "tessam/GeoSurfaceIterator.h"

#include "SurfaceTestSupport.h"
#include "road/RoadSurfaceSupport.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoZGrid.h"

#include <cmath>
#include <functional>
#include <latch>
#include <memory>
#include <numbers>
#include <thread>

using namespace surfacetest;

namespace {

// The straight road of the road fixtures without cross fall: z = 100 + 0.01 (north − 1000) over
// north 1000 ... 1200, east 1996.5 ... 2003.5.
constexpr double kRise = 0.01;
double RoadPlane(double n, double /*e*/)
{
  return 100.0 + kRise * (n - 1000.0);
}

// The same analytic surface held as each kind, with the tolerance of its evaluation.
struct Held {
  const char* kind;
  std::unique_ptr<CGeoSurface> surface;
  double tolerance;      // of elevations
  double gradeTolerance; // of grade angles
};

std::vector<Held> EachKind()
{
  std::vector<Held> held;
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 1000, 1996.5, 1200, 2003.5, RoadPlane, 8);
  held.push_back({"TIN", std::make_unique<CGeoSurface>(tin, geosurf_TIN), 1e-9, 1e-9});

  auto* plane = new CGeoPlane;
  // Rising to the north by kRise: falling along the bearing of south.
  plane->SetSlopingPlane(geo_nee{1000, 2000, 100}, std::numbers::pi, -std::atan(kRise), 0.0);
  plane->SetPerimeter(Rectangle(1000, 1996.5, 1200, 2003.5));
  held.push_back({"plane", std::make_unique<CGeoSurface>(plane, geosurf_Plane), 1e-9, 1e-9});

  auto* grid = new CGeoZGrid;
  grid->SetGrid(1996.0, 999.0, 0.0, 1.0, 9, 203);
  for (int c = 0; c < grid->DimensionX(); ++c)
    for (int r = 0; r < grid->DimensionY(); ++r) {
      const geo_nee centre = grid->GridCellCentreNEZ(c, r);
      const float z = static_cast<float>(RoadPlane(centre.north, centre.east));
      grid->SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr);
    }
  held.push_back({"grid", std::make_unique<CGeoSurface>(grid, geosurf_Grid), 2e-5, 2e-5}); // float cells

  auto* road = new CGeoRoad;
  roadtest::StraightRoad(*road, 200.0, kRise, false);
  held.push_back({"road", std::make_unique<CGeoSurface>(road, geosurf_Road), 1e-6, 1e-6});
  return held;
}

TEST(CGeoSurfaceIterator, OneSurfaceHeldAsEachKindGivesTheSameElevationsAndGrades)
{
  std::vector<Held> held = EachKind();
  const geo_nee probes[] = {{1010.25, 2000.0, 0}, {1100.0, 2000.4, 0}, {1187.5, 1999.5, 0}};
  for (Held& h : held) {
    SCOPED_TRACE(h.kind);
    CGeoSurfaceIterator it;
    it.Set(h.surface.get());
    EXPECT_EQ(it.SurfaceType(), h.surface->Type());
    for (const geo_nee& probe : probes) {
      // The road falls 2 % outward from its centre line: compare it on its own formula.
      const double expected = h.surface->Type() == geosurf_Road
                                  ? roadtest::StraightDesign(probe.north - 1000.0, probe.east - 2000.0, kRise)
                                  : RoadPlane(probe.north, probe.east);
      CGeoPoint p(probe.north, probe.east, 0);
      EXPECT_NEAR(it.Elevation(p), expected, h.tolerance);
      EXPECT_NEAR(it.FastElevation(p), expected, h.tolerance);
      CGeoPoint result;
      double along = GEO_UNSET, across = GEO_UNSET;
      it.Intersection(p, 0.0, result, along, across);
      EXPECT_NEAR(result.Elevation(), expected, h.tolerance);
      EXPECT_NEAR(along, std::atan(kRise), h.gradeTolerance);
      if (h.surface->Type() != geosurf_Road) {
        EXPECT_NEAR(across, 0.0, h.gradeTolerance);
      }
    }
  }
}

TEST(CGeoSurfaceIterator, AnOffsetSetBeforeOrAfterSetActsAlike)
{
  std::vector<Held> held = EachKind();
  for (Held& h : held) {
    SCOPED_TRACE(h.kind);
    CGeoSurfaceIterator before, after, plain;
    before.SetAdditionalOffset(0.25);
    before.Set(h.surface.get());
    after.Set(h.surface.get());
    after.SetAdditionalOffset(0.25);
    plain.Set(h.surface.get());
    CGeoPoint p(1050.0, 2000.0, 0);
    const double base = plain.Elevation(p);
    ASSERT_NE(base, GEO_UNSET);
    EXPECT_NEAR(before.Elevation(p), base + 0.25, 1e-9);
    EXPECT_NEAR(after.Elevation(p), base + 0.25, 1e-9);
    EXPECT_NEAR(after.FastElevation(p), base + 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(after.AdditionalOffset(), 0.25);
  }
}

TEST(CGeoSurfaceIterator, AnUnboundIteratorLeavesItsOutputsAlone)
{
  CGeoSurface empty;
  CGeoSurfaceIterator it;
  it.Set(&empty);
  EXPECT_EQ(it.SurfaceType(), geosurf_None);
  EXPECT_EQ(it.Child(), nullptr);
  CGeoPoint p(1, 2, 3), result(7, 8, 9);
  double along = 0.5, across = 0.5;
  EXPECT_EQ(it.Elevation(p), GEO_UNSET);
  EXPECT_EQ(it.FastElevation(p), GEO_UNSET);
  for (geosurf_IntersectionType type : {geosurf_Vertical, geosurf_AlongAxis, geosurf_NormalToSurface}) {
    it.Intersection(p, 0.0, 0.0, 0.0, result, along, across, type);
    EXPECT_EQ(result.Elevation(), 9.0);
    EXPECT_EQ(along, 0.5);
  }
  CGeoPoint element;
  EXPECT_FALSE(it.IntersectionHorizontal(p, result, element, true, nullptr));
}

TEST(CGeoSurfaceIterator, TiltedAndNormalIntersections)
{
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 100, 100, [](double n, double) { return 10.0 + 0.1 * n; }, 4);
  CGeoSurface surface(tin, geosurf_TIN);
  CGeoSurfaceIterator it;
  it.Set(&surface);

  // Untilted along the axis: straight down onto the surface.
  CGeoPoint above(50, 50, 30), result;
  double along = 0, across = 0;
  it.Intersection(above, 0.7, 0.0, 0.0, result, along, across, geosurf_AlongAxis);
  EXPECT_NEAR(result.Elevation(), 15.0, 1e-9);
  EXPECT_NEAR(result.Northing(), 50.0, 1e-9);

  // Unset tilts: nothing happens.
  CGeoPoint untouched(1, 1, 1);
  it.Intersection(above, 0.0, GEO_UNSET, 0.0, untouched, along, across, geosurf_AlongAxis);
  EXPECT_EQ(untouched.Elevation(), 1.0);

  // Normal to the surface along the bearing of its slope: the foot of the perpendicular from the
  // position in the vertical plane of the bearing.
  CGeoPoint point(50, 50, 25.1);
  it.Intersection(point, 0.0, 0.0, 0.0, result, along, across, geosurf_NormalToSurface);
  // Line z = 10 + 0.1 n; foot of (50, 25.1): n = 50 + 0.1 (25.1 − 15) / 1.01.
  const double footN = 50.0 + 0.1 * (25.1 - 15.0) / 1.01;
  EXPECT_NEAR(result.Northing(), footN, 1e-6);
  EXPECT_NEAR(result.Elevation(), 10.0 + 0.1 * footN, 1e-6);
  EXPECT_NEAR(along, std::atan(0.1), 1e-9);

  // Nothing within 10 m along the bearing: untouched.
  CGeoPoint far(500, 500, 0);
  untouched.SetGrid(1, 1, 1);
  it.Intersection(far, 0.0, 0.0, 0.0, untouched, along, across, geosurf_NormalToSurface);
  EXPECT_EQ(untouched.Elevation(), 1.0);
}

TEST(CGeoSurfaceIterator, SectionsConsolidateOnlyWhenAsked)
{
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 100, 100, [](double n, double) { return 10.0 + 0.1 * n; }, 4);
  CGeoSurface surface(tin, geosurf_TIN);
  CGeoSurfaceIterator it;
  it.Set(&surface);
  CGeoSection raw(geo_nee{0.5, 50, 0}, geo_nee{99.5, 50, 0});
  it.Section(raw, GEO_UNSET);
  CGeoSection consolidated(geo_nee{0.5, 50, 0}, geo_nee{99.5, 50, 0});
  it.Section(consolidated, 0.001);
  EXPECT_GT(raw.NumberOfSegments(), 2);
  EXPECT_EQ(consolidated.NumberOfSegments(), 2) << "one straight grade";
}

TEST(CGeoSurfaceIterator, CopiesBindTheSameSurfaceWithChildrenOfTheirOwn)
{
  std::vector<Held> held = EachKind();
  CGeoSurfaceIterator source(held[0].surface.get(), 0.5, 250, 0.01, true, false);
  CGeoSurfaceIterator copy(source);
  EXPECT_EQ(copy.Surface(), source.Surface());
  EXPECT_NE(copy.Child(), source.Child());
  EXPECT_DOUBLE_EQ(copy.AdditionalOffset(), 0.5);
  EXPECT_EQ(copy.ReassessmentInterval(), 250u);
  EXPECT_DOUBLE_EQ(copy.CalculationTolerance(), 0.01);
  EXPECT_TRUE(copy.IsExtrapolationBeyondSurfaceExtentsEnabled());
  CGeoPoint p(1050, 2000, 0);
  EXPECT_NEAR(copy.Elevation(p), RoadPlane(1050, 2000) + 0.5, 1e-9);
  source.Reset();
  EXPECT_NEAR(copy.Elevation(p), RoadPlane(1050, 2000) + 0.5, 1e-9);
}

TEST(CGeoSurfaceIterator, ReadingTheOffsetNeverWaitsForAnEvaluation)
{
  CGeoSurfaceIterator it;
  it.SetAdditionalOffset(1.5);
  it.Lock(); // an evaluation in progress holds the iterator lock
  double seen = 0;
  std::thread reader([&] { seen = it.AdditionalOffset(); });
  reader.join();
  it.Unlock();
  EXPECT_DOUBLE_EQ(seen, 1.5);
}

// A setting changed on one thread while another thread evaluates with the same iterator or copies
// it, each started at once and running many times over (the thread checker's run is the proof
// that they do not meet); the evaluations answer as they do alone.
TEST(CGeoSurfaceIterator, SettingsChangedWhileAnotherThreadEvaluates)
{
  auto* tin = new CGeoTIN;
  const auto rising = [](double n, double) { return 10.0 + 0.1 * n; };
  RectangleTIN(*tin, 0, 0, 100, 100, rising, 4);
  CGeoSurface tilted(tin, geosurf_TIN);
  std::vector<Held> held = EachKind();
  CGeoSurface* road = held.back().surface.get();
  ASSERT_EQ(road->Type(), geosurf_Road);

  struct Case {
    const char* name;
    CGeoSurface* surface;
    std::function<void(CGeoSurfaceIterator&, int)> set;
    // One evaluation; whether it answered as alone.
    std::function<bool(CGeoSurfaceIterator&)> evaluate;
  };
  const Case cases[] = {
      {"tolerance against tilted intersections", &tilted,
       [](CGeoSurfaceIterator& it, int i) { it.SetCalculationTolerance(i % 2 ? 0.001 : 0.0005); },
       [](CGeoSurfaceIterator& it) {
         // Tilted across the slope, the search walks along the axis until it is within tolerance.
         CGeoPoint above(50, 50, 30), result;
         double along = 0, across = 0;
         it.Intersection(above, 0.0, 0.3, 0.0, result, along, across, geosurf_AlongAxis);
         return std::fabs(result.Elevation() - (10.0 + 0.1 * result.Northing())) < 1e-6;
       }},
      {"reassessment interval against binding a road", road,
       [](CGeoSurfaceIterator& it, int i) { it.SetReassessmentInterval(i % 2 ? 250u : 500u); },
       [road](CGeoSurfaceIterator& it) {
         it.Set(road);
         CGeoPoint p(1050.0, 2000.0, 0);
         return std::fabs(it.Elevation(p) - roadtest::StraightDesign(50.0, 0.0, kRise)) < 1e-6;
       }},
      {"settings against copying the iterator", road,
       [](CGeoSurfaceIterator& it, int i) {
         it.SetReassessmentInterval(i % 2 ? 250u : 500u);
         it.SetCalculationTolerance(i % 2 ? 0.001 : 0.0005);
         it.EnableExtrapolationBeyondSurfaceExtents(i % 2 == 0);
       },
       [road](CGeoSurfaceIterator& it) {
         CGeoSurfaceIterator copy(it);
         CGeoPoint p(1050.0, 2000.0, 0);
         return copy.Surface() == road &&
                std::fabs(copy.Elevation(p) - roadtest::StraightDesign(50.0, 0.0, kRise)) < 1e-6;
       }},
  };
  constexpr int kRounds = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGeoSurfaceIterator it;
    it.Set(c.surface);
    std::latch start(2);
    std::thread setter([&] {
      start.arrive_and_wait();
      for (int i = 0; i < kRounds; ++i)
        c.set(it, i);
    });
    int wrong = 0;
    start.arrive_and_wait();
    for (int i = 0; i < kRounds; ++i)
      wrong += c.evaluate(it) ? 0 : 1;
    setter.join();
    EXPECT_EQ(wrong, 0);
  }
}

class IteratorRegistry : public ScratchTest {};

TEST_F(IteratorRegistry, TheOffsetReachesTheNextIteratorWithTheSameKey)
{
  const CString key(L"Software\\Tests\\Iterator");
  {
    CGeoSurfaceIterator first(key);
    EXPECT_DOUBLE_EQ(first.AdditionalOffset(), 0.0);
    first.SetAdditionalOffset(-0.125);
  }
  CGeoSurfaceIterator second(key);
  EXPECT_DOUBLE_EQ(second.AdditionalOffset(), -0.125);
  CGeoSurfaceIterator other(CString(L"Software\\Tests\\OtherIterator"));
  EXPECT_DOUBLE_EQ(other.AdditionalOffset(), 0.0);
  HKEY hkey = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hkey), ERROR_SUCCESS);
  BYTE value[16] = {};
  DWORD size = sizeof value, type = 0;
  ASSERT_EQ(RegQueryValueExW(hkey, L"Last surface offset", nullptr, &type, value, &size), ERROR_SUCCESS);
  RegCloseKey(hkey);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(type, DWORD(REG_BINARY));
}

} // namespace
