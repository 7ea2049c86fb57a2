// CGomacoGPlusPktDiagnosticsDlg: the "G+ CAN" diagnostics page of the G+ controller. Ten times a
// second it shows eight blocks of the controller's 72-byte diagnostics buffer as rows of
// two-digit lower-case hexadecimal bytes (the frames sent and received; the design-elevation
// block is not shown) and the send and receive counts. A row is refreshed only while its check
// box is ticked, and within a row only the bytes that changed are written again.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

#include <array>

class CGomacoGPlus;

class CGomacoGPlusPktDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15125;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  static constexpr int kRows = 8;
  // The byte controls of each row, its buffer block and its check box.
  static const UINT kByteIds[kRows][8];
  static constexpr int kRowBlocks[kRows] = {0, 1, 2, 3, 4, 6, 7, 8};
  static constexpr UINT kRowChecks[kRows] = {15244, 15229, 15246, 15247, 15248, 15249, 15250, 15251};
  // Sent elevation, steering, stationing, curvature rear, curvature front; received 0x9E, 0x9F,
  // 0xA2, 0xA3, 0x467, 0x468, 0x469.
  static constexpr UINT kCountIds[12] = {15432, 15442, 15838, 15441, 15452, 15818,
                                         15821, 15688, 15691, 15460, 15469, 15843};

  // The controller outlives the page (it owns it).
  CGomacoGPlusPktDiagnosticsDlg(CGomacoGPlus* controller, VU21GenericDlg* owner);
  ~CGomacoGPlusPktDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override { return L"G+ CAN"; }
  // One refresh, as the timer runs it.
  void Refresh();

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnRowCheck(UINT id);
  DECLARE_MESSAGE_MAP()

private:
  CGomacoGPlus* m_controller;
  std::array<BYTE, 72> m_contents{};
  std::array<BYTE, 72> m_shown{};
  bool m_shownOnce[kRows] = {};
  bool m_update[kRows] = {true, true, true, true, true, true, true, true};
};
