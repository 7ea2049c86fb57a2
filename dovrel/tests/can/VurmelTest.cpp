// The Vurmel valve controller's protocol: its frames against a controller peer on the CAN
// emulator's port pair (golden frames), the flows it computes, the holds and time-outs on a
// test clock, the switch box decoding, the slope sensors it feeds, calibration, menus and the
// machine-file record.
#include "dovrel/can/Vurmel.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "project/SiteParameters.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

class TestVurmel : public CVurmel {
public:
  TestVurmel(CXMLMachineFile& file, const dovreltest::ManualClock& clock, bool slopeOutput = true)
      : CVurmel(L"CMI", file, false, slopeOutput)
  {
    SetClock(clock);
  }
  using CVurmel::HandlePacket;
  // The emulator's link on `base`; each read of it waits 10 ms, not 100, so a close waits no
  // longer than that for the receive thread to see the stop.
  void UsePortBase(WORD base)
  {
    m_emulatorPortBase = base;
    m_emulatorReadWaitMs = 10;
  }
  // A frame as the receive thread hands it over.
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
};

// A switch frame from the switch box (bytes 1-3 decoded).
tagCAN_PACKET SwitchFrame(BYTE b1, BYTE b2, BYTE b3)
{
  return CanFrame(0x18F00D20, CAN_FLAG_EXTENDED, 8, {0, b1, b2, b3, 0, 0, 0, 0});
}

// Byte 1 high nibble 1 (auto left), byte 2 low nibble 1 (auto right), byte 3 high nibble 1 (auto
// side shift): all three toggled on from a box that sent 0 before.
const tagCAN_PACKET kAllAutoOn = SwitchFrame(0x10, 0x01, 0x10);

tagCAN_PACKET SlopeFrame(BYTE source, WORD first, WORD second)
{
  return CanFrame(0x18F01300 | source, CAN_FLAG_EXTENDED, 8,
                  {static_cast<BYTE>(first), static_cast<BYTE>(first >> 8), static_cast<BYTE>(second),
                   static_cast<BYTE>(second >> 8), 0, 0, 0, 0});
}

class VurmelTest : public ::testing::Test {
protected:
  VurmelTest() : vurmel_(file_, clock_) {}

  // Gains and offsets of position 0 as the interface takes them: gain 100 (1.0), offsets 30.
  void SetUpLeftRear()
  {
    vurmel_.SetLeftRearElevationValveGain(100);
    vurmel_.SetRaiseElevationValveOffset(VALVE_LEFT, 30);
    vurmel_.SetLowerElevationValveOffset(VALVE_LEFT, 30);
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  TestVurmel vurmel_;
};

TEST_F(VurmelTest, ElevationCommandAndStopFrameReachTheController)
{
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  vurmel_.UsePortBase(peer.PortBase());
  ASSERT_TRUE(vurmel_.OpenComms());
  EXPECT_EQ(vurmel_.ControlCommsState(), COMMS_CONNECTED);
  EXPECT_EQ(vurmel_.CANInterfaceType(), CANInterfaceUDPEmulator);
  SetUpLeftRear();
  vurmel_.SetFailsafe(64);
  vurmel_.Receive(kAllAutoOn);

  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  const std::optional<tagCAN_PACKET> command = peer.NextFrame();
  const std::optional<tagCAN_PACKET> stop = peer.NextFrame();
  ASSERT_TRUE(command && stop);
  // 30 + 1.0 x 2000 x 0.02 = 70, raise (2) with the float fail-safe (64).
  EXPECT_TRUE(SameFrame(*command, CanFrame(0x0CFE31F6, CAN_FLAG_EXTENDED, 8, {70, 0, 66, 0, 0, 0, 0, 0})));
  EXPECT_TRUE(SameFrame(*stop, CanFrame(0x0CFF42F6, CAN_FLAG_EXTENDED, 2, {0, 0})));

  // A right-front command sends its own frame and no stop frame; the next stop frame follows
  // the next position-0 command only.
  vurmel_.SetRightFrontElevationValveGain(100);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_REAR, -0.01, false);
  vurmel_.SendElevationStopPacket();
  const std::optional<tagCAN_PACKET> rightFront = peer.NextFrame();
  const std::optional<tagCAN_PACKET> marker = peer.NextFrame();
  ASSERT_TRUE(rightFront && marker);
  EXPECT_TRUE(SameFrame(*rightFront, CanFrame(0x0CFE34F6, CAN_FLAG_EXTENDED, 8, {20, 0, 65, 0, 0, 0, 0, 0})));
  EXPECT_EQ(marker->id, 0x0CFF42F6u);

  std::array<int, CVurmel::FRAME_COUNT> counts{};
  vurmel_.GetPacketCounts(counts);
  EXPECT_EQ(counts, (std::array<int, CVurmel::FRAME_COUNT>{1, 0, 0, 1, 0, 0, 0, 2}));
  ASSERT_TRUE(vurmel_.CloseComms());
  EXPECT_EQ(vurmel_.ControlCommsState(), COMMS_DISCONNECTED);
}

TEST_F(VurmelTest, ElevationFlowAndMode)
{
  SetUpLeftRear();
  vurmel_.SetZeroMode(3);
  vurmel_.Receive(kAllAutoOn);
  struct Case {
    const char* what;
    double dz;
    bool stopped;
    BYTE flow;
    BYTE mode;
  };
  const Case cases[] = {
      {"raise", 0.02, false, 70, 2},         {"lower", -0.02, false, 70, 1},
      {"capped at 250", 1.0, false, 250, 2}, {"under a millimetre gives the zero mode", 0.0009, false, 0, 3},
      {"stopped machine", 0.02, true, 0, 3},
  };
  for (const Case& c : cases) {
    vurmel_.SetStopped(c.stopped);
    vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, c.dz, false);
    EXPECT_EQ(vurmel_.LeftRearFlowRate(), c.flow) << c.what;
    EXPECT_EQ(vurmel_.LeftRearFlowMode(), c.mode) << c.what;
  }
}

TEST_F(VurmelTest, NoAutoSwitchMeansNoFlowAndPositionTwoSendsNothing)
{
  SetUpLeftRear();
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  EXPECT_EQ(vurmel_.LeftRearFlowRate(), 0) << "auto left is off";

  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  vurmel_.UsePortBase(peer.PortBase());
  ASSERT_TRUE(vurmel_.OpenComms());
  vurmel_.Receive(kAllAutoOn);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.02, false);
  vurmel_.SendElevationStopPacket();
  // The stop frame is the first thing on the bus: position 2 sent nothing before it.
  const std::optional<tagCAN_PACKET> first = peer.NextFrame();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id, 0x0CFF42F6u);
}

TEST_F(VurmelTest, LeavingTheWorkingWindowHoldsAllOutputsAndTimesOut)
{
  SetUpLeftRear();
  vurmel_.SetRightRearElevationValveGain(100);
  vurmel_.Receive(kAllAutoOn);
  vurmel_.SetWorkingWindowEnabled(true);
  vurmel_.SetWorkingWindow(0.05);
  vurmel_.SetWorkingWindowTimeout(2000);

  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.06, false);
  EXPECT_EQ(vurmel_.RightRearFlowRate(), 120) << "the command that leaves the window still drives";
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  EXPECT_EQ(vurmel_.LeftRearFlowRate(), 0) << "every output holds from the next command on";
  EXPECT_EQ(vurmel_.StopPacket0(), 0);

  clock_.Advance(1999);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  EXPECT_EQ(vurmel_.StopPacket0(), 0);
  clock_.Advance(1);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  EXPECT_EQ(vurmel_.StopPacket0(), 255) << "the window's time-out has been reached";

  // Back inside on the right: outputs flow again and the stop frame clears.
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.01, false);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  EXPECT_EQ(vurmel_.LeftRearFlowRate(), 70);
  EXPECT_EQ(vurmel_.StopPacket0(), 0);
}

TEST_F(VurmelTest, LostpzGPSAndBad3DSensorHoldThenTimeOut)
{
  SetUpLeftRear();
  vurmel_.Receive(kAllAutoOn);
  vurmel_.SetUsingpzGPS(true, false);
  vurmel_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  EXPECT_EQ(vurmel_.LeftRearFlowRate(), 70);

  vurmel_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
  clock_.Advance(2000);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  EXPECT_EQ(vurmel_.LeftRearFlowRate(), 0);
  EXPECT_EQ(vurmel_.StopPacket0(), 0) << "within the no-pzGPS time-out";
  clock_.Advance(1);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  EXPECT_EQ(vurmel_.StopPacket0(), 255);

  vurmel_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  vurmel_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, false);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  EXPECT_EQ(vurmel_.LeftRearFlowRate(), 0);
  EXPECT_EQ(vurmel_.StopPacket0(), 0) << "the 3D sensor was OK a moment ago";
  clock_.Advance(2001);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  EXPECT_EQ(vurmel_.StopPacket0(), 255);
}

TEST_F(VurmelTest, AutoSwitchNibblesToggleSetAndClear)
{
  // Each row: the nibble sent and whether the switch is on after it.
  const std::pair<int, bool> sequence[] = {{0, false}, {1, true}, {0, true}, {1, false},
                                           {2, false}, {3, true}, {1, true}, {14, false}};
  struct Switch {
    const char* name;
    tagCAN_PACKET (*frame)(int nibble);
    SwitchData (CVurmel::*read)();
  };
  const Switch switches[] = {
      {"auto left (byte 1 high)", [](int n) { return SwitchFrame(static_cast<BYTE>(n << 4), 0, 0); },
       &CVurmel::AutoLeftSwitch},
      {"auto right (byte 2 low)", [](int n) { return SwitchFrame(0, static_cast<BYTE>(n), 0); },
       &CVurmel::AutoRightSwitch},
      {"auto side shift (byte 3 high)", [](int n) { return SwitchFrame(0, 0, static_cast<BYTE>(n << 4)); },
       &CVurmel::AutoSideShiftSwitch},
  };
  for (const Switch& s : switches) {
    TestVurmel vurmel(file_, clock_);
    int presses = 0;
    for (const auto& [nibble, on] : sequence) {
      vurmel.Receive(s.frame(nibble));
      const SwitchData data = (vurmel.*s.read)();
      EXPECT_EQ(data.On(), on) << s.name << " after nibble " << nibble;
      EXPECT_TRUE(data.Available()) << s.name;
      presses += data.Count;
    }
    EXPECT_EQ(presses, 2) << s.name << ": twice from off to on";
  }
}

TEST_F(VurmelTest, ButtonsGiveShortOrLongPresses)
{
  struct Case {
    const char* what;
    BYTE b2, b3; // the press
    DWORD heldMs;
    SwitchData (CVurmel::*shortPress)();
    SwitchData (CVurmel::*longPress)();
    int shortCount, longCount;
  };
  const Case cases[] = {
      {"left raise held 2500 ms", 0x10, 0, 2500, &CVurmel::RaiseLeftSwitch, &CVurmel::MomentaryLeftSwitch, 0,
       1},
      {"left raise held 500 ms", 0x10, 0, 500, &CVurmel::RaiseLeftSwitch, &CVurmel::MomentaryLeftSwitch, 1,
       0},
      {"right lower held 2500 ms", 0, 0x02, 2500, &CVurmel::LowerRightSwitch, &CVurmel::SurveyRightSwitch, 0,
       1},
      {"left lower held 500 ms", 0x20, 0, 500, &CVurmel::LowerLeftSwitch, &CVurmel::SurveyLeftSwitch, 1, 0},
  };
  for (const Case& c : cases) {
    TestVurmel vurmel(file_, clock_);
    vurmel.Receive(SwitchFrame(0, 0, 0));
    vurmel.Receive(SwitchFrame(0, c.b2, c.b3));
    // Frames keep coming every 250 ms while the button is held.
    for (DWORD held = 250; held <= c.heldMs; held += 250) {
      clock_.Advance(250);
      vurmel.Receive(SwitchFrame(0, c.b2, c.b3));
    }
    clock_.Advance(100);
    vurmel.Receive(SwitchFrame(0, 0, 0));
    const SwitchData shortPress = (vurmel.*c.shortPress)();
    const SwitchData longPress = (vurmel.*c.longPress)();
    EXPECT_EQ(shortPress.Count, c.shortCount) << c.what;
    EXPECT_EQ(longPress.Count, c.longCount) << c.what;
    EXPECT_EQ(shortPress.On(), c.shortCount == 1) << c.what;
    EXPECT_NE(longPress.State[1], 0) << c.what << ": the long-press records carry the second flag";
    // The next frame after the release turns both records off.
    clock_.Advance(100);
    vurmel.Receive(SwitchFrame(0, 0, 0));
    EXPECT_FALSE((vurmel.*c.shortPress)().On()) << c.what;
    EXPECT_FALSE((vurmel.*c.longPress)().On()) << c.what;
  }
}

TEST_F(VurmelTest, SwitchInputsDecayWithoutSwitchFrames)
{
  SetUpLeftRear();
  vurmel_.Receive(kAllAutoOn);
  clock_.Advance(10001);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
  // The inputs are cleared; the next frame (repeating the old nibbles) shows them off.
  vurmel_.Receive(kAllAutoOn);
  EXPECT_FALSE(vurmel_.AutoLeftSwitch().On());
}

TEST_F(VurmelTest, SlopeFramesFeedTheFourSensors)
{
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  vurmel_.UsePortBase(peer.PortBase());
  ASSERT_TRUE(vurmel_.OpenComms());
  // First angle u x 0.002 - 64 degrees; the second the same, negated.
  ASSERT_TRUE(peer.Send(SlopeFrame(0x91, 32500, 33000))); //  1 and -2 degrees
  ASSERT_TRUE(peer.Send(SlopeFrame(0x92, 31000, 30000))); // -2 and  4 degrees
  ASSERT_TRUE(peer.Send(SlopeFrame(0x93, 40000, 40000))); // counted only
  auto count = [&] {
    double a, b, c, d;
    int n = 0;
    vurmel_.GetSlopeData(a, b, c, d, n);
    return n;
  };
  ASSERT_TRUE(testsupport::WaitFor([&] { return count() == 3; }, 10s));

  struct Case {
    SlopeSensorAxis axis;
    SlopeSensorMountPoint mount;
    double degrees;
  };
  const Case cases[] = {{SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT, 1.0},
                        {SLOPE_AXIS_CROSS, SLOPE_MOUNT_IMPLEMENT, -2.0},
                        {SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT_SECONDARY, -2.0},
                        {SLOPE_AXIS_CROSS, SLOPE_MOUNT_IMPLEMENT_SECONDARY, 4.0}};
  for (const Case& c : cases) {
    CSlopeSensor* sensor = vurmel_.GetSlopeSensor(c.axis, L"", c.mount);
    ASSERT_NE(sensor, nullptr);
    double slope = 0;
    ASSERT_TRUE(sensor->GetSlope(slope));
    EXPECT_NEAR(slope, c.degrees * kDegree, 1e-9) << c.axis << "/" << c.mount;
    EXPECT_TRUE(sensor->SlopeValid());
  }
  double second91, second92, first91, first92;
  int n;
  vurmel_.GetSlopeData(second91, second92, first91, first92, n);
  EXPECT_NEAR(first91, 1.0 * kDegree, 1e-9);
  EXPECT_NEAR(second92, 4.0 * kDegree, 1e-9);
  EXPECT_EQ(vurmel_.GetSlopeSensor(SLOPE_AXIS_NONE, L"", SLOPE_MOUNT_IMPLEMENT), nullptr);
  std::vector<CSlopeSensor*> all;
  vurmel_.GetSlopeSensors(all);
  EXPECT_EQ(all.size(), 4u);
}

TEST_F(VurmelTest, SpeedFrameGivesFeetPerMinute)
{
  double speed = 0;
  int count = -1;
  vurmel_.GetSpeedData(speed, count);
  EXPECT_EQ(speed, 2e-308);
  EXPECT_EQ(count, 0);
  vurmel_.Receive(CanFrame(0x18FEF100, CAN_FLAG_EXTENDED, 8, {0, 0x00, 0x3C, 0, 0, 0, 0, 0})); // 15360
  vurmel_.GetSpeedData(speed, count);
  EXPECT_NEAR(speed, 3280.8399, 1e-9);
  EXPECT_EQ(count, 1);
  // Another identifier group is ignored.
  vurmel_.Receive(CanFrame(0x18FEF200, CAN_FLAG_EXTENDED, 8, {0, 1, 1, 0, 0, 0, 0, 0}));
  vurmel_.GetSpeedData(speed, count);
  EXPECT_EQ(count, 1);
}

TEST_F(VurmelTest, CrossSlopeFrameCarriesTheMeanOfFreshSides)
{
  struct Case {
    const char* what;
    bool withRight;
    DWORD rightAfterMs;
    int expected;
  };
  const Case cases[] = {
      {"left alone sends its own", false, 0, 100},
      {"fresh pair sends the mean", true, 100, 200},
      {"stale left: right alone", true, 180, 300},
  };
  for (const Case& c : cases) {
    TestVurmel vurmel(file_, clock_);
    vurmel.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, std::atan(0.01), false);
    if (c.withRight) {
      clock_.Advance(c.rightAfterMs);
      vurmel.SetImplementCrossSlope(IMPLEMENT_CONTROL_RIGHT, std::atan(0.03), false);
    }
    vurmel.SetImplementMainSlope(IMPLEMENT_CONTROL_LEFT, std::atan(-2.0), false);
    std::vector<BYTE> bytes;
    vurmel.GetPacketContents(bytes);
    ASSERT_EQ(bytes.size(), 64u);
    const int cross = static_cast<int16_t>(bytes[48] | bytes[49] << 8);
    const int main = static_cast<int16_t>(bytes[50] | bytes[51] << 8);
    EXPECT_NEAR(cross, c.expected, 1) << c.what;
    EXPECT_EQ(main, -9999) << c.what;
  }
  TestVurmel silent(file_, clock_, false);
  silent.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, 0.1, false);
  std::vector<BYTE> bytes;
  silent.GetPacketContents(bytes);
  EXPECT_EQ(bytes[48], 0) << "without slope output no slope is written";
}

TEST_F(VurmelTest, CrossTrackFlowNeverWrapsBelowZero)
{
  vurmel_.Receive(kAllAutoOn);
  struct Case {
    const char* what;
    double x;
    double leftRadius;
    double legAngle;
    BYTE flow;
    BYTE mode;
  };
  const Case cases[] = {
      {"right of the line", 0.05, 0, 0, 100, 1}, {"left of the line", -0.05, 0, 0, 100, 2},
      {"over 0.3 m", 0.35, 0, 0, 0, 0},          {"radius and leg outweigh the error", 0.01, 10, 0.5, 0, 0},
      {"radius term adds", 0.01, 100, 0, 40, 1},
  };
  for (const Case& c : cases) {
    vurmel_.SetLeftAndRightRadii(c.leftRadius, 0);
    vurmel_.SetLegAngle(static_cast<SteeringControlPosition>(CVurmel::kSteerFront), c.legAngle);
    vurmel_.SetCrossTrackError(static_cast<SteeringControlPosition>(CVurmel::kSteerFront), c.x);
    EXPECT_EQ(vurmel_.FrontFlowRate(), c.flow) << c.what;
    EXPECT_EQ(vurmel_.FrontFlowMode(), c.mode) << c.what;
  }
}

TEST_F(VurmelTest, SteeringHoldsItsLastGoodBytesWhileA3DSensorIsBad)
{
  vurmel_.Receive(kAllAutoOn);
  const auto front = static_cast<SteeringControlPosition>(CVurmel::kSteerFront);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.0, false); // stamps the 3D sensors
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.0, false);
  vurmel_.SetCrossTrackError(front, 0.05);
  std::vector<BYTE> bytes;
  vurmel_.GetPacketContents(bytes);
  EXPECT_EQ(bytes[32], 100);

  vurmel_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, false);
  vurmel_.SetCrossTrackError(front, 0.1);
  vurmel_.GetPacketContents(bytes);
  EXPECT_EQ(bytes[32], 100) << "frozen at the last good value";
  EXPECT_EQ(vurmel_.FrontFlowRate(), 200) << "the computed value is still reported";

  clock_.Advance(2000);
  vurmel_.SetCrossTrackError(front, 0.1);
  vurmel_.GetPacketContents(bytes);
  EXPECT_EQ(bytes[32], 200) << "after the grace the current value goes out";
  vurmel_.SendElevationStopPacket();
  EXPECT_EQ(vurmel_.StopPacket0(), 255) << "with the steering time-out";
}

TEST_F(VurmelTest, CalibrationForcesTheOffsetAsFlow)
{
  vurmel_.SetFailsafe(64);
  vurmel_.SetRaiseElevationValveOffset(VALVE_LEFT, 40);
  vurmel_.StartCalibrationRaise(VALVE_LEFT);
  EXPECT_EQ(vurmel_.ValveCalibrateMode(), VURMEL_CALIBRATE_RAISE_LEFT);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.0, false); // auto is off
  EXPECT_EQ(vurmel_.LeftRearFlowRate(), 40);
  EXPECT_EQ(vurmel_.LeftRearFlowMode(), 64 | 2);
  vurmel_.SetRaiseElevationValveOffset(VALVE_LEFT, 55);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.0, false);
  EXPECT_EQ(vurmel_.LeftRearFlowRate(), 55);
  vurmel_.StopCalibration();
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.0, false);
  EXPECT_EQ(vurmel_.LeftRearFlowRate(), 0);

  vurmel_.SetSideShiftValveOffset(VALVE_RIGHT, 30);
  vurmel_.StartCalibrationSideShift(VALVE_RIGHT);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.0, false);
  EXPECT_EQ(vurmel_.LeftFrontFlowRate(), 30) << "side-shift calibration drives the position-3 frame";
  EXPECT_EQ(vurmel_.LeftFrontFlowMode(), 64 | 1);

  // An offset above the highest flow drives at the highest flow, not at a wrapped byte.
  vurmel_.SetSideShiftValveOffset(VALVE_RIGHT, 300);
  vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_FRONT, 0.0, false);
  EXPECT_EQ(vurmel_.LeftFrontFlowRate(), 250);
}

TEST_F(VurmelTest, ValveGainsAndOffsetsInInterfaceUnits)
{
  EXPECT_TRUE(vurmel_.SetElevationValveGain(150));
  EXPECT_EQ(vurmel_.ElevationValveGain(), 150);
  EXPECT_EQ(vurmel_.LowerElevationValveGain(), 150);
  EXPECT_EQ(vurmel_.RightRearElevationValveGain(), 150);
  EXPECT_EQ(vurmel_.LeftFrontElevationValveGain(), 0);
  EXPECT_TRUE(vurmel_.SetSlopeValveGain(75));
  EXPECT_EQ(vurmel_.SlopeValveGain(), 75);
  EXPECT_EQ(vurmel_.LeftFrontElevationValveGain(), 75);
  EXPECT_TRUE(vurmel_.SetLowerElevationValveOffset(VALVE_RIGHT, 12));
  EXPECT_EQ(vurmel_.LowerElevationValveOffset(VALVE_RIGHT), 12);
  EXPECT_EQ(vurmel_.LowerElevationValveOffset(VALVE_LEFT), 0);
  EXPECT_TRUE(vurmel_.SetSideShiftDeadband(20));
  EXPECT_EQ(vurmel_.SideShiftDeadband(), 20);
  EXPECT_FALSE(vurmel_.SetElevationValveOffset(VALVE_LEFT, 5));
  EXPECT_EQ(vurmel_.GetSwitchConfiguration(), SWITCH_CONFIG_SMARTKNOB);
  EXPECT_FALSE(vurmel_.ReverseSwitch().Available());
}

// A gain is held as a factor (hundredths ÷ 100); each reads back as the hundredths it was set
// to, also those whose factor times 100 falls just short of the whole number (29, 57, 113).
TEST_F(VurmelTest, EveryValveGainReadsBackAsItWasSet)
{
  const struct {
    const char* name;
    bool (CVurmel::*set)(WORD);
    WORD (CVurmel::*get)();
  } gains[] = {
      {"elevation", &CVurmel::SetElevationValveGain, &CVurmel::ElevationValveGain},
      {"raise", &CVurmel::SetRaiseElevationValveGain, &CVurmel::RaiseElevationValveGain},
      {"lower", &CVurmel::SetLowerElevationValveGain, &CVurmel::LowerElevationValveGain},
      {"slope", &CVurmel::SetSlopeValveGain, &CVurmel::SlopeValveGain},
      {"left rear", &CVurmel::SetLeftRearElevationValveGain, &CVurmel::LeftRearElevationValveGain},
      {"right rear", &CVurmel::SetRightRearElevationValveGain, &CVurmel::RightRearElevationValveGain},
      {"left front", &CVurmel::SetLeftFrontElevationValveGain, &CVurmel::LeftFrontElevationValveGain},
      {"right front", &CVurmel::SetRightFrontElevationValveGain, &CVurmel::RightFrontElevationValveGain},
  };
  for (WORD value : {WORD(29), WORD(57), WORD(113), WORD(150), WORD(65535)}) {
    for (const auto& gain : gains) {
      (vurmel_.*gain.set)(value);
      EXPECT_EQ((vurmel_.*gain.get)(), value) << gain.name;
    }
    for (ValveLocation side : {VALVE_LEFT, VALVE_RIGHT}) {
      vurmel_.SetSideShiftValveGain(side, value);
      EXPECT_EQ(vurmel_.SideShiftValveGain(side), value) << "side shift " << side;
    }
  }
}

TEST_F(VurmelTest, ControlMenuOffersTwoIdsAndTheKeypadKeepsANonNumber)
{
  std::vector<MenuTree> menus;
  EXPECT_EQ(vurmel_.GetControlMenuIDs(500, menus), 502);
  EXPECT_EQ(menus.size(), 1u);
  vurmel_.SetUsingpzGPS(true, false);
  menus.clear();
  EXPECT_EQ(vurmel_.GetControlMenuIDs(500, menus), 502);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[1].commandId, 501u);
  EXPECT_EQ(menus[1].text, CString(L"OK pz Loss Time"));

  struct Case {
    const wchar_t* typed;
    int result;
    DWORD timeout;
    bool changed;
  };
  const Case cases[] = {
      {L"7", IDOK, 7000, true},      {L"abc", IDOK, 7000, false}, {L"", IDOK, 7000, false},
      {L"3", IDCANCEL, 7000, false}, {L"0", IDOK, 0, true},
  };
  for (const Case& c : cases) {
    CWnd* window = nullptr;
    UINT result = 0;
    ASSERT_TRUE(vurmel_.MenuRequest(501, &window, nullptr, 0, result));
    auto* keypad = dynamic_cast<CNumericKeypad*>(window);
    ASSERT_NE(keypad, nullptr);
    keypad->m_text = c.typed;
    bool changed = false;
    EXPECT_TRUE(vurmel_.EndMenuRequest(501, c.result, changed));
    EXPECT_EQ(vurmel_.NopzTimeout(), c.timeout) << testing::PrintToString(std::wstring(c.typed));
    EXPECT_EQ(changed, c.changed);
  }
  CWnd* window = nullptr;
  UINT result = 0;
  vurmel_.SetNopzTimeout(4000);
  ASSERT_TRUE(vurmel_.MenuRequest(501, &window, nullptr, 0, result));
  EXPECT_EQ(static_cast<CNumericKeypad*>(window)->m_text, CString(L"4"));
  bool changed = false;
  EXPECT_TRUE(vurmel_.EndMenuRequest(501, IDCANCEL, changed));
  EXPECT_FALSE(vurmel_.MenuRequest(502, &window, nullptr, 0, result));
  EXPECT_FALSE(vurmel_.EndMenuRequest(502, IDOK, changed));
}

TEST_F(VurmelTest, MachineFileRecordRoundTrip)
{
  machinefile_test::TestMachineFile file;
  machinefile_test::Load(file, L"<Machine name=\"M\"></Machine>");
  {
    TestVurmel saved(file, clock_);
    saved.SetNopzTimeout(3000);
    saved.SetRaiseElevationValveGain(120);
    saved.SetRightRearElevationValveGain(80);
    saved.SetLeftFrontElevationValveGain(60);
    saved.SetRightFrontElevationValveGain(40);
    saved.SetRaiseElevationValveOffset(VALVE_LEFT, 11);
    saved.SetLowerElevationValveOffset(VALVE_RIGHT, 13);
    saved.SetSteeringGainFront(1.5);
    saved.SetCrossTrackRadiusGainRear(0.25);
    saved.SetWorkingWindow(0.07);
    saved.SetSteeringWorkingWindow(0.09);
    saved.SetWorkingWindowTimeout(1500);
    saved.SetSteeringWorkingWindowTimeout(2500);
    saved.SetUseExternalSwitches(true);
    saved.BuildXML(file);
  }
  TestVurmel loaded(file, clock_);
  loaded.SetSideShiftMultiplier(1234); // not part of the record
  loaded.UpdateParametersFromXML(file);
  EXPECT_EQ(loaded.OEMName(), CString(L"CMI"));
  EXPECT_EQ(loaded.NopzTimeout(), 3000u);
  EXPECT_EQ(loaded.RaiseElevationValveGain(), 120);
  EXPECT_EQ(loaded.RightRearElevationValveGain(), 80);
  EXPECT_EQ(loaded.LeftFrontElevationValveGain(), 60);
  EXPECT_EQ(loaded.RightFrontElevationValveGain(), 40);
  EXPECT_EQ(loaded.RaiseElevationValveOffset(VALVE_LEFT), 11);
  EXPECT_EQ(loaded.LowerElevationValveOffset(VALVE_RIGHT), 13);
  EXPECT_EQ(loaded.SteeringGainFront(), 1.5);
  EXPECT_EQ(loaded.CrossTrackRadiusGainRear(), 0.25);
  EXPECT_EQ(loaded.WorkingWindow(), 0.07);
  EXPECT_EQ(loaded.SteeringWorkingWindow(), 0.09);
  EXPECT_EQ(loaded.WorkingWindowTimeout(), 1500);
  EXPECT_EQ(loaded.SteeringWorkingWindowTimeout(), 2500);
  EXPECT_TRUE(loaded.ExternalAuto());
  EXPECT_EQ(loaded.SideShiftMultiplier(), 1234.0);

  // A file without the record gives the fresh record's defaults.
  machinefile_test::TestMachineFile empty;
  machinefile_test::Load(empty, L"<Machine name=\"M\"></Machine>");
  TestVurmel fresh(empty, clock_);
  fresh.SetNopzTimeout(9000);
  fresh.UpdateParametersFromXML(empty);
  EXPECT_EQ(fresh.NopzTimeout(), 2000u);
  EXPECT_EQ(fresh.WorkingWindow(), 0.3);
  EXPECT_EQ(fresh.SteeringGainFront(), 0.0);
}

TEST_F(VurmelTest, IdentifiesItselfByItsMaker)
{
  EXPECT_EQ(vurmel_.Identifier(), CString(L"Vurmel"));
  EXPECT_EQ(vurmel_.StringID(), CVurmel::IDS_CMI);
  machinefile_test::TestMachineFile file;
  machinefile_test::Load(file, L"<Machine name=\"M\"></Machine>");
  CVurmel easiPour(L"EasiPour", file, true, false);
  EXPECT_EQ(easiPour.StringID(), CVurmel::IDS_CAN);
  EXPECT_TRUE(easiPour.FrontAndRearControl());
}

// The site's always-auto option (set by the dual paver for its controller) is process-wide and
// never cleared: it is looked at in a child process of its own.
TEST(VurmelSiteOption, AlwaysAutoNeedsNoSwitch)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CSiteParameters::Instance()->SetAlwaysAuto();
        dovreltest::ManualClock clock;
        CXMLMachineFile file;
        TestVurmel vurmel(file, clock);
        vurmel.SetLeftRearElevationValveGain(100);
        bool ok = vurmel.AutoLeftSwitch().On() && vurmel.AutoSideShiftSwitch().On();
        vurmel.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
        ok = ok && vurmel.LeftRearFlowRate() == 40;
        // A box that turns auto off cannot: the first four inputs are forced on.
        vurmel.Receive(SwitchFrame(0x20, 0x02, 0x20));
        clock.Advance(20000); // no decay with the option either
        vurmel.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.02, false);
        ok = ok && vurmel.LeftRearFlowRate() == 40 && vurmel.AutoRightSwitch().On();
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Leaves the frames of the protocol as seeds of the receive fuzz target.
TEST_F(VurmelTest, ReceivedFramesAsFuzzSeeds)
{
  const tagCAN_PACKET frames[] = {kAllAutoOn, SwitchFrame(0x30, 0x23, 0x31), SlopeFrame(0x91, 32500, 33000),
                                  SlopeFrame(0x92, 0, 0xFFFF),
                                  CanFrame(0x18FEF100, CAN_FLAG_EXTENDED, 8, {0, 0, 0x3C, 0, 0, 0, 0, 0})};
  int n = 0;
  for (const tagCAN_PACKET& frame : frames) {
    testsupport::LeaveFuzzSeed("vurmelpacket", "frame" + std::to_string(n++),
                               std::string(reinterpret_cast<const char*>(&frame), sizeof frame));
    vurmel_.Receive(frame);
  }
  int count = 0;
  BYTE bytes[8];
  vurmel_.GetAutoData(bytes, count);
  EXPECT_EQ(count, 2);
}

// The receive thread decodes a stream of switch and slope frames while the machine's thread
// runs its control cycle and the UI reads the diagnostics: every shared value is locked.
TEST_F(VurmelTest, ReceiveThreadAgainstTheControlCycle)
{
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  vurmel_.UsePortBase(peer.PortBase());
  SetUpLeftRear();
  ASSERT_TRUE(vurmel_.OpenComms());
  constexpr int kFrames = 200;
  auto frames = [&] {
    BYTE bytes[8];
    int count = 0;
    vurmel_.GetAutoData(bytes, count);
    return count;
  };
  // The box sends a switch and a slope frame and waits until both were decoded, so no datagram
  // is lost in a full socket buffer.
  std::thread box([&] {
    for (int i = 0; i < kFrames; ++i) {
      peer.Send(SwitchFrame(static_cast<BYTE>((i % 4) << 4), static_cast<BYTE>(i % 3), 0x10));
      peer.Send(SlopeFrame(i % 2 ? 0x91 : 0x92, static_cast<WORD>(32000 + i), 32000));
      testsupport::WaitFor([&] { return frames() > i; }, 10s, 0ms);
    }
  });
  std::vector<BYTE> contents;
  std::array<int, CVurmel::FRAME_COUNT> counts{};
  bool all = false;
  for (int cycle = 0; cycle < 100000 && !all; ++cycle) {
    clock_.Advance(10);
    vurmel_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.01, false);
    vurmel_.SetCrossTrackError(static_cast<SteeringControlPosition>(CVurmel::kSteerFront), 0.02);
    vurmel_.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, 0.01, false);
    vurmel_.GetPacketContents(contents);
    vurmel_.GetPacketCounts(counts);
    vurmel_.RaiseLeftSwitch();
    vurmel_.AutoRightSwitch();
    all = frames() >= kFrames;
  }
  box.join();
  EXPECT_TRUE(testsupport::WaitFor([&] { return frames() >= kFrames; }, 10s));
  double a, b, c, d;
  int slopes = 0;
  vurmel_.GetSlopeData(a, b, c, d, slopes);
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        vurmel_.GetSlopeData(a, b, c, d, slopes);
        return slopes >= kFrames;
      },
      10s));
  vurmel_.CloseComms();
}

} // namespace
