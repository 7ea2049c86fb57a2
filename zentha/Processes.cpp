#include "zentha/Processes.h"

#include "platform/base/Heap.h"
#include "platform/base/Process.h"
#include "zentha/DebugOutput.h"
#include "zentha/FilePaths.h"

#include <vector>

namespace qelv_util {

namespace {

struct MemoryFigures {
  ULONGLONG load = 0, totalPhys = 0, availPhys = 0, totalVirtual = 0, availVirtual = 0;
};

MemoryFigures ReadMemoryStatus()
{
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  MemoryFigures f;
  if (!GlobalMemoryStatusEx(&status))
    return f;
  f.load = status.dwMemoryLoad;
  f.totalPhys = status.ullTotalPhys;
  f.availPhys = status.ullAvailPhys;
  f.totalVirtual = status.ullTotalVirtual;
  f.availVirtual = status.ullAvailVirtual;
  return f;
}

DWORD InUnit(ULONGLONG bytes, DataRepresentation unit)
{
  if (unit == DR_KILOBYTES)
    bytes >>= 10;
  else if (unit == DR_MEGABYTES)
    bytes >>= 20;
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
}

// The command line a program expects: its own quoted path, then the arguments.
std::vector<wchar_t> CommandLine(const CString& path, const CString& arguments)
{
  CString line;
  line.Format(L"\"%s\"", path.GetString());
  if (!arguments.IsEmpty())
    line += L" " + arguments;
  std::vector<wchar_t> buffer(line.GetString(), line.GetString() + line.GetLength());
  buffer.push_back(L'\0');
  return buffer;
}

HANDLE Start(const CString& path, const CString& arguments)
{
  std::vector<wchar_t> commandLine = CommandLine(path, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(path.GetString(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return nullptr;
  if (info.hThread)
    CloseHandle(info.hThread);
  return info.hProcess;
}

} // namespace

CCEProcess::CCEProcess()
{
  const MemoryFigures f = ReadMemoryStatus();
  m_memoryLoad = f.load;
  m_totalPhys = f.totalPhys;
  m_availPhys = f.availPhys;
  m_totalVirtual = f.totalVirtual;
  m_availVirtual = f.availVirtual;
}

DWORD CCEProcess::GetPhysicalMemoryUsagePercent() const
{
  return static_cast<DWORD>(m_memoryLoad);
}
DWORD CCEProcess::GetTotalPhysicalMemory(DataRepresentation unit) const
{
  return InUnit(m_totalPhys, unit);
}
DWORD CCEProcess::GetAvailablePhysicalMemory(DataRepresentation unit) const
{
  return InUnit(m_availPhys, unit);
}
DWORD CCEProcess::GetTotalVirtualMemory(DataRepresentation unit) const
{
  return InUnit(m_totalVirtual, unit);
}
DWORD CCEProcess::GetAvailableVirtualMemory(DataRepresentation unit) const
{
  return InUnit(m_availVirtual, unit);
}

void CCEProcess::RefreshProcessList()
{
  m_processes.clear();
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (!snapshot || snapshot == INVALID_HANDLE_VALUE)
    return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process)
      continue;
    CloseHandle(process);
    m_processes.emplace_back(CString(entry.szExeFile), entry.th32ProcessID);
  }
  CloseHandle(snapshot);
}

DWORD CCEProcess::GetProcessID(const CString& exeName) const
{
  CString wanted(exeName);
  wanted.MakeUpper();
  // Programs here usually have no extension while the list shows them with ".exe", as the
  // system expects; a name without extension also finds its ".exe" form.
  const CString withExe = wanted.Find(L'.') < 0 ? wanted + L".EXE" : wanted;
  for (const auto& [name, id] : m_processes) {
    CString listed(name);
    listed.MakeUpper();
    if (listed == wanted || listed == withExe)
      return id;
  }
  return 0xFFFFFFFFu;
}

HANDLE CCEProcess::GetHandle(const CString& exeName)
{
  RefreshProcessList();
  const DWORD id = GetProcessID(exeName);
  return id == 0xFFFFFFFFu ? nullptr : OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
}

bool CCEProcess::IsRunning(const CString& path)
{
  RefreshProcessList();
  return GetProcessID(Path::GetPath(path, Path::FILENAME | Path::EXTENSION)) != 0xFFFFFFFFu;
}

bool CCEProcess::IsRunning(HANDLE process)
{
  DWORD code = 0;
  return GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
}

bool CCEProcess::StartProcess(const CString& path, process_ErrorCodes* err, const CString& arguments)
{
  process_ErrorCodes result = PROCESS_DONE;
  bool started = false;
  if (path.IsEmpty() || !CFilePath::FileExists(path)) {
    result = PROCESS_FAILED;
  } else if (IsRunning(path)) {
    result = PROCESS_ALREADY_RUNNING;
  } else {
    HANDLE process = Start(path, arguments);
    started = process != nullptr;
    if (process)
      CloseHandle(process);
  }
  if (err)
    *err = result;
  return started;
}

bool CCEProcess::TerminateProcess(const CString& exeName, process_ErrorCodes* err)
{
  if (err)
    *err = PROCESS_DONE;
  if (!exeName.IsEmpty()) {
    HANDLE process = GetHandle(exeName);
    if (process) {
      const bool ended = ::TerminateProcess(process, 0) != FALSE;
      CloseHandle(process);
      return ended;
    }
  }
  if (err)
    *err = PROCESS_FAILED;
  return false;
}

bool CCEProcess::TerminateProcess(const CString& exeName, int& result)
{
  process_ErrorCodes err = PROCESS_DONE;
  const bool ended = TerminateProcess(exeName, &err);
  result = err;
  return ended;
}

bool CCEProcess::TerminateProcess(HANDLE process, process_ErrorCodes* err)
{
  if (err)
    *err = PROCESS_FAILED;
  const bool ended = ::TerminateProcess(process, 0) != FALSE;
  if (ended && err)
    *err = PROCESS_DONE;
  CloseHandle(process);
  return ended;
}

DWORD GetPhysicalMemoryUsagePercent()
{
  return static_cast<DWORD>(ReadMemoryStatus().load);
}
DWORD GetTotalPhysicalMemory(DataRepresentation unit)
{
  return InUnit(ReadMemoryStatus().totalPhys, unit);
}
DWORD GetAvailablePhysicalMemory(DataRepresentation unit)
{
  return InUnit(ReadMemoryStatus().availPhys, unit);
}
DWORD GetTotalVirtualMemory(DataRepresentation unit)
{
  return InUnit(ReadMemoryStatus().totalVirtual, unit);
}
DWORD GetAvailableVirtualMemory(DataRepresentation unit)
{
  return InUnit(ReadMemoryStatus().availVirtual, unit);
}

HANDLE LaunchApplication(const CString& path, const CString& arguments)
{
  CString line;
  line.Format(L"Launching application: %s %s\n", path.GetString(), arguments.GetString());
  DebugOutput(line);
  return Start(path, arguments);
}

void TerminateApplication(HANDLE process)
{
  if (CCEProcess::IsRunning(process))
    ::TerminateProcess(process, 0);
}

HANDLE OpenMessageQueue(const CString&)
{
  return INVALID_HANDLE_VALUE;
}

void CloseMessageQueue(HANDLE) {}

CString ReadMessageQueue(HANDLE, DWORD)
{
  return CString();
}

} // namespace qelv_util
