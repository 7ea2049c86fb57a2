// The heading calibration of the Razoriv blade system as a wizard: the operator chooses the blade
// type, places the dozer on flat ground and, for each blade position, turns the dozer through a
// full clockwise rotation while the receiver records a calibration round. An angling blade (type
// 1) takes its left and right blade offsets and three rounds (blade leftmost, mid, rightmost); a
// fixed blade (type 2) one round. The receiver carries out every step on command; the pages
// sequence the steps, poll the receiver for the round result and report failures.
//
// The sheet holds one blade-choice page followed by one calibration page for each step 0 to 8;
// each page knows its own position in the sheet and moves the sheet by positions.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/WizardSheet.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"

class CGPS;
class VU21BitmapButton;

class CRazorivHeadingCalibrateWizard : public CWizardSheet {
public:
  CRazorivHeadingCalibrateWizard();
  ~CRazorivHeadingCalibrateWizard() override;
};

class CRazorivHeadingCalibrateBladeChoiceDlg : public CWizardPage {
  DECLARE_DYNCREATE(CRazorivHeadingCalibrateBladeChoiceDlg)
public:
  static constexpr UINT IDD = 15053;
  static constexpr UINT kText = 16226;
  static constexpr UINT kAnglingBladeButton = 15002; // blade type 1
  static constexpr UINT kFixedBladeButton = 15038;   // blade type 2

  CRazorivHeadingCalibrateBladeChoiceDlg();
  CRazorivHeadingCalibrateBladeChoiceDlg(CGPS* receiver, int position);
  ~CRazorivHeadingCalibrateBladeChoiceDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnWizardCancel() override;

protected:
  afx_msg void OnAnglingBlade();
  afx_msg void OnFixedBlade();
  DECLARE_MESSAGE_MAP()

private:
  void ChooseBlade(int type);

  CGPS* m_pGPS = nullptr;
  int m_position = 0;
};

class CRazorivHeadingCalibrateDlg : public CWizardPage {
  DECLARE_DYNCREATE(CRazorivHeadingCalibrateDlg)
public:
  static constexpr UINT IDD = 15054;
  static constexpr UINT kText = 16226;
  static constexpr UINT kProgress = 15943;
  static constexpr UINT kLeftOffset = 15368;
  static constexpr UINT kRightOffset = 15369;
  static constexpr UINT kIllustration = 15923;
  static constexpr UINT kStartRound = 15134;
  static constexpr UINT kStopRound = 15135;
  static constexpr UINT_PTR kTimer = 69;
  // The receiver is asked for the round result at this period, at most the tick limit times.
  static constexpr UINT kPollPeriod = 200; // ms
  static constexpr unsigned kInitialTickLimit = 50;
  static constexpr unsigned kRoundTickLimit = 300;
  static constexpr unsigned kLastStep = 8;

  CRazorivHeadingCalibrateDlg();
  CRazorivHeadingCalibrateDlg(CGPS* receiver, unsigned step, int position);
  ~CRazorivHeadingCalibrateDlg() override;

  // The period of the round-result poll; tests shorten it.
  void SetPollPeriod(UINT ms) { m_pollPeriod = ms; }

  unsigned Step() const { return m_step; }
  int Position() const { return m_position; }
  unsigned Ticks() const { return m_ticks; }
  unsigned TickLimit() const { return m_tickLimit; }
  bool Retrying() const { return m_retry; }
  bool CancelsWithoutAsking() const { return m_cancelWithoutAsking; }
  // Whether the poll timer runs.
  bool Polling() const { return m_polling; }
  VU21BitmapButton* StartRoundButton() const { return m_pStartRound; }
  VU21BitmapButton* StopRoundButton() const { return m_pStopRound; }
  // The illustration bitmap the page shows (0: none).
  UINT IllustrationId() const { return m_illustrationId; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;
  BOOL OnWizardCancel() override;

protected:
  afx_msg void OnStartRound();
  afx_msg void OnStopRound();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The round a round step records (1, 2, 3 for steps 3, 5, 7; 0 for the other steps).
  int Round() const;
  // The round result that ends this step's round.
  int RoundDone() const;
  bool IsRoundStep() const { return Round() != 0; }
  // The blade type the receiver remembers (1 without a receiver).
  int BladeType() const;
  UINT InstructionId() const;
  UINT TitleId() const;
  UINT BitmapIdForStep() const;
  void SetText(UINT stringId);
  void PostButtons(DWORD flags);
  void GoTo(int position);
  void ShowProgress(bool show);
  // The command-failed message, Next, and a retry of this page.
  void CommandFailed();
  void StopPolling();
  void LoadIllustration();
  void ReleaseIllustration();
  bool OffsetsAccepted();

  VU21ProgressCtrl m_progress;
  CHorizontalDistanceEdit m_leftOffset;
  CHorizontalDistanceEdit m_rightOffset;
  CPropertySheet* m_pSheet = nullptr;
  CDC m_illustrationDC;
  CBitmap m_illustration;
  HGDIOBJ m_previousBitmap = nullptr;
  UINT m_illustrationId = 0;
  VU21BitmapButton* m_pStartRound = nullptr;
  VU21BitmapButton* m_pStopRound = nullptr;
  CGPS* m_pGPS = nullptr;
  unsigned m_step = 0;
  int m_position = 0;
  unsigned m_ticks = 0;
  unsigned m_tickLimit = kInitialTickLimit;
  bool m_retry = false;
  bool m_cancelWithoutAsking = false;
  bool m_cancelling = false;
  bool m_polling = false;
  UINT m_pollPeriod = kPollPeriod;
};
