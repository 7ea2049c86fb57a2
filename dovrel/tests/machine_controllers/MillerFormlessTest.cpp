// The Miller formless paver controller on the Moba protocol: its words in the control frames by
// position and paver mode (clamped), the slopes, the steering law, the send cycle with its bad
// cycles and positioning checks on the test clock, the paver's slope frame feeding its sensor,
// the per-side lamps, menus, the machine-file record, and the link under three threads.
#include "dovrel/machine_controllers/MillerFormless.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ControllerFrames.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

// A named namespace: the test files are compiled together.
namespace miller_test {

using namespace std::chrono_literals;
using Bytes = dovreltest::FrameBytes;
using dovreltest::At;
using dovreltest::DataOf;
using dovreltest::Steer;

// The paver's slope frame: tan(slope) x 10000, high byte first in bytes 1-2.
tagCAN_PACKET SlopeFrame(int value, DWORD id = 0x96, WORD flags = 0, WORD dlc = 8)
{
  const auto word = static_cast<WORD>(static_cast<std::int16_t>(value));
  return CanFrame(id, flags, dlc, {0x11, static_cast<BYTE>(word >> 8), static_cast<BYTE>(word & 0xFF), 0x22});
}

class TestMiller : public CMillerFormless {
public:
  TestMiller(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CMillerFormless(file)
  {
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  // Everything the machine model reports good on both sides.
  void AllGood()
  {
    for (int side : {0, 1}) {
      Set3DSensorOK(At(side), true);
      SetGPSOn(At(side), true, false);
      Set5OrMoreSatellites(At(side), true);
      SetpzGPSOn(At(side), true);
    }
  }
  Bytes Front() const { return DataOf(FrameCopy(MOBA_CONTROL_FRONT)); }
  Bytes Rear() const { return DataOf(FrameCopy(MOBA_CONTROL_REAR)); }
  Bytes Thickness() const { return DataOf(FrameCopy(MOBA_ELEVATION_THICKNESS)); }
};

struct Counts {
  int front = 0, rear = 0, thickness = 0, error = 0, received = 0, stationing = 0;
  bool operator==(const Counts&) const = default;
};

Counts CountsOf(CMillerFormless& m)
{
  Counts c;
  m.GetPacketCounts(c.front, c.rear, c.thickness, c.error, c.received, c.stationing);
  return c;
}

// A signed word of a frame, high byte first.
int WordAt(const Bytes& data, int at)
{
  return static_cast<std::int16_t>((data[at] << 8) | data[at + 1]);
}

class MillerFormlessTest : public ::testing::Test {
protected:
  MillerFormlessTest() : miller_(file_, clock_) {}

  void Open(TestMiller& m)
  {
    ASSERT_TRUE(peer_.Bound());
    m.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(m.OpenComms());
    m.AllGood();
  }
  void Open() { Open(miller_); }
  tagCAN_PACKET Next()
  {
    std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }
  // The kinds (byte 0) of the frames one steering cycle sent, up to a marker frame.
  std::vector<int> CycleKinds(TestMiller& m)
  {
    clock_.Advance(100);
    m.SendSteeringData();
    m.SendInfoPacket(); // the marker: this controller never sends it otherwise
    std::vector<int> kinds;
    for (;;) {
      const tagCAN_PACKET frame = Next();
      if (frame.data[0] == 6 || frame.dlc == 0)
        return kinds;
      kinds.push_back(frame.data[0]);
    }
  }
  std::vector<int> CycleKinds() { return CycleKinds(miller_); }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dovreltest::ControllerBusPeer peer_;
  TestMiller miller_;
};

const std::vector<int> kFrontAndRear = {1, 3};
const std::vector<int> kNothing = {};

TEST_F(MillerFormlessTest, IdentityAndFixedAnswers)
{
  EXPECT_EQ(miller_.Identifier(), CString(L"MillerFormless"));
  EXPECT_EQ(CMillerFormless::StaticIdentifier(), CString(L"MillerFormless"));
  EXPECT_EQ(miller_.StringID(), 15879u);
  EXPECT_TRUE(miller_.SingleSideSteering());
  EXPECT_TRUE(miller_.CanDoSteerinGain());
  EXPECT_TRUE(miller_.SeparateGainRaiseAndLower());
  EXPECT_TRUE(miller_.RaiseLowerIsFrontRear());
  EXPECT_TRUE(miller_.EnableSlopeControl());
  EXPECT_FALSE(miller_.CanDoSideShift());
  EXPECT_FALSE(miller_.SetSlopeValveGain(5));
  EXPECT_EQ(miller_.WorkingWindow(), 0.0);
  EXPECT_EQ(miller_.RadiusForwardPosition(), 0.0);
  EXPECT_EQ(miller_.GetElevationSensor(SensorMountPoint{}), nullptr);
  EXPECT_FALSE(miller_.DoMatch(SensorMountPoint{}));
  EXPECT_EQ(miller_.ElevationOffset(SensorMountPoint{}), GEO_UNSET);
  EXPECT_EQ(miller_.ElevationSetpoint(SensorMountPoint{}), GEO_UNSET);
  EXPECT_EQ(miller_.SetElevationOnGrade(SensorMountPoint{}, 1.0), GEO_UNSET);
  EXPECT_TRUE(miller_.SystemError().IsEmpty());
  EXPECT_EQ(miller_.ControlCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(miller_.FrontAndRearControl());
  miller_.SetPaverMode(true);
  EXPECT_TRUE(miller_.FrontAndRearControl());
  EXPECT_EQ(miller_.StateByte(), 1);
  miller_.SetPaverMode(false);
  EXPECT_EQ(miller_.StateByte(), 0);
  // Valve gains are the elevation gains in hundredths.
  EXPECT_EQ(miller_.RaiseElevationValveGain(), 100);
  EXPECT_TRUE(miller_.SetRaiseElevationValveGain(150));
  EXPECT_TRUE(miller_.SetLowerElevationValveGain(75));
  EXPECT_EQ(miller_.RaiseElevationValveGain(), 150);
  EXPECT_EQ(miller_.LowerElevationValveGain(), 75);
  miller_.SetTrackLength(3.0);
  EXPECT_EQ(miller_.TrackLength(), 3.0);
  miller_.SetSteeringMultiplierRear(1234);
  EXPECT_EQ(miller_.SteeringMultiplierRear(), 1234);
}

// Elevation errors go into the control frames by position, scaled by the pair's multiplier and
// gain; paver mode uses four words. Nothing is written unless both 3D sensors are good and GPS
// is good on both sides.
TEST_F(MillerFormlessTest, ElevationWordsByPositionAndPaverMode)
{
  struct Case {
    bool paver;
    int position;
    double error;
    bool front;
    int at;   // 0: ignored
    int word; // multiplier 5000, front gain 1.5, rear gain 1
  };
  const Case cases[] = {
      {false, 0, 0.01, false, 1, 50},      {false, 2, -0.01, false, 1, -50}, {false, 1, 0.01, true, 1, 75},
      {false, 3, 0.01, true, 0, 0},        {false, 4, 0.01, true, 0, 0},     {false, 1, 20.0, true, 1, 29999},
      {false, 0, -20.0, false, 1, -29999}, {true, 0, 0.01, false, 1, 50},    {true, 1, 0.01, false, 3, 50},
      {true, 3, 0.01, true, 1, 75},        {true, 4, 0.01, true, 3, 75},     {true, 2, 0.01, false, 0, 0},
      {true, 4, -7.0, true, 3, -29999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paver << " p" << c.position << " " << c.error);
    dovreltest::ManualClock clock;
    TestMiller m(file_, clock);
    m.SetRaiseElevationValveGain(150);
    m.SetPaverMode(c.paver);
    m.AllGood();
    const Bytes frontBefore = m.Front(), rearBefore = m.Rear();
    m.SetImplementElevation(At(c.position), c.error, false);
    const Bytes front = m.Front(), rear = m.Rear();
    if (c.at == 0) {
      EXPECT_EQ(front, frontBefore);
      EXPECT_EQ(rear, rearBefore);
      continue;
    }
    EXPECT_EQ(WordAt(c.front ? front : rear, c.at), c.word);
    EXPECT_EQ(c.front ? rear : front, c.front ? rearBefore : frontBefore) << "the other frame";
  }

  struct Guard {
    const char* what;
    void (*apply)(TestMiller&);
  };
  const Guard guards[] = {
      {"right 3D sensor bad", [](TestMiller& m) { m.Set3DSensorOK(At(1), false); }},
      {"GPS off on the left", [](TestMiller& m) { m.SetGPSOn(At(0), false, false); }},
      {"four satellites on the right", [](TestMiller& m) { m.Set5OrMoreSatellites(At(1), false); }},
  };
  for (const Guard& g : guards) {
    for (bool paver : {false, true}) {
      SCOPED_TRACE(testing::Message() << g.what << " " << paver);
      dovreltest::ManualClock clock;
      TestMiller m(file_, clock);
      m.SetPaverMode(paver);
      m.AllGood();
      g.apply(m);
      m.SetImplementElevation(At(0), 0.01, false);
      m.SetImplementElevation(At(1), 0.01, false);
      m.SetImplementElevation(At(3), 0.01, false);
      EXPECT_EQ(WordAt(m.Front(), 1), 0);
      EXPECT_EQ(WordAt(m.Rear(), 1), 0);
      EXPECT_EQ(WordAt(m.Rear(), 3), 0);
    }
  }
}

TEST_F(MillerFormlessTest, CrossSlopesInTheControlFramesAndTheMainSlopeSentLowByteFirst)
{
  Open();
  const double grade = std::atan(0.025); // 250
  miller_.SetImplementCrossSlope(At(0), grade, false);
  miller_.SetImplementCrossSlope(At(1), -grade, false);
  EXPECT_EQ(miller_.Rear()[3], 0x00);
  EXPECT_EQ(miller_.Rear()[4], 0xFA);
  EXPECT_EQ(WordAt(miller_.Front(), 3), -250);
  miller_.SetImplementCrossSlope(At(2), std::atan(3.0), false);
  EXPECT_EQ(WordAt(miller_.Rear(), 3), 29999) << "30000 clamped";
  miller_.SetImplementCrossSlope(At(4), grade, false);
  EXPECT_EQ(WordAt(miller_.Front(), 3), -250) << "position 4 is not a side";
  // In paver mode those words are the second elevations: the cross slope leaves them.
  miller_.SetPaverMode(true);
  miller_.SetImplementCrossSlope(At(0), -grade, false);
  EXPECT_EQ(WordAt(miller_.Rear(), 3), 29999);

  // The main slope goes out at once, low byte first.
  miller_.SetImplementMainSlope(At(0), grade, false);
  tagCAN_PACKET frame = Next();
  EXPECT_EQ(DataOf(frame), (Bytes{2, 0, 0, 0xFA, 0x00, 0, 0, 0}));
  miller_.SetImplementMainSlope(At(2), -grade, false);
  frame = Next();
  EXPECT_EQ(DataOf(frame), (Bytes{2, 0, 0, 0x06, 0xFF, 0, 0, 0}));
  // Position 1, and any degraded position, change and send nothing.
  miller_.SetImplementMainSlope(At(1), grade, false);
  miller_.SetGPSOn(At(1), false, false);
  miller_.SetImplementMainSlope(At(0), grade, false);
  EXPECT_EQ(miller_.Thickness(), (Bytes{2, 0, 0, 0x06, 0xFF, 0, 0, 0}));
  EXPECT_EQ(CountsOf(miller_).thickness, 2);
  miller_.CloseComms();
}

// v = L x steering multiplier x steering gain + G x cross-track multiplier x error, with L the
// lateral offset of the leg, -(tan(angle) x half track) and G the in-radius gain while L is not 0.
TEST_F(MillerFormlessTest, SteeringWordsFromLegAngleAndCrossTrackError)
{
  miller_.SetTrackLength(2.0); // half track 1.0
  miller_.SetCrossTrackRadiusGainFront(0.5);
  miller_.SetCrossTrackGainRear(2.0);
  miller_.SetSteeringGainRear(0.5);
  struct Case {
    int position;
    double legAngle;
    double error;
    int word;
  };
  const Case cases[] = {
      {4, 0.0, 0.1, 200},
      {4, 0.0, -0.1, -200},
      {5, 0.0, 0.1, 400},                   // cross-track gain rear 2
      {4, std::atan(0.1), 0.1, -150 + 100}, // L = -0.1: -150, then 0.5 x 200
      {5, std::atan(-0.2), 0.0, 150},       // L = 0.2 x 1500 x 0.5
      {4, 0.0, 20.0, 29999},
      {4, 0.0, -20.0, -29999},
      {5, 0.0, 1e12, 29999},
      {5, 0.0, std::nan(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " " << c.legAngle << " " << c.error);
    miller_.SetLegAngle(Steer(c.position), c.legAngle);
    miller_.SetCrossTrackError(Steer(c.position), c.error);
    const Bytes data = c.position == 4 ? miller_.Front() : miller_.Rear();
    EXPECT_EQ(WordAt(data, 5), c.word);
  }
  // 0.1 m on the front is FF 38, on the rear (gain 1) 00 C8.
  miller_.SetCrossTrackGainRear(1.0);
  miller_.SetLegAngle(Steer(4), 0.0);
  miller_.SetLegAngle(Steer(5), 0.0);
  miller_.SetCrossTrackError(Steer(4), -0.1);
  miller_.SetCrossTrackError(Steer(5), 0.1);
  EXPECT_EQ(miller_.Front()[5], 0xFF);
  EXPECT_EQ(miller_.Front()[6], 0x38);
  EXPECT_EQ(miller_.Rear()[5], 0x00);
  EXPECT_EQ(miller_.Rear()[6], 0xC8);
  // Other positions change nothing.
  const Bytes front = miller_.Front();
  miller_.SetLegAngle(Steer(3), 0.5);
  miller_.SetCrossTrackError(Steer(3), 1.0);
  miller_.SetCrossTrackError(Steer(0), 1.0);
  EXPECT_EQ(miller_.Front(), front);
}

// With one 3D sensor bad, five cycles still send (inside the sensor's grace) and the next five
// send nothing; one good cycle sends again and starts the count afresh.
TEST_F(MillerFormlessTest, FiveBadCyclesSendThenNothingUntilAGoodCycle)
{
  Open();
  EXPECT_EQ(CycleKinds(), kFrontAndRear);
  miller_.Set3DSensorOK(At(1), false);
  for (int cycle = 1; cycle <= 10; ++cycle) {
    SCOPED_TRACE(cycle);
    EXPECT_EQ(CycleKinds(), cycle <= 5 ? kFrontAndRear : kNothing);
  }
  miller_.Set3DSensorOK(At(1), true);
  EXPECT_EQ(CycleKinds(), kFrontAndRear);
  miller_.Set3DSensorOK(At(0), false);
  for (int cycle = 1; cycle <= 6; ++cycle)
    EXPECT_EQ(CycleKinds(), cycle <= 5 ? kFrontAndRear : kNothing) << cycle;
  EXPECT_EQ(CountsOf(miller_).front, 12);

  // GPS off counts as bad too, and its cycles also send the error frame reporting it.
  miller_.AllGood();
  EXPECT_EQ(CycleKinds(), kFrontAndRear);
  miller_.SetGPSOn(At(0), false, false);
  EXPECT_EQ(CycleKinds(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(miller_.FrameCopy(CMoba::MOBA_ERROR).data[2] & 0x04, 0x04);
  miller_.CloseComms();
}

// Each controller counts its own bad cycles: one paver's lost sensor never stops another's.
TEST_F(MillerFormlessTest, BadCyclesAreCountedPerController)
{
  Open();
  EXPECT_EQ(CycleKinds(), kFrontAndRear);
  dovreltest::ManualClock otherClock;
  TestMiller other(file_, otherClock);
  other.AllGood();
  other.Set3DSensorOK(At(0), false);
  for (int i = 0; i < 8; ++i)
    other.SendSteeringData(); // not open: refused, but counted as bad cycles
  miller_.Set3DSensorOK(At(0), false);
  EXPECT_EQ(CycleKinds(), kFrontAndRear);
  miller_.CloseComms();
}

// With the second pzGPS-use flag the pzGPS check applies: lost for longer than the time-out,
// neither control frame goes and the main slope is not taken; on again, both go.
TEST_F(MillerFormlessTest, ExpiredPzGPSCheckStopsBothControlFrames)
{
  Open();
  miller_.SetUsingpzGPS(false, true);
  miller_.SetNopzTimeout(2000);
  EXPECT_EQ(CycleKinds(), kFrontAndRear);
  miller_.SetpzGPSOn(At(0), false);
  EXPECT_EQ(miller_.FrameCopy(CMoba::MOBA_INFO).data[2] & 0x04, 0x04);
  miller_.SetImplementElevation(At(0), 0.01, false);
  EXPECT_EQ(CycleKinds(), kFrontAndRear) << "within the time-out";
  EXPECT_EQ(WordAt(miller_.Rear(), 1), 0) << "the left word goes as 0";
  clock_.Advance(2000);
  EXPECT_EQ(CycleKinds(), kNothing);
  EXPECT_TRUE(miller_.LimitedAccuracy());
  miller_.SetImplementMainSlope(At(0), 0.01, false);
  EXPECT_EQ(CountsOf(miller_).thickness, 0);
  miller_.SetpzGPSOn(At(0), true);
  EXPECT_EQ(CycleKinds(), kFrontAndRear);
  // Without the flag the check does not apply.
  miller_.SetUsingpzGPS(true, false);
  miller_.SetpzGPSOn(At(1), false);
  clock_.Advance(100000);
  EXPECT_EQ(CycleKinds(), kFrontAndRear);
  miller_.CloseComms();
}

TEST_F(MillerFormlessTest, StoppedZeroesElevationAndSteeringStoppedHoldsSteering)
{
  Open();
  miller_.SetPaverMode(true);
  miller_.SetImplementElevation(At(3), 0.01, false);
  miller_.SetCrossTrackError(Steer(4), 0.1);
  clock_.Advance(100);
  miller_.SendSteeringData();
  EXPECT_EQ(DataOf(Next()), (Bytes{1, 0, 50, 0, 0, 0, 200, 1})) << "state byte 1 in paver mode";
  Next();
  miller_.SetStopped(true);
  miller_.SetSteeringStopped(true);
  miller_.SetCrossTrackError(Steer(4), -0.1);
  clock_.Advance(100);
  miller_.SendSteeringData();
  EXPECT_EQ(DataOf(Next()), (Bytes{1, 0, 0, 0, 0, 0, 200, 1}));
  Next();
  miller_.CloseComms();
}

TEST_F(MillerFormlessTest, SlopeFrameFeedsTheCrossSlopeSensor)
{
  Open();
  std::vector<CSlopeSensor*> sensors;
  miller_.GetSlopeSensors(sensors);
  ASSERT_EQ(sensors.size(), 1u);
  CSlopeSensor* sensor = miller_.GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_ANY);
  ASSERT_EQ(sensor, sensors[0]);
  EXPECT_EQ(sensor->Name(), CString(L"Moba Slope Sensor"));
  EXPECT_EQ(sensor->Axis(), SLOPE_AXIS_CROSS);
  EXPECT_EQ(sensor->MountPoint(), SLOPE_MOUNT_IMPLEMENT);
  EXPECT_EQ(miller_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_IMPLEMENT), nullptr);
  EXPECT_EQ(miller_.GetCrossSlope(), GEO_UNSET);

  struct Case {
    tagCAN_PACKET frame;
    bool taken;
    double slope;
  };
  const Case cases[] = {
      {CanFrame(0x96, 0, 8, {0, 0x00, 0x64}), true, std::atan(0.01)},
      {SlopeFrame(-250), true, std::atan(-0.025)},
      {SlopeFrame(32767), true, std::atan(3.2767)},
      {SlopeFrame(500, 0x96, 0, 3), true, std::atan(0.05)},
      {SlopeFrame(100, 0x96, 0, 2), false, 0}, // too short for its value
      {SlopeFrame(100, 0x97), false, 0},
      {SlopeFrame(100, 0x96, CAN_FLAG_EXTENDED), false, 0},
      {SlopeFrame(100, 0x96, CAN_FLAG_REMOTE1), false, 0},
  };
  int received = 0;
  double last = GEO_UNSET;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    testsupport::LeaveFuzzSeed("cancontrollerframe", "miller" + std::to_string(n++),
                               std::string(reinterpret_cast<const char*>(&c.frame), sizeof c.frame));
    miller_.Receive(c.frame);
    if (c.taken) {
      ++received;
      last = c.slope;
    }
    EXPECT_DOUBLE_EQ(miller_.GetCrossSlope(), last);
    EXPECT_EQ(CountsOf(miller_).received, received);
    double slope = 0.0;
    ASSERT_TRUE(sensor->GetSlope(slope));
    EXPECT_DOUBLE_EQ(slope, last);
    EXPECT_TRUE(sensor->SlopeValid());
  }
  // The info block of the contents is the last slope frame taken.
  std::vector<unsigned char> bytes;
  miller_.GetPacketContents(bytes);
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 32, bytes.begin() + 40),
            (std::vector<unsigned char>{0x11, 0x01, 0xF4, 0x22, 0, 0, 0, 0}));

  // Over the bus, through the receive thread.
  peer_.Send(CanFrame(0x96, 0, 8, {0, 0xFF, 0x9C}));
  ASSERT_TRUE(testsupport::WaitFor([&] { return CountsOf(miller_).received == received + 1; }, 10s));
  EXPECT_DOUBLE_EQ(miller_.GetCrossSlope(), std::atan(-0.01));
  miller_.CloseComms();
}

// A sensor whose readings stopped for more than a second is marked invalid by the next cycle, so
// the slope control does not steer on an old angle; a new reading makes it valid again.
TEST_F(MillerFormlessTest, SlopeSensorGoesInvalidWhenReadingsStop)
{
  CSlopeSensor* sensor = miller_.GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_ANY);
  miller_.SendSteeringData();
  EXPECT_FALSE(sensor->SlopeValid()) << "never read";
  miller_.Receive(SlopeFrame(100));
  EXPECT_TRUE(sensor->SlopeValid());
  clock_.Advance(1000);
  miller_.SendSteeringData();
  EXPECT_TRUE(sensor->SlopeValid()) << "a second old";
  clock_.Advance(1);
  miller_.SendSteeringData();
  EXPECT_FALSE(sensor->SlopeValid());
  miller_.Receive(SlopeFrame(100));
  EXPECT_TRUE(sensor->SlopeValid());
}

// Each lamp is kept per side; the protocol sees it true only while both sides report true.
TEST_F(MillerFormlessTest, PerSideLampsReachTheProtocolWhenBothSidesAgree)
{
  struct Case {
    const char* what;
    void (CMillerFormless::*set)(ImplementControlPosition, bool);
    bool (*protocolOn)(TestMiller&);
  };
  const Case cases[] = {
      {"five satellites", &CMillerFormless::Set5OrMoreSatellites,
       [](TestMiller& m) { return !m.FewerThanFiveSatellites(); }},
      {"LPS in use", &CMillerFormless::SetLPSSystemInUse,
       [](TestMiller& m) { return m.FrameCopy(CMoba::MOBA_INFO).data[6] == 1; }},
      {"LPS tracking", &CMillerFormless::SetLPSTracking,
       [](TestMiller& m) { return (m.FrameCopy(CMoba::MOBA_ERROR).data[2] & 0x01) != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (miller_.*c.set)(At(0), true);
    EXPECT_FALSE(c.protocolOn(miller_));
    (miller_.*c.set)(At(2), true); // no side: ignored
    EXPECT_FALSE(c.protocolOn(miller_));
    (miller_.*c.set)(At(1), true);
    EXPECT_TRUE(c.protocolOn(miller_));
    (miller_.*c.set)(At(0), false);
    EXPECT_FALSE(c.protocolOn(miller_));
  }
  miller_.SetGPSOn(At(0), true, false);
  EXPECT_TRUE(miller_.GPSOff());
  miller_.SetGPSOn(At(1), true, false);
  EXPECT_FALSE(miller_.GPSOff());
  // Corners and pzGPS refresh the info frame's limited-accuracy bit.
  miller_.SetpzGPSOn(At(0), true);
  miller_.SetpzGPSOn(At(1), true);
  EXPECT_EQ(miller_.FrameCopy(CMoba::MOBA_INFO).data[2] & 0x04, 0);
  miller_.SetCornerOfSorvikTx(At(1), true);
  EXPECT_TRUE(miller_.CornerOfSorvikTx(CMoba::MOBA_RIGHT));
  EXPECT_EQ(miller_.FrameCopy(CMoba::MOBA_INFO).data[2] & 0x04, 0x04);
  miller_.SetCornerOfSorvikTx(At(1), false);
  EXPECT_EQ(miller_.FrameCopy(CMoba::MOBA_INFO).data[2] & 0x04, 0);
  miller_.Set3DSensorOK(At(3), true);
  EXPECT_FALSE(miller_.Moba3DSensorOK(CMoba::MOBA_LEFT));
}

TEST_F(MillerFormlessTest, MenusAlwaysOfferSmallRadiusAndTheKeypadEditsTheTimeout)
{
  std::vector<MenuTree> menus;
  EXPECT_EQ(miller_.GetControlMenuIDs(50, menus), 52);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 51u);
  EXPECT_EQ(menus[0].text, CString(L"Small Radius"));
  EXPECT_TRUE(menus[0].groupText.IsEmpty());
  EXPECT_EQ(menus[0].bitmapId, 0u);
  EXPECT_FALSE(menus[0].ticked);

  CWnd* window = reinterpret_cast<CWnd*>(1);
  UINT result = 0;
  ASSERT_TRUE(miller_.MenuRequest(51, &window, nullptr, 0, result));
  EXPECT_EQ(window, nullptr) << "no window";
  EXPECT_TRUE(miller_.SmallRadiusMode());
  bool changed = false;
  EXPECT_TRUE(miller_.EndMenuRequest(51, IDOK, changed));
  EXPECT_FALSE(changed);

  miller_.SetUsingpzGPS(true, false);
  menus.clear();
  EXPECT_EQ(miller_.GetControlMenuIDs(50, menus), 52);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].commandId, 50u);
  EXPECT_EQ(menus[0].text, CString(L"OK pz Loss Time"));
  EXPECT_EQ(menus[0].groupText, CString(L"pzGPS"));
  EXPECT_EQ(menus[0].bitmapId, 15072u);
  EXPECT_EQ(menus[1].commandId, 51u);
  EXPECT_TRUE(menus[1].ticked) << "small radius is on";
  ASSERT_TRUE(miller_.MenuRequest(51, &window, nullptr, 0, result));
  EXPECT_FALSE(miller_.SmallRadiusMode());

  struct Case {
    const wchar_t* typed;
    int result;
    DWORD timeout;
    bool changed;
  };
  const Case cases[] = {{L"3", IDOK, 3000, true},
                        {L"x", IDOK, 3000, false},
                        {L"-1", IDOK, 3000, false},
                        {L"9", IDCANCEL, 3000, false},
                        {L"0", IDOK, 0, true}};
  miller_.SetNopzTimeout(2500);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
    window = nullptr;
    ASSERT_TRUE(miller_.MenuRequest(50, &window, nullptr, 0, result));
    auto* keypad = dynamic_cast<CNumericKeypad*>(window);
    ASSERT_NE(keypad, nullptr);
    if (c.timeout == 3000 && c.changed) {
      EXPECT_EQ(keypad->m_text, CString(L"2")) << "whole seconds";
    }
    keypad->m_text = c.typed;
    changed = false;
    EXPECT_TRUE(miller_.EndMenuRequest(50, c.result, changed));
    EXPECT_EQ(miller_.NopzTimeout(), c.timeout);
    EXPECT_EQ(changed, c.changed);
  }
  EXPECT_FALSE(miller_.MenuRequest(52, &window, nullptr, 0, result));
  EXPECT_FALSE(miller_.MenuRequest(49, &window, nullptr, 0, result));
  EXPECT_FALSE(miller_.EndMenuRequest(52, IDOK, changed));
}

TEST_F(MillerFormlessTest, MachineFileRecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    TestMiller saved(first, clock_);
    saved.UpdateParametersFromXML(first); // the fresh record's defaults
    EXPECT_EQ(saved.NopzTimeout(), 2000u);
    EXPECT_EQ(saved.TrackLength(), 1.0);
    EXPECT_EQ(saved.ElevationMultiplierFront(), 5000);
    EXPECT_EQ(saved.CrossTrackMultiplierRear(), 2000);
    EXPECT_EQ(saved.SteeringMultiplierFront(), 1500);
    EXPECT_EQ(saved.SteeringGainRear(), 1.0);
    saved.SetNopzTimeout(3000);
    saved.SetTrackLength(5.0);
    saved.SetElevationMultiplierFront(1200);
    saved.SetElevationMultiplierRear(800);
    saved.SetCrossTrackMultiplierFront(2100);
    saved.SetSteeringMultiplierRear(1400);
    saved.SetSteeringGainRear(0.75);
    saved.SetCrossTrackGainFront(1.25);
    saved.SetCrossTrackRadiusGainFront(0.5);
    saved.SetLowerElevationValveGain(125);
    saved.BuildXML(first);
  }
  const std::wstring written = first.Text();
  EXPECT_NE(written.find(L"Multipliers"), std::wstring::npos);
  EXPECT_NE(written.find(L"Miller Formless"), std::wstring::npos);
  TestMiller loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.NopzTimeout(), 3000u);
  EXPECT_EQ(loaded.TrackLength(), 5.0);
  EXPECT_EQ(loaded.ElevationMultiplierFront(), 1200);
  EXPECT_EQ(loaded.ElevationMultiplierRear(), 800);
  EXPECT_EQ(loaded.CrossTrackMultiplierFront(), 2100);
  EXPECT_EQ(loaded.SteeringMultiplierRear(), 1400);
  EXPECT_EQ(loaded.SteeringGainRear(), 0.75);
  EXPECT_EQ(loaded.CrossTrackGainFront(), 1.25);
  EXPECT_EQ(loaded.CrossTrackRadiusGainFront(), 0.5);
  EXPECT_EQ(loaded.LowerElevationValveGain(), 125);

  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written) << "writing over the record leaves the file as it was";
}

// The machine thread writes and sends every cycle while the paver's slope frames reach the
// receive thread and a page reads the contents: no word is ever sent or read half written.
TEST_F(MillerFormlessTest, ThreeThreadsNeverSeeATornFrame)
{
  Open();
  constexpr int kFrames = 300;
  std::atomic<bool> done{false};
  auto valid = [](BYTE high, BYTE low) {
    const int word = static_cast<std::int16_t>((high << 8) | low);
    return word == 29999 || word == -29999 || word == 0;
  };
  std::thread paver([&] {
    for (int i = 0; i < kFrames; ++i) {
      peer_.Send(SlopeFrame(i * 10 - 1500));
      testsupport::WaitFor([&] { return CountsOf(miller_).received > i; }, 10s, 0ms);
    }
  });
  std::atomic<int> torn{0};
  std::atomic<int> tornOnTheBus{0};
  std::thread page([&] {
    std::vector<unsigned char> bytes;
    while (!done) {
      miller_.GetPacketContents(bytes);
      if (!valid(bytes[9], bytes[10]) || !valid(bytes[13], bytes[14]))
        ++torn;
      miller_.GetCrossSlope();
      miller_.SetElevationMultiplierFront(5000);
      miller_.ElevationMultiplierRear();
    }
  });
  std::thread bus([&] {
    for (;;) {
      std::optional<tagCAN_PACKET> frame = peer_.NextFrame(5); // a short look: the thread ends soon after done
      if (!frame) {
        if (done)
          return;
        continue;
      }
      if (frame->data[0] == 1 &&
          (!valid(frame->data[1], frame->data[2]) || !valid(frame->data[5], frame->data[6])))
        ++tornOnTheBus;
    }
  });
  // At least some hundred cycles, and on until the paver's frames are all in.
  for (int cycle = 0; cycle < 100000 && (cycle < 500 || CountsOf(miller_).received < kFrames); ++cycle) {
    clock_.Advance(100);
    const double sign = cycle % 2 ? 1.0 : -1.0;
    miller_.SetImplementElevation(At(1), sign * 10.0, false);
    miller_.SetCrossTrackError(Steer(4), -sign * 100.0);
    miller_.SendSteeringData();
  }
  paver.join();
  done = true;
  page.join();
  bus.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(tornOnTheBus.load(), 0);
  EXPECT_EQ(CountsOf(miller_).received, kFrames);
  EXPECT_GT(CountsOf(miller_).front, 0);
  miller_.CloseComms();
}

} // namespace miller_test
