// The compactor on the sensor hub: the test hub on loopback serves the compaction sensor, the
// hub factory's data thread takes its frames and signals the compactor's data event, and the
// machine's event thread reads the readings, while the UI thread reads and writes the machine.
#include "rigvane/tests/compactors/AsphaltCompactorTestSupport.h"

#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

using compactortest::CompactorFile;
using compactortest::CompactorFileSpec;

constexpr auto kHubPatience = std::chrono::seconds(30);
constexpr std::uint8_t kCompactionUid = 200;

// The compactor, noting the smoothed stiffness and whether the reading was good each time its
// change operation shows it (on the event thread).
class NotingCompactor : public CAsphaltCompactor {
public:
  struct Shown {
    double smoothed = 0.0;
    bool good = false;
  };
  using CAsphaltCompactor::CAsphaltCompactor;
  void OnDensityChange(double density) override
  {
    CAsphaltCompactor::OnDensityChange(density);
    std::lock_guard<std::mutex> hold(lock);
    shown.push_back({Tracker(ACQ_STIFFNESS)->smoothed, Tracker(ACQ_STIFFNESS)->good});
  }
  std::vector<Shown> AllShown()
  {
    std::lock_guard<std::mutex> hold(lock);
    return shown;
  }
  // The smoothed values shown on good readings, in order.
  std::vector<double> GoodShown()
  {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<double> good;
    for (const Shown& one : shown)
      if (one.good)
        good.push_back(one.smoothed);
    return good;
  }
  std::mutex lock;
  std::vector<Shown> shown;
};

class AsphaltCompactorOnTheHub : public testing::Test {
protected:
  void SetUp() override
  {
    hub.SetSensor(
        vendrak::SensorInfo(kCompactionUid, true, vendrak::kCapAsphaltCompaction, "roller", "", true));
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings(vendraktest::FastSettings(now));
    dataPort = vendraktest::FreeUdpPort();
    CompactorFileSpec spec;
    spec.positionInput = L"Vendrak";
    spec.sensorInput = L"Vendrak";
    file = CompactorFile(spec);
    XMLVendrak record;
    record.IpAddr = CString(vendraktest::TestHub::Address());
    record.TcpPort = hub.ControlPort();
    record.UdpPort = dataPort;
    file->CreateRecord(record);
    compactor = std::make_unique<NotingCompactor>(L"Roller 3", *file);
    // The machine's reading points the hub factory at the test hub.
    compactor->UpdateParametersFromXML(*file);
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          if (factory.BoundDataPort() == dataPort)
            return true;
          now += 1;
          return false;
        },
        kHubPatience, std::chrono::milliseconds(20)));
  }
  void TearDown() override
  {
    compactor.reset();
    vendrak::CSensorFactory::DestroyInstance();
    // The settings' clock reads this test's `now`: the next factory must not.
    vendrak::CSensorFactory::SetInstanceSettings({});
  }

  void SendCompaction(std::uint64_t timestamp, float compaction)
  {
    vendrak::AsphaltCompactionDataMessage message;
    message.SetTimestamp(timestamp);
    message.SetSensorUID(kCompactionUid);
    message.compaction = compaction;
    message.temperature = 130.0f;
    message.direction = 1;
    message.supportedMask = 0x3;
    message.validMask = 0x3;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(message.Serialize(bytes));
    hub.SendData(dataPort, bytes);
  }

  vendraktest::TestHub hub;
  std::atomic<std::int64_t> now{1'700'000'000};
  std::uint16_t dataPort = 0;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<NotingCompactor> compactor;
};

TEST_F(AsphaltCompactorOnTheHub, HubFramesReachTheTrackersOnTheEventThread)
{
  ASSERT_NE(compactor->CompactionSensor(), nullptr);
  ASSERT_EQ(compactor->CompactionSensor(),
            vendrak::CSensorFactory::Instance().GetAsphaltCompactionSensor(200, false));
  compactor->OpenComms();

  // The hub lists the sensor online (the factory's clock moves on until it has asked): its
  // readings are cleared and the data event tells the displays so, with nothing good to show.
  // Only then does the hub stream (it is switched on after the listing), so no frame goes
  // before the clearing, which would drop it. The clock then stands: no later listing.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        if (hub.Streaming(kCompactionUid, vendrak::kAsphaltCompactionDataId) &&
            !compactor->AllShown().empty())
          return true;
        now += 1;
        return false;
      },
      kHubPatience, std::chrono::milliseconds(20)));
  EXPECT_FALSE(compactor->AllShown().front().good) << "the listing brings no reading";

  // Each frame is one reading: the smoothed values climb towards the constant stiffness. The
  // next frame goes only when the last one was shown, so no two meet one wake-up.
  const double expected[] = {8.0, 15.2, 21.68};
  std::uint64_t timestamp = 1000;
  for (size_t i = 0; i < std::size(expected); ++i) {
    SendCompaction(timestamp++, 80.0f);
    ASSERT_TRUE(testsupport::WaitFor([&] { return compactor->GoodShown().size() > i; }, kHubPatience)) << i;
  }
  // Meanwhile the UI thread reads and writes the machine (the model lock serialises them).
  for (int i = 0; i < 5; ++i) {
    CXMLMachineFile copy;
    copy.NewDocument();
    compactor->BuildXML(copy);
    compactor->UpdateParametersFromXML(*file);
    SendCompaction(timestamp++, 80.0f);
  }
  ASSERT_TRUE(testsupport::WaitFor([&] { return compactor->GoodShown().size() >= 4; }, kHubPatience));
  compactor->ShutDownEventThread(false);
  const std::vector<double> shown = compactor->GoodShown();
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_NEAR(shown[i], expected[i], 1e-4) << i;
  EXPECT_DOUBLE_EQ(compactor->Tracker(ACQ_STIFFNESS)->value, 80.0);
  EXPECT_TRUE(compactor->Tracker(ACQ_TEMPERATURE)->good);
  EXPECT_FALSE(compactor->Tracker(ACQ_FREQUENCY)->good) << "not in the frame's masks";
}

} // namespace
