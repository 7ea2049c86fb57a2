/*
 * Edits the swing-boom part of the drill record and shows a live swing angle beside it.
 * OnSetActive loads the record and starts a timer, each tick of which refreshes the read-out and
 * the zero button, and OnKillActive stops the timer and writes the values back. The rotation
 * offset has no control of its own: it lives in a member that OnZero changes and that reaches the
 * record only when the page is left.
 */
#include "rigvane/drills/DrillSwingBoomDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "zentha/GeoTypes.h"

namespace drill_swing_boom_dlg {

constexpr double kPi = 3.14159265358979323846;
constexpr UINT kIncomplete = 13651; // "Measurement information is not complete !"
constexpr const wchar_t* kZeroQuestion = L"Confirm boom has zero rotation and press Ok to continue.";

void ShowItem(CWnd& page, UINT id, bool shown)
{
  if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

} // namespace drill_swing_boom_dlg

IMPLEMENT_DYNCREATE(CDrillSwingBoomDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CDrillSwingBoomDlg, CRigvanePage)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CDrillSwingBoomDlg::kZero, &CDrillSwingBoomDlg::OnZero)
END_MESSAGE_MAP()

CDrillSwingBoomDlg::CDrillSwingBoomDlg() : CRigvanePage(IDD) {}

CDrillSwingBoomDlg::~CDrillSwingBoomDlg()
{
  // Frees the button when OnDestroy has not run; after OnDestroy the pointer is null and this does
  // nothing.
  delete m_zero;
}

double CDrillSwingBoomDlg::NormaliseSwing(double angle)
{
  using drill_swing_boom_dlg::kPi;
  // The marker is returned before any arithmetic, because a shifted marker would no longer compare
  // equal to GEO_UNSET and would pass for a reading. As an example, 3.5 becomes about -2.783,
  // while pi itself stays.
  if (angle == GEO_UNSET)
    return angle;
  if (angle > kPi)
    angle -= 2 * kPi;
  if (angle < -kPi)
    angle += 2 * kPi;
  return angle;
}

double CDrillSwingBoomDlg::Reading() const
{
  // An empty std::function would throw when called, so a missing source is turned into the unset
  // marker.
  return m_source ? m_source() : GEO_UNSET;
}

void CDrillSwingBoomDlg::DoDataExchange(CDataExchange* pDX)
{
  CRigvanePage::DoDataExchange(pDX);
  DDX_LengthControl(pDX, static_cast<int>(kAhead), m_ahead);
  DDX_LengthControl(pDX, static_cast<int>(kRight), m_right);
  DDX_V21ComboControl(pDX, static_cast<int>(kSensor), m_sensor);
  DDX_SignedDegreesControl(pDX, static_cast<int>(kRotation), m_rotation);
}

BOOL CDrillSwingBoomDlg::OnInitDialog()
{
  using drill_swing_boom_dlg::ShowItem;
  CRigvanePage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kAheadLabel), L"1: Ahead");
  SetDlgItemText(static_cast<int>(kRightLabel), L"1: Right");
  SetDlgItemText(static_cast<int>(kSensorLabel), L"Sensor ID");
  SetDlgItemText(static_cast<int>(kRotationLabel), L"Rotation:");
  if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent()))
    sheet->SetTitle(L"Drill Boom Rotation");
  // Deleting first keeps a repeated initialisation from leaking the earlier button.
  delete m_zero;
  m_zero = new VU21BitmapButton(this, kZero, L"CONFIGURE", L"CONFIGURE", false);
  ShowZero(false);
  ShowItem(*this, kRight, false);
  ShowItem(*this, kRightLabel, false);
  m_ahead.m_value = GEO_UNSET;
  m_right.m_value = GEO_UNSET;
  m_rotation.m_value = GEO_UNSET;
  UpdateData(FALSE);
  return TRUE;
}

void CDrillSwingBoomDlg::ShowZero(bool shown)
{
  drill_swing_boom_dlg::ShowItem(*this, kZero, shown);
}

BOOL CDrillSwingBoomDlg::OnSetActive()
{
  XMLDrill drill;
  if (m_xml)
    m_xml->ExtractRecord(drill, 0);
  m_ahead.m_value = drill.BoomPivotAheadOfSwingPivot;
  m_right.m_value = drill.BoomPivotRightOfSwingPivot;
  m_rotationOffset = drill.BoomSwingSensorRotationOffset;
  UpdateData(FALSE);
  if (m_sensor.GetSafeHwnd()) {
    m_sensor.ResetContent();
    m_sensor.AddString(L"?", 0, 0);
    m_sensor.SetCurSel(0);
  }
  m_rotation.m_value = GEO_UNSET;
  if (m_rotation.GetSafeHwnd())
    m_rotation.Refresh();
  ShowZero(false);
  // The id is the one OnTimer checks and both OnKillActive and OnDestroy kill. The first tick
  // comes one period later, so until then the read-out is blank and the zero button hidden.
  SetTimer(kTimer, m_timerPeriod, nullptr);
  m_timerRunning = true;
  return CRigvanePage::OnSetActive();
}

void CDrillSwingBoomDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer) {
    const double reading = NormaliseSwing(Reading());
    // Only the read-out: what is being typed in the other edits stays.
    m_rotation.m_value = reading;
    if (m_rotation.GetSafeHwnd())
      m_rotation.Refresh();
    ShowZero(reading != GEO_UNSET);
  }
  CRigvanePage::OnTimer(id);
}

void CDrillSwingBoomDlg::OnZero()
{
  if (V21MessageBox(nullptr, drill_swing_boom_dlg::kZeroQuestion, MB_OKCANCEL | MB_ICONEXCLAMATION, this) !=
      IDOK)
    return;
  // Read again after the question, since the reading may have changed or gone while the box was
  // open; an unset one leaves the offset alone. The raw value is used, not the wrapped one on
  // display: an offset of 0.10 and a reading of 0.25 give -0.15.
  const double reading = Reading();
  if (reading != GEO_UNSET)
    m_rotationOffset -= reading;
}

BOOL CDrillSwingBoomDlg::OnKillActive()
{
  UpdateData(TRUE);
  KillTimer(kTimer);
  m_timerRunning = false;
  XMLDrill drill;
  // The record is read again and only the swing fields are replaced, so what other pages wrote to
  // it is kept. Without a record nothing is stored.
  if (m_xml && m_xml->ExtractRecord(drill, 0)) {
    drill.BoomPivotAheadOfSwingPivot = m_ahead.m_value;
    drill.BoomPivotRightOfSwingPivot = m_right.m_value;
    drill.BoomSwingSensorRotationOffset = m_rotationOffset;
    // No window or no selection gives -1, which is stored as node 0; GetItemData is not asked for
    // a negative index.
    const int index = m_sensor.GetSafeHwnd() ? m_sensor.GetCurSel() : -1;
    drill.BoomSwingSensor.NodeID = index < 0 ? 0 : static_cast<DWORD>(m_sensor.GetItemData(index));
    m_xml->ModifyRecord(drill, false);
  }
  return CRigvanePage::OnKillActive();
}

LRESULT CDrillSwingBoomDlg::OnWizardNext()
{
  // Brings the typed values into the members before the test. Zero is a valid offset; only an
  // unset value stops here, and -1 keeps the wizard on this page.
  UpdateData(TRUE);
  if (m_ahead.m_value == GEO_UNSET || m_right.m_value == GEO_UNSET) {
    V21MessageBoxB(0, drill_swing_boom_dlg::kIncomplete, MB_OK | MB_ICONERROR, this);
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

LRESULT CDrillSwingBoomDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

void CDrillSwingBoomDlg::OnDestroy()
{
  // Repeated here for a page destroyed while still active; killing a timer that has already
  // stopped does no harm.
  KillTimer(kTimer);
  m_timerRunning = false;
  delete m_zero;
  // Nulled so that the destructor does not delete the button a second time.
  m_zero = nullptr;
  CRigvanePage::OnDestroy();
}
