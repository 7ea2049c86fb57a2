// CGomacoGPlusDiagnosticsDlg: the "G+" diagnostics page of the G+ controller. Ten times a second
// it shows the elevation and steering words last sent (raw and as distances), the station, the
// steering values and cross-track errors, the velocity in feet per minute, the stopped and
// reversing states and the send counts; a control is written only when its text changed.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

class CGomacoGPlus;

class CGomacoGPlusDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15058;
  static constexpr UINT_PTR kTimer = 71;
  static constexpr UINT kTimerPeriodMs = 100;
  // Left front, left rear, right front, right rear: the raw word and the distance it stands for.
  static constexpr UINT kRawElevation[4] = {15496, 15498, 15505, 15508};
  static constexpr UINT kElevation[4] = {15497, 15499, 15506, 15509};
  static constexpr UINT kRawFrontSteering = 15853;
  static constexpr UINT kRawRearSteering = 15858;
  static constexpr UINT kStation = 15829;
  static constexpr UINT kFrontSteering = 15854;
  static constexpr UINT kFrontCrossTrack = 15855;
  static constexpr UINT kRearSteering = 15859;
  static constexpr UINT kRearCrossTrack = 15860;
  static constexpr UINT kVelocity = 15909;
  static constexpr UINT kStopped = 15863;
  static constexpr UINT kReversing = 15756;
  // Sent elevation, steering, stationing, stop, insert bars, curvature rear, curvature front.
  static constexpr UINT kCounts[7] = {15432, 15442, 15838, 15862, 15751, 15441, 15452};

  // The controller outlives the page (it owns it).
  CGomacoGPlusDiagnosticsDlg(CGomacoGPlus* controller, VU21GenericDlg* owner);
  ~CGomacoGPlusDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override { return L"G+"; }
  // One refresh, as the timer runs it.
  void Refresh();

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CGomacoGPlus* m_controller;
};
