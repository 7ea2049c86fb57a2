// The dialogs shown while a sensor connects: CConnectingToSensorDlg and its GNSS receiver,
// Hobrisk laser receiver and total-station forms.
//
// The sensor owns the dialog and hands it its cancelled flag; its connect thread reports
// progress, status, errors and the opened link into the dialog (under the dialog's lock), while
// the dialog, modal on the UI thread, polls them on a timer: it closes with OK once the link is
// open, shows an error in place of the progress until the user cancels, and gives up (as
// cancelled) after 1200 ticks without a progress report. Cancel, the time-out and choosing
// simulated mode set the owner's flag, which the connect thread polls.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ProgressCtrl.h"

#include <atomic>

class CConnectingToSensorDlg : public VU21GenericDlg {
public:
  // `cancelled` is the owner's flag, set when the dialog ends by cancel or time-out.
  CConnectingToSensorDlg(std::atomic<bool>& cancelled, CWnd* parent, UINT value);
  ~CConnectingToSensorDlg() override;

  // Called when the sensor hands the dialog out again.
  void ResetDialog();
  // n < 0 steps the bar by one; the bar wraps past its maximum. Restarts the time-out.
  void CommsProgress(int n);
  void SetSystemBooting(int);
  void ProgressCF(int total, int done);
  void SetCommsStatus(UINT stringId);
  // The error text is string `stringId`, formatted with `argument` when that is nonzero.
  void CommsError(UINT stringId, DWORD argument);
  void CommsOpened();
  // Stops the polling (at the timer's next tick) and forgets an opened report.
  void Cancel();
  void FinishedOpenSensorComms();
  void Foreground();
  // Whether the data root's "Logs" folder holds a "*.log" file.
  static bool LogFileExists();

  bool SimulationChosen() const { return m_simulationChosen.load(); }
  void SetNoSimulation(bool noSimulation) { m_noSimulation.store(noSimulation); }
  void SetSensorTitle(const CString& title);
  bool LogFileChosen() const { return m_logFileChosen; }
  const CString& LogFile() const { return m_logFile; }
  int ProgressValue() const;
  int ProgressMaximum() const { return m_progressMaximum; }

  // The interval of the polling timer (200 ms unless a test gives another); set before showing.
  void SetTickInterval(UINT milliseconds) { m_tickInterval = milliseconds; }

  // The progress bar's next value: n < 0 steps from `current`; wraps modulo maximum + 1.
  static int NextProgress(int current, int n, int maximum);

  // Timer ids.
  static constexpr UINT_PTR kPollTimer = 17;
  static constexpr UINT kCountdownTicks = 1200;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnCancelButton();
  afx_msg void OnPictureButton();
  afx_msg void OnLogFileButton();
  DECLARE_MESSAGE_MAP()

  // Makes the device picture over its item from a bitmap resource (absent: no picture).
  void MakePicture(LPCWSTR bitmapName);
  void SetStatusText(const CString& text);
  // Ends the dialog as cancelled: timer stopped, owner's flag set.
  void EndCancelled();

  CStatic m_status;
  CEdit m_errorText;
  VU21ProgressCtrl m_progress;
  std::atomic<bool> m_simulationChosen{false};
  std::atomic<bool> m_noSimulation{false};
  CString m_sensorTitle;
  bool m_logFileChosen = false;
  std::atomic<bool>& m_cancelled;
  CString m_logFile;
  VU21BitmapButton* m_cancel = nullptr;
  VU21BitmapButton* m_picture = nullptr;
  VU21BitmapButton* m_logFileBtn = nullptr;
  CWnd* m_parentWindow = nullptr;
  int m_progressMaximum = 20;
  UINT m_tickInterval = 200;

  // Written by the connect thread, read by the timer: under m_stateLock.
  mutable CCriticalSection m_stateLock;
  UINT m_errorStringId = 0;
  DWORD m_errorArgument = 0;
  bool m_opened = false;
  bool m_stopPolling = false; // Cancel: the timer stops at its next tick
  bool m_enableAfterOpen = false;
  UINT m_statusStringId = 0;
  int m_progressValue = 0;
  UINT m_countdown = kCountdownTicks;
  int m_downloadTotal = 0;
  int m_downloadDone = 0;
};

class CConnectingToGPSDlg : public CConnectingToSensorDlg {
public:
  CConnectingToGPSDlg(std::atomic<bool>& cancelled, CWnd* parent, UINT value);

protected:
  BOOL OnInitDialog() override;
};

// Closes with OK about 3 s after it opened (30 ticks of its own 100 ms timer), reporting
// progress itself: the Hobrisk receiver gives no connect reports.
class CConnectingToHobriskDlg : public CConnectingToSensorDlg {
public:
  CConnectingToHobriskDlg(std::atomic<bool>& cancelled, CWnd* parent, UINT value);

  void SetHobriskTickInterval(UINT milliseconds) { m_hobriskInterval = milliseconds; }
  static constexpr UINT_PTR kHobriskTimer = 27;

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  int m_ticks = 0;
  UINT m_hobriskInterval = 100;
};

class CConnectingToTSDlg : public CConnectingToSensorDlg {
public:
  CConnectingToTSDlg(std::atomic<bool>& cancelled, CWnd* parent, UINT value);

  void SetLamvriskID(UINT channel) { m_channel = channel; }
  void SetName(const CString& name) { m_name = name; }

protected:
  BOOL OnInitDialog() override;

private:
  UINT m_channel = 0;
  CString m_name;
};
