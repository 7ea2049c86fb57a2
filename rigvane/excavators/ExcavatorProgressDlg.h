// CExcavatorProgressDlg: the small modal "Measuring..." dialog of the excavator: a bucket
// picture, a status line, a progress bar that advances one step per timer tick and Cancel. The
// tick that finds the bar full ends the dialog with OK; Cancel ends it early. What is measured
// is the derived dialog's: it gives the number of steps and what starts and stops with the
// window.
//
// UI thread only. The tick period is a seam: a test sets it out of reach and sends the ticks.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ProgressCtrl.h"

class VU21BitmapButton;

class CExcavatorProgressDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13034;
  static constexpr UINT kStatus = 14656;
  static constexpr UINT kProgress = 14063;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kPicture = 13118;
  static constexpr UINT kMeasuringText = 13652;
  static constexpr UINT kCancelText = 13239;
  static constexpr UINT_PTR kTimer = 27;
  static constexpr const wchar_t* kPictureName = L"ICONEXCAVATORBUCKET";

  CExcavatorProgressDlg(UINT timerPeriodMs, CWnd* parent);
  ~CExcavatorProgressDlg() override;

  void SetTimerPeriod(UINT ms) { m_timerPeriod = ms; }
  BOOL OnInitDialog() override;

  // For the tests.
  bool TimerRunning() const { return m_timerRunning; }
  VU21ProgressCtrl& Progress() { return m_progress; }
  VU21BitmapButton* CancelBitmapButton() const { return m_cancelButton; }
  VU21BitmapButton* PictureButton() const { return m_pictureButton; }

protected:
  // The bar's length in ticks.
  virtual unsigned int Steps() const = 0;
  // When the window opens (after the controls are set) and when it is destroyed, however it ended.
  virtual void Started() {}
  virtual void Stopped() {}

  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnCancelButton();
  DECLARE_MESSAGE_MAP()

private:
  void DeleteButtons();

  UINT m_timerPeriod;
  bool m_timerRunning = false;
  VU21ProgressCtrl m_progress;
  VU21BitmapButton* m_cancelButton = nullptr;
  VU21BitmapButton* m_pictureButton = nullptr;
};
