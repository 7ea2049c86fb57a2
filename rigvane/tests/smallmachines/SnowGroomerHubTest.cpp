// A snow groomer on the sensor hub: its body, boom and blade attitude sensors are the hub's
// inclinometers on the nodes its record names, only for the hub's sensor input; the hub's sensors
// are taken out of 2D mode. Against the test hub on loopback, with the process's hub factory.
#include "rigvane/tests/smallmachines/SnowGroomerTestSupport.h"

#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace groomer_hub_test {

using namespace groomertest;

constexpr auto kPatience = std::chrono::seconds(30);

// The hub's inclinometers: unit id, node, model.
struct HubInclinometer {
  std::uint8_t uid;
  std::uint8_t node;
  const char* model;
};
constexpr HubInclinometer kInclinometers[] = {{9, 3, "acs80"}, {10, 4, "acs360"}, {11, 5, "do1"}};

class SnowGroomerOnTheHub : public testing::Test {
protected:
  void SetUp() override
  {
    for (const HubInclinometer& entry : kInclinometers)
      hub.SetSensor(vendrak::SensorInfo(entry.uid, true, vendrak::kCapAttitude, "groomer", entry.model, true,
                                        entry.node));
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
    for (const HubInclinometer& entry : kInclinometers)
      ASSERT_NE(factory.GetInclinometerSensorByNodeID(entry.node), nullptr) << int(entry.node);
  }
  void TearDown() override
  {
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }

  // A groomer whose record names the body, boom and blade nodes, with the given sensor input.
  std::unique_ptr<TestGroomer> MakeGroomer(const CString& sensorInput, DWORD body, DWORD boom, DWORD blade)
  {
    GroomerFileSpec spec;
    spec.sensorInput = sensorInput;
    XMLSnowGroomer record;
    record.BodySensor.NodeID = body;
    record.BoomSensor.NodeID = boom;
    record.BladeSensor.NodeID = blade;
    spec.record = record;
    file = GroomerFile(spec);
    // The file's hub is the test's: reading the file keeps the factory's link as it is.
    XMLVendrak link;
    link.IpAddr = L"127.0.0.1";
    link.TcpPort = hub.ControlPort();
    link.UdpPort = dataPort;
    file->CreateRecord(link);
    return std::make_unique<TestGroomer>(kGroomerName, *file);
  }
  vendrak::CAttitudeSensor* OnNode(std::uint8_t node)
  {
    return vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(node);
  }

  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::atomic<std::int64_t> now{1000};
  std::unique_ptr<CXMLMachineFile> file;
};

TEST_F(SnowGroomerOnTheHub, TheRecordsNodesNameTheAttitudeSensorsOnlyForTheHubsSensorInput)
{
  struct Case {
    const wchar_t* sensorInput;
    DWORD body, boom, blade;
    int expectBody, expectBoom, expectBlade; // the node found, -1 for none
  };
  const Case cases[] = {
      {L"Vendrak", 3, 4, 5, 3, 4, 5},
      {L"Vendrak", 5, 3, 4, 5, 3, 4},
      // A node the hub does not have, none stored, or one beyond a node's range: none.
      {L"Vendrak", 7, 4294967295u, 259, -1, -1, -1},
      {L"None", 3, 4, 5, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensorInput).GetString() << " " << c.body << " " << c.boom << " "
                                    << c.blade);
    auto groomer = MakeGroomer(c.sensorInput, c.body, c.boom, c.blade);
    const auto expected = [&](int node) { return node < 0 ? nullptr : OnNode(static_cast<std::uint8_t>(node)); };
    EXPECT_EQ(groomer->BodyAttitudeSensor(), expected(c.expectBody));
    EXPECT_EQ(groomer->BoomAttitudeSensor(), expected(c.expectBoom));
    EXPECT_EQ(groomer->BladeAttitudeSensor(), expected(c.expectBlade));
    if (CString(c.sensorInput) == L"Vendrak") {
      EXPECT_FALSE(vendrak::CSensorFactory::Instance().Is2DMode());
    }
  }
}

TEST_F(SnowGroomerOnTheHub, AHubSensorThatGoesOfflineTakesTheSecondarySensorsOffline)
{
  auto groomer = MakeGroomer(L"Vendrak", 3, 4, 5);
  ASSERT_NE(groomer->BladeAttitudeSensor(), nullptr);
  // Online as the hub lists them; the hub listing the blade's sensor offline takes it offline.
  EXPECT_TRUE(groomer->AllSensorsOnline());
  hub.SetSensor(vendrak::SensorInfo(11, true, vendrak::kCapAttitude, "groomer", "do1", false, 5));
  ASSERT_TRUE(vendraktest::RefreshSensorList(vendrak::CSensorFactory::Instance(), kPatience));
  ASSERT_TRUE(testsupport::WaitFor([&] { return !groomer->BladeAttitudeSensor()->IsOnline(); }, kPatience));
  EXPECT_FALSE(groomer->AllSensorsOnline());
}

} // namespace groomer_hub_test
