#include "dovrel/gnss/BuiltInGPSSensor.h"

#include "dovrel/comms/UDPComms.h"
#include "dovrel/gnss/GeoServiceRecord.h"
#include "dovrel/gnss/OwnedThread.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemvis/GPSElevationControlButton.h"
#include "platform/base/Path.h"
#include "platform/base/Process.h"
#include "platform/base/Shell.h"
#include "platform/base/Sync.h"
#include "platform/base/WinError.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/WinThread.h"
#include "zentha/Paths.h"
#include "zentha/Processes.h"

#include <arpa/inet.h>

#include <filesystem>

namespace {

// The user cancelled the start (the shell's own answer).
constexpr DWORD kCancelledByUser = 1223;

// The file a program path names, as the platform's file layer finds it (drive letters, either
// separator, names in another case), so that the settings' spelling of the program's path and the
// running program's own path compare as the one file they are.
std::filesystem::path Normalised(const CString& path)
{
  const std::filesystem::path mapped(platform::MapPath(path.GetString()));
  std::error_code error;
  std::filesystem::path result = std::filesystem::weakly_canonical(mapped, error);
  return error ? mapped : result;
}

} // namespace

CBuiltInGPSSensor::CBuiltInGPSSensor(const CString& name, CXMLMachineFile& file, HANDLE changeEvent,
                                     ButtonFactory buttonFactory, AdjustmentDlgFactory adjustmentFactory,
                                     const BuiltInGPSSettings& settings)
    : CGPS(name, file, changeEvent, buttonFactory, adjustmentFactory),
      CAutonomousGPS(name, file, changeEvent, buttonFactory, adjustmentFactory), m_settings(settings)
{
  m_bUTCTimeValid = false;
  m_utcTime = SYSTEMTIME{};
  StoreReceiverType(kReceiverType);
  m_hMonitorStop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The link is the service's UDP port whatever the record says. It is made here, not on the
  // connect thread, so that no close on another thread meets a transport being replaced.
  CCommsAbstractionLayer* previous = Comms();
  SetComms(new CUDPComms(LinkSettings()));
  delete previous;
}

CBuiltInGPSSensor::~CBuiltInGPSSensor()
{
  StopThreads();
  StopMonitor();
  {
    std::lock_guard lock(m_serviceLock);
    if (m_hService)
      ::CloseHandle(m_hService);
    m_hService = nullptr;
  }
  if (m_hMonitorStop)
    ::CloseHandle(m_hMonitorStop);
  m_hMonitorStop = nullptr;
}

XMLComms CBuiltInGPSSensor::LinkSettings() const
{
  XMLComms comms = Comms() ? Comms()->GetParameters() : XMLComms{};
  const DWORD loopback = inet_addr("127.0.0.1");
  comms.ConnectionType = CUDPComms::StaticIdentifier();
  comms.ListenIPAddress = loopback;
  comms.IPAddress = loopback;
  comms.DestinationIPAddress = loopback;
  comms.ListenPort = m_settings.Port;
  comms.Port = m_settings.Port;
  comms.DestinationPort = m_settings.Port;
  return comms;
}

CString CBuiltInGPSSensor::ProgramPath() const
{
  CString folder = m_settings.ProgramFolder.IsEmpty() ? CString(_halvexExePath()) : m_settings.ProgramFolder;
  return folder + kServiceProgram;
}

void CBuiltInGPSSensor::Show(UINT textId) const
{
  if (m_settings.ShowMessage)
    m_settings.ShowMessage(textId);
  else
    V21MessageBoxB(0, textId, MB_ICONEXCLAMATION);
}

// --- The service program ---

HANDLE CBuiltInGPSSensor::RunningService() const
{
  const std::filesystem::path program = Normalised(ProgramPath());
  qelv_util::CCEProcess processes;
  processes.RefreshProcessList();
  CString wanted(kServiceProgram);
  for (const auto& [name, id] : processes.Processes()) {
    if (name.CompareNoCase(wanted) != 0)
      continue;
    HANDLE process = ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
    if (!process)
      continue;
    WCHAR image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (::QueryFullProcessImageNameW(process, 0, image, &size) &&
        Normalised(CString(std::wstring(image, size).c_str())) == program)
      return process;
    ::CloseHandle(process);
  }
  return nullptr;
}

void CBuiltInGPSSensor::StartService()
{
  if (HANDLE running = RunningService()) {
    ::CloseHandle(running);
    return;
  }
  const CString program = ProgramPath();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = program.GetString();
  info.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&info)) {
    if (::GetLastError() != kCancelledByUser)
      Show(IDS_GEOSERVICE_START_FIRST);
    return;
  }
  std::lock_guard lock(m_serviceLock);
  if (m_hService)
    ::CloseHandle(m_hService);
  m_hService = info.hProcess;
}

void CBuiltInGPSSensor::StopService()
{
  HANDLE process = nullptr;
  {
    std::lock_guard lock(m_serviceLock);
    process = m_hService;
    m_hService = nullptr;
  }
  if (!process)
    process = RunningService();
  if (!process)
    return;
  if (qelv_util::CCEProcess::IsRunning(process)) {
    if (!::TerminateProcess(process, 0) && qelv_util::CCEProcess::IsRunning(process))
      Show(IDS_GEOSERVICE_EXIT_MANUALLY);
  }
  ::CloseHandle(process);
}

// --- Opening and closing ---

bool CBuiltInGPSSensor::OpenSensorComms(bool)
{
  WithStatusButton([](CGPSElevationControlButton& b) { b.UpdateConfiguringGPS(true); });
  StartService();

  CCommsAbstractionLayer* comms = Comms();
  const int attempts = comms ? comms->NumberOfConnectionAttempts() : 0;
  for (int attempt = 0; attempt < attempts && !ConnectAborted(); ++attempt) {
    if (!CPositionSensor::OpenSensorComms(true))
      continue;
    {
      // The link hears its service from the first read or purge on: purged here, a record the
      // service sends before the monitor's first read is kept for it, not dropped.
      std::lock_guard lock(TransportLock());
      if (CCommsAbstractionLayer* link = Comms())
        link->PurgeRX();
    }
    WithStatusButton([](CGPSElevationControlButton& b) {
      b.UpdateConfiguringGPS(false);
      b.UpdateCommsStatus(true);
    });
    std::lock_guard lock(m_monitorLock);
    if (!m_pMonitorThread) {
      // Cleared before the thread starts, so that a close right after the opening stops it.
      m_bStopMonitor.store(false);
      ::ResetEvent(m_hMonitorStop);
      m_pMonitorThread =
          AfxBeginThread(&CBuiltInGPSSensor::MonitorProc, this, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
      if (m_pMonitorThread)
        m_pMonitorThread->m_bAutoDelete = FALSE;
    }
    if (CConnectingToSensorDlg* dialog = ConnectingDialog())
      dialog->CommsOpened();
    SetGPSCommsState(COMMS_CONNECTED);
    if (m_pMonitorThread)
      m_pMonitorThread->ResumeThread();
    return true;
  }
  if (CConnectingToSensorDlg* dialog = ConnectingDialog())
    dialog->Cancel();
  SetGPSCommsState(COMMS_DISCONNECTED);
  return false;
}

bool CBuiltInGPSSensor::CloseComms()
{
  WithStatusButton([](CGPSElevationControlButton& b) { b.UpdateCommsStatus(false); });
  CPositionSensor::CloseComms();
  SetGPSCommsState(COMMS_DISCONNECTED);
  StopMonitor();
  // The fix was the closed link's: the next link shows one only once its own record comes.
  ClearFixWords();
  StoreSatellites({});
  StopService();
  return true;
}

bool CBuiltInGPSSensor::MonitorRunning() const
{
  std::lock_guard lock(m_monitorLock);
  return m_pMonitorThread != nullptr;
}

void CBuiltInGPSSensor::StopMonitor()
{
  CWinThread* thread = nullptr;
  {
    std::lock_guard lock(m_monitorLock);
    thread = m_pMonitorThread;
    m_pMonitorThread = nullptr;
  }
  if (!thread)
    return;
  thread->SetThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
  m_bStopMonitor.store(true);
  ::SetEvent(m_hMonitorStop);
  JoinAndDelete(thread);
}

UINT CBuiltInGPSSensor::MonitorProc(void* param)
{
  return static_cast<CBuiltInGPSSensor*>(param)->Monitor();
}

UINT CBuiltInGPSSensor::Monitor()
{
  while (!m_bStopMonitor.load()) {
    unsigned char buffer[100];
    DWORD count = 0;
    bool read = false;
    {
      // A purge waiting for the link has it first; this pass reads nothing.
      const std::unique_lock lock = TransportLock().ForReader();
      if (!lock.owns_lock())
        continue;
      if (CCommsAbstractionLayer* comms = Comms())
        read = comms->ReadBytes(buffer, sizeof buffer, &count, m_settings.ReadTimeout);
    }
    if (!read) {
      // A link that cannot be read is tried again after one read's time, a real wait: a clock
      // that tests set answers at once, and the monitor would spin.
      ::WaitForSingleObject(m_hMonitorStop, static_cast<DWORD>(m_settings.ReadTimeout));
      continue;
    }
    geo_llh position{};
    if (!DecodeGeoServiceRecord(buffer, count, position)) {
      if (count > 0)
        m_nDiscardedReads.fetch_add(1);
      continue;
    }
    StoreWGS84(position, 6, 6, 0);
    SetPosFix(2);
    PositionChange1Hz();
  }
  return 0;
}

// --- Machine file ---

void CBuiltInGPSSensor::BuildXML(CXMLMachineFile& file)
{
  CGPS::BuildXML(file);
  XMLGPS record;
  record.Name = m_strName;
  record.Type.Empty();
  file.ExtractRecord(record, 0);
  record.Type = StaticIdentifier();
  record.Comms = LinkSettings();
  if (!file.ModifyRecord(record, 0)) {
    while (file.RemoveRecord(record, 0)) {
    }
    file.CreateRecord(record);
  }
}
