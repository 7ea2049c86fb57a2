// The hub's sensor objects on their own, without a factory: frames are handed to them as the data
// thread does, and every request they would send fails (there is no hub to ask).
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "platform/base/Handle.h"
#include "platform/base/Sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace sensorstest {

using vendraktest::Bytes;
using vendraktest::DataFrame;
using vendraktest::Le;

template <class S>
std::unique_ptr<S> Listed(std::uint64_t caps, const std::string& type = "", std::uint8_t uid = 3)
{
  return std::make_unique<S>(nullptr, vendrak::SensorInfo(uid, true, caps, "name", type, true));
}

void Feed(vendrak::CSensor& sensor, const Bytes& frame)
{
  sensor.DispatchFrame(static_cast<std::uint16_t>(frame[2] | frame[3] << 8), frame.data(), frame.size());
  const std::string name =
      "sensor-" + std::to_string(frame[2] | frame[3] << 8) + "-" + std::to_string(frame.size());
  vendraktest::Seed(name, frame);
  vendraktest::SeedDatagram(name, frame);
}

Bytes Attitude(std::uint64_t time, float heading, float pitch, float roll, std::uint32_t status)
{
  return DataFrame(1001, time, 3, Le().f32(heading).f32(pitch).f32(roll).u32(status).bytes);
}

// Counts the notifications of a sensor's two events.
struct Notified {
  int data = 0;
  int online = 0;
  bool lastOnline = false;
  void OnData(int&) { ++data; }
  void OnOnline(bool& state)
  {
    ++online;
    lastOnline = state;
  }
  void Watch(vendrak::CSensorInterface& sensor)
  {
    sensor.DataEvent().Attach(Observer1<Notified, int>(this, &Notified::OnData));
    sensor.OnlineEvent().Attach(Observer1<Notified, bool>(this, &Notified::OnOnline));
  }
};

// An auto-reset Win32 event the test owns.
class EventHandle {
public:
  EventHandle() : m_handle(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}
  ~EventHandle() { CloseHandle(m_handle); }
  HANDLE Get() const { return m_handle; }
  bool Signalled() const { return WaitForSingleObject(m_handle, 0) == WAIT_OBJECT_0; }

private:
  HANDLE m_handle;
};

} // namespace sensorstest

using namespace sensorstest;

TEST(HubSensors, AttitudeStatusWordDecidesValidity)
{
  struct Case {
    std::uint32_t status;
    int headingType;
    bool pitchValid;
    bool rollValid;
  };
  const Case cases[] = {{0x3500, 5, true, true},
                        {0x1000, 0, true, false},
                        {0x2F00, 15, false, true},
                        {0x0000, 0, false, false},
                        {0xFFFFC0FF, 0, false, false}};
  std::uint64_t time = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.status);
    auto sensor = Listed<vendrak::sensor::CAttitudeSensor>(vendrak::kCapAttitude);
    Feed(*sensor, Attitude(time++, 1.5f, 0.25f, -0.125f, c.status));
    float heading = 0, pitch = 9, roll = 9;
    EXPECT_EQ(sensor->GetHeading(heading), c.headingType);
    EXPECT_EQ(heading, 1.5f);
    EXPECT_EQ(sensor->GetHeadingType(), c.headingType);
    EXPECT_EQ(sensor->GetHeadingPitch(heading, pitch), c.headingType != 0 && c.pitchValid);
    EXPECT_EQ(sensor->GetHeadingRoll(heading, roll), c.headingType != 0 && c.rollValid);
    EXPECT_EQ(sensor->GetPitchRoll(pitch, roll), c.pitchValid && c.rollValid);
    EXPECT_EQ(pitch, 0.25f) << "the pair getters always write";
    float single = 9;
    EXPECT_EQ(sensor->GetPitch(single), c.pitchValid);
    EXPECT_EQ(single, c.pitchValid ? 0.25f : 9.0f) << "written only when valid";
    single = 9;
    EXPECT_EQ(sensor->GetRoll(single), c.rollValid);
    EXPECT_EQ(single, c.rollValid ? -0.125f : 9.0f);
    EXPECT_EQ(sensor->GetHeadingSigma(), 0.0f);
  }
}

TEST(HubSensors, RollCompensatedPitch)
{
  EXPECT_NEAR(vendrak::CAttitudeSensor::CalculateRollCompensatedPitch(0.1f, 0.2f), 0.10202, 1e-5);
  auto sensor = Listed<vendrak::sensor::CInclinometerSensor>(vendrak::kCapAttitude, "do1");
  Feed(*sensor, Attitude(5, 0, 0.1f, 0.2f, 0x1000)); // roll not valid
  EXPECT_NEAR(sensor->GetRollCompensatedPitch(), 0.10202f, 1e-5) << "computed whatever the validity";
  float pitch = 0;
  EXPECT_FALSE(sensor->GetRollCompensatedPitch(pitch));
  EXPECT_NEAR(pitch, 0.10202f, 1e-5);
  Feed(*sensor, Attitude(6, 0, 0.1f, 0.2f, 0x3000));
  EXPECT_TRUE(sensor->GetRollCompensatedPitch(pitch));
}

TEST(HubSensors, OnlyNewerMessagesAreTakenUntilTheSensorGoesOffline)
{
  auto sensor = Listed<vendrak::sensor::CAttitudeSensor>(vendrak::kCapAttitude);
  Notified notified;
  notified.Watch(*sensor);
  EventHandle dataHandle;
  sensor->SetDataEventHandle(dataHandle.Get());
  float pitch = 0;
  Feed(*sensor, Attitude(1000, 0, 0.5f, 0, 0x1000));
  EXPECT_TRUE(dataHandle.Signalled());
  Feed(*sensor, Attitude(1000, 0, 0.6f, 0, 0x1000)); // the same time
  Feed(*sensor, Attitude(999, 0, 0.7f, 0, 0x1000));  // older
  EXPECT_FALSE(dataHandle.Signalled());
  sensor->GetPitch(pitch);
  EXPECT_EQ(pitch, 0.5f);
  EXPECT_EQ(notified.data, 1);

  // Offline forgets the last time: the hub's clock may have restarted meanwhile.
  EventHandle onlineHandle;
  sensor->SetOnlineEventHandle(onlineHandle.Get());
  sensor->SetOffline();
  EXPECT_TRUE(onlineHandle.Signalled());
  EXPECT_EQ(notified.online, 1);
  EXPECT_FALSE(notified.lastOnline);
  EXPECT_EQ(sensor->GetLastTimestamp(), 0u);
  Feed(*sensor, Attitude(3, 0, 0.8f, 0, 0x1000));
  sensor->GetPitch(pitch);
  EXPECT_EQ(pitch, 0.8f);
  EXPECT_EQ(notified.data, 2);
}

// An attitude sensor that goes offline gives no valid angles until it reports again: a reader
// that asks without looking at the online state first must not take its last angles as a reading.
TEST(HubSensors, AttitudeGoesInvalidWhenOffline)
{
  auto attitude = Listed<vendrak::sensor::CAttitudeSensor>(vendrak::kCapAttitude);
  auto inclinometer = Listed<vendrak::sensor::CInclinometerSensor>(vendrak::kCapAttitude, "do1");
  const struct {
    const char* kind;
    vendrak::CAttitudeSensor* sensor;
    vendrak::CSensor& hub;
  } sensors[] = {{"attitude", attitude.get(), *attitude},
                 {"inclinometer", inclinometer.get(), *inclinometer}};
  for (const auto& [kind, sensor, hub] : sensors) {
    SCOPED_TRACE(kind);
    Feed(hub, Attitude(10, 1.5f, 0.25f, -0.125f, 0x3500));
    float heading = 0, pitch = 0, roll = 0;
    ASSERT_TRUE(sensor->GetPitchRoll(pitch, roll));
    hub.SetOffline();
    EXPECT_FALSE(sensor->IsOnline());
    EXPECT_FALSE(sensor->GetPitchRoll(pitch, roll));
    EXPECT_FALSE(sensor->GetPitch(pitch));
    EXPECT_FALSE(sensor->GetRoll(roll));
    EXPECT_FALSE(sensor->GetRollCompensatedPitch(pitch));
    EXPECT_FALSE(sensor->GetHeadingPitch(heading, pitch));
    EXPECT_FALSE(sensor->GetHeadingRoll(heading, roll));
    EXPECT_EQ(sensor->GetHeading(heading), 0);
    EXPECT_FALSE(sensor->IsHeadingValid());
    // Its next reading is valid again.
    Feed(hub, Attitude(1, 1.5f, 0.5f, -0.25f, 0x3500));
    EXPECT_TRUE(sensor->GetPitchRoll(pitch, roll));
    EXPECT_EQ(pitch, 0.5f);
    EXPECT_EQ(sensor->GetHeading(heading), 5);
  }
}

TEST(HubSensors, FramesTheSensorDoesNotTakeAreDropped)
{
  auto sensor = Listed<vendrak::sensor::CDirectionSensor>(0xFF); // the listed mask is replaced
  EXPECT_EQ(sensor->GetCaps(), vendrak::kCapDirection);
  EXPECT_EQ(sensor->DataMessageIds(), std::vector<std::uint16_t>{1005});
  EXPECT_EQ(sensor->StreamingState(), vendrak::CSensor::StreamNew);
  Feed(*sensor, DataFrame(1014, 9, 3, Le().f64(2.0).u32(0).bytes));
  EXPECT_EQ(sensor->StreamingState(), vendrak::CSensor::StreamNew) << "not even counted as data";
  EXPECT_TRUE(sensor->IsForward()) << "forward until a message says otherwise";
  Feed(*sensor, DataFrame(1005, 10, 3, {2}));
  EXPECT_EQ(sensor->StreamingState(), vendrak::CSensor::StreamArriving);
  EXPECT_FALSE(sensor->IsForward()) << "only 1 is forward";
  Feed(*sensor, DataFrame(1005, 11, 3, {1}));
  EXPECT_TRUE(sensor->IsForward());
  EXPECT_GT(sensor->LastUsed(), 0) << "a getter notes a use";

  vendrak::CSensor bare(nullptr, vendrak::SensorInfo(4, true, 0x3, "", "", true));
  EXPECT_TRUE(bare.DataMessageIds().empty());
  EXPECT_FALSE(bare.EnableDataFrames(true)) << "a sensor that takes nothing never streams";
}

TEST(HubSensors, SlopeTypesFollowTheType)
{
  struct Case {
    const char* type;
    vendrak::CAttitudeSensor::SlopeType pitch;
    vendrak::CAttitudeSensor::SlopeType roll;
  };
  using S = vendrak::CAttitudeSensor;
  const Case cases[] = {{"acs360", S::SlopeTwo, S::SlopeNone},
                        {"kelvrun", S::SlopeTwo, S::SlopeNone},
                        {"acs80", S::SlopeOne, S::SlopeTwo},
                        {"do1", S::SlopeOne, S::SlopeTwo},
                        {"", S::SlopeOne, S::SlopeTwo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto attitude = Listed<vendrak::sensor::CAttitudeSensor>(vendrak::kCapAttitude, c.type);
    auto inclinometer = Listed<vendrak::sensor::CInclinometerSensor>(vendrak::kCapAttitude, c.type);
    EXPECT_EQ(attitude->GetPitchType(), c.pitch);
    EXPECT_EQ(attitude->GetRollType(), c.roll);
    EXPECT_EQ(inclinometer->GetPitchType(), c.pitch);
    EXPECT_EQ(inclinometer->GetRollType(), c.roll);
  }
}

TEST(HubSensors, InclinometerTypesAndOrientations)
{
  struct Case {
    const char* type;
    unsigned orientation;
    bool accepted;
  };
  const Case cases[] = {{"do1", 23, true},      {"do1", 24, false},    {"acs360", 1, true},
                        {"acs360", 2, false},   {"kelvrun", 1, true},  {"kelvrun", 2, false},
                        {"acs80", 3, true},     {"acs80", 4, false},   {"kelvrund", 3, true},
                        {"kelvrund", 4, false}, {"brelnik", 0, false}, {"", 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(vendrak::CInclinometerSensor::IsValidOrientation(c.type, c.orientation), c.accepted)
        << c.type << " " << c.orientation;
  for (const char* type : {"do1", "acs360", "acs80", "kelvrun", "kelvrund"})
    EXPECT_TRUE(vendrak::CInclinometerSensor::IsValidType(type)) << type;
  for (const char* type : {"", "DO1", "acs", "brelnik", "halvex_gps"})
    EXPECT_FALSE(vendrak::CInclinometerSensor::IsValidType(type)) << type;
}

TEST(HubSensors, InclinometerSettersStoreFirstAndSendOnlyWhatTheTypeTakes)
{
  // Without a hub a record that is sent fails; one that needs no sending succeeds.
  auto acs360 = Listed<vendrak::sensor::CInclinometerSensor>(vendrak::kCapAttitude, "acs360");
  EXPECT_TRUE(acs360->SetOrientation(5, false)) << "5 is dropped for this type: nothing to send";
  EXPECT_EQ(acs360->GetOrientation(), 5u) << "the local value changes anyway";
  EXPECT_FALSE(acs360->SetOrientation(1, false)) << "1 is sent, and nobody answers";
  EXPECT_EQ(acs360->GetOrientation(), 1u) << "left ahead of the hub";
  EXPECT_TRUE(acs360->SetOrientation(1, false)) << "the value held: nothing to send";

  auto noUid =
      Listed<vendrak::sensor::CInclinometerSensor>(vendrak::kCapAttitude, "do1", vendrak::kNoSensorUID);
  EXPECT_TRUE(noUid->SetFilterLevel(2.5f, true)) << "a sensor without UID sends nothing";
  EXPECT_EQ(noUid->GetFilterLevel(), 2.5f);
  EXPECT_TRUE(noUid->SetFilterOrientationOffsets(1.0, 3, 0.25, -0.25));
  EXPECT_EQ(noUid->GetPitchOffset(), 0.25f);
  EXPECT_FALSE(noUid->SyncConfig()) << "nothing to read without a UID";

  vendrak::InclinometerConfig record;
  record.nodeId = 7;
  record.serialNumber = 99;
  record.filterLevel = 4.0f;
  record.weight = 12;
  vendrak::sensor::CInclinometerSensor fromFile(nullptr, record);
  EXPECT_EQ(fromFile.GetSensorID(), vendrak::kNoSensorUID);
  EXPECT_EQ(fromFile.GetNodeID(), 7);
  EXPECT_EQ(fromFile.GetCaps(), vendrak::kCapAttitude);
  EXPECT_FALSE(fromFile.IsOnline());
  EXPECT_EQ(fromFile.GetSerialNumber(), 99u);
  EXPECT_EQ(fromFile.GetFilterLevel(), 4.0f);
  EXPECT_EQ(fromFile.GetWeight(), 12u);
  EXPECT_EQ(fromFile.GetOrientation(), 0u) << "absent items leave the value";
  EXPECT_FALSE(fromFile.IsConfigSynchronised());
  record.nodeId = 8;
  record.filterLevel = 1.0f;
  fromFile.ApplyConfigIfSameNode(record);
  EXPECT_EQ(fromFile.GetFilterLevel(), 4.0f) << "another node's record";
}

TEST(HubSensors, TrueNorthValuesReachAnObserverUnchanged)
{
  auto sensor = Listed<vendrak::sensor::CTrueNorthSensor>(vendrak::kCapTrueNorth);
  struct Reader {
    vendrak::CTrueNorthSensor* sensor;
    float values[5] = {};
    void OnData(int&) { sensor->GetData(values[0], values[1], values[2], values[3], values[4]); }
  } reader{sensor.get()};
  sensor->DataEvent().Attach(Observer1<Reader, int>(&reader, &Reader::OnData));
  Feed(*sensor,
       DataFrame(1006, 1, 3, Le().f32(16384.0f).f32(-32768.0f).f32(0.1f).f32(-1e-7f).f32(12345.678f).bytes));
  EXPECT_EQ(reader.values[0], 16384.0f);
  EXPECT_EQ(reader.values[1], -32768.0f);
  EXPECT_EQ(reader.values[2], 0.1f);
  EXPECT_EQ(reader.values[3], -1e-7f);
  EXPECT_EQ(reader.values[4], 12345.678f);
  EXPECT_FALSE(sensor->IsEnabled()) << "no wish yet";
  sensor->SetEnabled(true);
  EXPECT_TRUE(sensor->IsEnabled());
  sensor->ClearEnabled();
  EXPECT_FALSE(sensor->IsEnabled());
}

TEST(HubSensors, AsphaltMasksOnTheHubPath)
{
  // Supported needs its bit in the supported mask; valid needs it in both masks.
  struct Case {
    std::uint32_t supported;
    std::uint32_t valid;
    bool compactionSupported, compactionValid, temperatureSupported, temperatureValid, frequencySupported;
  };
  const Case cases[] = {{0x03, 0x01, true, true, true, false, false},
                        {0x00, 0x01, false, false, false, false, false},
                        {0xFF, 0xFF, true, true, true, true, true}};
  std::uint64_t time = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.supported << "/" << c.valid);
    auto sensor = Listed<vendrak::sensor::CAsphaltCompactionSensor>(vendrak::kCapAsphaltCompaction);
    Feed(*sensor, DataFrame(1009, time++, 3,
                            Le().f32(140)
                                .f32(55)
                                .f32(42)
                                .f32(0.75f)
                                .f32(1.25f)
                                .u8(1)
                                .u32(c.supported)
                                .u32(c.valid)
                                .f32(120)
                                .f32(0.5f)
                                .bytes));
    bool valid = false, supported = false;
    EXPECT_EQ(sensor->GetCompaction(valid, supported), c.compactionValid ? 55.0f : 0.0f);
    EXPECT_EQ(supported, c.compactionSupported);
    EXPECT_EQ(valid, c.compactionValid);
    EXPECT_EQ(sensor->GetTemperature(valid, supported), c.temperatureValid ? 140.0f : 0.0f);
    EXPECT_EQ(supported, c.temperatureSupported);
    EXPECT_EQ(valid, c.temperatureValid);
    sensor->GetFrequency(valid, supported);
    EXPECT_EQ(supported, c.frequencySupported);
  }
}

TEST(HubSensors, AsphaltGoesInvalidWhenOffline)
{
  auto sensor = Listed<vendrak::sensor::CAsphaltCompactionSensor>(vendrak::kCapAsphaltCompaction);
  Notified notified;
  notified.Watch(*sensor);
  Feed(*sensor, DataFrame(1009, 50, 3,
                          Le().f32(140)
                              .f32(55)
                              .f32(42)
                              .f32(0.75f)
                              .f32(1.25f)
                              .u8(2)
                              .u32(0xFF)
                              .u32(0xFF)
                              .f32(120)
                              .f32(0.5f)
                              .bytes));
  bool valid = false, supported = false;
  EXPECT_EQ(sensor->GetRearTemperature(valid, supported), 120.0f);
  EXPECT_EQ(sensor->GetJump(valid, supported), 0.5f);
  EXPECT_FALSE(sensor->IsForward(valid, supported)) << "direction 2 is not forward";
  EXPECT_TRUE(valid);
  EXPECT_EQ(notified.data, 1);

  sensor->SetOffline();
  EXPECT_EQ(notified.data, 2) << "a consumer woken by the data event reads not valid";
  EXPECT_EQ(notified.online, 1);
  EXPECT_EQ(sensor->GetTemperature(valid, supported), 0.0f);
  EXPECT_FALSE(valid);
  EXPECT_TRUE(supported) << "supported flags stay";
  EXPECT_EQ(sensor->GetSpeed(valid, supported), 0.0f);
  EXPECT_FALSE(valid);
  Feed(*sensor,
       DataFrame(1009, 2, 3,
                 Le().f32(90).f32(55).f32(42).f32(0.75f).f32(1.25f).u8(1).u32(0xFF).u32(0xFF).bytes));
  EXPECT_EQ(sensor->GetTemperature(valid, supported), 90.0f) << "an older time is taken after going offline";
  EXPECT_EQ(sensor->GetRearTemperature(valid, supported), 120.0f)
      << "the short form keeps the optional values";
}

TEST(HubSensors, AmmannDistanceAndLaserWordsPassThrough)
{
  auto ammann = Listed<vendrak::sensor::CAmmannCompactionSensor>(vendrak::kCapAmmannCompaction);
  Feed(*ammann, DataFrame(1004, 1, 3, Le().u16(1).u16(65535).u16(300).u16(0x8000).u16(0x7FFF).bytes));
  std::uint16_t v1 = 0, v2 = 0, v3 = 0;
  std::int16_t v4 = 0, v5 = 0;
  ammann->GetData(v1, v2, v3, v4, v5);
  EXPECT_EQ(v1, 1);
  EXPECT_EQ(v2, 65535);
  EXPECT_EQ(v3, 300);
  EXPECT_EQ(v4, -32768);
  EXPECT_EQ(v5, 32767);

  auto distance = std::make_unique<vendrak::sensor::CDistanceSensor>(
      nullptr, vendrak::SensorInfo(9, true, vendrak::kCapDistance, "", "", true, 17));
  Feed(*distance, DataFrame(1014, 1, 9, Le().f64(3.125).u32(77).bytes));
  EXPECT_EQ(distance->GetDistance(), 3.125);
  EXPECT_EQ(distance->GetNodeID(), 17);

  auto laser = Listed<vendrak::sensor::CHobriskSensor>(vendrak::kCapHobrisk);
  Feed(*laser, DataFrame(1008, 1, 3, Le().u16(0x9F40).u16(0xF2A4).bytes));
  EXPECT_EQ(laser->GetHeightWord(), 0x9F40);
  EXPECT_EQ(laser->GetStatusWord(), 0xF2A4);
}

TEST(HubSensors, LaserReceiverWordsDecode)
{
  struct Case {
    std::uint16_t height;
    std::uint16_t status;
    bool onLaser;
    double metres;
    int strike;
  };
  const Case cases[] = {
      {0x1F40, 0x0000, true, 0.8, 5},     {0x3FFF, 0xA000, true, -0.0001, 0},
      {0x8000, 0x8000, false, 0.0, 11},   {0x5F40, 0x5000, true, 0.8, 12},
      {0x2000, 0xC000, true, -0.8192, 1}, {0x1FFF, 0xD000, true, 0.8191, 2},
      {0x0001, 0xE000, true, 0.0001, 3},  {0x0000, 0x1000, true, 0.0, 6},
      {0x0000, 0x2000, true, 0.0, 7},     {0x0000, 0x3000, true, 0.0, 8},
      {0x0000, 0x4000, true, 0.0, 9},     {0x0000, 0x6000, true, 0.0, 10},
      {0x0000, 0x7000, true, 0.0, 12},    {0x0000, 0x9000, true, 0.0, 12},
      {0x0000, 0xB000, true, 0.0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.height << " " << c.status);
    vendrak::HobriskData data;
    vendrak::DecodeHobrisk(c.height, c.status, data);
    EXPECT_EQ(data.onLaser, c.onLaser);
    EXPECT_NEAR(data.height, c.metres, 1e-12);
    EXPECT_EQ(data.strikePosition, c.strike);
  }

  vendrak::HobriskData flags;
  vendrak::DecodeHobrisk(0, 0xF2A4, flags);
  EXPECT_EQ(flags.strikePosition, vendrak::HobriskData::Upper1);
  EXPECT_EQ(flags.laserMode, 2) << "mode 3";
  EXPECT_EQ(flags.buzzer, 2) << "loud";
  EXPECT_EQ(flags.battery, 0) << "low";
  EXPECT_TRUE(flags.lcdOn);
  EXPECT_FALSE(flags.ledOn);
  EXPECT_FALSE(flags.highAlert);
  EXPECT_TRUE(flags.batteryLow);
  EXPECT_FALSE(flags.backlightOn);
  EXPECT_TRUE(flags.HasUsableHeight());
  vendrak::HobriskData backlight;
  vendrak::DecodeHobrisk(0x8000, 0x0C10, backlight);
  EXPECT_TRUE(backlight.backlightOn);
  EXPECT_TRUE(backlight.ledOn);
  EXPECT_FALSE(backlight.HasUsableHeight()) << "off the beam";
}

TEST(HubSensors, SatellitesInRadians)
{
  auto gps = std::make_unique<vendrak::sensor::CGPSPositionSensor>(
      nullptr,
      vendrak::SensorInfo(1, true, vendrak::kCapPosition | vendrak::kCapSatellites, "", "halvex_gps", true));
  EXPECT_EQ(gps->GetCaps(), 129u);
  EventHandle satellites;
  gps->SetChangeEvent(nullptr, satellites.Get());
  Feed(*gps,
       DataFrame(1003, 7, 1, Le().u8(2).u8(5).u8(30).u16(270).u8(1).u8(40).u8(0xFE).u16(0).u8(0).bytes));
  EXPECT_TRUE(satellites.Signalled());
  std::vector<gps_SatelliteData> list(5);
  gps->GetSatellites(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].number, 5);
  EXPECT_NEAR(list[0].elevation, 0.5236, 1e-4);
  EXPECT_NEAR(list[0].azimuth, 4.7124, 1e-4);
  EXPECT_TRUE(list[0].used);
  EXPECT_EQ(list[1].number, 40);
  EXPECT_NEAR(list[1].elevation, -0.0349, 1e-4);
  EXPECT_EQ(list[1].azimuth, 0.0);
  EXPECT_FALSE(list[1].used);

  auto noSatellites = std::make_unique<vendrak::sensor::CGPSPositionSensor>(
      nullptr, vendrak::SensorInfo(0, true, vendrak::kCapPosition, "", "halvex_gps", true));
  EXPECT_EQ(noSatellites->GetCaps(), 129u) << "both bits in every case";
  Feed(*noSatellites, DataFrame(1003, 7, 0, Le().u8(1).u8(5).u8(30).u16(270).u8(1).bytes));
  noSatellites->GetSatellites(list);
  EXPECT_TRUE(list.empty()) << "a sensor listed without satellites does not take them";
}

TEST(HubSensors, PositionStaysInTheMessageAndSignalsOncePerTime)
{
  auto gps = std::make_unique<vendrak::sensor::CGPSPositionSensor>(
      nullptr, vendrak::SensorInfo(1, true, vendrak::kCapPosition, "", "halvex_gps", true));
  std::uint64_t time = 9;
  double north = 1, east = 1, elevation = 1;
  float h = 1, v = 1;
  std::uint8_t fix = 9;
  ASSERT_TRUE(gps->GetPosition(time, north, east, elevation, h, v, fix))
      << "a registered message, no frame yet";
  EXPECT_EQ(time, 0u);
  EXPECT_EQ(north, 0.0);
  EXPECT_EQ(fix, 0);

  Notified notified;
  notified.Watch(*gps);
  const Bytes position = DataFrame(
      1000, 1000, 1, Le().f64(5000.5).f64(600.25).f64(12.75).f32(0.02f).f32(0.03f).u32(0x1234).bytes);
  Feed(*gps, position);
  Feed(*gps, position);
  EXPECT_EQ(notified.data, 1);
  ASSERT_TRUE(gps->GetPosition(time, north, east, elevation, h, v, fix));
  EXPECT_EQ(time, 1000u);
  EXPECT_EQ(north, 5000.5);
  EXPECT_EQ(east, 600.25);
  EXPECT_EQ(elevation, 12.75);
  EXPECT_EQ(h, 0.02f);
  EXPECT_EQ(v, 0.03f);
  EXPECT_EQ(fix, 0x34) << "the low byte";

  // The position's own time survives going offline.
  gps->SetOffline();
  Feed(*gps, DataFrame(1000, 999, 1, Le().f64(1).f64(2).f64(3).f32(0).f32(0).u32(0).bytes));
  EXPECT_EQ(notified.data, 1);
  EXPECT_EQ(gps->GetPositionTimestamp(), 1000u);
}

TEST(HubSensors, PrismMetadataSignalsOnlyItsOwnHandle)
{
  auto prism = std::make_unique<vendrak::sensor::CTotalStationPrismSensor>(
      nullptr, vendrak::SensorInfo(vendrak::kNoSensorUID, true, vendrak::kCapPosition, "", "ts_prism", true));
  EventHandle dataHandle;
  EventHandle metaHandle;
  prism->SetDataEventHandle(dataHandle.Get());
  prism->SetMetaDataEvent(metaHandle.Get());
  Feed(*prism, DataFrame(1013, 77, 255,
                         Le().f64(10.5)
                             .f64(20.25)
                             .f64(3.125)
                             .f32(1.6f)
                             .f32(87.5f)
                             .u32(80)
                             .u16(0x8001)
                             .f32(1.0f)
                             .f32(2.0f)
                             .u8(3)
                             .bytes));
  EXPECT_TRUE(metaHandle.Signalled());
  EXPECT_FALSE(dataHandle.Signalled()) << "a consumer waiting for positions is not woken";
  double a = 0, b = 0, c = 0;
  EXPECT_TRUE(prism->GetTSPosition(a, b, c));
  EXPECT_EQ(b, 20.25);
  double height = 0;
  prism->GetInstrumentHeight(height);
  EXPECT_EQ(height, 1.6f);
  std::uint64_t time = 0;
  float angle1 = 0, angle2 = 0, slope = 0;
  std::uint8_t status = 0;
  std::uint16_t errors = 0;
  prism->GetMetaData(time, angle1, angle2, slope, status, errors);
  EXPECT_EQ(time, 77u);
  EXPECT_EQ(angle2, 2.0f);
  EXPECT_EQ(slope, 87.5f);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(errors, 0x8001);
  int battery = 0;
  prism->GetBatteryLevel(battery);
  EXPECT_EQ(battery, 80);

  Feed(*prism, DataFrame(1000, 5, 255, Le().f64(1).f64(2).f64(3).f32(0).f32(0).u32(0).bytes));
  EXPECT_TRUE(dataHandle.Signalled());
  EXPECT_FALSE(metaHandle.Signalled());
  EXPECT_TRUE(prism->SwitchOn()) << "no UID: nothing is sent";
  EXPECT_TRUE(prism->SetFloatPairA(1.0f, 2.0f, true));
}
