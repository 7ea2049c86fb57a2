// The project pages of the options sheet on a headless screen: edits go into the project's
// connection record at once, Cancel puts it back, the connection page tells whether the
// connection settings changed; the options command's decision and the enrolment's messages.
#include "velmora/ProjectOptionsPages.h"

#include "pemrin/enrolment/BootstrapErrors.h"
#include "velmora/resources/ProjectLinkResource.h"

#include <gtest/gtest.h>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

TarvelloConnectionParams Record()
{
  TarvelloConnectionParams r;
  r.serverAddress = {L"10.0.0.5", L"site.example.net", L"", L"fourth.example.net"};
  r.serverPort = {21211, 21300, 21211, 21211};
  r.siteId = L"NORTH";
  r.timeout = 10;
  r.clientName = L"office";
  r.comment = L"stage 1";
  return r;
}

bool SameRecord(const TarvelloConnectionParams& a, const TarvelloConnectionParams& b)
{
  return a.serverAddress == b.serverAddress && a.serverPort == b.serverPort && a.siteId == b.siteId &&
         a.timeout == b.timeout && a.clientName == b.clientName && a.comment == b.comment;
}

class ProjectOptions : public ::testing::Test {
protected:
  void SetUp() override { platform::gui::UseHeadlessDisplay(1024, 768); }
  static void Type(CPropertyPage& page, int control, const wchar_t* text)
  {
    ::SetDlgItemTextW(page.m_hWnd, control, text);
  }
};

} // namespace

TEST_F(ProjectOptions, ConnectionPageShowsTheRecordAndTheSiteTexts)
{
  TarvelloConnectionParams record = Record();
  QJ3ProjectVeskConnectionPage connection(record, L"North Pit", 2);
  EXPECT_EQ(connection.SiteNameText(), CString(L"Site name : North Pit"));
  EXPECT_EQ(connection.StatusText(), CString(L"Connection status : Tarvello3D Connected"));
  CPropertySheet sheet(L"Project options");
  sheet.AddPage(&connection);
  ASSERT_TRUE(sheet.Create());
  wchar_t text[64] = {};
  ::GetDlgItemTextW(connection.m_hWnd, IDC_PROJECT_PORT_1, text, 64);
  EXPECT_EQ(std::wstring(text), L"21300");
  ::GetDlgItemTextW(connection.m_hWnd, IDC_PROJECT_SERVER_1, text, 64);
  EXPECT_EQ(std::wstring(text), L"site.example.net");
  ::GetDlgItemTextW(connection.m_hWnd, IDC_PROJECT_SITE_NAME, text, 64);
  EXPECT_EQ(std::wstring(text), L"Site name : North Pit");
  EXPECT_NE(connection.TimerHandle(), 0u) << "the page's timer runs while it lives";
  EXPECT_FALSE(connection.IsChanged());
  sheet.DestroyWindow();
}

TEST_F(ProjectOptions, CancelAfterTypingIntoBothPagesLeavesTheRecord)
{
  TarvelloConnectionParams record = Record();
  QJ3ProjectVeskConnectionPage connection(record, L"", 4);
  QJ3ProjectCommentPage comment(record);
  CPropertySheet sheet(L"Project options");
  sheet.AddPage(&connection);
  sheet.AddPage(&comment);
  ASSERT_TRUE(sheet.Create());
  Type(connection, IDC_PROJECT_PORT_0, L"30000");
  Type(connection, IDC_PROJECT_CLIENT_NAME, L"someone else");
  ASSERT_TRUE(sheet.SetActivePage(&comment)) << "leaving the page takes its data";
  EXPECT_EQ(record.serverPort[0], 30000) << "the record is edited in place";
  Type(comment, IDC_PROJECT_COMMENT, L"typed");
  // A multi-line edit reports typing, not a text set from outside: send what typing sends.
  comment.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROJECT_COMMENT, EN_CHANGE),
                      reinterpret_cast<LPARAM>(::GetDlgItem(comment.m_hWnd, IDC_PROJECT_COMMENT)));
  EXPECT_EQ(record.comment, CString(L"typed")) << "every change of the comment goes into the record";
  sheet.PressButton(PSBTN_CANCEL);
  EXPECT_TRUE(SameRecord(record, Record()));
  sheet.DestroyWindow();
}

TEST_F(ProjectOptions, OkTellsConnectionChangesFromCommentChanges)
{
  const struct {
    int control;
    const wchar_t* text;
    bool connectionChanged;
  } cases[] = {
      {IDC_PROJECT_COMMENT, L"stage 2", false},           {IDC_PROJECT_PORT_2, L"21212", true},
      {IDC_PROJECT_SERVER_2, L"third.example.net", true}, {IDC_PROJECT_TIMEOUT, L"11", true},
      {IDC_PROJECT_CLIENT_NAME, L"office 2", true},
  };
  for (const auto& c : cases) {
    TarvelloConnectionParams record = Record();
    QJ3ProjectVeskConnectionPage connection(record, L"", 2);
    QJ3ProjectCommentPage comment(record);
    CPropertySheet sheet(L"Project options");
    sheet.AddPage(&connection);
    sheet.AddPage(&comment);
    ASSERT_TRUE(sheet.Create());
    if (c.control == IDC_PROJECT_COMMENT) {
      sheet.SetActivePage(&comment);
      Type(comment, c.control, c.text);
    } else {
      Type(connection, c.control, c.text);
    }
    sheet.PressButton(PSBTN_OK);
    EXPECT_EQ(connection.IsChanged(), c.connectionChanged) << c.control;
    EXPECT_EQ(comment.IsCommentChanged(), !c.connectionChanged) << c.control;
    sheet.DestroyWindow();
  }
  // The fourth server is not on the page and is not compared.
  TarvelloConnectionParams record = Record();
  QJ3ProjectVeskConnectionPage connection(record, L"", 2);
  record.serverAddress[3] = L"elsewhere";
  EXPECT_FALSE(connection.IsChanged());
}

// The client name typed on one project's page is the name this program shows to the site: a
// project opened after OK takes it (as one opened after the next start does), and one opened
// after Cancel keeps the name in use.
TEST_F(ProjectOptions, TheClientNameOfOkIsTheNameOfProjectsOpenedAfter)
{
  const struct {
    int button;
    const wchar_t* expected;
  } cases[] = {{PSBTN_OK, L"office 2"}, {PSBTN_CANCEL, L"office"}};
  for (const auto& c : cases) {
    ClearTarvelloConnectionTable();
    SetTarvelloDefaultClientName(L"office");
    TarvelloConnectionParams& record = FindTarvelloConnectionParams(L"/jobs/North.QJ3");
    ASSERT_EQ(record.clientName, CString(L"office"));
    QJ3ProjectVeskConnectionPage connection(record, L"", 4);
    CPropertySheet sheet(L"Project options");
    sheet.AddPage(&connection);
    ASSERT_TRUE(sheet.Create());
    Type(connection, IDC_PROJECT_CLIENT_NAME, L"office 2");
    sheet.PressButton(c.button);
    sheet.DestroyWindow();
    EXPECT_EQ(FindTarvelloConnectionParams(L"/jobs/South.QJ3").clientName, CString(c.expected)) << c.button;
  }
  ClearTarvelloConnectionTable();
  SetTarvelloDefaultClientName(L"");
}

TEST(ProjectOptionsDecision, ReconnectUnlessOnlineAndUnchanged)
{
  const struct {
    int siteState;
    bool connectionChanged, commentChanged;
    bool reconnect, store;
  } cases[] = {
      {2, false, true, false, true}, // comment only while connected: stored, no reconnect
      {2, false, false, false, false}, {1, false, false, false, false},
      {2, true, false, true, true}, // a port changed while connected
      {4, false, false, true, true},   {5, false, true, true, true},
      {0, true, true, true, true},
  };
  for (const auto& c : cases) {
    const ProjectOptionsOutcome outcome =
        DecideProjectOptions(c.siteState, c.connectionChanged, c.commentChanged);
    EXPECT_EQ(outcome.reconnect, c.reconnect) << c.siteState << c.connectionChanged << c.commentChanged;
    EXPECT_EQ(outcome.store, c.store) << c.siteState << c.connectionChanged << c.commentChanged;
  }
}

TEST(ProjectOptionsDecision, RegistrationMessages)
{
  const CString e10(bootstrap::ErrorCodeToString(10).c_str());
  const CString e9(bootstrap::ErrorCodeToString(9).c_str());
  const CString e5(bootstrap::ErrorCodeToString(5).c_str());
  const CString e3(bootstrap::ErrorCodeToString(3).c_str());
  EXPECT_EQ(RegistrationOutcomeText(10, L"Quarry Co", L"", 0),
            L"Registration is complete!  You are now a registered client of the \"Quarry Co\" "
            L"organisation.\r\nWarning: " +
                e10 + L".");
  EXPECT_EQ(RegistrationOutcomeText(9, L"", L"code expired", 0),
            L"Registration failed!  " + e9 + L":  code expired");
  EXPECT_EQ(RegistrationOutcomeText(5, L"", L"", 503), L"Registration failed!  " + e5 + L":  503");
  EXPECT_EQ(RegistrationOutcomeText(3, L"", L"", 0), L"Registration failed!  " + e3);
}
