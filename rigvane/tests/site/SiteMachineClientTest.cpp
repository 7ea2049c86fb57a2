// The machine-side site client against the scripted site server on loopback: the singleton, the
// connection with and without a machine type, names resolved to ids from the site lists, the
// supervisor password, the record in the site-parameters file, and the machine's host object as
// another client receives it and turns it into a virtual machine.
#include "rigvane/site/SiteMachineClient.h"

#include "pemrin/UserDataProtection.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/XMLSiteFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t kClientOperatorList = 4;
constexpr std::uint16_t kClientMaterialList = 7;

std::string FileText(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The instance for one test, gone at its end.
class SiteClient : public ::testing::Test {
protected:
  vesk_test::SiteServer server;
  vesk_test::NotificationLog log;
  testsupport::TempFolder folder{"rigvane-siteclient"};

  void SetUp() override { ASSERT_EQ(CSiteMachineClient::Instance(), nullptr); }
  void TearDown() override
  {
    if (CSiteMachineClient* client = CSiteMachineClient::Instance())
      client->LoseInterest(&log);
    CSiteMachineClient::DestroyInstance();
    CMachineFactory::DestroyInstance();
  }
  CSiteMachineClient* Make(const wchar_t* siteFile = nullptr)
  {
    CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), siteFile, L"unit-machine");
    CSiteMachineClient* client = CSiteMachineClient::Instance();
    if (client)
      client->RegisterInterest(&log);
    return client;
  }
  bool ConnectAs(CSiteMachineClient& client, const wchar_t* name, const wchar_t* type)
  {
    client.Connect(name, type, L"", L"127.0.0.1", server.Port());
    return log.WaitForIndex(1);
  }
  std::filesystem::path Path(const char* name) const { return folder.Path() / name; }
};

TEST_F(SiteClient, OneInstanceFromCreationToDestruction)
{
  CSiteMachineClient* first = Make();
  ASSERT_NE(first, nullptr);
  CSiteMachineClient::CreateInstance(nullptr, L"another");
  CSiteMachineClient::CreateInstance();
  EXPECT_EQ(CSiteMachineClient::Instance(), first);
  first->LoseInterest(&log);
  CSiteMachineClient::DestroyInstance();
  EXPECT_EQ(CSiteMachineClient::Instance(), nullptr);
  CSiteMachineClient::DestroyInstance(); // harmless
  EXPECT_EQ(CSiteMachineClient::Instance(), nullptr);
  // A new instance after destruction starts afresh.
  CSiteMachineClient::CreateInstance();
  ASSERT_NE(CSiteMachineClient::Instance(), nullptr);
  EXPECT_EQ(CSiteMachineClient::Instance()->OperatorName(), CString());
}

TEST_F(SiteClient, TheSiteFileRecordGivesTheNamesOnlyWhenComplete)
{
  ASSERT_TRUE(folder.Made());
  struct Case {
    const char* what;
    const wchar_t* children;
    const wchar_t* operatorName;
    DWORD lastSelected;
    DWORD lastTask;
  };
  const Case cases[] = {
      {"whole",
       L"<CurrentOperator>Ann</CurrentOperator><CurrentActivity>dig</CurrentActivity>"
       L"<CurrentDelay>rain</CurrentDelay><CurrentMaterial>clay</CurrentMaterial>"
       L"<ClientName>Dozer 4</ClientName><LastSelectedClient>17</LastSelectedClient>"
       L"<LastAssignedTask>9</LastAssignedTask>",
       L"Ann", 17, 9},
      {"without the optional ones",
       L"<CurrentOperator>Ann</CurrentOperator><CurrentActivity>dig</CurrentActivity>"
       L"<CurrentDelay>rain</CurrentDelay><CurrentMaterial>clay</CurrentMaterial>"
       L"<LastSelectedClient>17</LastSelectedClient>",
       L"Ann", 17, 0},
      {"a required one missing",
       L"<CurrentOperator>Ann</CurrentOperator><CurrentActivity>dig</CurrentActivity>"
       L"<CurrentDelay>rain</CurrentDelay><LastSelectedClient>17</LastSelectedClient>",
       L"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path = Path("_params.xml");
    std::ofstream(path, std::ios::binary)
        << "<?xml version='1.0' encoding='UTF-8'?><HalvexSiteParameters><SiteMachineClient>"
        << platform::ToUtf8(CString(c.children)) << "</SiteMachineClient></HalvexSiteParameters>";
    CSiteMachineClient* client = Make(path.wstring().c_str());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->OperatorName(), CString(c.operatorName));
    EXPECT_EQ(client->GetLastSelectedClientId(), c.lastSelected);
    EXPECT_EQ(client->LastAssignedTask(), c.lastTask);
    // Ids wait for the connection.
    EXPECT_EQ(client->MachineOperatorId(), 0u);
    client->LoseInterest(&log);
    CSiteMachineClient::DestroyInstance();
  }
}

TEST_F(SiteClient, ADefaultOrMissingMachineTypeDisconnectsAndSendsNothing)
{
  CSiteMachineClient* client = Make();
  ASSERT_NE(client, nullptr);
  for (const wchar_t* type : {L"Default", static_cast<const wchar_t*>(nullptr)}) {
    EXPECT_TRUE(client->Connect(L"Dozer 4", type, L"", L"127.0.0.1", server.Port()));
    EXPECT_FALSE(client->IsConnectedToServer());
  }
  // A real machine type connects under that type: the only client the server ever saw.
  ASSERT_TRUE(ConnectAs(*client, L"Dozer 4", L"Bulldozer"));
  EXPECT_TRUE(client->IsConnectedToServer());
  EXPECT_EQ(client->MachineClientName(), CString(L"Dozer 4"));
  EXPECT_EQ(server.ClientIds(), std::vector<std::uint32_t>{client->ClientId()});
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(client);
        const qelv_vesk::CVeskClient* own = client->GetVeskMachineFromClientId(client->ClientId());
        return own && own->GetClientSubType() == L"Bulldozer";
      },
      10s));
  // "Default" again ends the connection.
  EXPECT_TRUE(client->Connect(L"Dozer 4", L"Default", L"", L"", 0));
  EXPECT_FALSE(client->IsConnectedToServer());
}

TEST_F(SiteClient, NamesAreSentAsTheLowestIdOfThatExactName)
{
  server.SetGenericEntry(kClientOperatorList, 9, "Ann");
  server.SetGenericEntry(kClientOperatorList, 3, "Ann");
  server.SetGenericEntry(kClientOperatorList, 5, "ann");
  server.SetGenericEntry(kClientMaterialList, 71, "gravel");
  CSiteMachineClient* client = Make();
  ASSERT_NE(client, nullptr);
  // Before the lists are known the names stay and the ids are 0.
  client->SetOperatorName(L"Ann");
  client->SetMachineMaterial(L"gravel");
  EXPECT_EQ(client->MachineOperatorId(), 0u);
  ASSERT_TRUE(ConnectAs(*client, L"Dozer 4", L"Bulldozer"));
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(client);
        return client->Operators()->size() == 3 && client->Materials()->size() == 1;
      },
      10s));
  // The connected notification re-applies the stored names.
  client->OnServerConnected();
  EXPECT_EQ(client->MachineOperatorId(), 3u);
  EXPECT_EQ(client->MachineMaterialId(), 71u);
  struct Case {
    const wchar_t* name;
    DWORD id;
  };
  const Case cases[] = {{L"ann", 5}, {L"Ann", 3}, {L"Nobody", 0}, {L"", 0}};
  for (const Case& c : cases) {
    client->SetOperatorName(c.name);
    EXPECT_EQ(client->MachineOperatorId(), c.id) << platform::ToUtf8(CString(c.name));
    EXPECT_EQ(client->OperatorName(), CString(c.name));
  }
  // The lists lock is re-entrant: a holder may choose a material.
  {
    qelv_vesk::CVeskListsLock lock(client);
    client->SetMachineMaterial(L"sand");
  }
  EXPECT_EQ(client->MachineMaterialId(), 0u);
  EXPECT_FALSE(client->SetNoMachineDelay());
  EXPECT_EQ(client->MachineDelay(), CString());
}

TEST_F(SiteClient, MachineIdIsZeroWhileTheOwnClientIsNotListed)
{
  CSiteMachineClient* client = Make();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->MachineId(), 0u);
  ASSERT_TRUE(ConnectAs(*client, L"Dozer 4", L"Bulldozer"));
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(client);
        return client->GetVeskMachineFromClientId(client->ClientId()) != nullptr;
      },
      10s));
  EXPECT_EQ(client->MachineId(), 0u); // listed, but the server gave it no machine id
}

TEST_F(SiteClient, SupervisorModeFollowsThePasswordSetting)
{
  CSiteMachineClient* client = Make();
  ASSERT_NE(client, nullptr);
  struct Step {
    bool enable;
    const wchar_t* password;
    bool result;
    bool modeAfter;
  };
  // No password set: only an empty one enables; disabling always works.
  const Step unset[] = {{true, L"x", false, false},
                        {true, L"", true, true},
                        {true, L"x", false, true},
                        {false, L"wrong", true, false}};
  for (const Step& s : unset) {
    EXPECT_EQ(client->EnableSupervisorMode(s.enable, s.password), s.result);
    EXPECT_EQ(client->IsSupervisorMode(), s.modeAfter);
  }
  CString stored;
  ASSERT_TRUE(
      CUserDataProtection::Protect(L"letmein", CSiteMachineClient::SupervisorPasswordPurpose(), stored));
  ASSERT_TRUE(client->SetProtectedSupervisorPassword(stored));
  const Step set[] = {{true, L"LETMEIN", false, false},
                      {true, L"letmein", true, true},
                      {false, L"", true, false},
                      {true, L"", true, true}};
  for (const Step& s : set) {
    EXPECT_EQ(client->EnableSupervisorMode(s.enable, s.password), s.result);
    EXPECT_EQ(client->IsSupervisorMode(), s.modeAfter);
  }
  // A clear text or one protected for another purpose is no setting.
  CString other;
  ASSERT_TRUE(CUserDataProtection::Protect(L"letmein", L"OtherPurpose", other));
  for (const CString& text : {CString(L"letmein"), other}) {
    EXPECT_FALSE(client->SetProtectedSupervisorPassword(text));
    EXPECT_FALSE(client->EnableSupervisorMode(true, L"letmein"));
  }
  EXPECT_TRUE(client->EnableSupervisorMode(false));
  EXPECT_FALSE(client->IsSupervisorMode());
}

TEST_F(SiteClient, SaveParametersCreatesTheRecordChangesItInPlaceAndWritesOnlyOnChange)
{
  ASSERT_TRUE(folder.Made());
  CSiteMachineClient* client = Make();
  ASSERT_NE(client, nullptr);
  EXPECT_FALSE(client->SaveParameters(L""));
  EXPECT_FALSE(client->SaveParameters(nullptr));
  client->SetOperatorName(L"Ann");
  client->SetLastSelectedClientId(17);

  // A file with another record and none of this client's.
  const std::filesystem::path path = Path("_params.xml");
  std::ofstream(path, std::ios::binary)
      << "<?xml version='1.0' encoding='UTF-8'?><HalvexSiteParameters>"
         "<Project><Filename>a.qj3</Filename></Project></HalvexSiteParameters>";
  ASSERT_TRUE(client->SaveParameters(path.wstring().c_str()));
  CXMLSiteFile file;
  ASSERT_TRUE(file.ReadFromFile(path.wstring().c_str()));
  XMLSiteMachineClient record;
  ASSERT_TRUE(file.ExtractRecord(record, 0));
  EXPECT_EQ(record.CurrentOperator, CString(L"Ann"));
  EXPECT_EQ(record.LastSelectedClient, 17u);
  XMLProject project;
  ASSERT_TRUE(file.ExtractRecord(project, 0));
  EXPECT_EQ(project.Filename, CString(L"a.qj3"));
  EXPECT_FALSE(file.ExtractRecord(record, 1));

  // Unchanged values: the file is not written (a compact rewrite of it stays as it is).
  ASSERT_TRUE(file.WriteToFile(path.wstring().c_str(), false));
  const std::string compact = FileText(path);
  ASSERT_TRUE(client->SaveParameters(path.wstring().c_str()));
  EXPECT_EQ(FileText(path), compact);

  // A changed value rewrites the one record where it stands.
  client->SetMachineActivity(L"dig");
  ASSERT_TRUE(client->SaveParameters(path.wstring().c_str()));
  EXPECT_NE(FileText(path), compact);
  CXMLSiteFile again;
  ASSERT_TRUE(again.ReadFromFile(path.wstring().c_str()));
  ASSERT_TRUE(again.ExtractRecord(record, 0));
  EXPECT_EQ(record.CurrentActivity, CString(L"dig"));
  EXPECT_FALSE(again.ExtractRecord(record, 1));
  ASSERT_TRUE(again.ExtractRecord(project, 0));

  // A missing or unreadable file starts a new document.
  const std::filesystem::path fresh = Path("fresh.xml");
  ASSERT_TRUE(client->SaveParameters(fresh.wstring().c_str()));
  CXMLSiteFile made;
  ASSERT_TRUE(made.ReadFromFile(fresh.wstring().c_str()));
  ASSERT_TRUE(made.ExtractRecord(record, 0));
  EXPECT_EQ(record.CurrentActivity, CString(L"dig"));
}

// A folder of the test's own in memory where the machine has one. The office client writes its
// site files, each with a disk sync, on its protocol engine's thread as it connects; on a loaded
// disk those syncs kept the engine from acknowledging long enough for the test server (its
// retransmission ceiling shortened to 200 ms) to give the office up after eight transmissions,
// and the office heard nothing more within the test's wait. The syncs are not what it checks.
class MemoryFolder {
public:
  MemoryFolder()
  {
    std::string pattern = testsupport::SyncFreeTempRoot() + "/rigvane-office-XXXXXX";
    if (::mkdtemp(pattern.data()))
      m_path = pattern;
  }
  ~MemoryFolder()
  {
    std::error_code ignored;
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, ignored);
  }
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

// A machine whose file holds a secret in a sensor's communications.
class SecretMachine : public rigvanetest::RecordingMachine {
public:
  SecretMachine(const CString& name, CXMLMachineFile& file) : RecordingMachine(name, file) {}
  void BuildXML(CXMLMachineFile& file) override
  {
    RecordingMachine::BuildXML(file);
    file.CreateStringElement(L"Password", L"hunter2");
  }
};

TEST_F(SiteClient, APublishedHostObjectReachesTheOfficeAsUtf8WithoutSecretsAndBecomesAMachine)
{
  MemoryFolder officeFolder;
  ASSERT_FALSE(officeFolder.Path().empty());
  CSiteMachineClient* client = Make();
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(ConnectAs(*client, L"Dozer \u00C5", L"Bulldozer"));
  vesk_test::NotificationLog officeLog;
  qelv_vesk::CVesk office(vesk_test::FastClientSettings(), L"unit-office");
  office.RegisterInterest(&officeLog);
  office.SetOrvanPath(officeFolder.Path().wstring());
  office.ConnectToServer(L"office", L"Velmora office", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(officeLog.WaitForIndex(1));
  const std::uint32_t machineId = client->ClientId();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(&office);
        return office.GetVeskMachineFromClientId(machineId) != nullptr;
      },
      10s));

  auto file = rigvanetest::PlainMachineFile();
  SecretMachine machine(L"Dozer \u00C5", *file);
  client->SetMachineHostObject(nullptr); // ignored
  client->SetMachineHostObject(&machine);
  std::vector<std::uint8_t> held;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(&office);
        const qelv_vesk::CVeskClient* entry = office.GetVeskMachineFromClientId(machineId);
        if (!entry || entry->heldHostObject.empty())
          return false;
        held = entry->heldHostObject;
        return true;
      },
      10s));
  const std::string text(held.begin(), held.end());
  testsupport::LeaveFuzzSeed("hostobject", "published.mx3", text);
  EXPECT_NE(text.back(), '\0');
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_NE(text.find("Dozer \xC3\x85"), std::string::npos); // UTF-8
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_NE(text.find("Password"), std::string::npos);

  // The office makes a virtual machine from what it holds, once.
  CClientVirtualMachines machines;
  CVirtualMachine* mirror = nullptr;
  {
    qelv_vesk::CVeskListsLock lock(&office);
    const qelv_vesk::CVeskClient* entry = office.GetVeskMachineFromClientId(machineId);
    ASSERT_NE(entry, nullptr);
    mirror = machines.Get(CString(office.GetSitePath().c_str()), *entry);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(machines.Get(CString(office.GetSitePath().c_str()), *entry), mirror);
  }
  office.LoseInterest(&officeLog);
  office.DisconnectFromServer();
}

} // namespace
