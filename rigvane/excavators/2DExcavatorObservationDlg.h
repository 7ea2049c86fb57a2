// C2DExcavatorObservationDlg: the small modal "Measuring..." dialog shown while a slope
// measurement of the setup wizard holds the bucket still for one observation. It paces the
// observation only: a progress bar advances one step per timer tick up to the observation's
// required step count and the dialog then ends with OK; Cancel ends it early. The caller owns
// the observation record and does the measuring.
//
// UI thread only. The tick period is a seam: a test sets it out of reach and sends the ticks.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ProgressCtrl.h"

struct SlopeObservation;
class VU21BitmapButton;

class C2DExcavatorObservationDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13034;
  static constexpr UINT kStatus = 14656;
  static constexpr UINT kProgress = 14063;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kPicture = 13118;
  static constexpr UINT kMeasuringText = 13652;
  static constexpr UINT kCancelText = 13239;
  static constexpr UINT_PTR kTimer = 27;
  static constexpr UINT kTimerPeriodMs = 100;
  static constexpr const wchar_t* kPictureName = L"ICONEXCAVATORBUCKET";

  C2DExcavatorObservationDlg(SlopeObservation& observation, CWnd* parent);
  ~C2DExcavatorObservationDlg() override;

  void SetTimerPeriod(UINT ms) { m_timerPeriod = ms; }
  BOOL OnInitDialog() override;

  // For the tests.
  bool TimerRunning() const { return m_timerRunning; }
  VU21ProgressCtrl& Progress() { return m_progress; }
  VU21BitmapButton* CancelBitmapButton() const { return m_cancelButton; }
  VU21BitmapButton* PictureButton() const { return m_pictureButton; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnCancelButton();
  DECLARE_MESSAGE_MAP()

private:
  void DeleteButtons();

  SlopeObservation& m_observation;
  UINT m_timerPeriod = kTimerPeriodMs;
  bool m_timerRunning = false;
  VU21ProgressCtrl m_progress;
  VU21BitmapButton* m_cancelButton = nullptr;
  VU21BitmapButton* m_pictureButton = nullptr;
};
