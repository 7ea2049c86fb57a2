/*
 * Edits a caller-owned settings record through a parent dialog with two tab pages that share one
 * pointer to it. Each page fills its controls from the record in OnInitDialog and writes them back
 * in Commit, which checks the page's distances first. The parent creates the pages when it opens,
 * and its OnOK commits General before Vertical and closes only if both accept. The pages' windows
 * are destroyed in OnDestroy, while the page objects stay with the parent object.
 */
#include "rigvane/dialogs/SurfaceTransitionsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace {

constexpr UINT kOk = 13143;
constexpr UINT kCancel = 13091;

// The General page's boxes: control, flag bit, text.
struct BoxRow {
  UINT id;
  std::uint32_t bit;
  const wchar_t* text;
};
// Row i also belongs to m_boxes[i] and m_states[i], so a new row means enlarging those arrays and
// the loops that count to 5. The two names in a row look alike but differ:
// CSurfaceTransitionsGeneralDlg::kAutoSelect is control 332, surftrans::kAutoSelect is bit 0x01.
constexpr BoxRow kBoxes[5] = {
    {CSurfaceTransitionsGeneralDlg::kAutoSelect, surftrans::kAutoSelect, L"Auto-selection of design surface"},
    {CSurfaceTransitionsGeneralDlg::kForwards, surftrans::kForwards, L"While traveling forwards"},
    {CSurfaceTransitionsGeneralDlg::kReverse, surftrans::kReverse, L"While traveling in reverse"},
    {CSurfaceTransitionsGeneralDlg::kBladeAuto, surftrans::kBladeAuto, L"While blade control is \"auto\""},
    {CSurfaceTransitionsGeneralDlg::kBladeManual, surftrans::kBladeManual, L"While blade control is \"manual\""},
};

// Pages of this dialog carry no OK and Cancel of their own unless their template has them.
void PageButtons(VU21GenericDlg& page)
{
  if (page.GetDlgItem(kOk) && page.GetDlgItem(kCancel))
    page.SetOKCancelButtons(kOk, kCancel);
}

void Refuse(CWnd* parent)
{
  V21MessageBoxB(0, CSurfaceTransitionsParentDlg::IDS_NULL_VALUE, MB_OK | MB_ICONSTOP, parent);
}

} // namespace

bool surftrans::DistanceAccepted(double metres)
{
  // Zero passes, -0.5 does not. The finite test refuses infinity as well as a NaN.
  return metres != GEO_UNSET && std::isfinite(metres) && metres >= 0.0;
}

// ---------------------------------------------------------------------------------------------

CSurfaceTransitionsGeneralDlg::CSurfaceTransitionsGeneralDlg(SurfaceTransitionSettings* settings,
                                                             CSurfaceTransitionsParentDlg* parent)
    : VU21TabDialog(IDD, parent), m_settings(settings)
{
}

CSurfaceTransitionsGeneralDlg::~CSurfaceTransitionsGeneralDlg() = default;

void CSurfaceTransitionsGeneralDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  for (int i = 0; i < 5; ++i) {
    DDX_V21CheckBoxControl(pDX, static_cast<int>(kBoxes[i].id), m_boxes[i]);
    DDX_Check(pDX, static_cast<int>(kBoxes[i].id), m_states[i]);
  }
  DDX_HorizontalDistanceControl(pDX, kCheckDistance, m_checkDistance);
}

BOOL CSurfaceTransitionsGeneralDlg::OnInitDialog()
{
  m_checkDistance.SetUnits(CQuantityUnits::Instance());
  VU21TabDialog::OnInitDialog();
  for (const BoxRow& row : kBoxes)
    SetDlgItemText(row.id, row.text);
  SetDlgItemText(kCheckLabel, L"Check criteria match for");
  PageButtons(*this);
  if (!m_settings)
    return TRUE;
  for (int i = 0; i < 5; ++i)
    m_states[i] = (m_settings->flags & kBoxes[i].bit) ? BST_CHECKED : BST_UNCHECKED;
  m_checkDistance.m_value = m_settings->dCheckDistance;
  UpdateData(FALSE);
  return TRUE;
}

// Needs a record: the parent's OnOK tests for one before it calls. The distance is checked before
// the first write, so a refused page changes nothing in the record.
bool CSurfaceTransitionsGeneralDlg::Commit()
{
  UpdateData(TRUE);
  if (!surftrans::DistanceAccepted(m_checkDistance.m_value)) {
    Refuse(GetParent());
    return false;
  }
  // Bits are set or cleared one by one so that the elevation bits kept in the same word survive:
  // 0x82 with only forwards ticked becomes 0x8A.
  for (int i = 0; i < 5; ++i) {
    if (m_states[i] == BST_CHECKED)
      m_settings->flags |= kBoxes[i].bit;
    else
      m_settings->flags &= ~kBoxes[i].bit;
  }
  m_settings->dCheckDistance = m_checkDistance.m_value;
  return true;
}

// ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSurfaceTransitionsVerticalDlg, VU21TabDialog)
ON_CBN_SELENDOK(CSurfaceTransitionsVerticalDlg::kMode, &CSurfaceTransitionsVerticalDlg::OnSelendokMode)
END_MESSAGE_MAP()

CSurfaceTransitionsVerticalDlg::CSurfaceTransitionsVerticalDlg(SurfaceTransitionSettings* settings,
                                                               CSurfaceTransitionsParentDlg* parent)
    : VU21TabDialog(IDD, parent), m_settings(settings)
{
}

CSurfaceTransitionsVerticalDlg::~CSurfaceTransitionsVerticalDlg() = default;

void CSurfaceTransitionsVerticalDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_V21ComboControl(pDX, kMode, m_mode);
  DDX_Control(pDX, kWindowLabel, m_windowLabel);
  DDX_VerticalDistanceControl(pDX, kWindow, m_window);
  DDX_Control(pDX, kNextLabel, m_nextLabel);
  DDX_VerticalDistanceControl(pDX, kNext, m_next);
  DDX_Control(pDX, kPreviousLabel, m_previousLabel);
  DDX_VerticalDistanceControl(pDX, kPrevious, m_previous);
}

BOOL CSurfaceTransitionsVerticalDlg::OnInitDialog()
{
  for (CVerticalDistanceEdit* edit : {&m_window, &m_next, &m_previous})
    edit->SetUnits(CQuantityUnits::Instance());
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kModeLabel, L"Auto-select by elevation:");
  // These labels are written through their CStatic members, which have a window only after
  // DDX_Control has attached them, so the calls cannot move above the base call.
  m_windowLabel.SetWindowText(L"Don't switch when more than one surface is within:");
  m_nextLabel.SetWindowText(L"\"Next\" surface switching proximity:");
  m_previousLabel.SetWindowText(L"\"Previous\" surface switching proximity:");
  PageButtons(*this);
  if (!m_settings)
    return TRUE;
  m_window.m_value = m_settings->dMultipleSurfaceWindow;
  m_next.m_value = m_settings->dNextProximity;
  m_previous.m_value = m_settings->dPreviousProximity;
  CComboBox& combo = m_mode;
  combo.ResetContent();
  // Each entry carries its flag bits as item data, set at the index AddString returned, so the
  // selection is found by bits and not by position or text.
  combo.SetItemData(combo.AddString(L"Never"), 0);
  combo.SetItemData(combo.AddString(L"To previous/next surface only"), surftrans::kByElevation);
  // Keeps just the two elevation bits: flags of 0x8B give 0x82 and select the previous/next entry,
  // 0x09 gives 0 and selects "Never". With 0x02 or 0x80 alone nothing matches and the selection
  // stays at -1.
  const std::uint32_t mode = m_settings->flags & surftrans::kByElevation;
  combo.SetCurSel(-1);
  for (int i = 0; i < combo.GetCount(); ++i) {
    if (combo.GetItemData(i) == mode)
      combo.SetCurSel(i);
  }
  UpdateData(FALSE);
  ShowRows();
  return TRUE;
}

void CSurfaceTransitionsVerticalDlg::ShowRows()
{
  CComboBox& combo = m_mode;
  const int at = combo.GetCurSel();
  // No selection counts as off and is tested first, because GetItemData would have no valid index.
  // The two entries differ in bit 0x02, so that bit is enough: 0x82 shows the six controls, 0
  // hides them.
  const bool shown = at >= 0 && (combo.GetItemData(at) & 0x02) != 0;
  for (UINT id : {kWindowLabel, kNextLabel, kPreviousLabel, kWindow, kNext, kPrevious}) {
    if (CWnd* item = GetDlgItem(static_cast<int>(id)))
      item->ShowWindow(shown ? SW_SHOW : SW_HIDE);
  }
}

void CSurfaceTransitionsVerticalDlg::OnSelendokMode()
{
  ShowRows();
}

bool CSurfaceTransitionsVerticalDlg::Commit()
{
  UpdateData(TRUE);
  for (double value : {m_window.m_value, m_next.m_value, m_previous.m_value}) {
    if (!surftrans::DistanceAccepted(value)) {
      Refuse(GetParent());
      return false;
    }
  }
  CComboBox& combo = m_mode;
  const int at = combo.GetCurSel();
  if (at >= 0) {
    // Cleared first and then set, so that "Never" (0) removes both bits; the mask keeps anything
    // else in the item data out of the flags.
    m_settings->flags &= ~surftrans::kByElevation;
    m_settings->flags |= static_cast<std::uint32_t>(combo.GetItemData(at)) & surftrans::kByElevation;
  }
  m_settings->dMultipleSurfaceWindow = m_window.m_value;
  m_settings->dNextProximity = m_next.m_value;
  m_settings->dPreviousProximity = m_previous.m_value;
  return true;
}

// ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSurfaceTransitionsParentDlg, VU21GenericDlg)
ON_BN_CLICKED(CSurfaceTransitionsParentDlg::kOk, &CSurfaceTransitionsParentDlg::OnOK)
ON_BN_CLICKED(CSurfaceTransitionsParentDlg::kCancel, &CSurfaceTransitionsParentDlg::OnCancel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSurfaceTransitionsParentDlg::CSurfaceTransitionsParentDlg(SurfaceTransitionSettings* settings, CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_settings(settings)
{
}

CSurfaceTransitionsParentDlg::~CSurfaceTransitionsParentDlg()
{
  // A window still open is destroyed here, while m_general, m_vertical and m_tabs still exist,
  // since OnDestroy goes through the pages. Left to a base class destructor, those members would
  // already be gone.
  if (GetSafeHwnd())
    DestroyWindow();
}

void CSurfaceTransitionsParentDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

BOOL CSurfaceTransitionsParentDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  m_general = std::make_unique<CSurfaceTransitionsGeneralDlg>(m_settings, this);
  m_vertical = std::make_unique<CSurfaceTransitionsVerticalDlg>(m_settings, this);
  m_tabs.AddDialogToTab(m_general.get(), L"General");
  m_tabs.AddDialogToTab(m_vertical.get(), L"Vertical");
  m_tabs.Initialize(2, 0, 2, 2);
  SetOKCancelButtons(kOk, kCancel);
  UpdateData(FALSE);
  return TRUE;
}

void CSurfaceTransitionsParentDlg::OnOK()
{
  UpdateData(TRUE);
  // With no record, or before the pages exist, OK does nothing and the dialog stays open.
  if (!m_settings || !m_general || !m_vertical)
    return;
  if (!m_general->Commit() || !m_vertical->Commit())
    return;
  EndDialog(IDOK);
}

void CSurfaceTransitionsParentDlg::OnCancel()
{
  UpdateData(TRUE);
  EndDialog(IDCANCEL);
}

void CSurfaceTransitionsParentDlg::OnDestroy()
{
  // Either pointer is null if OnInitDialog never ran, and a page may have no window; both cases
  // are skipped. Only the windows go here, before the base class handles the message.
  for (CWnd* page : {static_cast<CWnd*>(m_general.get()), static_cast<CWnd*>(m_vertical.get())}) {
    if (page && page->GetSafeHwnd())
      page->DestroyWindow();
  }
  VU21GenericDlg::OnDestroy();
}
