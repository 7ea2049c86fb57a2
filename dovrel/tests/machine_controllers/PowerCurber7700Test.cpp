// The 7700 curber controller's protocol: its frames as the controller's end of the CAN emulator
// reads them (identifiers, commands around 500 clamped before they are narrowed), the holds of
// its positioning checks on the test clock, the one meaning of the status bit, the received slope
// frame feeding its slope sensors, menus, the machine-file record, and the link under three
// threads at once.
#include "dovrel/machine_controllers/PowerCurber7700.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/machine_controllers/PowerCurberTestSupport.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace pc7700_test {

using curber_test::At;
using curber_test::Bytes;
using curber_test::DataOf;
using curber_test::Steer;

// Four words of 500 (0x01F4), low byte first. 500 is the centre of the 0 to 1000 command range, so
// this frame asks for no movement on any of its four words.
constexpr Bytes kNeutralElevation = {0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01};

// Joins two bytes of a frame, low byte first: 0x12, 0x02 gives 0x0212 = 530. The bytes are widened
// to int before the shift, so the high byte is not lost. The caller has to keep offset + 1 inside
// the data.
int Word(const Bytes& data, int offset)
{
  return data[offset] | (data[offset + 1] << 8);
}

// A slope frame of the curber: four words low byte first.
tagCAN_PACKET SlopeFrame(std::array<WORD, 4> words, DWORD id = 0x18FFB105)
{
  // The frame starts with eight data bytes, and the loop fills all of them. A test that wants a
  // short frame changes dlc afterwards.
  tagCAN_PACKET frame = CanFrame(id, CAN_FLAG_EXTENDED, 8, {});
  for (int i = 0; i < 4; ++i) {
    frame.data[2 * i] = static_cast<BYTE>(words[i] & 0xFF);
    frame.data[2 * i + 1] = static_cast<BYTE>(words[i] >> 8);
  }
  return frame;
}

// Opens the controller's protected parts to the tests: the clock, the port base, the frame
// handler, the connection state and the bus settings. Time then moves when a test moves it, so
// holds and timeouts can be checked to the millisecond.
class TestCurber : public CPowerCurber7700 {
public:
  TestCurber(CXMLMachineFile& file, const dovreltest::ManualClock& clock, bool paver = false)
      : CPowerCurber7700(file, paver)
  {
    // The clock is handed over by reference and has to outlive the curber. The short read wait
    // below keeps the link's reads from slowing the tests.
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  // Has to be set before OpenComms, so that the link opens on the ports of the test's own peer.
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  // Hands a frame to the decoder on the calling thread, without the bus. Its effects can be
  // checked on the next line, with no waiting.
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  // The sensors hand out readings only while their controller counts as connected.
  void MarkConnected() { SetControlCommsState(COMMS_CONNECTED); }
  int BitRate() const { return m_bitRate; }
  bool ExtendedIds() const { return m_extendedIds; }
};

// A machine file whose paver record names the 7700 as the slope source of the given slopes.
void NameAsSlopeSource(machinefile_test::TestMachineFile& file, bool cross, bool leftMain, bool rightMain)
{
  // Starts from a machine without any paver record, so the record added below holds just the names
  // chosen by the flags. With all three false the record exists but names no 7700.
  machinefile_test::Load(file, L"<Machine name=\"M\"></Machine>");
  XMLPaver paver;
  if (cross)
    paver.CrossSlopeSensor = CPowerCurber7700::kPaverSensorName;
  if (leftMain)
    paver.LeftMainSlopeSensor = CPowerCurber7700::kPaverSensorName;
  if (rightMain)
    paver.RightMainSlopeSensor = CPowerCurber7700::kPaverSensorName;
  // A failed ASSERT in a helper leaves the helper and not the test that called it. The failure is
  // still recorded.
  ASSERT_TRUE(file.ModifyRecord(paver, true));
}

// GoogleTest builds a new fixture for each test, so commands, counts and the clock start afresh.
// The link stays closed until a test calls Open, which lets some tests set options first and
// others work without a bus.
class PowerCurber7700Test : public ::testing::Test {
protected:
  PowerCurber7700Test() : curber_(file_, clock_) {}

  // Opens the link to the peer with both 3D sensors good.
  void Open(TestCurber& c)
  {
    // The order matters: the peer has to hold its ports before their base is passed on, and the
    // base has to be in place before the link opens.
    ASSERT_TRUE(peer_.Bound());
    c.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(c.OpenComms());
    c.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
    c.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  }
  void Open() { Open(curber_); }

  tagCAN_PACKET Next()
  {
    // A missing frame is recorded as a failure and replaced by a zeroed one, so the test carries
    // on without reading an empty optional. The identifier checks of the callers then fail as
    // well.
    std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }
  Bytes ElevationCycle(TestCurber& c)
  {
    // One cycle is sent and one frame is read, which keeps the peer's queue in step. A cycle sent
    // without reading its frame would leave that frame for the next call, where the identifier or
    // the data would no longer match.
    c.SendElevationData();
    const tagCAN_PACKET frame = Next();
    EXPECT_EQ(frame.id, 0x18FF013Du);
    EXPECT_EQ(frame.flags, CAN_FLAG_EXTENDED);
    return DataOf(frame);
  }
  Bytes SteeringCycle(TestCurber& c)
  {
    c.SendSteeringData();
    const tagCAN_PACKET frame = Next();
    EXPECT_EQ(frame.id, 0x18FF023Du);
    EXPECT_EQ(frame.flags, CAN_FLAG_EXTENDED);
    return DataOf(frame);
  }
  Bytes ElevationCycle() { return ElevationCycle(curber_); }
  Bytes SteeringCycle() { return SteeringCycle(curber_); }

  // The order of these members matters. The curber is built from the file and the clock, so both
  // are declared before it; members are destroyed in reverse order, so the curber goes first,
  // while file, clock and peer still exist.
  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dovreltest::ControllerBusPeer peer_;
  TestCurber curber_;
};

TEST_F(PowerCurber7700Test, IdentityBusAndBuiltFrames)
{
  EXPECT_EQ(curber_.Identifier(), CString(L"PowerCurber7700"));
  EXPECT_EQ(curber_.StringID(), 16147u);
  EXPECT_EQ(curber_.BitRate(), 4) << "250 kbit/s";
  EXPECT_TRUE(curber_.ExtendedIds());
  std::vector<BYTE> contents;
  curber_.GetPacketContents(contents);
  // The first eight bytes are the neutral elevation frame. The next eight are the steering frame:
  // 1, the status byte, a cross slope of 0 and two commands of 500. The last eight read 0xFF in an
  // object that has received nothing.
  EXPECT_EQ(contents, (std::vector<BYTE>{0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0xF4, 0x01, 0x01, 0x01, 0x00, 0x00,
                                         0xF4, 0x01, 0xF4, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(curber_.FrontAndRearControl());
  EXPECT_FALSE(curber_.SingleSideSteering());
  EXPECT_TRUE(curber_.CanDoSteerinGain());
  EXPECT_TRUE(curber_.EnableSlopeControl(false));
  EXPECT_EQ(curber_.WorkingWindow(), 0.0);
  // The in-radius gains are not the interface's to edit.
  curber_.SetCrossTrackRadiusGainFront(3.0);
  EXPECT_EQ(curber_.CrossTrackRadiusGainFront(), 1.0);
  EXPECT_TRUE(curber_.SeparateGainRaiseAndLower());
  EXPECT_TRUE(curber_.RaiseLowerIsFrontRear());
  EXPECT_FALSE(curber_.CanDoSideShift());
  EXPECT_FALSE(curber_.SetSlopeValveGain(5));
  EXPECT_EQ(curber_.ControlCommsState(), COMMS_DISCONNECTED);
  Open();
  EXPECT_EQ(curber_.ControlCommsState(), COMMS_CONNECTED);
  EXPECT_TRUE(curber_.CloseComms());
  EXPECT_EQ(curber_.ControlCommsState(), COMMS_DISCONNECTED);
  // The counts start at -1, so outputs that were left unwritten would sum to -3 and fail. Opening
  // and closing the link without a cycle counts no frame.
  int e = -1, s = -1, third = -1;
  curber_.GetPacketCounts(e, s, third);
  EXPECT_EQ(e + s + third, 0);
}

TEST_F(PowerCurber7700Test, ElevationCommandsAreCentredAndClamped)
{
  Open();
  struct Case {
    int position;
    double error;
    int offset; // of the command in the frame
    int command;
  };
  // The huge and undefined errors guard the conversion to an integer: 3000 x 1e300 fits a double
  // but no int, so it has to be limited before it is narrowed. A NaN passes no ordinary limit test
  // and has to end at the centre, 500.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Multipliers 3000, gains 1: v = 3000 e, 500 + v limited to 0..1000.
  const Case cases[] = {
      {3, 0.2, 0, 1000},   {0, -0.2, 2, 0},    {4, 0.0001, 4, 500}, {1, 0.01, 6, 530}, {1, -0.01, 6, 470},
      {3, 1e300, 0, 1000}, {0, -1e300, 2, 0},  {4, nan, 4, 500},    {3, 0.1667, 0, 1000},
      {0, -0.1666, 2, 1},
  };
  // The offset from the centre loses its fraction before 500 is added: 3000 x -0.1666 = -499.8
  // becomes -499, and the command is 1, where rounding would give 0. On the other side 3000 x
  // 0.1667 = 500.1 gives 1000.
  for (const Case& c : cases) {
    curber_.SetImplementElevation(At(c.position), c.error, true);
    EXPECT_EQ(Word(ElevationCycle(), c.offset), c.command) << c.position << " " << c.error;
  }
  // Position 2 (and any other) moves nothing.
  const Bytes before = ElevationCycle();
  curber_.SetImplementElevation(At(2), 0.1, true);
  curber_.SetImplementElevation(At(7), 0.1, true);
  EXPECT_EQ(ElevationCycle(), before);
  // The rear multiplier scales positions 0 and 1, the raise gain (front, hundredths) 3 and 4.
  curber_.SetElevationMultiplierRear(1000);
  EXPECT_TRUE(curber_.SetRaiseElevationValveGain(150));
  EXPECT_EQ(curber_.RaiseElevationValveGain(), 150);
  curber_.SetImplementElevation(At(0), 0.1, true);
  curber_.SetImplementElevation(At(4), 0.01, true);
  const Bytes data = ElevationCycle();
  // Position 0 uses the rear multiplier: 0.1 x 1000 = 100, so 600. Position 4 uses the front
  // multiplier and the raise gain of 150 hundredths: 0.01 x 3000 x 1.5 = 45, so 545.
  EXPECT_EQ(Word(data, 2), 600);
  EXPECT_EQ(Word(data, 4), 545);
  int e = 0, s = 0, third = -1;
  curber_.GetPacketCounts(e, s, third);
  // Ten cases, the cycle before and the cycle after the ignored positions, and the one with the
  // changed gains make 13 elevation frames.
  EXPECT_EQ(e, 13);
  EXPECT_EQ(third, 0);
}

TEST_F(PowerCurber7700Test, CrossSlopeIsTenThousandthsLowByteFirst)
{
  Open();
  struct Case {
    int position;
    double grade;
    BYTE low, high;
  };
  // A grade of 0.025 is 250 = 0x00FA, and -0.025 is -250 = 0xFF06 in two's complement. Grades of 5
  // and -5 would be 50000 and -50000, which a signed word cannot hold; they go out as 29999
  // (0x752F) and -29999 (0x8AD1).
  const Case cases[] = {{0, 0.025, 0xFA, 0x00}, {1, -0.025, 0x06, 0xFF}, {2, 5.0, 0x2F, 0x75},
                        {0, -5.0, 0xD1, 0x8A}, {1, 0.0, 0x00, 0x00}};
  for (const Case& c : cases) {
    // The setter takes an angle while the frame carries its tangent, hence the atan here.
    curber_.SetImplementCrossSlope(At(c.position), std::atan(c.grade), true);
    const Bytes data = SteeringCycle();
    EXPECT_EQ(data[2], c.low) << c.grade;
    EXPECT_EQ(data[3], c.high) << c.grade;
    EXPECT_EQ(data[0], 0x01);
  }
  // Positions beyond the implement's three are not its cross slope.
  curber_.SetImplementCrossSlope(At(3), std::atan(0.01), true);
  // The last case left the cross slope at 0. Had position 3 been taken, the low byte would be
  // 0x64, for 100 ten-thousandths.
  EXPECT_EQ(SteeringCycle()[2], 0x00);
}

TEST_F(PowerCurber7700Test, SteeringCommandFromCrossTrackLegAngleGainsAndReversing)
{
  Open();
  curber_.SetTrackLength(2.0); // half track 1 m
  curber_.SetCrossTrackMultiplierFront(1000);
  curber_.SetSteeringMultiplierFront(100);
  struct Case {
    int position;
    double crossTrack; // as the machine model sets it (kept negated)
    double legAngle;
    bool reversing;
    double steeringGain, crossTrackGain;
    int offset;
    int command;
  };
  // Front: atan2(0.1, 1) x 1000 = 99.67; rear (multipliers 1350 and 900): atan2(-0.2, 1) x 1350 = -266.5.
  const Case cases[] = {
      {4, -0.1, 0.0, false, 1.0, 1.0, 4, 599},  {4, -0.1, 0.05, false, 1.0, 1.0, 4, 604},
      {4, -0.1, 0.05, true, 1.0, 1.0, 4, 594},  {4, -0.1, 0.05, false, 2.0, 1.0, 4, 609},
      {4, -0.1, 0.0, false, 1.0, 0.5, 4, 549},  {4, -0.1, 0.05, false, 1.0, 0.5, 4, 604}, // in-radius gain 1
      {4, -100.0, 0.0, false, 1.0, 1.0, 4, 1000}, {4, 100.0, 0.0, false, 1.0, 1.0, 4, 0},
      {5, 0.2, 0.0, false, 1.0, 1.0, 6, 234},
  };
  // The command is 500 plus a cross-track part and a leg-angle part, with the fraction of their
  // sum dropped. The second case gives 99.67 + 0.05 x 100 = 104.67, so 604. Reversing turns the
  // sign of the leg angle: 99.67 - 5 = 94.67, so 594. A steering gain of 2 doubles the 5. With a
  // leg angle other than 0 the in-radius gain of 1 replaces the cross-track gain, so 0.5 changes
  // nothing there.
  for (const Case& c : cases) {
    curber_.SetReversing(c.reversing);
    curber_.SetSteeringGainFront(c.steeringGain);
    curber_.SetCrossTrackGainFront(c.crossTrackGain);
    curber_.SetCrossTrackError(Steer(c.position), c.crossTrack);
    // The command is formed when the leg angle arrives.
    curber_.SetLegAngle(Steer(c.position), c.legAngle);
    EXPECT_EQ(Word(SteeringCycle(), c.offset), c.command) << c.position << " " << c.crossTrack << " " << c.legAngle;
  }
  // Reversing: the leg angle is kept as used.
  curber_.SetReversing(true);
  curber_.SetLegAngle(Steer(4), 0.05);
  // These start at the opposite of what is expected below, so an output that is not written fails
  // the check.
  bool a[8], stopped = true, reversing = false;
  double r[4], velocity = 0;
  curber_.SetVelocity(1.5);
  curber_.GetDiagnosticData(r[0], r[1], r[2], r[3], a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], velocity,
                            stopped, reversing);
  EXPECT_TRUE(reversing);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(velocity, 1.5);
  // Other positions steer nothing.
  const Bytes before = SteeringCycle();
  curber_.SetCrossTrackError(Steer(3), 1.0);
  curber_.SetLegAngle(Steer(3), 0.2);
  EXPECT_EQ(SteeringCycle(), before);
}

TEST_F(PowerCurber7700Test, LostPzGPSHoldsItsSideAtNeutralThenReportsTheError)
{
  // The left side alone is watched, which lets the right side's commands show that a hold stays on
  // its own side.
  curber_.SetUsingpzGPS(true, false);
  Open();
  curber_.SetImplementElevation(At(3), 0.01, true);
  curber_.SetImplementElevation(At(4), 0.01, true);
  // Words of 530, 500, 530, 500: the two front commands at 500 + 3000 x 0.01, and the two rear
  // ones untouched.
  const Bytes commands = {0x12, 0x02, 0xF4, 0x01, 0x12, 0x02, 0xF4, 0x01};
  // Right after opening, a pzGPS that was never on counts as run out: no hold, an error.
  EXPECT_EQ(ElevationCycle(), commands);
  // An old slope frame clears the status bit too. Receiving one now keeps its age out of the
  // result, so a 0 below comes from the elevation.
  curber_.Receive(SlopeFrame({0, 0, 0, 0}));
  curber_.SetImplementCrossSlope(At(0), 0.0, true);
  EXPECT_EQ(SteeringCycle()[1] & 1, 0) << "elevation error";

  curber_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  EXPECT_EQ(ElevationCycle(), commands);
  EXPECT_EQ(SteeringCycle()[1] & 1, 1);
  const DWORD lastOn = clock_.TickCount();
  curber_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
  // The slope frame arrives at 999 ms, so at 1999 ms it is 1000 ms old and still counts as fresh.
  // One millisecond later it would not, which is why another is received at 2000 ms.
  clock_.Set(lastOn + 999);
  curber_.Receive(SlopeFrame({0, 0, 0, 0}));
  clock_.Set(lastOn + 1999);
  // The left front command goes to 500 during the hold while the right front one stays at 530. The
  // last held millisecond is 1999; at 2000 ms the hold ends and the error takes its place.
  EXPECT_EQ(ElevationCycle(), (Bytes{0xF4, 0x01, 0xF4, 0x01, 0x12, 0x02, 0xF4, 0x01}));
  EXPECT_EQ(SteeringCycle()[1] & 1, 1) << "a hold is no error";
  // The command is set again so that the 530 expected after the hold does not depend on what the
  // hold left in the frame.
  curber_.SetImplementElevation(At(3), 0.01, true);
  clock_.Set(lastOn + 2000);
  curber_.Receive(SlopeFrame({0, 0, 0, 0}));
  EXPECT_EQ(ElevationCycle(), commands);
  EXPECT_EQ(SteeringCycle()[1] & 1, 0);
  // The right side is not watched without the second use flag; 0 switches the check off.
  curber_.SetNopzTimeout(0);
  EXPECT_EQ(ElevationCycle(), commands);
  // The left pzGPS is still off. The bit that was 0 a moment ago comes back to 1 because a timeout
  // of 0 ends the check itself.
  EXPECT_EQ(SteeringCycle()[1] & 1, 1);
}

TEST_F(PowerCurber7700Test, Lost3DSensorHoldsElevationAndSteeringForTwoSeconds)
{
  Open();
  curber_.SetImplementElevation(At(0), 0.01, true);
  curber_.SetImplementElevation(At(1), 0.01, true);
  curber_.SetCrossTrackError(Steer(4), -0.1);
  curber_.SetLegAngle(Steer(4), 0.0); // 500 + atan2(0.1, 0.953) x 1350 = 641
  EXPECT_EQ(ElevationCycle(), (Bytes{0xF4, 0x01, 0x12, 0x02, 0xF4, 0x01, 0x12, 0x02}));
  Bytes steering = SteeringCycle();
  EXPECT_EQ(Word(steering, 4), 641);
  // The grace runs from the last moment the sensor was reported good, so the tick is taken before
  // it is reported lost.
  const DWORD lastGood = clock_.TickCount();
  curber_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  curber_.SetLegAngle(Steer(4), 0.1); // a new command while the sensor is out
  clock_.Set(lastGood + 1999);
  curber_.Receive(SlopeFrame({0, 0, 0, 0}));
  // Losing the right sensor puts the right rear command at neutral and leaves the left rear at
  // 530. Steering has no sides, so one lost sensor is enough to hold it.
  EXPECT_EQ(ElevationCycle(), (Bytes{0xF4, 0x01, 0x12, 0x02, 0xF4, 0x01, 0xF4, 0x01}));
  steering = SteeringCycle();
  EXPECT_EQ(Word(steering, 4), 641) << "the last good command";
  EXPECT_EQ(steering[1] & 1, 1);
  // Past the grace the frame goes out with the command it holds, and the error is reported.
  curber_.SetImplementElevation(At(1), 0.01, true);
  curber_.SetLegAngle(Steer(4), 0.1);
  clock_.Set(lastGood + 2000);
  curber_.Receive(SlopeFrame({0, 0, 0, 0}));
  EXPECT_EQ(ElevationCycle(), (Bytes{0xF4, 0x01, 0x12, 0x02, 0xF4, 0x01, 0x12, 0x02}));
  steering = SteeringCycle();
  // The leg angle set after the loss now counts: 141.1 from the cross track plus 0.1 x 900 gives
  // 231.1, so 731.
  EXPECT_EQ(Word(steering, 4), 731);
  EXPECT_EQ(steering[1] & 1, 0);

  // Good again: stopped sends neutral elevation, steering stopped freezes the commands.
  curber_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  EXPECT_EQ(Word(SteeringCycle(), 4), 731);
  curber_.SetStopped(true);
  EXPECT_EQ(ElevationCycle(), kNeutralElevation);
  curber_.SetStopped(false);
  curber_.SetSteeringStopped(true);
  // Without the freeze this leg angle would bring the command back to 641. Elevation and steering
  // stop differently: one goes to neutral, the other keeps its last command.
  curber_.SetLegAngle(Steer(4), 0.0);
  steering = SteeringCycle();
  EXPECT_EQ(Word(steering, 4), 731);
  EXPECT_EQ(steering[1] & 1, 0) << "steering stopped";
}

// Bit 0 of the status byte means "all is well", whichever order the machine model calls the
// cross slope, the elevation cycle and the steering cycle in.
TEST_F(PowerCurber7700Test, StatusBitHasOneMeaningInEitherCallingOrder)
{
  machinefile_test::TestMachineFile file;
  NameAsSlopeSource(file, true, false, false);
  struct Case {
    const char* what;
    bool lose3D, steeringStopped, badWord, staleFrame;
    int bit;
  };
  const Case cases[] = {
      {"all well", false, false, false, false, 1},        {"elevation error", true, false, false, false, 0},
      {"steering stopped", false, true, false, false, 0}, {"slope error", false, false, true, false, 0},
      {"old slope frame", false, false, false, true, 0},
  };
  for (const Case& c : cases) {
    for (bool crossSlopeFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (crossSlopeFirst ? ", cross slope first" : ", elevation first"));
      // Each case and order gets its own peer and curber, so no command, hold or queued frame
      // carries over. The fixture's clock is shared and keeps moving forward, which is harmless
      // because the slope frame below is received anew each time.
      dovreltest::ControllerBusPeer peer;
      ASSERT_TRUE(peer.Bound());
      TestCurber curber(file, clock_);
      curber.UpdateParametersFromXML(file);
      curber.UsePortBase(peer.PortBase());
      ASSERT_TRUE(curber.OpenComms());
      // A sensor that was not good at any time since opening gets no two-second grace, so the
      // error shows at once without moving the clock.
      curber.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, !c.lose3D);
      curber.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
      curber.SetSteeringStopped(c.steeringStopped);
      // Off the paver, word 2 carries the cross slope. 0x0FA1 is 0x0FA0 with its lowest bit set,
      // an error flag, so the two cases differ in the flag and not in the slope.
      curber.Receive(SlopeFrame({0, 0, static_cast<WORD>(c.badWord ? 0x0FA1 : 0x0FA0), 0}));
      if (c.staleFrame)
        clock_.Advance(1001);
      if (crossSlopeFirst)
        curber.SetImplementCrossSlope(At(0), 0.01, true);
      curber.SendElevationData();
      if (!crossSlopeFirst)
        curber.SetImplementCrossSlope(At(0), 0.01, true);
      curber.SendSteeringData();
      // In both orders the elevation cycle comes before the steering cycle, so the first frame is
      // taken out of the way to reach the second.
      std::optional<tagCAN_PACKET> elevation = peer.NextFrame();
      std::optional<tagCAN_PACKET> steering = peer.NextFrame();
      ASSERT_TRUE(elevation && steering);
      ASSERT_EQ(steering->id, 0x18FF023Du);
      EXPECT_EQ(steering->data[1], c.bit) << "bits 1 to 7 stay 0";
      EXPECT_EQ(steering->data[0], 1);
    }
  }
}

TEST_F(PowerCurber7700Test, SlopeFrameFeedsTheSensorsTheMachineFileNames)
{
  machinefile_test::TestMachineFile file;
  NameAsSlopeSource(file, true, true, true);
  TestCurber paver(file, clock_, true);
  paver.UpdateParametersFromXML(file);
  // Needed for GetSlope further down. SlopeValid does not depend on it, as the checks on curbers
  // that are not marked connected show.
  paver.MarkConnected();
  // Sensors are found by axis and mount. The name passed in does not matter here: "x" still finds
  // the secondary sensor, and any mount finds the first main one.
  CSlopeSensor* a = paver.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_IMPLEMENT);
  CSlopeSensor* b = paver.GetSlopeSensor(SLOPE_AXIS_MAIN, L"x", SLOPE_MOUNT_IMPLEMENT_SECONDARY);
  CSlopeSensor* c = paver.GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_BODY);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(paver.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_ANY), a);
  EXPECT_EQ(paver.GetSlopeSensor(SLOPE_AXIS_NONE, L"", SLOPE_MOUNT_IMPLEMENT), nullptr);
  std::vector<CSlopeSensor*> all;
  paver.GetSlopeSensors(all);
  EXPECT_EQ(all, (std::vector<CSlopeSensor*>{c, a, b}));
  EXPECT_EQ(a->Name(), CString(L"Power Curber Slope Sensor"));
  EXPECT_EQ(b->MountPoint(), SLOPE_MOUNT_IMPLEMENT_SECONDARY);
  EXPECT_EQ(c->Axis(), SLOPE_AXIS_CROSS);

  struct Case {
    std::array<WORD, 4> words;
    DWORD id;
    WORD dlc;
    bool taken;
    bool aValid, bValid, cValid;
  };
  // Paver: word 0 right main (B), word 1 left main (A), word 3 cross (C).
  const Case cases[] = {
      {{0x0320, 0x0FA0, 0x1111, 0x0190}, 0x18FFB105, 8, true, true, true, true},
      {{0x0320, 0x0FA1, 0x1111, 0x0190}, 0x18FFB1FE, 8, true, false, true, true},
      {{0x0322, 0x0FA0, 0x1111, 0x0193}, 0x18FFB100, 8, true, true, false, false},
      {{0x0000, 0x0000, 0x0000, 0x0000}, 0x18FFB205, 8, false, true, false, false},
      {{0x0000, 0x0000, 0x0000, 0x0000}, 0x18FEB105, 8, false, true, false, false},
      {{0x0000, 0x0000, 0x0000, 0x0000}, 0x18FFB105, 7, false, true, false, false},
  };
  double lastA = 0.0;
  int n = 0;
  for (const Case& k : cases) {
    tagCAN_PACKET frame = SlopeFrame(k.words, k.id);
    frame.dlc = k.dlc;
    // The seed is the raw memory of the frame, taken after dlc is set so that the short frame is
    // kept as well. Seeds are numbered from 0, while the trace below shows the count already
    // raised, from 1.
    testsupport::LeaveFuzzSeed("cancontrollerframe", "pc7700_" + std::to_string(n++),
                               std::string(reinterpret_cast<const char*>(&frame), sizeof frame));
    paver.Receive(frame);
    SCOPED_TRACE(std::to_string(n));
    EXPECT_EQ(a->SlopeValid(), k.aValid);
    EXPECT_EQ(b->SlopeValid(), k.bValid);
    EXPECT_EQ(c->SlopeValid(), k.cValid);
    double r[4], velocity;
    bool bits[8], stopped, reversing;
    paver.GetDiagnosticData(r[0], r[1], r[2], r[3], bits[0], bits[1], bits[2], bits[3], bits[4], bits[5],
                            bits[6], bits[7], velocity, stopped, reversing);
    if (k.taken) {
      for (int w = 0; w < 4; ++w) {
        // The upper 14 bits are the grade in ten-thousandths, the lower two are flags. 0x0190 =
        // 400, and 400 >> 2 = 100, which is atan(0.01). Word 2 feeds no sensor on the paver but
        // still appears in the diagnostics.
        EXPECT_DOUBLE_EQ(r[w], std::atan((k.words[w] >> 2) / 10000.0)) << w;
        EXPECT_EQ(bits[2 * w], (k.words[w] & 1) != 0) << w;
        EXPECT_EQ(bits[2 * w + 1], (k.words[w] & 2) != 0) << w;
      }
    }
    // The refused frames also pass through here, with A still valid. Their zero words must not
    // replace its reading, so the last value stays that of 0x0FA0.
    if (k.aValid) {
      ASSERT_TRUE(a->GetSlope(lastA));
    }
  }
  EXPECT_DOUBLE_EQ(lastA, std::atan(0.1)) << "0x0FA0: n = 1000";

  // Off the paver only the cross slope is fed, from word 2.
  TestCurber curber(file, clock_, false);
  curber.UpdateParametersFromXML(file);
  curber.MarkConnected();
  CSlopeSensor* cross = curber.GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_IMPLEMENT);
  CSlopeSensor* left = curber.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_IMPLEMENT);
  // Words 0 and 3 carry error flags and word 1 a good slope. The cross slope is valid at 0x0190 >>
  // 2 = 100 ten-thousandths, so neither flag reached it, and the left sensor stays without a
  // reading.
  curber.Receive(SlopeFrame({0x0FA1, 0x0FA0, 0x0190, 0x0003}));
  double slope = 0.0;
  EXPECT_TRUE(cross->SlopeValid());
  ASSERT_TRUE(cross->GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, std::atan(0.01));
  EXPECT_FALSE(left->SlopeValid()) << "not fed";

  // A paver record that names no 7700, or none at all, feeds no sensor.
  machinefile_test::TestMachineFile none;
  NameAsSlopeSource(none, false, false, false);
  machinefile_test::TestMachineFile bare;
  machinefile_test::Load(bare, L"<Machine name=\"M\"></Machine>");
  // One file has a paver record with empty names, the other has no paver record. The list of
  // sensors may be empty or not; what counts is that a good frame makes none of them valid.
  for (machinefile_test::TestMachineFile* f : {&none, &bare}) {
    TestCurber unnamed(*f, clock_, true);
    unnamed.UpdateParametersFromXML(*f);
    unnamed.Receive(SlopeFrame({0x0FA0, 0x0FA0, 0x0FA0, 0x0FA0}));
    std::vector<CSlopeSensor*> sensors;
    unnamed.GetSlopeSensors(sensors);
    for (CSlopeSensor* s : sensors)
      EXPECT_FALSE(s->SlopeValid());
  }
}

TEST_F(PowerCurber7700Test, ReadingsOlderThanASecondMakeTheirSensorsInvalid)
{
  machinefile_test::TestMachineFile file;
  NameAsSlopeSource(file, true, true, false);
  TestCurber paver(file, clock_, true);
  paver.UpdateParametersFromXML(file);
  CSlopeSensor* a = paver.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_IMPLEMENT);
  CSlopeSensor* c = paver.GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_IMPLEMENT);
  const DWORD received = clock_.TickCount();
  // Word 1 feeds the left main sensor and word 3 the cross slope, both without flags.
  paver.Receive(SlopeFrame({0, 0x0FA0, 0, 0x0FA0}));
  ASSERT_TRUE(a->SlopeValid() && c->SlopeValid());
  struct Step {
    DWORD after;
    void (CPowerCurber7700::*cycle)();
    bool valid;
  };
  // A reading 1000 ms old is still good, one of 1001 ms is not. Age is judged when a cycle runs,
  // and both cycles do it, so either is enough. The link is not open here: the check does not
  // depend on a frame going out.
  const Step steps[] = {{1000, &CPowerCurber7700::SendElevationData, true},
                        {1001, &CPowerCurber7700::SendSteeringData, false},
                        {1500, &CPowerCurber7700::SendElevationData, false}};
  for (const Step& s : steps) {
    clock_.Set(received + s.after);
    (paver.*s.cycle)();
    EXPECT_EQ(a->SlopeValid(), s.valid) << s.after;
    EXPECT_EQ(c->SlopeValid(), s.valid) << s.after;
  }
  // The next frame makes them valid again.
  paver.Receive(SlopeFrame({0, 0x0FA0, 0, 0x0FA0}));
  paver.SendElevationData();
  EXPECT_TRUE(a->SlopeValid() && c->SlopeValid());
}

TEST_F(PowerCurber7700Test, MenuEntryAndKeypadEditTheTimeout)
{
  std::vector<MenuTree> menus;
  // The identifier is used up even when no entry is added, so the numbers of whatever follows do
  // not shift when a pzGPS is switched on.
  EXPECT_EQ(curber_.GetControlMenuIDs(100, menus), 101);
  EXPECT_TRUE(menus.empty()) << "no pzGPS in use";
  curber_.SetUsingpzGPS(false, true);
  EXPECT_EQ(curber_.GetControlMenuIDs(100, menus), 101);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 100u);
  EXPECT_EQ(menus[0].text, CString(L"OK pz Loss Time"));
  EXPECT_EQ(menus[0].groupText, CString(L"pzGPS"));

  struct Case {
    const wchar_t* typed;
    int result;
    DWORD timeout;
    bool changed;
  };
  // The user types seconds and the timeout is kept in milliseconds. Text that is no number, a
  // negative number and a cancelled keypad leave the 3000 of the first case in place and report no
  // change. 0 is accepted.
  const Case cases[] = {{L"3", IDOK, 3000, true},
                        {L"x", IDOK, 3000, false},
                        {L"-1", IDOK, 3000, false},
                        {L"9", IDCANCEL, 3000, false},
                        {L"0", IDOK, 0, true}};
  curber_.SetNopzTimeout(2500);
  CWnd* window = nullptr;
  UINT result = 0;
  ASSERT_TRUE(curber_.MenuRequest(100, &window, nullptr, 0, result));
  // 2500 ms is shown in whole seconds, with the rest dropped.
  EXPECT_EQ(dynamic_cast<CNumericKeypad*>(window)->m_text, CString(L"2"));
  for (const Case& c : cases) {
    // The first case uses the keypad opened above. Ending a request finishes with its keypad, so
    // the pointer is cleared and the next case asks for a new one.
    if (!window) {
      ASSERT_TRUE(curber_.MenuRequest(100, &window, nullptr, 0, result));
    }
    auto* keypad = dynamic_cast<CNumericKeypad*>(window);
    ASSERT_NE(keypad, nullptr);
    keypad->m_text = c.typed;
    bool changed = false;
    EXPECT_TRUE(curber_.EndMenuRequest(100, c.result, changed));
    EXPECT_EQ(curber_.NopzTimeout(), c.timeout) << testing::PrintToString(std::wstring(c.typed));
    EXPECT_EQ(changed, c.changed);
    window = nullptr;
  }
  bool changed = false;
  // The curber owns identifier 100 alone. Its neighbours on both sides are turned down, so that
  // another owner can handle them.
  EXPECT_FALSE(curber_.MenuRequest(101, &window, nullptr, 0, result));
  EXPECT_FALSE(curber_.EndMenuRequest(99, IDOK, changed));
}

TEST_F(PowerCurber7700Test, MachineFileRecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    TestCurber saved(first, clock_);
    EXPECT_EQ(saved.ElevationMultiplierFront(), 3000) << "the object's own defaults";
    EXPECT_DOUBLE_EQ(saved.TrackLength(), 1.906);
    // Reading a file without a record still overwrites the object's values: the track length goes
    // from 1.906 to 1.0 and the front elevation multiplier from 3000 to 5000.
    saved.UpdateParametersFromXML(first); // no record: the record's defaults
    EXPECT_EQ(saved.NopzTimeout(), 2000u);
    EXPECT_EQ(saved.TrackLength(), 1.0);
    EXPECT_EQ(saved.ElevationMultiplierFront(), 5000);
    EXPECT_EQ(saved.CrossTrackMultiplierRear(), 2000);
    EXPECT_EQ(saved.SteeringMultiplierFront(), 1500);
    // No two of these values are alike, so a field that is dropped, or swapped between front and
    // rear, shows up after loading.
    saved.SetNopzTimeout(3000);
    saved.SetTrackLength(1.5);
    saved.SetElevationMultiplierFront(1200);
    saved.SetElevationMultiplierRear(800);
    saved.SetCrossTrackMultiplierFront(1100);
    saved.SetSteeringMultiplierRear(700);
    saved.SetSteeringGainRear(0.75);
    saved.SetCrossTrackGainFront(0.5);
    saved.SetLowerElevationValveGain(125);
    saved.BuildXML(first);
  }
  const std::wstring written = first.Text();
  // The first curber is gone by now, so what this one holds can have come through the file alone.
  TestCurber loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.NopzTimeout(), 3000u);
  EXPECT_EQ(loaded.TrackLength(), 1.5);
  EXPECT_EQ(loaded.ElevationMultiplierFront(), 1200);
  EXPECT_EQ(loaded.ElevationMultiplierRear(), 800);
  EXPECT_EQ(loaded.CrossTrackMultiplierFront(), 1100);
  EXPECT_EQ(loaded.SteeringMultiplierRear(), 700);
  EXPECT_EQ(loaded.SteeringGainRear(), 0.75);
  EXPECT_EQ(loaded.CrossTrackGainFront(), 0.5);
  EXPECT_EQ(loaded.LowerElevationValveGain(), 125);
  XMLPowerCurber record;
  ASSERT_TRUE(first.ExtractRecord(record));
  EXPECT_EQ(record.Multipliers.ElevationRear, 800.0);
  // The lower gain of 125 hundredths is stored as a factor of 1.25 in the rear gain's field, since
  // raise and lower take the places of front and rear.
  EXPECT_EQ(record.Multipliers.ElevationGainRear, 1.25);

  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  // Writing a second time has to replace the record and not add another one beside it.
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written) << "written over itself";
}

// The machine thread sends every cycle while the receive thread decodes slope frames and the UI
// thread reads the frames' bytes and the received values: no frame is ever sent or read half
// patched.
TEST_F(PowerCurber7700Test, ThreeThreadsNeverSeeATornFrame)
{
  machinefile_test::TestMachineFile file;
  NameAsSlopeSource(file, true, true, true);
  TestCurber curber(file, clock_, true);
  curber.UpdateParametersFromXML(file);
  Open(curber);
  // With a half track of 1 m and a multiplier of 10000, a cross-track error of 10 m is far beyond
  // the limits: about 14711 either way. The steering command is therefore 0 or 1000 and nothing
  // between.
  curber.SetTrackLength(2.0);
  curber.SetCrossTrackMultiplierFront(10000);
  // One cycle first, so the page never reads the neutral commands the frames are built with.
  curber.SetImplementElevation(At(3), 1.0, true);
  curber.SetCrossTrackError(Steer(4), 10.0);
  curber.SetLegAngle(Steer(4), 0.0);
  curber.SendElevationData();
  curber.SendSteeringData();
  constexpr int kFrames = 300;
  std::atomic<int> decoded{0};
  std::atomic<bool> done{false};
  // 0 and 1000 (0x03E8) differ in both bytes. A mix of old and new bytes reads as 232 (0x00E8) or
  // 768 (0x0300), so a torn word cannot pass for a whole one.
  auto valid = [](BYTE low, BYTE high) {
    const int word = low | (high << 8);
    return word == 0 || word == 1000;
  };
  std::thread box([&] {
    for (int i = 0; i < kFrames; ++i) {
      // Word 0 carries i above its two flag bits, so the slope read back names the frame: i = 25
      // is sent as 100 and read as atan(0.0025). Sender and decoder use the same formula, which
      // makes the exact comparison below possible. Waiting for each frame keeps them from piling
      // up.
      peer_.Send(SlopeFrame({static_cast<WORD>(i * 4), 0x0FA0, static_cast<WORD>(i & 3), 0x0190},
                            0x18FFB100 + (i & 0xFF)));
      double r[4], velocity;
      bool bits[8], stopped, reversing;
      testsupport::WaitFor(
          [&] {
            curber.GetDiagnosticData(r[0], r[1], r[2], r[3], bits[0], bits[1], bits[2], bits[3], bits[4],
                                     bits[5], bits[6], bits[7], velocity, stopped, reversing);
            return r[0] == std::atan(i / 10000.0);
          },
          10s, 0ms);
      ++decoded;
    }
  });
  std::atomic<int> torn{0};
  std::atomic<int> tornOnTheBus{0};
  std::thread page([&] {
    std::vector<BYTE> contents;
    while (!done) {
      curber.GetPacketContents(contents);
      // Bytes 0 and 1 are the left front elevation command. Bytes 12 and 13 are the front steering
      // command, at offset 4 of the second frame.
      if (!valid(contents[0], contents[1]) || !valid(contents[12], contents[13]))
        ++torn;
      int e, s, t;
      curber.GetPacketCounts(e, s, t);
      // Writes a parameter while the machine thread uses it. An error of 1.0 goes past the limits
      // with this multiplier as with the record's default of 5000, so the expected commands stay 0
      // and 1000.
      curber.SetElevationMultiplierFront(3000);
    }
  });
  std::thread bus([&] {
    for (;;) {
      std::optional<tagCAN_PACKET> frame = peer_.NextFrame(5); // a short look: the thread ends soon after done
      if (!frame) {
        // The thread leaves when it finds no frame and the end is signalled, so frames still
        // queued at that moment are checked too.
        if (done)
          return;
        continue;
      }
      const BYTE at = frame->id == 0x18FF013Du ? 0 : 4;
      if (!valid(frame->data[at], frame->data[at + 1]))
        ++tornOnTheBus;
    }
  });
  // The machine thread: the left front and front steering commands flip between their limits.
  for (int cycle = 0; cycle < 100000 && decoded < kFrames; ++cycle) {
    clock_.Advance(100);
    const double sign = cycle % 2 ? 1.0 : -1.0;
    curber.SetImplementElevation(At(3), sign, true);
    curber.SetImplementCrossSlope(At(0), 0.01 * sign, true);
    curber.SendElevationData();
    curber.SetCrossTrackError(Steer(4), sign * 10.0);
    // Comes after the cross-track error because the leg angle forms the command, and before the
    // steering cycle that sends it.
    curber.SetLegAngle(Steer(4), 0.0);
    curber.SendSteeringData();
  }
  // The sender is joined first, and page and bus are told to stop after that, so they watch for as
  // long as frames arrive. All three use the curber or the peer and have to end before the link
  // closes; a std::thread destroyed while still joinable would end the program.
  box.join();
  done = true;
  page.join();
  bus.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(tornOnTheBus.load(), 0);
  EXPECT_EQ(decoded.load(), kFrames);
  curber.CloseComms();
}

} // namespace pc7700_test
