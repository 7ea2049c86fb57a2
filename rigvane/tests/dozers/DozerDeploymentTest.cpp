// The dozer's control-box deployment, behind the fake component runtime and a deployment manager:
// which named deployment a machine file's choices ask for and the settings that go with
// it (golden JSON in tests/data/DozerDeployment/, one file per deployment case; the runtime's
// stand-in templates beside them), the choices that have none, the blade inclinometer's sources
// and the sensor configuration updater of the blade inclinometer.
#include "rigvane/dozers/BullDozerDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "runtime_client/ComponentFactory.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using mctest::SameJson;

std::string DataText(const std::string& name)
{
  std::ifstream in(std::filesystem::path(VELMORA_TEST_DATA) / "DozerDeployment" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The machine file's choices and the records that go with them.
struct Dozer {
  const wchar_t* sensorType;
  const wchar_t* positionInput;
  const wchar_t* controlType;
  const wchar_t* sensorInput;
  const wchar_t* radioType = L"Halvex Digital UHF 2";
  const wchar_t* stationPort = nullptr; // the total station's connection; null: no station record
  const wchar_t* macAddress = L"";
  const wchar_t* authCode = L"";
  bool inclinometer = false; // the blade inclinometer on the box's CANopen bus monitor
};

XMLInclinometer BladeInclinometer()
{
  XMLInclinometer record;
  record.MountedOn = L"Blade";
  record.Name = L"blade_attitude";
  record.Type = L"kelvrun";
  record.FactoryType = L"mclib:bus_monitor";
  record.NodeID = 12;
  record.FilterLevel = 2.0;
  record.Config[L"component_type"] = L"kelvrun";
  record.Config[L"connection_type"] = L"canopen";
  record.Config[L"bus_monitor"] = L"canbus";
  record.Config[L"connection"] = L"{\"node_id\": 12, \"sn\": 4711}";
  return record;
}

std::unique_ptr<CXMLMachineFile> MachineFile(const Dozer& dozer)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = L"BullDozer";
  header.Name = L"Dozer 1";
  header.CurrentSensorType = dozer.sensorType;
  header.CurrentPositionInput = dozer.positionInput;
  header.CurrentControlType = dozer.controlType;
  header.CurrentSensorInput = dozer.sensorInput;
  file->CreateHeader(header);
  if (dozer.stationPort) {
    // Another station first, on the long-range link too: the dozer's is found by its name.
    XMLTotalStation other;
    other.Name = L"Spare";
    other.Comms.ConnectionType = L"LRBluetooth";
    other.Comms.LRBluetoothMACAddress = L"ff:ff:ff:ff:ff:ff";
    other.Comms.LRBluetoothPIN = L"9999";
    file->CreateRecord(other);
    XMLTotalStation station;
    station.Name = dozer.sensorType;
    station.Comms.ConnectionType = dozer.stationPort;
    station.Comms.LRBluetoothMACAddress = dozer.macAddress;
    station.Comms.LRBluetoothPIN = dozer.authCode;
    file->CreateRecord(station);
  }
  if (dozer.inclinometer)
    file->CreateRecord(BladeInclinometer());
  return file;
}

XMLGPS Receiver(const Dozer& dozer)
{
  XMLGPS gps;
  gps.Radio.RadioType = dozer.radioType;
  return gps;
}

class DozerDeploymentTest : public mctest::RuntimeFixture {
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
        {"type": "kelvrund", "connection": {"node_id": 16, "sn": 5}}]})"));
  }

  // A manager that sends only when the test calls Load: the deployment asked for goes out
  // within that call, so nothing waits on the manager's passes.
  std::unique_ptr<mc::DeploymentManager> OnDemand()
  {
    mc::DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.receiverPort = 0;
    settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
    settings.open = false;
    return std::make_unique<mc::DeploymentManager>(settings, std::make_unique<dovreltest::NullFileTransfer>());
  }

  std::vector<rctest::HttpRequest> DeploymentPosts() const
  {
    std::vector<rctest::HttpRequest> posts;
    for (const rctest::HttpRequest& request : runtime.RequestsOf("POST"))
      if (request.target.rfind("deployment", 0) == 0)
        posts.push_back(request);
    return posts;
  }
};

} // namespace

TEST_F(DozerDeploymentTest, TheChoicesPickTheNamedDeploymentAndItsSpecification)
{
  struct Case {
    const char* what;
    Dozer dozer;
    const char* golden; // null: no dozer deployment for these choices
  };
  const Case cases[] = {
      {"GNSS, CAT control, frequency-hopping radio", {L"GPS", L"Generic", L"Farnook CAT", L"None", L"Farnook FH915"},
       "gnss_cat_fh915.json"},
      {"GNSS, CAT control, other radio", {L"GPS", L"Generic", L"Farnook CAT", L"None"}, "gnss_cat.json"},
      {"GNSS, CAT control, blade inclinometer on the box",
       {L"GPS", L"Generic", L"Farnook CAT", L"Dostrel-SLR4", L"Farnook FH915 ", nullptr, L"", L"", true},
       "gnss_cat_blade_inclinometer.json"},
      {"GNSS, Kordel control", {L"GPS", L"Generic", L"Kordel", L"None", L"Farnook FH915"}, nullptr},
      {"GNSS, no control, box position input",
       {L"GPS", L"Dostrel-SLR4", L"None", L"Dostrel-SLR4", L"Farnook FH915", nullptr, L"", L"", true}, nullptr},
      {"GNSS, control type in other case", {L"GPS", L"Generic", L"farnook CAT", L"None"}, nullptr},
      {"station on the long-range link, CAT control",
       {L"TotalStation", L"Generic", L"Farnook CAT", L"None", L"Farnook FH915", L"LRBluetooth", L"00:1a:7d:da:71:13",
        L"8402"},
       "ts_lrbt_cat.json"},
      {"station on a long-range port, box position input",
       {L"TotalStation", L"Dostrel-SLR4", L"None", L"None", L"", L"LRBluetooth 2", L"00:1a:7d:da:71:14", L"k\u00e9y 1"},
       "ts_lrbt_slr4.json"},
      {"station on a serial port, other box position input",
       {L"TotalStation", L"Hublen-SLR4", L"Kordel", L"None", L"", L"Serial", L"00:1a:7d:da:71:14", L"1"},
       "ts_serial_hublen.json"},
      {"station on a port named in other case",
       {L"TotalStation", L"Hublen-SLR4", L"None", L"None", L"", L"lrBluetooth", L"00:1a:7d:da:71:14", L"1"},
       "ts_serial_hublen.json"},
      {"no station record, CAT control", {L"TotalStation", L"Generic", L"Farnook CAT", L"None"}, "ts_unlisted_cat.json"},
      {"station, box inclinometer and position input",
       {L"TotalStation", L"Dostrel-SLR4", L"None", L"Dostrel-SLR4", L"", L"LRBluetooth", L"00:1a:7d:da:71:15",
        L"0000", true},
       "ts_lrbt_slr4_inclinometer.json"},
      {"station, generic position input, no control",
       {L"TotalStation", L"Generic", L"None", L"None", L"", L"LRBluetooth", L"00:1a:7d:da:71:13", L"8402"}, nullptr},
      {"station, position input in other case, Kordel control",
       {L"TotalStation", L"dostrel-SLR4", L"Kordel", L"Dostrel-SLR4", L"", L"LRBluetooth", L"00:1a:7d:da:71:13",
        L"8402", true},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime.ClearRequests();
    auto manager = OnDemand();
    int requests = 0;
    boost::signals2::scoped_connection counting = manager->StatusUpdated.connect([&] { ++requests; });
    auto file = MachineFile(c.dozer);

    EXPECT_EQ(BullDozerDeployment::UploadDeployment(*manager, *file, Receiver(c.dozer)), c.golden != nullptr);
    EXPECT_EQ(requests, c.golden ? 1 : 0) << "one request for a deployment, none without";
    ASSERT_TRUE(manager->Load());

    const std::vector<rctest::HttpRequest> posts = DeploymentPosts();
    if (!c.golden) {
      EXPECT_TRUE(posts.empty());
      continue;
    }
    const Json::Value golden = rctest::JsonOf(DataText(c.golden));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].target, "deployment/from_template/" + golden["template"].asString());
    EXPECT_TRUE(SameJson(rctest::JsonOf(posts[0].body), golden["specification"].toStyledString()));
  }
}

TEST_F(DozerDeploymentTest, AFileWithoutAMachineAsksForNothing)
{
  auto manager = OnDemand();
  int requests = 0;
  boost::signals2::scoped_connection counting = manager->StatusUpdated.connect([&] { ++requests; });
  CXMLMachineFile file;
  file.NewDocument();
  EXPECT_FALSE(BullDozerDeployment::UploadDeployment(*manager, file, XMLGPS()));
  EXPECT_EQ(requests, 0);
}

// Through the manager's own control thread, on short passes: a refused upload is asked again,
// and the box ends up running the template with the machine file's properties merged in.
TEST_F(DozerDeploymentTest, ARefusedDeploymentIsAskedAgainAndLandsOverTheTemplate)
{
  runtime.Script("POST", "deployment/from_template/dozer_cat_tervasc_lps", rctest::HttpReply{500, "busy"}, 1);
  auto manager = Connect();
  const Dozer dozer{L"TotalStation", L"Generic", L"Farnook CAT", L"None", L"", L"LRBluetooth", L"00:1a:7d:da:71:13",
                    L"8402"};
  auto file = MachineFile(dozer);
  ASSERT_TRUE(BullDozerDeployment::UploadDeployment(*manager, *file, Receiver(dozer)));

  ASSERT_TRUE(testsupport::WaitFor([&] { return runtime.HasComponent("total_station"); }, mctest::kPatience));
  EXPECT_GE(DeploymentPosts().size(), 2u) << "the refused one and the one that landed";
  EXPECT_TRUE(runtime.HasComponent("machine"));
  EXPECT_TRUE(SameJson(runtime.ComponentProperties("total_station"), R"({
      "connection": {"channel": 6, "mac_address": "00:1a:7d:da:71:13", "auth_code": "8402"},
      "rate_hz": 20,
      "system": {"type": "tervasc_lps", "connection": "lrbt"}})"));
}

TEST_F(DozerDeploymentTest, TheUpdaterExistsOnlyForTheBoxSensorInput)
{
  auto manager = OnDemand();
  for (const wchar_t* input : {L"Kordel", L"None", L"", L"dostrel-SLR4", L"Hublen-SLR4"}) {
    SCOPED_TRACE(platform::ToUtf8(input));
    std::unique_ptr<mc::SensorConfigUpdater> updater(
        BullDozerDeployment::CreateSensorConfigUpdater(*manager, input, BladeInclinometer()));
    EXPECT_EQ(updater, nullptr);
  }

  std::unique_ptr<mc::SensorConfigUpdater> updater(
      BullDozerDeployment::CreateSensorConfigUpdater(*manager, L"Dostrel-SLR4", BladeInclinometer()));
  ASSERT_NE(updater, nullptr);
  EXPECT_EQ(updater->Manager(), manager.get());
  ASSERT_EQ(updater->Records().size(), 1u);
  EXPECT_EQ(updater->Records()[0], BladeInclinometer());
  ASSERT_NE(updater->FactoryOf(BullDozerDeployment::kInclinometerSensorName), nullptr);
  EXPECT_EQ(updater->FactoryOf("blade_attitude")->GetNodeID(), 12);
  EXPECT_EQ(updater->FactoryOf("blade_attitude")->GetDisplayName(), "kelvrun 12");

  // An inclinometer not chosen yet is the "no inclinometer" entry's.
  XMLInclinometer unchosen;
  unchosen.MountedOn = L"Blade";
  updater.reset(BullDozerDeployment::CreateSensorConfigUpdater(*manager, L"Dostrel-SLR4", unchosen));
  ASSERT_NE(updater->FactoryOf("blade_attitude"), nullptr);
  EXPECT_EQ(updater->FactoryOf("blade_attitude")->GetDisplayName(), "?");
}

TEST_F(DozerDeploymentTest, TheInclinometerSourcesAreTheUnchosenEntryThenTheBusMonitors)
{
  auto manager = OnDemand();
  ASSERT_TRUE(manager->Load());
  ASSERT_TRUE(manager->Components().RefreshStatuses());
  std::unique_ptr<mc::InclinometerEnumerator> enumerator(BullDozerDeployment::InclinometerEnumerator(*manager));
  std::vector<std::string> names;
  for (const auto& factory : enumerator->AvailableInclinometers().items)
    names.push_back(factory->GetDisplayName());
  EXPECT_EQ(names, (std::vector<std::string>{"?", "kelvrun 12", "kelvrund 16"}));

  // The updater lists the same and keeps the one chosen for the blade. (Writing the record would
  // bind a process-wide runtime sensor of that name to this test's manager: not done here.)
  std::unique_ptr<mc::SensorConfigUpdater> updater(
      BullDozerDeployment::CreateSensorConfigUpdater(*manager, L"Dostrel-SLR4", XMLInclinometer()));
  updater->RefreshAvailable();
  ASSERT_EQ(updater->Available().items.size(), 3u);
  updater->SelectFactory("blade_attitude", 2);
  ASSERT_NE(updater->FactoryOf("blade_attitude"), nullptr);
  EXPECT_EQ(updater->FactoryOf("blade_attitude")->GetNodeID(), 16);
  EXPECT_EQ(updater->FactoryOf("blade_attitude")->GetDisplayName(), "kelvrund 16");
}
