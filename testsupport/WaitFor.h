// Waiting in a test for the value that signals a result (a line a program wrote, a picture the X
// server shows): the condition is looked at again every `poll` until it holds or `timeout` is up,
// so a loaded machine is given the time it needs and a quick one waits no longer than it takes.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// How often a condition is looked at again while waiting for it.
inline constexpr std::chrono::milliseconds kPollInterval{5};

// Sanitized builds run several times slower (the thread sanitizer most), so a condition's
// time-out, which only a failing wait runs out, is stretched by this factor there; a condition
// that holds is seen as soon as it holds in every build.
#if defined(VELMORA_TSAN)
inline constexpr int kTimeoutScale = 5;
#elif defined(VELMORA_SANITIZED)
inline constexpr int kTimeoutScale = 2;
#else
inline constexpr int kTimeoutScale = 1;
#endif

// Whether `condition()` held before `timeout` ran out (it is always looked at once more at the end).
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout,
             std::chrono::milliseconds poll = kPollInterval)
{
  const auto end = std::chrono::steady_clock::now() + timeout * kTimeoutScale;
  for (;;) {
    if (condition())
      return true;
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(poll);
  }
}

// What a test's thread waits on besides time: a driver thread of the test (a pass that ended, a
// record whose handlers all returned, a thread that began its next wait on the test clock) tells
// that something a condition may follow has happened, and every WaitForNotified of the program
// looks at its condition again at once instead of at the end of its poll period. The look comes
// after the whole step that was told, never part-way into it, as long as the condition follows
// only such steps; between them it is looked at every `poll` as WaitFor looks.
class Wakeups {
public:
  // One process-wide source: the test's drivers and its waits need not know each other.
  static Wakeups& Program()
  {
    static Wakeups wakeups;
    return wakeups;
  }
  void Notify()
  {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      ++m_count;
    }
    m_changed.notify_all();
  }
  std::uint64_t Count()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_count;
  }
  // Waits up to `pause`; less when Notify came after Count gave `seen`.
  void Pause(std::uint64_t seen, std::chrono::steady_clock::duration pause)
  {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait_for(hold, pause, [&] { return m_count != seen; });
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::uint64_t m_count = 0;
};

// Tells the waits of the program that a step they may follow has ended.
inline void NotifyWaiters() { Wakeups::Program().Notify(); }

// As WaitFor, and looked at again as soon as NotifyWaiters is called. For conditions that do
// nothing when looked at: one that sends or clicks would do so after every step told.
template <class Condition>
bool WaitForNotified(Condition condition, std::chrono::milliseconds timeout,
                     std::chrono::milliseconds poll = kPollInterval)
{
  Wakeups& wakeups = Wakeups::Program();
  const auto end = std::chrono::steady_clock::now() + timeout * kTimeoutScale;
  for (;;) {
    // Taken before the look: a step told while the condition is looked at ends the pause at once.
    const std::uint64_t seen = wakeups.Count();
    if (condition())
      return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end)
      return false;
    wakeups.Pause(seen, std::min<std::chrono::steady_clock::duration>(poll, end - now));
  }
}

// The first look again after a wait of WaitForQuickly.
inline constexpr std::chrono::microseconds kFirstQuickPoll{100};

// As WaitFor, but the pause before the next look starts at 100 µs and doubles up to `poll`: a
// condition that holds within a millisecond or two (a loopback peer's answer, a driver thread's
// next step) is seen about when it holds, not at the end of a whole poll period, and a long
// wait looks no more often than WaitFor does. For conditions that are cheap to look at and do
// nothing when looked at (a condition that sends or clicks each time would do so more often).
template <class Condition>
bool WaitForQuickly(Condition condition, std::chrono::milliseconds timeout,
                    std::chrono::milliseconds poll = kPollInterval)
{
  const auto end = std::chrono::steady_clock::now() + timeout * kTimeoutScale;
  std::chrono::microseconds pause = std::min<std::chrono::microseconds>(kFirstQuickPoll, poll);
  for (;;) {
    if (condition())
      return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end)
      return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, end - now));
    pause = std::min<std::chrono::microseconds>(2 * pause, poll);
  }
}

// Does `action` (sends a record, emits an epoch) until `condition` holds, false when it did not
// within `timeout`. After each action the condition is looked at as WaitForQuickly looks, for
// up to `period`, before the action is done again: at most one action per period, as a WaitFor
// whose condition acts would do, and its effect is seen as soon as it shows.
template <class Action, class Condition>
bool RepeatUntil(Action action, Condition condition, std::chrono::milliseconds timeout,
                 std::chrono::milliseconds period = kPollInterval)
{
  const auto end = std::chrono::steady_clock::now() + timeout * kTimeoutScale;
  for (;;) {
    if (condition())
      return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end)
      return false;
    action();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
    if (WaitForQuickly(condition, std::min(period, left)))
      return true;
  }
}

// The first line of the file at `path` that starts with `prefix`, once it is there; empty when it
// did not come within `timeout`.
std::string WaitForLine(const std::filesystem::path& path, const std::string& prefix,
                        std::chrono::milliseconds timeout, std::chrono::milliseconds poll = kPollInterval);

// The "key=value" lines of the file at `path` (the latest value of each key).
std::map<std::string, std::string> ReadReport(const std::filesystem::path& path);

} // namespace testsupport
