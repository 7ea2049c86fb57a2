// The control-data calculation on planar design surfaces built in the test: which of the left
// edge, the middle and the right edge controls the elevation, the design slopes found there, the
// design slope handed to the cross sensor, the outside-the-design case and depth control.
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/RotatingBlade.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingSlopeSensor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace implementtest;

namespace {


// A 2 m implement, left side primary, sensor 0.5 above its left edge, standing at heading 0 with
// its edges at (10, 10, 10), (10, 11, 10) and (10, 12, 10).
class ControlData : public ::testing::Test {
protected:
  // Best fit is switched on here, so a test of point control has to switch it off first. The
  // sensor elevation 10.5 less the offset 0.5 puts the left edge at 10, and heading 0 lays the
  // width of 2 out to the east. With all three points at elevation 10, an expected Dz below is the
  // design elevation under the controlling point minus 10.
  void SetUp() override
  {
    implement_ = std::make_unique<PlainImplement>(L"Blade", *file_);
    implement_->SetWidth(2.0);
    implement_->ChangeSensorOffset(0.5, 0.0, 0.0);
    implement_->EnableBestFitElevationControl(true);
    implement_->SetCrossSlopeSensor(&cross_);
    implement_->SetMainSlopeSensor(&main_);
    CGeoPoint sensor(10.0, 10.0, 10.5);
    implement_->UpdateTrans(sensor, L"", 0.0, 0.0, false, 0.0, 0.0);
  }
  // The coordinates are compared within kTight, the reported offset exactly. The offset does not
  // name the controlling point by itself: the middle is reported with 1.0 or -1.0 depending on
  // which edge is on the design with it.
  void ExpectBestFit(double north, double east, double elev, double offset)
  {
    CGeoPoint point;
    double reported = 0.0;
    implement_->GetBestFitPointOffset(point, reported);
    EXPECT_NEAR(point.Northing(), north, kTight);
    EXPECT_NEAR(point.Easting(), east, kTight);
    EXPECT_NEAR(point.Elevation(), elev, kTight);
    EXPECT_EQ(reported, offset);
  }

  // The order of these members matters. The implement is built from the file and holds the
  // addresses of both sensors, so it is declared last and destroyed first.
  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
  RecordingSlopeSensor cross_{SLOPE_AXIS_CROSS};
  RecordingSlopeSensor main_{SLOPE_AXIS_MAIN};
  std::unique_ptr<PlainImplement> implement_;
};

} // namespace

TEST_F(ControlData, AFlatDesignAboveTheEdgesIsControlledFromTheRightOnATie)
{
  Design design(0, 0, 20, 20, Plane{10.1, 0, 0});
  ASSERT_TRUE(design.Ok());
  EXPECT_TRUE(implement_->CalcControlData(design.Iterator()));
  EXPECT_NEAR(implement_->DesignCrossSlope(), 0.0, kTight);
  EXPECT_NEAR(implement_->GetLastCalcDz(), 0.1, kTight);
  ExpectBestFit(10, 12, 10.1, 1.0);
  EXPECT_TRUE(implement_->IsWithinDesignArea());
  ASSERT_EQ(cross_.withinCalls.size(), 1u);
  EXPECT_TRUE(cross_.withinCalls[0]);
  ASSERT_EQ(main_.withinCalls.size(), 1u);
  EXPECT_TRUE(main_.withinCalls[0]);
}

// The design is 10.1 at easting 10, 10.0 at 11 and 10.2 at 12, which gives errors of 0.1, 0 and
// 0.2. The right edge has the largest and controls. The cross slope is neither face of the valley
// but the chord (10.2 - 10.1) / 2 = 0.05.
TEST_F(ControlData, AValleyAcrossTheImplementTakesTheChordBetweenTheEdgesAndTheHigherEdge)
{
  // Falling 10 % to the valley line at easting 11, rising 20 % beyond it.
  Design design({{0, 0, 11.1}, {0, 11, 10.0}, {0, 22, 12.2}, {20, 0, 11.1}, {20, 11, 10.0}, {20, 22, 12.2}});
  ASSERT_TRUE(design.Ok());
  EXPECT_TRUE(implement_->CalcControlData(design.Iterator()));
  EXPECT_NEAR(implement_->DesignCrossSlope(), std::atan(0.05), kTight);
  EXPECT_NEAR(implement_->GetLastCalcDz(), 0.2, kTight);
  ExpectBestFit(10, 12, 10.2, 1.0);
}

// The strip covers eastings 10.5 to 11.5, so both edges at 10 and 12 miss it. With no chord
// between edges to take, the cross slope comes from the plane under the middle, where the
// elevation is 10.3.
TEST_F(ControlData, OnlyTheMiddleOnTheDesignControlsWithNoOffset)
{
  Design design(0, 10.5, 20, 11.5, Plane{10.3 - 0.05 * 11, 0, 0.05});
  ASSERT_TRUE(design.Ok());
  EXPECT_TRUE(implement_->CalcControlData(design.Iterator()));
  EXPECT_NEAR(implement_->DesignCrossSlope(), std::atan(0.05), kTight);
  CGeoPoint point;
  // Starts at a value the call must not return, so that the 0.0 checked below is known to have
  // been written.
  double offset = 1.0;
  implement_->GetBestFitPointOffset(point, offset);
  EXPECT_EQ(offset, 0.0);
  EXPECT_NEAR(point.Easting(), 11.0, kTight);
  EXPECT_NEAR(implement_->GetLastCalcDz(), 0.3, 1e-9);
}

TEST_F(ControlData, TheMiddleBesideOneValidEdgeReportsTheOffsetOfItsHalf)
{
  // The left edge and the middle meet a flat design; the right edge is off it.
  Design left(0, 9, 20, 11.5, Plane{10.2, 0, 0});
  ASSERT_TRUE(left.Ok());
  EXPECT_TRUE(implement_->CalcControlData(left.Iterator()));
  // The left edge and the middle tie at 0.2 and the middle wins, being the right end of the half
  // that is on the design. That is why easting 11 goes with offset 1.0 here.
  ExpectBestFit(10, 11, 10.2, 1.0);
  EXPECT_NEAR(implement_->GetLastCalcDz(), 0.2, kTight);

  Design right(0, 10.5, 20, 13, Plane{10.2, 0, 0});
  ASSERT_TRUE(right.Ok());
  EXPECT_TRUE(implement_->CalcControlData(right.Iterator()));
  // dzR is not below dzM: the right edge controls.
  ExpectBestFit(10, 12, 10.2, 1.0);
  // With the right edge lower than the middle the middle controls, reported for the left half.
  Design falling(0, 10.5, 20, 13, Plane{10.2 + 0.01 * 11, 0, -0.01});
  // The plane is 10.2 at easting 11 and 10.19 at 12, so the errors are 0.2 for the middle and 0.19
  // for the right edge. The middle is now the left end of the valid half, hence -1.0.
  EXPECT_TRUE(implement_->CalcControlData(falling.Iterator()));
  ExpectBestFit(10, 11, 10.2, -1.0);
}

TEST_F(ControlData, NothingOnTheDesignLeavesEverythingUnsetAndTellsBothSensors)
{
  Design design(100, 100, 120, 120, Plane{10, 0, 0});
  ASSERT_TRUE(design.Ok());
  // Called before CalcControlData on purpose: the sensors' call counts of one further down also
  // show that this method tells them nothing.
  EXPECT_FALSE(implement_->CalcMainFallSlopeElev(design.Iterator()));
  EXPECT_EQ(implement_->DesignCrossSlope(), kUnset);
  EXPECT_EQ(implement_->DesignMainSlope(), kUnset);
  EXPECT_EQ(implement_->GetLastCalcDz(), kUnset);
  EXPECT_FALSE(implement_->CalcControlData(design.Iterator()));
  EXPECT_FALSE(implement_->IsWithinDesignArea());
  ASSERT_EQ(cross_.withinCalls.size(), 1u);
  EXPECT_FALSE(cross_.withinCalls[0]);
  ASSERT_EQ(main_.withinCalls.size(), 1u);
  EXPECT_FALSE(main_.withinCalls[0]);
  EXPECT_TRUE(cross_.designSlopes.empty());
}

TEST_F(ControlData, PointControlMeetsTheDesignAtTheOffsetControlPoint)
{
  // Without best fit a single point decides, 0.5 to the right of the middle at easting 11. The
  // plane's second number is its slope to the north and the third its slope to the east, so they
  // come back as the main and the cross slope at heading 0.
  implement_->EnableBestFitElevationControl(false);
  implement_->SetElevControlOffsetFromMidPoint(0.5);
  // Rising 10 % to the right and 20 % ahead.
  Design design(0, 0, 20, 20, Plane{10.0 - 1.15 - 2.0, 0.2, 0.1});
  ASSERT_TRUE(design.Ok());
  EXPECT_TRUE(implement_->CalcControlData(design.Iterator()));
  // The control point is (10, 11.5, 10): the design there is 10 - 3.15 + 2 + 1.15 = 10.
  EXPECT_NEAR(implement_->GetLastCalcDz(), 0.0, kTight);
  EXPECT_NEAR(implement_->DesignCrossSlope(), std::atan(0.1), kTight);
  EXPECT_NEAR(implement_->DesignMainSlope(), std::atan(0.2), kTight);
  // No rotation: the cross sensor gets the design cross slope itself.
  ASSERT_EQ(cross_.designSlopes.size(), 1u);
  EXPECT_NEAR(cross_.designSlopes[0], std::atan(0.1), kTight);
}

TEST_F(ControlData, ARotatedBladeGivesItsCrossSensorTheSlopeAlongItsOwnEdge)
{
  CRotatingBlade blade(L"Blade", *file_);
  SimulatedRotation rotation(0.3);
  blade.SetRotationSensor(&rotation);
  RecordingSlopeSensor cross(SLOPE_AXIS_CROSS);
  blade.SetCrossSlopeSensor(&cross);
  blade.CalcHeading(0.3); // the blade faces north, the machine 0.3 to the east of it
  CGeoPoint sensor(10.0, 10.0, 10.5);
  blade.UpdateTrans(sensor, L"", 0.0, 0.0, false, 0.3, 0.0);
  Design design(0, 0, 20, 20, Plane{5.0, 0.2, 0.1});
  ASSERT_TRUE(design.Ok());
  EXPECT_TRUE(blade.CalcControlData(design.Iterator()));
  const double t = blade.DesignCrossSlope(), m = blade.DesignMainSlope(), d = 0.3;
  EXPECT_NEAR(t, std::atan(0.1), kTight);
  EXPECT_NEAR(m, std::atan(0.2), kTight);
  // The two steps reduce to cos(d) * tan(t) - sin(d) * tan(m), the design slope square to a
  // direction 0.3 east of north. With 0.1 and 0.2 that is 0.0955 - 0.0591 = 0.0364, well apart
  // from the unrotated 0.1, so a missing conversion would fail.
  const double along = std::atan(std::cos(d) * std::tan(m) + std::sin(d) * std::tan(t));
  const double expected = std::atan((std::tan(t) - std::sin(d) * std::tan(along)) / std::cos(d));
  ASSERT_EQ(cross.designSlopes.size(), 1u);
  EXPECT_NEAR(cross.designSlopes[0], expected, 1e-9);
}

// The plane slopes 0.02 across and the lock says 0.04, so the two cannot be confused. The locked
// value is compared exactly because it is passed on as it stands, without an arctangent.
TEST_F(ControlData, ALockedCrossSlopeReplacesTheDesignCrossSlope)
{
  cross_.SetLockedSlope(true, 0.04);
  Design design(0, 0, 20, 20, Plane{10.1, 0, 0.02});
  ASSERT_TRUE(design.Ok());
  EXPECT_TRUE(implement_->CalcControlData(design.Iterator()));
  EXPECT_EQ(implement_->DesignCrossSlope(), 0.04); // no rotation: unconverted
  ASSERT_EQ(cross_.designSlopes.size(), 1u);
  EXPECT_EQ(cross_.designSlopes[0], 0.04);
}

TEST_F(ControlData, DepthControlNeedsBothSurfacesAndKeepsTheLastErrorOtherwise)
{
  Design surface(0, 0, 20, 20, Plane{10.5, 0, 0});
  Design reference(0, 0, 20, 20, Plane{10.0, 0, 0});
  Design elsewhere(100, 100, 120, 120, Plane{10.0, 0, 0});
  CGeoPoint at(10, 10, 0);
  // Both surfaces lie under the point, so this refusal comes only from depth control not being
  // active yet.
  EXPECT_FALSE(implement_->CalcDepthControlData(at, surface.Iterator(), reference.Iterator(), 2.0));
  implement_->SetDepthControlActive(true);
  EXPECT_TRUE(implement_->CalcDepthControlData(at, surface.Iterator(), reference.Iterator(), 2.0));
  EXPECT_NEAR(implement_->DepthElevationError(), 1.0, kTight);
  EXPECT_FALSE(implement_->CalcDepthControlData(at, surface.Iterator(), elsewhere.Iterator(), 2.0));
  EXPECT_FALSE(implement_->CalcDepthControlData(at, elsewhere.Iterator(), reference.Iterator(), 2.0));
  // A refused call leaves the earlier error in place instead of setting kUnset, so the return
  // value is what tells a fresh error from an old one.
  EXPECT_NEAR(implement_->DepthElevationError(), 1.0, kTight);
}

// The edges stand on different faces of the valley: the left at easting 10 on the one falling 0.1,
// the right at 12 on the one rising 0.2. Both rows of points have the same elevations, so the main
// slope is zero.
TEST_F(ControlData, EdgeDesignSlopesAreReadBelowEachEdge)
{
  Design design({{0, 0, 11.1}, {0, 11, 10.0}, {0, 22, 12.2}, {20, 0, 11.1}, {20, 11, 10.0}, {20, 22, 12.2}});
  double cross = 0, main = 0;
  ASSERT_TRUE(implement_->GetLeftDesignSlopes(design.Iterator(), cross, main));
  EXPECT_NEAR(cross, std::atan(-0.1), kTight);
  EXPECT_NEAR(main, 0.0, kTight);
  ASSERT_TRUE(implement_->GetRightDesignSlopes(design.Iterator(), cross, main));
  EXPECT_NEAR(cross, std::atan(0.2), kTight);
  // The left edge is primary, so this must agree with the left edge's cross slope. Off the design
  // it answers kUnset, where the edge methods return false.
  EXPECT_NEAR(implement_->GetDesignXSlopePrimaryPOI(design.Iterator()), std::atan(-0.1), kTight);
  Design elsewhere(100, 100, 120, 120, Plane{10.0, 0, 0});
  EXPECT_FALSE(implement_->GetLeftDesignSlopes(elsewhere.Iterator(), cross, main));
  EXPECT_EQ(implement_->GetDesignXSlopePrimaryPOI(elsewhere.Iterator()), kUnset);
}
