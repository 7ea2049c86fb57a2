/*
 * Polls the controller and lays out what it last sent beside the values behind it. OnInitDialog
 * starts the timer, each tick runs Refresh, and OnDestroy stops the timer. Refresh draws on three
 * separate controller calls, for the packet bytes, the diagnostic values and the counters, and
 * keeps nothing between ticks itself.
 */
#include "dovrel/machine_controllers/GomacoGPlusDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "pemrin/QuantityUnits.h"
#include "zentha/GeoTypes.h"

BEGIN_MESSAGE_MAP(CGomacoGPlusDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGomacoGPlusDiagnosticsDlg::CGomacoGPlusDiagnosticsDlg(CGomacoGPlus* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CGomacoGPlusDiagnosticsDlg::~CGomacoGPlusDiagnosticsDlg() = default;

BOOL CGomacoGPlusDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CGomacoGPlusDiagnosticsDlg::OnDestroy()
{
  // Stops the ticks before the base class handles the destruction of the window.
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CGomacoGPlusDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CGomacoGPlusDiagnosticsDlg::Refresh()
{
  // Covers a call made before the window exists or without a controller.
  if (!m_controller || !GetSafeHwnd())
    return;
  using controller_values::GetUInt16;
  BYTE bytes[72] = {};
  // One copy of the bytes serves the whole refresh, so a raw word and the distance computed from
  // it belong together.
  m_controller->GetPacketContents(bytes);
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  CString text;
  // A multiplier of 0 counts as 1.
  const int front = m_controller->ElevationMultiplierFront();
  const int rear = m_controller->ElevationMultiplierRear();
  // Ordered like kRawElevation and kElevation: left front, left rear, right front, right rear.
  // Replacing 0 by 1 also keeps the division below defined.
  const double multipliers[4] = {front ? double(front) : 1.0, rear ? double(rear) : 1.0,
                                 front ? double(front) : 1.0, rear ? double(rear) : 1.0};
  for (int i = 0; i < 4; ++i) {
    // The four elevation words lie back to back at bytes 0, 2, 4 and 6.
    const int raw = GetUInt16(bytes + 2 * i);
    text.Format(L"%d", raw);
    controller_menus::ShowChanged(*this, kRawElevation[i], text);
    // Undoes the scaling of the word: with a multiplier of 1000, a word 500 above kNeutral gives a
    // distance of 0.5, and kNeutral itself gives 0.
    controller_menus::ShowChanged(
        *this, kElevation[i],
        units->FormatVDistance((raw - CGomacoGPlus::kNeutral) / multipliers[i], 3, buffer, -1));
  }
  // The second block of eight bytes starts here, with the front steering word at 8 and the rear
  // one at 10.
  text.Format(L"%d", GetUInt16(bytes + 8));
  controller_menus::ShowChanged(*this, kRawFrontSteering, text);
  text.Format(L"%d", GetUInt16(bytes + 10));
  controller_menus::ShowChanged(*this, kRawRearSteering, text);
  // The station is a signed 32-bit value at the start of the third block, so it can be shown below
  // zero.
  text.Format(L"%d", controller_values::GetInt32(bytes + 16));
  controller_menus::ShowChanged(*this, kStation, text);

  double frontSteering, frontCrossTrack, rearSteering, rearCrossTrack, unset1, unset2, velocity;
  bool stopped = false, reversing = false;
  m_controller->GetDiagnosticData(frontSteering, frontCrossTrack, rearSteering, rearCrossTrack, unset1,
                                  unset2, velocity, stopped, reversing);
  controller_menus::ShowChanged(*this, kFrontSteering, units->FormatHAngle(frontSteering, buffer, -1));
  controller_menus::ShowChanged(*this, kFrontCrossTrack,
                                units->FormatHDistance(frontCrossTrack, 3, buffer, -1));
  controller_menus::ShowChanged(*this, kRearSteering, units->FormatHAngle(rearSteering, buffer, -1));
  controller_menus::ShowChanged(*this, kRearCrossTrack,
                                units->FormatHDistance(rearCrossTrack, 3, buffer, -1));
  // An unset velocity blanks the control instead of showing the marker as a number. Otherwise
  // metres per second become feet per minute: 0.05 gives 9.84.
  if (velocity == GEO_UNSET)
    text.Empty();
  else
    text.Format(L"%.2f", velocity * 196.85);
  controller_menus::ShowChanged(*this, kVelocity, text);
  controller_menus::ShowChanged(*this, kStopped, stopped ? L"yes" : L"no");
  controller_menus::ShowChanged(*this, kReversing, reversing ? L"yes" : L"no");

  int c[15];
  m_controller->GetPacketCounts(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11],
                                c[12], c[13], c[14]);
  // Rearranges the counters into the order of kCounts. Stationing is counter 4 but is shown third,
  // ahead of stop (2) and insert bars (3); counter 5 has no control here. A change to either array
  // must keep the two in step.
  const int counts[7] = {c[0], c[1], c[4], c[2], c[3], c[6], c[7]};
  for (int i = 0; i < 7; ++i) {
    text.Format(L"%d", counts[i]);
    controller_menus::ShowChanged(*this, kCounts[i], text);
  }
}
