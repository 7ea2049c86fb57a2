// CVurmelDiagnosticsDlg: the diagnostics tab page of a Vurmel controller. Ten times a second it
// shows the last switch frame, the data bytes of the eight transmitted frames, each valve's flow
// as a percentage, the send counts, the switch states, the calibrate mode, the received slopes
// and the speed; it edits the two multipliers, the zero mode and the fail-safe mode.
//
// The page runs on the UI thread and only reads the controller through its locked accessors.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Controls.h"

class CVurmel;

class CVurmelDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15087;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  // Controls.
  static constexpr UINT kElevationMultiplier = 16610;
  static constexpr UINT kSideShiftMultiplier = 16611;
  static constexpr UINT kZeroMode = 16612;
  static constexpr UINT kFailsafe = 16613;
  static constexpr UINT kSwitchFrame = 16614; // bytes and count
  static constexpr UINT kFirstFrame = 16615;  // eight fields, one per transmitted frame
  static constexpr UINT kFirstFlow = 16623;   // six fields: left rear, right rear, left front,
                                              // right front, front steer, rear steer
  static constexpr UINT kCounts = 16629;
  static constexpr UINT kFirstSwitch = 16630; // seven check boxes: auto side shift, auto left,
                                              // auto right, lower left, raise left, lower right,
                                              // raise right
  static constexpr UINT kCalibrateMode = 16637;
  static constexpr UINT kSlopes = 16638;
  static constexpr UINT kSpeed = 16639;

  // The controller outlives the page (it owns it).
  CVurmelDiagnosticsDlg(CVurmel* controller, VU21GenericDlg* owner);
  ~CVurmelDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override;
  // One refresh, as the timer runs it.
  void Refresh();

  // The text of a calibrate mode.
  static CString CalibrateModeText(int mode);

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnChangeElevationMultiplier();
  afx_msg void OnChangeSideShiftMultiplier();
  afx_msg void OnSelchangeZeroMode();
  afx_msg void OnSelchangeFailsafe();
  DECLARE_MESSAGE_MAP()

private:
  void SetText(UINT id, const CString& text);
  bool ReadNumber(UINT id, double& value);

  CVurmel* m_controller;
  CComboBox m_zeroMode;
  CComboBox m_failsafe;
  bool m_filling = false;
};
