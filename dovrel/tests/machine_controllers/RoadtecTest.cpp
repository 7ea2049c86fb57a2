// The road-machine flow controller: its rates and mode bytes (windows, forced zero, clamps), the
// slope configurations, the side shift with its deadband, the calibration override, the switch
// panel's toggles and presses on the test clock with the panel's time-out, a control box standing
// in for the panel, the frames on the bus, the machine-file record, and three threads at once.
#include "dovrel/machine_controllers/Roadtec.h"

#include "dovrel/fuzz/RoadtecFuzzFeed.h"

#include "dovrel/kordel/Kordel.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ControllerFrames.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "project/SiteParameters.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// A named namespace: the test files are compiled together.
namespace roadtec_test {

using namespace std::chrono_literals;
using dovreltest::At;
using dovreltest::DataOf;
using dovreltest::Steer;

// The panel's switch frame with its first four bytes; priority 3 and source 0x21 unless given.
tagCAN_PACKET PanelFrame(BYTE b0, BYTE b1, BYTE b2, BYTE b3, DWORD id = 0x0CF00D21)
{
  // The last four bytes are fixed and nonzero, so a test can tell that the whole frame was stored:
  // the toggle test reads 0x88 back from byte 7.
  return CanFrame(id, CAN_FLAG_EXTENDED, 8, {b0, b1, b2, b3, 0x55, 0x66, 0x77, 0x88});
}

// Opens the controller's inner parts to the tests: the clock, the emulator's port base and the
// packet handler. A test can therefore feed panel frames and read the flow frames back without a
// link.
class TestRoadtec : public CRoadtec {
public:
  TestRoadtec(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CRoadtec(file)
  {
    // From here presses and the panel's time-out are measured on the test's clock, so time passes
    // only when a test calls Advance.
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  // Has to be called before OpenComms, as Open does, so that the controller's link meets the port
  // of the test's own bus peer.
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  // Handles the frame on the calling thread, so its effect can be checked on the next line without
  // waiting.
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  // GetPacketContents delivers the flow frames one after another, eight bytes each, and the Frame
  // value is the index. FRAME_RIGHT, for example, starts at byte 8, which is why the slope test
  // reads the right rate from after[8].
  dovreltest::FrameBytes Data(Frame frame)
  {
    std::vector<BYTE> bytes;
    GetPacketContents(bytes);
    dovreltest::FrameBytes out{};
    std::copy(bytes.begin() + 8 * frame, bytes.begin() + 8 * frame + 8, out.begin());
    return out;
  }
  // Auto left, auto right and auto side shift on from the panel.
  void AllAuto() { Receive(PanelFrame(0, 0x10, 0x01, 0x10)); }
};

// The fields stand in the order in which GetPacketCounts fills them. The defaulted comparison lets
// a test check the four counts in one EXPECT_EQ.
struct Counts {
  int left = 0, right = 0, front = 0, rear = 0;
  bool operator==(const Counts&) const = default;
};

Counts CountsOf(CRoadtec& r)
{
  Counts c;
  r.GetPacketCounts(c.left, c.right, c.front, c.rear);
  return c;
}

class RoadtecTest : public ::testing::Test {
protected:
  // The controller takes the file and the clock by reference, so both are declared before it:
  // members are built in declaration order and destroyed in reverse, which lets the two outlive
  // it.
  RoadtecTest() : roadtec_(file_, clock_) {}

  void Open()
  {
    ASSERT_TRUE(peer_.Bound());
    // The port base comes from the bound peer, hence the order: check the peer, take its base,
    // then open the link.
    roadtec_.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(roadtec_.OpenComms());
  }
  // Unit gains on every elevation valve.
  void UnitGains()
  {
    // A gain is a percentage. With 100 and the default multiplier of 2000, the rate is the error
    // in metres times 2000, so an error of 0.05 gives 100. Many expected values below rest on
    // this.
    roadtec_.SetRaiseElevationValveGain(100);
    roadtec_.SetLowerElevationValveGain(100);
    roadtec_.SetRightRaiseElevationValveGain(100);
    roadtec_.SetRightLowerElevationValveGain(100);
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dovreltest::ControllerBusPeer peer_;
  TestRoadtec roadtec_;
};

// Walks the elevation rate through its limits: |error| x multiplier x gain / 100, truncated,
// clamped to 0..250, and forced to zero outside the window or when the result is 0. A positive
// error raises and a negative one lowers.
TEST_F(RoadtecTest, ElevationRatesModesAndForcedZero)
{
  // In the mode column 0x40 is the floating fail-safe, and the low bits are 2 for raise, 1 for
  // lower or the zero mode when nothing flows. Examples: 0.1 x 2000 x 150 / 100 = 300, clamped to
  // 250; 0.002 x 2000 x 10 / 100 = 0.4, truncated to 0 and so sent with the zero mode.
  const struct {
    const char* what;
    double error;
    WORD raiseGain, lowerGain;
    double multiplier;
    int rate, mode;
    bool beyond;
  } cases[] = {
      {"exactly the window still drives", 0.1, 100, 100, 2000, 200, 0x42, false},
      {"just beyond the window", 0.1001, 100, 100, 2000, 0, 0x43, true},
      {"below a millimetre", 0.0005, 100, 100, 2000, 0, 0x43, false},
      {"lowering", -0.05, 100, 50, 2000, 50, 0x41, false},
      {"300 clamps to 250", 0.1, 150, 100, 2000, 250, 0x42, false},
      {"a negative command gives rate 0", 0.05, 100, 100, -2000, 0, 0x43, false},
      {"a truncated rate of 0", 0.002, 10, 100, 2000, 0, 0x43, false},
      {"not a number", std::nan(""), 100, 100, 2000, 0, 0x43, true},
  };
  // Without the auto switches each row would be forced to zero and the table would show nothing
  // about the rate.
  roadtec_.AllAuto();
  // Zero mode 3 makes a forced zero visible as 0x43, distinct from raising at 0x42 and lowering at
  // 0x41.
  roadtec_.SetZeroMode(3);
  roadtec_.SetFailsafe(CRoadtec::kFailsafeFloat);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The gains and the multiplier are set before the command because the rate is worked out when
    // SetImplementElevation is called.
    roadtec_.SetRaiseElevationValveGain(c.raiseGain);
    roadtec_.SetLowerElevationValveGain(c.lowerGain);
    roadtec_.SetElevationMultiplier(c.multiplier);
    roadtec_.SetImplementElevation(At(0), c.error, false);
    EXPECT_EQ(roadtec_.LeftFlowRate(), c.rate);
    EXPECT_EQ(roadtec_.LeftFlowMode(), c.mode);
    // The frame must agree with the getters: the rate travels in byte 0, the mode in byte 2, and
    // the other bytes stay zero.
    const dovreltest::FrameBytes data = roadtec_.Data(CRoadtec::FRAME_LEFT);
    EXPECT_EQ(data, (dovreltest::FrameBytes{static_cast<BYTE>(c.rate), 0, static_cast<BYTE>(c.mode), 0, 0, 0, 0, 0}));
    // The disabled flag starts as true, so the check for false below passes only if
    // GetDiagnosticData really writes it.
    bool beyond = false, disabled = true, overrideOn = true;
    int rate = 0, raise = 0, lower = 0, raiseOffset = 0, lowerOffset = 0;
    roadtec_.GetDiagnosticData(true, beyond, disabled, overrideOn, rate, raise, lower, raiseOffset, lowerOffset);
    // Beyond is not the same as forced zero: an error under a millimetre also gives rate 0 but
    // leaves the flag off, while an error that is not a number sets it.
    EXPECT_EQ(beyond, c.beyond);
    EXPECT_FALSE(disabled);
    EXPECT_EQ(raise, c.raiseGain);
    EXPECT_EQ(lower, c.lowerGain);
  }
  // The other positions write nothing.
  const dovreltest::FrameBytes right = roadtec_.Data(CRoadtec::FRAME_RIGHT);
  roadtec_.SetImplementElevation(At(3), 0.05, false);
  EXPECT_EQ(roadtec_.Data(CRoadtec::FRAME_RIGHT), right);
}

// One valve is taken through the conditions in turn: no auto, auto on, gain 0 with an offset,
// valve control disabled and enabled again. The state carries over from step to step, so the order
// matters.
TEST_F(RoadtecTest, ElevationNeedsAutoAndValveControl)
{
  UnitGains();
  roadtec_.SetImplementElevation(At(1), 0.05, false);
  EXPECT_EQ(roadtec_.RightFlowRate(), 0) << "auto right is off";
  roadtec_.AllAuto();
  roadtec_.SetImplementElevation(At(1), 0.05, false);
  EXPECT_EQ(roadtec_.RightFlowRate(), 100);
  EXPECT_EQ(roadtec_.RightFlowMode(), CRoadtec::kModeRaise);
  // With gain 0 the error adds nothing to the rate, so the 30 expected below can come only from
  // the offset.
  roadtec_.SetRightRaiseElevationValveGain(0);
  roadtec_.SetRaiseElevationValveOffset(VALVE_RIGHT, 30);
  roadtec_.SetImplementElevation(At(1), 0.05, false);
  EXPECT_EQ(roadtec_.RightFlowRate(), 30) << "the offset alone drives";
  roadtec_.DisableValveControl();
  roadtec_.SetImplementElevation(At(1), 0.05, false);
  EXPECT_EQ(roadtec_.RightFlowRate(), 0);
  // The two flags map as in SetSlopeElevationConfig: first on and second off gives configuration
  // 2, checked at the end.
  roadtec_.EnableValveControlMode(true, false);
  roadtec_.SetImplementElevation(At(1), 0.05, false);
  EXPECT_EQ(roadtec_.RightFlowRate(), 30);
  EXPECT_EQ(roadtec_.SlopeElevationConfig(), 2);
}

// Configuration 1 puts the slope on the left valve, 2 on the right, and 3 on neither.
// Configuration 0 takes the left valve if auto left is on, even when both are on, and otherwise
// the right one.
TEST_F(RoadtecTest, SlopeDrivesTheConfiguredSide)
{
  UnitGains();
  roadtec_.SetSlopeValveGain(100);
  roadtec_.SetBladeWidth(4.0);
  const double slope = std::atan(0.01); // 4 cm over the blade: rate 80
  // A value of -1 means that side is not checked, and -1 on both sides means that no frame may
  // change. The same positive slope raises on the left (mode 2) and lowers on the right (mode 1).
  // The rate is 4.0 x 0.01 = 0.04 m, times 2000 = 80.
  const struct {
    bool first, second;
    int config;
    bool autoLeft, autoRight;
    int left, leftMode, right, rightMode;
  } cases[] = {
      {true, true, 3, true, true, -1, -1, -1, -1},
      {false, true, 1, true, false, 80, 2, -1, -1},
      {false, true, 1, false, false, 0, 0, -1, -1},
      {true, false, 2, false, true, -1, -1, 80, 1},
      {false, false, 0, true, true, 80, 2, -1, -1},
      {false, false, 0, false, true, -1, -1, 80, 1},
      {false, false, 0, false, false, -1, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "configuration " << c.config << " auto " << c.autoLeft << c.autoRight);
    // A new controller for each row, so that a frame left by the row before cannot pass for this
    // row's result.
    TestRoadtec r(file_, clock_);
    r.SetRaiseElevationValveGain(100);
    r.SetLowerElevationValveGain(100);
    // Sets the right side's raise and lower gains together, so with the two calls above it the
    // four elevation valves stand at 100.
    r.SetSlopeValveGain(100);
    // Auto left is the high nibble of byte 1 and auto right the low nibble of byte 2. A 1 after
    // the initial 0 toggles the switch on, and a 0 leaves it off.
    r.Receive(PanelFrame(0, c.autoLeft ? 0x10 : 0, c.autoRight ? 0x01 : 0, 0));
    r.SetSlopeElevationConfig(c.first, c.second);
    EXPECT_EQ(r.SlopeElevationConfig(), c.config);
    // Taken after the panel frame and the configuration, so that a difference found later can come
    // only from the slope commands.
    const std::vector<BYTE> before = [&] {
      std::vector<BYTE> b;
      r.GetPacketContents(b);
      return b;
    }();
    r.SetImplementCrossSlope(At(2), slope, false);
    r.SetImplementCrossSlope(At(0), slope, false); // never a slope position
    std::vector<BYTE> after;
    r.GetPacketContents(after);
    // For configuration 3 the whole set of frames is compared, since a write to any of them would
    // be wrong, not just one to the left or right.
    if (c.left < 0 && c.right < 0) {
      EXPECT_EQ(after, before) << "nothing written";
      continue;
    }
    if (c.left >= 0) {
      EXPECT_EQ(r.LeftFlowRate(), c.left);
      EXPECT_EQ(r.LeftFlowMode(), c.leftMode);
      EXPECT_EQ(after[0], c.left);
    }
    if (c.right >= 0) {
      EXPECT_EQ(r.RightFlowRate(), c.right);
      EXPECT_EQ(r.RightFlowMode(), c.rightMode);
      EXPECT_EQ(after[8], c.right);
    }
  }
}

// The deadband has memory, so the steps build on each other: 0.008 gives 0 while the controller is
// still inside it and 8 once 0.0106 has brought it out.
TEST_F(RoadtecTest, SideShiftEndsDeadbandAndLimit)
{
  roadtec_.AllAuto();
  // With a multiplier of 1000 the rate equals the error in whole millimetres: 0.0106 m gives 10.6,
  // truncated to 10.
  roadtec_.SetSideShiftMultiplier(1000);
  roadtec_.SetSideShiftDeadband(10); // 10 mm
  EXPECT_EQ(roadtec_.SideShiftDeadband(), 10);
  // Position 4 is the rear frame and 5 the front one. In the mode column 1 goes with an error of
  // zero or more and 2 with a negative one; 0 is the forced zero.
  const struct {
    int position;
    double error;
    int rate, mode;
  } steps[] = {
      {4, 0.002, 0, 0},    // inside half the deadband: in
      {4, 0.008, 0, 0},    // between: keeps in
      {4, 0.0106, 10, 1},  // beyond deadband + 0.5 mm: out, x >= 0 lowers
      {4, 0.008, 8, 1},    // between: keeps out
      {5, -0.05, 50, 2},   // the front frame, raising
      {5, 0.3001, 0, 0},   // over the limit
      {5, 0.0009, 0, 0},   // below a millimetre (and back in the deadband)
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.position << " " << s.error);
    roadtec_.SetCrossTrackError(Steer(s.position), s.error);
    if (s.position == 4) {
      EXPECT_EQ(roadtec_.RearFlowRate(), s.rate);
      EXPECT_EQ(roadtec_.RearFlowMode(), s.mode);
      EXPECT_EQ(roadtec_.Data(CRoadtec::FRAME_REAR)[0], s.rate);
    } else {
      EXPECT_EQ(roadtec_.FrontFlowRate(), s.rate);
      EXPECT_EQ(roadtec_.FrontFlowMode(), s.mode);
      EXPECT_EQ(roadtec_.Data(CRoadtec::FRAME_FRONT)[0], s.rate);
    }
  }
  // The leg angle adds its term with the error's sign.
  roadtec_.SetSideShiftDeadband(0);
  // The angle works like 0.01 m added to the signed error: 0.02 becomes 0.03, rate 30, and -0.02
  // becomes -0.01, rate 10.
  roadtec_.SetLegAngle(Steer(4), -std::atan(0.01));
  roadtec_.SetCrossTrackError(Steer(4), 0.02);
  EXPECT_EQ(roadtec_.RearFlowRate(), 30); // 20 + 0.01 x 1000
  roadtec_.SetCrossTrackError(Steer(4), -0.02);
  EXPECT_EQ(roadtec_.RearFlowRate(), 10); // 20 - 10
  // Auto side shift off forces zero.
  roadtec_.Receive(PanelFrame(0, 0x10, 0x01, 0x20));
  // The frame before this carried nibble 2 for the side shift, which sets it off, so the same
  // error that gave 30 now gives 0.
  roadtec_.SetCrossTrackError(Steer(4), 0.02);
  EXPECT_EQ(roadtec_.RearFlowRate(), 0);
}

// No auto switch is turned on in this test, so the flows seen during calibration come from the
// override alone. Starting a calibration rewrites the frame immediately, without waiting for the
// next command.
TEST_F(RoadtecTest, CalibrationOverridesTheFlowAtOnce)
{
  roadtec_.SetFailsafe(CRoadtec::kFailsafeFloat);
  roadtec_.SetRaiseElevationValveOffset(VALVE_LEFT, 30);
  roadtec_.SetLowerElevationValveOffset(VALVE_RIGHT, 300); // beyond a byte
  roadtec_.SetSideShiftValveOffset(VALVE_LEFT, 12);
  EXPECT_EQ(roadtec_.LowerElevationValveOffset(VALVE_RIGHT), 300);

  roadtec_.StartCalibrationRaise(VALVE_LEFT);
  EXPECT_EQ(roadtec_.ValveCalibrateMode(), ROADTEC_CALIBRATE_RAISE_LEFT);
  // Calibrating an elevation valve also moves the slope configuration to that valve's side: 1 for
  // the left, 2 for the right below.
  EXPECT_EQ(roadtec_.SlopeElevationConfig(), 1);
  EXPECT_EQ(roadtec_.Data(CRoadtec::FRAME_LEFT)[0], 30);
  EXPECT_EQ(roadtec_.Data(CRoadtec::FRAME_LEFT)[2], 0x42);
  // An offset change applies again; a command carries the override.
  roadtec_.SetRaiseElevationValveOffset(VALVE_LEFT, 40);
  EXPECT_EQ(roadtec_.LeftFlowRate(), 40);
  // An error of 0.0 would normally force the flow to zero; while the override is on, the command
  // sends the offset instead.
  roadtec_.SetImplementElevation(At(0), 0.0, false);
  EXPECT_EQ(roadtec_.LeftFlowRate(), 40);

  roadtec_.StartCalibrationLower(VALVE_RIGHT);
  EXPECT_EQ(roadtec_.SlopeElevationConfig(), 2);
  // Cutting 300 down to a byte would give 300 - 256 = 44, a small flow in place of a large one.
  // The stored offset stays 300; only the flow is limited.
  EXPECT_EQ(roadtec_.RightFlowRate(), 250) << "an offset above the highest flow saturates, never wraps";
  EXPECT_EQ(roadtec_.Data(CRoadtec::FRAME_RIGHT)[0], 250);
  EXPECT_EQ(roadtec_.RightFlowMode(), 0x41);

  // The side-shift valve moves both ends.
  roadtec_.StartCalibrationSideShift(VALVE_LEFT);
  EXPECT_EQ(roadtec_.ValveCalibrateMode(), ROADTEC_CALIBRATE_OFFSET_LEFT);
  EXPECT_EQ(roadtec_.Data(CRoadtec::FRAME_FRONT)[0], 12);
  EXPECT_EQ(roadtec_.Data(CRoadtec::FRAME_REAR)[0], 12);
  EXPECT_EQ(roadtec_.Data(CRoadtec::FRAME_REAR)[2], 0x42);
  roadtec_.SetCrossTrackError(Steer(5), 0.0);
  EXPECT_EQ(roadtec_.FrontFlowRate(), 12);

  roadtec_.StopCalibration();
  EXPECT_EQ(roadtec_.ValveCalibrateMode(), ROADTEC_CALIBRATE_OFF);
  // The return to zero is checked after a new command, which now goes the normal way and is forced
  // to zero because auto is off.
  roadtec_.SetCrossTrackError(Steer(5), 0.0);
  EXPECT_EQ(roadtec_.FrontFlowRate(), 0);
  // The override flag and the rate start with the opposite of what is expected, so a query that
  // wrote nothing would fail.
  bool beyond = false, disabled = false, overrideOn = true;
  int rate = 1, raise = 0, lower = 0, raiseOffset = 0, lowerOffset = 0;
  roadtec_.GetDiagnosticData(true, beyond, disabled, overrideOn, rate, raise, lower, raiseOffset, lowerOffset);
  EXPECT_FALSE(overrideOn);
  EXPECT_EQ(rate, 0);
  EXPECT_EQ(raiseOffset, 40);
}

// What a nibble does depends on the one before it: 1 toggles only after 0, 3 sets on except after
// 1 or 14, and 2, 14 and 15 set off. A panel that repeats its frame therefore does not toggle
// again.
TEST_F(RoadtecTest, AutoTogglesOnNibbleEdgesOnly)
{
  const struct {
    BYTE byte1;
    bool on;
  } steps[] = {
      {0x10, true},  // 1 after 0: toggles on
      {0x10, true},  // 1 after 1: no second toggle
      {0x00, true},  // 0 leaves it
      {0x10, false}, // 1 after 0 again: toggles off
      {0x30, false}, // 3 after 1 leaves it
      {0x20, false}, // 2 sets off
      {0x30, true},  // 3 after 2 sets on
      {0x40, true},  // 4 leaves it
      {0xE0, false}, // 14 sets off
      {0x30, false}, // 3 after 14 leaves it
      {0x00, false},
      {0x30, true},  // 3 after 0 sets on
      {0xF0, false}, // 15 sets off
  };
  int presses = 0;
  for (const auto& s : steps) {
    roadtec_.Receive(PanelFrame(0, s.byte1, 0, 0));
    // The query takes the count with it, so it is called once per frame and the results are added
    // up.
    const SwitchData data = roadtec_.AutoLeftSwitch();
    SCOPED_TRACE(testing::Message() << std::hex << int(s.byte1));
    EXPECT_EQ(data.On(), s.on);
    presses += data.Count;
  }
  // The three changes to on are the first 1, the 3 after 2 and the 3 after 0. Changes to off are
  // not counted.
  EXPECT_EQ(presses, 3) << "each off-to-on change counts once";
  BYTE bytes[8] = {};
  int count = 0;
  EXPECT_FALSE(roadtec_.GetAutoData(bytes, count));
  // Frames are counted whether or not they change a switch, so the count equals the number of
  // rows.
  EXPECT_EQ(count, static_cast<int>(std::size(steps)));
  EXPECT_EQ(bytes[1], 0xF0);
  EXPECT_EQ(bytes[7], 0x88);
}

// Each button serves two switches, and the time it is held decides which one gets the press. After
// the release exactly one of the two may have counted.
TEST_F(RoadtecTest, ShortAndLongPressesOnTheTestClock)
{
  // The byte is the index within the panel frame and pressed is the value it takes while the
  // button is down. The member pointers name the query for a short press and the one for a long
  // press.
  const struct {
    const char* what;
    int byte;
    BYTE pressed;
    SwitchData (CRoadtec::*shortPress)();
    SwitchData (CRoadtec::*longPress)();
  } buttons[] = {
      {"left raise", 2, 0x10, &CRoadtec::RaiseLeftSwitch, &CRoadtec::MomentaryLeftSwitch},
      {"left lower", 2, 0x20, &CRoadtec::LowerLeftSwitch, &CRoadtec::SurveyLeftSwitch},
      {"right raise", 3, 0x01, &CRoadtec::RaiseRightSwitch, &CRoadtec::MomentaryRightSwitch},
      {"right lower", 3, 0x02, &CRoadtec::LowerRightSwitch, &CRoadtec::SurveyRightSwitch},
  };
  for (const auto& b : buttons) {
    for (DWORD heldMs : {1000u, 2500u}) {
      SCOPED_TRACE(testing::Message() << b.what << " held " << heldMs << " ms");
      // Counts and button states start afresh for each case. The clock is shared and runs on,
      // which does no harm because only time differences matter.
      TestRoadtec r(file_, clock_);
      auto frame = [&](bool down) {
        BYTE bytes[4] = {};
        bytes[b.byte] = down ? b.pressed : 0;
        r.Receive(PanelFrame(bytes[0], bytes[1], bytes[2], bytes[3]));
      };
      frame(true);
      // The frame repeats every 250 ms while the button is down, 4 times for 1000 ms and 10 times
      // for 2500 ms, so the hold is also far from the panel's time-out.
      for (DWORD t = 0; t < heldMs; t += 250) {
        clock_.Advance(250);
        frame(true);
      }
      frame(false);
      const SwitchData shortData = (r.*b.shortPress)();
      const SwitchData longData = (r.*b.longPress)();
      // Worked out from the constant, so the expectation follows the threshold as long as it lies
      // between the two hold times.
      const bool isLong = heldMs > CRoadtec::kLongPressMs;
      EXPECT_EQ(shortData.Count, isLong ? 0 : 1);
      EXPECT_EQ(shortData.On(), !isLong);
      EXPECT_EQ(longData.Count, isLong ? 1 : 0);
      EXPECT_EQ(longData.On(), isLong);
      // The first idle frame turns the event off.
      frame(false);
      EXPECT_FALSE((r.*b.shortPress)().On());
      EXPECT_FALSE((r.*b.longPress)().On());
    }
  }
}

// The panel offers a fixed set of switches: the configuration stays 3 even after a different one
// has been accepted.
TEST_F(RoadtecTest, SwitchRecordsAvailabilityAndCountResets)
{
  EXPECT_FALSE(roadtec_.ReverseSwitch().Available());
  EXPECT_TRUE(roadtec_.AutoLeftSwitch().Available());
  EXPECT_EQ(roadtec_.SurveyLeftSwitch().State[1], 1);
  EXPECT_EQ(roadtec_.MomentaryRightSwitch().State[1], 1);
  EXPECT_EQ(roadtec_.RaiseLeftSwitch().State[1], 0);
  EXPECT_EQ(roadtec_.GetSwitchConfiguration(), 3u);
  EXPECT_TRUE(roadtec_.SwitchDataIsValid());
  EXPECT_TRUE(roadtec_.SetSwitchConfiguration(SWITCH_CONFIG_SIMPLE));
  EXPECT_EQ(roadtec_.GetSwitchConfiguration(), 3u);
  // A long press: the momentary switch's count is never taken by its query.
  roadtec_.Receive(PanelFrame(0, 0, 0x10, 0));
  // The long press is recognised by the next frame that still shows the button down, not by the
  // release, so the count is there while it is held.
  clock_.Advance(2001);
  roadtec_.Receive(PanelFrame(0, 0, 0x10, 0));
  EXPECT_EQ(roadtec_.MomentaryLeftSwitch().Count, 1);
  EXPECT_EQ(roadtec_.MomentaryLeftSwitch().Count, 1) << "the momentary switch keeps its count";
  roadtec_.Receive(PanelFrame(0, 0, 0x00, 0));
  roadtec_.Receive(PanelFrame(0, 0, 0x10, 0));
  roadtec_.Receive(PanelFrame(0, 0, 0x00, 0));
  // The press and release just before came at the same clock time, and a hold of 0 ms still counts
  // as a short press.
  EXPECT_EQ(roadtec_.RaiseLeftSwitch().Count, 1);
  EXPECT_EQ(roadtec_.RaiseLeftSwitch().Count, 0) << "the raise switch's count is taken";
}

// A silent panel must not leave the valves driving. The time-out takes effect with the next
// command, and the limit itself still counts as alive: 10000 ms drives, 10001 ms does not.
TEST_F(RoadtecTest, NoSwitchFrameForTenSecondsClearsThePanel)
{
  UnitGains();
  roadtec_.AllAuto();
  roadtec_.SetImplementElevation(At(0), 0.05, false);
  EXPECT_EQ(roadtec_.LeftFlowRate(), 100);
  clock_.Advance(CRoadtec::kSwitchTimeoutMs);
  roadtec_.SetImplementElevation(At(0), 0.05, false);
  EXPECT_EQ(roadtec_.LeftFlowRate(), 100) << "10 s exactly is not yet silent";
  clock_.Advance(1);
  roadtec_.SetImplementElevation(At(0), 0.05, false);
  EXPECT_EQ(roadtec_.LeftFlowRate(), 0);
  EXPECT_FALSE(roadtec_.AutoLeftSwitch().On());
  EXPECT_FALSE(roadtec_.AutoSideShiftSwitch().On());
  // The panel's next frame starts from cleared states: 1 after 0 toggles on again.
  roadtec_.Receive(PanelFrame(0, 0x10, 0, 0));
  // The time-out clears the switch states but not the remembered nibble. A 1 that follows the
  // earlier 1 is no edge, so the panel has to show 0 before a 1 toggles auto on again.
  EXPECT_FALSE(roadtec_.AutoLeftSwitch().On()) << "the nibble was already 1";
  roadtec_.Receive(PanelFrame(0, 0x00, 0, 0));
  roadtec_.Receive(PanelFrame(0, 0x10, 0, 0));
  EXPECT_TRUE(roadtec_.AutoLeftSwitch().On());

  // With external switches the panel's states are kept.
  TestRoadtec external(file_, clock_);
  external.AllAuto();
  // With this set, 20 s of silence, twice the limit, leaves the side shift on.
  external.SetExternalAuto(true);
  clock_.Advance(20000);
  external.SetImplementElevation(At(0), 0.05, false);
  EXPECT_TRUE(external.AutoSideShiftSwitch().On());
}

// The box answers only when it is attached and external switches are on; with either missing, the
// panel's own states are used.
TEST_F(RoadtecTest, AnAttachedBoxAnswersWhileExternalSwitchesAreOn)
{
  CKordel box;
  // On the panel: a short left raise (counted once), then the left lower held into a long press.
  roadtec_.Receive(PanelFrame(0, 0, 0x10, 0));
  roadtec_.Receive(PanelFrame(0, 0, 0x00, 0));
  roadtec_.Receive(PanelFrame(0, 0, 0x20, 0));
  clock_.Advance(2001);
  roadtec_.Receive(PanelFrame(0, 0, 0x20, 0));
  // The row order matters because the panel's raise count is taken once. Row one reads the box and
  // leaves the panel's count alone, row two takes the 1, and row three finds 0.
  const struct {
    bool attach, external, fromBox;
    int raiseCount;
  } cases[] = {{true, true, true, 0}, {true, false, false, 1}, {false, true, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "attached " << c.attach << " external " << c.external);
    roadtec_.SetKordel(c.attach ? &box : nullptr);
    roadtec_.SetUseExternalSwitches(c.external);
    if (c.attach) {
      // The controller passes the choice on to the box, but only while one is attached, so the
      // last row has nothing to check here.
      EXPECT_EQ(box.UseOwnSwitches(), c.external);
    }
    EXPECT_EQ(roadtec_.ExternalSwitches(), c.fromBox);
    const SwitchData raise = roadtec_.RaiseLeftSwitch();
    EXPECT_EQ(raise.Count, c.raiseCount) << "the panel's count until it is taken once";
    if (c.fromBox) {
      const SwitchData boxRaise = box.RaiseLeftSwitch();
      // The record is compared byte for byte, so it must be the box's own answer and not merely
      // the same on/off state.
      EXPECT_EQ(std::memcmp(&raise, &boxRaise, sizeof raise), 0);
      EXPECT_EQ(roadtec_.GetSwitchConfiguration(), box.GetSwitchConfiguration());
      EXPECT_EQ(roadtec_.SwitchDataIsValid(), box.SwitchDataIsValid());
    } else {
      EXPECT_EQ(roadtec_.GetSwitchConfiguration(), 3u);
      EXPECT_TRUE(roadtec_.SwitchDataIsValid());
    }
    // Survey stays the panel's, and its count is never taken.
    EXPECT_TRUE(roadtec_.SurveyLeftSwitch().On());
    EXPECT_EQ(roadtec_.SurveyLeftSwitch().Count, 1);
  }
  // Attaching the box sets its flag from the external switches.
  roadtec_.SetKordel(nullptr);
  roadtec_.SetExternalAuto(false);
  roadtec_.SetKordel(&box);
  EXPECT_FALSE(box.UseOwnSwitches());
  // The box is a local of this test and is destroyed before the fixture's controller, so the
  // controller's pointer to it is taken back first.
  roadtec_.SetKordel(nullptr);
}

TEST_F(RoadtecTest, FramesGoOutAndSwitchFramesComeFromAnySource)
{
  Open();
  UnitGains();
  // The four ids share the parameter group 0xF00D and differ in priority and source address,
  // neither of which may matter.
  const DWORD ids[] = {0x0CF00D21, 0x18F00D00, 0x00F00DFE, 0x1CF00D33};
  for (size_t i = 0; i < std::size(ids); ++i)
    peer_.Send(PanelFrame(0, i % 2 ? 0x00 : 0x10, 0x01, 0x10, ids[i]));
  // Not the panel's parameter group: ignored.
  peer_.Send(PanelFrame(0, 0x10, 0, 0, 0x0CF00E21));
  // An 11-bit id without the extended flag carries no parameter group, even though its value
  // equals the low part of the panel's.
  peer_.Send(CanFrame(0x0D, 0, 8, {0, 0x10}));
  peer_.Send(PanelFrame(0, 0x00, 0x01, 0x10, 0x0CF00D21)); // the marker: the last frame
  BYTE bytes[8] = {};
  int count = 0;
  // The frames arrive on the receive thread, so the test waits for the fifth. The two foreign
  // frames were sent before the marker, so an exact count of 5 shows that neither was taken.
  ASSERT_TRUE(testsupport::WaitFor([&] {
    roadtec_.GetAutoData(bytes, count);
    return count >= 5;
  }, 10s));
  EXPECT_EQ(count, 5);

  // The panel frames above have turned auto right and auto side shift on, so both commands drive:
  // 0.05 x 2000 = 100 on the right and 0.01 x 2000 = 20 at the front, both raising.
  roadtec_.SetImplementElevation(At(1), 0.05, false);
  roadtec_.SetCrossTrackError(Steer(5), -0.01);
  const std::optional<tagCAN_PACKET> right = peer_.NextFrame();
  ASSERT_TRUE(right.has_value());
  EXPECT_EQ(right->id, 0x0CFE32F6u);
  EXPECT_TRUE(right->flags & CAN_FLAG_EXTENDED);
  EXPECT_EQ(right->dlc, 8);
  EXPECT_EQ(DataOf(*right), (dovreltest::FrameBytes{100, 0, 2, 0, 0, 0, 0, 0}));
  const std::optional<tagCAN_PACKET> front = peer_.NextFrame();
  ASSERT_TRUE(front.has_value());
  EXPECT_EQ(front->id, 0x0CFE35F6u);
  EXPECT_EQ(DataOf(*front), (dovreltest::FrameBytes{20, 0, 2, 0, 0, 0, 0, 0}));
  // Each frame has its own count, which rises only when that frame goes out; left and rear were
  // not commanded.
  EXPECT_EQ(CountsOf(roadtec_), (Counts{0, 1, 1, 0}));
  roadtec_.CloseComms();
  // A closed link counts nothing.
  roadtec_.SetImplementElevation(At(1), 0.05, false);
  EXPECT_EQ(CountsOf(roadtec_), (Counts{0, 1, 1, 0}));
}

TEST_F(RoadtecTest, ShortSwitchFramesAreIgnored)
{
  // The switches occupy bytes 0 to 3, so a frame of three bytes is dropped whole and not even
  // counted, although its auto left nibble is there.
  roadtec_.Receive(CanFrame(0x0CF00D21, CAN_FLAG_EXTENDED, 3, {0, 0x10, 0x01}));
  BYTE bytes[8] = {};
  int count = 0;
  roadtec_.GetAutoData(bytes, count);
  EXPECT_EQ(count, 0);
  // Four bytes are the shortest frame accepted. The fifth value, 0x99, lies beyond the stated
  // length and must read back as 0.
  roadtec_.Receive(CanFrame(0x0CF00D21, CAN_FLAG_EXTENDED, 4, {0, 0x10, 0x01, 0x10, 0x99}));
  roadtec_.GetAutoData(bytes, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(bytes[4], 0) << "bytes beyond the frame's length are not the sender's";
  EXPECT_TRUE(roadtec_.AutoLeftSwitch().On());
}

TEST_F(RoadtecTest, ValveInterfaceReadsBackWhatItStores)
{
  EXPECT_TRUE(roadtec_.SetSideShiftValveGain(VALVE_LEFT, 150));
  EXPECT_TRUE(roadtec_.SetSideShiftValveGain(VALVE_RIGHT, 75));
  EXPECT_EQ(roadtec_.SideShiftValveGain(VALVE_LEFT), 150);
  EXPECT_EQ(roadtec_.SideShiftValveGain(VALVE_RIGHT), 75);
  // The slope gain has no store of its own: it writes the right side's raise and lower gains, and
  // reads back from there.
  EXPECT_TRUE(roadtec_.SetSlopeValveGain(120));
  EXPECT_EQ(roadtec_.RightRaiseElevationValveGain(), 120);
  EXPECT_EQ(roadtec_.RightLowerElevationValveGain(), 120);
  EXPECT_EQ(roadtec_.SlopeValveGain(), 120);
  // The general elevation gain likewise lands in the raise gain.
  EXPECT_TRUE(roadtec_.SetElevationValveGain(90));
  EXPECT_EQ(roadtec_.RaiseElevationValveGain(), 90);
  EXPECT_EQ(roadtec_.ElevationValveGain(), 90);
  EXPECT_FALSE(roadtec_.SetElevationValveOffset(VALVE_LEFT, 3));
  EXPECT_TRUE(roadtec_.SetElevationDeadband(3));
  EXPECT_EQ(roadtec_.ElevationDeadband(), 0);
  EXPECT_TRUE(roadtec_.CanDoSideShift());
  EXPECT_FALSE(roadtec_.CanToggleSideShiftAuto());
}

TEST_F(RoadtecTest, MenuEntryIsTheValveOffsets)
{
  std::vector<MenuTree> menus;
  // The caller passes the first free command id and gets back the next free one, so 701 means that
  // one id was used. That id is then the only one MenuRequest and EndMenuRequest accept, as the
  // refused 701 shows.
  EXPECT_EQ(roadtec_.GetControlMenuIDs(700, menus), 701);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 700u);
  EXPECT_EQ(menus[0].text, CString(L"Valve offsets..."));
  EXPECT_EQ(menus[0].bitmapId, CRoadtec::kValveOffsetsImage);
  EXPECT_EQ(roadtec_.ValveOffsetMenuID(), 700);
  CWnd* dialog = nullptr;
  UINT unused = 0;
  bool changed = false;
  EXPECT_FALSE(roadtec_.MenuRequest(701, &dialog, nullptr, 0, unused));
  EXPECT_FALSE(roadtec_.EndMenuRequest(701, IDOK, changed));
  EXPECT_FALSE(changed);
  CString name;
  name.LoadString(roadtec_.StringID());
  EXPECT_EQ(name, CString(L"Roadtec"));
  EXPECT_EQ(roadtec_.Identifier(), CString(L"Roadtec"));
}

TEST_F(RoadtecTest, MachineFileRecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    // The inner scope ends the first controller before the second one reads the file, so the
    // values can pass between them only through the record.
    TestRoadtec saved(first, clock_);
    saved.UpdateParametersFromXML(first); // no record: the defaults
    EXPECT_EQ(saved.NopzTimeout(), 2000u);
    EXPECT_EQ(saved.ElevationMultiplier(), 2000.0);
    EXPECT_EQ(saved.SideShiftMultiplier(), 2000.0);
    EXPECT_EQ(saved.SteeringGainFront(), 0.0);
    saved.SetNopzTimeout(4000);
    // Neighbouring gains and offsets get different values, so two fields swapped between writing
    // and reading would show.
    saved.SetRaiseElevationValveGain(125);
    saved.SetLowerElevationValveGain(80);
    saved.SetRightRaiseElevationValveGain(110);
    saved.SetRightLowerElevationValveGain(90);
    saved.SetRaiseElevationValveOffset(VALVE_LEFT, 11);
    saved.SetLowerElevationValveOffset(VALVE_LEFT, 12);
    saved.SetRaiseElevationValveOffset(VALVE_RIGHT, 13);
    saved.SetLowerElevationValveOffset(VALVE_RIGHT, 14);
    saved.SetSteeringGainFront(0.5);
    saved.SetSteeringGainRear(0.75);
    saved.SetCrossTrackGainFront(1.25);
    saved.SetCrossTrackGainRear(1.5);
    saved.SetElevationMultiplier(1800);
    saved.SetSideShiftMultiplier(2200);
    saved.SetExternalAuto(true);
    saved.BuildXML(first);
  }
  const std::wstring written = first.Text();
  EXPECT_NE(written.find(L"Roadtec"), std::wstring::npos);
  TestRoadtec loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.NopzTimeout(), 4000u);
  EXPECT_EQ(loaded.RaiseElevationValveGain(), 125);
  EXPECT_EQ(loaded.LowerElevationValveGain(), 80);
  EXPECT_EQ(loaded.RightRaiseElevationValveGain(), 110);
  EXPECT_EQ(loaded.RightLowerElevationValveGain(), 90);
  EXPECT_EQ(loaded.LowerElevationValveOffset(VALVE_RIGHT), 14);
  EXPECT_EQ(loaded.SteeringGainRear(), 0.75);
  EXPECT_EQ(loaded.CrossTrackGainRear(), 1.5);
  EXPECT_EQ(loaded.ElevationMultiplier(), 1800.0);
  EXPECT_EQ(loaded.SideShiftMultiplier(), 2200.0);
  EXPECT_TRUE(loaded.ExternalAuto());

  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  // Comparing the whole text also covers the values not read back one by one above, such as the
  // left offsets and the front gains.
  EXPECT_EQ(second.Text(), written);
  // Building a second time must replace the existing record; adding another would make the file
  // grow with each save.
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written) << "writing over the record leaves the file as it was";
}

// The machine thread commands while the panel's frames reach the receive thread and a page polls
// the frames, the panel bytes and the switches: no frame is sent or read half written.
TEST_F(RoadtecTest, ThreeThreadsNeverSeeATornFrame)
{
  // The link has to be open here, since the frames are checked at both ends: as the page reads
  // them and as they arrive on the bus.
  Open();
  UnitGains();
  constexpr int kFrames = 300;
  std::atomic<bool> done{false};
  // Every frame is whole: 100 raising, 50 lowering, or forced zero (fail-safe float), or the
  // untouched frame.
  auto valid = [](const BYTE* d) {
    // Rate and mode must belong together: 0.05 x 2000 = 100 goes with raise and 0.025 x 2000 = 50
    // with lower. A mix such as 100 with 0x41 would mean half of one frame and half of another.
    return (d[0] == 100 && d[2] == 0x42) || (d[0] == 50 && d[2] == 0x41) || (d[0] == 0 && (d[2] == 0x40 || d[2] == 0));
  };
  roadtec_.SetFailsafe(CRoadtec::kFailsafeFloat);
  std::thread panel([&] {
    for (int i = 0; i < kFrames; ++i) {
      peer_.Send(PanelFrame(static_cast<BYTE>(i), 0x10, 0x01, 0x10));
      BYTE bytes[8];
      int count = 0;
      // Waits until this frame has been counted before sending the next, so the final count can be
      // exactly kFrames.
      testsupport::WaitFor([&] {
        roadtec_.GetAutoData(bytes, count);
        return count > i;
      }, 10s, 0ms);
    }
  });
  std::atomic<int> torn{0};
  std::atomic<int> tornOnTheBus{0};
  std::thread page([&] {
    std::vector<BYTE> bytes;
    BYTE panelBytes[8];
    int count = 0;
    while (!done) {
      roadtec_.GetPacketContents(bytes);
      if (!valid(bytes.data()))
        ++torn;
      roadtec_.GetAutoData(panelBytes, count);
      roadtec_.RaiseLeftSwitch();
      // Writes the value already in force: the setter competes with the machine thread, yet the
      // expected rates stay 100 and 50.
      roadtec_.SetElevationMultiplier(2000);
    }
  });
  std::thread bus([&] {
    for (;;) {
      std::optional<tagCAN_PACKET> frame = peer_.NextFrame(5); // a short look: the thread ends soon after done
      if (!frame) {
        // The thread leaves only when no frame came and the others are finished, so frames still
        // waiting on the bus are checked too.
        if (done)
          return;
        continue;
      }
      if (!valid(frame->data))
        ++tornOnTheBus;
    }
  });
  BYTE bytes[8];
  int count = 0;
  // Runs at least 500 commands and until the panel's frames are all in. The upper bound keeps a
  // stuck panel thread from holding this loop forever.
  for (int cycle = 0; cycle < 100000; ++cycle) {
    roadtec_.GetAutoData(bytes, count);
    if (cycle >= 500 && count >= kFrames)
      break;
    // If the panel thread falls behind by more than 100 cycles, 10 s of test time have passed and
    // the time-out forces zero. That is why the check accepts rate 0 with mode 0x40.
    clock_.Advance(100);
    roadtec_.SetImplementElevation(At(0), cycle % 2 ? 0.05 : -0.025, false);
  }
  // The panel is joined before done is set, so the page and bus threads keep checking for as long
  // as panel frames arrive.
  panel.join();
  done = true;
  page.join();
  bus.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(tornOnTheBus.load(), 0);
  EXPECT_EQ(count, kFrames);
  EXPECT_GT(CountsOf(roadtec_).left, 0);
  roadtec_.CloseComms();
}

} // namespace roadtec_test

namespace roadtec_test {

// The site's always-auto option is process-wide and never cleared: it is looked at in a child
// process of its own.
TEST(RoadtecSiteOption, AlwaysAutoDrivesWithoutThePanel)
{
  // In this style the child runs the test program anew up to this test, so the option is set in
  // that process only and the other tests do not see it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A failed EXPECT in the child would not reach the parent, so the result is gathered in ok and
  // returned as the exit code. The expected 40 is 0.02 x 2000.
  EXPECT_EXIT(
      {
        CSiteParameters::Instance()->SetAlwaysAuto();
        dovreltest::ManualClock clock;
        CXMLMachineFile file;
        TestRoadtec r(file, clock);
        r.SetRaiseElevationValveGain(100);
        bool ok = r.AutoLeftSwitch().On() && r.AutoRightSwitch().On() && r.AutoSideShiftSwitch().On();
        r.SetImplementElevation(At(0), 0.02, false);
        ok = ok && r.LeftFlowRate() == 40;
        // A panel that turns auto off cannot, and its silence clears nothing.
        r.Receive(PanelFrame(0, 0x20, 0x02, 0x20));
        clock.Advance(20000);
        r.SetImplementElevation(At(0), 0.02, false);
        ok = ok && r.LeftFlowRate() == 40 && r.AutoRightSwitch().On();
        r.SetCrossTrackError(Steer(4), 0.02);
        ok = ok && r.RearFlowRate() == 40;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The fuzz target's cycle over frames that reach its edges: huge, NaN and negative values, the
// panel's frames and calibration on and off.
TEST_F(RoadtecTest, FuzzCycleKeepsItsInvariants)
{
  UnitGains();
  std::vector<int> counts(1, 0);
  // Lays the eight bytes of a double over the frame's data, then flips chosen bits in bytes 4 and
  // 7. On a little-endian machine byte 7 holds the sign and the upper exponent bits, so 0x80 turns
  // the sign and 0x40 turns 0.2 into a value of about 3.6e307.
  auto real = [](double v, BYTE b4, BYTE b7) {
    tagCAN_PACKET frame = CanFrame(0x0CF00D21, CAN_FLAG_EXTENDED, 8, {});
    std::memcpy(frame.data, &v, sizeof v);
    frame.data[4] ^= b4;
    frame.data[7] ^= b7;
    return frame;
  };
  const tagCAN_PACKET frames[] = {
      PanelFrame(0, 0x10, 0x01, 0x10),
      real(1e300, 0, 0),
      real(-0.05, 1, 0),
      real(std::nan(""), 0, 0x80),
      real(0.2, 0, 0x40),
      PanelFrame(0xFF, 0xFF, 0xFF, 0xFF, 0x00F00DFF),
      real(-1e-9, 0, 0),
  };
  for (const tagCAN_PACKET& frame : frames) {
    // The controller handles the frame as the panel's first, so the cycle then runs with the
    // switch states that this frame left behind.
    roadtec_.Receive(frame);
    roadtec_fuzz::Cycle(roadtec_, frame, counts);
  }
  // Guards against an empty pass: the count must have risen from the 0 it started with.
  EXPECT_GT(counts[0], 0);
}

} // namespace roadtec_test
