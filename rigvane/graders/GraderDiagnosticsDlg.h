// CGraderDiagnosticsDlg: the motor grader's tab of the machine diagnostics dialog. Ten times a
// second it shows the attitude of the grader's body and of its blade (heading, pitch, roll and the
// blade's rotation), the position of the antenna and the site coordinates of the blade's two
// edges. Pitch is shown with the sign the operator reads (nose up positive), the opposite of the
// sign the machine frames hold; roll as held. The rotation edit changes only for a blade that
// reports a rotation.
//
// UI thread only. The values the event thread moves are read between two of its passes (under
// the machine's event-processing lock). The grader and its blade outlive the tab; the sensor it
// reads is the grader's current one (see FollowSensor).
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/StringEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

#include <functional>
#include <string>

class CImplement;
class CMachine;
class CPositionSensor;

class CGraderDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13061;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;

  static constexpr UINT kBodyHeading = 13678, kBodyPitch = 13679, kBodyRoll = 13680;
  static constexpr UINT kBladeHeading = 13674, kBladePitch = 13675, kBladeRoll = 13676,
                        kBladeRotation = 13677;
  static constexpr UINT kAntenna = 13667, kAntennaNorthing = 13672, kAntennaEasting = 13668,
                        kAntennaElevation = 13670;
  static constexpr UINT kLeftEdge = 13681, kLeftNorthing = 13684, kLeftEasting = 13682,
                        kLeftElevation = 13683;
  static constexpr UINT kRightEdge = 13685, kRightNorthing = 13688, kRightEasting = 13686,
                        kRightElevation = 13687;
  static constexpr UINT kDescription = 13932;
  // The northing, easting and elevation labels of the antenna, the left edge and the right edge.
  static constexpr UINT kAntennaLabels[3] = {14143, 14139, 14141};
  static constexpr UINT kLeftLabels[3] = {14414, 14405, 14408};
  static constexpr UINT kRightLabels[3] = {14576, 14567, 14570};

  CGraderDiagnosticsDlg(CMachine* grader, CImplement* blade, CPositionSensor* sensor, VU21GenericDlg* parent);
  ~CGraderDiagnosticsDlg() override;

  // Where the page reads the antenna from on each refresh, instead of the sensor it was made
  // with: the grader's current sensor, which a simulator start replaces (and deletes the one
  // before). Called under the grader's event-processing lock.
  void FollowSensor(std::function<CPositionSensor*()> current) { m_currentSensor = std::move(current); }
  // The refresh timer's period in ms (kTimerPeriodMs unless set), for a page not yet open.
  void SetRefreshPeriod(UINT ms) { m_refreshPeriod = ms; }
  UINT RefreshPeriod() const { return m_refreshPeriod; }

  // The grader's display text.
  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  int OnSetActive() override { return TRUE; }
  int OnKillActive() override { return TRUE; }

  CBearingEdit m_bodyHeading;
  CGradeEdit m_bodyPitch;
  CGradeEdit m_bodyRoll;
  CBearingEdit m_bladeHeading;
  CGradeEdit m_bladePitch;
  CGradeEdit m_bladeRoll;
  CSignedAngleDegreesEdit m_bladeRotation;
  CGeoPoint m_antennaPoint;
  CGeoPoint m_leftEdgePoint;
  CGeoPoint m_rightEdgePoint;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // One refresh: every value from its source, then the controls.
  void Refresh();

  CMachine* m_grader;
  CImplement* m_blade;
  CPositionSensor* m_sensor;
  std::function<CPositionSensor*()> m_currentSensor;
  CCoordinateEdit m_antenna, m_leftEdge, m_rightEdge;
  CHorizontalDistanceEdit m_antennaNorthing, m_antennaEasting, m_leftNorthing, m_leftEasting, m_rightNorthing,
      m_rightEasting;
  CVerticalDistanceEdit m_antennaElevation, m_leftElevation, m_rightElevation;
  CStatic m_labels[9];
  CDescriptionEdit m_description;
  UINT m_refreshPeriod = kTimerPeriodMs;
};
