// The Vodozori dozer's outlines from the maker's body geometry: the default geometry's track and
// body sizes, the curved track ends collapsing with zero to-ground heights, and the front
// outlines.
#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/tests/dozers/BullDozerTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace vodozori_drawing_test {

constexpr double kL = 2.745; // horizontal idler-sprocket length of the default geometry
constexpr double kH = 2.999; // body reference above the track bottom

enum { TrackSide = 0, BodySide, HoodSide, CabSide, Spare, LeftTrack, RightTrack, BodyPlan, CabPlan };

class VodozoriDrawing : public ::testing::Test {
protected:
  void SetUp() override
  {
    dozertest::DozerFileSpec spec;
    spec.controlType = L"Komatsu";
    spec.sensorInput = L"Komatsu";
    file = dozertest::DozerFile(spec);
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
  dozertest::DozerFileSpec spec;
  spec.controlType = L"Komatsu";
  spec.sensorInput = L"Komatsu";
  auto file = dozertest::DozerFile(spec);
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

} // namespace vodozori_drawing_test
