#include "dovrel/machine_controllers/TrencorDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/Trencor.h"

#include <vector>

namespace {

const wchar_t* const kZeroModeNames[4] = {L"Block", L"Extend", L"Retract", L"Float"};
const wchar_t* const kCalibrateNames[8] = {L"OFF",        L"ON",         L"Offset Left", L"Offset Right",
                                           L"Raise Left", L"Lower Left", L"Raise Right", L"Lower Right"};

} // namespace

BEGIN_MESSAGE_MAP(CTrencorDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL_RANGE(EN_CHANGE, CTrencorDiagnosticsDlg::kSteeringMultiplier, CTrencorDiagnosticsDlg::kElevationMultiplier,
                 &CTrencorDiagnosticsDlg::OnMultiplierChange)
ON_CBN_SELENDOK(CTrencorDiagnosticsDlg::kZeroMode, &CTrencorDiagnosticsDlg::OnZeroModeChosen)
ON_CBN_SELENDOK(CTrencorDiagnosticsDlg::kFailsafe, &CTrencorDiagnosticsDlg::OnFailsafeChosen)
END_MESSAGE_MAP()

CTrencorDiagnosticsDlg::CTrencorDiagnosticsDlg(CTrencor* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CTrencorDiagnosticsDlg::~CTrencorDiagnosticsDlg() = default;

std::wstring CTrencorDiagnosticsDlg::TabName()
{
  CString text;
  text.LoadString(IDS_TAB_NAME);
  return text.GetString();
}

void CTrencorDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kZeroMode, m_zeroMode);
  DDX_Control(pDX, kFailsafe, m_failsafe);
}

BOOL CTrencorDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  m_filling = true;
  CTrencor& c = *m_controller;
  CString text;
  text.Format(L"%g", c.SteeringMultiplier());
  SetDlgItemText(kSteeringMultiplier, text);
  text.Format(L"%g", c.ElevationMultiplier());
  SetDlgItemText(kElevationMultiplier, text);
  for (const wchar_t* name : kZeroModeNames)
    m_zeroMode.AddString(name, 0, 0);
  const BYTE zero = c.ZeroMode();
  m_zeroMode.SetCurSel(zero < 4 ? zero : -1);
  m_failsafe.AddString(L"Block", 0, 0);
  m_failsafe.AddString(L"Float", 0, 0);
  const BYTE failsafe = c.Failsafe();
  m_failsafe.SetCurSel(failsafe == CTrencor::kFailsafeBlock ? 0 : failsafe == CTrencor::kFailsafeFloat ? 1 : -1);
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  UpdateData(FALSE);
  return TRUE;
}

void CTrencorDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CTrencorDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CTrencorDiagnosticsDlg::OnMultiplierChange(UINT id)
{
  if (m_filling || !m_controller)
    return;
  double value = 0.0;
  if (!controller_menus::ReadReal(*this, id, value))
    return;
  if (id == kSteeringMultiplier)
    m_controller->SetSteeringMultiplier(value);
  else if (id == kElevationMultiplier)
    m_controller->SetElevationMultiplier(value);
}

void CTrencorDiagnosticsDlg::OnZeroModeChosen()
{
  const int item = m_zeroMode.GetCurSel();
  if (m_controller && item >= 0 && item < 4)
    m_controller->SetZeroMode(static_cast<BYTE>(item));
}

void CTrencorDiagnosticsDlg::OnFailsafeChosen()
{
  const int item = m_failsafe.GetCurSel();
  if (m_controller && (item == 0 || item == 1))
    m_controller->SetFailsafe(item == 0 ? CTrencor::kFailsafeBlock : CTrencor::kFailsafeFloat);
}

void CTrencorDiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  CTrencor& c = *m_controller;
  CString text;
  auto hex = [&](UINT id, unsigned char b) {
    text.Format(L"%02x", b);
    controller_menus::ShowChanged(*this, id, text);
  };
  auto integer = [&](UINT id, int value) {
    text.Format(L"%d", value);
    controller_menus::ShowChanged(*this, id, text);
  };
  auto check = [&](UINT id, bool on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); };

  unsigned char received[8] = {};
  int statusCount = 0;
  const bool rightAuto = c.GetAutoData(received, statusCount);
  for (int i = 0; i < 8; ++i)
    hex(kReceivedFirst + i, received[i]);
  integer(kStatusCount, statusCount);
  std::vector<unsigned char> frames;
  c.GetPacketContents(frames);
  for (int i = 0; i < 8 && frames.size() >= 16; ++i) {
    hex(kElevationFirst + i, frames[i]);
    hex(kSteeringFirst + i, frames[8 + i]);
  }
  integer(kElevationRate, c.ElevationFlowRate());
  integer(kElevationMode, c.ElevationFlowMode());
  integer(kSteeringRate, c.SteeringFlowRate());
  integer(kSteeringMode, c.SteeringFlowMode());
  int elevationSent = 0, steeringSent = 0;
  c.GetPacketCounts(elevationSent, steeringSent);
  integer(kElevationSent, elevationSent);
  integer(kSteeringSent, steeringSent);
  check(kRightAutoInput, rightAuto);
  check(kAutoLeft, c.AutoLeftSwitch().On());
  check(kAutoRight, c.AutoRightSwitch().On());
  check(kRaiseLeft, c.RaiseLeftSwitch().On());
  check(kLowerLeft, c.LowerLeftSwitch().On());
  check(kRaiseRight, c.RaiseRightSwitch().On());
  check(kLowerRight, c.LowerRightSwitch().On());
  const int mode = c.ValveCalibrateMode();
  controller_menus::ShowChanged(*this, kCalibrateMode, mode >= 0 && mode < 8 ? kCalibrateNames[mode] : L"Unknown");
  UpdateData(FALSE);
}
