// CTrencorDiagnosticsDlg: the "Trencor" diagnostics page of the trencher controller. It loads the
// steering and elevation multipliers and the zero-mode and failsafe choices and writes each back
// as the user changes it. Ten times a second it shows the received status bytes and count, both
// command frames as two-digit lower-case hexadecimal bytes, the rates, modes and send counts, the
// auto and raise/lower switch states (read through the switch queries, which reset their counts)
// and the calibration run under way. A text that is no number leaves the multiplier as it was.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

class CTrencor;

class CTrencorDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15120;
  static constexpr UINT IDS_TAB_NAME = 16077;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  static constexpr UINT kSteeringMultiplier = 15456, kElevationMultiplier = 15500;
  static constexpr UINT kZeroMode = 15328, kFailsafe = 15262;
  static constexpr UINT kReceivedFirst = 15346, kStatusCount = 15354;
  static constexpr UINT kElevationFirst = 15643, kSteeringFirst = 15845;
  static constexpr UINT kElevationRate = 15654, kElevationMode = 15653;
  static constexpr UINT kSteeringRate = 15771, kSteeringMode = 15770;
  static constexpr UINT kElevationSent = 15651, kSteeringSent = 15857;
  static constexpr UINT kRightAutoInput = 15226;
  static constexpr UINT kAutoLeft = 15192, kAutoRight = 15219;
  static constexpr UINT kRaiseLeft = 15195, kLowerLeft = 15193, kRaiseRight = 15223, kLowerRight = 15220;
  static constexpr UINT kCalibrateMode = 15897;

  // The controller outlives the page (it owns it).
  CTrencorDiagnosticsDlg(CTrencor* controller, VU21GenericDlg* owner);
  ~CTrencorDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  std::wstring TabName() override;
  // One refresh, as the timer runs it.
  void Refresh();
  VU21ComboBox& ZeroModeCombo() { return m_zeroMode; }
  VU21ComboBox& FailsafeCombo() { return m_failsafe; }

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnMultiplierChange(UINT id);
  afx_msg void OnZeroModeChosen();
  afx_msg void OnFailsafeChosen();
  DECLARE_MESSAGE_MAP()

private:
  CTrencor* m_controller;
  VU21ComboBox m_zeroMode;
  VU21ComboBox m_failsafe;
  bool m_filling = false;
};
