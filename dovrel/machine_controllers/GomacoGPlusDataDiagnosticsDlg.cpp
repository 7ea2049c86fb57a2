/*
 * Runs a settings page that works in two directions. OnInitDialog copies the controller's settings
 * into the controls once, and from then on OnEditChange and OnShowBridgeDeck carry single changes
 * back to the controller. Refresh goes the other way, polling the controller's diagnostic values
 * from a timer that starts with the dialog and stops in OnDestroy. The m_filling flag separates
 * the initial fill from real typing, so it has to be set around code that writes the setting
 * edits.
 */
#include "dovrel/machine_controllers/GomacoGPlusDataDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "pemrin/QuantityUnits.h"
#include "zentha/GeoTypes.h"

#include <climits>
#include <cmath>
#include <cwchar>

// The range runs from kControlPointStart (15339) to kTrackLength (15877) and so also spans ids
// that this page only shows, such as 15664 and 15817. A new setting edit needs an id inside it as
// well as a case in OnEditChange.
BEGIN_MESSAGE_MAP(CGomacoGPlusDataDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL_RANGE(EN_CHANGE, 15339, 15877, &CGomacoGPlusDataDiagnosticsDlg::OnEditChange)
ON_BN_CLICKED(CGomacoGPlusDataDiagnosticsDlg::kShowBridgeDeck,
              &CGomacoGPlusDataDiagnosticsDlg::OnShowBridgeDeck)
END_MESSAGE_MAP()

CGomacoGPlusDataDiagnosticsDlg::CGomacoGPlusDataDiagnosticsDlg(CGomacoGPlus* controller,
                                                               VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CGomacoGPlusDataDiagnosticsDlg::~CGomacoGPlusDataDiagnosticsDlg() = default;

BOOL CGomacoGPlusDataDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // SetDlgItemText makes an edit send EN_CHANGE, which would bring OnEditChange back in during the
  // fill. Without the flag the rounded text would overwrite the setting: 1.23456 is shown as 1.235
  // and would be stored as that.
  m_filling = true;
  CString text;
  // A long long holds a negative multiplier as well as the whole DWORD range of the time-out.
  auto integer = [&](UINT id, long long value) {
    text.Format(L"%lld", value);
    SetDlgItemText(id, text);
  };
  auto real = [&](UINT id, double value) {
    text.Format(L"%.3f", value);
    SetDlgItemText(id, text);
  };
  // The fill needs a controller, since the pointer is dereferenced here.
  CGomacoGPlus& c = *m_controller;
  integer(kElevationFront, c.ElevationMultiplierFront());
  integer(kElevationRear, c.ElevationMultiplierRear());
  integer(kCrossTrackFront, c.CrossTrackMultiplierFront());
  integer(kCrossTrackRear, c.CrossTrackMultiplierRear());
  integer(kSteeringFront, c.SteeringMultiplierFront());
  integer(kSteeringRear, c.SteeringMultiplierRear());
  real(kElevationWindowFront, c.ElevationWindowFrontMultiplier());
  real(kSteeringWindowFront, c.SteeringWindowFrontMultiplier());
  real(kTrackLength, c.TrackLength());
  integer(kNopzTimeout, c.NopzTimeout());
  real(kControlPointStart, c.ControlPointStart());
  real(kControlPointLength, c.ControlPointLength());
  real(kStopVelocity, c.StopVelocity());
  CheckDlgButton(kShowBridgeDeck, c.ShowBridgeDeckPOIs() ? BST_CHECKED : BST_UNCHECKED);
  // Cleared only after the last edit is filled; from here on a change in an edit counts as typing.
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  // Fills the shown values at once instead of leaving them until the first timer tick.
  Refresh();
  return TRUE;
}

void CGomacoGPlusDataDiagnosticsDlg::OnDestroy()
{
  // Done while the window still exists, because the timer belongs to its handle.
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CGomacoGPlusDataDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

// The typed value of an edit: a text that is no number leaves the setting as it is.
bool CGomacoGPlusDataDiagnosticsDlg::ReadInt(UINT id, int& value)
{
  // The result tells OnEditChange whether to call the setter, so an edit that is empty for a
  // moment during typing does not reset the setting.
  return controller_menus::ReadInt(*this, id, value);
}

bool CGomacoGPlusDataDiagnosticsDlg::ReadReal(UINT id, double& value)
{
  return controller_menus::ReadReal(*this, id, value);
}

// Runs on each change of the text, not when the edit is left: typing 125 one digit at a time
// passes 1, then 12, then 125 to the controller. Setters called from here must therefore cope with
// intermediate values.
void CGomacoGPlusDataDiagnosticsDlg::OnEditChange(UINT id)
{
  if (m_filling || !m_controller)
    return;
  CGomacoGPlus& c = *m_controller;
  int i = 0;
  double d = 0.0;
  switch (id) {
  case kElevationFront:
    if (ReadInt(id, i))
      c.SetElevationMultiplierFront(i);
    break;
  case kElevationRear:
    if (ReadInt(id, i))
      c.SetElevationMultiplierRear(i);
    break;
  case kCrossTrackFront:
    if (ReadInt(id, i))
      c.SetCrossTrackMultiplierFront(i);
    break;
  case kCrossTrackRear:
    if (ReadInt(id, i))
      c.SetCrossTrackMultiplierRear(i);
    break;
  case kSteeringFront:
    if (ReadInt(id, i))
      c.SetSteeringMultiplierFront(i);
    break;
  case kSteeringRear:
    if (ReadInt(id, i))
      c.SetSteeringMultiplierRear(i);
    break;
  case kElevationWindowFront:
    if (ReadReal(id, d))
      c.SetElevationWindowFrontMultiplier(d);
    break;
  case kSteeringWindowFront:
    if (ReadReal(id, d))
      c.SetSteeringWindowFrontMultiplier(d);
    break;
  case kTrackLength:
    if (ReadReal(id, d))
      c.SetTrackLength(d);
    break;
  case kNopzTimeout:
    // A negative number is dropped before the cast, where -1 would turn into 4294967295.
    if (ReadInt(id, i) && i >= 0)
      c.SetNopzTimeout(static_cast<DWORD>(i));
    break;
  case kControlPointStart:
    if (ReadReal(id, d))
      c.SetControlPointStart(d);
    break;
  case kControlPointLength:
    if (ReadReal(id, d))
      c.SetControlPointLength(d);
    break;
  case kStopVelocity:
    if (ReadReal(id, d))
      c.SetStopVelocity(d);
    break;
  // Ids in the mapped range that are no setting end here and change nothing.
  default:
    break;
  }
}

void CGomacoGPlusDataDiagnosticsDlg::OnShowBridgeDeck()
{
  // Takes the state from the box instead of flipping the controller's flag, so the two cannot
  // drift apart.
  if (m_controller)
    m_controller->SetShowBridgeDeckPOIs(IsDlgButtonChecked(kShowBridgeDeck) == BST_CHECKED);
}

void CGomacoGPlusDataDiagnosticsDlg::Refresh()
{
  // Refresh is public and can be called while the page has no window to write to.
  if (!m_controller || !GetSafeHwnd())
    return;
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  // The call hands out its whole set of values at once; only the pair in unset is shown on this
  // page.
  double fs, fx, rs, rx, unset[2], velocity;
  bool stopped = false, reversing = false;
  m_controller->GetDiagnosticData(fs, fx, rs, rx, unset[0], unset[1], velocity, stopped, reversing);
  for (int i = 0; i < 2; ++i)
    controller_menus::ShowChanged(*this, kUnset[i],
                                  unset[i] == GEO_UNSET ? CString()
                                                        : CString(units->FormatHAngle(unset[i], buffer, -1)));
  double rx9[11];
  // Positions matter: 0 to 3 feed the slope controls in kSlopes order, and 7 to 10 feed the angle
  // controls.
  m_controller->GetRxDiagnosticData(rx9[0], rx9[1], rx9[2], rx9[3], rx9[4], rx9[5], rx9[6], rx9[7], rx9[8],
                                    rx9[9], rx9[10]);
  // The cross slopes come negated: shown as decoded.
  const double slopes[4] = {-rx9[0], -rx9[1], rx9[2], rx9[3]};
  for (int i = 0; i < 4; ++i) {
    // Negating an unset cross slope gives -GEO_UNSET, so both signs count as no value and leave
    // the control blank.
    const bool none = slopes[i] == GEO_UNSET || slopes[i] == -GEO_UNSET;
    controller_menus::ShowChanged(*this, kSlopes[i],
                                  none ? CString() : CString(units->FormatGrade(slopes[i], 2, buffer, -1)));
  }
  // The angle frame's values are hundredths of a degree.
  for (int i = 0; i < 4; ++i)
    controller_menus::ShowChanged(
        *this, kAngles[i], units->FormatHAngle(rx9[7 + i] * 3.14159265358979323846 / 180.0, buffer, -1));
}
