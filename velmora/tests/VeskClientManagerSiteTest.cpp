// The site-client manager with the machine-side site client against the scripted site server on
// loopback: the project's connection connects and the frame hears it, the name tables come from
// the site lists, a machine client gets a record and, once its host object is known, a virtual
// machine; a machine that leaves loses both, and "disconnect" on Yes ends the connection.
#include "velmora/VeskClientManager.h"

#include "platform/ras/Ras.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/site/SiteMachineClient.h"
#include "testsupport/TempFolder.h"
#include "velmora/tests/SiteClientTestSupport.h"
#include "vesk/data/SiteClients.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <deque>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

const CString kSiteProject = L"/site/project-S.QJ3";

class SiteFrame : public VeskClientManager<CFrameWnd> {
public:
  SiteFrame() : VeskClientManager<CFrameWnd>(5) {}
  std::deque<int> answers;
  const std::map<uint32_t, CString>& OperatorNames() const { return m_operatorNames; }

protected:
  CString ActiveProjectKey() override { return kSiteProject; }
  void SetConnectionStatusText(const CString& text, const CString&) override { status = text; }
  int AskUser(const CString&, UINT) override
  {
    if (answers.empty())
      return IDNO;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }

public:
  CString status;
};

using velmora::test::MachineFileBytes;

class ManagerWithSiteClient : public ::testing::Test {
protected:
  vesk_test::SiteServer server;
  testsupport::TempFolder data{"velmora-siteclient"};
  SiteFrame* frame = nullptr;
  CSiteMachineClient* site = nullptr;

  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(640, 480);
    server.SetGenericEntry(4, 3, "Ann");
    site = velmora::test::StartOfficeSiteClient(data.Path());
    ASSERT_NE(site, nullptr);
    frame = new SiteFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"site manager"));
    velmora::test::PointProjectAtServer(kSiteProject, server.Port());
  }
  void TearDown() override
  {
    if (site)
      site->LoseInterest(frame);
    CSiteMachineClient::DestroyInstance();
    frame->DestroyWindow();
    ClearTarvelloConnectionTable();
    CMachineFactory::DestroyInstance();
  }
  template <class F> bool ServeUntil(F done) { return velmora::test::ServeUntil(done); }
  CVirtualMachine* VirtualMachineOf(std::uint32_t id) { return velmora::test::SiteVirtualMachineOf(site, id); }
};

TEST_F(ManagerWithSiteClient, AMachineClientGetsARecordAndAVirtualMachineUntilTheOfficeDisconnects)
{
  EXPECT_TRUE(frame->ApplyProjectConnection(false));
  ASSERT_TRUE(ServeUntil([&] { return frame->SiteState() == 2; }));
  EXPECT_TRUE(site->IsConnectedToServer());
  EXPECT_EQ(frame->status.Find(L"Connected to Tarvello3D server "), 0);
  // The server lists the office once it has taken the login, which may come after the client
  // counts itself connected.
  EXPECT_TRUE(ServeUntil([&] { return server.ClientIds().size() == 1u; })) << server.ClientIds().size();
  ASSERT_TRUE(ServeUntil([&] { return frame->OperatorNames().count(3) == 1; }));
  EXPECT_EQ(frame->OperatorNames().at(3), CString(L"Ann"));

  vesk_test::NotificationLog machineLog;
  qelv_vesk::CVesk machine(vesk_test::FastClientSettings(), L"unit-dozer");
  machine.RegisterInterest(&machineLog);
  machine.ConnectToServer(L"Dozer 4", L"Bulldozer", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(machineLog.WaitForIndex(1));
  const std::uint32_t id = machine.ClientId();
  ASSERT_TRUE(ServeUntil([&] { return frame->FindClient(id) != nullptr; }));
  EXPECT_TRUE(frame->FindClient(id)->HasVirtualMachine);
  EXPECT_EQ(frame->FindClient(id)->Name, CString(L"Dozer 4"));
  EXPECT_EQ(VirtualMachineOf(id), nullptr); // no host object yet

  const std::vector<std::uint8_t> bytes = MachineFileBytes(L"Dozer 4");
  ASSERT_EQ(machine.SetHostObject(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0);
  ASSERT_TRUE(ServeUntil([&] { return VirtualMachineOf(id) != nullptr; }));
  EXPECT_TRUE(site->VirtualMachines().Contains(id));

  // "Disconnect" answered No keeps the connection; Yes ends it, and with it every record and
  // every virtual machine. (The scripted server keeps a client that left on its list, so a
  // departure is seen here through the office's own disconnection.)
  frame->answers = {IDNO, IDYES};
  frame->ToggleConnection();
  EXPECT_TRUE(site->IsConnectedToServer());
  frame->ToggleConnection();
  EXPECT_FALSE(site->IsConnectedToServer());
  ASSERT_TRUE(ServeUntil([&] { return frame->FindClient(id) == nullptr; }));
  EXPECT_FALSE(site->VirtualMachines().Contains(id));
  EXPECT_NE(frame->SiteState(), 2);
  machine.LoseInterest(&machineLog);
  machine.DisconnectFromServer();
}

} // namespace
