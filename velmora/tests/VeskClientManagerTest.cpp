// The site-client manager: the per-project connection table, interested windows, callbacks
// and broadcasts of the site notifications, and the chain that makes the VPN and the site
// connection follow the active project, on the scripted dial-up back end.
#include "velmora/VeskClientManager.h"
#include "velmora/VpnConnectionDlg.h"

#include "platform/ras/ScriptedRas.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

using platform::ras::ScriptedRasBackEnd;

namespace {

const CString kProject = L"/site/project-A.QJ3";

// The user's answers: message boxes answered from a list, the VPN question by a scripted
// answer (or cancelled).
struct VpnAnswer {
  bool ok = true;
  RasEntryInfo entry;
  CString user, password;
  bool useEntryUser = false;
};

class ChainFrame : public VeskClientManager<CFrameWnd> {
public:
  ChainFrame() : VeskClientManager<CFrameWnd>(5) {}

  std::deque<int> answers;
  std::vector<CString> questions;
  std::deque<VpnAnswer> vpnAnswers;
  int vpnQuestions = 0;

protected:
  CString ActiveProjectKey() override { return kProject; }
  void SetConnectionStatusText(const CString&, const CString&) override {}
  int AskUser(const CString& text, UINT) override
  {
    questions.push_back(text);
    if (answers.empty())
      return IDCANCEL;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  INT_PTR RunVpnDialog(OpenVPNConnectionDlg& dialog) override
  {
    ++vpnQuestions;
    if (vpnAnswers.empty() || !vpnAnswers.front().ok) {
      if (!vpnAnswers.empty())
        vpnAnswers.pop_front();
      return IDCANCEL;
    }
    const VpnAnswer answer = vpnAnswers.front();
    vpnAnswers.pop_front();
    dialog.SetAnswer(answer.entry, answer.user, answer.password, answer.useEntryUser, false);
    return IDOK;
  }
};

class Listener : public CWnd {
public:
  std::vector<std::pair<UINT, WPARAM>> seen;
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
  {
    if (message >= 0xC000)
      seen.emplace_back(message, w);
    return CWnd::WindowProc(message, w, l);
  }
};

class Counter : public CallbackTarget {
public:
  std::vector<unsigned> values;
  void Invoke(unsigned value) override { values.push_back(value); }
};

// A target that notes its number in a shared list when called, then does what the test gives it.
class Recorder : public CallbackTarget {
public:
  Recorder(int number, std::vector<int>& called) : m_number(number), m_called(called) {}
  std::function<void()> then;
  void Invoke(unsigned) override
  {
    m_called.push_back(m_number);
    if (then)
      then();
  }

private:
  int m_number;
  std::vector<int>& m_called;
};

class Manager : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(640, 480);
    ClearTarvelloConnectionTable();
    script = std::make_shared<ScriptedRasBackEnd>();
    script->AddEntry({L"Site VPN", L"saved-user", L"saved-pw", true});
    script->AddEntry({L"Office", L"bob", L"", false});
    platform::ras::SetRasBackEnd(script);
    frame = new ChainFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"manager"));
    TarvelloConnectionParams& record = FindTarvelloConnectionParams(kProject);
    record.serverAddress[0] = L"10.0.0.5";
    record.clientName = L"office";
    record.UpdateValid();
  }
  void TearDown() override
  {
    frame->HangUpRasConnection(true);
    frame->DestroyWindow();
    platform::ras::SetRasBackEnd(platform::ras::MakeEmptyRasBackEnd());
    ClearTarvelloConnectionTable();
  }

  // Serves the queue until `done` holds; the dial-up reports arrive as posted messages.
  template <class F> void ServeUntil(F done)
  {
    const DWORD start = ::GetTickCount();
    while (!done()) {
      ASSERT_LT(::GetTickCount() - start, 10000u);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    }
  }
  TarvelloConnectionParams& Record() { return FindTarvelloConnectionParams(kProject); }

  std::shared_ptr<ScriptedRasBackEnd> script;
  ChainFrame* frame = nullptr;
};

} // namespace

TEST(TarvelloConnectionTable, EntriesDefaultsValidityAndCurrentMark)
{
  ClearTarvelloConnectionTable();
  SetTarvelloDefaultClientName(L"desk-7");
  TarvelloConnectionParams& empty = FindTarvelloConnectionParams(L"");
  EXPECT_EQ(&empty, &FindTarvelloConnectionParams(L""));
  EXPECT_FALSE(LookupTarvelloConnectionParams(L"", empty));

  TarvelloConnectionParams& a = FindTarvelloConnectionParams(L"/p/A.QJ3");
  EXPECT_EQ(a.serverPort[3], 21211);
  EXPECT_EQ(a.timeout, 10);
  EXPECT_EQ(a.connectionState, 5);
  EXPECT_EQ(a.vpnState, 7);
  EXPECT_STREQ(a.clientName, L"desk-7");
  EXPECT_NE(&a, &FindTarvelloConnectionParams(L"/p/a.QJ3")) << "keys are compared with their case";

  const struct {
    const wchar_t* address;
    int port, timeout;
    const wchar_t* client;
    bool valid;
  } cases[] = {{L"10.0.0.1", 21211, 10, L"c", true}, {L"10.0.0.1", 0, 10, L"c", false},
               {L"", 21211, 10, L"c", false},        {L"10.0.0.1", 21211, 0, L"c", false},
               {L"10.0.0.1", 21211, 10, L"", false}};
  for (const auto& c : cases) {
    TarvelloConnectionParams r;
    r.serverAddress[2] = c.address;
    r.serverPort = {0, 0, c.port, 0};
    r.timeout = c.timeout;
    r.clientName = c.client;
    r.UpdateValid();
    EXPECT_EQ(r.valid, c.valid) << c.address << " " << c.port << " " << c.timeout;
  }

  ASSERT_TRUE(SetCurrentTarvelloProject(L"/p/A.QJ3"));
  EXPECT_FALSE(SetCurrentTarvelloProject(L"/p/none.QJ3"));
  ASSERT_TRUE(RenameTarvelloProject(L"/p/B.QJ3", L"/p/A.QJ3"));
  EXPECT_TRUE(IsCurrentTarvelloProject(L"/p/B.QJ3"));
  EXPECT_TRUE(RemoveTarvelloConnectionParams(L"/p/a.QJ3"));
  EXPECT_TRUE(IsCurrentTarvelloProject(L"/p/B.QJ3")) << "removing another entry keeps the mark";
  EXPECT_TRUE(RemoveTarvelloConnectionParams(L"/p/B.QJ3"));
  EXPECT_FALSE(IsCurrentTarvelloProject(L"/p/B.QJ3"));
  EXPECT_FALSE(RemoveTarvelloConnectionParams(L"/p/B.QJ3"));
  SetTarvelloDefaultClientName(L"");
}

TEST_F(Manager, NotificationsReachInterestedWindowsAndCallbacks)
{
  Listener listener, gone;
  ASSERT_TRUE(listener.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  ASSERT_TRUE(gone.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  frame->AddInterestedWindow(&listener);
  frame->AddInterestedWindow(&listener);
  frame->AddInterestedWindow(&gone);
  frame->AddInterestedWindow(nullptr);
  gone.DestroyWindow(); // without removing itself

  Counter first, second;
  frame->RegisterCallback(WM_VESK_GPS_CORRECTION, &first);
  frame->RegisterCallback(WM_VESK_GPS_CORRECTION, &second);
  frame->RegisterCallback(WM_VESK_MACHINE_POSITION_UPDATED, &first);

  const struct {
    UINT message;
    WPARAM w;
    LPARAM l;
    LRESULT result;
    WPARAM windowsGet;
    std::vector<unsigned> firstGets;
  } cases[] = {
      {WM_VESK_GPS_CORRECTION, 7, 0, 1, 7, {7}},
      {WM_VESK_MACHINE_POSITION_UPDATED, 3, 42, 0, 0, {42}},
      {WM_VESK_RECEIVE_FILE_PROGRESS, 9, 0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    listener.seen.clear();
    first.values.clear();
    EXPECT_EQ(frame->SendMessage(c.message, c.w, c.l), c.result);
    ASSERT_EQ(listener.seen.size(), 1u) << "one window, once";
    EXPECT_EQ(listener.seen[0].first, c.message);
    EXPECT_EQ(listener.seen[0].second, c.windowsGet);
    EXPECT_EQ(first.values, c.firstGets);
  }
  EXPECT_EQ(second.values, (std::vector<unsigned>{7}));

  frame->UnregisterCallback(WM_VESK_GPS_CORRECTION, &first);
  frame->UnregisterCallback(WM_VESK_QUERY_PARAMETERS_UPDATED, &first); // no list: nothing
  first.values.clear();
  frame->SendMessage(WM_VESK_GPS_CORRECTION, 1, 0);
  EXPECT_TRUE(first.values.empty());
  EXPECT_EQ(second.values, (std::vector<unsigned>{7, 1}));

  frame->RemoveInterestedWindow(&listener);
  listener.seen.clear();
  frame->SendMessage(WM_VESK_GPS_CORRECTION, 1, 0);
  EXPECT_TRUE(listener.seen.empty());
  listener.DestroyWindow();
}

// A target that an earlier target's callback unregisters (a pane closing another as it hears the
// notice), and may free with it, is not called in the same notice; the targets after it are.
TEST_F(Manager, ACallbackTargetRemovedByAnEarlierOneIsNotCalled)
{
  for (const bool freed : {false, true}) {
    std::vector<int> called;
    Recorder first(1, called), last(3, called);
    auto removed = std::make_unique<Recorder>(2, called);
    first.then = [&] {
      frame->UnregisterCallback(WM_VESK_GPS_CORRECTION, removed.get());
      if (freed)
        removed.reset();
    };
    frame->RegisterCallback(WM_VESK_GPS_CORRECTION, &first);
    frame->RegisterCallback(WM_VESK_GPS_CORRECTION, removed.get());
    frame->RegisterCallback(WM_VESK_GPS_CORRECTION, &last);
    frame->NotifyCallbacks(WM_VESK_GPS_CORRECTION, 7);
    EXPECT_EQ(called, (std::vector<int>{1, 3})) << (freed ? "removed and freed" : "removed");
    frame->UnregisterCallback(WM_VESK_GPS_CORRECTION, &first);
    frame->UnregisterCallback(WM_VESK_GPS_CORRECTION, &last);
  }
}

TEST_F(Manager, ServerStatesAndTheSwitchingGuard)
{
  EXPECT_EQ(frame->SiteState(), 5);
  // No VPN: the connect would go out at once, but the site client that makes it is not part of
  // the program, so the connection is not available.
  EXPECT_FALSE(frame->ApplyProjectConnection(false));
  EXPECT_EQ(frame->SiteState(), 1);
  EXPECT_FALSE(frame->Switching());
  EXPECT_FALSE(frame->ApplyProjectConnection(false)) << "the same servers again: nothing to do";

  EXPECT_EQ(frame->SendMessage(WM_VESK_SERVER_CONNECTED, 0, 0), 0);
  EXPECT_EQ(frame->SiteState(), 2);
  EXPECT_EQ(Record().connectionState, 2);

  // A disconnect while connecting keeps the applied record; otherwise it is cleared.
  Record().serverAddress[1] = L"10.0.0.6";
  frame->ApplyProjectConnection(false);
  EXPECT_EQ(frame->SendMessage(WM_VESK_SERVER_DISCONNECTED, 0, 0), 0);
  EXPECT_STREQ(frame->Applied().serverAddress[1], L"10.0.0.6");
  EXPECT_EQ(Record().connectionState, 4);
  frame->SendMessage(WM_VESK_SERVER_CONNECTED, 0, 0);
  frame->SendMessage(WM_VESK_SERVER_DISCONNECTED, 0, 0);
  EXPECT_EQ(frame->SiteState(), 5);
  EXPECT_TRUE(frame->Applied().serverAddress[1].IsEmpty());

  // A project whose record names no usable server is not connected.
  Record().serverPort = {0, 0, 0, 0};
  Record().UpdateValid();
  EXPECT_FALSE(frame->ApplyProjectConnection(true));
  EXPECT_EQ(Record().connectionState, 0);
  EXPECT_EQ(frame->SiteState(), 0);
}

// Without the site client nothing connects: the connect reports the connection as not available
// and leaves every state as it found it.
TEST_F(Manager, ConnectWithoutTheSiteClientIsNotAvailableAndChangesNoState)
{
  for (int state : {0, 2, 4}) {
    Record().connectionState = state;
    frame->SendMessage(state == 2 ? WM_VESK_SERVER_CONNECTED : WM_VESK_SERVER_DISCONNECTED, 0, 0);
    const int applied = frame->SiteState();
    const int record = Record().connectionState;
    EXPECT_FALSE(frame->ConnectToProjectServer()) << state;
    EXPECT_EQ(frame->SiteState(), applied) << state;
    EXPECT_EQ(Record().connectionState, record) << state;
    EXPECT_FALSE(frame->Switching());
  }
}

TEST_F(Manager, VpnEntryMissingFromThePhoneBookIsRefused)
{
  Record().vpnConnectionName = L"Elsewhere";
  EXPECT_FALSE(frame->SendMessage(WM_ZAVR_CONNECTION_UPDATE_FROM_PROJECT, 0, 0));
  ASSERT_EQ(frame->questions.size(), 1u);
  EXPECT_EQ(std::wstring(frame->questions[0]).rfind(L"VPN Network Connection Elsewhere, not available", 0), 0u);
  EXPECT_EQ(frame->Applied().vpnState, 0);
  EXPECT_TRUE(script->Dials().empty());
}

TEST_F(Manager, ProjectWithAVpnDialsThenConnectsAndASwitchHangsUpFirst)
{
  Record().vpnConnectionName = L"Site VPN";
  Record().vpnUserName = L"_USE_RAS_ENTRY_USER_NAME_";
  Record().vpnPassword = L"_USE_RAS_ENTRY_PASSWORD_";
  frame->SendMessage(WM_ZAVR_CONNECTION_UPDATE_FROM_PROJECT, 0, 0);
  EXPECT_TRUE(frame->Switching()) << "the connect waits for the VPN";
  ServeUntil([&] { return Record().vpnState == 2 && !frame->Switching(); });
  EXPECT_EQ(frame->SiteState(), 1);
  ASSERT_EQ(script->Dials().size(), 1u);
  EXPECT_EQ(script->Dials()[0].userName, L"saved-user");

  // Another entry for the project: the VPN in use is hung up, then the new entry dialled.
  Record().vpnConnectionName = L"Office";
  Record().vpnUserName = L"bob";
  Record().vpnPassword = L"typed";
  Record().serverAddress[0] = L"10.0.0.9";
  frame->SendMessage(WM_ZAVR_CONNECTION_UPDATE_FROM_PROJECT, 0, 0);
  EXPECT_STREQ(frame->PendingVpnEntry(), L"Office");
  ServeUntil([&] { return script->Dials().size() == 2 && Record().vpnState == 2 && !frame->Switching(); });
  EXPECT_EQ(script->HangUps(), (std::vector<std::wstring>{L"Site VPN"}));
  EXPECT_EQ(script->Dials()[1].entry, L"Office");
  EXPECT_EQ(script->Dials()[1].password, L"typed");
  EXPECT_TRUE(frame->PendingVpnEntry().IsEmpty());
  EXPECT_EQ(frame->SiteState(), 1);
  EXPECT_STREQ(frame->Applied().serverAddress[0], L"10.0.0.9");
}

TEST_F(Manager, CancelledCredentialsLeaveTheProjectCancelledAndNotConnected)
{
  Record().vpnConnectionName = L"Office";
  frame->vpnAnswers.push_back(VpnAnswer{false, {}, L"", L"", false});
  EXPECT_FALSE(frame->ApplyProjectConnection(false));
  EXPECT_EQ(frame->vpnQuestions, 1);
  EXPECT_EQ(Record().vpnState, 6);
  EXPECT_EQ(Record().connectionState, 0);
  EXPECT_EQ(frame->SiteState(), 0);
  EXPECT_TRUE(script->Dials().empty());
}

TEST_F(Manager, RefusedCredentialsAreAskedAgainAndDialledAnew)
{
  script->SetDialScript(L"Office", {{RASCS_ConnectDevice, 0}, {RASCS_Authenticate, 691}});
  Record().vpnConnectionName = L"Office";
  Record().vpnUserName = L"bob";
  Record().vpnPassword = L"wrong";
  frame->answers.push_back(IDOK); // re-enter user name and password
  frame->answers.push_back(IDOK); // the VPN stands as unavailable now: try to reconnect
  frame->vpnAnswers.push_back(VpnAnswer{true, {L"Office", L"bob", false}, L"bob", L"right", false});
  frame->ApplyProjectConnection(false);
  ServeUntil([&] { return script->Dials().size() == 2; });
  ASSERT_EQ(frame->questions.size(), 2u);
  EXPECT_NE(std::wstring(frame->questions[0]).find(L"Do you want to re-enter user name and password?"),
            std::wstring::npos);
  EXPECT_NE(std::wstring(frame->questions[1]).find(L"Do you wish to attempt to reconnect?"), std::wstring::npos);
  EXPECT_EQ(script->Dials()[0].password, L"wrong");
  EXPECT_EQ(script->Dials()[1].password, L"right");
  EXPECT_STREQ(Record().vpnPassword, L"right");

  // With both entry markers the error is shown, not offered for re-entry.
  script->SetDialScript(L"Site VPN", {{RASCS_ConnectDevice, 0}, {RASCS_Authenticate, 691}});
  frame->questions.clear();
  Record().vpnConnectionName = L"Site VPN";
  Record().vpnUserName = L"_USE_RAS_ENTRY_USER_NAME_";
  Record().vpnPassword = L"_USE_RAS_ENTRY_PASSWORD_";
  Record().vpnState = 7;
  frame->HangUpRasConnection(true);
  frame->ApplyProjectConnection(true);
  ServeUntil([&] { return !frame->questions.empty(); });
  EXPECT_EQ(std::wstring(frame->questions[0]).find(L"re-enter"), std::wstring::npos);
  EXPECT_EQ(std::wstring(frame->questions[0]).rfind(L"VPN connection error\n", 0), 0u);
  EXPECT_EQ(Record().vpnState, 0);
}

// A switch that ends without a connect of its own (the new record names no usable server, the
// user cancels its VPN question, or its VPN cannot be dialled) is over: the old server's
// disconnection, reported after it, still clears that connection and reaches the windows that
// show the site.
TEST_F(Manager, ASwitchEndingWithoutAConnectStillHearsTheOldServerGo)
{
  script->SetDialScript(L"Office", {{RASCS_ConnectDevice, 0}, {RASCS_Authenticate, 678}});
  const TarvelloConnectionParams start = Record();
  const struct {
    const char* name;
    bool forget;
    bool dials; // the switch waits for the dial, which fails and is told to the user
    std::function<void()> change;
  } cases[] = {
      {"no usable server", true, false,
       [&] {
         Record().serverPort = {0, 0, 0, 0};
         Record().UpdateValid();
       }},
      {"VPN question cancelled", false, false,
       [&] {
         Record().vpnConnectionName = L"Office";
         frame->vpnAnswers.push_back(VpnAnswer{false, {}, L"", L"", false});
       }},
      {"VPN dial failed", false, true,
       [&] {
         Record().vpnConnectionName = L"Office";
         Record().vpnUserName = L"bob";
         Record().vpnPassword = L"typed";
       }},
  };
  Counter disconnected;
  frame->RegisterCallback(WM_VESK_SERVER_DISCONNECTED, &disconnected);
  for (const auto& c : cases) {
    Record() = start;
    frame->ApplyProjectConnection(true);
    ASSERT_EQ(frame->SendMessage(WM_VESK_SERVER_CONNECTED, 0, 0), 0) << c.name;
    ASSERT_EQ(Record().connectionState, 2) << c.name;
    disconnected.values.clear();
    frame->questions.clear();

    c.change();
    EXPECT_EQ(frame->ApplyProjectConnection(c.forget), c.dials) << c.name;
    if (c.dials)
      ServeUntil([&] { return !frame->questions.empty(); });
    EXPECT_FALSE(frame->Switching()) << c.name;
    EXPECT_FALSE(frame->ConnectAfterVpn()) << c.name;
    EXPECT_EQ(frame->SendMessage(WM_VESK_SERVER_DISCONNECTED, 0, 0), 0) << c.name;
    EXPECT_EQ(disconnected.values.size(), 1u) << c.name;
    EXPECT_EQ(Record().connectionState, 4) << c.name;
  }
  frame->UnregisterCallback(WM_VESK_SERVER_DISCONNECTED, &disconnected);
}
