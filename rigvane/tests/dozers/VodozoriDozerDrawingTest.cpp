// The Vodozori dozer's outlines from the maker's body geometry: the default geometry's track and
// body sizes, the curved track ends collapsing with zero to-ground heights, and the front
// outlines; the plan, profile and section views with the blade at its measured edges, the view
// points and the avoidance outline.
#include "dovrel/implement/DozerBlade.h"
#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/tests/dozers/BullDozerTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "tessam/GeoPolyLine.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace vodozori_drawing_test {

constexpr double kL = 2.745; // horizontal idler-sprocket length of the default geometry
constexpr double kH = 2.999; // body reference above the track bottom

enum { TrackSide = 0, BodySide, HoodSide, CabSide, Spare, LeftTrack, RightTrack, BodyPlan, CabPlan };

// A machine file of the maker's dozer.
std::unique_ptr<CXMLMachineFile> VodozoriFile()
{
  dozertest::DozerFileSpec spec;
  spec.controlType = L"Komatsu";
  spec.sensorInput = L"Komatsu";
  return dozertest::DozerFile(spec);
}

class VodozoriDrawing : public ::testing::Test {
protected:
  void SetUp() override
  {
    file = VodozoriFile();
    dozer = std::make_unique<CVodozoriDozer>(L"Dozer 7", *file);
    dozer->SetGeometry(CVodozoriDozer::BodyGeometry{});
    dozer->CreateDrawingPolys();
  }
  static void ExpectPoints(const std::vector<CGeoPoint>& actual, const std::vector<std::array<double, 2>>& expected,
                           bool plan)
  {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      CGeoPoint p = actual[i];
      EXPECT_NEAR(p.Northing(), expected[i][0], 1e-9);
      EXPECT_NEAR(plan ? p.Easting() : p.Elevation(), expected[i][1], 1e-9);
    }
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CVodozoriDozer> dozer;
};

TEST_F(VodozoriDrawing, DefaultGeometryGivesTheTracksAndBodyOfItsSize)
{
  // The left plan track runs from 2.65 to -1.045 at eastings -1.19 and -0.69.
  ExpectPoints(dozer->DrawingPolygon(LeftTrack), {{2.65, -1.19}, {-1.045, -1.19}, {-1.045, -0.69}, {2.65, -0.69}},
               true);
  ExpectPoints(dozer->DrawingPolygon(RightTrack), {{2.65, 0.69}, {-1.045, 0.69}, {-1.045, 1.19}, {2.65, 1.19}}, true);
  // The cab side shows L and H: from 0.5 L to 0.9 L behind the idler, up to H above the track
  // bottom.
  ExpectPoints(dozer->DrawingPolygon(CabSide),
               {{2.2 - 0.5 * kL, -2.549 + kH}, {2.2 - 0.9 * kL, -2.549 + kH}, {2.2 - 0.9 * kL, -2.549 + 0.6 * kH},
                {2.2 - 0.5 * kL, -2.549 + 0.6 * kH}},
               false);
  // The body runs between the idlers and sprockets, an eighth of the gauge (1.88) inward.
  ExpectPoints(dozer->DrawingPolygon(BodyPlan),
               {{2.2, -0.94 + 0.235}, {-0.545, -0.94 + 0.235}, {-0.545, 0.94 - 0.235}, {2.2, 0.94 - 0.235}}, true);
  EXPECT_TRUE(dozer->DrawingPolygon(Spare).empty());
  EXPECT_EQ(dozer->DrawingPolygon(TrackSide).size(), 13u);
  EXPECT_EQ(dozer->DrawingPolygon(BodySide).size(), 7u);
  EXPECT_EQ(dozer->DrawingPolygon(HoodSide).size(), 5u);
  EXPECT_EQ(dozer->DrawingPolygon(CabPlan).size(), 6u);
  // A symmetric machine draws its profile at easting 0.
  for (const CGeoPoint& p : dozer->DrawingPolygon(TrackSide))
    EXPECT_NEAR(CGeoPoint(p).Easting(), 0.0, 1e-12);
}

TEST_F(VodozoriDrawing, TheFrontOutlinesStandAheadOfTheIdlers)
{
  ExpectPoints(dozer->FrontProfileOutline(),
               {{2.65, -2.549}, {2.85, -2.549}, {2.85, -2.549 + 0.6 * kH}, {2.2 - 0.5 * kL, -2.549 + 0.6 * kH}}, false);
  ExpectPoints(dozer->FrontPlanOutline(),
               {{2.85, -0.705}, {2.2 - 0.5 * kL, -0.705}, {2.2 - 0.5 * kL, 0.705}, {2.85, 0.705}}, true);
}

TEST_F(VodozoriDrawing, ZeroToGroundHeightsCollapseTheCurvedTrackEndsToTheCentres)
{
  CVodozoriDozer::BodyGeometry flat;
  flat.idlerToGroundLeftZ = 0.0;
  flat.sprocketToGroundLeftZ = 0.0;
  dozer->SetGeometry(flat);
  dozer->CreateDrawingPolys();
  const std::vector<CGeoPoint> side = dozer->DrawingPolygon(TrackSide);
  ASSERT_EQ(side.size(), 13u);
  for (std::size_t i = 0; i < side.size(); ++i) {
    if (i == 6)
      continue; // the top run's point between the two ends
    SCOPED_TRACE(i);
    CGeoPoint p = side[i];
    const bool idler = i < 6;
    EXPECT_NEAR(p.Northing(), idler ? 2.2 : -0.545, 1e-12);
    EXPECT_NEAR(p.Elevation(), idler ? -2.549 : -2.471, 1e-12);
  }
}

// The dozer with the receiver's blade type set by the test.
class BladeTypeDozer : public CVodozoriDozer {
public:
  using CVodozoriDozer::CVodozoriDozer;
  void SetBladeType(int type) { m_bladeType = type; }
};

TEST(VodozoriPlanDrawing, OnlyABladeTypeOtherThanZeroDrawsTheFrontOutline)
{
  constexpr COLORREF kBackground = RGB(20, 40, 200);
  auto file = VodozoriFile();
  BladeTypeDozer dozer(L"Dozer 7", *file);
  dozer.SetGeometry(CVodozoriDozer::BodyGeometry{});
  dozer.CreateDrawingPolys();
  // North up, 100 pixels a metre, the body reference point at the canvas's centre.
  drawtest::PlanView view;
  view.scale = 100.0;
  view.x0 = 300;
  view.y0 = 300;
  const COLORREF body = dozer.GetBodyColor();
  ASSERT_NE(body, kBackground);
  struct Case {
    int bladeType;
    bool front;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{3, true}}) {
    SCOPED_TRACE(c.bladeType);
    dozer.SetBladeType(c.bladeType);
    drawtest::Canvas canvas(600, 600, kBackground);
    dozer.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    // Between the idlers (northing 2.2) and the front's leading edge (2.85), on the centre line.
    EXPECT_EQ(canvas.Is(300, 300 - 250, body), c.front);
    // Behind the idlers the body is drawn either way.
    EXPECT_TRUE(canvas.Is(300, 300 - 150, body));
  }
}

// ---- The views, the view points and the avoidance outline ----

constexpr COLORREF kViewBackground = RGB(20, 40, 200);

// The dozer placed by the test: its body frame, its blade's measured edges, the receiver's blade
// type and whether blade control is in use.
class PlacedDozer : public CVodozoriDozer {
public:
  using CVodozoriDozer::CVodozoriDozer;
  void SetBladeType(int type) { m_bladeType = type; }
  // The body reference point at (north, east, elevation), level, facing `heading`.
  void PlaceBody(double north, double east, double elevation, double heading)
  {
    m_bodyTrans.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, heading, east, north, elevation, 1.0, 0.0, 0.0);
  }
  // The blade's edges as the receiver measures them, its frame anchored at their middle.
  void PlaceBlade(CGeoPoint left, CGeoPoint right)
  {
    CDozer6WayBlade* blade = VodozoriBlade();
    blade->SetLeftRightEdge(left, right);
    blade->CalcHeading(0.0);
    CGeoPoint unused;
    blade->UpdateTrans(unused, L"", 0.0, 0.0, false, 0.0, 0.0);
  }
  bool BladeControlInUse() override { return bladeControl; }
  bool bladeControl = false;
};

class VodozoriViews : public ::testing::Test {
protected:
  void SetUp() override
  {
    file = VodozoriFile();
    dozer = Unmeasured(L"Dozer 7");
    // The blade 3 m wide, level, 3.5 m ahead of the body point at elevation 30.
    dozer->PlaceBlade(CGeoPoint(1003.5, 1998.5, 30.0), CGeoPoint(1003.5, 2001.5, 30.0));
  }
  // A dozer of the default geometry with its body point at (1000, 2000, 32.5) facing north, its
  // blade not measured yet.
  std::unique_ptr<PlacedDozer> Unmeasured(const wchar_t* name)
  {
    auto placed = std::make_unique<PlacedDozer>(name, *file);
    placed->SetGeometry(CVodozoriDozer::BodyGeometry{});
    placed->CreateDrawingPolys();
    placed->PlaceBody(1000.0, 2000.0, 32.5, 0.0);
    return placed;
  }
  // North up, 100 pixels a metre, (1000, 2000) at (300, 500).
  static drawtest::PlanView PlanView()
  {
    drawtest::PlanView view;
    view.north0 = 1000.0;
    view.east0 = 2000.0;
    view.scale = 100.0;
    view.x0 = 300;
    view.y0 = 500;
    return view;
  }
  // A profile view: window x = 100 (elevation - 29), y = 100 (northing - 999).
  static CGeo7PTrans ProfileView()
  {
    CGeo7PTrans view;
    view.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, -200000.0, -99900.0, -2900.0, 100.0, 0.0, 0.0);
    return view;
  }
  // A section view seen from behind: window x = 100 (easting - 1997), y = 400 - 100 (elevation -
  // 29), up on the screen for up on the site (a quarter turn about the east axis).
  static CGeo7PTrans SectionView()
  {
    CGeo7PTrans view;
    view.Set(geo_nee{0.0, 0.0, 0.0}, -std::numbers::pi / 2, 0.0, 0.0, -199700.0, 3300.0, 0.0, 100.0, 0.0, 0.0);
    return view;
  }
  static POINT SectionWindow(double east, double elevation)
  {
    return POINT{static_cast<LONG>(std::lround(100.0 * (east - 1997.0))),
                 static_cast<LONG>(std::lround(400.0 - 100.0 * (elevation - 29.0)))};
  }
  // The box of a colour's pixels whose rows lie in [top, bottom].
  static drawtest::Box BoxInRows(const drawtest::Canvas& canvas, COLORREF colour, int top, int bottom)
  {
    drawtest::Box box;
    for (int y = std::max(top, 0); y <= std::min(bottom, canvas.Height() - 1); ++y)
      for (int x = 0; x < canvas.Width(); ++x)
        if (canvas.At(x, y) == colour) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
        }
    return box;
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<PlacedDozer> dozer;
};

TEST_F(VodozoriViews, ThePlanViewDrawsTheBladeFootprintAlongTheMeasuredEdges)
{
  drawtest::PlanView view = PlanView();
  drawtest::Canvas canvas(600, 700, kViewBackground);
  dozer->DrawPlanToDC(canvas.Dc(), kViewBackground, &drawtest::PlanView::Map, &view);
  const COLORREF body = dozer->GetBodyColor();
  // The footprint: from the edge at northing 1003.5 (row 150) 0.07 back (row 157), across the
  // blade's 3 m (columns 150 to 450); the body's outlines end 2.85 ahead (row 215).
  const drawtest::Box blade = BoxInRows(canvas, body, 0, 200);
  ASSERT_FALSE(blade.Empty());
  EXPECT_NEAR(blade.top, 150, 1);
  EXPECT_NEAR(blade.bottom, 157, 1);
  EXPECT_NEAR(blade.left, 150, 1);
  EXPECT_NEAR(blade.right, 450, 1);
  EXPECT_TRUE(canvas.Is(300, 180, kViewBackground)) << "between the blade and the body";
  // The tracks, in the propulsion colour inside their outline, from 2.65 ahead to 1.045 behind
  // the body point.
  const drawtest::Box tracks = canvas.BoxOf(dozer->GetPropulsionColor());
  EXPECT_NEAR(tracks.top, 500 - 265, 2);
  EXPECT_NEAR(tracks.bottom, 500 + 105, 2);
  EXPECT_NEAR(tracks.left, 300 - 119, 2);
  EXPECT_NEAR(tracks.right, 300 + 119, 2);
}

TEST_F(VodozoriViews, TheProfileViewDrawsTheBladeSideAtItsMiddleEdge)
{
  drawtest::Canvas canvas(600, 700, kViewBackground);
  CGeo7PTrans view = ProfileView();
  dozer->DrawProfileToDC(canvas.Dc(), kViewBackground, view);
  // The blade's side: k = 3 * 0.2 / 3 = 0.2 and 0.15 behind the edge (northing 1003.5: row 450)
  // to 0.35 behind it (row 415); from the edge's elevation (column 100) up half the gauge, 0.94
  // (column 194). Nothing else reaches that far ahead: the tracks end 2.65 ahead (row 365).
  const drawtest::Box blade = BoxInRows(canvas, dozer->GetBodyColor(), 390, 700);
  ASSERT_FALSE(blade.Empty());
  EXPECT_NEAR(blade.top, 415, 1);
  EXPECT_NEAR(blade.bottom, 450, 1);
  EXPECT_NEAR(blade.left, 100, 1);
  EXPECT_NEAR(blade.right, 194, 1);
  const drawtest::Box tracks = canvas.BoxOf(dozer->GetPropulsionColor());
  ASSERT_FALSE(tracks.Empty());
  EXPECT_NEAR(tracks.bottom, 365, 1);
  // The track bottom is the idler's, 0.45 below its centre: elevation 32.5 - 2.549 - 0.45.
  EXPECT_NEAR(tracks.left, std::lround(100.0 * (32.5 - 2.549 - 0.45 - 29.0)), 1);
}

TEST_F(VodozoriViews, TheProfileViewDrawsTheFrontSideForABladeTypeFilledOrAsALine)
{
  // The front side stands from 2.65 to 2.85 ahead of the body point (rows 365 to 385), from the
  // idler centre's elevation 29.951 (column 95) up 0.6 H.
  const int leadingRow = 385, insideRow = 375, column = 150;
  struct Case {
    int bladeType;
    DWORD renderFlags;
    bool leadingEdge; // its outline at 2.85 ahead
    bool filled;      // its inside in the body colour
  };
  const Case cases[] = {{0, 0, false, false}, {1, 0, true, true}, {2, 0x1, true, false}, {0, 0x1, false, false}};
  const COLORREF outline = _complementarycolor(kViewBackground);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blade type " << c.bladeType << ", flags " << c.renderFlags);
    dozer->SetBladeType(c.bladeType);
    *dozer->RenderFlags() = c.renderFlags;
    drawtest::Canvas canvas(600, 700, kViewBackground);
    CGeo7PTrans view = ProfileView();
    dozer->DrawProfileToDC(canvas.Dc(), kViewBackground, view);
    EXPECT_EQ(canvas.Is(column, leadingRow, outline), c.leadingEdge);
    EXPECT_EQ(canvas.Is(column, insideRow, dozer->GetBodyColor()), c.filled);
    if (!c.leadingEdge) {
      EXPECT_TRUE(canvas.Is(column, leadingRow, kViewBackground));
    }
  }
}

TEST_F(VodozoriViews, TheSectionViewLiftsTheBladeSquareToItsEdgeAndMarksTheControlPoint)
{
  // The right edge 0.6 higher: cross slope 0.2, width about 3.06, lifted by a third of it along
  // the blade's own up direction (leaning left by the slope).
  dozer->PlaceBlade(CGeoPoint(1003.5, 1998.5, 30.0), CGeoPoint(1003.5, 2001.5, 30.6));
  dozer->VodozoriBlade()->SetElevControlOffsetFromMidPoint(0.5);
  const double slope = 0.2;
  const double k = std::hypot(3.0, 0.6) / 3.0;
  const POINT upperLeft = SectionWindow(1998.5 - k * std::sin(slope), 30.0 + k * std::cos(slope));
  const POINT upperRight = SectionWindow(2001.5 - k * std::sin(slope), 30.6 + k * std::cos(slope));
  const POINT lowerLeft = SectionWindow(1998.5, 30.0);
  const POINT lowerRight = SectionWindow(2001.5, 30.6);
  // The control point: 0.5 along the blade from its middle (2000, 30.3).
  const POINT control = SectionWindow(2000.0 + 0.5 * std::cos(slope), 30.3 + 0.5 * std::sin(slope));
  const COLORREF red = RGB(255, 0, 0);
  const COLORREF outline = _complementarycolor(kViewBackground);
  for (bool bladeControl : {false, true}) {
    SCOPED_TRACE(bladeControl);
    dozer->bladeControl = bladeControl;
    drawtest::Canvas canvas(600, 500, kViewBackground);
    CGeo7PTrans view = SectionView();
    dozer->DrawSectionToDC(canvas.Dc(), kViewBackground, view);
    drawtest::Box blade = canvas.BoxOf(dozer->GetBodyColor());
    const drawtest::Box edge = canvas.BoxOf(outline);
    ASSERT_FALSE(edge.Empty());
    EXPECT_NEAR(edge.left, upperLeft.x, 1);
    EXPECT_NEAR(edge.right, lowerRight.x, 1);
    EXPECT_NEAR(edge.top, upperRight.y, 1);
    EXPECT_NEAR(edge.bottom, lowerLeft.y, 1);
    EXPECT_TRUE(canvas.Is((upperLeft.x + lowerRight.x) / 2, (upperLeft.y + lowerRight.y) / 2, dozer->GetBodyColor()));
    EXPECT_FALSE(blade.Empty());
    const drawtest::Box mark = canvas.BoxOf(red);
    EXPECT_EQ(!mark.Empty(), bladeControl);
    if (!bladeControl)
      continue;
    // Apex at the point, the base 16 pixels above it and 12 wide.
    EXPECT_NEAR(mark.bottom, control.y, 1);
    EXPECT_NEAR(mark.top, control.y - 16, 1);
    EXPECT_NEAR(mark.left, control.x - 6, 1);
    EXPECT_NEAR(mark.right, control.x + 6, 1);
  }
}

TEST_F(VodozoriViews, WithoutAMeasuredBladeTheSectionIsEmptyAndThePlanHasNoFootprint)
{
  auto fresh = Unmeasured(L"Dozer 8");
  drawtest::Canvas section(600, 500, kViewBackground);
  CGeo7PTrans view = SectionView();
  fresh->DrawSectionToDC(section.Dc(), kViewBackground, view);
  EXPECT_EQ(section.Count(kViewBackground), 600 * 500);
  drawtest::PlanView plan = PlanView();
  drawtest::Canvas canvas(600, 700, kViewBackground);
  fresh->DrawPlanToDC(canvas.Dc(), kViewBackground, &drawtest::PlanView::Map, &plan);
  EXPECT_TRUE(BoxInRows(canvas, fresh->GetBodyColor(), 0, 200).Empty());
  EXPECT_FALSE(canvas.BoxOf(fresh->GetPropulsionColor()).Empty()) << "the tracks are drawn all the same";
}

TEST_F(VodozoriViews, EveryViewPutsTheContextsPenAndBrushBackAndANullContextDrawsNothing)
{
  drawtest::PlanView plan;
  CGeo7PTrans view = ProfileView();
  dozer->DrawPlanToDC(nullptr, kViewBackground, &drawtest::PlanView::Map, &plan);
  dozer->DrawProfileToDC(nullptr, kViewBackground, view);
  dozer->DrawSectionToDC(nullptr, kViewBackground, view);
  dozer->SetBladeType(1);
  dozer->bladeControl = true;
  *dozer->RenderFlags() = 0x2;
  drawtest::Canvas canvas(600, 600, kViewBackground);
  CDC* dc = canvas.Dc();
  const auto pen = dc->GetCurrentPen()->GetSafeHandle();
  const auto brush = dc->GetCurrentBrush()->GetSafeHandle();
  dozer->DrawPlanToDC(dc, kViewBackground, &drawtest::PlanView::Map, &plan);
  EXPECT_EQ(dc->GetCurrentPen()->GetSafeHandle(), pen);
  EXPECT_EQ(dc->GetCurrentBrush()->GetSafeHandle(), brush);
  dozer->DrawProfileToDC(dc, kViewBackground, view);
  EXPECT_EQ(dc->GetCurrentPen()->GetSafeHandle(), pen);
  EXPECT_EQ(dc->GetCurrentBrush()->GetSafeHandle(), brush);
  CGeo7PTrans section = SectionView();
  dozer->DrawSectionToDC(dc, kViewBackground, section);
  EXPECT_EQ(dc->GetCurrentPen()->GetSafeHandle(), pen);
  EXPECT_EQ(dc->GetCurrentBrush()->GetSafeHandle(), brush);
}

TEST_F(VodozoriViews, TheProfileViewPointIsTheLeftIdlerOnTheCentreLineThroughTheBody)
{
  // An uneven machine (the right idler 0.1 nearer the middle) turned a quarter to the east: the
  // point stands 2.2 ahead, 0.1 across and 2.549 below the body point.
  CVodozoriDozer::BodyGeometry geometry;
  geometry.idlerRight.y = -0.84;
  dozer->SetGeometry(geometry);
  dozer->PlaceBody(1000.0, 2000.0, 32.5, std::numbers::pi / 2);
  CGeoPoint plan, profile, section;
  dozer->GetViewPoints(plan, profile, section);
  CGeoPoint expected(2.2, 0.1, -2.549);
  expected.GridTransform(dozer->Body());
  EXPECT_NEAR(profile.Northing(), expected.Northing(), 1e-9);
  EXPECT_NEAR(profile.Easting(), expected.Easting(), 1e-9);
  EXPECT_NEAR(profile.Elevation(), 32.5 - 2.549, 1e-9);
  // A quarter turn moves "ahead" to the east.
  EXPECT_NEAR(std::fabs(profile.Easting() - 2000.0), 2.2, 1e-9);
  // The plan point stays the machine's own: the blade's measured middle.
  EXPECT_NEAR(plan.Northing(), 1003.5, 1e-9);
  EXPECT_NEAR(plan.Easting(), 2000.0, 1e-9);
}

TEST_F(VodozoriViews, TheAvoidanceOutlineRunsFromTheBladeEdgesToTheSprocketsOuterBottomCorners)
{
  // The sprockets' outer bottom corners in the machine frame: 0.545 behind, 0.94 + 0.25 out,
  // 2.471 + 0.5 down; without a blade the idlers' corners 2.2 + 0.4 ahead and 2.549 + 0.45 down.
  struct Case {
    bool measured;
    std::array<double, 3> first, second;
  };
  const Case cases[] = {
      {true, {1003.5, 1998.5, 30.0}, {1003.5, 2001.5, 30.0}},
      {false, {1002.6, 1998.81, 32.5 - 2.999}, {1002.6, 2001.19, 32.5 - 2.999}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measured);
    PlacedDozer* subject = dozer.get();
    std::unique_ptr<PlacedDozer> fresh;
    if (!c.measured) {
      fresh = Unmeasured(L"Dozer 8");
      subject = fresh.get();
    }
    CGeoPolyLine outline;
    outline.Add(CGeoPoint(1.0, 2.0, 3.0)); // what was there goes
    ASSERT_TRUE(subject->CreateAvoidancePolygon(outline, 25.0));
    ASSERT_EQ(outline.GetSize(), 4);
    EXPECT_TRUE(outline.IsClosed());
    const std::array<double, 3> expected[4] = {
        c.first, c.second, {1000.0 - 0.545, 2001.19, 32.5 - 2.971}, {1000.0 - 0.545, 1998.81, 32.5 - 2.971}};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      CGeoPoint p = outline[i];
      EXPECT_NEAR(p.Northing(), expected[i][0], 1e-9);
      EXPECT_NEAR(p.Easting(), expected[i][1], 1e-9);
      EXPECT_NEAR(p.Elevation(), expected[i][2], 1e-9);
    }
  }
}

} // namespace vodozori_drawing_test
