// The snow groomer's drawing: the templates fitted to the body width, the pivot distance and the
// antenna offsets, and the plan, profile and section views on a raster device context (the
// warning pen only for an offline attitude sensor, the winch cable only while anchored, the
// section's blade with its scoop wings or the body with its cab block).
#include "rigvane/tests/smallmachines/SnowGroomerTestSupport.h"

#include "rigvane/tests/support/MachineDrawingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace groomer_drawing_test {

using namespace groomertest;

// A light background: the outlines take the dark grey of its complement, never white.
constexpr COLORREF kBackground = RGB(220, 220, 160);
constexpr COLORREF kWarning = 8447;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(80, 80, 80);
constexpr double kPixelsPerMetre = 100.0;
constexpr int kPixelSlack = 3;

// The first point of the body outline and of the upper body in their templates.
constexpr double kBodyOutlineNorth = 1.46, kBodyOutlineEast = 0.0;
constexpr double kUpperBodyNorth = -2.046569, kUpperBodyElevation = 2.900753;

struct Fixture {
  explicit Fixture(GroomerFileSpec spec) : file(GroomerFile(spec)), groomer(kGroomerName, *file)
  {
    plan.north0 = 1000.0;
    plan.east0 = 2000.0;
    plan.scale = kPixelsPerMetre;
    plan.x0 = 500;
    plan.y0 = 500;
    groomer.Pose(CGeoPoint(1000.0, 2000.0, 30.0), 0.0);
  }
  // A side view: window x = 100 (elevation - 25), y = 100 (northing - 987).
  static CGeo7PTrans ProfileTrans()
  {
    CGeo7PTrans profile;
    profile.Set(geo_nee{987.0, 1995.0, 25.0}, 0.0, 0.0, 0.0, -1995.0, -987.0, -25.0, kPixelsPerMetre, 0.0, 0.0);
    return profile;
  }
  // A section seen from behind: window x = 100 (easting - 1995).
  static CGeo7PTrans SectionTrans()
  {
    CGeo7PTrans section;
    section.Set(geo_nee{1000.0, 1995.0, 28.0}, std::numbers::pi / 2, 0.0, 0.0, -1995.0, -500.0, -28.0,
                kPixelsPerMetre, 0.0, 0.0);
    return section;
  }
  std::unique_ptr<CXMLMachineFile> file;
  TestGroomer groomer;
  drawtest::PlanView plan;
};

GroomerFileSpec Spec(double width, double pivotAhead, double above, double ahead, double right)
{
  GroomerFileSpec spec;
  spec.bladeWidth = width;
  spec.rightAntenna = RightAntenna(above, ahead, right);
  XMLSnowGroomer record;
  record.BoomPivotAhead = pivotAhead;
  spec.record = record;
  spec.toFront = pivotAhead + 1.0 + 0.5;
  return spec;
}

TEST(SnowGroomerDrawing, TheTemplatesFollowTheBodyWidthThePivotDistanceAndTheAntenna)
{
  struct Case {
    double width, pivotAhead, above, ahead, right;
    double s; // the along-scale: twice the pivot distance over 4.138
  };
  const Case cases[] = {
      {3.6, 2.069, 0.0, 0.0, 0.0, 1.0}, // the reference machine: the templates at their own size
      {3.6, 2.069, 2.9, 0.4, 0.3, 1.0},
      {1.8, 4.138, 1.5, 0.5, 0.25, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.pivotAhead << " " << c.above);
    Fixture f(Spec(c.width, c.pivotAhead, c.above, c.ahead, c.right));
    const std::size_t counts[] = {4, 4, 9, 4, 4, 11, 4, 4, 20, 6, 8, 13, 6, 10, 8, 11};
    for (int list = 0; list < CSnowGroomer::kDrawingListCount; ++list)
      EXPECT_EQ(f.groomer.DrawingPoly(list).size(), counts[list]) << list;
    EXPECT_TRUE(f.groomer.DrawingPoly(CSnowGroomer::kDrawingListCount).empty());

    CGeoPoint first = f.groomer.DrawingPoly(CSnowGroomer::kBodyOutline).front();
    EXPECT_NEAR(first.Northing(), c.s * kBodyOutlineNorth - (c.ahead - 0.619 * c.s), 1e-9);
    EXPECT_NEAR(first.Easting(), c.width / 3.6 * kBodyOutlineEast - (c.right + c.width / 2.0), 1e-9);
    EXPECT_NEAR(first.Elevation(), -c.above, 1e-9);
    // The side templates face backwards, their ground on the ground and 2.9 at the antenna.
    CGeoPoint roof = f.groomer.DrawingPoly(CSnowGroomer::kUpperBody).front();
    EXPECT_NEAR(roof.Northing(), c.pivotAhead - c.ahead - 2.253358 * c.s - c.s * kUpperBodyNorth, 1e-9);
    EXPECT_NEAR(roof.Elevation(), c.above / 2.9 * kUpperBodyElevation - c.above, 1e-9);
    // The boom in its own frame, from the boom length.
    CGeoPoint boom = f.groomer.DrawingPoly(CSnowGroomer::kBoom)[4];
    EXPECT_NEAR(boom.Northing(), 0.997, 1e-9);
    EXPECT_NEAR(boom.Elevation(), 0.05, 1e-9);
  }
}

TEST(SnowGroomerDrawing, AnAntennaOnTheGroundLineFlattensTheSideOutlines)
{
  Fixture f(Spec(3.6, 2.0, 0.0, 0.5, 0.25));
  for (int list : {CSnowGroomer::kUpperBody, CSnowGroomer::kLowerBody, CSnowGroomer::kWindows, CSnowGroomer::kTrack,
                   CSnowGroomer::kTillerArm, CSnowGroomer::kTiller})
    for (CGeoPoint p : f.groomer.DrawingPoly(list))
      EXPECT_EQ(p.Elevation(), 0.0) << list;
}

TEST(SnowGroomerDrawing, ThePlanViewShowsTheBodyAndWarnsOnlyOfAnOfflineSensor)
{
  Fixture f(Spec(3.6, 2.069, 1.5, 0.5, 0.25));
  CGeo7PTrans body = f.groomer.Body();
  {
    drawtest::Canvas canvas(1000, 1000, kBackground);
    f.groomer.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &f.plan);
    EXPECT_EQ(canvas.Count(kWarning), 0);
    EXPECT_EQ(canvas.Count(kWhite), 0) << "not anchored: no cable";
    CGeoPoint unchanged = f.groomer.BodyCenterDrawn();
    EXPECT_EQ(unchanged.Northing(), 0.0);
    const drawtest::Box drawn = canvas.BoxOf(f.groomer.GetBodyColor());
    // The body colour fills the body outline and the rear tiller.
    const drawtest::Box expected =
        drawtest::Joined(drawtest::MappedBox(f.plan, f.groomer.DrawingPoly(CSnowGroomer::kBodyOutline), &body),
                         drawtest::MappedBox(f.plan, f.groomer.DrawingPoly(CSnowGroomer::kRearTiller), &body));
    ASSERT_FALSE(drawn.Empty());
    EXPECT_NEAR(drawn.left, expected.left, kPixelSlack);
    EXPECT_NEAR(drawn.right, expected.right, kPixelSlack);
    EXPECT_NEAR(drawn.top, expected.top, kPixelSlack);
    EXPECT_NEAR(drawn.bottom, expected.bottom, kPixelSlack);
  }
  // Each sensor offline in turn outlines the blade with the warning pen; the simulator does not.
  for (int which = 0; which < 3; ++which) {
    ScriptedAttitudeSensor sensor;
    sensor.online = false;
    f.groomer.SetAttitudeSensors(which == 0 ? &sensor : nullptr, which == 1 ? &sensor : nullptr,
                                 which == 2 ? &sensor : nullptr);
    drawtest::Canvas canvas(1000, 1000, kBackground);
    f.groomer.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &f.plan);
    EXPECT_GT(canvas.Count(kWarning), 0) << which;
    sensor.online = true;
    drawtest::Canvas again(1000, 1000, kBackground);
    f.groomer.DrawPlanToDC(again.Dc(), kBackground, &drawtest::PlanView::Map, &f.plan);
    EXPECT_EQ(again.Count(kWarning), 0) << which;
    f.groomer.SetAttitudeSensors(nullptr, nullptr, nullptr);
  }
}

TEST(SnowGroomerDrawing, TheWinchCableRunsFromTheBodyCentreToTheAnchorOnlyWhileAnchored)
{
  Fixture f(Spec(3.6, 2.069, 1.5, 0.5, 0.25));
  f.groomer.SetAnchorPoint(CGeoPoint(996.0, 1998.0, 30.0));
  drawtest::Canvas canvas(1000, 1000, kBackground);
  f.groomer.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &f.plan);
  CGeoPoint centre;
  ASSERT_TRUE(f.groomer.BodyCenterPOI(centre, true));
  CGeoPoint drawnFrom = f.groomer.BodyCenterDrawn();
  EXPECT_NEAR(drawnFrom.Northing(), centre.Northing(), 1e-9);
  EXPECT_NEAR(drawnFrom.Easting(), centre.Easting(), 1e-9);
  const drawtest::Box cable = canvas.BoxOf(kWhite);
  ASSERT_FALSE(cable.Empty());
  // The cable runs from the body centre's pixel to the anchor's (x 300, y 900) below the machine.
  const double centreX = 500 + (centre.Easting() - 2000.0) * kPixelsPerMetre;
  const double centreY = 500 - (centre.Northing() - 1000.0) * kPixelsPerMetre;
  EXPECT_NEAR(cable.bottom, 900, kPixelSlack);
  EXPECT_NEAR(cable.top, centreY, kPixelSlack);
  EXPECT_NEAR(cable.left, std::min(centreX, 300.0), kPixelSlack);
  EXPECT_NEAR(cable.right, std::max(centreX, 300.0), kPixelSlack);

  f.groomer.SetAnchorPoint(CGeoPoint());
  drawtest::Canvas released(1000, 1000, kBackground);
  f.groomer.DrawPlanToDC(released.Dc(), kBackground, &drawtest::PlanView::Map, &f.plan);
  EXPECT_EQ(released.Count(kWhite), 0);
}

TEST(SnowGroomerDrawing, TheProfileViewWarnsOfAnOfflineBodySensorOnTheUpperBody)
{
  Fixture f(Spec(3.6, 2.069, 2.9, 0.5, 0.25));
  CGeo7PTrans view = Fixture::ProfileTrans();
  drawtest::Canvas canvas(1000, 1200, kBackground);
  f.groomer.DrawProfileToDC(canvas.Dc(), kBackground, view);
  EXPECT_EQ(canvas.Count(kWarning), 0);
  const int bodyPixels = canvas.Count(f.groomer.GetBodyColor());
  EXPECT_GT(bodyPixels, 0);
  EXPECT_GT(canvas.Count(RGB(60, 60, 60)), 0) << "boom, tiller, lower body and blade";

  ScriptedAttitudeSensor sensor;
  sensor.online = false;
  f.groomer.SetAttitudeSensors(&sensor, nullptr, nullptr);
  drawtest::Canvas warned(1000, 1200, kBackground);
  f.groomer.DrawProfileToDC(warned.Dc(), kBackground, view);
  EXPECT_GT(warned.Count(kWarning), 0);
  f.groomer.SetAttitudeSensors(nullptr, nullptr, nullptr);
}

TEST(SnowGroomerDrawing, TheSectionShowsTheBladeWithItsWingsOrTheBodyWithItsCab)
{
  for (const wchar_t* primary : {L"Blade", L"Body"}) {
    SCOPED_TRACE(CStringA(primary).GetString());
    GroomerFileSpec spec = Spec(3.6, 2.069, 1.5, 0.5, 0.25);
    spec.elevationImplement = primary;
    Fixture f(spec);
    CGeo7PTrans view = Fixture::SectionTrans();
    drawtest::Canvas canvas(1000, 1000, kBackground);
    f.groomer.DrawSectionToDC(canvas.Dc(), kBackground, view);
    const drawtest::Box grey = canvas.BoxOf(kGrey);
    ASSERT_FALSE(grey.Empty());
    const bool blade = CString(primary) == L"Blade";
    const double wings = blade ? 2.0 * f.groomer.Blade()->ScoopWidth() : 0.0;
    EXPECT_NEAR(grey.right - grey.left, (3.6 + wings) * kPixelsPerMetre, kPixelSlack);
    EXPECT_EQ(canvas.Count(f.groomer.GetBodyColor()) > 0, !blade) << "the cab block in the body colour";
  }
}

} // namespace groomer_drawing_test
