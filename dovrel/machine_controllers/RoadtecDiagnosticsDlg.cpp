/*
 * Links a diagnostics page to its controller in both directions. At start the controller's
 * settings fill the edits and combos, and from then on the change handlers pass valid user input
 * straight back to its setters. A timer drives the other direction, polling the getters and
 * repainting the read-only fields, so the page keeps no copy of the controller's data. A fill flag
 * separates the two: while it is set, the change handlers ignore notifications that the page
 * itself causes.
 */
#include "dovrel/machine_controllers/RoadtecDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/Roadtec.h"
#include "platform/mfc/DataExchange.h"

#include <vector>

// The two multiplier edits are the ends of this id range, so changes from edits with ids between
// them also reach the handler, which filters by id.
BEGIN_MESSAGE_MAP(CRoadtecDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL_RANGE(EN_CHANGE, 15456, 15500, &CRoadtecDiagnosticsDlg::OnMultiplierChange)
ON_CBN_SELCHANGE(15328, &CRoadtecDiagnosticsDlg::OnZeroMode)
ON_CBN_SELCHANGE(15262, &CRoadtecDiagnosticsDlg::OnFailsafe)
END_MESSAGE_MAP()

CRoadtecDiagnosticsDlg::CRoadtecDiagnosticsDlg(CRoadtec* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CRoadtecDiagnosticsDlg::~CRoadtecDiagnosticsDlg() = default;

void CRoadtecDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  // The base OnInitDialog gets here through UpdateData, which attaches both combo members before
  // OnInitDialog adds their items.
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kZeroMode, m_zeroMode);
  DDX_Control(pDX, kFailsafe, m_failsafeCombo);
}

std::wstring CRoadtecDiagnosticsDlg::TabName()
{
  CString text;
  text.LoadString(IDS_TAB_NAME);
  return text.GetString();
}

CString CRoadtecDiagnosticsDlg::CalibrationText(int mode)
{
  static const wchar_t* const kTexts[] = {L"OFF",        L"ON",         L"Offset Left", L"Offset Right",
                                          L"Raise Left", L"Lower Left", L"Raise Right", L"Lower Right"};
  // The texts follow the order of RoadtecValveCalibrateMode, so a new mode needs its text here and
  // a higher bound.
  return mode >= 0 && mode < 8 ? CString(kTexts[mode]) : CString(L"Unknown");
}

BOOL CRoadtecDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // SetDlgItemText raises EN_CHANGE at once. Without the flag the rounded text would be written
  // back: %g keeps six digits, so 1234.5678 would return as 1234.57.
  m_filling = true;
  CRoadtec& c = *m_controller;
  CString text;
  text.Format(L"%g", c.SideShiftMultiplier());
  SetDlgItemText(kSideShiftMultiplier, text);
  text.Format(L"%g", c.ElevationMultiplier());
  SetDlgItemText(kElevationMultiplier, text);
  for (const wchar_t* item : {L"Block", L"Extend", L"Retract", L"Float"})
    m_zeroMode.AddString(item);
  const int mode = c.ZeroMode();
  // A mode above 3 has no item; -1 leaves the combo blank and the controller's value stays until
  // the user picks one.
  m_zeroMode.SetCurSel(mode <= 3 ? mode : -1);
  m_failsafeCombo.AddString(L"Block");
  m_failsafeCombo.AddString(L"Float");
  const BYTE value = c.Failsafe();
  m_failsafeCombo.SetCurSel(value == 0 ? 0 : value == CRoadtec::kFailsafeFloat ? 1 : -1);
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CRoadtecDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CRoadtecDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CRoadtecDiagnosticsDlg::OnMultiplierChange(UINT id)
{
  if (m_filling || !m_controller)
    return;
  // EN_CHANGE comes with each edit, so typing 2000 can apply 2, 20 and 200 on the way.
  double value = 0.0;
  if (id == kSideShiftMultiplier && controller_menus::ReadReal(*this, id, value))
    m_controller->SetSideShiftMultiplier(value);
  else if (id == kElevationMultiplier && controller_menus::ReadReal(*this, id, value))
    m_controller->SetElevationMultiplier(value);
}

void CRoadtecDiagnosticsDlg::OnZeroMode()
{
  const int selection = m_zeroMode.GetSafeHwnd() ? m_zeroMode.GetCurSel() : -1;
  if (!m_filling && m_controller && selection >= 0 && selection <= 3)
    m_controller->SetZeroMode(static_cast<BYTE>(selection));
}

void CRoadtecDiagnosticsDlg::OnFailsafe()
{
  const int selection = m_failsafeCombo.GetSafeHwnd() ? m_failsafeCombo.GetCurSel() : -1;
  if (!m_filling && m_controller && (selection == 0 || selection == 1))
    m_controller->SetFailsafe(selection == 1 ? CRoadtec::kFailsafeFloat : 0);
}

void CRoadtecDiagnosticsDlg::Check(UINT id, bool on)
{
  const UINT state = on ? BST_CHECKED : BST_UNCHECKED;
  // Setting only a differing state spares needless repaints ten times a second.
  if (IsDlgButtonChecked(id) != state)
    CheckDlgButton(id, state);
}

void CRoadtecDiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  CRoadtec& c = *m_controller;
  CString text;
  // The lambdas share `text`, so it must be filled just before each show.
  auto show = [&](UINT id) { controller_menus::ShowChanged(*this, id, text); };
  auto integer = [&](UINT id, int value) {
    text.Format(L"%d", value);
    show(id);
  };
  auto hex = [&](UINT id, BYTE value) {
    text.Format(L"%02x", value);
    show(id);
  };

  BYTE panel[8] = {};
  int received = 0;
  const bool autoSideShift = c.GetAutoData(panel, received);
  for (UINT i = 0; i < 8; ++i)
    hex(kSwitchBytes + i, panel[i]);
  integer(kSwitchFrames, received);

  std::vector<BYTE> bytes;
  c.GetPacketContents(bytes);
  // Eight bytes per frame: left from 0, right from 8, front from 16, rear from 24. The rear ids
  // have a gap, hence a table instead of a base id.
  if (bytes.size() >= 32)
    for (UINT i = 0; i < 8; ++i) {
      hex(kLeftBytes + i, bytes[i]);
      hex(kRightBytes + i, bytes[8 + i]);
      hex(kFrontBytes + i, bytes[16 + i]);
      hex(kRearBytes[i], bytes[24 + i]);
    }

  // Front, rear, left, right here, to match kFlowPercent and kFlowMode; the counts below run left,
  // right, front, rear to match kSent.
  const int rates[4] = {c.FrontFlowRate(), c.RearFlowRate(), c.LeftFlowRate(), c.RightFlowRate()};
  const int modes[4] = {c.FrontFlowMode(), c.RearFlowMode(), c.LeftFlowMode(), c.RightFlowMode()};
  for (int i = 0; i < 4; ++i) {
    // Multiplying first keeps the fraction from being lost: with a maximum of 250, rate 124 gives
    // 12400 / 250 = 49, truncated.
    text.Format(L"%d%%", rates[i] * 100 / controller_values::kMaxFlow);
    show(kFlowPercent[i]);
    integer(kFlowMode[i], modes[i]);
  }
  int sent[4];
  c.GetPacketCounts(sent[0], sent[1], sent[2], sent[3]);
  for (int i = 0; i < 4; ++i)
    integer(kSent[i], sent[i]);

  Check(kAutoSideShift, autoSideShift);
  Check(kAutoLeft, c.AutoLeftSwitch().On());
  Check(kAutoRight, c.AutoRightSwitch().On());
  Check(kRaiseLeft, c.RaiseLeftSwitch().On());
  Check(kLowerLeft, c.LowerLeftSwitch().On());
  Check(kRaiseRight, c.RaiseRightSwitch().On());
  Check(kLowerRight, c.LowerRightSwitch().On());
  text = CalibrationText(c.ValveCalibrateMode());
  show(kCalibration);

  for (bool left : {true, false}) {
    bool beyond = false, disabled = false, overrideOn = false;
    int overrideRate = 0, values[4] = {};
    // The four outputs must arrive in the order of the value id tables: raise gain, lower gain,
    // raise offset, lower offset.
    c.GetDiagnosticData(left, beyond, disabled, overrideOn, overrideRate, values[0], values[1], values[2],
                        values[3]);
    const UINT* checks = left ? kLeftChecks : kRightChecks;
    const UINT* ids = left ? kLeftValues : kRightValues;
    Check(checks[0], beyond);
    Check(checks[1], disabled);
    Check(checks[2], overrideOn);
    for (int i = 0; i < 4; ++i)
      integer(ids[i], values[i]);
  }
}
