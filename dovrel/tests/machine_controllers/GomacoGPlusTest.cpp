// The G+ paver controller's protocol: its frames as the controller's end of the CAN emulator
// reads them (identifiers, clamped command words, rate limits on the test clock), the holds and
// stop frames of its sensor checks, the received slope and status frames, menus and the
// machine-file record, and the link under three threads at once.
#include "dovrel/machine_controllers/GomacoGPlus.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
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

namespace {

using Bytes = std::array<BYTE, 8>;

// Four words, low byte first, each 0x01D1 = 465, the value that means no movement. The fields run
// left front, left rear, right front, right rear, so a held pair shows up as D1 01 in either the
// first or the last four bytes.
constexpr Bytes kNeutralElevation = {0xD1, 0x01, 0xD1, 0x01, 0xD1, 0x01, 0xD1, 0x01};

// The tables number the elevation points as plain ints: 3 is the left front, 0 the left rear, 4
// the right front and 1 the right rear.
ImplementControlPosition At(int p)
{
  return static_cast<ImplementControlPosition>(p);
}

// For leg angles and cross-track, 4 is the front and 5 the rear. For steering radii, 1 goes to the
// front word and 0 to the rear word.
SteeringControlPosition Steer(int p)
{
  return static_cast<SteeringControlPosition>(p);
}

// Copies all eight data bytes whatever the frame's length says, so one array comparison also
// covers the bytes a test expects to stay zero.
Bytes DataOf(const tagCAN_PACKET& frame)
{
  Bytes bytes;
  std::copy(std::begin(frame.data), std::end(frame.data), bytes.begin());
  return bytes;
}

// A slope frame of the G+: the value high byte first in bytes 1 and 2.
tagCAN_PACKET GPlusSlopeFrame(DWORD id, int value)
{
  // The cast through a signed 16-bit value keeps negative readings in two's complement: -300
  // becomes 0xFED4 and goes out as FE, then D4.
  const auto word = static_cast<WORD>(static_cast<std::int16_t>(value));
  return CanFrame(id, 0, 8, {0, static_cast<BYTE>(word >> 8), static_cast<BYTE>(word & 0xFF), 0, 0, 0, 0, 0});
}

// The mode sits in byte 3. The other bytes all differ from one another, so a test on the kept
// contents notices a shifted or swapped byte.
tagCAN_PACKET GPlusModeFrame(BYTE mode)
{
  return CanFrame(0x467, 0, 8, {0x11, 0x22, 0x33, mode, 0x44, 0x55, 0x66, 0x77});
}

// Opens the protected parts of the controller to the tests. Frames can be fed in through Receive
// without a link, which makes the decoding tests synchronous and free of the receive thread.
class TestGPlus : public CGomacoGPlus {
public:
  // The controller takes its time from the manual clock, so rate limits and time-outs move only
  // when a test moves the clock. The short emulator read wait is in real time.
  TestGPlus(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CGomacoGPlus(file)
  {
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  using CGomacoGPlus::HandlePacket;
  // Has to be called before OpenComms, so that the link is opened on the ports of the test's own
  // peer.
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  int BitRate() const { return m_bitRate; }
  bool ExtendedIds() const { return m_extendedIds; }
};

struct Counts {
  int elevation = 0, steering = 0, stop = 0, insertBars = 0, stationing = 0, design = 0, curvatureRear = 0,
      curvatureFront = 0;
  // Counts of received frames by identifier: index 0 is 0x9E, index 4 the mode frame 0x467, and
  // the last two are 0x468 and 0x469.
  std::array<int, 7> received{};
};

// GetPacketCounts fills fifteen separate outputs. Gathering them here by name keeps their order in
// one place, and a test can compare the received counts as one array.
Counts CountsOf(CGomacoGPlus& g)
{
  Counts c;
  auto& r = c.received;
  g.GetPacketCounts(c.elevation, c.steering, c.stop, c.insertBars, c.stationing, c.design, c.curvatureRear,
                    c.curvatureFront, r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
  return c;
}

// Each test gets a controller, a peer and a clock of its own. Tests that only decode frames or
// read settings leave the link closed; those that look at sent frames call Open first.
class GomacoGPlusTest : public ::testing::Test {
protected:
  GomacoGPlusTest() : gplus_(file_, clock_) {}

  // Opens the link to the peer with both 3D sensors good.
  void Open(TestGPlus& g)
  {
    ASSERT_TRUE(peer_.Bound());
    g.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(g.OpenComms());
    // Without both sensors reported good, the first elevation send would put a stop frame on the
    // bus ahead of the frame a test expects.
    g.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
    g.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  }
  void Open() { Open(gplus_); }

  // The next frame the controller sent.
  tagCAN_PACKET Next()
  {
    // A missing frame is recorded as a failure, and an all-zero frame is returned so that the test
    // can go on to its remaining checks.
    std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }
  // Sends the elevation frame after the rate limit and returns what went out.
  Bytes ElevationCycle()
  {
    // 100 ms is past the 90 ms rate limit, so the frame does go out. Because the very next frame
    // must carry the elevation identifier, each call also proves that no stop frame went ahead of
    // it.
    clock_.Advance(100);
    gplus_.SendElevationData();
    const tagCAN_PACKET frame = Next();
    EXPECT_EQ(frame.id, 0x18FF4008u);
    return DataOf(frame);
  }
  // The steering counterpart of ElevationCycle, with the same demand that nothing else is sent
  // first.
  Bytes SteeringCycle()
  {
    clock_.Advance(100);
    gplus_.SendSteeringData();
    const tagCAN_PACKET frame = Next();
    EXPECT_EQ(frame.id, 0x18FF4108u);
    return DataOf(frame);
  }
  // A frame of a known kind that marks where the frames of one step end.
  void ExpectMarkerNext()
  {
    // Frames arrive in the order they were sent, so a frame that should have been suppressed would
    // turn up here in place of the marker. The clock moves on 100 ms, which also frees the other
    // frames from their rate limits for the steps that follow.
    clock_.Advance(100);
    gplus_.SendInsertBarsPacket(0x5A);
    const tagCAN_PACKET marker = Next();
    EXPECT_EQ(marker.id, 0x18FF4308u);
    EXPECT_EQ(marker.data[0], 0x5A);
  }

  // The order of these members matters: the controller is built from the file and the clock, so it
  // comes last, and it is destroyed first, while the peer and the clock it uses still exist.
  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dovreltest::ControllerBusPeer peer_;
  TestGPlus gplus_;
};

// The machine file's choice between 11-bit and extended identifiers changes the elevation,
// steering and stop identifiers. The design elevation frame keeps 0x720 and changes only its
// extended flag.
TEST_F(GomacoGPlusTest, IdentifierWidthComesFromTheMachineFile)
{
  struct Case {
    bool use11bit;
    DWORD elevation, steering, stop;
    WORD flags;
  };
  const Case cases[] = {{false, 0x18FF4008, 0x18FF4108, 0x18FF4208, CAN_FLAG_EXTENDED},
                        {true, 0x506, 0x509, 0x50F, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use11bit);
    // Each case starts from an empty machine with its own file, peer and controller, so the second
    // width can't inherit anything from the first. The record has to be in the file before the
    // parameters are read, and they are read before the link is opened.
    machinefile_test::TestMachineFile file;
    machinefile_test::Load(file, L"<Machine name=\"M\"></Machine>");
    XMLGomacoGPlus record;
    record.Use11bit = c.use11bit;
    ASSERT_TRUE(file.ModifyRecord(record, true));
    dovreltest::ControllerBusPeer peer;
    TestGPlus g(file, clock_);
    g.UpdateParametersFromXML(file);
    EXPECT_EQ(g.Use11bit(), c.use11bit);
    ASSERT_TRUE(peer.Bound());
    g.UsePortBase(peer.PortBase());
    ASSERT_TRUE(g.OpenComms());
    EXPECT_EQ(g.ControlCommsState(), COMMS_CONNECTED);
    // No 3D sensor was reported good: the stop frame goes before the elevation frame.
    g.SendElevationData();
    g.SendSteeringData();
    g.SetDesignElevation(Steer(4), 1.0);
    // The four frames are taken in the order they were sent. Three calls give four frames, because
    // the elevation send adds the stop frame in front of its own.
    std::optional<tagCAN_PACKET> stop = peer.NextFrame();
    std::optional<tagCAN_PACKET> elevation = peer.NextFrame();
    std::optional<tagCAN_PACKET> steering = peer.NextFrame();
    std::optional<tagCAN_PACKET> design = peer.NextFrame();
    ASSERT_TRUE(stop && elevation && steering && design);
    EXPECT_TRUE(SameFrame(*stop, CanFrame(c.stop, c.flags, 8, {1})));
    EXPECT_TRUE(
        SameFrame(*elevation, CanFrame(c.elevation, c.flags, 8, {0xD1, 1, 0xD1, 1, 0xD1, 1, 0xD1, 1})));
    EXPECT_TRUE(SameFrame(*steering, CanFrame(c.steering, c.flags, 8, {0xD1, 1, 0xD1, 1})));
    // The later frames keep their identifiers in both widths.
    EXPECT_TRUE(SameFrame(*design, CanFrame(0x720, c.flags, 8, {0xE8, 0x03, 0, 0})));
    EXPECT_TRUE(g.CloseComms());
    EXPECT_EQ(g.ControlCommsState(), COMMS_DISCONNECTED);
  }
}

TEST_F(GomacoGPlusTest, OpeningChoosesTheBitRate)
{
  // A fresh controller starts with rate code 4 and extended identifiers. The rate is set while the
  // link is closed and checked after the next OpenComms; the port base from the first opening
  // still holds for the second.
  EXPECT_EQ(gplus_.BitRate(), 4);
  EXPECT_TRUE(gplus_.ExtendedIds());
  gplus_.SetUse125k(true);
  Open();
  EXPECT_EQ(gplus_.BitRate(), 5) << "125 kbit/s";
  gplus_.CloseComms();
  gplus_.SetUse125k(false);
  ASSERT_TRUE(gplus_.OpenComms());
  EXPECT_EQ(gplus_.BitRate(), 4) << "250 kbit/s";
}

// Each word is 465 plus multiplier x gain x error. The product is cut toward zero and limited to
// 200 either way, so words stay within 265 to 665. An error of 0.01 gives 15 and the word 480;
// -0.1334 gives -200.1 and stops at 265; -0.0001 gives -0.15, which leaves 465.
TEST_F(GomacoGPlusTest, ElevationWordsAreClampedAroundNeutral)
{
  Open();
  struct Case {
    int position;
    double error;
    int offset; // of the field in the frame
    int word;
  };
  // A NaN error must come out as neutral, not as one of the limits, and a huge error such as 1e300
  // must stop at the limit without overflowing the conversion.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Multiplier 1500, gain 1: v = 1500 e.
  const Case cases[] = {
      {3, 0.01, 0, 480},   {0, -0.01, 2, 450}, {4, 0.1, 4, 615},     {1, -0.1, 6, 315},
      {3, 1.0, 0, 665},    {3, -1.0, 0, 265},  {0, -0.1334, 2, 265}, {4, 1e300, 4, 665},
      {1, -1e300, 6, 265}, {3, nan, 0, 465},   {0, -0.0001, 2, 465},
  };
  // The words of the other points stay in the frame from one cycle to the next, so each case reads
  // only the field at its own offset.
  for (const Case& c : cases) {
    gplus_.SetImplementElevation(At(c.position), c.error, false);
    const Bytes data = ElevationCycle();
    EXPECT_EQ(data[c.offset] | (data[c.offset + 1] << 8), c.word) << c.position << " " << c.error;
  }
  // The main position without pzGPS fills the left rear and copies it to the right rear.
  gplus_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.02, false);
  Bytes data = ElevationCycle();
  EXPECT_EQ(data[2] | (data[3] << 8), 495);
  EXPECT_EQ(data[6] | (data[7] << 8), 495);
  // With the first pzGPS flag it is the left front.
  gplus_.SetUsingpzGPS(true, false);
  // Once pzGPS is in use it has to be reported on as well. Otherwise its check counts as run out,
  // a stop frame goes first and ElevationCycle fails on the identifier.
  gplus_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  gplus_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, -0.02, false);
  data = ElevationCycle();
  EXPECT_EQ(data[0] | (data[1] << 8), 435);
  // The raise gain is the front gain in hundredths: 1500 x 1.5 x 0.01 = 22.5.
  EXPECT_TRUE(gplus_.SetRaiseElevationValveGain(150));
  EXPECT_EQ(gplus_.RaiseElevationValveGain(), 150);
  gplus_.SetImplementElevation(At(3), 0.01, false);
  data = ElevationCycle();
  // The 22.5 is cut to 22, giving 487. Rounding it up would give 488.
  EXPECT_EQ(data[0] | (data[1] << 8), 487);
  // None of the clamped or invalid values above may cause a stop: stop frames belong to the sensor
  // checks, not to the clamping.
  EXPECT_EQ(CountsOf(gplus_).stop, 0);
}

TEST_F(GomacoGPlusTest, SteeringWordsLegAnglesRadiiAndReversing)
{
  Open();
  struct Case {
    bool radius;
    int position;
    double crossTrack; // as the machine model sets it
    double value;
    bool reversing;
    int offset;
    int word;
  };
  // Multipliers: cross-track 1500, steering 3000; half track 2.0.
  const Case cases[] = {
      {false, 4, 0.0, 0.01, false, 0, 495},  {false, 5, 0.0, -0.01, false, 2, 435},
      {false, 4, 0.0, 1.0, false, 0, 705},   {false, 5, 0.0, -1.0, false, 2, 225},
      {false, 4, -0.1, 0.0, false, 0, 539},  {false, 4, 0.1, 0.0, false, 0, 391},
      {false, 4, 0.0, 0.01, true, 0, 435},   {true, 1, 0.0, 100.0, false, 0, 495},
      {true, 0, 0.0, -100.0, false, 2, 435}, {true, 1, 0.0, 100.0, true, 0, 435},
      {true, 1, -0.01, 0.0, false, 0, 480},  {true, 0, 0.0, 1e-9, false, 2, 705},
  };
  // With a leg angle the cross-track enters as an angle over half the track: 1500 x atan(0.1 /
  // 2.0) = 74.9, cut to 74, hence 539 and 391. With a radius it enters directly: 1500 x 0.01 = 15,
  // hence 480. A radius of 0.0 adds nothing, while 1e-9 runs into the limit.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.radius << " " << c.position << " " << c.value);
    gplus_.SetReversing(c.reversing);
    // Radius positions 1 and 0 belong to the same words as leg positions 4 and 5, so the
    // cross-track must be set on the matching leg position. It is set before the angle or radius,
    // whose setter works the stored cross-track into the word.
    const int crossTrackPosition = c.position == 4 || c.position == 1 ? 4 : 5;
    gplus_.SetCrossTrackError(Steer(crossTrackPosition), c.crossTrack);
    if (c.radius)
      gplus_.SetSteerRadius(Steer(c.position), c.value);
    else
      gplus_.SetLegAngle(Steer(c.position), c.value);
    const Bytes data = SteeringCycle();
    EXPECT_EQ(data[c.offset] | (data[c.offset + 1] << 8), c.word);
    double front, frontX, rear, rearX, u1, u2, v;
    bool stopped, reversing;
    gplus_.GetDiagnosticData(front, frontX, rear, rearX, u1, u2, v, stopped, reversing);
    // The diagnostics show the values as used, not as set: the angle or radius changes sign in
    // reverse, and the cross-track has the opposite sign to the one the machine model passed in.
    EXPECT_EQ(c.offset == 0 ? front : rear, c.reversing ? -c.value : c.value);
    EXPECT_EQ(c.offset == 0 ? frontX : rearX, -c.crossTrack);
    EXPECT_EQ(reversing, c.reversing);
  }
  // Left and right radii: the left is the rear point, the right the front.
  gplus_.SetReversing(false);
  // The last cases left a cross-track of -0.01 on the front, which would add 15 to its word, so
  // both are cleared before the radii are checked alone.
  gplus_.SetCrossTrackError(Steer(4), 0.0);
  gplus_.SetCrossTrackError(Steer(5), 0.0);
  gplus_.SetLeftAndRightRadii(-100.0, 50.0);
  const Bytes data = SteeringCycle();
  // Front: 3000 / 50 = 60 gives 525. Rear: 3000 / -100 = -30 gives 435.
  EXPECT_EQ(data[0] | (data[1] << 8), 525);
  EXPECT_EQ(data[2] | (data[3] << 8), 435);
}

// The limit has to be exceeded, not just reached: a second send exactly 90 ms after the first is
// dropped, and one at 91 ms goes out. The first send after opening isn't held back.
TEST_F(GomacoGPlusTest, EachFrameGoesOutAtMostOncePer90Ms)
{
  Open();
  gplus_.SendElevationData();
  gplus_.SetStationing(Steer(0), 1.0);
  EXPECT_EQ(CountsOf(gplus_).elevation, 1);
  struct Step {
    DWORD advance;
    int elevations;
  };
  // The advances add up between sends: 50 and 40 make 90 ms, still too soon, and one more
  // millisecond lets the frame through. An advance of 0 then shows that the limit started again
  // with that send.
  const Step steps[] = {{50, 1}, {40, 1}, {1, 2}, {0, 2}, {91, 3}};
  for (const Step& s : steps) {
    clock_.Advance(s.advance);
    gplus_.SendElevationData();
    EXPECT_EQ(CountsOf(gplus_).elevation, s.elevations) << s.advance;
  }
  // The stationing frame has a limit of its own, untouched by the elevation sends.
  gplus_.SetStationing(Steer(0), 2.0);
  EXPECT_EQ(CountsOf(gplus_).stationing, 2);
  // A send the link refuses is not counted.
  gplus_.CloseComms();
  // The rate limit has passed, so the closed link is the only reason left for the count to stay at
  // 3.
  clock_.Advance(100);
  gplus_.SendElevationData();
  EXPECT_EQ(CountsOf(gplus_).elevation, 3);
}

// While pzGPS in use is lost, the two words on its side go out as neutral until the time-out, 2000
// ms by default. After that the real values go out again, each time behind a stop frame.
TEST_F(GomacoGPlusTest, LostPzGPSHoldsTheLeftPairThenStops)
{
  gplus_.SetUsingpzGPS(true, false);
  Open();
  // Right after opening the check counts as run out until pzGPS has been on once.
  gplus_.SetImplementElevation(At(3), 0.01, false);
  gplus_.SetImplementElevation(At(0), 0.01, false);
  // The right front isn't on the pzGPS side. Its word, 465 + 30 = 495 or EF 01, has to come
  // through unchanged in every frame below.
  gplus_.SetImplementElevation(At(4), 0.02, false);
  gplus_.SendElevationData();
  EXPECT_EQ(Next().id, 0x18FF4208u) << "stop first";
  EXPECT_EQ(DataOf(Next()), (Bytes{0xE0, 0x01, 0xE0, 0x01, 0xEF, 0x01, 0xD1, 0x01}));

  gplus_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  EXPECT_EQ(ElevationCycle(), (Bytes{0xE0, 0x01, 0xE0, 0x01, 0xEF, 0x01, 0xD1, 0x01}));
  // The hold is timed from here, the last cycle in which pzGPS was still on.
  const DWORD lastOn = clock_.TickCount();
  gplus_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
  // The last step is chosen for the rate limit: 1909 + 91 = 2000, so a frame can go out at the
  // very millisecond the time-out ends, while one at 1999 comes 90 ms after its predecessor and is
  // dropped.
  for (DWORD held : {100u, 1000u, 1909u}) {
    clock_.Set(lastOn + held);
    // A hold overwrites the words in the frame with neutral, so the left values have to be set
    // again before each send. Otherwise the frame would show neutral whether the hold was still
    // active or not.
    gplus_.SetImplementElevation(At(3), 0.01, false);
    gplus_.SetImplementElevation(At(0), 0.01, false);
    gplus_.SendElevationData();
    EXPECT_EQ(DataOf(Next()), (Bytes{0xD1, 0x01, 0xD1, 0x01, 0xEF, 0x01, 0xD1, 0x01})) << held;
  }
  // The last millisecond of the hold: within the frame's rate limit, so it is kept, not sent.
  clock_.Set(lastOn + 1999);
  gplus_.SetImplementElevation(At(3), 0.01, false);
  gplus_.SendElevationData();
  std::vector<BYTE> contents;
  gplus_.GetPacketContents(contents);
  // The hold is applied to the kept frame even though the rate limit stops it from being sent, so
  // the contents show neutral here. The one stop counted is the one from right after opening.
  EXPECT_EQ(contents[0], 0xD1);
  EXPECT_EQ(CountsOf(gplus_).stop, 1);
  // The time-out has run out: the values pass and the stop frame goes first.
  clock_.Set(lastOn + 2000);
  gplus_.SetImplementElevation(At(3), 0.01, false);
  gplus_.SetImplementElevation(At(0), 0.01, false);
  gplus_.SendElevationData();
  EXPECT_EQ(Next().id, 0x18FF4208u);
  EXPECT_EQ(DataOf(Next()), (Bytes{0xE0, 0x01, 0xE0, 0x01, 0xEF, 0x01, 0xD1, 0x01}));

  // A time-out of 0 switches the check off.
  gplus_.SetNopzTimeout(0);
  // pzGPS is still off at this point, so with the check active this cycle would have sent another
  // stop frame.
  const int stops = CountsOf(gplus_).stop;
  EXPECT_EQ(ElevationCycle(), (Bytes{0xE0, 0x01, 0xE0, 0x01, 0xEF, 0x01, 0xD1, 0x01}));
  EXPECT_EQ(CountsOf(gplus_).stop, stops);
}

// The mirror case: a lost right pzGPS sets only the right front and right rear words to neutral,
// and the left front keeps its 480. Having been on once before the first cycle, it causes no stop
// frame.
TEST_F(GomacoGPlusTest, LostPzGPSOnTheRightHoldsTheRightPair)
{
  gplus_.SetUsingpzGPS(false, true);
  Open();
  gplus_.SetpzGPSOn(IMPLEMENT_CONTROL_RIGHT, true);
  gplus_.SetImplementElevation(At(1), 0.01, false);
  gplus_.SetImplementElevation(At(3), 0.01, false);
  EXPECT_EQ(ElevationCycle(), (Bytes{0xE0, 0x01, 0xD1, 0x01, 0xD1, 0x01, 0xE0, 0x01}));
  gplus_.SetpzGPSOn(IMPLEMENT_CONTROL_RIGHT, false);
  EXPECT_EQ(ElevationCycle(), (Bytes{0xE0, 0x01, 0xD1, 0x01, 0xD1, 0x01, 0xD1, 0x01}));
  EXPECT_EQ(CountsOf(gplus_).stop, 0);
}

// The 3D sensor check runs separately for elevation and steering. Each holds its frame for 2000 ms
// and then puts a stop frame of its own ahead of the real values.
TEST_F(GomacoGPlusTest, Bad3DSensorHoldsItsPairForTwoSecondsThenStops)
{
  Open();
  gplus_.SetImplementElevation(At(4), 0.01, false);
  gplus_.SetImplementElevation(At(1), 0.01, false);
  EXPECT_EQ(ElevationCycle(), (Bytes{0xD1, 0x01, 0xD1, 0x01, 0xE0, 0x01, 0xE0, 0x01}));
  // The sensor is last known good at this time. At 1999 ms the hold is still on.
  const DWORD lastGood = clock_.TickCount();
  gplus_.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  clock_.Set(lastGood + 1999);
  gplus_.SendElevationData();
  EXPECT_EQ(DataOf(Next()), kNeutralElevation);
  // The steering frame holds its last good bytes meanwhile.
  gplus_.SetLegAngle(Steer(4), 0.01);
  // No steering frame went out while the sensor was good, so the last good bytes are still the
  // neutral ones and the new leg angle doesn't show.
  gplus_.SendSteeringData();
  EXPECT_EQ(DataOf(Next()), (Bytes{0xD1, 0x01, 0xD1, 0x01, 0, 0, 0, 0}));
  EXPECT_EQ(CountsOf(gplus_).stop, 0);

  // 2091 is past the 2000 ms time-out and also 92 ms after the previous elevation frame, enough
  // for its rate limit.
  clock_.Set(lastGood + 2091);
  gplus_.SetImplementElevation(At(4), 0.01, false);
  gplus_.SetImplementElevation(At(1), 0.01, false);
  gplus_.SendElevationData();
  EXPECT_EQ(Next().id, 0x18FF4208u);
  EXPECT_EQ(DataOf(Next()), (Bytes{0xD1, 0x01, 0xD1, 0x01, 0xE0, 0x01, 0xE0, 0x01}));
  // The steering check has run out too.
  clock_.Advance(100);
  // The clock has moved 100 ms, which gets past the limits of both the stop frame and the steering
  // frame. The held bytes replaced the earlier angle, so it is set again.
  gplus_.SetLegAngle(Steer(4), 0.01);
  gplus_.SendSteeringData();
  EXPECT_EQ(Next().id, 0x18FF4208u);
  EXPECT_EQ(DataOf(Next()), (Bytes{0xEF, 0x01, 0xD1, 0x01, 0, 0, 0, 0}));
}

// One point outside its window holds both pairs, not just its own side. Here the right rear leaves
// the window and the left front, still inside, goes neutral too.
TEST_F(GomacoGPlusTest, ElevationWindowHoldsBothPairsThenStops)
{
  Open();
  gplus_.SetWorkingWindow(0.01);
  gplus_.SetWorkingWindowTimeout(500);
  gplus_.SetWorkingWindowEnabled(true);
  EXPECT_EQ(gplus_.SystemError(), CString());
  gplus_.SetImplementElevation(At(3), 0.015, false); // front window 0.02: inside
  gplus_.SetImplementElevation(At(1), 0.005, false);
  // 1500 x 0.015 = 22.5 is cut to 22 and gives 487 = 0x01E7; 1500 x 0.005 = 7.5 is cut to 7 and
  // gives 472 = 0x01D8.
  EXPECT_EQ(ElevationCycle(), (Bytes{0xE7, 0x01, 0xD1, 0x01, 0xD1, 0x01, 0xD8, 0x01}));
  const DWORD lastInside = clock_.TickCount();
  gplus_.SetImplementElevation(At(1), 0.05, false); // rear window 0.01: outside
  EXPECT_EQ(gplus_.SystemError(), CString(L"Right Rear Elevation"));
  clock_.Set(lastInside + 499);
  gplus_.SendElevationData();
  EXPECT_EQ(DataOf(Next()), kNeutralElevation);
  // 600 ms is past the 500 ms window time-out and 101 ms after the held frame, so neither the hold
  // nor the rate limit stops this one.
  clock_.Set(lastInside + 600);
  gplus_.SetImplementElevation(At(3), 0.015, false);
  gplus_.SetImplementElevation(At(1), 0.05, false);
  gplus_.SendElevationData();
  EXPECT_EQ(Next().id, 0x18FF4208u);
  // The point outside is no longer held once the time-out has passed: 1500 x 0.05 = 75 gives 540 =
  // 0x021C.
  EXPECT_EQ(DataOf(Next()), (Bytes{0xE7, 0x01, 0xD1, 0x01, 0xD1, 0x01, 0x1C, 0x02}));
  // Disabling the window puts every point inside.
  gplus_.SetWorkingWindowEnabled(false);
  EXPECT_EQ(gplus_.SystemError(), CString());
}

// Points are put outside in the reverse of the reporting order, so each new one must take over the
// message from those already outside. The text follows the setters at once; no cycle and no open
// link are needed.
TEST_F(GomacoGPlusTest, SystemErrorNamesTheFirstPointOutside)
{
  gplus_.SetWorkingWindow(0.01);
  gplus_.SetSteeringWorkingWindow(0.01);
  gplus_.SetWorkingWindowEnabled(true);
  gplus_.SetSteeringWorkingWindowEnabled(true);
  // Outside, in the order they are reported: left rear (0), right rear (1), front steering,
  // rear steering, left front (3), right front (4).
  gplus_.SetImplementElevation(At(3), 0.5, false);
  gplus_.SetImplementElevation(At(4), 0.5, false);
  EXPECT_EQ(gplus_.SystemError(), CString(L"Left Front Elevation"));
  // The leg angle is set after the cross-track, even when it is zero, as the machine model does on
  // each pass.
  gplus_.SetCrossTrackError(Steer(5), 0.5);
  gplus_.SetLegAngle(Steer(5), 0.0);
  EXPECT_EQ(gplus_.SystemError(), CString(L"Rear Steering"));
  gplus_.SetCrossTrackError(Steer(4), 0.5);
  gplus_.SetLegAngle(Steer(4), 0.0);
  EXPECT_EQ(gplus_.SystemError(), CString(L"Front Steering"));
  gplus_.SetImplementElevation(At(1), 0.5, false);
  EXPECT_EQ(gplus_.SystemError(), CString(L"Right Rear Elevation"));
  gplus_.SetImplementElevation(At(0), 0.5, false);
  EXPECT_EQ(gplus_.SystemError(), CString(L"Left Rear Elevation"));
  gplus_.SetWorkingWindowEnabled(false);
  gplus_.SetSteeringWorkingWindowEnabled(false);
  EXPECT_EQ(gplus_.SystemError(), CString());
}

// Unlike elevation, a steering hold repeats the last good bytes instead of going neutral, so the
// legs keep the angle they had: the front stays at 495.
TEST_F(GomacoGPlusTest, SteeringWindowHoldsTheLastGoodBytesThenStops)
{
  Open();
  gplus_.SetSteeringWorkingWindow(0.05);
  gplus_.SetSteeringWorkingWindowTimeout(300);
  gplus_.SetSteeringWorkingWindowEnabled(true);
  gplus_.SetLegAngle(Steer(4), 0.01);
  EXPECT_EQ(SteeringCycle(), (Bytes{0xEF, 0x01, 0xD1, 0x01, 0, 0, 0, 0}));
  const DWORD lastInside = clock_.TickCount();
  gplus_.SetCrossTrackError(Steer(5), 0.06); // rear window 0.05
  gplus_.SetLegAngle(Steer(5), 0.02);
  // One millisecond before the 300 ms time-out, and far enough from the previous frame for the
  // rate limit.
  clock_.Set(lastInside + 299);
  gplus_.SendSteeringData();
  EXPECT_EQ(DataOf(Next()), (Bytes{0xEF, 0x01, 0xD1, 0x01, 0, 0, 0, 0}));
  // Past the time-out the stop frame goes first and the values pass (the hold wrote the held
  // bytes into the frame, so the machine model's next values are set again).
  clock_.Set(lastInside + 400);
  // Only the rear needs setting again, because the held front bytes already equal its current
  // word. The stored cross-track of 0.06 still counts in the new value.
  gplus_.SetLegAngle(Steer(5), 0.02);
  gplus_.SendSteeringData();
  EXPECT_EQ(Next().id, 0x18FF4208u);
  const tagCAN_PACKET steering = Next();
  EXPECT_EQ(steering.id, 0x18FF4108u);
  // Rear word: 3000 x 0.02 = 60, less 1500 x atan(0.06 / 2.0) = 44.99, leaves 15 and gives 480 =
  // 0x01E0. That the cross-track shows here proves the value was not held.
  EXPECT_EQ(DataOf(steering), (Bytes{0xEF, 0x01, 0xE0, 0x01, 0, 0, 0, 0}));
}

// Standing still must not drive the legs up or down. The reason can be the stopped flag or, on the
// LPS system, a low reported speed; both give a neutral frame, with no stop frame in front.
TEST_F(GomacoGPlusTest, StoppedOrSlowOnLPSSendsNeutralElevation)
{
  Open();
  gplus_.SetImplementElevation(At(3), 0.01, false);
  gplus_.SetStopped(true);
  EXPECT_EQ(ElevationCycle(), kNeutralElevation);
  gplus_.SetStopped(false);
  // The neutral frame replaced the earlier words, so the value is set again once the machine
  // moves.
  gplus_.SetImplementElevation(At(3), 0.01, false);
  EXPECT_EQ(ElevationCycle()[0], 0xE0);

  // On the LPS system the stopped flag is not taken; the reported speed decides.
  gplus_.SetLPSSystemInUse(IMPLEMENT_CONTROL_LEFT, true);
  // Left on for all the cases below: the first one, at speed 2.5, must still send its value, which
  // shows that the flag is ignored.
  gplus_.SetStopped(true);
  struct Case {
    WORD tenths;
    bool zeroWhenStopped;
    bool neutral;
  };
  const Case cases[] = {{25, true, false}, {20, true, true}, {15, true, true}, {15, false, false}};
  // The speed arrives in tenths: 25 is 2.5 and counts as moving, while 20 and 15 count as slow.
  // The last case has the same slow speed as the one before it, but with the zeroing switched off,
  // so the value passes.
  for (const Case& c : cases) {
    gplus_.Receive(
        CanFrame(0x468, 0, 8, {0, 0, 0, 0, static_cast<BYTE>(c.tenths >> 8), static_cast<BYTE>(c.tenths)}));
    gplus_.SetElevation0WhenVelocity0(c.zeroWhenStopped);
    gplus_.SetImplementElevation(At(3), 0.01, false);
    EXPECT_EQ(ElevationCycle()[0], c.neutral ? 0xD1 : 0xE0) << c.tenths;
    std::vector<BYTE> contents;
    gplus_.GetPacketContents(contents);
    // Nine blocks of eight bytes, one per kept frame, with the elevation frame first.
    ASSERT_EQ(contents.size(), 72u);
    EXPECT_EQ(contents[0], c.neutral ? 0xD1 : 0xE0);
    double a, b, c2, d, e, f, v;
    bool stopped, reversing;
    gplus_.GetDiagnosticData(a, b, c2, d, e, f, v, stopped, reversing);
    EXPECT_EQ(stopped, c.neutral);
    EXPECT_EQ(e, GEO_UNSET);
  }
}

// The station and both slopes share one frame, and each of these setters sends the whole of it.
// The station is in thousandths over bytes 0 to 3, the cross slope in bytes 4 and 5 and the main
// slope in bytes 6 and 7, all low byte first.
TEST_F(GomacoGPlusTest, StationingAndSlopesHoldTheSlopesWhileA3DSensorIsBad)
{
  Open();
  gplus_.SetStationing(Steer(0), 12.5);
  tagCAN_PACKET frame = Next();
  EXPECT_EQ(frame.id, 0x18FF4408u);
  EXPECT_EQ(DataOf(frame), (Bytes{0xD4, 0x30, 0, 0, 0, 0, 0, 0}));
  clock_.Advance(100);
  // The slope is sent as its tangent in ten-thousandths: 0.02005 gives 200.5, cut to 200 = 0x00C8.
  gplus_.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, std::atan(0.02005), false);
  EXPECT_EQ(DataOf(Next()), (Bytes{0xD4, 0x30, 0, 0, 0xC8, 0, 0, 0}));
  clock_.Advance(100);
  gplus_.SetImplementMainSlope(IMPLEMENT_CONTROL_RIGHT, std::atan(-5.0), false);
  // A tangent of -5.0 would be -50000; limited to -9999 it is 0xD8F1, sent as F1 D8.
  EXPECT_EQ(DataOf(Next()), (Bytes{0xD4, 0x30, 0, 0, 0xC8, 0, 0xF1, 0xD8})) << "clamped to -9999";
  // Position 2 writes nothing and sends nothing.
  clock_.Advance(100);
  gplus_.SetImplementMainSlope(IMPLEMENT_CONTROL_MAIN, 0.1, false);
  EXPECT_EQ(CountsOf(gplus_).stationing, 3);

  gplus_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, false);
  clock_.Advance(100);
  gplus_.SetImplementCrossSlope(IMPLEMENT_CONTROL_RIGHT, 0.3, false);
  // With either 3D sensor bad the frame still goes out, but the new slope of 0.3 is not taken in
  // and the earlier bytes are repeated.
  EXPECT_EQ(DataOf(Next()), (Bytes{0xD4, 0x30, 0, 0, 0xC8, 0, 0xF1, 0xD8}));
  // A station beyond the 32-bit field saturates instead of wrapping.
  gplus_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
  clock_.Advance(100);
  gplus_.SetStationing(Steer(0), -1e12);
  // The saturated value is the smallest 32-bit number, 0x80000000. A wrapped conversion would give
  // other bytes.
  frame = Next();
  EXPECT_EQ(frame.data[0], 0x00);
  EXPECT_EQ(frame.data[3], 0x80);
  std::vector<BYTE> contents;
  gplus_.GetPacketContents(contents);
  EXPECT_EQ(contents[16 + 3], 0x80) << "block 2 keeps the stationing frame";
}

// These frames leave as soon as their setter is called. Offsets go out in thousandths and
// curvatures in hundredths, as signed 16-bit fields limited to 32767 either way; the design
// elevation is 32 bits in thousandths.
TEST_F(GomacoGPlusTest, CurvatureAndDesignElevationFrames)
{
  Open();
  gplus_.SetSteeringPOIs(0.5, -1.0, 0.25, 2.0);
  gplus_.SetAdditionalSteerOffset(0.125);
  gplus_.SetCurvature(Steer(4), 1.5, 400.0);
  // The additional steer offset is added to the front point: 0.25 + 0.125 = 0.375 gives 375 =
  // 0x0177. The curvature 1.5 gives 150 = 0x96, and 400.0 would be 40000, so it stops at 0x7FFF.
  tagCAN_PACKET frame = Next();
  EXPECT_TRUE(
      SameFrame(frame, CanFrame(0x519, CAN_FLAG_EXTENDED, 8, {0x77, 0x01, 0xD0, 0x07, 0x96, 0, 0xFF, 0x7F})));
  gplus_.SetCurvature(Steer(5), -400.0, -0.5);
  // The rear point leaves the additional offset out: 0.5 stays 500 = 0x01F4. The curvature -400.0
  // stops at -32767 = 0x8001, not at -32768.
  frame = Next();
  EXPECT_TRUE(SameFrame(
      frame, CanFrame(0x518, CAN_FLAG_EXTENDED, 8, {0xF4, 0x01, 0x18, 0xFC, 0x01, 0x80, 0xCE, 0xFF})));
  gplus_.SetCurvature(Steer(1), 1.0, 1.0); // ignored
  gplus_.SetDesignElevation(Steer(0), -2.5);
  frame = Next();
  EXPECT_TRUE(SameFrame(frame, CanFrame(0x720, CAN_FLAG_EXTENDED, 8, {0x3C, 0xF6, 0xFF, 0xFF})));
  std::vector<BYTE> contents;
  gplus_.GetPacketContents(contents);
  EXPECT_EQ(contents[24], 0xF4) << "block 3: curvature rear";
  EXPECT_EQ(contents[32], 0x77) << "block 4: curvature front";
  EXPECT_EQ(contents[40], 0x3C) << "block 5: design elevation";
  const Counts counts = CountsOf(gplus_);
  EXPECT_EQ(counts.curvatureFront, 1);
  EXPECT_EQ(counts.curvatureRear, 1);
  EXPECT_EQ(counts.design, 1);
}

TEST_F(GomacoGPlusTest, PositionFramesUnderOneRateLimit)
{
  Open();
  // Three frames leave in a single clock tick, so they share one limit and are not held apart by
  // one another. The values are 64-bit thousandths: 100.25 is 100250 = 0x01879A.
  gplus_.SetNEE(1.5, -1.5, 100.25);
  tagCAN_PACKET north = Next(), east = Next(), elevation = Next();
  EXPECT_TRUE(SameFrame(north, CanFrame(0x620, CAN_FLAG_EXTENDED, 8, {0xDC, 0x05, 0, 0, 0, 0, 0, 0})));
  // Byte by byte with truncating division: -1500 is 0x24 0xFB and zeros.
  EXPECT_TRUE(SameFrame(east, CanFrame(0x621, CAN_FLAG_EXTENDED, 8, {0x24, 0xFB, 0, 0, 0, 0, 0, 0})));
  EXPECT_TRUE(SameFrame(elevation, CanFrame(0x622, CAN_FLAG_EXTENDED, 8, {0x9A, 0x87, 0x01, 0, 0, 0, 0, 0})));
  // Only 50 ms after the first set, so all three frames of the next call are dropped and the
  // marker is the first thing on the bus.
  clock_.Advance(50);
  gplus_.SetNEE(2.0, 2.0, 2.0);
  ExpectMarkerNext();
  clock_.Advance(50);
  // NaN is sent as zero, and values beyond 64 bits saturate: the largest is FF seven times and
  // then 7F, the smallest ends in 80.
  gplus_.SetNEE(std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300);
  north = Next();
  east = Next();
  elevation = Next();
  EXPECT_EQ(DataOf(north), (Bytes{}));
  EXPECT_EQ(DataOf(east), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(elevation.data[7], 0x80);
}

// The six frames have a rate limit each, since all of them leave in the same clock tick. Setting a
// point sends nothing; setting its error sends the frame with the stored point in it.
TEST_F(GomacoGPlusTest, SixBridgeDeckFramesInOneCycle)
{
  Open();
  for (int i = 0; i < 6; ++i)
    gplus_.SetBridgeDeckPoint(i, 1.5, -0.25 * i);
  // Indices 6 and -1 are outside the six points and must send nothing. If either did, its frame
  // would arrive ahead of 0x606 and the first check below would fail.
  gplus_.SetBridgeDeckError(6, 0.1, 0.1);
  gplus_.SetBridgeDeckError(-1, 0.1, 0.1);
  for (int i = 0; i < 6; ++i)
    gplus_.SetBridgeDeckError(i, 0.01235, i == 0 ? 40.0 : 1.0);
  // The second error argument comes first in the frame, in thousandths: 1.0 is 0x03E8 and 40.0
  // saturates at 0x7FFF. The first follows in ten-thousandths: 0.01235 gives 123.5, cut to 123 =
  // 0x7B. The point's 1.5 is 0x05DC.
  for (int i = 0; i < 6; ++i) {
    const tagCAN_PACKET frame = Next();
    EXPECT_EQ(frame.id, 0x606u + i);
    const int y = static_cast<int>(-250 * i);
    const Bytes expected = {
        i == 0 ? BYTE{0xFF} : BYTE{0xE8}, i == 0 ? BYTE{0x7F} : BYTE{0x03},  0x7B, 0x00, 0xDC, 0x05,
        static_cast<BYTE>(y & 0xFF),      static_cast<BYTE>((y >> 8) & 0xFF)};
    EXPECT_EQ(DataOf(frame), expected) << i;
  }
  // Too soon for frame 0; an error beyond the field saturates.
  gplus_.SetBridgeDeckError(0, 5.0, 0.0);
  ExpectMarkerNext();
  // The marker has moved the clock past the limit, so this one is sent: NaN becomes 0 and -5.0,
  // which would be -50000, stops at -32767 = 0x8001. The 5.0 from the dropped call doesn't appear.
  gplus_.SetBridgeDeckError(0, -5.0, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(DataOf(Next()), (Bytes{0, 0, 0x01, 0x80, 0xDC, 0x05, 0, 0}));
  EXPECT_EQ(gplus_.BrideDeckX(6), 0.0);
  EXPECT_EQ(gplus_.BrideDeckY(5), -1.25);
}

// The mode frame decides what the slope frames mean. In modes 1 and 2, 0x9E and 0x9F are main
// slopes and 0xA2 and 0xA3 cross slopes; in the other modes tried the roles are swapped. Mode 1
// turns the sign of all four, mode 2 of none, and the others only of the cross slopes.
TEST_F(GomacoGPlusTest, SlopeFramesByModeFeedTheSensors)
{
  struct Case {
    BYTE mode;
    DWORD id;
    int value;
    int output; // 0 left cross, 1 right cross, 2 left main, 3 right main (as the page reads them)
    double angle;
  };
  const Case cases[] = {
      {1, 0x9E, 150, 2, std::atan(-0.015)}, {1, 0x9F, 150, 3, std::atan(-0.015)},
      {1, 0xA2, 150, 0, -std::atan(0.015)}, {1, 0xA3, -150, 1, std::atan(0.015)},
      {2, 0x9E, 150, 2, std::atan(0.015)},  {2, 0x9F, -300, 3, std::atan(-0.03)},
      {2, 0xA2, 150, 0, std::atan(0.015)},  {2, 0xA3, 150, 1, std::atan(0.015)},
      {0, 0x9E, 150, 0, -std::atan(0.015)}, {0, 0x9F, 150, 1, -std::atan(0.015)},
      {7, 0xA2, 150, 2, std::atan(0.015)},  {0, 0xA3, 32767, 3, std::atan(3.2767)},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The mode must arrive before the slope frame it applies to, because the reading is decoded
    // with the mode known at that moment.
    gplus_.Receive(GPlusModeFrame(c.mode));
    const tagCAN_PACKET frame = GPlusSlopeFrame(c.id, c.value);
    // Each slope frame is also left as a fuzzing seed, in its raw memory layout and under a name
    // of its own.
    testsupport::LeaveFuzzSeed("cancontrollerframe", "gplus" + std::to_string(n++),
                               std::string(reinterpret_cast<const char*>(&frame), sizeof frame));
    gplus_.Receive(frame);
    double out[11];
    gplus_.GetRxDiagnosticData(out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7], out[8], out[9],
                               out[10]);
    // Raw readings are slopes in ten-thousandths, turned into angles: 150 is 0.015, and 32767 is
    // 3.2767 and must not overflow.
    EXPECT_DOUBLE_EQ(out[c.output], c.angle) << int(c.mode) << " " << std::hex << c.id;
  }
  const Counts counts = CountsOf(gplus_);
  EXPECT_EQ(counts.received, (std::array<int, 7>{3, 3, 3, 3, 12, 0, 0}));
  // A frame too short for its value is counted, not decoded.
  gplus_.Receive(GPlusModeFrame(2));
  tagCAN_PACKET shortFrame = GPlusSlopeFrame(0x9E, 1000);
  // The value lies in bytes 1 and 2, so a frame needs at least three bytes to be decoded.
  shortFrame.dlc = 2;
  gplus_.Receive(shortFrame);
  double lc, rc, lm, rm, v1, v2, sp, a1, a2, a3, a4;
  gplus_.GetRxDiagnosticData(lc, rc, lm, rm, v1, v2, sp, a1, a2, a3, a4);
  // Still the reading of the mode 7 case, the last one to write the left main slope. The short
  // frame's 1000 would have given atan(0.1).
  EXPECT_DOUBLE_EQ(lm, std::atan(0.015));
  EXPECT_EQ(CountsOf(gplus_).received[0], 4);
  // Other identifiers are ignored.
  gplus_.Receive(GPlusSlopeFrame(0x9D, 100));
  // The low 16 bits equal 0x9E, so a comparison on a shortened identifier would wrongly accept
  // this frame.
  gplus_.Receive(GPlusSlopeFrame(0x1009E, 100));
  EXPECT_EQ(CountsOf(gplus_).received, (std::array<int, 7>{4, 3, 3, 3, 13, 0, 0}));
}

// The list holds the sensors in the order left cross, right cross, left main, right main. The
// secondary mount stands for the right side.
TEST_F(GomacoGPlusTest, SlopeSensorsTakeTheOffsetAndGoInvalidWhenReadingsStop)
{
  Open();
  CSlopeSensor* leftMain = gplus_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_IMPLEMENT);
  CSlopeSensor* rightCross = gplus_.GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_IMPLEMENT_SECONDARY);
  ASSERT_TRUE(leftMain && rightCross);
  EXPECT_EQ(gplus_.GetSlopeSensor(SLOPE_AXIS_NONE, L"", SLOPE_MOUNT_IMPLEMENT), nullptr);
  std::vector<CSlopeSensor*> all;
  gplus_.GetSlopeSensors(all);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[1], rightCross);
  EXPECT_EQ(all[2], leftMain);
  EXPECT_EQ(leftMain->Name(), CString(L"Gomaco Slope Sensor"));
  EXPECT_EQ(leftMain->Axis(), SLOPE_AXIS_MAIN);
  EXPECT_EQ(rightCross->MountPoint(), SLOPE_MOUNT_IMPLEMENT_SECONDARY);

  gplus_.SetSlopeOffset(leftMain, 0.01);
  EXPECT_EQ(gplus_.GetSlopeOffset(leftMain, false), 0.01);
  EXPECT_EQ(gplus_.GetSlopeOffset(nullptr, false), 0.0);
  gplus_.Receive(GPlusModeFrame(1));
  gplus_.Receive(GPlusSlopeFrame(0x9E, 150));
  double slope = 0.0;
  ASSERT_TRUE(leftMain->GetSlope(slope));
  // The offset is added to the angle after the conversion and the sign change, so it isn't turned
  // round by the mode.
  EXPECT_DOUBLE_EQ(slope, std::atan(-0.015) + 0.01);
  EXPECT_TRUE(leftMain->SlopeValid());

  // Readings older than a second mark the sensor invalid on the next cycle; a reading revives it.
  clock_.Advance(1000);
  // A reading exactly 1000 ms old still counts; the sensor goes invalid at 1001.
  gplus_.SendElevationData();
  EXPECT_TRUE(leftMain->SlopeValid());
  clock_.Advance(1);
  // This send is only 1 ms after the last and the elevation frame itself is dropped, yet the age
  // check still runs, because it doesn't depend on the frame going out.
  gplus_.SendElevationData();
  EXPECT_FALSE(leftMain->SlopeValid());
  gplus_.Receive(GPlusSlopeFrame(0x9E, 150));
  EXPECT_TRUE(leftMain->SlopeValid());
  EXPECT_FALSE(rightCross->SlopeValid()) << "never read";
}

TEST_F(GomacoGPlusTest, StatusFramesAreKeptForThePages)
{
  gplus_.Receive(GPlusModeFrame(3));
  // High byte first: 0x03E8 and 0x07D0 are 1000 and 2000 in thousandths, and 0x0019 is 25 in
  // tenths, a speed of 2.5.
  gplus_.Receive(CanFrame(0x468, 0, 8, {0x03, 0xE8, 0x07, 0xD0, 0x00, 0x19, 0xAA, 0xBB}));
  // Four signed values in hundredths. 0xFF9C is -100, or -1.0, and the last two are the ends of
  // the 16-bit range, which show that the sign is kept.
  gplus_.Receive(CanFrame(0x469, 0, 8, {0xFF, 0x9C, 0x00, 0x64, 0x80, 0x00, 0x7F, 0xFF}));
  double lc, rc, lm, rm, v1, v2, speed, a1, a2, a3, a4;
  gplus_.GetRxDiagnosticData(lc, rc, lm, rm, v1, v2, speed, a1, a2, a3, a4);
  EXPECT_EQ(lm, GEO_UNSET) << "no slope received";
  EXPECT_DOUBLE_EQ(v1, 1.0);
  EXPECT_DOUBLE_EQ(v2, 2.0);
  EXPECT_DOUBLE_EQ(speed, 2.5);
  EXPECT_DOUBLE_EQ(a1, -1.0);
  EXPECT_DOUBLE_EQ(a2, 1.0);
  EXPECT_DOUBLE_EQ(a3, -327.68);
  EXPECT_DOUBLE_EQ(a4, 327.67);
  std::vector<BYTE> contents;
  gplus_.GetPacketContents(contents);
  // The three status frames are kept byte for byte in blocks 6 to 8, from offset 48 on, in the
  // order of their identifiers.
  EXPECT_EQ(std::vector<BYTE>(contents.begin() + 48, contents.end()),
            (std::vector<BYTE>{0x11, 0x22, 0x33, 3,    0x44, 0x55, 0x66, 0x77, 0x03, 0xE8, 0x07, 0xD0,
                               0x00, 0x19, 0xAA, 0xBB, 0xFF, 0x9C, 0x00, 0x64, 0x80, 0x00, 0x7F, 0xFF}));
  EXPECT_EQ(CountsOf(gplus_).received, (std::array<int, 7>{0, 0, 0, 0, 1, 1, 1}));
}

TEST_F(GomacoGPlusTest, MenusReturnThreeIdsAndTheKeypadEditsTheTimeout)
{
  std::vector<MenuTree> menus;
  // The return value is the next free identifier. It is 103 however many entries are shown, so the
  // identifiers that follow don't move when the settings change.
  EXPECT_EQ(gplus_.GetControlMenuIDs(100, menus), 103);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 101u);
  EXPECT_EQ(menus[0].text, CString(L"Steering Points"));
  // The time-out entry appears only with pzGPS in use, and bridge-deck mode replaces the steering
  // points with entry 102.
  gplus_.SetUsingpzGPS(false, true);
  gplus_.SetBridgeDeckMode();
  menus.clear();
  EXPECT_EQ(gplus_.GetControlMenuIDs(100, menus), 103);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].commandId, 102u) << "the bridge-deck points";
  EXPECT_EQ(menus[1].commandId, 100u);
  EXPECT_EQ(menus[1].text, CString(L"OK pz Loss Time"));
  EXPECT_EQ(menus[1].groupText, CString(L"pzGPS"));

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
  gplus_.SetNopzTimeout(2500);
  CWnd* window = nullptr;
  UINT result = 0;
  ASSERT_TRUE(gplus_.MenuRequest(100, &window, nullptr, 0, result));
  // The keypad works in whole seconds, so 2500 ms is shown as 2.
  EXPECT_EQ(dynamic_cast<CNumericKeypad*>(window)->m_text, CString(L"2"));
  // Text that isn't a number, a negative number and a cancelled entry all leave the 3000 ms in
  // place and report no change. A 0 is accepted, since it switches the check off.
  for (const Case& c : cases) {
    // The first case uses the keypad opened above. Ending a request finishes with its window, so
    // the pointer is cleared after each case and a new keypad is asked for here.
    if (!window) {
      ASSERT_TRUE(gplus_.MenuRequest(100, &window, nullptr, 0, result));
    }
    auto* keypad = dynamic_cast<CNumericKeypad*>(window);
    ASSERT_NE(keypad, nullptr);
    keypad->m_text = c.typed;
    bool changed = false;
    EXPECT_TRUE(gplus_.EndMenuRequest(100, c.result, changed));
    EXPECT_EQ(gplus_.NopzTimeout(), c.timeout) << testing::PrintToString(std::wstring(c.typed));
    EXPECT_EQ(changed, c.changed);
    window = nullptr;
  }
  bool changed = false;
  // 103 and 99 lie just outside the three identifiers handed out from 100, so both calls must say
  // that the request isn't theirs.
  EXPECT_FALSE(gplus_.MenuRequest(103, &window, nullptr, 0, result));
  EXPECT_FALSE(gplus_.EndMenuRequest(99, IDOK, changed));
}

// Settings go from a controller to a file, into a second controller and out to a second file.
// Equal text at the end covers every setting written to the record, including those not read back
// one by one below.
TEST_F(GomacoGPlusTest, MachineFileRecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    TestGPlus saved(first, clock_);
    // The file has no record yet, so this checks the defaults. The values set afterwards differ
    // from them, so a setting that was not saved or not loaded can't pass by accident.
    saved.UpdateParametersFromXML(first); // the fresh record's defaults
    EXPECT_EQ(saved.NopzTimeout(), 2000u);
    EXPECT_EQ(saved.TrackLength(), 2.0);
    EXPECT_EQ(saved.WorkingWindow(), 0.01);
    saved.SetNopzTimeout(3000);
    saved.SetTrackLength(5.0);
    saved.SetElevationMultiplierFront(1200);
    saved.SetElevationMultiplierRear(800);
    saved.SetCrossTrackMultiplierRear(1400);
    saved.SetSteeringMultiplierFront(2500);
    saved.SetSteeringGainRear(0.75);
    saved.SetCrossTrackRadiusGainFront(0.5);
    saved.SetLowerElevationValveGain(125);
    saved.SetWorkingWindow(0.03);
    saved.SetWorkingWindowTimeout(1500);
    saved.SetSteeringWorkingWindow(0.04);
    saved.SetSteeringWorkingWindowTimeout(2500);
    saved.SetElevationWindowFrontMultiplier(3.0);
    saved.SetStopVelocity(1.25);
    saved.SetUse125k(true);
    saved.SetSteeringPOIs(0.1, 0.2, 0.3, 0.4);
    saved.SetBridgeDeckPoint(5, 6.5, -6.5);
    std::vector<CSlopeSensor*> sensors;
    saved.GetSlopeSensors(sensors);
    saved.SetSlopeOffset(sensors[3], -0.002);
    saved.BuildXML(first);
  }
  const std::wstring written = first.Text();
  TestGPlus loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.NopzTimeout(), 3000u);
  EXPECT_EQ(loaded.TrackLength(), 5.0);
  EXPECT_EQ(loaded.ElevationMultiplierFront(), 1200);
  EXPECT_EQ(loaded.ElevationMultiplierRear(), 800);
  EXPECT_EQ(loaded.LowerElevationValveGain(), 125);
  EXPECT_EQ(loaded.SteeringWorkingWindowTimeout(), 2500);
  EXPECT_TRUE(loaded.Use125k());
  EXPECT_EQ(loaded.BrideDeckY(5), -6.5);
  EXPECT_EQ(loaded.SecondaryY(), 0.4);
  std::vector<CSlopeSensor*> sensors;
  loaded.GetSlopeSensors(sensors);
  EXPECT_EQ(loaded.GetSlopeOffset(sensors[3], false), -0.002);

  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  // Both files started from the same empty machine, so the whole text can be compared.
  EXPECT_EQ(second.Text(), written);
  // Writing over the record already there leaves the file as it was.
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
}

// Fixed properties the rest of the program asks a controller for. None of them needs a machine
// file record or an open link.
TEST_F(GomacoGPlusTest, IdentityAndFixedAnswers)
{
  EXPECT_EQ(gplus_.Identifier(), CString(L"GomacoGPlus"));
  EXPECT_EQ(gplus_.StringID(), 15332u);
  EXPECT_TRUE(gplus_.FrontAndRearControl());
  EXPECT_TRUE(gplus_.SingleSideSteering());
  EXPECT_TRUE(gplus_.CanDoSteerinGain());
  EXPECT_TRUE(gplus_.SeparateGainRaiseAndLower());
  EXPECT_TRUE(gplus_.RaiseLowerIsFrontRear());
  EXPECT_FALSE(gplus_.CanDoSideShift());
  EXPECT_FALSE(gplus_.SetSlopeValveGain(5));
  EXPECT_EQ(gplus_.RadiusForwardPosition(), 0.0);
  EXPECT_FALSE(gplus_.BridgeDeckMode());
  gplus_.SetBridgeDeckMode();
  EXPECT_TRUE(gplus_.BridgeDeckMode());
  EXPECT_EQ(gplus_.ControlCommsState(), COMMS_DISCONNECTED);
}

// The machine thread sends every cycle while the receive thread decodes the G+'s frames and the
// UI thread reads the kept bytes: no frame is ever sent or kept half patched.
TEST_F(GomacoGPlusTest, ThreeThreadsNeverSeeATornFrame)
{
  Open();
  constexpr int kFrames = 300;
  std::atomic<bool> done{false};
  // One cycle first, so the page never reads the buffer before anything was kept.
  gplus_.SetImplementElevation(At(3), 1.0, false);
  gplus_.SendElevationData();
  std::thread gplusBox([&] {
    for (int i = 0; i < kFrames; ++i) {
      peer_.Send(GPlusModeFrame(static_cast<BYTE>(i % 3)));
      peer_.Send(GPlusSlopeFrame(0x9E + (i % 2), i * 7));
      // Waits for the mode frame to be counted before sending the next pair, so the box stays in
      // step with the receiver and none of the 300 is lost to a full queue.
      testsupport::WaitFor([&] { return CountsOf(gplus_).received[4] > i; }, 10s, 0ms);
    }
  });
  // The whole words are 265 = 0x0109, 665 = 0x0299 and the neutral 465 = 0x01D1. A mix of the two
  // limits would read 0x0199 = 409 or 0x0209 = 521, so a half-written word can't pass for a good
  // one.
  auto valid = [](BYTE low, BYTE high) {
    const int word = low | (high << 8);
    return word == 265 || word == 665 || word == 465;
  };
  std::atomic<int> torn{0};
  std::atomic<int> tornOnTheBus{0};
  std::thread page([&] {
    std::vector<BYTE> contents;
    while (!done) {
      gplus_.GetPacketContents(contents);
      if (!valid(contents[0], contents[1]))
        ++torn;
      double a[11];
      gplus_.GetRxDiagnosticData(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
      // Writes the value already in force: it adds a competing writer from the UI side without
      // changing the words the checks accept.
      gplus_.SetElevationMultiplierFront(1500);
    }
  });
  // What reaches the bus, read while it is sent (the reader ends at the first quiet after done).
  std::thread bus([&] {
    for (;;) {
      // The reader stops only when it finds the bus quiet after done is set, so frames still
      // waiting at that time are checked as well.
      std::optional<tagCAN_PACKET> frame = peer_.NextFrame(5); // a short look: the thread ends soon after done
      if (!frame) {
        if (done)
          return;
        continue;
      }
      if (frame->id == 0x18FF4008u && !valid(frame->data[0], frame->data[1]))
        ++tornOnTheBus;
    }
  });
  // The machine thread: the left front word flips between its two limits every cycle.
  // Until the box's frames are all in and an elevation frame has gone: on a loaded machine the
  // box thread may deliver all its frames before this loop ran a cycle.
  for (int cycle = 0; cycle < 100000 && (CountsOf(gplus_).received[4] < kFrames || CountsOf(gplus_).elevation == 0);
       ++cycle) {
    // Each cycle is past the rate limit, so an elevation frame is sent every time the loop runs.
    // The cap of 100000 cycles keeps a lost frame from hanging the test.
    clock_.Advance(100);
    // An error of 1.0 either way is far beyond the clamp, so the word changes between 665 and 265,
    // which differ in both bytes.
    gplus_.SetImplementElevation(At(3), cycle % 2 ? 1.0 : -1.0, false);
    gplus_.SendElevationData();
    gplus_.SetLegAngle(Steer(4), 0.001 * (cycle % 10));
    gplus_.SendSteeringData();
  }
  gplusBox.join();
  // Set only after the box has finished and the machine loop has ended. The page and bus threads
  // run until they see it, so joining them any earlier would wait for ever.
  done = true;
  page.join();
  bus.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(tornOnTheBus.load(), 0);
  EXPECT_EQ(CountsOf(gplus_).received[4], kFrames);
  EXPECT_GT(CountsOf(gplus_).elevation, 0);
  gplus_.CloseComms();
}

} // namespace
