// The Park Bully controller as the machine's end of the CAN emulator reads it: its three frames
// (identifiers, lengths, centred command words clamped before they are narrowed), the holds and
// stop frames of its positioning checks on the test clock, the stopped contents, the
// machine-file record, and the link under three threads at once.
#include "dovrel/machine_controllers/ParkBully.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "dovrel/tests/support/can/ParkBullyMachine.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace parkbully_test {

using Bytes = std::array<BYTE, 8>;

constexpr Bytes kNeutral4 = {0xD1, 0x01, 0xD1, 0x01, 0xD1, 0x01, 0xD1, 0x01};

ImplementControlPosition At(int p)
{
  return static_cast<ImplementControlPosition>(p);
}

SteeringControlPosition Steer(int p)
{
  return static_cast<SteeringControlPosition>(p);
}

Bytes DataOf(const tagCAN_PACKET& frame)
{
  Bytes bytes{};
  std::copy(frame.data, frame.data + frame.dlc, bytes.begin());
  return bytes;
}

int Word(const BYTE* at)
{
  return at[0] | (at[1] << 8);
}

class TestBully : public dovreltest::ParkBullyMachine {
public:
  TestBully(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : ParkBullyMachine(file)
  {
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }

  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  int BitRate() const { return m_bitRate; }
  bool ExtendedIds() const { return m_extendedIds; }
};

struct Counts {
  int elevation = 0, steering = 0, stop = 0;
  bool operator==(const Counts&) const = default;
};

Counts CountsOf(CParkBully& b)
{
  Counts c;
  b.GetPacketCounts(c.elevation, c.steering, c.stop);
  return c;
}

class ParkBullyTest : public ::testing::Test {
protected:
  ParkBullyTest() : bully_(file_, clock_) {}

  // Opens the link to the peer with both 3D sensors good.
  void Open()
  {
    ASSERT_TRUE(peer_.Bound());
    bully_.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(bully_.OpenComms());
    bully_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
    bully_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  }
  tagCAN_PACKET Next()
  {
    std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }
  // One elevation cycle: whether a stop frame went first, and the elevation frame's data.
  Bytes ElevationCycle(bool& stopFirst)
  {
    bully_.SendElevationData();
    tagCAN_PACKET frame = Next();
    stopFirst = frame.id == 0x18FF4208u;
    if (stopFirst)
      frame = Next();
    EXPECT_EQ(frame.id, 0x18FF4008u);
    return DataOf(frame);
  }
  Bytes SteeringCycle(bool& stopFirst)
  {
    bully_.SendSteeringData();
    tagCAN_PACKET frame = Next();
    stopFirst = frame.id == 0x18FF4208u;
    if (stopFirst)
      frame = Next();
    EXPECT_EQ(frame.id, 0x18FF4108u);
    return DataOf(frame);
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dovreltest::ControllerBusPeer peer_;
  TestBully bully_;
};

TEST_F(ParkBullyTest, ThreeExtendedFramesOfTheirOwnLengths)
{
  EXPECT_EQ(bully_.BitRate(), 4) << "250 kbit/s";
  EXPECT_TRUE(bully_.ExtendedIds());
  ASSERT_TRUE(peer_.Bound());
  bully_.UsePortBase(peer_.PortBase());
  ASSERT_TRUE(bully_.OpenComms());
  EXPECT_EQ(bully_.ControlCommsState(), COMMS_CONNECTED);
  // No 3D sensor was ever good: each cycle sends the stop frame first.
  bully_.SendElevationData();
  bully_.SendSteeringData();
  const tagCAN_PACKET frames[4] = {Next(), Next(), Next(), Next()};
  EXPECT_TRUE(SameFrame(frames[0], CanFrame(0x18FF4208, CAN_FLAG_EXTENDED, 2, {0x01, 0x00})));
  EXPECT_TRUE(SameFrame(frames[1], CanFrame(0x18FF4008, CAN_FLAG_EXTENDED, 8,
                                            {0xD1, 0x01, 0xD1, 0x01, 0xD1, 0x01, 0xD1, 0x01})));
  EXPECT_TRUE(SameFrame(frames[2], CanFrame(0x18FF4208, CAN_FLAG_EXTENDED, 2, {0x01, 0x00})));
  EXPECT_TRUE(SameFrame(frames[3], CanFrame(0x18FF4108, CAN_FLAG_EXTENDED, 4, {0xD1, 0x01, 0xD1, 0x01})));
  EXPECT_EQ(CountsOf(bully_), (Counts{1, 1, 2}));
  // The stop operations send it at once, the one count for both.
  bully_.SendElevationStopPacket();
  bully_.SendSteeringStopPacket();
  EXPECT_EQ(Next().id, 0x18FF4208u);
  EXPECT_EQ(Next().id, 0x18FF4208u);
  EXPECT_EQ(CountsOf(bully_), (Counts{1, 1, 4}));
  EXPECT_TRUE(bully_.CloseComms());
  EXPECT_EQ(bully_.ControlCommsState(), COMMS_DISCONNECTED);
  // Refused by a closed link: nothing is counted.
  bully_.SendElevationData();
  bully_.SendSteeringStopPacket();
  EXPECT_EQ(CountsOf(bully_), (Counts{1, 1, 4}));
}

TEST_F(ParkBullyTest, ElevationCommandsAreCentredAndClampedBeforeNarrowing)
{
  struct Case {
    int position;
    double metres;
    int word; // elevation word written, -1 none
    int command;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {3, 0.2, 0, 665},  {3, -0.2, 0, 265},   {3, 0.0, 0, 465},  {0, 0.0001, 1, 465}, // 0.3 truncated
      {4, 0.05, 2, 615}, {1, -0.05, 3, 315},  {1, 1e12, 3, 665}, {0, -1e12, 1, 265},  // no wrap
      {4, nan, 2, 465},  {3, 0.0333, 0, 564}, {2, 0.1, -1, 0},   {5, 0.1, -1, 0},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " " << c.metres);
    std::vector<BYTE> before;
    bully_.GetPacketContents(before);
    bully_.SetImplementElevation(At(c.position), c.metres, true);
    bool stop = true;
    const Bytes sent = ElevationCycle(stop);
    EXPECT_FALSE(stop);
    for (int w = 0; w < 4; ++w)
      EXPECT_EQ(Word(sent.data() + 2 * w), w == c.word ? c.command : Word(before.data() + 2 * w)) << w;
  }
  // The front positions take the front multiplier, the rear ones the rear multiplier.
  bully_.SetElevationMultiplierFront(1000);
  bully_.SetElevationMultiplierRear(2000);
  bully_.SetImplementElevation(At(3), 0.05, true);
  bully_.SetImplementElevation(At(0), 0.05, true);
  bool stop = false;
  const Bytes sent = ElevationCycle(stop);
  EXPECT_EQ(Word(sent.data()), 515);
  EXPECT_EQ(Word(sent.data() + 2), 565);
}

TEST_F(ParkBullyTest, SteeringCommandFromCrossTrackAndLegAngle)
{
  struct Case {
    int position;
    double error, angle;
    bool reversing;
    int command;
  };
  const Case cases[] = {
      {4, -0.1, 0.0, false, 606}, // atan2(0.1, 0.953) x 1350 = 141.2
      {5, -0.1, 0.0, false, 606}, // the rear the same way
      {4, 0.1, 0.0, false, 324},  // the other side
      {4, 0.0, 0.05, false, 510}, // 900 x 0.05
      {4, 0.0, 0.05, true, 420},  // reversing: used as -0.05
      {5, 0.0, 10.0, false, 665}, // saturates
      {5, 0.0, -10.0, false, 265},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " " << c.error << " " << c.angle << " " << c.reversing);
    bully_.SetReversing(c.reversing);
    bully_.SetCrossTrackError(Steer(c.position), c.error);
    bully_.SetLegAngle(Steer(c.position), c.angle);
    bool stop = true;
    const Bytes sent = SteeringCycle(stop);
    EXPECT_FALSE(stop);
    EXPECT_EQ(Word(sent.data() + (c.position == 4 ? 0 : 2)), c.command);
    double fl, fe, rl, re, v;
    bool stopped, reversing;
    bully_.GetDiagnosticData(fl, fe, rl, re, v, stopped, reversing);
    EXPECT_DOUBLE_EQ(c.position == 4 ? fe : re, -c.error) << "stored negated";
    EXPECT_DOUBLE_EQ(c.position == 4 ? fl : rl, c.reversing ? -c.angle : c.angle);
    EXPECT_EQ(reversing, c.reversing);
  }
  bully_.SetReversing(false);
  bully_.SetCrossTrackError(Steer(4), -0.1);
  bully_.SetLegAngle(Steer(4), 0.0);
  bool stop = true;
  EXPECT_EQ(SteeringCycle(stop), (Bytes{0x5E, 0x02, 0x09, 0x01})) << "606 front; rear 265 from the last case";
  // Positions other than the two tracks change nothing.
  bully_.SetCrossTrackError(Steer(3), 5.0);
  bully_.SetLegAngle(Steer(3), 1.0);
  EXPECT_EQ(SteeringCycle(stop), (Bytes{0x5E, 0x02, 0x09, 0x01}));
}

// The positioning checks on the test clock: a short loss holds, a longer one sends the stop frame
// before the frame each cycle; 0 switches the pzGPS check off.
TEST_F(ParkBullyTest, PositioningLossHoldsThenStops)
{
  Open();
  bully_.SetImplementElevation(At(3), 0.05, true);  // 615, side 0
  bully_.SetImplementElevation(At(4), -0.05, true); // 315, side 1
  bully_.SetCrossTrackError(Steer(4), -0.1);
  bully_.SetLegAngle(Steer(4), 0.0);
  bool stop = true;
  ElevationCycle(stop);
  EXPECT_FALSE(stop);
  EXPECT_EQ(SteeringCycle(stop), (Bytes{0x5E, 0x02, 0xD1, 0x01}));
  EXPECT_FALSE(stop);

  // The right 3D sensor is lost: its side is held at neutral for 2000 ms, the steering keeps the
  // last good bytes although a new command arrives.
  bully_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  bully_.SetLegAngle(Steer(4), 0.1);
  for (DWORD after : {0u, 1999u}) {
    SCOPED_TRACE(after);
    clock_.Set(1000000 + after);
    bully_.SetImplementElevation(At(4), -0.05, true);
    const Bytes elevation = ElevationCycle(stop);
    EXPECT_FALSE(stop);
    EXPECT_EQ(Word(elevation.data()), 615);
    EXPECT_EQ(Word(elevation.data() + 4), 465);
    EXPECT_EQ(SteeringCycle(stop), (Bytes{0x5E, 0x02, 0xD1, 0x01}));
    EXPECT_FALSE(stop);
  }
  // Past the hold: the stop frame before each frame; the steering frame goes with what it holds.
  clock_.Set(1000000 + 2000);
  bully_.SetImplementElevation(At(4), -0.05, true);
  bully_.SetLegAngle(Steer(4), 0.1); // 606 + 90
  const Bytes elevation = ElevationCycle(stop);
  EXPECT_TRUE(stop);
  EXPECT_EQ(Word(elevation.data() + 4), 315);
  const Bytes steering = SteeringCycle(stop);
  EXPECT_TRUE(stop);
  EXPECT_EQ(Word(steering.data()), 665);

  // Back: the steering takes the new command and the hold starts again from the next loss.
  bully_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  ElevationCycle(stop);
  EXPECT_FALSE(stop);
  EXPECT_EQ(Word(SteeringCycle(stop).data()), 665);
  EXPECT_FALSE(stop);
}

TEST_F(ParkBullyTest, pzGPSLossHoldsForTheTimeoutAndCountsAsExpiredAfterOpening)
{
  struct Case {
    DWORD timeout;
    bool onBefore; // pzGPS was seen before the loss
    DWORD after;   // ms since the last cycle with pzGPS on
    bool held, stop;
  };
  const Case cases[] = {
      {2000, false, 0, false, true}, // never seen since opening: run out at once
      {2000, true, 0, true, false},    {2000, true, 1999, true, false},
      {2000, true, 2000, false, true}, {0, false, 0, false, false}, // 0 switches it off
      {5000, true, 4999, true, false}, {5000, true, 5000, false, true},
  };
  bully_.SetUsingpzGPS(true, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeout << " " << c.onBefore << " " << c.after);
    clock_.Set(1000000);
    ASSERT_TRUE(peer_.Bound());
    bully_.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(bully_.OpenComms()) << "opening again clears the stamps";
    bully_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
    bully_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
    bully_.SetNopzTimeout(c.timeout);
    bool stop = false;
    if (c.onBefore) {
      bully_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
      ElevationCycle(stop);
    }
    bully_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
    clock_.Advance(c.after);
    bully_.SetImplementElevation(At(3), 0.05, true);
    bully_.SetImplementElevation(At(4), 0.05, true);
    const Bytes sent = ElevationCycle(stop);
    EXPECT_EQ(stop, c.stop);
    EXPECT_EQ(Word(sent.data()), c.held ? 465 : 615);
    EXPECT_EQ(Word(sent.data() + 4), 615) << "the second use flag is clear";
    bully_.CloseComms();
  }
}

TEST_F(ParkBullyTest, StoppedSendsAndShowsNeutralAndSteeringStoppedFreezes)
{
  Open();
  bully_.SetImplementElevation(At(3), 0.1, true);
  bully_.SetImplementElevation(At(1), -0.1, true);
  std::vector<BYTE> contents;
  bully_.GetPacketContents(contents);
  ASSERT_EQ(contents.size(), 16u);
  EXPECT_EQ(Word(contents.data()), 665);
  bully_.SetStopped(true);
  bully_.GetPacketContents(contents);
  EXPECT_EQ(std::vector<BYTE>(contents.begin(), contents.begin() + 8),
            std::vector<BYTE>(kNeutral4.begin(), kNeutral4.end()));
  EXPECT_EQ(std::vector<BYTE>(contents.begin() + 8, contents.end()),
            (std::vector<BYTE>{0xD1, 0x01, 0xD1, 0x01, 0, 0, 0, 0}));
  bool stop = true;
  EXPECT_EQ(ElevationCycle(stop), kNeutral4);
  EXPECT_FALSE(stop);
  bully_.SetStopped(false);
  EXPECT_EQ(ElevationCycle(stop), kNeutral4) << "the frame keeps neutral until new commands";

  bully_.SetLegAngle(Steer(4), 0.05);
  EXPECT_EQ(Word(SteeringCycle(stop).data()), 510);
  bully_.SetSteeringStopped(true);
  bully_.SetLegAngle(Steer(4), -0.05);
  EXPECT_EQ(Word(SteeringCycle(stop).data()), 510) << "frozen at the held bytes";
  EXPECT_FALSE(stop);
  bully_.SetSteeringStopped(false);
  bully_.SetLegAngle(Steer(4), -0.05);
  EXPECT_EQ(Word(SteeringCycle(stop).data()), 420);
}

TEST_F(ParkBullyTest, IdentityAndWhatItDoesNotDo)
{
  EXPECT_EQ(bully_.Identifier(), CString(L"ParkBully"));
  EXPECT_EQ(CParkBully::StaticIdentifier(), CString(L"ParkBully"));
  EXPECT_EQ(bully_.StringID(), 15641u);
  EXPECT_FALSE(bully_.FrontAndRearControl());
  EXPECT_EQ(bully_.WorkingWindow(), 0.0);
  EXPECT_EQ(bully_.RadiusForwardPosition(), 0.0);
  EXPECT_FALSE(bully_.CanDoSteerinGain());
  EXPECT_EQ(bully_.CrossTrackGainFront(), 1.0);
  std::vector<MenuTree> menus;
  bully_.SetUsingpzGPS(true, true);
  bully_.GetControlMenuIDs(100, menus);
  EXPECT_TRUE(menus.empty()) << "no cab menu";
  EXPECT_EQ(bully_.TrackLength(), 1.906);
  bully_.SetTrackLength(3.0);
  EXPECT_EQ(bully_.TrackLength(), 3.0);
  double fl, fe, rl, re, v;
  bool stopped, reversing;
  bully_.GetDiagnosticData(fl, fe, rl, re, v, stopped, reversing);
  EXPECT_EQ(v, 2e-308) << "no velocity yet";
  bully_.SetVelocity(1.5);
  bully_.GetDiagnosticData(fl, fe, rl, re, v, stopped, reversing);
  EXPECT_EQ(v, 1.5);
}

TEST_F(ParkBullyTest, RecordReadsTheMultipliersAndWritesTheSameFileAgain)
{
  // A file without the record leaves the controller's defaults.
  machinefile_test::TestMachineFile empty;
  machinefile_test::Load(empty, L"<Machine name=\"M\"></Machine>");
  bully_.SetNopzTimeout(7000);
  bully_.UpdateParametersFromXML(empty);
  EXPECT_EQ(bully_.NopzTimeout(), 2000u);
  EXPECT_EQ(bully_.TrackLength(), 1.906);
  EXPECT_EQ(bully_.ElevationMultiplierFront(), 3000);
  EXPECT_EQ(bully_.CrossTrackMultiplierRear(), 1350);
  EXPECT_EQ(bully_.SteeringMultiplierRear(), 900);

  machinefile_test::TestMachineFile file;
  machinefile_test::Load(file, L"<Machine name=\"M\"></Machine>");
  XMLParkBully record;
  record.NopzTimeout = 4000;
  record.HalfTrackLength = 1.25;
  record.Multipliers.CrossTrackFront = 1200;
  record.Multipliers.SteeringFront = 800;
  record.Multipliers.ElevationRear = 2500.9;
  record.Multipliers.SteeringGainFront = 3.0; // not this controller's: written back as 1.0
  ASSERT_TRUE(file.ModifyRecord(record, true));
  TestBully loaded(file, clock_);
  loaded.UpdateParametersFromXML(file);
  EXPECT_EQ(loaded.CrossTrackMultiplierFront(), 1200);
  EXPECT_EQ(loaded.SteeringMultiplierFront(), 800);
  EXPECT_EQ(loaded.ElevationMultiplierRear(), 2500) << "handed out truncated";
  EXPECT_EQ(loaded.NopzTimeout(), 4000u);
  EXPECT_EQ(loaded.TrackLength(), 2.5);

  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(first);
  const std::wstring written = first.Text();
  XMLParkBully back;
  ASSERT_TRUE(first.ExtractRecord(back));
  EXPECT_EQ(back.Multipliers.ElevationRear, 2500.9) << "kept as a real";
  EXPECT_EQ(back.Multipliers.SteeringGainFront, 1.0);
  EXPECT_EQ(back.HalfTrackLength, 1.25);

  TestBully again(first, clock_);
  again.UpdateParametersFromXML(first);
  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  again.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  again.BuildXML(second);
  EXPECT_EQ(second.Text(), written) << "writing over the record leaves the file as it was";
}

// The machine thread patches and sends every cycle while the UI thread reads the kept bytes and
// retunes: no frame reaches the bus or the page half patched.
TEST_F(ParkBullyTest, MachineAndPageThreadsNeverSeeATornFrame)
{
  Open();
  constexpr int kCycles = 400;
  std::atomic<bool> done{false};
  auto valid = [](const BYTE* at) {
    const int word = Word(at);
    return word == 265 || word == 665;
  };
  std::atomic<int> torn{0};
  std::atomic<int> tornOnTheBus{0};
  std::atomic<int> seen{0};
  bully_.SetImplementElevation(At(3), 1.0, true);
  bully_.SetLegAngle(Steer(4), 1.0);
  std::thread page([&] {
    std::vector<BYTE> contents;
    while (!done) {
      bully_.GetPacketContents(contents);
      if (!valid(contents.data()) || !valid(contents.data() + 8))
        ++torn;
      double a[5];
      bool s, r;
      bully_.GetDiagnosticData(a[0], a[1], a[2], a[3], a[4], s, r);
      bully_.SetElevationMultiplierFront(3000);
      bully_.SetTrackLength(1.906);
      int c[3];
      bully_.GetPacketCounts(c[0], c[1], c[2]);
    }
  });
  std::thread bus([&] {
    while (seen < 2 * kCycles) {
      std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
      if (!frame)
        return;
      ++seen;
      if (!valid(frame->data))
        ++tornOnTheBus;
    }
  });
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    // At most a few dozen frames in flight, so the peer's socket never overflows.
    testsupport::WaitFor([&] { return seen >= 2 * cycle - 64; }, 10s, 0ms);
    clock_.Advance(10);
    const double sign = cycle % 2 ? 1.0 : -1.0;
    bully_.SetImplementElevation(At(3), sign, true);
    bully_.SendElevationData();
    bully_.SetLegAngle(Steer(4), sign);
    bully_.SendSteeringData();
  }
  bus.join();
  done = true;
  page.join();
  EXPECT_EQ(seen.load(), 2 * kCycles);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(tornOnTheBus.load(), 0);
  EXPECT_EQ(CountsOf(bully_), (Counts{kCycles, kCycles, 0}));
}

} // namespace parkbully_test
