// The elevating scraper on the sensor hub (the test hub on loopback, the process's hub factory on
// the test's clock): with the hub as sensor input the bowl's cross- and main-slope sensors are
// the hub-fed ones on the file's inclinometer, which gets the record's filter level and
// orientation with the scraper's tilt offsets; the inclinometer's attitude frames become the
// bowl's slopes (the cross slope is the roll negated, the main slope the pitch).
#include "rigvane/tests/haul/ElevatingScraperTestSupport.h"

#include "dovrel/implements/Scraper.h"
#include "dovrel/slope/APSSlopeSensor.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

namespace elevating_scraper_hub_test {

using namespace elevatingscrapertest;

constexpr auto kPatience = std::chrono::seconds(30);
constexpr std::uint8_t kUid = 11;
constexpr DWORD kNode = 4;

class ElevatingScraperOnTheHub : public testing::Test {
protected:
  void SetUp() override
  {
    vendrak::InclinometerConfig config;
    config.nodeId = kNode;
    config.serialNumber = 777;
    config.filterLevel = 2.0f;
    config.orientation = 1;
    config.pitchOffset = 0.0f;
    config.rollOffset = 0.0f;
    hub.SetInclinometerConfig(kUid, config);
    hub.SetSensor(vendrak::SensorInfo(kUid, true, vendrak::kCapAttitude, "bowl", "do1", true,
                                      static_cast<std::uint8_t>(kNode)));
    // A factory of its own on the test's clock, whatever an earlier test left.
    if (vendrak::CSensorFactory::HasInstance())
      vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings(vendraktest::FastSettings(now));
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    dataPort = vendraktest::FreeUdpPort();
    ASSERT_TRUE(factory.UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          if (hub.CountOf(vendrak::kCmdAddNewSensors) > 0)
            return true;
          now += 1;
          return false;
        },
        kPatience, std::chrono::milliseconds(50)));
    ASSERT_TRUE(vendraktest::RefreshSensorList(factory, kPatience));
    ASSERT_NE(Inclinometer(), nullptr);

    Choices choices;
    choices.sensor = L"Vendrak";
    file = ScraperFile(choices);
    XMLInclinometer entry;
    entry.NodeID = kNode;
    entry.Type = L"do1";
    entry.SerialNumber = 777;
    entry.FilterLevel = 6.0;
    entry.Orientation = 3;
    ASSERT_TRUE(file->CreateRecord(entry));
    XMLTiltOffset tilt;
    tilt.Name = CElevatingScraper::kTiltSensorName;
    tilt.Pitch = 0.01;
    tilt.Roll = -0.02;
    ASSERT_TRUE(file->CreateRecord(tilt));
    // The file's hub is the test's: reading the file keeps the factory's link as it is.
    XMLVendrak link;
    link.IpAddr = L"127.0.0.1";
    link.TcpPort = hub.ControlPort();
    link.UdpPort = dataPort;
    ASSERT_TRUE(file->CreateRecord(link));
    scraper = MakeScraper(*file);
  }
  void TearDown() override
  {
    scraper.reset();
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }
  vendrak::CInclinometerSensor* Inclinometer()
  {
    return vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(
        static_cast<std::uint8_t>(kNode));
  }
  // One attitude frame of the inclinometer (pitch and roll valid) to the factory's data port.
  void Send(float pitch, float roll)
  {
    hub.SendData(dataPort,
                 vendraktest::DataFrame(vendrak::kAttitudeDataId, ++time, kUid,
                                        vendraktest::Le().f32(0).f32(pitch).f32(roll).u32(0x3000).bytes));
  }

  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::atomic<std::int64_t> now{1000};
  std::uint64_t time = 0;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CElevatingScraper> scraper;
};

TEST_F(ElevatingScraperOnTheHub, TheBowlTakesItsSlopesFromTheFilesInclinometer)
{
  CSlopeSensor* cross = scraper->Bowl()->CrossSlopeSensor();
  CSlopeSensor* main = scraper->Bowl()->MainSlopeSensor();
  ASSERT_EQ(cross, scraper->HubCrossSlopeSensor());
  ASSERT_EQ(main, scraper->HubMainSlopeSensor());
  EXPECT_EQ(scraper->HubCrossSlopeSensor()->HubSensor(), Inclinometer());
  EXPECT_EQ(scraper->HubMainSlopeSensor()->HubSensor(), Inclinometer());

  // The record's filter level and orientation and the scraper's tilt offsets reach the hub.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        now += 1;
        const auto record = hub.InclinometerConfigOf(kUid);
        return record && record->filterLevel && *record->filterLevel == 6.0f && record->orientation &&
               *record->orientation == 3 && record->pitchOffset && *record->pitchOffset == 0.01f &&
               record->rollOffset && *record->rollOffset == -0.02f;
      },
      kPatience, std::chrono::milliseconds(20)))
      << "the hub's record did not take the scraper's configuration";

  const struct {
    float pitch, roll;
  } frames[] = {{0.05f, -0.02f}, {-0.03f, 0.04f}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.pitch);
    Send(f.pitch, f.roll);
    double crossSlope = 0.0, mainSlope = 0.0;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          return cross->GetSlope(crossSlope) && main->GetSlope(mainSlope) &&
                 std::abs(crossSlope + f.roll) < 1e-6 && std::abs(mainSlope - f.pitch) < 1e-6;
        },
        kPatience))
        << "the bowl's slopes are " << crossSlope << " and " << mainSlope;
  }
}

} // namespace elevating_scraper_hub_test
