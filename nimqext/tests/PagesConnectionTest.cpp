// The connection page: the program's server list with the connected server chosen, the sign-in
// kept in the query object (the password in memory only), and the steps server, database, site
// taken through the query object against the test program's own database server.
#include "nimqext/tests/PagesTestSupport.h"
#include "nimqext/tests/SiteCluster.h"

#include "nimbrel/TarvelloServer.h"
#include "nimqext/HostFiles.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include <algorithm>

namespace {

using namespace nimq_ext;
using pagestest::Choose;
using pagestest::Click;
using pagestest::Text;
using pagestest::Wide;

// The test program's one database server (its environment is registered with the run tests).
testsupport::PostgresCluster& Cluster()
{
  return testsupport::PostgresEnvironment::Cluster();
}

std::vector<std::wstring> ComboTexts(HWND page, int id)
{
  std::vector<std::wstring> texts;
  HWND combo = ::GetDlgItem(page, id);
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.emplace_back(text);
  }
  return texts;
}

class ConnectionPage : public pagestest::PagesTest {
protected:
  void SetUp() override
  {
    PagesTest::SetUp();
    QueryController::Get().Config().options = HostOptions{};
  }
  void TearDown() override
  {
    PagesTest::TearDown();
    QueryController::Get().SetServerAddressList({}, -1);
    QueryController::Get().Config().options = HostOptions{};
  }
};

// A fresh object takes the last session's sign-in and database; its server too, unless the
// program is connected to one, which comes first; without either, the program's first server.
TEST_F(ConnectionPage, AFreshObjectTakesTheLastSessionsServerAndSignIn)
{
  struct Case {
    int connected;
    const wchar_t* lastServer;
    const wchar_t* shown;
  };
  for (const Case& c :
       {Case{-1, L"/nonexistent/nimq-last", L"/nonexistent/nimq-last"},
        Case{1, L"/nonexistent/nimq-last", L"/nonexistent/nimq-b"}, Case{-1, L"", L"/nonexistent/nimq-a"}}) {
    SCOPED_TRACE(testing::Message() << c.connected << " " << std::wstring(c.lastServer).size());
    QueryController::Get().SetServerAddressList({L"/nonexistent/nimq-a", L"/nonexistent/nimq-b"},
                                                c.connected);
    HostOptions& last = QueryController::Get().Config().options;
    last.serverAddress = c.lastServer;
    last.authType = Nimbrel::TV_AuthSqlLogin;
    last.userName = L"ann";
    last.databaseName = L"pit";
    query.object.reset();
    auto& page = Make<CWPDatabaseConnDlg>();
    pagestest::HostedWizard& wizard = Open({&page, &Make<CWPMaterialSelectDlg>()});
    EXPECT_EQ(Text(page.m_hWnd, IDC_NQ_SERVER), c.shown);
    EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, IDC_NQ_AUTH_LOGIN), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Text(page.m_hWnd, IDC_NQ_USER), L"ann");
    EXPECT_EQ(Text(page.m_hWnd, IDC_NQ_PASSWORD), L"");
    EXPECT_EQ(Object().m_databaseName, L"pit") << "taken again once the server is connected";
    wizard.ShowWindow(SW_HIDE);
  }
}

// The program's servers are offered with the connected one chosen; the password box hides what
// is typed; a failed connection says why, and the sign-in typed is the object's, the password in
// its memory field only and nowhere on the page.
TEST_F(ConnectionPage, OffersTheProgramsServersAndKeepsTheSignInInTheObject)
{
  QueryController::Get().SetServerAddressList({L"/nonexistent/nimq-a", L"/nonexistent/nimq-b"}, 1);
  auto& page = Make<CWPDatabaseConnDlg>();
  pagestest::HostedWizard& wizard = Open({&page, &Make<CWPMaterialSelectDlg>()});
  EXPECT_EQ(ComboTexts(page.m_hWnd, IDC_NQ_SERVER),
            (std::vector<std::wstring>{L"/nonexistent/nimq-a", L"/nonexistent/nimq-b"}));
  EXPECT_EQ(Text(page.m_hWnd, IDC_NQ_SERVER), L"/nonexistent/nimq-b");
  EXPECT_NE(::GetWindowLongW(::GetDlgItem(page.m_hWnd, IDC_NQ_PASSWORD), GWL_STYLE) & ES_PASSWORD, 0);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, IDC_NQ_PASSWORD))) << "integrated sign-in first";
  EXPECT_FALSE(wizard.Enabled(ID_WIZNEXT));

  Click(::GetDlgItem(page.m_hWnd, IDC_NQ_AUTH_LOGIN));
  ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, IDC_NQ_PASSWORD)));
  ::SetDlgItemTextW(page.m_hWnd, IDC_NQ_USER, L"surveyor");
  ::SetDlgItemTextW(page.m_hWnd, IDC_NQ_PASSWORD, L"s3cret-word");
  Click(::GetDlgItem(page.m_hWnd, IDC_NQ_CONNECT));

  const QueryObject& o = Object();
  EXPECT_EQ(o.m_serverAddress, L"/nonexistent/nimq-b");
  EXPECT_EQ(o.m_authType, Nimbrel::TV_AuthSqlLogin);
  EXPECT_EQ(o.m_userName, L"surveyor");
  EXPECT_EQ(o.m_password, L"s3cret-word");
  EXPECT_EQ(o.m_connectionState, kNotConnected);
  const std::wstring status = Text(page.m_hWnd, IDC_NQ_STATUS);
  EXPECT_EQ(status.rfind(L"The server could not be reached: ", 0), 0u)
      << std::string(status.begin(), status.end());
  EXPECT_GT(status.size(), std::wstring(L"The server could not be reached: ").size())
      << "the object's reason";
  EXPECT_EQ(status.find(L"s3cret"), std::wstring::npos);
  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(wizard.GetActiveIndex(), 0) << "no site, no going on";

  // A server the program does not list can be typed; Alt+C connects.
  ::SetDlgItemTextW(page.m_hWnd, IDC_NQ_SERVER, L"/nonexistent/nimq-typed");
  platform::gui::InjectKey(VK_MENU, true);
  platform::gui::InjectKeyPress('C');
  platform::gui::InjectKey(VK_MENU, false);
  pagestest::Pump();
  EXPECT_EQ(o.m_serverAddress, L"/nonexistent/nimq-typed");

  // Enter on the focused Connect button presses it.
  ::SetDlgItemTextW(page.m_hWnd, IDC_NQ_SERVER, L"/nonexistent/nimq-entered");
  ::SetFocus(::GetDlgItem(page.m_hWnd, IDC_NQ_CONNECT));
  platform::gui::InjectKeyPress(VK_RETURN);
  pagestest::Pump();
  EXPECT_EQ(o.m_serverAddress, L"/nonexistent/nimq-entered");
  EXPECT_EQ(wizard.GetActiveIndex(), 0);
}

class ConnectionPageOnSite : public ConnectionPage {
protected:
  void SetUp() override
  {
    ConnectionPage::SetUp();
    ASSERT_TRUE(Cluster().Running());
    db = std::make_unique<testsupport::sitedb::SiteDatabase>(Cluster());
    ASSERT_TRUE(db->Ready());
    ASSERT_TRUE(db->AddSite(3, "North pit"));
    ASSERT_TRUE(db->AddSite(4, "South"));
    ASSERT_TRUE(db->AddMachine(3, 1, "Dozer 7", "Dozer"));
    ASSERT_TRUE(db->AddMachine(4, 2, "Grader 3", "Grader"));
    QueryController::Get().SetServerAddressList({Wide(Cluster().Folder().string())}, 0);
  }
  std::wstring Database() const { return Wide(db->Name()); }
  static std::vector<std::wstring> MachineNames(const QueryObject& o)
  {
    std::vector<std::wstring> names;
    for (const Nimbrel::cMachine& m : o.m_machines)
      names.emplace_back(m.GetName());
    return names;
  }
  std::unique_ptr<testsupport::sitedb::SiteDatabase> db;
};

// Connect, then the database, then the site: each step goes through the object, the site's
// catalogues are read, and the wizard may go on.
TEST_F(ConnectionPageOnSite, ConnectsStepByStepAndReadsTheSitesCatalogues)
{
  auto& page = Make<CWPDatabaseConnDlg>();
  pagestest::HostedWizard& wizard = Open({&page, &Make<CWPMaterialSelectDlg>()});
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, IDC_NQ_DATABASE)));
  Click(::GetDlgItem(page.m_hWnd, IDC_NQ_CONNECT));
  const std::wstring status = Text(page.m_hWnd, IDC_NQ_STATUS);
  ASSERT_EQ(Object().m_connectionState, kConnectedToServer) << std::string(status.begin(), status.end());
  const std::vector<std::wstring> databases = ComboTexts(page.m_hWnd, IDC_NQ_DATABASE);
  EXPECT_NE(std::find(databases.begin(), databases.end(), Database()), databases.end());
  EXPECT_FALSE(wizard.Enabled(ID_WIZNEXT));

  Choose(page.m_hWnd, IDC_NQ_DATABASE, Database());
  ASSERT_EQ(Object().m_connectionState, kConnectedToDatabase);
  EXPECT_EQ(ComboTexts(page.m_hWnd, IDC_NQ_SITE), (std::vector<std::wstring>{L"North pit", L"South"}));
  Choose(page.m_hWnd, IDC_NQ_SITE, L"South");

  const QueryObject& o = Object();
  EXPECT_EQ(o.m_connectionState, kConnectedToSite);
  EXPECT_EQ(o.m_databaseName, Database());
  EXPECT_EQ(o.m_siteId, 4u);
  EXPECT_EQ(o.m_siteName, L"South");
  EXPECT_EQ(MachineNames(o), (std::vector<std::wstring>{L"Grader 3"}));
  EXPECT_EQ(Text(page.m_hWnd, IDC_NQ_STATUS), L"Connected to site South.");
  // What the next session offers first.
  const HostOptions& last = QueryController::Get().Config().options;
  EXPECT_EQ(last.serverAddress, Wide(Cluster().Folder().string()));
  EXPECT_EQ(last.authType, Nimbrel::TV_AuthIntegrated);
  EXPECT_EQ(last.databaseName, Database());
  ASSERT_TRUE(wizard.Enabled(ID_WIZNEXT));
  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(wizard.GetActiveIndex(), 1);
}

// The database and site the object names (a saved query's) are taken again by one Connect.
TEST_F(ConnectionPageOnSite, ConnectTakesTheObjectsDatabaseAndSiteAgain)
{
  Object().m_serverAddress = Wide(Cluster().Folder().string());
  Object().m_databaseName = Database();
  Object().m_siteId = 3;
  auto& page = Make<CWPDatabaseConnDlg>();
  pagestest::HostedWizard& wizard = Open({&page, &Make<CWPMaterialSelectDlg>()});
  Click(::GetDlgItem(page.m_hWnd, IDC_NQ_CONNECT));
  EXPECT_EQ(Object().m_connectionState, kConnectedToSite);
  EXPECT_EQ(Text(page.m_hWnd, IDC_NQ_SITE), L"North pit");
  EXPECT_EQ(MachineNames(Object()), (std::vector<std::wstring>{L"Dozer 7"}));
  EXPECT_TRUE(wizard.Enabled(ID_WIZNEXT));
}

} // namespace
