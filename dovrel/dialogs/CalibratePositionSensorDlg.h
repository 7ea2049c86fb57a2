// CCalibratePositionSensorDlg: the base of the dialogs a position sensor hands out for its
// calibration. It carries two points for the caller; the second receives a measured position.
//
// CCalibrateGPSDlg measures that point with a GNSS receiver: its measure button connects the
// receiver when needed (holding it quiet, so that its positions do not wake the machine), takes
// one static observation with the receiver's static precision limits and keeps the position. OK
// keeps the point; Cancel leaves it undefined. Either way a receiver that this dialog connected
// is closed again and its quiet flag cleared.
//
// UI thread only; the receiver's connection and observation run their own threads and dialogs.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "tessam/GeoPoint.h"

class CGPS;
class VU21BitmapButton;

class CCalibratePositionSensorDlg : public VU21GenericDlg {
public:
  CCalibratePositionSensorDlg(UINT templateId, CWnd* parent, UINT centreControlId);
  ~CCalibratePositionSensorDlg() override;

  // For the caller; the dialogs here never touch it.
  CGeoPoint m_firstPoint;
  // The measured position; all three grid coordinates are 2e-308 after Cancel.
  CGeoPoint m_measuredPoint;
};

class CCalibrateGPSDlg : public CCalibratePositionSensorDlg {
public:
  static constexpr UINT IDD = 15005;
  enum : UINT { kMeasure = 15061, kOk = 15074, kCancel = 15020, kTitle = 15139 };
  // The caption the receiver's connecting dialog uses for its messages.
  static constexpr UINT IDS_CONNECT_CAPTION = 15005;
  static constexpr UINT IDS_TITLE = 15901;
  // Measurements a calibration observation averages.
  static constexpr int kRequiredMeasurements = 3;

  CCalibrateGPSDlg(CGPS* gps, CWnd* parent, UINT centreControlId);
  ~CCalibrateGPSDlg() override;

  BOOL OnInitDialog() override;
  bool ConnectedAtStart() const { return m_bConnectedAtStart; }
  VU21BitmapButton* MeasureButton() const { return m_pMeasureButton; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnDestroy();
  afx_msg void OnButtonMeasure();
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  DECLARE_MESSAGE_MAP()

  // Closes the receiver and clears its quiet flag when this dialog connected it.
  void ReleaseReceiver();

  CLengthEdit m_edit1, m_edit2, m_edit3, m_edit4, m_edit5, m_edit6;
  CGPS* m_pGPS;
  bool m_bConnectedAtStart = false;
  VU21BitmapButton* m_pMeasureButton = nullptr;
};
