#include "velmora/VpnConnectionDlg.h"

#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

// ----- RASDialConnectionCombo -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(RASDialConnectionCombo, CComboBox)
ON_CONTROL_REFLECT(CBN_SELCHANGE, &RASDialConnectionCombo::OnSelChange)
END_MESSAGE_MAP()

RASDialConnectionCombo::RASDialConnectionCombo(const std::vector<RasEntryInfo>& entries, const CString& preselect)
    : m_preselect(preselect), m_entries(entries)
{
}

void RASDialConnectionCombo::Fill(CallbackFunctorBase<int>* target)
{
  m_target = target;
  int select = -1;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const int item = AddString(m_entries[i].name);
    SetItemData(item, static_cast<DWORD_PTR>(i));
    if (m_entries[i].name == m_preselect)
      select = item;
  }
  if (!m_entries.empty())
    SetCurSel(select >= 0 ? select : 0);
}

bool RASDialConnectionCombo::GetSelectedEntry(RasEntryInfo& out) const
{
  const int item = GetCurSel();
  if (item < 0)
    return false;
  const DWORD_PTR index = GetItemData(item);
  if (index >= m_entries.size())
    return false;
  out = m_entries[index];
  return true;
}

void RASDialConnectionCombo::OnSelChange()
{
  if (m_target)
    m_target->Invoke(GetCurSel());
}

// ----- OpenVPNConnectionDlg ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(OpenVPNConnectionDlg, ToolTipSimpleControlDecorator<CDialog>)
ON_EN_CHANGE(IDC_VPN_PASSWORD, &OpenVPNConnectionDlg::OnPasswordChange)
ON_EN_CHANGE(IDC_VPN_USER, &OpenVPNConnectionDlg::OnUserNameChange)
ON_BN_CLICKED(IDOK, &OpenVPNConnectionDlg::OnConnect)
ON_BN_CLICKED(IDC_VPN_USE_ENTRY_USER, &OpenVPNConnectionDlg::OnUseEntryUser)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

OpenVPNConnectionDlg::OpenVPNConnectionDlg(const TarvelloConnectionParams& record,
                                           const std::vector<RasEntryInfo>& entries, const CString& message,
                                           CWnd* parent)
    : ToolTipSimpleControlDecorator<CDialog>(IDD_VPN_CONNECTION, parent), m_record(record),
      m_combo(entries, record.vpnConnectionName), m_message(message)
{
}

void OpenVPNConnectionDlg::SetAnswer(const RasEntryInfo& entry, const CString& user, const CString& password,
                                     bool useEntryUser, bool applyToProject)
{
  m_entry = entry;
  m_userName = user;
  m_password = password;
  m_useEntryUser = useEntryUser ? 1 : 0;
  m_applyToProject = applyToProject ? 1 : 0;
}

void OpenVPNConnectionDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_VPN_ENTRY, m_combo);
  DDX_Text(pDX, IDC_VPN_USER, m_userName);
  DDX_Text(pDX, IDC_VPN_PASSWORD, m_password);
  DDX_Check(pDX, IDC_VPN_USE_ENTRY_USER, m_useEntryUser);
  DDX_Check(pDX, IDC_VPN_APPLY_TO_PROJECT, m_applyToProject);
}

BOOL OpenVPNConnectionDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_entrySelected.Bind(this, &OpenVPNConnectionDlg::OnEntrySelected);
  m_combo.Fill(&m_entrySelected);
  RasEntryInfo selected;
  if (m_combo.GetSelectedEntry(selected) && selected.name == m_record.vpnConnectionName &&
      (m_record.vpnUserName == velmora::ResourceString(IDS_RAS_USE_ENTRY_USER_NAME) ||
       m_record.vpnPassword == velmora::ResourceString(IDS_RAS_USE_ENTRY_PASSWORD))) {
    m_userName = selected.userName;
    m_useEntryUser = 1;
  }
  if (CWnd* apply = GetDlgItem(IDC_VPN_APPLY_TO_PROJECT))
    apply->EnableWindow(FALSE);
  ShowData();
  ApplyUseEntryUser();
  if (CWnd* message = GetDlgItem(IDC_VPN_MESSAGE)) {
    if (m_message.IsEmpty())
      message->ShowWindow(SW_HIDE);
    else
      message->SetWindowText(m_message);
  }
  m_passwordEntered = !m_password.IsEmpty();
  return TRUE;
}

void OpenVPNConnectionDlg::ShowData()
{
  m_showing = true;
  UpdateData(FALSE);
  m_showing = false;
}

void OpenVPNConnectionDlg::ApplyUseEntryUser()
{
  UpdateData(TRUE);
  CWnd* user = GetDlgItem(IDC_VPN_USER);
  CWnd* password = GetDlgItem(IDC_VPN_PASSWORD);
  if (!m_useEntryUser) {
    if (user)
      user->EnableWindow(TRUE);
    if (password)
      password->EnableWindow(TRUE);
    return;
  }
  RasEntryInfo selected;
  if (!m_combo.GetSelectedEntry(selected) || selected.name.IsEmpty())
    return;
  if (user)
    user->EnableWindow(FALSE);
  m_userName = selected.userName;
  if (selected.passwordSaved) {
    if (password)
      password->EnableWindow(FALSE);
    m_password = kSavedPasswordPlaceholder;
  } else if (password) {
    password->EnableWindow(TRUE);
  }
  ShowData();
}

void OpenVPNConnectionDlg::OnEntrySelected(int)
{
  UpdateData(TRUE);
  RasEntryInfo selected;
  if (m_useEntryUser && m_combo.GetSelectedEntry(selected)) {
    m_userName = selected.userName;
    ShowData();
  }
}

void OpenVPNConnectionDlg::OnPasswordChange()
{
  if (m_showing)
    return;
  UpdateData(TRUE);
  m_passwordEntered = !m_password.IsEmpty();
}

void OpenVPNConnectionDlg::OnUserNameChange()
{
  if (m_showing)
    return;
  m_userNameChanged = true;
  if (CWnd* apply = GetDlgItem(IDC_VPN_APPLY_TO_PROJECT))
    apply->EnableWindow(TRUE);
}

void OpenVPNConnectionDlg::OnConnect()
{
  UpdateData(TRUE);
  m_entry = RasEntryInfo();
  m_combo.GetSelectedEntry(m_entry);
  CDialog::OnOK();
}

void OpenVPNConnectionDlg::OnUseEntryUser()
{
  ApplyUseEntryUser();
  if (CWnd* apply = GetDlgItem(IDC_VPN_APPLY_TO_PROJECT))
    apply->EnableWindow(TRUE);
}

HBRUSH OpenVPNConnectionDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (pWnd && pWnd->GetDlgCtrlID() == IDC_VPN_MESSAGE)
    pDC->SetTextColor(RGB(255, 0, 0));
  return brush;
}
