#include "dovrel/machine_controllers/MillerFormlessDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/MillerFormless.h"
#include "pemrin/QuantityUnits.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <vector>

using controller_values::GetInt16BE;
using controller_values::GetUInt16BE;

namespace {

// A frame word over its multiplier; no value for a multiplier of 0.
double Quotient(double word, int multiplier)
{
  return multiplier == 0 ? GEO_UNSET : word / multiplier;
}

// No value stays no value, and 0 is not shown as "-0".
double Negated(double value)
{
  return value == GEO_UNSET || value == 0.0 ? value : -value;
}

double SlopeOf(double word)
{
  return std::atan(word / 10000.0);
}

} // namespace

BEGIN_MESSAGE_MAP(CMillerFormlessDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL_RANGE(EN_CHANGE, 15455, 15877, &CMillerFormlessDiagnosticsDlg::OnEditChange)
END_MESSAGE_MAP()

CMillerFormlessDiagnosticsDlg::CMillerFormlessDiagnosticsDlg(CMillerFormless* controller,
                                                             VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CMillerFormlessDiagnosticsDlg::~CMillerFormlessDiagnosticsDlg() = default;

std::wstring CMillerFormlessDiagnosticsDlg::TabName()
{
  CString text;
  text.LoadString(IDS_TAB_NAME);
  return text.GetString();
}

BOOL CMillerFormlessDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  m_filling = true;
  CString text;
  auto integer = [&](UINT id, long long value) {
    text.Format(L"%lld", value);
    SetDlgItemText(id, text);
  };
  CMillerFormless& c = *m_controller;
  integer(kElevationFront, c.ElevationMultiplierFront());
  integer(kElevationRear, c.ElevationMultiplierRear());
  integer(kCrossTrackFront, c.CrossTrackMultiplierFront());
  integer(kCrossTrackRear, c.CrossTrackMultiplierRear());
  integer(kSteeringFront, c.SteeringMultiplierFront());
  integer(kSteeringRear, c.SteeringMultiplierRear());
  text.Format(L"%.3f", c.TrackLength());
  SetDlgItemText(kTrackLength, text);
  integer(kNopzTimeout, c.NopzTimeout());
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CMillerFormlessDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CMillerFormlessDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CMillerFormlessDiagnosticsDlg::OnEditChange(UINT id)
{
  if (m_filling || !m_controller)
    return;
  CMillerFormless& c = *m_controller;
  int i = 0;
  double d = 0.0;
  using controller_menus::ReadInt;
  switch (id) {
  case kElevationFront:
    if (ReadInt(*this, id, i))
      c.SetElevationMultiplierFront(i);
    break;
  case kElevationRear:
    if (ReadInt(*this, id, i))
      c.SetElevationMultiplierRear(i);
    break;
  case kCrossTrackFront:
    if (ReadInt(*this, id, i))
      c.SetCrossTrackMultiplierFront(i);
    break;
  case kCrossTrackRear:
    if (ReadInt(*this, id, i))
      c.SetCrossTrackMultiplierRear(i);
    break;
  case kSteeringFront:
    if (ReadInt(*this, id, i))
      c.SetSteeringMultiplierFront(i);
    break;
  case kSteeringRear:
    if (ReadInt(*this, id, i))
      c.SetSteeringMultiplierRear(i);
    break;
  case kTrackLength:
    if (controller_menus::ReadReal(*this, id, d))
      c.SetTrackLength(d);
    break;
  case kNopzTimeout:
    if (ReadInt(*this, id, i) && i >= 0)
      c.SetNopzTimeout(static_cast<DWORD>(i));
    break;
  default:
    break;
  }
}

void CMillerFormlessDiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  std::vector<unsigned char> bytes;
  m_controller->GetPacketContents(bytes);
  if (bytes.size() < 40)
    return;
  // Blocks 0 to 4: control rear, control front, elevation/thickness, error, received slope.
  for (int row = 0; row < kRows; ++row)
    for (int i = 0; i < 8; ++i) {
      const int at = 8 * row + i;
      if (m_shownOnce && m_shown[at] == bytes[at])
        continue;
      CString text;
      text.Format(L"%02x", bytes[at]);
      SetDlgItemText(kRowFirstIds[row] + i, text);
      m_shown[at] = bytes[at];
    }
  m_shownOnce = true;

  const unsigned char* rear = bytes.data();
  const unsigned char* front = bytes.data() + 8;
  const unsigned char* thickness = bytes.data() + 16;
  const unsigned char* error = bytes.data() + 24;
  const unsigned char* received = bytes.data() + 32;
  CMillerFormless& c = *m_controller;
  const int elevationFront = c.ElevationMultiplierFront();
  const int elevationRear = c.ElevationMultiplierRear();
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  auto show = [&](UINT id, const wchar_t* text) { controller_menus::ShowChanged(*this, id, text); };
  auto vdistance = [&](UINT id, double value) { show(id, units->FormatVDistance(value, 3, buffer, -1)); };
  auto hdistance = [&](UINT id, double value) { show(id, units->FormatHDistance(value, 3, buffer, -1)); };
  auto slope = [&](UINT id, double word) { show(id, units->FormatGrade(SlopeOf(word), 2, buffer, -1)); };

  vdistance(kFrontElevation, Quotient(GetInt16BE(front + 1), elevationFront));
  vdistance(kRearElevation, Quotient(GetInt16BE(rear + 1), elevationRear));
  vdistance(kThickness, Quotient(GetUInt16BE(thickness + 1), elevationRear));
  // The steering words are the negated cross-track correction.
  const double frontSteering = Quotient(GetInt16BE(front + 5), c.CrossTrackMultiplierFront());
  const double rearSteering = Quotient(GetInt16BE(rear + 5), c.CrossTrackMultiplierRear());
  hdistance(kFrontSteering, Negated(frontSteering));
  hdistance(kRearSteering, Negated(rearSteering));
  const bool paver = c.PaverMode();
  if (paver) {
    vdistance(kFrontSecond, Quotient(GetInt16BE(front + 3), elevationFront));
    vdistance(kRearSecond, Quotient(GetInt16BE(rear + 3), elevationRear));
  } else {
    slope(kFrontSecond, GetInt16BE(front + 3));
    slope(kRearSecond, GetInt16BE(rear + 3));
  }
  CheckDlgButton(kPaverMode, paver ? BST_CHECKED : BST_UNCHECKED);
  // The main slope as it is sent: low byte first.
  slope(kMainSlope, controller_values::GetInt16(thickness + 3));
  CString text;
  text.Format(L"%u", static_cast<unsigned>(GetUInt16BE(error + 1)));
  show(kErrorWord, text);
  slope(kReceivedSlope, GetInt16BE(received + 1));

  int counts[6];
  c.GetPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
  for (int i = 0; i < 5; ++i) {
    text.Format(L"%d", counts[i]);
    show(kCounts[i], text);
  }
}
