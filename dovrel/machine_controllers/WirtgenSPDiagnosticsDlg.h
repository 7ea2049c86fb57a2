// CWirtgenSPDiagnosticsDlg: the "Wirtgen SP" diagnostics page of the slipform paver controller.
// It loads the units and steering multipliers and writes each back as the user edits it (the
// machine model takes it on its next cycle). Ten times a second it shows the six data frames and
// the last received slope frame as two-digit lower-case hexadecimal bytes (a byte is written
// again only when it changed), the words decoded back into distances, slopes and chainages, the
// lateral positions the paver reported, and the frame counts.
//
// A quotient whose multiplier is 0 has no value and is shown empty; a text that is no number
// leaves the controller's multiplier as it was.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

#include <array>

class CWirtgenSP;

class CWirtgenSPDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15104;
  static constexpr UINT IDS_TAB_NAME = 16041;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  // The first control of each row of eight bytes, in the order of the controller's buffer.
  static constexpr int kRows = 7;
  static constexpr UINT kRowFirstIds[kRows] = {15424, 15434, 15511, 15865, 15628, 15830, 15678};
  // The four elevation words (bytes 0-1, 2-3, 4-5, 6-7) over the units multiplier.
  static constexpr UINT kElevations[4] = {15496, 15498, 15505, 15508};
  static constexpr UINT kCrossSlope = 15451;
  static constexpr UINT kFrontDeviation = 15914;
  static constexpr UINT kRearDeviation = 15916;
  static constexpr UINT kFrontChainage = 15542;
  static constexpr UINT kFrontRadius = 15540;
  static constexpr UINT kRearChainage = 15749;
  static constexpr UINT kRearRadius = 15747;
  static constexpr UINT kChassisXOffset = 15913;
  static constexpr UINT kErrorWord = 15510;
  static constexpr UINT kYPositionLeft = 15918;
  static constexpr UINT kYPositionRight = 15920;
  static constexpr UINT kLeftSlope = 15687;
  static constexpr UINT kRightSlope = 15690;
  // The counts in the controller's GetPacketCounts order.
  static constexpr UINT kCounts[8] = {15432, 15442, 15519, 15873, 15636, 15838, 15689, 15605};
  // Edits.
  static constexpr UINT kUnitsMultiplier = 15889;
  static constexpr UINT kSteeringMultiplier = 15856;

  // The controller outlives the page (it owns it).
  CWirtgenSPDiagnosticsDlg(CWirtgenSP* controller, VU21GenericDlg* owner);
  ~CWirtgenSPDiagnosticsDlg() override;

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
  CWirtgenSP* m_controller;
  bool m_filling = false;
  std::array<BYTE, 56> m_shown{};
  bool m_shownOnce = false;
};
