// The dual paver drawn into plan, profile and section canvases: the error text's size by its
// length, the screed outline through each side's frame (both through the left one for the
// two-antenna receiver in the elevation-elevation mode), the steering points only for a
// controller that steers by them, the sensors' crosses in their colours, the thickness sensors'
// X, the body outlines from the dimensions and the section's body and triangles.
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/PlanWndTestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <numbers>
#include <thread>

using namespace pavertest;

namespace platform::gui {
// Declared by hand here; the plan window test calls it before it shows its window.
void UseHeadlessDisplay(int width, int height);
}

namespace dualpaverdrawtest {

// The tests find the parts of a drawing by exact colour, counting pixels or probing single ones,
// so each part under test needs a colour that differs from this background.
constexpr COLORREF kBackground = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255); // the complement of the black background
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kLightGrey = RGB(160, 160, 160);

// A frame that only moves points: no rotation and a scale of 1. The constructor takes the east
// shift before the north one, the reverse of this helper's order, so Shifted(1.0, -4.0) moves a
// point 1 m north and 4 m west.
CGeo7PTrans Shifted(double north, double east)
{
  const geo_nee origin{0.0, 0.0, 0.0};
  return CGeo7PTrans(origin, 0.0, 0.0, 0.0, east, north, 0.0, 1.0, 0.0, 0.0);
}

// 20 pixels a metre about the grid point (north0, east0) at the canvas centre.
drawtest::PlanView Plan(double north0 = 0.0, double east0 = 0.0)
{
  drawtest::PlanView view;
  view.scale = 20.0;
  // Half of the 400 by 400 canvases the plan tests use. At 20 pixels a metre a canvas spans 20 m,
  // so a point must lie within 10 m of the centre, north and east, to be seen.
  view.x0 = 200;
  view.y0 = 200;
  view.north0 = north0;
  view.east0 = east0;
  return view;
}

// Gives the pixel where a grid point should appear, using the same Map function the tests hand to
// DrawPlanToDC. Expected and drawn pixels therefore round alike and can be compared exactly, but
// an error in Map itself would not show up here. With a trans, the point goes through that side's
// frame first.
POINT Mapped(drawtest::PlanView& view, CGeoPoint point, CGeo7PTrans* trans = nullptr)
{
  POINT at{};
  drawtest::PlanView::Map(&view, point, trans, at);
  return at;
}

// A station at a place the test sets.
class PlacedStation : public CKorvelmMC {
public:
  PlacedStation(const CString& name, CXMLMachineFile& file) : CKorvelmMC(name, file, nullptr) {}
  // Reports success whatever the place is, so the paver takes the station as having a position
  // from the start. A test that needs a sensor without one uses the fixed receiver and its valid
  // flag instead.
  bool GetPosition(CGeoPoint& out) override
  {
    out = position;
    return true;
  }
  CGeoPoint position{0.0, 0.0, 0.0};
};

} // namespace dualpaverdrawtest

using namespace dualpaverdrawtest;

// Draws the expected picture independently and compares whole canvases, so size, place, colour and
// font are checked together. Ten and eleven characters sit on either side of the change from 48 to
// 36 points.
TEST(DualPaverDrawing, TheErrorTextIsLargeUpToTenCharacters)
{
  // The text as the paver must draw it: red, transparent, in Arial of the size given, centred on
  // one line in its box.
  const auto reference = [](const CString& text, int points, drawtest::Canvas& canvas) {
    CFont font;
    // CreatePointFont takes tenths of a point, so 48 points is passed as 480. The canvas's own
    // context is given so that the size is worked out for the device it is drawn on.
    font.CreatePointFont(points * 10, L"Arial", canvas.Dc());
    CFont* previous = canvas.Dc()->SelectObject(&font);
    canvas.Dc()->SetTextColor(kRed);
    canvas.Dc()->SetBkMode(TRANSPARENT);
    // The box is 600 pixels wide from 20 to 620, so its middle is at 320, the middle of the 640
    // pixel canvas.
    RECT box{20, 292, 620, 432};
    // DT_VCENTER has an effect only together with DT_SINGLELINE, so the two flags must stay
    // together.
    canvas.Dc()->DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font must be out of the context before the local CFont is destroyed at the end of the
    // lambda, because GDI does not delete a font that is still selected.
    canvas.Dc()->SelectObject(previous);
  };
  struct Case {
    const char* label;
    CString text;
    int points; // 0: nothing drawn
  };
  const Case cases[] = {
      {"ten characters", L"HHHHHHHHHH", 48},
      {"eleven characters", L"HHHHHHHHHHH", 36},
      {"one character", L"E", 48},
      {"a long message", L"Prism separation error", 36},
      {"no message", L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakePaverFromFile(PaverFileSpec());
    made.paver->errorText = c.text;
    drawtest::Canvas canvas(640, 480, kBackground);
    // Blue and OPAQUE are the opposite of the red and transparent the text needs. A paver that
    // relied on the caller's settings would draw a different picture, and one that left its own
    // behind would fail the checks at the end.
    canvas.Dc()->SetTextColor(kBlue);
    canvas.Dc()->SetBkMode(OPAQUE);
    CFont* font = canvas.Dc()->GetCurrentFont();
    made.paver->DrawPlanErrorText(canvas.Dc(), nullptr, nullptr);
    // With no message every one of the 640 * 480 pixels must still be background; there is no
    // reference picture to compare with, so the rest of the case is skipped.
    if (c.points == 0) {
      EXPECT_EQ(canvas.Count(kBackground), 640 * 480);
      continue;
    }
    drawtest::Canvas expected(640, 480, kBackground), other(640, 480, kBackground);
    reference(c.text, c.points, expected);
    // The same text at the size that would be wrong. The canvas must differ from it, which shows
    // that the comparison can really tell 48 points from 36.
    reference(c.text, c.points == 48 ? 36 : 48, other);
    EXPECT_GT(canvas.Count(kRed), 0);
    EXPECT_TRUE(canvas.SameAs(expected));
    EXPECT_FALSE(canvas.SameAs(other));
    // The device context's text colour, background mode and font are the caller's again.
    EXPECT_EQ(canvas.Dc()->SetTextColor(kBlue), kBlue);
    // SetTextColor and SetBkMode return the value they replace, so setting the expected value once
    // more also reads what the paver left behind.
    EXPECT_EQ(canvas.Dc()->SetBkMode(OPAQUE), OPAQUE);
    EXPECT_EQ(canvas.Dc()->GetCurrentFont(), font);
  }
}

// Gives the two sides clearly different frames and checks at which of the possible pixels the
// screed's corners come out. Only the first case sends the right edge through the left frame;
// changing either the mount or the mode brings back the right one.
TEST(DualPaverDrawing, TheScreedOutlineGoesThroughEachSidesFrame)
{
  struct Case {
    const char* label;
    SensorMountPoint mount;
    unsigned mode;
    bool rightThroughLeft;
  };
  const Case cases[] = {
      {"both antennas, elevation and elevation", SMP_IMPLEMENT_LEFT_AND_RIGHT, 13007, true},
      {"both antennas, slope and elevation", SMP_IMPLEMENT_LEFT_AND_RIGHT, 13008, false},
      {"dual sensors, elevation and elevation", SMP_DUAL_SENSORS, 13007, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.mount = c.mount;
    auto made = MakePaverFromFile(spec);
    TestPaver& paver = *made.paver;
    paver.CurrentMode() = c.mode;
    // The two frames lie 4 m apart in northing and 6 m in easting, which is 80 and 120 pixels. A
    // corner sent through the wrong frame therefore lands far from where it is expected.
    paver.recording->leftTrans = Shifted(1.0, -4.0);
    paver.recording->rightTrans = Shifted(-3.0, 2.0);
    drawtest::Canvas canvas(400, 400, kBackground);
    drawtest::PlanView view = Plan();
    CPen* pen = canvas.Dc()->GetCurrentPen();
    CBrush* brush = canvas.Dc()->GetCurrentBrush();
    paver.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    // The pen and brush are the caller's again.
    EXPECT_EQ(canvas.Dc()->GetCurrentPen(), pen);
    EXPECT_EQ(canvas.Dc()->GetCurrentBrush(), brush);

    CGeoPoint left, right;
    paver.Screed()->LeftEdge(left, false, false);
    paver.Screed()->RightEdge(right, false, false);
    // The signed step in northing from an edge to its other corner. When the control is at the
    // front the rest of the screed lies behind the edge, so the step is negative.
    const double length =
        paver.Screed()->BladeControlAtFront() ? -paver.Screed()->Length() : paver.Screed()->Length();
    CGeo7PTrans leftTrans = *paver.recording->leftTrans, rightTrans = *paver.recording->rightTrans;
    // The frame the right edge must go through in this case; otherSide is the one it must not use.
    CGeo7PTrans& rightSide = c.rightThroughLeft ? leftTrans : rightTrans;
    CGeo7PTrans& otherSide = c.rightThroughLeft ? rightTrans : leftTrans;
    const CGeoPoint leftBack(left.Northing() + length, left.Easting(), left.Elevation());
    const CGeoPoint rightBack(right.Northing() + length, right.Easting(), right.Elevation());
    for (POINT corner : {Mapped(view, left, &leftTrans), Mapped(view, leftBack, &leftTrans),
                         Mapped(view, right, &rightSide), Mapped(view, rightBack, &rightSide)})
      EXPECT_TRUE(canvas.Is(corner.x, corner.y, kLightGrey)) << corner.x << "," << corner.y;
    // The right edge through the wrong frame. Without this check, a paver that drew the outline
    // through both frames would pass.
    const POINT notThere = Mapped(view, right, &otherSide);
    EXPECT_FALSE(canvas.Is(notThere.x, notThere.y, kLightGrey));
  }
}

// Lets the propulsion work out its steering point and then looks for a white cross there. The
// three cases separate the two conditions: the controller must steer by points and there must be a
// road.
TEST(DualPaverDrawing, SteeringPointsShowOnlyForAControllerThatSteersByThem)
{
  struct Case {
    const char* label;
    const wchar_t* controller;
    bool road;
    bool crosses;
  };
  const Case cases[] = {
      {"steering controller with a road", L"Gomaco G+", true, true},
      {"steering controller without a road", L"Gomaco G+", false, false},
      {"Zuzizoru with a road", L"Zuzizoru", true, false},
  };
  // Built once for all cases and declared outside the loop, because each paver is given only the
  // raw pointer and the road has to outlive it.
  auto road = steeringtest::ThroughRD3(*steeringtest::StraightRoad());
  ASSERT_TRUE(road);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.controlType = c.controller;
    auto made = MakePaverFromFile(spec);
    TestPaver& paver = *made.paver;
    if (c.road)
      paver.SetSteeringSurface(road.get(), true);
    // The propulsion works out its steering points 20 m up the road, 1 m off it.
    CGeoPoint at(steeringtest::kN0 + 20.0, steeringtest::kE0 + 1.0, 0.0);
    double fe = 0.0, re = 0.0, fs = 0.0, st = 0.0, radius = 0.0;
    CPropulsion* propulsion = paver.CurrentPropulsion();
    // Switched on in every case, so a missing cross comes from the controller or the missing road
    // and not from steering being disallowed.
    propulsion->SetAllowAlignmentSteering(true);
    // Called for its effect on the propulsion: the values it returns are not used, but
    // FrontSoftWandPoint is read afterwards. The order of these two calls matters.
    propulsion->CrossTrack(at, 0.0, fe, re, fs, st, radius, 1.0, 1.0);
    CGeoPoint front = propulsion->FrontSoftWandPoint();
    drawtest::Canvas canvas(400, 400, kBackground);
    drawtest::PlanView view = Plan(steeringtest::kN0 + 20.0, steeringtest::kE0);
    paver.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    // With no usable grid point there is no pixel to probe. The case must then be one that expects
    // no crosses, and the canvas must hold no white at all.
    if (!front.Ok2DGrid()) {
      EXPECT_FALSE(c.crosses) << "the propulsion has no steering point";
      EXPECT_EQ(canvas.Count(kWhite), 0);
      continue;
    }
    const POINT p = Mapped(view, front);
    bool cross = true;
    // Probes all four arms halfway and at 10 pixels. One missing pixel makes cross false, so part
    // of a cross does not count as one.
    for (int d : {-10, -5, 5, 10})
      cross = cross && canvas.Is(p.x + d, p.y, kWhite) && canvas.Is(p.x, p.y + d, kWhite);
    EXPECT_EQ(cross, c.crosses);
    if (!c.crosses) {
      // Looks at the whole canvas, so a cross drawn at some other place is caught too.
      EXPECT_EQ(canvas.Count(kWhite), 0);
    }
  }
}

TEST(DualPaverDrawing, SensorsAreGreenForATotalStationAndRedOtherwise)
{
  // A station on the left and a heading receiver on the right: the station's cross is green,
  // the receiver's red.
  PaverFileSpec spec;
  spec.sensorFamily = L"TotalStation+GPS";
  spec.mount = SMP_IMPLEMENT_LEFT;
  auto made = MakePaverFromFile(spec);
  TestPaver& paver = *made.paver;
  paver.UseFixedReceivers(*made.file);
  auto* station = new PlacedStation(L"Implement Left", *made.file);
  station->position = CGeoPoint(3.0, -5.0, 0.0);
  paver.UseLeftStations(station, nullptr, nullptr);
  // Makes sure the station really is the primary sensor before its colour is judged; otherwise a
  // wrong set-up would look like a drawing error.
  ASSERT_EQ(paver.Primary(), static_cast<CPositionSensor*>(station));
  ASSERT_TRUE(paver.fixedSecondary);
  paver.fixedSecondary->position = CGeoPoint(-4.0, 6.0, 0.0);
  paver.fixedSecondary->valid = true;
  drawtest::Canvas canvas(400, 400, kBackground);
  drawtest::PlanView view = Plan();
  paver.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  struct Cross {
    CGeoPoint point;
    COLORREF colour;
  };
  for (const Cross& c : {Cross{station->position, kGreen}, Cross{paver.fixedSecondary->position, kRed}}) {
    const POINT p = Mapped(view, c.point);
    // Each arm reaches 10 pixels from the centre, and the check at 11 below fixes its end. The
    // pixels are probed in all four directions.
    for (int d : {-10, -3, 3, 10}) {
      EXPECT_TRUE(canvas.Is(p.x + d, p.y, c.colour)) << d;
      EXPECT_TRUE(canvas.Is(p.x, p.y + d, c.colour)) << d;
    }
    EXPECT_FALSE(canvas.Is(p.x + 11, p.y, c.colour));
  }
  EXPECT_EQ(canvas.Count(kYellow), 0) << "no thickness sensors";
}

// Has the same set-up as the test before it, but the receiver's valid flag is false.
TEST(DualPaverDrawing, ASensorWithoutAPositionDrawsNoCross)
{
  // A station on the left with its place and a receiver on the right that has none (it never
  // connected, or its link went): only the station is marked; the receiver's unset place, which
  // maps to the grid origin, holds no cross.
  PaverFileSpec spec;
  spec.sensorFamily = L"TotalStation+GPS";
  spec.mount = SMP_IMPLEMENT_LEFT;
  auto made = MakePaverFromFile(spec);
  TestPaver& paver = *made.paver;
  paver.UseFixedReceivers(*made.file);
  auto* station = new PlacedStation(L"Implement Left", *made.file);
  station->position = CGeoPoint(3.0, -5.0, 0.0);
  paver.UseLeftStations(station, nullptr, nullptr);
  ASSERT_TRUE(paver.fixedSecondary);
  paver.fixedSecondary->position = CGeoPoint();
  paver.fixedSecondary->valid = false;
  drawtest::Canvas canvas(400, 400, kBackground);
  drawtest::PlanView view = Plan();
  paver.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  const POINT placed = Mapped(view, station->position);
  // Shows that sensors were drawn at all; without it, the checks for missing red would also pass
  // on an empty plan.
  EXPECT_TRUE(canvas.Is(placed.x + 10, placed.y, kGreen));
  const POINT origin = Mapped(view, CGeoPoint(0.0, 0.0, 0.0));
  for (int d : {-10, -3, 3, 10}) {
    EXPECT_FALSE(canvas.Is(origin.x + d, origin.y, kRed)) << d;
    EXPECT_FALSE(canvas.Is(origin.x, origin.y + d, kRed)) << d;
  }
}

// Draws through the real plan window, not through the support code's Map, so the expected pixels
// are worked out by hand and the window's own mapping is tested as well.
TEST(DualPaverDrawing, ThePlanWindowShowsTheSensorsAndTheScreedAtTheirPixels)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  PaverFileSpec spec;
  spec.sensorFamily = L"TotalStation+GPS";
  spec.mount = SMP_IMPLEMENT_LEFT;
  auto made = MakePaverFromFile(spec);
  TestPaver& paver = *made.paver;
  paver.UseFixedReceivers(*made.file);
  auto* station = new PlacedStation(L"Implement Left", *made.file);
  // At 10 pixels a metre about (100, 100), 5 m west and 3 m north give x = 100 - 50 = 50 and y =
  // 100 - 30 = 70. The receiver at 4 m south and 6 m east comes out at (160, 140) in the same way.
  station->position = CGeoPoint(3.0, -5.0, 0.0);
  paver.UseLeftStations(station, nullptr, nullptr);
  paver.fixedSecondary->position = CGeoPoint(-4.0, 6.0, 0.0);
  paver.fixedSecondary->valid = true;
  paver.recording->leftTrans = Shifted(-2.0, 0.0);
  paver.recording->rightTrans = Shifted(-2.0, 0.0);

  // The view centred on the grid origin at (100, 100), 10 pixels a metre, north up.
  planwndtest::TestPlanWnd window;
  ASSERT_TRUE(window.ShowAt(200, 200, 0.0, 0.0, 10.0, kBackground));
  window.SetMachine(&paver);
  window.DrawMachines();
  // A colour at the pixel or next to it (the window rounds its own way).
  const auto near = [&](int x, int y, COLORREF colour) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (window.Pixel(x + dx, y + dy) == colour)
          return true;
    return false;
  };
  struct Cross {
    int x, y;
    COLORREF colour;
  };
  for (const Cross& c : {Cross{50, 70, kGreen}, Cross{160, 140, kRed}}) {
    // Stops at 9 so that the one pixel of tolerance does not reach past the end of a 10 pixel arm.
    for (int d : {-9, -4, 4, 9}) {
      EXPECT_TRUE(near(c.x + d, c.y, c.colour)) << c.x << "," << c.y << " " << d;
      EXPECT_TRUE(near(c.x, c.y + d, c.colour)) << c.x << "," << c.y << " " << d;
    }
  }
  // The screed's outline, 2 m south of the origin through both sides' frames.
  CGeoPoint left;
  paver.Screed()->LeftEdge(left, false, false);
  const CRect grey = window.BoxOf(kLightGrey);
  // A box whose left is beyond its right holds no grey pixel, so the measurements below would mean
  // nothing.
  ASSERT_LE(grey.left, grey.right);
  EXPECT_NEAR(grey.left, 100 + left.Easting() * 10.0, 3.0);
  // The edge lies 2 m south, so at 100 + 20 = 120, and the outline runs up from there by the
  // screed's length. Its middle is half a length higher, which is Length() * 5 at 10 pixels a
  // metre: a 1 m screed would give 115.
  EXPECT_NEAR((grey.top + grey.bottom) / 2.0, 100 + 2.0 * 10.0 - paver.Screed()->Length() * 5.0, 6.0);
  // The window was given a plain pointer to the paver, so it is taken back before the test's
  // objects are destroyed.
  window.SetMachine(nullptr);
}

TEST(DualPaverDrawing, TheThicknessSensorsAreYellowXs)
{
  PaverFileSpec spec;
  spec.sensorFamily = L"Quolvern";
  spec.mount = SMP_IMPLEMENT_LEFT;
  auto made = MakePaverFromFile(spec);
  TestPaver& paver = *made.paver;
  // Puts the two sensors well apart, so that their marks do not overlap on the canvas. The places
  // are then read back from the screed, not assumed from these offsets.
  paver.Screed()->SetSonicOffsets(1.0, -6.0, 1.0, 6.0);
  CGeoPoint left, right;
  ASSERT_TRUE(paver.Screed()->LeftSonicEdge(left, true));
  ASSERT_TRUE(paver.Screed()->RightSonicEdge(right, true));
  drawtest::Canvas canvas(400, 400, kBackground);
  drawtest::PlanView view = Plan();
  paver.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  for (const CGeoPoint& point : {left, right}) {
    const POINT p = Mapped(view, point);
    // Both diagonals are probed on either side of the centre: d with d gives one stroke, d with -d
    // the other.
    for (int d : {-8, -4, 4, 8}) {
      EXPECT_TRUE(canvas.Is(p.x + d, p.y + d, kYellow)) << d;
      EXPECT_TRUE(canvas.Is(p.x + d, p.y - d, kYellow)) << d;
    }
    // A pixel straight to the side of the centre would be yellow in an upright cross but lies
    // between the strokes of an X.
    EXPECT_FALSE(canvas.Is(p.x + 4, p.y, kYellow)) << "an X, not a cross";
  }
}

TEST(DualPaverDrawing, TheBodyOutlinesFollowTheDimensions)
{
  auto made = MakePaverFromFile(PaverFileSpec());
  TestPaver& paver = *made.paver;
  // The outlines must be built before DrawingPolys is read, since they come from the paver's
  // dimensions at the time of this call.
  paver.CreateDrawingPolys();
  const auto polys = paver.DrawingPolys();
  const double length = paver.Length();
  const double ahead = paver.Screed()->SensorOffsetAhead(), above = paver.Screed()->SensorOffsetAbove();
  ASSERT_GT(length, 0.0);
  struct P {
    double n, e, z;
  };
  // The rear end and the reference height of the body, measured from the sensor. With a length of
  // 4 and an offset ahead of 1, bn is -(1 + 2) = -3 and the front end is at -3 + 4 = 1.
  const double bn = -(ahead + length * 0.5), bz = -above;
  // The side view from the lower rear corner, over the top, to the lower front corner. The top
  // drops from 1.5 to 1.2 over the front half. The first point is not repeated at the end, unlike
  // in the plan outline below.
  const P profile[] = {{bn, 0.0, bz + 0.4},
                       {bn, 0.0, bz + 1.5},
                       {bn + length * 0.5, 0.0, bz + 1.5},
                       {bn + length, 0.0, bz + 1.2},
                       {bn + length, 0.0, bz + 0.4}};
  // Stops the test on a wrong size, because the loop indexes five points without a further check.
  ASSERT_EQ(polys[0].size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    CGeoPoint p = polys[0][i];
    EXPECT_NEAR(p.Northing(), profile[i].n, 1e-12) << i;
    EXPECT_NEAR(p.Easting(), profile[i].e, 1e-12) << i;
    EXPECT_NEAR(p.Elevation(), profile[i].z, 1e-12) << i;
  }
  CGeoPoint edge;
  paver.Screed()->LeftEdge(edge, false, false);
  const double across = paver.ScreedRearOffset() + paver.ScreedFrontOffset();
  // Centres a body of width across in a 3 m span that starts at the left edge. With an edge at
  // -1.5 and a width of 2, pe is -1.5 + 0.5 = -1, and the other side is at 1.
  const double pn = edge.Northing() + length * 0.5, pe = edge.Easting() + (3.0 - across) * 0.5;
  const P plan[] = {
      {pn, pe, 0}, {pn - length, pe, 0}, {pn - length, pe + across, 0}, {pn, pe + across, 0}, {pn, pe, 0}};
  ASSERT_EQ(polys[6].size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    CGeoPoint p = polys[6][i];
    EXPECT_NEAR(p.Northing(), plan[i].n, 1e-12) << i;
    EXPECT_NEAR(p.Easting(), plan[i].e, 1e-12) << i;
  }
  // These entries have no outline for this paver and must stay empty.
  for (int i : {2, 5, 7})
    EXPECT_TRUE(polys[i].empty()) << i;
}

TEST(DualPaverDrawing, ProfileAndSectionFillTheBodyAndMarkTheScreed)
{
  // Differs from every other colour the tests look for, so each pixel counted in it belongs to the
  // body's fill.
  constexpr COLORREF kFill = RGB(10, 200, 30);
  struct Case {
    const char* label;
    bool bladeControl;
  };
  const Case cases[] = {{"with the control point", true}, {"without it", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakePaverFromFile(PaverFileSpec());
    TestPaver& paver = *made.paver;
    paver.SetBodyFillColour(kFill);
    // Set before the outlines are built and drawn; the assertion below confirms that the paver
    // sees the choice.
    paver.Screed()->EnableBladeControl(c.bladeControl);
    ASSERT_EQ(paver.BladeControlInUse(), c.bladeControl);
    paver.CreateDrawingPolys();

    // Profile: the machine's side at 20 pixels a metre (north to the right, up to the top).
    const geo_nee origin{0.0, 0.0, 0.0};
    CGeo7PTrans side(origin, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    // The same frame with its origin moved to 200, the middle of the canvas, and a scale of 20
    // pixels a metre.
    side.Set(origin, 0.0, 0.0, 0.0, 200.0, 200.0, 200.0, 20.0, 0.0, 0.0);
    drawtest::Canvas profile(400, 400, kBackground);
    paver.DrawProfileToDC(profile.Dc(), kBackground, side);
    EXPECT_GT(profile.Count(kFill), 0);

    // Section: across the machine, east to the right, 20 pixels a metre.
    CGeo7PTrans across(origin, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    // The quarter turn makes the frame look across the machine instead of along it.
    across.Set(origin, std::numbers::pi / 2, 0.0, 0.0, 200.0, 200.0, 200.0, 20.0, 0.0, 0.0);
    drawtest::Canvas section(400, 400, kBackground);
    paver.DrawSectionToDC(section.Dc(), kBackground, across);
    EXPECT_GT(section.Count(kFill), 0);
    // Takes a point through the section's frame to its pixel: the transformed east is x and north
    // is y. The cast cuts off the fraction, so the result can be up to a pixel from a rounded one.
    const auto at = [&](CGeoPoint point) {
      geo_nee p{};
      point.GetGrid(p);
      across.Transform(p);
      return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)};
    };
    CGeoPoint l, r;
    paver.Screed()->LeftEdge(l, true, false);
    paver.Screed()->RightEdge(r, true, false);
    // A red triangle over each edge: its tip at the edge, its base 7 units above.
    for (const POINT& p : {at(l), at(r)}) {
      // Smaller y is higher on the screen. The first pixel is on the triangle's axis; the second,
      // 5 to the left, is inside only near the base, so the pair tells a triangle with its tip
      // down from a thin line or one turned over.
      EXPECT_TRUE(section.Is(p.x, p.y - 4, kRed)) << p.x << "," << p.y;
      EXPECT_TRUE(section.Is(p.x - 5, p.y - 6, kRed)) << p.x << "," << p.y;
    }
    // Blue must appear with the control point and be absent without it, so both directions are
    // checked.
    EXPECT_EQ(section.Count(kBlue) > 0, c.bladeControl);
  }
}

// First checks the averaging lines with one thread, then draws them repeatedly while another
// thread replaces them. The single-threaded part fixes what a whole line looks like before timing
// comes into it.
TEST(DualPaverDrawing, TheAveragingLinesAreDrawnWhileTheEventThreadRebuildsThem)
{
  auto made = MakePaverFromFile(PaverFileSpec());
  TestPaver& paver = *made.paver;
  auto* plane = new CGeoPlane;
  plane->SetSlopingPlane(geo_nee{1000, 2000, 100}, std::numbers::pi / 2, 0.0, 0.0);
  const auto surface = std::make_unique<CGeoSurface>(plane, geosurf_Plane);
  paver.SetElevationSurface(surface.get(), false);
  // The samples follow the bearing, so both lines run along the easting and only their northing
  // tells left from right.
  paver.bearing = std::numbers::pi / 2; // east
  // The averaging moves its point to one step past the last sample: each call takes a copy.
  const CGeoPoint leftPoint(1005.0, 2010.0, 0.0), rightPoint(995.0, 2010.0, 0.0);
  CGeoPoint left = leftPoint, right = rightPoint;
  paver.AverageDesign(41, 0.1, left, true);
  paver.AverageDesign(41, 0.1, right, false);

  // Each side's samples as a line of the background's complement, 4.1 m long about its point.
  drawtest::PlanView view = Plan(1000.0, 2010.0);
  {
    drawtest::Canvas canvas(400, 400, kBackground);
    paver.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    for (double north : {1005.0, 995.0}) {
      // The line reaches about 2.05 m either way, from 2007.95 to 2012.05. The probes lie just
      // inside both ends and in the middle, while 2012.5 is about 9 pixels past the end.
      for (double east : {2008.1, 2010.0, 2011.9}) {
        const POINT p = Mapped(view, CGeoPoint(north, east, 0.0));
        EXPECT_TRUE(canvas.Is(p.x, p.y, kWhite)) << north << " " << east;
      }
      const POINT beyond = Mapped(view, CGeoPoint(north, 2012.5, 0.0));
      EXPECT_FALSE(canvas.Is(beyond.x, beyond.y, kWhite));
    }
  }

  // The event thread rebuilds the lines (of 5 and of 41 samples by turns) while the views draw
  // them: every frame shows whole lines.
  std::atomic<bool> stop{false};
  // Counts finished rebuilds of both sides, so that the drawing loop can tell the other thread has
  // really been running. It is atomic because the two threads share it.
  std::atomic<int> rebuilt{0};
  // The thread uses the test's locals by reference, so it must be joined before any of them goes
  // out of scope.
  std::thread events([&] {
    for (int i = 0; !stop.load(); ++i) {
      CGeoPoint left = leftPoint, right = rightPoint;
      // Changing between 5 and 41 samples makes the lines alter in size on every pass, so the
      // drawing meets lists that grow and shrink and not ones rewritten with equal contents.
      paver.AverageDesign(i % 2 ? 5 : 41, 0.1, left, true);
      paver.AverageDesign(i % 2 ? 5 : 41, 0.1, right, false);
      ++rebuilt;
    }
  });
  int frames = 0;
  // Runs until there have been at least 40 frames and at least 40 rebuilds. Counting frames alone
  // could end the test before the other thread had started.
  while (frames < 40 || rebuilt.load() < 40) {
    drawtest::Canvas canvas(400, 400, kBackground);
    paver.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    for (double north : {1005.0, 995.0}) {
      // Only the middle of each line is probed, because it is covered by the short line as well as
      // the long one. The check must not leave the test early: destroying a thread that has not
      // been joined ends the program.
      const POINT p = Mapped(view, CGeoPoint(north, 2010.0, 0.0));
      EXPECT_TRUE(canvas.Is(p.x, p.y, kWhite)) << "frame " << frames;
    }
    ++frames;
  }
  // Must come before the join, as the thread's loop ends only when it sees this flag.
  stop.store(true);
  events.join();
}
