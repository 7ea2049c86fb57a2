// The grader's drawing and simulator start: the profile wheel circles by blade width, the plan
// view's parts and cross hairs, the section view's text in 3D only, the avoidance outline by blade
// rotation, the simulated antenna line's turn, and the simulator that rides the blade with the
// simulated "Blade Cross" slope sensor. The GNSS simulators run on a clock that holds their
// ticks, so nothing moves behind the tests' back.
#include "rigvane/tests/graders/MotorGraderTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/GraderBlade.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "tessam/GeoPolyLine.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <typeinfo>

namespace motor_grader_drawing_test {
namespace {

// A background whose complementary outline colour is neither the body's nor the wheels' colour.
constexpr COLORREF kBackground = RGB(20, 40, 200);

// The grader counting the base drawing steps it asks for.
class CountingGrader : public gradertest::GraderUnderTest {
public:
  using GraderUnderTest::GraderUnderTest;
  void DrawPlanViewCrossHairsAtPPOI(CDC* dc, MachineToWindowFn toWindow, void* view, CGeo7PTrans& trans) override
  {
    ++crossHairs;
    GraderUnderTest::DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, trans);
  }
  void DrawSectionViewText(CDC*, CGeoPoint&, CGeoPoint&) override { ++sectionTexts; }
  bool BladeControlInUse() override { return bladeControl; }
  double SectionViewMainSlope() override { return 0.0; }
  bool bladeControl = false;
  int crossHairs = 0;
  int sectionTexts = 0;
};

std::unique_ptr<CountingGrader> Grader(CXMLMachineFile& file)
{
  auto grader = std::make_unique<CountingGrader>(L"Grader 3", file);
  grader->UpdateParametersFromXML(file);
  return grader;
}

TEST(MotorGraderDrawing, TheWheelCirclesSitAThirdOfTheBladeWidthRightAtMostHalfAMetre)
{
  struct Case {
    double width;
    double right;
  };
  const Case cases[] = {{1.2, 0.4}, {3.658, 0.5}, {1.5, 0.5}, {0.9, 0.3}};
  auto file = gradertest::GraderFile({});
  auto grader = Grader(*file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    grader->Blade()->SetWidth(c.width);
    grader->CreateDrawingPolys();
    const double aheads[] = {2.5, -2.5, -4.0, 2.5, -2.5, -4.0};
    const double radii[] = {0.7, 0.7, 0.7, 0.3, 0.3, 0.3};
    for (int i = 0; i < CMotorGrader::kWheelCircleCount; ++i) {
      SCOPED_TRACE(i);
      const std::vector<CGeoPoint> circle = grader->WheelCircle(i);
      ASSERT_EQ(circle.size(), 12u);
      double minN = 1e300, maxN = -1e300, minZ = 1e300, maxZ = -1e300;
      for (CGeoPoint p : circle) {
        EXPECT_NEAR(p.Easting(), c.right, 1e-12);
        minN = std::min(minN, p.Northing());
        maxN = std::max(maxN, p.Northing());
        minZ = std::min(minZ, p.Elevation());
        maxZ = std::max(maxZ, p.Elevation());
      }
      EXPECT_NEAR((minN + maxN) / 2, aheads[i], 1e-9);
      EXPECT_NEAR((minZ + maxZ) / 2, 0.7, 1e-9);
      EXPECT_NEAR(maxZ - minZ, 2 * radii[i], 1e-9);
    }
  }
  EXPECT_TRUE(grader->WheelCircle(6).empty());
}

TEST(MotorGraderDrawing, TheAvoidanceOutlineNarrowsWithAValidBladeRotation)
{
  struct Case {
    double degrees;
    bool valid;
    double halfWidthOfW; // the half-width in blade widths
  };
  const Case cases[] = {{60, true, 0.25}, {60, false, 0.5}, {0, true, 0.5}, {90, true, 0.0}, {-60, true, 0.25}};
  auto file = gradertest::GraderFile({});
  auto grader = Grader(*file);
  CRotationSensor* rotation = grader->BladeRotationSensor();
  rotation->SetSimulatorMode(true);
  const double W = grader->Blade()->Width();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << (c.valid ? " valid" : " invalid"));
    rotation->NewRotation(geo_normalised_bearing(c.degrees * std::numbers::pi / 180.0));
    rotation->SetRotationValid(c.valid);
    CGeoPolyLine polygon;
    ASSERT_TRUE(grader->CreateAvoidancePolygon(polygon, 123.0));
    ASSERT_EQ(polygon.GetSize(), 4);
    CGeoPoint m;
    grader->Blade()->MidEdge(m, true);
    m.GridUntransform(grader->Body());
    const double h = c.halfWidthOfW * W;
    const double expected[4][2] = {{-1.25 * W, -h}, {-1.25 * W, h}, {0.75 * W, h}, {0.75 * W, -h}};
    for (int i = 0; i < 4; ++i) {
      CGeoPoint p = polygon[i];
      p.GridUntransform(grader->Body());
      EXPECT_NEAR(p.Northing() - m.Northing(), expected[i][0], 1e-9) << i;
      EXPECT_NEAR(p.Easting() - m.Easting(), expected[i][1], 1e-9) << i;
      EXPECT_NEAR(p.Elevation(), m.Elevation(), 1e-9) << i;
    }
  }
}

class MotorGraderPlanPixels : public testing::Test {
protected:
  MotorGraderPlanPixels() : file(gradertest::GraderFile({})), grader(Grader(*file)), canvas(600, 600, kBackground)
  {
    CGeoPoint at(1000.0, 2000.0, 30.0);
    grader->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
    // The view centred on the blade's middle edge, where the parts are drawn about.
    CGeoPoint mid;
    grader->Blade()->MidEdge(mid, true);
    view.north0 = mid.Northing();
    view.east0 = mid.Easting();
    view.scale = 30.0;
    view.x0 = 300;
    view.y0 = 300;
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CountingGrader> grader;
  drawtest::Canvas canvas;
  drawtest::PlanView view;
};

TEST_F(MotorGraderPlanPixels, TheWheelsAndTheBodySpanTheirFixedSizes)
{
  grader->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  const drawtest::Box wheels = canvas.BoxOf(grader->GetPropulsionColor());
  ASSERT_FALSE(wheels.Empty());
  // Heading north: the wheels reach from 3.125 ahead of the middle edge to 4.625 behind, 1.2 each side.
  EXPECT_NEAR(wheels.bottom - wheels.top, 7.75 * view.scale, 3);
  EXPECT_NEAR(wheels.right - wheels.left, 2.4 * view.scale, 3);
  const drawtest::Box body = canvas.BoxOf(grader->GetBodyColor());
  ASSERT_FALSE(body.Empty());
  // The cab is the widest body part (1.65 m); the front frame reaches 3.2 ahead, the rear 4.75 behind.
  EXPECT_NEAR(body.bottom - body.top, 7.95 * view.scale, 3);
  EXPECT_EQ(grader->crossHairs, 0) << "no cross hairs without their render flag";

  drawtest::Canvas again(600, 600, kBackground);
  *grader->RenderFlags() |= 0x2;
  grader->DrawPlanToDC(again.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  EXPECT_EQ(grader->crossHairs, 1);
}

TEST_F(MotorGraderPlanPixels, ANullContextDrawsNothingAndTheContextGetsItsToolsBack)
{
  CGeo7PTrans view3;
  grader->DrawPlanToDC(nullptr, kBackground, &drawtest::PlanView::Map, &view);
  grader->DrawProfileToDC(nullptr, kBackground, view3);
  grader->DrawSectionToDC(nullptr, kBackground, view3);
  CPen* pen = canvas.Dc()->GetCurrentPen();
  CBrush* brush = canvas.Dc()->GetCurrentBrush();
  grader->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  grader->DrawProfileToDC(canvas.Dc(), kBackground, view3);
  grader->DrawSectionToDC(canvas.Dc(), kBackground, view3);
  EXPECT_EQ(canvas.Dc()->GetCurrentPen()->GetSafeHandle(), pen->GetSafeHandle());
  EXPECT_EQ(canvas.Dc()->GetCurrentBrush()->GetSafeHandle(), brush->GetSafeHandle());
}

TEST(MotorGraderDrawing, TheProfileDrawsWheelsAndBodyAndTheSectionTextComesIn3DOnly)
{
  auto file = gradertest::GraderFile({});
  auto grader = Grader(*file);
  CGeoPoint at(1001.5, 2000.0, 30.0);
  grader->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  drawtest::Canvas side(600, 600, kBackground);
  CGeo7PTrans view;
  view.Set(geo_nee{995.0, 1997.0, 28.0}, 0.0, 0.0, 0.0, -1997.0, -995.0, -28.0, 50.0, 0.0, 0.0);
  grader->DrawProfileToDC(side.Dc(), kBackground, view);
  EXPECT_GT(side.Count(grader->GetPropulsionColor()), 100) << "the wheels";
  EXPECT_GT(side.Count(grader->GetBodyColor()), 100) << "the frame, cab, rear body and hubs";

  for (bool in2D : {false, true}) {
    SCOPED_TRACE(in2D ? "2D" : "3D");
    grader->sectionTexts = 0;
    grader->Set2DMode(in2D, false);
    drawtest::Canvas back(600, 600, kBackground);
    grader->DrawSectionToDC(back.Dc(), kBackground, view);
    EXPECT_EQ(grader->sectionTexts, in2D ? 0 : 1);
  }
}

TEST(MotorGraderDrawing, TheSectionMarksTheBladeControlPointWithARedTriangleOnlyInBladeControl)
{
  auto file = gradertest::GraderFile({});
  auto grader = Grader(*file);
  CGeoPoint at(1001.5, 2000.0, 30.0);
  grader->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  // Section view: 50 pixels a metre about (995, 1997, 28): window x = 50 (east - 1997), y = 50 (north - 995).
  CGeo7PTrans view;
  view.Set(geo_nee{995.0, 1997.0, 28.0}, 0.0, 0.0, 0.0, -1997.0, -995.0, -28.0, 50.0, 0.0, 0.0);
  constexpr COLORREF red = RGB(255, 0, 0);
  struct Case {
    bool bladeControl;
    double offset;
  };
  const Case cases[] = {{false, 0.0}, {true, 0.0}, {true, 0.5}, {true, -0.75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bladeControl << " " << c.offset);
    grader->bladeControl = c.bladeControl;
    grader->Blade()->SetElevControlOffsetFromMidPoint(c.offset);
    drawtest::Canvas back(800, 800, kBackground);
    grader->DrawSectionToDC(back.Dc(), kBackground, view);
    const drawtest::Box mark = back.BoxOf(red);
    if (!c.bladeControl) {
      EXPECT_TRUE(mark.Empty());
      continue;
    }
    // The tip: the blade's middle edge moved right by the offset, through the blade's frame and
    // the view, truncated.
    CGeoPoint mid;
    grader->Blade()->MidEdge(mid, false);
    CGeoPoint tip(mid.Northing(), mid.Easting() + grader->Blade()->ElevControlOffsetFromMidPoint(), mid.Elevation());
    tip.GridTransform(grader->Blade()->Trans());
    tip.GridTransform(view);
    const int x = static_cast<int>(tip.Easting()), y = static_cast<int>(tip.Northing());
    ASSERT_FALSE(mark.Empty());
    EXPECT_EQ(mark.left, x - 6);
    EXPECT_EQ(mark.right, x + 6);
    EXPECT_EQ(mark.top, y - 16);
    EXPECT_EQ(mark.bottom, y);
    EXPECT_TRUE(back.Is(x, y, red)) << "the tip";
  }
}

TEST(MotorGraderDrawing, TheProfileFillsTheCabAndTheFrameAtTheirComputedPixels)
{
  auto file = gradertest::GraderFile({});
  auto grader = Grader(*file);
  CGeoPoint at(1001.5, 2000.0, 30.0);
  grader->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  // The side view: window x from the elevation, y from the northing, 40 pixels a metre (the
  // shifts apply after the scale).
  CGeo7PTrans view;
  view.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, -40.0 * 2000.0, -40.0 * 995.0, -40.0 * 27.0, 40.0, 0.0, 0.0);
  drawtest::Canvas side(700, 700, kBackground);
  grader->DrawProfileToDC(side.Dc(), kBackground, view);
  CGeoPoint mid;
  grader->Blade()->MidEdge(mid, true);
  mid.GridUntransform(grader->Body());
  // A point (ahead of m, above m) through the body frame and the view: its pixel.
  const auto pixel = [&](double ahead, double up) {
    CGeoPoint p(mid.Northing() + ahead, mid.Easting(), mid.Elevation() + up);
    p.GridTransform(grader->Body());
    p.GridTransform(view);
    return POINT{static_cast<LONG>(p.Elevation()), static_cast<LONG>(p.Northing())};
  };
  const COLORREF body = grader->GetBodyColor();
  const struct {
    const char* part;
    double ahead, up;
    bool filled;
  } probes[] = {
      {"cab middle", -1.9, 2.0, true},     {"cab top corner inside", -1.2, 2.9, true},
      {"above the cab", -1.9, 3.3, false}, {"frame middle", 0.5, 1.85, true},
      {"frame rear end", -0.7, 1.85, true}, {"above the frame", 0.5, 2.2, false},
      {"frame front", 1.6, 1.9, true},
  };
  for (const auto& probe : probes) {
    const POINT p = pixel(probe.ahead, probe.up);
    EXPECT_EQ(side.Is(p.x, p.y, body), probe.filled) << probe.part << " at " << p.x << "," << p.y;
  }
}

TEST(MotorGraderDrawing, TheSectionFillsTheBladeBetweenItsEdgesAnEighthOfItsWidthHigh)
{
  auto file = gradertest::GraderFile({});
  auto grader = Grader(*file);
  CNoPositionSensor located; // a sensor that needs no localization
  grader->SetPrimarySensorForTest(&located);
  CGeoPoint at(1001.5, 2000.0, 30.0);
  grader->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  // A section seen from behind, 50 pixels a metre: window x from the easting, y from the elevation.
  CGeo7PTrans view;
  view.Set(geo_nee{1001.5, 1996.0, 26.0}, std::numbers::pi / 2, 0.0, 0.0, -1996.0, -1001.5, -26.0, 50.0, 0.0, 0.0);
  drawtest::Canvas back(800, 800, kBackground);
  grader->DrawSectionToDC(back.Dc(), kBackground, view);
  CGeoPoint left, right;
  grader->Blade()->LeftEdge(left, false, false);
  grader->Blade()->RightEdge(right, false, false);
  const double raise = grader->Blade()->Width() / 8.0;
  // A point between the edges (t from left to right), `up` metres above them: its pixel.
  const auto pixel = [&](double t, double up) {
    CGeoPoint p(left.Northing() + t * (right.Northing() - left.Northing()),
                left.Easting() + t * (right.Easting() - left.Easting()),
                left.Elevation() + t * (right.Elevation() - left.Elevation()) + up);
    p.GridTransform(grader->Blade()->Trans());
    p.GridTransform(view);
    return POINT{static_cast<LONG>(p.Easting()), static_cast<LONG>(p.Northing())};
  };
  const COLORREF body = grader->GetBodyColor();
  const struct {
    const char* where;
    double t, up;
    bool filled;
  } probes[] = {
      {"middle", 0.5, raise / 2, true},       {"near the left end", 0.05, raise / 2, true},
      {"near the right end", 0.95, raise / 2, true}, {"above the middle", 0.5, raise * 1.5, false},
      {"below the middle", 0.5, -raise / 2, false},  {"past the right end", 1.1, raise / 2, false},
  };
  for (const auto& probe : probes) {
    const POINT p = pixel(probe.t, probe.up);
    EXPECT_EQ(back.Is(p.x, p.y, body), probe.filled) << probe.where << " at " << p.x << "," << p.y;
  }
  grader->SetPrimarySensorForTest(grader->PositionSensor());
}

TEST(MotorGraderDrawing, ASecondAntennaOnTheBladeGetsItsMastAndHeadAtTheRightEdge)
{
  // Body-coloured pixels of the section in the columns about window x.
  const auto column = [](const drawtest::Canvas& canvas, int x, COLORREF body) {
    int n = 0;
    for (int y = 0; y < canvas.Height(); ++y)
      for (int dx = -1; dx <= 1; ++dx)
        n += canvas.Is(x + dx, y, body);
    return n;
  };
  // A section seen from behind, 50 pixels a metre: window x from the easting, y from the elevation.
  CGeo7PTrans view;
  view.Set(geo_nee{1001.5, 1996.0, 26.0}, std::numbers::pi / 2, 0.0, 0.0, -1996.0, -1001.5, -26.0, 50.0, 0.0, 0.0);
  int counts[2] = {};
  int x = 0;
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "two antennas" : "one antenna");
    auto file = gradertest::GraderFile({});
    XMLImplement blade;
    blade.Name = CMotorGrader::kBladeName;
    blade.Width = 3.658;
    XMLOffset3D left;
    left.Name = L"Implement Left";
    left.Above = 2.0;
    blade.PointsOfInterest = {left};
    if (second) {
      XMLOffset3D right = left;
      right.Name = L"Implement Right";
      right.Above = 1.5;
      right.Right = -0.3;
      blade.PointsOfInterest.push_back(right);
    }
    file->CreateRecord(blade);
    auto grader = Grader(*file);
    EXPECT_EQ(grader->Blade()->AuxSensorOffsetAbove() != GEO_UNSET, second);
    CNoPositionSensor located; // a sensor that needs no localization
    grader->SetPrimarySensorForTest(&located);
    CGeoPoint at(1001.5, 2000.0, 30.0);
    grader->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
    if (!second) {
      // Where the second antenna stands when there is one: the right edge moved 0.3 m in.
      CGeoPoint edge;
      grader->Blade()->RightEdge(edge, false, false);
      CGeoPoint sensor(edge.Northing(), edge.Easting() - 0.3, edge.Elevation() + 1.5);
      sensor.GridTransform(grader->Blade()->Trans());
      sensor.GridTransform(view);
      x = static_cast<int>(sensor.Easting());
    }
    drawtest::Canvas back(800, 800, kBackground);
    grader->DrawSectionToDC(back.Dc(), kBackground, view);
    counts[second] = column(back, x, grader->GetBodyColor());
    grader->SetPrimarySensorForTest(grader->PositionSensor());
  }
  // The mast reaches from the sensor 1.5 m above the edge down to the blade's top: at 50 pixels
  // a metre over a metre more of body colour in the columns.
  EXPECT_GT(counts[1] - counts[0], 50) << "x " << x << " counts " << counts[0] << " " << counts[1];
}

// ---- The simulator ----

TEST(MotorGraderSimulator, TheAntennaLineTurnsByTheBearingFromTheFirstPointToTheSecondMovedAcross)
{
  struct Case {
    XMLOffset3D first, second;
    double width;
    double offset;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
      // The same Ahead and Right: the second point one blade width right of the first.
      {{L"A", 0, 0.5, 2.0, 1.0}, {L"B", 0, 0.5, 2.0, 1.0}, 3.658, 0.0},
      {{L"A", 0, 0.5, 2.0, -1.0}, {L"B", 0, 0.5, 2.0, 1.0}, 3.0, 0.0},
      // The second point a blade width ahead too: 45 degrees.
      {{L"A", 0, 0.5, 0.0, 0.0}, {L"B", 0, 0.5, 2.0, 0.0}, 2.0, pi / 4},
      // Behind: the bearing wraps into [0, 2 pi).
      {{L"A", 0, 0.5, 0.0, 0.0}, {L"B", 0, 0.5, -2.0, 0.0}, 2.0, 2 * pi - pi / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_NEAR(MotorGraderAntennaOrientation(c.first, c.second, c.width), c.offset, 1e-12);
  }
}

// A clock on which the simulators never tick: a wait of the tick's length ends only when its event
// (the simulator's stop) is signalled; any other wait ends at once.
class HeldTickClock : public CSensorClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    return ::WaitForSingleObject(event, ms == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
};

struct SimulatorSetup {
  CString sensorType = CGPS::StaticIdentifier();
  CString positionInput = L"Generic";
  bool secondAntenna = true;
  std::vector<XMLOffset3D> points = {{L"Implement Left", 0, 3.277, 0.0, 0.0}, {L"Implement Right", 0, 3.277, 0.0, 0.0}};
};

std::unique_ptr<CXMLMachineFile> SimulatorFile(const SimulatorSetup& setup)
{
  gradertest::GraderFileSpec spec;
  spec.sensorType = setup.sensorType;
  spec.positionInput = setup.positionInput;
  auto file = gradertest::GraderFile(spec);
  // The sensor's own record in place of the plain one.
  XMLPositionSensor plain;
  plain.Name = spec.mountPoint;
  while (file->RemoveRecord(plain, 0)) {
  }
  if (setup.sensorType == CGPS::StaticIdentifier() || setup.sensorType == CpzGPS::StaticIdentifier()) {
    XMLGPS gps;
    gps.Name = spec.mountPoint;
    gps.Type = setup.sensorType;
    gps.MountedOn = CMotorGrader::kBladeName;
    if (setup.secondAntenna) {
      gps.SecondAntenna.Type = L"Halvex Lembrisk";
      gps.SecondAntenna.Name = L"Right";
    }
    file->CreateRecord(gps);
  } else {
    XMLTotalStation station;
    station.Name = spec.mountPoint;
    file->CreateRecord(station);
  }
  XMLImplement blade;
  blade.Name = CMotorGrader::kBladeName;
  blade.Width = 3.658;
  blade.PointsOfInterest = setup.points;
  file->CreateRecord(blade);
  return file;
}

struct SimulatedGrader {
  explicit SimulatedGrader(const SimulatorSetup& setup) : file(SimulatorFile(setup)), grader(L"Grader 3", *file)
  {
    grader.UpdateParametersFromXML(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = HeldTickClock::kTickMs;
    grader.SetSimulatorSeams(seams);
  }
  std::unique_ptr<CXMLMachineFile> file;
  HeldTickClock clock;
  CMotorGrader grader;
};

TEST(MotorGraderSimulator, TheSimulatorRidesTheBladeAndFeedsItsCrossSlopeFromBladeCross)
{
  struct Case {
    CString sensorType;
    CString positionInput;
    const std::type_info& simulator;
    bool secondAntenna;
    bool crossFromSimulator;
  };
  const Case cases[] = {
      {CGPS::StaticIdentifier(), L"Generic", typeid(CGPSSimulator), true, true},
      {CGPS::StaticIdentifier(), L"Generic", typeid(CGPSSimulator), false, false},
      {CpzGPS::StaticIdentifier(), L"Generic", typeid(CpzGPSSimulator), true, true},
      {CTotalStation::StaticIdentifier(), L"Kordel", typeid(CTotalStationSimulator), false, false},
      // A control-box station: simulated all the same, under the mount point's name.
      {CTotalStation::StaticIdentifier(), L"Hublen-SLR4", typeid(CTotalStationSimulator), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensorType).GetString() << " "
                                    << CStringA(c.positionInput).GetString() << (c.secondAntenna ? " two" : ""));
    SimulatorSetup setup;
    setup.sensorType = c.sensorType;
    setup.positionInput = c.positionInput;
    setup.secondAntenna = c.secondAntenna;
    SimulatedGrader simulated(setup);
    CMotorGrader& grader = simulated.grader;
    CGeoPoint mid;
    grader.Blade()->MidEdge(mid, false);

    ASSERT_TRUE(grader.StartSimulator());
    CPositionSensor* sensor = grader.PositionSensor();
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(typeid(*sensor), c.simulator);
    EXPECT_TRUE(sensor->Simulator());
    EXPECT_EQ(sensor->Name(), CString(L"Implement Left"));
    EXPECT_EQ(grader.PositionSensors(), std::vector<CPositionSensor*>{sensor});
    EXPECT_EQ(grader.PrimarySensor(), sensor);
    EXPECT_EQ(sensor->GetCommsState(), COMMS_CONNECTED);

    auto* riding = dynamic_cast<CPositionSensorSimulator*>(sensor);
    ASSERT_NE(riding, nullptr);
    geo_nee cor{};
    riding->GetOffsetToCOR(cor);
    EXPECT_EQ(cor.north, mid.Northing());
    EXPECT_EQ(cor.east, mid.Easting());
    EXPECT_EQ(cor.elev, mid.Elevation());

    CSlopeSensor* cross = grader.Blade()->CrossSlopeSensor();
    if (c.crossFromSimulator) {
      CSlopeSensor* simulated =
          dynamic_cast<CGPS&>(*sensor).GetSlopeSensor(SLOPE_AXIS_CROSS, L"Blade Cross", SLOPE_MOUNT_ANY);
      ASSERT_NE(simulated, nullptr);
      EXPECT_EQ(cross, simulated);
      EXPECT_EQ(cross->Name(), CString(L"Blade Cross"));
    } else {
      EXPECT_EQ(cross->Identifier(), CNoSlopeSensor::StaticIdentifier());
    }
    // The blade keys turn the simulated blade, which the avoidance outline follows.
    EXPECT_TRUE(grader.BladeRotationSensor()->RotationValid());
  }
}

TEST(MotorGraderSimulator, FewerThanTwoPointsLeaveTheBladeWithoutASimulatedSlope)
{
  for (std::size_t count : {0u, 1u}) {
    SCOPED_TRACE(count);
    SimulatorSetup setup;
    setup.points.resize(count);
    for (auto& p : setup.points)
      p.Name = L"Implement Left";
    SimulatedGrader simulated(setup);
    ASSERT_TRUE(simulated.grader.StartSimulator());
    EXPECT_EQ(simulated.grader.Blade()->CrossSlopeSensor()->Identifier(), CNoSlopeSensor::StaticIdentifier());
    EXPECT_EQ(simulated.grader.Blade()->MainSlopeSensor()->Identifier(), CNoSlopeSensor::StaticIdentifier());
  }
}

// ---- A driven run ----

// The design of the driven run: 30 m at northing 1000, rising 3 % northwards.
double RunPlaneAt(double north, double)
{
  return 30.0 + 0.03 * (north - 1000.0);
}

TEST(MotorGraderSimulator, DrivenOverAPlaneTheBladeRidesItsHeightAboveAndTheViewsDrawItThere)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  auto tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0, &RunPlaneAt);
  CGeoSurface design(tin, geosurf_TIN);
  auto file = SimulatorFile({});
  // Outlives the grader: its simulator's thread waits on the clock until the grader goes.
  dovreltest::SteppedClock clock;
  gradertest::GraderUnderTest grader(L"Grader 3", *file);
  grader.UpdateParametersFromXML(*file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  grader.SetSimulatorSeams(seams);
  // As the program starts it: the simulator in place of the receiver, the slope sensors simulated.
  grader.SimulatorRequested();
  auto* simulator = dynamic_cast<CGPSSimulator*>(grader.PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  implementtest::RecordingController controller;
  grader.Blade()->SetControlInterface(&controller);
  grader.SetElevationSurface(&design, false);
  constexpr double kHeight = 0.25;
  simulator->SetSteadyElevation(true);
  simulator->SetSimulatorHeightOffset(kHeight);
  CGeoPoint start(1000.0, 2000.0, 33.5);
  simulator->ChangeSimulatorPos(start);
  simulator->SetSimHeading(0.3);
  simulator->SetSimulatorVelocity(0.5);

  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  const bool driven = rigvanetest::DriveSimulatorOnEventThread(grader, *simulator, clock, windows, window, 5);
  grader.Detach(window);
  ASSERT_TRUE(driven);

  CGeoPoint antenna;
  double bearing = 0.0;
  grader.GetPositionAndBearing(antenna, bearing);
  const double heading = grader.Heading();
  EXPECT_NEAR(heading, 0.3, 1e-9);
  EXPECT_GT(antenna.Northing(), 1000.5) << "five ticks at 0.5 m each along the heading";
  CGeoPoint middle;
  ASSERT_TRUE(grader.Blade()->MidEdge(middle, true));
  // The blade hangs rigidly below the antenna: its middle is 3.277 below and half the blade's
  // width right of it, whatever the tilt.
  const double half = grader.Blade()->Width() / 2.0;
  const double dn = middle.Northing() - antenna.Northing(), de = middle.Easting() - antenna.Easting(),
               dz = middle.Elevation() - antenna.Elevation();
  EXPECT_NEAR(std::sqrt(dn * dn + de * de + dz * dz), std::hypot(3.277, half), 1e-9);
  // It lies on the plane's grade across it, which the simulated "Blade Cross" sensor reports.
  double cross = 0.0;
  ASSERT_TRUE(grader.Blade()->GetCrossSlope(cross));
  EXPECT_NEAR(cross, std::atan(-0.03 * std::sin(heading)), 1e-4);

  // Every pass with its valid simulated position sent the cut/fill: the plane's height over the
  // blade's middle. The antenna rides the simulator's 0.25 above the plane, so the blade lies
  // 3.277 - 0.25 below it, up to what the tilt does to the mast.
  const auto sends = controller.Sends(implementtest::Send::Elevation);
  ASSERT_GE(sends.size(), 5u);
  EXPECT_NEAR(sends.back().value, RunPlaneAt(middle.Northing(), middle.Easting()) - middle.Elevation(), 1e-9);
  EXPECT_NEAR(sends.back().value, 3.277 - kHeight, 5e-3);

  // The plan view about the blade's middle, 30 pixels a metre: the front frame 2 m ahead of the
  // middle, a front wheel 2.5 ahead and 1.025 right, and the gap between them.
  drawtest::PlanView view = drawtest::PlanViewAt(middle.Northing(), middle.Easting(), 30.0, 300, 300);
  drawtest::Canvas canvas(600, 600, kBackground);
  grader.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  const auto pixel = [&](double ahead, double right) {
    const CGeoPoint at(middle.Northing() + ahead * std::cos(heading) - right * std::sin(heading),
                       middle.Easting() + ahead * std::sin(heading) + right * std::cos(heading),
                       middle.Elevation());
    POINT p{};
    drawtest::PlanView::Map(&view, at, nullptr, p);
    return canvas.At(p.x, p.y);
  };
  EXPECT_EQ(pixel(2.0, 0.0), grader.GetBodyColor());
  EXPECT_EQ(pixel(2.5, 1.025), grader.GetPropulsionColor());
  EXPECT_EQ(pixel(-2.5, -1.025), grader.GetPropulsionColor());
  EXPECT_EQ(pixel(2.5, 0.55), kBackground);
  EXPECT_EQ(pixel(-1.9, 0.6), grader.GetBodyColor()) << "the cab";
  grader.Blade()->SetControlInterface(nullptr);
  grader.SetElevationSurface(nullptr, false);
}

} // namespace
} // namespace motor_grader_drawing_test
