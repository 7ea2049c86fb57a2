#include "dovrel/mc/DistanceSensor.h"
#include "dovrel/mc/DrAttitude.h"
#include "dovrel/tests/mc/RuntimeFixture.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <vector>

using mctest::Distance;
using mctest::RecordBuilder;
using mctest::kDistanceSpec;
using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

const char* const kDrSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "heading", "type": "float32"}, {"name": "roll", "type": "float32"}, {"name": "pitch", "type": "float32"}])";

class DistanceSensorTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    runtime.AddComponent("sonic", "sonic_sensor", "canopen", {{"distanceOutput", {"Distance", false}}});
    runtime.SetDataSpec("Distance", kDistanceSpec);
    SetOnline("sonic", false);
    manager = Connect();
    ASSERT_TRUE(Described(*manager, "sonic", "sonic_sensor"));
  }
  std::unique_ptr<mc::DeploymentManager> manager;
};

class DrAttitudeTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    runtime.AddComponent("dr", "dr_attitude", "", {{"attitudeOutput", {"DrAttitude", false}}}, "Stopped");
    runtime.SetDataSpec("DrAttitude", kDrSpec);
    manager = Connect();
  }
  std::unique_ptr<mc::DeploymentManager> manager;
};

} // namespace

TEST_F(DistanceSensorTest, StoresDistancesAndFollowsTheComponent)
{
  mc::DistanceSensor sensor("sonic", manager.get(), 1);
  EXPECT_EQ(sensor.GetName(), "sonic");
  EXPECT_EQ(sensor.GetType(), "sonic_sensor");
  EXPECT_EQ(sensor.GetSensorID(), 0);
  EXPECT_EQ(sensor.GetNodeID(), 0);
  for (double distance : {1.25, -0.5, 0.0}) {
    ASSERT_TRUE(SendUntil("sonic.distanceOutput", Distance(distance),
                          [&] { return sensor.GetDistance() == distance; }, kDistanceSpec))
        << distance;
  }
  ASSERT_TRUE(SendUntil("sonic.distanceOutput", Distance(-0.5), [&] { return sensor.GetDistance() == -0.5; }));
  EXPECT_FALSE(sensor.IsOnline());
  SetOnline("sonic", true);
  EXPECT_TRUE(testsupport::WaitForNotified([&] { return sensor.IsOnline(); }, mctest::kPatience));
  EXPECT_THROW(sensor.GetCaps(), std::out_of_range);
  ASSERT_TRUE(StoreProperties(*manager, "sonic", rctest::JsonOf(R"({"connection": {"node_id": 300}})")));
  EXPECT_EQ(sensor.GetNodeID(), 300 & 0xFF);
}

TEST_F(DistanceSensorTest, EachDatagramIsToldHandledOnceItsHandlersHaveReturned)
{
  mc::DistanceSensor sensor("sonic", manager.get(), 1);
  ASSERT_TRUE(SendUntil("sonic.distanceOutput", Distance(1.25), [&] { return sensor.GetDistance() == 1.25; }));
  std::mutex lock;
  std::vector<double> seen; // the distance as each datagram is told handled
  boost::signals2::scoped_connection told = manager->DatagramHandled.connect([&] {
    const double distance = sensor.GetDistance();
    std::lock_guard<std::mutex> hold(lock);
    seen.push_back(distance);
  });
  const std::uint64_t before = manager->HandledDatagrams();
  const std::vector<double> sent = {2.5, 3.75, -1.0};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    ASSERT_TRUE(SendOnce("sonic.distanceOutput", Distance(sent[i])));
    ASSERT_TRUE(WaitForNotified([&] { return sensor.GetDistance() == sent[i]; }, mctest::kPatience));
  }
  // The last record's notice follows its handler: waited for before the observer goes.
  ASSERT_TRUE(WaitForNotified(
      [&] {
        std::lock_guard<std::mutex> hold(lock);
        return !seen.empty() && seen.back() == sent.back();
      },
      mctest::kPatience));
  told.disconnect();
  std::lock_guard<std::mutex> hold(lock);
  // A copy of the first record still on its way may come first (sent again while it was); then
  // one notice per record, each after its handler stored the record's distance.
  ASSERT_GE(seen.size(), sent.size());
  const std::size_t early = seen.size() - sent.size();
  for (std::size_t i = 0; i < early; ++i)
    EXPECT_EQ(seen[i], 1.25) << i;
  EXPECT_EQ(std::vector<double>(seen.begin() + static_cast<std::ptrdiff_t>(early), seen.end()), sent);
  EXPECT_EQ(manager->HandledDatagrams(), before + seen.size());
}

TEST_F(DrAttitudeTest, BindsOnlyWithTheBodyFilterDeployed)
{
  mc::CDrAttitude attitude("dr", manager.get());
  EXPECT_EQ(attitude.Identifier(), L"DeadReckonningAttitude");
  ASSERT_TRUE(Described(*manager, "dr", "dr_attitude"));
  EXPECT_FALSE(attitude.OpenComms());
  EXPECT_FALSE(attitude.Online());
  EXPECT_TRUE(runtime.StreamPorts("orvan").empty() || !runtime.StreamPorts("orvan").count("dr.attitudeOutput"));

  runtime.AddComponent("body_attitude_ekf", "ekf", "", {}, "Running");
  Json::Value running;
  running["state"] = "Running";
  runtime.SetComponentStatus("body_attitude_ekf", running);
  ASSERT_TRUE(Described(*manager, "body_attitude_ekf", "ekf"));
  ASSERT_TRUE(attitude.OpenComms());
  // The body filter runs while the named component is stopped: online.
  EXPECT_TRUE(testsupport::WaitForNotified([&] { return attitude.Online(); }, mctest::kPatience));
  attitude.SetInUse(true);
  attitude.SetEnabled(true);

  const auto record = RecordBuilder(kDrSpec).Set<double>("heading", 1.5).Set<double>("roll", -0.25).Set<double>("pitch", 0.125).Bytes();
  ASSERT_TRUE(SendUntil("dr.attitudeOutput", record, [&] { return attitude.GetPitch() == 0.125; }));
  EXPECT_EQ(attitude.GetRoll(), -0.25);
  EXPECT_DOUBLE_EQ(attitude.GetRawHeading(), 1.5);
  EXPECT_DOUBLE_EQ(attitude.GetHeading(), 1.5);
  EXPECT_EQ(runtime.StreamPorts("orvan").at("dr.attitudeOutput")["downsampled_by"], 25);

  runtime.SetComponentStatus("body_attitude_ekf", Json::Value(Json::objectValue));
  EXPECT_TRUE(testsupport::WaitForNotified([&] { return !attitude.Online(); }, mctest::kPatience));
  EXPECT_EQ(attitude.GetHeading(), 0.0);
}

// The sensor deleted while records stream in: its attitude handler runs on the runtime client's
// port-data thread and writes the sensor's heading, roll and pitch, so the delete waits for a
// handler already running and keeps every later one out; a handler left running into the
// destroyed sensor is reported by the thread sanitizer build.
TEST_F(DrAttitudeTest, ASensorDeletedWhileRecordsComeLeavesNoHandlerRunning)
{
  runtime.AddComponent("body_attitude_ekf", "ekf", "", {}, "Running");
  ASSERT_TRUE(Described(*manager, "body_attitude_ekf", "ekf"));
  ASSERT_TRUE(Described(*manager, "dr", "dr_attitude"));
  const auto record = RecordBuilder(kDrSpec)
                          .Set<double>("heading", 1.5)
                          .Set<double>("roll", -0.25)
                          .Set<double>("pitch", 0.125)
                          .Bytes();
  const mctest::RecordStream box(runtime, "dr.attitudeOutput", record);
  for (int round = 0; round < 48; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    auto attitude = std::make_unique<mc::CDrAttitude>("dr", manager.get());
    ASSERT_TRUE(attitude->OpenComms());
    // The handler has run at least once: the next one may be under way as the sensor goes.
    ASSERT_TRUE(WaitForNotified([&] { return attitude->GetPitch() == 0.125; }, mctest::kPatience));
    attitude.reset();
  }
}
