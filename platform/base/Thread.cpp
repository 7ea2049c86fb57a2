/*
 * Runs Windows-style threads on POSIX threads and keeps the thread-local slots. A thread's state
 * sits in a ThreadObject shared by its handles and the running thread, and changes are announced
 * through the wait lock and its condition. CreateThread starts ThreadEntry and sleeps until the
 * new thread has published its id; ThreadEntry then holds back while the suspend count is above
 * zero, calls the start routine, and leaves through EndMark, which signals the object. Threads
 * started elsewhere get an object on first use, ended by a thread-local destructor. The slots
 * stand apart, with a lock of their own and a generation number per slot.
 */
#include "platform/base/Thread.h"
#include "platform/base/CrashReport.h"
#include "platform/base/WaitLock.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// The calling thread's id, asked of the system once per thread: critical sections, mutex owners
// and the window manager ask for it on every entry. A forked child's one thread has an id of its
// own, so the child forgets the copy it inherited.
thread_local DWORD t_threadId = 0;

// Registered below as the child handler of fork, so it runs in the child's only thread and clears
// that thread's copy.
void ForgetThreadIdInChild()
{
  t_threadId = 0;
}

// The initialiser is here for its effect: it registers the handler while the program's statics are
// set up.
const int g_forgetInChild = pthread_atfork(nullptr, nullptr, &ForgetThreadIdInChild);

class ThreadObject final : public KernelObject {
public:
  ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD suspendCount)
      : m_start(start), m_parameter(parameter), m_suspendCount(suspendCount)
  {
  }
  // A thread that this layer did not start (the main thread, library threads).
  explicit ThreadObject(DWORD id) : m_id(id), m_started(true) {}

  // Adopted threads and failed creations have m_joinable false, since this layer holds no pthread
  // to join for them. Otherwise letting go of the last reference from another thread blocks until
  // the thread has finished, so that reference must not be dropped while holding the wait lock,
  // which the ending thread needs.
  ~ThreadObject() override
  {
    if (!m_joinable)
      return;
    // The thread released its own object (its last handle was closed before it ended): nothing
    // will join it, so it cleans up after itself. A list joined later missed the threads that
    // ended after the process's exit had joined it, which stayed joinable for good.
    if (pthread_equal(m_thread, pthread_self()))
      pthread_detach(m_thread);
    else
      pthread_join(m_thread, nullptr);
  }

  bool IsWaitable() const override { return true; }
  // m_ended is never cleared again, so a finished thread satisfies any number of waits.
  bool IsSignalledLocked() const override { return m_ended; }

  // Everything below is guarded by the wait lock.
  LPTHREAD_START_ROUTINE m_start = nullptr;
  LPVOID m_parameter = nullptr;
  DWORD m_suspendCount = 0;
  // Zero until the new thread has stored its id; CreateThread waits for that change.
  DWORD m_id = 0;
  DWORD m_exitCode = STILL_ACTIVE;
  // The code the thread will end with. It is kept apart from m_exitCode until EndMark publishes it
  // together with m_ended.
  DWORD m_pendingExit = 0;
  bool m_started = false;
  bool m_ended = false;
  int m_priority = THREAD_PRIORITY_NORMAL;
  pthread_t m_thread{};
  bool m_joinable = false;
};

// Weak, because ThreadEntry's local reference is the one that keeps a running thread's object
// alive.
thread_local std::weak_ptr<ThreadObject> t_current;

// Marks a thread ended (exit code and signalled state) when it leaves, by return or by
// unwinding from ExitThread.
struct EndMark {
  explicit EndMark(ThreadObject& o) : object(o) {}
  ~EndMark()
  {
    AbandonMutexesOfCallingThread();
    std::lock_guard<std::mutex> lock(WaitLock());
    // Code and flag change under one lock, so a waiter woken by the end of the thread reads the
    // final exit code.
    object.m_exitCode = object.m_pendingExit;
    object.m_ended = true;
    NotifyWaitersLocked();
  }
  ThreadObject& object;
};

// Keeps the thread object of a thread this layer did not start; ends it with the thread.
struct AdoptedThread {
  std::shared_ptr<ThreadObject> object;
  ~AdoptedThread()
  {
    // An adopted thread ends with code 0 unless ExitThread stored another one.
    if (object)
      EndMark mark(*object);
  }
};
thread_local AdoptedThread t_adopted;

void WaitWhileSuspended(ThreadObject& self)
{
  std::unique_lock<std::mutex> lock(WaitLock());
  // The wait gives up the lock while it sleeps, which lets ResumeThread lower the count and wake
  // it.
  WaitCondition().wait(lock, [&] { return self.m_suspendCount == 0; });
}

extern "C" void* ThreadEntry(void* arg)
{
  // The holder carries a counted reference through the void pointer of pthread_create. The new
  // thread takes the reference over and frees the holder.
  auto* holder = static_cast<std::shared_ptr<ThreadObject>*>(arg);
  std::shared_ptr<ThreadObject> self = std::move(*holder);
  delete holder;
  t_current = self;
  // With fault handlers installed every thread gets a stack to report a stack overflow on.
  if (FaultHandlersInstalled())
    EnsureAlternateSignalStack();
  {
    std::unique_lock<std::mutex> lock(WaitLock());
    self->m_id = GetCurrentThreadId();
    NotifyWaitersLocked();
  }
  WaitWhileSuspended(*self);
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    self->m_started = true;
  }
  // Declared after self and so destroyed before it: the object is still alive when it is marked
  // ended. Dropping self afterwards may destroy the object on its own thread, the case in which
  // the destructor detaches.
  EndMark mark(*self);
  self->m_pendingExit = self->m_start(self->m_parameter);
  return nullptr;
}

// The pseudo-handle means whichever thread asks, so it is resolved to the caller's own object and
// not looked up. On failure the last error is already set, and callers only return their failure
// value.
std::shared_ptr<ThreadObject> ResolveThread(HANDLE h)
{
  std::shared_ptr<ThreadObject> object;
  if (h == GetCurrentThread())
    object = std::static_pointer_cast<ThreadObject>(CurrentThreadObject());
  else
    object = LookupHandleAs<ThreadObject>(h);
  if (!object)
    SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Accepts -15, -2 to 2 and 15; a value between the groups, such as 3, is refused.
bool ValidPriority(int p)
{
  return p == THREAD_PRIORITY_IDLE || p == THREAD_PRIORITY_TIME_CRITICAL ||
         (p >= THREAD_PRIORITY_LOWEST && p <= THREAD_PRIORITY_HIGHEST);
}

// ---- thread-local storage ----

constexpr DWORD kTlsSlots = 1088;

// Allocating and freeing each add one to a slot's generation. A value stored under generation 1
// goes stale when the slot is freed (2) and stays stale when it is allocated again (3), so no
// other thread's table has to be visited.
struct TlsTable {
  std::mutex lock;
  std::vector<std::uint64_t> generation = std::vector<std::uint64_t>(kTlsSlots, 0); // odd = in use
};

TlsTable& Tls()
{
  static TlsTable table;
  return table;
}

struct TlsValue {
  std::uint64_t generation = 0;
  LPVOID value = nullptr;
};
// Grows only as far as the highest slot this thread has set.
thread_local std::vector<TlsValue> t_tls;

std::uint64_t SlotGeneration(DWORD index)
{
  TlsTable& t = Tls();
  std::lock_guard<std::mutex> lock(t.lock);
  return t.generation[index];
}

} // namespace

std::shared_ptr<KernelObject> CurrentThreadObject()
{
  if (auto current = t_current.lock())
    return current;
  if (!t_adopted.object)
    t_adopted.object = std::make_shared<ThreadObject>(GetCurrentThreadId());
  return t_adopted.object;
}

} // namespace platform

using platform::ThreadObject;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId)
{
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<ThreadObject>(start, parameter, (flags & CREATE_SUSPENDED) ? 1u : 0u);
  auto* holder = new std::shared_ptr<ThreadObject>(object);
  std::unique_lock<std::mutex> lock(platform::WaitLock());
  // The wait lock is held across the start. The new thread stops at its first use of that lock
  // until the wait below releases it, so m_thread and m_joinable are set before it can end. If the
  // start fails, no thread took the holder and it is deleted here.
  const int err = pthread_create(&object->m_thread, nullptr, platform::ThreadEntry, holder);
  if (err != 0) {
    delete holder;
    SetLastError(err == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : platform::ErrorFromErrno(err));
    return nullptr;
  }
  object->m_joinable = true;
  // The id is published before the suspend count is looked at, so this returns for a
  // CREATE_SUSPENDED thread too.
  platform::WaitCondition().wait(lock, [&] { return object->m_id != 0; });
  if (threadId)
    *threadId = object->m_id;
  lock.unlock();
  // The thread may have ended by now; the local reference has kept its object, and the handle
  // still gives the exit code.
  return platform::RegisterHandle(object);
}

std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned(__stdcall* start)(void*),
                              void* arg, unsigned flags, unsigned* threadId)
{
  DWORD id = 0;
  HANDLE h = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize, start, arg, flags, &id);
  if (h && threadId)
    *threadId = id;
  return reinterpret_cast<std::uintptr_t>(h);
}

void _endthreadex(unsigned exitCode)
{
  ExitThread(exitCode);
}

void ExitThread(DWORD exitCode)
{
  if (auto current = platform::t_current.lock()) {
    std::lock_guard<std::mutex> lock(platform::WaitLock());
    current->m_pendingExit = exitCode;
  } else if (platform::t_adopted.object) {
    std::lock_guard<std::mutex> lock(platform::WaitLock());
    platform::t_adopted.object->m_pendingExit = exitCode;
  }
  // The lock must be free by now, because the unwinding runs EndMark, which takes it. For an
  // adopted thread the thread-local destructor does that work.
  pthread_exit(nullptr);
}

DWORD GetCurrentThreadId()
{
  if (platform::t_threadId == 0)
    platform::t_threadId = static_cast<DWORD>(gettid());
  return platform::t_threadId;
}

HANDLE GetCurrentThread()
{
  return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

DWORD GetThreadId(HANDLE thread)
{
  auto object = platform::ResolveThread(thread);
  if (!object)
    return 0;
  std::lock_guard<std::mutex> lock(platform::WaitLock());
  return object->m_id;
}

// A thread that ended with code 259 reads like a running one; only a wait on the handle tells them
// apart.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
  auto object = platform::ResolveThread(thread);
  if (!object || !exitCode)
    return FALSE;
  std::lock_guard<std::mutex> lock(platform::WaitLock());
  *exitCode = object->m_ended ? object->m_exitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
  auto object = platform::ResolveThread(thread);
  if (!object)
    return FALSE;
  if (!platform::ValidPriority(priority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(platform::WaitLock());
  object->m_priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
  auto object = platform::ResolveThread(thread);
  if (!object)
    return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard<std::mutex> lock(platform::WaitLock());
  return object->m_priority;
}

DWORD SuspendThread(HANDLE thread)
{
  auto object = platform::ResolveThread(thread);
  if (!object)
    return static_cast<DWORD>(-1);
  DWORD previous;
  bool self;
  {
    std::lock_guard<std::mutex> lock(platform::WaitLock());
    previous = object->m_suspendCount++;
    self = object->m_id == GetCurrentThreadId() && !object->m_ended;
  }
  // Done after the lock is released, since the wait takes it again. The call returns once another
  // thread has resumed this one.
  if (self)
    platform::WaitWhileSuspended(*object);
  return previous;
}

DWORD ResumeThread(HANDLE thread)
{
  auto object = platform::ResolveThread(thread);
  if (!object)
    return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> lock(platform::WaitLock());
  const DWORD previous = object->m_suspendCount;
  // A count of zero stays zero. A thread created suspended and suspended once more has count 2:
  // the first resume returns 2 and wakes nobody, the second returns 1 and lets it run.
  if (previous > 0 && --object->m_suspendCount == 0)
    platform::NotifyWaitersLocked();
  return previous;
}

BOOL TerminateThread(HANDLE thread, DWORD)
{
  if (!platform::ResolveThread(thread))
    return FALSE;
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL SwitchToThread()
{
  sched_yield();
  return TRUE;
}

DWORD TlsAlloc()
{
  platform::TlsTable& t = platform::Tls();
  std::lock_guard<std::mutex> lock(t.lock);
  for (DWORD i = 0; i < platform::kTlsSlots; ++i) {
    if ((t.generation[i] & 1) == 0) {
      ++t.generation[i];
      return i;
    }
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

LPVOID TlsGetValue(DWORD index)
{
  if (index >= platform::kTlsSlots) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  if (index >= platform::t_tls.size())
    return nullptr;
  const platform::TlsValue& v = platform::t_tls[index];
  // A slot that is free or was never set gives null with last error 0, not a failure.
  return v.generation == platform::SlotGeneration(index) ? v.value : nullptr;
}

BOOL TlsSetValue(DWORD index, LPVOID value)
{
  if (index >= platform::kTlsSlots) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::uint64_t generation = platform::SlotGeneration(index);
  if ((generation & 1) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (index >= platform::t_tls.size())
    platform::t_tls.resize(index + 1);
  // The generation was read before this store. If the slot is freed in between, the value is
  // stored under an outdated number and reads as null.
  platform::t_tls[index] = platform::TlsValue{generation, value};
  return TRUE;
}

// Stored pointers are only forgotten, in all threads at once; what they point to remains the
// caller's to release.
BOOL TlsFree(DWORD index)
{
  platform::TlsTable& t = platform::Tls();
  std::lock_guard<std::mutex> lock(t.lock);
  if (index >= platform::kTlsSlots || (t.generation[index] & 1) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ++t.generation[index];
  return TRUE;
}
