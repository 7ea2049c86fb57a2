// CWirtgenVAraRxDiagnosticsDlg: the "WSNet Rx" page of the Wirtgen machine network. Ten times a
// second it shows the six received frames as two-digit hexadecimal bytes with their counts, the
// three depths of cut with their bytes 2 and 5, the two raw elevations and the four slopes; a
// field is written again only when its text changed.
#pragma once

#include "pemrin/TabbedDialogs.h"

class CWirtgenVAra;

class CWirtgenVAraRxDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15116;
  static constexpr UINT_PTR kTimer = 70;
  static constexpr UINT kTimerPeriodMs = 100;
  // The first byte field of each frame's row: 0x028, 0x032, 0x030, 0x001, 0x002, 0x18F.
  static constexpr UINT kRowFirstIds[6] = {16409, 16418, 15443, 15452, 15461, 16430};
  static constexpr UINT kDepths[3] = {15668, 15669, 16427}; // left, centre, right
  // Bytes 2 and 5 of the left, centre and right depth frames.
  static constexpr UINT kDepthBytes[3][2] = {{15910, 15912}, {15913, 15914}, {16429, 16428}};
  static constexpr UINT kElevations[2] = {15670, 15671};
  static constexpr UINT kSlopes[4] = {16439, 16441, 16440, 16442};
  static constexpr UINT kCounts[6] = {16417, 16426, 15451, 15460, 15469, 16438};

  // The network outlives the page (it owns it).
  CWirtgenVAraRxDiagnosticsDlg(CWirtgenVAra* network, VU21GenericDlg* owner);

  BOOL OnInitDialog() override;
  std::wstring TabName() override { return L"WSNet Rx"; }
  // One refresh, as the timer runs it.
  void Refresh();

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CWirtgenVAra* m_network;
};
