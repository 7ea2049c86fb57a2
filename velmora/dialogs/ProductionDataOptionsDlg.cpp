#include "velmora/dialogs/ProductionDataOptionsDlg.h"

#include "platform/mfc/WaitCursor.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/FolderDialog.h"
#include "velmora/dialogs/OdbcBrowse.h"
#include "velmora/dialogs/ProductionQueryInfoDlg.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/resources/ProductionQueryResource.h"

#include <algorithm>
#include <string>

namespace {

// The driver manager's wide characters are UTF-16 units.
std::u16string DataOptionsToUtf16(const CString& text)
{
  std::u16string out;
  const wchar_t* p = text;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char32_t c = static_cast<char32_t>(p[i]);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c > 0xFFFF ? 0xFFFD : c));
    }
  }
  return out;
}

CString DataOptionsFromUtf16(const std::u16string& text)
{
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
  }
  return CString(out.c_str());
}

} // namespace

BEGIN_MESSAGE_MAP(CProductionDataOptionsDlg, CPropertyPage)
  ON_BN_CLICKED(IDC_PDO_BROWSE, &CProductionDataOptionsDlg::OnBrowse)
  ON_BN_CLICKED(IDC_PDO_WINDOWS_LOGIN, &CProductionDataOptionsDlg::OnWindowsLogin)
  ON_BN_CLICKED(IDC_PDO_SERVER_LOGIN, &CProductionDataOptionsDlg::OnServerLogin)
  ON_CBN_DROPDOWN(IDC_PDO_SERVER, &CProductionDataOptionsDlg::OnServerDropDown)
  ON_CBN_DROPDOWN(IDC_PDO_DATABASE, &CProductionDataOptionsDlg::OnDatabaseDropDown)
END_MESSAGE_MAP()

CProductionDataOptionsDlg::CProductionDataOptionsDlg(CQueryAction* query)
    : CPropertyPage(static_cast<UINT>(IDD_PRODUCTION_DATA_OPTIONS)), m_query(query)
{
}

CProductionDataOptionsDlg::~CProductionDataOptionsDlg() = default;

void CProductionDataOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PDO_SERVER, m_serverCombo);
  DDX_Control(pDX, IDC_PDO_DATABASE, m_databaseCombo);
  DDX_Text(pDX, IDC_PDO_LOGS_DIRECTORY, m_positionLogsDirectory);
  DDX_CBString(pDX, IDC_PDO_SERVER, m_server);
  DDX_Text(pDX, IDC_PDO_LOGIN, m_login);
  DDX_Text(pDX, IDC_PDO_PASSWORD, m_password);
  DDX_CBString(pDX, IDC_PDO_DATABASE, m_database);
}

BOOL CProductionDataOptionsDlg::OnInitDialog()
{
  m_positionLogsDirectory = m_query->m_positionLogsDirectory;
  m_server = m_query->m_dbServer;
  m_authentication = m_query->m_windowsAuthentication ? 0 : 1;
  m_login = m_query->m_dbLogin;
  m_password = m_query->m_dbPassword;
  m_database = m_query->m_dbDatabase;
  const BOOL result = CPropertyPage::OnInitDialog();
  SetAuthentication(m_authentication);
  m_initialised = true;
  return result;
}

void CProductionDataOptionsDlg::SetAuthentication(int authentication)
{
  m_authentication = authentication;
  CheckDlgButton(IDC_PDO_WINDOWS_LOGIN, authentication == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PDO_SERVER_LOGIN, authentication == 1 ? BST_CHECKED : BST_UNCHECKED);
  // Disabled edits keep their text.
  if (CWnd* login = GetDlgItem(IDC_PDO_LOGIN))
    login->EnableWindow(authentication == 1);
  if (CWnd* password = GetDlgItem(IDC_PDO_PASSWORD))
    password->EnableWindow(authentication == 1);
}

void CProductionDataOptionsDlg::OnWindowsLogin() { SetAuthentication(0); }
void CProductionDataOptionsDlg::OnServerLogin() { SetAuthentication(1); }

void CProductionDataOptionsDlg::OnBrowse()
{
  CFolderDialog browser(this);
  LPITEMIDLIST chosen =
      browser.BrowseForFolder(velmora::ResourceString(IDS_PDO_LOGS_DIRECTORY), BIF_RETURNONLYFSDIRS);
  if (!chosen)
    return;
  const CString path = CFolderDialog::PathFromIdList(chosen);
  CFolderDialog::FreeIdList(chosen);
  if (!path.IsEmpty())
    SetDlgItemText(IDC_PDO_LOGS_DIRECTORY, CProductionQueryInfoDlg::WithTrailingBackslash(path));
}

int CProductionDataOptionsDlg::DropDownRows(size_t names)
{
  return static_cast<int>(std::clamp<size_t>(names, 1, 7));
}

CComboBox* CProductionDataOptionsDlg::ComboOf(int comboId)
{
  CComboBox* combo = comboId == IDC_PDO_SERVER     ? &m_serverCombo
                     : comboId == IDC_PDO_DATABASE ? &m_databaseCombo
                                                   : nullptr;
  return combo && combo->m_hWnd ? combo : nullptr;
}

void CProductionDataOptionsDlg::SizeDropDown(int comboId, size_t names)
{
  CComboBox* combo = ComboOf(comboId);
  if (!combo)
    return;
  CRect rect;
  combo->GetWindowRect(&rect);
  ScreenToClient(&rect);
  // The window stays as high as its field; the rest is the dropped list's.
  const int height = rect.Height() + DropDownRows(names) * combo->GetItemHeight(-1);
  combo->SetWindowPos(nullptr, 0, 0, rect.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CProductionDataOptionsDlg::OnServerDropDown()
{
  // The list built the first time stays for the life of the page.
  if (!m_serverNames.empty())
    return;
  CComboBox* combo = ComboOf(IDC_PDO_SERVER);
  if (!combo)
    return;
  CString typed;
  combo->GetWindowText(typed);
  combo->ResetContent();
  bool listed = false;
  {
    CWaitCursor wait;
    listed = ListServers();
  }
  const CString& local = velmora::ResourceString(IDS_PDO_LOCAL_SERVER);
  combo->AddString(local);
  if (listed)
    for (const CString& name : m_serverNames)
      if (name != local)
        combo->AddString(name);
  combo->SetWindowText(typed);
  SizeDropDown(IDC_PDO_SERVER, m_serverNames.size());
}

void CProductionDataOptionsDlg::OnDatabaseDropDown()
{
  CString server;
  GetDlgItemText(IDC_PDO_SERVER, server);
  const bool browse = (m_databaseNames.empty() && !server.IsEmpty()) || server != m_lastListedServer;
  if (!browse)
    return;
  m_lastListedServer = server;
  CComboBox* combo = ComboOf(IDC_PDO_DATABASE);
  if (!combo)
    return;
  CString typed;
  combo->GetWindowText(typed);
  combo->ResetContent();
  CString login, password;
  if (m_authentication == 1) {
    GetDlgItemText(IDC_PDO_LOGIN, login);
    GetDlgItemText(IDC_PDO_PASSWORD, password);
  }
  bool listed = false;
  {
    CWaitCursor wait;
    listed = ListDatabases(m_authentication == 0, server, login, password);
  }
  if (listed)
    for (const CString& name : m_databaseNames)
      combo->AddString(name);
  combo->SetWindowText(typed);
  SizeDropDown(IDC_PDO_DATABASE, m_databaseNames.size());
}

bool CProductionDataOptionsDlg::ListServers()
{
  m_serverNames.clear();
  m_databaseNames.clear();
  return BrowseConnect(velmora::ResourceString(IDS_PDO_BROWSE_SERVERS), false, m_serverNames,
                       velmora::ResourceString(IDS_PDO_SERVER_KEY));
}

CString CProductionDataOptionsDlg::AttributeValue(const CString& value)
{
  if (value.FindOneOf(L";{}") < 0)
    return value;
  CString quoted = L"{";
  for (int i = 0; i < value.GetLength(); ++i) {
    quoted += value[i];
    if (value[i] == L'}')
      quoted += L'}';
  }
  quoted += L'}';
  return quoted;
}

CString CProductionDataOptionsDlg::DatabaseConnection(bool windowsLogin, const CString& server, const CString& login,
                                                      const CString& password)
{
  CString connection;
  if (windowsLogin)
    connection.Format(velmora::ResourceString(IDS_PDO_WINDOWS_CONNECTION),
                      static_cast<LPCWSTR>(AttributeValue(server)));
  else
    connection.Format(velmora::ResourceString(IDS_PDO_SERVER_CONNECTION),
                      static_cast<LPCWSTR>(AttributeValue(server)), static_cast<LPCWSTR>(AttributeValue(login)),
                      static_cast<LPCWSTR>(AttributeValue(password)));
  return connection;
}

bool CProductionDataOptionsDlg::ListDatabases(bool windowsLogin, const CString& server, const CString& login,
                                              const CString& password)
{
  m_databaseNames.clear();
  return BrowseConnect(DatabaseConnection(windowsLogin, server, login, password), windowsLogin, m_databaseNames,
                       velmora::ResourceString(IDS_PDO_DATABASE_KEY));
}

bool CProductionDataOptionsDlg::BrowseConnect(const CString& connection, bool windowsLogin,
                                              std::vector<CString>& target, const CString& key)
{
  const velmora::odbc::BrowseAnswer answer =
      velmora::odbc::BrowseConnect(DataOptionsToUtf16(connection), windowsLogin, kBrowseOutputLength);
  m_lastReturnCode = answer.lastReturnCode;
  if (!answer.ran) {
    target.clear();
    return false;
  }
  return ParseBrowseOutput(DataOptionsFromUtf16(answer.output), key, target);
}

bool CProductionDataOptionsDlg::ParseBrowseOutput(const CString& output, const CString& key,
                                                  std::vector<CString>& target)
{
  target.clear();
  if (key.IsEmpty())
    return false;
  const int at = output.Find(key);
  if (at < 0)
    return false;
  const CString after = output.Mid(at + key.GetLength());
  const int open = after.Find(L'{');
  if (open < 0)
    return false;
  const CString inside = after.Mid(open + 1);
  const int close = inside.Find(L'}');
  if (close < 0)
    return false;
  SplitValueList(inside.Left(close), target);
  return true;
}

bool CProductionDataOptionsDlg::SplitValueList(const CString& text, std::vector<CString>& target)
{
  CString rest = text;
  rest.Trim(L" ");
  target.clear();
  if (rest.IsEmpty())
    return false;
  if (rest[rest.GetLength() - 1] != L',')
    rest += L',';
  for (int comma = rest.Find(L','); comma >= 0; comma = rest.Find(L',')) {
    CString piece = rest.Left(comma);
    piece.Trim(L" ");
    if (!piece.IsEmpty())
      target.push_back(piece);
    rest = rest.Mid(comma + 1);
  }
  return true;
}
