// Timers: WM_TIMER is made when a timer is due and the queue has nothing else; a timer
// that fell behind gives one message, not one per missed period.
#include "platform/base/Thread.h"
#include "platform/base/WinTime.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/WindowInternal.h"

#include <algorithm>

using namespace platform::gui;

namespace {

// Keeps timers as entries in a message queue's list and turns a due one into a message only when
// TakeTimerMessage is asked for it. SetTimer and ArmHover add entries, and the kill and cancel
// functions remove them; changes to the list are made under the queue's mutex, followed by
// RefreshLocked. Where a window names the queue, it is looked up under the Manager lock, which is
// released before the mutex is taken. This counter numbers each arming, to order timers due at the
// same millisecond.
std::atomic<std::uint64_t> g_order{0};

// An elapse of 0 becomes USER_TIMER_MINIMUM.
UINT ClampInterval(UINT ms)
{
  return std::clamp<UINT>(ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
}

// Thread timers (no window) get ids from this counter, as Windows gives its own ids.
UINT_PTR NewThreadTimerId()
{
  static std::atomic<UINT_PTR> next{0x7F00};
  return ++next;
}

} // namespace

namespace platform::gui {

// Picks the due timer that passes the filters and has waited longest. A null windows list accepts
// any window, and threadOnly leaves just the timers without one. With remove false nothing
// changes, so the same timer is found again.
bool TakeTimerMessage(MessageQueue& queue, const std::vector<HWND>* windows, bool threadOnly, MSG* msg,
                      bool remove)
{
  const std::int64_t now = NowMs();
  std::lock_guard<std::mutex> lock(queue.mutex);
  TimerEntry* best = nullptr;
  for (TimerEntry& t : queue.timers) {
    if (t.due > now)
      continue;
    if (threadOnly && t.hwnd)
      continue;
    if (windows && std::find(windows->begin(), windows->end(), t.hwnd) == windows->end())
      continue;
    if (!best || t.due < best->due || (t.due == best->due && t.order < best->order))
      best = &t;
  }
  if (!best)
    return false;
  if (best->message != WM_TIMER) { // pointer hover: one message, then the tracking ends
    *msg = MSG{best->hwnd, best->message, best->wParam, best->lParam, GetTickCount(), {}};
    // The message is filled in before this, as best points into the vector and is invalid after
    // the erase.
    if (remove) {
      queue.timers.erase(queue.timers.begin() + (best - queue.timers.data()));
      queue.RefreshLocked();
    }
    return true;
  }
  *msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), GetTickCount(), {}};
  if (remove) {
    // Counted from now, not from the old due time: a 100 ms timer due at 1000 but taken at 1350 is
    // next due at 1450. The new order number puts it behind others due at that same time.
    best->due = now + best->interval;
    best->order = ++g_order;
    queue.RefreshLocked();
  }
  return true;
}

namespace {
// Marks the hover entry in the shared timer list; a program's own timer must not use this id.
constexpr UINT_PTR kHoverId = ~static_cast<UINT_PTR>(1);

// The shared pointer keeps the queue alive after the Manager lock is released.
std::shared_ptr<MessageQueue> QueueOfWindow(HWND hwnd)
{
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  Window* w = Win(hwnd);
  return w ? w->queue : nullptr;
}
} // namespace

void ArmHover(HWND hwnd, UINT message, UINT ms, WPARAM wParam, LPARAM lParam)
{
  auto queue = QueueOfWindow(hwnd);
  if (!queue)
    return;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    auto& list = queue->timers;
    // A queue holds one hover entry at most, so arming for one window drops that of another.
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const TimerEntry& t) { return t.id == kHoverId; }),
        list.end());
    TimerEntry e{hwnd, kHoverId, ms, nullptr, NowMs() + ms, ++g_order};
    e.message = message;
    e.wParam = wParam;
    e.lParam = lParam;
    list.push_back(e);
    queue->RefreshLocked();
  }
  // Done after the mutex is released, so the woken thread can lock the queue at once.
  queue->Wake();
}

bool CancelHover(HWND hwnd)
{
  auto queue = QueueOfWindow(hwnd);
  if (!queue)
    return false;
  std::lock_guard<std::mutex> lock(queue->mutex);
  auto& list = queue->timers;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const TimerEntry& t) { return t.id == kHoverId && t.hwnd == hwnd; });
  if (it == list.end())
    return false;
  list.erase(it);
  queue->RefreshLocked();
  return true;
}

bool HoverPending(HWND hwnd)
{
  auto queue = QueueOfWindow(hwnd);
  if (!queue)
    return false;
  std::lock_guard<std::mutex> lock(queue->mutex);
  return std::any_of(queue->timers.begin(), queue->timers.end(),
                     [&](const TimerEntry& t) { return t.id == kHoverId && t.hwnd == hwnd; });
}

// Looks for a live timer of the calling thread with the same window, id and callback; once the
// timer is killed the answer is false.
bool IsTimerCallback(HWND hwnd, UINT_PTR id, LPARAM proc)
{
  auto queue = CurrentQueue();
  std::lock_guard<std::mutex> lock(queue->mutex);
  return std::any_of(queue->timers.begin(), queue->timers.end(), [&](const TimerEntry& t) {
    return t.hwnd == hwnd && t.id == id && reinterpret_cast<LPARAM>(t.proc) == proc;
  });
}

void KillTimersOfWindow(HWND hwnd)
{
  std::shared_ptr<MessageQueue> queue;
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    if (Window* w = Win(hwnd))
      queue = w->queue;
  }
  if (!queue)
    return;
  std::lock_guard<std::mutex> lock(queue->mutex);
  auto& list = queue->timers;
  // Matches on the window alone, so a pending hover goes as well.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const TimerEntry& t) { return t.hwnd == hwnd; }),
             list.end());
  queue->RefreshLocked();
}

} // namespace platform::gui

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
  std::shared_ptr<MessageQueue> queue;
  if (hwnd) {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    Window* w = Win(hwnd);
    if (!w || !w->queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    queue = w->queue;
  } else {
    queue = CurrentQueue();
  }
  const UINT interval = ClampInterval(elapse);
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    // The same window and id restart the existing timer. Without a window, id 0 matches nothing,
    // so each such call makes a new timer.
    auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                           [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id && (hwnd || id); });
    if (it == queue->timers.end()) {
      // An id that names no existing thread timer is replaced, so the caller must keep the
      // returned one for KillTimer.
      if (!hwnd)
        id = NewThreadTimerId();
      queue->timers.push_back(TimerEntry{hwnd, id, interval, proc, 0, 0});
      it = queue->timers.end() - 1;
    }
    it->interval = interval;
    it->proc = proc;
    it->due = NowMs() + interval;
    it->order = ++g_order;
    queue->RefreshLocked();
  }
  queue->Wake();
  // 0 means failure, so a window's timer with id 0 reports 1; it is still stored under 0, which is
  // what KillTimer needs.
  return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
  std::shared_ptr<MessageQueue> queue;
  if (hwnd) {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    Window* w = Win(hwnd);
    if (!w || !w->queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    queue = w->queue;
  } else {
    queue = CurrentQueue();
  }
  std::lock_guard<std::mutex> lock(queue->mutex);
  auto& list = queue->timers;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == list.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  list.erase(it);
  queue->RefreshLocked();
  return TRUE;
}
