// Starting, finding and ending other programs by executable name, and the computer's memory
// status. The sensor library uses it to find, start and stop the location service program.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <utility>
#include <vector>

namespace qelv_util {

// Unit of the memory figures; any other value gives bytes.
enum DataRepresentation { DR_BYTES = 0, DR_KILOBYTES = 1, DR_MEGABYTES = 2 };

// Outcome of the start and terminate operations.
enum process_ErrorCodes {
  PROCESS_ALREADY_RUNNING = 0,
  // Empty path, missing file, program not running, or termination failed.
  PROCESS_FAILED = 1,
  // Start attempted, or termination done.
  PROCESS_DONE = 2,
};

// Memory figures are computed from the 64-bit status and limited to 32 bits after the unit
// is applied, so that kilobytes and megabytes are exact on machines with more than 4 GB.
class CCEProcess {
public:
  // Takes the memory status once.
  CCEProcess();

  DWORD GetPhysicalMemoryUsagePercent() const;
  DWORD GetTotalPhysicalMemory(DataRepresentation unit) const;
  DWORD GetAvailablePhysicalMemory(DataRepresentation unit) const;
  DWORD GetTotalVirtualMemory(DataRepresentation unit) const;
  DWORD GetAvailableVirtualMemory(DataRepresentation unit) const;

  // Starts the program unless it already runs. The arguments reach the program as its
  // arguments (the command line is the quoted path followed by them).
  bool StartProcess(const CString& path, process_ErrorCodes* err, const CString& arguments);
  // The id of the first listed process with that executable name (case-blind), or 0xFFFFFFFF;
  // searches the list as last refreshed.
  DWORD GetProcessID(const CString& exeName) const;
  // Refreshes the list and opens the process with all access; null when it is not running.
  HANDLE GetHandle(const CString& exeName);
  // Refreshes the list and looks up the file-name part (name and extension) of path.
  bool IsRunning(const CString& path);
  // The process has not ended yet.
  static bool IsRunning(HANDLE process);
  // Ends the first process of that name with exit code 0.
  bool TerminateProcess(const CString& exeName, process_ErrorCodes* err);
  bool TerminateProcess(const CString& exeName, int& result);
  // Ends the process with exit code 0; the handle is closed in every case.
  static bool TerminateProcess(HANDLE process, process_ErrorCodes* err);

  // The process list: (executable file name, process id).
  const std::vector<std::pair<CString, DWORD>>& Processes() const { return m_processes; }
  void RefreshProcessList();

private:
  ULONGLONG m_memoryLoad = 0;
  ULONGLONG m_totalPhys = 0;
  ULONGLONG m_availPhys = 0;
  ULONGLONG m_totalVirtual = 0;
  ULONGLONG m_availVirtual = 0;
  std::vector<std::pair<CString, DWORD>> m_processes;
  CString m_text; // kept for callers; not used here
};

// The same figures from a fresh memory status.
DWORD GetPhysicalMemoryUsagePercent();
DWORD GetTotalPhysicalMemory(DataRepresentation unit);
DWORD GetAvailablePhysicalMemory(DataRepresentation unit);
DWORD GetTotalVirtualMemory(DataRepresentation unit);
DWORD GetAvailableVirtualMemory(DataRepresentation unit);

// Starts the program with the arguments; the process handle, or null on failure.
HANDLE LaunchApplication(const CString& path, const CString& arguments);
// Ends the process with exit code 0 if it is still running.
void TerminateApplication(HANDLE process);

// Message queues do not exist on this platform: opening gives INVALID_HANDLE_VALUE, reading an
// empty text.
HANDLE OpenMessageQueue(const CString& name);
void CloseMessageQueue(HANDLE queue);
CString ReadMessageQueue(HANDLE queue, DWORD timeout);

} // namespace qelv_util
