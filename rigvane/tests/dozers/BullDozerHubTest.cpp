// A dozer on the sensor hub: the blade inclinometer of its file gets the record's filter level and
// orientation and the dozer's own tilt offsets (not the record's offsets), and later only what
// when something changed; the hub's sensors are taken out of 2D mode. Against the test hub on loopback, with
// the process's hub factory.
#include "rigvane/tests/dozers/BullDozerTestSupport.h"

#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {


constexpr auto kDozerHubPatience = std::chrono::seconds(30);
constexpr std::uint8_t kDozerHubInclinometerUid = 9;
constexpr DWORD kDozerHubInclinometerNode = 3;

class BullDozerOnTheHub : public testing::Test {
protected:
  void SetUp() override
  {
    vendrak::InclinometerConfig record;
    record.nodeId = kDozerHubInclinometerNode;
    record.serialNumber = 4242;
    record.filterLevel = 5.0f;
    record.orientation = 16;
    record.pitchOffset = 0.0f;
    record.rollOffset = 0.0f;
    hub.SetInclinometerConfig(kDozerHubInclinometerUid, record);
    hub.SetSensor(vendrak::SensorInfo(kDozerHubInclinometerUid, true, vendrak::kCapAttitude, "blade", "do1", true,
                                      static_cast<std::uint8_t>(kDozerHubInclinometerNode)));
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
        kDozerHubPatience, std::chrono::milliseconds(50)));
    ASSERT_TRUE(vendraktest::RefreshSensorList(factory, kDozerHubPatience));
    ASSERT_NE(factory.GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(kDozerHubInclinometerNode)), nullptr);
  }
  void TearDown() override
  {
    dozer.reset();
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }

  // A dozer whose sensor input is the hub, with the blade inclinometer's record and its tilt
  // offsets in the file.
  void MakeHubDozer(double pitch, double roll)
  {
    dozertest::DozerFileSpec spec;
    spec.sensorInput = L"Vendrak";
    file = dozertest::DozerFile(spec);
    XMLInclinometer entry;
    entry.NodeID = kDozerHubInclinometerNode;
    entry.Type = L"do1";
    entry.SerialNumber = 4242;
    entry.FilterLevel = 4.0;
    entry.Orientation = 7;
    entry.PitchOffset = 0.5; // the record's own offsets are not the ones sent
    entry.RollOffset = 0.5;
    file->CreateRecord(entry);
    XMLTiltOffset tilt;
    tilt.Name = L"TiltSensor";
    tilt.Pitch = pitch;
    tilt.Roll = roll;
    file->CreateRecord(tilt);
    // The file's hub is the test's: reading the file keeps the factory's link as it is.
    XMLVendrak link;
    link.IpAddr = L"127.0.0.1";
    link.TcpPort = hub.ControlPort();
    link.UdpPort = dataPort;
    file->CreateRecord(link);
    dozer = dozertest::MakeDozer(*file);
  }
  vendrak::CInclinometerSensor* InclinometerOnHub()
  {
    return vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(
        static_cast<std::uint8_t>(kDozerHubInclinometerNode));
  }
  std::optional<vendrak::InclinometerConfig> HubRecord() const
  {
    return hub.InclinometerConfigOf(kDozerHubInclinometerUid);
  }

  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::atomic<std::int64_t> now{1000};
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<dozertest::DozerUnderTest> dozer;
};

TEST_F(BullDozerOnTheHub, TheBladeInclinometerGetsFilterOrientationAndTheDozersTiltOffsetsThenOnlyChanges)
{
  MakeHubDozer(0.02, -0.03);
  EXPECT_FALSE(vendrak::CSensorFactory::Instance().Is2DMode());
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        const auto record = HubRecord();
        return record && record->filterLevel && *record->filterLevel == 4.0f && record->orientation &&
               *record->orientation == 7 && record->pitchOffset && *record->pitchOffset == 0.02f &&
               record->rollOffset && *record->rollOffset == -0.03f;
      },
      kDozerHubPatience))
      << "the hub's record did not take the dozer's configuration";

  // Asked again with nothing changed: nothing is written.
  hub.ClearRequests();
  dozer->SetupSlopeSensor(L"Vendrak");
  EXPECT_EQ(hub.CountOf(vendrak::kCmdSetInclinometerConfig), 0u);

  // A new roll offset: one record, which carries it.
  dozer->SetTiltOffsets(0.02, -0.05);
  dozer->SetupSlopeSensor(L"Vendrak");
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        // The factory's link runs on the test's seconds clock: it moves on while the test waits.
        now += 1;
        return hub.CountOf(vendrak::kCmdSetInclinometerConfig) >= 1;
      },
      kDozerHubPatience, std::chrono::milliseconds(20)))
      << "the changed roll offset was not written; the sensor holds roll "
      << InclinometerOnHub()->GetRollOffset() << ", the hub is " << (hub.Connected() ? "" : "not ")
      << "connected and had " << hub.Requests().size() << " requests";
  const vendraktest::TestHub::Request sent = hub.RequestsOf(vendrak::kCmdSetInclinometerConfig).front();
  ASSERT_TRUE(sent.inclinometer);
  ASSERT_TRUE(sent.inclinometer->rollOffset);
  EXPECT_EQ(*sent.inclinometer->rollOffset, -0.05f);
  if (sent.inclinometer->pitchOffset) {
    EXPECT_EQ(*sent.inclinometer->pitchOffset, 0.02f);
  }
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        const auto record = HubRecord();
        return record && record->rollOffset && *record->rollOffset == -0.05f;
      },
      kDozerHubPatience));
}

TEST_F(BullDozerOnTheHub, AnotherSensorInputSendsNothingToTheInclinometer)
{
  dozertest::DozerFileSpec spec;
  spec.sensorInput = L"Kordel";
  file = dozertest::DozerFile(spec);
  XMLInclinometer entry;
  entry.NodeID = kDozerHubInclinometerNode;
  entry.FilterLevel = 4.0;
  file->CreateRecord(entry);
  hub.ClearRequests();
  dozer = dozertest::MakeDozer(*file);
  EXPECT_EQ(hub.CountOf(vendrak::kCmdSetInclinometerConfig), 0u);
}

} // namespace
