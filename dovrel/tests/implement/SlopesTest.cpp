// The slopes an implement reports and keeps: main and cross slope from a locked, a real or no
// sensor, the fixed cross slope and its conversion, the two-dimensional cross slope, and values
// that no controller can act on (the no-value marker, not-a-number) never reaching one.
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/RotatingBlade.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "dovrel/tests/support/implement/RecordingSlopeSensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace implementtest;

namespace {

class Slopes : public ::testing::Test {
protected:
  void SetUp() override
  {
    implement_ = std::make_unique<PlainImplement>(L"Blade", *file_);
    implement_->SetWidth(2.0);
    implement_->SetLength(1.0);
  }
  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
  std::unique_ptr<PlainImplement> implement_;
};

} // namespace

TEST_F(Slopes, WithoutSensorsTheDesignSlopesThroughTheOffsetsAreReported)
{
  implement_->SetDesign(0.02, 0.03);
  implement_->GetCrossOffsetControl().SetControlType(IMPLEMENT_OFFSET_SLOPE);
  implement_->GetCrossOffsetControl().SetSlopeOffset(0.01);
  implement_->GetMainOffsetControl().SetControlType(IMPLEMENT_OFFSET_SLOPE);
  implement_->GetMainOffsetControl().SetSlopeOffset(-0.01);
  double cross = 0, main = 0;
  ASSERT_TRUE(implement_->GetCrossSlope(cross));
  ASSERT_TRUE(implement_->GetMainSlope(main));
  EXPECT_NEAR(cross, 0.03, kTight);
  EXPECT_NEAR(main, 0.02, kTight);
  EXPECT_EQ(implement_->DesignMainfall(), 0.03);
  // Two-dimensional mode locks the cross slope: the locked value stands, without the offset.
  implement_->Set2DMode(true, false, false, false);
  implement_->SetFixedCrossSlope(0.04);
  ASSERT_TRUE(implement_->GetCrossSlope(cross));
  EXPECT_NEAR(cross, 0.04, kTight);
}

TEST_F(Slopes, ALockedSensorReportsItsLockAndARealOneItsReading)
{
  CSlopeSensor cross(L"Cross", SLOPE_AXIS_CROSS), main(L"Main", SLOPE_AXIS_MAIN);
  implement_->SetCrossSlopeSensor(&cross);
  implement_->SetMainSlopeSensor(&main);
  implement_->SetDesign(0.02, 0.03);
  cross.NewSlope(-0.04);
  main.NewSlope(0.06);
  double c = 0, m = 0;
  ASSERT_TRUE(implement_->GetCrossSlope(c));
  ASSERT_TRUE(implement_->GetMainSlope(m));
  EXPECT_EQ(c, -0.04);
  EXPECT_EQ(m, 0.06);
  // With both automatic controls on, the design stands in for the real cross sensor.
  implement_->SetSlopeAuto(true);
  implement_->SetElevationAuto(true);
  ASSERT_TRUE(implement_->GetCrossSlope(c));
  EXPECT_EQ(c, 0.02);
  main.SetLockedSlope(true, 0.05);
  ASSERT_TRUE(implement_->GetMainSlope(m));
  EXPECT_EQ(m, 0.05);
  EXPECT_EQ(implement_->DesignMainfall(), 0.05);
}

TEST_F(Slopes, ALockedCrossSlopeIsConvertedForARotatedImplement)
{
  CRotatingBlade blade(L"Blade", *file_);
  SimulatedRotation rotation(0.4);
  blade.SetRotationSensor(&rotation);
  CSlopeSensor cross(L"Cross", SLOPE_AXIS_CROSS);
  cross.SetLockedSlope(true, 0.03);
  blade.SetCrossSlopeSensor(&cross);
  blade.CalcHeading(1.0);
  CGeoPoint at(0, 0, 0);
  blade.UpdateTrans(at, L"", 0.1, 0.0, false, 1.0, 0.0);
  const double converted = CImplement::Perp2TrueSlope(0.03, 0.1, 0.4);
  EXPECT_NEAR(blade.GetFixedCrossSlope(true), converted, kTight);
  EXPECT_EQ(blade.GetFixedCrossSlope(false), 0.03);
  // A real sensor answers for itself unless both automatic controls are on.
  double c = 1;
  ASSERT_TRUE(blade.GetCrossSlope(c));
  EXPECT_EQ(c, 0.0);
  blade.SetSlopeAuto(true);
  blade.SetElevationAuto(true);
  ASSERT_TRUE(blade.GetCrossSlope(c));
  EXPECT_NEAR(c, converted, kTight);
  blade.SetFixedCrossSlope(0.05);
  double locked = 0;
  EXPECT_TRUE(cross.LockedSlope(locked, true));
  EXPECT_EQ(locked, 0.05);
  EXPECT_TRUE(blade.FixedCrossSlopeInUse());
  blade.SetUseFixedCrossSlope(false);
  EXPECT_FALSE(blade.FixedCrossSlopeInUse());
}

TEST_F(Slopes, TheTwoDimensionalCrossSlopeTurnsWithTheRotation)
{
  RecordingSlopeSensor cross(SLOPE_AXIS_CROSS);
  implement_->Calc2DMainCrossSlope(0.02, 0.1); // not in two-dimensional mode: nothing
  EXPECT_EQ(implement_->DesignCrossSlope(), 0.0);
  implement_->Set2DMode(true, false, false, false);
  implement_->Calc2DMainCrossSlope(0.02, 0.1); // no rotation: unchanged
  EXPECT_EQ(implement_->DesignCrossSlope(), 0.02);
  implement_->SetCrossSlopeSensor(&cross);
  cross.SetLockedSlope(true, 0.07);
  implement_->Calc2DMainCrossSlope(0.02, 0.1);
  EXPECT_EQ(implement_->DesignCrossSlope(), 0.07);
  ASSERT_FALSE(cross.simulatedSlopes.empty());
  EXPECT_EQ(cross.simulatedSlopes.back(), 0.07);
}

TEST_F(Slopes, NewSensorDataWakesTheEventThreadOnce)
{
  EXPECT_EQ(::WaitForSingleObject(implement_->ChangeEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  implement_->NewSensorData();
  implement_->NewSensorData();
  EXPECT_EQ(::WaitForSingleObject(implement_->ChangeEvent(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(::WaitForSingleObject(implement_->ChangeEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CSlopeSensor sensor(L"Main", SLOPE_AXIS_MAIN);
  implement_->SetMainSlopeSensor(&sensor);
  EXPECT_EQ(sensor.ChangeEvent(), sensor.OwnEvent()); // the change event is the slope-change one
  sensor.NewSlope(0.3);
  EXPECT_EQ(::WaitForSingleObject(implement_->ChangeEvent(), 0), WAIT_OBJECT_0);
}

TEST_F(Slopes, NoValueAndNotANumberNeverReachTheController)
{
  RecordingController controller;
  implement_->SetControlInterface(&controller);
  for (double bad : {kUnset, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(implement_->SetCrossSlope(bad));
    EXPECT_FALSE(implement_->SetMainSlope(bad));
    EXPECT_FALSE(implement_->SetElevation(bad));
    EXPECT_FALSE(implement_->SetElevationLeft(bad));
  }
  EXPECT_EQ(controller.Count(), 0u);
  // A rotation of a quarter turn leaves the perpendicular slope undefined: not reported.
  CRotatingBlade blade(L"Blade", *file_);
  SimulatedRotation rotation(kPi / 2);
  blade.SetRotationSensor(&rotation);
  blade.SetControlInterface(&controller);
  double perpendicular = 0;
  EXPECT_FALSE(blade.GetPerpSlope(perpendicular));
  rotation.NewRotation(0.3);
  EXPECT_TRUE(blade.GetPerpSlope(perpendicular));
  EXPECT_TRUE(std::isfinite(perpendicular));
}
