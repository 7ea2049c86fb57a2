// CWirtgenPLCDiagnosticsDlg: the "Wirtgen PLC" diagnostics page of the serial PLC controller. It
// loads the six multipliers, the track length and the pzGPS loss time-out, and hands each to the
// controller as the user types it. Ten times a second it shows the first 56 of the 80 packet
// bytes (the telegram and the start of the PLC's last answer), the four elevation commands the
// telegram carries decoded back into distances, the cross-track errors, the velocity, the stopped
// and reversing flags and the two counts; a display is written only when its text changed.
#pragma once

#include "dovrel/machine_controllers/PowerCurberPage.h"
#include "platform/base/String.h"

class CWirtgenPLC;

class CWirtgenPLCDiagnosticsDlg : public CPowerCurberPage {
public:
  static constexpr UINT IDD = 15122;
  static constexpr UINT IDS_TAB = 16079;
  static constexpr int kShownBytes = 56;
  // The elevation commands of positions 3, 4, 0 and 1 (telegram bytes 14-21).
  static constexpr UINT kElevation[4] = {15496, 15498, 15505, 15508};
  static constexpr UINT kFrontCrossTrack = 15853;
  static constexpr UINT kRearCrossTrack = 15858;
  static constexpr UINT kVelocity = 15909;
  static constexpr UINT kStopped = 15863;
  static constexpr UINT kReversing = 15756;
  static constexpr UINT kSent = 15432;
  static constexpr UINT kReceived = 15442;

  // The control that shows packet byte `index` (0..55).
  static UINT ByteControl(int index);

  // The controller outlives the page (it owns it).
  CWirtgenPLCDiagnosticsDlg(CWirtgenPLC* controller, VU21GenericDlg* owner);
  ~CWirtgenPLCDiagnosticsDlg() override;

  std::wstring TabName() override;
  void Refresh() override;

protected:
  void LoadSettings() override;
  void ApplySetting(UINT id) override;

private:
  CWirtgenPLC* m_controller;
  BYTE m_shown[kShownBytes]{};
  bool m_shownOnce = false;
};
