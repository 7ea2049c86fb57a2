/*
 * Mirrors the paver controller's frames on a dialog page. A timer drives the refresh, which takes
 * one copy of the controller's packet buffer and uses it twice: byte by byte as hexadecimal, and
 * decoded into the values beside it. Reported positions and frame counts come from separate
 * controller calls, so they may be slightly newer than the bytes. In the other direction an edited
 * multiplier goes straight to the controller and divides the words of the next refresh.
 */
#include "dovrel/machine_controllers/WirtgenSPDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "pemrin/QuantityUnits.h"
#include "zentha/GeoTypes.h"

#include <cmath>

using controller_values::GetInt16BE;

namespace {

// A frame word over its multiplier; no value for a multiplier of 0.
double Quotient(double word, int multiplier)
{
  return multiplier == 0 ? GEO_UNSET : word / multiplier;
}

std::int32_t GetInt32BE(const unsigned char* at)
{
  // Each byte is widened to unsigned before the shift, since a high byte of 0x80 or more would not
  // fit an int shifted by 24. The cast back restores the sign: FF FF FC 18 becomes -1000.
  return static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(at[0]) << 24) | (static_cast<std::uint32_t>(at[1]) << 16) |
      (static_cast<std::uint32_t>(at[2]) << 8) | static_cast<std::uint32_t>(at[3]));
}

} // namespace

// The range also spans identifiers that are not multiplier edits, such as the count at 15873, so
// OnEditChange tests the id itself.
BEGIN_MESSAGE_MAP(CWirtgenSPDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL_RANGE(EN_CHANGE, 15856, 15889, &CWirtgenSPDiagnosticsDlg::OnEditChange)
END_MESSAGE_MAP()

CWirtgenSPDiagnosticsDlg::CWirtgenSPDiagnosticsDlg(CWirtgenSP* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CWirtgenSPDiagnosticsDlg::~CWirtgenSPDiagnosticsDlg() = default;

std::wstring CWirtgenSPDiagnosticsDlg::TabName()
{
  CString text;
  text.LoadString(IDS_TAB_NAME);
  return text.GetString();
}

BOOL CWirtgenSPDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // Setting an edit's text raises EN_CHANGE at once; the flag keeps OnEditChange from writing the
  // loaded values back to the controller.
  m_filling = true;
  CString text;
  text.Format(L"%d", m_controller->UnitsMultiplier());
  SetDlgItemText(kUnitsMultiplier, text);
  text.Format(L"%d", m_controller->SteeringMultiplier());
  SetDlgItemText(kSteeringMultiplier, text);
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CWirtgenSPDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CWirtgenSPDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CWirtgenSPDiagnosticsDlg::OnEditChange(UINT id)
{
  if (m_filling || !m_controller)
    return;
  int value = 0;
  if (id == kUnitsMultiplier && controller_menus::ReadInt(*this, id, value))
    m_controller->SetUnitsMultiplier(value);
  else if (id == kSteeringMultiplier && controller_menus::ReadInt(*this, id, value))
    m_controller->SetSteeringMultiplier(value);
}

void CWirtgenSPDiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  unsigned char bytes[CWirtgenSP::kPacketBytes];
  m_controller->GetPacketContents(bytes);
  for (int row = 0; row < kRows; ++row)
    for (int i = 0; i < 8; ++i) {
      const int at = 8 * row + i;
      // m_shown starts as zeros, so without m_shownOnce a byte that is 00 from the start would
      // count as unchanged and its cell would stay blank.
      if (m_shownOnce && m_shown[at] == bytes[at])
        continue;
      CString text;
      text.Format(L"%02x", bytes[at]);
      SetDlgItemText(kRowFirstIds[row] + i, text);
      m_shown[at] = bytes[at];
    }
  m_shownOnce = true;

  CWirtgenSP& c = *m_controller;
  const int units = c.UnitsMultiplier();
  const int steering = c.SteeringMultiplier();
  const CQuantityUnits* u = CQuantityUnits::Instance();
  wchar_t buffer[128];
  auto show = [&](UINT id, const wchar_t* text) { controller_menus::ShowChanged(*this, id, text); };
  auto vdistance = [&](UINT id, double value) { show(id, u->FormatVDistance(value, 3, buffer, -1)); };
  auto hdistance = [&](UINT id, double value) { show(id, u->FormatHDistance(value, 3, buffer, -1)); };
  auto stationing = [&](UINT id, double value) { show(id, u->FormatStationing(value, 3, buffer, -1)); };
  auto grade = [&](UINT id, double value) { show(id, u->FormatPercentGrade(value, 2, buffer, -1)); };

  for (int i = 0; i < 4; ++i)
    vdistance(kElevations[i], Quotient(GetInt16BE(bytes + 2 * i), units));
  const double crossSlope = Quotient(GetInt16BE(bytes + 12), units);
  show(kCrossSlope, crossSlope == GEO_UNSET ? L"" : u->FormatHAngle(crossSlope, buffer, -1));
  hdistance(kFrontDeviation, Quotient(GetInt16BE(bytes + 8), steering));
  hdistance(kRearDeviation, Quotient(GetInt16BE(bytes + 10), steering));
  // Chainages and radii travel in millimetres whatever the multipliers: 12500 is 12.5 m.
  stationing(kFrontChainage, GetInt32BE(bytes + 24) / 1000.0);
  hdistance(kFrontRadius, GetInt32BE(bytes + 28) / 1000.0);
  stationing(kRearChainage, GetInt32BE(bytes + 32) / 1000.0);
  hdistance(kRearRadius, GetInt32BE(bytes + 36) / 1000.0);
  hdistance(kChassisXOffset, GetInt16BE(bytes + 40) / 1000.0);
  CString text;
  text.Format(L"%d", static_cast<int>(GetInt16BE(bytes + 16)));
  show(kErrorWord, text);
  hdistance(kYPositionLeft, c.YPositionLeft());
  hdistance(kYPositionRight, c.YPositionRight());
  // The slope words are ratios times 10000, hence the arctangent: 200 is 0.02, or about 0.019997
  // rad.
  grade(kLeftSlope, std::atan(GetInt16BE(bytes + 48) / 10000.0));
  grade(kRightSlope, std::atan(GetInt16BE(bytes + 50) / 10000.0));

  int counts[8];
  // Slopes received come before the 3D id count, so this order is not that of the Frame values;
  // kCounts follows it.
  c.GetPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], counts[6], counts[7]);
  for (int i = 0; i < 8; ++i) {
    text.Format(L"%d", counts[i]);
    show(kCounts[i], text);
  }
}
