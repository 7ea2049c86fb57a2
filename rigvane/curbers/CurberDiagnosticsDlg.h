// CCurberDiagnosticsDlg: the curber's tab of the machine diagnostics dialog. Ten times a second
// it shows what the curber's steering and elevation control work from: the body slopes, the front
// and rear navigation data (stationing, cross track, leg angle), the leg's and mold's elevations,
// the design slopes and the road element radii and distance. Its two option boxes write the
// curber's stand-still options at once; the cross-track box only shows the propulsion's mode.
//
// UI thread only. The values the event thread writes are copied between two of its passes
// (under the machine's event-processing lock), so one refresh never mixes two passes. A display
// is redrawn only when its value changed since the last refresh. The curber outlives the tab.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/CheckBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <string>

class CCurber;

class CCurberDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13022;
  static constexpr UINT_PTR kTimer = 68;
  static constexpr UINT kTimerPeriodMs = 100;

  static constexpr UINT kBodyMainSlope = 13509;
  static constexpr UINT kBodyCrossSlope = 13510;
  static constexpr UINT kFrontAngle = 13655;
  static constexpr UINT kRearAngle = 13863;
  static constexpr UINT kFrontStation = 13659;
  static constexpr UINT kRearStation = 13869;
  static constexpr UINT kFrontCrossTrack = 13662;
  static constexpr UINT kRearCrossTrack = 13872;
  static constexpr UINT kFrontElevation = 13652;
  static constexpr UINT kRearElevation = 13860;
  static constexpr UINT kDesignMainSlope = 13591;
  static constexpr UINT kDesignCrossSlope = 13589;
  static constexpr UINT kCurrentRadius = 13581;
  static constexpr UINT kNextRadius = 13808;
  static constexpr UINT kNextDistance = 13807;
  static constexpr UINT kElevation0WhenVelocity0 = 13240;
  static constexpr UINT kSteering0WhenVelocity0 = 13272;
  static constexpr UINT kCrossTrackOnly = 13285;

  CCurberDiagnosticsDlg(CCurber* curber, VU21GenericDlg* parent);
  ~CCurberDiagnosticsDlg() override;

  // The curber type's display name ("Curber").
  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  // One refresh: the values read, and the displays whose value changed stored and redrawn.
  void Tick();
  // How many displays the last refresh redrew.
  int LastRedraws() const { return m_lastRedraws; }

  CVerticalAngleEdit m_bodyMainSlope;
  CVerticalAngleEdit m_bodyCrossSlope;
  CVerticalAngleEdit m_frontAngle;
  CVerticalAngleEdit m_rearAngle;
  CStationingEdit m_frontStation;
  CStationingEdit m_rearStation;
  CHorizontalDistanceEdit m_frontCrossTrack;
  CHorizontalDistanceEdit m_rearCrossTrack;
  CVerticalDistanceEdit m_frontElevation;
  CVerticalDistanceEdit m_rearElevation;
  CPercentGradeEdit m_designMainSlope;
  CPercentGradeEdit m_designCrossSlope;
  CHorizontalDistanceEdit m_currentRadius;
  CHorizontalDistanceEdit m_nextRadius;
  CHorizontalDistanceEdit m_nextDistance;
  VU21CheckBox m_elevation0WhenVelocity0;
  VU21CheckBox m_steering0WhenVelocity0;
  VU21CheckBox m_crossTrackOnly;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnElevation0WhenVelocity0();
  afx_msg void OnSteering0WhenVelocity0();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CCurber* m_curber;
  int m_lastRedraws = 0;
};
