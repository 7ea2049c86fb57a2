/*
 * Turns a copy of the controller's frame bytes into display text and passes edited settings back
 * through the shared edit helpers. Each refresh takes the 24 bytes once, shows those that changed,
 * then decodes the same copy into commands, distances and the cross slope, so the hex and decoded
 * values agree. Slope readings, motion state and send counts come from later calls and can be
 * slightly newer than the bytes.
 */
#include "dovrel/machine_controllers/PowerCurber7700DiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/PowerCurber7700.h"
#include "pemrin/QuantityUnits.h"
#include "zentha/GeoTypes.h"

#include <cmath>

// Entry i shows byte i of GetPacketContents, so the rows must keep the frame order of the
// contents. Ids are consecutive within a row but not from one row to the next.
const UINT CPowerCurber7700DiagnosticsDlg::kByteIds[24] = {
    15424, 15425, 15426, 15427, 15428, 15429, 15430, 15431, // elevation frame
    15845, 15846, 15847, 15848, 15849, 15850, 15851, 15852, // steering frame
    15678, 15679, 15680, 15681, 15682, 15683, 15684, 15685, // spare frame
};

CPowerCurber7700DiagnosticsDlg::CPowerCurber7700DiagnosticsDlg(CPowerCurber7700* controller,
                                                               VU21GenericDlg* owner)
    : CPowerCurberPage(IDD, owner), m_controller(controller)
{
}

CPowerCurber7700DiagnosticsDlg::~CPowerCurber7700DiagnosticsDlg() = default;

void CPowerCurber7700DiagnosticsDlg::LoadSettings()
{
  if (m_controller)
    power_curber_page::LoadEdits(*this, *m_controller);
}

void CPowerCurber7700DiagnosticsDlg::ApplySetting(UINT id)
{
  if (m_controller)
    power_curber_page::ApplyEdit(*this, *m_controller, id);
}

void CPowerCurber7700DiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  using controller_values::GetUInt16;
  std::vector<BYTE> bytes;
  m_controller->GetPacketContents(bytes);
  if (bytes.size() < 24)
    return;
  CString text;
  for (size_t i = 0; i < 24; ++i) {
    // The first pass writes all 24 bytes: m_shown starts as zeros, so without m_shownOnce a byte
    // that is 00 from the start would leave its control blank.
    if (m_shownOnce && m_shown[i] == bytes[i])
      continue;
    text.Format(L"%02x", bytes[i]);
    SetDlgItemText(kByteIds[i], text);
    m_shown[i] = bytes[i];
  }
  m_shownOnce = true;

  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  // A multiplier of 0 counts as 1.
  const int front = m_controller->ElevationMultiplierFront();
  const int rear = m_controller->ElevationMultiplierRear();
  // The four elevation words alternate front, rear, front, rear, so the word index also picks the
  // multiplier.
  const double multipliers[4] = {front ? double(front) : 1.0, rear ? double(rear) : 1.0,
                                 front ? double(front) : 1.0, rear ? double(rear) : 1.0};
  for (int i = 0; i < 4; ++i) {
    // Word i sits at bytes 2i and 2i + 1. With multiplier 4, a raw 620 shows as (620 - 500) / 4 =
    // 30, and the neutral 500 as 0.
    const int raw = GetUInt16(bytes.data() + 2 * i);
    text.Format(L"%d", raw);
    controller_menus::ShowChanged(*this, kRawElevation[i], text);
    controller_menus::ShowChanged(
        *this, kElevation[i],
        units->FormatVDistance((raw - CPowerCurber7700::kNeutral) / multipliers[i], 3, buffer, -1));
  }
  const BYTE* steering = bytes.data() + 8;
  // The signed word is the slope's tangent times 10000: 200 gives atan(0.02), about 0.02 rad.
  controller_menus::ShowChanged(
      *this, kCrossSlope,
      units->FormatHAngle(std::atan(controller_values::GetInt16(steering + 2) / 10000.0), buffer, -1));
  text.Format(L"%d", GetUInt16(steering + 4));
  controller_menus::ShowChanged(*this, kFrontSteering, text);
  text.Format(L"%d", GetUInt16(steering + 6));
  controller_menus::ShowChanged(*this, kRearSteering, text);

  double readings[4], velocity = GEO_UNSET;
  bool a[4], b[4], stopped = false, reversing = false;
  m_controller->GetDiagnosticData(readings[0], readings[1], readings[2], readings[3], a[0], b[0], a[1], b[1],
                                  a[2], b[2], a[3], b[3], velocity, stopped, reversing);
  for (int i = 0; i < 4; ++i) {
    controller_menus::ShowChanged(*this, kReadings[i], units->FormatHAngle(readings[i], buffer, -1));
    CheckDlgButton(kStatusA[i], a[i] ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kStatusB[i], b[i] ? BST_CHECKED : BST_UNCHECKED);
  }
  // An unset velocity blanks the field instead of being scaled; otherwise 196.85 converts m/s to
  // feet per minute, so 0.05 shows as 9.84.
  if (velocity == GEO_UNSET)
    text.Empty();
  else
    text.Format(L"%.2f", velocity * 196.85);
  controller_menus::ShowChanged(*this, kVelocity, text);
  controller_menus::ShowChanged(*this, kStopped, stopped ? L"yes" : L"no");
  controller_menus::ShowChanged(*this, kReversing, reversing ? L"yes" : L"no");

  int counts[3];
  m_controller->GetPacketCounts(counts[0], counts[1], counts[2]);
  for (int i = 0; i < 3; ++i) {
    text.Format(L"%d", counts[i]);
    controller_menus::ShowChanged(*this, kCounts[i], text);
  }
}
