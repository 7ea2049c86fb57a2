// Kernel synchronisation objects (events, mutexes, semaphores), the wait functions,
// critical sections, and the framework's synchronisation classes.
//
// Unnamed objects live in this process and change state under the shared wait lock of
// Handle.h. Named objects live in POSIX shared memory of the user (one block per name,
// holding a robust process-shared lock and the state), so that a name reaches the same
// object from every process of the user; "Global\" and "Local\" prefixes name the same
// per-user object. Within one process a name always gives the same object. Every process that
// has a name open holds a lock on its block that the kernel drops when the process dies, so an
// object whose holders have all died (killed, crashed, or ended and not yet reaped) is gone: the
// next create starts it afresh and reports no existing object, and an open fails.
//
// Waiting on one named object sleeps on the block's futex and wakes at once. A wait on
// several objects that include a named one re-checks every 5 ms as well, so a change made
// by another process is seen within about 5 ms (changes made in this process wake it at
// once). A named mutex whose owning process dies is abandoned: the next wait gets it with
// WAIT_ABANDONED (found within 50 ms). A pulse of a named auto-reset event releases one
// of the threads waiting at that moment in any process; a waiting process that died during
// its wait still counts as a waiter for that decision.
//
// Alertable waits: no asynchronous procedure calls are queued in this system, so the Ex
// forms behave as the plain ones.
#pragma once

#include "platform/base/Handle.h"
#include "platform/base/Interlocked.h"
#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

#include <cstddef>
#include <string>

#ifndef VELMORA_SECURITY_ATTRIBUTES_DEFINED
#define VELMORA_SECURITY_ATTRIBUTES_DEFINED
// Security descriptors are not modelled; the record is accepted and ignored.
struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
#endif

#ifndef WAIT_OBJECT_0
#define WAIT_OBJECT_0 0x00000000u
#endif
#ifndef WAIT_ABANDONED
#define WAIT_ABANDONED 0x00000080u
#endif
#ifndef WAIT_ABANDONED_0
#define WAIT_ABANDONED_0 0x00000080u
#endif
#ifndef WAIT_IO_COMPLETION
#define WAIT_IO_COMPLETION 0x000000C0u
#endif
#ifndef WAIT_FAILED
#define WAIT_FAILED 0xFFFFFFFFu
#endif
#ifndef MAXIMUM_WAIT_OBJECTS
#define MAXIMUM_WAIT_OBJECTS 64
#endif

// Access rights (accepted and not enforced).
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000u
#endif
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define SEMAPHORE_MODIFY_STATE 0x0002u
#define SEMAPHORE_ALL_ACCESS 0x001F0003u

// ---------------------------------------------------------------------------------------------
// Events, mutexes, semaphores
// ---------------------------------------------------------------------------------------------
// Creation: a new object sets the last error to 0; a named object that exists already is
// returned with ERROR_ALREADY_EXISTS and the creation arguments are ignored; a name held by
// an object of another kind gives null with ERROR_INVALID_HANDLE. Open*: null with
// ERROR_FILE_NOT_FOUND when no such object exists.

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the threads waiting at this moment (an auto-reset event: one of them; a
// manual-reset event: all) and leaves the event non-signalled. Nobody waiting: no effect.
BOOL PulseEvent(HANDLE event);

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCWSTR name);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCSTR name);
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);

// FALSE/null with ERROR_INVALID_PARAMETER for counts out of range; ReleaseSemaphore past
// the maximum gives ERROR_TOO_MANY_POSTS and changes nothing.
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES sa, LONG initialCount, LONG maximumCount, LPCWSTR name);
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES sa, LONG initialCount, LONG maximumCount, LPCSTR name);
HANDLE OpenSemaphoreW(DWORD access, BOOL inherit, LPCWSTR name);
HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
  return CreateEventW(sa, manualReset, initialState, name);
}
inline HANDLE OpenEvent(DWORD access, BOOL inherit, LPCWSTR name)
{
  return OpenEventW(access, inherit, name);
}
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCWSTR name)
{
  return CreateMutexW(sa, initialOwner, name);
}
inline HANDLE OpenMutex(DWORD access, BOOL inherit, LPCWSTR name)
{
  return OpenMutexW(access, inherit, name);
}
inline HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES sa, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
  return CreateSemaphoreW(sa, initialCount, maximumCount, name);
}
inline HANDLE OpenSemaphore(DWORD access, BOOL inherit, LPCWSTR name)
{
  return OpenSemaphoreW(access, inherit, name);
}

// ---------------------------------------------------------------------------------------------
// Waiting
// ---------------------------------------------------------------------------------------------
// Wait-any returns WAIT_OBJECT_0 + the lowest index whose object is signalled; wait-all
// takes every object at once or none. WAIT_ABANDONED_0 + i reports a mutex whose owner ended
// while owning it (the caller owns it now). WAIT_FAILED with ERROR_INVALID_HANDLE for an
// unknown or unwaitable handle, ERROR_INVALID_PARAMETER for a count of 0 or above
// MAXIMUM_WAIT_OBJECTS or, with wait-all, an object given twice.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                               BOOL alertable);

// ---------------------------------------------------------------------------------------------
// Critical sections (recursive; in-process)
// ---------------------------------------------------------------------------------------------
struct CRITICAL_SECTION {
  alignas(16) unsigned char Storage[64]; // the lock, built by InitializeCriticalSection
  LONG LockCount;                        // unused
  LONG RecursionCount;                   // depth of the owner's entries
  HANDLE OwningThread;                   // thread id of the owner as a handle value, or null
  ULONG_PTR SpinCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
using PCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount);
DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

namespace platform {
// Called with the wait lock held by an object that changes state outside this file (a
// thread ending, a process ending): wakes in-process waiters. Same as NotifyWaitersLocked.
void NotifyStateChangedLocked();
// Abandons every mutex the calling thread owns (a thread that ends; called before its
// handle is signalled, so a waiter on both sees the abandonment first).
void AbandonMutexesOfCallingThread();
// The number of threads (of every process, for a named event) inside a wait on an event
// now; 0 for other handles. For diagnostics and for tests that must know a waiter is there.
DWORD EventWaiterCount(HANDLE event);
// The name under /dev/shm (without the leading '/') that a kernel-object name maps to.
std::string SharedObjectName(LPCWSTR name);
// "-<session>" when the environment variable VELMORA_SESSION names one (its letters, digits, '-'
// and '.'), else empty. Every name that one user's copies of a program share carries it: named
// objects and mappings, the temporary folder and the channel a second copy hands its file over
// by. Those are shared only inside one user's session, as they are inside one desktop session
// on the original platform; a session of its own keeps a test's copies of a program apart from
// any other copy of that user.
std::string SessionSuffix();
// The start of every shared name: "velmora-<uid>" + SessionSuffix() + "-".
std::string SharedNamePrefix();
} // namespace platform

// ---------------------------------------------------------------------------------------------
// The framework's synchronisation classes
// ---------------------------------------------------------------------------------------------
class CSyncObject {
public:
  explicit CSyncObject(LPCWSTR name);
  virtual ~CSyncObject();
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;

  operator HANDLE() const { return m_hObject; }
  // TRUE when the wait gives the object (an abandoned mutex counts as given).
  virtual BOOL Lock(DWORD timeout = INFINITE);
  virtual BOOL Unlock() = 0;
  virtual BOOL Unlock(LONG count, LPLONG previous = nullptr);

  HANDLE m_hObject = nullptr;
};

class CSemaphore : public CSyncObject {
public:
  CSemaphore(LONG initialCount = 1, LONG maxCount = 1, LPCWSTR name = nullptr,
             LPSECURITY_ATTRIBUTES sa = nullptr);
  BOOL Unlock() override;
  BOOL Unlock(LONG count, LPLONG previous = nullptr) override;
};

class CMutex : public CSyncObject {
public:
  explicit CMutex(BOOL initiallyOwn = FALSE, LPCWSTR name = nullptr, LPSECURITY_ATTRIBUTES sa = nullptr);
  BOOL Unlock() override;
  using CSyncObject::Unlock;
};

class CEvent : public CSyncObject {
public:
  // `initiallyOwn` is the initial signalled state.
  explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCWSTR name = nullptr,
                  LPSECURITY_ATTRIBUTES sa = nullptr);
  BOOL SetEvent();
  BOOL PulseEvent();
  BOOL ResetEvent();
  BOOL Unlock() override;
  using CSyncObject::Unlock;
};

class CCriticalSection : public CSyncObject {
public:
  CCriticalSection();
  ~CCriticalSection() override;
  operator CRITICAL_SECTION*() { return &m_sect; }
  BOOL Lock();
  // A critical section has no time-out: it waits until entered.
  BOOL Lock(DWORD timeout) override;
  BOOL Unlock() override;
  using CSyncObject::Unlock;

  CRITICAL_SECTION m_sect;
};

class CSingleLock {
public:
  explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
  ~CSingleLock() { Unlock(); }
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;

  BOOL Lock(DWORD timeout = INFINITE);
  BOOL Unlock();
  BOOL Unlock(LONG count, LPLONG previous = nullptr);
  BOOL IsLocked() const { return m_bAcquired; }

private:
  CSyncObject* m_pObject;
  BOOL m_bAcquired = FALSE;
};

class CMultiLock {
public:
  CMultiLock(CSyncObject* objects[], DWORD count, BOOL initialLock = FALSE);
  ~CMultiLock() { Unlock(); }
  CMultiLock(const CMultiLock&) = delete;
  CMultiLock& operator=(const CMultiLock&) = delete;

  // The wait result (WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_TIMEOUT, WAIT_FAILED).
  // The wake mask (messages) is not supported here and is ignored.
  DWORD Lock(DWORD timeout = INFINITE, BOOL waitForAll = TRUE, DWORD wakeMask = 0);
  BOOL Unlock();
  BOOL Unlock(LONG count, LPLONG previous = nullptr);
  BOOL IsLocked(DWORD index) const { return index < m_dwCount && m_bLockedArray[index]; }

private:
  CSyncObject** m_ppObjectArray;
  HANDLE m_hHandles[MAXIMUM_WAIT_OBJECTS] = {};
  BOOL m_bLockedArray[MAXIMUM_WAIT_OBJECTS] = {};
  DWORD m_dwCount;
};
