// The site login as the manager runs it, against the scripted site server on loopback: the
// server asks for the site password, the dialog shows the site's name, the password reaches the
// server as its digest, a rejection asks again and Cancel ends the connection.
#include "testsupport/ModalScript.h"
#include "velmora/resources/SiteChatResource.h"
#include "velmora/site/TarvelloSiteLoginDlg.h"
#include "velmora/tests/site/SiteFrameFixture.h"

namespace {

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

using SiteLogin = velmora::test::OfficeSite;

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
  velmora::test::Pump();
  EXPECT_EQ(frame->logins, 1);
  EXPECT_TRUE(site->IsConnectedToServer());
}

TEST_F(SiteLogin, ARejectedPasswordAsksAgainAndCancelDisconnects)
{
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  // The login is asked again once the server's refusal has come: the cancel waits for it, and
  // for the server to note the refusal delivered. The server notes it when the client's
  // acknowledgement comes; a client that leaves at once (these settings close the transport
  // without a pause) may not have sent that, and the server then notes it only once its
  // retransmissions have failed, more than a second later.
  script.Run({[] { TypeInActiveWindow(IDC_SITE_LOGIN_PASSWORD, L"gravel"); },
              [] { PressInActiveWindow(IDOK); },
              testsupport::ModalScript::When(
                  [&] {
                    return frame->logins == 2 && ::GetDlgItem(::GetActiveWindow(), IDC_SITE_LOGIN_PASSWORD) &&
                           !Answers().empty();
                  },
                  [] { PressInActiveWindow(IDCANCEL); })});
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
  velmora::test::Pump();
  EXPECT_TRUE(Answers().empty());
  EXPECT_EQ(frame->logins, 1);
  EXPECT_TRUE(site->IsConnectedToServer());
}

} // namespace
