// The mastless dozer's drawing: the outline lists worked out from the blade and antenna offsets
// (their point counts, the track's rounded band, the body length by mount point), the same lists
// through the dozer, the track spans as drawn in the profile and plan views, the cross hairs'
// render flag, the section's blade height with and without wear, and the as-built shapes moving
// forward and reversing, with and without the blade's edges.
#include "rigvane/dozers/MastlessDozerDrawing.h"
#include "rigvane/tests/dozers/MastlessCabTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mastless_drawing_test {

using namespace mastless_drawing;
using namespace mastlesscabtest;

constexpr COLORREF kBackground = RGB(20, 40, 200);

struct Extent {
  double minN = 1e300, maxN = -1e300, minE = 1e300, maxE = -1e300, minZ = 1e300, maxZ = -1e300;
  explicit Extent(std::vector<CGeoPoint> points)
  {
    for (CGeoPoint& p : points) {
      minN = std::min(minN, p.Northing()), maxN = std::max(maxN, p.Northing());
      minE = std::min(minE, p.Easting()), maxE = std::max(maxE, p.Easting());
      minZ = std::min(minZ, p.Elevation()), maxZ = std::max(maxZ, p.Elevation());
    }
  }
};

// A 3 m blade with its body antenna 4 m behind the edge and 2 m up (T = 4, r = 0.3).
OutlineInput FourMetreBody(Mount mount)
{
  OutlineInput in;
  in.width = 3.0;
  in.sensorOffsetAbove = 2.0;
  in.sensorOffsetAhead = -4.0;
  in.sensorOffsetRight = 0.5;
  in.auxSensorOffsetAhead = -6.0;
  in.mount = mount;
  in.midEdge = CGeoPoint(0.2, 0.1, -0.3);
  return in;
}

TEST(MastlessOutlines, EachListHasItsPointsAndTheThirdProfileIsEmpty)
{
  const auto lists = Outlines(FourMetreBody(Mount::OtherOnBody));
  const size_t counts[kOutlineCount] = {7, 14, 5, 0, 5, 4, 4, 4, 6};
  for (int i = 0; i < kOutlineCount; ++i)
    EXPECT_EQ(lists[i].size(), counts[i]) << i;
}

TEST(MastlessOutlines, WithTFourAndRPointThreeTheProfileTrackSpansFourPointSixAndEachPlanTrackAThirdOfTPlusTwoR)
{
  OutlineInput in = FourMetreBody(Mount::OtherOnBody);
  OutlineDimensions d = Dimensions(in);
  ASSERT_DOUBLE_EQ(d.T, 4.0);
  ASSERT_DOUBLE_EQ(d.r, 0.3);
  const auto lists = Outlines(in);
  const Extent side(lists[kTrackSide]);
  EXPECT_NEAR(side.maxN - side.minN, 4.6, 1e-12);
  EXPECT_NEAR(side.maxZ - side.minZ, 0.6, 1e-12) << "a band 2r high";
  EXPECT_NEAR(side.maxN, 2.0 + 0.3, 1e-12) << "from R1 (northing T/2) forward by r";
  for (int plan : {kLeftTrack, kRightTrack}) {
    const Extent track(lists[plan]);
    EXPECT_NEAR(track.maxN - track.minN, 4.0 / 3.0 + 0.6, 1e-12) << plan;
    EXPECT_NEAR(track.maxE - track.minE, 0.7 * 1.0, 1e-12) << "0.7 k wide";
  }
  // The tracks mirror each other about the reference's easting.
  const Extent left(lists[kLeftTrack]), right(lists[kRightTrack]);
  const double e = d.R.Easting();
  EXPECT_NEAR(e - left.maxE, right.minE - e, 1e-12);
  // The rounded ends: every point of the front end lies r from its centre (r ahead of R1's back).
  CGeoPoint centre(d.R1.Northing(), 0.0, d.R1.Elevation() + d.r);
  for (int i = 0; i <= 6; ++i) {
    CGeoPoint p = lists[kTrackSide][static_cast<size_t>(i)];
    EXPECT_NEAR(std::hypot(p.Northing() - centre.Northing(), p.Elevation() - centre.Elevation()), d.r, 1e-12) << i;
  }
}

TEST(MastlessOutlines, TheBodyLengthAndReferenceFollowTheMountPoint)
{
  struct Case {
    const char* label;
    Mount mount;
    double A0;
    bool referenceFromOffsets;
  };
  const Case cases[] = {
      {"front and rear", Mount::BodyFrontAndRear, 6.0, true},
      {"one antenna on the body", Mount::OtherOnBody, 5.0, true},
      {"mast on the blade", Mount::OffBody, 2.3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OutlineInput in = FourMetreBody(c.mount);
    OutlineDimensions d = Dimensions(in);
    EXPECT_NEAR(d.A0, c.A0, 1e-12);
    EXPECT_NEAR(d.A, 4.8, 1e-12);
    if (c.referenceFromOffsets) {
      EXPECT_DOUBLE_EQ(d.R.Northing(), 4.0);
      EXPECT_DOUBLE_EQ(d.R.Easting(), -0.5 - 1.5);
      EXPECT_DOUBLE_EQ(d.R.Elevation(), -2.0);
    } else {
      EXPECT_DOUBLE_EQ(d.R.Northing(), 0.2);
      EXPECT_DOUBLE_EQ(d.R.Easting(), 0.1);
      EXPECT_DOUBLE_EQ(d.R.Elevation(), -0.3);
    }
    // C stands at the absolute northing 0.5, a third of the body length over R2 and 0.2 more.
    EXPECT_DOUBLE_EQ(d.C.Northing(), 0.5);
    EXPECT_NEAR(d.C.Elevation(), d.R.Elevation() + 0.3 + c.A0 / 3.0 + 0.2, 1e-12);
    const auto lists = Outlines(in);
    const Extent body(lists[kBody]);
    EXPECT_NEAR(body.maxN - body.minN, 4.8, 1e-12);
    EXPECT_NEAR(body.maxN, d.R.Northing() - 0.6, 1e-12) << "0.6 V behind the reference";
    // The fourth outline rises to 2.1 times C's elevation.
    EXPECT_NEAR(Extent(lists[kFourthProfile]).maxZ, std::max(0.0, 2.1 * d.C.Elevation()), 1e-12);
  }
}

class MastlessDrawingTest : public testing::Test {
protected:
  void SetUp() override
  {
    file = MastlessFile();
    dozer = MakeCabDozer(*file);
    dozer->MastlessBlade()->SetWidth(3.0);
    dozer->MastlessBlade()->ChangeSensorOffset(2.0, -4.0, 0.5);
    dozer->CreateDrawingPolys();
    // North up, 100 pixels a metre.
    view.north0 = 1000.0;
    view.east0 = 2000.0;
    view.scale = 100.0;
    view.x0 = 400;
    view.y0 = 400;
    CGeoPoint at(1000.0, 2000.0, 30.0);
    dozer->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CabDozer> dozer;
  drawtest::PlanView view;
};

TEST_F(MastlessDrawingTest, TheDozerFillsItsListsFromTheBladeOffsetsAndItsMountPoint)
{
  struct Case {
    SensorMountPoint point;
    Mount mount;
  };
  for (const Case& c : {Case{SMP_BODY, Mount::OtherOnBody}, Case{SMP_BODY_FRONT_AND_REAR, Mount::BodyFrontAndRear},
                        Case{SMP_IMPLEMENT_MIDDLE, Mount::OffBody}}) {
    SCOPED_TRACE(static_cast<int>(c.point));
    dozer->SetMountPoint(c.point);
    dozer->CreateDrawingPolys();
    CMastlessBlade& blade = *dozer->MastlessBlade();
    OutlineInput in;
    in.width = blade.Width();
    in.sensorOffsetAbove = blade.SensorOffsetAbove();
    in.sensorOffsetAhead = blade.SensorOffsetAhead();
    in.sensorOffsetRight = blade.SensorOffsetRight();
    in.auxSensorOffsetAhead = blade.AuxSensorOffsetAhead();
    in.mount = c.mount;
    blade.MidEdge(in.midEdge, false);
    const auto expected = Outlines(in);
    for (int i = 0; i < kOutlineCount; ++i) {
      std::vector<CGeoPoint> drawn = dozer->DrawingPolygon(i);
      ASSERT_EQ(drawn.size(), expected[i].size()) << i;
      for (size_t p = 0; p < drawn.size(); ++p) {
        CGeoPoint e = expected[i][p];
        EXPECT_DOUBLE_EQ(drawn[p].Northing(), e.Northing()) << i << "/" << p;
        EXPECT_DOUBLE_EQ(drawn[p].Easting(), e.Easting()) << i << "/" << p;
        EXPECT_DOUBLE_EQ(drawn[p].Elevation(), e.Elevation()) << i << "/" << p;
      }
    }
  }
}

TEST_F(MastlessDrawingTest, ThePlanTracksAndTheProfileTrackAreDrawnAtTheirSpans)
{
  drawtest::Canvas plan(1000, 1000, kBackground);
  dozer->DrawPlanToDC(plan.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  const drawtest::Box tracks = plan.BoxOf(dozer->GetPropulsionColor());
  ASSERT_FALSE(tracks.Empty());
  // Heading north: the tracks run down the screen; the outline pen takes a pixel at each end.
  EXPECT_NEAR(tracks.bottom - tracks.top, (4.0 / 3.0 + 0.6) * 100.0, 3.0);
  EXPECT_FALSE(plan.BoxOf(dozer->GetBodyColor()).Empty()) << "the blade, the body and the cab";

  // A profile view: window x = 100 (elevation - 25), y = 100 (northing - 995).
  drawtest::Canvas side(1000, 1000, kBackground);
  CGeo7PTrans profile;
  profile.Set(geo_nee{995.0, 1995.0, 25.0}, 0.0, 0.0, 0.0, -1995.0, -995.0, -25.0, 100.0, 0.0, 0.0);
  dozer->DrawProfileToDC(side.Dc(), kBackground, profile);
  const drawtest::Box band = side.BoxOf(dozer->GetPropulsionColor());
  ASSERT_FALSE(band.Empty());
  EXPECT_NEAR(band.bottom - band.top, 4.6 * 100.0, 3.0);
  EXPECT_NEAR(band.right - band.left, 0.6 * 100.0, 3.0);
}

TEST_F(MastlessDrawingTest, TheCrossHairsComeOnlyWithRenderFlagTwo)
{
  const COLORREF outline = _complementarycolor(kBackground);
  drawtest::Canvas plain(1000, 1000, kBackground);
  *dozer->RenderFlags() &= ~DWORD{0x2};
  dozer->DrawPlanToDC(plain.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  drawtest::Canvas marked(1000, 1000, kBackground);
  *dozer->RenderFlags() |= 0x2;
  dozer->DrawPlanToDC(marked.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  EXPECT_GT(marked.Count(outline), plain.Count(outline) + 60) << "two arms 3 pixels wide";
  // The context gets its pen and brush back.
  CPen* pen = plain.Dc()->GetCurrentPen();
  CBrush* brush = plain.Dc()->GetCurrentBrush();
  dozer->DrawPlanToDC(plain.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  EXPECT_EQ(plain.Dc()->GetCurrentPen()->GetSafeHandle(), pen->GetSafeHandle());
  EXPECT_EQ(plain.Dc()->GetCurrentBrush()->GetSafeHandle(), brush->GetSafeHandle());
}

TEST_F(MastlessDrawingTest, TheSectionBladeStandsAThirdOfItsWidthAboveTheEdgeLessTheWear)
{
  // A section seen from behind: window x = 100 (easting - 1997), y 500 at the elevation 28 and
  // 100 pixels a metre up the blade.
  CGeo7PTrans section;
  section.Set(geo_nee{1000.0, 1997.0, 28.0}, std::numbers::pi / 2, 0.0, 0.0, -1997.0, -500.0, -28.0, 100.0, 0.0,
              0.0);
  for (double wear : {0.0, 0.1}) {
    SCOPED_TRACE(wear);
    // The worn edge is where the blade cuts; the blade's top does not move with the wear.
    dozer->MastlessBlade()->SetBladeWear(wear, 0.0, wear, 0.0);
    CGeoPoint left;
    dozer->MastlessBlade()->LeftEdge(left, true, false);
    geo_nee edge{};
    left.GetGrid(edge);
    section.Transform(edge);
    drawtest::Canvas back(1000, 1000, kBackground);
    dozer->DrawSectionToDC(back.Dc(), kBackground, section);
    const drawtest::Box blade = back.BoxOf(dozer->GetBodyColor());
    ASSERT_FALSE(blade.Empty());
    // The fill lies inside the outline: a pixel in from each side.
    const double height = (1.0 - wear) * 100.0;
    EXPECT_NEAR(blade.bottom - blade.top, height, 3.0);
    EXPECT_NEAR(std::max(std::fabs(blade.bottom - edge.north), std::fabs(blade.top - edge.north)), height, 3.0);
    EXPECT_NEAR(blade.right - blade.left, 3.0 * 100.0, 3.0);
  }
}

TEST_F(MastlessDrawingTest, TheSectionMarksTheControlPointUnderControlAndAMastOnlyOffTheBody)
{
  CGeo7PTrans section;
  section.Set(geo_nee{1000.0, 1997.0, 28.0}, std::numbers::pi / 2, 0.0, 0.0, -1997.0, -500.0, -28.0, 100.0, 0.0,
              0.0);
  constexpr COLORREF kRed = 255;
  struct Case {
    const char* label;
    bool control;
    SensorMountPoint mount;
  };
  const Case cases[] = {
      {"body, no control", false, SMP_BODY},
      {"body, control", true, SMP_BODY},
      {"mast on the blade", false, SMP_IMPLEMENT_MIDDLE},
  };
  drawtest::Canvas plain(1000, 1000, kBackground);
  dozer->DrawSectionToDC(plain.Dc(), kBackground, section);
  const int bladeOnly = plain.Count(dozer->GetBodyColor());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    dozer->MastlessBlade()->EnableBladeControl(c.control);
    dozer->SetMountPoint(c.mount);
    drawtest::Canvas back(1000, 1000, kBackground);
    dozer->DrawSectionToDC(back.Dc(), kBackground, section);
    const drawtest::Box red = back.BoxOf(kRed);
    EXPECT_EQ(!red.Empty(), c.control);
    if (c.control) {
      // Its apex at the elevation control point, its base 16 pixels over it, 12 wide.
      CGeoPoint middle;
      dozer->MastlessBlade()->MidEdge(middle, true);
      geo_nee at{};
      middle.GetGrid(at);
      section.Transform(at);
      EXPECT_NEAR(red.bottom, at.north, 2.0);
      EXPECT_NEAR(red.bottom - red.top, 16, 2);
      EXPECT_NEAR(red.right - red.left, 12, 2);
    }
    if (c.mount == SMP_BODY)
      EXPECT_LE(back.Count(dozer->GetBodyColor()), bladeOnly) << "nothing but the blade (and the mark)";
    else
      EXPECT_GT(back.Count(dozer->GetBodyColor()), bladeOnly) << "the mast and its receiver";
  }
}

struct ShapeCase {
  const char* label;
  bool reversing;
  bool edges;
  std::vector<WORD> codes;
};

TEST(MastlessAsBuilt, TheShapesFollowTheDirectionAndTheBladeEdges)
{
  std::unique_ptr<CXMLMachineFile> file = MastlessFile();
  auto dozer = MakeCabDozer(*file);
  auto* blade = new EdgeBlade(CString(L"Blade"), *file);
  dozer->UseBlade(blade);
  CGeoPoint at(1000.0, 2000.0, 30.0);
  dozer->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);

  CGeoPoint fl, fr, rl, rr, l, r;
  dozer->AsBuiltFrontEdgeLeft(fl, true);
  dozer->AsBuiltFrontEdgeRight(fr, true);
  dozer->AsBuiltRearEdgeLeft(rl, true);
  dozer->AsBuiltRearEdgeRight(rr, true);
  blade->LeftEdge(l, true, false);
  blade->RightEdge(r, true, false);
  ASSERT_TRUE(l.Ok3DGrid());
  const auto same = [](CGeoPoint a, CGeoPoint b) {
    return a.Northing() == b.Northing() && a.Easting() == b.Easting() && a.Elevation() == b.Elevation();
  };
  using Pair = std::pair<CGeoPoint, CGeoPoint>;
  const ShapeCase cases[] = {
      {"forward", false, true, {680, 36, 32, 32, 64}},
      {"forward without edges", false, false, {36, 32, 32, 64}},
      {"reversing", true, true, {36, 32, 32, 64, 680}},
      {"reversing without edges", true, false, {36, 32, 32, 64}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.label);
    blade->edges = c.edges;
    dozer->SetDirection(c.reversing);
    std::vector<WORD> codes = {1, 2};
    std::vector<CGeoPoint> points(3);
    ASSERT_TRUE(dozer->GetAsBuiltShapes(codes, points, false, true));
    EXPECT_EQ(codes, c.codes);
    ASSERT_EQ(points.size(), 2 * c.codes.size());
    // The leading line and end take the front corners forward, the rear corners reversing; the
    // two track sides are the same either way.
    const Pair leading = c.reversing ? Pair{rl, rr} : Pair{fl, fr};
    for (size_t i = 0; i < codes.size(); ++i) {
      const CGeoPoint& a = points[2 * i];
      const CGeoPoint& b = points[2 * i + 1];
      switch (codes[i]) {
      case 680:
        EXPECT_TRUE(same(a, l) && same(b, r));
        break;
      case 36:
      case 64:
        EXPECT_TRUE(same(a, leading.first) && same(b, leading.second)) << codes[i];
        break;
      case 32:
        EXPECT_TRUE((same(a, fl) && same(b, rl)) || (same(a, fr) && same(b, rr)));
        break;
      default:
        ADD_FAILURE() << codes[i];
      }
    }
  }
  // In body coordinates the footprint's corners are where the track edges put them.
  std::vector<WORD> codes;
  std::vector<CGeoPoint> points;
  dozer->SetDirection(false);
  blade->edges = false;
  dozer->GetAsBuiltShapes(codes, points, false, false);
  ASSERT_EQ(points.size(), 8u);
  EXPECT_DOUBLE_EQ(points[0].Northing(), dozer->FrontTrackEdge());
  EXPECT_DOUBLE_EQ(points[3].Northing(), dozer->RearTrackEdge());
}

} // namespace mastless_drawing_test
