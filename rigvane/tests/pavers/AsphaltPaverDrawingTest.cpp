// The asphalt paver's outlines and its plan, profile and section drawings: the side outline on
// the screed reference seen from the sensor, the track's round ends, the top outline on the left
// track line from the body's dimensions (a four-track paver's left legs), and on a raster the
// parts each dropped controller link turns red, the frames the plan follows by the sides in 3D,
// the screed drawn through the body frame and the view, and the section's control point.
#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "rigvane/tests/pavers/AsphaltPaverViewsSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/PlanWndTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using namespace asphaltviewtest;

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace asphaltdrawtest {

constexpr COLORREF kBackground = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255); // the complement of the black background
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kTrackGrey = RGB(50, 50, 50);
constexpr COLORREF kBody = RGB(10, 200, 30);
constexpr COLORREF kPropulsion = RGB(90, 60, 220);

struct Step {
  double ahead, side, up;
};

void ExpectPoints(const std::vector<CGeoPoint>& points, const std::vector<Step>& expected, const char* what)
{
  SCOPED_TRACE(what);
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    CGeoPoint p = points[i];
    EXPECT_NEAR(p.Northing(), expected[i].ahead, 1e-9) << "point " << i + 1;
    EXPECT_NEAR(p.Easting(), expected[i].side, 1e-9) << "point " << i + 1;
    EXPECT_NEAR(p.Elevation(), expected[i].up, 1e-9) << "point " << i + 1;
  }
}

// R + (ahead, 0, up) for each (ahead, up).
std::vector<Step> FromR(Step r, std::vector<std::pair<double, double>> steps)
{
  std::vector<Step> out;
  for (auto [ahead, up] : steps)
    out.push_back({r.ahead + ahead, r.side, r.up + up});
  return out;
}

// P + (ahead, right, 0) for each (ahead, right).
std::vector<Step> FromP(Step p, std::vector<std::pair<double, double>> steps)
{
  std::vector<Step> out;
  for (auto [ahead, right] : steps)
    out.push_back({p.ahead + ahead, p.side + right, p.up});
  return out;
}

CGeo7PTrans Shifted(double north, double east)
{
  const geo_nee origin{0.0, 0.0, 0.0};
  return CGeo7PTrans(origin, 0.0, 0.0, 0.0, east, north, 0.0, 1.0, 0.0, 0.0);
}

// A view transform: rotated about the first axis by `rotX`, then 20 units a metre about (200, 200).
CGeo7PTrans ViewOf(double rotX)
{
  const geo_nee origin{0.0, 0.0, 0.0};
  CGeo7PTrans view(origin, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  view.Set(origin, rotX, 0.0, 0.0, 200.0, 200.0, 200.0, 20.0, 0.0, 0.0);
  return view;
}

// A screed-frame point through the body frame and a profile view: x the elevation, y the northing.
POINT ProfilePixel(CGeoPoint point, CGeo7PTrans& body, CGeo7PTrans& view)
{
  geo_nee p{};
  point.GetGrid(p);
  body.Transform(p);
  view.Transform(p);
  return POINT{static_cast<LONG>(p.elev), static_cast<LONG>(p.north)};
}

// A grid point through a section view: x the easting, y the northing.
POINT SectionPixel(CGeoPoint point, CGeo7PTrans& view)
{
  geo_nee p{};
  point.GetGrid(p);
  view.Transform(p);
  return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)};
}

CGeoPoint Mean(std::vector<CGeoPoint> points)
{
  double n = 0.0, e = 0.0, z = 0.0;
  for (CGeoPoint& p : points) {
    n += p.Northing();
    e += p.Easting();
    z += p.Elevation();
  }
  const double k = 1.0 / static_cast<double>(points.size());
  return CGeoPoint(n * k, e * k, z * k);
}

// The plan view at 20 pixels a metre, the grid origin at (200, 200).
drawtest::PlanView Plan() { return drawtest::PlanViewAt(0.0, 0.0, 20.0, 200, 200); }

POINT PlanPixel(drawtest::PlanView& view, CGeoPoint point, CGeo7PTrans* frame)
{
  POINT at{};
  drawtest::PlanView::Map(&view, point, frame, at);
  return at;
}

// A paver on legs 4.75 m ahead and 1.25 m either side: a body of 10 by 2.5, filled in the test's
// colours.
MadeAsphalt MakeBodyPaver(pavertest::PaverFileSpec spec = {})
{
  MadeAsphalt made = MakeAsphaltPaver(spec, TwoTrackLegs(4.75, -1.25, 1.25));
  made.paver->SetBodyColor(kBody);
  made.paver->SetPropulsionColor(kPropulsion);
  return made;
}

// A station at a place the test sets.
class PlacedStation : public CKorvelmMC {
public:
  PlacedStation(const CString& name, CXMLMachineFile& file) : CKorvelmMC(name, file, nullptr) {}
  bool GetPosition(CGeoPoint& out) override
  {
    out = position;
    return true;
  }
  bool Installed() override { return true; }
  CGeoPoint position{0.0, 0.0, 0.0};
};

// A receiver at a place the test sets.
class PlacedReceiver : public pavertest::FixedReceiver {
public:
  using FixedReceiver::FixedReceiver;
  bool Installed() override { return true; }
};

// Whether a "+" of `arm` pixels in `colour` stands at the pixel.
bool CrossAt(const drawtest::Canvas& canvas, POINT p, int arm, COLORREF colour)
{
  bool cross = true;
  for (int d : {-arm, -arm / 2, arm / 2, arm})
    cross = cross && canvas.Is(p.x + d, p.y, colour) && canvas.Is(p.x, p.y + d, colour);
  return cross;
}

} // namespace asphaltdrawtest

using namespace asphaltdrawtest;

TEST(AsphaltPaverOutlines, TheSideOutlineStandsOnTheScreedReferenceSeenFromTheSensor)
{
  struct Case {
    const char* label;
    double ahead, above;
  };
  const Case cases[] = {{"sensor over the reference", 0.0, 0.0}, {"sensor ahead and above it", 0.35, 2.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MadeAsphalt made = MakeBodyPaver();
    ViewPaver& paver = *made.paver;
    paver.AsphaltTable()->CImplement::ChangeSensorOffset(c.above, c.ahead, 0.0);
    paver.CreateDrawingPolys();
    const AsphaltPaverOutlines o = paver.Outlines();
    const Step r{-c.ahead, 0.0, -c.above};
    ExpectPoints(o.profileFrame,
                 FromR(r, {{1.148, 0.191}, {1.148, 0.989}, {3.796, 0.989}, {3.796, 0.702}, {5.615, 0.574},
                           {5.615, 0.16}}),
                 "frame");
    ExpectPoints(o.profileRear,
                 FromR(r, {{0, 0}, {0, 1.18}, {0.447, 1.4}, {1.244, 1.4}, {1.244, 0.989}, {0.957, 0.989},
                           {0.957, 0}}),
                 "rear");
    ExpectPoints(o.profileHood, FromR(r, {{1.244, 0.989}, {1.244, 1.531}, {3.796, 1.531}, {3.796, 0.989}}),
                 "hood");
    ExpectPoints(o.profileHopper,
                 FromR(r, {{3.796, 1.531}, {5.71, 1.371}, {5.806, 1.276}, {5.806, 0.542}, {3.796, 0.702}}),
                 "hopper");
    ExpectPoints(o.profileCab, FromR(r, {{2.775, 1.531}, {2.839, 1.946}, {3.764, 1.946}, {3.796, 1.531}}),
                 "cab");
  }
}

TEST(AsphaltPaverOutlines, TheTrackRunsStraightBetweenItsRoundEnds)
{
  MadeAsphalt made = MakeBodyPaver();
  ViewPaver& paver = *made.paver;
  paver.AsphaltTable()->CImplement::ChangeSensorOffset(1.5, 0.25, 0.0);
  paver.CreateDrawingPolys();
  const std::vector<CGeoPoint> track = paver.Outlines().profileTrack;
  ASSERT_EQ(track.size(), 14u);
  const double rn = -0.25, rz = -1.5; // R
  const auto ahead = [&](int i) { return CGeoPoint(track[i - 1]).Northing() - rn; };
  const auto up = [&](int i) { return CGeoPoint(track[i - 1]).Elevation() - rz; };
  // The bottom lies on R's level from 4.913 back to 2.01; the top runs from (2.01, 0.76) to
  // (4.913, 0.54).
  for (auto [i, a, u] : {std::tuple{1, 4.913, 0.0}, std::tuple{2, 2.01, 0.0}, std::tuple{8, 2.01, 0.76},
                         std::tuple{9, 4.913, 0.54}}) {
    EXPECT_NEAR(ahead(i), a, 1e-9) << i;
    EXPECT_NEAR(up(i), u, 1e-9) << i;
  }
  for (const CGeoPoint& p : track)
    EXPECT_NEAR(CGeoPoint(p).Easting(), 0.0, 1e-12);
  // Each end is a half circle through points 30 degrees apart: the rear one of 0.38 about
  // (2.01, 0.38) from point 2 to point 8 behind the wheel's centre, the front one of 0.27 about
  // (4.913, 0.27) from point 9 round to point 1 ahead of it.
  struct End {
    const char* label;
    std::vector<int> points;
    double centreAhead, centreUp, radius, side;
  };
  const End ends[] = {{"rear", {2, 3, 4, 5, 6, 7, 8}, 2.01, 0.38, 0.38, -1.0},
                      {"front", {9, 10, 11, 12, 13, 14, 1}, 4.913, 0.27, 0.27, 1.0}};
  for (const End& end : ends) {
    SCOPED_TRACE(end.label);
    double previous = 0.0;
    for (std::size_t k = 0; k < end.points.size(); ++k) {
      const int i = end.points[k];
      const double da = ahead(i) - end.centreAhead, du = up(i) - end.centreUp;
      EXPECT_NEAR(std::hypot(da, du), end.radius, 1e-9) << i;
      EXPECT_GE(da * end.side, -1e-9) << "point " << i << " lies on its end's side";
      const double angle = std::atan2(du, da);
      if (k > 0) {
        const double turn = std::remainder(angle - previous, 2.0 * std::numbers::pi);
        EXPECT_NEAR(std::abs(turn), std::numbers::pi / 6.0, 1e-9) << i;
      }
      previous = angle;
    }
  }
}

TEST(AsphaltPaverOutlines, TheTopOutlineStandsOnTheLeftTrackLine)
{
  // Legs 4.75 ahead, 1.25 either side (a leg at 0.0 across stands there too): a body of 10 by
  // 2.5; P is the screed's middle moved onto the left track line, or onto the right one (less
  // its offset) for a heading-only right receiver on "Implement Right".
  struct Case {
    const char* label;
    SensorMountPoint mount;
    bool headingOnly;
    double left, right;
    double shift;
  };
  const Case cases[] = {
      {"dual sensors", SMP_DUAL_SENSORS, false, -1.25, 1.25, -1.25},
      {"both legs at 0.0 across", SMP_DUAL_SENSORS, false, 0.0, 0.0, -1.25},
      {"right mount, heading-only secondary", SMP_IMPLEMENT_RIGHT, true, -1.25, 1.25, -1.25},
      {"right mount, secondary giving positions", SMP_IMPLEMENT_RIGHT, false, -1.25, 1.25, -1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    pavertest::PaverFileSpec spec;
    spec.mount = c.mount;
    MadeAsphalt made = MakeAsphaltPaver(spec, TwoTrackLegs(4.75, c.left, c.right));
    ViewPaver& paver = *made.paver;
    ASSERT_DOUBLE_EQ(paver.BodyLength(), 10.0);
    ASSERT_DOUBLE_EQ(paver.BodyWidth(), 2.5);
    paver.Secondary()->SetIsHeadingOnly(c.headingOnly);
    ASSERT_EQ(paver.Secondary()->IsHeadingOnly(), c.headingOnly);
    paver.CreateDrawingPolys();
    CGeoPoint mid;
    ASSERT_TRUE(paver.AsphaltTable()->MidEdge(mid, false));
    const Step p{mid.Northing(), mid.Easting() + c.shift, mid.Elevation()};
    const AsphaltPaverOutlines o = paver.Outlines();
    const double g = 4.75, a = g / 5.0, h = 4.0;
    ExpectPoints(o.planFront, FromP(p, {{5, 0}, {5, 2.5}, {10, 2.5}, {10, 0}}), "front");
    ExpectPoints(o.planMiddle, FromP(p, {{a, 0}, {a, 2.5}, {5, 2.5}, {5, 0}}), "middle");
    ExpectPoints(o.planFrontLine, FromP(p, {{9.9, 0}, {9.9, 2.5}}), "front line");
    ExpectPoints(o.planLeftTrack, FromP(p, {{g - h, -0.2}, {g - h, 0}, {g + h, 0}, {g + h, -0.2}}), "left track");
    ExpectPoints(o.planRightTrack, FromP(p, {{g - h, 2.7}, {g - h, 2.5}, {g + h, 2.5}, {g + h, 2.7}}),
                 "right track");
    ExpectPoints(o.planRear, FromP(p, {{a, 0}, {a, 2.5}, {0, 2.5}, {0, 0}}), "rear");
    EXPECT_TRUE(o.planExtra.empty());
  }
}

TEST(AsphaltPaverOutlines, TheRightTrackLineOfAHeadingOnlyRightReceiverTakesTheRightLegsOffset)
{
  // Legs of unequal offsets tell the two track lines apart: P moves by -right offset for a
  // heading-only receiver on "Implement Right", by the left offset otherwise.
  struct Case {
    const char* label;
    SensorMountPoint mount;
    bool headingOnly;
    double shift;
  };
  const Case cases[] = {
      {"right mount, heading only", SMP_IMPLEMENT_RIGHT, true, -1.6},
      {"left mount, heading only", SMP_IMPLEMENT_LEFT, true, -1.1},
      {"right mount, positions", SMP_IMPLEMENT_RIGHT, false, -1.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    pavertest::PaverFileSpec spec;
    spec.mount = c.mount;
    MadeAsphalt made = MakeAsphaltPaver(spec, TwoTrackLegs(3.0, -1.1, 1.6));
    ViewPaver& paver = *made.paver;
    paver.Secondary()->SetIsHeadingOnly(c.headingOnly);
    ASSERT_EQ(paver.Secondary()->IsHeadingOnly(), c.headingOnly);
    paver.CreateDrawingPolys();
    CGeoPoint mid;
    ASSERT_TRUE(paver.AsphaltTable()->MidEdge(mid, false));
    const std::vector<CGeoPoint> rear = paver.Outlines().planRear;
    ASSERT_EQ(rear.size(), 4u);
    CGeoPoint corner = rear[3]; // P itself
    EXPECT_NEAR(corner.Easting(), mid.Easting() + c.shift, 1e-9);
    EXPECT_NEAR(corner.Northing(), mid.Northing(), 1e-9);
  }
}

TEST(AsphaltPaverOutlines, AFourTrackPaverPlacesItsTopOutlineByItsLeftLegs)
{
  // The left track line is the mean of the front and rear left legs: 3.0 ahead, 1.3 left; the
  // body keeps the dual paver's dimensions.
  pavertest::PaverFileSpec spec;
  spec.propulsion = L"4Track";
  MadeAsphalt made = MakeAsphaltPaver(spec, {{L"Front Right Leg", 5.0, 1.4},
                                             {L"Front Left Leg", 5.0, -1.4},
                                             {L"Rear Right Leg", 1.0, 1.2},
                                             {L"Rear Left Leg", 1.0, -1.2}});
  ViewPaver& paver = *made.paver;
  ASSERT_EQ(paver.TwoTrack(), nullptr);
  ASSERT_NE(paver.FourTrack(), nullptr);
  paver.CreateDrawingPolys();
  CGeoPoint mid;
  ASSERT_TRUE(paver.AsphaltTable()->MidEdge(mid, false));
  const Step p{mid.Northing(), mid.Easting() - 1.3, mid.Elevation()};
  const double l = paver.BodyLength(), w = paver.BodyWidth(), g = 3.0, h = 0.4 * l;
  const AsphaltPaverOutlines o = paver.Outlines();
  ExpectPoints(o.planLeftTrack, FromP(p, {{g - h, -0.2}, {g - h, 0}, {g + h, 0}, {g + h, -0.2}}), "left track");
  ExpectPoints(o.planMiddle, FromP(p, {{g / 5.0, 0}, {g / 5.0, w}, {l / 2, w}, {l / 2, 0}}), "middle");
  ExpectPoints(o.planFront, FromP(p, {{l / 2, 0}, {l / 2, w}, {l, w}, {l, 0}}), "front");
}

TEST(AsphaltPaverOutlines, ASecondBuildLeavesTheSameLists)
{
  MadeAsphalt made = MakeBodyPaver();
  ViewPaver& paver = *made.paver;
  const auto counts = [&] {
    const AsphaltPaverOutlines o = paver.Outlines();
    return std::vector<std::size_t>{o.profileFrame.size(),  o.profileHood.size(),    o.profileHopper.size(),
                                    o.profileCab.size(),    o.profileRear.size(),    o.profileTrack.size(),
                                    o.planFront.size(),     o.planMiddle.size(),     o.planExtra.size(),
                                    o.planFrontLine.size(), o.planLeftTrack.size(),  o.planRightTrack.size(),
                                    o.planRear.size()};
  };
  const std::vector<std::size_t> expected{6, 4, 5, 4, 7, 14, 4, 4, 0, 2, 4, 4, 4};
  EXPECT_EQ(counts(), expected) << "built with the machine from its file";
  paver.CreateDrawingPolys();
  EXPECT_EQ(counts(), expected);
  paver.CreateDrawingPolys();
  EXPECT_EQ(counts(), expected);
}

TEST(AsphaltPaverDrawing, EachDroppedLinkTurnsItsShapesRed)
{
  struct Case {
    const char* label;
    bool niveltronicLost, pcLost;
  };
  const Case cases[] = {{"both links up", false, false},
                        {"leveling controller's link down", true, false},
                        {"link to this system down", false, true},
                        {"both down", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MadeAsphalt made = MakeBodyPaver();
    ViewPaver& paver = *made.paver;
    paver.CurrentMode() = 14065; // no side in 3D: everything on the screed's own frame
    paver.SetLinksLost(c.niveltronicLost, c.pcLost);
    *paver.AsphaltTable()->LeftTrans() = Shifted(-4.0, -3.0);
    CGeo7PTrans own = paver.AsphaltTable()->Trans();
    const AsphaltPaverOutlines o = paver.Outlines();

    // Plan: the screed, the middle of the body, its front and its rear.
    drawtest::Canvas plan(400, 400, kBackground);
    drawtest::PlanView view = Plan();
    paver.DrawPlanToDC(plan.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    CGeoPoint left, right;
    paver.AsphaltTable()->LeftEdge(left, false, false);
    paver.AsphaltTable()->RightEdge(right, false, false);
    const CGeoPoint screedMiddle = Mean({left, right, CGeoPoint(left.Northing() - 0.5, left.Easting(), 0.0),
                                         CGeoPoint(right.Northing() - 0.5, right.Easting(), 0.0)});
    struct Shape {
      const char* what;
      CGeoPoint at;
      COLORREF colour;
    };
    for (const Shape& part : {Shape{"screed", screedMiddle, c.niveltronicLost ? kRed : kPropulsion},
                             Shape{"middle", Mean(o.planMiddle), c.pcLost ? kRed : kYellow},
                             Shape{"front", Mean(o.planFront), kBody}, Shape{"rear", Mean(o.planRear), kPropulsion},
                             Shape{"left track", Mean(o.planLeftTrack), kPropulsion}}) {
      const POINT p = PlanPixel(view, part.at, &own);
      EXPECT_EQ(plan.At(p.x, p.y), part.colour) << "plan " << part.what << " at " << p.x << "," << p.y;
    }

    // Profile: the cab, hood and hopper; the rear and the frame keep the propulsion's colour.
    drawtest::Canvas profile(400, 400, kBackground);
    CGeo7PTrans side = ViewOf(0.0);
    paver.DrawProfileToDC(profile.Dc(), kBackground, side);
    CGeo7PTrans body = paver.BodyFrame();
    for (const Shape& part : {Shape{"cab", Mean(o.profileCab), c.pcLost ? kRed : kBody},
                             Shape{"hood", Mean(o.profileHood), c.pcLost ? kRed : kBody},
                             Shape{"hopper", Mean(o.profileHopper), c.pcLost ? kRed : kBody},
                             Shape{"rear", Mean({o.profileRear[0], o.profileRear[1], o.profileRear[5],
                                                o.profileRear[6]}),
                                  kPropulsion}}) {
      const POINT p = ProfilePixel(part.at, body, side);
      EXPECT_EQ(profile.At(p.x, p.y), part.colour) << "profile " << part.what << " at " << p.x << "," << p.y;
    }

    // Section: the body between the screed's edges.
    drawtest::Canvas section(400, 400, kBackground);
    CGeo7PTrans across = ViewOf(std::numbers::pi / 2);
    paver.DrawSectionToDC(section.Dc(), kBackground, across);
    // The screed's edges: one sensor places the whole screed (the right side has no point of its
    // own to take the left edge from while the site's localization is missing).
    CGeoPoint l, r;
    ASSERT_TRUE(paver.Primary()->IsLocalizationRequiredAndNotAvailable());
    paver.AsphaltTable()->LeftEdge(l, true, false);
    paver.AsphaltTable()->RightEdge(r, true, false);
    const double third = paver.BodyWidth() / 3.0;
    const CGeoPoint inside = Mean({l, r, CGeoPoint(l.Northing(), l.Easting(), l.Elevation() + third),
                                   CGeoPoint(r.Northing(), r.Easting(), r.Elevation() + third)});
    const POINT s = SectionPixel(inside, across);
    EXPECT_EQ(section.At(s.x, s.y), c.pcLost ? kRed : kBody) << "section body at " << s.x << "," << s.y;
  }
}

TEST(AsphaltPaverDrawing, ThePlanFollowsTheFramesOfTheSidesIn3D)
{
  // The screed's own (left) frame and its right frame far apart; the screed red and the body's
  // middle yellow, each found by its colour's box.
  struct Case {
    const char* label;
    unsigned mode;
    bool leftCornersRight, rightCornersRight, bodyRight;
  };
  const Case cases[] = {
      {"3D on both sides", 13007, false, true, false},
      {"3D on the right only", 13019, true, true, true},
      {"3D on the left only", 13018, false, false, false},
      {"thickness on both sides", 14065, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    pavertest::PaverFileSpec spec;
    spec.receivers = {{L"Implement Left"}, {L"Implement Right"}};
    MadeAsphalt made = MakeBodyPaver(spec);
    ViewPaver& paver = *made.paver;
    paver.CurrentMode() = c.mode;
    paver.SetLinksLost(true, false);
    CAsphaltTable& table = *paver.AsphaltTable();
    // Each side placed by its own sensor, whatever the mode makes of it: the drawing's choice of
    // frame is what is looked at.
    // Each edge 1 m outside its sensor.
    table.SetSinglePositionSensorControl(false);
    table.ChangeSensorOffset(0.0, 0.0, 1.0, 0.0, 0.0, -1.0);
    table.Trans() = Shifted(-1.0, -4.0);
    ASSERT_NE(table.RightTrans(), &table.Trans()) << "the right side has a frame of its own";
    *table.RightTrans() = Shifted(-3.0, 3.0);
    CGeo7PTrans own = table.Trans(), right = *table.RightTrans();
    drawtest::Canvas canvas(400, 400, kBackground);
    drawtest::PlanView view = Plan();
    paver.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);

    CGeoPoint l, r;
    table.LeftEdge(l, false, false);
    table.RightEdge(r, false, false);
    const CGeoPoint lBack(l.Northing() - 0.5, l.Easting(), l.Elevation());
    const CGeoPoint rBack(r.Northing() - 0.5, r.Easting(), r.Elevation());
    drawtest::Box screed = drawtest::MappedBox(view, {l, lBack}, c.leftCornersRight ? &right : &own);
    const drawtest::Box rightCorners = drawtest::MappedBox(view, {r, rBack}, c.rightCornersRight ? &right : &own);
    screed.left = std::min(screed.left, rightCorners.left);
    screed.right = std::max(screed.right, rightCorners.right);
    screed.top = std::min(screed.top, rightCorners.top);
    screed.bottom = std::max(screed.bottom, rightCorners.bottom);
    const drawtest::Box red = canvas.BoxOf(kRed);
    ASSERT_FALSE(red.Empty());
    EXPECT_NEAR(red.left, screed.left, 1);
    EXPECT_NEAR(red.right, screed.right, 1);
    EXPECT_NEAR(red.top, screed.top, 1);
    EXPECT_NEAR(red.bottom, screed.bottom, 1);

    const drawtest::Box middle = drawtest::MappedBox(view, paver.Outlines().planMiddle, c.bodyRight ? &right : &own);
    const drawtest::Box yellow = canvas.BoxOf(kYellow);
    ASSERT_FALSE(yellow.Empty());
    EXPECT_NEAR(yellow.left, middle.left, 1);
    EXPECT_NEAR(yellow.right, middle.right, 1);
    EXPECT_NEAR(yellow.top, middle.top, 1);
    EXPECT_NEAR(yellow.bottom, middle.bottom, 1);
  }
}

TEST(AsphaltPaverDrawing, TheSteeringPointShowsOnlyWithAHeadingOutside2D)
{
  struct Case {
    const char* label;
    SensorMountPoint mount;
    bool in2D, cross;
  };
  const Case cases[] = {
      {"two sensors in 3D", SMP_DUAL_SENSORS, false, true},
      {"two sensors in 2D", SMP_DUAL_SENSORS, true, false},
      {"one receiver without a heading", SMP_IMPLEMENT_LEFT, false, false},
  };
  auto road = steeringtest::ThroughRD3(*steeringtest::StraightRoad());
  ASSERT_TRUE(road);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    pavertest::PaverFileSpec spec;
    spec.mount = c.mount;
    MadeAsphalt made = MakeAsphaltPaver(spec, TwoTrackLegs(4.75, -1.25, 1.25));
    ViewPaver& paver = *made.paver;
    double heading = 0.0;
    ASSERT_EQ(paver.Secondary()->Installed() || paver.Primary()->GetHeading(heading), c.mount == SMP_DUAL_SENSORS);
    paver.Set2DMode(c.in2D);
    // The propulsion finds its steering point on the road 20 m up it, 1 m off it.
    paver.SetSteeringSurface(road.get(), true);
    CPropulsion* propulsion = paver.CurrentPropulsion();
    propulsion->SetAllowAlignmentSteering(true);
    CGeoPoint at(steeringtest::kN0 + 20.0, steeringtest::kE0 + 1.0, 0.0);
    double fe = 0.0, re = 0.0, fs = 0.0, st = 0.0, radius = 0.0;
    propulsion->CrossTrack(at, 0.0, fe, re, fs, st, radius, 1.0, 1.0);
    CGeoPoint steer = propulsion->SteerPoint();
    ASSERT_TRUE(steer.Ok2DGrid());
    // The view about the steering point, the machine's body far away at the grid origin.
    drawtest::Canvas canvas(400, 400, kBackground);
    drawtest::PlanView view = drawtest::PlanViewAt(steer.Northing(), steer.Easting(), 20.0, 200, 200);
    paver.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    bool cross = true;
    for (int d : {-10, -4, 4, 10})
      cross = cross && canvas.Is(200 + d, 200, kWhite) && canvas.Is(200, 200 + d, kWhite);
    EXPECT_EQ(cross, c.cross);
    EXPECT_EQ(canvas.Count(kWhite) > 0, c.cross);
    paver.SetSteeringSurface(nullptr, true);
  }
}

TEST(AsphaltPaverDrawing, TheProfilesScreedGoesThroughTheBodyFrameAndTheView)
{
  // The body moved 3 m ahead and 1 m up: the screed's bar and frame move with the outlines.
  MadeAsphalt made = MakeBodyPaver();
  ViewPaver& paver = *made.paver;
  paver.BodyFrame() = CGeo7PTrans(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 0.0, 3.0, 1.0, 1.0, 0.0, 0.0);
  CGeo7PTrans body = paver.BodyFrame();
  CGeo7PTrans side = ViewOf(0.0);
  drawtest::Canvas canvas(400, 400, kBackground);
  paver.DrawProfileToDC(canvas.Dc(), kBackground, side);
  CAsphaltTable& table = *paver.AsphaltTable();
  CGeoPoint left, mid;
  table.LeftEdge(left, false, false);
  table.MidEdge(mid, false);
  const auto moved = [](CGeoPoint p, double ahead, double up) {
    return CGeoPoint(p.Northing() + ahead, p.Easting(), p.Elevation() + up);
  };
  struct Mark {
    const char* what;
    CGeoPoint at;
  };
  // The bar halfway up its 0.9; the side polygon's first corner (0.4 behind, 0.5 up) and its top
  // (1.6 back, 2.0 up); the frame's lower edge 0.45 behind the mid edge and its top 0.85 up.
  for (const Mark& mark : {Mark{"bar", moved(left, 0.0, 0.45)}, Mark{"side", moved(mid, -0.4, 0.5)},
                           Mark{"side top", moved(mid, -1.6, 2.0)}, Mark{"frame", moved(mid, -1.5, 0.0)},
                           Mark{"frame top", moved(mid, -1.4, 0.85)}}) {
    const POINT p = ProfilePixel(mark.at, body, side);
    EXPECT_EQ(canvas.At(p.x, p.y), kWhite) << mark.what << " at " << p.x << "," << p.y;
  }
  // The track's outline in the dark grey pen.
  const std::vector<CGeoPoint> track = paver.Outlines().profileTrack;
  const POINT top = ProfilePixel(Mean({track[7], track[8]}), body, side);
  EXPECT_EQ(canvas.At(top.x, top.y), kTrackGrey);
}

TEST(AsphaltPaverDrawing, TheSectionMarksTheElevationControlPointOnlyUnderBladeControl)
{
  for (bool bladeControl : {true, false}) {
    SCOPED_TRACE(bladeControl ? "blade control in use" : "no blade control");
    MadeAsphalt made = MakeBodyPaver();
    ViewPaver& paver = *made.paver;
    CAsphaltTable& table = *paver.AsphaltTable();
    table.EnableBladeControl(bladeControl);
    ASSERT_EQ(paver.BladeControlInUse(), bladeControl);
    table.SetElevControlOffsetFromMidPoint(0.5);
    CGeo7PTrans across = ViewOf(std::numbers::pi / 2);
    drawtest::Canvas canvas(400, 400, kBackground);
    paver.DrawSectionToDC(canvas.Dc(), kBackground, across);
    CGeoPoint control;
    table.MidEdge(control, false);
    control = CGeoPoint(control.Northing(), control.Easting() + table.ElevControlOffsetFromMidPoint(),
                        control.Elevation());
    control.GridTransform(table.Trans());
    const POINT p = SectionPixel(control, across);
    // A filled triangle, its tip at the point and its 12-unit base 16 above it.
    EXPECT_EQ(canvas.Is(p.x, p.y - 8, kRed), bladeControl) << p.x << "," << p.y;
    EXPECT_EQ(canvas.Is(p.x - 5, p.y - 15, kRed), bladeControl);
    EXPECT_EQ(canvas.Count(kRed) > 0, bladeControl) << "nothing else is red with both links up";
  }
}

TEST(AsphaltPaverDrawing, AStationIsAGreenCrossAndAReceiverARedOne)
{
  struct Case {
    const char* label;
    bool primaryStation, secondaryStation;
  };
  const Case cases[] = {
      {"station first, receiver second", true, false},
      {"receiver first, station second", false, true},
      {"two receivers", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MadeAsphalt made = MakeBodyPaver();
    ViewPaver& paver = *made.paver;
    PlacedStation firstStation(L"Implement Left", *made.file), secondStation(L"Implement Right", *made.file);
    PlacedReceiver firstReceiver(L"Implement Left", *made.file, nullptr);
    PlacedReceiver secondReceiver(L"Implement Right", *made.file, nullptr);
    const CGeoPoint first(6.0, -6.0, 0.0), second(-6.0, 7.0, 0.0);
    firstStation.position = firstReceiver.position = first;
    secondStation.position = secondReceiver.position = second;
    firstReceiver.valid = secondReceiver.valid = true;
    CPositionSensor* primary = c.primaryStation ? static_cast<CPositionSensor*>(&firstStation) : &firstReceiver;
    CPositionSensor* secondary =
        c.secondaryStation ? static_cast<CPositionSensor*>(&secondStation) : &secondReceiver;
    CPositionSensor* oldPrimary = paver.UseSensor(true, primary);
    CPositionSensor* oldSecondary = paver.UseSensor(false, secondary);
    drawtest::Canvas canvas(400, 400, kBackground);
    drawtest::PlanView view = Plan();
    paver.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    paver.UseSensor(true, oldPrimary);
    paver.UseSensor(false, oldSecondary);
    EXPECT_TRUE(CrossAt(canvas, PlanPixel(view, first, nullptr), 10, c.primaryStation ? RGB(0, 255, 0) : kRed));
    EXPECT_TRUE(CrossAt(canvas, PlanPixel(view, second, nullptr), 10, c.secondaryStation ? RGB(0, 255, 0) : kRed));
  }
}

TEST(AsphaltPaverDrawing, TheThicknessSensorsAreYellowXsAndTheCrossHairsFollowTheRenderFlag)
{
  pavertest::PaverFileSpec spec;
  spec.sensorFamily = L"Quolvern";
  spec.mount = SMP_IMPLEMENT_LEFT;
  MadeAsphalt made = MakeAsphaltPaver(spec, TwoTrackLegs(4.75, -1.25, 1.25));
  ViewPaver& paver = *made.paver;
  ASSERT_TRUE(paver.CanDoThicknessControl());
  paver.AsphaltTable()->Trans() = Shifted(-3.0, 0.0);
  paver.AsphaltTable()->SetSonicOffsets(1.0, -6.0, 1.0, 6.0);
  CGeoPoint left, right;
  ASSERT_TRUE(paver.AsphaltTable()->LeftSonicEdge(left, true));
  ASSERT_TRUE(paver.AsphaltTable()->RightSonicEdge(right, true));
  drawtest::PlanView view = Plan();
  drawtest::Canvas plain(400, 400, kBackground);
  paver.DrawPlanToDC(plain.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  for (const CGeoPoint& point : {left, right}) {
    const POINT p = PlanPixel(view, point, nullptr);
    for (int d : {-8, -4, 4, 8}) {
      EXPECT_TRUE(plain.Is(p.x + d, p.y + d, kYellow)) << d;
      EXPECT_TRUE(plain.Is(p.x + d, p.y - d, kYellow)) << d;
    }
    EXPECT_FALSE(plain.Is(p.x + 4, p.y, kYellow)) << "an X, not a cross";
  }

  // Bit 1 of the render flags adds the thick cross hairs at the primary point of interest.
  paver.Flags() = 2;
  drawtest::Canvas flagged(400, 400, kBackground);
  paver.DrawPlanToDC(flagged.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  CGeoPoint poi;
  ASSERT_TRUE(paver.PrimaryPointOfInterest(poi, true));
  const POINT p = PlanPixel(view, poi, nullptr);
  for (int d : {-18, -10, 10, 18}) {
    EXPECT_TRUE(flagged.Is(p.x + d, p.y, kWhite) && flagged.Is(p.x, p.y + d, kWhite)) << d;
    EXPECT_TRUE(flagged.Is(p.x + d, p.y + 1, kWhite)) << "three pixels thick, " << d;
  }
  // Without the flag the arms are not there (the outlines may cross one of them).
  int armPixels = 0;
  for (int d : {-18, -10, 10, 18})
    armPixels += plain.Is(p.x + d, p.y, kWhite) + plain.Is(p.x, p.y + d, kWhite) + plain.Is(p.x + d, p.y + 1, kWhite);
  EXPECT_LT(armPixels, 6) << "no cross hairs without the flag";
  EXPECT_GT(flagged.Count(kWhite), plain.Count(kWhite) + 100);
}

TEST(AsphaltPaverDrawing, TheSectionStandsAMastUnderEachAntenna)
{
  // The first antenna 2 m over the screed's origin; the second 2.5 m up, 3 m right and 0.3 m
  // ahead of the first on the same frame, or on the right side's own frame while the right side
  // is in 3D.
  struct Case {
    const char* label;
    SensorMountPoint mount;
    unsigned mode;
    bool first, second, secondOnRightFrame;
  };
  const Case cases[] = {
      {"two antennas, no side in 3D", SMP_IMPLEMENT_LEFT_AND_RIGHT, 14065, true, true, false},
      {"two antennas, right side in 3D", SMP_IMPLEMENT_LEFT_AND_RIGHT, 13019, true, true, true},
      {"one antenna on the left in 3D", SMP_IMPLEMENT_LEFT, 13018, true, false, false},
      {"one antenna, no side in 3D", SMP_IMPLEMENT_LEFT, 14065, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    pavertest::PaverFileSpec spec;
    spec.mount = c.mount;
    MadeAsphalt made = MakeAsphaltPaver(spec, TwoTrackLegs(4.75, -1.25, 1.25));
    ViewPaver& paver = *made.paver;
    paver.CurrentMode() = c.mode;
    CAsphaltTable& table = *paver.AsphaltTable();
    std::vector<XMLOffset3D> antennas = {XMLOffset3D{.Name = L"Implement Left", .Above = 2.0, .Ahead = 0.0, .Right = 0.0},
                                         XMLOffset3D{.Name = L"Implement Right", .Above = 2.5, .Ahead = 0.3, .Right = 3.0}};
    table.CImplement::SetAntennaOffsets(antennas);
    ASSERT_DOUBLE_EQ(table.SensorOffsetAbove(), 2.0);
    ASSERT_DOUBLE_EQ(table.AuxSensorOffsetAbove(), 2.5);
    table.Trans() = Shifted(0.0, -4.0);
    CGeo7PTrans own = table.Trans();
    CGeo7PTrans right = own;
    if (c.secondOnRightFrame) {
      table.SetSinglePositionSensorControl(false);
      ASSERT_NE(table.RightTrans(), &table.Trans());
      *table.RightTrans() = Shifted(0.0, 4.0);
      right = *table.RightTrans();
    }
    CGeo7PTrans across = ViewOf(std::numbers::pi / 2);
    drawtest::Canvas canvas(400, 400, kBackground);
    paver.DrawSectionToDC(canvas.Dc(), kBackground, across);
    // Halfway down each mast, in the frame it stands on.
    const auto mast = [&](CGeo7PTrans& frame, double ahead, double side, double up, double height) {
      CGeoPoint p(ahead, side, up - height / 2);
      p.GridTransform(frame);
      return SectionPixel(p, across);
    };
    const POINT first = mast(own, 0.0, 0.0, 0.0, 2.0);
    const POINT second = c.secondOnRightFrame ? mast(right, 0.0, 0.0, 0.0, 2.5) : mast(own, 0.3, 3.0, 0.5, 2.5);
    EXPECT_EQ(canvas.At(first.x, first.y) != kBackground, c.first) << first.x << "," << first.y;
    EXPECT_EQ(canvas.At(second.x, second.y) != kBackground, c.second) << second.x << "," << second.y;
  }
}

TEST(AsphaltPaverDrawing, ThePlanWindowShowsTheOutlinesAtTheirPixelsRedWhileTheLevelingLinkIsDown)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  MadeAsphalt made = MakeBodyPaver();
  ViewPaver& paver = *made.paver;
  paver.CurrentMode() = 14065;
  paver.SetLinksLost(true, false);
  paver.AsphaltTable()->Trans() = Shifted(-2.0, -3.0);
  CGeo7PTrans own = paver.AsphaltTable()->Trans();

  // The view centred on the grid origin at (100, 100), 10 pixels a metre, north up.
  planwndtest::TestPlanWnd window;
  ASSERT_TRUE(window.ShowAt(200, 200, 0.0, 0.0, 10.0, kBackground));
  window.SetMachine(&paver);
  window.DrawMachines();
  window.SetMachine(nullptr);
  drawtest::PlanView view = drawtest::PlanViewAt(0.0, 0.0, 10.0, 100, 100);
  const auto expectBox = [&](COLORREF colour, std::vector<CGeoPoint> points, const char* what) {
    SCOPED_TRACE(what);
    const CRect shown = window.BoxOf(colour);
    ASSERT_LE(shown.left, shown.right) << "nothing in that colour";
    const drawtest::Box expected = drawtest::MappedBox(view, std::move(points), &own);
    // The window rounds its own way.
    EXPECT_NEAR(shown.left, expected.left, 2);
    EXPECT_NEAR(shown.right, expected.right, 2);
    EXPECT_NEAR(shown.top, expected.top, 2);
    EXPECT_NEAR(shown.bottom, expected.bottom, 2);
  };
  CGeoPoint left, right;
  paver.AsphaltTable()->LeftEdge(left, false, false);
  paver.AsphaltTable()->RightEdge(right, false, false);
  expectBox(kRed,
            {left, right, CGeoPoint(left.Northing() - 0.5, left.Easting(), 0.0),
             CGeoPoint(right.Northing() - 0.5, right.Easting(), 0.0)},
            "the screed, red");
  expectBox(kYellow, paver.Outlines().planMiddle, "the middle of the body");
  expectBox(kBody, paver.Outlines().planFront, "the front of the body");
}

TEST(AsphaltPaverDrawing, TheViewsDrawWhileTheEventThreadMovesTheScreedAndItsLinksChange)
{
  // The event thread's passes move the screed's frames and points and the steering's link
  // flags change, while the views draw and the outlines are rebuilt: every frame shows the
  // screed, in one of the two colours.
  MadeAsphalt made = MakeBodyPaver();
  ViewPaver& paver = *made.paver;
  paver.CurrentMode() = 13007;
  CAsphaltTable& table = *paver.AsphaltTable();
  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  std::thread events([&] {
    for (int i = 0; !stop.load(); ++i) {
      {
        CSingleLock pass(&paver.EventProcessingLock(), TRUE);
        table.Trans() = Shifted(0.01 * (i % 10), 0.0);
        if (CGeo7PTrans* right = table.RightTrans())
          *right = Shifted(0.0, 0.01 * (i % 10));
        table.SetLeftWidth(1.25 + 0.01 * (i % 2));
      }
      paver.SetLinksLost(i % 2 == 0, i % 3 == 0);
      ++passes;
    }
  });
  int frames = 0;
  while (frames < 30 || passes.load() < 30) {
    drawtest::Canvas plan(400, 400, kBackground), profile(400, 400, kBackground), section(400, 400, kBackground);
    drawtest::PlanView view = Plan();
    paver.DrawPlanToDC(plan.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    CGeo7PTrans side = ViewOf(0.0), across = ViewOf(std::numbers::pi / 2);
    paver.DrawProfileToDC(profile.Dc(), kBackground, side);
    paver.DrawSectionToDC(section.Dc(), kBackground, across);
    paver.CreateDrawingPolys();
    EXPECT_GT(plan.Count(kRed) + plan.Count(kPropulsion), 0) << "frame " << frames;
    EXPECT_GT(profile.Count(kWhite), 0) << "frame " << frames;
    ++frames;
  }
  stop.store(true);
  events.join();
}
