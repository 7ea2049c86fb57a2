#include "dovrel/can/VurmelDiagnosticsDlg.h"

#include "dovrel/can/Vurmel.h"
#include "platform/mfc/Controls.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cwchar>

namespace {

constexpr const wchar_t* kZeroModes[] = {L"Block", L"Extend", L"Retract", L"Float"};

CString Degrees(double radians)
{
  if (radians == GEO_UNSET)
    return L"-";
  CString text;
  text.Format(L"%.2f", radians * 180.0 / 3.14159265358979323846);
  return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CVurmelDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_EN_CHANGE(CVurmelDiagnosticsDlg::kElevationMultiplier, &CVurmelDiagnosticsDlg::OnChangeElevationMultiplier)
ON_EN_CHANGE(CVurmelDiagnosticsDlg::kSideShiftMultiplier, &CVurmelDiagnosticsDlg::OnChangeSideShiftMultiplier)
ON_CBN_SELCHANGE(CVurmelDiagnosticsDlg::kZeroMode, &CVurmelDiagnosticsDlg::OnSelchangeZeroMode)
ON_CBN_SELCHANGE(CVurmelDiagnosticsDlg::kFailsafe, &CVurmelDiagnosticsDlg::OnSelchangeFailsafe)
END_MESSAGE_MAP()

CVurmelDiagnosticsDlg::CVurmelDiagnosticsDlg(CVurmel* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CVurmelDiagnosticsDlg::~CVurmelDiagnosticsDlg() = default;

std::wstring CVurmelDiagnosticsDlg::TabName()
{
  return m_controller ? std::wstring(m_controller->OEMName().GetString()) : std::wstring(L"Vurmel");
}

CString CVurmelDiagnosticsDlg::CalibrateModeText(int mode)
{
  static constexpr const wchar_t* kTexts[] = {L"OFF",        L"ON",         L"Offset Left", L"Offset Right",
                                              L"Raise Left", L"Lower Left", L"Raise Right", L"Lower Right"};
  return mode >= 0 && mode < 8 ? CString(kTexts[mode]) : CString(L"Unknown");
}

BOOL CVurmelDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  m_filling = true;
  CString text;
  text.Format(L"%g", m_controller->ElevationMultiplier());
  SetDlgItemText(kElevationMultiplier, text);
  text.Format(L"%g", m_controller->SideShiftMultiplier());
  SetDlgItemText(kSideShiftMultiplier, text);
  if (m_zeroMode.SubclassDlgItem(kZeroMode, this)) {
    for (const wchar_t* name : kZeroModes)
      m_zeroMode.AddString(name);
    m_zeroMode.SetCurSel(m_controller->ZeroMode());
  }
  if (m_failsafe.SubclassDlgItem(kFailsafe, this)) {
    m_failsafe.AddString(L"Block");
    m_failsafe.AddString(L"Float");
    m_failsafe.SetCurSel(m_controller->Failsafe() == 64 ? 1 : 0);
  }
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CVurmelDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CVurmelDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CVurmelDiagnosticsDlg::SetText(UINT id, const CString& text)
{
  CString shown;
  GetDlgItemText(id, shown);
  if (shown != text)
    SetDlgItemText(id, text);
}

void CVurmelDiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  CString text;
  BYTE switchFrame[8];
  int switchCount = 0;
  m_controller->GetAutoData(switchFrame, switchCount);
  for (BYTE b : switchFrame)
    text.AppendFormat(L"%02x ", b);
  text.AppendFormat(L"(%d)", switchCount);
  SetText(kSwitchFrame, text);

  std::vector<BYTE> bytes;
  m_controller->GetPacketContents(bytes);
  for (int frame = 0; frame < CVurmel::FRAME_COUNT; ++frame) {
    text.Empty();
    for (int i = 0; i < 8; ++i)
      text.AppendFormat(i ? L" %02x" : L"%02x", bytes[frame * 8 + i]);
    SetText(kFirstFrame + frame, text);
  }

  const BYTE flows[6] = {m_controller->LeftRearFlowRate(),  m_controller->RightRearFlowRate(),
                         m_controller->LeftFrontFlowRate(), m_controller->RightFrontFlowRate(),
                         m_controller->FrontFlowRate(),     m_controller->RearFlowRate()};
  for (int i = 0; i < 6; ++i) {
    text.Format(L"%d%%", flows[i] * 100 / 250);
    SetText(kFirstFlow + i, text);
  }

  std::array<int, CVurmel::FRAME_COUNT> counts{};
  m_controller->GetPacketCounts(counts);
  text.Empty();
  for (int i = 0; i < CVurmel::FRAME_COUNT; ++i)
    text.AppendFormat(i ? L" %d" : L"%d", counts[i]);
  SetText(kCounts, text);

  // Reading the switches resets their counts, as every reader of them does.
  const SwitchData switches[7] = {m_controller->AutoSideShiftSwitch(), m_controller->AutoLeftSwitch(),
                                  m_controller->AutoRightSwitch(),     m_controller->LowerLeftSwitch(),
                                  m_controller->RaiseLeftSwitch(),     m_controller->LowerRightSwitch(),
                                  m_controller->RaiseRightSwitch()};
  for (int i = 0; i < 7; ++i)
    CheckDlgButton(kFirstSwitch + i, switches[i].On() ? BST_CHECKED : BST_UNCHECKED);

  SetText(kCalibrateMode, CalibrateModeText(m_controller->ValveCalibrateMode()));

  double second91 = 0, second92 = 0, first91 = 0, first92 = 0;
  int slopeCount = 0;
  m_controller->GetSlopeData(second91, second92, first91, first92, slopeCount);
  text.Format(L"%s %s %s %s (%d)", Degrees(second91).GetString(), Degrees(second92).GetString(),
              Degrees(first91).GetString(), Degrees(first92).GetString(), slopeCount);
  SetText(kSlopes, text);

  double speed = 0;
  int speedCount = 0;
  m_controller->GetSpeedData(speed, speedCount);
  if (speed == GEO_UNSET)
    text.Format(L"- (%d)", speedCount);
  else
    text.Format(L"%.1f (%d)", speed, speedCount);
  SetText(kSpeed, text);
}

bool CVurmelDiagnosticsDlg::ReadNumber(UINT id, double& value)
{
  CString text;
  GetDlgItemText(id, text);
  wchar_t* end = nullptr;
  const double parsed = std::wcstod(text.GetString(), &end);
  // "nan", "inf" and a number beyond a double read to their end, but they are no multiplier.
  if (end == text.GetString() || *end != 0 || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

void CVurmelDiagnosticsDlg::OnChangeElevationMultiplier()
{
  double value = 0;
  if (!m_filling && ReadNumber(kElevationMultiplier, value))
    m_controller->SetElevationMultiplier(value);
}

void CVurmelDiagnosticsDlg::OnChangeSideShiftMultiplier()
{
  double value = 0;
  if (!m_filling && ReadNumber(kSideShiftMultiplier, value))
    m_controller->SetSideShiftMultiplier(value);
}

void CVurmelDiagnosticsDlg::OnSelchangeZeroMode()
{
  const int selection = m_zeroMode.GetSafeHwnd() ? m_zeroMode.GetCurSel() : CB_ERR;
  if (selection >= 0 && selection <= 3)
    m_controller->SetZeroMode(selection);
}

void CVurmelDiagnosticsDlg::OnSelchangeFailsafe()
{
  const int selection = m_failsafe.GetSafeHwnd() ? m_failsafe.GetCurSel() : CB_ERR;
  if (selection == 0)
    m_controller->SetFailsafe(0);
  else if (selection == 1)
    m_controller->SetFailsafe(64);
}
