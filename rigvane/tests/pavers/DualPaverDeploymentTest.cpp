// The dual paver's Tervasc stations on the control box, behind the fake component runtime and a
// deployment manager: the four component slots with each station's address and code (golden
// JSON in tests/data/DualPaverDeployment/), the slots left empty, the set that is not uploaded
// twice (compared by value, so a machine rebuilt between two calls changes nothing), the fifth
// station left out and the set of four that goes every time.
#include "rigvane/pavers/DualPaverDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace dualpaverdeploytest {

using mctest::SameJson;

std::string DataText(const std::string& name)
{
  std::ifstream in(std::filesystem::path(VELMORA_TEST_DATA) / "DualPaverDeployment" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One station of the machine file.
struct Station {
  const wchar_t* name;
  const wchar_t* mac;
  const wchar_t* pin;
  bool inUse = true;
};

// The stations of a machine: made from their records, as the paver makes them, keyed by name.
class Stations {
public:
  Stations(const std::vector<Station>& stations, mc::DeploymentManager& manager)
  {
    m_file.NewDocument();
    for (const Station& s : stations) {
      XMLTotalStation record;
      record.Name = s.name;
      record.Type = L"TotalStation";
      record.InUse = s.inUse;
      record.Comms.ConnectionType = L"LRBluetooth";
      record.Comms.LRBluetoothMACAddress = s.mac;
      record.Comms.LRBluetoothPIN = s.pin;
      m_file.CreateRecord(record);
    }
    for (const Station& s : stations) {
      m_owned.push_back(std::make_unique<mc::CLPS>(s.name, m_file, nullptr, &manager));
      map[s.name] = m_owned.back().get();
    }
  }
  std::map<CString, mc::CLPS*> map;

private:
  CXMLMachineFile m_file;
  std::vector<std::unique_ptr<mc::CLPS>> m_owned;
};

const std::vector<Station> kThree = {{L"A", L"00:1a:7d:da:71:01", L"1111"},
                                     {L"B", L"00:1a:7d:da:71:02", L"2222", false},
                                     {L"C", L"00:1a:7d:da:71:03", L"3333"}};
const std::vector<Station> kFive = {{L"A", L"00:1a:7d:da:71:01", L"1111"},
                                    {L"B", L"00:1a:7d:da:71:02", L"2222"},
                                    {L"C", L"00:1a:7d:da:71:03", L"3333"},
                                    {L"D", L"00:1a:7d:da:71:04", L"4444"},
                                    {L"E", L"00:1a:7d:da:71:05", L"5555"}};

class DualPaverDeploymentTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    // The set uploaded last belongs to the process: each test starts from none.
    DualPaverDeployment::ForgetUploadedSet();
    const Json::Value templates = rctest::JsonOf(DataText("templates.json"));
    for (const std::string& name : templates.getMemberNames())
      if (name != "//")
        runtime.SetTemplate(name, templates[name]);
    manager = OnDemand();
  }
  void TearDown() override { DualPaverDeployment::ForgetUploadedSet(); }

  // A manager that sends only when the test calls Load.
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

  // Uploads the set and returns the deployments the runtime was sent for it.
  std::vector<rctest::HttpRequest> Upload(const std::map<CString, mc::CLPS*>& stations)
  {
    runtime.ClearRequests();
    EXPECT_TRUE(DualPaverDeployment::UploadDeployment(*manager, stations));
    EXPECT_TRUE(manager->Load());
    std::vector<rctest::HttpRequest> posts;
    for (const rctest::HttpRequest& request : runtime.RequestsOf("POST"))
      if (request.target.rfind("deployment", 0) == 0)
        posts.push_back(request);
    return posts;
  }

  void ExpectGolden(const std::vector<rctest::HttpRequest>& posts, const std::string& golden)
  {
    const Json::Value expected = rctest::JsonOf(DataText(golden));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].target, "deployment/from_template/" + expected["template"].asString());
    EXPECT_TRUE(SameJson(rctest::JsonOf(posts[0].body), expected["specification"].toStyledString()));
  }

  std::unique_ptr<mc::DeploymentManager> manager;
};

} // namespace dualpaverdeploytest

using namespace dualpaverdeploytest;

TEST_F(DualPaverDeploymentTest, StationsInUseTakeTheSlotsInNameOrder)
{
  Stations stations(kThree, *manager);
  ExpectGolden(Upload(stations.map), "two_of_three.json");
  EXPECT_EQ(stations.map.at(L"A")->DeploymentName(), "do1");
  EXPECT_EQ(stations.map.at(L"C")->DeploymentName(), "di2");
  EXPECT_EQ(stations.map.at(L"B")->DeploymentName(), mc::CLPS::kDefaultComponent) << "not in use, no slot";
}

TEST_F(DualPaverDeploymentTest, TheSetUploadedLastIsNotUploadedAgain)
{
  struct Case {
    const char* label;
    std::vector<Station> next;
    bool uploads;
  };
  const Case cases[] = {
      {"the same stations", kThree, false},
      {"another code", {kThree[0], kThree[1], {L"C", L"00:1a:7d:da:71:03", L"3334"}}, true},
      {"another address of a station not in use",
       {kThree[0], {L"B", L"00:1a:7d:da:71:09", L"2222", false}, kThree[2]},
       true},
      {"a station less", {kThree[0], kThree[2]}, true},
      {"a station more",
       {kThree[0], kThree[1], kThree[2], {L"D", L"00:1a:7d:da:71:04", L"4444", false}},
       true},
      {"a station renamed", {kThree[0], kThree[1], {L"Z", L"00:1a:7d:da:71:03", L"3333"}}, true},
      // Same addresses and codes, but B now takes a slot.
      {"a station taken into use", {kThree[0], {L"B", L"00:1a:7d:da:71:02", L"2222", true}, kThree[2]}, true},
      {"a station taken out of use", {kThree[0], kThree[1], {L"C", L"00:1a:7d:da:71:03", L"3333", false}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DualPaverDeployment::ForgetUploadedSet();
    {
      Stations first(kThree, *manager);
      ASSERT_EQ(Upload(first.map).size(), 1u);
    }
    // The machine is rebuilt between the two calls: new station objects, compared by value.
    Stations second(c.next, *manager);
    EXPECT_EQ(Upload(second.map).size(), c.uploads ? 1u : 0u);
  }
}

TEST_F(DualPaverDeploymentTest, AFifthStationIsLeftOutAndFourGoEveryTime)
{
  Stations stations(kFive, *manager);
  ExpectGolden(Upload(stations.map), "four_of_five.json");
  EXPECT_EQ(stations.map.at(L"D")->DeploymentName(), "ts4");
  EXPECT_EQ(stations.map.at(L"E")->DeploymentName(), mc::CLPS::kDefaultComponent);
  ExpectGolden(Upload(stations.map), "four_of_five.json");
  ExpectGolden(Upload(stations.map), "four_of_five.json");

  // Four in use of five: the same every time too.
  const std::vector<Station> oneOff = {
      kFive[0], kFive[1], kFive[2], kFive[3], {L"E", L"00:1a:7d:da:71:05", L"5555", false}};
  Stations four(oneOff, *manager);
  ExpectGolden(Upload(four.map), "four_of_five.json");
  ExpectGolden(Upload(four.map), "four_of_five.json");
}

TEST_F(DualPaverDeploymentTest, EmptySlotsHaveTheZeroAddressAndNoCode)
{
  // Stations, none in use: every slot empty (and the next call with them asks nothing).
  Stations idle({{L"A", L"00:1a:7d:da:71:01", L"1111", false}}, *manager);
  ExpectGolden(Upload(idle.map), "none.json");
  EXPECT_TRUE(Upload(idle.map).empty());
  // From three in use down to none: the box is given the empty slots.
  Stations three(kThree, *manager);
  ASSERT_EQ(Upload(three.map).size(), 1u);
  ExpectGolden(Upload(idle.map), "none.json");
}
