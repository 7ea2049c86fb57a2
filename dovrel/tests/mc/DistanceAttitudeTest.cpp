#include "dovrel/mc/DistanceSensor.h"
#include "dovrel/mc/DrAttitude.h"
#include "dovrel/tests/mc/RuntimeFixture.h"

#include <cmath>
#include <numbers>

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
