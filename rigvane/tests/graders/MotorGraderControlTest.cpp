// The grader's control step on a plane design: the blade's control data go to its controller
// only with valid positions, a blade off the design fails the step, and in 2D the blade's own
// answer stands.
#include "rigvane/tests/graders/MotorGraderTestSupport.h"

#include "dovrel/implement/GraderBlade.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace motor_grader_control_test {
namespace {

// The design plane: 30 m at northing 1000, rising 3 % northwards.
double PlaneAt(double north)
{
  return 30.0 + 0.03 * (north - 1000.0);
}

std::unique_ptr<CGeoSurface> PlaneDesign()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0,
                            [](double north, double) { return PlaneAt(north); });
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

// A position sensor whose positions are valid or not as the test says.
class ValidityPlaceholder : public CNoPositionSensor {
public:
  bool PositionDataValid(CString&, bool) override { return valid; }
  bool PositionDataValid(bool) override { return valid; }
  bool valid = false;
};

class MotorGraderControlStep : public testing::Test {
protected:
  MotorGraderControlStep() : file(gradertest::GraderFile({})), grader(gradertest::MakeGrader(*file))
  {
    design = PlaneDesign();
    grader->SetElevationSurface(design.get(), false);
    grader->Blade()->SetControlInterface(&controller);
    grader->SetPrimarySensorForTest(&validity);
    CGeoPoint at(1000.0, 2000.0, 33.0);
    grader->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  }
  ~MotorGraderControlStep() override
  {
    grader->Blade()->SetCrossSlopeSensor(nullptr);
    grader->Blade()->SetMainSlopeSensor(nullptr);
    grader->SetPrimarySensorForTest(grader->PositionSensor());
    grader->Blade()->SetControlInterface(nullptr);
    grader->SetElevationSurface(nullptr, false);
  }

  // Blade slope sensors that read level, for a blade held level whatever the design.
  static void ReadLevel(CSlopeSensor& sensor)
  {
    sensor.NewSlope(0.0);
    sensor.SetSlopeValid(true);
  }

  CSlopeSensor levelCross{L"Blade Cross", SLOPE_AXIS_CROSS};
  CSlopeSensor levelMain{L"Blade Main", SLOPE_AXIS_MAIN};
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<gradertest::GraderUnderTest> grader;
  std::unique_ptr<CGeoSurface> design;
  implementtest::RecordingController controller;
  ValidityPlaceholder validity;
};

TEST_F(MotorGraderControlStep, OnlyValidPositionsSendTheBladesControlData)
{
  validity.valid = true;
  ASSERT_TRUE(grader->CalcControlData());
  const std::size_t sent = controller.Count();
  EXPECT_GT(sent, 0u);
  validity.valid = false;
  EXPECT_TRUE(grader->CalcControlData()) << "the step succeeds; nothing goes out";
  EXPECT_EQ(controller.Count(), sent);
}

TEST_F(MotorGraderControlStep, TheElevationSentIsTheControlPointsHeightOverThePlane)
{
  validity.valid = true;
  // A level blade whose antenna stands 3.277 above it, 0.4 ahead of its cutting edge and 0.2 left
  // of its left end (the grader's blade is 3.658 wide).
  ReadLevel(levelCross);
  ReadLevel(levelMain);
  CGraderBlade& blade = *grader->Blade();
  blade.SetCrossSlopeSensor(&levelCross);
  blade.SetMainSlopeSensor(&levelMain);
  blade.ChangeSensorOffset(3.277, 0.4, -0.2);
  const double width = blade.Width();
  // Headings round the compass and control points along the blade. The control point is the
  // middle of the cutting edge moved right by the control offset, not the antenna's edge: away
  // from headings 0 and pi the two lie at different northings, where the design differs.
  const struct {
    double north, east, up, heading, offset;
  } passes[] = {{1000.0, 2000.0, 33.0, 0.0, 0.0},     {1020.0, 1990.0, 31.2, 1.2, 0.0},
                {980.0, 2010.0, 35.5, 3.5, 0.0},      {1050.0, 2050.0, 29.0, 1.2, 0.9},
                {1010.0, 2000.0, 34.0, 1.5708, -1.0}, {990.0, 2030.0, 32.0, 5.0, 1.829},
                {1000.0, 2000.0, 33.0, 3.1416, 0.0},  {1030.0, 1980.0, 33.5, 4.4, -1.829}};
  for (const auto& p : passes) {
    SCOPED_TRACE(testing::Message() << p.north << " " << p.east << " heading " << p.heading << " offset "
                                    << p.offset);
    blade.SetElevControlOffsetFromMidPoint(p.offset);
    CGeoPoint at(p.north, p.east, p.up);
    grader->UpdatePosition(at, p.heading, 0.0, 0.0, 0.0);
    const std::size_t before = controller.Sends(implementtest::Send::Elevation).size();
    ASSERT_TRUE(grader->CalcControlData());
    const auto sends = controller.Sends(implementtest::Send::Elevation);
    ASSERT_GT(sends.size(), before);
    // The control point in closed form: 0.4 behind the antenna, 0.2 + width/2 + offset to its
    // right and 3.277 below it, turned by the heading (a bearing from north).
    const double ahead = -0.4, right = 0.2 + width / 2.0 + p.offset;
    const double north = p.north + ahead * std::cos(p.heading) - right * std::sin(p.heading);
    const double east = p.east + ahead * std::sin(p.heading) + right * std::cos(p.heading);
    CGeoPoint middle;
    ASSERT_TRUE(blade.MidEdge(middle, true));
    EXPECT_NEAR(middle.Northing() - p.offset * std::sin(p.heading), north, 1e-9);
    EXPECT_NEAR(middle.Easting() + p.offset * std::cos(p.heading), east, 1e-9);
    // What the blade must rise (positive) or fall to reach the design under its control point.
    EXPECT_NEAR(sends.back().value, PlaneAt(north) - (p.up - 3.277), 1e-9);
  }
}

TEST_F(MotorGraderControlStep, WithoutSlopeSensorsTheBladeLiesOnTheDesignUnderItsMiddle)
{
  validity.valid = true;
  // Without slope sensors the blade takes the design's slopes of the last step, so it tilts
  // with the plane and its middle moves under the raised antenna: the elevation sent is the
  // plane's height over that tilted middle, and the blade's cross slope is the plane's grade to
  // the blade's right (an angle: atan of -3 % times the sine of the heading).
  CGraderBlade& blade = *grader->Blade();
  blade.ChangeSensorOffset(3.277, 0.4, -0.2);
  blade.SetElevControlOffsetFromMidPoint(0.0);
  const struct {
    double north, east, up, heading;
  } passes[] = {{1000.0, 2000.0, 33.0, 0.0},
                {1020.0, 1990.0, 31.2, 1.2},
                {980.0, 2010.0, 35.5, 3.5},
                {1010.0, 2000.0, 34.0, 1.5708},
                {990.0, 2030.0, 32.0, 5.0}};
  for (const auto& p : passes) {
    SCOPED_TRACE(testing::Message() << p.north << " " << p.east << " heading " << p.heading);
    CGeoPoint at(p.north, p.east, p.up);
    // The first step leaves the design's slopes at this heading; the second rides on them.
    grader->UpdatePosition(at, p.heading, 0.0, 0.0, 0.0);
    ASSERT_TRUE(grader->CalcControlData());
    grader->UpdatePosition(at, p.heading, 0.0, 0.0, 0.0);
    ASSERT_TRUE(grader->CalcControlData());
    double cross = 0.0;
    ASSERT_TRUE(blade.GetCrossSlope(cross));
    EXPECT_NEAR(cross, std::atan(-0.03 * std::sin(p.heading)), 1e-4);
    CGeoPoint middle;
    ASSERT_TRUE(blade.MidEdge(middle, true));
    const auto sends = controller.Sends(implementtest::Send::Elevation);
    ASSERT_FALSE(sends.empty());
    EXPECT_NEAR(sends.back().value, PlaneAt(middle.Northing()) - middle.Elevation(), 1e-9);
  }
}

TEST_F(MotorGraderControlStep, WithoutADesignTheStepFailsAndNothingIsSent)
{
  validity.valid = true;
  grader->SetElevationSurface(nullptr, false);
  EXPECT_FALSE(grader->CalcControlData());
  EXPECT_EQ(controller.Sends(implementtest::Send::Elevation).size(), 0u);
}

// Wheels on a road whose cross-track the test sets, keeping the radii and the sends.
class RoadWheels : public CWheels {
public:
  explicit RoadWheels(CXMLMachineFile& file) : CWheels(file) {}
  bool StationAndCrossTrack(CGeoPoint&, double, double& station, double& crossTrack) override
  {
    if (offRoad)
      return false;
    station = 125.0;
    crossTrack = given;
    return true;
  }
  bool ChangeXTrackRadii(double frontError, double leftRadius, double rearError, double rightRadius) override
  {
    radii.push_back({frontError, leftRadius, rearError, rightRadius});
    return true;
  }
  void SendControlData() override { ++sends; }
  bool offRoad = false;
  double given = 0.0;
  std::vector<std::vector<double>> radii;
  int sends = 0;
};

class SteeringGrader : public gradertest::GraderUnderTest {
public:
  using GraderUnderTest::GraderUnderTest;
  // Puts `wheels` in place of the grader's propulsion for the test (the grader's own back after).
  void UseWheels(CPropulsion* wheels) { m_propulsion = wheels; }
  CPropulsion* OwnWheels() const { return m_wheels; }
};

TEST(MotorGraderSteering, OnARoadTheCrossTrackSetsTheRadiiAndGoesOutOnlyWithValidPositions)
{
  auto file = gradertest::GraderFile({});
  SteeringGrader grader(L"Grader 3", *file);
  grader.UpdateParametersFromXML(*file);
  RoadWheels wheels(*file);
  ValidityPlaceholder validity;
  grader.UseWheels(&wheels);
  grader.SetPrimarySensorForTest(&validity);
  CGeoPoint at(1000.0, 2000.0, 33.0);
  grader.UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  struct Case {
    bool offRoad;
    double crossTrack;
    bool valid;
    bool radii;
    int sends;
  };
  const Case cases[] = {
      {false, 0.35, true, true, 1},
      {false, -1.25, false, true, 0},
      {false, 0.0, true, true, 1},
      // Off the road the cross-track is unknown: no radii, nothing sent.
      {true, 0.0, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.crossTrack << (c.offRoad ? " off road" : "") << (c.valid ? "" : " invalid"));
    wheels.offRoad = c.offRoad;
    wheels.given = c.crossTrack;
    wheels.radii.clear();
    wheels.sends = 0;
    validity.valid = c.valid;
    grader.CalcSteering(at);
    const double distance = grader.BodyCrossTrack();
    if (c.radii) {
      EXPECT_NEAR(std::fabs(distance), std::fabs(c.crossTrack), 1e-12);
      EXPECT_EQ(wheels.radii, (std::vector<std::vector<double>>{{distance, 0.0, distance, 0.0}}));
    } else {
      EXPECT_EQ(distance, GEO_UNSET);
      EXPECT_TRUE(wheels.radii.empty());
    }
    EXPECT_EQ(wheels.sends, c.sends);
  }
  grader.UseWheels(grader.OwnWheels());
  grader.SetPrimarySensorForTest(grader.PositionSensor());
}

} // namespace
} // namespace motor_grader_control_test
