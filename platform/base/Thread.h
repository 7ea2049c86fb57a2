// Threads: creation, exit codes, priorities, suspension, thread-local storage.
//
// A thread handle is waitable and becomes signalled when the thread ends. The thread
// object lives while a handle or the running thread holds it; the thread is joined when
// the last of them lets go (by a later CreateThread or at process exit when the thread
// itself let go last), so no thread is ever left detached.
//
// Differences from Windows, because POSIX threads cannot be stopped from outside:
//  - SuspendThread of another thread only counts; the thread really waits only while it
//    has not started yet (CREATE_SUSPENDED) or when it suspends itself.
//  - TerminateThread is refused: FALSE with ERROR_NOT_SUPPORTED. Threads end by returning
//    or by ExitThread.
//  - Priorities are kept as hints and read back; the scheduler is not asked.
#pragma once

#include "platform/base/Handle.h"
#include "platform/base/Process.h" // CREATE_SUSPENDED, GetCurrentProcess
#include "platform/base/Sync.h"
#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <memory>

#ifndef WINAPI
#define WINAPI
#endif
#ifndef __stdcall
#define __stdcall
#endif

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

#ifndef STILL_ACTIVE
#define STILL_ACTIVE 259
#endif
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
#define TLS_MINIMUM_AVAILABLE 64

#ifndef DUPLICATE_CLOSE_SOURCE
#define DUPLICATE_CLOSE_SOURCE 0x00000001u
#define DUPLICATE_SAME_ACCESS 0x00000002u
#endif

// The stack size is left to the system. Flags: CREATE_SUSPENDED.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// The C runtime's form: the handle as an integer, 0 on failure.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned(__stdcall* start)(void*),
                              void* arg, unsigned flags, unsigned* threadId);
[[noreturn]] void _endthreadex(unsigned exitCode);
// Ends the calling thread; its exit code becomes `exitCode`. Destructors of the thread's
// frames run (the thread unwinds).
[[noreturn]] void ExitThread(DWORD exitCode);

// Thread ids are the system's thread ids (unique among the threads running on the machine).
DWORD GetCurrentThreadId();
// The pseudo-handle (HANDLE)-2 for the calling thread; DuplicateHandle makes a real one.
HANDLE GetCurrentThread();
DWORD GetThreadId(HANDLE thread);
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// The previous suspend count, or (DWORD)-1 with ERROR_INVALID_HANDLE.
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
BOOL SwitchToThread();

DWORD TlsAlloc();
// A slot's value for the calling thread (null until set after the slot was allocated);
// sets the last error to 0 on success so that a null value can be told from a failure.
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);
BOOL TlsFree(DWORD index);

namespace platform {
// The thread object of the calling thread (threads not made by CreateThread get one on
// first use; it is signalled when they end).
std::shared_ptr<KernelObject> CurrentThreadObject();
} // namespace platform
