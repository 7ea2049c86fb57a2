// CQueryJDOptionsDlg: the base of the two small modal dialogs that ask a control box for the
// options an integrated tractor reports (whether the integration answers, the machine form and
// the control type), with a progress bar, Cancel and a one-minute limit.
//
// A worker thread asks the box's source again and again (after a pause when the box says "no
// answer yet", at once after a failed call) until it answers, the limit passes or the dialog
// asks it to stop; it reports only by posting kAnswerMessage with the outcome (0 success, 1 a
// failure answer, 2 no answer: no source, time limit or stop). The outcome 0 ends the dialog with
// OK, any other with Cancel. The caller reads MachineType and ControlType after the run.
//
// Stopping is cooperative: Cancel sets the stop flag, wakes the worker's pause and waits for it
// within a limit; a worker still in a call to the box past the limit is logged as late and still
// waited for (a thread is never left running over the dialog's members). The stop flag and the
// results are atomic. The limit, the pause, the progress period and the join limit are timing
// a test sets, on a clock it moves.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ProgressCtrl.h"

#include <atomic>

class CSensorClock;
class CWinThread;

struct JDOptionsQueryTiming {
  const CSensorClock* clock = nullptr; // null: the system's
  DWORD queryLimit = 60000;            // the worker gives up this long after its start
  DWORD answerPause = 500;             // pause after a "no answer yet"
  UINT progressPeriod = 1000;          // the bar moves one step per period
  DWORD joinLimit = 5000;              // Cancel waits this long before logging a late worker
};

class CQueryJDOptionsDlg : public VU21GenericDlg {
public:
  // Controls shared by both templates.
  static constexpr UINT kStatusText = 14656;
  static constexpr UINT kSecondText = 15504;
  static constexpr UINT kProgress = 14063;
  static constexpr UINT kCancel = 13091;
  // The message by which the worker reports its outcome.
  static constexpr UINT kAnswerMessage = 0x9002;
  static constexpr int kProgressSteps = 60;
  // Values while the box has not reported them.
  static constexpr int kNoMachineType = 15;
  static constexpr int kNoControlType = 0xFFFF;
  // Outcomes the worker posts.
  enum Outcome { kSucceeded = 0, kFailedAnswer = 1, kNoAnswer = 2 };

  ~CQueryJDOptionsDlg() override;

  int MachineType() const { return m_machineType.load(); }
  int ControlType() const { return m_controlType.load(); }

  void SetTiming(const JDOptionsQueryTiming& timing) { m_timing = timing; }
  const JDOptionsQueryTiming& Timing() const { return m_timing; }

  // The result the dialog ended with (IDOK, IDCANCEL); 0 while it runs.
  int EndResult() const { return m_endResult; }
  // True while a worker thread exists (from the dialog's start until its end).
  bool HasWorker() const { return m_worker != nullptr; }
  // How often the last end found its worker still in a call past the join limit.
  int LateWorkers() const { return m_lateWorkers; }
  VU21ProgressCtrl& Progress() { return m_progress; }
  VU21BitmapButton* PictureButton() const { return m_pictureButton; }
  VU21BitmapButton* CancelBitmapButton() const { return m_cancelBitmapButton; }

  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override;

protected:
  CQueryJDOptionsDlg(UINT templateId, UINT timerId, UINT pictureId, const wchar_t* pictureName, CWnd* parent);

  // The worker's questions to its source.
  virtual bool HasSource() const = 0;
  // One call: true when the source answered, with its status (0 none yet, 1 success, other a
  // failure); the dialog keeps the types the answer carries as the box's driver gives them.
  virtual bool AskOnce(int& status) = 0;
  // The text shown while cancelling.
  virtual CString CancellingText() const = 0;

  void StoreTypes(int machineType, int controlType)
  {
    m_machineType.store(machineType);
    m_controlType.store(controlType);
  }

  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnCancelButton();
  afx_msg LRESULT OnAnswer(WPARAM outcome, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  static UINT WorkerEntry(LPVOID self);
  Outcome RunQuery();
  DWORD Now() const;
  // Stops (when asked) and joins the worker and deletes its thread object.
  void EndWorker(bool askToStop);
  void EndWith(int result);

  UINT m_timerId;
  UINT m_pictureId;
  const wchar_t* m_pictureName;
  JDOptionsQueryTiming m_timing;
  std::atomic<int> m_machineType{kNoMachineType};
  std::atomic<int> m_controlType{kNoControlType};
  std::atomic<bool> m_stop{false};
  HANDLE m_wake = nullptr; // manual-reset: set with the stop request, ends the worker's pause
  HWND m_target = nullptr; // where the worker posts (set before it starts)
  CWinThread* m_worker = nullptr;
  bool m_timerRunning = false;
  bool m_ending = false;
  int m_lateWorkers = 0;
  int m_endResult = 0;
  VU21ProgressCtrl m_progress;
  VU21BitmapButton* m_pictureButton = nullptr;
  VU21BitmapButton* m_cancelBitmapButton = nullptr;
};
