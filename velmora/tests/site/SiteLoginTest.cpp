// The site login as the manager runs it, against the scripted site server on loopback: the
// server asks for the site password, the dialog shows the site's name, the password reaches the
// server as its digest, a rejection asks again and Cancel ends the connection.
#include "velmora/VeskClientManager.h"

#include "platform/gui/Input.h"
#include "platform/ras/Ras.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/site/SiteMachineClient.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"
#include "velmora/resources/SiteChatResource.h"
#include "velmora/site/TarvelloSiteLoginDlg.h"
#include "velmora/tests/SiteClientTestSupport.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

const CString kProject = L"/site/project-login.QJ3";

class LoginFrame : public VeskClientManager<CFrameWnd> {
public:
  LoginFrame() : VeskClientManager<CFrameWnd>(5) {}
  int logins = 0;

protected:
  CString ActiveProjectKey() override { return kProject; }
  void SetConnectionStatusText(const CString&, const CString&) override {}
  INT_PTR RunSiteLogin() override
  {
    ++logins;
    return VeskClientManagerBase::RunSiteLogin();
  }
};

CString ActiveText(int id)
{
  wchar_t buffer[128] = {};
  ::GetWindowTextW(::GetDlgItem(::GetActiveWindow(), id), buffer, 128);
  return buffer;
}

void TypeInActiveWindow(int id, const wchar_t* text)
{
  ::SetFocus(::GetDlgItem(::GetActiveWindow(), id));
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

void PressInActiveWindow(int id)
{
  ::SendMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(::GetActiveWindow(), id)));
}

class SiteLogin : public ::testing::Test {
protected:
  vesk_test::SiteServer server;
  testsupport::TempFolder data{"velmora-sitelogin"};
  LoginFrame* frame = nullptr;
  CSiteMachineClient* site = nullptr;
  vesk_test::NotificationLog log;

  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(640, 480);
    platform::gui::ResetInputState();
    site = velmora::test::StartOfficeSiteClient(data.Path());
    ASSERT_NE(site, nullptr);
    frame = new LoginFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"site login"));
    velmora::test::PointProjectAtServer(kProject, server.Port());
    server.SetPassword("granite", 3600000);
    ASSERT_TRUE(frame->ApplyProjectConnection(false));
    ASSERT_TRUE(velmora::test::ServeUntil([&] { return frame->SiteState() == 2; }));
    const std::string name = "North Quarry";
    server.SendTo(Peer(), 53,
                  vesk_test::Payload()
                      .U8(static_cast<std::uint8_t>(name.size() + 1))
                      .Raw(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1)
                      .bytes);
    ASSERT_TRUE(server.Ping(Peer()));
    site->RegisterInterest(&log);
  }
  void TearDown() override
  {
    if (site) {
      site->LoseInterest(frame);
      site->LoseInterest(&log);
    }
    CSiteMachineClient::DestroyInstance();
    frame->DestroyWindow();
    ClearTarvelloConnectionTable();
    CMachineFactory::DestroyInstance();
    platform::gui::ResetInputState();
  }
  std::int32_t Peer() { return static_cast<std::int32_t>(site->ClientId()); }
  // The server's authentication answers so far (item 58), accepted or not.
  std::vector<int> Answers()
  {
    std::vector<int> answers;
    for (const auto& report : server.Recorder().Reports())
      if (report.type == 58)
        answers.push_back(report.payload.empty() ? -1 : report.payload[0]);
    return answers;
  }
  static void Pump()
  {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
  }
  void AskForThePassword() { server.SendTo(Peer(), 56, vesk_test::Payload().U8(0).bytes); }
};

TEST_F(SiteLogin, TheRightPasswordReachesTheServerAsItsDigestAndTheConnectionStays)
{
  CString caption, siteName;
  bool readOnly = false;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
                HWND dialog = ::GetActiveWindow();
                wchar_t text[64] = {};
                ::GetWindowTextW(dialog, text, 64);
                caption = text;
                siteName = ActiveText(IDC_SITE_LOGIN_NAME);
                readOnly = (::GetWindowLongW(::GetDlgItem(dialog, IDC_SITE_LOGIN_NAME), GWL_STYLE) & ES_READONLY) != 0;
                TypeInActiveWindow(IDC_SITE_LOGIN_PASSWORD, L"granite");
              },
              [] { PressInActiveWindow(IDOK); }});
  AskForThePassword();
  ASSERT_TRUE(velmora::test::ServeUntil([&] { return !Answers().empty() && script.Done(); }));
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(caption, CString(L"Tarvello Login"));
  EXPECT_EQ(siteName, CString(L"North Quarry"));
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(Answers(), std::vector<int>{1}) << "the server accepted the digest";
  // The site client posts to its windows before it tells its receivers: once the log has the
  // answer, the frame's copy waits in the queue.
  ASSERT_TRUE(log.WaitForIndex(22));
  Pump();
  EXPECT_EQ(frame->logins, 1);
  EXPECT_TRUE(site->IsConnectedToServer());
}

TEST_F(SiteLogin, ARejectedPasswordAsksAgainAndCancelDisconnects)
{
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[] { TypeInActiveWindow(IDC_SITE_LOGIN_PASSWORD, L"gravel"); },
              [] { PressInActiveWindow(IDOK); },
              [] { PressInActiveWindow(IDCANCEL); }});
  AskForThePassword();
  ASSERT_TRUE(velmora::test::ServeUntil([&] { return script.Done() && !site->IsConnectedToServer(); }));
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(Answers(), std::vector<int>{0});
  EXPECT_EQ(frame->logins, 2);
}

// The site client computes no digest of an empty password and sends nothing: the login closes
// with OK, the server hears nothing and the connection stays until the server asks again.
TEST_F(SiteLogin, AnEmptyPasswordClosesTheLoginWithoutAnAnswerFromTheServer)
{
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[] { PressInActiveWindow(IDOK); }});
  AskForThePassword();
  ASSERT_TRUE(velmora::test::ServeUntil([&] { return script.Done(); }));
  EXPECT_FALSE(script.GaveUp());
  ASSERT_TRUE(server.Ping(Peer()));
  Pump();
  EXPECT_TRUE(Answers().empty());
  EXPECT_EQ(frame->logins, 1);
  EXPECT_TRUE(site->IsConnectedToServer());
}

} // namespace
