// CStaticGPSObservationDlg: measures one point with a GNSS receiver standing still. It switches
// the receiver to static output, takes one measurement on every 1 Hz position notification,
// accepts those of good quality, precision and attitude, and ends by itself with OK once the
// observation's required count is reached; Cancel ends it without a result. The result is the
// covariance-weighted mean of the accepted positions (Earth-centred least squares) with its
// horizontal and vertical precision, and carries the receiver's elevation bias exactly once.
//
// In WGS84 mode the result is a WGS84 position; in grid mode each measurement is stored as the
// receiver's grid position, and a mean of several is stored as a WGS84 position of the point
// (whose grid form follows from the point's localization).
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/NumberEdits.h"
#include "platform/mfc/Controls.h"

class CGPS;
struct SensorObservation;

class CStaticGPSObservationDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15088;
  static constexpr UINT kHeader = 16329;
  static constexpr UINT kSatellites = 15787;
  static constexpr UINT kHorizontalPrecision = 15577;
  static constexpr UINT kVerticalPrecision = 15896;
  static constexpr UINT kDuration = 15486;
  static constexpr UINT kMeasurements = 15700;
  static constexpr UINT kStatus = 16292;
  static constexpr UINT kProgress = 15941;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT_PTR kTimer = 18;
  static constexpr UINT kTimerPeriod = 300; // ms
  // A tilt of the receiver's level of 15 degrees or more (either axis) is over.
  static constexpr double kTiltLimit = 0.2617993877991494;
  // A compass magnitude above this is magnetic interference.
  static constexpr int kMagnitudeLimit = 90;

  // WGS84 mode.
  CStaticGPSObservationDlg(CGPS* receiver, SensorObservation* observation, CWnd* parent = nullptr,
                           UINT centreControlId = 0);
  CStaticGPSObservationDlg(bool gridMode, CGPS* receiver, SensorObservation* observation, CWnd* parent = nullptr,
                           UINT centreControlId = 0);
  ~CStaticGPSObservationDlg() override;

  // The period of the display timer (progress, duration, blinking header); tests shorten it.
  void SetTimerPeriod(UINT ms) { m_timerPeriod = ms; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnPosition1Hz(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  // Receiver readings of one notification.
  bool TiltOver() const;
  bool MagneticInterference() const;
  void StoreCurrentPosition();
  void Accumulate();
  void Reduce();
  UINT StatusFromFix(WORD fix) const;
  void SetStatus(UINT stringId);
  void ShowValues();
  DWORD Now() const;

  CGPS* m_gps;
  SensorObservation* m_observation;
  bool m_gridMode;
  bool m_finished = false;
  bool m_attached = false;
  UINT m_timerPeriod = kTimerPeriod;
  // Sums of the weight matrices and of the weighted Earth-centred positions.
  double m_Wxx = 0, m_Wyy = 0, m_Wzz = 0, m_Wxy = 0, m_Wxz = 0, m_Wyz = 0;
  double m_bx = 0, m_by = 0, m_bz = 0;
  int m_ticks = 0;

  CIntegerEdit m_satellites;
  CHorizontalDistanceEdit m_horizontal;
  CVerticalDistanceEdit m_vertical;
  CIntegerEdit m_duration;
  CIntegerEdit m_measurements;
  CProgressCtrl m_progress;
};
