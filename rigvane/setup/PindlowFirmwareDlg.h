// CPindlowFirmwareDlg: the modal dialog that brings the firmware of a machine's Pindlow control
// box to the version the machine requires. It shows the version the box reports and the one the
// machine asks for, finds the matching firmware image in a folder the caller names, runs the
// upgrade on a worker thread that reports three phases (upload, program, reboot) on one overall
// progress bar, warns before a running upgrade is cancelled, asks for another password when the
// box refuses the login, and tells the caller afterwards (IsUpdated) whether the box was updated.
// With auto-start it begins by itself after a five-second countdown on the OK button.
//
// The upgrade itself is a worker (IPindlowUpgradeWorker) the dialog runs on its thread. This
// system has no path that carries an image to the box, so the default worker ends at once with a
// failure code and the dialog says "Failed to update firmware."; a machine family with a transfer
// path gives the dialog its own worker.
//
// Threads: the worker thread only posts WM_FIRMWARE_PROGRESS and WM_FIRMWARE_FINISHED to the
// dialog's window and reads the stop flag (atomic); the UI thread owns every control and member.
// A stop asks the worker through the flag and waits for it (5 s, then the late worker is logged
// and still waited for: a thread is never left running past the dialog).
//
// The login: user name and password start from the settings "User" and "Password" of
// HKEY_CURRENT_USER\Software\Halvex\Orvan\Pindlow, both "qlorb" when not set. A password typed
// after a refused login is masked on the keypad, never logged, and wiped when the dialog goes.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/StringEdit.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CMachine;
class CWinThread;

// What a worker is given for one run.
struct PindlowUpgradeJob {
  CString imagePath;
  CString user;
  CString password;
};

// How a worker reports while it runs (on the worker thread).
class IPindlowUpgradeProgress {
public:
  virtual ~IPindlowUpgradeProgress() = default;
  // Posts WM_FIRMWARE_PROGRESS with the phase (CPindlowFirmwareDlg::UpgradeState) and the
  // percent done within it.
  virtual void Report(int phase, int percent) = 0;
  // True once the dialog asked the run to stop; a worker then ends promptly with kStopped.
  virtual bool StopRequested() const = 0;
  // Waits up to `ms` for a stop request (a worker's pause between steps); true when one came.
  virtual bool WaitForStop(DWORD ms) = 0;
};

// One upgrade of the box, run on the dialog's worker thread. Returns the completion code: 0 the
// box was updated, 100 stopped at the user's request, 401 login refused, any other a failure. It
// reports phases 2 to 4 through `progress` (phase 1 at 0 is reported before it is called) and
// must return soon after StopRequested turns true. Exceptions are caught by the caller and end
// the run as a failure.
class IPindlowUpgradeWorker {
public:
  virtual ~IPindlowUpgradeWorker() = default;
  virtual unsigned long Run(const PindlowUpgradeJob& job, IPindlowUpgradeProgress& progress) = 0;
};

// The worker of this system: it has no transfer path to the box, so it transfers nothing and
// ends with kNoTransferPath (or kStopped when asked to stop first). It never reports success.
class CPindlowNoTransferWorker : public IPindlowUpgradeWorker {
public:
  unsigned long Run(const PindlowUpgradeJob& job, IPindlowUpgradeProgress& progress) override;
};

class CPindlowFirmwareDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15515;
  static constexpr UINT kInstalled = 15506;
  static constexpr UINT kRequired = 15507;
  static constexpr UINT kStatus = 15508;
  static constexpr UINT kProgress = 15509;
  static constexpr UINT kInstalledLabel = 15510;
  static constexpr UINT kRequiredLabel = 15511;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kTitle = 13199;

  static constexpr UINT kCloseTimer = 1010;
  static constexpr UINT kCountdownTimer = 1011;
  static constexpr UINT kCountdownPeriodMs = 1000;
  static constexpr UINT kCloseDelayMs = 5000;
  static constexpr DWORD kStopWaitMs = 5000;
  static constexpr int kCountdownSeconds = 5;

  static constexpr UINT WM_FIRMWARE_PROGRESS = 0x9000;
  static constexpr UINT WM_FIRMWARE_FINISHED = 0x9001;

  // Completion codes.
  static constexpr unsigned long kUpdated = 0;
  static constexpr unsigned long kStopped = 100;
  static constexpr unsigned long kLoginRefused = 401;
  // The default worker's: nothing can carry the image to the box.
  static constexpr unsigned long kNoTransferPath = 501;
  // A worker that let an exception out.
  static constexpr unsigned long kWorkerFault = 500;

  enum UpgradeState : int { Preparing = 1, Uploading = 2, Programming = 3, Rebooting = 4 };

  // The login's settings.
  static constexpr const wchar_t* kLoginKey = L"Software\\Halvex\\Orvan\\Pindlow";
  static constexpr const wchar_t* kDefaultLogin = L"qlorb";

  // `machine` is not owned and may be null (then no firmware is required and none is found).
  CPindlowFirmwareDlg(CMachine* machine, CString imageFolder, bool autoStart, CWnd* parent = nullptr,
                      UINT centreControlId = 0);
  ~CPindlowFirmwareDlg() override;

  bool IsUpdated() const { return m_updated; }

  // "Unknown Version" when the box reports none.
  CString InstalledVersion();
  // "<name>-<major>.<minor, two digits>.*", or "Unknown Version" without a required firmware.
  CString RequiredVersion();
  // The first image in the folder matching "<name>-pindlow-<major>.<minor, two digits>*.itb",
  // empty when the machine requires none, the folder is none or nothing matches.
  CString FindFirmware();
  static int CalcProgress(int percent, UpgradeState phase);
  static CString UpgradeStateToString(UpgradeState state);
  void UpdateCountDownButton(int unused);
  void ResetDisplayToDefault();
  // False when the user chose to let a running worker go on.
  bool TerminateWorkerThread(bool ask);
  static UINT LoaderThreadProc(LPVOID dialog);

  // Readers of the two report lines of an upgrade: "<phase word>,<percent>" and
  // "FAIL. HTTP status code <code>". Bounded by the line they are given; never throw.
  static bool ParseProgressMessage(const CString& line, UpgradeState& phase, int& percent);
  static bool ParseErrorMessage(const CString& line, unsigned long& code);

  // The configured login of the box ("qlorb"/"qlorb" when not set). The password is kept
  // encrypted for the current user; a password stored in any other form is not used (logged,
  // without its text) and the default stands.
  static void DefaultLogin(CString& user, CString& password);
  // Stores the login, the password encrypted for the current user; false when it cannot be kept.
  static bool StoreLogin(const CString& user, const CString& password);

  // ---- Seams (set before the dialog opens) ----
  void SetWorker(std::shared_ptr<IPindlowUpgradeWorker> worker) { m_upgradeWorker = std::move(worker); }
  // How the box's version is asked for; by default the deployment manager's.
  void SetVersionSource(std::function<bool(std::string&)> source) { m_versionSource = std::move(source); }
  void SetTiming(UINT countdownPeriodMs, UINT closeDelayMs, DWORD stopWaitMs)
  {
    m_countdownPeriodMs = countdownPeriodMs;
    m_closeDelayMs = closeDelayMs;
    m_stopWaitMs = stopWaitMs;
  }

  // ---- Views for tests ----
  const CString& ImagePath() const { return m_imagePath; }
  int Countdown() const { return m_countdown; }
  UINT_PTR CountdownTimer() const { return m_countdownTimer; }
  UINT_PTR CloseTimer() const { return m_closeTimer; }
  bool WorkerRunning() const { return m_worker != nullptr; }
  int LastPhase() const { return m_lastPhase; }
  // The code of the last run that ended (-1 before).
  long LastCode() const { return m_lastCode.load(); }
  const CString& UserName() const { return m_user; }
  bool PasswordIs(const CString& text) const { return m_password == text; }
  CString StatusText() const;
  int ProgressPosition();

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnProgress(WPARAM phase, LPARAM percent);
  afx_msg LRESULT OnFinished(WPARAM code, LPARAM unused);
  afx_msg void OnDestroy();
  // The close box cancels (the base would run OK, which here starts an upgrade).
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

private:
  class PostedProgress;

  void SetStatus(UINT textId);
  void EnableOk(bool enable);
  void AskForAnotherPassword();
  // Joins a worker that reported its end (it has nothing left but to return).
  void JoinFinishedWorker();
  void WipePassword();

  CDescriptionEdit m_installed;
  CDescriptionEdit m_required;
  VU21ProgressCtrl m_progress;
  CStatic m_status;
  CString m_imageFolder;
  CString m_imagePath;
  CMachine* m_machine;
  bool m_autoStart;
  int m_lastPhase = 0;
  UINT_PTR m_closeTimer = 0;
  UINT_PTR m_countdownTimer = 0;
  bool m_updated = false;
  int m_countdown = kCountdownSeconds;
  CString m_user;
  CString m_password;
  CWinThread* m_worker = nullptr;
  std::atomic<bool> m_stop{false};
  // Set with the stop flag, so a worker pausing between steps wakes at once (manual reset).
  HANDLE m_stopEvent;

  // What the running worker reads (set before it starts, unchanged while it runs).
  PindlowUpgradeJob m_job;
  HWND m_target = nullptr;
  std::shared_ptr<IPindlowUpgradeWorker> m_upgradeWorker;
  std::atomic<long> m_lastCode{-1};

  std::function<bool(std::string&)> m_versionSource;
  UINT m_countdownPeriodMs = kCountdownPeriodMs;
  UINT m_closeDelayMs = kCloseDelayMs;
  DWORD m_stopWaitMs = kStopWaitMs;
};
