// CWheelLoaderDiagnosticsDlg: the wheel loader's tab of the machine diagnostics dialog. Ten times
// a second it shows the machine's bearing and the boom pivot, boom tip and tilt pivot as the
// loader's kinematics last placed them; the six sensor pitch and roll fields stay blank (the
// inclinometers have their own pages).
//
// UI thread only. The loader hands the points out under its machine lock, which the position
// passes hold while they move them. The loader outlives the tab.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <string>

class CWheelLoader;

class CWheelLoaderDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13189;
  static constexpr UINT_PTR kTimer = 59;
  static constexpr UINT kTimerPeriodMs = 100;

  static constexpr UINT kBearing = 13640;
  static constexpr UINT kAttitudeFields[6] = {13628, 13629, 13631, 13632, 13636, 13637};
  // Easting, northing and elevation of the boom pivot, the boom tip and the tilt pivot.
  static constexpr UINT kPointFields[3][3] = {
      {13533, 13535, 13534}, {13530, 13532, 13531}, {13990, 13992, 13991}};

  CWheelLoaderDiagnosticsDlg(CWheelLoader* loader, VU21GenericDlg* parent);
  ~CWheelLoaderDiagnosticsDlg() override;

  // The text of the loader type's name ("Wheel Loader").
  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  // One refresh: the values read from the loader and shown.
  void Tick();

  CBearingEdit m_bearing;
  CVerticalAngleEdit m_attitude[6];
  // [point][easting, northing]
  CHorizontalDistanceEdit m_horizontal[3][2];
  CVerticalDistanceEdit m_elevation[3];

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CWheelLoader* m_loader;
};
