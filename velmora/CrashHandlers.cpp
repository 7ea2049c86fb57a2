/*
 * Turns a fatal error into one report on disk and one line on stderr. Installation stores the
 * report base in a fixed buffer and registers three entry points: the exception filter, the
 * SIGABRT handler and the terminate handler. All of them meet in WriteReport, which builds the
 * dated path, has the report written and prints the outcome. Text is put together in fixed
 * buffers, as the heap may be damaged by the time a handler runs.
 */
#include "velmora/CrashHandlers.h"

#include "platform/base/CodePage.h"
#include "platform/base/Module.h"
#include "platform/base/Path.h"
#include "velmora/SeException.h"

#include <csignal>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

namespace {

// The report base in UTF-8, set at installation so that the handlers allocate nothing.
char g_reportBase[4096] = "";

// UTC fields of a time in seconds since 1970, without the C library's time zone state.
void UtcFields(long long seconds, int& year, int& month, int& day, int& hour, int& minute, int& second)
{
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  // Division truncates towards zero, so a time before 1970 needs a borrow: -1 second becomes day
  // -1 with 86399 seconds left, 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  hour = static_cast<int>(rest / 3600);
  minute = static_cast<int>(rest % 3600 / 60);
  second = static_cast<int>(rest % 60);
  // Civil date from a day count (proleptic Gregorian calendar).
  days += 719468;
  // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
  // days. Day 0 of 1970 becomes 719468: era 4, year 369 of it, day 306, which comes out as 1
  // January 1970.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a year that began the previous March, so they belong to the next
  // calendar year.
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// "<base>_YYYYMMDDhhmmss.dmp" for now, into a fixed buffer.
void ReportPathNow(char* path, std::size_t size)
{
  int year, month, day, hour, minute, second;
  UtcFields(static_cast<long long>(std::time(nullptr)), year, month, day, hour, minute, second);
  // The append helpers continue an existing string, so the buffer must start out terminated.
  path[0] = '\0';
  platform::AppendText(path, size, g_reportBase);
  platform::AppendText(path, size, "_");
  platform::AppendDecimal(path, size, static_cast<unsigned>(year), 4);
  for (int v : {month, day, hour, minute, second})
    platform::AppendDecimal(path, size, static_cast<unsigned>(v), 2);
  platform::AppendText(path, size, ".dmp");
}

void TellOutcome(bool saved, const char* path)
{
  // The stored base has at most 4063 characters and the suffix adds 19, so path and message fit in
  // 4200.
  char text[4200] = "";
  platform::AppendText(text, sizeof text, saved ? "Saved dump file to '" : "Failed to create dump file '");
  platform::AppendText(text, sizeof text, path);
  platform::AppendText(text, sizeof text, "'\n");
  std::size_t n = 0;
  while (text[n])
    ++n;
  std::fwrite(text, 1, n, stderr); // unbuffered stream: one write
}

void WriteReport(const char* headline, const EXCEPTION_POINTERS* pointers, const void* handlerFrame)
{
  // With no base stored nothing is written or printed, but the callers still end as usual.
  if (!g_reportBase[0])
    return;
  char path[4200];
  ReportPathNow(path, sizeof path);
  TellOutcome(platform::WriteCrashReport(path, headline, pointers, handlerFrame), path);
}

// The abort signal hands its context on, so that the report shows the aborting thread from
// the abort on rather than from inside this handler.
void AbortHandler(int sig, siginfo_t* info, void* uc)
{
  CONTEXT context{};
  context.Signal = sig;
  context.SignalCode = info ? info->si_code : 0;
  context.SignalContext = uc;
  EXCEPTION_POINTERS pointers{nullptr, &context};
  WriteReport("Unhandled Exception", &pointers, nullptr);
  // _Exit runs no atexit functions or static destructors, which could fail again in a broken
  // process.
  std::_Exit(1);
}

} // namespace

CString CrashReportBase(const CString& executablePath)
{
  int slash = executablePath.ReverseFind(L'/');
  const int backslash = executablePath.ReverseFind(L'\\');
  if (backslash > slash)
    slash = backslash;
  // The dot must come after the last separator: "/opt/a.b/prog" has its only dot in a folder name
  // and is returned whole.
  const int dot = executablePath.ReverseFind(L'.');
  return dot > slash ? executablePath.Left(dot) : executablePath;
}

CString CrashReportPath(const CString& base, const SYSTEMTIME& utc)
{
  CString path;
  path.Format(L"%s_%04d%02d%02d%02d%02d%02d.dmp", static_cast<LPCWSTR>(base), utc.wYear, utc.wMonth, utc.wDay,
              utc.wHour, utc.wMinute, utc.wSecond);
  return path;
}

void InstallCrashHandlers()
{
  wchar_t path[MAX_PATH + 1] = {};
  // A truncated path returns the full buffer size, MAX_PATH + 1, so it is told apart from one that
  // fits and gives an empty base.
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  InstallCrashHandlers(n > 0 && n <= MAX_PATH ? CrashReportBase(path) : CString());
}

void InstallCrashHandlers(const CString& reportBase)
{
  g_reportBase[0] = '\0';
  const std::string base = reportBase.IsEmpty() ? std::string() : platform::MapPath(static_cast<LPCWSTR>(reportBase));
  // The 32 spare characters cover the 19 of "_YYYYMMDDhhmmss.dmp"; a longer base is dropped, not
  // cut, which turns reports off.
  if (base.size() + 32 < sizeof g_reportBase)
    platform::AppendText(g_reportBase, sizeof g_reportBase, base.c_str());
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  ::SetUnhandledExceptionFilter(&WriteMiniDump);
  struct sigaction action{};
  action.sa_sigaction = &AbortHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGABRT, &action, nullptr);
  std::set_terminate(&ThrowFatalError);
}

void ThrowFatalError()
{
  // The report starts at the frame that called this handler (the run-time's terminate).
  WriteReport("Unhandled Exception", nullptr, __builtin_frame_address(0));
  // Calling abort here would raise SIGABRT and send a second report through AbortHandler.
  std::_Exit(1);
}

LONG WriteMiniDump(EXCEPTION_POINTERS* pointers)
{
  char headline[160] = "";
  if (pointers && pointers->ExceptionRecord)
    FormatSeExceptionMessage(headline, sizeof headline, pointers->ExceptionRecord->ExceptionCode,
                             pointers->ExceptionRecord->ExceptionAddress);
  WriteReport(headline, pointers, nullptr);
  return EXCEPTION_EXECUTE_HANDLER;
}
