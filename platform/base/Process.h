// Processes: starting programs, their handles and exit codes, the process snapshot, the
// command line, the environment and the names of the computer and the user.
//
// Starting: `CreateProcess` splits the command line as a Windows program's start-up code
// does (`CommandLineToArgvW` rules) and starts the program with posix_spawn, never through
// a shell. The program is the application name when given (a path, no search), otherwise
// the first word of the command line, searched in the program's folder, the current folder
// and PATH; a name "x.exe" that does not exist also finds "x". The child's argv is the
// split command line (argv[0] is the application name when the command line is empty).
// Console and window flags (CREATE_NO_WINDOW, DETACHED_PROCESS, CREATE_NEW_CONSOLE, the
// priority classes) are accepted and have no effect; CREATE_NEW_PROCESS_GROUP gives the
// child its own process group; CREATE_SUSPENDED is refused (ERROR_NOT_SUPPORTED).
// Standard handles of STARTUPINFO are not passed: the child shares ours.
//
// Handles: a process handle (and the "thread" handle of CreateProcess) is waitable and
// becomes signalled when the process ends. One watcher thread, owned by the layer and
// stopped when the program ends, reaps every child at once, so no child lingers as a
// zombie. The exit code is the child's exit status; after `TerminateProcess` it is the code
// given there; a child killed by another signal reports 128 + the signal number.
// `OpenProcess` opens only processes of the same user (others: ERROR_ACCESS_DENIED); the
// exit code of a process that is not our child is not known to Linux and reads as 0 once
// it ended (or the code given to our own `TerminateProcess`).
//
// Snapshot: the executable file name of a process is the name of its program file as
// Windows shows it: with ".exe" appended when the Linux name has no extension, so that
// "HalvexGeoService.exe" finds the program "HalvexGeoService".
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

#ifndef STILL_ACTIVE
#define STILL_ACTIVE 259
#endif

// Creation flags.
constexpr DWORD DEBUG_PROCESS = 0x00000001;
constexpr DWORD DEBUG_ONLY_THIS_PROCESS = 0x00000002;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD IDLE_PRIORITY_CLASS = 0x00000040;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x00000080;
constexpr DWORD REALTIME_PRIORITY_CLASS = 0x00000100;
constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
constexpr DWORD CREATE_DEFAULT_ERROR_MODE = 0x04000000;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
constexpr DWORD BELOW_NORMAL_PRIORITY_CLASS = 0x00004000;
constexpr DWORD ABOVE_NORMAL_PRIORITY_CLASS = 0x00008000;

// STARTUPINFO flags and the show commands it may carry.
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD STARTF_USESIZE = 0x00000002;
constexpr DWORD STARTF_USEPOSITION = 0x00000004;
constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;

// Process access rights.
constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_CREATE_THREAD = 0x0002;
constexpr DWORD PROCESS_VM_OPERATION = 0x0008;
constexpr DWORD PROCESS_VM_READ = 0x0010;
constexpr DWORD PROCESS_VM_WRITE = 0x0020;
constexpr DWORD PROCESS_DUP_HANDLE = 0x0040;
constexpr DWORD PROCESS_CREATE_PROCESS = 0x0080;
constexpr DWORD PROCESS_SET_INFORMATION = 0x0200;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000
#endif

// Tool-help snapshot contents.
constexpr DWORD TH32CS_SNAPHEAPLIST = 0x00000001;
constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;
constexpr DWORD TH32CS_SNAPTHREAD = 0x00000004;
constexpr DWORD TH32CS_SNAPMODULE = 0x00000008;
constexpr DWORD TH32CS_SNAPMODULE32 = 0x00000010;
constexpr DWORD TH32CS_SNAPALL = 0x0000000F;

constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
#ifndef UNLEN
#define UNLEN 256
#endif

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using STARTUPINFO = STARTUPINFOW;
using LPSTARTUPINFOW = STARTUPINFOW*;
using LPSTARTUPINFOA = STARTUPINFOA*;
using LPSTARTUPINFO = STARTUPINFOW*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

struct PROCESSENTRY32W {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  WCHAR szExeFile[MAX_PATH];
};
using PROCESSENTRY32 = PROCESSENTRY32W;
using LPPROCESSENTRY32W = PROCESSENTRY32W*;
using LPPROCESSENTRY32 = PROCESSENTRY32W*;

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// The ANSI form: UTF-8 texts.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
// The pseudo-handle (HANDLE)-1 that stands for the calling process.
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
DWORD GetProcessId(HANDLE process);
// The full path of the process's program file (Linux names it "path (deleted)" once the file
// is gone: the path alone is given). `*size` holds the buffer's characters on input and the
// path's length without the terminator on success; ERROR_INSUFFICIENT_BUFFER when it is too
// small, ERROR_INVALID_HANDLE for no process handle, ERROR_ACCESS_DENIED when the path cannot
// be read (the process ended, or belongs to another user). `flags` is not used.
BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR name, LPDWORD size);
[[noreturn]] void ExitProcess(UINT exitCode);

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);

// The program's command line, rebuilt from its arguments with Windows quoting.
LPWSTR GetCommandLineW();
// Splits a command line; the array is one block to free with LocalFree (GlobalFree).
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argc);

// Environment: names are looked up exactly, then without regard to case as on Windows.
// Lengths: on success the length without the terminator; when the buffer is too small the
// size needed with it.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
// Replaces each %NAME% by the variable's value (unknown names stay as written). Returns
// the size of the result in characters with the terminator.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);

// The computer name in the NetBIOS form Windows gives: the host name up to its first dot,
// upper case, at most 15 characters. *size: characters with the terminator on input,
// without it on success; the size needed (with it) and ERROR_BUFFER_OVERFLOW otherwise.
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
// The login name. *size counts the terminator both on success and when the buffer is too
// small (ERROR_INSUFFICIENT_BUFFER).
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);

inline BOOL CreateProcess(LPCWSTR a, LPWSTR c, LPSECURITY_ATTRIBUTES p, LPSECURITY_ATTRIBUTES t, BOOL i,
                          DWORD f, LPVOID e, LPCWSTR d, LPSTARTUPINFOW s, LPPROCESS_INFORMATION pi)
{
  return CreateProcessW(a, c, p, t, i, f, e, d, s, pi);
}
inline BOOL Process32First(HANDLE s, LPPROCESSENTRY32W e)
{
  return Process32FirstW(s, e);
}
inline BOOL Process32Next(HANDLE s, LPPROCESSENTRY32W e)
{
  return Process32NextW(s, e);
}
inline LPWSTR GetCommandLine()
{
  return GetCommandLineW();
}
inline DWORD GetEnvironmentVariable(LPCWSTR n, LPWSTR b, DWORD s)
{
  return GetEnvironmentVariableW(n, b, s);
}
inline BOOL SetEnvironmentVariable(LPCWSTR n, LPCWSTR v)
{
  return SetEnvironmentVariableW(n, v);
}
inline DWORD ExpandEnvironmentStrings(LPCWSTR s, LPWSTR d, DWORD n)
{
  return ExpandEnvironmentStringsW(s, d, n);
}
inline BOOL GetComputerName(LPWSTR b, LPDWORD s)
{
  return GetComputerNameW(b, s);
}
inline BOOL GetUserName(LPWSTR b, LPDWORD s)
{
  return GetUserNameW(b, s);
}

namespace platform {

// Splits a command line as CommandLineToArgvW does: the program name ends at the first
// blank or is quoted; then the C runtime rules (2n backslashes before a quote give n and
// toggle quoting, 2n+1 give n and a literal quote, "" inside quotes is a literal quote).
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::wstring QuoteArgument(std::wstring_view argument);
// The same between quotes whatever it holds (QuoteArgument leaves a plain word bare).
std::wstring QuoteArgumentAlways(std::wstring_view argument);
// Joins arguments into a command line (the program name quoted when it holds blanks).
std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments);
// Finds a program as CreateProcess does without an application name; empty when none.
std::string FindProgram(const std::wstring& name);
// Starts a program with the given argv (no shell). Returns the process handle (the caller
// closes it) or null with the last error set. `folder` may be empty.
HANDLE SpawnProgram(const std::string& program, const std::vector<std::string>& argv,
                    const std::string& folder);

} // namespace platform
