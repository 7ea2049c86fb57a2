// The machine interface's blade valve calibration pages, built as a set for a wizard that
// offers them (none does in this library). They look and behave as the automatic blade valve
// calibration pages but drive no calibration: Next (with a receiver) shows the progress bar and
// the first 100 ms tick shows the receiver's auto state once and the message that the receiver
// did not recognise an auto-calibration command, with every sheet button off.
//
// CKomatsuCalibrateBladeWizard: the sheet (adds no pages of its own).
// CKomatsuCalibrateBladeDlg, CKomatsuCalibrateGrowserDlg (grouser): the progress pages.
// CKomatsuCalibrateTextDlg: a page of a title and a text.
//
// Whoever places a page in a sheet sets its m_sheet first: the wizard buttons and Back go
// through it. The tick period is a seam: a test sets it out of reach and sends the ticks.
#pragma once

#include "pemrin/ProgressCtrl.h"
#include "pemrin/WizardSheet.h"
#include "platform/mfc/Afx.h"

class CGPS;

class CKomatsuCalibrateBladeWizard : public CWizardSheet {
public:
  CKomatsuCalibrateBladeWizard();
  int m_pageIndex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  bool m_flags[2] = {false, false};
};

// What the three pages share: the previous page, the tick count and the timer.
class CKomatsuCalibratePage : public CWizardPage {
  DECLARE_DYNAMIC(CKomatsuCalibratePage)
public:
  static constexpr UINT kMessage = 14540, kProgress = 14065;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  static constexpr int kTickLimit = 50;
  static constexpr UINT kCancelText = 13397;

  CKomatsuCalibratePage(UINT templateId, CGPS* receiver, int previousPage);

  CPropertySheet* m_sheet = nullptr;
  CGPS* m_receiver = nullptr;
  int m_previousPage = 0;
  int m_tickCount = 0;
  int m_tickLimit = kTickLimit;
  UINT m_timerPeriod = kTimerPeriodMs;
  VU21ProgressCtrl m_progress;

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardCancel() override;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Hides the bar with its range 0-100.
  void PrepareProgress();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  virtual void Tick() = 0;
  DECLARE_MESSAGE_MAP()
};

class CKomatsuCalibrateBladeDlg : public CKomatsuCalibratePage {
  DECLARE_DYNCREATE(CKomatsuCalibrateBladeDlg)
public:
  static constexpr UINT IDD = 19474;
  static constexpr UINT kAutoCaption = 14147, kAutoState = 14146;
  static constexpr int kPicture = 14026;
  static constexpr UINT kTitle = 19487, kAutoText = 13119, kOnText = 13728, kOffText = 13714;
  static constexpr UINT kUnrecognised = 13229, kTooLong = 13230;

  CKomatsuCalibrateBladeDlg();
  CKomatsuCalibrateBladeDlg(CGPS* receiver, int previousPage);

  BOOL OnInitDialog() override;
  // The auto state the last tick showed ("ON", "OFF"; empty before one).
  CString AutoStateShown() const;

protected:
  void Tick() override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CDC m_memoryDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};

class CKomatsuCalibrateGrowserDlg : public CKomatsuCalibrateBladeDlg {
  DECLARE_DYNCREATE(CKomatsuCalibrateGrowserDlg)
public:
  CKomatsuCalibrateGrowserDlg() = default;
  CKomatsuCalibrateGrowserDlg(CGPS* receiver, int previousPage)
      : CKomatsuCalibrateBladeDlg(receiver, previousPage)
  {
  }
};

class CKomatsuCalibrateTextDlg : public CKomatsuCalibratePage {
public:
  static constexpr UINT IDD = 13142;

  CKomatsuCalibrateTextDlg(CGPS* receiver, const CString& title, const CString& body, int previousPage);

  BOOL OnInitDialog() override;

  CString m_title;
  CString m_body;

protected:
  void Tick() override;
};
