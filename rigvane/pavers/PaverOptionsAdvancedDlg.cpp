/*
 * Shows the paver's advanced options as two groups, a cross-track check box and the CAN speed and
 * identifier radio buttons, each hidden or shown by its own flag. The member fields carry the
 * settings both ways: they must be set before the dialog initialises, which copies them into the
 * controls, and OK copies the controls back. Cancel leaves them as they were.
 */
#include "rigvane/pavers/PaverOptionsAdvancedDlg.h"

#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RigvanePage.h"

#include <initializer_list>

namespace paver_advanced {

constexpr const wchar_t* kCrossTrackText = L"Steering XTrack Only";
constexpr const wchar_t* kSpeedText = L"CAN Speed";
constexpr const wchar_t* k125kText = L"125 kbps";
constexpr const wchar_t* k250kText = L"250 kbps";
constexpr const wchar_t* kIdentifierText = L"CAN Identifier";
constexpr const wchar_t* k11BitText = L"11 bit";
constexpr const wchar_t* k29BitText = L"29 bit";

} // namespace paver_advanced

BEGIN_MESSAGE_MAP(CPaverOptionsAdvancedDlg, VU21GenericDlg)
ON_BN_CLICKED(CPaverOptionsAdvancedDlg::kOk, &CPaverOptionsAdvancedDlg::OnOK)
ON_BN_CLICKED(CPaverOptionsAdvancedDlg::kCancel, &CPaverOptionsAdvancedDlg::OnCancel)
END_MESSAGE_MAP()

CPaverOptionsAdvancedDlg::CPaverOptionsAdvancedDlg(CWnd* parent) : VU21GenericDlg(IDD, parent) {}

CPaverOptionsAdvancedDlg::~CPaverOptionsAdvancedDlg() = default;

bool CPaverOptionsAdvancedDlg::Checked(UINT id) const
{
  return IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
}

BOOL CPaverOptionsAdvancedDlg::OnInitDialog()
{
  using namespace paver_advanced;
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(static_cast<int>(kCrossTrackOnly), kCrossTrackText);
  SetDlgItemText(static_cast<int>(kSpeedCaption), kSpeedText);
  SetDlgItemText(static_cast<int>(k125k), k125kText);
  SetDlgItemText(static_cast<int>(k250k), k250kText);
  SetDlgItemText(static_cast<int>(kIdentifierCaption), kIdentifierText);
  SetDlgItemText(static_cast<int>(k11Bit), k11BitText);
  SetDlgItemText(static_cast<int>(k29Bit), k29BitText);

  if (CWnd* check = GetDlgItem(static_cast<int>(kCrossTrackOnly)))
    check->ShowWindow(m_showCrossTrackCheck ? SW_SHOW : SW_HIDE);
  // Set even while the box is hidden, so that OK hands back the value that came in.
  CheckDlgButton(static_cast<int>(kCrossTrackOnly), m_crossTrackOnly ? BST_CHECKED : BST_UNCHECKED);

  for (UINT id : {kSpeedCaption, k125k, k250k, kIdentifierCaption, k11Bit, k29Bit})
    if (CWnd* item = GetDlgItem(static_cast<int>(id)))
      item->ShowWindow(m_showCANSettings ? SW_SHOW : SW_HIDE);
  // Hidden radio buttons stay unchecked, so that OK answers both settings false.
  for (UINT id : {k125k, k250k, k11Bit, k29Bit})
    CheckDlgButton(static_cast<int>(id), BST_UNCHECKED);
  if (m_showCANSettings) {
    // One flag stands for each pair: with m_use125k false and m_use11bit true, 250 kbps and 11 bit
    // are checked.
    CheckDlgButton(static_cast<int>(m_use125k ? k125k : k250k), BST_CHECKED);
    CheckDlgButton(static_cast<int>(m_use11bit ? k11Bit : k29Bit), BST_CHECKED);
  }

  SetOKCancelButtons(kOk, kCancel);
  // The sheet of the running wizard that the dialog was opened from.
  if (CWizardSheet* sheet = CRigvanePage::m_wizardSheet; sheet && sheet->m_hWnd)
    sheet->SetTitle(gnss_page::Text(m_titleId));
  UpdateData(FALSE);
  return TRUE;
}

void CPaverOptionsAdvancedDlg::OnOK()
{
  UpdateData(TRUE);
  m_crossTrackOnly = Checked(kCrossTrackOnly);
  // Only the first button of each pair is read, as an unchecked 125 kbps means 250. With the CAN
  // group hidden a flag that came in true leaves as false, so the result counts only when the
  // group was shown.
  m_use125k = Checked(k125k);
  m_use11bit = Checked(k11Bit);
  EndDialog(IDOK);
}

void CPaverOptionsAdvancedDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}
