// The trencher controller: its two valve commands (rates, modes, windows, deadband latch), the
// status frame's auto toggles and press detection on the test clock, calibration runs, the valve
// interface, the cab menu, the machine-file record, the link through the CAN emulator, and the
// link under three threads at once.
#include "dovrel/machine_controllers/Trencor.h"

#include "dovrel/dialogs/ValveOffsetsDlg.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace trencor_tests {
namespace {

using namespace std::chrono_literals;

constexpr DWORD kStatusId = 0x18f00d42; // priority 6, source 0x42: accepted by its group alone

// Opens up what the tests need of the controller: the test clock is installed, the emulator ports
// come from the bus peer, and frames can be handed straight to the decoder. Receive and Status
// need no open link, and the decoding is done on the calling thread before they return.
class TestTrencor : public CTrencor {
public:
  TestTrencor(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CTrencor(file)
  {
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  void UseBusPeer(const dovreltest::ControllerBusPeer& peer) { m_emulatorPortBase = peer.PortBase(); }
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  // Builds a full eight-byte extended frame. Bytes 4-7 are zero because the switches are decoded
  // from bytes 0-3; another id lets a test check which parameter groups are accepted.
  void Status(BYTE b0, BYTE b1, BYTE b2, BYTE b3, DWORD id = kStatusId)
  {
    Receive(CanFrame(id, CAN_FLAG_EXTENDED, 8, {b0, b1, b2, b3, 0, 0, 0, 0}));
  }
};

// The tests name positions by number: 2 is the position whose elevation error becomes a valve
// command, while 0, 1, 3 and 4 give no flow. For steering, 4 sends and 5 does not.
ImplementControlPosition At(int p)
{
  return static_cast<ImplementControlPosition>(p);
}
SteeringControlPosition Steer(int p)
{
  return static_cast<SteeringControlPosition>(p);
}

// For elevation, the rate runs from 0 to 250 and the mode is 2 for a raise, 1 for a lower, or the
// zero mode when nothing flows. The failsafe value is added on top: 64 + 2 gives 66.
struct Output {
  int rate;
  int mode;
};

class TrencorTest : public ::testing::Test {
protected:
  // Reads the elevation half, bytes 0-7 of the 16, and checks it against the controller's getters,
  // so a test that asks for the output also checks that both agree. The values handed back are
  // those of the packet.
  Output Elevation()
  {
    std::vector<unsigned char> bytes;
    trencor_.GetPacketContents(bytes);
    EXPECT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes[0], trencor_.ElevationFlowRate());
    EXPECT_EQ(bytes[2], trencor_.ElevationFlowMode());
    for (int i : {1, 3, 4, 5, 6, 7})
      EXPECT_EQ(bytes[i], 0) << "byte " << i;
    return {bytes[0], bytes[2]};
  }
  // The steering half starts at byte 8 and is laid out like the elevation half, with the rate in
  // its first byte and the mode in its third, hence indices 8 and 10.
  Output Steering()
  {
    std::vector<unsigned char> bytes;
    trencor_.GetPacketContents(bytes);
    EXPECT_EQ(bytes[8], trencor_.SteeringFlowRate());
    EXPECT_EQ(bytes[10], trencor_.SteeringFlowMode());
    return {bytes[8], bytes[10]};
  }
  // Steering gain 1.0, multiplier 2000, deadband `deadbandMm`.
  void SteeringSetup(WORD deadbandMm)
  {
    // Gains are percentages, so 100 is a factor of 1.0. With this multiplier an error of 0.01
    // gives 0.01 × 2000 = 20 before any offset.
    trencor_.SetSideShiftValveGain(VALVE_RIGHT, 100);
    trencor_.SetSteeringMultiplier(2000.0);
    trencor_.SetSideShiftDeadband(deadbandMm);
  }

  // The declaration order matters: trencor_ is constructed from file_ and clock_, so both come
  // before it, and being last it is destroyed first, while they still exist.
  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  TestTrencor trencor_{file_, clock_};
};

// One controller serves the whole table and its settings carry over, so each row sets everything
// it depends on. The flow is the size of the error × multiplier × gain / 100, plus the offset: for
// "raise", 0.01 × 2000 × 1.0 + 20 = 40. The sign of the error picks the raise or lower gain,
// offset and mode.
TEST_F(TrencorTest, ElevationCommandRateAndMode)
{
  struct Case {
    const char* what;
    WORD raiseGain, lowerGain, raiseOffset, lowerOffset;
    double multiplier, window, error;
    BYTE failsafe, zeroMode;
    int rate, mode;
  };
  // NaN compares false with every number, so a range check can let it through unless it is written
  // with that in mind. Its row expects no flow and the zero mode.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Rows without flow get there in different ways: 0.045 × 2000 × 0.01 = 0.9 is below one unit,
  // 0.25 lies outside the 0.2 window, and 0.0009 is dropped although the offset alone would give
  // 20. Such a row takes its mode from zeroMode, so with failsafe it reads 64 + 3 = 67; a row with
  // flow ignores zeroMode.
  const Case cases[] = {
      {"raise", 100, 100, 20, 20, 2000, 0.2, 0.01, 0, 0, 40, 2},
      {"lower", 100, 100, 20, 20, 2000, 0.2, -0.01, 0, 0, 40, 1},
      {"v 300 is capped", 100, 100, 0, 0, 2000, 0.2, 0.15, 0, 0, 250, 2},
      {"v 0.9 is zeroed", 1, 1, 0, 0, 2000, 0.2, 0.045, 0, 3, 0, 3},
      {"failsafe zeroed", 100, 100, 20, 20, 2000, 0.2, 0.0005, 64, 3, 0, 67},
      {"failsafe raise", 100, 100, 20, 20, 2000, 0.2, 0.01, 64, 3, 40, 66},
      {"failsafe lower", 100, 100, 20, 20, 2000, 0.2, -0.01, 64, 0, 40, 65},
      {"window 0 never zeroes", 100, 100, 20, 20, 2000, 0.0, 5.0, 0, 0, 250, 2},
      {"outside the window", 100, 100, 20, 20, 2000, 0.2, 0.25, 0, 1, 0, 1},
      {"outside the window below", 100, 100, 20, 20, 2000, 0.2, -0.25, 0, 2, 0, 2},
      {"tiny error", 100, 100, 20, 20, 2000, 0.2, -0.0009, 0, 0, 0, 0},
      // A negative multiplier gives a negative flow: no flow, never a wrapped byte.
      {"negative flow", 100, 100, 0, 0, -2000, 0.2, 0.01, 0, 0, 0, 0},
      {"not a number", 100, 100, 20, 20, 2000, 0.2, nan, 0, 0, 0, 0},
      {"huge multiplier", 100, 100, 0, 0, 1e300, 0.0, 0.01, 0, 0, 250, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trencor_.SetRaiseElevationValveGain(c.raiseGain);
    trencor_.SetLowerElevationValveGain(c.lowerGain);
    trencor_.SetRaiseElevationValveOffset(VALVE_LEFT, c.raiseOffset);
    trencor_.SetLowerElevationValveOffset(VALVE_LEFT, c.lowerOffset);
    trencor_.SetElevationMultiplier(c.multiplier);
    // A window of 0 switches the check off: an error of 5.0 then gives over 10000, which is held
    // at 250. Beyond a window that is in force the flow is zero, not the cap.
    trencor_.SetWorkingWindow(c.window);
    trencor_.SetFailsafe(c.failsafe);
    trencor_.SetZeroMode(c.zeroMode);
    // The command is worked out from the settings in this call, so it has to follow all of them.
    trencor_.SetImplementElevation(At(2), c.error, false);
    const Output out = Elevation();
    EXPECT_EQ(out.rate, c.rate);
    EXPECT_EQ(out.mode, c.mode);
  }
}

TEST_F(TrencorTest, ElevationOfOtherPositionsAndDisabledValvesSendNoFlow)
{
  trencor_.SetRaiseElevationValveGain(100);
  trencor_.SetRaiseElevationValveOffset(VALVE_LEFT, 20);
  trencor_.SetElevationMultiplier(2000.0);
  // Tried before position 2 has set a command, so the packet holds nothing from an earlier one
  // that could be taken for the answer of these positions.
  for (int position : {0, 1, 3, 4}) {
    trencor_.SetImplementElevation(At(position), 0.01, false);
    EXPECT_EQ(Elevation().rate, 0) << "position " << position;
    EXPECT_EQ(Elevation().mode, 0) << "position " << position;
  }
  trencor_.SetImplementElevation(At(2), 0.01, false);
  EXPECT_EQ(Elevation().rate, 40);
  // With valve control disabled, the error that just gave 40 gives no flow. The mode becomes the
  // zero mode, and its 3 shows that the command was worked out anew.
  trencor_.DisableValveControl();
  trencor_.SetZeroMode(3);
  trencor_.SetImplementElevation(At(2), 0.01, false);
  EXPECT_EQ(Elevation().rate, 0);
  EXPECT_EQ(Elevation().mode, 3);
  // Enabling control brings back 40 with no setting repeated: gain, offset and multiplier survive
  // the disabling.
  trencor_.EnableValveControlMode(true, false);
  trencor_.SetImplementElevation(At(2), 0.01, false);
  EXPECT_EQ(Elevation().rate, 40);
}

TEST_F(TrencorTest, SteeringCommandDirectionOffsetAndWindow)
{
  SteeringSetup(0);
  // Both directions use the offset of VALVE_RIGHT: 0.01 × 2000 + 10 = 30 for either sign, and the
  // mode alone tells them apart.
  trencor_.SetSideShiftValveOffset(VALVE_RIGHT, 10);
  struct Case {
    double window, error;
    int rate, mode;
  };
  // 0.5 gives 1000 + 10 and is held at 250. 1.5 is outside the window of 1.0 and gives nothing,
  // yet with window 0 it reaches the cap. 0.0005 is dropped despite the offset of 10.
  const Case cases[] = {
      {1.0, 0.01, 30, 2}, {1.0, -0.01, 30, 1}, {1.0, 0.5, 250, 2},
      {1.0, 1.5, 0, 0},   {0.0, 1.5, 250, 2},  {1.0, 0.0005, 0, 0},
  };
  for (const Case& c : cases) {
    trencor_.SetSteeringWorkingWindow(c.window);
    trencor_.SetCrossTrackError(Steer(4), c.error);
    const Output out = Steering();
    EXPECT_EQ(out.rate, c.rate) << c.window << " " << c.error;
    EXPECT_EQ(out.mode, c.mode) << c.window << " " << c.error;
  }
}

TEST_F(TrencorTest, SteeringDeadbandLatchesBelowHalfAndReleasesAboveDeadbandPlusHalfAMillimetre)
{
  SteeringSetup(20);
  struct Step {
    int position;
    double error;
    int rate;
  };
  // The rate is error × 2000; a step at another position runs the latch but sends nothing.
  const Step steps[] = {
      {4, 0.03, 60},  {4, 0.015, 30}, {4, 0.009, 0}, {4, 0.015, 0}, {4, -0.02, 0},  {4, 0.0204, 0},
      {4, 0.021, 42}, {4, 0.012, 24}, {5, 0.009, 24}, {4, 0.012, 0}, {4, -0.0206, 41},
  };
  // Step 8 closes the latch at position 5 while the packet keeps the 24 of step 7; step 9 then
  // shows it closed, as 0.012 now gives 0. Step 10 opens it by the size of the error, 20.6 mm, and
  // 41.2 is cut to 41.
  for (size_t i = 0; i < std::size(steps); ++i) {
    trencor_.SetCrossTrackError(Steer(steps[i].position), steps[i].error);
    EXPECT_EQ(Steering().rate, steps[i].rate) << "step " << i;
  }
}

// The auto fields of a status frame, each against the same field of the previous accepted frame
// (right auto: byte 3's high nibble, then byte 2's low nibble). The right record as stored shows
// the decoded input; after each update the input reads true again.
TEST_F(TrencorTest, AutoStatesFollowTheDecodedInputs)
{
  struct Frame {
    BYTE b0, b1, b2, b3;
    bool right;
  };
  // Frames 1 to 3 show the edge rule: a nibble going 0 to 1 reads off, while a repeated 1 and a 1
  // going to 0 leave the input on. Frame 4 gets the same effect through byte 2. The rows can't be
  // reordered, because each is judged against the one before it.
  const Frame frames[] = {
      {0x00, 0x00, 0x00, 0x00, false}, {0x00, 0x00, 0x00, 0x10, false}, {0x00, 0x00, 0x00, 0x10, true},
      {0x00, 0x00, 0x00, 0x00, true},  {0x00, 0x00, 0x01, 0x00, false}, {0x00, 0x00, 0x00, 0x20, false},
      {0x00, 0x00, 0x00, 0x30, true},  {0x00, 0x00, 0x0F, 0x00, false}, {0x00, 0x00, 0x00, 0x50, true},
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    trencor_.Status(frames[i].b0, frames[i].b1, frames[i].b2, frames[i].b3);
    // The side-shift query hands out the right record as stored, then sets it on.
    EXPECT_EQ(trencor_.AutoSideShiftSwitch().State[2], frames[i].right ? 1 : 0) << "frame " << i;
  }
}

TEST_F(TrencorTest, OtherParameterGroupsAreIgnored)
{
  // The parameter group sits in bits 8-23 of the id, between the priority and the source byte. The
  // first two ids miss f00d by one digit, the third is the controller's own elevation frame, and
  // the last has the right digits in the wrong place.
  for (DWORD id : {0x18f00e42u, 0x18f10d42u, 0x0cfe31f6u, 0x00000f00du})
    trencor_.Status(0, 0x10, 0, 0x10, id);
  unsigned char data[8];
  int count = -1;
  trencor_.GetAutoData(data, count);
  EXPECT_EQ(count, 0);
  // The group is f00d both times, first with priority 0 and source 0, then with priority 7 and
  // source 0xff.
  for (DWORD id : {0x00f00d00u, 0x1cf00dffu})
    trencor_.Status(0, 0, 0, 0, id);
  trencor_.GetAutoData(data, count);
  EXPECT_EQ(count, 2) << "any priority and source";
}

// The switches come from bytes 0-3: a status frame shorter than that carries bytes beyond its
// length that the panel never sent, and must not toggle an auto input or count as a status.
TEST_F(TrencorTest, StatusFrameShorterThanItsSwitchBytesIsIgnored)
{
  trencor_.Status(0, 0, 0, 0);
  // This query also leaves the input on, which is why a reading of 1 in the loop means that no
  // update took place.
  EXPECT_EQ(trencor_.AutoSideShiftSwitch().State[2], 0);
  for (WORD dlc = 0; dlc < 4; ++dlc) {
    // Byte 3's high nibble going 0 -> 1 would toggle right auto off again.
    trencor_.Receive(CanFrame(kStatusId, CAN_FLAG_EXTENDED, dlc, {0, 0, 0, 0x10, 0, 0, 0, 0}));
    EXPECT_EQ(trencor_.AutoSideShiftSwitch().State[2], 1) << "length " << dlc;
  }
  unsigned char data[8];
  int count = -1;
  // The count is still 1 and the stored byte 3 still 0, so the short frames left neither a count
  // nor their bytes behind.
  trencor_.GetAutoData(data, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(data[3], 0);
  // The remembered nibble is still 0, so this 0x10 is a fresh edge.
  trencor_.Receive(CanFrame(kStatusId, CAN_FLAG_EXTENDED, 4, {0, 0, 0, 0x10}));
  EXPECT_EQ(trencor_.AutoSideShiftSwitch().State[2], 0) << "four bytes are a whole status";
}

TEST_F(TrencorTest, EdgeMemoryBelongsToEachController)
{
  // If the previous frame were shared, the 0x10 given to trencor_ would be remembered for this
  // controller too. Its own 0x10 would then be a repeated 1, no edge, and the last check would
  // read 1.
  TestTrencor other(file_, clock_);
  trencor_.Status(0, 0, 0, 0);
  other.Status(0, 0, 0, 0);
  trencor_.Status(0, 0, 0, 0x10);
  EXPECT_EQ(trencor_.AutoSideShiftSwitch().State[2], 0);
  // The other controller's previous frame is its own (0), so its 0 → 1 edge toggles too.
  other.Status(0, 0, 0, 0x10);
  EXPECT_EQ(other.AutoSideShiftSwitch().State[2], 0);
}

// One press detector per input: a short press drives its first record, a long one (over 2000 ms
// on the clock) the second.
TEST_F(TrencorTest, ShortAndLongPressesOfEachInput)
{
  using Query = SwitchData (CTrencor::*)();
  // b2 and b3 are the byte values while the input is pressed: the left inputs sit in byte 2's high
  // nibble, the right ones in byte 3's low nibble.
  struct Detector {
    const char* name;
    BYTE b2, b3;
    Query shortQuery; // its query resets the count
    Query longQuery;  // its query keeps the count
  };
  const Detector detectors[] = {
      {"raise left", 0x10, 0x00, &CTrencor::RaiseLeftSwitch, &CTrencor::MomentaryLeftSwitch},
      {"lower left", 0x20, 0x00, &CTrencor::LowerLeftSwitch, &CTrencor::SurveyLeftSwitch},
      {"raise right", 0x00, 0x01, &CTrencor::RaiseRightSwitch, &CTrencor::MomentaryRightSwitch},
      {"lower right", 0x00, 0x02, &CTrencor::LowerRightSwitch, &CTrencor::SurveyRightSwitch},
  };
  for (const Detector& d : detectors) {
    SCOPED_TRACE(d.name);
    // A fresh controller for each input keeps press state and counts from carrying over. The clock
    // is shared and simply runs on, since a hold time is a difference.
    CXMLMachineFile file;
    TestTrencor t(file, clock_);
    // Each call is one status update 100 ms after the last, which turns a number of frames into a
    // hold time.
    auto frame = [&](bool pressed) {
      clock_.Advance(100);
      t.Status(0, 0, pressed ? d.b2 : 0, pressed ? d.b3 : 0);
    };
    auto shortRec = [&] { return (t.*d.shortQuery)(); };
    auto longRec = [&] { return (t.*d.longQuery)(); };
    frame(false);
    // Held 0.5 s: the short record counts once with the frame that shows it released.
    for (int i = 0; i < 5; ++i) {
      frame(true);
      EXPECT_FALSE(shortRec().On());
    }
    EXPECT_EQ(shortRec().Count, 0);
    frame(false);
    // Kept in a variable because the query resets the count: asking again for the count would read
    // 0.
    SwitchData s = shortRec();
    EXPECT_TRUE(s.On());
    EXPECT_EQ(s.Count, 1);
    EXPECT_EQ(longRec().Count, 0);
    frame(false);
    EXPECT_FALSE(shortRec().On()) << "a short press is on for one update";
    EXPECT_EQ(shortRec().Count, 0) << "the query reset the count";

    // Held 2.5 s: the long record counts once with the first frame after the 2000 ms mark.
    frame(true); // pressed at this frame's time
    // The limit has to be exceeded, not just reached: the frame at exactly 2000 ms still reads
    // off.
    for (int ms = 100; ms <= 2000; ms += 100) {
      frame(true);
      EXPECT_FALSE(longRec().On()) << ms;
    }
    frame(true); // 2100 ms
    EXPECT_TRUE(longRec().On());
    EXPECT_EQ(longRec().Count, 1);
    for (int i = 0; i < 4; ++i)
      frame(true);
    EXPECT_EQ(longRec().Count, 1) << "counted once";
    frame(false);
    EXPECT_TRUE(longRec().On()) << "on until the update after release";
    frame(false);
    EXPECT_FALSE(longRec().On());
    EXPECT_EQ(shortRec().Count, 0) << "the long press never counts as short";
    EXPECT_FALSE(shortRec().On());
  }
}

TEST_F(TrencorTest, CalibrationForcesTheElevationFlow)
{
  // The four offsets differ, so a forced flow tells which one was used.
  trencor_.SetRaiseElevationValveOffset(VALVE_LEFT, 35);
  trencor_.SetLowerElevationValveOffset(VALVE_LEFT, 12);
  trencor_.SetRaiseElevationValveOffset(VALVE_RIGHT, 50);
  trencor_.SetSideShiftValveOffset(VALVE_LEFT, 7);
  trencor_.StartCalibrationRaise(VALVE_LEFT);
  EXPECT_EQ(trencor_.ValveCalibrateMode(), TRENCOR_CALIBRATE_RAISE_LEFT);
  // The run overrides both the sign and the size of the error: -0.5 would never raise and 0.0
  // would send nothing, yet each gives the raise offset with mode 2.
  for (double error : {-0.5, 0.0, 0.01}) {
    trencor_.SetImplementElevation(At(2), error, false);
    EXPECT_EQ(Elevation().rate, 35) << error;
    EXPECT_EQ(Elevation().mode, 2) << error;
  }
  // An offset change while the run goes on takes effect at the next output.
  trencor_.SetRaiseElevationValveOffset(VALVE_LEFT, 36);
  trencor_.SetImplementElevation(At(2), 0.0, false);
  EXPECT_EQ(Elevation().rate, 36);
  trencor_.SetFailsafe(64);
  // A lower run can be started while the raise run is still on and takes over from it. Failsafe is
  // added to the forced mode as well, 64 + 1 = 65.
  trencor_.StartCalibrationLower(VALVE_LEFT);
  trencor_.SetImplementElevation(At(2), 0.0, false);
  EXPECT_EQ(Elevation().rate, 12);
  EXPECT_EQ(Elevation().mode, 65);
  trencor_.StopCalibration();
  EXPECT_EQ(trencor_.ValveCalibrateMode(), 0);
  // With the run stopped an error of 0 gives no flow again, and 64 is the zero mode 0 plus the
  // failsafe.
  trencor_.SetImplementElevation(At(2), 0.0, false);
  EXPECT_EQ(Elevation().rate, 0);
  EXPECT_EQ(Elevation().mode, 64);

  // The right valve's and the side shift's runs force no output this controller sends.
  struct Start {
    void (CTrencor::*start)(ValveLocation);
    ValveLocation location;
    int mode;
  };
  const Start starts[] = {
      {&CTrencor::StartCalibrationRaise, VALVE_RIGHT, 6},    {&CTrencor::StartCalibrationLower, VALVE_RIGHT, 7},
      {&CTrencor::StartCalibrationSteering, VALVE_LEFT, 2},  {&CTrencor::StartCalibrationSteering, VALVE_RIGHT, 3},
  };
  // The error of 0 brings no flow of its own, so a right valve offset of 50 or a side shift offset
  // of 7 would show up if a run leaked into the elevation bytes.
  for (const Start& s : starts) {
    trencor_.StopCalibration();
    (trencor_.*s.start)(s.location);
    EXPECT_EQ(trencor_.ValveCalibrateMode(), s.mode);
    trencor_.SetImplementElevation(At(2), 0.0, false);
    EXPECT_EQ(Elevation().rate, 0) << s.mode;
  }
  // A 16-bit offset beyond the flow range forces the highest flow, never a wrapped byte.
  trencor_.StopCalibration();
  trencor_.SetRaiseElevationValveOffset(VALVE_LEFT, 300);
  trencor_.StartCalibrationRaise(VALVE_LEFT);
  trencor_.SetImplementElevation(At(2), 0.0, false);
  EXPECT_EQ(Elevation().rate, 250);
  trencor_.SetRaiseElevationValveOffset(VALVE_LEFT, 36);
  // Ending valve control mode ends the run but leaves its forced flow.
  trencor_.StopCalibration();
  trencor_.StartCalibrationRaise(VALVE_LEFT);
  trencor_.EnableValveControlMode(true, false);
  EXPECT_EQ(trencor_.ValveCalibrateMode(), 0);
  // An error of 0 gives no flow by itself, so the 36 read next is the forced flow that stayed
  // after the mode went to 0.
  trencor_.SetImplementElevation(At(2), 0.0, false);
  EXPECT_EQ(Elevation().rate, 36);
}

TEST_F(TrencorTest, ValveInterfaceUnits)
{
  // Gains are whole percentages. The plain ElevationValveGain reads the raise gain, and its setter
  // changes it; the lower gain has its own pair.
  EXPECT_TRUE(trencor_.SetRaiseElevationValveGain(150));
  EXPECT_TRUE(trencor_.SetLowerElevationValveGain(75));
  EXPECT_EQ(trencor_.RaiseElevationValveGain(), 150);
  EXPECT_EQ(trencor_.ElevationValveGain(), 150);
  EXPECT_EQ(trencor_.LowerElevationValveGain(), 75);
  EXPECT_TRUE(trencor_.SetElevationValveGain(20));
  EXPECT_EQ(trencor_.RaiseElevationValveGain(), 20);

  trencor_.SetRaiseElevationValveOffset(VALVE_LEFT, 11);
  trencor_.SetRaiseElevationValveOffset(VALVE_RIGHT, 12);
  trencor_.SetLowerElevationValveOffset(VALVE_LEFT, 13);
  // Location 1 is not one of the two named locations' usual spellings here, yet it sets the right
  // offset, while 6 further down reads the left one.
  trencor_.SetLowerElevationValveOffset(static_cast<ValveLocation>(1), 14);
  EXPECT_EQ(trencor_.RaiseElevationValveOffset(VALVE_LEFT), 11);
  EXPECT_EQ(trencor_.RaiseElevationValveOffset(VALVE_RIGHT), 12);
  EXPECT_EQ(trencor_.LowerElevationValveOffset(VALVE_LEFT), 13);
  EXPECT_EQ(trencor_.LowerElevationValveOffset(VALVE_RIGHT), 14);
  EXPECT_EQ(trencor_.RaiseElevationValveOffset(static_cast<ValveLocation>(6)), 11) << "other locations are left";

  trencor_.SetSideShiftValveOffset(VALVE_LEFT, 5);
  // Side shift offsets treat location 6 as right, where the raise offset above treats it as left,
  // so code that passes locations through has to keep the two rules apart.
  trencor_.SetSideShiftValveOffset(static_cast<ValveLocation>(6), 9);
  EXPECT_EQ(trencor_.SideShiftValveOffset(VALVE_LEFT), 5);
  EXPECT_EQ(trencor_.SideShiftValveOffset(VALVE_RIGHT), 9) << "any location but 0 is the right one";

  // Left and right share one side shift gain: 80 set for the left is read back for the right.
  // Location 6 has a value of its own, and its 30 does not reach the cross track gain, which reads
  // 80 / 100 = 0.8.
  trencor_.SetSideShiftValveGain(VALVE_LEFT, 80);
  trencor_.SetSideShiftValveGain(static_cast<ValveLocation>(6), 30);
  EXPECT_EQ(trencor_.SideShiftValveGain(VALVE_RIGHT), 80);
  EXPECT_EQ(trencor_.SideShiftValveGain(static_cast<ValveLocation>(6)), 30);
  EXPECT_DOUBLE_EQ(trencor_.CrossTrackGainFront(), 0.8);
  // The rear setter writes the gain that the front getter and the valve interface read, so a
  // factor of 1.25 comes back as 125 percent.
  trencor_.SetCrossTrackGainRear(1.25);
  EXPECT_EQ(trencor_.SideShiftValveGain(VALVE_LEFT), 125);
  EXPECT_DOUBLE_EQ(trencor_.CrossTrackGainFront(), 1.25);

  EXPECT_TRUE(trencor_.SetSideShiftDeadband(25));
  EXPECT_EQ(trencor_.SideShiftDeadband(), 25);
  // Settings without effect are answered in two ways: the common elevation offset is refused with
  // false, while the slope gain is accepted with true and still reads 0.
  EXPECT_FALSE(trencor_.SetElevationValveOffset(VALVE_LEFT, 1));
  EXPECT_TRUE(trencor_.SetSlopeValveGain(5));
  EXPECT_EQ(trencor_.SlopeValveGain(), 0);
  EXPECT_TRUE(trencor_.CanDoSideShift());
  EXPECT_FALSE(trencor_.CanToggleSideShiftAuto());
  EXPECT_FALSE(trencor_.FrontAndRearControl());
}

TEST_F(TrencorTest, SwitchAnswersWithoutAndWithTheControlBox)
{
  EXPECT_EQ(trencor_.GetSwitchConfiguration(), 3u);
  EXPECT_TRUE(trencor_.SwitchDataIsValid());
  EXPECT_FALSE(trencor_.ReverseSwitch().Available());
  EXPECT_TRUE(trencor_.SurveyLeftSwitch().Available());
  EXPECT_EQ(trencor_.SurveyLeftSwitch().State[1], 1);
  EXPECT_EQ(trencor_.RaiseLeftSwitch().State[1], 0);
  // The box takes over when two things are there, the setting and a box. With the setting alone
  // the controller goes on answering for itself.
  trencor_.SetUseExternalSwitches(true);
  EXPECT_FALSE(trencor_.ExternalSwitches()) << "no box set";
  EXPECT_EQ(trencor_.GetSwitchConfiguration(), 3u);

  CKordel box;
  trencor_.SetKordel(&box);
  EXPECT_TRUE(trencor_.ExternalSwitches());
  // The expected values are read from the box itself, so the test does not depend on what a new
  // CKordel answers.
  EXPECT_EQ(trencor_.GetSwitchConfiguration(), box.GetSwitchConfiguration());
  EXPECT_EQ(trencor_.SwitchDataIsValid(), box.SwitchDataIsValid());
  // The box's reverse switch, never this controller's missing one; the survey switches stay ours.
  EXPECT_EQ(trencor_.ReverseSwitch().Available(), box.ReverseSwitch().Available());
  EXPECT_EQ(trencor_.SurveyLeftSwitch().State[1], 1);
  // Clears the setting that SetUseExternalSwitches made, so the controller answers for itself
  // again although the box is still attached.
  trencor_.SetExternalAuto(false);
  EXPECT_FALSE(trencor_.ExternalSwitches());
  EXPECT_EQ(trencor_.GetSwitchConfiguration(), 3u);
  // The box is a local, while trencor_ belongs to the fixture and outlives the test body, so the
  // pointer is taken back before the box is destroyed.
  trencor_.SetKordel(nullptr);
}

TEST_F(TrencorTest, ValveOffsetsMenuEntryAndItsDialogs)
{
  std::vector<MenuTree> menus;
  // The caller passes the first free command id and gets back the next one: the single entry takes
  // 100, so 101 is returned. The requests below answer to 100 and refuse 101.
  EXPECT_EQ(trencor_.GetControlMenuIDs(100, menus), 101);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 100u);
  EXPECT_EQ(menus[0].bitmapId, 15098u);
  EXPECT_TRUE(menus[0].children.empty());
  EXPECT_EQ(trencor_.ValveOffsetMenuID(), 100);

  CWnd* dialog = nullptr;
  UINT result = 0;
  EXPECT_FALSE(trencor_.MenuRequest(101, &dialog, nullptr, 0, result));
  EXPECT_EQ(dialog, nullptr);
  bool changed = false;
  EXPECT_FALSE(trencor_.EndMenuRequest(101, IDOK, changed));

  // Set to true, which is not the record default, so that the last check can tell an untouched
  // choice from one reset by the dialog.
  trencor_.SetUseExternalSwitches(true);
  ASSERT_TRUE(trencor_.MenuRequest(100, &dialog, nullptr, 0, result));
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dynamic_cast<CValveOffsetsDlg*>(dialog), nullptr);
  // A second request replaces the open dialogs.
  ASSERT_TRUE(trencor_.MenuRequest(100, &dialog, nullptr, 0, result));
  // Cancel is handled too, so the call returns true while changed stays false. OK sets changed
  // even though nothing was edited.
  EXPECT_TRUE(trencor_.EndMenuRequest(100, IDCANCEL, changed));
  EXPECT_FALSE(changed);
  ASSERT_TRUE(trencor_.MenuRequest(100, &dialog, nullptr, 0, result));
  EXPECT_TRUE(trencor_.EndMenuRequest(100, IDOK, changed));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(trencor_.ExternalAuto()) << "the advanced dialog's unchanged choice";
}

TEST_F(TrencorTest, MissingRecordGivesTheRecordDefaults)
{
  machinefile_test::TestMachineFile file;
  machinefile_test::Load(file, L"<Machine name=\"M\"></Machine>");
  TestTrencor t(file, clock_);
  // The constructor's 2000 differs from the record default of 1000, so the check after the update
  // proves that defaults are applied, not that the old value was kept.
  EXPECT_EQ(t.ElevationMultiplier(), 2000.0);
  t.UpdateParametersFromXML(file);
  EXPECT_EQ(t.ElevationMultiplier(), 1000.0);
  EXPECT_EQ(t.SteeringMultiplier(), 1000.0);
  EXPECT_EQ(t.WorkingWindow(), 0.2);
  EXPECT_EQ(t.SteeringWorkingWindow(), 1.0);
  EXPECT_EQ(t.NopzTimeout(), 2000u);
  EXPECT_FALSE(t.ExternalAuto());
}

TEST_F(TrencorTest, MachineFileRecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    // This controller is gone before the file is read, so what the next one finds has come from
    // the file.
    TestTrencor saved(first, clock_);
    saved.SetNopzTimeout(3500);
    saved.SetSteeringMultiplier(1800.0);
    saved.SetElevationMultiplier(2200.0);
    saved.SetRaiseElevationValveGain(125);
    saved.SetLowerElevationValveGain(90);
    saved.SetSideShiftValveGain(VALVE_LEFT, 60);
    saved.SetRaiseElevationValveOffset(VALVE_LEFT, 21);
    saved.SetLowerElevationValveOffset(VALVE_LEFT, 22);
    saved.SetRaiseElevationValveOffset(VALVE_RIGHT, 23);
    saved.SetLowerElevationValveOffset(VALVE_RIGHT, 24);
    saved.SetWorkingWindow(0.15);
    saved.SetSteeringWorkingWindow(0.6);
    saved.SetUseExternalSwitches(true);
    // Not persisted.
    saved.SetFailsafe(64);
    saved.SetSideShiftDeadband(30);
    saved.BuildXML(first);
  }
  XMLTrencor record;
  ASSERT_TRUE(first.ExtractRecord(record));
  EXPECT_EQ(record.RightRaiseValveGain, 0.6) << "written from the steering gain";
  EXPECT_EQ(record.RightLowerValveGain, 0.6);
  EXPECT_FALSE(record.BodySensorInUse);
  EXPECT_EQ(record.Multipliers.SteeringFront, 1000.0) << "unused multipliers keep their defaults";

  const std::wstring written = first.Text();
  TestTrencor loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.NopzTimeout(), 3500u);
  EXPECT_EQ(loaded.SteeringMultiplier(), 1800.0);
  EXPECT_EQ(loaded.ElevationMultiplier(), 2200.0);
  EXPECT_EQ(loaded.RaiseElevationValveGain(), 125);
  EXPECT_EQ(loaded.LowerElevationValveGain(), 90);
  EXPECT_EQ(loaded.SideShiftValveGain(VALVE_RIGHT), 60);
  EXPECT_EQ(loaded.LowerElevationValveOffset(VALVE_RIGHT), 24);
  // Compared without tolerance: the text of the file has to carry a double such as 0.15 without
  // loss.
  EXPECT_EQ(loaded.WorkingWindow(), 0.15);
  EXPECT_EQ(loaded.SteeringWorkingWindow(), 0.6);
  EXPECT_TRUE(loaded.ExternalAuto());
  EXPECT_EQ(loaded.Failsafe(), 0);
  EXPECT_EQ(loaded.SideShiftDeadband(), 0);

  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  // Equal text in a fresh file shows that nothing is lost on the way through the controller; the
  // second write shows that the record is replaced, not added once more.
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written) << "writing over the record changes nothing";
}

TEST_F(TrencorTest, IdentityAndFixedAnswers)
{
  EXPECT_EQ(trencor_.Identifier(), CString(L"Trencor"));
  EXPECT_EQ(CTrencor::StaticIdentifier(), CString(L"Trencor"));
  EXPECT_EQ(trencor_.StringID(), 16077u);
  trencor_.SetNopzTimeout(1234);
  EXPECT_EQ(trencor_.NopzTimeout(), 1234u);
  // The call reports success, but the configuration stays at its fixed 3.
  EXPECT_TRUE(trencor_.SetSwitchConfiguration(SWITCH_CONFIG_SIMPLE));
  EXPECT_EQ(trencor_.GetSwitchConfiguration(), 3u);
  EXPECT_TRUE(trencor_.SteeringWorkingWindowEnabled());
  EXPECT_EQ(trencor_.SteeringWorkingWindowTimeout(), 0);
}

// Through the CAN emulator, the test as the trencher.
class TrencorBusTest : public TrencorTest {
protected:
  // Returns void because gtest's ASSERT macros leave the function with a plain return. The port
  // base is set before OpenComms so that the link opens towards this peer.
  void Open()
  {
    ASSERT_TRUE(peer_.Bound());
    trencor_.UseBusPeer(peer_);
    ASSERT_TRUE(trencor_.OpenComms());
    EXPECT_EQ(trencor_.ControlCommsState(), COMMS_CONNECTED);
  }
  // Counts the accepted status frames. They are decoded on the receive thread, so the tests wait
  // for this number instead of expecting an effect right after Send.
  int StatusCount()
  {
    unsigned char data[8];
    int count = 0;
    trencor_.GetAutoData(data, count);
    return count;
  }
  // As a member of the derived fixture the peer is destroyed before trencor_, so the tests close
  // the link at their end, while the peer still exists.
  dovreltest::ControllerBusPeer peer_;
};

TEST_F(TrencorBusTest, FramesGoOutAtOnceAndStatusFramesAreDecoded)
{
  Open();
  trencor_.SetRaiseElevationValveGain(100);
  trencor_.SetRaiseElevationValveOffset(VALVE_LEFT, 20);
  trencor_.SetElevationMultiplier(2000.0);
  trencor_.SetImplementElevation(At(2), 0.01, false);
  std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
  ASSERT_TRUE(frame.has_value());
  EXPECT_TRUE(SameFrame(*frame, CanFrame(0x0cfe31f6, CAN_FLAG_EXTENDED, 8, {40, 0, 2, 0, 0, 0, 0, 0})));
  // An error of 0 still sends a frame: no flow is a command too, not silence.
  trencor_.SetCrossTrackError(Steer(4), 0.0);
  frame = peer_.NextFrame();
  ASSERT_TRUE(frame.has_value());
  EXPECT_TRUE(SameFrame(*frame, CanFrame(0x0cfe33f6, CAN_FLAG_EXTENDED, 8, {0, 0, 0, 0, 0, 0, 0, 0})));
  int elevation = 0, steering = 0;
  trencor_.GetPacketCounts(elevation, steering);
  EXPECT_EQ(elevation, 1);
  EXPECT_EQ(steering, 1);
  trencor_.SetCrossTrackError(Steer(5), 0.0);
  EXPECT_FALSE(peer_.NextFrame(50).has_value()) << "only position 4 sends";

  // The first frame after opening (of any group) sets the inputs: the first update counts the
  // auto presses once.
  ASSERT_TRUE(peer_.Send(CanFrame(0x123, 0, 8, {})));
  // The 0x123 frame is no status, so the count is 1 after both. Bytes 4-7 play no part in the
  // switches but are stored with the rest.
  ASSERT_TRUE(peer_.Send(CanFrame(kStatusId, CAN_FLAG_EXTENDED, 8, {0, 0, 0, 0, 9, 8, 7, 6})));
  ASSERT_TRUE(testsupport::WaitFor([&] { return StatusCount() == 1; }, 10s, 1ms));
  unsigned char data[8];
  int count = 0;
  EXPECT_TRUE(trencor_.GetAutoData(data, count));
  EXPECT_EQ(data[4], 9);
  EXPECT_EQ(data[7], 6);
  EXPECT_EQ(trencor_.AutoLeftSwitch().Count, 1);
  EXPECT_EQ(trencor_.AutoRightSwitch().Count, 1);
  ASSERT_TRUE(peer_.Send(CanFrame(kStatusId, CAN_FLAG_EXTENDED, 8, {})));
  ASSERT_TRUE(testsupport::WaitFor([&] { return StatusCount() == 2; }, 10s, 1ms));
  EXPECT_EQ(trencor_.AutoLeftSwitch().Count, 0) << "later updates never count";
  ASSERT_TRUE(trencor_.CloseComms());
  EXPECT_EQ(trencor_.ControlCommsState(), COMMS_DISCONNECTED);
  trencor_.SetImplementElevation(At(2), 0.01, false);
  trencor_.GetPacketCounts(elevation, steering);
  EXPECT_EQ(elevation, 1) << "a frame the link refuses is not counted";
}

// The machine thread sends every cycle while the receive thread decodes status frames and the
// UI thread polls the frames, the received bytes and the switches.
TEST_F(TrencorBusTest, ThreeThreadsNeverSeeATornFrame)
{
  Open();
  // Unequal gains make the two commands differ in both bytes: 0.01 × 2000 × 1.0 = 20 with mode 2,
  // and 0.01 × 2000 × 2.0 = 40 with mode 1.
  trencor_.SetRaiseElevationValveGain(100);
  trencor_.SetLowerElevationValveGain(200);
  trencor_.SetElevationMultiplier(2000.0);
  trencor_.SetWorkingWindow(0.0);
  constexpr int kFrames = 200;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread trencher([&] {
    for (int i = 0; i < kFrames; ++i) {
      peer_.Send(CanFrame(kStatusId, CAN_FLAG_EXTENDED, 8,
                          {0, static_cast<BYTE>(i % 2 ? 0x10 : 0), static_cast<BYTE>(i % 3 ? 0x10 : 0x20), 0x01}));
      // Frame i has to be counted before the next is sent, so the peer does not outrun the decoder
      // and the final count can be checked exactly.
      testsupport::WaitFor([&] { return StatusCount() > i; }, 10s, 0ms);
    }
  });
  std::thread page([&] {
    std::vector<unsigned char> bytes;
    while (!done) {
      // Until the first command is set the packet reads zero in both bytes, which is why that pair
      // passes as well.
      trencor_.GetPacketContents(bytes);
      // Raise 20 with mode 2, or lower 40 with mode 1: never a mix.
      const bool whole = (bytes[0] == 0 && bytes[2] == 0) || (bytes[0] == 20 && bytes[2] == 2) ||
                         (bytes[0] == 40 && bytes[2] == 1);
      if (!whole)
        ++torn;
      unsigned char data[8];
      int count = 0;
      trencor_.GetAutoData(data, count);
      trencor_.RaiseLeftSwitch();
      trencor_.MomentaryRightSwitch();
      // A write on the page's thread against the machine thread's reads. It touches steering
      // alone, so the elevation pairs stay as expected.
      trencor_.SetSteeringMultiplier(2000.0);
    }
  });
  // Until the trencher's frames are all in and an elevation packet has gone: on a loaded machine
  // the trencher thread may deliver all its frames before this loop ran a cycle.
  const auto elevationSent = [&] {
    int elevation = 0, steering = 0;
    trencor_.GetPacketCounts(elevation, steering);
    return elevation > 0;
  };
  // The cycle limit keeps the loop from running for good if a frame or packet is never counted.
  for (int cycle = 0; cycle < 100000 && (StatusCount() < kFrames || !elevationSent()); ++cycle) {
    clock_.Advance(100);
    // Raise and lower alternate, so each cycle changes both bytes and a reader caught between the
    // two writes would see a mix.
    trencor_.SetImplementElevation(At(2), cycle % 2 ? 0.01 : -0.01, false);
    trencor_.SetCrossTrackError(Steer(4), 0.001 * (cycle % 10));
  }
  // The page thread runs until done is set, so done has to come before its join. The trencher
  // thread ends by itself and is joined first, which keeps the page polling until the last frame
  // is in.
  trencher.join();
  done = true;
  page.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(StatusCount(), kFrames);
  int elevation = 0, steering = 0;
  trencor_.GetPacketCounts(elevation, steering);
  EXPECT_GT(elevation, 0);
  trencor_.CloseComms();
}

} // namespace
} // namespace trencor_tests
