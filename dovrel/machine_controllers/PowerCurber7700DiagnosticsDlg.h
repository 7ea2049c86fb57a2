// CPowerCurber7700DiagnosticsDlg: the "PC7700" diagnostics page of the 7700 curber controller.
// It loads the six multipliers, the track length and the pzGPS loss time-out, and hands each to
// the controller as the user types it (the next refresh decodes with it). Ten times a second it
// shows the 24 bytes of the elevation, steering and spare frames (a byte is written only when it
// changed), the elevation commands raw and as distances, the cross slope, the steering commands,
// the four slope readings with their status bits, the velocity in feet per minute, the stopped
// and reversing states and the send counts.
#pragma once

#include "dovrel/machine_controllers/PowerCurberPage.h"
#include "platform/base/String.h"

#include <array>

class CPowerCurber7700;

class CPowerCurber7700DiagnosticsDlg : public CPowerCurberPage {
public:
  static constexpr UINT IDD = 15127;
  // Shown values: the bytes of the elevation, steering and spare frames.
  static const UINT kByteIds[24];
  static constexpr UINT kCounts[3] = {15432, 15442, 15689};
  static constexpr UINT kRawElevation[4] = {15496, 15498, 15505, 15508};
  static constexpr UINT kElevation[4] = {15497, 15499, 15506, 15509};
  static constexpr UINT kCrossSlope = 16445;
  static constexpr UINT kFrontSteering = 15858;
  static constexpr UINT kRearSteering = 15853;
  static constexpr UINT kReadings[4] = {15687, 15690, 15445, 15446};
  static constexpr UINT kStatusA[4] = {15244, 15246, 15248, 15250};
  static constexpr UINT kStatusB[4] = {15245, 15247, 15249, 15251};
  static constexpr UINT kVelocity = 15909;
  static constexpr UINT kStopped = 15863;
  static constexpr UINT kReversing = 15756;

  // The controller outlives the page (it owns it).
  CPowerCurber7700DiagnosticsDlg(CPowerCurber7700* controller, VU21GenericDlg* owner);
  ~CPowerCurber7700DiagnosticsDlg() override;

  std::wstring TabName() override { return L"PC7700"; }
  void Refresh() override;

protected:
  void LoadSettings() override;
  void ApplySetting(UINT id) override;

private:
  CPowerCurber7700* m_controller;
  std::array<BYTE, 24> m_shown{};
  bool m_shownOnce = false;
};
