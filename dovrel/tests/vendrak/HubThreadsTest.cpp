// The factory's control and data threads against sensor users on other threads: readers of every
// kind of sensor, observers coming and going, lookups and list queries, while the hub streams
// frames and the list changes. What it checks is that the run ends with every frame's values
// consistent, and (under the thread sanitizer) that nothing races.
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace hubthreadstest {

using vendrak::SensorInfo;
using vendraktest::DataFrame;
using vendraktest::Le;
using vendraktest::TestHub;

struct Tally {
  std::atomic<int> data{0};
  void OnData(int&) { ++data; }
};

} // namespace hubthreadstest

using namespace hubthreadstest;

TEST(HubThreads, SensorUsersAgainstTheControlAndDataThreads)
{
  TestHub hub;
  hub.SetSensor(SensorInfo(1, true, 0x81, "gps", "halvex_gps", true));
  hub.SetSensor(SensorInfo(2, true, vendrak::kCapAttitude, "tilt", "do1", true, 5));
  hub.SetSensor(SensorInfo(3, true, vendrak::kCapAsphaltCompaction, "roller", "", true));
  hub.SetSensor(SensorInfo(4, true, vendrak::kCapHobrisk, "laser", "", true));
  vendrak::InclinometerConfig record;
  record.nodeId = 5;
  record.serialNumber = 77;
  record.filterLevel = 1.0f;
  hub.SetInclinometerConfig(2, record);
  const std::uint16_t dataPort = vendraktest::FreeUdpPort();

  std::atomic<std::int64_t> now{1'700'000'000};
  vendrak::CSensorFactory::Settings settings;
  settings.clock = [&] { return now.load(); };
  settings.tickMs = 1;
  settings.dataSelectMs = 10;
  settings.dataIdleMs = 5;
  settings.connectRetryMs = 5;
  vendrak::CSensorFactory factory(settings);
  ASSERT_TRUE(factory.UpdateParameters(TestHub::Address(), hub.ControlPort(), dataPort));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return factory.BoundDataPort() == dataPort; },
                                          std::chrono::seconds(20)));
  factory.ForceRefreshSensorList();
  ASSERT_TRUE(
      testsupport::WaitForQuickly([&] { return factory.GetSensor(4) != nullptr; }, std::chrono::seconds(20)));

  std::atomic<bool> stop{false};
  std::vector<std::thread> users;
  // Readers of the values; each pitch is twice its roll in every frame sent, so a reading whose
  // halves disagree came from two frames.
  std::atomic<int> torn{0};
  users.emplace_back([&] {
    while (!stop.load()) {
      if (auto* tilt = factory.GetInclinometerSensor(2, false)) {
        float pitch = 0, roll = 0;
        if (tilt->GetPitchRoll(pitch, roll) && pitch != 2 * roll)
          ++torn;
        (void)tilt->GetRollCompensatedPitch();
        (void)tilt->GetFilterLevel();
        (void)tilt->GetType();
      }
      if (auto* gps = factory.GetGPSPositionSensor(1, false)) {
        std::uint64_t t = 0;
        double n = 0, e = 0, h = 0;
        float hr = 0, vr = 0;
        std::uint8_t fix = 0;
        if (gps->GetPosition(t, n, e, h, hr, vr, fix) && t && n != 2 * e)
          ++torn;
        std::vector<gps_SatelliteData> satellites;
        gps->GetSatellites(satellites);
      }
    }
  });
  users.emplace_back([&] {
    while (!stop.load()) {
      if (auto* roller = factory.GetAsphaltCompactionSensor(3, false)) {
        bool valid = false, supported = false;
        (void)roller->GetTemperature(valid, supported);
        (void)roller->IsOnline();
      }
      if (auto* laser = factory.GetHobriskSensor(4, false)) {
        vendrak::HobriskData data;
        laser->GetData(data);
      }
      std::vector<SensorInfo> list;
      factory.GetSensorInfoList(list, ~0ull);
      std::string version;
      factory.GetMcgFWVersion(version);
    }
  });
  // Observers come and go on every sensor while the data thread fires them.
  Tally tally;
  users.emplace_back([&] {
    while (!stop.load()) {
      for (std::uint8_t uid : {1, 2, 3, 4}) {
        auto* sensor = dynamic_cast<vendrak::CSensorInterface*>(factory.GetSensor(uid));
        if (!sensor)
          continue;
        const Observer1<Tally, int> observer(&tally, &Tally::OnData);
        sensor->DataEvent().Attach(observer);
        std::this_thread::yield();
        sensor->DataEvent().Detach(observer);
      }
    }
  });

  // The hub streams, the list changes, the clock runs.
  for (int i = 1; i <= 400; ++i) {
    const float roll = 0.001f * static_cast<float>(i);
    hub.SendData(dataPort, DataFrame(1001, i, 2, Le().f32(0).f32(2 * roll).f32(roll).u32(0x3000).bytes));
    hub.SendData(dataPort, DataFrame(1000, i, 1, Le().f64(2.0 * i).f64(i).f64(3).f32(0).f32(0).u32(4).bytes));
    hub.SendData(dataPort, DataFrame(1003, i, 1, Le().u8(1).u8(7).u8(45).u16(90).u8(1).bytes));
    hub.SendData(
        dataPort,
        DataFrame(1009, i, 3,
                  Le().f32(1).f32(2).f32(3).f32(4).f32(5).u8(1).u32(0xFF).u32(0xFF).f32(6).f32(7).bytes));
    hub.SendData(dataPort, DataFrame(1008, i, 4, Le().u16(0x1F40).u16(0xF2A4).bytes));
    if (i % 50 == 0) {
      now += 1;
      hub.SetSensor(SensorInfo(3, true, vendrak::kCapAsphaltCompaction, "roller", "", i % 100 != 0));
      factory.ForceRefreshSensorList();
    }
    if (i % 100 == 0)
      factory.Enable2DMode(i % 200 == 0, false);
  }
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return factory.GetInclinometerSensor(2, false)->GetLastTimestamp() > 0; },
      std::chrono::seconds(20)));
  stop.store(true);
  for (std::thread& user : users)
    user.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_TRUE(hub.Connected());
}
