// The dial-up/VPN layer on the scripted back end: state names and error texts, the error
// queries, and the monitor's state table as the messages that reach a frame window.
#include "velmora/RasDialDecorator.h"

#include "platform/base/WinError.h"
#include "platform/ras/ScriptedRas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

using platform::ras::ScriptedRasBackEnd;

namespace {

struct Received {
  std::string name;
  WPARAM w;
  LPARAM l;
};

class DialFrame : public RasDialDecorator<CFrameWnd> {
public:
  // A short poll and no pause after a hang-up keep the tests quick; the wait itself is for the
  // posted messages.
  DialFrame() : RasDialDecorator<CFrameWnd>(5, 0) {}
  LRESULT OnRasDialConnecting(WPARAM w, LPARAM l) override { return Note("connecting", w, l); }
  LRESULT OnRasDialConnected(WPARAM w, LPARAM l) override { return Note("connected", w, l); }
  LRESULT OnRasDialDisconnecting(WPARAM w, LPARAM l) override { return Note("disconnecting", w, l); }
  LRESULT OnRasDialDisconnected(WPARAM w, LPARAM l) override { return Note("disconnected", w, l); }
  LRESULT OnRasDialException(WPARAM w, LPARAM l) override { return Note("exception", w, l); }

  std::vector<Received> received;

private:
  LRESULT Note(const char* name, WPARAM w, LPARAM l)
  {
    received.push_back({name, w, l});
    return 0;
  }
};

class RasDial : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(640, 480);
    script = std::make_shared<ScriptedRasBackEnd>();
    script->AddEntry({L"Site VPN", L"saved-user", L"saved-pw", true});
    script->AddEntry({L"Office", L"bob", L"", false});
    platform::ras::SetRasBackEnd(script);
    frame = new DialFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"dial"));
  }
  void TearDown() override
  {
    frame->HangUpRasConnection(true);
    frame->DestroyWindow();
    platform::ras::SetRasBackEnd(platform::ras::MakeEmptyRasBackEnd());
  }

  // Serves the queue until the frame has received `names` (in this order) or fails after a
  // long guard time; messages are the events waited for.
  void WaitFor(const std::vector<std::string>& names)
  {
    const DWORD start = ::GetTickCount();
    while (Names() != names) {
      ASSERT_LT(::GetTickCount() - start, 10000u) << "received so far: " << Joined();
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    }
  }
  std::vector<std::string> Names() const
  {
    std::vector<std::string> names;
    for (const auto& r : frame->received)
      names.push_back(r.name);
    return names;
  }
  std::string Joined() const
  {
    std::string text;
    for (const auto& n : Names())
      text += n + " ";
    return text;
  }
  void Serve()
  {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      ::DispatchMessageW(&msg);
  }

  std::shared_ptr<ScriptedRasBackEnd> script;
  DialFrame* frame = nullptr;
};

} // namespace

TEST(RasStateRecord, NamesAndErrorTexts)
{
  const struct {
    DWORD state;
    const wchar_t* name;
  } names[] = {{0, L"Open Port"},           {11, L"AuthLinkSpeed"},  {23, L"SubEntry Disconnected"},
               {24, L""},                   {0x1000, L"Interactive"}, {0x1004, L"Invoke EapUI"},
               {0x1005, L""},               {0x2000, L"Connected"},  {0x2001, L"Disconnected"},
               {0x2002, L""}};
  for (const auto& c : names)
    EXPECT_STREQ(RasStateName(c.state), c.name) << c.state;

  EXPECT_TRUE(RasStateRecord(WM_RASDIALEVENT, RASCS_Connected, 0).errorText.IsEmpty());
  wchar_t system[256] = {};
  ASSERT_GT(::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, system, 256, nullptr), 0u);
  EXPECT_STREQ(RasStateRecord(WM_RASDIALEVENT, RASCS_Disconnected, 5).errorText, system);
  wchar_t ras[256] = {};
  ASSERT_EQ(::RasGetErrorStringW(691, ras, 256), 0u);
  const RasStateRecord failed(WM_RASDIALEVENT, RASCS_Disconnected, 691);
  EXPECT_STREQ(failed.errorText, ras);
  EXPECT_STREQ(failed.stateName, L"Disconnected");
}

TEST(RasStateRecord, LastErrorAndMessagesSkipRepeats)
{
  const RasStateRecords records{RasStateRecord(WM_RASDIALEVENT, RASCS_ConnectDevice, 0),
                                RasStateRecord(WM_RASDIALEVENT, RASCS_Authenticate, 691),
                                RasStateRecord(WM_RASDIALEVENT, RASCS_Authenticate, 691),
                                RasStateRecord(WM_RASDIALEVENT, RASCS_Disconnected, 629),
                                RasStateRecord(WM_RASDIALEVENT, RASCS_Disconnected, 0)};
  EXPECT_EQ(ras_records::LastError(records), 629u);
  const auto texts = ras_records::ErrorMessages(records);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_STREQ(texts[0], RasStateRecord(WM_RASDIALEVENT, RASCS_Disconnected, 629).errorText);
  EXPECT_STREQ(texts[1], RasStateRecord(WM_RASDIALEVENT, RASCS_Disconnected, 691).errorText);
  EXPECT_EQ(ras_records::LastError({}), 0u);
}

TEST_F(RasDial, DialledConnectionConnectsAndHangsUpWithItsMessages)
{
  script->SetDialScript(L"Site VPN", {{RASCS_ConnectDevice, 0}, {RASCS_Authenticate, 0}, {RASCS_Connected, 0}});
  ASSERT_TRUE(frame->DialRasConnection(L"Site VPN", L"carol", L"pw"));
  WaitFor({"connecting", "connected"});
  EXPECT_TRUE(frame->IsRasConnected());
  ASSERT_EQ(script->Dials().size(), 1u);
  EXPECT_EQ(script->Dials()[0].userName, L"carol");
  EXPECT_EQ(script->Dials()[0].password, L"pw");

  frame->HangUpRasConnection(false);
  WaitFor({"connecting", "connected", "disconnecting", "disconnected"});
  EXPECT_EQ(script->HangUps(), (std::vector<std::wstring>{L"Site VPN"}));
  EXPECT_TRUE(frame->IsRasDisconnected() || !frame->RasWrapper().Monitor());
}

TEST_F(RasDial, AdoptedConnectionIsReportedConnectedAndStaysUpAfterHangUp)
{
  script->AddActiveConnection(L"Site VPN");
  ASSERT_TRUE(frame->DialRasConnection(L"Site VPN", L"", L""));
  WaitFor({"connected"});
  EXPECT_TRUE(script->Dials().empty()) << "an adopted connection is not dialled";
  frame->HangUpRasConnection(false);
  WaitFor({"connected", "disconnecting", "disconnected"});
  EXPECT_TRUE(script->IsUp(L"Site VPN"));
}

TEST_F(RasDial, ErrorsReachTheFrameWithTheirCode)
{
  const struct {
    const wchar_t* entry;
    std::vector<ScriptedRasBackEnd::Step> script;
    DWORD dialError;
    std::vector<std::string> messages;
    WPARAM code;
  } cases[] = {
      // the server refuses the credentials while connecting
      {L"Site VPN", {{RASCS_ConnectDevice, 0}, {RASCS_Authenticate, 691}}, 0, {"connecting", "exception"}, 691},
      // the dial call itself fails
      {L"Site VPN", {}, 633, {"exception"}, 633},
      // an entry the phone book does not hold
      {L"Nowhere", {}, 0, {"exception"}, ERROR_CANNOT_FIND_PHONEBOOK_ENTRY},
  };
  for (const auto& c : cases) {
    frame->received.clear();
    script->SetDialScript(L"Site VPN", c.script);
    script->SetDialError(L"Site VPN", c.dialError);
    frame->DialRasConnection(c.entry, L"u", L"p");
    WaitFor(c.messages);
    EXPECT_EQ(frame->received.back().w, c.code);
    EXPECT_EQ(frame->LastRasError(), c.code);
    frame->HangUpRasConnection(true);
  }
}

TEST_F(RasDial, DroppedConnectionIsAnException)
{
  ASSERT_TRUE(frame->DialRasConnection(L"Site VPN", L"u", L"p"));
  WaitFor({"connecting", "connected"});
  script->Drop(L"Site VPN", ERROR_REMOTE_DISCONNECTION);
  WaitFor({"connecting", "connected", "exception"});
  EXPECT_EQ(frame->received.back().w, ERROR_REMOTE_DISCONNECTION);
  EXPECT_EQ(frame->RasErrorMessages().size(), 1u);
}

TEST_F(RasDial, SuppressedHangUpPostsNothing)
{
  ASSERT_TRUE(frame->DialRasConnection(L"Site VPN", L"u", L"p"));
  WaitFor({"connecting", "connected"});
  frame->HangUpRasConnection(true);
  Serve();
  EXPECT_EQ(Names(), (std::vector<std::string>{"connecting", "connected"}));
  EXPECT_EQ(script->HangUps().size(), 1u);
}

TEST_F(RasDial, CredentialsAndEmptyEntries)
{
  // the entry markers take the saved user name and password
  ASSERT_TRUE(frame->DialRasConnection(L"Site VPN", L"_USE_RAS_ENTRY_USER_NAME_", L"_USE_RAS_ENTRY_PASSWORD_"));
  WaitFor({"connecting", "connected"});
  ASSERT_EQ(script->Dials().size(), 1u);
  EXPECT_EQ(script->Dials()[0].userName, L"saved-user");
  EXPECT_EQ(script->Dials()[0].password, L"saved-pw");
  frame->HangUpRasConnection(true);

  // an entry without a saved password, dialled without one, does not start
  frame->received.clear();
  EXPECT_FALSE(frame->DialRasConnection(L"Office", L"", L""));
  Serve();
  EXPECT_TRUE(frame->received.empty());
  EXPECT_EQ(script->Dials().size(), 1u);

  // an empty entry name: true, no thread, disconnected
  EXPECT_TRUE(frame->DialRasConnection(L"", L"", L""));
  ASSERT_TRUE(frame->RasWrapper().Monitor());
  EXPECT_TRUE(frame->RasWrapper().Monitor()->ThreadEnded());
  EXPECT_TRUE(frame->IsRasDisconnected());
}

TEST_F(RasDial, PhoneBookEntriesCarryUserAndSavedPasswordFlag)
{
  const auto entries = frame->RasPhoneBookEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_STREQ(entries[0].name, L"Site VPN");
  EXPECT_STREQ(entries[0].userName, L"saved-user");
  EXPECT_TRUE(entries[0].passwordSaved);
  EXPECT_STREQ(entries[1].name, L"Office");
  EXPECT_FALSE(entries[1].passwordSaved);
}

TEST_F(RasDial, HangUpRightAfterTheDialEndsAndLeavesNoConnection)
{
  // The frame has not served its queue, so no dial event is logged yet, and the dial start
  // may not even have its connection: the hang-up must neither wait for either nor leave the
  // connection up. Repeated to meet the race at its different points.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(frame->DialRasConnection(L"Site VPN", L"u", L"p"));
    frame->HangUpRasConnection(false);
    EXPECT_FALSE(frame->RasWrapper().Monitor());
    EXPECT_FALSE(script->IsUp(L"Site VPN")) << "round " << i;
    Serve();
  }
}

namespace {

// A monitor's client that records the reports and hangs the monitor up from inside one of
// them: at the moment the monitor reports the connection up (before it hands the handle over)
// or at the moment it hands the handle over. Both are the edges of the window in which a
// hang-up from the user-interface thread meets the monitor's start.
class HangingUpClient : public IRasConnectionClient {
public:
  enum When { inUpReport, onHandle };
  explicit HangingUpClient(When when) : m_when(when) {}

  void NotifyConnecting(const RasStateRecord&, const RasStateRecords&) override { Up("connecting"); }
  void NotifyConnected(const RasStateRecord&, const RasStateRecords&) override { Up("connected"); }
  void NotifyDisconnecting(const RasStateRecord&, const RasStateRecords&) override { reports.push_back("disconnecting"); }
  void NotifyDisconnected(const RasStateRecord&, const RasStateRecords&) override { reports.push_back("disconnected"); }
  void NotifyException(const RasStateRecord&, const RasStateRecords&) override { reports.push_back("exception"); }
  void SetConnectionHandle(HRASCONN connection) override
  {
    if (connection && m_when == onHandle)
      HangUpOnce();
  }

  MonitorRasConnectionThread* monitor = nullptr;
  std::vector<std::string> reports;

private:
  void Up(const char* name)
  {
    reports.push_back(name);
    if (m_when == inUpReport)
      HangUpOnce();
  }
  void HangUpOnce()
  {
    if (!m_hungUp.exchange(true))
      monitor->HangUp();
  }

  When m_when;
  std::atomic<bool> m_hungUp{false};
};

} // namespace

TEST_F(RasDial, HangUpMeetingTheMonitorsStartIsReportedOnce)
{
  const struct {
    bool adopted;
    HangingUpClient::When when;
  } cases[] = {{true, HangingUpClient::inUpReport},
               {true, HangingUpClient::onHandle},
               {false, HangingUpClient::inUpReport},
               {false, HangingUpClient::onHandle}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.adopted ? "adopted" : "dialled") +
                 (c.when == HangingUpClient::inUpReport ? ", hang-up in the up report" : ", hang-up on the handle"));
    script = std::make_shared<ScriptedRasBackEnd>();
    script->AddEntry({L"Site VPN", L"u", L"p", true});
    if (c.adopted)
      script->AddActiveConnection(L"Site VPN");
    platform::ras::SetRasBackEnd(script);

    HangingUpClient client(c.when);
    RASDIALPARAMSW params{};
    params.dwSize = sizeof params;
    std::wcscpy(params.szEntryName, L"Site VPN");
    std::wcscpy(params.szUserName, L"u");
    std::wcscpy(params.szPassword, L"p");
    MonitorRasConnectionThread monitor(&client, &params, nullptr, 5, 0);
    client.monitor = &monitor;
    ASSERT_TRUE(monitor.Start(nullptr, 0, 0));
    ASSERT_TRUE(monitor.Wait(10000)) << "the monitor's thread did not end after the hang-up";

    const std::vector<std::string> expected{c.adopted ? "connected" : "connecting", "disconnecting", "disconnected"};
    EXPECT_EQ(client.reports, expected);
    EXPECT_TRUE(monitor.IsDisconnected());
    EXPECT_EQ(script->IsUp(L"Site VPN"), c.adopted) << "an adopted connection stays up, a dialled one ends";
    EXPECT_EQ(script->HangUps().size(), c.adopted ? 0u : 1u);
  }
}
