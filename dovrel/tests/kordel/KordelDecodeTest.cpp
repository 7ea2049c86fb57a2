// What the driver makes of the box's packets without a link: filtering, switches, sensors,
// serial numbers and the records that are refused.
#include "dovrel/tests/support/kordel/KordelRig.h"

#include "dovrel/elevation2d/LaserReceiver.h"
#include "dovrel/elevation2d/SonicSensor.h"
#include "dovrel/kordel/KordelSensors.h"
#include "pemvis/SlopeControlButton.h"
#include "platform/base/Sync.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kordeltest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Runs a driver with no link: a test hands it packet bytes directly and reads the result back
// through its getters. Driver state carries over from one packet to the next within a test, so the
// order of the calls matters.
class Decoding : public ::testing::Test {
protected:
  Decoding() : driver(nullptr, FastTiming(&clock)) {}

  // Returns what DecodePacket returns: the packet's id when the frame is accepted, 0 when it is
  // refused. The length passed is one less than the frame, so its last byte is not counted; an
  // empty vector would wrap that length around and must not be fed.
  std::uint8_t Feed(const Bytes& wire)
  {
    // The running number keeps the seeds of one test apart, since a test may feed several packets
    // under the same name.
    testsupport::LeaveFuzzSeed("kordelpacket",
                               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                                   std::to_string(++m_seeds),
                               std::string(wire.begin(), wire.end()));
    return driver.DecodePacket(wire.data(), static_cast<unsigned long>(wire.size() - 1));
  }
  // The packet takes rotation before left, the reverse of this method's parameters; swapping them
  // would compile unnoticed, as both are 16-bit integers.
  std::uint8_t Sensor(std::uint32_t flags, std::int16_t left = 0, std::int16_t rotation = 0)
  {
    return Feed(KordelBox::SensorPacket(flags, 0, 0, rotation, left, 0));
  }
  kordel_SensorData Data()
  {
    kordel_SensorData s;
    driver.GetSensorData(s);
    return s;
  }

  // Must stay declared before the driver, whose constructor receives its address; it is then also
  // destroyed after the driver.
  TestClock clock;
  CKordel driver;

private:
  int m_seeds = 0;
};

TEST_F(Decoding, ALeftElevationMissingOnceStaysValidAndUnchangedTwiceIsCleared)
{
  const std::uint32_t valid = KORDEL_LeftSonic | KORDEL_LeftElevationValid;
  // One driver goes through all the rows, so each row depends on those before it. The last one
  // shows that a single valid packet restores the elevation after it was cleared.
  const struct {
    std::uint32_t flags;
    std::int16_t raw;
    bool expectValid;
    std::int16_t expectRaw;
  } steps[] = {
      {valid, 100, true, 100},
      {KORDEL_LeftSonic, 900, true, 100}, // missing once: still valid, value kept
      {KORDEL_LeftSonic, 900, false, 100}, // missing twice: cleared
      {valid, 200, true, 200},
  };
  for (const auto& step : steps) {
    ASSERT_EQ(Sensor(step.flags, step.raw), 0x51);
    const kordel_SensorData s = Data();
    EXPECT_EQ((s.flags & KORDEL_LeftElevationValid) != 0, step.expectValid) << step.raw;
    // Raw 100 gives -100 * 0.0025 * 0.3048 = -0.0762. The two rows sending 900 must still give
    // that, not -0.6858.
    EXPECT_NEAR(s.leftElevation, -step.expectRaw * 0.0025 * 0.3048, 1e-12);
  }
}

TEST_F(Decoding, AMastLimitIsKeptUntilTheFlagsAreCleared)
{
  Sensor(0);
  EXPECT_EQ(Data().flags & KORDEL_LeftMastLimit, 0u);
  Sensor(KORDEL_LeftMastMax);
  EXPECT_NE(Data().flags & KORDEL_LeftMastLimit, 0u);
  EXPECT_TRUE(driver.ElevationMastLeftAtMax());
  Sensor(0);
  // The limit flag stays set from the earlier packet, while ElevationMastLeftAtMax follows the
  // latest one.
  EXPECT_NE(Data().flags & KORDEL_LeftMastLimit, 0u);
  EXPECT_FALSE(driver.ElevationMastLeftAtMax());
  EXPECT_EQ(Data().flags & KORDEL_RightMastLimit, 0u);
}

TEST_F(Decoding, SerialNumbersReadTheSameBytesInOppositeOrders)
{
  const Bytes bytes{0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(Feed(kordel::Frame(0x40, bytes)), 0x40);
  EXPECT_EQ(Feed(kordel::Frame(0x43, bytes)), 0x43);
  // For 0x40 the first byte, 0x12, is the lowest; for 0x43 it is the highest.
  EXPECT_EQ(driver.BoardSerialNumber(), 0x78563412u);
  EXPECT_EQ(driver.AssemblySerialNumber(), 0x12345678u);
}

TEST_F(Decoding, UnknownShortOrBrokenPacketsChangeNothing)
{
  EXPECT_EQ(Feed(kordel::Frame(0x77, {1, 2, 3})), 0);
  Bytes broken = KordelBox::SensorPacket(KORDEL_RotationValid, 0, 0, 45);
  // Changes one bit in the last byte that Feed counts, which is enough for the frame to be
  // refused.
  broken[broken.size() - 2] ^= 0x01;
  EXPECT_EQ(Feed(broken), 0);
  // The id comes back although no data is taken, so a nonzero result means an accepted frame, not
  // that its contents were used. The 0xFF bytes would show up in the flags below if they had been.
  EXPECT_EQ(Feed(kordel::Frame(0x51, {0xFF, 0xFF, 0x10})), 0x51); // too short for sensor data
  EXPECT_FALSE(driver.SwitchDataIsValid());
  EXPECT_EQ(Data().flags, 0u);
}

TEST_F(Decoding, ASensorSwitchSelectsTheElevationSensorAndSignalsTheOwner)
{
  // Manual reset, so the signal stays up until the wait below looks at it.
  HANDLE changed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  driver.SetSensorChangeEvent(changed);
  C2DElevationSensor* sonic = driver.GetElevationSensor(SMP_IMPLEMENT_LEFT);
  EXPECT_NE(dynamic_cast<CSonicSensor*>(sonic), nullptr);
  Sensor(KORDEL_LeftLaser);
  EXPECT_EQ(::WaitForSingleObject(changed, 0), WAIT_OBJECT_0);
  EXPECT_NE(dynamic_cast<CLaserReceiver*>(driver.GetElevationSensor(SMP_BODY_LEFT)), nullptr);
  EXPECT_EQ(driver.GetElevationSensor(SMP_BODY_RIGHT), driver.GetElevationSensor(SMP_IMPLEMENT_RIGHT));
  EXPECT_EQ(driver.GetElevationSensor(SMP_IMPLEMENT_MIDDLE), nullptr);
  // Detached before the handle is closed, so that the driver is not left holding a closed one.
  driver.SetSensorChangeEvent(nullptr);
  ::CloseHandle(changed);
}

TEST_F(Decoding, TheBladeMainSlopeIsInUseOnlyWithIMUAugmentation)
{
  CSlopeSensor* blade = driver.GetSlopeSensor(SLOPE_AXIS_MAIN, L"Blade", SLOPE_MOUNT_IMPLEMENT);
  CSlopeSensor* body = driver.GetSlopeSensor(SLOPE_AXIS_MAIN, L"Body", SLOPE_MOUNT_BODY);
  // Same axis, different mount: the two must be separate sensors, because the augmentation flag
  // changes only the blade's use.
  ASSERT_NE(blade, body);
  EXPECT_FALSE(blade->InUse());
  EXPECT_TRUE(body->InUse());
  Sensor(KORDEL_IMUAugmentation);
  EXPECT_TRUE(blade->InUse());
  EXPECT_TRUE(driver.UsingIMUAugmentation());
  Sensor(0);
  EXPECT_FALSE(blade->InUse());
  EXPECT_EQ(driver.GetSlopeSensor(SLOPE_AXIS_NONE, L"", SLOPE_MOUNT_ANY), nullptr);
}

TEST_F(Decoding, OffsetsAskTheBoxOnlyWhenItIsOpen)
{
  XMLKordel record = driver.Parameters();
  record.CrossSlopeOffset = 0.01;
  driver.SetParameters(record);
  CSlopeSensor* cross = driver.GetSlopeSensor(SLOPE_AXIS_CROSS, L"Cross", SLOPE_MOUNT_IMPLEMENT);
  // With true the closed box yields 0.0; with false the value comes from the parameters set above.
  EXPECT_EQ(cross->GetOffset(true), 0.0);
  EXPECT_EQ(cross->GetOffset(false), 0.01);
  EXPECT_FALSE(cross->SetOffset(0.02)); // closed: refused and not stored
  EXPECT_EQ(cross->GetOffset(false), 0.01);
}

TEST_F(Decoding, TheRotationIsKeptButNotValidWhileTheBoxIsClosed)
{
  Sensor(KORDEL_RotationValid, 0, 30);
  CRotationSensor* rotation = driver.GetRotationSensor(L"any");
  double radians = 0.0;
  // The call fails but still writes the angle, 30 degrees or about 0.5236 radians. A caller must
  // go by the result, not by whether the variable changed.
  EXPECT_FALSE(rotation->GetRotation(radians));
  EXPECT_NEAR(radians, 30 * M_PI / 180, 1e-12);
  EXPECT_TRUE(rotation->RotationValid());
}

TEST_F(Decoding, PlainSwitchesCountEachPress)
{
  Sensor(KORDEL_AutoLeft | KORDEL_RaiseLeft);
  Sensor(KORDEL_AutoLeft);
  Sensor(KORDEL_AutoLeft | KORDEL_RaiseLeft | KORDEL_MomentaryRight);
  // Kept in a copy because the query clears the count: reading Count and On through two queries
  // would lose the presses. Raise goes on, off, on, which makes 2; auto left stays on through all
  // three packets and counts once.
  const SwitchData raise = driver.RaiseLeftSwitch();
  EXPECT_EQ(raise.Count, 2);
  EXPECT_TRUE(raise.On());
  EXPECT_EQ(driver.RaiseLeftSwitch().Count, 0); // the query clears the count
  EXPECT_EQ(driver.AutoLeftSwitch().Count, 1);
  EXPECT_EQ(driver.MomentaryRightSwitch().Count, 1);
  EXPECT_FALSE(driver.SurveyLeftSwitch().Available());
  EXPECT_FALSE(driver.ReverseSwitch().Available());
  driver.UseReverseSwitch(true);
  EXPECT_TRUE(driver.ReverseSwitch().Available());
}

// With these settings the length of a press decides what it counts as, measured on the test clock.
// The other parameters keep the driver's own values.
class TimedSwitches : public Decoding {
protected:
  TimedSwitches()
  {
    XMLKordel record = driver.Parameters();
    record.LeftValveType = 8;
    record.SwitchConfiguration = 5;
    driver.SetParameters(record);
  }
};

TEST_F(TimedSwitches, HoldingIsAMomentaryPressAndTappingARaisePress)
{
  Sensor(KORDEL_RaiseLeft);
  clock.Advance(1000);
  Sensor(KORDEL_RaiseLeft);
  clock.Advance(1500);
  Sensor(KORDEL_RaiseLeft); // 2.5 s held
  Sensor(0);
  EXPECT_EQ(driver.MomentaryLeftSwitch().Count, 1);
  // The release that ends a hold must not count as a tap as well.
  EXPECT_EQ(driver.RaiseLeftSwitch().Count, 0);
  Sensor(KORDEL_RaiseLeft);
  clock.Advance(300);
  Sensor(0);
  EXPECT_EQ(driver.RaiseLeftSwitch().Count, 1);
  // The hold's count was cleared by the query above, so 0 here shows that the 300 ms tap added
  // none.
  EXPECT_EQ(driver.MomentaryLeftSwitch().Count, 0);
  const SwitchData survey = driver.SurveyLeftSwitch();
  EXPECT_TRUE(survey.Available());
  EXPECT_EQ(survey.State[1], 1);
}

TEST_F(TimedSwitches, EachBoxKeepsItsOwnPressState)
{
  // Both drivers share the clock and the parameters, leaving the press state as the only thing
  // that can differ. The other box's release falls between this box's two packets; if that state
  // were shared, it would end the hold here.
  CKordel other(nullptr, FastTiming(&clock));
  other.SetParameters(driver.Parameters());
  const Bytes pressed = KordelBox::SensorPacket(KORDEL_LowerRight);
  const Bytes released = KordelBox::SensorPacket(0);
  Sensor(KORDEL_LowerRight);  // this box: pressed and held
  other.DecodePacket(pressed.data(), static_cast<unsigned long>(pressed.size() - 1));
  other.DecodePacket(released.data(), static_cast<unsigned long>(released.size() - 1));
  clock.Advance(2500);
  Sensor(KORDEL_LowerRight);
  EXPECT_EQ(other.LowerRightSwitch().Count, 1);  // the other box saw a tap
  EXPECT_EQ(driver.SurveyRightSwitch().Count, 1); // this one a long press
  EXPECT_EQ(driver.LowerRightSwitch().Count, 0);
}

TEST_F(Decoding, TheIMUStatusShowsOnTheSlopeButtons)
{
  auto* button = static_cast<CSlopeControlButton*>(
      driver.GetSlopeSensor(SLOPE_AXIS_CROSS, L"Cross", SLOPE_MOUNT_IMPLEMENT)->GetButton(nullptr, 1, false));
  ASSERT_NE(button, nullptr);
  // Bit 3 means connected. With it set, 0x0100 adds initialising and 0x0200 ready; 0x0008 alone
  // gives neither.
  const struct {
    std::uint16_t status;
    bool connected, initialising, ready;
  } cases[] = {
      {0x0108, true, true, false},
      {0x0208, true, false, true},
      {0x0008, true, false, false},
      {0x0100, false, false, false}, // bit 3 clear: not connected, the rest as it was
  };
  for (const auto& c : cases) {
    // The status fills the first two bytes, and zeros pad the data to 38.
    Bytes d;
    kordel::PutU16(d, c.status);
    d.resize(38, 0);
    ASSERT_EQ(Feed(kordel::Frame(0x5D, d)), 0x5D);
    const SlopeOwnState own = button->SlopeState().own;
    EXPECT_EQ(own.razorivConnected, c.connected) << std::hex << c.status;
    if (c.connected) {
      EXPECT_EQ(own.razorivInitialising, c.initialising) << std::hex << c.status;
      EXPECT_EQ(own.razorivReady, c.ready) << std::hex << c.status;
    }
  }
  kordel_SensorData s;
  driver.GetSensorData(s);
  // The raw status is stored even when it says not connected.
  EXPECT_EQ(s.imuStatus, 0x0100u);
}

TEST(KordelSlopeConversion, PerpendicularAndTrueSlopesAreInverse)
{
  // Without rotation the slope must come back exactly, hence no tolerance.
  EXPECT_EQ(CKordel::True2PerpSlope(0.05, 0.02, 0.0), 0.05);
  for (double rotation : {0.1, -0.3, 0.6}) {
    const double perp = CKordel::True2PerpSlope(0.05, 0.02, rotation);
    EXPECT_TRUE(std::isfinite(perp));
    // The way back needs the same second slope and rotation as the way there; rotations of both
    // signs are tried.
    EXPECT_NEAR(CKordel::Perp2TrueSlope(perp, 0.02, rotation), 0.05, 1e-6) << rotation;
  }
}

} // namespace
