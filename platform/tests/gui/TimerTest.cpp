// Timers: order of due time, coalescing, priority below posted messages, callbacks.
#include "WindowTestSupport.h"

#include <chrono>
#include <thread>

using namespace wmtest;
using namespace std::chrono_literals;

namespace {

// Runs real timers against short sleeps and checks what the message queue hands out. One helper
// pumps and dispatches messages while it gathers WM_TIMER ids, for the tests about order or
// silence; other tests peek at the queue themselves, so that they see single messages. The
// callback test reads two globals that the timer procedure fills, and clears the count before it
// starts its timers.
class TimerTest : public WindowFixture {
protected:
  // The WM_TIMER ids retrieved within `span`, in order.
  static std::vector<UINT_PTR> TimerIds(std::chrono::milliseconds span, size_t max)
  {
    std::vector<UINT_PTR> ids;
    const auto until = std::chrono::steady_clock::now() + span;
    MSG m;
    while (ids.size() < max && std::chrono::steady_clock::now() < until) {
      // Waits at most 20 ms at a time, so the deadline is looked at even when no message comes.
      if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT) != WAIT_OBJECT_0)
        continue;
      // Drains the whole queue before the limits are checked again, so the result can hold more
      // than `max` ids.
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_TIMER)
          ids.push_back(m.wParam);
        DispatchMessageW(&m);
      }
    }
    return ids;
  }
};

int g_callbackCount = 0;
UINT_PTR g_callbackId = 0;
void CALLBACK CountingTimerProc(HWND, UINT msg, UINT_PTR id, DWORD)
{
  if (msg == WM_TIMER) {
    ++g_callbackCount;
    g_callbackId = id;
  }
}

} // namespace

TEST_F(TimerTest, FireInOrderOfDueTime)
{
  HWND w = Make(WS_POPUP, {0, 0, 10, 10});
  Pump();
  // Timer 2 comes again only at about 200 ms, after the others' first due times.
  SetTimer(w, 1, 180, nullptr);
  SetTimer(w, 2, 100, nullptr);
  SetTimer(w, 3, 140, nullptr);
  const auto ids = TimerIds(2s, 3);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids, (std::vector<UINT_PTR>{2, 3, 1}));
  KillTimer(w, 1);
  KillTimer(w, 2);
  KillTimer(w, 3);
}

TEST_F(TimerTest, LateTimerGivesOneMessage)
{
  HWND w = Make(WS_POPUP, {0, 0, 10, 10});
  Pump();
  SetTimer(w, 5, 10, nullptr);
  std::this_thread::sleep_for(120ms); // about ten periods pass unserviced
  MSG m;
  int timers = 0;
  while (PeekMessageW(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE))
    ++timers;
  EXPECT_EQ(timers, 1);
  KillTimer(w, 5);
}

TEST_F(TimerTest, PostedMessagesComeBeforeDueTimers)
{
  HWND w = Make(WS_POPUP, {0, 0, 10, 10});
  Pump();
  SetTimer(w, 1, 10, nullptr);
  std::this_thread::sleep_for(30ms);
  // The timer has been due for about 20 ms by now, yet the message posted last is retrieved first.
  PostMessageW(w, WM_APP, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  KillTimer(w, 1);
}

TEST_F(TimerTest, KillStopsAndResetReplaces)
{
  HWND w = Make(WS_POPUP, {0, 0, 10, 10});
  Pump();
  EXPECT_EQ(SetTimer(w, 9, 20, nullptr), 9u);
  EXPECT_TRUE(KillTimer(w, 9));
  EXPECT_FALSE(KillTimer(w, 9));
  EXPECT_TRUE(TimerIds(80ms, 1).empty());
  // Setting an existing id again restarts it with the new interval.
  SetTimer(w, 4, 20, nullptr);
  SetTimer(w, 4, 400, nullptr);
  // 120 ms is well past the old 20 ms interval and well short of the new 400 ms, so an empty list
  // shows that the old schedule is gone.
  EXPECT_TRUE(TimerIds(120ms, 1).empty());
  KillTimer(w, 4);
}

TEST_F(TimerTest, DestroyedWindowLosesItsTimers)
{
  HWND w = Make(WS_POPUP, {0, 0, 10, 10});
  Pump();
  SetTimer(w, 1, 10, nullptr);
  DestroyWindow(w);
  std::this_thread::sleep_for(30ms);
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(TimerTest, CallbackTimersRunThroughDispatch)
{
  g_callbackCount = 0;
  const UINT_PTR id = SetTimer(nullptr, 0, 10, CountingTimerProc);
  ASSERT_NE(id, 0u);
  // Without a window the system picks the id, so asking for 0 twice gives two separate timers.
  const UINT_PTR other = SetTimer(nullptr, 0, 10, CountingTimerProc);
  EXPECT_NE(other, id);
  KillTimer(nullptr, other);
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (g_callbackCount == 0 && std::chrono::steady_clock::now() < until) {
    // Blocks until something arrives; the 10 ms timer still running is what ends the wait.
    WaitMessage();
    Pump();
  }
  EXPECT_GE(g_callbackCount, 1);
  EXPECT_EQ(g_callbackId, id);
  KillTimer(nullptr, id);
  // A WM_TIMER that names a callback of no live timer calls nothing.
  const int before = g_callbackCount;
  // The callback address is real but `id` was killed above, so dispatching must check for a live
  // timer before it calls the address.
  MSG forged{nullptr, WM_TIMER, id, reinterpret_cast<LPARAM>(&CountingTimerProc), 0, {}};
  DispatchMessageW(&forged);
  EXPECT_EQ(g_callbackCount, before);
}

TEST_F(TimerTest, TimerOfAnotherThreadsWindowIsRefused)
{
  HWND w = Make(WS_POPUP, {0, 0, 10, 10});
  UINT_PTR r = 1;
  // `r` starts at 1, so a 0 can only come from the call; the join makes it readable here.
  std::thread([&] { r = SetTimer(w, 1, 10, nullptr); }).join();
  EXPECT_EQ(r, 0u);
}
