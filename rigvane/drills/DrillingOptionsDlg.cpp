/*
 * Presents two source choices and two manual angles, and hands them back through public members.
 * OnInitDialog fills the combos, resets the sources and loads the edits before UpdateData(FALSE)
 * shows them. OnOK pulls the controls back with UpdateData(TRUE) and stores the results before
 * closing, while OnCancel closes without copying anything.
 */
#include "rigvane/drills/DrillingOptionsDlg.h"

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace drilling_options_dlg {

constexpr const wchar_t* kTitleText = L"Drilling Options";
constexpr const wchar_t* kFromPattern = L"From pattern";

} // namespace drilling_options_dlg

BEGIN_MESSAGE_MAP(CDrillingOptionsDlg, VU21GenericDlg)
ON_BN_CLICKED(CDrillingOptionsDlg::kOk, &CDrillingOptionsDlg::OnOK)
ON_BN_CLICKED(CDrillingOptionsDlg::kCancel, &CDrillingOptionsDlg::OnCancel)
END_MESSAGE_MAP()

CDrillingOptionsDlg::CDrillingOptionsDlg(CWnd* parent) : VU21GenericDlg(IDD, parent) {}

CDrillingOptionsDlg::~CDrillingOptionsDlg() = default;

void CDrillingOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_BearingControl(pDX, static_cast<int>(kDirection), m_directionEdit);
  DDX_SignedDegreesControl(pDX, static_cast<int>(kInclination), m_inclinationEdit);
  DDX_Control(pDX, static_cast<int>(kDirectionSource), m_directionCombo);
  DDX_Control(pDX, static_cast<int>(kAngleSource), m_angleCombo);
}

BOOL CDrillingOptionsDlg::OnInitDialog()
{
  using namespace drilling_options_dlg;
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(static_cast<int>(kDirectionSourceLabel), L"Hole direction:");
  SetDlgItemText(static_cast<int>(kAngleSourceLabel), L"Hole angle:");
  SetDlgItemText(static_cast<int>(kDirectionLabel), L"Direction (0\u00B0=North):");
  SetDlgItemText(static_cast<int>(kInclinationLabel), L"Inclination (0\u00B0=Vertical):");
  CString title = kTitleText;
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  if (m_directionCombo.GetSafeHwnd()) {
    m_directionCombo.ResetContent();
    // The order must match DirectionSource, since OnOK stores the bare index: picking "Manual
    // override" gives 2, kDirectionManual.
    for (const wchar_t* text : {kFromPattern, L"Perp. to alignment", L"Manual override"})
      m_directionCombo.CComboBox::AddString(text);
    m_directionCombo.SetCurSel(kDirectionFromPattern);
  }
  if (m_angleCombo.GetSafeHwnd()) {
    m_angleCombo.ResetContent();
    // This list has no alignment entry, so the same "Manual override" text is index 1 here,
    // kAngleManual; indexes of the two combos are not interchangeable.
    for (const wchar_t* text : {kFromPattern, L"Manual override"})
      m_angleCombo.CComboBox::AddString(text);
    m_angleCombo.SetCurSel(kAngleFromPattern);
  }
  // The sources start from the pattern at every opening, whatever the caller set, while the manual
  // values set beforehand are kept and shown.
  m_directionSource = kDirectionFromPattern;
  m_angleSource = kAngleFromPattern;
  m_directionEdit.m_value = m_direction;
  m_inclinationEdit.m_value = m_inclination;
  UpdateData(FALSE);
  return TRUE;
}

void CDrillingOptionsDlg::OnOK()
{
  // Has to come first: the edits' m_value members hold what was typed only after this exchange.
  UpdateData(TRUE);
  m_direction = m_directionEdit.m_value;
  m_inclination = m_inclinationEdit.m_value;
  // A combo without a window leaves its source at the pattern default set in OnInitDialog.
  if (m_directionCombo.GetSafeHwnd())
    m_directionSource = m_directionCombo.GetCurSel();
  if (m_angleCombo.GetSafeHwnd())
    m_angleSource = m_angleCombo.GetCurSel();
  EndDialog(IDOK);
}

void CDrillingOptionsDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}
