// Processor faults and the unhandled-exception filter.
//
// SetUnhandledExceptionFilter installs the process's fault handlers: SIGSEGV, SIGBUS,
// SIGFPE and SIGILL run on an alternate signal stack (the installing thread's, and one per
// thread this layer starts afterwards, so a stack overflow is still reported). A fault is
// described as the exception the code knows (EXCEPTION_ACCESS_VIOLATION for SIGSEGV,
// EXCEPTION_INT_DIVIDE_BY_ZERO for an integer division ...), with the faulting instruction
// as its address; the filter is called on the faulting thread, and then the process ends at
// once with exit code 1. Nothing is shown: a signal handler cannot open a window, and the
// program does not go on after a fault, not even in a window procedure. A second thread that
// faults while a report is being written waits for the process to end; a fault inside the
// filter ends the process at once.
//
// WriteCrashReport writes the text report a filter leaves behind. It may be called from the
// filter (it allocates nothing and calls only async-signal-safe functions) and from the
// program's abort and terminate handlers. The report replaces a file of the same name the
// way every writer here does: a temporary beside it, created exclusively and without
// following links, synced and renamed over the target.
//
// The report holds what a post-mortem needs, in text: the failing thread unwound from the
// signal's context (so none of the handler's own frames), its registers and a bounded copy of
// its stack memory; every other thread of the process (id and name from /proc/self/task) with
// its registers, frames and stack, each taken by a dump signal the thread answers into a slot
// made at installation, within a bounded wait ("no answer" past it); every loaded module with
// its load address, path and build id; frames as module + offset, so that a symbol tool finds
// the function of each frame in the module's file. Everything it needs (thread slots, module
// table, the executable's path, the unwinder's first use) is made when the handlers are
// installed; writing a report takes no lock of the C library and formats its own numbers.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

#define EXCEPTION_GUARD_PAGE 0x80000001u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_SINGLE_STEP 0x80000004u
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_INVALID_HANDLE 0xC0000008u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_NONCONTINUABLE_EXCEPTION 0xC0000025u
#define EXCEPTION_INVALID_DISPOSITION 0xC0000026u
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_STACK_CHECK 0xC0000092u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_MAXIMUM_PARAMETERS 15

#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOGPFAULTERRORBOX 0x0002u
#define SEM_NOALIGNMENTFAULTEXCEPT 0x0004u
#define SEM_NOOPENFILEERRORBOX 0x8000u

struct EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  EXCEPTION_RECORD* ExceptionRecord;
  PVOID ExceptionAddress;
  DWORD NumberParameters;
  // For an access violation: [0] 0 (read or unknown), [1] the address that was accessed.
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};
using PEXCEPTION_RECORD = EXCEPTION_RECORD*;

// The state of the faulting thread as far as a report needs it.
struct CONTEXT {
  ULONG_PTR InstructionPointer;
  ULONG_PTR StackPointer;
  int Signal;     // the signal that reported the fault
  int SignalCode; // its si_code
  // The signal's ucontext_t: the report unwinds the thread from it, and reads its registers.
  // Null: the report unwinds from its caller instead.
  const void* SignalContext;
};
using PCONTEXT = CONTEXT*;

struct EXCEPTION_POINTERS {
  PEXCEPTION_RECORD ExceptionRecord;
  PCONTEXT ContextRecord;
};
using PEXCEPTION_POINTERS = EXCEPTION_POINTERS*;
using LPEXCEPTION_POINTERS = EXCEPTION_POINTERS*;

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS*);

// Installs the fault handlers (first call) and makes `filter` the one they call; returns the
// previous filter.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
// The mode is kept and returned by the next call; no box is ever shown here anyway.
UINT SetErrorMode(UINT mode);
UINT GetErrorMode();

namespace platform {

// Gives the calling thread an alternate signal stack (once per thread).
void EnsureAlternateSignalStack();
// Whether a filter was installed (threads then get an alternate stack when they start).
bool FaultHandlersInstalled();

// Writes the report to `path` (UTF-8, a path of this system): `headline` on the first line,
// then, when `info` is given, the exception code, instruction and data addresses and the
// signal; then the process and thread ids and these sections:
//   "Stack of the thread:"  the failing thread: "Thread <tid> "<name>", failing", its
//                           registers, frames ("#n 0x<ip> <module path>+0x<offset>", "?" outside
//                           every module) and "Stack memory from 0x<sp>, <n> bytes:" in hex;
//   "Threads:"              every other thread the same way, or ": no answer" (with ", blocks
//                           the dump signal" when it blocks it and so is not asked);
//   "Modules:"              "0x<load address> <path> build id <hex>" (or "none");
//   "Memory map:"           /proc/self/maps.
// False when the file cannot be written. Async-signal-safe. A report started while another
// thread writes one waits for the process to end with that one.
//
// The failing thread is unwound from `info->ContextRecord->SignalContext` when there is one;
// otherwise from the caller, leaving out every frame at or below `handlerFrame` (a handler
// passes its own __builtin_frame_address(0), so that the report starts at the code that
// failed; null: the frames of the report writer alone are left out).
bool WriteCrashReport(const char* path, const char* headline, const EXCEPTION_POINTERS* info,
                      const void* handlerFrame = nullptr);

// Makes what a report needs (see above) and installs the dump signal the other threads answer.
// Called by the first SetUnhandledExceptionFilter; idempotent.
void PrepareCrashReports();
// How long a report waits for the other threads' answers (default 1000 ms); a test sets it
// small. A thread that does not answer within it is listed as "no answer".
void SetThreadAnswerWait(unsigned milliseconds);
// The real-time signal the report asks the other threads with (valid after preparation).
int ThreadDumpSignal();

// Appends the decimal or hexadecimal form of a number to a text in a fixed buffer; the
// text stays terminated and is cut at the buffer's end. Async-signal-safe, for building
// report names and headlines in a handler.
void AppendText(char* buffer, std::size_t size, const char* text);
void AppendDecimal(char* buffer, std::size_t size, unsigned long long value, int minDigits = 1);
void AppendHex(char* buffer, std::size_t size, unsigned long long value, int minDigits = 1);

} // namespace platform
