/*
 * Exercises the Win32 thread calls on Linux: creation, exit codes, suspend counts, priorities,
 * duplicated handles, abandoned mutexes, thread ids and thread-local slots. The tests start small
 * entry functions and pass them state through the single pointer parameter, often the address of a
 * local. A test therefore has to see the thread's handle signalled before that local goes out of
 * scope. Events act as gates that hold a thread alive while the test looks at it, and exit codes
 * carry results back.
 */
#include "platform/base/Thread.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// State shared between a test and Worker. The counters are atomic because both threads touch them;
// gate is set before the thread starts and only read afterwards.
struct Shared {
  std::atomic<int> runs{0};
  std::atomic<DWORD> id{0};
  // While null, Worker returns at once; otherwise it stays alive until this event is set or five
  // seconds pass.
  HANDLE gate = nullptr;
};

DWORD WINAPI Worker(LPVOID p)
{
  // Records its id and counts the run before it waits, so both are visible while the gate still
  // holds the thread.
  auto* s = static_cast<Shared*>(p);
  s->id = GetCurrentThreadId();
  ++s->runs;
  if (s->gate)
    WaitForSingleObject(s->gate, 5000);
  return 42;
}

TEST(Thread, RunsReturnsItsExitCodeAndSignalsItsHandle)
{
  Shared s;
  // Manual reset and initially unsignalled, so the thread cannot end before SetEvent and the
  // checks of a running thread have a stable subject.
  s.gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, Worker, &s, 0, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(t), id);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  // STILL_ACTIVE is 259, an ordinary number that a thread could also return; Worker returns 42, so
  // the two states stay distinguishable.
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(t, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(s.gate);
  EXPECT_EQ(WaitForSingleObject(t, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(t, 0), static_cast<DWORD>(WAIT_OBJECT_0)); // stays signalled
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  // The same id has to come from three places: the creation call, GetThreadId on the handle, and
  // the thread asking about itself.
  EXPECT_EQ(s.id.load(), id);
  EXPECT_TRUE(CloseHandle(t));
  CloseHandle(s.gate);
}

TEST(Thread, CreatedSuspendedRunsOnlyAfterResume)
{
  Shared s;
  // CREATE_SUSPENDED starts the thread with a suspend count of 1.
  HANDLE t = CreateThread(nullptr, 64 * 1024, Worker, &s, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(s.runs.load(), 0);
  // Suspend and resume both return the count from before the call. Here that gives 1 (count
  // becomes 2), then 2 (becomes 1, still stopped), then 1 (becomes 0, and Worker starts).
  EXPECT_EQ(SuspendThread(t), 1u); // counts: now 2
  EXPECT_EQ(ResumeThread(t), 2u);
  EXPECT_EQ(s.runs.load(), 0);
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(s.runs.load(), 1);
  // Resuming a thread that has ended reports a previous count of 0 and not the failure value,
  // which is all bits set.
  EXPECT_EQ(ResumeThread(t), 0u);
  CloseHandle(t);
}

// Its destructor is the only thing that sets the flag, so a true value proves that the stack was
// unwound.
struct Flag {
  std::atomic<bool>* set;
  ~Flag() { *set = true; }
};

std::atomic<bool> g_unwound{false};

DWORD WINAPI ExitsEarly(LPVOID)
{
  // ExitThread must leave by unwinding for this local to be destroyed; a bare end of the thread
  // would leave g_unwound false.
  Flag f{&g_unwound};
  ExitThread(7);
}

unsigned __stdcall RuntimeEntry(void* p)
{
  // Adds 10 where Worker adds 1, so the total shows which entry function ran.
  static_cast<Shared*>(p)->runs += 10;
  _endthreadex(9);
}

TEST(Thread, ExitThreadUnwindsAndSetsTheExitCode)
{
  HANDLE t = CreateThread(nullptr, 0, ExitsEarly, nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(g_unwound.load());
  CloseHandle(t);

  Shared s;
  unsigned id = 0;
  // The runtime's variant returns the handle as an integer, with 0 for failure. _endthreadex does
  // not close it, so the test does.
  const std::uintptr_t h = _beginthreadex(nullptr, 0, RuntimeEntry, &s, 0, &id);
  ASSERT_NE(h, 0u);
  EXPECT_NE(id, 0u);
  HANDLE th = reinterpret_cast<HANDLE>(h);
  ASSERT_EQ(WaitForSingleObject(th, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  GetExitCodeThread(th, &code);
  EXPECT_EQ(code, 9u);
  EXPECT_EQ(s.runs.load(), 10);
  CloseHandle(th);
}

DWORD WINAPI SignalsWhenDone(LPVOID p)
{
  // The delay gives the creator time to close its handle while the thread is still running.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  SetEvent(static_cast<HANDLE>(p));
  return 0;
}

TEST(Thread, HandleClosedWhileRunningLetsTheThreadFinish)
{
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // No handle to these threads remains after the loop. Closing one must not stop its thread, which
  // still has to reach SetEvent.
  for (int i = 0; i < 8; ++i)
    CloseHandle(CreateThread(nullptr, 0, SignalsWhenDone, done, 0, nullptr));
  EXPECT_EQ(WaitForSingleObject(done, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  // Threads that let go of their own object are joined by a later creation.
  Shared s;
  HANDLE t = CreateThread(nullptr, 0, Worker, &s, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(t);
  CloseHandle(done);
}

struct SelfSuspend {
  HANDLE self = nullptr;
  // Starts at a value that no suspend count here can equal, so reading 0 later proves that the
  // thread stored it.
  std::atomic<DWORD> previous{0xDEAD};
  std::atomic<bool> resumed{false};
};

DWORD WINAPI SuspendsItself(LPVOID p)
{
  auto* s = static_cast<SelfSuspend*>(p);
  // SuspendThread returns only after another thread resumes this one, so neither field changes
  // before that.
  s->previous = SuspendThread(GetCurrentThread());
  s->resumed = true;
  return 0;
}

TEST(Thread, ThreadSuspendingItselfWaitsForResume)
{
  SelfSuspend s;
  HANDLE t = CreateThread(nullptr, 0, SuspendsItself, &s, 0, nullptr);
  // Gives the thread time to stop itself; ResumeThread below expects to find a count of exactly 1.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_FALSE(s.resumed.load());
  EXPECT_EQ(WaitForSingleObject(t, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(s.resumed.load());
  EXPECT_EQ(s.previous.load(), 0u);
  CloseHandle(t);
}

TEST(Thread, TerminateIsRefused)
{
  Shared s;
  s.gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = CreateThread(nullptr, 0, Worker, &s, 0, nullptr);
  // Cleared first so that the code read afterwards can only come from the refused call.
  SetLastError(0);
  EXPECT_FALSE(TerminateThread(t, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  // The refusal must leave the thread intact: it still waits at the gate, and exit code 42 instead
  // of 0 shows it ended by its own return.
  SetEvent(s.gate);
  EXPECT_EQ(WaitForSingleObject(t, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 42u); // ran to its end
  CloseHandle(t);
  CloseHandle(s.gate);
}

TEST(Thread, PriorityIsKeptAndReadBack)
{
  Shared s;
  // Suspended, so the thread cannot end while its priority is changed and read back.
  HANDLE t = CreateThread(nullptr, 0, Worker, &s, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_NORMAL);
  for (int p :
       {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
        THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL}) {
    EXPECT_TRUE(SetThreadPriority(t, p));
    EXPECT_EQ(GetThreadPriority(t), p);
  }
  // These values lie next to the accepted ones, which are -2 to 2 and the two extremes -15 and 15.
  for (int bad : {3, -3, 14, 16, -16}) {
    SetLastError(0);
    EXPECT_FALSE(SetThreadPriority(t, bad)) << bad;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // A refused value leaves the last accepted one in place.
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_TIME_CRITICAL);
  ResumeThread(t);
  WaitForSingleObject(t, 5000);
  CloseHandle(t);

  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
  // Puts the test runner's own thread back to normal for the tests that follow.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  SetLastError(0);
  EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Thread, DuplicatedPseudoHandleIsSignalledWhenThatThreadEnds)
{
  std::atomic<HANDLE> real{nullptr};
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // A std::thread was not made by CreateThread, so it has no handle until it duplicates its own
  // pseudo-handle. The pseudo-handle means "the calling thread", which is why the duplication must
  // run inside the thread.
  std::thread t([&] {
    HANDLE h = nullptr;
    EXPECT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &h, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    real = h;
    WaitForSingleObject(go, 5000);
  });
  while (!real)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(WaitForSingleObject(real, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(real, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  t.join();
  EXPECT_TRUE(CloseHandle(real));
  EXPECT_TRUE(CloseHandle(GetCurrentThread())); // a pseudo-handle: nothing to close
  CloseHandle(go);

  HANDLE copy = nullptr;
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), ev, GetCurrentProcess(), &copy, 0, FALSE,
                              DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));
  // Both handles name one event, so setting it through the copy works although the source handle
  // is gone.
  SetEvent(copy);
  EXPECT_EQ(WaitForSingleObject(copy, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_FALSE(CloseHandle(ev)); // closed by the duplication
  EXPECT_TRUE(CloseHandle(copy));
}

DWORD WINAPI ReturnsParameter(LPVOID p)
{
  return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}

TEST(Thread, WaitAllOnThreadHandles)
{
  HANDLE hs[4];
  // Parameters 1 to 4 give distinct exit codes, none equal to the 0 that code starts with.
  for (int i = 0; i < 4; ++i)
    hs[i] = CreateThread(nullptr, 0, ReturnsParameter, reinterpret_cast<LPVOID>(std::uintptr_t(i + 1)), 0,
                         nullptr);
  EXPECT_EQ(WaitForMultipleObjects(4, hs, TRUE, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  for (int i = 0; i < 4; ++i) {
    DWORD code = 0;
    GetExitCodeThread(hs[i], &code);
    EXPECT_EQ(code, static_cast<DWORD>(i + 1));
    CloseHandle(hs[i]);
  }
}

DWORD WINAPI TakesMutex(LPVOID p)
{
  // Takes the mutex without waiting and ends while owning it; the wait result travels back as the
  // exit code.
  return WaitForSingleObject(static_cast<HANDLE>(p), 0);
}

TEST(Thread, MutexIsAbandonedBeforeTheEndingThreadIsSignalled)
{
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE t = CreateThread(nullptr, 0, TakesMutex, m, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  // Starts at 1 because the expected WAIT_OBJECT_0 is 0.
  DWORD code = 1;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, static_cast<DWORD>(WAIT_OBJECT_0));
  // The zero timeout checks the order: once the thread's handle is signalled, the mutex must
  // already be abandoned. An abandoned wait still grants ownership, hence the release.
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_ABANDONED_0));
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(t);
  CloseHandle(m);
}

// The id is asked of the system once per thread and kept; it must stay the system's id, also for
// the one thread of a forked child (which inherits the parent thread's copy) and as the owner a
// critical section records.
TEST(Thread, CurrentIdIsTheSystemsOwnAlsoInAForkedChild)
{
  const DWORD parent = GetCurrentThreadId();
  EXPECT_EQ(parent, static_cast<DWORD>(gettid()));
  EXPECT_EQ(GetCurrentThreadId(), parent);
  std::atomic<DWORD> other{0};
  std::thread([&] {
    // Zero reports a mismatch to the outer thread, since no thread has id 0.
    other = GetCurrentThreadId() == static_cast<DWORD>(gettid()) ? GetCurrentThreadId() : 0;
  }).join();
  EXPECT_NE(other.load(), 0u);
  EXPECT_NE(other.load(), parent);

  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(cs.OwningThread), static_cast<ULONG_PTR>(parent));
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports through its exit code and leaves with _exit, so it neither runs the
    // remaining tests nor the parent's exit handlers.
    const DWORD own = GetCurrentThreadId();
    ::_exit(own == static_cast<DWORD>(gettid()) && own != parent ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child kept its parent's thread id";
}

TEST(ThreadLocalStorage, ValuesArePerThreadAndClearedByReallocation)
{
  const DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  // A null slot value is legal, so a successful read must reset the last error; otherwise null
  // could not be told from failure.
  SetLastError(123);
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  int mine = 0, theirs = 0;
  EXPECT_TRUE(TlsSetValue(slot, &mine));
  std::thread([&] {
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    TlsSetValue(slot, &theirs);
    EXPECT_EQ(TlsGetValue(slot), &theirs);
  }).join();
  EXPECT_EQ(TlsGetValue(slot), &mine);
  EXPECT_TRUE(TlsFree(slot));
  EXPECT_FALSE(TlsFree(slot));
  EXPECT_FALSE(TlsSetValue(slot, &mine));
  const DWORD again = TlsAlloc();
  ASSERT_EQ(again, slot); // the lowest free slot
  // The slot held &mine when it was freed, so null here shows that reallocation clears old values.
  EXPECT_EQ(TlsGetValue(again), nullptr);
  TlsFree(again);
  SetLastError(0);
  EXPECT_EQ(TlsGetValue(5000), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
