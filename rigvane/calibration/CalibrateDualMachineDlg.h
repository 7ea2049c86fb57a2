// CCalibrateDualMachineDlg: finds where each of a machine's two position sensors sits relative
// to the implement's left and right control points. The machine stands parallel to the current
// alignment at a known station; the operator enters that station and the offset of the left
// control point, the design slopes and elevation there and the road feature the offset counts
// from. Calibrate observes both sensors, expresses each position along, across and above the
// alignment and subtracts the control points; the dialog then closes with OK and the opener hands
// the six results to the machine's DualCalibrationComplete. Cancel leaves them at 0.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/GradeEdit.h"
#include "tessam/controls/RoadFeatureCombo.h"

class CImplement;
class CGeoPoint;
class CPositionSensor;

class CCalibrateDualMachineDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13042;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kCalibrate = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kInstruction = 14231;
  static constexpr UINT kStation = 13548;
  static constexpr UINT kCrossSlope = 13543;
  static constexpr UINT kMainSlope = 13547;
  static constexpr UINT kOffset = 13545;
  static constexpr UINT kElevation = 13544;
  static constexpr UINT kFeature = 13356;
  static constexpr UINT kDownStationing = 13413;
  static constexpr UINT kStationLabel = 14232;
  static constexpr UINT kCrossSlopeLabel = 14226;
  static constexpr UINT kMainSlopeLabel = 14227;
  static constexpr UINT kOffsetLabel = 14229;
  static constexpr UINT kElevationLabel = 14228;
  static constexpr UINT kFeatureLabel = 14230;
  // Measurements each sensor's observation takes.
  static constexpr int kMeasurements = 3;

  CCalibrateDualMachineDlg(CPositionSensor* left, CPositionSensor* right, CImplement* implement,
                           CWnd* parent = nullptr, UINT option = 0);
  ~CCalibrateDualMachineDlg() override;

  BOOL OnInitDialog() override;

  CPositionSensor* m_pLeftSensor;
  CPositionSensor* m_pRightSensor;
  CImplement* m_pImplement;
  // The results, valid after a Calibrate that closed the dialog with OK.
  double m_leftAlong = 0.0, m_leftAcross = 0.0, m_leftAbove = 0.0;
  double m_rightAlong = 0.0, m_rightAcross = 0.0, m_rightAbove = 0.0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnCalibrate();
  afx_msg void OnInstructionClicked() {}
  DECLARE_MESSAGE_MAP()

private:
  // Shows a failure under the title "Error" with the exclamation icon.
  void Fail(const wchar_t* text);
  bool Observe(CPositionSensor* sensor, CGeoPoint& position);

  CLengthEdit m_station;
  CGradeEdit m_crossSlope;
  CGradeEdit m_mainSlope;
  CLengthEdit m_offset;
  CLengthEdit m_elevation;
  CRoadFeatureCombo m_feature;
  int m_downStationing = 0;
  CFont m_instructionFont;
  VU21BitmapButton* m_pCalibrateButton = nullptr;
  VU21BitmapButton* m_pCancelButton = nullptr;
};
