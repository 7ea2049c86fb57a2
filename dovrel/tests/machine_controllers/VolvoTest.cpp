// The Volvo paver controller: the words and status bits of its elevation and steering frames,
// the pzGPS loss time-out on the test clock, the received cross slope and its staleness, the
// sends against a controller peer on the CAN emulator's port pair, the keypad of its cab menu,
// its record, and the receive thread decoding while the control cycle sends and a page reads.
#include "dovrel/machine_controllers/Volvo.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace volvo_tests {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The two ends are given by number. The front's cross-track error and leg angle go to bytes 16 and
// 18 of the packet contents, the rear's to 20 and 22; position 3 is used below as one that is
// neither.
const auto kFront = static_cast<SteeringControlPosition>(4);
const auto kRear = static_cast<SteeringControlPosition>(5);
const auto kLeft = IMPLEMENT_CONTROL_LEFT;
const auto kRight = IMPLEMENT_CONTROL_RIGHT;

// Opens the protected side of CVolvo to the tests. The manual clock replaces the real one, so a
// pzGPS time-out passes only when a test calls Advance, and frames can be handed to the decoder
// without a bus.
class TestVolvo : public CVolvo {
public:
  TestVolvo(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CVolvo(file)
  {
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  // Has to come before OpenComms, as in Connect, so that the controller opens on the ports where
  // the peer is bound.
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  // Decodes on the calling thread, so the result can be checked on the next line without waiting
  // for a receive thread.
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  int BitRate() const { return m_bitRate; }
  bool ExtendedIds() const { return m_extendedIds; }
};

// The fields start at -1, which is no valid count, so one that GetPacketCounts failed to write
// cannot pass for a 0. The defaulted comparison lets a single EXPECT_EQ check the four together.
struct Counts {
  int left = -1, right = -1, steering = -1, configuration = -1;
  bool operator==(const Counts&) const = default;
};

Counts CountsOf(CVolvo& v)
{
  Counts c;
  v.GetPacketCounts(c.left, c.right, c.steering, c.configuration);
  return c;
}

// The contents are four frames of 8 bytes back to back: left elevation at 0, right elevation at 8,
// steering at 16 and configuration at 24. In an elevation frame the elevation word is at offset 0,
// the cross slope at 2, the main slope at 4 and the status bytes at 6 and 7.
std::vector<BYTE> Bytes(CVolvo& v)
{
  std::vector<BYTE> bytes;
  v.GetPacketContents(bytes);
  return bytes;
}

// Two bytes of a frame as the bus carries them.
std::pair<int, int> Pair(const std::vector<BYTE>& bytes, size_t at)
{
  // Low byte first, so {0xFC, 0xFF} is 0xFFFC, or -4. Using at() makes too short a vector throw
  // instead of being read past its end.
  return {bytes.at(at), bytes.at(at + 1)};
}

// The defaults for id and length are the ones the controller accepts; a test overrides one of them
// to get a frame that must be ignored. The word counts ten-thousandths of a radian and is read
// back as a tangent: 0xE8, 0x03 is 1000, so GetCrossSlope gives tan(0.1).
tagCAN_PACKET CrossSlopeFrame(BYTE tag, BYTE low, BYTE high, DWORD id = 0x47C, WORD dlc = 8)
{
  return CanFrame(id, 0, dlc, {tag, 0, low, high, 0, 0, 0, 0});
}

// The clock and the machine file are declared before the controller because its constructor takes
// both, and members are built in order of declaration. The bus is not opened here: a test that
// needs it calls Connect, while the others work on the packet contents and on Receive.
class VolvoTest : public ::testing::Test {
protected:
  // Returns void because the ASSERT macros leave the enclosing function with a plain return. The
  // peer must be bound before its port base is worth passing on, and the base must be set before
  // the controller opens.
  void Connect()
  {
    ASSERT_TRUE(peer_.Bound());
    volvo_.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(volvo_.OpenComms());
  }
  // When no frame arrives this records a failure and returns a default one, so the caller's
  // comparisons can still run without touching an empty optional.
  tagCAN_PACKET Next()
  {
    const std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  TestVolvo volvo_{file_, clock_};
  dovreltest::ControllerBusPeer peer_;
};

TEST_F(VolvoTest, IdentityFramesAndDefaults)
{
  EXPECT_EQ(volvo_.Identifier(), CString(L"Volvo"));
  EXPECT_EQ(CVolvo::StaticIdentifier(), CString(L"Volvo"));
  EXPECT_EQ(volvo_.StringID(), 16030u);
  EXPECT_EQ(volvo_.BitRate(), 4);
  EXPECT_TRUE(volvo_.ExtendedIds());
  // The not-set bits of both elevation frames, the interface code of the configuration frame.
  std::vector<BYTE> expected(32, 0);
  // 0x38 is three not-set bits: 0x08 for the elevation, 0x10 for the cross slope and 0x20 for the
  // main slope. A setter clears its own bit, so setting just the elevation leaves 0x30.
  expected[6] = expected[14] = 0x38;
  expected[29] = 2;
  // Comparing the whole buffer also proves that the remaining bytes start at 0.
  EXPECT_EQ(Bytes(volvo_), expected);
  EXPECT_EQ(CountsOf(volvo_), (Counts{0, 0, 0, 0}));
  EXPECT_EQ(volvo_.GetCrossSlope(), GEO_UNSET);
  EXPECT_EQ(volvo_.GetMainSlope(), GEO_UNSET);
  EXPECT_EQ(volvo_.RadiusForwardPosition(), GEO_UNSET);
  EXPECT_EQ(volvo_.NopzTimeout(), 2000u);
  EXPECT_EQ(volvo_.ElevationRange(), 0.2);
  EXPECT_EQ(volvo_.PositionRange(), 0.5);
  EXPECT_EQ(volvo_.TiltRange(), 0.199338);
  EXPECT_EQ(volvo_.WorkingWindow(), 0.0);
  EXPECT_FALSE(volvo_.FrontAndRearControl());
  EXPECT_EQ(volvo_.GetElevationSensor(SensorMountPoint{}), nullptr);
  EXPECT_EQ(volvo_.ElevationSetpoint(SensorMountPoint{}), GEO_UNSET);
}

// The elevation word is minus the error in millimetres, clamped before it is narrowed; positions
// 0, 2 and 3 write the left frame, 1 and 4 the right one.
TEST_F(VolvoTest, ElevationWordsAndTheirFrames)
{
  // Errors are in metres. 0.004 gives -4, or 0xFFFC; 12.0 would give -12000 and stops at -9999, or
  // 0xD8F1; 12.5 mm goes out as 12. Converting a double that does not fit an integer is undefined
  // in C++, which is why 1e300 must meet the limit first and why NaN needs a result of its own, 0.
  const struct {
    double error;
    int low, high;
  } words[] = {{0.004, 0xFC, 0xFF}, {12.0, 0xF1, 0xD8},   {-12.0, 0x0F, 0x27},
               {-0.0125, 0x0C, 0x00}, {1e300, 0xF1, 0xD8}, {std::numeric_limits<double>::quiet_NaN(), 0, 0}};
  for (const auto& w : words) {
    volvo_.SetImplementElevation(kLeft, w.error, false);
    const std::vector<BYTE> bytes = Bytes(volvo_);
    EXPECT_EQ(Pair(bytes, 0), std::make_pair(w.low, w.high)) << w.error;
    EXPECT_EQ(bytes[6] & 0x08, 0) << "the elevation is set";
  }
  // An error of -0.001 gives the word 1, so a single byte changes, along with the not-set bit 0x08
  // six bytes further on. Positions 5 and -1 lie outside the accepted ones and must leave both
  // frames alone.
  const struct {
    int position;
    size_t at; // 32 when no frame changes
  } positions[] = {{0, 0}, {2, 0}, {3, 0}, {1, 8}, {4, 8}, {5, 32}, {-1, 32}};
  for (const auto& p : positions) {
    // A new controller for each row, since the whole buffer is compared and a word left by the row
    // before would fail it.
    TestVolvo v(file_, clock_);
    v.SetImplementElevation(static_cast<ImplementControlPosition>(p.position), -0.001, false);
    std::vector<BYTE> expected(32, 0);
    expected[6] = expected[14] = 0x38;
    expected[29] = 2;
    if (p.at < 32) {
      expected[p.at] = 1;
      expected[p.at + 6] = 0x30;
    }
    EXPECT_EQ(Bytes(v), expected) << p.position;
  }
}

TEST_F(VolvoTest, SlopeWordsTheirFramesAndNotSetBits)
{
  // The slope comes in as an angle and goes out as its tangent times 10000. atan(0.01234) gives
  // 123.4 and is sent as 123, or 0x7B; -0.50004 gives -5000, or 0xEC78; 2.0 and -3.0 stop at 9999
  // and -9999. The cross slope at position 3 and the main slope at 4 write nothing, although the
  // elevation accepts both positions.
  const struct {
    bool cross;
    int position;
    double slope;
    size_t at; // 32: no change
    int low, high;
  } cases[] = {
      {true, 0, std::atan(0.01234), 2, 0x7B, 0x00}, {true, 2, std::atan(-0.50004), 2, 0x78, 0xEC},
      {true, 1, std::atan(2.0), 10, 0x0F, 0x27},    {false, 0, std::atan(0.01005), 4, 0x64, 0x00},
      {false, 1, std::atan(-3.0), 12, 0xF1, 0xD8},  {true, 3, 0.1, 32, 0, 0},
      {false, 4, 0.1, 32, 0, 0},
  };
  for (const auto& c : cases) {
    TestVolvo v(file_, clock_);
    const auto position = static_cast<ImplementControlPosition>(c.position);
    if (c.cross)
      v.SetImplementCrossSlope(position, c.slope, false);
    else
      v.SetImplementMainSlope(position, c.slope, false);
    std::vector<BYTE> expected(32, 0);
    expected[6] = expected[14] = 0x38;
    expected[29] = 2;
    if (c.at < 32) {
      expected[c.at] = static_cast<BYTE>(c.low);
      expected[c.at + 1] = static_cast<BYTE>(c.high);
      // The cross slope clears 0x10 of 0x38, leaving 0x28, and the main slope clears 0x20, leaving
      // 0x18. The other two quantities must still read as not set.
      expected[c.at >= 8 ? 14 : 6] = c.cross ? 0x28 : 0x18;
    }
    EXPECT_EQ(Bytes(v), expected) << c.cross << " " << c.position << " " << c.slope;
  }
}

// Every status setter against its byte and bit, for each side; other positions change nothing.
TEST_F(VolvoTest, StatusSettersAndTheirBits)
{
  using Setter = void (*)(CVolvo&, ImplementControlPosition, bool);
  // The byte is an offset within one elevation frame. Inverted marks a bit that is set when the
  // argument is false: DO1 in range sets 0x40 when the sensor is out of range. The lambdas capture
  // nothing, so they convert to the plain function pointer.
  const struct {
    const char* name;
    Setter set;
    int byte;
    BYTE bit;
    bool inverted;
  } setters[] = {
      {"GPS", [](CVolvo& v, ImplementControlPosition p, bool on) { v.SetGPSOn(p, on, false); }, 6, 0x02, false},
      {"5 satellites", [](CVolvo& v, ImplementControlPosition p, bool on) { v.Set5OrMoreSatellites(p, on); }, 6, 0x04, false},
      {"corner", [](CVolvo& v, ImplementControlPosition p, bool on) { v.SetCornerOfSorvikTx(p, on); }, 7, 0x01, false},
      {"LPS in use", [](CVolvo& v, ImplementControlPosition p, bool on) { v.SetLPSSystemInUse(p, on); }, 7, 0x02, false},
      {"LPS tracking", [](CVolvo& v, ImplementControlPosition p, bool on) { v.SetLPSTracking(p, on); }, 7, 0x04, false},
      {"DO1 online", [](CVolvo& v, ImplementControlPosition p, bool on) { v.SetDO1Online(p, on); }, 7, 0x08, false},
      {"DO1 in range", [](CVolvo& v, ImplementControlPosition p, bool on) { v.SetDO1InRange(p, on); }, 7, 0x40, true},
      {"out of design", [](CVolvo& v, ImplementControlPosition p, bool on) { v.SetOutOfDesign(p, on); }, 7, 0x80, false},
  };
  for (const auto& s : setters) {
    for (int side = 0; side < 2; ++side) {
      TestVolvo v(file_, clock_);
      const size_t at = 8 * side + s.byte;
      // Byte 6 already holds 0x38, so the expected value is built from what was there. This also
      // shows that the setter leaves the neighbouring bits as they were.
      const BYTE before = Bytes(v)[at];
      s.set(v, static_cast<ImplementControlPosition>(side), true);
      EXPECT_EQ(Bytes(v)[at], s.inverted ? before : (before | s.bit)) << s.name << side;
      s.set(v, static_cast<ImplementControlPosition>(side), false);
      EXPECT_EQ(Bytes(v)[at], s.inverted ? (before | s.bit) : before) << s.name << side;
      // The opposite side is checked against an untouched controller, so a setter that wrote both
      // frames would fail here.
      TestVolvo fresh(file_, clock_);
      EXPECT_EQ(Bytes(v)[8 * (1 - side) + s.byte], Bytes(fresh)[8 * (1 - side) + s.byte])
          << s.name << " leaves the other side";
    }
    // The argument is the one that would set the bit, which is false for the inverted setter.
    // Passing the other value would prove nothing, as the bit is clear to begin with.
    TestVolvo v(file_, clock_);
    const std::vector<BYTE> before = Bytes(v);
    s.set(v, IMPLEMENT_CONTROL_MAIN, !s.inverted);
    s.set(v, IMPLEMENT_CONTROL_REAR, !s.inverted);
    EXPECT_EQ(Bytes(v), before) << s.name;
  }
  // This setter takes no side: one call changes bit 0x80 in both elevation frames.
  volvo_.SetDualpzGPS(true);
  EXPECT_EQ(Bytes(volvo_)[6] & 0x80, 0x80);
  EXPECT_EQ(Bytes(volvo_)[14] & 0x80, 0x80);
  volvo_.SetDualpzGPS(false);
  EXPECT_EQ(Bytes(volvo_)[6] & 0x80, 0);
}

// With both elevations bad if one is, losing GPS on one side clears the GPS bit of both; without
// the flag, only that side's.
TEST_F(VolvoTest, GPSLostOnOneSideClearsBothWhenAsked)
{
  for (bool both : {true, false}) {
    TestVolvo v(file_, clock_);
    // Both GPS bits start clear, so they are switched on first; otherwise a cleared bit at the end
    // would say nothing about the loss.
    v.SetGPSOn(kLeft, true, false);
    v.SetGPSOn(kRight, true, false);
    v.SetBothElevsBadIfOneElevBad(both);
    v.SetGPSOn(kLeft, false, false);
    EXPECT_EQ(Bytes(v)[6] & 0x02, 0);
    EXPECT_EQ(Bytes(v)[14] & 0x02, both ? 0 : 0x02) << both;
  }
}

// pzGPS lost at t: the side's elevation word is 0 up to t + NopzTimeout, the real word after;
// the next SetpzGPSOn then reports the time-out in status bit 0.
TEST_F(VolvoTest, PzGPSLossZeroesTheWordUntilTheTimeOut)
{
  volvo_.SetpzGPSOn(kLeft, true);
  EXPECT_EQ(Bytes(volvo_)[6] & 0x01, 0x01);
  volvo_.SetpzGPSOn(kLeft, false);
  EXPECT_EQ(Bytes(volvo_)[6] & 0x01, 0x01) << "not timed out yet";
  // Exactly 2000 ms after the loss, equal to the default time-out, still counts as within it. The
  // elevation of 50 mm is therefore withheld, and one more millisecond lets it through as 0x32.
  clock_.Advance(2000);
  volvo_.SetImplementElevation(kLeft, -0.05, false);
  EXPECT_EQ(Pair(Bytes(volvo_), 0), std::make_pair(0, 0));
  volvo_.SetImplementElevation(kRight, -0.05, false);
  EXPECT_EQ(Pair(Bytes(volvo_), 8), std::make_pair(0x32, 0)) << "the right side's pzGPS is on";
  clock_.Advance(1);
  volvo_.SetImplementElevation(kLeft, -0.05, false);
  EXPECT_EQ(Pair(Bytes(volvo_), 0), std::make_pair(0x32, 0));
  // The status bit is brought up to date in SetpzGPSOn, not in the elevation setter, so the status
  // lags behind the word until this call is made.
  volvo_.SetpzGPSOn(kLeft, false);
  EXPECT_EQ(Bytes(volvo_)[6] & 0x01, 0) << "timed out";
  // Back on: the next elevation clears the time-out, the next SetpzGPSOn the bit.
  volvo_.SetpzGPSOn(kLeft, true);
  volvo_.SetImplementElevation(kLeft, -0.05, false);
  volvo_.SetpzGPSOn(kLeft, true);
  EXPECT_EQ(Bytes(volvo_)[6] & 0x01, 0x01);

  // A time-out of 0 zeroes the word for as long as pzGPS stays lost.
  TestVolvo never(file_, clock_);
  never.SetNopzTimeout(0);
  never.SetpzGPSOn(kRight, false);
  clock_.Advance(1000000);
  never.SetImplementElevation(kRight, -0.05, false);
  EXPECT_EQ(Pair(Bytes(never), 8), std::make_pair(0, 0));
}

// The jump bit compares each word with the side's last before any pzGPS zeroing.
TEST_F(VolvoTest, ElevationAndCrossTrackJumpBits)
{
  // The rows run in order on one controller, each compared with the one before. A step from 0 to
  // 200 mm equals the elevation range of 0.2 and is no jump; the next, to about 401 mm, exceeds
  // it. Repeating 0.4015 clears the bit, so it marks the step and not the size of the error.
  const struct {
    double error;
    bool jump;
  } elevations[] = {{0.0, false}, {0.2, false}, {0.4015, true}, {0.4015, false}, {-1.0, true}};
  for (const auto& e : elevations) {
    volvo_.SetImplementElevation(kRight, e.error, false);
    EXPECT_EQ((Bytes(volvo_)[15] & 0x10) != 0, e.jump) << e.error;
  }
  // Here the limit is 500 mm, the position range of 0.5: 0 to 0.5 is no jump, 0.5 to 1.01 is. Each
  // end keeps its own last value, so the final front row is compared with 1.01 and not with the
  // rear's -0.2. The bits travel in the status bytes of the elevation frames, front in the left
  // and rear in the right.
  const struct {
    SteeringControlPosition end;
    double error;
    size_t at;
    bool jump;
  } tracks[] = {{kFront, 0.5, 7, false}, {kFront, 1.01, 7, true}, {kRear, -0.6, 15, true},
                {kRear, -0.2, 15, false}, {kFront, 1.0, 7, false}};
  for (const auto& t : tracks) {
    volvo_.SetCrossTrackError(t.end, t.error);
    EXPECT_EQ((Bytes(volvo_)[t.at] & 0x20) != 0, t.jump) << t.error;
  }
}

TEST_F(VolvoTest, SteeringWords)
{
  // The multiplier scales millimetres, so 0.01 m becomes 20. The rear is set before the front
  // because the front word then includes the rear's share: -40 + 10 is -30, or 0xFFE2. The rear's
  // own word stays at 20.
  volvo_.SetXTrackMultiplier(2.0);
  volvo_.SetRearErrorToFrontMultiplier(0.5);
  volvo_.SetCrossTrackError(kRear, 0.01);  // 20, its contribution 10
  volvo_.SetCrossTrackError(kFront, -0.02); // -40 + 10
  std::vector<BYTE> bytes = Bytes(volvo_);
  EXPECT_EQ(Pair(bytes, 16), std::make_pair(0xE2, 0xFF));
  EXPECT_EQ(Pair(bytes, 20), std::make_pair(0x14, 0x00));
  volvo_.SetCrossTrackError(kFront, 100.0);
  EXPECT_EQ(Pair(Bytes(volvo_), 16), std::make_pair(0x0F, 0x27)) << "clamped to 9999";
  // Position 3 is neither front nor rear, so the clamped word has to survive the call.
  volvo_.SetCrossTrackError(static_cast<SteeringControlPosition>(3), 0.5);
  EXPECT_EQ(Pair(Bytes(volvo_), 16), std::make_pair(0x0F, 0x27));

  // Angles come in as radians and go out as whole degrees between -64 and 63. 2.0 rad is about 114
  // degrees and stops at 63; -2.0 stops at -64, or 0xFFC0. 10.5 degrees gives 10, and -0.5 gives
  // 0.
  const struct {
    SteeringControlPosition end;
    double angle;
    size_t at;
    int low, high;
  } legs[] = {{kFront, 2.0, 18, 63, 0}, {kRear, -2.0, 22, 0xC0, 0xFF}, {kFront, 10.5 * kPi / 180, 18, 10, 0},
              {kRear, -0.5 * kPi / 180, 22, 0, 0}};
  for (const auto& l : legs) {
    volvo_.SetLegAngle(l.end, l.angle);
    EXPECT_EQ(Pair(Bytes(volvo_), l.at), std::make_pair(l.low, l.high)) << l.angle;
  }
}

TEST_F(VolvoTest, RadiiOutOfRangeGiveZeroAndABad3DSensorHoldsTheLastGood)
{
  // Radii are sent in decimetres, 100.0 m as 1000, or 0x03E8. They share bytes 18 and 22 with the
  // leg angles, so whichever setter ran last decides what the steering frame carries there.
  volvo_.SetLeftAndRightRadii(100.0, -50.05);
  EXPECT_EQ(Pair(Bytes(volvo_), 18), std::make_pair(0xE8, 0x03));
  EXPECT_EQ(Pair(Bytes(volvo_), 22), std::make_pair(0x0C, 0xFE)); // -500
  // 2000 m would be 20000 dm, which does not fit. Unlike the slopes and errors, a radius is not
  // clamped, and one bad radius zeroes both words: the right one would have been a valid 100.
  volvo_.SetLeftAndRightRadii(2000.0, 10.0);
  EXPECT_EQ(Pair(Bytes(volvo_), 18), std::make_pair(0, 0));
  EXPECT_EQ(Pair(Bytes(volvo_), 22), std::make_pair(0, 0));
  volvo_.SetRadiusMultiplier(0.5);
  // The range is checked after the multiplier: 1999.7 m is 19997 dm, too large by itself, but half
  // of it fits. The right radius becomes 50, or 0x32.
  volvo_.SetLeftAndRightRadii(1999.7, 10.0); // 9998 dm after the multiplier
  EXPECT_EQ(Pair(Bytes(volvo_), 18), std::make_pair(0x0E, 0x27));
  EXPECT_EQ(Pair(Bytes(volvo_), 22), std::make_pair(0x32, 0x00));
  // One bad sensor is enough to hold both radii. Once it is good again, 20 m gives 200 dm times
  // 0.5, which is 100.
  volvo_.Set3DSensorOK(kRight, false);
  volvo_.SetLeftAndRightRadii(20.0, 20.0);
  EXPECT_EQ(Pair(Bytes(volvo_), 18), std::make_pair(0x0E, 0x27)) << "held";
  volvo_.Set3DSensorOK(kRight, true);
  volvo_.SetLeftAndRightRadii(20.0, 20.0);
  EXPECT_EQ(Pair(Bytes(volvo_), 18), std::make_pair(100, 0));
  // Not a number counts as out of range, so it takes the valid right radius down to 0 with it.
  volvo_.SetLeftAndRightRadii(std::numeric_limits<double>::quiet_NaN(), 1.0);
  EXPECT_EQ(Pair(Bytes(volvo_), 22), std::make_pair(0, 0));
}

// Only frame 0x47C tagged 0x32 carries the cross slope; the word is signed.
TEST_F(VolvoTest, ReceivedCrossSlope)
{
  volvo_.Receive(CrossSlopeFrame(0x32, 0xE8, 0x03));
  EXPECT_DOUBLE_EQ(volvo_.GetCrossSlope(), std::tan(0.1));
  // 0xFC18 read as a signed word is -1000; taken as unsigned it would be 64536 and give a wrong
  // slope.
  volvo_.Receive(CrossSlopeFrame(0x32, 0x18, 0xFC));
  EXPECT_DOUBLE_EQ(volvo_.GetCrossSlope(), std::tan(-0.1));
  // Each frame differs from an accepted one in a single respect: a neighbouring tag, another id,
  // or a length of 3 that ends before the high byte. Their word of 16 would read as tan(0.0016),
  // so an unchanged tan(-0.1) proves that they were dropped.
  const tagCAN_PACKET ignored[] = {CrossSlopeFrame(0x31, 0x10, 0), CrossSlopeFrame(0x33, 0x10, 0),
                                   CrossSlopeFrame(0x32, 0x10, 0, 0x47D), CrossSlopeFrame(0x32, 0x10, 0, 0x18FF447C),
                                   CrossSlopeFrame(0x32, 0x10, 0, 0x47C, 3)};
  for (const tagCAN_PACKET& frame : ignored) {
    volvo_.Receive(frame);
    EXPECT_DOUBLE_EQ(volvo_.GetCrossSlope(), std::tan(-0.1)) << std::hex << frame.id;
  }
  EXPECT_EQ(volvo_.GetMainSlope(), GEO_UNSET);
}

// After a received slope, 21 left cross-slope commands keep it and the 22nd finds it stale; the
// right side's commands do not count.
TEST_F(VolvoTest, OverTwentyCommandsWithoutAReadingUnsetTheSlope)
{
  volvo_.Receive(CrossSlopeFrame(0x32, 0xE8, 0x03));
  // 50 is far beyond the limit, so if the right side counted, the slope would be gone before the
  // left commands begin.
  for (int i = 0; i < 50; ++i)
    volvo_.SetImplementCrossSlope(kRight, 0.01, false);
  // Alternates between left and main to show that both add to the same count.
  for (int i = 0; i < 21; ++i)
    volvo_.SetImplementCrossSlope(i % 2 ? kLeft : IMPLEMENT_CONTROL_MAIN, 0.01, false);
  EXPECT_DOUBLE_EQ(volvo_.GetCrossSlope(), std::tan(0.1));
  volvo_.SetImplementCrossSlope(kLeft, 0.01, false);
  EXPECT_EQ(volvo_.GetCrossSlope(), GEO_UNSET);
  // A reading starts the count again.
  volvo_.Receive(CrossSlopeFrame(0x32, 0x64, 0x00));
  // Had the count gone on from before, the first of these commands would already unset the new
  // slope.
  for (int i = 0; i < 21; ++i)
    volvo_.SetImplementCrossSlope(kLeft, 0.01, false);
  EXPECT_DOUBLE_EQ(volvo_.GetCrossSlope(), std::tan(0.01));
  // Main-slope commands never touch the cross slope.
  TestVolvo v(file_, clock_);
  v.Receive(CrossSlopeFrame(0x32, 0xE8, 0x03));
  for (int i = 0; i < 40; ++i)
    v.SetImplementMainSlope(kLeft, 0.01, false);
  EXPECT_DOUBLE_EQ(v.GetCrossSlope(), std::tan(0.1));
  EXPECT_EQ(v.GetMainSlope(), GEO_UNSET);
}

// Over the bus: each send writes its frame as it stands and sets the not-set bits again; a
// stopped machine sends elevation word 0; a stopped steering or a bad 3D sensor zeroes the
// cross-track words. The configuration frame stays unsent while its machine kind is 0.
TEST_F(VolvoTest, SendsOverTheBus)
{
  // The words set before the first send are small enough to follow by eye: 12 mm, then slopes of
  // 1.5 and -1.5 ten-thousandths sent as 1 and -1, then cross-track errors of 3 and -4 mm.
  Connect();
  volvo_.SetImplementElevation(kLeft, -0.012, false);
  volvo_.SetImplementCrossSlope(kLeft, std::atan(0.00015), false);
  volvo_.SetImplementMainSlope(kLeft, std::atan(-0.00015), false);
  volvo_.SetCrossTrackError(kFront, 0.003);
  volvo_.SetCrossTrackError(kRear, -0.004);
  // The 1e-9 keeps the angle just above 3 degrees, so a rounding error in the conversion cannot
  // turn it into 2.
  volvo_.SetLegAngle(kFront, 3.0 * kPi / 180 + 1e-9);
  volvo_.SendElevationData();
  // Status byte 6 is 0 because the three quantities were set since the last send. In the right
  // frame below only the elevation was, so that one carries 0x30.
  EXPECT_TRUE(SameFrame(Next(), CanFrame(0x18FF4008, CAN_FLAG_EXTENDED, 8, {0x0C, 0, 1, 0, 0xFF, 0xFF, 0, 0})));
  EXPECT_EQ(Bytes(volvo_)[6], 0x38) << "set again after the send";
  volvo_.SetImplementElevation(kRight, 0.001, false);
  volvo_.SendSecondaryElevationData();
  EXPECT_TRUE(SameFrame(Next(), CanFrame(0x18FF4108, CAN_FLAG_EXTENDED, 8, {0xFF, 0xFF, 0, 0, 0, 0, 0x30, 0})));
  volvo_.SendSteeringData();
  EXPECT_TRUE(SameFrame(Next(), CanFrame(0x18FF4208, CAN_FLAG_EXTENDED, 8, {3, 0, 3, 0, 0xFC, 0xFF, 0, 0})));

  volvo_.SetStopped(true);
  volvo_.SetImplementElevation(kLeft, -0.012, false);
  EXPECT_EQ(Pair(Bytes(volvo_), 0), std::make_pair(0, 0)) << "read as 0 while stopped";
  volvo_.SendElevationData();
  // The slope words still hold the values from the first send, but nothing has set them since, so
  // their not-set bits are on and the status is 0x30.
  EXPECT_TRUE(SameFrame(Next(), CanFrame(0x18FF4008, CAN_FLAG_EXTENDED, 8, {0, 0, 1, 0, 0xFF, 0xFF, 0x30, 0})));
  volvo_.SetStopped(false);

  const struct {
    bool steeringStopped, leftOK, rightOK;
    bool zero;
  } steering[] = {{true, true, true, true}, {false, false, true, true}, {false, true, false, true}, {false, true, true, false}};
  for (const auto& s : steering) {
    // Both errors are set again for each row, so that a word zeroed by the row before cannot be
    // mistaken for this row's result.
    volvo_.SetCrossTrackError(kFront, 0.003);
    volvo_.SetCrossTrackError(kRear, -0.004);
    volvo_.SetSteeringStopped(s.steeringStopped);
    volvo_.Set3DSensorOK(kLeft, s.leftOK);
    volvo_.Set3DSensorOK(kRight, s.rightOK);
    volvo_.SendSteeringData();
    const tagCAN_PACKET frame = Next();
    EXPECT_EQ(frame.data[0], s.zero ? 0 : 3);
    EXPECT_EQ(frame.data[4], s.zero ? 0 : 0xFC);
    EXPECT_EQ(frame.data[2], 3) << "the leg angle stays";
  }
  for (int i = 0; i < 12; ++i)
    volvo_.SendElevationData();
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(Next().id, 0x18FF4008u) << "no configuration frame between them";
  // Left: the two sends above and these 12 make 14. Right: one. Steering: the first send and the
  // four rows make 5.
  EXPECT_EQ(CountsOf(volvo_), (Counts{14, 1, 5, 0}));
  double velocity = 0;
  // Reversing starts as true and stopped as false, the opposite of what is expected, so values
  // that were never written would fail the checks. The machine itself is no longer stopped here,
  // so the reported stop comes from the steering.
  bool stopped = false, reversing = true;
  volvo_.SetVelocity(1.5);
  volvo_.SetSteeringStopped(true);
  volvo_.GetDiagnosticData(velocity, stopped, reversing);
  EXPECT_EQ(velocity, 1.5);
  EXPECT_TRUE(stopped) << "the steering is stopped";
  EXPECT_FALSE(reversing);
  volvo_.CloseComms();
  volvo_.SendElevationData();
  EXPECT_EQ(CountsOf(volvo_).left, 14) << "a write that fails is not counted";
}

TEST_F(VolvoTest, MenuEntryAndKeypad)
{
  std::vector<MenuTree> menus;
  // Takes the first free command id and returns the next one. Id 100 is used up even when no entry
  // is added, so the ids that follow do not depend on whether pzGPS is in use.
  EXPECT_EQ(volvo_.GetControlMenuIDs(100, menus), 101);
  EXPECT_TRUE(menus.empty());
  // pzGPS in use on one side is enough for the entry to appear.
  volvo_.SetUsingpzGPS(false, true);
  EXPECT_EQ(volvo_.GetControlMenuIDs(100, menus), 101);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 100u);
  EXPECT_EQ(menus[0].text, CString(L"OK pz Loss Time"));

  // The keypad works in whole seconds and the controller in milliseconds. 2999 is shown as 2, yet
  // the full 2999 stays when the text is not a number or the keypad is cancelled. Typing 0 over 0
  // still counts as a change.
  const struct {
    DWORD before;
    const wchar_t* shown;
    const wchar_t* typed;
    int result;
    DWORD after;
  } cases[] = {{2000, L"2", L"5", IDOK, 5000}, {2999, L"2", L"x", IDOK, 2999},
               {2999, L"2", L"7", IDCANCEL, 2999}, {0, L"0", L"0", IDOK, 0}};
  for (const auto& c : cases) {
    TestVolvo v(file_, clock_);
    std::vector<MenuTree> m;
    // Gives the controller its command id, which MenuRequest and EndMenuRequest are then matched
    // against. The list stays empty because pzGPS is not in use, but the request is answered all
    // the same.
    v.GetControlMenuIDs(100, m);
    v.SetNopzTimeout(c.before);
    // Both sides are lost first, so that the word is being zeroed and a change made by the keypad
    // can be seen in it.
    v.SetpzGPSOn(kLeft, false);
    v.SetpzGPSOn(kRight, false);
    CWnd* window = nullptr;
    UINT result = 0;
    // MenuRequest hands back the keypad through the window pointer. EndMenuRequest takes its text
    // afterwards, so the typed value must be in place before that call.
    ASSERT_TRUE(v.MenuRequest(100, &window, nullptr, 0, result));
    auto* keypad = dynamic_cast<CNumericKeypad*>(window);
    ASSERT_NE(keypad, nullptr);
    EXPECT_EQ(keypad->m_text, CString(c.shown));
    keypad->m_text = c.typed;
    bool changed = false;
    EXPECT_TRUE(v.EndMenuRequest(100, c.result, changed));
    EXPECT_EQ(v.NopzTimeout(), c.after);
    const bool stored = c.result == IDOK && std::wstring(c.typed) != L"x";
    EXPECT_EQ(changed, stored);
    // A stored time-out turns pzGPS on for both sides: the elevation word is no longer zeroed.
    clock_.Advance(1);
    // The rows that store nothing are 1 ms into a loss with a time-out of 2999, so their word is
    // 0. In the last row a time-out of 0 would zero the word without end, so its 2 can only come
    // from pzGPS being on.
    v.SetImplementElevation(kRight, -0.002, false);
    EXPECT_EQ(Bytes(v)[8], stored ? 2 : 0) << c.typed;
  }
  CWnd* window = nullptr;
  UINT result = 0;
  bool changed = false;
  EXPECT_FALSE(volvo_.MenuRequest(101, &window, nullptr, 0, result));
  EXPECT_FALSE(volvo_.EndMenuRequest(99, IDOK, changed));
}

TEST_F(VolvoTest, RecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    // The inner scope destroys this controller before the next one is made, so what the second one
    // knows can only have come from the file.
    TestVolvo saved(first, clock_);
    saved.UpdateParametersFromXML(first); // no record: the record defaults
    EXPECT_EQ(saved.NopzTimeout(), 2000u);
    EXPECT_EQ(saved.RadiusMultiplier(), 1.0);
    EXPECT_EQ(saved.XTrackMultiplier(), 1.0);
    EXPECT_EQ(saved.RadiusForwardPosition(), GEO_UNSET);
    saved.SetNopzTimeout(3500);
    saved.SetRadiusMultiplier(1.25);
    saved.SetXTrackMultiplier(0.75);
    saved.SetRadiusForwardPosition(2.5);
    saved.SetAzimuthForwardPosition(-1.5);
    saved.SetRearErrorToFrontMultiplier(0.3);
    saved.BuildXML(first);
  }
  EXPECT_EQ(first.Count(L"//ControlInterface"), 1);
  XMLVolvo record;
  ASSERT_TRUE(first.ExtractRecord(record, 0, nullptr));
  // The radius and cross-track multipliers are kept in the record under other names, SteeringRear
  // and CrossTrackRear. The elevation multiplier and the half track length are written too,
  // although no setter was called for them here.
  EXPECT_EQ(record.Multipliers.SteeringRear, 1.25);
  EXPECT_EQ(record.Multipliers.CrossTrackRear, 0.75);
  EXPECT_EQ(record.Multipliers.ElevationFront, 1500.0);
  EXPECT_EQ(record.HalfTrackLength, 0.953);
  const std::wstring written = first.Text();
  TestVolvo loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.NopzTimeout(), 3500u);
  EXPECT_EQ(loaded.RadiusMultiplier(), 1.25);
  EXPECT_EQ(loaded.XTrackMultiplier(), 0.75);
  EXPECT_EQ(loaded.RadiusForwardPosition(), 2.5);
  EXPECT_EQ(loaded.AzimuthForwardPosition(), -1.5);
  // 0.3 has no exact binary form, so exact equality requires the text to read back as the very
  // same double.
  EXPECT_EQ(loaded.RearErrorToFrontMultiplier(), 0.3);

  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  // Comparing the complete text catches a field that is written but not read back, since the
  // second file would then carry its default.
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written) << "writing over the record leaves the file as it was";
}

// The receive thread decodes cross slopes while the control thread patches and sends and a page
// reads the frames' bytes and counts.
TEST_F(VolvoTest, ReceiveThreadAgainstTheControlCycleAndAPage)
{
  Connect();
  constexpr int kFrames = 200;
  // Cross slopes alternate with an unrelated frame that the decoder has to pass over. The words
  // stay below 200, so none of them equals the 1000 sent at the end.
  std::thread machine([&] {
    for (int i = 0; i < kFrames; ++i)
      peer_.Send(i % 2 ? CrossSlopeFrame(0x32, static_cast<BYTE>(i), 0) : CanFrame(0x123, 0, 1, {1}));
  });
  // Atomic because this thread writes it while the page thread reads it in its loop.
  std::atomic<bool> stop{false};
  std::thread page([&] {
    std::vector<BYTE> bytes;
    while (!stop) {
      volvo_.GetPacketContents(bytes);
      CountsOf(volvo_);
      volvo_.GetCrossSlope();
    }
  });
  for (int cycle = 0; cycle < 1000; ++cycle) {
    volvo_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, cycle / 1000.0, false);
    volvo_.SetImplementCrossSlope(kLeft, cycle / 10000.0, false);
    volvo_.SetCrossTrackError(kFront, cycle / 1000.0);
    volvo_.SetpzGPSOn(kLeft, cycle % 2);
    volvo_.SendElevationData();
    volvo_.SendSecondaryElevationData();
    volvo_.SendSteeringData();
  }
  machine.join();
  // Sent after the machine thread has been joined and the control cycle has ended. It is thus the
  // last reading, and no later left cross-slope command can make it stale while the wait below is
  // running.
  ASSERT_TRUE(peer_.Send(CrossSlopeFrame(0x32, 0xE8, 0x03)));
  EXPECT_TRUE(testsupport::WaitFor([&] { return volvo_.GetCrossSlope() == std::tan(0.1); }, 10s, 1ms));
  stop = true;
  page.join();
  // Each of the 1000 cycles sent the three frames once, so a lower count would mean a write that
  // failed while the other threads were at work.
  EXPECT_EQ(CountsOf(volvo_), (Counts{1000, 1000, 1000, 0}));
  volvo_.CloseComms();
}

TEST_F(VolvoTest, FramesAsFuzzSeeds)
{
  // One frame that decodes, one with the wrong tag and one whose length of 2 ends before the word.
  // Only the first may change the slope, so tan(0.1) must still stand after the other two.
  const tagCAN_PACKET frames[] = {CrossSlopeFrame(0x32, 0xE8, 0x03), CrossSlopeFrame(0x31, 1, 2),
                                  CrossSlopeFrame(0x32, 1, 2, 0x47C, 2)};
  int n = 0;
  for (const tagCAN_PACKET& frame : frames) {
    // The seed is the frame's memory image, so it follows the layout of tagCAN_PACKET. The length
    // is passed explicitly because the bytes contain zeros, which would otherwise end the string.
    testsupport::LeaveFuzzSeed("cancontrollerframe", "volvo" + std::to_string(n++),
                               std::string(reinterpret_cast<const char*>(&frame), sizeof frame));
    volvo_.Receive(frame);
  }
  EXPECT_DOUBLE_EQ(volvo_.GetCrossSlope(), std::tan(0.1));
}

} // namespace
} // namespace volvo_tests
