// The connection page: server, sign-in, database and site. Each step connects through the query
// object (server, then database, then site and its catalogues), so the object's connection state
// is what the page shows; the wizard goes on only once a site is connected.
#include "nimqext/HostPages.h"

#include "nimbrel/TarvelloServer.h"
#include "nimqext/HostFiles.h"
#include "nimqext/QueryController.h"
#include "nimqext/pages/PageSupport.h"
#include "nimqext/resources/NimqextResource.h"

namespace nimq_ext {

using pages::HostResources;
using pages::HostText;
using pages::ItemText;

namespace {

// The text of a drop-down combo box's edit field, for a server the list does not hold.
void SetComboText(HWND combo, const std::wstring& text)
{
  ::SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The program's server the page offers first: the connected one, else the first listed (-1: the
// program lists none).
int DefaultServer()
{
  // The result goes straight to CB_SETCURSEL, where -1 means no selection, so an empty server list
  // needs no case of its own.
  const QueryController& controller = QueryController::Get();
  if (controller.ConnectedServerIndex() >= 0)
    return controller.ConnectedServerIndex();
  return controller.ServerAddresses().empty() ? -1 : 0;
}

} // namespace

CWPDatabaseConnDlg::CWPDatabaseConnDlg() : CWizardPage(IDD_NQ_DATABASE_CONN, HostResources()) {}

CString CWPDatabaseConnDlg::GetTitle()
{
  return HostText(IDS_NQ_TITLE_DATABASE);
}

BOOL CWPDatabaseConnDlg::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  m_query = ActiveQueryObject();
  HWND servers = ::GetDlgItem(m_hWnd, IDC_NQ_SERVER);
  const QueryController& controller = QueryController::Get();
  // The addresses are added once, before the load, because Serialise selects a server by its place
  // in this list or searches the list for its text.
  for (const std::wstring& address : controller.ServerAddresses())
    ::SendMessageW(servers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(address.c_str()));
  Serialise(true);
  m_flags &= ~static_cast<DWORD>(kPageResetPending | kPageLoadPending);
  return TRUE;
}

void CWPDatabaseConnDlg::ResetState()
{
  if (!m_hWnd) {
    m_flags |= kPageResetPending;
    return;
  }
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_SERVER, CB_SETCURSEL, static_cast<WPARAM>(DefaultServer()), 0);
  // A reset puts the controls back and empties m_sites, but this method does not itself write to
  // the query object or close its connection.
  CheckRadioButton(IDC_NQ_AUTH_INTEGRATED, IDC_NQ_AUTH_LOGIN, IDC_NQ_AUTH_INTEGRATED);
  SetDlgItemText(IDC_NQ_USER, L"");
  SetDlgItemText(IDC_NQ_PASSWORD, L"");
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_DATABASE, CB_RESETCONTENT, 0, 0);
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_SITE, CB_RESETCONTENT, 0, 0);
  m_sites.clear();
  ShowStatus(CString());
  UpdateControls();
  CWizardPage::ResetState();
}

// The two directions are not mirror images. Loading shows the whole connection, while storing
// takes only the server and the sign-in; the database and site are written to the object by
// OnDatabaseChosen and OnSiteChosen, when they are picked.
bool CWPDatabaseConnDlg::Serialise(bool load)
{
  if (!m_hWnd || !m_query)
    return false;
  QueryObject& query = *m_query;
  if (load) {
    HWND servers = ::GetDlgItem(m_hWnd, IDC_NQ_SERVER);
    QueryController& controller = QueryController::Get();
    const HostOptions& last = controller.Config().options;
    // An empty server address marks an object that has not been filled yet.
    if (query.m_serverAddress.empty()) {
      // A fresh object: the server the program is connected to, else the last session's, else
      // the program's first; with the last session's sign-in and database (never a password).
      if (controller.ConnectedServerIndex() < 0 && !last.serverAddress.empty())
        SetComboText(servers, last.serverAddress);
      else
        ::SendMessageW(servers, CB_SETCURSEL, static_cast<WPARAM>(DefaultServer()), 0);
      // These go into the object and not just into the controls, so that the code below can show a
      // fresh and a filled object in the same way.
      query.m_authType = last.authType;
      query.m_userName = last.userName;
      query.m_databaseName = last.databaseName;
    } else {
      // The start index -1 makes the search cover the whole list. A negative result means the
      // address is not listed, and it is then shown as plain text in the edit field.
      const LRESULT at = ::SendMessageW(servers, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(query.m_serverAddress.c_str()));
      if (at >= 0)
        ::SendMessageW(servers, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
      else
        SetComboText(servers, query.m_serverAddress);
    }
    CheckRadioButton(IDC_NQ_AUTH_INTEGRATED, IDC_NQ_AUTH_LOGIN,
                     query.m_authType == Nimbrel::TV_AuthSqlLogin ? IDC_NQ_AUTH_LOGIN
                                                                  : IDC_NQ_AUTH_INTEGRATED);
    SetDlgItemText(IDC_NQ_USER, query.m_userName.c_str());
    SetDlgItemText(IDC_NQ_PASSWORD, query.m_password.c_str());
    ::SendDlgItemMessageW(m_hWnd, IDC_NQ_DATABASE, CB_RESETCONTENT, 0, 0);
    ::SendDlgItemMessageW(m_hWnd, IDC_NQ_SITE, CB_RESETCONTENT, 0, 0);
    m_sites.clear();
    // The connection states are ordered, so >= also covers the later ones. Without a connection
    // the list cannot be asked for, and the object's database name is added as the only row;
    // CB_ADDSTRING returns that row's index, which CB_SETCURSEL then selects.
    if (query.m_connectionState >= kConnectedToServer)
      FillDatabases(query);
    else if (!query.m_databaseName.empty())
      ::SendDlgItemMessageW(
          m_hWnd, IDC_NQ_DATABASE, CB_SETCURSEL,
          static_cast<WPARAM>(::SendDlgItemMessageW(m_hWnd, IDC_NQ_DATABASE, CB_ADDSTRING, 0,
                                                    reinterpret_cast<LPARAM>(query.m_databaseName.c_str()))),
          0);
    // The site follows the same pattern one step later: a connected database gives the real list,
    // otherwise the object's site name stands alone. m_sites stays empty in that second case, so
    // OnSiteChosen finds no entry for the row.
    if (query.m_connectionState >= kConnectedToDatabase)
      FillSites(query);
    else if (!query.m_siteName.empty())
      ::SendDlgItemMessageW(
          m_hWnd, IDC_NQ_SITE, CB_SETCURSEL,
          static_cast<WPARAM>(::SendDlgItemMessageW(m_hWnd, IDC_NQ_SITE, CB_ADDSTRING, 0,
                                                    reinterpret_cast<LPARAM>(query.m_siteName.c_str()))),
          0);
    if (query.m_connectionState >= kConnectedToSite) {
      CString text;
      text.Format(HostText(IDS_NQ_CONNECTED_SITE), query.m_siteName.c_str());
      ShowStatus(text);
    }
    UpdateControls();
    return true;
  }
  query.m_serverAddress = ItemText(m_hWnd, IDC_NQ_SERVER).GetString();
  query.m_authType =
      IsDlgButtonChecked(IDC_NQ_AUTH_LOGIN) ? Nimbrel::TV_AuthSqlLogin : Nimbrel::TV_AuthIntegrated;
  query.m_userName = ItemText(m_hWnd, IDC_NQ_USER).GetString();
  query.m_password = ItemText(m_hWnd, IDC_NQ_PASSWORD).GetString();
  return true;
}

BOOL CWPDatabaseConnDlg::OnSetActive()
{
  if (!CWizardPage::OnSetActive())
    return FALSE;
  // UpdateControls sets the wizard's buttons only while this page is the current one, so they are
  // set again each time the page comes up.
  UpdateControls();
  return TRUE;
}

LRESULT CWPDatabaseConnDlg::OnWizardNext()
{
  // The object's state decides, not what the boxes show, since a site name can be displayed
  // without any connection.
  if (!m_query || m_query->m_connectionState < kConnectedToSite) {
    ShowStatus(HostText(IDS_NQ_NEED_SITE));
    return -1;
  }
  return 0;
}

BOOL CWPDatabaseConnDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_NQ_CONNECT && code == BN_CLICKED) {
    OnConnect();
    return TRUE;
  }
  if ((id == IDC_NQ_AUTH_INTEGRATED || id == IDC_NQ_AUTH_LOGIN) && code == BN_CLICKED) {
    UpdateControls();
    return TRUE;
  }
  // Windows sends CBN_SELCHANGE for the user's choice but not for CB_SETCURSEL, so code that
  // selects a row itself has to call the handler too, as OnConnect does.
  if (id == IDC_NQ_DATABASE && code == CBN_SELCHANGE) {
    OnDatabaseChosen();
    return TRUE;
  }
  if (id == IDC_NQ_SITE && code == CBN_SELCHANGE) {
    OnSiteChosen();
    return TRUE;
  }
  return CWizardPage::OnCommand(wParam, lParam);
}

CString CWPDatabaseConnDlg::ErrorText(QueryObject& query) const
{
  // A code of 0 means there is no error and gives an empty text.
  const unsigned code = query.m_errorCode.load();
  CString text = code ? query.TranslateErrorCode(code) : CString();
  return text;
}

// A new connection to the server: whatever database and site were open are left, and the ones the
// object names (a saved query's) are taken again when the server offers them.
void CWPDatabaseConnDlg::OnConnect()
{
  if (!m_query)
    return;
  QueryObject& query = *m_query;
  // ConnectToServer takes no arguments, so the typed server and sign-in must be in the object
  // before it is called.
  Serialise(false);
  // The database and site are copied before the connection is dropped and put back once the server
  // is connected, so the choice does not depend on what those calls leave in the object.
  const std::wstring database = query.m_databaseName;
  const std::uint32_t site = query.m_siteId;
  query.Disconnect();
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_DATABASE, CB_RESETCONTENT, 0, 0);
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_SITE, CB_RESETCONTENT, 0, 0);
  m_sites.clear();
  // Cleared so that a message shown after a failure cannot carry the code of an earlier attempt.
  query.m_errorCode = 0;
  if (!query.ConnectToServer() || query.m_connectionState < kConnectedToServer) {
    CString text;
    text.Format(HostText(IDS_NQ_CONNECT_FAILED), static_cast<LPCWSTR>(ErrorText(query)));
    ShowStatus(text);
    UpdateControls();
    return;
  }
  ShowStatus(HostText(IDS_NQ_CONNECTED_SERVER));
  // Both must be back before the steps below: FillSites compares each site's id with m_siteId to
  // find the one to select.
  query.m_databaseName = database;
  query.m_siteId = site;
  FillDatabases(query);
  HWND databases = ::GetDlgItem(m_hWnd, IDC_NQ_DATABASE);
  if (!database.empty()) {
    const LRESULT at = ::SendMessageW(databases, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(database.c_str()));
    // Only a database the server really offers is opened. The call goes on through FillSites to
    // OnSiteChosen, so one press of the connect button can bring a saved query all the way to its
    // site.
    if (at >= 0) {
      ::SendMessageW(databases, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
      OnDatabaseChosen();
    }
  }
  UpdateControls();
}

void CWPDatabaseConnDlg::FillDatabases(QueryObject& query)
{
  HWND databases = ::GetDlgItem(m_hWnd, IDC_NQ_DATABASE);
  ::SendMessageW(databases, CB_RESETCONTENT, 0, 0);
  std::vector<std::wstring> names;
  // Without a server object the list simply stays empty.
  if (query.m_server)
    query.m_server->GetDatabases(names);
  for (const std::wstring& name : names)
    ::SendMessageW(databases, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  // A name is selected here only once its database is connected. After a mere server connection
  // nothing is selected, and OnConnect decides whether to open one. A name that is not found gives
  // -1, which clears the selection.
  if (query.m_connectionState >= kConnectedToDatabase)
    ::SendMessageW(
        databases, CB_SETCURSEL,
        static_cast<WPARAM>(::SendMessageW(databases, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(query.m_databaseName.c_str()))),
        0);
}

// Each row carries its index into m_sites as item data, because a sorting combo box does not keep
// the order of adding. If "B" is site 0 and "A" is site 1, a sorted list shows "A" in row 0 with
// the data 1.
void CWPDatabaseConnDlg::FillSites(QueryObject& query)
{
  HWND sites = ::GetDlgItem(m_hWnd, IDC_NQ_SITE);
  ::SendMessageW(sites, CB_RESETCONTENT, 0, 0);
  m_sites.clear();
  if (query.m_server)
    query.m_server->GetSites(m_sites);
  // This is an index into m_sites and not a row: a row can move while later names are added, so
  // the row is looked up only after the loop.
  int chosen = -1;
  for (size_t i = 0; i < m_sites.size(); ++i) {
    const LRESULT at = ::SendMessageW(sites, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_sites[i].GetName()));
    ::SendMessageW(sites, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    if (m_sites[i].GetId() == query.m_siteId)
      chosen = static_cast<int>(i);
  }
  if (chosen >= 0) {
    const LRESULT at =
        ::SendMessageW(sites, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(m_sites[static_cast<size_t>(chosen)].GetName()));
    ::SendMessageW(sites, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
}

void CWPDatabaseConnDlg::OnDatabaseChosen()
{
  if (!m_query)
    return;
  QueryObject& query = *m_query;
  query.m_databaseName = ItemText(m_hWnd, IDC_NQ_DATABASE).GetString();
  // The old error and the old sites go before the attempt, so a failure leaves neither the sites
  // of the previous database nor a stale message.
  query.m_errorCode = 0;
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_SITE, CB_RESETCONTENT, 0, 0);
  m_sites.clear();
  if (!query.ConnectToDatabase() || query.m_connectionState < kConnectedToDatabase) {
    CString text;
    text.Format(HostText(IDS_NQ_DATABASE_FAILED), static_cast<LPCWSTR>(ErrorText(query)));
    ShowStatus(text);
    UpdateControls();
    return;
  }
  // FillSites selects a row only when a site's id equals the object's m_siteId, so a selection
  // found afterwards means that the named site exists in this database.
  FillSites(query);
  // The site the object named (a saved query's) is connected at once when the database has it.
  if (::SendDlgItemMessageW(m_hWnd, IDC_NQ_SITE, CB_GETCURSEL, 0, 0) >= 0)
    OnSiteChosen();
  else
    ShowStatus(HostText(IDS_NQ_NEED_SITE));
  // OnSiteChosen updates the controls too; this call is needed for the case where no site was
  // selected.
  UpdateControls();
}

void CWPDatabaseConnDlg::OnSiteChosen()
{
  if (!m_query)
    return;
  QueryObject& query = *m_query;
  HWND sites = ::GetDlgItem(m_hWnd, IDC_NQ_SITE);
  const LRESULT at = ::SendMessageW(sites, CB_GETCURSEL, 0, 0);
  if (at < 0)
    return;
  // CB_GETITEMDATA returns -1 on failure, which becomes a huge value as size_t and is turned away
  // by the range check below.
  const auto index = static_cast<size_t>(::SendMessageW(sites, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  if (index >= m_sites.size())
    return;
  // The id and the name are set before the connection, as ConnectToSite takes no arguments.
  query.m_siteId = m_sites[index].GetId();
  query.m_siteName = m_sites[index].GetName();
  query.m_errorCode = 0;
  // The order matters: Configure runs only when ConnectToSite has succeeded, and the state is
  // tested last, after both had their chance to change it.
  if (!query.ConnectToSite() || !query.Configure() || query.m_connectionState < kConnectedToSite) {
    CString text;
    text.Format(HostText(IDS_NQ_SITE_FAILED), static_cast<LPCWSTR>(ErrorText(query)));
    ShowStatus(text);
  } else {
    CString text;
    text.Format(HostText(IDS_NQ_CONNECTED_SITE), query.m_siteName.c_str());
    ShowStatus(text);
    // What the next session offers first.
    HostOptions& last = QueryController::Get().Config().options;
    // Remembered only after a site is connected, so a failed attempt does not replace the last
    // working choice. Serialise offers these values to a fresh object; the password is not among
    // them.
    last.serverAddress = query.m_serverAddress;
    last.authType = query.m_authType;
    last.userName = query.m_userName;
    last.databaseName = query.m_databaseName;
  }
  UpdateControls();
}

void CWPDatabaseConnDlg::UpdateControls()
{
  if (!m_hWnd)
    return;
  // The user and password boxes are only disabled for integrated sign-in; their text stays and is
  // still stored by Serialise.
  const bool login = IsDlgButtonChecked(IDC_NQ_AUTH_LOGIN) != 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NQ_USER), login);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NQ_PASSWORD), login);
  // Each level opens the next box: the server opens the databases, the database opens the sites.
  // Without an object the page counts as not connected.
  const int state = m_query ? m_query->m_connectionState : kNotConnected;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NQ_DATABASE), state >= kConnectedToServer);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NQ_SITE), state >= kConnectedToDatabase);
  CWizardDialog* wizard = GetWizardDialog();
  if (wizard && IsCurrentPage()) {
    const int index = wizard->GetPageIndex(this);
    // The first page has no Back button. At index 2 with only a database connected, Back is on and
    // Next is off; Next comes on once the site is connected.
    wizard->SetWizardButtons((index > 0 ? PSWIZB_BACK : 0) | (state >= kConnectedToSite ? PSWIZB_NEXT : 0));
  }
}

void CWPDatabaseConnDlg::ShowStatus(const CString& text)
{
  SetDlgItemText(IDC_NQ_STATUS, text);
}

} // namespace nimq_ext
