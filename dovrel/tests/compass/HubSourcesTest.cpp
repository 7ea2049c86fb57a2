// The sensor hub's sources of headings and slopes against the test hub on loopback: the hub-fed
// compass on the true-north sensor (the tilt scale, offline without a sensor, the reading
// thread restarted by a machine-file update) and the inclinometer slope sensor as an observer
// of a hub attitude sensor (the axis it reports, its observer records across switches).
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/APSSlopeSensor.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "dovrel/vendrak/TnrCompass.h"
#include "dovrel/vendrak/TrueNorthSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "testsupport/NoNumbers.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace hubsourcestest {
namespace {

using testsupport::RepeatUntil;
using vendrak::CSensorFactory;
using vendrak::SensorInfo;
using vendraktest::DataFrame;
using vendraktest::Le;
using vendraktest::TestHub;

constexpr std::chrono::seconds kPatience{20};
constexpr std::uint8_t kTrueNorthUid = 3;
constexpr std::uint8_t kInclinometerUid = 5;

// What the tests wait for is a reading thread's next step or a loopback datagram taken, which
// comes well within a millisecond: the condition is looked at again after 100 us, backing off.
template <class Condition> bool Await(Condition condition)
{
  return testsupport::WaitForQuickly(condition, kPatience);
}

class HubSourcesTest : public ::testing::Test {
protected:
  void TearDown() override
  {
    compass.reset();
    factory.reset();
  }
  void Start()
  {
    factory = vendraktest::ConnectedFactory(hub, dataPort, now, kPatience);
    ASSERT_NE(factory, nullptr);
  }
  // Two lists asked for in turn: the hub's table as it is now has been applied.
  void Refresh() { ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, kPatience)); }
  // Sends one frame; a frame sent again (same hub time) is dropped by the sensor as not newer,
  // so a test may repeat it until it was taken and still count one notification.
  void Send(std::uint16_t id, std::uint8_t uid, const vendraktest::Bytes& payload, bool again)
  {
    if (!again)
      ++timestamp;
    hub.SendData(dataPort, DataFrame(id, timestamp, uid, payload));
  }
  void SendTrueNorth(float tiltX, float tiltY, float x, float y, float z, bool again = false)
  {
    Send(vendrak::kTrueNorthDataId, kTrueNorthUid, Le().f32(tiltX).f32(tiltY).f32(x).f32(y).f32(z).bytes,
         again);
  }
  void SendAttitude(float pitch, float roll, std::uint32_t status, bool again)
  {
    Send(vendrak::kAttitudeDataId, kInclinometerUid, Le().f32(0.5f).f32(pitch).f32(roll).u32(status).bytes,
         again);
  }
  void MakeFile()
  {
    ASSERT_TRUE(file.ReadFromString(
        L"<HalvexMachinery><Machine name=\"M\"><Type>T</Type></Machine></HalvexMachinery>"));
    XMLMachine header;
    file.ExtractHeader(header, 0);
    XMLTnrCompass record;
    record.Type = L"Vendrak";
    record.InUse = true;
    record.Enabled = true;
    ASSERT_TRUE(file.CreateRecord(record, nullptr));
  }
  void MakeCompass()
  {
    MakeFile();
    vendrak::CTnrCompass::Settings settings;
    settings.NotificationWait = 50;
    auto lookup = vendrak::CTnrCompass::FactorySource(*factory);
    compass = std::make_unique<vendrak::CTnrCompass>(
        file,
        [this, lookup] {
          ++lookups;
          return lookup();
        },
        CSensorClock::System(), settings);
  }

  std::atomic<std::int64_t> now{1'700'000'000};
  std::uint64_t timestamp = 100;
  TestHub hub;
  std::uint16_t dataPort = vendraktest::FreeUdpPort();
  std::unique_ptr<CSensorFactory> factory;
  CXMLMachineFile file;
  std::atomic<int> lookups{0};
  std::unique_ptr<vendrak::CTnrCompass> compass;
};

} // namespace

TEST_F(HubSourcesTest, HubCompassTakesTheTrueNorthReadingsWithTheTiltScaled)
{
  Start();
  MakeCompass();
  EXPECT_FALSE(compass->Online()) << "no true-north sensor before the reading thread runs";
  ASSERT_TRUE(compass->OpenComms());
  ASSERT_TRUE(Await([&] { return lookups.load() == 1; }));
  EXPECT_FALSE(compass->Online()) << "the hub has not listed the sensor";

  // The sensor the compass asked for before the hub listed one becomes the listed one.
  hub.SetSensor(SensorInfo(kTrueNorthUid, true, vendrak::kCapTrueNorth, "tn", "", true));
  Refresh();
  ASSERT_TRUE(Await([&] { return compass->Online(); }));
  // Sent again every 20 ms until taken: a frame may come before the reading thread waits.
  ASSERT_TRUE(RepeatUntil([&] { SendTrueNorth(16384.0f, -8192.0f, 0.0f, 250.0f, 40.0f); },
                          [&] { return compass->GetMagY() == 250.0 && !compass->TakingReading(); }, kPatience,
                          std::chrono::milliseconds(20)));
  EXPECT_DOUBLE_EQ(std::tan(compass->GetPitch()), 0.5);
  EXPECT_DOUBLE_EQ(std::tan(compass->GetRoll()), -0.25);
  EXPECT_GT(compass->GetRawHeading(), 0.0) << "in use, enabled and online: a heading";
  EXPECT_EQ(std::wstring(compass->Identifier()), L"True North Compass");
}

TEST_F(HubSourcesTest, HubCompassIsOfflineWithoutATrueNorthSensor)
{
  Start();
  MakeFile();
  std::atomic<int> asked{0};
  vendrak::CTnrCompass::Settings settings;
  settings.NotificationWait = 20;
  vendrak::CTnrCompass lonely(
      file,
      [&]() -> vendrak::CTrueNorthSensor* {
        ++asked;
        return nullptr;
      },
      CSensorClock::System(), settings);
  ASSERT_TRUE(lonely.OpenComms());
  ASSERT_TRUE(Await([&] { return asked.load() == 1; }));
  EXPECT_FALSE(lonely.Online());
  EXPECT_EQ(lonely.GetHeading(), 0.0);
  EXPECT_TRUE(lonely.CloseComms());
  EXPECT_FALSE(lonely.StoppedLate());
}

TEST_F(HubSourcesTest, AMachineFileUpdateRestartsTheReadingThread)
{
  hub.SetSensor(SensorInfo(kTrueNorthUid, true, vendrak::kCapTrueNorth, "tn", "", true));
  Start();
  Refresh();
  MakeCompass();
  ASSERT_TRUE(compass->OpenComms());
  ASSERT_TRUE(compass->OpenComms()) << "a second open keeps the running thread";
  ASSERT_TRUE(Await([&] { return compass->Online(); }));
  EXPECT_EQ(lookups.load(), 1);
  vendrak::CTrueNorthSensor* sensor = factory->GetTrueNorthSensor(kTrueNorthUid, false);
  ASSERT_NE(sensor, nullptr);
  const HANDLE before = sensor->GetDataEventHandle();
  EXPECT_NE(before, nullptr) << "the reading thread waits on the sensor's data event";

  compass->UpdateParametersFromXML(file);
  ASSERT_TRUE(Await([&] { return lookups.load() == 2; })) << "a new reading thread";
  ASSERT_TRUE(Await([&] { return compass->Online(); }));
  ASSERT_TRUE(RepeatUntil([&] { SendTrueNorth(0.0f, 0.0f, 120.0f, -60.0f, 10.0f); },
                          [&] { return compass->GetMagX() == 120.0 && !compass->TakingReading(); }, kPatience,
                          std::chrono::milliseconds(20)));

  compass->CloseComms();
  EXPECT_FALSE(compass->Online()) << "closed: the sensor is forgotten";
  EXPECT_EQ(sensor->GetDataEventHandle(), nullptr) << "the thread handed its event back";
  EXPECT_FALSE(compass->StoppedLate());
}

namespace {

// The slope sensors of one hub inclinometer, with the change events they signal.
class InclinometerSlopeTest : public HubSourcesTest {
protected:
  void SetUp() override
  {
    hub.SetSensor(SensorInfo(kInclinometerUid, true, vendrak::kCapAttitude, "incl", "acs80", true, 7));
    Start();
    Refresh();
    inclinometer = factory->GetAttitudeSensor(kInclinometerUid, false);
    ASSERT_NE(inclinometer, nullptr);
    baseData = inclinometer->DataEvent().HandlerCount();
    baseOnline = inclinometer->OnlineEvent().HandlerCount();
  }
  // Sends attitude frames until the sensor has taken one with this pitch: the frame is sent
  // at once and again (the same hub time) every 20 ms, and looked for after 100 us, backing off.
  void Feed(float pitch, float roll, std::uint32_t status)
  {
    SendAttitude(pitch, roll, status, false);
    ASSERT_TRUE(RepeatUntil([&] { SendAttitude(pitch, roll, status, true); },
                            [&] {
                              // Read into copies: the frame sent again must keep this roll.
                              float gotPitch = 0, gotRoll = 0;
                              return inclinometer->GetPitchRoll(gotPitch, gotRoll) ==
                                         ((status & 0x3000) == 0x3000) &&
                                     (gotPitch == pitch || (std::isnan(gotPitch) && std::isnan(pitch)));
                            },
                            kPatience, std::chrono::milliseconds(20)));
  }

  vendrak::CAttitudeSensor* inclinometer = nullptr;
  std::size_t baseData = 0, baseOnline = 0;
};

bool Signalled(HANDLE event)
{
  return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

} // namespace

TEST_F(InclinometerSlopeTest, EachAxisReportsItsAngleWhenValid)
{
  const struct {
    const char* name;
    SlopeSensorAxis axis;
    std::uint32_t status; // bit 12 pitch valid, bit 13 roll valid
    bool reports;
    double expected;
  } cases[] = {
      {"main slope: the pitch", SLOPE_AXIS_MAIN, 0x3000, true, 0.125},
      {"cross slope: the roll negated", SLOPE_AXIS_CROSS, 0x3000, true, 0.25},
      {"no axis: nothing", SLOPE_AXIS_NONE, 0x3000, false, 0},
      {"main slope without a valid pitch", SLOPE_AXIS_MAIN, 0x2000, false, 0},
      {"cross slope without a valid roll", SLOPE_AXIS_CROSS, 0x1000, false, 0},
  };
  for (const auto& c : cases) {
    CAPSSlopeSensor sensor(nullptr, L"Incl", c.axis);
    HANDLE change = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    sensor.SetChangeEvent(change);
    sensor.NewSlope(-1.0);
    ::ResetEvent(change);
    // Frames of the case before are all taken before the sensor attaches.
    Feed(0.875f, 0.875f, 0x3000);
    sensor.ChangeInclinometer(inclinometer);
    Feed(0.125f, -0.25f, c.status);
    // The notification follows the values it carries: wait for the slope, or for a later frame
    // having been taken when nothing is to come.
    if (c.reports) {
      ASSERT_TRUE(Await([&] {
        double slope = 0;
        return sensor.GetSlope(slope) && slope == c.expected;
      })) << c.name;
      // The sensor stores the slope before it signals: a reader that saw the slope waits for the
      // signal that follows it.
      EXPECT_TRUE(Await([&] { return Signalled(change); })) << c.name;
    } else {
      Feed(0.5f, 0.5f, c.status);
      double slope = 0;
      sensor.GetSlope(slope);
      EXPECT_EQ(slope, -1.0) << c.name;
      EXPECT_FALSE(Signalled(change)) << c.name;
    }
    sensor.ClearInclinometer();
    sensor.RemoveChangeEvent();
    ::CloseHandle(change);
  }
}

TEST_F(InclinometerSlopeTest, AnAngleThatIsNoNumberKeepsTheLastSlope)
{
  for (const SlopeSensorAxis axis : {SLOPE_AXIS_MAIN, SLOPE_AXIS_CROSS}) {
    for (const float bad : testsupport::kNoNumbers<float>) {
      SCOPED_TRACE(testing::Message() << "axis " << int(axis) << " angle " << bad);
      CAPSSlopeSensor sensor(nullptr, L"Incl", axis);
      sensor.ChangeInclinometer(inclinometer);
      Feed(0.125f, -0.125f, 0x3000);
      ASSERT_TRUE(Await([&] {
        double slope = 0;
        return sensor.GetSlope(slope) && slope == 0.125;
      }));
      // Both angles flagged valid; a frame flagged invalid after it shows its notification ran.
      Feed(bad, bad, 0x3000);
      Feed(0.5f, 0.5f, 0);
      double slope = 0;
      EXPECT_TRUE(sensor.GetSlope(slope));
      EXPECT_EQ(slope, 0.125);
      sensor.ClearInclinometer();
    }
  }
}

TEST_F(InclinometerSlopeTest, ObserverRecordsFollowTheSensorItWatches)
{
  hub.SetSensor(SensorInfo(kInclinometerUid + 1, true, vendrak::kCapAttitude, "second", "acs80", true, 8));
  Refresh();
  vendrak::CAttitudeSensor* second = factory->GetAttitudeSensor(kInclinometerUid + 1, false);
  ASSERT_NE(second, nullptr);
  const std::size_t secondBase = second->DataEvent().HandlerCount();
  {
    CAPSSlopeSensor sensor(nullptr, L"Incl", SLOPE_AXIS_MAIN);
    sensor.ChangeInclinometer(inclinometer);
    sensor.ChangeInclinometer(inclinometer);
    EXPECT_EQ(inclinometer->DataEvent().HandlerCount(), baseData + 1) << "one record after two attaches";
    EXPECT_EQ(inclinometer->OnlineEvent().HandlerCount(), baseOnline + 1);

    sensor.ChangeInclinometer(second);
    EXPECT_EQ(inclinometer->DataEvent().HandlerCount(), baseData) << "none left on the first";
    EXPECT_EQ(inclinometer->OnlineEvent().HandlerCount(), baseOnline);
    EXPECT_EQ(second->DataEvent().HandlerCount(), secondBase + 1);

    sensor.ChangeInclinometer(static_cast<vendrak::CAttitudeSensor*>(nullptr));
    EXPECT_EQ(second->DataEvent().HandlerCount(), secondBase);
    EXPECT_EQ(sensor.HubSensor(), nullptr);
    sensor.NewSlope(-1.0);
    Feed(0.3f, 0.0f, 0x3000);
    double slope = 0;
    sensor.GetSlope(slope);
    EXPECT_EQ(slope, -1.0) << "nothing attached, nothing reported";

    sensor.ChangeInclinometer(inclinometer);
  }
  EXPECT_EQ(inclinometer->DataEvent().HandlerCount(), baseData)
      << "destroyed while attached: records removed";
  EXPECT_EQ(inclinometer->OnlineEvent().HandlerCount(), baseOnline);
}

TEST_F(InclinometerSlopeTest, KeepsNoOffsetAndOpensNothing)
{
  auto* legacy = reinterpret_cast<CAPSInclinometer*>(0x10);
  CAPSSlopeSensor sensor(legacy, L"MAIN SLOPE", SLOPE_AXIS_MAIN);
  EXPECT_EQ(std::wstring(sensor.Identifier()), L"Brelnik");
  EXPECT_TRUE(sensor.SetOffset(0.5));
  EXPECT_EQ(sensor.GetOffset(false), 0.0);
  EXPECT_TRUE(sensor.OpenComms());
  EXPECT_TRUE(sensor.PassiveSlopeUpdate());
  EXPECT_FALSE(sensor.CanSetSlope());
  EXPECT_EQ(sensor.GetAdjustmentDlg(nullptr, nullptr, 0), nullptr);
  // A legacy handle alone reports nothing; its owner pushes the slope.
  sensor.CanOpenDataUpdate();
  sensor.NewSlope(0.02);
  double slope = 0;
  EXPECT_TRUE(sensor.GetSlope(slope));
  EXPECT_EQ(slope, 0.02);
  sensor.ChangeInclinometer(inclinometer);
  EXPECT_EQ(sensor.LegacyInclinometer(), legacy) << "attaching a hub sensor keeps the handle";
  sensor.ChangeInclinometer(static_cast<CAPSInclinometer*>(nullptr));
  EXPECT_EQ(sensor.HubSensor(), nullptr);
  EXPECT_EQ(inclinometer->DataEvent().HandlerCount(), baseData);
  sensor.ChangeName(L"Renamed");
  EXPECT_EQ(std::wstring(sensor.Name()), L"Renamed");
}

} // namespace hubsourcestest
