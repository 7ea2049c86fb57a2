// What the machine families' sensor-hub tests share: the test hub on loopback listing the
// inclinometers a test gives, the process's hub factory linked to it on the test's clock (its
// sensor list read once), and the hub link record a machine file needs so that reading it keeps
// the factory's link as it is. The factory is destroyed at the end of each test.
#pragma once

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
#include <cstdint>
#include <vector>

namespace rigvanetest {

// One inclinometer the hub lists: unit id, node and model.
struct ListedInclinometer {
  std::uint8_t uid;
  std::uint8_t node;
  const char* model;
};

// The link record of `hub` with the data channel on `dataPort`: a machine read from a file that
// holds it keeps the factory's link to that hub (a hub machine's file without one points the
// factory at the default hub, dropping the test's link).
inline XMLVendrak TestHubLink(const vendraktest::TestHub& hub, std::uint16_t dataPort)
{
  XMLVendrak link;
  link.IpAddr = L"127.0.0.1";
  link.TcpPort = hub.ControlPort();
  link.UdpPort = dataPort;
  return link;
}

class HubFixture : public testing::Test {
protected:
  static constexpr auto kPatience = std::chrono::seconds(30);

  // Lists the inclinometers on the hub and links the factory to it; the factory then knows each.
  void StartHub(const std::vector<ListedInclinometer>& inclinometers, const char* owner)
  {
    for (const ListedInclinometer& entry : inclinometers)
      hub.SetSensor(vendrak::SensorInfo(entry.uid, true, vendrak::kCapAttitude, owner, entry.model, true, entry.node));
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
    for (const ListedInclinometer& entry : inclinometers)
      ASSERT_NE(factory.GetInclinometerSensorByNodeID(entry.node), nullptr) << int(entry.node);
  }
  void TearDown() override
  {
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }
  // The link record of the test's hub.
  XMLVendrak HubLink() const { return TestHubLink(hub, dataPort); }
  vendrak::CInclinometerSensor* OnNode(std::uint8_t node)
  {
    return vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(node);
  }

  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::atomic<std::int64_t> now{1000};
};

} // namespace rigvanetest
