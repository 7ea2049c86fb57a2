// CMillerFormlessDiagnosticsDlg: the "Miller Formless" diagnostics page of the Miller formless
// controller. It loads the controller's six multipliers, track length and pzGPS loss time-out
// and writes each back as the user edits it (the machine model takes it on its next cycle). Ten
// times a second it shows the three control frames, the error frame and the received slope
// frame as two-digit lower-case hexadecimal bytes (a byte is written again only when it
// changed), the words decoded back into distances and slopes, and the frame counts.
//
// A quotient whose multiplier is 0 has no value and is shown empty; a text that is no number
// leaves the controller's value as it was.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

#include <array>

class CMillerFormless;

class CMillerFormlessDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15117;
  static constexpr UINT IDS_TAB_NAME = 15879;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  // Edits.
  static constexpr UINT kElevationFront = 15494;
  static constexpr UINT kElevationRear = 15504;
  static constexpr UINT kCrossTrackFront = 15455;
  static constexpr UINT kCrossTrackRear = 15458;
  static constexpr UINT kSteeringFront = 15841;
  static constexpr UINT kSteeringRear = 15844;
  static constexpr UINT kTrackLength = 15877;
  static constexpr UINT kNopzTimeout = 15725;
  // The bytes of the control rear, control front, elevation/thickness and error frames and of
  // the received slope frame: the first control of each row of eight.
  static constexpr int kRows = 5;
  static constexpr UINT kRowFirstIds[kRows] = {15424, 15434, 15865, 15511, 15628};
  // Shown values.
  static constexpr UINT kFrontElevation = 15493;
  static constexpr UINT kRearElevation = 15503;
  static constexpr UINT kThickness = 15864;
  static constexpr UINT kFrontSteering = 15454;
  static constexpr UINT kRearSteering = 15457;
  // Paver mode: the second front and rear elevations; otherwise the front and rear cross slopes.
  static constexpr UINT kFrontSecond = 15452;
  static constexpr UINT kRearSecond = 15453;
  static constexpr UINT kPaverMode = 15244;
  static constexpr UINT kMainSlope = 15671;
  static constexpr UINT kErrorWord = 15510;
  static constexpr UINT kReceivedSlope = 16445;
  // Sent control front, control rear, elevation/thickness, error; slope frames received.
  static constexpr UINT kCounts[5] = {15432, 15442, 15873, 15519, 15636};

  // The controller outlives the page (it owns it).
  CMillerFormlessDiagnosticsDlg(CMillerFormless* controller, VU21GenericDlg* owner);
  ~CMillerFormlessDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override;
  // One refresh, as the timer runs it.
  void Refresh();

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnEditChange(UINT id);
  DECLARE_MESSAGE_MAP()

private:
  CMillerFormless* m_controller;
  bool m_filling = false;
  std::array<BYTE, 40> m_shown{};
  bool m_shownOnce = false;
};
