// CZuzizoruDiagnosticsDlg: the "Zuzizoru" diagnostics tab page. Ten times a second it shows the
// bytes of the left and right elevation packets last sent and of the last heartbeat in
// hexadecimal (a byte that did not change is not written again), decodes each elevation packet
// into its elevation, two slopes and status letters, and shows the heartbeat's first byte and
// the four packet counts.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

#include <array>

class CZuzizoru;

namespace zuzizoru_diagnostics {

// The letters of the set status bits of an elevation packet, joined by commas: byte 6 bits 0-7
// "pz", "G", "5", "E", "C", "L", "S", "D"; byte 7 bit 0 "C", bit 1 "Ls", bit 2 "Lt", bit 7 "OD".
CString StatusText(BYTE status6, BYTE status7);

} // namespace zuzizoru_diagnostics

class CZuzizoruDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15063;
  static constexpr UINT IDS_TAB = 15474;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  // The bytes shown: the first control of each run of eight and the first byte it shows.
  static constexpr UINT kLeftBytes = 15643;      // bytes 0-7
  static constexpr UINT kRightBytes = 15760;     // bytes 8-15
  static constexpr UINT kHeartbeatBytes = 15597; // bytes 40-47
  static constexpr UINT kLeftElevation = 15652;
  static constexpr UINT kRightElevation = 15769;
  static constexpr UINT kLeftCrossSlope = 15642;
  static constexpr UINT kLeftMainSlope = 15657;
  static constexpr UINT kRightCrossSlope = 15759;
  static constexpr UINT kRightMainSlope = 15774;
  static constexpr UINT kLeftStatus = 15662;
  static constexpr UINT kRightStatus = 15780;
  static constexpr UINT kHeartbeatFirstByte = 15596;
  static constexpr UINT kLeftCount = 15651;
  static constexpr UINT kRightCount = 15768;
  static constexpr UINT kHeartbeatCount = 15605;
  static constexpr UINT kOtherCount = 15726;
  // Shown empty: a real field without a value and a text field.
  static constexpr UINT kEmptyReal = 15909;
  static constexpr UINT kEmptyText = 15863;
  static constexpr size_t kBytes = 48;

  // The controller outlives the page (it owns it).
  CZuzizoruDiagnosticsDlg(CZuzizoru* controller, VU21GenericDlg* owner);
  ~CZuzizoruDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override;
  // One refresh, as the timer runs it.
  void Refresh();

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // Writes the hexadecimal bytes [first, first + 8) into the eight controls from `control` on.
  void ShowBytes(const std::vector<BYTE>& bytes, size_t first, UINT control);
  void ShowPacket(const std::vector<BYTE>& bytes, size_t first, UINT elevation, UINT crossSlope,
                  UINT mainSlope, UINT status);

  CZuzizoru* m_controller;
  std::array<BYTE, kBytes> m_shown{};
  std::array<bool, kBytes> m_shownOnce{};
};
