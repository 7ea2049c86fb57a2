// CRoadtecDiagnosticsDlg: the "Roadtec" diagnostics page of the road-machine flow controller.
// It loads the side-shift and elevation multipliers, the zero mode and the fail-safe into its
// edits and combos and writes each back as the user changes it. Ten times a second it shows the
// panel's last switch frame and the four flow frames as two-digit lower-case hexadecimal bytes,
// the flows as percentages of the highest flow, the modes and counts, the panel's switches (read
// through the switch interface, which takes their press counts), the calibration mode and both
// sides' valve state. A text is written again only when it changed; a text that is no number
// leaves the controller's value as it was.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Controls.h"
#include "platform/base/String.h"

class CRoadtec;

class CRoadtecDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15119;
  static constexpr UINT IDS_TAB_NAME = 15495;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  static constexpr UINT kSwitchBytes = 15346; // to 15353
  static constexpr UINT kSwitchFrames = 15354;
  // The first control of each run of the 32 frame bytes (left, right, front, rear).
  static constexpr UINT kLeftBytes = 15643;
  static constexpr UINT kRightBytes = 15760;
  static constexpr UINT kFrontBytes = 15845;
  static constexpr UINT kRearBytes[8] = {15406, 15407, 15409, 15410, 15411, 15412, 15413, 15414};
  // Front, rear, left, right.
  static constexpr UINT kFlowPercent[4] = {15536, 15537, 15654, 15771};
  static constexpr UINT kFlowMode[4] = {15535, 15538, 15653, 15770};
  // Left, right, front, rear.
  static constexpr UINT kSent[4] = {15651, 15768, 15857, 15418};
  static constexpr UINT kAutoSideShift = 15226;
  static constexpr UINT kAutoLeft = 15192;
  static constexpr UINT kAutoRight = 15219;
  static constexpr UINT kRaiseLeft = 15195;
  static constexpr UINT kLowerLeft = 15193;
  static constexpr UINT kRaiseRight = 15223;
  static constexpr UINT kLowerRight = 15220;
  static constexpr UINT kCalibration = 15897;
  // Beyond, disabled, override; raise gain, lower gain, raise offset, lower offset.
  static constexpr UINT kLeftChecks[3] = {15194, 15196, 15197};
  static constexpr UINT kLeftValues[4] = {15652, 15657, 15655, 15658};
  static constexpr UINT kRightChecks[3] = {15198, 15199, 15200};
  static constexpr UINT kRightValues[4] = {15659, 15662, 15660, 15663};
  static constexpr UINT kSideShiftMultiplier = 15456;
  static constexpr UINT kElevationMultiplier = 15500;
  static constexpr UINT kZeroMode = 15328;
  static constexpr UINT kFailsafe = 15262;

  // The controller outlives the page (it owns it).
  CRoadtecDiagnosticsDlg(CRoadtec* controller, VU21GenericDlg* owner);
  ~CRoadtecDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override;
  // One refresh, as the timer runs it.
  void Refresh();
  // The text of calibration mode `mode`.
  static CString CalibrationText(int mode);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnMultiplierChange(UINT id);
  afx_msg void OnZeroMode();
  afx_msg void OnFailsafe();
  DECLARE_MESSAGE_MAP()

private:
  void Check(UINT id, bool on);

  CRoadtec* m_controller;
  bool m_filling = false;
  CComboBox m_zeroMode;
  CComboBox m_failsafeCombo;
};
