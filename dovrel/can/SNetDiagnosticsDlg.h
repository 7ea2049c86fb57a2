// CSNetDiagnosticsDlg: the diagnostics tab page of an S-Net interface. Ten times a second it
// shows the data bytes last sent in the four S-Net packets, decodes them into values (in the
// user's units) and status flags, and shows the send counts, the machine's velocity and the
// stopped and reversing states; the user edits the azimuth forward position.
//
// The decoding is in free functions so that it is the same for every page and testable alone.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

class CSNet;

namespace snet_diagnostics {

// The text of a machine configuration code, "???" for a code the network does not define.
// `field` is the configuration byte (1 machine type, 2 sensor type, 3 mounting, 4 track
// configuration, 5 system, 6 second sensor type).
CString ConfigurationText(int field, BYTE code);
// The flags of an elevation packet's status bytes 6 and 7, joined by commas.
CString StatusFlags(BYTE status6, BYTE status7);

} // namespace snet_diagnostics

class CSNetDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15086;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  static constexpr UINT IDS_TAB = 15831;
  // Controls.
  static constexpr UINT kFirstHex = 16700;           // 32 fields: bytes 0-31
  static constexpr UINT kFirstConfiguration = 16732; // six fields: configuration bytes 1-6
  static constexpr UINT kLeftFlags = 16738;
  static constexpr UINT kRightFlags = 16739;
  static constexpr UINT kLeftElevation = 16740;
  static constexpr UINT kRightElevation = 16741;
  static constexpr UINT kFrontCrossTrack = 16742;
  static constexpr UINT kRearCrossTrack = 16743;
  static constexpr UINT kLeftCrossSlope = 16744;
  static constexpr UINT kLeftMainSlope = 16745;
  static constexpr UINT kRightCrossSlope = 16746;
  static constexpr UINT kRightMainSlope = 16747;
  static constexpr UINT kFrontSteerAngle = 16748;
  static constexpr UINT kRearSteerAngle = 16749;
  static constexpr UINT kFirstCount = 16750; // four fields: left, right, steering, configuration
  static constexpr UINT kVelocity = 16754;
  static constexpr UINT kStopped = 16755;
  static constexpr UINT kReversing = 16756;
  static constexpr UINT kAzimuth = 15361;

  // The interface outlives the page (it owns it).
  CSNetDiagnosticsDlg(CSNet* network, VU21GenericDlg* owner);
  ~CSNetDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override;
  // One refresh, as the timer runs it.
  void Refresh();

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnChangeAzimuth();
  DECLARE_MESSAGE_MAP()

private:
  // Shows a text when it differs from the one shown.
  void Show(UINT id, const CString& text);

  CSNet* m_network;
  bool m_filling = false;
};
