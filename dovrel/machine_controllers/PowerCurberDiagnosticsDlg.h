// CPowerCurberDiagnosticsDlg: the "Power Curber" diagnostics page of the older curber controller.
// It loads the six multipliers, the track length and the pzGPS loss time-out, and hands each to
// the controller as the user types it. Ten times a second it shows the 48 bytes of the six Moba
// frames, decodes their words back into elevations, steering distances, slopes and the station
// (a word whose multiplier is 0 shows no value rather than being divided), and shows the send
// counts and whether the controller is in paver mode.
#pragma once

#include "dovrel/machine_controllers/PowerCurberPage.h"
#include "platform/base/String.h"

class CPowerCurber;

class CPowerCurberDiagnosticsDlg : public CPowerCurberPage {
public:
  static constexpr UINT IDD = 15079;
  static constexpr UINT IDS_TAB = 15650;
  // The first byte control of each frame's eight, in the order of the controller's contents:
  // control rear, control front, elevation/thickness, error, info, stationing.
  static constexpr UINT kFirstByte[6] = {15424, 15434, 15865, 15511, 15628, 15830};
  // Sent counts: control front, control rear, elevation/thickness, error, info, stationing.
  static constexpr UINT kCounts[6] = {15432, 15442, 15873, 15519, 15636, 15838};
  static constexpr UINT kFrontElevation = 15493;
  static constexpr UINT kRearElevation = 15503;
  static constexpr UINT kThickness = 15864;
  static constexpr UINT kFrontSteering = 15454;
  static constexpr UINT kRearSteering = 15457;
  // The front and rear cross slopes, or in paver mode the second elevations.
  static constexpr UINT kFrontSecond = 15452;
  static constexpr UINT kRearSecond = 15453;
  static constexpr UINT kMainSlope = 15671;
  static constexpr UINT kErrorWord = 15510;
  static constexpr UINT kInfoWord = 15910;
  static constexpr UINT kStation = 15829;
  static constexpr UINT kPaverMode = 15244;

  // The controller outlives the page (it owns it).
  CPowerCurberDiagnosticsDlg(CPowerCurber* controller, VU21GenericDlg* owner);
  ~CPowerCurberDiagnosticsDlg() override;

  std::wstring TabName() override;
  void Refresh() override;

protected:
  void LoadSettings() override;
  void ApplySetting(UINT id) override;

private:
  CPowerCurber* m_controller;
};
