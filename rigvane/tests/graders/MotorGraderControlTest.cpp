// The grader's control step on a plane design: the blade's control data go to its controller
// only with valid positions, a blade off the design fails the step, and in 2D the blade's own
// answer stands.
#include "rigvane/tests/graders/MotorGraderTestSupport.h"

#include "dovrel/implement/GraderBlade.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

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

TEST_F(MotorGraderControlStep, WithoutADesignTheStepFailsAndNothingIsSent)
{
  validity.valid = true;
  grader->SetElevationSurface(nullptr, false);
  EXPECT_FALSE(grader->CalcControlData());
  EXPECT_EQ(controller.Sends(implementtest::Send::Elevation).size(), 0u);
}

} // namespace
} // namespace motor_grader_control_test
