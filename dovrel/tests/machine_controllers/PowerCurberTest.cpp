// The older curber controller on the Moba protocol: the words it writes into the control and
// elevation/thickness frames (clamped, high byte first; the main slope low byte first), its
// steering law with the leg-angle feed-forward, paver mode, the mold on the right, its send cycle
// with the bad-cycle silence and the info frame's period, the positioning flags it hands the
// protocol, menus, the machine-file record and the link under three threads.
#include "dovrel/machine_controllers/PowerCurber.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/machine_controllers/PowerCurberTestSupport.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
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

namespace power_curber_test {

using curber_test::At;
using curber_test::Bytes;
using curber_test::DataOf;
using curber_test::Steer;

// Data byte 0 of the Moba frames.
constexpr BYTE kFront = 1, kElevationThickness = 2, kRear = 3, kError = 5, kInfo = 6, kStationing = 8;

// A word of a control frame, high byte first.
int WordAt(const Bytes& data, int at)
{
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]));
}

class TestCurber : public CPowerCurber {
public:
  TestCurber(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CPowerCurber(file)
  {
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  int BitRate() const { return m_bitRate; }
  bool ExtendedIds() const { return m_extendedIds; }
};

struct Counts {
  int front = 0, rear = 0, elevationThickness = 0, error = 0, info = 0, stationing = 0;
};

Counts CountsOf(CPowerCurber& c)
{
  Counts n;
  c.GetPacketCounts(n.front, n.rear, n.elevationThickness, n.error, n.info, n.stationing);
  return n;
}

class PowerCurberTest : public ::testing::Test {
protected:
  PowerCurberTest() : curber_(file_, clock_) {}

  // Opens the link with both sides' positioning good.
  void Open(TestCurber& c, dovreltest::ControllerBusPeer& peer)
  {
    ASSERT_TRUE(peer.Bound());
    c.UsePortBase(peer.PortBase());
    ASSERT_TRUE(c.OpenComms());
    for (int side = 0; side < 2; ++side) {
      c.Set3DSensorOK(At(side), true);
      c.SetGPSOn(At(side), true, false);
      c.Set5OrMoreSatellites(At(side), true);
    }
  }
  void Open() { Open(curber_, peer_); }

  tagCAN_PACKET Next()
  {
    std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }
  // One steering cycle; the frames it sent, as many as the sent counts grew by.
  std::vector<tagCAN_PACKET> Cycle()
  {
    const Counts before = CountsOf(curber_);
    curber_.SendSteeringData();
    const Counts after = CountsOf(curber_);
    const int sent = after.front + after.rear + after.error + after.info + after.elevationThickness +
                     after.stationing - before.front - before.rear - before.error - before.info -
                     before.elevationThickness - before.stationing;
    std::vector<tagCAN_PACKET> frames;
    for (int i = 0; i < sent; ++i)
      frames.push_back(Next());
    return frames;
  }
  // The frame of the kind `kind` among `frames`.
  static Bytes Of(const std::vector<tagCAN_PACKET>& frames, BYTE kind)
  {
    for (const tagCAN_PACKET& f : frames)
      if (f.data[0] == kind)
        return DataOf(f);
    ADD_FAILURE() << "no frame of kind " << int(kind);
    return {};
  }
  static std::vector<BYTE> Kinds(const std::vector<tagCAN_PACKET>& frames)
  {
    std::vector<BYTE> kinds;
    for (const tagCAN_PACKET& f : frames)
      kinds.push_back(f.data[0]);
    return kinds;
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dovreltest::ControllerBusPeer peer_;
  TestCurber curber_;
};

TEST_F(PowerCurberTest, IdentityBusAndNo2DSensors)
{
  EXPECT_EQ(curber_.Identifier(), CString(L"PowerCurber"));
  EXPECT_EQ(curber_.StringID(), 15650u);
  EXPECT_EQ(curber_.BitRate(), 5) << "125 kbit/s";
  EXPECT_FALSE(curber_.ExtendedIds());
  EXPECT_TRUE(curber_.SingleSideSteering());
  EXPECT_TRUE(curber_.CanDoSteerinGain());
  EXPECT_FALSE(curber_.FrontAndRearControl());
  EXPECT_EQ(curber_.GetElevationSensor(SensorMountPoint{}), nullptr);
  std::vector<C2DElevationSensor*> sensors;
  curber_.GetElevationSensors(sensors);
  EXPECT_TRUE(sensors.empty());
  EXPECT_FALSE(curber_.SetElevationOffset(SensorMountPoint{}, 1.0, true));
  EXPECT_FALSE(curber_.DoMatch(SensorMountPoint{}));
  EXPECT_EQ(curber_.ElevationSetpoint(SensorMountPoint{}), GEO_UNSET);
  EXPECT_EQ(curber_.SetElevationOnGrade(SensorMountPoint{}, 1.0), GEO_UNSET);
  EXPECT_TRUE(curber_.SetRaiseElevationValveGain(150));
  EXPECT_EQ(curber_.RaiseElevationValveGain(), 150);
  EXPECT_FALSE(curber_.SetElevationDeadband(3));
  curber_.SetCrossTrackRadiusGainRear(0.25);
  EXPECT_EQ(curber_.CrossTrackRadiusGainRear(), 0.25);
  EXPECT_EQ(curber_.ControlCommsState(), COMMS_DISCONNECTED);
  Open();
  EXPECT_EQ(curber_.ControlCommsState(), COMMS_CONNECTED);
  EXPECT_TRUE(curber_.CloseComms());
  EXPECT_EQ(curber_.ControlCommsState(), COMMS_DISCONNECTED);
}

TEST_F(PowerCurberTest, ElevationWordsOnlyWhilePositioningIsGood)
{
  Open();
  struct Case {
    int position;
    double error;
    bool moldOnRight;
    BYTE kind;
    DWORD id;
    int word;
  };
  // Multipliers 5000, gains 1.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {1, 0.01, true, kFront, 0x2D1, -50},     {1, 0.01, false, kFront, 0x2D0, 50},
      {0, -0.01, false, kRear, 0x2D0, -50},     {2, 0.02, true, kRear, 0x2D1, 100},
      {1, 20.0, false, kFront, 0x2D0, 29999},   {0, -20.0, false, kRear, 0x2D0, -29999},
      {1, nan, false, kFront, 0x2D0, 0},
  };
  for (const Case& c : cases) {
    curber_.SetMoldOnRight(c.moldOnRight);
    EXPECT_EQ(curber_.MoldOnRight(), c.moldOnRight);
    curber_.SetImplementElevation(At(c.position), c.error, true);
    for (const tagCAN_PACKET& f : Cycle())
      EXPECT_EQ(f.id, c.id) << "all six frames move together";
    curber_.SetImplementElevation(At(c.position), c.error, true);
    const std::vector<tagCAN_PACKET> frames = Cycle();
    EXPECT_EQ(WordAt(Of(frames, c.kind), 1), c.word) << c.position << " " << c.error;
  }
  // The mold on the right, +0.01 m at 5000: FF CE on 0x2D1.
  curber_.SetMoldOnRight(true);
  curber_.SetImplementElevation(At(1), 0.01, true);
  std::vector<tagCAN_PACKET> frames = Cycle();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0].id, 0x2D1u);
  EXPECT_EQ(frames[0].flags, 0);
  EXPECT_EQ(frames[0].data[0], kFront);
  EXPECT_EQ(frames[0].data[1], 0xFF);
  EXPECT_EQ(frames[0].data[2], 0xCE);
  curber_.SetMoldOnRight(false);

  // Not written while a 3D sensor is bad, GPS is off on a side or fewer than five satellites.
  struct Guard {
    const char* what;
    void (*spoil)(CPowerCurber&);
    void (*mend)(CPowerCurber&);
  };
  const Guard guards[] = {
      {"3D sensor", [](CPowerCurber& c) { c.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false); },
       [](CPowerCurber& c) { c.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true); }},
      {"GPS off", [](CPowerCurber& c) { c.SetGPSOn(IMPLEMENT_CONTROL_LEFT, false, false); },
       [](CPowerCurber& c) { c.SetGPSOn(IMPLEMENT_CONTROL_LEFT, true, false); }},
      {"satellites", [](CPowerCurber& c) { c.Set5OrMoreSatellites(IMPLEMENT_CONTROL_RIGHT, false); },
       [](CPowerCurber& c) { c.Set5OrMoreSatellites(IMPLEMENT_CONTROL_RIGHT, true); }},
  };
  for (const Guard& g : guards) {
    SCOPED_TRACE(g.what);
    curber_.SetImplementElevation(At(0), 0.01, true); // 50
    g.spoil(curber_);
    curber_.SetImplementElevation(At(0), 0.02, true);
    g.mend(curber_);
    EXPECT_EQ(WordAt(Of(Cycle(), kRear), 1), 50);
  }
}

TEST_F(PowerCurberTest, SteeringLawWithLegOffsetFeedForward)
{
  Open();
  struct Case {
    int position;
    double legAngle; // tan of it is what counts
    double error;
    double inRadiusGain;
    BYTE kind;
    int word;
  };
  // Multipliers: cross-track 2000, steering 1500; half track 1 m, so the offset is -tan(angle).
  const Case cases[] = {
      {4, 0.0, 0.1, 1.0, kFront, -200},
      {5, 0.0, 0.1, 1.0, kRear, 200},
      {4, 0.0, 20.0, 1.0, kFront, -29999},
      {5, 0.0, -20.0, 1.0, kRear, -29999},
      // Offset -0.1: the feed-forward is +150 in front, -150 behind; the in-radius gain applies.
      {4, std::atan(0.1), 0.0, 1.0, kFront, 150},
      {4, std::atan(0.1), 0.1, 0.5, kFront, 50},
      {5, std::atan(0.1), 0.1, 0.5, kRear, -50},
      {5, -std::atan(0.2), 0.0, 1.0, kRear, 300},
  };
  for (const Case& c : cases) {
    curber_.SetCrossTrackRadiusGainFront(c.inRadiusGain);
    curber_.SetCrossTrackRadiusGainRear(c.inRadiusGain);
    curber_.SetLegAngle(Steer(c.position), c.legAngle);
    curber_.SetCrossTrackError(Steer(c.position), c.error);
    EXPECT_EQ(WordAt(Of(Cycle(), c.kind), 5), c.word) << c.position << " " << c.legAngle << " " << c.error;
  }
  // Front steering 0.1 m: FF 38; rear: 00 C8.
  curber_.SetLegAngle(Steer(4), 0.0);
  curber_.SetLegAngle(Steer(5), 0.0);
  curber_.SetCrossTrackError(Steer(4), 0.1);
  curber_.SetCrossTrackError(Steer(5), 0.1);
  const std::vector<tagCAN_PACKET> frames = Cycle();
  const Bytes front = Of(frames, kFront);
  const Bytes rear = Of(frames, kRear);
  EXPECT_EQ(front[5], 0xFF);
  EXPECT_EQ(front[6], 0x38);
  EXPECT_EQ(rear[5], 0x00);
  EXPECT_EQ(rear[6], 0xC8);
  // Other positions steer nothing; the steering gains scale the feed-forward.
  curber_.SetCrossTrackError(Steer(3), 1.0);
  curber_.SetSteeringGainFront(2.0);
  curber_.SetLegAngle(Steer(4), std::atan(0.1));
  curber_.SetCrossTrackError(Steer(4), 0.0);
  EXPECT_EQ(WordAt(Of(Cycle(), kFront), 5), 300);
}

TEST_F(PowerCurberTest, SlopesCrossHighByteFirstMainLowByteFirstAndSentAtOnce)
{
  Open();
  struct Case {
    int position;
    BYTE kind;
  };
  const Case cases[] = {{1, kFront}, {0, kRear}, {2, kRear}};
  for (const Case& c : cases) {
    curber_.SetImplementCrossSlope(At(c.position), std::atan(0.025), true);
    const Bytes data = Of(Cycle(), c.kind);
    EXPECT_EQ(data[3], 0x00) << c.position;
    EXPECT_EQ(data[4], 0xFA) << c.position;
  }
  curber_.SetImplementCrossSlope(At(1), std::atan(-10.0), true);
  EXPECT_EQ(WordAt(Of(Cycle(), kFront), 3), -29999);

  curber_.SetImplementMainSlope(At(0), std::atan(0.025), true);
  tagCAN_PACKET frame = Next();
  EXPECT_EQ(DataOf(frame), (Bytes{kElevationThickness, 0, 0, 0xFA, 0x00, 0, 0, 0}));
  curber_.SetImplementMainSlope(At(2), std::atan(-0.01), true);
  EXPECT_EQ(DataOf(Next()), (Bytes{kElevationThickness, 0, 0, 0x9C, 0xFF, 0, 0, 0}));
  // Other positions, and a degraded position, send nothing.
  curber_.SetImplementMainSlope(At(1), 0.1, true);
  curber_.SetGPSOn(At(0), false, false);
  curber_.SetImplementMainSlope(At(0), 0.1, true);
  EXPECT_EQ(CountsOf(curber_).elevationThickness, 2);

  // Paver mode sends no cross slope.
  curber_.SetGPSOn(At(0), true, false);
  curber_.SetPaverMode(true);
  curber_.SetImplementCrossSlope(At(1), std::atan(0.05), true);
  EXPECT_EQ(WordAt(Of(Cycle(), kFront), 3), -29999);
}

TEST_F(PowerCurberTest, PaverModeFillsBothWordsOfBothFrames)
{
  Open();
  curber_.SetPaverMode(true);
  EXPECT_TRUE(curber_.PaverMode());
  EXPECT_TRUE(curber_.FrontAndRearControl());
  curber_.SetMoldOnRight(true); // no negation in paver mode
  curber_.SetElevationMultiplierRear(1000);
  struct Case {
    int position;
    double error;
    BYTE kind;
    int at;
    int word;
  };
  const Case cases[] = {{0, 0.01, kRear, 1, 10}, {1, -0.01, kRear, 3, -10}, {3, 0.01, kFront, 1, 50},
                        {4, -0.01, kFront, 3, -50}, {2, 0.5, kRear, 1, 10}};
  for (const Case& c : cases) {
    curber_.SetImplementElevation(At(c.position), c.error, true);
    EXPECT_EQ(WordAt(Of(Cycle(), c.kind), c.at), c.word) << c.position;
  }
}

TEST_F(PowerCurberTest, FiveBadCyclesSilenceTheCycleUntilAGoodOne)
{
  Open();
  curber_.SetGPSOn(At(1), false, false);
  // Bad cycles 1 to 5 still send front, rear and error (and the info frame on the first).
  EXPECT_EQ(Kinds(Cycle()), (std::vector<BYTE>{kFront, kRear, kError, kInfo}));
  for (int cycle = 2; cycle <= 5; ++cycle)
    EXPECT_EQ(Kinds(Cycle()), (std::vector<BYTE>{kFront, kRear, kError})) << cycle;
  for (int cycle = 6; cycle <= 12; ++cycle)
    EXPECT_TRUE(Cycle().empty()) << cycle;
  // The error frame said why: GPS off sets bit 2 of byte 2.
  curber_.SetGPSOn(At(1), true, false);
  const std::vector<tagCAN_PACKET> frames = Cycle();
  EXPECT_EQ(Kinds(frames), (std::vector<BYTE>{kFront, kRear, kError}));
  EXPECT_EQ(Of(frames, kError)[2] & 0x04, 0);
  curber_.SetGPSOn(At(1), false, false);
  EXPECT_EQ(Of(Cycle(), kError)[2] & 0x04, 0x04);
}

TEST_F(PowerCurberTest, InfoFrameOnCycles1And52And103OfEachController)
{
  Open();
  struct Step {
    int cycles; // run so far
    int info;
  };
  const Step steps[] = {{1, 1}, {51, 1}, {52, 2}, {102, 2}, {103, 3}};
  int run = 0;
  for (const Step& s : steps) {
    for (; run < s.cycles; ++run)
      Cycle();
    EXPECT_EQ(CountsOf(curber_).info, s.info) << s.cycles;
  }
  // A second controller counts its own cycles: its first cycle sends its info frame.
  dovreltest::ControllerBusPeer peer;
  TestCurber second(file_, clock_);
  Open(second, peer);
  second.SendSteeringData();
  EXPECT_EQ(CountsOf(second).info, 1);
}

TEST_F(PowerCurberTest, LostPzGPSZeroesTheRearElevationThenStopsTheFrames)
{
  curber_.SetUsingpzGPS(false, true); // the second flag asks for the check
  Open();
  curber_.SetpzGPSOn(At(0), true);
  curber_.SetpzGPSOn(At(1), true);
  curber_.SetImplementElevation(At(0), 0.01, true);
  EXPECT_EQ(WordAt(Of(Cycle(), kRear), 1), 50);
  const DWORD lastOn = clock_.TickCount();
  curber_.SetpzGPSOn(At(0), false);
  curber_.SetImplementElevation(At(0), 0.01, true);
  clock_.Set(lastOn + 1999);
  std::vector<tagCAN_PACKET> frames = Cycle();
  EXPECT_EQ(Kinds(frames), (std::vector<BYTE>{kFront, kRear, kError}));
  EXPECT_EQ(WordAt(Of(frames, kRear), 1), 0);
  EXPECT_FALSE(curber_.LimitedAccuracy());
  clock_.Set(lastOn + 2000);
  EXPECT_TRUE(Cycle().empty()) << "no front frame, and the cycle ends";
  EXPECT_TRUE(curber_.LimitedAccuracy());
  // The error frame reports it when it is sent.
  ASSERT_TRUE(curber_.SendErrorPacket());
  EXPECT_EQ(DataOf(Next())[2] & 0x04, 0x04);
  // pzGPS back: the frames go again.
  curber_.SetpzGPSOn(At(0), true);
  EXPECT_EQ(Kinds(Cycle()), (std::vector<BYTE>{kFront, kRear, kError}));
}

TEST_F(PowerCurberTest, StoppedZeroesElevationAndSteeringStoppedHoldsSteering)
{
  Open();
  curber_.SetImplementElevation(At(1), 0.01, true);
  curber_.SetCrossTrackError(Steer(4), 0.1);
  EXPECT_EQ(WordAt(Of(Cycle(), kFront), 5), -200);
  curber_.SetStopped(true);
  curber_.SetSteeringStopped(true);
  curber_.SetCrossTrackError(Steer(4), -0.1);
  const Bytes front = Of(Cycle(), kFront);
  EXPECT_EQ(WordAt(front, 1), 0) << "zero values";
  EXPECT_EQ(WordAt(front, 5), -200) << "held";
  curber_.SetStopped(false);
  curber_.SetSteeringStopped(false);
  curber_.SetImplementElevation(At(1), 0.01, true);
  curber_.SetCrossTrackError(Steer(4), -0.1);
  const Bytes again = Of(Cycle(), kFront);
  EXPECT_EQ(WordAt(again, 1), 50);
  EXPECT_EQ(WordAt(again, 5), 200);
}

TEST_F(PowerCurberTest, StationingAndTheFlagsBothSidesMustAgreeOn)
{
  Open();
  curber_.SetStationing(Steer(4), 99.0);
  EXPECT_EQ(CountsOf(curber_).stationing, 0) << "position 5 only";
  curber_.SetStationing(Steer(5), 12.5);
  EXPECT_EQ(DataOf(Next()), (Bytes{kStationing, 0x00, 0x40, 0x9C, 0x44, 0, 0, 0}));

  struct Case {
    void (*set)(CPowerCurber&, int side, bool on);
    BYTE kind;
    int byte;
    BYTE mask;
    BYTE whenBoth, otherwise;
  };
  const Case cases[] = {
      {[](CPowerCurber& c, int s, bool on) { c.SetLPSSystemInUse(At(s), on); }, kInfo, 6, 0xFF, 1, 2},
      {[](CPowerCurber& c, int s, bool on) { c.SetLPSTracking(At(s), on); }, kError, 2, 0x01, 1, 0},
  };
  for (const Case& c : cases) {
    c.set(curber_, 0, true);
    EXPECT_EQ(Of(Cycle(), kError)[0], kError);
    std::vector<BYTE> contents;
    curber_.GetPacketContents(contents);
    const int block = c.kind == kInfo ? 32 : 24;
    EXPECT_EQ(contents[block + c.byte] & c.mask, c.otherwise) << "one side only";
    c.set(curber_, 1, true);
    curber_.GetPacketContents(contents);
    EXPECT_EQ(contents[block + c.byte] & c.mask, c.whenBoth);
    c.set(curber_, 2, false); // not a side
    curber_.GetPacketContents(contents);
    EXPECT_EQ(contents[block + c.byte] & c.mask, c.whenBoth);
    c.set(curber_, 0, false);
    curber_.GetPacketContents(contents);
    EXPECT_EQ(contents[block + c.byte] & c.mask, c.otherwise);
  }
  // pzGPS on both sides and no corner clears the info frame's limited-accuracy bit.
  std::vector<BYTE> contents;
  curber_.SetpzGPSOn(At(0), true);
  curber_.SetpzGPSOn(At(1), true);
  curber_.GetPacketContents(contents);
  EXPECT_EQ(contents[32 + 2] & 0x04, 0);
  curber_.SetCornerOfSorvikTx(At(1), true);
  curber_.GetPacketContents(contents);
  EXPECT_EQ(contents[32 + 2] & 0x04, 0x04);
}

TEST_F(PowerCurberTest, MenuEntryAndKeypadEditTheProtocolsTimeout)
{
  std::vector<MenuTree> menus;
  EXPECT_EQ(curber_.GetControlMenuIDs(50, menus), 51);
  EXPECT_TRUE(menus.empty());
  curber_.SetUsingpzGPS(true, false);
  EXPECT_EQ(curber_.GetControlMenuIDs(50, menus), 51);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 50u);
  EXPECT_EQ(menus[0].text, CString(L"OK pz Loss Time"));
  curber_.SetNopzTimeout(4000);
  CWnd* window = nullptr;
  UINT result = 0;
  EXPECT_FALSE(curber_.MenuRequest(51, &window, nullptr, 0, result));
  ASSERT_TRUE(curber_.MenuRequest(50, &window, nullptr, 0, result));
  auto* keypad = dynamic_cast<CNumericKeypad*>(window);
  ASSERT_NE(keypad, nullptr);
  EXPECT_EQ(keypad->m_text, CString(L"4"));
  keypad->m_text = L"7";
  bool changed = false;
  EXPECT_TRUE(curber_.EndMenuRequest(50, IDCANCEL, changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(curber_.NopzTimeout(), 4000u);
  ASSERT_TRUE(curber_.MenuRequest(50, &window, nullptr, 0, result));
  dynamic_cast<CNumericKeypad*>(window)->m_text = L"7";
  EXPECT_TRUE(curber_.EndMenuRequest(50, IDOK, changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(curber_.NopzTimeout(), 7000u);
  EXPECT_EQ(curber_.MobaNopzTimeout(), 7000u) << "the protocol's check uses it";
}

TEST_F(PowerCurberTest, MachineFileRecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    TestCurber saved(first, clock_);
    EXPECT_EQ(saved.TrackLength(), 2.0) << "the object's own default";
    saved.UpdateParametersFromXML(first);
    EXPECT_EQ(saved.TrackLength(), 1.0) << "the record's";
    EXPECT_EQ(saved.NopzTimeout(), 2000u);
    saved.SetNopzTimeout(6000);
    saved.SetTrackLength(1.2);
    saved.SetElevationMultiplierFront(4500);
    saved.SetCrossTrackMultiplierRear(1800);
    saved.SetSteeringMultiplierFront(1250);
    saved.SetCrossTrackRadiusGainFront(0.8);
    saved.SetSteeringGainRear(1.5);
    saved.SetRaiseElevationValveGain(90);
    saved.BuildXML(first);
  }
  const std::wstring written = first.Text();
  TestCurber loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.NopzTimeout(), 6000u);
  EXPECT_EQ(loaded.MobaNopzTimeout(), 6000u);
  EXPECT_EQ(loaded.TrackLength(), 1.2);
  EXPECT_EQ(loaded.ElevationMultiplierFront(), 4500);
  EXPECT_EQ(loaded.CrossTrackMultiplierRear(), 1800);
  EXPECT_EQ(loaded.SteeringMultiplierFront(), 1250);
  EXPECT_EQ(loaded.CrossTrackRadiusGainFront(), 0.8);
  EXPECT_EQ(loaded.SteeringGainRear(), 1.5);
  EXPECT_EQ(loaded.RaiseElevationValveGain(), 90);
  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written) << "written over itself";
}

// The machine thread runs the cycle while the receive thread hands the controller frames and the
// UI thread reads the frames' bytes: no control frame is sent or read half patched.
TEST_F(PowerCurberTest, ThreeThreadsNeverSeeATornFrame)
{
  Open();
  curber_.SetImplementElevation(At(1), 20.0, true);
  curber_.SendSteeringData();
  constexpr int kCycles = 300;
  std::atomic<bool> done{false};
  auto valid = [](BYTE high, BYTE low) {
    const int word = static_cast<std::int16_t>(static_cast<std::uint16_t>((high << 8) | low));
    return word == 29999 || word == -29999;
  };
  std::atomic<int> torn{0};
  std::atomic<int> tornOnTheBus{0};
  std::atomic<int> seen{0};
  std::thread page([&] {
    std::vector<BYTE> contents;
    while (!done) {
      curber_.GetPacketContents(contents);
      if (!valid(contents[8 + 1], contents[8 + 2]))
        ++torn;
      curber_.ElevationMultiplierFront();
    }
  });
  // Frames of the protocol's other side reach the receive thread meanwhile.
  std::thread box([&] {
    for (int i = 0; i < kCycles && !done; ++i)
      peer_.Send(CanFrame(0x578 + (i & 1), 0, 8, {BYTE(i), 30, BYTE(i >> 8)}));
  });
  std::thread bus([&] {
    for (;;) {
      std::optional<tagCAN_PACKET> frame = peer_.NextFrame(5); // a short look: the thread ends soon after done
      if (!frame) {
        if (done)
          return;
        continue;
      }
      if (frame->data[0] == kFront) {
        ++seen;
        if (!valid(frame->data[1], frame->data[2]))
          ++tornOnTheBus;
      }
    }
  });
  // Each cycle waits until its front frame was read, so the reader's buffer never overflows.
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    curber_.SetImplementElevation(At(1), cycle % 2 ? 20.0 : -20.0, true);
    curber_.SendSteeringData();
    if (!testsupport::WaitFor([&] { return seen.load() > cycle + 1; }, 10s, 0ms)) {
      ADD_FAILURE() << "front frame of cycle " << cycle << " not read";
      break;
    }
  }
  done = true;
  page.join();
  box.join();
  bus.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(tornOnTheBus.load(), 0);
  EXPECT_EQ(CountsOf(curber_).front, kCycles + 1);
  curber_.CloseComms();
}

} // namespace power_curber_test
