// CNavitronicDiagnosticsDlg: the diagnostics tab page of the serial Navitronic controller. Ten
// times a second it shows the decoded values of the last status packet received and of the
// cyclic and single packets sent, with the texts of the status byte and the error code, and
// names the first elevation field after the sensor mode: "XSlope"/"Elev." with one sensor,
// "Elev. L"/"Elev. R" with two.
//
// The page reads its values through a source the controller hands it (its diagnostics copies);
// without a source it stays as it was made. It runs on the UI thread.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <array>
#include <functional>

// The values the serial controller keeps for its page, in the order it hands them out.
struct NavitronicDiagnostics {
  // Status packet received.
  int statusPackets = 0;
  int statusHeader = 0x7FFFFFFF;
  double crossSlope = 2e-308; // sign inverted
  double leftMainSlope = 2e-308;
  double leftExtension = 0.0;
  double statusByte10 = 2e-308; // metres
  double rightMainSlope = 2e-308;
  double rightExtension = 0.0;
  double statusByte11 = 2e-308; // metres
  int statusByte = 0x7FFFFFFF;
  int extensionState = 0x7FFFFFFF; // byte 9
  // Cyclic packet written.
  int cyclicPackets = 0;
  int cyclicHeader = 0x7FFFFFFF;
  int velocityRaw = 0x7FFFFFFF;
  double firstFieldSingle = 2e-308; // bytes 1-2 / -10000 as last recorded with one sensor
  double firstFieldTwo = 2e-308;    // ... with two sensors
  double rightElevation = 2e-308;
  double radius = 2e-308;
  double crossTrack = 2e-308;
  double leftTableExtension = 2e-308;
  double rightTableExtension = 2e-308;
  int errorCode = 0x7FFFFFFF;
  // Single packet written.
  int singlePackets = 0;
  int singleHeader = 0x7FFFFFFF;
  int steeringOffset = 0x7FFFFFFF;
  double stationing = 2e-308;
  double leftDistance = 2e-308;
  double rightDistance = 2e-308;
  int sensorMode = 0x7FFFFFFF; // single byte 7
  bool singleSensor = false;
};

class CNavitronicDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15069;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  // Fills the values; false when there are none to show.
  using Source = std::function<bool(NavitronicDiagnostics&)>;

  // Status packet: count, header, cross slope, left main slope, left extension, byte 10, right
  // main slope, right extension, byte 11, status byte, status text; bits 0-6 of byte 9.
  static constexpr UINT kStatusCount = 15625, kStatusHeader = 15622, kCrossSlope = 15617,
                        kLeftMainSlope = 15623, kLeftExtension = 15626, kByte10 = 15618,
                        kRightMainSlope = 15624, kRightExtension = 15627, kByte11 = 15619,
                        kStatusByte = 15620, kStatusText = 15621;
  static constexpr UINT kExtensionBits[7] = {15209, 15215, 15196, 15197, 15241, 15229, 15242};
  // Cyclic packet: count, header, velocity, first elevation field (slope with one sensor,
  // distance with two), right elevation, radius, cross-track, table extensions, error code and
  // text, the two captions.
  static constexpr UINT kCyclicCount = 15468, kCyclicHeader = 15467, kVelocity = 15470, kFirstField = 15459,
                        kRightElevation = 15463, kRadius = 15469, kCrossTrack = 15460,
                        kLeftTableExtension = 15461, kRightTableExtension = 15462, kErrorCode = 15465,
                        kErrorText = 15466, kFirstCaption = 16043, kSecondCaption = 16042;
  // Single packet: count, header, steering offset, stationing, distances; the sensor-mode bits.
  static constexpr UINT kSingleCount = 15811, kSingleHeader = 15810, kSteeringOffset = 15815,
                        kStationing = 15814, kLeftDistance = 15812, kRightDistance = 15813;
  static constexpr UINT kModeBits[3] = {15169, 15174, 15156};

  CNavitronicDiagnosticsDlg(Source source, VU21GenericDlg* owner);
  ~CNavitronicDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override { return L"Navitronic"; }

  // The texts of the status byte and of the error code; "Unknown" for any other value.
  static CString StatusText(int status);
  static CString ErrorText(int code);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void Refresh();

  Source m_source;
  // How the first elevation field was bound: a slope with one sensor, a distance with two.
  bool m_firstFieldIsSlope = false;
  bool m_bound = false;
  CIntegerEdit m_statusCount, m_statusByte, m_cyclicCount, m_velocity, m_errorCode, m_singleCount,
      m_steeringOffset;
  CDescriptionEdit m_statusHeader, m_statusText, m_cyclicHeader, m_errorText, m_singleHeader;
  CPercentGradeEdit m_crossSlope, m_leftMainSlope, m_rightMainSlope, m_firstSlope;
  CHorizontalDistanceEdit m_leftExtension, m_byte10, m_rightExtension, m_byte11, m_firstDistance,
      m_rightElevation, m_radius, m_crossTrack, m_leftTableExtension, m_rightTableExtension, m_stationing,
      m_leftDistance, m_rightDistance;
  std::array<VU21CheckBox, 7> m_extensionBits;
  std::array<VU21CheckBox, 3> m_modeBits;
};
