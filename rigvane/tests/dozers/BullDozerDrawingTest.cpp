// The dozer's outline: its proportions to the blade width, its pixels in the plan view (tracks
// and body in the body frame, the blade's footprint in the blade frame when the blade rotates),
// the profile and section views, and the avoidance outline behind the blade.
#include "rigvane/tests/dozers/BullDozerTestSupport.h"

#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "tessam/GeoPolyLine.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace dozertest;

namespace {

// A background whose complementary outline colour is neither the body's nor the tracks' colour.
constexpr COLORREF kBackground = RGB(20, 40, 200);

struct Extent {
  double minNorth = 1e300, maxNorth = -1e300, minEast = 1e300, maxEast = -1e300;
  void Add(CGeoPoint p)
  {
    minNorth = std::min(minNorth, p.Northing());
    maxNorth = std::max(maxNorth, p.Northing());
    minEast = std::min(minEast, p.Easting());
    maxEast = std::max(maxEast, p.Easting());
  }
};

std::unique_ptr<DozerUnderTest> DozerWithBlade(double width, std::unique_ptr<CXMLMachineFile>& file,
                                               const wchar_t* mount = L"Implement Middle")
{
  DozerFileSpec spec;
  spec.positionSensorNames = {mount};
  file = DozerFile(spec);
  auto dozer = MakeDozer(*file);
  dozer->Blade()->SetWidth(width);
  dozer->CreateDrawingPolys();
  return dozer;
}

CGeoPoint MiddleEdge(CBullDozer& dozer)
{
  CGeoPoint middle;
  dozer.Blade()->MidEdge(middle, false);
  return middle;
}

TEST(BullDozerDrawing, TheOutlineScalesWithTheBladeAndStartsBehindTheEdge)
{
  struct Case {
    double width;
    double scale;
    double setBack;
  };
  const Case cases[] = {
      {3.2, 3.2 / 3.0, 0.7 * 3.2 / 3.0}, // about 1.067 and 0.747
      {4.5, 1.5, 1.05},
      {1.38, 0.46, 0.322},
      {1.37, 1.37 / 3.0, 0.32}, // just under: the least set-back
      {0.9, 0.3, 0.32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::unique_ptr<CXMLMachineFile> file;
    auto dozer = DozerWithBlade(c.width, file);
    EXPECT_NEAR(dozer->ScaleY(), c.scale, 1e-12);
    EXPECT_NEAR(dozer->DrawingSetBack(), c.setBack, 1e-9);
    const double edge = MiddleEdge(*dozer).Northing();
    // Tracks and body start at the set-back; only the push arm reaches the blade.
    for (int index = 1; index < CBullDozer::kDrawingPolygonCount; ++index) {
      Extent e;
      for (const CGeoPoint& p : dozer->DrawingPolygon(index))
        e.Add(p);
      EXPECT_LE(e.maxNorth, edge - c.setBack + 1e-9) << index;
    }
    Extent tracks;
    for (int index : {5, 6})
      for (const CGeoPoint& p : dozer->DrawingPolygon(index))
        tracks.Add(p);
    EXPECT_NEAR(tracks.maxNorth, edge - c.setBack, 1e-9);
    EXPECT_NEAR(tracks.maxNorth - tracks.minNorth, 2.3 * c.scale, 1e-9) << "the body length";
    EXPECT_LE(tracks.maxEast - tracks.minEast, c.width + 0.2) << "the tracks are about the blade's width";
  }
  EXPECT_NEAR(3.2 / 3.0, 1.067, 5e-4);
  EXPECT_NEAR(0.7 * 3.2 / 3.0, 0.747, 5e-4);
}

TEST(BullDozerDrawing, ThePolygonsHaveTheirPointCountsAndTheTrackSideHasRoundEnds)
{
  std::unique_ptr<CXMLMachineFile> file;
  auto dozer = DozerWithBlade(3.2, file);
  const size_t counts[] = {4, 15, 5, 4, 4, 4, 4, 4, 6};
  for (int index = 0; index < CBullDozer::kDrawingPolygonCount; ++index)
    EXPECT_EQ(dozer->DrawingPolygon(index).size(), counts[index]) << index;
  EXPECT_TRUE(dozer->DrawingPolygon(9).empty());
  EXPECT_TRUE(dozer->DrawingPolygon(-1).empty());

  // The side's ends are arcs of radius 0.4 S about their centres, sampled every 30 degrees.
  std::vector<CGeoPoint> side = dozer->DrawingPolygon(1);
  const double radius = 0.4 * dozer->ScaleY();
  const double frontCentreN = side[3].Northing() - radius; // the arc's foremost point is its fourth
  const double centreZ = side[3].Elevation();
  for (int i = 0; i <= 6; ++i) {
    CGeoPoint p = side[i];
    EXPECT_NEAR(std::hypot(p.Northing() - frontCentreN, p.Elevation() - centreZ), radius, 1e-9) << i;
  }
  EXPECT_NEAR(side[1].Elevation() - centreZ, radius * std::cos(std::numbers::pi / 6), 1e-9);
  EXPECT_EQ(side.front().Northing(), side.back().Northing());
  EXPECT_EQ(side.front().Elevation(), side.back().Elevation());
}

TEST(BullDozerDrawing, WithTheReceiverOnTheBodyTheBodyLengthComesFromItsOffsetAhead)
{
  std::unique_ptr<CXMLMachineFile> file;
  auto dozer = DozerWithBlade(3.2, file, L"Body");
  dozer->Blade()->ChangeSensorOffset(2.0, -2.8, 0.0);
  dozer->CreateDrawingPolys();
  Extent tracks;
  for (const CGeoPoint& p : dozer->DrawingPolygon(5))
    tracks.Add(p);
  EXPECT_NEAR(tracks.maxNorth - tracks.minNorth, 1.25 * 2.8, 1e-9);
  // The cab ends at 0.8 of that length behind the front.
  Extent cab;
  for (const CGeoPoint& p : dozer->DrawingPolygon(8))
    cab.Add(p);
  EXPECT_NEAR(tracks.maxNorth - cab.minNorth, 0.8 * 1.25 * 2.8, 1e-9);
}

TEST(BullDozerDrawing, TheAvoidanceOutlineReachesBehindTheBladeByItsProjectedWidth)
{
  std::unique_ptr<CXMLMachineFile> file;
  auto dozer = DozerWithBlade(3.2, file);
  CGeoPoint at(1000.0, 2000.0, 30.0);
  dozer->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  CGeoPolyLine outline;
  ASSERT_TRUE(dozer->CreateAvoidancePolygon(outline, 25.0));
  ASSERT_EQ(outline.size(), 4u);
  EXPECT_TRUE(outline.IsClosed());
  CGeoPoint middle = MiddleEdge(*dozer);
  middle.GridTransform(dozer->Body());
  Extent e;
  for (CGeoPoint& p : outline)
    e.Add(p);
  EXPECT_NEAR(middle.Northing() - e.minNorth, 3.52, 1e-9);
  EXPECT_NEAR(e.maxEast - e.minEast, 3.2, 1e-9);
  EXPECT_NEAR(e.maxNorth, middle.Northing(), 1e-9);
}

// ---- The views ----

class BullDozerPlanPixels : public testing::Test {
protected:
  BullDozerPlanPixels() : canvas(600, 600, kBackground)
  {
    dozer = DozerWithBlade(3.2, file);
    // North up, 100 pixels a metre, (1000, 1998.4) at the canvas's centre: the blade's middle
    // lies 1.6 m left of the receiver.
    view.north0 = 1000.0;
    view.east0 = 1998.4;
    view.scale = 100.0;
    view.x0 = 300;
    view.y0 = 300;
    CGeoPoint at(1001.5, 2000.0, 30.0);
    dozer->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  }

  // The window box of a polygon through a frame.
  drawtest::Box Expected(std::vector<CGeoPoint> points, CGeo7PTrans frame)
  {
    drawtest::Box box;
    for (CGeoPoint& p : points) {
      POINT w{};
      drawtest::PlanView::Map(&view, p, &frame, w);
      box.left = std::min<int>(box.left, w.x);
      box.right = std::max<int>(box.right, w.x);
      box.top = std::min<int>(box.top, w.y);
      box.bottom = std::max<int>(box.bottom, w.y);
    }
    return box;
  }
  static void ExpectInside(drawtest::Box drawn, drawtest::Box expected)
  {
    ASSERT_FALSE(drawn.Empty());
    // The outline pen takes the border pixels.
    EXPECT_NEAR(drawn.left, expected.left, 2);
    EXPECT_NEAR(drawn.right, expected.right, 2);
    EXPECT_NEAR(drawn.top, expected.top, 2);
    EXPECT_NEAR(drawn.bottom, expected.bottom, 2);
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<DozerUnderTest> dozer;
  drawtest::Canvas canvas;
  drawtest::PlanView view;
};

TEST_F(BullDozerPlanPixels, TracksBodyAndBladeLieAtTheirMappedPixels)
{
  dozer->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  const COLORREF propulsion = dozer->GetPropulsionColor();
  const COLORREF body = dozer->GetBodyColor();
  ASSERT_NE(_complementarycolor(kBackground), propulsion);
  ASSERT_NE(_complementarycolor(kBackground), body);

  std::vector<CGeoPoint> tracks = dozer->DrawingPolygon(5);
  for (const CGeoPoint& p : dozer->DrawingPolygon(6))
    tracks.push_back(p);
  ExpectInside(canvas.BoxOf(propulsion), Expected(tracks, dozer->Body()));

  // The body's colour covers the footprint of the blade, the body and the cab.
  CGeoPoint left, right;
  dozer->Blade()->LeftEdge(left, false, false);
  dozer->Blade()->RightEdge(right, false, false);
  std::vector<CGeoPoint> bodyParts = dozer->DrawingPolygon(7);
  bodyParts.push_back(left);
  bodyParts.push_back(right);
  ExpectInside(canvas.BoxOf(body), Expected(bodyParts, dozer->Body()));
  // Heading north the blade is the topmost part of the picture, 0.07 m deep.
  const drawtest::Box bodyBox = canvas.BoxOf(body);
  POINT edge{};
  drawtest::PlanView::Map(&view, left, &dozer->Body(), edge);
  EXPECT_NEAR(bodyBox.top, edge.y, 2);
  EXPECT_TRUE(canvas.Is(edge.x + 20, edge.y + 3, body));
}

TEST_F(BullDozerPlanPixels, ARotatedBladeIsDrawnInItsOwnFrameAndTheTracksStayWithTheBody)
{
  dozer->Blade()->OverrideRotates(true);
  // The blade frame turned a quarter turn and standing west of the tracks.
  CGeo7PTrans& blade = dozer->Blade()->Trans();
  blade.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, std::numbers::pi / 2, 1996.5, 998.0, 30.0, 1.0, 0.0, 0.0);
  dozer->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);

  CGeoPoint left, right;
  dozer->Blade()->LeftEdge(left, false, false);
  dozer->Blade()->RightEdge(right, false, false);
  const drawtest::Box footprint = Expected({left, right}, blade);
  // Turned, the footprint runs north-south: a column of body colour along the edge's line.
  EXPECT_GT(footprint.bottom - footprint.top, 300);
  EXPECT_LT(footprint.right - footprint.left, 3);
  const int x = footprint.left;
  int coloured = 0;
  for (int y = footprint.top + 5; y < footprint.bottom - 5; ++y)
    coloured += canvas.Is(x - 3, y, dozer->GetBodyColor()) || canvas.Is(x + 3, y, dozer->GetBodyColor());
  EXPECT_GT(coloured, footprint.bottom - footprint.top - 20);
  // Where the body frame would have put it there is nothing of the blade.
  POINT unturned{};
  drawtest::PlanView::Map(&view, left, &dozer->Body(), unturned);
  EXPECT_FALSE(canvas.Is(unturned.x + 20, unturned.y + 3, dozer->GetBodyColor()));

  std::vector<CGeoPoint> tracks = dozer->DrawingPolygon(5);
  for (const CGeoPoint& p : dozer->DrawingPolygon(6))
    tracks.push_back(p);
  ExpectInside(canvas.BoxOf(dozer->GetPropulsionColor()), Expected(tracks, dozer->Body()));
}

TEST_F(BullDozerPlanPixels, TheCrossHairsComeOnlyWithTheirRenderFlag)
{
  const COLORREF outline = _complementarycolor(kBackground);
  drawtest::Canvas plain(600, 600, kBackground);
  dozer->DrawPlanToDC(plain.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  *dozer->RenderFlags() |= 0x2;
  dozer->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  EXPECT_GT(canvas.Count(outline), plain.Count(outline) + 60) << "two arms of 40 pixels, 3 pixels wide";
}

TEST_F(BullDozerPlanPixels, ANullContextDrawsNothingAndTheContextGetsItsToolsBack)
{
  dozer->DrawPlanToDC(nullptr, kBackground, &drawtest::PlanView::Map, &view);
  CGeo7PTrans view3;
  dozer->DrawProfileToDC(nullptr, kBackground, view3);
  dozer->DrawSectionToDC(nullptr, kBackground, view3);
  CPen* pen = canvas.Dc()->GetCurrentPen();
  CBrush* brush = canvas.Dc()->GetCurrentBrush();
  dozer->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  EXPECT_EQ(canvas.Dc()->GetCurrentPen()->GetSafeHandle(), pen->GetSafeHandle());
  EXPECT_EQ(canvas.Dc()->GetCurrentBrush()->GetSafeHandle(), brush->GetSafeHandle());
}

TEST(BullDozerDrawing, TheProfileAndSectionViewsDrawTheBladeTracksAndBody)
{
  std::unique_ptr<CXMLMachineFile> file;
  auto dozer = DozerWithBlade(3.2, file);
  CGeoPoint at(1001.5, 2000.0, 30.0);
  dozer->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  // A profile view: window x = 100 (elevation - 28), y = 100 (northing - 997).
  drawtest::Canvas side(600, 600, kBackground);
  CGeo7PTrans view;
  view.Set(geo_nee{997.0, 1997.0, 28.0}, 0.0, 0.0, 0.0, -1997.0, -997.0, -28.0, 100.0, 0.0, 0.0);
  dozer->DrawProfileToDC(side.Dc(), kBackground, view);
  EXPECT_GT(side.Count(dozer->GetPropulsionColor()), 100) << "the track's side";
  EXPECT_GT(side.Count(dozer->GetBodyColor()), 100) << "the blade's side and the body";

  // A section view seen from behind: window x = 100 (easting - 1997), y from the elevation.
  drawtest::Canvas back(600, 600, kBackground);
  CGeo7PTrans section;
  section.Set(geo_nee{997.0, 1997.0, 28.0}, std::numbers::pi / 2, 0.0, 0.0, -1997.0, -997.0, -28.0, 100.0, 0.0, 0.0);
  dozer->DrawSectionToDC(back.Dc(), kBackground, section);
  EXPECT_GT(back.Count(dozer->GetBodyColor()), 0) << "the blade seen from behind";
}

} // namespace
