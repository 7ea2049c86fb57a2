// A long-link curber's stations on the control box, behind the fake component runtime and a
// deployment manager: the components its stations in use take, in name order (golden JSON in
// tests/data/CurberDeployment/), an empty map's zero addresses, the set that is not uploaded
// twice and the one whose code changed, the fifth station left out and four that go every time.
#include "rigvane/curbers/CurberDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/curbers/Curber.h"
#include "rigvane/tests/curbers/CurberTestSupport.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace curbertest;

namespace {

std::string DataText(const std::string& name)
{
  std::ifstream in(std::filesystem::path(VELMORA_TEST_DATA) / "CurberDeployment" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Station {
  const wchar_t* name;
  const wchar_t* mac;
  const wchar_t* pin;
  bool inUse = true;
};

const Station kA{L"A", L"00:1b:42:c0:10:01", L"0101"};
const Station kB{L"B", L"00:1b:42:c0:10:02", L"0202"};
const Station kC{L"C", L"00:1b:42:c0:10:03", L"0303"};
const Station kD{L"D", L"00:1b:42:c0:10:04", L"0404"};
const Station kE{L"E", L"00:1b:42:c0:10:05", L"0505"};

// A long-link curber (B front, C rear) whose station records carry the long-range link's address
// and code; its stations are the ones the curber made from them.
std::unique_ptr<CCurber> LongLinkCurber(const std::vector<Station>& stations, std::unique_ptr<CXMLMachineFile>& file)
{
  CurberFileSpec spec = LongLinkSpec({});
  file = MakeCurberFile(spec);
  for (const Station& s : stations) {
    XMLTotalStation record;
    record.Name = s.name;
    record.Type = L"TotalStation";
    record.InUse = s.inUse;
    record.Comms.ConnectionType = L"LRBluetooth";
    record.Comms.LRBluetoothMACAddress = s.mac;
    record.Comms.LRBluetoothPIN = s.pin;
    file->CreateRecord(record);
  }
  auto curber = std::make_unique<CCurber>(L"Curber 2", *file);
  curber->UpdateParametersFromXML(*file);
  return curber;
}

class CurberDeploymentTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    // The set uploaded last belongs to the process: each test starts from none.
    CurberDeployment::ForgetUploadedSet();
    const Json::Value templates = rctest::JsonOf(DataText("templates.json"));
    for (const std::string& name : templates.getMemberNames())
      if (name != "//")
        runtime.SetTemplate(name, templates[name]);
    mc::DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.receiverPort = 0;
    settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
    // Sent only when the test calls Load.
    settings.open = false;
    manager = std::make_unique<mc::DeploymentManager>(settings, std::make_unique<dovreltest::NullFileTransfer>());
  }
  void TearDown() override { CurberDeployment::ForgetUploadedSet(); }

  // Uploads the stations and returns the deployments the runtime was sent for them.
  std::vector<rctest::HttpRequest> Upload(const std::map<CString, mc::CLPS*>& stations)
  {
    runtime.ClearRequests();
    EXPECT_TRUE(CurberDeployment::UploadDeployment(manager.get(), stations));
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
    EXPECT_TRUE(mctest::SameJson(rctest::JsonOf(posts[0].body), expected["specification"].toStyledString()));
  }

  std::unique_ptr<mc::DeploymentManager> manager;
};

} // namespace

TEST_F(CurberDeploymentTest, AStationNotInUseTakesNoComponentAndTheNextTakesTheFirst)
{
  std::unique_ptr<CXMLMachineFile> file;
  const auto curber = LongLinkCurber({{L"A", L"00:1b:42:c0:10:01", L"0101", false}, kB, kC}, file);
  ASSERT_EQ(curber->Stations().size(), 3u);
  ExpectGolden(Upload(curber->Stations()), "not_in_use.json");
  // One name per station, for its comms and its properties alike.
  EXPECT_EQ(curber->Stations().at(L"B")->DeploymentName(), "do1");
  EXPECT_EQ(curber->Stations().at(L"C")->DeploymentName(), "di2");
  EXPECT_EQ(curber->Stations().at(L"A")->DeploymentName(), mc::CLPS::kDefaultComponent);
}

TEST_F(CurberDeploymentTest, AnEmptyMapGivesZeroAddressesAndIsUploadedOnlyAfterStations)
{
  const std::map<CString, mc::CLPS*> none;
  EXPECT_TRUE(Upload(none).empty()) << "nothing uploaded before, nothing now";
  std::unique_ptr<CXMLMachineFile> file;
  const auto curber = LongLinkCurber({kB, kC}, file);
  ASSERT_EQ(Upload(curber->Stations()).size(), 1u);
  ExpectGolden(Upload(none), "none.json");
  EXPECT_TRUE(Upload(none).empty());
}

TEST_F(CurberDeploymentTest, AnUnchangedSetIsNotUploadedAgainAndAChangedCodeIs)
{
  struct Case {
    const char* what;
    std::vector<Station> next;
    bool uploads;
  };
  const Case cases[] = {
      {"nothing changed", {kB, kC}, false},
      {"another code", {kB, {L"C", L"00:1b:42:c0:10:03", L"9999"}}, true},
      {"another address", {{L"B", L"00:1b:42:c0:10:09", L"0202"}, kC}, true},
      {"a station more", {kA, kB, kC}, true},
      // Same addresses and codes, but C no longer takes a component.
      {"a station taken out of use", {kB, {L"C", L"00:1b:42:c0:10:03", L"0303", false}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurberDeployment::ForgetUploadedSet();
    {
      std::unique_ptr<CXMLMachineFile> file;
      const auto first = LongLinkCurber({kB, kC}, file);
      ASSERT_EQ(Upload(first->Stations()).size(), 1u);
    }
    // The curber is made again from its file between the two calls: the list is the process's.
    std::unique_ptr<CXMLMachineFile> file;
    const auto second = LongLinkCurber(c.next, file);
    EXPECT_EQ(Upload(second->Stations()).size(), c.uploads ? 1u : 0u);
  }
}

TEST_F(CurberDeploymentTest, OfFiveStationsTheFirstFourGoOnEveryCall)
{
  std::unique_ptr<CXMLMachineFile> file;
  const auto curber = LongLinkCurber({kA, kB, kC, kD, kE}, file);
  for (int call = 1; call <= 3; ++call) {
    SCOPED_TRACE(call);
    ExpectGolden(Upload(curber->Stations()), "four_of_five.json");
  }
  EXPECT_EQ(curber->Stations().at(L"D")->DeploymentName(), "ts4");
  EXPECT_EQ(curber->Stations().at(L"E")->DeploymentName(), mc::CLPS::kDefaultComponent);
}

TEST_F(CurberDeploymentTest, WithoutAManagerNothingIsUploadedOrRemembered)
{
  std::unique_ptr<CXMLMachineFile> file;
  const auto curber = LongLinkCurber({kB, kC}, file);
  EXPECT_FALSE(CurberDeployment::UploadDeployment(nullptr, curber->Stations()));
  EXPECT_EQ(Upload(curber->Stations()).size(), 1u) << "the first upload to a box still goes";
}
