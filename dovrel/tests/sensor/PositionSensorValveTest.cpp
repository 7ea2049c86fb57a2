// The position sensor routes the elevation valve settings of its side to the machine's valve
// controller, choosing the valve by the controller's hydraulic layout.
#include "dovrel/tests/sensor/support/SensorTestSupport.h"

#include <gtest/gtest.h>

namespace possensorvalvetest {
namespace {

using sensortest::RecordingValveController;
using sensortest::TestSensor;

// No controller is attached, so nothing can be stored. The setters answer false, and each kind of
// reading has its own mark for absence: -1 for an offset, 0xFFFF for a gain and 0 for the
// deadband.
TEST(PositionSensorValves, WithoutControllerEverythingReportsAbsence)
{
  TestSensor s;
  EXPECT_FALSE(s.SetElevationLowerValveOffset(10));
  EXPECT_EQ(s.ElevationLowerValveOffset(), -1);
  EXPECT_EQ(s.ElevationRaiseValveOffset(), -1);
  EXPECT_FALSE(s.SetElevationRaiseValveGain(10));
  EXPECT_EQ(s.ElevationLowerValveGain(), 0xFFFF);
  EXPECT_EQ(s.RightElevationRaiseValveGain(), 0xFFFF);
  EXPECT_EQ(s.ElevationValveDeadband(), 0);
  EXPECT_FALSE(s.SetElevationValveDeadband(3));
  EXPECT_FALSE(s.ValveRaiseLowerIsFrontRear());
  EXPECT_FALSE(s.HasSlopeValveControl());
}

// Of the mounts listed, 2 and 6 address the right valves and 1, 4 and 5 the left. Each case builds
// a new controller and sensor, so no value carries over from the mount before.
TEST(PositionSensorValves, OffsetsAddressTheRightValvesOnlyWhenMountedOnTheRight)
{
  const struct {
    int mount;
    ValveLocation side;
  } cases[] = {{6, VALVE_RIGHT}, {2, VALVE_RIGHT}, {5, VALVE_LEFT}, {1, VALVE_LEFT}, {4, VALVE_LEFT}};
  for (const auto& c : cases) {
    RecordingValveController valves;
    TestSensor s;
    s.SetValveControlInterface(&valves);
    s.SetMountPosition(c.mount);
    EXPECT_TRUE(s.SetElevationLowerValveOffset(120)) << c.mount;
    EXPECT_EQ(valves.Written(), RecordingValveController::Key("LowerOffset", c.side)) << c.mount;
    EXPECT_EQ(s.ElevationLowerValveOffset(), 120) << c.mount;
    // Written names an operation only while the map holds exactly one entry. With LowerOffset
    // still in it, the raise offset would make two and Written would return an empty string.
    valves.Clear();
    EXPECT_TRUE(s.SetElevationRaiseValveOffset(130)) << c.mount;
    EXPECT_EQ(valves.Written(), RecordingValveController::Key("RaiseOffset", c.side)) << c.mount;
    EXPECT_EQ(s.ElevationRaiseValveOffset(), 130) << c.mount;
  }
}

TEST(PositionSensorValves, AnOffsetOfMinusOneReadsAs65535)
{
  RecordingValveController valves;
  TestSensor s;
  s.SetValveControlInterface(&valves);
  // The value goes straight into the recorder's map as the WORD 65535. Read back, it has to stay
  // 65535 and not turn into the -1 that stands for no controller. The left key is used because a
  // sensor with no mount set reads the left valve.
  valves.values[RecordingValveController::Key("LowerOffset", VALVE_LEFT)] = static_cast<WORD>(-1);
  EXPECT_EQ(s.ElevationLowerValveOffset(), 65535);
}

// Which controller operation each sensor gain operation reaches, by layout.
struct Layout {
  const char* name;
  bool four, frontRear, leftRight, leftRightElevation;
  // These four are the recorder's keys that the lower, raise, right lower and right raise gains
  // must land on.
  const char* lower;
  const char* raise;
  const char* rightLower;
  const char* rightRaise;
};

TEST(PositionSensorValves, GainsFollowTheControllersLayout)
{
  // Front/rear wins when a four-valve controller reports both layouts, so the first two rows
  // expect the same keys. With front/rear alone both sides share Lower and Raise, and in the
  // two-valve row both right-hand gains land on the single Slope key.
  const Layout layouts[] = {
      {"four-valve front/rear", true, true, false, false, "LeftRear", "LeftFront", "RightRear", "RightFront"},
      {"four-valve front/rear and left/right", true, true, true, false, "LeftRear", "LeftFront", "RightRear",
       "RightFront"},
      {"four-valve left/right", true, false, true, false, "RightRear", "LeftRear", "RightFront", "LeftFront"},
      {"left/right elevation", false, false, false, true, "Lower", "Raise", "RightLower", "RightRaise"},
      {"front/rear", false, true, false, false, "Lower", "Raise", "Lower", "Raise"},
      {"two-valve", false, false, false, false, "Lower", "Raise", "Slope", "Slope"},
  };
  for (const Layout& l : layouts) {
    RecordingValveController valves;
    valves.fourValve = l.four;
    valves.frontRear = l.frontRear;
    valves.leftRight = l.leftRight;
    valves.leftRightElevation = l.leftRightElevation;
    TestSensor s;
    s.SetValveControlInterface(&valves);
    const struct {
      bool (TestSensor::*set)(WORD);
      WORD (TestSensor::*get)();
      const char* expected;
    } ops[] = {
        {&TestSensor::SetElevationLowerValveGain, &TestSensor::ElevationLowerValveGain, l.lower},
        {&TestSensor::SetElevationRaiseValveGain, &TestSensor::ElevationRaiseValveGain, l.raise},
        {&TestSensor::SetRightElevationLowerValveGain, &TestSensor::RightElevationLowerValveGain, l.rightLower},
        {&TestSensor::SetRightElevationRaiseValveGain, &TestSensor::RightElevationRaiseValveGain, l.rightRaise},
    };
    // The pairs get 40, 41, 42 and 43 in turn, so a getter that answered with a number from an
    // earlier pair would not match.
    WORD gain = 40;
    for (const auto& op : ops) {
      valves.Clear();
      EXPECT_TRUE((s.*op.set)(gain)) << l.name;
      EXPECT_EQ(valves.Written(), op.expected) << l.name;
      // The recorder answers 0 for a key it does not hold, so a getter that asks for a different
      // key than its setter wrote fails here.
      EXPECT_EQ((s.*op.get)(), gain) << l.name;
      ++gain;
    }
  }
}

TEST(PositionSensorValves, RefusedGainsAreReportedExceptWhereTheSetterAnswersTrue)
{
  const struct {
    const char* name;
    bool four, frontRear, leftRight, leftRightElevation;
    bool lower, raise, rightLower, rightRaise; // the setters' answers when the controller refuses
  } cases[] = {
      {"two-valve side to side", false, false, false, false, true, true, true, true},
      {"left/right elevation", false, false, false, true, true, true, false, false},
      {"front/rear", false, true, false, false, false, false, false, false},
      {"four-valve front/rear", true, true, false, false, false, false, false, false},
      {"four-valve left/right", true, false, true, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    RecordingValveController valves;
    valves.fourValve = c.four;
    valves.frontRear = c.frontRear;
    valves.leftRight = c.leftRight;
    valves.leftRightElevation = c.leftRightElevation;
    // The recorder still stores a refused value but its gain setters return false. The table thus
    // shows where the sensor passes the refusal on: not at all for two valves, only for the
    // right-hand gains with left/right elevation, and for all four gains in the other rows.
    valves.accept = false;
    TestSensor s;
    s.SetValveControlInterface(&valves);
    EXPECT_EQ(s.SetElevationLowerValveGain(30), c.lower) << c.name;
    EXPECT_EQ(s.SetElevationRaiseValveGain(30), c.raise) << c.name;
    EXPECT_EQ(s.SetRightElevationLowerValveGain(30), c.rightLower) << c.name;
    EXPECT_EQ(s.SetRightElevationRaiseValveGain(30), c.rightRaise) << c.name;
  }
}

TEST(PositionSensorValves, DeadbandAndLayoutQuestionsGoToTheController)
{
  RecordingValveController valves;
  // Both flags are on together, so a yes to one layout question must not rule out the other.
  valves.frontRear = true;
  valves.leftRight = true;
  TestSensor s;
  s.SetValveControlInterface(&valves);
  EXPECT_TRUE(s.SetElevationValveDeadband(7));
  EXPECT_EQ(s.ElevationValveDeadband(), 7);
  EXPECT_TRUE(s.ValveRaiseLowerIsFrontRear());
  EXPECT_TRUE(s.ValveRaiseLowerIsLeftRight());
  EXPECT_TRUE(s.HasElevationValveControl());
}

} // namespace
} // namespace possensorvalvetest
