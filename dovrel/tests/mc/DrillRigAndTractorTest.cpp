#include "dovrel/mc/DrillRigData.h"
#include "dovrel/mc/JdOptions.h"
#include "dovrel/tests/mc/RuntimeFixture.h"

#include <numbers>

using mctest::RecordBuilder;
using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

const char* const kAtlasSpec = R"([{"name": "time_stamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "hole_length", "type": "float32"}, {"name": "bit_pos_length", "type": "float32"}])";
const char* const kSandvikSpec = R"([{"name": "time_stamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "current_bit_depth", "type": "float32"}, {"name": "max_bit_depth", "type": "float32"},
  {"name": "status", "type": "uint8"}, {"name": "msg2_carrier_turn", "type": "float32"},
  {"name": "msg2_sight", "type": "float32"}])";

class DrillRigTest : public mctest::RuntimeFixture {
protected:
  // The operation calls the runtime received, without the manager's own requests.
  std::vector<rctest::HttpRequest> Calls()
  {
    std::vector<rctest::HttpRequest> calls;
    for (const auto& request : runtime.RequestsOf("POST"))
      if (request.target.find("/call/") != std::string::npos)
        calls.push_back(request);
    return calls;
  }

  void SetUp() override
  {
    runtime.AddComponent("atlas", "atlas_rig", "serial", {{"holeDataOutput", {"AtlasHole", false}}});
    runtime.AddComponent("tim", "sandvik_rig", "serial", {{"holeDataOutput", {"SandvikHole", false}}});
    runtime.SetDataSpec("AtlasHole", kAtlasSpec);
    runtime.SetDataSpec("SandvikHole", kSandvikSpec);
    manager = Connect();
    ASSERT_TRUE(Described(*manager, "tim", "sandvik_rig"));
  }

  std::unique_ptr<mc::DeploymentManager> manager;
};

} // namespace

TEST_F(DrillRigTest, KeepsTheLatestHoleRecords)
{
  mc::AtlasCopcoHoleData atlas("atlas", manager.get());
  double bit = 9, hole = 9;
  EXPECT_TRUE(atlas.GetData(bit, hole));
  EXPECT_EQ(bit, 0.0);
  EXPECT_EQ(hole, 0.0);
  const auto atlasRecord =
      RecordBuilder(kAtlasSpec).Set<double>("hole_length", 12.5).Set<double>("bit_pos_length", 3.25).Bytes();
  ASSERT_TRUE(SendUntil("atlas.holeDataOutput", atlasRecord, [&] {
    atlas.GetData(bit, hole);
    return hole == 12.5;
  }, kAtlasSpec));
  EXPECT_EQ(bit, 3.25);
  EXPECT_TRUE(atlas.IsOnline());

  mc::SandvikTim6700 tim("tim", manager.get());
  const auto timRecord = RecordBuilder(kSandvikSpec)
                             .Set<unsigned long long>("time_stamp", 99)
                             .Set<double>("current_bit_depth", 1.5)
                             .Set<double>("max_bit_depth", 20.0)
                             .Set<int>("status", 255)
                             .Set<double>("msg2_carrier_turn", -0.5)
                             .Set<double>("msg2_sight", 0.25)
                             .Bytes();
  ASSERT_TRUE(SendUntil("tim.holeDataOutput", timRecord, [&] { return tim.GetDrillState().timeStamp == 99; },
                        kSandvikSpec));
  const auto state = tim.GetDrillState();
  EXPECT_EQ(state.currentBitDepth, 1.5f);
  EXPECT_EQ(state.maxBitDepth, 20.f);
  EXPECT_EQ(state.status, 255);
  EXPECT_EQ(state.carrierTurn, -0.5f);
  EXPECT_EQ(state.sight, 0.25f);
}

TEST_F(DrillRigTest, CommandsGoInDegreesAndOnlyToARunningRig)
{
  mc::SandvikTim6700 tim("tim", manager.get());
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return tim.IsOnline(); }, mctest::kPatience));
  runtime.ClearRequests();
  ASSERT_TRUE(tim.SetFeederPositione(static_cast<float>(std::numbers::pi / 2), static_cast<float>(std::numbers::pi),
                                     0.1f));
  const auto posts = Calls();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].target, "components/tim/call/setFeederPosition");
  const Json::Value sent = rctest::JsonOf(posts[0].body);
  EXPECT_NEAR(sent["compassHorizontal"].asDouble(), 90.0, 1e-4);
  EXPECT_NEAR(sent["blastDirection"].asDouble(), 180.0, 1e-4);
  EXPECT_NEAR(sent["holeInclination"].asDouble(), 5.7296, 1e-4);
  EXPECT_TRUE(sent["holeInclination"].isDouble());

  EXPECT_TRUE(tim.StopDrill());
  EXPECT_EQ(Calls().back().target, "components/tim/call/StopDrill");
  EXPECT_EQ(rctest::JsonOf(Calls().back().body), Json::Value());

  runtime.Script("POST", "components/tim/call/StopDrill", {500, ""});
  EXPECT_FALSE(tim.StopDrill());
  runtime.ClearScripts();

  runtime.AddComponent("tim", "sandvik_rig", "serial", {{"holeDataOutput", {"SandvikHole", false}}}, "Stopped");
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return !tim.IsOnline(); }, mctest::kPatience));
  runtime.ClearRequests();
  EXPECT_FALSE(tim.StopDrill());
  EXPECT_FALSE(tim.SetFeederPositione(1, 1, 1));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(DrillRigTest, TractorOptions)
{
  struct Case {
    const char* reply;
    bool result;
    int status, machine, control;
  };
  const Case cases[] = {
      {R"({"jdStatus": "success", "jdControl": 4, "jdForm": {"id": 3}, "jdModel": 7})", true, 1, 3, 4},
      {R"({"jdStatus": "success", "jdControl": 5, "jdForm": {"id": 1}, "jdModel": 7})", true, 1, 15, 65535},
      {R"({"jdStatus": "success", "jdControl": 4.0, "jdForm": {"id": 2}, "jdModel": 7})", true, 1, 2, 4},
      {R"({"jdStatus": "success", "jdControl": 4.5, "jdForm": {"id": 2}, "jdModel": 7})", false, 0, 15, 65535},
      {R"({"jdStatus": "success", "jdControl": 6, "jdForm": {}, "jdModel": 7})", false, 0, 15, 65535},
      {R"({"jdStatus": "success", "jdControl": 6, "jdForm": {"id": 3}})", false, 0, 15, 65535},
      {R"({"jdStatus": "success", "jdControl": 6, "jdForm": {"id": 3}, "jdModel": 4294967296})", false, 0, 15, 65535},
      {R"({"jdStatus": "fail", "jdControl": 6, "jdForm": {"id": 3}, "jdModel": 7})", true, 2, 3, 6},
      {R"({"jdStatus": "maybe", "jdControl": 6, "jdForm": {"id": 3}, "jdModel": 7})", true, 0, 3, 6},
      {R"([1, 2])", false, 0, 15, 65535},
  };
  mc::CJdOptions none(manager.get());
  UniversalOAF::Status status = 5;
  UniversalOAF::MachineType machine = 5;
  UniversalOAF::ControlType control = 5;
  EXPECT_FALSE(none.GetOptions(status, machine, control));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(machine, 15);
  EXPECT_EQ(control, 65535);

  runtime.AddComponent("jd_options", "jd_options", "", {});
  ASSERT_TRUE(Described(*manager, "jd_options", "jd_options"));
  for (const Case& c : cases) {
    mc::CJdOptions options(manager.get());
    runtime.Script("POST", "components/jd_options/call/GetMachineOptions", {200, c.reply});
    EXPECT_EQ(options.GetOptions(status, machine, control), c.result) << c.reply;
    EXPECT_EQ(status, c.status) << c.reply;
    EXPECT_EQ(machine, c.machine) << c.reply;
    EXPECT_EQ(control, c.control) << c.reply;
    runtime.ClearScripts();
  }
  // A copy shares the component and carries the last usable values.
  mc::CJdOptions options(manager.get());
  runtime.Script("POST", "components/jd_options/call/GetMachineOptions", {200, R"({"jdStatus": "success",
    "jdControl": 4, "jdForm": {"id": 3}, "jdModel": 7})"});
  ASSERT_TRUE(options.GetOptions(status, machine, control));
  mc::CJdOptions copy = options;
  EXPECT_EQ(copy.Model(), 7);
  runtime.Script("POST", "components/jd_options/call/GetMachineOptions", {503, ""});
  EXPECT_FALSE(copy.GetOptions(status, machine, control));
  // Built on a component of its own, the options ask that component and look nothing up.
  runtime.ClearScripts();
  mc::CJdOptions direct(manager->GetComponent("jd_options"));
  runtime.Script("POST", "components/jd_options/call/GetMachineOptions", {200, R"({"jdStatus": "fail",
    "jdControl": 6, "jdForm": {"id": 2}, "jdModel": 9})"});
  ASSERT_TRUE(direct.GetOptions(status, machine, control));
  EXPECT_EQ(status, 2);
  EXPECT_EQ(machine, 2);
  EXPECT_EQ(control, 6);
  EXPECT_EQ(direct.Model(), 9);
  mc::CJdOptions without(std::shared_ptr<McLib::Component>{});
  EXPECT_FALSE(without.GetOptions(status, machine, control));
  EXPECT_EQ(machine, 15);
}
