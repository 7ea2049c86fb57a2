// CDualPaverDiagnosticsDlg: the dual paver's tab of the machine diagnostics dialog, for every
// machine of the family. Ten times a second it shows the front and rear control points, the two
// screed sides' elevations and slopes, the design slopes under the two position sensors, the
// propulsion's element radii and distance and the orientation of the two screed sides. Its one
// control that changes anything is the elevation-0-when-velocity-0 check box.
//
// UI thread only. The values the event thread writes are read between two of its passes (under
// the machine's event-processing lock), never while a pass is writing them. The paver outlives
// the tab.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/CheckBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <string>

class CDualPaver;

class CDualPaverDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13018;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;

  static constexpr UINT kFrontStation = 13659;
  static constexpr UINT kFrontCrossTrack = 13662;
  static constexpr UINT kFrontThird = 13655;
  static constexpr UINT kLeftElevation = 13652;
  static constexpr UINT kRearStation = 13869;
  static constexpr UINT kRearCrossTrack = 13872;
  static constexpr UINT kRearThird = 13863;
  static constexpr UINT kRightElevation = 13860;
  static constexpr UINT kLeftMainSlope = 13751;
  static constexpr UINT kLeftCrossSlope = 13752;
  static constexpr UINT kRightMainSlope = 13878;
  static constexpr UINT kRightCrossSlope = 13879;
  static constexpr UINT kLeftDesignFirst = 13589;
  static constexpr UINT kLeftDesignSecond = 13591;
  static constexpr UINT kRightDesignFirst = 13590;
  static constexpr UINT kRightDesignSecond = 13592;
  static constexpr UINT kRadiusAtSoftwand = 13581;
  static constexpr UINT kRadiusAtTransition = 13808;
  static constexpr UINT kElementDistance = 13807;
  static constexpr UINT kLeftPitch = 13837;
  static constexpr UINT kLeftRoll = 13909;
  static constexpr UINT kLeftBearing = 13700;
  static constexpr UINT kRightPitch = 13838;
  static constexpr UINT kRightRoll = 13910;
  static constexpr UINT kRightBearing = 13701;
  static constexpr UINT kElevation0WhenVelocity0 = 13240;
  // The labels beside the front and rear third values.
  static constexpr UINT kFrontThirdLabel = 14334;
  static constexpr UINT kRearThirdLabel = 14553;

  // `radiusFlag`: the third navigation value is a steering radius (else a leg angle).
  CDualPaverDiagnosticsDlg(CDualPaver* paver, bool radiusFlag, VU21GenericDlg* parent);
  ~CDualPaverDiagnosticsDlg() override;

  // The paver type's display name.
  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  // One tick of the refresh timer: the values read and shown.
  void Tick();
  bool RadiusFlag() const { return m_radiusFlag; }

  CStationingEdit m_frontStation;
  CHorizontalDistanceEdit m_frontCrossTrack;
  CHorizontalDistanceEdit m_frontRadius; // the third value with the radius flag
  CVerticalAngleEdit m_frontLegAngle;    // and without it
  CVerticalDistanceEdit m_leftElevation;
  CStationingEdit m_rearStation;
  CHorizontalDistanceEdit m_rearCrossTrack;
  CHorizontalDistanceEdit m_rearRadius;
  CVerticalAngleEdit m_rearLegAngle;
  CVerticalDistanceEdit m_rightElevation;
  CPercentGradeEdit m_leftMainSlope;
  CPercentGradeEdit m_leftCrossSlope;
  CPercentGradeEdit m_rightMainSlope;
  CPercentGradeEdit m_rightCrossSlope;
  CPercentGradeEdit m_leftDesignFirst;
  CPercentGradeEdit m_leftDesignSecond;
  CPercentGradeEdit m_rightDesignFirst;
  CPercentGradeEdit m_rightDesignSecond;
  CHorizontalDistanceEdit m_radiusAtSoftwand;
  CHorizontalDistanceEdit m_radiusAtTransition;
  CHorizontalDistanceEdit m_elementDistance;
  CPercentGradeEdit m_leftPitch;
  CPercentGradeEdit m_leftRoll;
  CBearingEdit m_leftBearing;
  CPercentGradeEdit m_rightPitch;
  CPercentGradeEdit m_rightRoll;
  CBearingEdit m_rightBearing;
  VU21CheckBox m_elevation0WhenVelocity0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnElevation0WhenVelocity0();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CDualPaver* m_paver;
  bool m_radiusFlag;
};
