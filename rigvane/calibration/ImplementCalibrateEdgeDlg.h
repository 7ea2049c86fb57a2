// The point pages of the implement calibration wizard: one page per measured point (an edge, the
// machine or heading reference point, a track). The base knows the point's kind, where in the
// sheet its measurement goes, whether only north and east count and whether it may be skipped;
// the three variants differ in where the point comes from:
//   CImplementCalibrateEdgeGPSDlg   typed in, with the local offset from it to the point meant;
//   CImplementCalibrateEdgeGPS2Dlg  the heading reference, observed with the machine's first
//                                   sensor;
//   CImplementCalibrateEdgeTSDlg    measured with the sheet's total station (live display,
//                                   Measure, tracking), with a local offset as typed-in.
// The sheet learns the point when the page is left.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/WizardSheet.h"
#include "rigvane/calibration/ImplementCalibrateCoordinates.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"
#include "rigvane/calibration/ImplementCalibrateStationTools.h"
#include "tessam/GeoPoint.h"

class CImplementCalibrateWizard;
class CTotalStation;
class VU21BitmapButton;

// What a point page stands for.
enum ImplementPointKind : int {
  implpoint_LeftEdge = 1,
  implpoint_RightEdge = 2,
  implpoint_MachineReference = 3,
  implpoint_HeadingReference = 4,
  implpoint_HeadingReference2 = 5,
  implpoint_Track1 = 6,
  implpoint_Track2 = 7,
  implpoint_Track3 = 8,
  implpoint_Track4 = 9,
};

// The sheet title of a point page of the kind.
const wchar_t* ImplementPointTitle(int kind);

class CImplementCalibrateEdgeDlg : public CWizardPage {
public:
  CImplementCalibrateEdgeDlg(UINT templateId, int kind, int measurementIndex, int bitmapId, int pageIndex);
  ~CImplementCalibrateEdgeDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

  CImplementCalibrateWizard* m_sheet = nullptr; // not owned
  int m_kind;
  int m_measurementIndex;
  int m_pageIndex;
  bool m_twoDimensional = false;
  CGeoPoint m_point;
  bool m_skippable = false;
  int m_step = 1;
  int m_bitmapId;

  const implcal::CCalibrationPicture& Picture() const { return m_picture; }
  CCalibrationCoordinates& Coordinates() { return m_coordinates; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Binds the coordinate entry to m_point, labels it "N", "E", "Z" and, on a two-dimensional
  // page, sets the elevation to 0 and hides its row.
  void InitialiseCoordinates();
  // Hides a control and its label.
  void Hide(UINT id);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CCalibrationCoordinates m_coordinates;
  implcal::CCalibrationPicture m_picture;
};

// A point typed in with the local offset from it to the point the page stands for.
class CImplementCalibrateEdgeGPSDlg : public CImplementCalibrateEdgeDlg {
public:
  CImplementCalibrateEdgeGPSDlg(int kind, int measurementIndex, int bitmapId, int pageIndex);
  ~CImplementCalibrateEdgeGPSDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;

  CVerticalDistanceEdit m_offsetAbove;
  CHorizontalDistanceEdit m_offsetRight;
  CHorizontalDistanceEdit m_offsetAhead;

protected:
  CImplementCalibrateEdgeGPSDlg(UINT templateId, int kind, int measurementIndex, int bitmapId, int pageIndex);
  void DoDataExchange(CDataExchange* pDX) override;
  // Labels the offsets and, on a two-dimensional page, hides the above row.
  void InitialiseOffsets();
  // The sheet's measurement takes the point and the three offsets.
  void StoreMeasurement();
  DECLARE_MESSAGE_MAP()
};

// The heading reference point, observed with the machine's first sensor.
class CImplementCalibrateEdgeGPS2Dlg : public CImplementCalibrateEdgeDlg {
public:
  CImplementCalibrateEdgeGPS2Dlg(int kind, int measurementIndex, int bitmapId, int pageIndex);
  ~CImplementCalibrateEdgeGPS2Dlg() override;

  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;

  VU21BitmapButton* MeasureButton() const { return m_measure; }

protected:
  afx_msg void OnMeasure();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  VU21BitmapButton* m_measure = nullptr;
};

// A point measured with the sheet's total station, with a local offset as typed-in.
class CImplementCalibrateEdgeTSDlg : public CImplementCalibrateEdgeGPSDlg {
public:
  CImplementCalibrateEdgeTSDlg(int kind, int measurementIndex, int bitmapId, int pageIndex);
  ~CImplementCalibrateEdgeTSDlg() override;

  BOOL OnInitDialog() override;
  // Puts the instrument into the mode the sheet holds.
  BOOL OnSetActive() override;
  BOOL OnWizardCancel() override;

  bool m_positionValid = false;

  // The sheet's instrument when the sheet is measured with one; else null.
  CTotalStation* Station() const;
  const CCalibrationStationTools& Tools() const { return m_tools; }

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMeasure();
  afx_msg void OnMeasureDoubleClicked();
  afx_msg void OnTracking();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  bool Reflectorless() const;
  CCalibrationStationTools m_tools;
};
