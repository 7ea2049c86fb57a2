// The site-client manager with the machine-side site client against the scripted site server on
// loopback: the project's connection connects and the frame hears it, the name tables come from
// the site lists, a machine client gets a record and, once its host object is known, a virtual
// machine; a machine that leaves loses both, and "disconnect" on Yes ends the connection; a file
// the office's site client could not receive is told to the user by its name.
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

#include <algorithm>
#include <deque>
#include <filesystem>
#include <vector>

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
  int AskUser(const CString& text, UINT) override
  {
    told.push_back(text);
    if (answers.empty())
      return IDNO;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }

public:
  CString status;
  std::vector<CString> told; // what the user was asked or told, in order
};

class ValuesTold : public CallbackTarget {
public:
  std::vector<unsigned> values;
  void Invoke(unsigned value) override { values.push_back(value); }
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

// A file sent to the office that its site client refuses (a name of no file of its own, a size
// above its limit) or cannot store in the in-box (a folder holds its name) is reported as a
// reception that failed; the user is told once of each such file, by the name it was sent with,
// and a file that arrives after them is not told as failed.
TEST_F(ManagerWithSiteClient, AFileThatCouldNotBeReceivedIsToldToTheUserByName)
{
  const std::filesystem::path inbox = data.Path() / "inbox";
  std::filesystem::create_directories(inbox / "taken.qj3" / "inside");
  site->SetInboxPath(inbox.wstring());
  ValuesTold progress, arrived;
  frame->RegisterCallback(WM_VESK_RECEIVE_FILE_PROGRESS, &progress);
  frame->RegisterCallback(WM_VESK_FILE_INBOX_UPDATED, &arrived);
  EXPECT_TRUE(frame->ApplyProjectConnection(false));
  ASSERT_TRUE(ServeUntil([&] { return frame->SiteState() == 2; }));
  const auto office = static_cast<std::int32_t>(site->ClientId());
  const auto failures = [&] { return std::count(progress.values.begin(), progress.values.end(), 0u); };

  const struct {
    const char* name;
    std::int64_t advisedSize; // -1: the bytes' count
    const wchar_t* told;
  } cases[] = {{"..", -1, L"The file .. could not be received."},
               {"huge.qj3", 0xFFFFFFFFll, L"The file huge.qj3 could not be received."},
               {"taken.qj3", -1, L"The file taken.qj3 could not be received."}};
  std::size_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.OfferFile(office, 7, c.name, {'d', 'a', 't', 'a'}, c.advisedSize);
    ++n;
    ASSERT_TRUE(ServeUntil([&] { return failures() >= static_cast<std::ptrdiff_t>(n); }));
    ASSERT_EQ(frame->told.size(), n) << "the failed reception was not told";
    EXPECT_EQ(frame->told.back(), CString(c.told));
  }

  server.OfferFile(office, 7, "last.txt", {'z'});
  ASSERT_TRUE(ServeUntil([&] { return !arrived.values.empty(); }));
  EXPECT_EQ(failures(), 3);
  EXPECT_EQ(frame->told.size(), 3u) << "a file that arrived was told as failed";
  frame->UnregisterCallback(WM_VESK_RECEIVE_FILE_PROGRESS, &progress);
  frame->UnregisterCallback(WM_VESK_FILE_INBOX_UPDATED, &arrived);
}

} // namespace
