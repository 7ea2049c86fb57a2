// CWirtgenLTDiagnosticsDlg: the "WirtgenR" page of the Wirtgen slope and elevation interface.
// Ten times a second it shows the two elevation frames and the last slope frame as two-digit
// hexadecimal bytes, the error word of each error frame, the received slope and the six counts;
// a field is written again only when its text changed.
#pragma once

#include "pemrin/TabbedDialogs.h"

class CWirtgenLT;

class CWirtgenLTDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15126;
  static constexpr UINT_PTR kTimer = 70;
  static constexpr UINT kTimerPeriodMs = 100;
  // The period the page's timer is set to when the page opens: a test sets it far beyond its own
  // run and sends the timer's message itself, so no refresh comes between its steps.
  static inline UINT s_timerPeriodMs = kTimerPeriodMs;
  static constexpr UINT kLeftFirst = 15643;  // bytes 0-6 of the left elevation frame
  static constexpr UINT kRightFirst = 15760; // bytes 0-6 of the right elevation frame
  static constexpr UINT kSlopeFirst = 16430; // bytes 0-2 of the last slope frame
  static constexpr UINT kLeftErrorWord = 16475;
  static constexpr UINT kRightErrorWord = 16429;
  static constexpr UINT kSlope = 16445;
  static constexpr UINT kCounts[6] = {15651, 15768, 16476, 16477, 16438, 15519};

  // The interface outlives the page (it owns it).
  CWirtgenLTDiagnosticsDlg(CWirtgenLT* controller, VU21GenericDlg* owner);

  BOOL OnInitDialog() override;
  std::wstring TabName() override { return L"WirtgenR"; }
  // One refresh, as the timer runs it.
  void Refresh();

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CWirtgenLT* m_controller;
};
