// The program's end on a fatal error: a processor fault anywhere, an abort, or a call of the
// runtime's terminate handler (an exception nobody caught, a pure virtual call) writes a text
// report beside the executable and ends the process with exit code 1.
//
// The report is named after the executable's path without its extension, followed by
// "_YYYYMMDDhhmmss.dmp" with the UTC date and time; a second crash in the same second
// replaces the first report. Its first line is the fault's message ("Exception
// ACCESS_VIOLATION (0xc0000005) at address 0x...") or "Unhandled Exception"; then the fault's
// details, the failing thread (from the fault or the abort on, or from the call of the
// terminate handler on: registers, frames as module + offset, stack memory), every other
// thread of the process the same way, the modules with their build ids and the memory map
// (see platform/base/CrashReport.h). The outcome ("Saved dump file to '...'" or a failure
// text) goes to the standard error stream.
#pragma once

#include "platform/base/CrashReport.h"
#include "platform/base/String.h"
#include "platform/base/WinTime.h"

// Installs the handlers: error mode 0x8003, WriteMiniDump as the unhandled-exception filter,
// and ThrowFatalError for the abort signal and the terminate handler. The reports go beside
// the executable, or, with `reportBase` (a path without extension), to that base.
void InstallCrashHandlers();
void InstallCrashHandlers(const CString& reportBase);

// Ends the process after an abort or a terminate call: the report with "Unhandled
// Exception", then exit code 1.
[[noreturn]] void ThrowFatalError();

// The filter: writes the report of a fault; returns EXCEPTION_EXECUTE_HANDLER (1).
LONG WriteMiniDump(EXCEPTION_POINTERS* pointers);

// The report's path for a base (the executable's path without extension) and a UTC time.
CString CrashReportPath(const CString& base, const SYSTEMTIME& utc);
// The base of an executable's path: the path up to the last dot of its file name.
CString CrashReportBase(const CString& executablePath);
