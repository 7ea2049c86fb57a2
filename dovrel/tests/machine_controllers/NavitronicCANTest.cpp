// The Navitronic CAN paver controller: its four frames as the controller's end of the CAN
// emulator reads them (scalings, clamps, the pzGPS hold and 3D grace on the test clock, the error
// code's pass through 0, the alternating stationing and status frames), the three received frames
// feeding the slope and 2D sensors and the table extensions, the menu keypads, the machine-file
// record, and the link under three threads at once.
#include "dovrel/machine_controllers/NavitronicCAN.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/machine_controllers/NavitronicCANTestSupport.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// Inside navitronic_tests, whose helpers come before any of the same name elsewhere in the
// test program.
namespace navitronic_tests::can {
namespace {

using TestNavitronic = TestController<CNavitronicCAN>;

std::array<int, 7> CountsOf(CNavitronicCAN& n)
{
  std::array<int, 7> c{};
  n.GetPacketCounts(c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
  return c;
}

class NavitronicCANTest : public ::testing::Test {
protected:
  NavitronicCANTest() : nav_(file_, NAVITRONIC_CAN_SENSOR_LEFT, clock_) {}

  void Open() { ASSERT_TRUE(bus_.Open(nav_)); }
  // Sends a frame and returns what the bus saw, checking its identifier.
  Bytes Elevation()
  {
    nav_.SendElevationData();
    const tagCAN_PACKET frame = bus_.Next();
    EXPECT_EQ(frame.id, 0x323u);
    EXPECT_EQ(frame.flags, 0);
    EXPECT_EQ(frame.dlc, 8);
    return DataOf(frame);
  }
  Bytes Steering()
  {
    nav_.SendSteeringData();
    const tagCAN_PACKET frame = bus_.Next();
    EXPECT_EQ(frame.id, 0x223u);
    return DataOf(frame);
  }
  // The status frame (0x263) of the next SetRamPrismDistances that sends it.
  Bytes StatusFrame(double left = 0.0, double right = 0.0)
  {
    for (int i = 0; i < 2; ++i) {
      nav_.SetRamPrismDistances(left, right);
      const tagCAN_PACKET frame = bus_.Next();
      if (frame.id == 0x263u)
        return DataOf(frame);
    }
    ADD_FAILURE() << "no status frame";
    return {};
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  Bus<CNavitronicCAN> bus_;
  TestNavitronic nav_;
};

TEST_F(NavitronicCANTest, IdentityAndLinkSettings)
{
  EXPECT_EQ(nav_.Identifier(), CString(L"NavitronicCAN"));
  EXPECT_EQ(CNavitronicCAN::StaticIdentifier(), CString(L"NavitronicCAN"));
  EXPECT_EQ(nav_.StringID(), 15573u);
  EXPECT_EQ(nav_.BitRate(), 4);
  EXPECT_FALSE(nav_.ExtendedIds());
  EXPECT_FALSE(nav_.FrontAndRearControl());
  EXPECT_EQ(nav_.NopzTimeout(), 1u);
  EXPECT_TRUE(nav_.PCCommsOK());
  EXPECT_TRUE(nav_.NiveltronicCommsOK());
  EXPECT_EQ(nav_.ControlCommsState(), COMMS_DISCONNECTED);
  Open();
  EXPECT_EQ(nav_.ControlCommsState(), COMMS_CONNECTED);
  EXPECT_EQ(nav_.CANInterfaceType(), CANInterfaceUDPEmulator);
  EXPECT_TRUE(nav_.CloseComms());
  EXPECT_EQ(nav_.ControlCommsState(), COMMS_DISCONNECTED);
  // Closed, nothing goes out and nothing is counted or kept.
  nav_.SetVelocity(0.1);
  nav_.SendElevationData();
  EXPECT_EQ(CountsOf(nav_)[0], 0);
  std::vector<unsigned char> contents;
  nav_.GetPacketContents(contents);
  EXPECT_EQ(contents, std::vector<unsigned char>(56, 0));
}

// With the 3D sensor at neither side the controller keeps its own cross slope: the frame never
// carries one, and the status frame says so in byte 2.
TEST_F(NavitronicCANTest, MountingDecidesTheCrossSlopeAndStatusByte2)
{
  struct Case {
    NavitronicCANSensorMounting mounting;
    double slope;
    Bytes elevation;
    BYTE statusByte2;
  };
  const Case cases[] = {
      {NAVITRONIC_CAN_SENSOR_LEFT, 0.01, {0x9D, 0xFF}, 0},   // atan(0.01) x -10000 = -99.99 -> -99
      {NAVITRONIC_CAN_SENSOR_RIGHT, -0.01, {0x63, 0x00}, 0}, // 99
      {NAVITRONIC_CAN_SENSOR_LEFT, 10.0, {0xF1, 0xD8}, 0},   // clamped to -9999
      {NAVITRONIC_CAN_SENSOR_RIGHT, -1e300, {0x0F, 0x27}, 0},
      {NAVITRONIC_CAN_SENSOR_LEFT, std::numeric_limits<double>::quiet_NaN(), {0, 0}, 0},
      {NAVITRONIC_CAN_SENSOR_OTHER, 0.01, {0, 0}, 1},
      {NAVITRONIC_CAN_SENSOR_OTHER, 10.0, {0, 0}, 1},
  };
  for (const Case& c : cases) {
    Bus<CNavitronicCAN> bus;
    TestNavitronic nav(file_, c.mounting, clock_);
    ASSERT_TRUE(bus.Open(nav));
    nav.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, c.slope, false);
    nav.SendElevationData();
    EXPECT_EQ(DataOf(bus.Next()), c.elevation) << c.mounting << " " << c.slope;
    nav.SetRamPrismDistances(0, 0);
    const tagCAN_PACKET status = bus.Next();
    EXPECT_EQ(status.id, 0x263u);
    EXPECT_EQ(status.data[2], c.statusByte2) << c.mounting;
  }
}

TEST_F(NavitronicCANTest, RamPrismDistancesAlternateStationingAndStatusFrames)
{
  Open();
  nav_.SetStationing(Steer(3), 1234.56);
  struct Step {
    double left, right;
    DWORD id;
    Bytes data;
  };
  // The first call sends the status frame; its toggle byte goes 0x85, 0x05, 0x85. Distances are
  // truncated toward zero and clamped.
  const Step steps[] = {
      {1.239, -0.5, 0x263, {0x85, 0, 0, 0x7B, 0x00, 0xCE, 0xFF, 0}},
      {2.0, 3.0, 0x243, {0, 0, 0x39, 0x30, 0, 0, 0, 0}}, // 12345 tenths
      {1e9, -1e9, 0x263, {0x05, 0, 0, 0xFF, 0x7F, 0x01, 0x80, 0}},
      {0.0, 0.0, 0x243, {0, 0, 0x39, 0x30, 0, 0, 0, 0}},
      {std::numeric_limits<double>::quiet_NaN(), 0.019, 0x263, {0x85, 0, 0, 0, 0, 0x01, 0x00, 0}},
  };
  for (const Step& s : steps) {
    nav_.SetRamPrismDistances(s.left, s.right);
    const tagCAN_PACKET frame = bus_.Next();
    EXPECT_EQ(frame.id, s.id) << s.left;
    EXPECT_EQ(DataOf(frame), s.data) << s.left;
  }
  const std::array<int, 7> counts = CountsOf(nav_);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(counts[3], 3);
  std::vector<unsigned char> contents;
  nav_.GetPacketContents(contents);
  EXPECT_EQ(Block(contents, 2), steps[3].data);
  EXPECT_EQ(Block(contents, 3), steps[4].data);
}

// Positions 0 and 3 are the left side (bytes 0-1), 1 and 4 the right (bytes 2-3); position 2
// writes bytes 2-3 on the left side's hold; others write bytes 0-1 without any hold.
TEST_F(NavitronicCANTest, ElevationFieldsByPosition)
{
  Open();
  struct Case {
    int position;
    double elevation;
    Bytes data;
  };
  const Case cases[] = {
      {1, 1.0, {0, 0, 0xF0, 0xD8}},             // -10000, little-endian
      {0, 1.0, {0xF0, 0xD8, 0xF0, 0xD8}},       // bytes 2-3 keep the last value
      {3, -0.000051, {0x01, 0x00, 0xF0, 0xD8}}, // 0.51 rounds to 1
      {4, 0.00004, {0x01, 0x00, 0x00, 0x00}},
      {2, 10.0, {0x01, 0x00, 0x01, 0x80}}, // clamped to -32767
      {7, -10.0, {0xFF, 0x7F, 0x01, 0x80}},
  };
  for (const Case& c : cases) {
    nav_.SetImplementElevation(At(c.position), c.elevation, false);
    const Bytes data = Elevation();
    EXPECT_EQ(Bytes({data[0], data[1], data[2], data[3]}), c.data) << c.position;
  }
  nav_.SetUseElevationControl(false);
  nav_.SetVelocity(0.1);
  nav_.SendElevationData(); // not sent
  nav_.SetUseElevationControl(true);
  EXPECT_EQ(Elevation(), (Bytes{0, 0, 0, 0, 0x58, 0x02, 0, 0})) << "bytes 0-3 cleared";
  EXPECT_EQ(CountsOf(nav_)[0], 7);
}

// While pzGPS is lost the controller holds (0) for the time-out, then gets the value again with
// the error code 3; a time-out of 0 holds for as long as pzGPS is off.
TEST_F(NavitronicCANTest, LostPzGPSHoldsForTheTimeOutThenSendsWithTheError)
{
  Open();
  nav_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
  struct Step {
    DWORD advance;
    int position;
    Bytes data;
    BYTE error;
  };
  const Step steps[] = {
      {0, 0, {0, 0, 0, 0}, 0},
      {1000, 3, {0, 0, 0, 0}, 0},
      {0, 1, {0, 0, 0xF0, 0xD8}, 0}, // the right side is on
      {0, 2, {0, 0, 0, 0}, 0},       // position 2 holds with the left side
      {1, 0, {0xF0, 0xD8, 0, 0}, 3}, // 1001 ms
      {0, 2, {0xF0, 0xD8, 0xF0, 0xD8}, 3},
  };
  for (const Step& s : steps) {
    clock_.Advance(s.advance);
    nav_.SetImplementElevation(At(s.position), 1.0, false);
    const Bytes data = Elevation();
    EXPECT_EQ(Bytes({data[0], data[1], data[2], data[3]}), s.data) << s.position;
    EXPECT_EQ(nav_.LastErrorCode(), s.error);
  }
  EXPECT_EQ(StatusFrame()[1], 3);
  // pzGPS back: the value goes out and the error ends.
  nav_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  nav_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, -1.0, false);
  EXPECT_EQ(Elevation()[0], 0x10);
  EXPECT_EQ(nav_.LastErrorCode(), 0);

  // A time-out of 0 keeps holding.
  nav_.SetNopzTimeout(0);
  nav_.SetpzGPSOn(IMPLEMENT_CONTROL_RIGHT, false);
  clock_.Advance(100000);
  nav_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 1.0, false);
  const Bytes data = Elevation();
  EXPECT_EQ(Bytes({data[2], data[3]}), (Bytes{0, 0}));
  EXPECT_EQ(nav_.LastErrorCode(), 0);
  // A new time-out counts from when it was set, with both sides on again.
  nav_.SetNopzTimeout(2);
  EXPECT_EQ(nav_.NopzTimeout(), 2u);
  nav_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 1.0, false);
  EXPECT_EQ(Elevation()[2], 0xF0);
}

// A 3D sensor bad for less than 1000 ms keeps the code; after that the code becomes 11, and a
// change from one error code to another goes out as 0 first. Nothing is sent by the check.
TEST_F(NavitronicCANTest, ErrorCodesPassThroughZero)
{
  Open();
  nav_.SetpzGPSOn(IMPLEMENT_CONTROL_RIGHT, false);
  clock_.Advance(1001);
  nav_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.5, false);
  EXPECT_EQ(nav_.LastErrorCode(), 3); // state 2
  struct Step {
    DWORD advance;
    bool ok;
    BYTE code;
  };
  const Step steps[] = {
      {0, false, 3}, {999, false, 3}, {1, false, 0}, {0, false, 11}, {500, false, 11},
  };
  for (const Step& s : steps) {
    clock_.Advance(s.advance);
    nav_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, s.ok);
    EXPECT_EQ(nav_.LastErrorCode(), s.code);
  }
  EXPECT_EQ(CountsOf(nav_), (std::array<int, 7>{0, 0, 0, 0, 0, 0, 0})) << "the check sends nothing";
  EXPECT_EQ(StatusFrame()[1], 11);
  // Good again: the pzGPS error wants 3, which passes through 0 too.
  nav_.Set3DSensorOK(IMPLEMENT_CONTROL_LEFT, true);
  EXPECT_EQ(nav_.LastErrorCode(), 0);
  nav_.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, 0.5, false);
  EXPECT_EQ(nav_.LastErrorCode(), 3);
  // Other positions are ignored.
  nav_.Set3DSensorOK(IMPLEMENT_CONTROL_MAIN, false);
  clock_.Advance(5000);
  nav_.Set3DSensorOK(IMPLEMENT_CONTROL_MAIN, false);
  EXPECT_EQ(nav_.LastErrorCode(), 3);
}

// A failure that starts at tick 0 times out like any other, and a time-out too long for the
// millisecond counter is held at its largest value instead of wrapping into a short one.
TEST_F(NavitronicCANTest, ChecksHoldAtTheEdgesOfTheClock)
{
  dovreltest::ManualClock zero(0);
  TestNavitronic nav(file_, NAVITRONIC_CAN_SENSOR_LEFT, zero);
  nav.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  zero.Advance(999);
  nav.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  EXPECT_EQ(nav.LastErrorCode(), 0);
  zero.Advance(1);
  nav.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, false);
  EXPECT_EQ(nav.LastErrorCode(), 11);

  nav.SetNopzTimeout(5000000); // 5e9 ms does not fit
  EXPECT_EQ(nav.NopzTimeout(), 4294967u);
  nav.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
  zero.Advance(100000000);
  nav.Set3DSensorOK(IMPLEMENT_CONTROL_RIGHT, true);
  nav.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 1.0, false);
  EXPECT_EQ(nav.LastErrorCode(), 0) << "still within the time-out: held, no error";
}

TEST_F(NavitronicCANTest, SteeringAndElevationFrameFields)
{
  Open();
  struct Case {
    double radius;
    double velocity;
    Bytes tail; // 0x323 bytes 4-7
  };
  const Case cases[] = {
      {2e100, 0.1, {0x58, 0x02, 0x00, 0x00}},    // straight line, 600
      {40000.0, -1.0, {0x00, 0x00, 0xFF, 0x7F}}, // 32767, velocity below 0
      {-40000.0, 1.0, {0xD0, 0x07, 0x01, 0x80}}, // -32767, 2000
      {-2.5, 0.00008, {0x00, 0x00, 0xFD, 0xFF}}, // rounded away from zero: -3, 0.48 -> 0
      {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), {0, 0, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    nav_.SetSteerRadius(Steer(0), c.radius);
    nav_.SetVelocity(c.velocity);
    const Bytes data = Elevation();
    EXPECT_EQ(Bytes({data[4], data[5], data[6], data[7]}), c.tail) << c.radius;
  }
  nav_.SetCrossTrackError(Steer(3), 1.0);     // only position 4
  nav_.SetCrossTrackError(Steer(4), -0.0126); // -12.6 rounds to -13
  nav_.SetTableExtension(IMPLEMENT_CONTROL_LEFT, 2.5);
  nav_.SetTableExtension(IMPLEMENT_CONTROL_RIGHT, 100.0);
  nav_.SetTableExtension(IMPLEMENT_CONTROL_MAIN, 1.0);
  EXPECT_EQ(Steering(), (Bytes{0xF3, 0xFF, 0xC4, 0x09, 0xFF, 0x7F, 0, 0}));

  // Steering control off clears the steering fields and sends no steering frame.
  nav_.SetUseSteeringControl(false);
  nav_.SendSteeringData();
  EXPECT_EQ(Elevation(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
  nav_.SetUseSteeringControl(true);
  EXPECT_EQ(Steering(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(CountsOf(nav_)[1], 2);

  // Stationing in tenths, truncated toward zero, clamped to 32 bits.
  const std::pair<double, Bytes> stations[] = {{-12.34, {0, 0, 0x85, 0xFF, 0xFF, 0xFF}},
                                               {1e12, {0, 0, 0xFF, 0xFF, 0xFF, 0x7F}}};
  for (const auto& [station, bytes] : stations) {
    nav_.SetStationing(Steer(0), station);
    nav_.SetRamPrismDistances(0, 0); // status
    bus_.Next();
    nav_.SetRamPrismDistances(0, 0); // stationing
    const tagCAN_PACKET frame = bus_.Next();
    EXPECT_EQ(frame.id, 0x243u);
    EXPECT_EQ(
        Bytes({frame.data[0], frame.data[1], frame.data[2], frame.data[3], frame.data[4], frame.data[5]}),
        bytes);
  }
}

// The table extensions are reported only once the controller sent them, and per side only while
// its width sensor is good and its status bit is set; the status codes 2-5 are the flags.
TEST_F(NavitronicCANTest, TableExtensionsFollowTheStatusFrame)
{
  double extension = -1;
  bool a = true, b = true;
  nav_.Receive(Status(0x85, 0, 0x50));
  EXPECT_FALSE(nav_.GetTableExtension(IMPLEMENT_CONTROL_LEFT, extension, a, b)) << "no 0x1C3 yet";
  EXPECT_FALSE(nav_.GetTableExtension(IMPLEMENT_CONTROL_RIGHT, extension, a, b));
  const tagCAN_PACKET extensions = Words(0x1C3, 2500, 40000, 100, 0);
  Seed("navitronic-extensions", extensions);
  nav_.Receive(extensions);

  struct Case {
    BYTE code, bits;
    bool left;
    double leftExtension;
    bool leftA, leftB;
    bool right;
    double rightExtension;
    bool rightA, rightB;
  };
  const Case cases[] = {
      {0, 0x50, true, 2.5, false, false, true, 40.0, false, false},
      {2, 0x50, true, 2.5, true, false, true, 40.0, false, false},
      {3, 0x50, true, 2.5, false, true, true, 40.0, false, false},
      {4, 0x50, true, 2.5, false, false, true, 40.0, true, false},
      {5, 0x50, true, 2.5, false, false, true, 40.0, false, true},
      {7, 0x50, false, 0, false, false, true, 40.0, false, false},
      {8, 0x50, true, 2.5, false, false, false, 0, false, false},
      {0, 0x10, true, 2.5, false, false, false, 0, false, false},
      {0, 0x40, false, 0, false, false, true, 40.0, false, false},
  };
  for (const Case& c : cases) {
    nav_.Receive(Status(0x05, c.code, c.bits));
    extension = -1;
    a = b = true;
    EXPECT_EQ(nav_.GetTableExtension(IMPLEMENT_CONTROL_LEFT, extension, a, b), c.left) << int(c.code);
    if (c.left) {
      EXPECT_EQ(extension, c.leftExtension);
      EXPECT_EQ(a, c.leftA) << int(c.code);
      EXPECT_EQ(b, c.leftB) << int(c.code);
    }
    EXPECT_EQ(nav_.GetTableExtension(IMPLEMENT_CONTROL_RIGHT, extension, a, b), c.right) << int(c.code);
    if (c.right) {
      EXPECT_EQ(extension, c.rightExtension);
      EXPECT_EQ(a, c.rightA) << int(c.code);
      EXPECT_EQ(b, c.rightB) << int(c.code);
    }
    EXPECT_FALSE(nav_.GetTableExtension(IMPLEMENT_CONTROL_MAIN, extension, a, b));
  }
}

TEST_F(NavitronicCANTest, StatusFrameSetsTheLinksAndIsTakenOnlyWithItsToggle)
{
  struct Case {
    BYTE toggle, code;
    bool taken, pc, niveltronic;
  };
  const Case cases[] = {
      {0x85, 6, true, false, true},  {0x45, 0, false, false, true}, {0x05, 1, true, true, false},
      {0x00, 0, false, true, false}, {0x84, 0, false, true, false}, {0x05, 0, true, true, true},
  };
  int n = 0;
  int counted = 0;
  for (const Case& c : cases) {
    const tagCAN_PACKET frame = Status(c.toggle, c.code, 0x7F, {1, 2, 3, 4, 5});
    Seed("navitronic-status" + std::to_string(n++), frame);
    nav_.Receive(frame);
    counted += c.taken;
    EXPECT_EQ(CountsOf(nav_)[6], counted) << std::hex << int(c.toggle);
    EXPECT_EQ(nav_.PCCommsOK(), c.pc) << std::hex << int(c.toggle);
    EXPECT_EQ(nav_.NiveltronicCommsOK(), c.niveltronic);
    std::vector<unsigned char> contents;
    nav_.GetPacketContents(contents);
    if (c.taken) {
      EXPECT_EQ(Block(contents, 6), DataOf(frame));
    }
  }
  // Short and extended frames and other identifiers are not the controller's.
  tagCAN_PACKET shortFrame = Status(0x85, 6, 0);
  shortFrame.dlc = 7;
  nav_.Receive(shortFrame);
  nav_.Receive(CanFrame(0x3C3, CAN_FLAG_EXTENDED, 8, {0x85, 6}));
  nav_.Receive(CanFrame(0x3C4, 0, 8, {0x85, 6}));
  EXPECT_EQ(CountsOf(nav_), (std::array<int, 7>{0, 0, 0, 0, 0, 0, counted}));
  EXPECT_TRUE(nav_.PCCommsOK());
}

// While the link is open a silent controller is a lost link to this system, on the test clock:
// more than a second without a frame from it, counted from the opening or its last frame. Any of
// its frames brings the link back; closed, the silence counts no more.
TEST_F(NavitronicCANTest, ASilentControllerIsALostLinkUntilItIsHeardAgain)
{
  Open();
  EXPECT_TRUE(nav_.PCCommsOK());
  clock_.Advance(1000);
  EXPECT_TRUE(nav_.PCCommsOK()) << "a second is within the controller's rate";
  clock_.Advance(1);
  EXPECT_FALSE(nav_.PCCommsOK());
  EXPECT_FALSE(nav_.ControllerHeard());
  EXPECT_TRUE(nav_.NiveltronicCommsOK()) << "the silence says nothing of the levelling unit";
  const tagCAN_PACKET frames[] = {Status(0x85, 0, 0), CanFrame(0x2C3, 0, 8, {0, 0, 0, 0, 0, 0, 0, 0}),
                                  CanFrame(0x1C3, 0, 8, {0xB8, 0x0B, 0xB8, 0x0B, 0, 0, 0, 0})};
  for (const tagCAN_PACKET& frame : frames) {
    SCOPED_TRACE(frame.id);
    nav_.Receive(frame);
    EXPECT_TRUE(nav_.PCCommsOK());
    EXPECT_TRUE(nav_.ControllerHeard());
    clock_.Advance(1001);
    EXPECT_FALSE(nav_.PCCommsOK());
  }
  // A status frame that is not the controller's (no toggle) does not count as hearing from it.
  nav_.Receive(Status(0x00, 0, 0));
  EXPECT_FALSE(nav_.PCCommsOK());
  // The controller's own report still decides when it is heard.
  nav_.Receive(Status(0x05, 6, 0));
  EXPECT_FALSE(nav_.PCCommsOK());
  ASSERT_TRUE(nav_.CloseComms());
  nav_.Receive(Status(0x85, 0, 0));
  clock_.Advance(5000);
  EXPECT_TRUE(nav_.PCCommsOK()) << "closed, the silence counts no more";
}

TEST_F(NavitronicCANTest, ReceivedSlopesAndElevationsFeedTheSensors)
{
  Open(); // a slope sensor reads nothing from a controller that is not connected
  CSlopeSensor* leftMain = nav_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_IMPLEMENT);
  CSlopeSensor* rightMain = nav_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_IMPLEMENT_SECONDARY);
  CSlopeSensor* cross = nav_.GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_BODY);
  ASSERT_TRUE(leftMain && rightMain && cross);
  EXPECT_EQ(nav_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_ANY), leftMain);
  EXPECT_EQ(nav_.GetSlopeSensor(SLOPE_AXIS_NONE, L"", SLOPE_MOUNT_IMPLEMENT), nullptr);
  std::vector<CSlopeSensor*> slopes;
  nav_.GetSlopeSensors(slopes);
  EXPECT_EQ(slopes, (std::vector<CSlopeSensor*>{leftMain, rightMain, cross}));
  C2DElevationSensor* left = nav_.GetElevationSensor(SMP_IMPLEMENT_LEFT);
  C2DElevationSensor* right = nav_.GetElevationSensor(SMP_IMPLEMENT_RIGHT);
  ASSERT_TRUE(left && right);
  EXPECT_EQ(nav_.GetElevationSensor(SMP_IMPLEMENT_MIDDLE), nullptr);
  std::vector<C2DElevationSensor*> elevations;
  nav_.GetElevationSensors(elevations);
  EXPECT_EQ(elevations, (std::vector<C2DElevationSensor*>{left, right}));
  EXPECT_FALSE(left->IsConnected());

  nav_.SetSlopeOffset(leftMain, 0.01);
  nav_.SetSlopeOffset(cross, -0.02);
  EXPECT_EQ(nav_.GetSlopeOffset(cross, false), -0.02);
  EXPECT_EQ(nav_.GetSlopeOffset(nullptr, false), 0.0);
  const tagCAN_PACKET frame = Words(0x2C3, 100, -250, 10000, -10000);
  Seed("navitronic-slopes", frame);
  nav_.Receive(frame);
  double slope = 0;
  ASSERT_TRUE(leftMain->SlopeValid());
  ASSERT_TRUE(leftMain->GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, 0.01 - std::atan(0.01));
  ASSERT_TRUE(rightMain->GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, std::atan(0.025));
  EXPECT_TRUE(left->IsConnected());
  EXPECT_DOUBLE_EQ(left->GetElevation(), -1.0);
  EXPECT_DOUBLE_EQ(right->GetElevation(), 1.0);
  EXPECT_FALSE(cross->SlopeValid()) << "the cross slope comes with 0x1C3";

  nav_.Receive(Words(0x1C3, 0, 0, 500, 7));
  ASSERT_TRUE(cross->SlopeValid());
  ASSERT_TRUE(cross->GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, -std::atan(0.05) - 0.02);
  std::vector<unsigned char> contents;
  nav_.GetPacketContents(contents);
  EXPECT_EQ(Block(contents, 4), (Bytes{0, 0, 0, 0, 0xF4, 0x01, 7, 0}));
  EXPECT_EQ(Block(contents, 5), DataOf(frame));
  EXPECT_EQ(CountsOf(nav_), (std::array<int, 7>{0, 0, 0, 0, 1, 1, 0}));
}

// The slopes are the controller's readings: once it has been silent for more than a second the
// next send cycle, of either kind, marks them invalid, so the slope control does not level on an
// old angle; its next slope frames make them valid again.
TEST_F(NavitronicCANTest, SlopesGoInvalidWhileTheControllerIsSilent)
{
  Open();
  std::vector<CSlopeSensor*> slopes;
  nav_.GetSlopeSensors(slopes);
  ASSERT_EQ(slopes.size(), 3u);
  auto receiveSlopes = [&] {
    nav_.Receive(Words(0x2C3, 100, -250, 0, 0));
    nav_.Receive(Words(0x1C3, 0, 0, 500, 0));
  };
  auto valid = [&] {
    std::vector<bool> v;
    for (CSlopeSensor* sensor : slopes)
      v.push_back(sensor->SlopeValid());
    return v;
  };
  const std::vector<bool> all(3, true), none(3, false);
  const struct {
    const char* cycle;
    void (*send)(TestNavitronic&);
  } cycles[] = {{"elevation", [](TestNavitronic& n) { n.SendElevationData(); }},
                {"steering", [](TestNavitronic& n) { n.SendSteeringData(); }}};
  for (const auto& c : cycles) {
    SCOPED_TRACE(c.cycle);
    receiveSlopes();
    ASSERT_EQ(valid(), all);
    clock_.Advance(1000);
    c.send(nav_);
    EXPECT_EQ(valid(), all) << "a second is within the controller's rate";
    clock_.Advance(1);
    c.send(nav_);
    EXPECT_EQ(valid(), none);
    double slope = 0;
    EXPECT_TRUE(slopes[0]->GetSlope(slope)) << "the link itself is still open";
    receiveSlopes();
    EXPECT_EQ(valid(), all);
    clock_.Advance(1001);
  }
}

TEST_F(NavitronicCANTest, MenuEditsTheSteeringOffsetAndTheTimeOut)
{
  Open();
  std::vector<MenuTree> menus;
  EXPECT_EQ(nav_.GetControlMenuIDs(300, menus), 302);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 300u);
  EXPECT_EQ(menus[0].text, CString(L"Set Steering Offset (mV)"));
  nav_.SetDualpzGPS(true);
  menus.clear();
  EXPECT_EQ(nav_.GetControlMenuIDs(300, menus), 302);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[1].commandId, 301u);
  EXPECT_EQ(menus[1].text, CString(L"OK pz Loss Time"));
  EXPECT_EQ(menus[1].groupText, CString(L"pzGPS"));

  struct Case {
    UINT id;
    const wchar_t* typed;
    int result;
    int offset;
    DWORD timeout;
    bool changed;
  };
  const Case cases[] = {
      {300, L"40000", IDOK, 32767, 1, true}, {300, L"-12", IDOK, -12, 1, true},
      {300, L"77", IDCANCEL, -12, 1, false}, {300, L"abc", IDOK, 0, 1, true},
      {300, L"-1e9", IDOK, -32767, 1, true}, {301, L"7", IDOK, -32767, 7, true},
      {301, L"x", IDOK, -32767, 7, false},   {301, L"3", IDCANCEL, -32767, 7, false},
  };
  for (const Case& c : cases) {
    CWnd* window = nullptr;
    UINT result = 0;
    ASSERT_TRUE(nav_.MenuRequest(c.id, &window, nullptr, 0, result));
    auto* keypad = dynamic_cast<CNumericKeypad*>(window);
    ASSERT_NE(keypad, nullptr);
    keypad->m_text = c.typed;
    bool changed = false;
    EXPECT_TRUE(nav_.EndMenuRequest(c.id, c.result, changed));
    EXPECT_EQ(nav_.SteeringOffset(), c.offset) << testing::PrintToString(std::wstring(c.typed));
    EXPECT_EQ(nav_.NopzTimeout(), c.timeout);
    EXPECT_EQ(changed, c.changed);
  }
  // The keypad opens on the current value.
  CWnd* window = nullptr;
  UINT result = 0;
  ASSERT_TRUE(nav_.MenuRequest(300, &window, nullptr, 0, result));
  EXPECT_EQ(dynamic_cast<CNumericKeypad*>(window)->m_text, CString(L"-32767"));
  bool changed = false;
  nav_.EndMenuRequest(300, IDCANCEL, changed);
  EXPECT_FALSE(nav_.MenuRequest(302, &window, nullptr, 0, result));
  EXPECT_FALSE(nav_.EndMenuRequest(299, IDOK, changed));
  // The offset went into the stationing frame and goes out with it; nothing was sent at once.
  EXPECT_EQ(CountsOf(nav_)[2], 0);
  nav_.SetRamPrismDistances(0, 0);
  bus_.Next();
  nav_.SetRamPrismDistances(0, 0);
  const tagCAN_PACKET frame = bus_.Next();
  EXPECT_EQ(frame.id, 0x243u);
  EXPECT_EQ(frame.data[0], 0x01);
  EXPECT_EQ(frame.data[1], 0x80);
}

TEST_F(NavitronicCANTest, MachineFileRecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    TestNavitronic saved(first, NAVITRONIC_CAN_SENSOR_RIGHT, clock_);
    saved.UpdateParametersFromXML(first);
    saved.SetNopzTimeout(4);
    std::vector<CSlopeSensor*> sensors;
    saved.GetSlopeSensors(sensors);
    saved.SetSlopeOffset(sensors[0], 0.001);
    saved.SetSlopeOffset(sensors[1], -0.002);
    saved.SetSlopeOffset(sensors[2], 0.125);
    saved.BuildXML(first);
  }
  const std::wstring written = first.Text();
  XMLNavitronic record;
  ASSERT_TRUE(first.ExtractRecord(record));
  EXPECT_EQ(record.NopzTimeout, 4000u);
  EXPECT_EQ(record.Comms.BaudRate[0], 9600u);
  EXPECT_EQ(record.CrossSlopeOffset, 0.125);

  TestNavitronic loaded(first, NAVITRONIC_CAN_SENSOR_RIGHT, clock_);
  loaded.UpdateParametersFromXML(first);
  std::vector<CSlopeSensor*> sensors;
  loaded.GetSlopeSensors(sensors);
  EXPECT_EQ(loaded.GetSlopeOffset(sensors[0], false), 0.001);
  EXPECT_EQ(loaded.GetSlopeOffset(sensors[1], false), -0.002);
  EXPECT_EQ(loaded.GetSlopeOffset(sensors[2], false), 0.125);
  EXPECT_EQ(loaded.NopzTimeout(), 1u) << "the machine model sets the time-out, not the record";
  loaded.SetNopzTimeout(4);

  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  // Written over the record already there, the values stay (the order of the comms elements is
  // the record code's own).
  loaded.BuildXML(second);
  XMLNavitronic again;
  ASSERT_TRUE(second.ExtractRecord(again));
  EXPECT_EQ(again, record);
}

TEST_F(NavitronicCANTest, ThreeThreadsNeverSeeATornFrame)
{
  Open();
  ThreeThreadsNeverSeeATornFrame<CNavitronicCAN>(nav_, bus_, [](CNavitronicCAN& n) { return CountsOf(n); });
}

} // namespace
} // namespace navitronic_tests::can
