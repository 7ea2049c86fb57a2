// CVolvoDiagnosticsDlg: the "Volvo" diagnostics tab page. Ten times a second it shows the 32
// bytes of the left, right, steering and configuration frames in hexadecimal, decodes them into
// elevations, slopes, status letters, steering words and configuration codes, and shows the send
// counts, the velocity and the stopped and reversing states; a display is written only when its
// text changed. Eight values are edited on the page and go straight into the controller; they
// are typed as plain numbers (metres for the ranges and positions, the tangent for the tilt).
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

class CVolvo;

class CVolvoDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15102;
  static constexpr UINT IDS_TAB = 16030;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  static constexpr UINT kLeftElevation = 15652;
  static constexpr UINT kLeftCrossSlope = 15642;
  static constexpr UINT kLeftMainSlope = 15657;
  static constexpr UINT kLeftStatus = 15662;
  static constexpr UINT kRightElevation = 15769;
  static constexpr UINT kRightCrossSlope = 15759;
  static constexpr UINT kRightMainSlope = 15774;
  static constexpr UINT kRightStatus = 15780;
  static constexpr UINT kFrontCrossTrack = 15543;
  static constexpr UINT kFrontAngleOrRadius = 15539;
  static constexpr UINT kRearCrossTrack = 15750;
  static constexpr UINT kRearAngleOrRadius = 15746;
  static constexpr UINT kLeftCount = 15651;
  static constexpr UINT kRightCount = 15768;
  static constexpr UINT kSteeringCount = 15857;
  static constexpr UINT kConfigurationCount = 15418;
  static constexpr UINT kVelocity = 15909;
  static constexpr UINT kStopped = 15863;
  static constexpr UINT kReversing = 15756;
  static constexpr UINT kRadiusMultiplier = 15843;
  static constexpr UINT kCrossTrackMultiplier = 15915;
  static constexpr UINT kRearToFront = 15520;
  static constexpr UINT kRadiusForwardPosition = 15742;
  static constexpr UINT kAzimuthForwardPosition = 15361;
  static constexpr UINT kElevationRange = 15502;
  static constexpr UINT kPositionRange = 15731;
  static constexpr UINT kTiltRange = 15874;
  // The hexadecimal display of packet byte `i` (0-31).
  static UINT HexControl(int i);
  // The display of configuration byte `field` (1-6).
  static UINT ConfigurationControl(int field);

  // The controller outlives the page (it owns it).
  CVolvoDiagnosticsDlg(CVolvo* controller, VU21GenericDlg* owner);
  ~CVolvoDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override;
  // One refresh, as the timer runs it.
  void Refresh();

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnChangeRadiusMultiplier();
  afx_msg void OnChangeCrossTrackMultiplier();
  afx_msg void OnChangeRearToFront();
  afx_msg void OnChangeRadiusForwardPosition();
  afx_msg void OnChangeAzimuthForwardPosition();
  afx_msg void OnChangeElevationRange();
  afx_msg void OnChangePositionRange();
  afx_msg void OnChangeTiltRange();
  DECLARE_MESSAGE_MAP()

private:
  // Passes the edit's value to `set` when it holds a number and the page is not filling it.
  template <class Set> void Take(UINT id, Set&& set);

  CVolvo* m_controller;
  bool m_filling = false;
};
