// The slipform paver controller: its words in the prepared frames (clamped, high byte first), the
// elevation send cycle with its moving and stopped counts, 3D-sensor and pzGPS holds and stop
// request on the test clock, the steering cycle, the paver's position and slope frames feeding
// its two sensors, menus and keypads, the machine-file record, and the link under three threads.
#include "dovrel/machine_controllers/WirtgenSP.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ControllerFrames.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// A named namespace: the test files are compiled together.
namespace wirtgen_sp_test {

using namespace std::chrono_literals;
using Bytes = dovreltest::FrameBytes;
using dovreltest::At;
using dovreltest::DataOf;
using dovreltest::Steer;

// Opens the controller's protected side to the tests: frames can be handed in without a bus, and
// the bytes of a prepared frame read back before anything is sent.
class TestSP : public CWirtgenSP {
public:
  // The clock must outlive this object, because the tests go on advancing it and expect the
  // controller's hold and silence times to follow.
  TestSP(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CWirtgenSP(file)
  {
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  // Takes effect when the link opens, so it has to come before OpenComms.
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  // Runs the packet handler on the calling thread, so the effect of a frame can be checked as soon
  // as this returns.
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  // Puts the controller in the connected state with no link behind it, for tests that feed frames
  // through Receive.
  void Connected() { SetControlCommsState(COMMS_CONNECTED); }
  // Reads from a copy of the stored frame, which shows what the setters have patched in, whether
  // or not it was ever sent.
  Bytes Data(Frame frame) const { return DataOf(m_frames.Copy(frame)); }
  // Gives both sides a good 3D sensor and pzGPS, so that neither zeroes words or raises the fault
  // bit in tests of something else.
  void BothGood()
  {
    for (int side : {0, 1}) {
      Set3DSensorOK(At(side), true);
      SetpzGPSOn(At(side), true);
    }
  }
  // Moving long enough for the elevation words to go out.
  void Moving()
  {
    // The moving count goes up by calls of SetStopped(false), not by time or by sends, so a bare
    // loop is enough.
    for (int i = 0; i < kMovingCyclesBeforeElevation; ++i)
      SetStopped(false);
  }
};

// The members follow the argument order of GetPacketCounts; the diagnostics page's kCounts items
// use the same order, with 3 for front and 6 for slopes.
struct Counts {
  int elevation = 0, steering = 0, error = 0, front = 0, rear = 0, offset = 0, slopes = 0, id = 0;
  bool operator==(const Counts&) const = default;
};

Counts CountsOf(CWirtgenSP& sp)
{
  Counts c;
  sp.GetPacketCounts(c.elevation, c.steering, c.error, c.front, c.rear, c.offset, c.slopes, c.id);
  return c;
}

// Joins two bytes, high byte first, and narrows to 16 bits to recover the sign: FF EC is 65516 as
// an unsigned number and -20 here.
int WordAt(const Bytes& data, int at)
{
  return static_cast<std::int16_t>((data[at] << 8) | data[at + 1]);
}

// The bytes are widened to unsigned before the shift, since a top byte of 0x80 or more would not
// fit a signed int once moved up 24 bits. FF FF FC 18 gives -1000.
std::int32_t LongAt(const Bytes& data, int at)
{
  return static_cast<std::int32_t>((std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
                                   (std::uint32_t(data[at + 2]) << 8) | data[at + 3]);
}

class WirtgenSPTest : public ::testing::Test {
protected:
  WirtgenSPTest() : sp_(file_, clock_) {}

  // Connects the controller to the test's own peer. It returns void because the ASSERT macros
  // leave the enclosing function with a plain return.
  void Open()
  {
    ASSERT_TRUE(peer_.Bound());
    sp_.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(sp_.OpenComms());
  }
  // Takes the next frame off the bus in sending order. If none comes the test is marked failed,
  // but an all-zero frame is returned so that the caller can run on to its own checks.
  tagCAN_PACKET Next()
  {
    std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }
  // One elevation cycle: the error frame and the elevation frame as they reached the bus.
  struct Cycle {
    // A start value that matches none of the error bytes the tests expect.
    BYTE error = 0xEE;
    Bytes elevation{};
  };
  // One send puts two frames on the bus, the error frame first. Frames left unread by an earlier
  // step would be taken for these two, so a test has to read what it sent before calling this. The
  // link must be open.
  Cycle ElevationCycle()
  {
    sp_.SendElevationData();
    // Read into named values one after the other, because the order of the two reads decides which
    // frame is which.
    const tagCAN_PACKET error = Next();
    const tagCAN_PACKET elevation = Next();
    EXPECT_EQ(error.id, 0x231u);
    EXPECT_EQ(elevation.id, 0x211u);
    return {error.data[1], DataOf(elevation)};
  }

  // Declaration order matters: sp_ is built from file_ and clock_, so they come first and are
  // destroyed after it.
  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dovreltest::ControllerBusPeer peer_;
  TestSP sp_;
};

// Checks the state straight after construction, with no link, no frame and no machine-file record
// read. The unset slopes and positions show that nothing is reported as 0 before the paver has
// sent it.
TEST_F(WirtgenSPTest, IdentityDefaultsAndFixedAnswers)
{
  EXPECT_EQ(sp_.Identifier(), CString(L"WirtgenSP"));
  EXPECT_EQ(CWirtgenSP::StaticIdentifier(), CString(L"WirtgenSP"));
  EXPECT_EQ(sp_.StringID(), 16041u);
  EXPECT_EQ(sp_.ControlCommsState(), COMMS_DISCONNECTED);
  EXPECT_TRUE(sp_.SingleSideSteering());
  EXPECT_TRUE(sp_.FrontAndRearControl());
  EXPECT_TRUE(sp_.EnableSlopeControl(false));
  EXPECT_EQ(sp_.WorkingWindow(), 0.0);
  EXPECT_EQ(sp_.RadiusForwardPosition(), 0.0);
  EXPECT_EQ(sp_.GetCrossSlope(), GEO_UNSET);
  EXPECT_EQ(sp_.GetMainSlope(), GEO_UNSET);
  EXPECT_EQ(sp_.YPositionLeft(), GEO_UNSET);
  EXPECT_EQ(sp_.YPositionRight(), GEO_UNSET);
  EXPECT_EQ(sp_.GetElevationSensor(static_cast<SensorMountPoint>(0)), nullptr);
  EXPECT_FALSE(sp_.SetElevationOffset(static_cast<SensorMountPoint>(0), 1.0, false));
  EXPECT_EQ(sp_.ElevationSetpoint(static_cast<SensorMountPoint>(0)), GEO_UNSET);
  EXPECT_EQ(sp_.UnitsMultiplier(), 10000);
  // The constructor's value is negative, while a fresh machine-file record gives +10000; the
  // record test below checks that side.
  EXPECT_EQ(sp_.SteeringMultiplier(), -10000);
  EXPECT_DOUBLE_EQ(sp_.TrackLength(), 3.48);
  EXPECT_EQ(sp_.NopzTimeout(), 2u);
  sp_.SetNopzTimeout(3);
  EXPECT_EQ(sp_.NopzTimeout(), 3u) << "seconds both ways";
  // The identification frame is fixed.
  EXPECT_EQ(sp_.Data(CWirtgenSP::FRAME_3D_ID), (Bytes{1, 1, 0, 0, 0, 0, 0, 0}));
}

// The steering deviation is -(multiplier x error), clamped to +-29999 before it is narrowed.
TEST_F(WirtgenSPTest, SteeringDeviationWordsAreClampedByEnd)
{
  struct Case {
    int position;
    double error;
    BYTE high, low;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // At the default multiplier of -10000 an error of 0.001 gives 10, or 00 0A. An error of 10.0
  // gives 100000, which is clamped to 29999, or 75 2F. Not-a-number has no place in the range and
  // goes out as 0.
  const Case cases[] = {{4, 0.001, 0x00, 0x0A}, {4, 10.0, 0x75, 0x2F}, {4, -10.0, 0x8A, 0xD1},
                        {4, 1e12, 0x75, 0x2F},  {4, nan, 0x00, 0x00},  {5, -0.002, 0xFF, 0xEC},
                        {5, 10.0, 0x75, 0x2F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " " << c.error);
    sp_.SetCrossTrackError(Steer(c.position), c.error);
    const Bytes data = sp_.Data(CWirtgenSP::FRAME_STEERING);
    // Position 4 is the front end in bytes 0-1, position 5 the rear end in bytes 2-3.
    const int at = c.position == 4 ? 0 : 2;
    EXPECT_EQ(data[at], c.high);
    EXPECT_EQ(data[at + 1], c.low);
  }
  // Other positions write nothing.
  const Bytes before = sp_.Data(CWirtgenSP::FRAME_STEERING);
  // The positions on either side of the valid pair, compared over the whole frame so that a write
  // to the wrong bytes would show too.
  sp_.SetCrossTrackError(Steer(0), 1.0);
  sp_.SetCrossTrackError(Steer(6), 1.0);
  EXPECT_EQ(sp_.Data(CWirtgenSP::FRAME_STEERING), before);

  // The leg offset (-tan(angle) x half track) joins the error only when asked for.
  sp_.SetTrackLength(2.0);
  // Half of the 2.0 m track is 1.0 m, so -tan(-atan(0.5)) x 1.0 is +0.5 m.
  sp_.SetLegAngle(Steer(4), -std::atan(0.5)); // offset +0.5 m
  // The word is worked out when the error is set. 0.10005 x 10000 is about 1000.5 and the word is
  // 1000; the odd half keeps the result clear of a whole number, where a tiny rounding error could
  // tip it.
  sp_.SetCrossTrackError(Steer(4), 0.10005);
  EXPECT_EQ(WordAt(sp_.Data(CWirtgenSP::FRAME_STEERING), 0), 1000);
  sp_.SetUseLegAngleInDeviation(true);
  EXPECT_TRUE(sp_.LegAngleUsedInDeviation());
  // Switching the leg angle on does not touch the stored word, so the error is set again: (0.10005
  // + 0.5) x 10000 is about 6000.5, giving 6000.
  sp_.SetCrossTrackError(Steer(4), 0.10005);
  EXPECT_EQ(WordAt(sp_.Data(CWirtgenSP::FRAME_STEERING), 0), 6000);
  sp_.SetCrossTrackError(Steer(5), 0.10005);
  EXPECT_EQ(WordAt(sp_.Data(CWirtgenSP::FRAME_STEERING), 2), 1000) << "the rear leg angle is still 0";
}

// The elevation frame holds four signed words: position 3 at byte 0, 0 at byte 2, 4 at byte 4 and
// 1 at byte 6. The first two belong to the left side and the last two to the right, which the hold
// tests rely on.
TEST_F(WirtgenSPTest, ElevationWordsByPositionAndCrossSlope)
{
  struct Case {
    int position;
    double value;
    int at; // -1: positions 0 and 1
    int word;
  };
  // Values are multiplied by 10000 and clamped to 29999 either way: 3.0 would be 30000 and goes
  // out as 29999. Positions 2 and 7 have no word of their own and write those of positions 0 and 1
  // together.
  const Case cases[] = {{3, 0.001, 0, 10},    {0, -0.002, 2, -20},  {4, 3.0, 4, 29999},
                        {1, -5.0, 6, -29999}, {2, 0.0123, -1, 123}, {7, -0.0005, -1, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    sp_.SetImplementElevation(At(c.position), c.value, false);
    const Bytes data = sp_.Data(CWirtgenSP::FRAME_ELEVATION);
    if (c.at >= 0) {
      EXPECT_EQ(WordAt(data, c.at), c.word);
    } else {
      EXPECT_EQ(WordAt(data, 2), c.word) << "position 0";
      EXPECT_EQ(WordAt(data, 6), c.word) << "position 1";
    }
  }
  // Still the 10 from the first case, so a write for both sides leaves the neighbouring words
  // alone.
  EXPECT_EQ(WordAt(sp_.Data(CWirtgenSP::FRAME_ELEVATION), 0), 10) << "position 3 untouched by 2";
  sp_.SetUnitsMultiplier(1000);
  // The new multiplier is used from the next setter call: 0.05 x 1000 is 50.
  sp_.SetImplementElevation(At(3), 0.05, false);
  EXPECT_EQ(WordAt(sp_.Data(CWirtgenSP::FRAME_ELEVATION), 0), 50);

  // The cross slope: atan(slope) x 10000, whatever the position, bytes 4-5 of the steering frame.
  sp_.SetImplementCrossSlope(At(5), 0.1, false);
  Bytes steering = sp_.Data(CWirtgenSP::FRAME_STEERING);
  EXPECT_EQ(WordAt(steering, 4), 996);
  sp_.SetImplementCrossSlope(At(0), -1e9, false);
  steering = sp_.Data(CWirtgenSP::FRAME_STEERING);
  EXPECT_EQ(WordAt(steering, 4), -15707);
  EXPECT_EQ(steering[6], 0);
  EXPECT_EQ(steering[7], 0);
}

TEST_F(WirtgenSPTest, ChainageAndRadiusGoAsMillimetresAndTheStationingSendsItsEnd)
{
  Open();
  // The radius setters store without sending. They come before the stationing, whose call sends
  // the chainage and the radius of that end in one frame.
  sp_.SetSteerRadius(Steer(4), -250.5);
  sp_.SetSteerRadius(Steer(5), 1e12); // clamped to 32 bits, never wrapped
  sp_.SetSteerRadius(Steer(3), 9.0);  // ignored
  sp_.SetStationing(Steer(4), 12.345);
  tagCAN_PACKET frame = Next();
  EXPECT_EQ(frame.id, 0x241u);
  EXPECT_EQ(frame.flags, 0) << "11-bit identifiers";
  // 12.345 m is 12345 mm, 00 00 30 39; the radius of -250.5 m is -250500 mm, FF FC 2D 7C.
  EXPECT_EQ(DataOf(frame), (Bytes{0x00, 0x00, 0x30, 0x39, 0xFF, 0xFC, 0x2D, 0x7C}));
  sp_.SetStationing(Steer(5), -1.0);
  frame = Next();
  EXPECT_EQ(frame.id, 0x251u);
  EXPECT_EQ(LongAt(DataOf(frame), 0), -1000);
  EXPECT_EQ(LongAt(DataOf(frame), 4), INT32_MAX);
  sp_.SetStationing(Steer(0), 5.0);
  // An empty drain also shows that the radius setters above put no frame of their own on the bus.
  EXPECT_TRUE(peer_.Drain(50).empty()) << "other positions neither write nor send";
  EXPECT_EQ(CountsOf(sp_).front, 1);
  EXPECT_EQ(CountsOf(sp_).rear, 1);

  // Setting the offset stores it and the separate call sends it: -0.25 m is -250 mm, FF 06. The
  // two frames are then read in the order they were sent.
  sp_.SetChassisXOffset(-0.25);
  sp_.SendChassisXOffset();
  sp_.Send3DID();
  frame = Next();
  EXPECT_EQ(frame.id, 0x261u);
  EXPECT_EQ(DataOf(frame), (Bytes{0xFF, 0x06, 0, 0, 0, 0, 0, 0}));
  frame = Next();
  EXPECT_EQ(frame.id, 0x701u);
  EXPECT_EQ(DataOf(frame), (Bytes{1, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(CountsOf(sp_).offset, 1);
  EXPECT_EQ(CountsOf(sp_).id, 1);
  // A chassis offset beyond the field saturates instead of wrapping its sign.
  sp_.SetChassisXOffset(40.0);
  EXPECT_EQ(WordAt(sp_.Data(CWirtgenSP::FRAME_CHASSIS_X_OFFSET), 0), 32767);
  sp_.CloseComms();
}

// The first five moving cycles and every stopped one send zero elevation; the sixth to the 35th
// stopped cycle report a recent stop.
TEST_F(WirtgenSPTest, ElevationWaitsSixMovingCyclesAndReportsARecentStop)
{
  Open();
  sp_.BothGood();
  for (int cycle = 1; cycle <= 6; ++cycle) {
    SCOPED_TRACE(cycle);
    sp_.SetStopped(false);
    // Set again in each cycle, because a send that holds the elevation back zeroes the stored word
    // as well.
    sp_.SetImplementElevation(At(3), 0.001, false);
    const Cycle c = ElevationCycle();
    EXPECT_EQ(c.error, 0);
    EXPECT_EQ(WordAt(c.elevation, 0), cycle < 6 ? 0 : 10);
  }
  std::vector<unsigned char> bytes;
  sp_.GetPacketContents(bytes);
  // Seven blocks of eight bytes: the elevation frame starts at byte 0, the steering frame at byte
  // 8, and the last slope frame fills the bytes from 48.
  ASSERT_EQ(bytes.size(), 56u);
  EXPECT_EQ(bytes[1], 10);

  // 37 cycles cover both edges of the report: cycle 5 is still clear, 6 to 35 carry the bit, and
  // 36 and 37 are clear again.
  for (int cycle = 1; cycle <= 37; ++cycle) {
    SCOPED_TRACE(cycle);
    sp_.SetStopped(true);
    sp_.SetImplementElevation(At(3), 0.001, false);
    const Cycle c = ElevationCycle();
    EXPECT_EQ(c.error, cycle >= 6 && cycle <= 35 ? 0x04 : 0x00);
    EXPECT_EQ(c.elevation, Bytes{}) << "nothing while stopped";
    // Written after the send, so the zeros read next do not come from the send: the contents show
    // an empty elevation block for as long as the machine is stopped.
    sp_.SetImplementElevation(At(3), 0.001, false);
    sp_.GetPacketContents(bytes);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8), std::vector<unsigned char>(8, 0));
  }
  // Moving again: five more zero cycles.
  sp_.SetStopped(false);
  sp_.SetImplementElevation(At(3), 0.001, false);
  EXPECT_EQ(WordAt(ElevationCycle().elevation, 0), 0);
  // 6 moving, 37 stopped and 1 moving cycle make 44. A cycle with zero words is sent and counted
  // like any other.
  EXPECT_EQ(CountsOf(sp_).elevation, 44);
  EXPECT_EQ(CountsOf(sp_).error, 44);
  sp_.CloseComms();
}

TEST_F(WirtgenSPTest, StopRequestSetsTheFaultBitOfExactlyOneErrorFrame)
{
  Open();
  // Good sensors leave the stop request as the one source of the fault bit here.
  sp_.BothGood();
  sp_.Moving();
  // Sends nothing by itself; it marks a request that the next elevation cycle carries in its error
  // frame and then clears.
  sp_.SendElevationStopPacket();
  EXPECT_EQ(ElevationCycle().error, 0x01);
  EXPECT_EQ(ElevationCycle().error, 0x00);
  // A refused write still ends the request (the link is closed here).
  sp_.SendElevationStopPacket();
  sp_.CloseComms();
  // This send cannot reach the bus but uses up the request. Were it kept, the first frame after
  // reopening would stop the paver for an old reason.
  sp_.SendElevationData();
  ASSERT_TRUE(sp_.OpenComms());
  EXPECT_EQ(ElevationCycle().error, 0x00);
  sp_.CloseComms();
}

// A side's lost 3D sensor zeroes its two words for two seconds, then raises the fault bit; the
// steering deviations are zeroed within the grace and left as they are after it.
TEST_F(WirtgenSPTest, Lost3DSensorHoldsTheSideThenRaisesTheFault)
{
  Open();
  sp_.BothGood();
  sp_.Moving();
  // The positions are in the order of their words, so each of the four words holds 10.
  for (int position : {3, 0, 4, 1})
    sp_.SetImplementElevation(At(position), 0.001, false);
  sp_.SetCrossTrackError(Steer(4), 0.001);
  EXPECT_EQ(ElevationCycle().elevation, (Bytes{0, 10, 0, 10, 0, 10, 0, 10}));

  // Position 1 stands for the right side, whose words are bytes 4 to 7.
  sp_.Set3DSensorOK(At(1), false);
  // One millisecond short of the two seconds: the side is held at zero and no fault is reported
  // yet.
  clock_.Advance(1999);
  Cycle c = ElevationCycle();
  EXPECT_EQ(c.elevation, (Bytes{0, 10, 0, 10, 0, 0, 0, 0})) << "the right side held";
  EXPECT_EQ(c.error, 0);
  sp_.SendSteeringData();
  tagCAN_PACKET steering = Next();
  EXPECT_EQ(steering.id, 0x221u);
  EXPECT_EQ(WordAt(DataOf(steering), 0), 0) << "deviations held in the grace";
  EXPECT_EQ(ElevationCycle().error, 0) << "steering still good";

  clock_.Advance(1);
  // The right side's words are set again because the hold zeroed them in the stored frame. The
  // left ones were never touched and still hold 10.
  for (int position : {4, 1})
    sp_.SetImplementElevation(At(position), 0.001, false);
  c = ElevationCycle();
  EXPECT_EQ(c.error, 0x01);
  EXPECT_EQ(c.elevation, (Bytes{0, 10, 0, 10, 0, 10, 0, 10})) << "after the grace the words stay";
  // The deviation was zeroed by the steering cycle within the grace, so it needs a new value to
  // show that this cycle leaves it alone. The same cycle records the steering as faulty.
  sp_.SetCrossTrackError(Steer(4), 0.001);
  sp_.SendSteeringData();
  steering = Next();
  EXPECT_EQ(WordAt(DataOf(steering), 0), 10);
  // The sensor back: the elevation is good at once, the steering fault reaches the next frame.
  sp_.Set3DSensorOK(At(1), true);
  EXPECT_EQ(ElevationCycle().error, 0x01) << "steering was bad at its last cycle";
  sp_.SendSteeringData();
  // Takes the steering frame off the bus; otherwise the next elevation cycle would read it as its
  // error frame.
  Next();
  EXPECT_EQ(ElevationCycle().error, 0x00);

  // Steering stopped zeroes the deviations while both sensors are good.
  sp_.SetSteeringStopped(true);
  sp_.SendSteeringData();
  EXPECT_EQ(WordAt(DataOf(Next()), 0), 0);
  sp_.CloseComms();
}

// pzGPS is supervised for a side only when that side uses it; here the left does and the right
// does not.
TEST_F(WirtgenSPTest, LostPzGPSHoldsForTheTimeoutAndZeroTimeoutNeverHolds)
{
  Open();
  sp_.BothGood();
  sp_.Moving();
  sp_.SetUsingpzGPS(true, false);
  // Position 2 fills one word on each side, bytes 2-3 and 6-7, so one call gives both the held
  // side and the unaffected side something to show.
  sp_.SetImplementElevation(At(2), 0.001, false);
  EXPECT_EQ(ElevationCycle().error, 0); // stamps the last pz-on time
  sp_.SetpzGPSOn(At(0), false);
  sp_.SetpzGPSOn(At(1), false); // not used on the right: no effect
  clock_.Advance(1999);
  Cycle c = ElevationCycle();
  EXPECT_EQ(c.error, 0);
  EXPECT_EQ(c.elevation, (Bytes{0, 0, 0, 0, 0, 0, 0, 10}));
  // At exactly 2000 ms the hold ends: the fault bit goes up and newly set words pass again.
  clock_.Advance(1);
  sp_.SetImplementElevation(At(2), 0.001, false);
  c = ElevationCycle();
  EXPECT_EQ(c.error, 0x01);
  EXPECT_EQ(WordAt(c.elevation, 2), 10);

  // A time-out of 0 switches the supervision off.
  sp_.SetNopzTimeout(0);
  // 100 seconds without pzGPS, far past the earlier limit, and neither a fault nor a zeroed word
  // follows.
  clock_.Advance(100000);
  c = ElevationCycle();
  EXPECT_EQ(c.error, 0);
  EXPECT_EQ(WordAt(c.elevation, 2), 10);
  sp_.CloseComms();
}

// A position frame needs byte 0 at 1, byte 1 at 0, at least four bytes and a plain 11-bit data
// frame. Bytes 2-3 are millimetres without a sign: 03 E8 is 1.0 m and FF FF is 65.535 m.
// Identifier 0x703 sets the left side and 0x713 the right.
TEST_F(WirtgenSPTest, PositionFramesSetTheLateralPositions)
{
  struct Case {
    DWORD id;
    WORD flags;
    WORD dlc;
    std::initializer_list<BYTE> data;
    bool paver;
    double left, right;
  };
  const Case cases[] = {
      {0x703, 0, 4, {2, 0, 0x03, 0xE8}, false, 0.5, 0.5}, // byte 0 not 1
      {0x703, 0, 4, {1, 1, 0x03, 0xE8}, false, 0.5, 0.5}, // byte 1 not 0
      {0x703, 0, 3, {1, 0, 0x03, 0xE8}, false, 0.5, 0.5}, // too short
      {0x703, CAN_FLAG_EXTENDED, 4, {1, 0, 0x03, 0xE8}, false, 0.5, 0.5},
      {0x703, CAN_FLAG_REMOTE1, 4, {1, 0, 0x03, 0xE8}, false, 0.5, 0.5},
      {0x703, 0, 4, {1, 0, 0x03, 0xE8}, false, 1.0, GEO_UNSET}, // clears the right
      {0x703, 0, 4, {1, 0, 0x03, 0xE8}, true, 1.0, 0.5},        // paver mode keeps it
      {0x713, 0, 8, {1, 0, 0xFF, 0xFF}, true, 0.5, 65.535},
      {0x713, 0, 8, {1, 0, 0x00, 0x01}, false, GEO_UNSET, 0.001},
  };
  int seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id << " dlc " << c.dlc << " flags " << c.flags);
    // Both sides at 0.5 m first.
    sp_.SetPaverMode(true);
    sp_.Receive(CanFrame(0x703, 0, 4, {1, 0, 0x01, 0xF4}));
    sp_.Receive(CanFrame(0x713, 0, 4, {1, 0, 0x01, 0xF4}));
    sp_.SetPaverMode(c.paver);
    const tagCAN_PACKET frame = CanFrame(c.id, c.flags, c.dlc, c.data);
    // Seeds of the other makers' controller fuzz target.
    testsupport::LeaveFuzzSeed("othermakerscontroller", "wirtgensp" + std::to_string(seed++),
                               std::string(reinterpret_cast<const char*>(&frame), sizeof frame));
    sp_.Receive(frame);
    EXPECT_EQ(sp_.YPositionLeft(), c.left);
    EXPECT_EQ(sp_.YPositionRight(), c.right);
  }
  // Position frames, accepted or refused, do not count as slope frames.
  EXPECT_EQ(CountsOf(sp_).slopes, 0);
}

TEST_F(WirtgenSPTest, SlopeFrameFeedsBothSensorsWithTheirOffsets)
{
  // No bus is opened in this test; the frames go straight to the handler.
  sp_.Connected();
  std::vector<CSlopeSensor*> sensors;
  sp_.GetSlopeSensors(sensors);
  ASSERT_EQ(sensors.size(), 2u);
  CSlopeSensor* left = sensors[0];
  CSlopeSensor* right = sensors[1];
  EXPECT_EQ(left->Name(), CString(L"Wirtgen Slope Sensor"));
  EXPECT_EQ(left->MountPoint(), SLOPE_MOUNT_IMPLEMENT);
  EXPECT_EQ(right->MountPoint(), SLOPE_MOUNT_IMPLEMENT_SECONDARY);
  // On the main axis the secondary implement mount gives the right sensor and the body mount falls
  // back to the left one; the name does not matter. There is no sensor for the cross axis.
  EXPECT_EQ(sp_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"x", SLOPE_MOUNT_IMPLEMENT_SECONDARY), right);
  EXPECT_EQ(sp_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"x", SLOPE_MOUNT_BODY), left);
  EXPECT_EQ(sp_.GetSlopeSensor(SLOPE_AXIS_CROSS, L"x", SLOPE_MOUNT_IMPLEMENT), nullptr);

  sp_.SetSlopeOffset(right, 0.01);
  // A sensor the controller does not own: its offset is neither stored nor reported, and a null
  // pointer likewise reads as 0.
  CSlopeSensor stranger(L"other", SLOPE_AXIS_MAIN);
  sp_.SetSlopeOffset(&stranger, 5.0);
  EXPECT_EQ(sp_.GetSlopeOffset(right, false), 0.01);
  EXPECT_EQ(sp_.GetSlopeOffset(left, false), 0.0);
  EXPECT_EQ(sp_.GetSlopeOffset(&stranger, false), 0.0);
  EXPECT_EQ(sp_.GetSlopeOffset(nullptr, false), 0.0);

  // FC 18 is -1000: the ratio is sent negated, so the left slope is atan(0.1).
  sp_.Receive(CanFrame(0x723, 0, 4, {0xFC, 0x18, 0x03, 0xE8}));
  double slope = 0.0;
  EXPECT_DOUBLE_EQ(sp_.LeftSlope(), std::atan(0.1));
  EXPECT_DOUBLE_EQ(sp_.RightSlope(), std::atan(-0.1));
  ASSERT_TRUE(left->GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, std::atan(0.1));
  ASSERT_TRUE(right->GetSlope(slope));
  // The offset is added to the sensor's value alone; RightSlope above still gives the paver's own
  // angle.
  EXPECT_DOUBLE_EQ(slope, std::atan(-0.1) + 0.01);
  EXPECT_TRUE(left->SlopeValid());
  EXPECT_EQ(CountsOf(sp_).slopes, 1);

  // Two bytes: the left only; fewer, another identifier or an extended frame: nothing.
  sp_.Receive(CanFrame(0x723, 0, 2, {0x00, 0x00, 0x7F, 0xFF}));
  EXPECT_EQ(sp_.LeftSlope(), 0.0);
  EXPECT_DOUBLE_EQ(sp_.RightSlope(), std::atan(-0.1));
  sp_.Receive(CanFrame(0x723, 0, 1, {0x10}));
  sp_.Receive(CanFrame(0x723, CAN_FLAG_EXTENDED, 8, {0x10}));
  sp_.Receive(CanFrame(0x724, 0, 8, {0x10}));
  EXPECT_EQ(sp_.LeftSlope(), 0.0);
  // The four-byte and the two-byte frame; the three refused ones are not counted.
  EXPECT_EQ(CountsOf(sp_).slopes, 2);
  // The last slope frame is kept whole in the diagnostics buffer.
  std::vector<unsigned char> bytes;
  sp_.GetPacketContents(bytes);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 48, bytes.end()),
            (std::vector<unsigned char>{0, 0, 0x7F, 0xFF, 0, 0, 0, 0}));
}

// The slopes are the paver's readings: once a side has had no slope frame for longer than
// kSlopeSilenceMs, the next send cycle, of either kind, marks its sensor invalid, so the slope
// control does not level on an old angle; the next slope frame makes it valid again.
TEST_F(WirtgenSPTest, SlopesGoInvalidWhileThePaverSendsNone)
{
  Open();
  std::vector<CSlopeSensor*> sensors;
  sp_.GetSlopeSensors(sensors);
  ASSERT_EQ(sensors.size(), 2u);
  auto valid = [&] { return std::vector<bool>{sensors[0]->SlopeValid(), sensors[1]->SlopeValid()}; };
  const std::vector<bool> both{true, true}, none{false, false}, leftOnly{true, false};
  // The silence check has to work from both kinds of send, so the same steps run once with each.
  const struct {
    const char* cycle;
    std::function<void()> send;
  } cycles[] = {{"elevation", [&] { ElevationCycle(); }}, {"steering", [&] {
                                                             sp_.SendSteeringData();
                                                             Next();
                                                           }}};
  for (const auto& c : cycles) {
    SCOPED_TRACE(c.cycle);
    sp_.Receive(CanFrame(0x723, 0, 4, {0xFC, 0x18, 0x03, 0xE8}));
    ASSERT_EQ(valid(), both);
    // Exactly at the limit is still valid; a slope expires when it is older than that.
    clock_.Advance(CWirtgenSP::kSlopeSilenceMs);
    c.send();
    EXPECT_EQ(valid(), both) << "within the limit";
    // A frame of two bytes brings the left slope only.
    sp_.Receive(CanFrame(0x723, 0, 2, {0xFC, 0x18}));
    clock_.Advance(1);
    c.send();
    EXPECT_EQ(valid(), leftOnly);
    // Now the left is one past the limit as well, and the right stays invalid.
    clock_.Advance(CWirtgenSP::kSlopeSilenceMs);
    c.send();
    EXPECT_EQ(valid(), none);
    double slope = 0.0;
    EXPECT_TRUE(sensors[0]->GetSlope(slope)) << "the link itself is still open";
    // Makes both valid at once, without waiting for a send cycle.
    sp_.Receive(CanFrame(0x723, 0, 4, {0xFC, 0x18, 0x03, 0xE8}));
    EXPECT_EQ(valid(), both);
    // Leaves the slopes overdue, so the second pass works only if its first frame renews their
    // times.
    clock_.Advance(CWirtgenSP::kSlopeSilenceMs + 1);
  }
}
TEST_F(WirtgenSPTest, MenusOfferTheXOffsetAndThePzLossTime)
{
  // The units object is shared beyond this test, so the distance unit is kept here and put back at
  // the end.
  CQuantityUnits* units = CQuantityUnits::Instance();
  const units_HorizontalDistance keptUnit = units->HorizontalDistance();
  units->SetHorizontalDistance(hdist_Meters);
  Open();
  std::vector<MenuTree> menus;
  // The return value is the first identifier after the controller's two, and it stays 102 when the
  // second menu is left out, so identifiers do not shift with the pzGPS setting.
  EXPECT_EQ(sp_.GetControlMenuIDs(100, menus), 102);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 100u);
  EXPECT_EQ(menus[0].text, CString(L"Set X Offset"));
  sp_.SetUsingpzGPS(false, true);
  menus.clear();
  EXPECT_EQ(sp_.GetControlMenuIDs(100, menus), 102);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[1].commandId, 101u);
  EXPECT_EQ(menus[1].text, CString(L"OK pz Loss Time"));
  EXPECT_EQ(menus[1].groupText, CString(L"pzGPS"));
  EXPECT_EQ(menus[1].bitmapId, 15072u);

  // The X offset keypad: shown in the distance unit, typed back in metres, sent at once.
  sp_.SetChassisXOffset(0.125);
  CWnd* window = nullptr;
  UINT result = 0;
  // MenuRequest hands back the keypad window; setting its m_text stands in for typing, and
  // EndMenuRequest then reads it.
  ASSERT_TRUE(sp_.MenuRequest(100, &window, nullptr, 0, result));
  auto* keypad = dynamic_cast<CNumericKeypad*>(window);
  ASSERT_NE(keypad, nullptr);
  EXPECT_EQ(keypad->m_text, CString(L"0.125"));
  keypad->m_text = L"0.25";
  bool changed = false;
  EXPECT_TRUE(sp_.EndMenuRequest(100, IDOK, changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(sp_.ChassisXOffset(), 0.25);
  tagCAN_PACKET frame = Next();
  EXPECT_EQ(frame.id, 0x261u);
  // 0.25 m is 250 mm, 00 FA.
  EXPECT_EQ(frame.data[0], 0x00);
  EXPECT_EQ(frame.data[1], 0xFA);
  struct Case {
    const wchar_t* typed;
    int result;
  };
  // Text that is no number, has a trailing letter or is empty is refused even with OK; a good
  // number is dropped on Cancel.
  for (const Case& c : {Case{L"abc", IDOK}, Case{L"1.5x", IDOK}, Case{L"", IDOK}, Case{L"0.5", IDCANCEL}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
    ASSERT_TRUE(sp_.MenuRequest(100, &window, nullptr, 0, result));
    dynamic_cast<CNumericKeypad*>(window)->m_text = c.typed;
    changed = false;
    // True means that the identifier was handled; whether a value was taken is told by changed
    // alone.
    EXPECT_TRUE(sp_.EndMenuRequest(100, c.result, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(sp_.ChassisXOffset(), 0.25) << "the offset the paver has stays";
  }
  // Nothing was sent for the refused entries, so the paver was not given the old offset again
  // either.
  EXPECT_TRUE(peer_.Drain(50).empty());

  // The pz loss keypad in whole seconds; a text that is no whole number keeps the time-out.
  sp_.SetNopzTimeout(2);
  ASSERT_TRUE(sp_.MenuRequest(101, &window, nullptr, 0, result));
  keypad = dynamic_cast<CNumericKeypad*>(window);
  ASSERT_NE(keypad, nullptr);
  EXPECT_EQ(keypad->m_text, CString(L"2"));
  keypad->m_text = L"x";
  changed = false;
  EXPECT_TRUE(sp_.EndMenuRequest(101, IDOK, changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(sp_.NopzTimeout(), 2u);
  ASSERT_TRUE(sp_.MenuRequest(101, &window, nullptr, 0, result));
  dynamic_cast<CNumericKeypad*>(window)->m_text = L"5";
  EXPECT_TRUE(sp_.EndMenuRequest(101, IDOK, changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(sp_.NopzTimeout(), 5u);
  // The keypad's OK restarts the hold: a right side without pzGPS is held, not faulted.
  sp_.BothGood();
  sp_.Moving();
  sp_.SetpzGPSOn(At(1), false);
  // One millisecond short of the five seconds just typed. With the earlier two seconds this would
  // already be a fault.
  clock_.Advance(4999);
  EXPECT_EQ(ElevationCycle().error, 0);

  // Identifiers just outside the controller's pair are turned down, so another owner of the menu
  // can take them.
  EXPECT_FALSE(sp_.MenuRequest(102, &window, nullptr, 0, result));
  EXPECT_FALSE(sp_.MenuRequest(99, &window, nullptr, 0, result));
  EXPECT_FALSE(sp_.EndMenuRequest(102, IDOK, changed));
  sp_.CloseComms();
  units->SetHorizontalDistance(keptUnit);
}

TEST_F(WirtgenSPTest, MachineFileRecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    // The scope ends the first controller before the second is made, so the second can get its
    // values from the file alone.
    TestSP saved(first, clock_);
    // Reading a file that has no record for this controller gives the defaults, and they replace
    // the constructor's: the steering multiplier changes from -10000 to 10000.
    saved.UpdateParametersFromXML(first); // the fresh record's defaults
    EXPECT_EQ(saved.NopzTimeout(), 2u);
    EXPECT_EQ(saved.UnitsMultiplier(), 10000);
    EXPECT_EQ(saved.SteeringMultiplier(), 10000) << "the record's default";
    EXPECT_EQ(saved.ChassisXOffset(), 0.0);
    std::vector<CSlopeSensor*> sensors;
    saved.GetSlopeSensors(sensors);
    saved.SetSlopeOffset(sensors[0], 0.002);
    saved.SetSlopeOffset(sensors[1], -0.003);
    saved.SetNopzTimeout(4);
    saved.SetUnitsMultiplier(1000);
    saved.SetSteeringMultiplier(-2000);
    saved.SetChassisXOffset(0.75);
    saved.SetTrackLength(5.0); // not persisted
    saved.BuildXML(first);
  }
  const std::wstring written = first.Text();
  EXPECT_NE(written.find(L"Wirtgen SP"), std::wstring::npos);
  // Half of the default 3.48 m. The 5.0 m set above would have shown as 2.5.
  EXPECT_NE(written.find(L"<HalfTrackLength>1.74"), std::wstring::npos) << "the record's default";
  TestSP loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.NopzTimeout(), 4u);
  EXPECT_EQ(loaded.UnitsMultiplier(), 1000);
  EXPECT_EQ(loaded.SteeringMultiplier(), -2000);
  EXPECT_EQ(loaded.ChassisXOffset(), 0.75);
  // Loading must patch the stored frame as well as the value, or the next send would give the
  // paver an offset of 0; 0.75 m is 750 mm.
  EXPECT_EQ(WordAt(loaded.Data(CWirtgenSP::FRAME_CHASSIS_X_OFFSET), 0), 750)
      << "the frame follows the record";
  EXPECT_DOUBLE_EQ(loaded.TrackLength(), 3.48) << "the half track length is not read";
  std::vector<CSlopeSensor*> sensors;
  loaded.GetSlopeSensors(sensors);
  EXPECT_EQ(loaded.GetSlopeOffset(sensors[0], false), 0.002);
  EXPECT_EQ(loaded.GetSlopeOffset(sensors[1], false), -0.003);

  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  // Comparing the whole text catches a value that is lost or altered between reading and writing.
  EXPECT_EQ(second.Text(), written);
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written) << "writing over the record leaves the file as it was";
}

// The machine thread patches and sends every cycle while the paver's slope and position frames
// reach the receive thread and a page reads the contents and the positions: no word is ever sent
// or read half written.
TEST_F(WirtgenSPTest, ThreeThreadsNeverSeeATornFrame)
{
  Open();
  sp_.BothGood();
  sp_.Moving();
  constexpr int kFrames = 300;
  std::atomic<bool> done{false};
  // The inputs below are so large that their words clamp to 75 2F or 8A D1. Bytes mixed from two
  // writes, such as 75 D1, give 30161 and are caught. 0 is allowed for words not yet written.
  auto valid = [](BYTE high, BYTE low) {
    const int word = static_cast<std::int16_t>((high << 8) | low);
    return word == 29999 || word == -29999 || word == 0;
  };
  std::thread paver([&] {
    for (int i = 0; i < kFrames; ++i) {
      peer_.Send(CanFrame(0x723, 0, 4, {static_cast<BYTE>(i), 0x10, 0x00, 0x20}));
      // Alternates the right and left position. Byte 2 stays at 03 while byte 3 runs through its
      // range, so a whole reading lies between 768 and 1023 mm.
      peer_.Send(CanFrame(i % 2 ? 0x703 : 0x713, 0, 4, {1, 0, 0x03, static_cast<BYTE>(i)}));
      // Waits until this slope frame has been counted before sending the next, so no frame is
      // overrun and the final count can be checked exactly.
      testsupport::WaitFor([&] { return CountsOf(sp_).slopes > i; }, 10s, 0ms);
    }
  });
  std::atomic<int> torn{0};
  std::atomic<int> tornOnTheBus{0};
  std::thread page([&] {
    std::vector<unsigned char> bytes;
    while (!done) {
      sp_.GetPacketContents(bytes);
      if (!valid(bytes[0], bytes[1]) || !valid(bytes[8], bytes[9]))
        ++torn;
      const double y = sp_.YPositionLeft();
      // Unset is a proper answer here: outside paver mode a right position frame clears the left.
      if (y != GEO_UNSET && (y < 0.768 || y > 1.023))
        ++torn;
      // Writes the value already in force, so the setter runs against the machine thread without
      // changing the expected words.
      sp_.SetUnitsMultiplier(10000);
      sp_.SteeringMultiplier();
      sp_.LeftSlope();
    }
  });
  std::thread bus([&] {
    for (;;) {
      std::optional<tagCAN_PACKET> frame = peer_.NextFrame(5); // a short look: the thread ends soon after done
      if (!frame) {
        // Ends only after a look that found nothing with done set, so frames still waiting on the
        // bus are checked first.
        if (done)
          return;
        continue;
      }
      if ((frame->id == 0x211 || frame->id == 0x221) && !valid(frame->data[0], frame->data[1]))
        ++tornOnTheBus;
    }
  });
  // At least 500 cycles, and on until the receive thread has taken all the slope frames; the upper
  // bound stops the loop if they never arrive.
  for (int cycle = 0; cycle < 100000 && (cycle < 500 || CountsOf(sp_).slopes < kFrames); ++cycle) {
    clock_.Advance(100);
    // The sign changes every cycle, so neighbouring writes differ in both bytes of the word and a
    // mixed pair can be told apart.
    const double sign = cycle % 2 ? 1.0 : -1.0;
    sp_.SetStopped(false);
    sp_.SetImplementElevation(At(3), sign * 10.0, false);
    sp_.SetCrossTrackError(Steer(4), -sign * 100.0);
    sp_.SendElevationData();
    sp_.SendSteeringData();
  }
  paver.join();
  // Set after the paver thread has finished, so the page and bus threads keep checking for as long
  // as frames are coming in.
  done = true;
  page.join();
  bus.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(tornOnTheBus.load(), 0);
  EXPECT_EQ(CountsOf(sp_).slopes, kFrames);
  EXPECT_GT(CountsOf(sp_).elevation, 0);
  sp_.CloseComms();
}

} // namespace wirtgen_sp_test

// ---- the diagnostics page on the headless display ----

#include "dovrel/machine_controllers/WirtgenSPDiagnosticsDlg.h"
#include "pemrin/tests/DialogTestSupport.h"

namespace wirtgen_sp_test {

using Page = CWirtgenSPDiagnosticsDlg;

std::wstring ItemText(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

// Replaces a field's text by keystrokes, so the edit control sends its usual change messages. The
// field has to hold no more than 16 characters, the number of backspaces sent.
void TypeInto(CWnd& dialog, UINT id, const wchar_t* text)
{
  dialog.GetDlgItem(id)->SetFocus();
  dlgtest::Pump();
  dlgtest::Key(VK_END);
  for (int i = 0; i < 16; ++i)
    dlgtest::Key(VK_BACK);
  for (const wchar_t* c = text; *c; ++c)
    dlgtest::Key(*c == L'-' ? VK_SUBTRACT : *c);
}

// Runs the page against a controller whose link is never opened: setters and Receive fill the
// frames, and the page reads them at its ticks.
class WirtgenSPPageTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->EnablePopUps(0); // typed text, not the pop-up keypad
    // Fixes the units, as the tests compare whole strings such as 0.012m.
    units->SetVerticalDistance(vdist_Meters);
    units->SetHorizontalDistance(hdist_Meters);
    sp_.BothGood();
    sp_.Moving();
  }
  // The page made as the diagnostics window makes it, shown and ticked once.
  Page* MakePage()
  {
    dlgtest::CSampleDlg* host = Open(15006);
    std::vector<VU21TabDialog*> pages;
    sp_.GetDiagnosticPages(pages, host);
    EXPECT_EQ(pages.size(), 1u);
    auto* page = pages.empty() ? nullptr : dynamic_cast<Page*>(pages[0]);
    EXPECT_NE(page, nullptr);
    // An ASSERT cannot be used in a function that returns a value, so a missing page is recorded
    // by the EXPECT and passed on as null for the caller to check.
    if (!page)
      return nullptr;
    EXPECT_TRUE(page->Create(Page::IDD, host));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    Tick(*page);
    return page;
  }
  // Delivers the timer message directly, so the page has refreshed when this returns and no real
  // time has to pass.
  static void Tick(Page& page) { page.SendMessage(WM_TIMER, Page::kTimer, 0); }

  dlgtest::KeptUnits units_;
  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  TestSP sp_{file_, clock_};
};

TEST_F(WirtgenSPPageTest, BytesValuesAndCountsAreShownAndOnlyChangesRedrawn)
{
  // 0.012 x 10000 is 120, or 00 78, the two bytes looked up first below.
  sp_.SetImplementElevation(At(3), 0.012, false);
  sp_.SetImplementElevation(At(1), -0.034, false);
  sp_.SetCrossTrackError(Steer(5), 0.05); // 500 at -10000, shown over the multiplier
  sp_.SetStationing(Steer(4), 12.345);    // the link is closed: stored, not counted
  sp_.SetSteerRadius(Steer(5), -80.0);
  sp_.SetChassisXOffset(0.2);
  sp_.Receive(CanFrame(0x723, 0, 4, {0x00, 0x64, 0xFF, 0x38}));
  sp_.Receive(CanFrame(0x703, 0, 4, {1, 0, 0x04, 0xD2}));
  Page* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"Wirtgen SP");
  EXPECT_EQ(ItemText(*page, 15424), L"00");
  EXPECT_EQ(ItemText(*page, 15425), L"78");
  EXPECT_EQ(ItemText(*page, 15437), L"f4") << "rear deviation 01 F4";
  EXPECT_EQ(ItemText(*page, 15868), L"39") << "front chainage 00 00 30 39";
  EXPECT_EQ(ItemText(*page, 15831), L"c8") << "chassis offset 00 C8";
  EXPECT_EQ(ItemText(*page, 15679), L"64");
  EXPECT_EQ(ItemText(*page, Page::kElevations[0]), L"0.012m");
  EXPECT_EQ(ItemText(*page, Page::kElevations[3]), L"-0.034m");
  // The stored 500 is divided by the steering multiplier of -10000, which gives -0.050: the
  // deviation as sent, with the opposite sign to the error of 0.05.
  EXPECT_EQ(ItemText(*page, Page::kRearDeviation), L"-0.050m");
  EXPECT_EQ(ItemText(*page, Page::kRearRadius), L"-80.000m");
  EXPECT_EQ(ItemText(*page, Page::kChassisXOffset), L"0.200m");
  EXPECT_EQ(ItemText(*page, Page::kYPositionLeft), L"1.234m");
  // Outside paver mode the left position frame leaves the right side unset, and an unset position
  // is shown as empty text, not as a number.
  EXPECT_EQ(ItemText(*page, Page::kYPositionRight), L"");
  EXPECT_EQ(ItemText(*page, Page::kCounts[6]), L"1") << "slope frames received";
  EXPECT_EQ(ItemText(*page, Page::kCounts[3]), L"0") << "nothing sent";
  EXPECT_NE(ItemText(*page, Page::kFrontChainage), L"");

  // An unchanged byte is not written again; a changed one is.
  page->SetDlgItemText(15424, L"zz");
  page->SetDlgItemText(15425, L"zz");
  sp_.SetImplementElevation(At(3), 0.013, false);
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15424), L"zz");
  EXPECT_EQ(ItemText(*page, 15425), L"82");
  // While the machine stands the elevation block reads as zeros.
  sp_.SetStopped(true);
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15425), L"00");
  EXPECT_EQ(ItemText(*page, Page::kElevations[0]), L"0.000m");
  sp_.EndDiagnostics();
}

TEST_F(WirtgenSPPageTest, TypedMultipliersTakeEffectAndZeroShowsNoValue)
{
  sp_.SetImplementElevation(At(3), 0.01, false); // 100
  sp_.SetCrossTrackError(Steer(4), -0.02);       // -200
  Page* page = MakePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ItemText(*page, Page::kUnitsMultiplier), L"10000");
  EXPECT_EQ(ItemText(*page, Page::kSteeringMultiplier), L"-10000");
  EXPECT_EQ(ItemText(*page, Page::kElevations[0]), L"0.010m");
  TypeInto(*page, Page::kUnitsMultiplier, L"5000");
  // The multiplier changes while typing, before any tick and without leaving the field.
  EXPECT_EQ(sp_.UnitsMultiplier(), 5000);
  Tick(*page);
  // The stored word is not scaled again; the page divides the same 100 by the new multiplier.
  EXPECT_EQ(ItemText(*page, Page::kElevations[0]), L"0.020m") << "100 over 5000 at the next tick";
  TypeInto(*page, Page::kSteeringMultiplier, L"0");
  EXPECT_EQ(sp_.SteeringMultiplier(), 0);
  Tick(*page);
  // A multiplier of 0 cannot be divided by, so the value is left blank.
  EXPECT_EQ(ItemText(*page, Page::kFrontDeviation), L"");
  TypeInto(*page, Page::kUnitsMultiplier, L"0");
  Tick(*page);
  EXPECT_EQ(ItemText(*page, Page::kElevations[0]), L"");
  // The cross slope is scaled by the units multiplier too, so it goes blank with the elevations.
  EXPECT_EQ(ItemText(*page, Page::kCrossSlope), L"");
  // A text that is no number leaves the multiplier.
  TypeInto(*page, Page::kSteeringMultiplier, L"-");
  EXPECT_EQ(sp_.SteeringMultiplier(), 0);
  sp_.EndDiagnostics();
}

} // namespace wirtgen_sp_test
