// CKorvelmDiagnosticsDlg: the diagnostics tab of the machine-control total station (template
// 15024, named after the sensor). It shows the station's set-up and instrument height as they
// were when the tab opened (while connected), and refreshes the target's angles, distances and
// grid position and the station's horizontal smoothing each time the station reports a tracked
// position; when the prism is lost the five observation values are blanked. The smoothing is
// changed through the numeric keypad, only when the keypad ends with OK.
//
// The tab is attached to the station from its initialisation to its destruction; it runs on the
// UI thread and reads the station through its locked accessors.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"

class CKorvelmMC;

class CKorvelmDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT kTemplate = 15024;
  static constexpr UINT kNorth = 15828;
  static constexpr UINT kEast = 15826;
  static constexpr UINT kElevation = 15827;
  static constexpr UINT kHeight = 15608;
  static constexpr UINT kHorizontal = 15696;
  static constexpr UINT kVertical = 15698;
  static constexpr UINT kSlope = 15697;
  static constexpr UINT kHorizontalDistance = 15695;
  static constexpr UINT kHeightDifference = 15699;
  static constexpr UINT kTargetNorth = 15736;
  static constexpr UINT kTargetEast = 15734;
  static constexpr UINT kTargetElevation = 15735;
  static constexpr UINT kSmoothing = 15824;

  CKorvelmDiagnosticsDlg(CKorvelmMC* station, VU21GenericDlg* parent);
  ~CKorvelmDiagnosticsDlg() override;

  std::wstring TabName() override;
  BOOL OnInitDialog() override;

  CHorizontalDistanceEdit m_north;
  CHorizontalDistanceEdit m_east;
  CVerticalDistanceEdit m_elevation;
  CVerticalDistanceEdit m_height;
  CBearingEdit m_horizontal;
  CVerticalAngleEdit m_vertical;
  CHorizontalDistanceEdit m_slope;
  CHorizontalDistanceEdit m_horizontalDistance;
  CVerticalDistanceEdit m_heightDifference;
  CHorizontalDistanceEdit m_targetNorth;
  CHorizontalDistanceEdit m_targetEast;
  CVerticalDistanceEdit m_targetElevation;

protected:
  // Asks for a new smoothing on the numeric keypad; false when it ends otherwise than with OK or
  // the text is no whole number.
  virtual bool AskSmoothing(int& value);
  void ShowTarget();
  void ShowSmoothing();

  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnTrackingGained(WPARAM, LPARAM);
  afx_msg LRESULT OnTrackingLost(WPARAM, LPARAM);
  afx_msg void OnSmoothingFocus();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CKorvelmMC* m_station;
  bool m_asking = false;
};
