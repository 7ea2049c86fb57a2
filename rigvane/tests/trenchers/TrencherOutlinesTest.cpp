// The trencher's outlines against their formulas from the dimensions, the points its views
// centre on, the avoidance footprint and the as-built edges, forwards and reversing, in machine
// and grid coordinates.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/propulsion/2Track.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"
#include "tessam/GeoPolyLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace trenchertest;

namespace {

// Coordinates are in the order ahead, right, up, so an expected corner can be written as a bare
// brace list. They pair with Northing, Easting and Elevation in ExpectOutline.
struct Xyz {
  double x, y, z;
};

// Points are compared index by index, so the starting corner and the winding order are part of
// what is checked, not just the shape. The size check comes first because the loop indexes actual
// by the length of expected; when it fails it ends only this helper, and the calling test runs on.
void ExpectOutline(const std::vector<CGeoPoint>& actual, const std::vector<Xyz>& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    CGeoPoint p = actual[i];
    EXPECT_NEAR(p.Northing(), expected[i].x, 1e-12);
    EXPECT_NEAR(p.Easting(), expected[i].y, 1e-12);
    EXPECT_NEAR(p.Elevation(), expected[i].z, 1e-12);
  }
}

// The tolerance is wider than in ExpectOutline because these points may have been through a
// rotation and a shift to coordinates near 2000, where neighbouring doubles are already about
// 2e-13 apart.
void ExpectSame(CGeoPoint actual, CGeoPoint expected)
{
  EXPECT_NEAR(actual.Northing(), expected.Northing(), 1e-9);
  EXPECT_NEAR(actual.Easting(), expected.Easting(), 1e-9);
  EXPECT_NEAR(actual.Elevation(), expected.Elevation(), 1e-9);
}

// A trencher posed at a grid position so that its body frame is not the identity.
Built Posed(const Layout& layout, DrivenSensor& sensor)
{
  // The trencher is given the sensor by address, so callers declare the sensor before the Built;
  // locals are destroyed in reverse order and the sensor then outlives the trencher.
  Built b = BuildDriven(layout);
  b.trencher->Drive(&sensor);
  b.trencher->SetHeading(0.7);
  CGeoPoint antenna(1000.0, 2000.0, 60.0);
  b.trencher->CalcMainCrossSlope(antenna);
  return b;
}

// Only the pivot height varies between tests. The other dimensions are fixed here, and the tests
// repeat them as literals (3.2, 0.45, 0.15, 0.4, -1.3), so a change here has to be made there too.
Layout Dimensioned(double pivotHeight)
{
  Layout layout = Mount(L"Body", L"Body");
  layout.sensorInput = L"None";
  layout.pivotHeight = pivotHeight;
  layout.trackLength = 3.2;
  layout.trackWidth = 0.45;
  layout.offsetRight = 0.15;
  layout.trackPivotOffset = 0.4;
  layout.mainOffsetAhead = -1.3;
  return layout;
}

} // namespace

TEST(TrencherOutlines, OutlinesFollowTheDimensions)
{
  // The body 3 m high: above 1.25 pivot heights its top is the body's, below it a quarter of the
  // pivot height.
  for (double H : {1.0, 2.8}) {
    SCOPED_TRACE(H);
    const auto file = LayoutFile(Dimensioned(H));
    auto trencher = std::make_unique<CTrencher>(L"Trencher One", *file);
    trencher->UpdateParametersFromXML(*file);
    const double BL = trencher->BodyLength(), BH = trencher->BodyHeight();
    const double Y = 0.15, TL = 3.2, TW = 0.45;
    // With these numbers the legs sit 1.6 - (0.4 - 1.3) = 2.5 ahead, which puts the rear end of
    // the track at 0.9 and the front end at 4.1.
    const double legAhead = TL / 2 - (0.4 - 1.3), rL = -1.0, rR = 1.0;
    ASSERT_DOUBLE_EQ(trencher->Tracks()->RightLeg().ahead, legAhead);
    // The body bottom lies at the height of the track's axle, since -H + H/6 is -5/6 H. For the
    // top, H = 1.0 gives 3 - 1 = 2, well over 0.25, so the body height counts; H = 2.8 leaves only
    // 0.2, less than 0.7, so the quarter of the pivot height is used.
    const double r = H / 6, zb = -5.0 / 6.0 * H, zt = BH - H >= H / 4 ? BH - H : H / 4;
    // Guards the choice of pivot heights: one has to take each branch of the top formula. If the
    // body height changed so that both took the same one, this would fail instead of quietly
    // losing a case.
    EXPECT_EQ(H == 1.0, zt == BH - H);
    EXPECT_DOUBLE_EQ(trencher->CalcTrackRadius(), r);
    EXPECT_DOUBLE_EQ(trencher->CalcBodyBottom(), zb);
    EXPECT_DOUBLE_EQ(trencher->CalcBodyTop(), zt);
    const double xr = legAhead - TL / 2, xf = xr + TL;
    // Each track end is a half circle drawn in 30 degree steps. s is r times sin 30, and e is what
    // r times cos 30 falls short of r, about 0.134 r. The points next to the straight runs
    // therefore use s along and e up, and the next ones swap the two.
    const double s = r / 2, e = r - r * std::cos(std::numbers::pi / 6);
    const double b0 = xr / 2, b1 = xr / 2 + BL;

    ExpectOutline(trencher->OutlinePoints(CTrencher::kBodySide), {{b0, Y, zt}, {b1, Y, zt}, {b1, Y, zb}, {b0, Y, zb}});
    // The cab's roof is one body height above the body's top and its floor a quarter of a body
    // height above the bottom. It reaches from the middle of the body to the middle of the track.
    const double h = zt - zb, zc = zb + 2 * h, xm = (b0 + b1) / 2, xt = (xf + xr) / 2;
    ExpectOutline(trencher->OutlinePoints(CTrencher::kCab),
                  {{xm, Y, zc}, {xt, Y, zc}, {xt, Y, zb + h / 4}, {xm, Y, zb + h / 4}});
    ExpectOutline(trencher->OutlinePoints(CTrencher::kTrackSide),
                  {{xr, Y, -H},
                   {xf, Y, -H},
                   {xf + s, Y, -H + e},
                   {xf + r - e, Y, -H + s},
                   {xf + r, Y, r - H},
                   {xf + r - e, Y, r - H + s},
                   {xf + s, Y, 2 * r - H - e},
                   {xf, Y, 2 * r - H},
                   {xr, Y, 2 * r - H},
                   {xr - s, Y, 2 * r - H - e},
                   {xr - r + e, Y, r - H + s},
                   {xr - r, Y, r - H},
                   {xr - r + e, Y, -H + s},
                   {xr - s, Y, -H + e}});
    // In plan the offset to the right is taken off each leg's position, so the body's sides are at
    // -1.15 and 0.85, and each track is a strip 0.45 wide centred on one of those lines.
    ExpectOutline(trencher->OutlinePoints(CTrencher::kBodyPlan),
                  {{b0, rL - Y, zb}, {b1, rL - Y, zb}, {b1, rR - Y, zb}, {b0, rR - Y, zb}});
    for (auto [outline, legRight] : {std::pair{CTrencher::kLeftTrackPlan, rL}, std::pair{CTrencher::kRightTrackPlan, rR}})
      ExpectOutline(trencher->OutlinePoints(outline), {{xr, legRight - Y - TW / 2, -H},
                                                       {xr, legRight - Y + TW / 2, -H},
                                                       {xf, legRight - Y + TW / 2, -H},
                                                       {xf, legRight - Y - TW / 2, -H}});
    // The boom runs backwards from the pivot at the origin. Its lower edge reaches the full radius
    // halfway along, while the upper edge tapers straight from the far end to the pivot, so the
    // outline is not symmetrical.
    const double L = trencher->Chain()->Length(), R = trencher->Attachment()->Radius();
    ExpectOutline(trencher->OutlinePoints(CTrencher::kBoomSide),
                  {{0, 0, -H / 8}, {-L / 2, 0, -R}, {-L, 0, -R}, {-L, 0, R}, {0, 0, H / 8}});
    EXPECT_TRUE(trencher->OutlinePoints(CTrencher::kSpareOutline).empty());
  }
}

TEST(TrencherOutlines, ViewPointsFollowTheFocus)
{
  struct Case {
    int plan, profile;
  };
  // The plan and profile focuses differ in the middle two cases, so a mix-up of the two settings
  // would show. Focus 0 and focus 3 both keep the base machine's point.
  const Case cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.plan << " " << c.profile);
    Layout layout = Dimensioned(1.2);
    layout.planFocus = c.plan;
    layout.profileFocus = c.profile;
    DrivenSensor sensor;
    sensor.SetPosition(CGeoPoint(1000.0, 2000.0, 60.0));
    Built b = Posed(layout, sensor);
    CGeoPoint basePlan, baseProfile, baseSection;
    // The qualified name runs the base class's version on the same posed trencher, which gives the
    // points to expect wherever the focus does not move them. The section point is expected to be
    // the base's in all four cases.
    b.trencher->CMachine::GetViewPoints(basePlan, baseProfile, baseSection);
    CGeoPoint plan, profile, section;
    b.trencher->GetViewPoints(plan, profile, section);
    auto expected = [&](int focus, const CGeoPoint& base) {
      const double TL = 3.2, aL = b.trencher->Tracks()->LeftLeg().ahead;
      CGeoPoint point = base;
      if (focus == 1)
        point = CGeoPoint(-1.3, -0.15, -1.2);
      else if (focus == 2)
        point = CGeoPoint(TL / 2 + aL, -0.15, -1.2);
      else
        return point;
      // The two focus points are written in machine coordinates and need the body frame to reach
      // the grid. The base's point returns earlier, because it is compared as it came.
      point.GridTransform(b.trencher->Body());
      return point;
    };
    ExpectSame(plan, expected(c.plan, basePlan));
    ExpectSame(profile, expected(c.profile, baseProfile));
    ExpectSame(section, baseSection);
  }
}

TEST(TrencherOutlines, TheAvoidanceFootprintRunsFromUnderTheAttachmentBackAlongTheBoom)
{
  DrivenSensor sensor;
  Built b = Posed(Dimensioned(1.1), sensor);
  CGeoPolyLine polygon;
  polygon.Add(CGeoPoint(1.0, 2.0, 3.0)); // emptied first
  ASSERT_TRUE(b.trencher->CreateAvoidancePolygon(polygon, 25.0));
  EXPECT_TRUE(polygon.IsClosed());

  CGeoPoint m;
  b.trencher->Attachment()->MidEdge(m, false);
  double a = 0.0;
  if (!b.trencher->Attachment()->GetMainSlope(a))
    a = std::numbers::pi / 2;
  const double R = b.trencher->Attachment()->Radius(), g = 2.0;
  const double L = b.trencher->Chain()->Length(), PL = b.trencher->Chain()->PlanLength();
  // The start is shifted from the attachment's middle edge by a diameter at right angles to the
  // boom. Since cos(pi/2 - a) is sin a, a level boom moves it straight down by 2R and an upright
  // one straight back by 2R.
  const double x1 = m.Northing() - 2 * R * std::cos(std::numbers::pi / 2 - a);
  const double y1 = m.Easting() - g / 2, z1 = m.Elevation() - 2 * R * std::sin(std::numbers::pi / 2 - a);
  const std::vector<Xyz> machine = {
      {x1, y1, z1}, {x1, y1 + g, z1}, {x1 - PL, y1 + g, z1 + L * std::sin(a)}, {x1 - PL, y1, z1 + L * std::sin(a)}};
  ExpectOutline(b.trencher->OutlinePoints(CTrencher::kAvoidance), machine);
  // The point added beforehand would make this five if it were kept. Stopping here also keeps
  // GetAt within the polygon.
  ASSERT_EQ(polygon.GetSize(), 4);
  for (int i = 0; i < 4; ++i) {
    // The stored outline stays in machine coordinates while the polygon handed out is in grid
    // coordinates, so the same four corners are checked twice, once through the body frame.
    CGeoPoint expected(machine[i].x, machine[i].y, machine[i].z);
    expected.GridTransform(b.trencher->Body());
    ExpectSame(polygon.GetAt(i), expected);
  }
  // A rebuild of the outlines keeps the footprint.
  b.trencher->CreateDrawingPolys();
  ExpectOutline(b.trencher->OutlinePoints(CTrencher::kAvoidance), machine);
}

TEST(TrencherOutlines, AsBuiltShapesPutTheRearTracksFirstWhenReversing)
{
  for (bool grid : {false, true}) {
    for (bool reversing : {false, true}) {
      SCOPED_TRACE(testing::Message() << "grid " << grid << " reversing " << reversing);
      Layout layout = Dimensioned(1.0);
      layout.mainOffsetAbove = 0.6;
      DrivenSensor sensor;
      Built b = Posed(layout, sensor);
      b.trencher->SetDirection(reversing);
      std::vector<WORD> shapes;
      std::vector<CGeoPoint> points;
      ASSERT_TRUE(b.trencher->GetAsBuiltShapes(shapes, points, false, grid));
      const std::vector<WORD> words = reversing ? std::vector<WORD>{160, 4, 32} : std::vector<WORD>{160, 0, 36};
      EXPECT_EQ(shapes, words);
      ASSERT_EQ(points.size(), 6u);

      CGeoPoint left, right;
      b.trencher->Attachment()->LeftEdge(left, grid, false);
      b.trencher->Attachment()->RightEdge(right, grid, false);
      ExpectSame(points[0], left);
      ExpectSame(points[1], right);

      // The track points lie below the origin by the main offset above plus the pivot height, here
      // 1.6. The non-zero offset makes a result that left it out fail.
      const double TL = 3.2, z = -(0.6 + 1.0);
      const C2Track::Leg l = b.trencher->Tracks()->LeftLeg(), r = b.trencher->Tracks()->RightLeg();
      auto at = [&](double x, double y) {
        CGeoPoint p(x, y, z);
        if (grid)
          p.GridTransform(b.trencher->Body());
        return p;
      };
      const CGeoPoint frontLeft = at(TL / 2 + l.ahead, l.right), frontRight = at(TL / 2 + r.ahead, r.right);
      const CGeoPoint rearLeft = at(l.ahead - TL / 2, l.right), rearRight = at(r.ahead - TL / 2, r.right);
      // Reversing swaps the front and rear pairs but keeps left before right within each pair. The
      // coordinates themselves do not depend on the direction.
      const std::vector<CGeoPoint> tracks = reversing
                                                ? std::vector<CGeoPoint>{rearLeft, rearRight, frontLeft, frontRight}
                                                : std::vector<CGeoPoint>{frontLeft, frontRight, rearLeft, rearRight};
      for (int i = 0; i < 4; ++i)
        ExpectSame(points[2 + i], tracks[i]);
      CGeoPoint edge;
      // This edge is the machine's own rear right track end in both directions, so it is points[5]
      // going forwards and points[3] when reversing.
      EXPECT_TRUE(b.trencher->AsBuiltRearEdgeRight(edge, grid));
      ExpectSame(edge, rearRight);
    }
  }
}
