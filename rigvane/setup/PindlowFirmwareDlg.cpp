#include "rigvane/setup/PindlowFirmwareDlg.h"

#include "dovrel/mc/DeploymentManager.h"
#include "pemrin/EnglishKeypad.h"
#include "pemrin/UserDataProtection.h"
#include "platform/base/Registry.h"
#include "platform/base/Sync.h"
#include "platform/mfc/WinThread.h"
#include "rigvane/machine/Machine.h"
#include "zentha/FilePaths.h"

#include <Poco/Logger.h>

#include <cwchar>
#include <cwctype>
#include <exception>
#include <string>
#include <vector>

namespace {

// String-table texts.
constexpr UINT IDS_PINDLOW_FIRMWARE = 14553;
constexpr UINT IDS_FAILED_TO_UPDATE = 14565;
constexpr UINT IDS_CANCEL_ANYWAY = 14566;
constexpr UINT IDS_CURRENT_FIRMWARE = 14567;
constexpr UINT IDS_REQUIRED_FIRMWARE = 14568;
constexpr UINT IDS_IMAGE_NOT_FOUND = 14569;
constexpr UINT IDS_INSTALLING = 14570;
constexpr UINT IDS_PREPARING = 14571;
constexpr UINT IDS_UPLOADING = 14572;
constexpr UINT IDS_PROGRAMMING = 14573;
constexpr UINT IDS_REBOOTING = 14574;
constexpr UINT IDS_CANCELLING = 14575;
constexpr UINT IDS_PRESS_OK = 14576;
constexpr UINT IDS_UPDATED = 14577;
constexpr UINT IDS_CANCELLED = 14578;
constexpr UINT IDS_NOT_AUTHORIZED = 14579;
// The OK button's caption while a run is on.
constexpr UINT IDS_UPDATING = 14580;

constexpr const wchar_t* kUnknownVersion = L"Unknown Version";
// The length of "FAIL. HTTP status code ", which the error line's code follows.
constexpr int kErrorPrefixLength = 23;
// A report line is logged up to this many characters.
constexpr int kLoggedLineLength = 200;

Poco::Logger& Log()
{
  return Poco::Logger::get("Rigvane.Firmware");
}

CString StringOf(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

std::string Narrow(const CString& text)
{
  std::string out;
  const int n = text.GetLength() < kLoggedLineLength ? text.GetLength() : kLoggedLineLength;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const wchar_t c = text[i];
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  return out;
}

void LogReportLine(const CString& line)
{
  Log().debug("PindlowUpgrade: " + Narrow(line));
}

// The decimal value a text begins with (after blanks, with a sign), as the C runtime's reader
// gives it; 0 when it begins with no number. Saturates instead of overflowing.
long long LeadingDecimal(const wchar_t* text)
{
  while (*text == L' ' || *text == L'\t' || *text == L'\r' || *text == L'\n' || *text == L'\v' ||
         *text == L'\f')
    ++text;
  bool negative = false;
  if (*text == L'+' || *text == L'-')
    negative = *text++ == L'-';
  constexpr long long kLimit = 0x7FFFFFFFFFFFLL;
  long long value = 0;
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    if (value < kLimit)
      value = value * 10 + (*text - L'0');
  }
  return negative ? -value : value;
}

// The purpose the stored password is sealed under (a sealed text moved elsewhere does not open).
constexpr const wchar_t* kPasswordPurpose = L"PindlowFirmwareLogin";

// A sealed password is four thirds of the password's UTF-8 and some 43 characters more: the
// read takes the value at the size it has, up to a bound far past any login.
constexpr DWORD kMaxSettingBytes = 4096;

CString ReadSetting(HKEY key, const wchar_t* name, const wchar_t* fallback)
{
  if (!key)
    return fallback;
  DWORD size = 0;
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
      size > kMaxSettingBytes)
    return fallback;
  std::vector<WCHAR> value(size / sizeof(WCHAR) + 1, 0);
  const bool found = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                                      &size) == ERROR_SUCCESS &&
                     type == REG_SZ;
  value.back() = 0;
  CString result = found && value[0] ? CString(value.data()) : CString(fallback);
  for (WCHAR& c : value)
    c = 0;
  return result;
}

// Overwrites a secret's characters before the text is emptied, so no copy of it stays behind in
// the freed buffer.
void Wipe(CString& secret)
{
  const int length = secret.GetLength();
  if (length > 0) {
    wchar_t* buffer = secret.GetBuffer();
    for (int i = 0; i < length; ++i)
      buffer[i] = 0;
    secret.ReleaseBuffer(0);
  }
  secret.Empty();
}

} // namespace

// ---- The default worker ----

unsigned long CPindlowNoTransferWorker::Run(const PindlowUpgradeJob&, IPindlowUpgradeProgress& progress)
{
  if (progress.StopRequested())
    return CPindlowFirmwareDlg::kStopped;
  Log().warning("No transfer path to the Pindlow control box: its firmware is not upgraded");
  return CPindlowFirmwareDlg::kNoTransferPath;
}

// Progress of the running worker as messages posted to the dialog's window.
class CPindlowFirmwareDlg::PostedProgress : public IPindlowUpgradeProgress {
public:
  PostedProgress(HWND target, const std::atomic<bool>& stop, HANDLE stopEvent)
      : m_target(target), m_stop(stop), m_stopEvent(stopEvent)
  {
  }
  void Report(int phase, int percent) override
  {
    ::PostMessageW(m_target, WM_FIRMWARE_PROGRESS, static_cast<WPARAM>(phase), static_cast<LPARAM>(percent));
  }
  bool StopRequested() const override { return m_stop.load(); }
  bool WaitForStop(DWORD ms) override
  {
    if (StopRequested())
      return true;
    ::WaitForSingleObject(m_stopEvent, ms);
    return StopRequested();
  }

private:
  HWND m_target;
  const std::atomic<bool>& m_stop;
  HANDLE m_stopEvent;
};

// ---- The dialog ----

BEGIN_MESSAGE_MAP(CPindlowFirmwareDlg, VU21GenericDlg)
ON_BN_CLICKED(CPindlowFirmwareDlg::kOk, &CPindlowFirmwareDlg::OnOK)
ON_BN_CLICKED(CPindlowFirmwareDlg::kCancel, &CPindlowFirmwareDlg::OnCancel)
ON_WM_TIMER()
ON_MESSAGE(CPindlowFirmwareDlg::WM_FIRMWARE_PROGRESS, &CPindlowFirmwareDlg::OnProgress)
ON_MESSAGE(CPindlowFirmwareDlg::WM_FIRMWARE_FINISHED, &CPindlowFirmwareDlg::OnFinished)
ON_WM_DESTROY()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CPindlowFirmwareDlg::CPindlowFirmwareDlg(CMachine* machine, CString imageFolder, bool autoStart, CWnd* parent,
                                         UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_imageFolder(imageFolder), m_machine(machine),
      m_autoStart(autoStart), m_stopEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_upgradeWorker(std::make_shared<CPindlowNoTransferWorker>()), m_versionSource([](std::string& text) {
        return mc::DeploymentManager::Instance().GetFirmwareVersion(text);
      })
{
  DefaultLogin(m_user, m_password);
}

CPindlowFirmwareDlg::~CPindlowFirmwareDlg()
{
  TerminateWorkerThread(false);
  WipePassword();
  if (m_stopEvent)
    ::CloseHandle(m_stopEvent);
}

void CPindlowFirmwareDlg::DefaultLogin(CString& user, CString& password)
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kLoginKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    key = nullptr;
  user = ReadSetting(key, L"User", kDefaultLogin);
  CString stored = ReadSetting(key, L"Password", L"");
  if (key)
    RegCloseKey(key);
  password = kDefaultLogin;
  if (stored.IsEmpty())
    return;
  CString secret;
  if (CUserDataProtection::Unprotect(stored, kPasswordPurpose, secret) == CUserDataProtection::Result::Ok)
    password = secret;
  else
    Log().warning("The control box's stored login password is not in the protected form of this user; the "
                  "default login is used");
  Wipe(secret);
  Wipe(stored);
}

bool CPindlowFirmwareDlg::StoreLogin(const CString& user, const CString& password)
{
  CString sealed;
  if (!CUserDataProtection::Protect(password, kPasswordPurpose, sealed))
    return false;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kLoginKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const auto write = [&](const wchar_t* name, const CString& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                          static_cast<DWORD>((value.GetLength() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
  };
  const bool stored = write(L"User", user) && write(L"Password", sealed);
  RegCloseKey(key);
  return stored;
}

void CPindlowFirmwareDlg::DoDataExchange(CDataExchange* pDX)
{
  DDX_DescriptionControl(pDX, kInstalled, m_installed);
  DDX_DescriptionControl(pDX, kRequired, m_required);
  DDX_Control(pDX, kStatus, m_status);
  DDX_Control(pDX, kProgress, m_progress);
  VU21GenericDlg::DoDataExchange(pDX);
}

BOOL CPindlowFirmwareDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kInstalledLabel, StringOf(IDS_CURRENT_FIRMWARE));
  SetDlgItemText(kRequiredLabel, StringOf(IDS_REQUIRED_FIRMWARE));
  m_installed.EnableWindow(FALSE);
  m_required.EnableWindow(FALSE);

  SetOKCancelButtons(kOk, kCancel);
  CString title = StringOf(IDS_PINDLOW_FIRMWARE);
  SetTitle(kTitle, title);

  m_progress.SetProgressRange(0, 100);

  m_installed.SetValue(InstalledVersion());
  m_required.SetValue(RequiredVersion());
  m_imagePath = FindFirmware();

  if (m_imagePath.IsEmpty()) {
    SetStatus(IDS_IMAGE_NOT_FOUND);
    EnableOk(false);
  } else if (m_autoStart) {
    m_countdownTimer = SetTimer(kCountdownTimer, m_countdownPeriodMs, nullptr);
    SetStatus(IDS_INSTALLING);
    UpdateCountDownButton(m_countdown);
  } else {
    ResetDisplayToDefault();
  }

  UpdateData(FALSE);
  return TRUE;
}

CString CPindlowFirmwareDlg::InstalledVersion()
{
  std::string text;
  if (m_versionSource && m_versionSource(text) && !text.empty())
    return CString(text.c_str());
  return kUnknownVersion;
}

CString CPindlowFirmwareDlg::RequiredVersion()
{
  CString name;
  int major = 0;
  int minor = 0;
  if (!m_machine || !m_machine->RequiredFirmware(name, major, minor))
    return kUnknownVersion;
  CString text;
  text.Format(L"%s-%i.%02i.*", name.GetString(), major, minor);
  return text;
}

CString CPindlowFirmwareDlg::FindFirmware()
{
  CString name;
  int major = 0;
  int minor = 0;
  if (!m_machine || !m_machine->RequiredFirmware(name, major, minor))
    return CString();
  CString pattern;
  pattern.Format(L"%s-pindlow-%i.%02i*.itb", name.GetString(), major, minor);
  if (m_imageFolder.IsEmpty() || !qelv_util::CFilePath::IsDirectory(m_imageFolder))
    return CString();
  // The folder itself is the directory to list: with a trailing separator its last name can
  // never be read as a file name.
  CString folder = m_imageFolder;
  if (folder[folder.GetLength() - 1] != L'\\' && folder[folder.GetLength() - 1] != L'/')
    folder += L"\\";
  const std::vector<CString> found = qelv_util::CFilePath(folder).GetFilesInDirectory(pattern);
  return found.empty() ? CString() : found.front();
}

int CPindlowFirmwareDlg::CalcProgress(int percent, UpgradeState phase)
{
  float f = static_cast<float>(static_cast<double>(percent) / 3.0);
  if (phase == Programming)
    f = static_cast<float>(f + 33.3);
  else if (phase == Rebooting)
    f = static_cast<float>(f + 66.6);
  return static_cast<int>(f + 0.5);
}

CString CPindlowFirmwareDlg::UpgradeStateToString(UpgradeState state)
{
  switch (state) {
  case Preparing:
    return StringOf(IDS_PREPARING);
  case Uploading:
    return StringOf(IDS_UPLOADING);
  case Programming:
    return StringOf(IDS_PROGRAMMING);
  case Rebooting:
    return StringOf(IDS_REBOOTING);
  }
  return CString();
}

void CPindlowFirmwareDlg::UpdateCountDownButton(int)
{
  CString caption;
  caption.Format(L"%i", m_countdown);
  if (m_okButton)
    m_okButton->Update(caption.GetString(), static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                       static_cast<COLORREF>(-1), nullptr, static_cast<COLORREF>(-1), TRUE);
}

void CPindlowFirmwareDlg::ResetDisplayToDefault()
{
  SetStatus(IDS_PRESS_OK);
  EnableOk(true);
  m_progress.SetProgress(0);
}

void CPindlowFirmwareDlg::SetStatus(UINT textId)
{
  if (m_status.m_hWnd)
    m_status.SetWindowText(StringOf(textId));
}

void CPindlowFirmwareDlg::EnableOk(bool enable)
{
  if (m_okButton)
    m_okButton->EnableWindow(enable ? TRUE : FALSE);
  else if (CWnd* ok = GetDlgItem(kOk))
    ok->EnableWindow(enable ? TRUE : FALSE);
}

CString CPindlowFirmwareDlg::StatusText() const
{
  CString text;
  if (m_status.m_hWnd)
    m_status.GetWindowText(text);
  return text;
}

int CPindlowFirmwareDlg::ProgressPosition()
{
  return m_progress.m_hWnd ? m_progress.GetPos() : 0;
}

void CPindlowFirmwareDlg::OnOK()
{
  // Enter and the other keys the base routes here reach OnOK while the OK button is disabled:
  // without an image there is nothing to start, and a run going on is not replaced unasked.
  if (m_imagePath.IsEmpty() || m_worker)
    return;
  if (m_hWnd)
    UpdateData(TRUE);
  if (m_okButton)
    m_okButton->Update(StringOf(IDS_UPDATING).GetString(), static_cast<COLORREF>(-1),
                       static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), nullptr,
                       static_cast<COLORREF>(-1), TRUE);
  EnableOk(false);
  if (m_countdownTimer) {
    KillTimer(m_countdownTimer);
    m_countdownTimer = 0;
  }
  TerminateWorkerThread(false);

  // What the worker reads is set here, before it starts, and left alone while it runs; the stop
  // flag is cleared here too, so a stop asked for the moment the worker starts is not lost.
  m_job.imagePath = m_imagePath;
  m_job.user = m_user;
  m_job.password = m_password;
  m_target = m_hWnd;
  m_stop.store(false);
  ::ResetEvent(m_stopEvent);
  m_lastPhase = 0;

  m_worker = AfxBeginThread(&CPindlowFirmwareDlg::LoaderThreadProc, this, THREAD_PRIORITY_NORMAL, 0,
                            CREATE_SUSPENDED);
  if (!m_worker) {
    Log().error("The firmware upgrade worker could not be started");
    MessageBox(StringOf(IDS_FAILED_TO_UPDATE), StringOf(IDS_PINDLOW_FIRMWARE), MB_ICONSTOP);
    ResetDisplayToDefault();
    return;
  }
  m_worker->m_bAutoDelete = FALSE;
  m_worker->ResumeThread();
}

UINT CPindlowFirmwareDlg::LoaderThreadProc(LPVOID param)
{
  auto* dialog = static_cast<CPindlowFirmwareDlg*>(param);
  PostedProgress progress(dialog->m_target, dialog->m_stop, dialog->m_stopEvent);
  unsigned long code = kStopped;
  if (!progress.StopRequested()) {
    progress.Report(Preparing, 0);
    try {
      code =
          dialog->m_upgradeWorker ? dialog->m_upgradeWorker->Run(dialog->m_job, progress) : kNoTransferPath;
    } catch (const std::exception& e) {
      Log().error(std::string("The firmware upgrade worker failed: ") + e.what());
      code = kWorkerFault;
    } catch (...) {
      Log().error("The firmware upgrade worker failed");
      code = kWorkerFault;
    }
  }
  dialog->m_lastCode.store(static_cast<long>(code));
  ::PostMessageW(dialog->m_target, WM_FIRMWARE_FINISHED, static_cast<WPARAM>(code), 0);
  return 0;
}

LRESULT CPindlowFirmwareDlg::OnProgress(WPARAM phase, LPARAM percent)
{
  const auto state = static_cast<UpgradeState>(static_cast<int>(phase));
  if (static_cast<int>(state) != m_lastPhase) {
    m_lastPhase = static_cast<int>(state);
    m_status.SetWindowText(UpgradeStateToString(state));
  }
  // A worker's percent is its own: the bar stays within its range whatever it reports.
  const long long reported = static_cast<long long>(percent);
  const int within = reported < 0 ? 0 : reported > 100 ? 100 : static_cast<int>(reported);
  const int position = CalcProgress(within, state);
  m_progress.SetProgress(static_cast<unsigned>(position < 0 ? 0 : position > 100 ? 100 : position));
  return 0;
}

void CPindlowFirmwareDlg::JoinFinishedWorker()
{
  if (!m_worker)
    return;
  // The worker posted its end as its last act; it returns at once.
  if (::WaitForSingleObject(m_worker->m_hThread, m_stopWaitMs) != WAIT_OBJECT_0) {
    Log().warning("The firmware upgrade worker did not end after reporting its end; waiting for it");
    ::WaitForSingleObject(m_worker->m_hThread, INFINITE);
  }
  delete m_worker;
  m_worker = nullptr;
}

LRESULT CPindlowFirmwareDlg::OnFinished(WPARAM wParam, LPARAM)
{
  const auto code = static_cast<unsigned long>(wParam);
  Log().debug("Process complete with exit code: " + std::to_string(code));
  JoinFinishedWorker();
  Wipe(m_job.password);

  switch (code) {
  case kUpdated:
    SetStatus(IDS_UPDATED);
    m_progress.SetProgress(100);
    m_updated = true;
    m_closeTimer = SetTimer(kCloseTimer, m_closeDelayMs, nullptr);
    break;
  case kStopped:
    SetStatus(IDS_CANCELLED);
    break;
  case kLoginRefused:
    AskForAnotherPassword();
    break;
  default:
    MessageBox(StringOf(IDS_FAILED_TO_UPDATE), StringOf(IDS_PINDLOW_FIRMWARE), MB_ICONSTOP);
    ResetDisplayToDefault();
    break;
  }
  return 0;
}

void CPindlowFirmwareDlg::AskForAnotherPassword()
{
  if (MessageBox(StringOf(IDS_NOT_AUTHORIZED), StringOf(IDS_PINDLOW_FIRMWARE), MB_YESNO | MB_ICONQUESTION) !=
      IDYES) {
    OnCancel();
    return;
  }
  auto* keypad = new CEnglishKeypad(0, this);
  keypad->m_password = 1;
  const bool typed = keypad->DoModal() == IDOK;
  if (typed) {
    WipePassword();
    m_password = keypad->m_text;
  }
  // The keypad's copy of the password goes with it.
  Wipe(keypad->m_text);
  delete keypad;
  if (typed)
    OnOK();
  else
    OnCancel();
}

void CPindlowFirmwareDlg::OnTimer(UINT_PTR id)
{
  if (id == kCloseTimer) {
    KillTimer(kCloseTimer);
    m_closeTimer = 0;
    OnCancel();
    return;
  }
  if (id == kCountdownTimer) {
    if (!m_countdownTimer)
      return; // a tick still queued when the countdown was stopped
    --m_countdown;
    UpdateCountDownButton(m_countdown);
    if (m_countdown <= 0)
      OnOK();
    return;
  }
  CWnd::OnTimer(id);
}

bool CPindlowFirmwareDlg::TerminateWorkerThread(bool ask)
{
  if (!m_worker)
    return true;
  DWORD exitCode = 0;
  if (::GetExitCodeThread(m_worker->m_hThread, &exitCode) && exitCode == STILL_ACTIVE) {
    if (ask) {
      if (MessageBox(StringOf(IDS_CANCEL_ANYWAY), StringOf(IDS_PINDLOW_FIRMWARE),
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
      SetStatus(IDS_CANCELLING);
      if (m_status.m_hWnd)
        m_status.UpdateWindow();
      Log().information("Stopping the firmware upgrade at the user's request");
    }
    m_stop.store(true);
    ::SetEvent(m_stopEvent);
    // The platform cannot end a thread from outside: a worker that does not stop within the
    // limit is logged and still waited for, so it never runs on over a gone dialog.
    if (::WaitForSingleObject(m_worker->m_hThread, m_stopWaitMs) != WAIT_OBJECT_0) {
      Log().warning("The firmware upgrade worker did not stop within " + std::to_string(m_stopWaitMs) +
                    " ms; waiting for it");
      ::WaitForSingleObject(m_worker->m_hThread, INFINITE);
    }
  } else {
    ::WaitForSingleObject(m_worker->m_hThread, INFINITE);
  }
  delete m_worker;
  m_worker = nullptr;
  Wipe(m_job.password);
  return true;
}

void CPindlowFirmwareDlg::OnCancel()
{
  if (TerminateWorkerThread(true))
    EndDialog(IDCANCEL);
}

void CPindlowFirmwareDlg::OnClose()
{
  OnCancel();
}

void CPindlowFirmwareDlg::OnDestroy()
{
  if (m_countdownTimer) {
    KillTimer(m_countdownTimer);
    m_countdownTimer = 0;
  }
  if (m_closeTimer) {
    KillTimer(m_closeTimer);
    m_closeTimer = 0;
  }
  TerminateWorkerThread(false);
  WipePassword();
  VU21GenericDlg::OnDestroy();
}

void CPindlowFirmwareDlg::WipePassword()
{
  Wipe(m_password);
  Wipe(m_job.password);
}

// ---- Report lines ----

bool CPindlowFirmwareDlg::ParseProgressMessage(const CString& line, UpgradeState& phase, int& percent)
{
  if (line.IsEmpty())
    return false;
  LogReportLine(line);
  CString trimmed = line;
  trimmed.Trim();

  // The first two fields between commas; empty fields are skipped.
  CString fields[2];
  int count = 0;
  int start = 0;
  const int length = trimmed.GetLength();
  while (start <= length && count < 2) {
    int end = trimmed.Find(L',', start);
    if (end < 0)
      end = length;
    if (end > start)
      fields[count++] = trimmed.Mid(start, end - start);
    start = end + 1;
  }
  if (count < 2)
    return false;

  if (fields[0].Find(L"UPLOAD") >= 0)
    phase = Uploading;
  else if (fields[0].Find(L"PROGRAM") >= 0)
    phase = Programming;
  else if (fields[0].Find(L"REBOOT") >= 0)
    phase = Rebooting;

  const long long value = LeadingDecimal(fields[1].GetString());
  // The C runtime's reader gives an int: an absurd value is cut to the int range.
  percent = value > 0x7FFFFFFF        ? 0x7FFFFFFF
            : value < -0x7FFFFFFF - 1 ? -0x7FFFFFFF - 1
                                      : static_cast<int>(value);
  return true;
}

bool CPindlowFirmwareDlg::ParseErrorMessage(const CString& line, unsigned long& code)
{
  LogReportLine(line);
  if (line.GetLength() <= kErrorPrefixLength) {
    code = 0;
    return true;
  }
  const long long value = LeadingDecimal(line.GetString() + kErrorPrefixLength);
  code = value < 0 || value > 0xFFFFFFFFLL ? 0xFFFFFFFFUL : static_cast<unsigned long>(value);
  return true;
}
