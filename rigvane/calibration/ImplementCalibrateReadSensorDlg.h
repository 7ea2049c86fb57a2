// The page of the total-station calibration sheet that measures one of the machine's sensors
// with the instrument (live display, Measure, tracking). Leaving it hands the position to the
// sheet as the left or the right sensor's.
#pragma once

#include "pemrin/WizardSheet.h"
#include "rigvane/calibration/ImplementCalibrateCoordinates.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"
#include "rigvane/calibration/ImplementCalibrateStationTools.h"
#include "tessam/GeoPoint.h"

class CImplementCalibrateWizard;
class CTotalStation;

// Which sensor the page measures.
enum ImplementSensorKind : int {
  implsensor_Left = 1,
  implsensor_Right = 2,
  implsensor_Rear = 3,
  implsensor_Front = 4,
};

class CImplementCalibrateReadSensorDlg : public CWizardPage {
public:
  CImplementCalibrateReadSensorDlg(int kind, int bitmapId, int pageIndex);
  ~CImplementCalibrateReadSensorDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

  CImplementCalibrateWizard* m_sheet = nullptr; // not owned
  int m_kind;
  int m_bitmapId;
  int m_pageIndex;
  CGeoPoint m_point;
  bool m_positionValid = false;

  CTotalStation* Station() const;
  const CCalibrationStationTools& Tools() const { return m_tools; }
  CCalibrationCoordinates& Coordinates() { return m_coordinates; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMeasure();
  afx_msg void OnMeasureDoubleClicked();
  afx_msg void OnTracking();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CCalibrationCoordinates m_coordinates;
  implcal::CCalibrationPicture m_picture;
  CCalibrationStationTools m_tools;
};
