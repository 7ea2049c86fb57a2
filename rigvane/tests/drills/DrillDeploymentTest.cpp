// The drill's control-box deployment, behind the fake component runtime and a deployment
// manager: the template and document the records call for, as the runtime receives them
// (golden JSON in tests/data/DrillDeployment/, one file per case; the runtime's stand-in
// templates beside them), the sensor inputs that have none, the head's tilt sensor chosen, and
// the sensor configuration updater.
#include "rigvane/drills/DrillDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/CodePage.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "runtime_client/ComponentFactory.h"
#include "runtime_client/DeploymentSpecification.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace drill_deployment_test {

using mctest::SameJson;

std::string DataText(const std::string& name)
{
  std::ifstream in(std::filesystem::path(VELMORA_TEST_DATA) / "DrillDeployment" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An inclinometer on the box's CANopen bus monitor, as the bus source writes one.
XMLInclinometer BusInclinometer(const wchar_t* mountedOn, const wchar_t* name, int nodeId, int serial)
{
  XMLInclinometer record = MountedInclinometer(mountedOn, name);
  record.Type = L"kelvrun";
  record.FactoryType = L"mclib:bus_monitor";
  record.NodeID = static_cast<DWORD>(nodeId);
  record.FilterLevel = 2.0;
  record.Config[L"component_type"] = L"kelvrun";
  record.Config[L"connection_type"] = L"canopen";
  record.Config[L"bus_monitor"] = L"canbus";
  CString connection;
  connection.Format(L"{\"node_id\": %d, \"sn\": %d}", nodeId, serial);
  record.Config[L"connection"] = connection;
  return record;
}

XMLDrillHead Head(const wchar_t* name, WORD flags, int node)
{
  XMLDrillHead head;
  head.Name = name;
  head.Flags = flags;
  head.TiltSensor = BusInclinometer(L"Head", L"head", node, 5000 + node);
  return head;
}

// A rig with a secondary boom: body 12, boom 16, secondary boom 20, the machine-level head
// sensor 28; the current head "Hammer" tilts with its own sensor 24, a head before it does not.
struct Records {
  CString sensorInput = L"DOSTREL-SLR4";
  CString controlType = L"None";
  XMLDrill drill;
  XMLGPS gps;
};

Records Rig()
{
  Records r;
  XMLDrill& d = r.drill;
  d.Flags = 0x0002;
  d.BodySensor = BusInclinometer(L"Body", L"body", 12, 4711);
  d.BoomSensor = BusInclinometer(L"Boom", L"boom", 16, 4712);
  d.SecondaryBoomSensor = BusInclinometer(L"SecondaryBoom", L"secondary_boom", 20, 4713);
  d.HeadSensor = BusInclinometer(L"Head", L"head", 28, 4714);
  d.Heads = {Head(L"Rotary", 0x0001, 26), Head(L"Hammer", 0x0001, 24)};
  d.CurrentHead = L"Hammer";
  r.gps.Radio.RadioType = L"Halvex Digital UHF 2";
  return r;
}

// The records as a machine file holds them (UTF-8 text).
std::string MachineFileText(const Records& r)
{
  CXMLMachineFile file;
  file.NewDocument();
  XMLMachine header;
  header.Type = L"Drill";
  header.Name = L"Rig";
  header.CurrentSensorInput = r.sensorInput;
  header.CurrentControlType = r.controlType;
  file.CreateHeader(header);
  file.CreateRecord(r.drill);
  file.CreateRecord(r.gps);
  return file.WriteToStringUtf8(false).GetString();
}

class DrillDeploymentTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    const Json::Value templates = rctest::JsonOf(DataText("templates.json"));
    for (const std::string& name : templates.getMemberNames())
      if (name != "//")
        runtime.SetTemplate(name, templates[name]);
    runtime.AddComponent("canbus", "bus_monitor", "canopen");
    runtime.SetComponentStatus("canbus", rctest::JsonOf(R"({"online": true, "devices": [
        {"type": "kelvrun", "connection": {"node_id": 12, "sn": 4711}},
        {"type": "kelvrun", "connection": {"node_id": 16, "sn": 4712}}]})"));
  }

  // A manager that sends only when the test calls Load: the deployment handed over goes out
  // within that call, so nothing waits on the manager's passes.
  std::unique_ptr<mc::DeploymentManager> OnDemand()
  {
    mc::DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.receiverPort = 0;
    settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
    settings.open = false;
    return std::make_unique<mc::DeploymentManager>(settings,
                                                   std::make_unique<dovreltest::NullFileTransfer>());
  }

  std::vector<rctest::HttpRequest> DeploymentPosts() const
  {
    std::vector<rctest::HttpRequest> posts;
    for (const rctest::HttpRequest& request : runtime.RequestsOf("POST"))
      if (request.target.rfind("deployment", 0) == 0)
        posts.push_back(request);
    return posts;
  }

  static bool Upload(mc::DeploymentManager& manager, const Records& r)
  {
    return DrillDeployment::UploadDeployment(manager, r.sensorInput, L"unused", r.controlType, L"unused",
                                             r.drill, r.gps);
  }
};

struct GoldenCase {
  const char* golden;
  Records records;
};

std::vector<GoldenCase> GoldenCases()
{
  std::vector<GoldenCase> cases;
  {
    // The current head tilts: its own sensor; both receivers numbered.
    cases.push_back({"drill_dual.json", Rig()});
  }
  {
    // The frequency-hopping radio; the current head does not tilt: the machine-level sensor.
    Records r = Rig();
    r.gps.Radio.RadioType = L"Farnook FH915";
    r.drill.Heads[1].Flags = 0x0002;
    cases.push_back({"drill_dual_fh915_machine_head.json", r});
  }
  {
    // The maker's control with the frequency-hopping radio; the current head's name is in no
    // head: the machine-level sensor.
    Records r = Rig();
    r.controlType = L"Atlas Copco";
    r.gps.Radio.RadioType = L"Farnook FH915";
    r.drill.CurrentHead = L"Down the hole";
    cases.push_back({"atlascopco_fh915.json", r});
  }
  {
    // Two heads of the current name, only the second tilting: the second one's sensor.
    Records r = Rig();
    r.controlType = L"Atlas Copco";
    r.drill.Heads = {Head(L"Hammer", 0x0002, 30), Head(L"Hammer", 0x0001, 24), Head(L"Hammer", 0x0001, 26)};
    cases.push_back({"atlascopco_second_head_tilts.json", r});
  }
  {
    // No secondary boom: its sensor goes in all the same.
    Records r = Rig();
    r.drill.Flags = 0;
    cases.push_back({"no_secondary_boom.json", r});
  }
  return cases;
}

} // namespace drill_deployment_test

using namespace drill_deployment_test;

TEST_F(DrillDeploymentTest, TheRecordsPickTheTemplateAndItsSpecificationAsTheRuntimeReceivesThem)
{
  for (const GoldenCase& c : GoldenCases()) {
    SCOPED_TRACE(c.golden);
    runtime.ClearRequests();
    auto manager = OnDemand();
    int requests = 0;
    boost::signals2::scoped_connection counting = manager->StatusUpdated.connect([&] { ++requests; });

    EXPECT_TRUE(Upload(*manager, c.records));
    EXPECT_EQ(requests, 1) << "one deployment handed over";
    ASSERT_TRUE(manager->Load());

    const std::vector<rctest::HttpRequest> posts = DeploymentPosts();
    const Json::Value golden = rctest::JsonOf(DataText(c.golden));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].target, "deployment/from_template/" + golden["template"].asString());
    EXPECT_TRUE(SameJson(rctest::JsonOf(posts[0].body), golden["specification"].toStyledString()));
    // The receivers' numbers reach the running components over the template's.
    EXPECT_EQ(runtime.ComponentProperties("mainGps")["system"]["suid"], 0);
    EXPECT_EQ(runtime.ComponentProperties("auxGps")["system"]["suid"], 1);

    // The same records stored in a machine file and read back make the same deployment; the
    // file is left as a seed of the host-object fuzz target.
    const std::string text = MachineFileText(c.records);
    testsupport::LeaveFuzzSeed("hostobject",
                               "drill-" + std::filesystem::path(c.golden).stem().string() + ".mx3", text);
    CXMLMachineFile file;
    ASSERT_TRUE(file.ReadFromString(platform::FromUtf8(text)));
    XMLMachine header;
    Records read;
    ASSERT_TRUE(file.ExtractHeader(header, 0));
    ASSERT_TRUE(file.ExtractRecord(read.drill, 0));
    ASSERT_TRUE(file.ExtractRecord(read.gps, 0));
    std::string name;
    mc::DeploymentSpecification specification;
    ASSERT_TRUE(DrillDeployment::BuildDeployment(*manager, header.CurrentSensorInput,
                                                 header.CurrentControlType, read.drill, read.gps, name,
                                                 specification));
    EXPECT_EQ(name, golden["template"].asString());
    EXPECT_TRUE(SameJson(specification.Spec(), golden["specification"].toStyledString()));
  }
}

TEST_F(DrillDeploymentTest, OtherSensorInputsHaveNoDeploymentAndNoUpdater)
{
  for (const wchar_t* input : {L"Vendrak", L"", L"Dostrel-SLR4", L"PINDLOW"}) {
    SCOPED_TRACE(platform::ToUtf8(input));
    runtime.ClearRequests();
    auto manager = OnDemand();
    int requests = 0;
    boost::signals2::scoped_connection counting = manager->StatusUpdated.connect([&] { ++requests; });
    Records r = Rig();
    r.sensorInput = input;
    EXPECT_FALSE(Upload(*manager, r));
    EXPECT_EQ(requests, 0);
    std::string name = "left";
    mc::DeploymentSpecification specification;
    EXPECT_FALSE(DrillDeployment::BuildDeployment(*manager, r.sensorInput, r.controlType, r.drill, r.gps,
                                                  name, specification));
    EXPECT_TRUE(name.empty());
    ASSERT_TRUE(manager->Load());
    EXPECT_TRUE(DeploymentPosts().empty());
    EXPECT_EQ(DrillDeployment::CreateSensorConfigUpdater(*manager, input, r.drill), nullptr);
  }
}

TEST_F(DrillDeploymentTest, TheHeadsTiltSensorIsTheFirstTiltingHeadOfTheCurrentName)
{
  struct Case {
    const char* what;
    std::vector<XMLDrillHead> heads;
    const wchar_t* current;
    int node;
  };
  const Case cases[] = {
      {"the current head tilts", {Head(L"Rotary", 1, 26), Head(L"Hammer", 1, 24)}, L"Hammer", 24},
      {"the current head does not tilt", {Head(L"Hammer", 2, 24)}, L"Hammer", 28},
      {"no head of the current name", {Head(L"Hammer", 1, 24)}, L"Rotary", 28},
      {"no heads", {}, L"Hammer", 28},
      {"names compared whole and by case", {Head(L"hammer", 1, 24), Head(L"Hammer ", 1, 26)}, L"Hammer", 28},
      {"the first tilting one of two",
       {Head(L"Hammer", 6, 30), Head(L"Hammer", 1, 24), Head(L"Hammer", 1, 26)},
       L"Hammer",
       24},
  };
  auto manager = OnDemand();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records r = Rig();
    r.drill.Heads = c.heads;
    r.drill.CurrentHead = c.current;
    EXPECT_EQ(DrillDeployment::HeadTiltSensor(r.drill).NodeID, static_cast<DWORD>(c.node));

    // The updater keeps the same one as "head", after body, boom and secondary boom.
    std::unique_ptr<mc::SensorConfigUpdater> updater(
        DrillDeployment::CreateSensorConfigUpdater(*manager, L"DOSTREL-SLR4", r.drill));
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->Manager(), manager.get());
    ASSERT_EQ(updater->Records().size(), 4u);
    EXPECT_EQ(updater->Records()[0], r.drill.BodySensor);
    EXPECT_EQ(updater->Records()[1], r.drill.BoomSensor);
    EXPECT_EQ(updater->Records()[2], r.drill.SecondaryBoomSensor);
    EXPECT_EQ(updater->Records()[3].NodeID, static_cast<DWORD>(c.node));
  }
}

TEST_F(DrillDeploymentTest, TheUpdaterKeepsEachSensorsSourceAlsoWithoutASecondaryBoom)
{
  auto manager = OnDemand();
  ASSERT_TRUE(manager->Load());
  ASSERT_TRUE(manager->Components().RefreshStatuses());
  Records r = Rig();
  r.drill.Flags = 0;
  r.drill.SecondaryBoomSensor = XMLInclinometer();
  std::unique_ptr<mc::SensorConfigUpdater> updater(
      DrillDeployment::CreateSensorConfigUpdater(*manager, L"DOSTREL-SLR4", r.drill));
  ASSERT_NE(updater, nullptr);
  ASSERT_NE(updater->FactoryOf("boom"), nullptr);
  EXPECT_EQ(updater->FactoryOf("boom")->GetDisplayName(), "kelvrun 16");
  EXPECT_EQ(updater->FactoryOf("body")->GetNodeID(), 12);
  EXPECT_EQ(updater->FactoryOf("head")->GetNodeID(), 24);
  // The unconfigured secondary boom sensor is registered with the "no inclinometer" source.
  ASSERT_NE(updater->FactoryOf("secondary_boom"), nullptr);
  EXPECT_EQ(updater->FactoryOf("secondary_boom")->GetDisplayName(), "?");

  // The sources: the "no inclinometer" entry, then what the bus monitor sees.
  std::unique_ptr<mc::InclinometerEnumerator> enumerator(DrillDeployment::InclinometerEnumerator(*manager));
  std::vector<std::string> listed;
  for (const auto& factory : enumerator->AvailableInclinometers().items)
    listed.push_back(factory->GetDisplayName() + "/" + std::to_string(factory->GetNodeID()));
  EXPECT_EQ(listed, (std::vector<std::string>{"?/0", "kelvrun 12/12", "kelvrun 16/16"}));
}
