// CAutoCalibrateBladeDlg: one step page of the blade valve automatic calibration sheet
// (CAutoCalibrateBladeWizard), told by its step number which step it is:
//
//   0, 1  confirm the blade at its highest, then lowest elevation   (receiver checks, 50 ticks)
//   2     the receiver's elevation run, the blade moving by itself   (progress 0-100, 3000 ticks)
//   3, 4  confirm the blade at its counter-clockwise, then clockwise slope (50 ticks)
//   5     the receiver's slope run                                   (3000 ticks)
//   6+    completion: the receiver's FOPDT tables are read on activation, Finish closes
//
// Next tells the receiver to start the step and polls it on every 100 ms tick until it completes
// (the sheet moves to the next position), fails (the failure's text, no buttons: only Cancel
// leaves) or runs out of ticks. Cancel stops the axis's routine on the receiver and offers only
// Finish. Every receiver call is a blocking request on the UI thread.
#pragma once

#include "pemrin/ProgressCtrl.h"
#include "pemrin/StringEdit.h"
#include "pemrin/WizardSheet.h"
#include "rigvane/calibration/AutoCalibrateBladeWizard.h"

class CGPS;

class CAutoCalibrateBladeDlg : public CWizardPage {
  DECLARE_DYNCREATE(CAutoCalibrateBladeDlg)
public:
  static constexpr UINT IDD = 13007;
  static constexpr UINT kProgress = 14065;
  static constexpr int kCompletionStep = 6;
  static constexpr int kLimitTicks = 50;   // 5 s to confirm a limit position
  static constexpr int kRunTicks = 3000;   // 300 s for a run

  // For dynamic creation: no receiver, no sheet.
  CAutoCalibrateBladeDlg();
  CAutoCalibrateBladeDlg(CGPS* gps, int step, int page);
  ~CAutoCalibrateBladeDlg() override;

  // The instruction text of a step (the completion text from step 6 on).
  static const wchar_t* InstructionText(int step);
  static const wchar_t* TooSlowText();
  static const wchar_t* ReceiverErrorText();

  CAutoCalibrateBladeWizard* m_pSheet = nullptr;
  CGPS* m_pGPS = nullptr;
  int m_nStep = 0;
  int m_nPage = 0;
  bool m_bRunning = false;
  int m_nTicks = 0;
  int m_nTickLimit = kLimitTicks;
  ValveFOPDTTable m_elevationFOPDT;
  ValveFOPDTTable m_slopeFOPDT;

  // The tick period; a test sets it out of reach and sends the ticks itself.
  UINT m_timerPeriod = valve_calibration::kTickPeriod;

  VU21ProgressCtrl m_progress;
  CDescriptionEdit m_indicator;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardCancel() override;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

private:
  // Sends the step's start; false when the receiver refused it.
  bool StartStep();
  // One poll of a running step.
  void Poll();
  void Complete();
  // Hides the bar, offers no buttons, stops polling and shows `text`.
  void Fail(const wchar_t* text);
  void UpdateIndicator();
  CPropertySheet* Sheet() const { return m_pSheet; }

  // The indicator's last state when the page has no sheet to keep it.
  int m_nIndicatorShown = -1;
};
