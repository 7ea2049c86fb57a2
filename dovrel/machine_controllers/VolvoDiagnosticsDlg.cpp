#include "dovrel/machine_controllers/VolvoDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/can/SNetDiagnosticsDlg.h"
#include "dovrel/machine_controllers/Volvo.h"
#include "pemrin/QuantityUnits.h"
#include "zentha/GeoTypes.h"

#include <climits>
#include <cmath>

namespace {

// The configuration displays of bytes 1-6.
constexpr UINT kConfiguration[6] = {15416, 15419, 15417, 15421, 15415, 15420};
// The displays of the configuration frame's eight bytes.
constexpr UINT kConfigurationHex[8] = {15406, 15407, 15409, 15410, 15411, 15412, 15413, 15414};

} // namespace

BEGIN_MESSAGE_MAP(CVolvoDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_EN_CHANGE(CVolvoDiagnosticsDlg::kRadiusMultiplier, &CVolvoDiagnosticsDlg::OnChangeRadiusMultiplier)
ON_EN_CHANGE(CVolvoDiagnosticsDlg::kCrossTrackMultiplier, &CVolvoDiagnosticsDlg::OnChangeCrossTrackMultiplier)
ON_EN_CHANGE(CVolvoDiagnosticsDlg::kRearToFront, &CVolvoDiagnosticsDlg::OnChangeRearToFront)
ON_EN_CHANGE(CVolvoDiagnosticsDlg::kRadiusForwardPosition, &CVolvoDiagnosticsDlg::OnChangeRadiusForwardPosition)
ON_EN_CHANGE(CVolvoDiagnosticsDlg::kAzimuthForwardPosition, &CVolvoDiagnosticsDlg::OnChangeAzimuthForwardPosition)
ON_EN_CHANGE(CVolvoDiagnosticsDlg::kElevationRange, &CVolvoDiagnosticsDlg::OnChangeElevationRange)
ON_EN_CHANGE(CVolvoDiagnosticsDlg::kPositionRange, &CVolvoDiagnosticsDlg::OnChangePositionRange)
ON_EN_CHANGE(CVolvoDiagnosticsDlg::kTiltRange, &CVolvoDiagnosticsDlg::OnChangeTiltRange)
END_MESSAGE_MAP()

UINT CVolvoDiagnosticsDlg::HexControl(int i)
{
  if (i < 8)
    return 15643 + i;
  if (i < 16)
    return 15760 + (i - 8);
  if (i < 24)
    return 15845 + (i - 16);
  return kConfigurationHex[i - 24];
}

UINT CVolvoDiagnosticsDlg::ConfigurationControl(int field)
{
  return kConfiguration[field - 1];
}

CVolvoDiagnosticsDlg::CVolvoDiagnosticsDlg(CVolvo* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CVolvoDiagnosticsDlg::~CVolvoDiagnosticsDlg() = default;

std::wstring CVolvoDiagnosticsDlg::TabName()
{
  CString name;
  name.LoadString(IDS_TAB);
  return name.GetString();
}

BOOL CVolvoDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  m_filling = true;
  const std::pair<UINT, double> values[] = {
      {kRadiusMultiplier, m_controller->RadiusMultiplier()},
      {kCrossTrackMultiplier, m_controller->XTrackMultiplier()},
      {kRearToFront, m_controller->RearErrorToFrontMultiplier()},
      {kRadiusForwardPosition, m_controller->RadiusForwardPosition()},
      {kAzimuthForwardPosition, m_controller->AzimuthForwardPosition()},
      {kElevationRange, m_controller->ElevationRange()},
      {kPositionRange, m_controller->PositionRange()},
      {kTiltRange, m_controller->TiltRange()},
  };
  for (const auto& [id, value] : values) {
    CString text;
    // The forward position without a value shows empty.
    if (value != GEO_UNSET)
      text.Format(L"%g", value);
    SetDlgItemText(id, text);
  }
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CVolvoDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CVolvoDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CVolvoDiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  using controller_values::GetInt16;
  BYTE bytes[32] = {};
  m_controller->GetPacketContents(bytes);
  CString text;
  for (int i = 0; i < 32; ++i) {
    text.Format(L"%02X", bytes[i]);
    controller_menus::ShowChanged(*this, HexControl(i), text);
  }
  const BYTE* left = bytes;
  const BYTE* right = bytes + 8;
  const BYTE* steering = bytes + 16;
  const BYTE* configuration = bytes + 24;
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  auto distance = [&](UINT id, double metres) {
    controller_menus::ShowChanged(*this, id, units->FormatHDistance(metres, 3, buffer, -1));
  };
  auto grade = [&](UINT id, double tangent) {
    controller_menus::ShowChanged(*this, id, units->FormatGrade(std::atan(tangent), 2, buffer, -1));
  };
  distance(kLeftElevation, GetInt16(left) / 1000.0);
  grade(kLeftCrossSlope, GetInt16(left + 2) / 10000.0);
  grade(kLeftMainSlope, GetInt16(left + 4) / 10000.0);
  controller_menus::ShowChanged(*this, kLeftStatus, snet_diagnostics::StatusFlags(left[6], left[7]));
  distance(kRightElevation, GetInt16(right) / 1000.0);
  grade(kRightCrossSlope, GetInt16(right + 2) / 10000.0);
  grade(kRightMainSlope, GetInt16(right + 4) / 10000.0);
  controller_menus::ShowChanged(*this, kRightStatus, snet_diagnostics::StatusFlags(right[6], right[7]));
  distance(kFrontCrossTrack, GetInt16(steering) / 1000.0);
  distance(kFrontAngleOrRadius, GetInt16(steering + 2) / 10.0);
  distance(kRearCrossTrack, GetInt16(steering + 4) / 1000.0);
  distance(kRearAngleOrRadius, GetInt16(steering + 6) / 10.0);
  for (int field = 1; field <= 6; ++field)
    controller_menus::ShowChanged(*this, ConfigurationControl(field),
                                  snet_diagnostics::ConfigurationText(field, configuration[field]));

  int counts[4] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  m_controller->GetPacketCounts(counts[0], counts[1], counts[2], counts[3]);
  const UINT countIds[4] = {kLeftCount, kRightCount, kSteeringCount, kConfigurationCount};
  for (int i = 0; i < 4; ++i) {
    text.Format(L"%d", counts[i]);
    controller_menus::ShowChanged(*this, countIds[i], text);
  }
  double velocity = 0.0;
  bool stopped = false;
  bool reversing = false;
  m_controller->GetDiagnosticData(velocity, stopped, reversing);
  if (velocity == GEO_UNSET)
    text.Empty();
  else
    text.Format(L"%.1f", velocity * 196.85);
  controller_menus::ShowChanged(*this, kVelocity, text);
  controller_menus::ShowChanged(*this, kStopped, stopped ? L"yes" : L"no");
  controller_menus::ShowChanged(*this, kReversing, reversing ? L"yes" : L"no");
}

template <class Set> void CVolvoDiagnosticsDlg::Take(UINT id, Set&& set)
{
  if (m_filling || !m_controller)
    return;
  double value = 0.0;
  if (controller_menus::ReadReal(*this, id, value))
    set(value);
}

void CVolvoDiagnosticsDlg::OnChangeRadiusMultiplier()
{
  Take(kRadiusMultiplier, [this](double v) { m_controller->SetRadiusMultiplier(v); });
}

void CVolvoDiagnosticsDlg::OnChangeCrossTrackMultiplier()
{
  Take(kCrossTrackMultiplier, [this](double v) { m_controller->SetXTrackMultiplier(v); });
}

void CVolvoDiagnosticsDlg::OnChangeRearToFront()
{
  Take(kRearToFront, [this](double v) { m_controller->SetRearErrorToFrontMultiplier(v); });
}

void CVolvoDiagnosticsDlg::OnChangeRadiusForwardPosition()
{
  Take(kRadiusForwardPosition, [this](double v) { m_controller->SetRadiusForwardPosition(v); });
}

void CVolvoDiagnosticsDlg::OnChangeAzimuthForwardPosition()
{
  Take(kAzimuthForwardPosition, [this](double v) { m_controller->SetAzimuthForwardPosition(v); });
}

void CVolvoDiagnosticsDlg::OnChangeElevationRange()
{
  Take(kElevationRange, [this](double v) { m_controller->SetElevationRange(v); });
}

void CVolvoDiagnosticsDlg::OnChangePositionRange()
{
  Take(kPositionRange, [this](double v) { m_controller->SetPositionRange(v); });
}

void CVolvoDiagnosticsDlg::OnChangeTiltRange()
{
  Take(kTiltRange, [this](double v) { m_controller->SetTiltRange(v); });
}
