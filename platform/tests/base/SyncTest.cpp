/*
 * Checks Win32-style events, semaphores, mutexes, critical sections, interlocked operations and
 * lock classes on a POSIX system, using GoogleTest. A typical case starts a thread, uses
 * AwaitWaiters to learn that it is inside its wait, signals, then checks both the wait result and
 * the state left in the object. Cases that span processes spawn this same binary again with a role
 * and an object name in its environment; the child runs a single test and reports through its exit
 * status. Names carry the process id and a shared serial, so cases do not meet each other's
 * objects. Last-error codes have to be read directly after the call they belong to, on the thread
 * that made it.
 */
#include "platform/base/Sync.h"
#include "platform/base/Handle.h"
#include "platform/base/Thread.h"
#include "platform/base/WinTime.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of this variable to the program. StartChild copies the list it
// points to.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Closes a handle at the end of a scope.
struct Owned {
  // Takes over the handle: nothing else may close it afterwards.
  explicit Owned(HANDLE handle) : h(handle) {}
  ~Owned()
  {
    // Null when the create call failed; several tests wrap the result without asserting on it
    // first.
    if (h)
      CloseHandle(h);
  }
  // Not copyable, because two owners would close the same handle twice.
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  // Lets an Owned go straight into the API calls and into HANDLE arrays. Such an array holds bare
  // values, so it is usable only while the Owned objects live.
  operator HANDLE() const { return h; }
  HANDLE h;
};

std::wstring UniqueName(const wchar_t* stem)
{
  // One counter serves all stems. In process 1234 the stem "A" gives "A-1234-0" and a following
  // "B" gives "B-1234-1". It is atomic, so threads asking at once still get different numbers.
  static std::atomic<int> serial{0};
  return std::wstring(stem) + L"-" + std::to_wstring(getpid()) + L"-" + std::to_wstring(serial++);
}

// Returns once `n` threads wait on the event (or after 5 s). A thread counts from when it is
// inside its wait, so a signal given afterwards is one it must see.
void AwaitWaiters(HANDLE event, DWORD n)
{
  // The outcome is not passed on: after 5 s the caller simply continues, and its own expectations
  // have to show that the waiters never came. More than `n` waiters also satisfy the condition.
  testsupport::WaitFor([&] { return platform::EventWaiterCount(event) >= n; }, std::chrono::seconds(5),
                       std::chrono::milliseconds(1));
}

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

TEST(Event, WaitTimesOutAfterTheGivenTime)
{
  // Nobody else knows this event and it starts non-signalled, so only the time-out can end the
  // waits below.
  Owned ev(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_NE(ev.h, nullptr);
  // Taken before the wait, so the measured span covers the whole of it. Only the lower bound is
  // checked, as a busy machine may return late but an early return is an error.
  const auto t0 = Clock::now();
  EXPECT_EQ(WaitForSingleObject(ev, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(50));
  EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// One row of the table below: how the event is created, and the results of two zero-time waits in
// a row with no signal between them. The second result tells whether the first wait consumed the
// signal.
struct ResetCase {
  BOOL manual;
  BOOL initial;
  DWORD first;
  DWORD second;
};

TEST(Event, InitialStateAndResetModes)
{
  const ResetCase cases[] = {
      {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT}, // auto-reset: one wait takes it
      {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0}, // manual: stays signalled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "manual " << c.manual << " initial " << c.initial);
    Owned ev(CreateEventW(nullptr, c.manual, c.initial, nullptr));
    EXPECT_EQ(WaitForSingleObject(ev, 0), c.first);
    EXPECT_EQ(WaitForSingleObject(ev, 0), c.second);
    // Whatever state the two waits left, setting and then resetting must succeed and end
    // non-signalled. In the last row the event is still set at this point, so SetEvent must also
    // accept a signalled event.
    EXPECT_TRUE(SetEvent(ev));
    EXPECT_TRUE(ResetEvent(ev));
    EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  }
}

TEST(Event, SetWakesAWaitingThread)
{
  Owned ev(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  // A value that no wait returns here; reading it back below shows that the waiter has not come
  // out of its wait yet.
  std::atomic<DWORD> result{0xDEAD};
  std::thread waiter([&] { result = WaitForSingleObject(ev, 5000); });
  // Without this the set could come before the wait. The auto-reset event would keep the signal
  // and the test would pass without waking a sleeping thread.
  AwaitWaiters(ev, 1);
  EXPECT_EQ(result.load(), 0xDEADu);
  SetEvent(ev);
  waiter.join();
  EXPECT_EQ(result.load(), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // consumed
}

// Starts `n` threads waiting on `h` for up to `ms`; counts those that got it. With `release`, each
// waits on `h` and `release` at once and counts only a wake by `h`: setting `release` then ends
// the waits that `h` did not, without waiting for their time-out.
struct Waiters {
  // The threads capture `this` and count into `woken`, so the object must stay in place until they
  // are joined.
  Waiters(HANDLE h, int n, DWORD ms, HANDLE release = nullptr)
  {
    for (int i = 0; i < n; ++i)
      threads.emplace_back([this, h, ms, release] {
        // With no `release` the second entry is null, and the wait on `h` alone is used instead.
        const HANDLE both[] = {h, release};
        const DWORD got = release ? WaitForMultipleObjects(2, both, FALSE, ms) : WaitForSingleObject(h, ms);
        // Index 0 is `h`. A wake by `release` returns WAIT_OBJECT_0 + 1 and a time-out returns
        // WAIT_TIMEOUT, so neither is counted.
        if (got == WAIT_OBJECT_0)
          ++woken;
      });
  }
  void Join()
  {
    for (auto& t : threads)
      t.join();
    // Makes a second call harmless: after an explicit Join the destructor finds an empty list,
    // where joining a finished std::thread object again would throw.
    threads.clear();
  }
  // A std::thread destroyed while joinable terminates the program, so leaving a test early still
  // has to join here. The tests declare the Waiters after the handles, so the threads end before
  // those handles are closed.
  ~Waiters() { Join(); }
  std::atomic<int> woken{0};
  std::vector<std::thread> threads;
};

// Pulses `ev`, which every one of `w`'s waiters waits on beside `release`, and expects the pulse
// to have released `expected` of them and left the event non-signalled. The others are then let
// go by `release`: a waiter the pulse released but that has not run yet still finds `ev` ready
// first, as a wait on several objects takes the first one ready, so the count is exact.
void ExpectPulseReleases(HANDLE ev, HANDLE release, Waiters& w, int expected)
{
  EXPECT_TRUE(PulseEvent(ev));
  // Lets the expected wakes arrive before `release` is set. It cannot notice surplus ones, since
  // it stops at `expected`; the exact comparison after the join does that.
  EXPECT_TRUE(testsupport::WaitFor([&] { return w.woken.load() >= expected; }, std::chrono::seconds(5),
                                   std::chrono::milliseconds(1)));
  EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // left non-signalled
  // Both callers pass a manual-reset event, so one set ends all the remaining waits. With three
  // waiters on an auto-reset event, one is counted for the pulse and the other two return index 1,
  // leaving the count at 1.
  SetEvent(release);
  // The count is final only once all threads have ended; a late extra wake would still raise it
  // before this returns.
  w.Join();
  EXPECT_EQ(w.woken.load(), expected);
  EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// The expected number is out of the three waiters the test starts.
struct PulseCase {
  BOOL manual;
  int expectedWoken;
};

TEST(Event, PulseReleasesOneWaiterOfAnAutoResetEventAndAllOfAManualOne)
{
  for (const PulseCase c : {PulseCase{FALSE, 1}, PulseCase{TRUE, 3}}) {
    SCOPED_TRACE(c.manual ? "manual" : "auto");
    Owned ev(CreateEventW(nullptr, c.manual, FALSE, nullptr));
    Owned release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Declared after both events, so that on leaving the scope the threads are joined before the
    // handles they wait on are closed.
    Waiters w(ev, 3, 5000, release);
    AwaitWaiters(ev, 3);
    ExpectPulseReleases(ev, release, w, c.expectedWoken);
  }
}

TEST(Event, PulseWithNobodyWaitingIsLost)
{
  for (BOOL manual : {FALSE, TRUE}) {
    Owned ev(CreateEventW(nullptr, manual, FALSE, nullptr));
    // Succeeds although no thread is there to release. Unlike a set, it leaves nothing behind for
    // the wait that follows, whichever reset mode the event has.
    EXPECT_TRUE(PulseEvent(ev));
    EXPECT_EQ(WaitForSingleObject(ev, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    // A pulse of a signalled event resets it.
    SetEvent(ev);
    PulseEvent(ev);
    EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  }
}

TEST(Event, SecondPulseReachesAnotherWaiter)
{
  Owned ev(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  // No release event here: both waits are meant to be ended by pulses. A lost one shows as a count
  // below 2 once the 800 ms have passed.
  Waiters w(ev, 2, 800);
  AwaitWaiters(ev, 2);
  PulseEvent(ev);
  // Follows at once, perhaps before the first released thread has run. It must still go to the
  // waiter that is left and not be spent on the one already released.
  PulseEvent(ev);
  w.Join();
  EXPECT_EQ(w.woken.load(), 2);
}

// ---------------------------------------------------------------------------------------------
// Waiting on several objects
// ---------------------------------------------------------------------------------------------

TEST(WaitMultiple, AnyReturnsTheLowestSignalledIndex)
{
  // All three are manual-reset, so a successful wait changes nothing and the next call sees the
  // same state plus whatever was set in between.
  Owned a(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Owned b(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  Owned c(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  const HANDLE hs[] = {a, b, c};
  // Both b (index 1) and c (index 2) are ready; the lower index is reported. Once a is set as
  // well, the answer moves to index 0.
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 1);
  SetEvent(a);
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0);
  for (HANDLE h : hs)
    ResetEvent(h);
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 30), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(WaitMultiple, AnyWakesWhenAnotherThreadSignals)
{
  Owned a(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  // Starts at zero and stands second, so the wake must come from the release and carry index 1. It
  // also puts two kinds of object into one wait.
  Owned b(CreateSemaphoreW(nullptr, 0, 5, nullptr));
  const HANDLE hs[] = {a, b};
  std::thread t([&] {
    // The semaphore is what gets released, but the waiter count is asked of the event: it is part
    // of the same wait and so shows that the wait has begun.
    AwaitWaiters(a, 1); // the wait below has begun
    ReleaseSemaphore(b, 1, nullptr);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 5000), WAIT_OBJECT_0 + 1);
  t.join();
}

TEST(WaitMultiple, AllTakesEverythingOrNothing)
{
  // Of the three objects only b is not ready: a holds its one unit and the event is set. The first
  // wait therefore fails because of b alone.
  Owned a(CreateSemaphoreW(nullptr, 1, 1, nullptr));
  Owned b(CreateSemaphoreW(nullptr, 0, 1, nullptr));
  Owned ev(CreateEventW(nullptr, FALSE, TRUE, nullptr));
  const HANDLE hs[] = {a, b, ev};
  EXPECT_EQ(WaitForMultipleObjects(3, hs, TRUE, 30), static_cast<DWORD>(WAIT_TIMEOUT));
  // Nothing was taken by the failed wait.
  LONG previous = -1;
  // A release doubles as a probe. Had the failed wait kept the unit, the count would be 0 and this
  // release would succeed; refusal shows the count is still at its maximum of 1.
  EXPECT_FALSE(ReleaseSemaphore(a, 1, &previous)); // still full
  std::thread t([&] {
    AwaitWaiters(ev, 1); // the wait below has begun
    ReleaseSemaphore(b, 1, nullptr);
  });
  // Nothing signals a or ev again, so this can succeed only if the failed wait left both as they
  // were. A completed wait for all reports WAIT_OBJECT_0 and no particular index.
  EXPECT_EQ(WaitForMultipleObjects(3, hs, TRUE, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  t.join();
  // The successful wait must have taken each object: both semaphores are at 0 and the auto-reset
  // event is reset.
  for (HANDLE h : hs)
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(WaitMultiple, CompetingAllWaitsNeverTakeHalf)
{
  // Two threads each need {shared, own}; the shared semaphore has one unit, so at any time
  // only one of them can hold it, and the other's own semaphore must stay untouched.
  Owned shared(CreateSemaphoreW(nullptr, 1, 1, nullptr));
  // A maximum of 100 leaves room for all 50 releases, even if they come before the worker has made
  // its first wait.
  Owned own1(CreateSemaphoreW(nullptr, 0, 100, nullptr));
  Owned own2(CreateSemaphoreW(nullptr, 0, 100, nullptr));
  std::atomic<int> done{0};
  auto worker = [&](HANDLE own) {
    const HANDLE hs[] = {shared, own};
    for (int i = 0; i < 50; ++i) {
      // A failed ASSERT returns from this lambda only, not from the test. The test notices through
      // `done`, which then stays below 100.
      ASSERT_EQ(WaitForMultipleObjects(2, hs, TRUE, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
      // Gives back just the shared unit. The unit of `own` stays spent, so 50 rounds use up
      // exactly the 50 units released for this worker.
      ReleaseSemaphore(shared, 1, nullptr);
      ++done;
    }
  };
  std::thread t1(worker, own1.h), t2(worker, own2.h);
  for (int i = 0; i < 50; ++i) {
    ReleaseSemaphore(own1, 1, nullptr);
    ReleaseSemaphore(own2, 1, nullptr);
  }
  t1.join();
  t2.join();
  EXPECT_EQ(done.load(), 100);
  // Equal numbers of takes and returns must leave the shared semaphore full; a unit lost on the
  // way would let this release succeed.
  LONG previous = -1;
  EXPECT_FALSE(ReleaseSemaphore(shared, 1, &previous)); // back at its maximum of 1
}

// A waitable that is always ready and counts how often a wait has looked at it: a test that
// reads the count before a change and sees it grow knows the waiter has judged that change.
class LookCounter final : public platform::KernelObject {
public:
  bool IsWaitable() const override { return true; }
  // Runs whenever a wait judges this object. As the answer is always yes, the probe never holds up
  // a wait for all and leaves the result to the other objects.
  bool IsSignalledLocked() const override
  {
    ++looks;
    return true;
  }
  // Mutable because the override that counts is const, and atomic because the test thread reads it
  // while the waiting thread counts.
  mutable std::atomic<int> looks{0};
};

// A pulse releases the waiters it can release at that moment. A wait for all of several objects
// that the other objects keep from completing then does not keep the pulse for later: it waits
// on for the event itself. With the other object ready before, the pulse completes the wait.
TEST(WaitMultiple, AllIsNotCompletedLaterByAPulseItCouldNotTake)
{
  // The rows cross both reset modes with both orders, since the rule must not depend on how the
  // event resets.
  struct Case {
    BOOL manual;
    bool otherReadyFirst;
  };
  for (const Case c : {Case{FALSE, false}, Case{TRUE, false}, Case{FALSE, true}, Case{TRUE, true}}) {
    SCOPED_TRACE(testing::Message() << (c.manual ? "manual" : "auto") << " other ready first "
                                    << c.otherReadyFirst);
    Owned ev(CreateEventW(nullptr, c.manual, FALSE, nullptr));
    // Manual-reset, so once set it stays ready and cannot be the reason why a later check fails.
    Owned other(CreateEventW(nullptr, TRUE, c.otherReadyFirst, nullptr));
    // The test keeps its own shared pointer beside the registered handle, so it can read the count
    // directly while the wait uses the handle.
    auto counter = std::make_shared<LookCounter>();
    Owned probe(platform::RegisterHandle(counter));
    // The probe stands first, so a check that goes through the array in order and stops at the
    // first object not ready still reaches it.
    const HANDLE hs[] = {probe, ev, other};
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForMultipleObjects(3, hs, TRUE, 10000); });
    AwaitWaiters(ev, 1);
    const auto looked = [&](int before) {
      return testsupport::WaitFor([&] { return counter->looks.load() > before; }, std::chrono::seconds(5),
                                  std::chrono::milliseconds(1));
    };
    // Must be read before the pulse. Read afterwards, it could already include the look the pulse
    // caused, and `looked` would wait for another that may not come.
    int before = counter->looks.load();
    EXPECT_TRUE(PulseEvent(ev));
    // The event was the only thing missing, so the pulse alone must end the wait. The thread is
    // joined before `continue`, as the handles are closed at the end of this round.
    if (c.otherReadyFirst) {
      waiter.join();
      EXPECT_EQ(result.load(), static_cast<DWORD>(WAIT_OBJECT_0));
      continue;
    }
    // Makes sure the waiter has judged the pulse while `other` was not ready. Setting `other`
    // sooner could let one check find both ready, which would be a valid completion and prove
    // nothing.
    EXPECT_TRUE(looked(before));
    before = counter->looks.load();
    SetEvent(other);
    // The waiter has now looked again with `other` ready. If it had remembered the pulse, it would
    // have completed here instead of still being counted as a waiter.
    EXPECT_TRUE(looked(before));
    EXPECT_EQ(platform::EventWaiterCount(ev), 1u); // still waiting
    // A set lasts until it is taken, unlike the pulse, so it completes the wait: the probe and
    // `other` are both ready by now.
    SetEvent(ev);
    waiter.join();
    EXPECT_EQ(result.load(), static_cast<DWORD>(WAIT_OBJECT_0));
  }
}

TEST(WaitMultiple, BadArgumentsFail)
{
  Owned ev(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  // The variable keeps its value after the close and serves as a handle that no longer names an
  // object.
  HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  struct Case {
    std::vector<HANDLE> handles;
    BOOL all;
    DWORD error;
  };
  const std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, ev.h);
  // In rows two and three the first handle is signalled, yet the call must fail for the bad second
  // one instead of returning index 0. The last row repeats a handle, which is refused for a wait
  // for all.
  const Case cases[] = {
      {{closed}, FALSE, ERROR_INVALID_HANDLE},
      {{ev.h, nullptr}, FALSE, ERROR_INVALID_HANDLE},
      {{ev.h, INVALID_HANDLE_VALUE}, FALSE, ERROR_INVALID_HANDLE},
      {{}, FALSE, ERROR_INVALID_PARAMETER},
      {tooMany, FALSE, ERROR_INVALID_PARAMETER},
      {{ev.h, ev.h}, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // Clears the code of the row before, so that a call failing without setting its own code is
    // noticed.
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(), c.all, 0),
              WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Waiting for any accepts the repeated handle that waiting for all refused, and reports its
  // first place.
  const HANDLE twice[] = {ev.h, ev.h};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  // Exactly the limit is accepted; the row with one handle more was refused.
  const std::vector<HANDLE> most(MAXIMUM_WAIT_OBJECTS, ev.h);
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, most.data(), FALSE, 0),
            static_cast<DWORD>(WAIT_OBJECT_0));
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetEvent(closed));
  EXPECT_FALSE(CloseHandle(closed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// ---------------------------------------------------------------------------------------------
// Mutexes
// ---------------------------------------------------------------------------------------------

DWORD WaitFromOtherThread(HANDLE h, DWORD ms)
{
  // Mutex ownership belongs to a thread, so the owner cannot test from its own thread whether
  // others are shut out. The join below makes this plain variable readable here.
  DWORD r = 0;
  std::thread t([&] {
    r = WaitForSingleObject(h, ms);
    // Released on the thread that got it, before that thread ends; otherwise the probe itself
    // would abandon the mutex and spoil the next check. An abandoned result also grants ownership,
    // so it needs the release too.
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0)
      ReleaseMutex(h);
  });
  t.join();
  return r;
}

TEST(Mutex, OwnerEntersRecursivelyAndMustReleaseAsOften)
{
  // Created owned, which counts as the first level. The two waits below raise it to three, so it
  // takes three releases to free it and a fourth is refused.
  Owned m(CreateMutexW(nullptr, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitFromOtherThread(m, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitFromOtherThread(m, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // one level left
  EXPECT_TRUE(ReleaseMutex(m));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_EQ(WaitFromOtherThread(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST(Mutex, NonOwnerCannotRelease)
{
  Owned m(CreateMutexW(nullptr, TRUE, nullptr));
  // Starts as TRUE so that the expected FALSE can only come from the call.
  BOOL released = TRUE;
  DWORD error = 0;
  std::thread t([&] {
    released = ReleaseMutex(m);
    // The last error is kept per thread, so it has to be fetched here and carried out; the main
    // thread would read its own.
    error = GetLastError();
  });
  t.join();
  EXPECT_FALSE(released);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));
  // The refused attempt must not have changed the ownership: the creator can still release.
  EXPECT_TRUE(ReleaseMutex(m));
}

TEST(Mutex, ThreadEndingWhileOwningAbandonsIt)
{
  Owned m(CreateMutexW(nullptr, FALSE, nullptr));
  Owned ev(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // Ends while it owns the mutex. An ASSERT inside the lambda leaves just the lambda, but its
  // failure still counts for the test.
  std::thread t([&] { ASSERT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0)); });
  t.join();
  // The event is never set, so the mutex at index 1 must end the wait, and the result must combine
  // the abandoned code with that index.
  const HANDLE hs[] = {ev, m};
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 1000), WAIT_ABANDONED_0 + 1);
  // The caller owns it now; the abandonment is reported once.
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  // Two levels to give back: one from the wait that reported the abandonment and one from the wait
  // after it.
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitFromOtherThread(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

// ---------------------------------------------------------------------------------------------
// Semaphores
// ---------------------------------------------------------------------------------------------

TEST(Semaphore, CountsDownOnWaitsAndUpOnRelease)
{
  // The count runs 2, 1, 0, then a wait times out. Releasing 2 reports the old count 0, the next
  // release of 2 is refused whole, and releasing 1 reports 2 and reaches the maximum of 3.
  Owned s(CreateSemaphoreW(nullptr, 2, 3, nullptr));
  EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 0);
  SetLastError(0);
  previous = -1;
  EXPECT_FALSE(ReleaseSemaphore(s, 2, &previous)); // 2 + 2 > 3
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  // A refused release must leave the output argument untouched, so the preset -1 survives.
  EXPECT_EQ(previous, -1);
  EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(previous, 2);
  // The semaphore is full at this point, but a release count of zero is reported as a bad argument
  // and not as too many posts.
  EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Semaphore, InvalidCountsAreRefused)
{
  // Each row is an initial count and a maximum: a negative start, a start above the maximum, a
  // maximum of zero and a negative maximum.
  const LONG cases[][2] = {{-1, 1}, {2, 1}, {0, 0}, {0, -3}};
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreW(nullptr, c[0], c[1], nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

// ---------------------------------------------------------------------------------------------
// Named objects in one process
// ---------------------------------------------------------------------------------------------

TEST(NamedObject, SecondCreateOpensTheSameObject)
{
  const std::wstring name = UniqueName(L"Local\\VelmoraTestEvent");
  // Preset to the very code that would be wrong, so the first create passes only if it resets the
  // last error itself on success.
  SetLastError(ERROR_ALREADY_EXISTS);
  Owned first(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  ASSERT_NE(first.h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Cuts the six characters of "Local\" and puts the other prefix in front. Both spellings must
  // lead to the same object.
  const std::wstring global = L"Global\\" + name.substr(6);
  Owned second(CreateEventW(nullptr, FALSE, TRUE, global.c_str())); // arguments ignored
  ASSERT_NE(second.h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The second create asked for a signalled auto-reset event. Timing out here shows that the state
  // of the existing object was kept.
  EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(first);
  EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_OBJECT_0)); // manual reset
  Owned opened(OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str()));
  ASSERT_NE(opened.h, nullptr);
  // A reset through the third handle is seen through the first, so all three share one state.
  ResetEvent(opened);
  EXPECT_EQ(WaitForSingleObject(first, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(NamedObject, NameOfAnotherKindOrMissingNameFails)
{
  const std::wstring name = UniqueName(L"VelmoraTestKind");
  // Holds the name for the whole test; the calls below then meet an object of the wrong kind,
  // which is a different error from a name that does not exist.
  Owned mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
  SetLastError(0);
  EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  const std::wstring missing = UniqueName(L"VelmoraTestMissing");
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, missing.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "VelmoraTestMissingToo"), nullptr);
}

TEST(NamedObject, LastCloseDestroysTheObject)
{
  const std::wstring name = UniqueName(L"VelmoraTestLifetime");
  // A bare handle, since the test closes it halfway through.
  HANDLE s = CreateSemaphoreW(nullptr, 3, 5, name.c_str());
  ASSERT_NE(s, nullptr);
  CloseHandle(s);
  EXPECT_EQ(OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, name.c_str()), nullptr);
  // The new arguments must take effect this time. Had the old object survived, its count of 3
  // would let the wait below succeed.
  Owned again(CreateSemaphoreW(nullptr, 0, 1, name.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(again, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // fresh count 0
}

TEST(NamedObject, MixedWaitSeesANamedEventSetByAnotherThread)
{
  const std::wstring name = UniqueName(L"VelmoraTestMixed");
  Owned local(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  Owned named(CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
  const HANDLE hs[] = {local, named};
  std::thread t([&] {
    // The local event is watched, though the named one is going to be set: both are in the same
    // wait.
    AwaitWaiters(local, 1); // the wait below has begun
    // Opens a handle of its own by name, so the signal has to travel through the name and not
    // through the handle being waited on.
    Owned other(OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    SetEvent(other);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 5000), WAIT_OBJECT_0 + 1);
  t.join();
  EXPECT_EQ(WaitForSingleObject(named, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(NamedObject, NamedMutexIsRecursiveAndAbandonedByAnEndingThread)
{
  const std::wstring name = UniqueName(L"VelmoraTestNamedMutex");
  // Owned at creation and entered once more below, hence the two releases.
  Owned m(CreateMutexW(nullptr, TRUE, name.c_str()));
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitFromOtherThread(m, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  // Takes the mutex and ends without a release, so the next owner must be told it was abandoned.
  std::thread t([&] { WaitForSingleObject(m, 0); });
  t.join();
  EXPECT_EQ(WaitForSingleObject(m, 1000), static_cast<DWORD>(WAIT_ABANDONED_0));
  EXPECT_TRUE(ReleaseMutex(m));
}

TEST(NamedObject, WaitTimesOutAndPulsesReachOnlyPresentWaiters)
{
  const std::wstring name = UniqueName(L"VelmoraTestNamedPulse");
  Owned ev(CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
  const auto t0 = Clock::now();
  EXPECT_EQ(WaitForSingleObject(ev, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(50));
  // If this pulse were kept, it would release one waiter as soon as the waiters start, and the
  // final count would be 2 instead of the expected 1.
  PulseEvent(ev); // nobody waits: lost
  Owned release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Waiters w(ev, 3, 5000, release);
  AwaitWaiters(ev, 3);
  ExpectPulseReleases(ev, release, w, 1);
}

TEST(NamedObject, NamesAreEscapedIntoDistinctSharedMemoryNames)
{
  // A slash has to be replaced in the result, but the replacement must not make the name equal to
  // one that contains an underscore from the start.
  const std::string a = platform::SharedObjectName(L"a/b");
  const std::string b = platform::SharedObjectName(L"a_b");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find('/'), std::string::npos);
  EXPECT_EQ(platform::SharedObjectName(L"Global\\x"), platform::SharedObjectName(L"Local\\x"));
  EXPECT_EQ(platform::SharedObjectName(L"Global\\x"), platform::SharedObjectName(L"x"));
  EXPECT_NE(platform::SharedObjectName(L"X"), platform::SharedObjectName(L"x")); // names are case-sensitive
  // The two long names differ only in their last character. Shortening must therefore depend on
  // the whole name: cutting off the end would make them equal.
  const std::wstring longName(400, L'q');
  EXPECT_LT(platform::SharedObjectName(longName.c_str()).size(), 250u);
  EXPECT_NE(platform::SharedObjectName(longName.c_str()),
            platform::SharedObjectName((longName + L"r").c_str()));
}

// ---------------------------------------------------------------------------------------------
// Named objects across processes: the test binary runs itself as the second process.
// ---------------------------------------------------------------------------------------------

constexpr const char* kRoleVar = "VELMORA_SYNC_CHILD_ROLE";
// The child test needs both variables and skips itself if either is absent, so an ordinary run of
// the suite passes over it.
constexpr const char* kNameVar = "VELMORA_SYNC_CHILD_NAME";

// Starts this test binary as a child acting `role` on objects named after `name`; returns its
// process id (-1 when it could not start).
pid_t StartChild(const char* role, const std::wstring& name)
{
  // Copies character by character, which is right for ASCII names only. The child widens the name
  // the same way, so both sides arrive at the same object name.
  const std::string narrowName(name.begin(), name.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    env.emplace_back(*e);
  env.push_back(std::string(kRoleVar) + "=" + role);
  env.push_back(std::string(kNameVar) + "=" + narrowName);
  // Holds pointers into the strings of `env`, so it is filled only after the last string was
  // added: growing `env` later could move them.
  std::vector<char*> envp;
  for (auto& s : env)
    envp.push_back(s.data());
  // The environment list, like the argument list, has to end with a null pointer.
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe";
  // Limits the child to the one test that plays a role. Without the filter it would run the whole
  // suite and start children of its own.
  std::string filter = "--gtest_filter=SyncChild.ActsAsTheOtherProcess";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  pid_t pid = 0;
  // Reports failure by its return value, where 0 means the child was started.
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
    return -1;
  return pid;
}

// Runs this test binary as a child acting `role` on objects named after `name`; returns
// its exit status.
int RunChild(const char* role, const std::wstring& name)
{
  const pid_t pid = StartChild(role, name);
  if (pid <= 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // The child's test run exits with 0 only if its checks passed, so a failed expectation there
  // reaches the parent as a non-zero status. A child ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SyncChild, ActsAsTheOtherProcess)
{
  const char* role = std::getenv(kRoleVar);
  const char* narrow = std::getenv(kNameVar);
  if (!role || !narrow)
    GTEST_SKIP() << "runs only as the child of a cross-process test";
  const std::string n(narrow);
  const std::wstring name(n.begin(), n.end());
  const std::string r(role);
  if (r == "second-instance") {
    // The single-instance check of a program started a second time.
    HANDLE m = CreateMutexW(nullptr, TRUE, (name + L"-mutex").c_str());
    ASSERT_NE(m, nullptr);
    // Asking for initial ownership has no effect on an existing mutex: the create succeeds, and
    // this code is the only sign that another copy is running.
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // the first one owns it
    HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, (name + L"-event").c_str());
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Reaches the event the parent created and ends the wait of its listener thread.
    EXPECT_TRUE(SetEvent(ev));
    CloseHandle(ev);
    CloseHandle(m);
  } else if (r == "first-instance") {
    // The single-instance check of a program that finds no other copy running.
    HANDLE m = CreateMutexW(nullptr, TRUE, (name + L"-mutex").c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, (name + L"-event").c_str());
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // not the dead copy's state
    CloseHandle(ev);
    CloseHandle(m);
  } else if (r == "hold-instance") {
    // A running copy: owns the single-instance mutex and the foreground event until killed.
    HANDLE m = CreateMutexW(nullptr, TRUE, (name + L"-mutex").c_str());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // Created signalled on purpose: a later copy that wrongly picked up this leftover event would
    // find it set, which the first-instance role checks for.
    HANDLE ev = CreateEventW(nullptr, FALSE, TRUE, (name + L"-event").c_str());
    ASSERT_NE(ev, nullptr);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, (name + L"-ready").c_str());
    ASSERT_NE(ready, nullptr);
    // Comes last, once the mutex and the event exist. The parent kills this process after seeing
    // it, so signalling earlier could leave nothing behind to test.
    ASSERT_TRUE(SetEvent(ready));
    // pause returns when a signal handler has run, so it is repeated to keep the process alive
    // until it is killed.
    for (;;)
      pause();
  } else if (r == "set-event") {
    HANDLE ev = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
    ASSERT_NE(ev, nullptr);
    EXPECT_TRUE(SetEvent(ev));
    CloseHandle(ev);
  } else if (r == "crash-owning") {
    HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // Status 0 also tells the parent that the checks above held, as a failed ASSERT would have
    // left the test before this point.
    _exit(0); // ends without releasing and without any clean-up
  } else if (r == "create-and-die") {
    // Signalled and manual-reset, so that the parent can tell this state from that of the
    // non-signalled event it creates afterwards.
    HANDLE ev = CreateEventW(nullptr, TRUE, TRUE, name.c_str());
    ASSERT_NE(ev, nullptr);
    _exit(0);
  } else if (r == "semaphore") {
    HANDLE s = OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(s, nullptr);
    // The parent created the semaphore with one unit. Taking it leaves 0, and adding 3 leaves the
    // 3 that the parent reads later.
    EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(s, 3, &previous));
    EXPECT_EQ(previous, 0); // the parent's one unit was taken above
    CloseHandle(s);
  } else {
    FAIL() << "unknown role " << r;
  }
}

TEST(CrossProcess, SecondInstanceSeesTheMutexAndWakesTheFirst)
{
  const std::wstring name = UniqueName(L"Global\\VelmoraTestInstance");
  Owned mutex(CreateMutexW(nullptr, TRUE, (name + L"-mutex").c_str()));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  Owned ev(CreateEventW(nullptr, FALSE, FALSE, (name + L"-event").c_str()));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  std::atomic<DWORD> woke{0xDEAD};
  // A thread of its own, because RunChild blocks this one until the child has ended. No
  // AwaitWaiters is needed: the auto-reset event stays set until the listener takes it.
  std::thread listener([&] { woke = WaitForSingleObject(ev, 10000); });
  EXPECT_EQ(RunChild("second-instance", name), 0);
  listener.join();
  EXPECT_EQ(woke.load(), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(ReleaseMutex(mutex));
}

// How often the calling thread has given up the processor of its own accord.
long VoluntarySwitchesOfThisThread()
{
  std::ifstream status("/proc/thread-self/status");
  std::string line;
  // Only a line that begins with the key matches, so the count of involuntary switches is passed
  // over. The number follows the colon, and stol skips the white space before it.
  while (std::getline(status, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
      return std::stol(line.substr(line.find(':') + 1));
  // Not a possible count, so the caller can tell that the line was not found.
  return -1;
}

TEST(CrossProcess, AWaitOnLocalAndNamedObjectsWakesForEitherAndSleepsMeanwhile)
{
  const std::wstring name = UniqueName(L"VelmoraTestMixedWait");
  Owned named(CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
  Owned local(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  const HANDLE both[] = {local, named};

  // Nothing happens: the waiting thread sleeps through the whole time-out instead of waking
  // every few milliseconds to look at the named object.
  const long before = VoluntarySwitchesOfThisThread();
  ASSERT_GE(before, 0);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 300), static_cast<DWORD>(WAIT_TIMEOUT));
  // Each sleep is one voluntary switch. Looking every 10 ms would make about 30 of them in 300 ms,
  // while a single long sleep stays far below the limit, with some room for incidental ones.
  EXPECT_LE(VoluntarySwitchesOfThisThread() - before, 10);

  // Another process sets the named event.
  std::atomic<DWORD> woke{0xDEAD};
  // The set may come before or after this wait begins; the auto-reset event holds it until taken,
  // so the result is the same.
  std::thread waiter([&] { woke = WaitForMultipleObjects(2, both, FALSE, 10000); });
  EXPECT_EQ(RunChild("set-event", name), 0);
  waiter.join();
  EXPECT_EQ(woke.load(), static_cast<DWORD>(WAIT_OBJECT_0 + 1));

  // A thread of this process sets the local one.
  woke = 0xDEAD;
  std::thread setter([&] { SetEvent(local); });
  // This time the main thread waits and the other one sets. Index 0 also shows that the named
  // event was consumed by the previous wait, as nothing has reset it by hand.
  woke = WaitForMultipleObjects(2, both, FALSE, 10000);
  setter.join();
  EXPECT_EQ(woke.load(), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST(CrossProcess, MutexOfAProcessThatDiedIsAbandoned)
{
  const std::wstring name = UniqueName(L"VelmoraTestCrash");
  Owned m(CreateMutexW(nullptr, FALSE, name.c_str()));
  // RunChild has also reaped the child, so its process id is gone by the time of the wait below.
  // The parent's own handle keeps the mutex in existence.
  ASSERT_EQ(RunChild("crash-owning", name), 0);
  EXPECT_EQ(WaitForSingleObject(m, 2000), static_cast<DWORD>(WAIT_ABANDONED_0));
  EXPECT_TRUE(ReleaseMutex(m));
}

TEST(CrossProcess, MutexOfADeadProcessNotYetReapedIsAbandoned)
{
  const std::wstring name = UniqueName(L"VelmoraTestCrashZombie");
  Owned m(CreateMutexW(nullptr, FALSE, name.c_str()));
  // StartChild and not RunChild, which would reap the process.
  const pid_t owner = StartChild("crash-owning", name);
  ASSERT_GT(owner, 0);
  siginfo_t info{};
  // WNOWAIT waits for the exit but leaves the child as a zombie, so its process id still exists
  // during the mutex wait.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(owner), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(WaitForSingleObject(m, 2000), static_cast<DWORD>(WAIT_ABANDONED_0));
  EXPECT_TRUE(ReleaseMutex(m));
  // Reaps the zombie now that the check is done.
  waitpid(owner, nullptr, 0);
}

TEST(CrossProcess, SemaphoreCountIsShared)
{
  const std::wstring name = UniqueName(L"VelmoraTestSharedSemaphore");
  Owned s(CreateSemaphoreW(nullptr, 1, 10, name.c_str()));
  ASSERT_EQ(RunChild("semaphore", name), 0);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(previous, 3);
}

TEST(CrossProcess, ObjectLeftByAProcessThatDiedIsGone)
{
  const std::wstring name = UniqueName(L"VelmoraTestStale");
  // The child creates the event and dies without closing it: its block stays behind.
  ASSERT_EQ(RunChild("create-and-die", name), 0);
  // Nobody living holds the object, so opening it must fail as if the name had never been used,
  // whatever was left behind.
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  Owned ev(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  ASSERT_NE(ev.h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // fresh state, not the child's
}

// A copy of a program that was killed (a crash, the end of a desktop session) leaves its
// single-instance mutex and foreground event behind. Once it is dead the next copy must start as
// the first one, also while the killed process is not yet reaped by its parent (a zombie keeps
// its process id and start time) and once it is.
TEST(CrossProcess, KilledInstanceDoesNotBlockTheNextStart)
{
  for (const bool reapFirst : {false, true}) {
    SCOPED_TRACE(reapFirst ? "killed copy reaped" : "killed copy not yet reaped");
    const std::wstring name = UniqueName(L"VelmoraTestKilledInstance");
    // Created before the child starts, because the child only opens it and fails if it is absent.
    Owned ready(CreateEventW(nullptr, TRUE, FALSE, (name + L"-ready").c_str()));
    const pid_t holder = StartChild("hold-instance", name);
    ASSERT_GT(holder, 0);
    ASSERT_EQ(WaitForSingleObject(ready, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    // SIGKILL cannot be caught, so the holder gets no chance to release or close anything.
    ASSERT_EQ(kill(holder, SIGKILL), 0);
    siginfo_t info{};
    // Waits for its death, leaving it unreaped unless asked.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(holder), &info, WEXITED | (reapFirst ? 0 : WNOWAIT)), 0);
    // Proves that the holder died from the signal. Had it stopped earlier on a failed check, it
    // would have exited normally and the test would show nothing.
    EXPECT_EQ(info.si_code, CLD_KILLED);
    EXPECT_EQ(RunChild("first-instance", name), 0);
    // In the other round waitid has already reaped the process, and there would be no child left
    // to wait for.
    if (!reapFirst)
      waitpid(holder, nullptr, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Critical sections and the framework classes
// ---------------------------------------------------------------------------------------------

TEST(CriticalSection, RecursiveAndExclusive)
{
  CRITICAL_SECTION cs;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  // One level from entering and one from the successful try on the same thread; both must be left
  // before another thread can get in.
  EXPECT_EQ(cs.RecursionCount, 2);
  BOOL other = TRUE;
  // The try needs a different thread, since the owner would just enter again. Joining at once
  // makes `other` readable on the next line.
  std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(other);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  std::thread([&] {
    other = TryEnterCriticalSection(&cs);
    if (other)
      LeaveCriticalSection(&cs);
  }).join();
  EXPECT_TRUE(other);

  // A plain variable, protected by the critical section alone. If two threads could be inside
  // together, increments would get lost and the sum would miss 4 * 20000 = 80000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 20000; ++k) {
        EnterCriticalSection(&cs);
        ++counter;
        LeaveCriticalSection(&cs);
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(counter, 80000);
  // All threads are joined by now; the section must not be in use when it is deleted.
  DeleteCriticalSection(&cs);
}

TEST(FrameworkSync, SingleLockReleasesOnScopeExit)
{
  CMutex mutex;
  {
    // TRUE takes the mutex in the constructor. The lock further down leaves the argument out and
    // holds nothing until Lock is called.
    CSingleLock lock(&mutex, TRUE);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_EQ(WaitFromOtherThread(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  }
  EXPECT_EQ(WaitFromOtherThread(mutex, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  CSingleLock lock(&mutex);
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_TRUE(lock.Lock(0));
  EXPECT_TRUE(lock.Unlock());
  EXPECT_FALSE(lock.IsLocked());
}

TEST(FrameworkSync, LockWithTimeOutFailsOnABusyMutex)
{
  // Owned by the test thread from the start, so the other thread's attempt has to run into its 20
  // ms limit.
  CMutex mutex(TRUE);
  BOOL got = TRUE;
  std::thread([&] {
    CSingleLock lock(&mutex);
    got = lock.Lock(20);
  }).join();
  EXPECT_FALSE(got);
  // The lock that failed must not have released anything when it was destroyed: the test thread
  // still owns the mutex.
  EXPECT_TRUE(mutex.Unlock());
}

TEST(FrameworkSync, EventConstructorArguments)
{
  CEvent autoEvent; // not signalled, auto-reset
  EXPECT_FALSE(autoEvent.Lock(0));
  // The first argument is the initial state and the second the reset mode: signalled and
  // manual-reset, so two locks in a row succeed.
  CEvent manual(TRUE, TRUE);
  EXPECT_TRUE(manual.Lock(0));
  EXPECT_TRUE(manual.Lock(0));
  EXPECT_TRUE(manual.ResetEvent());
  EXPECT_FALSE(manual.Lock(0));
  autoEvent.SetEvent();
  EXPECT_TRUE(autoEvent.Lock(0));
  EXPECT_FALSE(autoEvent.Lock(0));
}

TEST(FrameworkSync, SemaphoreAndCriticalSectionThroughSingleLock)
{
  CSemaphore sem(1, 2);
  {
    CSingleLock a(&sem, TRUE);
    EXPECT_TRUE(a.IsLocked());
    // The one available unit is held by `a`, so this lock cannot get any and has nothing to give
    // back when destroyed.
    CSingleLock b(&sem);
    EXPECT_FALSE(b.Lock(0));
  }
  LONG previous = -1;
  // The old count of 1 shows that `a` returned its unit and `b` returned none. With a unit from
  // `b` as well, the count would already be 2 and this release would exceed the maximum.
  EXPECT_TRUE(sem.Unlock(1, &previous)); // released by the lock's destructor, then once more
  EXPECT_EQ(previous, 1);

  CCriticalSection cs;
  {
    CSingleLock lock(&cs, TRUE);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(cs.Lock()); // recursive
    // Gives back the inner level only. The section stays owned through `lock`, as the try from
    // another thread confirms.
    cs.Unlock();
    BOOL other = TRUE;
    std::thread([&] { other = TryEnterCriticalSection(cs); }).join();
    EXPECT_FALSE(other);
  }
  // Starts as FALSE here, the opposite of the inner block, so that success has to come from the
  // try itself.
  BOOL other = FALSE;
  std::thread([&] {
    other = TryEnterCriticalSection(cs);
    if (other)
      LeaveCriticalSection(cs);
  }).join();
  EXPECT_TRUE(other);
}

TEST(FrameworkSync, MultiLockRecordsWhatItHolds)
{
  // a is not signalled and b is; both are manual-reset, so the waits below do not use up their
  // state.
  CEvent a(FALSE, TRUE), b(TRUE, TRUE);
  CSyncObject* objects[] = {&a, &b};
  CMultiLock any(objects, 2);
  // Only b is ready, so the result carries index 1 and just that entry is recorded as held.
  EXPECT_EQ(any.Lock(0, FALSE), WAIT_OBJECT_0 + 1);
  EXPECT_FALSE(any.IsLocked(0));
  EXPECT_TRUE(any.IsLocked(1));
  CMultiLock all(objects, 2);
  EXPECT_EQ(all.Lock(20, TRUE), static_cast<DWORD>(WAIT_TIMEOUT));
  // b was ready during the failed wait for all, but a was not. Nothing may be recorded as held,
  // not even b.
  EXPECT_FALSE(all.IsLocked(1));
  a.SetEvent();
  EXPECT_EQ(all.Lock(0, TRUE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(all.IsLocked(0));
  EXPECT_TRUE(all.IsLocked(1));
}

// ---------------------------------------------------------------------------------------------
// Interlocked operations
// ---------------------------------------------------------------------------------------------

TEST(Interlocked, ReturnConventions)
{
  // Increment and decrement return the new value, the exchange family the old one. The value runs
  // 5, 6, 5, 9, 12; the call that returns 9 has already stored 9 + 3.
  volatile LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(v, 12);
  // The order is target, new value, value to compare with. 12 is not 7, so nothing is stored; the
  // second try compares with 12 and stores 1. Both return the 12 they found.
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12); // no match: unchanged
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);
  volatile LONG m = 0x7FFFFFFF;
  EXPECT_EQ(InterlockedIncrement(&m), static_cast<LONG>(0x80000000u)); // wraps like the 32-bit value
  // Too large for 32 bits, so an operation that cut the value short would be noticed. It goes up
  // by one and back down, which lets the compare with 1LL << 40 match and store 3.
  volatile LONGLONG w = 1LL << 40;
  EXPECT_EQ(InterlockedIncrement64(&w), (1LL << 40) + 1);
  EXPECT_EQ(InterlockedExchangeAdd64(&w, -1), (1LL << 40) + 1);
  EXPECT_EQ(InterlockedCompareExchange64(&w, 3, 1LL << 40), 1LL << 40);
  EXPECT_EQ(w, 3);
  int x = 0, y = 0;
  // The pointer itself is volatile, not what it points to, as the pointer is what gets exchanged.
  PVOID volatile p = &x;
  EXPECT_EQ(InterlockedExchangePointer(&p, &y), &x);
  // p holds &y after the exchange, so the compare with &x fails: the call returns &y and leaves p
  // as it is.
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &x, &x), &y);
  EXPECT_EQ(p, &y);
}

TEST(Interlocked, IncrementsFromManyThreadsAreNotLost)
{
  // Volatile alone does not make an increment atomic. The total of 4 * 50000 = 200000 is reached
  // only if each InterlockedIncrement is one indivisible step.
  volatile LONG counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 50000; ++k)
        InterlockedIncrement(&counter);
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(counter, 200000);
}

} // namespace
