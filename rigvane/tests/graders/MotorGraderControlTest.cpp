// The grader's control step on a plane design: the blade's control data go to its controller
// only with valid positions, a blade off the design fails the step, and in 2D the blade's own
// answer stands.
#include "rigvane/tests/graders/MotorGraderTestSupport.h"

#include "dovrel/implement/GraderBlade.h"
#include "dovrel/propulsion/Wheels.h"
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

// A plane through (1000, 2000, 30) rising 3 % northwards.
std::unique_ptr<CGeoSurface> PlaneDesign()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0,
                            [](double north, double) { return 30.0 + 0.03 * (north - 1000.0); });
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
    grader->SetPrimarySensorForTest(grader->PositionSensor());
    grader->Blade()->SetControlInterface(nullptr);
    grader->SetElevationSurface(nullptr, false);
  }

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

TEST_F(MotorGraderControlStep, TheElevationSentIsTheBladePointsHeightOverThePlane)
{
  validity.valid = true;
  // Positions over the plane (30 m at northing 1000, rising 3 % northwards), heading north:
  // above, just above and below the design.
  const struct {
    double north, east, up, heading;
  } passes[] = {{1000.0, 2000.0, 33.0, 0.0}, {1020.0, 1990.0, 31.2, 0.0}, {980.0, 2010.0, 35.5, 0.0},
                {1050.0, 2050.0, 29.0, 0.0}};
  for (const auto& p : passes) {
    SCOPED_TRACE(testing::Message() << p.north << " " << p.east << " " << p.heading);
    CGeoPoint at(p.north, p.east, p.up);
    grader->UpdatePosition(at, p.heading, 0.0, 0.0, 0.0);
    const std::size_t before = controller.Sends(implementtest::Send::Elevation).size();
    ASSERT_TRUE(grader->CalcControlData());
    const auto sends = controller.Sends(implementtest::Send::Elevation);
    ASSERT_GT(sends.size(), before);
    CGeoPoint point;
    ASSERT_TRUE(grader->Blade()->GetPrimaryPOI(point, true));
    // What the blade must rise (positive) or fall to reach the design under its control point.
    const double design = 30.0 + 0.03 * (point.Northing() - 1000.0);
    EXPECT_NEAR(sends.back().value, design - point.Elevation(), 1e-9);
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
