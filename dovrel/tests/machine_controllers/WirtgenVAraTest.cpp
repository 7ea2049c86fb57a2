// The Wirtgen machine network: its received depth, elevation and slope frames (the slope frame
// through the CAN emulator with the test as the machine), the chainage, position and cycling
// track-configuration frames it sends, its sensors, its record, and the frames under three
// threads.
#include "dovrel/machine_controllers/WirtgenVAra.h"

#include "dovrel/can/SNetDiagnosticsDlg.h"
#include "dovrel/machine_controllers/Wirtgen2DSensor.h"
#include "dovrel/machine_controllers/WirtgenVAraRxDiagnosticsDlg.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ControllerFrames.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

namespace wirtgen_vara_test {

using Bytes = dovreltest::FrameBytes;
using dovreltest::DataOf;

// Plays the machine on the far side of the link and checks what the controller decodes and sends.
// Received frames take one of two ways in: straight into the decoder on the calling thread, which
// needs no open link, or through the bus peer and the emulator, where the result has to be waited
// for. Sent frames come back from the peer in the order they went out, so a test that reads them
// one by one also proves that nothing else was sent in between. For the peer to be reached, its
// port base must be set before the link is opened. The page test feeds frames the direct way and
// triggers the page's refresh itself.
class TestVAra : public CWirtgenVAra {
public:
  TestVAra(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CWirtgenVAra(file)
  {
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  using CWirtgenVAra::SendLeftElevationPacket;
  using CWirtgenVAra::SetRightSidePrimary;
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  DWORD Acceptance() const { return m_acceptanceFilter1; }
  int BitRate() const { return m_bitRate; }
};

class WirtgenVAraTest : public ::testing::Test {
protected:
  WirtgenVAraTest() : vara_(file_, clock_) {}

  // Returns void because the ASSERT_ macros leave a function with a plain return. The port base
  // goes in before OpenComms, since the controller has to open on the ports this peer holds.
  void Open()
  {
    ASSERT_TRUE(peer_.Bound());
    vara_.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(vara_.OpenComms());
  }
  // The next frame of `id`, the frames before it kept in `before`; none within the peer's wait.
  std::optional<tagCAN_PACKET> FrameOf(DWORD id, std::vector<tagCAN_PACKET>* before = nullptr)
  {
    // Each turn waits anew, so other traffic lengthens the search, and it ends at the first wait
    // that brings nothing. Without `before`, the frames passed over are gone for the caller.
    while (std::optional<tagCAN_PACKET> frame = peer_.NextFrame()) {
      if (frame->id == id)
        return frame;
      if (before)
        before->push_back(*frame);
    }
    return std::nullopt;
  }
  // Uses EXPECT because ASSERT_ cannot be used in a function that returns a value. A missing frame
  // is reported here and replaced by an empty packet, so the caller's comparisons go on without
  // touching an empty optional.
  tagCAN_PACKET Next()
  {
    std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }
  static double SlopeOf(CSlopeSensor* sensor)
  {
    // No angle from atan can reach 99, as its limit is about 1.57, so a GetSlope that left its
    // argument unwritten would show up in the comparisons.
    double slope = 99.0;
    sensor->GetSlope(slope);
    return slope;
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  dovreltest::ControllerBusPeer peer_;
  // Declared last: members are built in order of declaration, so file_ and clock_ exist when the
  // constructor takes them, and the controller is destroyed first, while both and the peer are
  // still there.
  TestVAra vara_;
};

TEST_F(WirtgenVAraTest, SlopeFrameFromTheMachineFeedsTheSensorsCrosswise)
{
  EXPECT_EQ(vara_.Acceptance(), 0xFFC4u);
  EXPECT_EQ(vara_.BitRate(), 5);
  Open();
  std::vector<CSlopeSensor*> sensors;
  vara_.GetSlopeSensors(sensors);
  ASSERT_EQ(sensors.size(), 4u);
  // Words 1000, -1000, 2000, 0 (signed, least significant byte first).
  ASSERT_TRUE(peer_.Send(CanFrame(0x18F, 0, 8, {0xE8, 0x03, 0x18, 0xFC, 0xD0, 0x07, 0, 0})));
  // The frame travels through the emulator, so the decoded value is not there as soon as Send
  // returns. Sensor B starts at 0 and is due the non-zero first word, which makes it a usable sign
  // of arrival.
  ASSERT_TRUE(testsupport::WaitFor([&] { return SlopeOf(sensors[1]) != 0.0; }, std::chrono::seconds(5)));
  double a, b, c, d;
  vara_.GetSlope(a, b, c, d);
  // A word is the gradient in ten-thousandths, handed out as an angle: 0x03E8 is 1000, 1000 /
  // 10000 = 0.1, and atan(0.1) is about 0.0997 rad. The second word, 0xFC18, is -1000 as a signed
  // value.
  EXPECT_DOUBLE_EQ(a, std::atan(0.1));
  EXPECT_DOUBLE_EQ(b, std::atan(-0.1));
  EXPECT_DOUBLE_EQ(c, std::atan(0.2));
  EXPECT_EQ(d, 0.0);
  // GetSlope keeps the order of the words in the frame, while the sensors are swapped within each
  // pair: words 0 and 1 go to sensors 1 and 0, words 2 and 3 to sensors 3 and 2.
  EXPECT_DOUBLE_EQ(SlopeOf(sensors[1]), std::atan(0.1)) << "sensor B takes slope A";
  EXPECT_DOUBLE_EQ(SlopeOf(sensors[0]), std::atan(-0.1)) << "sensor A takes slope B";
  EXPECT_EQ(SlopeOf(sensors[3]), std::atan(0.2)) << "sensor D takes slope C";
  EXPECT_EQ(SlopeOf(sensors[2]), 0.0);
  vara_.CloseComms();
}

TEST_F(WirtgenVAraTest, DepthFramesAreReadOncePerFrameAndPerSide)
{
  unsigned short depth = 0;
  // The starting values differ from the 0xFF and 0 expected below, so the checks prove that the
  // call writes both bytes even when it returns false.
  BYTE byte2 = 0, byte5 = 1;
  EXPECT_FALSE(vara_.DepthOfCutLeft(depth, byte2, byte5));
  EXPECT_EQ(byte2, 0xFF) << "no frame yet";
  EXPECT_EQ(byte5, 0);
  // The depth is most significant byte first, unlike the elevation and slope words: 0x01F4 is 500.
  // Bytes 2 and 5 are passed on as they are, here 7 and 9.
  vara_.Receive(CanFrame(0x028, 0, 6, {0x01, 0xF4, 0x07, 0x00, 0x00, 0x09}));
  EXPECT_TRUE(vara_.DepthOfCutLeft(depth, byte2, byte5));
  EXPECT_EQ(depth, 500);
  EXPECT_EQ(byte2, 7);
  EXPECT_EQ(byte5, 9);
  // Reading uses up the "new frame" state of that side, so a second call without another frame
  // returns false.
  EXPECT_FALSE(vara_.DepthOfCutLeft(depth, byte2, byte5));
  EXPECT_EQ(depth, 500) << "the last values stay";
  EXPECT_FALSE(vara_.DepthOfCutCentre(depth, byte2, byte5));
  EXPECT_FALSE(vara_.DepthOfCutRight(depth, byte2, byte5));

  // 0x030 is the right side and 0x032 the centre, with depths 0x03E8 = 1000 and 0x0064 = 100. The
  // right one arrives first here, yet the kept bytes below still have the centre before it.
  vara_.Receive(CanFrame(0x030, 0, 8, {0x03, 0xE8, 1, 0, 0, 2}));
  vara_.Receive(CanFrame(0x032, 0, 8, {0x00, 0x64, 3, 0, 0, 4}));
  EXPECT_TRUE(vara_.DepthOfCutRight(depth, byte2, byte5));
  EXPECT_EQ(depth, 1000);
  EXPECT_TRUE(vara_.DepthOfCutCentre(depth, byte2, byte5));
  EXPECT_EQ(depth, 100);
  EXPECT_EQ(byte5, 4);
  vara_.Receive(CanFrame(0x031, 0, 8, {0xFF, 0xFF})); // not one of the network's
  EXPECT_FALSE(vara_.DepthOfCutRight(depth, byte2, byte5));

  double left, centre, right, ea, eb, sa, sb, sc, sd;
  // The diagnostic depths are the received numbers divided by 1000, so 500 gives 0.5. They remain
  // available although the reads above have already used up the frames.
  vara_.GetRxDiagnosticData(left, centre, right, ea, eb, sa, sb, sc, sd);
  EXPECT_DOUBLE_EQ(left, 0.5);
  EXPECT_DOUBLE_EQ(centre, 0.1);
  EXPECT_DOUBLE_EQ(right, 1.0);
  // Room for six frames of eight bytes, each at a fixed place whatever the order of arrival: index
  // 9 is byte 1 of the second frame and index 17 byte 1 of the third.
  BYTE kept[48];
  vara_.GetRxPacketContents(kept);
  EXPECT_EQ(kept[0], 0x01) << "0x028 first";
  EXPECT_EQ(kept[9], 0x64) << "then 0x032";
  EXPECT_EQ(kept[17], 0xE8) << "then 0x030";
}

TEST_F(WirtgenVAraTest, ElevationFramesReachTheTwoSensorsAndEveryFrameIsCounted)
{
  auto* a = vara_.GetElevationSensor(SMP_IMPLEMENT_LEFT);
  auto* b = vara_.GetElevationSensor(SMP_IMPLEMENT_RIGHT);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // Only the two implement sides have an elevation sensor; callers asking for another mount point
  // must expect null.
  EXPECT_EQ(vara_.GetElevationSensor(SMP_BODY), nullptr);
  EXPECT_FALSE(a->IsConnected());
  vara_.Receive(CanFrame(0x001, 0, 2, {0xD2, 0x04})); // 1234, least significant first
  vara_.Receive(CanFrame(0x002, 0, 2, {0xFF, 0xFF}));
  EXPECT_EQ(a->GetElevation(), 1234.0);
  EXPECT_EQ(b->GetElevation(), 65535.0) << "unsigned";
  EXPECT_TRUE(a->IsConnected());
  // Two identical frames must count as two: the counter follows frames received, not values
  // changed.
  vara_.Receive(CanFrame(0x18F, 0, 8, {}));
  vara_.Receive(CanFrame(0x18F, 0, 8, {}));
  int l, c, r, ea, eb, s;
  vara_.GetRxPacketCounts(l, c, r, ea, eb, s);
  EXPECT_EQ(ea, 1);
  EXPECT_EQ(eb, 1);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(l + c + r, 0);
  std::vector<C2DElevationSensor*> all;
  vara_.GetElevationSensors(all);
  // The list holds the same objects that the lookup by mount point returns, left before right.
  EXPECT_EQ(all, (std::vector<C2DElevationSensor*>{a, b}));
  EXPECT_EQ(a->Identifier(), CString(L"Sonic Sensor"));
}

// A depth needs six bytes, an elevation two and the slopes all eight: what lies beyond a shorter
// frame's length is not the machine's, so such a frame feeds no sensor, is not kept and does not
// count; the shortest whole frames still do.
TEST_F(WirtgenVAraTest, FrameShorterThanItsValuesNeedIsIgnored)
{
  std::vector<CSlopeSensor*> sensors;
  vara_.GetSlopeSensors(sensors);
  ASSERT_EQ(sensors.size(), 4u);
  C2DElevationSensor* elevation[2] = {vara_.GetElevationSensor(SMP_IMPLEMENT_LEFT),
                                      vara_.GetElevationSensor(SMP_IMPLEMENT_RIGHT)};
  ASSERT_NE(elevation[0], nullptr);
  ASSERT_NE(elevation[1], nullptr);
  // One set of bytes serves all six identifiers, and only the length given with it varies. Read as
  // a depth it is 0x01F4 = 500 with 7 and 9 in bytes 2 and 5, as an elevation 0xF401 = 62465, and
  // its last slope word is 0x07D0 = 2000.
  const std::initializer_list<BYTE> full = {0x01, 0xF4, 0x07, 0xE8, 0x03, 0x09, 0xD0, 0x07};
  // The rows stand in the order of GetRxPacketCounts' arguments, so counts[i] belongs to row i.
  // Reordering the rows would make the failure messages name the wrong frame.
  const struct {
    DWORD id;
    WORD needed;
  } frames[] = {{0x028, 6}, {0x032, 6}, {0x030, 6}, {0x001, 2}, {0x002, 2}, {0x18F, 8}};
  // Tries every length from 0 up to one byte too few, 30 frames in all. The missing values are
  // present in the data behind the length, so a decoder that ignored the length would pick them
  // up.
  for (const auto& f : frames)
    for (WORD dlc = 0; dlc < f.needed; ++dlc)
      vara_.Receive(CanFrame(f.id, 0, dlc, full));

  int counts[6];
  vara_.GetRxPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(counts[i], 0) << "frame " << i;
  unsigned short depth = 0;
  BYTE byte2 = 0, byte5 = 0;
  EXPECT_FALSE(vara_.DepthOfCutLeft(depth, byte2, byte5));
  EXPECT_FALSE(vara_.DepthOfCutCentre(depth, byte2, byte5));
  EXPECT_FALSE(vara_.DepthOfCutRight(depth, byte2, byte5));
  EXPECT_EQ(byte2, 0xFF) << "no depth was taken";
  for (C2DElevationSensor* sensor : elevation)
    EXPECT_FALSE(sensor->IsConnected()) << "an elevation nobody sent";
  // Starts at 1 so that the zeros below can only come from GetSlope, which reports 0 for a slope
  // not yet received.
  double a = 1, b = 1, c = 1, d = 1;
  vara_.GetSlope(a, b, c, d);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(c, 0.0);
  EXPECT_EQ(d, 0.0);
  for (CSlopeSensor* sensor : sensors)
    EXPECT_EQ(SlopeOf(sensor), 0.0) << "a slope nobody sent";
  BYTE kept[48];
  vara_.GetRxPacketContents(kept);
  for (BYTE byte : kept)
    EXPECT_EQ(byte, 0);

  for (const auto& f : frames)
    vara_.Receive(CanFrame(f.id, 0, f.needed, full));
  vara_.GetRxPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(counts[i], 1) << "frame " << i;
  EXPECT_TRUE(vara_.DepthOfCutLeft(depth, byte2, byte5));
  EXPECT_EQ(depth, 500);
  EXPECT_EQ(byte5, 9);
  EXPECT_EQ(elevation[0]->GetElevation(), 0xF401);
  vara_.GetSlope(a, b, c, d);
  // The fourth slope sits in bytes 6 and 7, so it is the value that needs the full eight bytes:
  // 2000 / 10000 = 0.2.
  EXPECT_DOUBLE_EQ(d, std::atan(0x07D0 / 10000.0));
}

TEST_F(WirtgenVAraTest, SlopeSensorsAreFoundByAxisAndMount)
{
  std::vector<CSlopeSensor*> s;
  vara_.GetSlopeSensors(s);
  struct Case {
    SlopeSensorAxis axis;
    SlopeSensorMountPoint mount;
    CSlopeSensor* expected;
  } cases[] = {
      {SLOPE_AXIS_MAIN, SLOPE_MOUNT_BODY, s[0]},
      {SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT_SECONDARY, s[2]},
      {SLOPE_AXIS_MAIN, SLOPE_MOUNT_BODY_SECONDARY, s[2]},
      {SLOPE_AXIS_CROSS, SLOPE_MOUNT_IMPLEMENT, s[1]},
      {SLOPE_AXIS_CROSS, SLOPE_MOUNT_IMPLEMENT_SECONDARY, s[3]},
      {SLOPE_AXIS_NONE, SLOPE_MOUNT_BODY, nullptr},
  };
  // The name passed is not the sensors' own "Wirtgen", yet they are found: only axis and mount
  // point select. Sensors 0 and 2 are the main axis, 1 and 3 the cross axis. Both secondary mount
  // points lead to sensor 2 on the main axis, although it reports only the body one as its own.
  for (const Case& c : cases)
    EXPECT_EQ(vara_.GetSlopeSensor(c.axis, L"any", c.mount), c.expected) << c.axis << "/" << c.mount;
  for (CSlopeSensor* sensor : s) {
    EXPECT_TRUE(sensor->SlopeValid());
    EXPECT_EQ(sensor->Name(), CString(L"Wirtgen"));
  }
  EXPECT_EQ(s[2]->MountPoint(), SLOPE_MOUNT_BODY_SECONDARY);
}

TEST_F(WirtgenVAraTest, ChainageAndPositionFrames)
{
  Open();
  // A chainage goes out in thousandths as a signed 32-bit number, most significant byte first,
  // with position 0 in the first half and position 1 in the second: 1.0 becomes 1000 = 0x3E8 and
  // 12.345 becomes 12345 = 0x3039. Had position 0 sent a frame of its own, the first Next would
  // return that one.
  vara_.SetStationing(static_cast<SteeringControlPosition>(0), 1.0);
  vara_.SetStationing(static_cast<SteeringControlPosition>(1), 12.345);
  EXPECT_EQ(DataOf(Next()), (Bytes{0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x30, 0x39}))
      << "position 0 only stored, position 1 sends both";
  // -0.001 becomes -1, all bits set, while the stored value of position 0 is repeated unchanged.
  vara_.SetStationing(static_cast<SteeringControlPosition>(1), -0.001);
  EXPECT_EQ(DataOf(Next()), (Bytes{0x00, 0x00, 0x03, 0xE8, 0xFF, 0xFF, 0xFF, 0xFF}));

  // Each coordinate fills a frame of its own as a raw 8-byte double, under consecutive identifiers
  // in argument order. 1e300 would not survive a scaled integer or a float.
  ASSERT_TRUE(vara_.SetNEZ(1.5, -2.0, 1e300));
  const double expected[3] = {1.5, -2.0, 1e300};
  for (int i = 0; i < 3; ++i) {
    const tagCAN_PACKET frame = Next();
    EXPECT_EQ(frame.id, 0x51Bu + i);
    double value = 0.0;
    std::memcpy(&value, frame.data, 8); // the test host is little-endian
    EXPECT_EQ(value, expected[i]);
  }
  EXPECT_EQ(vara_.FrameSentCount(CWirtgenVAra::FRAME_EASTING), 1);
  vara_.CloseComms();
  EXPECT_FALSE(vara_.SetNEZ(1, 2, 3)) << "refused writes";
}

TEST_F(WirtgenVAraTest, TrackConfigurationsCycleEveryHundredthSendPerObject)
{
  Open();
  for (int i = 1; i <= 4; ++i)
    vara_.SetTrackConfiguration(static_cast<WirtgenTrackOffset>(i), i * 1.0, i * 0.5);
  // Replaces the 2.0 and 1.0 stored for index 2 before anything is sent, so only the new pair may
  // appear on the bus.
  vara_.SetTrackConfiguration(static_cast<WirtgenTrackOffset>(2), -1.25, 300.0); // replaces
  std::vector<Bytes> configs;
  // Calls 0, 100, 200, 300, 400 and 500 are due a configuration, so 501 calls give six: indices 1,
  // 2, 3, 4 and then 1 and 2 again.
  for (int call = 0; call < 501; ++call) {
    vara_.SendLeftElevationPacket();
    // A configuration is due every hundredth call: that one is waited for, the rest taken as
    // they have come.
    if (call % 100 == 0)
      if (std::optional<tagCAN_PACKET> due = FrameOf(0x51E))
        configs.push_back(DataOf(*due));
    for (const tagCAN_PACKET& f : peer_.Drain(0))
      if (f.id == 0x51E)
        configs.push_back(DataOf(f));
  }
  // Takes in late frames before counting, so that a configuration sent too often would break the
  // count of six.
  for (const tagCAN_PACKET& f : peer_.Drain())
    if (f.id == 0x51E)
      configs.push_back(DataOf(f));
  ASSERT_EQ(configs.size(), 6u);
  // After the index come two signed 16-bit words, least significant byte first: 0.5 x 100 = 50 =
  // 0x32, then 1.0 x 100 = 100 = 0x64. In the next frame 300.0 gives 30000 = 0x7530 and -1.25
  // gives -125 = 0xFF83.
  EXPECT_EQ(configs[0], (Bytes{1, 0x32, 0, 0x64, 0, 0, 0, 0})) << "second then first, x 100";
  EXPECT_EQ(configs[1], (Bytes{2, 0x30, 0x75, 0x83, 0xFF, 0, 0, 0}));
  EXPECT_EQ(configs[2][0], 3);
  EXPECT_EQ(configs[3][0], 4);
  EXPECT_EQ(configs[4][0], 1) << "after 4 comes 1";
  EXPECT_EQ(configs[5][0], 2);

  // Another object starts its own cadence and index.
  TestVAra other(file_, clock_);
  EXPECT_EQ(other.ConfigIndex(), 1);
  // A call with nothing to send returns false and leaves the index where it was, so the cycle does
  // not run past a missing configuration.
  EXPECT_FALSE(other.SendConfigPacket()) << "no configuration for index 1";
  EXPECT_EQ(other.ConfigIndex(), 1);
  vara_.CloseComms();
}

TEST_F(WirtgenVAraTest, StatusBitsSlopeControlAndMachineConfiguration)
{
  Open();
  vara_.SetLPSSystemInUse(IMPLEMENT_CONTROL_LEFT, true);
  vara_.SetLPSTracking(IMPLEMENT_CONTROL_RIGHT, true);
  vara_.SetLPSTracking(IMPLEMENT_CONTROL_MAIN, true); // ignored
  // A non-zero elevation is needed here: the zero words expected under slope control later would
  // otherwise prove nothing.
  vara_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, -0.05, false);
  vara_.SendElevationData();
  tagCAN_PACKET left = Next();
  EXPECT_EQ(left.id, 0x517u);
  EXPECT_EQ(left.data[7], 0x02);
  // Combining both bytes tests the word for zero without depending on its byte order.
  EXPECT_NE(left.data[0] | left.data[1], 0);
  vara_.SendSecondaryElevationData();
  tagCAN_PACKET right = Next();
  EXPECT_EQ(right.id, 0x518u);
  EXPECT_EQ(right.data[7], 0x04);

  vara_.SetSlopeControlInUse(true, true);
  vara_.SendElevationData();
  left = Next();
  EXPECT_EQ(left.data[0] | left.data[1], 0) << "slope control zeroes the elevation word";
  vara_.SendSecondaryElevationData();
  right = Next();
  EXPECT_EQ(right.data[0] | right.data[1], 0);

  // With the right side primary the left frame's words go out as the right frame, and the
  // machine configuration every eleventh call.
  vara_.SetSlopeControlInUse(false, false);
  vara_.SetMachineConfiguration(static_cast<TSDMachineType>(3), static_cast<TSDSensorType>(4),
                                static_cast<TSDMounting>(5), static_cast<TSDTrackConfiguration>(6),
                                static_cast<TSDSensorType>(7));
  vara_.SetRightSidePrimary(true);
  int configurations = 0, lefts = 0;
  for (int i = 0; i < 22; ++i) {
    vara_.SendLeftElevationPacket();
    std::vector<tagCAN_PACKET> frames;
    // The eleventh and twenty-second calls send the configuration: waited for.
    if (i == 10 || i == 21)
      if (std::optional<tagCAN_PACKET> due = FrameOf(0x51A, &frames))
        frames.push_back(*due);
    for (const tagCAN_PACKET& f : peer_.Drain(0))
      frames.push_back(f);
    for (const tagCAN_PACKET& f : frames) {
      if (f.id == 0x51A) {
        ++configurations;
        // The five settings were given the distinct numbers 3 to 7 so that two swapped fields
        // would show. They land in bytes 1 to 4 and byte 6.
        EXPECT_EQ(DataOf(f), (Bytes{0, 3, 4, 5, 6, 1, 7, 0}));
      }
      lefts += f.id == 0x517;
    }
  }
  EXPECT_EQ(configurations, 2);
  EXPECT_EQ(lefts, 0);
  vara_.CloseComms();
}

TEST_F(WirtgenVAraTest, RecordIsWirtgenAndWritesReadsWritesByteIdentical)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  vara_.SetNopzTimeout(4000);
  vara_.SetWorkingWindow(0.125);
  vara_.BuildXML(first);
  XMLSNet record;
  ASSERT_TRUE(first.ExtractRecord(record, 0, nullptr));
  EXPECT_EQ(record.Kind, 2);
  const std::wstring written = first.Text();
  EXPECT_NE(written.find(L"Wirtgen"), std::wstring::npos);

  TestVAra loaded(first, clock_);
  loaded.UpdateParametersFromXML(first);
  EXPECT_EQ(loaded.NopzTimeout(), 4000u);
  machinefile_test::TestMachineFile second;
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  // Writing the loaded controller to a fresh file and comparing the whole text also covers
  // settings not checked singly, such as the working window: a value lost on reading would be
  // written differently.
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
  EXPECT_EQ(vara_.Identifier(), CString(L"Wirtgen"));
  EXPECT_EQ(vara_.StringID(), 16043u);
}

// The machine thread sends, the receive thread decodes, a page polls the kept bytes and the
// sensors: TSan reads this.
TEST_F(WirtgenVAraTest, SendingDecodingAndPollingRunTogether)
{
  Open();
  vara_.SetTrackConfiguration(static_cast<WirtgenTrackOffset>(1), 1.0, 2.0);
  std::atomic<bool> done{false};
  std::thread machine([&] {
    for (int i = 0; i < 300; ++i) {
      vara_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, 0.001 * i, false);
      vara_.SendElevationData();
      vara_.SetStationing(static_cast<SteeringControlPosition>(1), i);
      vara_.SetNEZ(i, i, i);
    }
    done = true;
  });
  std::thread bus([&] {
    // Runs as long as the sender does but at least 50 times, so the final count has a lower bound
    // even if the sender finishes first.
    for (int i = 0; !done.load() || i < 50; ++i) {
      const BYTE b = static_cast<BYTE>(i);
      vara_.Receive(CanFrame(0x18F, 0, 8, {b, 0, b, 0, b, 0, b, 0}));
      vara_.Receive(CanFrame(0x028, 0, 8, {0, b, b, 0, 0, b}));
      vara_.Receive(CanFrame(0x001, 0, 8, {b, 0}));
    }
  });
  std::thread page([&] {
    BYTE bytes[48];
    unsigned short depth;
    BYTE b2, b5;
    double a, b, c, d;
    std::vector<CSlopeSensor*> sensors;
    vara_.GetSlopeSensors(sensors);
    while (!done.load()) {
      // The results are dropped on purpose; what matters is that these reads overlap with the
      // other two threads' writes.
      vara_.GetRxPacketContents(bytes);
      vara_.DepthOfCutLeft(depth, b2, b5);
      vara_.GetSlope(a, b, c, d);
      SlopeOf(sensors[1]);
      vara_.GetElevationSensor(SMP_IMPLEMENT_LEFT)->GetElevation();
      vara_.FrameCopy(CWirtgenVAra::FRAME_CHAINAGE);
    }
  });
  // All three threads are joined before the counts are read and the link is closed, so no send
  // meets a closed link.
  machine.join();
  bus.join();
  page.join();
  int l, c, r, ea, eb, s;
  vara_.GetRxPacketCounts(l, c, r, ea, eb, s);
  // Each turn of the bus thread delivers one depth and one slope frame, so a difference here would
  // mean a lost or doubled count.
  EXPECT_EQ(l, s);
  EXPECT_GE(s, 50);
  vara_.CloseComms();
}

// The pages on a headless screen: the S-Net page first, then the receive page, which shows the
// kept frames, the decoded values and the counts on each tick of its timer.
class WirtgenVAraPagesTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    // The display unit is held in a shared instance, so it is set here rather than taken as an
    // earlier test left it. The depths "0.500" and "1.000" expected on the page are in metres.
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  }
  static std::wstring Text(CWnd& page, UINT id)
  {
    CString text;
    page.GetDlgItemText(id, text);
    return text.GetString();
  }
  dlgtest::KeptUnits units_;
  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
};

TEST_F(WirtgenVAraPagesTest, ReceivePageFollowsTheBaseAndShowsWhatCame)
{
  using Page = CWirtgenVAraRxDiagnosticsDlg;
  TestVAra vara(file_, clock_);
  dlgtest::CSampleDlg* host = Open(15006);
  std::vector<VU21TabDialog*> pages;
  vara.GetDiagnosticPages(pages, host);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(dynamic_cast<CSNetDiagnosticsDlg*>(pages[0]), nullptr);
  auto* page = dynamic_cast<Page*>(pages[1]);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"WSNet Rx");
  ASSERT_TRUE(page->Create(Page::IDD, host));
  page->ShowWindow(SW_SHOW);
  dlgtest::Pump();

  vara.Receive(CanFrame(0x028, 0, 6, {0x01, 0xF4, 0x07, 0x00, 0x00, 0x09}));
  vara.Receive(CanFrame(0x030, 0, 8, {0x03, 0xE8, 0x0B, 0, 0, 0x0C}));
  vara.Receive(CanFrame(0x18F, 0, 8, {0xE8, 0x03, 0, 0, 0, 0, 0xAB, 0xCD}));
  // SendMessage returns only after the page has handled the message, so the texts can be read at
  // once without waiting for the real timer.
  page->SendMessage(WM_TIMER, Page::kTimer, 0);
  // Kept bytes appear as two lower-case hex digits, while the counts and the separately shown
  // bytes 2 and 5 are decimal: 0x0B and 0x0C of frame 0x030 read "11" and "12".
  const std::pair<UINT, const wchar_t*> shown[] = {
      {16409, L"01"}, {16410, L"f4"}, {16417, L"1"},          // 0x028 row and count
      {15443, L"03"}, {15451, L"1"},                          // 0x030 row
      {16430, L"e8"}, {16436, L"ab"}, {16437, L"cd"}, {16438, L"1"}, // 0x18F row
      {16426, L"0"},                                          // nothing from 0x032
      {15910, L"7"}, {15912, L"9"}, {16429, L"11"}, {16428, L"12"},
  };
  for (const auto& [id, text] : shown)
    EXPECT_EQ(Text(*page, id), text) << id;
  // Searches for the number within the text, so whatever the page puts around it does not matter.
  EXPECT_NE(Text(*page, 15668).find(L"0.500"), std::wstring::npos) << testing::PrintToString(Text(*page, 15668));
  EXPECT_NE(Text(*page, 16427).find(L"1.000"), std::wstring::npos);
  EXPECT_NE(Text(*page, 16439), Text(*page, 16441)) << "slope A shown, slope B is 0";

  // Only the low depth byte differs from the first 0x028 frame, 0xF5 for 0xF4, and the next tick
  // must show both the new byte and the raised count.
  vara.Receive(CanFrame(0x028, 0, 8, {0x01, 0xF5}));
  page->SendMessage(WM_TIMER, Page::kTimer, 0);
  EXPECT_EQ(Text(*page, 16410), L"f5");
  EXPECT_EQ(Text(*page, 16417), L"2");

  vara.EndDiagnostics();
  std::vector<VU21TabDialog*> again;
  vara.GetDiagnosticPages(again, host);
  EXPECT_EQ(again.size(), 2u) << "made anew after EndDiagnostics";
}

} // namespace wirtgen_vara_test
