#include "project/tests/PlanWndTestSupport.h"

#include "tessam/GeoPlane.h"

#include <cmath>
#include <numbers>

using planwndtest::TestPlanWnd;

namespace {

class PlanePlanWnd : public TestPlanWnd {
public:
  using CPlanWndB::BuildPlaneCache;
  using CPlanWndB::RenderPlane;
};

CGeoPolyLine Polygon(std::initializer_list<geo_nee> points)
{
  std::vector<geo_nee> v(points);
  return CGeoPolyLine(v, 1);
}

CGeoPlane MakePlane(const geo_nee& reference, double orientation, double mainfall, double crossfall,
                    double interval, double crossInterval, const CGeoPolyLine& perimeter)
{
  CGeoPlane plane;
  plane.SetSlopingPlane(reference, orientation, mainfall, crossfall);
  plane.SetGridInterval(interval, crossInterval);
  plane.SetPerimeter(perimeter);
  plane.SetGridColor(RGB(0, 255, 0));
  plane.SetPerimeterColor(RGB(255, 0, 0));
  return plane;
}

double Length(const CPlanWndB::planwnd_gline& g)
{
  return std::hypot(g.end.north - g.start.north, g.end.east - g.start.east);
}

class PlanWndPlane : public planwndtest::HeadlessFixture {
protected:
  PlanePlanWnd wnd;
};

} // namespace

// A square swept from a reference point inside it gives its grid lines both ways, each from
// one side of the square to the other; a reference point outside sweeps from the centroid.
TEST_F(PlanWndPlane, CacheHoldsTheGridLinesInsideThePerimeter)
{
  const CGeoPolyLine square = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  for (const geo_nee reference : {geo_nee{5, 5, 100}, geo_nee{55, 75, 100}}) {
    CGeoPlane plane = MakePlane(reference, 0, 0.01, 0, 2, 2, square);
    std::vector<CPlanWndB::planwnd_gline> lines;
    wnd.BuildPlaneCache(&plane, lines);
    ASSERT_EQ(lines.size(), 10u);
    int northSouth = 0;
    for (const auto& g : lines) {
      EXPECT_NEAR(Length(g), 10, 1e-6);
      EXPECT_EQ(g.startClip.code, planwnd_ClipUnset);
      if (std::fabs(g.start.east - g.end.east) < 1e-6) {
        ++northSouth;
        // Lines along the fall run at odd eastings 1 .. 9 from the reference point 5.
        EXPECT_NEAR(std::fmod(g.start.east, 2), 1, 1e-6);
      }
    }
    EXPECT_EQ(northSouth, 5);
  }
}

// A perimeter as the project file and the plan view's boundary commands hand it over, its
// vertices alone without a closed mark, is still the plane's ring: a reference point inside it is
// the sweep origin, so the lines along the fall run through its easting 0.5, not the centroid's 5.
TEST_F(PlanWndPlane, ReferenceInsideAPerimeterOfVerticesAloneIsTheSweepOrigin)
{
  CGeoPolyLine vertices;
  for (const geo_nee& v : {geo_nee{0, 0, 0}, geo_nee{10, 0, 0}, geo_nee{10, 10, 0}, geo_nee{0, 10, 0}})
    vertices.Add(CGeoPoint(v));
  CGeoPlane plane = MakePlane(geo_nee{5, 0.5, 100}, 0, 0.01, 0, 2, 2, vertices);
  std::vector<CPlanWndB::planwnd_gline> lines;
  wnd.BuildPlaneCache(&plane, lines);
  int northSouth = 0;
  for (const auto& g : lines)
    if (std::fabs(g.start.east - g.end.east) < 1e-6) {
      ++northSouth;
      EXPECT_NEAR(std::fmod(g.start.east, 2), 0.5, 1e-6) << g.start.east;
    }
  EXPECT_EQ(northSouth, 5);
}

// Sweep lines through perimeter vertices and along perimeter edges keep their crossings in
// entering/leaving pairs: every cached line lies inside the perimeter.
TEST_F(PlanWndPlane, CrossingsThroughVerticesAndAlongEdgesStayPaired)
{
  struct Case {
    const char* name;
    CGeoPolyLine perimeter;
    geo_nee reference;
    double interval;
  };
  const Case cases[] = {
      // The lines at easting 0 and 10 run along the square's edges.
      {"edges on lines", Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}), {4, 4, 0}, 2},
      // A U shape whose inner corners and bottom lie on sweep lines, reference outside.
      {"U shape",
       Polygon(
           {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {4, 4, 0}, {4, 6, 0}, {10, 6, 0}, {10, 10, 0}, {0, 10, 0}}),
       {50, 50, 0},
       1},
      // A diamond whose vertices lie on sweep lines.
      {"diamond", Polygon({{0, 5, 0}, {5, 10, 0}, {10, 5, 0}, {5, 0, 0}}), {5, 5, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGeoPolyLine perimeter = c.perimeter;
    CGeoPlane plane = MakePlane(c.reference, 0, 0.01, 0, c.interval, c.interval, perimeter);
    std::vector<CPlanWndB::planwnd_gline> lines;
    wnd.BuildPlaneCache(&plane, lines);
    ASSERT_FALSE(lines.empty());
    for (const auto& g : lines) {
      for (double f : {0.25, 0.5, 0.75}) {
        CGeoPoint p(geo_nee{g.start.north + (g.end.north - g.start.north) * f,
                            g.start.east + (g.end.east - g.start.east) * f, 0});
        EXPECT_TRUE(perimeter.IsInside(p, 0.02))
            << g.start.north << "," << g.start.east << " - " << g.end.north << "," << g.end.east;
      }
    }
  }
}

TEST_F(PlanWndPlane, NoCacheWithoutPerimeterOrWithoutAPositiveInterval)
{
  std::vector<CPlanWndB::planwnd_gline> lines;
  wnd.BuildPlaneCache(nullptr, lines);
  CGeoPlane open = MakePlane({0, 0, 0}, 0, 0.01, 0, 1, 1, CGeoPolyLine());
  wnd.BuildPlaneCache(&open, lines);
  const CGeoPolyLine square = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  for (const auto& [a, b] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}, std::pair{-2.0, 1.0}}) {
    CGeoPlane plane = MakePlane({5, 5, 0}, 0, 0.01, 0, a, b, square);
    wnd.BuildPlaneCache(&plane, lines); // returns instead of sweeping for ever
  }
  EXPECT_TRUE(lines.empty());
}

// Direct mode: the arrows on the lines along the fall sit half-way between the crossing lines,
// their barbs 8 pixels further along the line for a positive fall and 8 pixels back for a
// negative one.
TEST_F(PlanWndPlane, FallArrowsTurnWithTheSignOfTheFall)
{
  ASSERT_TRUE(wnd.MakeBuffer(200, 200, 32));
  for (const double fall : {0.02, -0.02}) {
    wnd.Clear();
    CGeoPlane plane = MakePlane({0, 0, 10}, 0, fall, 0, 40, 40, CGeoPolyLine());
    wnd.SetView(0, 0, 0, 1, 0);
    wnd.RenderPlane(&plane, nullptr);
    const unsigned grid = wnd.DevicePixel(RGB(0, 255, 0));
    EXPECT_EQ(wnd.Pixel(100, 30), grid); // the line along the fall through the centre
    EXPECT_EQ(wnd.Pixel(30, 140), grid); // a line across it
    // The apex at north 20 (y 80); barbs at north 28 (y 72) or 12 (y 88), 8 m to each side.
    const bool ahead = fall > 0;
    EXPECT_EQ(wnd.Pixel(108, 72) == grid, ahead);
    EXPECT_EQ(wnd.Pixel(92, 72) == grid, ahead);
    EXPECT_EQ(wnd.Pixel(108, 88) == grid, !ahead);
    EXPECT_EQ(wnd.Pixel(100, 80), grid);
  }
}

// List mode draws the cached lines in the grid colour and the perimeter in its own colour.
TEST_F(PlanWndPlane, ListModeDrawsCacheAndPerimeter)
{
  ASSERT_TRUE(wnd.MakeBuffer(200, 200, 16));
  wnd.Clear();
  const CGeoPolyLine square = Polygon({{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}});
  CGeoPlane plane = MakePlane({0, 0, 0}, 0, 0.01, 0, 20, 20, square);
  std::vector<CPlanWndB::planwnd_gline> lines;
  wnd.BuildPlaneCache(&plane, lines);
  wnd.SetView(0, 0, 0, 1, 0);
  wnd.RenderPlane(&plane, &lines);
  EXPECT_EQ(wnd.Pixel(100, 120), wnd.DevicePixel(RGB(0, 255, 0)));
  EXPECT_EQ(wnd.Pixel(50, 120), wnd.DevicePixel(RGB(255, 0, 0)));
  EXPECT_EQ(wnd.Pixel(20, 120), 0u); // outside the perimeter
  EXPECT_NE(lines[0].startClip.code, planwnd_ClipUnset);
}
