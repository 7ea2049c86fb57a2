// The blade trim calibration sheet: the cross-slope sensor's zero from two passes cut in
// automatic. On the first pass the blade is held at a target slope that the operator trims with
// two on-screen knobs until the surface looks right; on the matching pass the machine drives back
// over it with the target mirrored and the operator trims until the blade matches. The two
// targets, like two readings taken facing opposite ways, give the offset that the last page
// applies on Finish.
//
// Exactly three pages at fixed positions: first pass (0), matching pass (1), result (2). While a
// pass page is active it owns its two knob windows and a worker thread that only waits on the
// implement's new-sensor-data event and the page's stop event and posts the control tick to the
// page (at least every half second), so every implement and sensor call runs on the UI thread.
#pragma once

#include "pemrin/GradeEdit.h"
#include "pemrin/WizardSheet.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"

#include <climits>
#include <optional>

class CImplement;
class CKnobEmuButtonDlg;
class CSlopeSensor;
class CWinThread;

class CCalibrateTrimWizard : public CWizardSheet {
public:
  // Neither is owned.
  CCalibrateTrimWizard(CImplement* implement, CSlopeSensor* mainfall);
  ~CCalibrateTrimWizard() override;

  // The longest wait of the pass pages' worker between two ticks (500 ms); tests set it.
  static DWORD TickTimeout();
  static void SetTickTimeout(DWORD ms);

  double m_forwardTarget = 0.0;
  double m_reverseTarget = 0.0;
  CImplement* m_pImplement;
  CSlopeSensor* m_pMainfallSensor;
};

// A percent grade edit that reads its own text as the user types it.
class CTrimTargetEdit : public CPercentGradeEdit {
public:
  double TypedValue();
};

// What both pass pages share: the knobs, the worker and the control tick.
class CCalibrateTrimPassPage : public CWizardPage {
  DECLARE_DYNAMIC(CCalibrateTrimPassPage)
public:
  ~CCalibrateTrimPassPage() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  // Whether a worker is running (tests).
  bool WorkerRunning() const { return m_pThread != nullptr; }
  CKnobEmuButtonDlg* Knob(int which) const { return which == 0 ? m_pLeftKnob : m_pRightKnob; }

  CCalibrateTrimWizard* m_pSheet = nullptr; // not owned
  double* m_pTarget = nullptr;
  CKnobEmuButtonDlg* m_pLeftKnob = nullptr;
  CKnobEmuButtonDlg* m_pRightKnob = nullptr;
  int m_lastLeftCount = INT_MAX;
  int m_lastRightCount = INT_MAX;
  CWinThread* m_pThread = nullptr;
  HANDLE m_hStopEvent = nullptr;
  HANDLE m_handles[2] = {nullptr, nullptr};

protected:
  CCalibrateTrimPassPage(UINT templateId, UINT bitmap, UINT knobAnchor, double knobDivisor);

  // The sheet's target this page trims, set to "no value" when the page is made.
  virtual double* TargetOfSheet() = 0;
  virtual const wchar_t* Title() const = 0;
  virtual const wchar_t* Instruction() const = 0;
  // Shows the target after a knob turn (the first pass's edit; the matching pass shows it once).
  virtual void ShowTarget() {}
  // What the tick does before the target is sent (the first pass takes it from the implement).
  virtual void BeforeSend(bool /*allValid*/, double /*cross*/, double /*main*/, double /*rotation*/) {}

  void StartWorker();
  void StopWorker();
  void CreateKnobs();
  void DeleteKnobs();
  void PlaceKnobs();
  // Whether the three sensors are valid, with their readings.
  bool ReadSensors(double& cross, double& main, double& rotation);

  afx_msg LRESULT OnKnob0(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnKnob1(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnControlTick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg void OnMove(int x, int y);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  static UINT Worker(LPVOID param);
  void Turn(int& last, int count, double sign);

  HWND m_knobWindows[2] = {nullptr, nullptr};
  UINT m_bitmap;
  UINT m_knobAnchor;
  double m_knobDivisor;
  implcal::CCalibrationPicture m_picture;
};

class CCalibrateTrimForwardDlg : public CCalibrateTrimPassPage {
  DECLARE_DYNCREATE(CCalibrateTrimForwardDlg)
public:
  CCalibrateTrimForwardDlg();

  BOOL OnSetActive() override;
  // To the matching pass when there is a cross slope or a target; else the page stays with a
  // message.
  LRESULT OnWizardNext() override;

  CTrimTargetEdit m_target;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  double* TargetOfSheet() override;
  const wchar_t* Title() const override { return L"Blade trim first pass"; }
  const wchar_t* Instruction() const override
  {
    return L"Adjust slope and make a smooth finish pass in automatic...";
  }
  void ShowTarget() override;
  void BeforeSend(bool allValid, double cross, double main, double rotation) override;
  afx_msg void OnTargetChanged();
  DECLARE_MESSAGE_MAP()

private:
  bool m_showing = false;
};

class CCalibrateTrimReverseDlg : public CCalibrateTrimPassPage {
  DECLARE_DYNCREATE(CCalibrateTrimReverseDlg)
public:
  CCalibrateTrimReverseDlg();

  // The target becomes the first pass's mirrored and is shown as a grade; while the first pass's
  // target stays as it was mirrored, the target trimmed here is kept.
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

protected:
  double* TargetOfSheet() override;
  const wchar_t* Title() const override { return L"Blade trim matching pass"; }
  const wchar_t* Instruction() const override
  {
    return L"Make another pass in automatic and use up/down arrows until blade matches...";
  }

private:
  // The first pass's target the target here was last mirrored from.
  std::optional<double> m_mirroredFrom;
  DECLARE_MESSAGE_MAP()
};

class CCalibrateTrimCompletedDlg : public CWizardPage {
  DECLARE_DYNCREATE(CCalibrateTrimCompletedDlg)
public:
  CCalibrateTrimCompletedDlg();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  // Gives the cross-slope sensor its new offset.
  BOOL OnWizardFinish() override;

  CCalibrateTrimWizard* m_pSheet = nullptr; // not owned
  double m_newOffset = 0.0;
  CPercentGradeEdit m_adjustment;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()
};
