// CGomacoGPlusDataDiagnosticsDlg: the "G+ Data" diagnostics page of the G+ controller. It loads
// the controller's multipliers, window multipliers, track length, pzGPS loss time-out, control
// point, stop velocity and the show-bridge-deck-points box, and writes each back to the
// controller as the user edits it (the machine model takes it on its next cycle). Ten times a
// second it shows the received slopes as grades and the four values of the G+'s angle frame.
//
// Distances are edited in metres; a text that is no number leaves the controller's value as it
// was.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/String.h"

class CGomacoGPlus;

class CGomacoGPlusDataDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15113;
  static constexpr UINT_PTR kTimer = 72;
  static constexpr UINT kTimerPeriodMs = 100;
  // Edits.
  static constexpr UINT kElevationFront = 15494;
  static constexpr UINT kElevationRear = 15504;
  static constexpr UINT kCrossTrackFront = 15455;
  static constexpr UINT kCrossTrackRear = 15458;
  static constexpr UINT kSteeringFront = 15841;
  static constexpr UINT kSteeringRear = 15844;
  static constexpr UINT kElevationWindowFront = 15495;
  static constexpr UINT kSteeringWindowFront = 15842;
  static constexpr UINT kTrackLength = 15877;
  static constexpr UINT kNopzTimeout = 15725;
  static constexpr UINT kControlPointStart = 15339;
  static constexpr UINT kControlPointLength = 15340;
  static constexpr UINT kStopVelocity = 15726;
  static constexpr UINT kShowBridgeDeck = 15244;
  // Shown values.
  static constexpr UINT kUnset[2] = {15664, 15666};
  // Left cross, right cross, left main, right main.
  static constexpr UINT kSlopes[4] = {15817, 15820, 15687, 15690};
  static constexpr UINT kAngles[4] = {15496, 15498, 15505, 15508};

  // The controller outlives the page (it owns it).
  CGomacoGPlusDataDiagnosticsDlg(CGomacoGPlus* controller, VU21GenericDlg* owner);
  ~CGomacoGPlusDataDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override { return L"G+ Data"; }
  // One refresh, as the timer runs it.
  void Refresh();

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnEditChange(UINT id);
  afx_msg void OnShowBridgeDeck();
  DECLARE_MESSAGE_MAP()

private:
  bool ReadInt(UINT id, int& value);
  bool ReadReal(UINT id, double& value);

  CGomacoGPlus* m_controller;
  bool m_filling = false;
};
