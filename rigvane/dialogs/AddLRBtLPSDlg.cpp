/*
 * Copies the public members into the controls in OnInitDialog and back out in OnOK, so edits made
 * in between stay in the controls. The in-use flag is the exception: OnInUse flips m_inUse itself
 * and ShowInUse redraws the button from it. SplitAddress and JoinAddress translate between the
 * single address string and the six group edits, which share one array with the passkey edit.
 */
#include "rigvane/dialogs/AddLRBtLPSDlg.h"

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace {

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
// A group no text is left for, shown and written as this.
constexpr const wchar_t* kEmptyGroup = L"00";

// An edit whose Value() is null yields an empty string, so callers need no null test.
CString TextOf(const CStringEdit& edit)
{
  return edit.Value() ? CString(edit.Value()) : CString();
}

} // namespace

BEGIN_MESSAGE_MAP(CAddLRBtLPSDlg, VU21GenericDlg)
ON_BN_CLICKED(CAddLRBtLPSDlg::kOk, &CAddLRBtLPSDlg::OnOK)
ON_BN_CLICKED(CAddLRBtLPSDlg::kCancel, &CAddLRBtLPSDlg::OnCancel)
ON_BN_CLICKED(CAddLRBtLPSDlg::kInUse, &CAddLRBtLPSDlg::OnInUse)
END_MESSAGE_MAP()

CAddLRBtLPSDlg::CAddLRBtLPSDlg(CWnd* parent, int flags)
    : VU21GenericDlg(IDD, parent, static_cast<UINT>(flags))
{
}

CAddLRBtLPSDlg::~CAddLRBtLPSDlg()
{
  // Still null if OnInitDialog never ran; deleting null does nothing.
  delete m_inUseButton;
}

// "12:34:56" gives 12, 34, 56, 00, 00, 00. Text after a sixth colon is dropped, and an empty group
// in front of a colon stays empty here; JoinAddress turns it into "00" unless it is the first.
std::array<CString, CAddLRBtLPSDlg::kGroups> CAddLRBtLPSDlg::SplitAddress(const CString& address)
{
  std::array<CString, kGroups> groups;
  CString rest = address;
  for (CString& group : groups) {
    const int colon = rest.Find(L':');
    if (colon >= 0) {
      group = rest.Left(colon);
      rest = rest.Mid(colon + 1);
    } else if (!rest.IsEmpty()) {
      group = rest;
      rest.Empty();
    } else {
      group = kEmptyGroup;
    }
  }
  return groups;
}

// The first group is taken as it is, even when empty: 12, 34 and four empty groups give
// "12:34:00:00:00:00".
CString CAddLRBtLPSDlg::JoinAddress(const std::array<CString, kGroups>& groups)
{
  CString address = groups[0];
  for (size_t i = 1; i < groups.size(); ++i)
    address += L":" + (groups[i].IsEmpty() ? CString(kEmptyGroup) : groups[i]);
  return address;
}

void CAddLRBtLPSDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_V21ComboControl(pDX, kLocation, m_locationCombo);
  // The loop includes index kGroups on purpose: 14762 + 6 is 14768, the passkey's control id.
  for (int i = 0; i <= kGroups; ++i)
    DDX_DescriptionControl(pDX, static_cast<int>(kFirstGroup) + i, m_edits[static_cast<size_t>(i)]);
  DDX_NameControl(pDX, kName, m_nameEdit);
}

BOOL CAddLRBtLPSDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetLabels();
  m_nameEdit.SetValue(m_name);
  m_nameEdit.Refresh();
  const std::array<CString, kGroups> groups = SplitAddress(m_address);
  for (int i = 0; i < kGroups; ++i) {
    m_edits[static_cast<size_t>(i)].SetValue(groups[static_cast<size_t>(i)]);
    m_edits[static_cast<size_t>(i)].Refresh();
  }
  CDescriptionEdit& passkey = m_edits[kGroups];
  // The passkey is a secret: its edit shows dots, never the text.
  passkey.SetPasswordChar(L'*');
  passkey.SetValue(m_passkey);
  passkey.Refresh();
  FillLocations();
  // Created without text, and before ShowInUse, which does nothing while the pointer is null. The
  // destructor deletes it.
  m_inUseButton = new VU21BitmapButton(this, kInUse, L"", kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  ShowInUse();
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"LPS Setup";
  SetTitle(kTitle, title);
  return TRUE;
}

void CAddLRBtLPSDlg::SetLabels()
{
  SetDlgItemText(kNameLabel, L"Name:");
  SetDlgItemText(kAddressLabel, L"MAC Address\n(BD ADDR)");
  SetDlgItemText(kPasskeyLabel, L"Passkey\n(If Required)");
  SetDlgItemText(kLocationLabel, L"Tracking");
  SetDlgItemText(kInUseLabel, L"In Use");
}

// The item order is part of the data: OnOK saves the selected index as m_location, so "Idle" must
// stay at 0 and the two locations at 1 and 2. m_mainAux takes precedence over m_singleLocation.
void CAddLRBtLPSDlg::FillLocations()
{
  CComboBox& combo = m_locationCombo;
  combo.ResetContent();
  combo.AddString(L"Idle");
  if (m_mainAux) {
    combo.AddString(L"Main");
    combo.AddString(L"Aux");
  } else if (m_singleLocation) {
    combo.AddString(L"Primary");
  } else {
    combo.AddString(L"Left");
    combo.AddString(L"Right");
  }
  // A location the list has no item for (2 on a single-location machine) shows the first item.
  const bool listed = (m_location == 1 || m_location == 2) && m_location < combo.GetCount();
  combo.SetCurSel(listed ? m_location : 0);
}

void CAddLRBtLPSDlg::ShowInUse()
{
  if (!m_inUseButton)
    return;
  m_inUseButton->Update(m_inUse ? L"Yes" : L"No", m_inUse ? kInUseColour : kIdleColour, kDefault, kDefault, nullptr,
                        kDefault, TRUE);
  m_inUseButton->EnableWindow(TRUE);
}

void CAddLRBtLPSDlg::OnInUse()
{
  m_inUse = !m_inUse;
  ShowInUse();
  UpdateData(FALSE);
}

void CAddLRBtLPSDlg::OnOK()
{
  // Has to come before the edits are read below, as it runs the exchange from the controls.
  UpdateData(TRUE);
  std::array<CString, kGroups> groups;
  for (int i = 0; i < kGroups; ++i)
    groups[static_cast<size_t>(i)] = TextOf(m_edits[static_cast<size_t>(i)]);
  m_address = JoinAddress(groups);
  m_passkey = TextOf(m_edits[kGroups]);
  const int selected = m_locationCombo.GetCurSel();
  // GetCurSel gives -1 when nothing is selected, which is saved as 0 too.
  m_location = (selected == 1 || selected == 2) ? selected : 0;
  m_name = TextOf(m_nameEdit);
  EndDialog(IDOK);
}
