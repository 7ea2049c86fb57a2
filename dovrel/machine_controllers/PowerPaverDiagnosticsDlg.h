// CPowerPaverDiagnosticsDlg: the "Power Paver" diagnostics page of the Power Paver controller.
// It loads the controller's six multipliers, track length and pzGPS loss time-out and passes each
// edit straight to the controller (the machine model takes it on its next cycle). Ten times a
// second it shows the elevation and steering frames as two-digit lower-case hexadecimal bytes,
// the words and the distances they stand for, the steering inputs, velocity, the stopped and
// reversing flags and the frame counts; a control is written again only when its text changed.
//
// A text that is no number leaves the controller's value as it was.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

#include <map>
#include <string>

class CPowerPaver;

class CPowerPaverDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15078;
  static constexpr UINT IDS_TAB_NAME = 15652;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  // Its edits are the curber pages' eight (power_curber_page in PowerCurberPageEdits.h).
  // The elevation frame's bytes 0-7 and the steering frame's bytes 0-3.
  static constexpr UINT kElevationBytes = 15424;
  static constexpr UINT kSteeringBytes = 15845;
  // The four elevation words and the distances they stand for.
  static constexpr UINT kElevationWords[4] = {15496, 15498, 15505, 15508};
  static constexpr UINT kElevationValues[4] = {15497, 15499, 15506, 15509};
  static constexpr UINT kSteeringWords[2] = {15853, 15858};
  // Front input, front cross-track error, rear input, rear cross-track error.
  static constexpr UINT kSteeringData[4] = {15854, 15855, 15859, 15860};
  static constexpr UINT kVelocity = 15909;
  static constexpr UINT kStopped = 15863;
  static constexpr UINT kReversing = 15756;
  // Elevation, steering and stop frames sent.
  static constexpr UINT kCounts[3] = {15432, 15442, 15862};

  // The controller outlives the page (it owns it).
  CPowerPaverDiagnosticsDlg(CPowerPaver* controller, VU21GenericDlg* owner);
  ~CPowerPaverDiagnosticsDlg() override;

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
  CPowerPaver* m_controller;
  bool m_filling = false;
  // The texts last written into the shown controls.
  std::map<UINT, std::wstring> m_shown;
};
