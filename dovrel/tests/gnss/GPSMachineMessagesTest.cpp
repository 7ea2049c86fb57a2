// The machine-integration messages of a dozer receiver as the driver takes them: blade and body
// navigation (the blade's heading and fix, the logged status, the body's frame values), the
// second maker's machine data and information, the hydraulics bytes, the status words and the
// level compass.
#include "GPSTestSupport.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "zentha/Ellipsoid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <thread>

namespace gps_machine_messages_test {

using gnsstest::BinaryMessage;
using gnsstest::Bytes;
using gnsstest::MachineFileWith;
using gnsstest::SimDozerNav;
using gnsstest::TestGPS;

class GPSMachineMessages : public gnsstest::FedReceiver {
protected:
  GPSMachineMessages()
  {
    gps->SetRazorivMode(true);
    geo_llh llh{0.9, 0.2, 120.0};
    geo_vector xyz{};
    _llh2xyz(&llh, &xyz);
    nav.X = xyz.x;
    nav.Y = xyz.y;
    nav.Z = xyz.z;
  }
  void FeedBlade(std::uint8_t solution, std::uint8_t status, float heading = 1.25f)
  {
    nav.First = solution;
    nav.Second = status;
    nav.Heading = heading;
    gps->Feed(gnsstest::DozerNavMessage("DN", nav));
  }

  SimDozerNav nav;
};

TEST_F(GPSMachineMessages, BladeHeadingIsKeptOnlyForAFixedReadySystem)
{
  struct Case {
    std::uint8_t solution, status;
    bool stored;
  };
  const Case cases[] = {{4, 10, true}, {4, 2, true}, {3, 10, false}, {4, 3, false}, {1, 2, false}};
  for (const Case& c : cases) {
    FeedBlade(4, 2, 7.0f); // no heading
    double heading = 0.0;
    gps->SetVodozoriMode(true);
    EXPECT_FALSE(gps->GetHeading(heading));
    FeedBlade(c.solution, c.status, 1.25f);
    EXPECT_EQ(gps->GetHeading(heading), c.stored) << int(c.solution) << "/" << int(c.status);
    if (c.stored) {
      EXPECT_NEAR(heading, 1.25, 1e-6);
    }
  }
  EXPECT_EQ(gps->GetDNCount(), 2 * static_cast<int>(std::size(cases)));
}

TEST_F(GPSMachineMessages, StatusChangesAreLoggedOnce)
{
  // The remembered status starts at ready: a first ready message logs nothing.
  FeedBlade(4, 2);
  EXPECT_TRUE(gps->Events().empty());
  FeedBlade(4, 5);
  FeedBlade(4, 5);
  FeedBlade(4, 9);
  FeedBlade(4, 2);
  const std::vector<CString> events = gps->Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], CString(L"IMU Not Connected"));
  EXPECT_EQ(events[1], CString(L"Razoriv Status number 9"));
  EXPECT_EQ(events[2], CString(L"Razoriv ready"));
}

TEST_F(GPSMachineMessages, BladeNavigationSetsTheFixInBladeMode)
{
  struct Case {
    std::uint8_t solution, status;
    WORD fix;
  };
  const Case cases[] = {{0, 2, 0x00}, {1, 2, 0x03}, {2, 2, 0x07}, {3, 2, 0x0B}, {4, 2, 0x1B}, {4, 6, 0x00},
                        {4, 7, 0x00}};
  for (const Case& c : cases) {
    FeedBlade(c.solution, c.status);
    EXPECT_EQ(gps->PosFix(), c.fix) << int(c.solution) << "/" << int(c.status);
  }
  // A type above 4 leaves the fix as it was.
  FeedBlade(4, 2);
  FeedBlade(9, 2);
  EXPECT_EQ(gps->PosFix(), 0x1B);
  // The blade's position replaced the stored one.
  geo_llh position{};
  gps->GetWGS84(position);
  EXPECT_NEAR(position.lat, 0.9, 1e-9);
  EXPECT_NEAR(position.height, 120.0, 1e-4);
}

TEST_F(GPSMachineMessages, BladeVectorsWithoutAFiniteGeodeticPositionLeaveThePosition)
{
  FeedBlade(4, 2);
  geo_llh good{};
  gps->GetWGS84(good);
  ASSERT_NEAR(good.height, 120.0, 1e-4);
  // Infinite, or so large that its squares lie beyond a double: either gives an infinite height.
  const double inf = std::numeric_limits<double>::infinity();
  for (const geo_vector& v :
       {geo_vector{1e300, 0.0, 0.0}, geo_vector{0.0, 1e200, 1e200}, geo_vector{inf, 0.0, 0.0}}) {
    SCOPED_TRACE(testing::Message() << v.x << " " << v.y << " " << v.z);
    const SimDozerNav kept = nav;
    nav.X = v.x;
    nav.Y = v.y;
    nav.Z = v.z;
    FeedBlade(4, 2);
    // A record without a position of its own passes the stored one on.
    nav.X = nav.Y = nav.Z = 0.0;
    FeedBlade(4, 2);
    geo_llh position{};
    gps->GetWGS84(position);
    EXPECT_DOUBLE_EQ(position.lat, good.lat);
    EXPECT_DOUBLE_EQ(position.lon, good.lon);
    EXPECT_DOUBLE_EQ(position.height, good.height);
    nav = kept;
  }
}

// A blade receiver that goes on sending its navigation records but with no position in them:
// each record passes the last position on again, but that is no new position, so once the
// receiver has given none for longer than the stale limit the heartbeat drops it.
TEST_F(GPSMachineMessages, BladeRecordsWithoutAPositionLetTheLastOneGoStale)
{
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    geo_vector vector;
    std::uint8_t solution;
  } cases[] = {{"no vector, no solution", {0.0, 0.0, 0.0}, 0},
               {"no vector, fixed", {0.0, 0.0, 0.0}, 4},
               {"infinite vector", {inf, 0.0, 0.0}, 4}};
  const auto heartbeat = [this](std::uint32_t timeOfDay) {
    gps->Feed(BinaryMessage("~~", Bytes(timeOfDay)));
  };
  std::uint32_t timeOfDay = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SimDozerNav kept = nav;
    FeedBlade(4, 2);
    heartbeat(timeOfDay += 1000);
    ASSERT_NEAR(gps->PosLatitude(), 0.9, 1e-9);
    nav.X = c.vector.x;
    nav.Y = c.vector.y;
    nav.Z = c.vector.z;
    // Within the limit the last position stands.
    clock.Advance(1000);
    FeedBlade(c.solution, 2);
    heartbeat(timeOfDay += 1000);
    ASSERT_NEAR(gps->PosLatitude(), 0.9, 1e-9);
    for (int epoch = 0; epoch < 2; ++epoch) {
      clock.Advance(1000);
      FeedBlade(c.solution, 2);
      heartbeat(timeOfDay += 1000);
    }
    EXPECT_EQ(gps->PosLatitude(), JGPS_UnsetDouble);
    EXPECT_EQ(gps->PosFix(), 0);
    nav = kept;
    clock.Advance(1000);
  }
}

TEST_F(GPSMachineMessages, ShortOrCorruptBladeNavigationIsDropped)
{
  std::string dn = gnsstest::DozerNavMessage("DN", nav);
  gps->Feed(BinaryMessage("DN", dn.substr(5, 53))); // one byte short of the record
  std::string bad = dn;
  bad.back() ^= 0x40;
  gps->Feed(bad);
  EXPECT_EQ(gps->GetDNCount(), 0);
  gps->Feed(dn);
  EXPECT_EQ(gps->GetDNCount(), 1);
}

TEST_F(GPSMachineMessages, BodyFrameValuesNeedTheLongRecord)
{
  SimDozerNav body;
  body.Cross = 0.05f;
  body.Fall = -0.02f;
  gps->Feed(gnsstest::DozerNavMessage("Dn", body));
  GPSBladeValues v = gps->BladeValues();
  ASSERT_EQ(v.DnCount, 1);
  for (float f : v.Body.Frame)
    EXPECT_EQ(f, JGPS_UnsetFloat);
  body.Frame = true;
  body.FrameValues[0] = 0.01f;
  body.FrameValues[1] = 0.02f;
  body.FrameValues[2] = 0.03f;
  const std::string dn68 = gnsstest::DozerNavMessage("Dn", body);
  ASSERT_EQ(dn68.size(), 5u + 68u + 1u);
  gps->Feed(dn68);
  v = gps->BladeValues();
  EXPECT_EQ(v.DnCount, 2);
  EXPECT_FLOAT_EQ(v.Body.Frame[0], 0.01f);
  EXPECT_FLOAT_EQ(v.Body.Frame[2], 0.03f);
  EXPECT_FLOAT_EQ(v.Body.Values[0], 0.05f);
}

TEST_F(GPSMachineMessages, HydraulicsBytesOfFiveOrTenAndMore)
{
  struct Case {
    std::string bytes;
    bool taken;
    int b7;
  };
  const Case cases[] = {
      {std::string("\x01\x02\x03\x04\x00", 5), true, 1}, // the short form stands for hydraulics ready
      {std::string("\x01\x02\x03\x04\x00\x05\x06", 7), false, 0},
      {std::string("\x01\x02\x03\x04\x01\x05\x06\x00\x08\x09", 10), true, 0},
  };
  for (const Case& c : cases) {
    gps->ForceState(COMMS_DISCONNECTED);
    gps = std::make_unique<TestGPS>(L"Body", *file, nullptr);
    gps->ForceState(COMMS_CONNECTED);
    gps->Feed(gnsstest::HydraulicsMessage(c.bytes));
    int b0, b7, b1, b2, b3, b5, b6, b8, b9;
    bool b4;
    ASSERT_EQ(gps->GetVAVOData(b0, b7, b1, b2, b3, b4, b5, b6, b8, b9), c.taken) << c.bytes.size();
    if (c.taken) {
      EXPECT_EQ(b0, 1);
      EXPECT_EQ(b3, 4);
      EXPECT_EQ(b7, c.b7);
    }
  }
}

TEST_F(GPSMachineMessages, ControlStatusWordCountMustMatchTheLength)
{
  gps->Feed(gnsstest::ControlStatusMessage({0, 0x0302, 0, 0x0004}, 3));
  EXPECT_EQ(gps->BladeValues().IMUStatus, 0);
  gps->Feed(gnsstest::ControlStatusMessage({0, 0x0302, 0, 0x0004}));
  const GPSBladeValues v = gps->BladeValues();
  EXPECT_EQ(v.IMUStatus, 0x0302);
  EXPECT_EQ(v.FrameIMUStatus, 4);
}

// The machine data up to the body antenna's first two components (offsets 0 to 71).
std::string MachineDataHead()
{
  std::string record = Bytes<std::uint32_t>(1);
  for (double v : {1.0, 2.0, 3.0, 4.0, 5.0})
    record += Bytes(v);
  record += std::string(4, '\0') + Bytes(6.0) + Bytes(4510000.5) + Bytes(920000.25); // 48: second z, 56, 64
  return record;
}

TEST_F(GPSMachineMessages, MachineDataCarriesTheWholePhaseCentreAtEitherLength)
{
  // 77 bytes: the third component is the float before the flags; 80 and more: the double at 72,
  // the flags still at 76.
  const double height = 4430000.75;
  struct Case {
    const char* what;
    std::string record;
    double z;
  };
  std::string shortRecord = MachineDataHead() + Bytes(static_cast<float>(height));
  shortRecord += static_cast<char>(0x05);
  std::string longRecord = MachineDataHead() + Bytes(height);
  longRecord[76] = 0x05;
  const Case cases[] = {
      {"77 bytes", shortRecord, static_cast<double>(static_cast<float>(height))},
      {"80 bytes", longRecord, [&] {
         double z = 0.0;
         std::memcpy(&z, longRecord.data() + 72, sizeof z);
         return z;
       }()},
  };
  ASSERT_EQ(shortRecord.size(), 77u);
  ASSERT_EQ(longRecord.size(), 80u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gps->Feed(BinaryMessage("DM", c.record));
    const GPSBladeValues v = gps->BladeValues();
    EXPECT_TRUE(v.Machine.Flags[0]);
    EXPECT_FALSE(v.Machine.Flags[1]);
    EXPECT_TRUE(v.Machine.Flags[2]);
    EXPECT_EQ(v.Machine.BodyAPC.x, 4510000.5);
    EXPECT_EQ(v.Machine.BodyAPC.y, 920000.25);
    EXPECT_EQ(v.Machine.BodyAPC.z, c.z);
    geo_vector apc{};
    gps->GetBodyAPC(apc);
    EXPECT_EQ(apc.z, c.z);
  }
  // The float keeps the height to within half a metre at earth-centred magnitudes.
  EXPECT_NEAR(cases[0].z, height, 0.5);
  // One byte short of the flags: dropped, the last record's values stay.
  gps->Feed(BinaryMessage("DM", shortRecord.substr(0, 76)));
  geo_vector apc{};
  gps->GetBodyAPC(apc);
  EXPECT_EQ(apc.z, cases[1].z);
}

TEST_F(GPSMachineMessages, TheBodyPhaseCentreIsUnsetUntilABodyOrMachineRecordBringsOne)
{
  geo_vector apc{0.0, 0.0, 0.0};
  gps->GetBodyAPC(apc);
  EXPECT_EQ(apc.x, JGPS_UnsetDouble);
  EXPECT_EQ(apc.y, JGPS_UnsetDouble);
  EXPECT_EQ(apc.z, JGPS_UnsetDouble);
  // A blade record is not the body's.
  FeedBlade(4, 2);
  gps->GetBodyAPC(apc);
  EXPECT_EQ(apc.x, JGPS_UnsetDouble);

  // The body record's vector.
  SimDozerNav body;
  body.X = 4510000.5;
  body.Y = 920000.25;
  body.Z = 4430000.75;
  gps->Feed(gnsstest::DozerNavMessage("Dn", body));
  gps->GetBodyAPC(apc);
  EXPECT_EQ(apc.x, 4510000.5);
  EXPECT_EQ(apc.y, 920000.25);
  EXPECT_EQ(apc.z, 4430000.75);

  // The machine data's replaces it, and the next body record's replaces that: the last one
  // received counts.
  std::string record = Bytes<std::uint32_t>(1);
  for (double v : {1.0, 2.0, 3.0, 4.0, 5.0})
    record += Bytes(v);
  record += std::string(4, '\0') + Bytes(6.0) + Bytes(7.0) + Bytes(8.0) + Bytes(9.0f);
  record += static_cast<char>(0x00);
  gps->Feed(BinaryMessage("DM", record));
  gps->GetBodyAPC(apc);
  EXPECT_EQ(apc.x, 7.0);
  EXPECT_EQ(apc.y, 8.0);
  EXPECT_EQ(apc.z, 9.0);
  gps->Feed(gnsstest::DozerNavMessage("Dn", body));
  gps->GetBodyAPC(apc);
  EXPECT_EQ(apc.z, 4430000.75);
}

TEST_F(GPSMachineMessages, TheBodyPhaseCentreIsReadWholeWhileRecordsArrive)
{
  // Each body record carries three equal components: a reader never sees two records mixed.
  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::thread reader([&] {
    while (!stop.load()) {
      geo_vector apc{};
      gps->GetBodyAPC(apc);
      if (apc.x != JGPS_UnsetDouble && (apc.x != apc.y || apc.y != apc.z))
        mixed.fetch_add(1);
    }
  });
  SimDozerNav body;
  for (int i = 1; i <= 200; ++i) {
    body.X = body.Y = body.Z = 6.4e6 + i;
    gps->Feed(gnsstest::DozerNavMessage("Dn", body));
  }
  stop.store(true);
  reader.join();
  EXPECT_EQ(mixed.load(), 0);
  geo_vector apc{};
  gps->GetBodyAPC(apc);
  EXPECT_EQ(apc.x, 6.4e6 + 200);
}

TEST_F(GPSMachineMessages, MachineInformationScalesAndKeepsTheCalibrationMap)
{
  std::string record;
  for (int i = 0; i < 12; ++i)
    record += Bytes<std::int16_t>(static_cast<std::int16_t>(1000 * (i + 1)));
  for (int i = 0; i < 4; ++i)
    record += Bytes<std::int16_t>(5000);
  record += "\x03\x02";
  record += Bytes<std::int16_t>(1500) + Bytes<std::int16_t>(-250) + Bytes<std::int16_t>(42);
  record += static_cast<char>(7); // blade type out of range
  record += static_cast<char>(4);
  record += Bytes<std::int16_t>(-125);
  record += "\x02\x01";
  ASSERT_EQ(record.size(), 46u);
  gps->Feed(BinaryMessage("DI", record));
  const GPSBladeValues v = gps->BladeValues();
  EXPECT_DOUBLE_EQ(v.Info.Vectors[3].z, 12.0);
  EXPECT_DOUBLE_EQ(v.Info.BodyValues[0], 0.5);
  EXPECT_DOUBLE_EQ(v.Info.BodyValues[4], 0.042);
  EXPECT_DOUBLE_EQ(v.Info.CuttingEdgeLength, 1.5);
  EXPECT_EQ(v.Info.BladeType, 0);
  EXPECT_EQ(v.PitchingRodDefaultLength, JGPS_UnsetDouble);
  double value = 0.0;
  ASSERT_TRUE(gps->GetVodozoriBladeCalibrationData(4, value));
  EXPECT_DOUBLE_EQ(value, -0.125);
  EXPECT_FALSE(gps->GetVodozoriBladeCalibrationData(5, value));
}

TEST(GPSLevelCompass, TiltValuesNeedAnAntennaWithATiltUnit)
{
  XMLGPS record;
  record.Name = L"Body";
  auto file = MachineFileWith(record);
  TestGPS gps(L"Body", *file, nullptr);
  gps.ForceState(COMMS_CONNECTED);
  gps.Feed(gnsstest::LevelCompassMessage(0x80, 0.3f, 0.0f, 0.0f, 95));
  const bool tiltUnit = gps.PrimaryAntenna() && gps.PrimaryAntenna()->HasIntegratedTiltFunction();
  EXPECT_EQ(gps.ELCIsTiltCalibrationNeeded(), tiltUnit);
  gps.ForceState(COMMS_DISCONNECTED);
}

// The level and compass readings as the receiver's getters give them: unset until a reading of an
// antenna with a tilt unit arrives, then that reading's rotations, magnitude and flags.
TEST(GPSLevelCompass, GettersGiveTheLastReadingOfATiltUnit)
{
  XMLGPS record;
  record.Name = L"Body";
  record.Antenna.Type = L"Halvex Wanbrel";
  auto file = MachineFileWith(record);
  TestGPS gps(L"Body", *file, nullptr);
  ASSERT_TRUE(gps.PrimaryAntenna() && gps.PrimaryAntenna()->HasIntegratedTiltFunction());
  EXPECT_EQ(gps.GetELCTiltRotX(), JGPS_UnsetDouble);
  EXPECT_EQ(gps.GetELCTiltRotY(), JGPS_UnsetDouble);
  EXPECT_EQ(gps.GetELCTiltRotZ(), JGPS_UnsetDouble);
  EXPECT_EQ(gps.GetELCTiltMagnitude(), JGPS_UnsetInt);
  EXPECT_EQ(gps.GetELCTiltFlags(), JGPS_UnsetInt);
  gps.ForceState(COMMS_CONNECTED);
  gps.Feed(gnsstest::LevelCompassMessage(0x40, 0.25f, -0.125f, 1.5f, 95));
  EXPECT_DOUBLE_EQ(gps.GetELCTiltRotX(), 0.25);
  EXPECT_DOUBLE_EQ(gps.GetELCTiltRotY(), -0.125);
  EXPECT_DOUBLE_EQ(gps.GetELCTiltRotZ(), 1.5);
  EXPECT_EQ(gps.GetELCTiltMagnitude(), 95);
  EXPECT_EQ(gps.GetELCTiltFlags(), 0x40);
  gps.ForceState(COMMS_DISCONNECTED);
}

} // namespace gps_machine_messages_test
