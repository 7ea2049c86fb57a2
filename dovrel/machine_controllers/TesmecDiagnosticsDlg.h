// CTesmecDiagnosticsDlg: the "Tesmec" diagnostics tab page. Ten times a second it shows the
// command and depth frames and the last boom and body data in hexadecimal, the words decoded
// back to distances and angles, the status letters and the four counts; a display is written
// only when its text changed. The three multipliers are edited on the page and go straight into
// the controller.
//
// The cross-track words are scaled back with the cross-track multiplier that made them, and the
// body angles are read as the controller decodes them (signed hundredths of a degree).
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

class CTesmec;

namespace tesmec_diagnostics {

// The letters of the set status bits 0-5 ("G", "P", "R", "D", "Bd", "Bm"), joined by commas.
CString StatusText(BYTE status);

} // namespace tesmec_diagnostics

class CTesmecDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15090;
  static constexpr UINT IDS_TAB = 16062;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  static constexpr UINT kCommandBytes = 15424; // eight controls each, from here on
  static constexpr UINT kDepthBytes = 15476;
  static constexpr UINT kBoomBytes = 15389;
  static constexpr UINT kBodyBytes = 15374;
  static constexpr UINT kElevationWord = 15496;
  static constexpr UINT kFrontWord = 15498;
  static constexpr UINT kRearWord = 15505;
  static constexpr UINT kElevation = 15497;
  static constexpr UINT kFrontCrossTrack = 15499;
  static constexpr UINT kRearCrossTrack = 15506;
  static constexpr UINT kStatus = 15839;
  static constexpr UINT kDepthWord = 15472;
  static constexpr UINT kDepth = 15473;
  static constexpr UINT kBoomPitch = 15388;
  static constexpr UINT kBodyRoll = 15386;
  static constexpr UINT kBodyPitch = 15385;
  static constexpr UINT kCommandCount = 15432;
  static constexpr UINT kDepthCount = 15484;
  static constexpr UINT kBoomCount = 15397;
  static constexpr UINT kBodyCount = 15382;
  static constexpr UINT kElevationMultiplier = 15494;
  static constexpr UINT kCrossTrackMultiplier = 15455;
  static constexpr UINT kSteeringMultiplier = 15841;

  // The controller outlives the page (it owns it).
  CTesmecDiagnosticsDlg(CTesmec* controller, VU21GenericDlg* owner);
  ~CTesmecDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override;
  void Refresh();

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnChangeElevationMultiplier();
  afx_msg void OnChangeCrossTrackMultiplier();
  afx_msg void OnChangeSteeringMultiplier();
  DECLARE_MESSAGE_MAP()

private:
  template <class Set> void Take(UINT id, Set&& set);

  CTesmec* m_controller;
  bool m_filling = false;
};
