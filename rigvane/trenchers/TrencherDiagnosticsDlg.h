// CTrencherDiagnosticsDlg: the trencher's tab of the machine diagnostics dialog. Ten times a
// second it shows the machine's bearing and the grid coordinates of the boom pivot, the
// attachment's attach point and where the attachment touches the design; the four attitude fields
// stay blank. Its check box switches the tracks' cross-track-only steering at once; the box shows
// the trencher's state as the tab opened.
//
// UI thread only. The values the event thread writes are read between two of its passes
// (CTrencher::ReadArmPointsBetweenPasses). The trencher outlives the tab.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/CheckBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <string>

class CTrencher;

class CTrencherDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13180;
  static constexpr UINT_PTR kTimer = 59;
  static constexpr UINT kTimerPeriodMs = 100;

  static constexpr UINT kBearing = 13640;
  static constexpr UINT kPitch = 13628;
  static constexpr UINT kRoll = 13629;
  static constexpr UINT kSensorPitch = 13631;
  static constexpr UINT kSensorRoll = 13632;
  static constexpr UINT kPivotNorthing = 13535;
  static constexpr UINT kPivotEasting = 13533;
  static constexpr UINT kPivotElevation = 13534;
  static constexpr UINT kAttachNorthing = 13532;
  static constexpr UINT kAttachEasting = 13530;
  static constexpr UINT kAttachElevation = 13531;
  static constexpr UINT kContactNorthing = 13563;
  static constexpr UINT kContactEasting = 13561;
  static constexpr UINT kContactElevation = 13562;
  static constexpr UINT kCrossTrackOnly = 13285;

  CTrencherDiagnosticsDlg(CTrencher* trencher, VU21GenericDlg* parent);
  ~CTrencherDiagnosticsDlg() override;

  // The trencher type's name ("Trencher").
  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  // One tick of the refresh timer: the values read and shown.
  void Tick();

  CBearingEdit m_bearing;
  CVerticalAngleEdit m_pitch;
  CVerticalAngleEdit m_roll;
  CVerticalAngleEdit m_sensorPitch;
  CVerticalAngleEdit m_sensorRoll;
  CHorizontalDistanceEdit m_pivotEasting;
  CVerticalDistanceEdit m_pivotElevation;
  CHorizontalDistanceEdit m_pivotNorthing;
  CHorizontalDistanceEdit m_attachEasting;
  CVerticalDistanceEdit m_attachElevation;
  CHorizontalDistanceEdit m_attachNorthing;
  CHorizontalDistanceEdit m_contactEasting;
  CVerticalDistanceEdit m_contactElevation;
  CHorizontalDistanceEdit m_contactNorthing;
  VU21CheckBox m_crossTrackOnly;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnCrossTrackOnly();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CTrencher* m_trencher;
};
