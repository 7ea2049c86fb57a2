// Message queues: per-thread state, waking, sent-message processing.
#include "platform/gui/MessageQueue.h"

#include "platform/base/Handle.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/WaitLock.h"
#include "platform/gui/Display.h"
#include "platform/gui/WindowInternal.h"

#include <algorithm>
#include <chrono>
#include <shared_mutex>
#include <unordered_map>

namespace platform::gui {

std::int64_t NowMs()
{
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

constexpr std::int64_t kDisplayPollMs = 10;

// The waitable face of a queue for MsgWaitForMultipleObjects.
class QueueWaitObject : public KernelObject {
public:
  explicit QueueWaitObject(MessageQueue* queue) : m_queue(queue) {}
  bool IsWaitable() const override { return true; }
  bool IsSignalledLocked() const override { return m_queue->ReadyLocked(mask.load()); }
  std::atomic<DWORD> mask{QS_ALLINPUT};

private:
  MessageQueue* m_queue;
};

// Queues by thread id, for PostThreadMessage and for SendMessage replies.
struct QueueRegistry {
  std::shared_mutex lock;
  std::unordered_map<DWORD, std::weak_ptr<MessageQueue>> queues;
  static QueueRegistry& Get()
  {
    static auto* registry = new QueueRegistry; // lives to the end of the process
    return *registry;
  }
};

void ShutdownQueue(const std::shared_ptr<MessageQueue>& queue)
{
  {
    std::unique_lock<std::shared_mutex> lock(QueueRegistry::Get().lock);
    QueueRegistry::Get().queues.erase(queue->threadId);
  }
  DropWindowsOfThread(queue->threadId);
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->dead = true;
    pending.swap(queue->sent);
    queue->posted.clear();
    queue->input.clear();
    queue->capturedInput.clear();
    queue->timers.clear();
    queue->RefreshLocked();
  }
  for (auto& sm : pending)
    ReplySent(*sm, 0);
}

struct QueueHolder {
  std::shared_ptr<MessageQueue> queue;
  ~QueueHolder()
  {
    if (queue)
      ShutdownQueue(queue);
  }
};

thread_local QueueHolder t_queue;

bool IsInputMouseMove(UINT m)
{
  return m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE;
}

} // namespace

std::shared_ptr<MessageQueue> CurrentQueue()
{
  if (!t_queue.queue) {
    auto queue = std::make_shared<MessageQueue>(GetCurrentThreadId());
    std::unique_lock<std::shared_mutex> lock(QueueRegistry::Get().lock);
    QueueRegistry::Get().queues[queue->threadId] = queue;
    t_queue.queue = queue;
  }
  return t_queue.queue;
}

std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId)
{
  std::shared_lock<std::shared_mutex> lock(QueueRegistry::Get().lock);
  auto it = QueueRegistry::Get().queues.find(threadId);
  return it == QueueRegistry::Get().queues.end() ? nullptr : it->second.lock();
}

MessageQueue::~MessageQueue()
{
  if (m_waitHandle)
    UnregisterHandle(m_waitHandle);
}

void MessageQueue::RefreshLocked()
{
  DWORD s = 0;
  if (!posted.empty() || quit)
    s |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  for (const MSG& m : input) {
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
      s |= QS_KEY;
    else if (IsInputMouseMove(m.message))
      s |= QS_MOUSEMOVE;
    else
      s |= QS_MOUSEBUTTON;
  }
  if (!sent.empty())
    s |= QS_SENDMESSAGE;
  if (paintCount > 0)
    s |= QS_PAINT;
  std::int64_t next = INT64_MAX;
  for (const TimerEntry& t : timers)
    next = std::min(next, t.due);
  nextTimer.store(next);
  status.store(s);
}

void MessageQueue::Wake()
{
  if (waiting.load() == 0)
    return;
  std::lock_guard<std::mutex> lock(WaitLock());
  NotifyWaitersLocked();
}

bool MessageQueue::HasMessages(DWORD mask) const
{
  if (status.load() & mask)
    return true;
  return (mask & QS_TIMER) && NowMs() >= nextTimer.load();
}

bool MessageQueue::ReadyLocked(DWORD mask) const
{
  // Events of the display back end wait for the display thread's pump (every wait of that
  // thread services the display when it wakes).
  return HasMessages(mask) || (DisplayThreadId() == threadId && DisplayEventsWaiting());
}

void MessageQueue::WaitFor(DWORD mask, std::int64_t deadline)
{
  mask |= QS_SENDMESSAGE;
  const bool display = DisplayThreadId() == threadId && Display().NeedsPolling();
  // A back end that cannot say when its events wait is looked at every few milliseconds.
  const bool poll = display && !Display().SignalsEvents();
  std::unique_lock<std::mutex> lock(WaitLock());
  waiting.fetch_add(1);
  const std::int64_t start = NowMs();
  while (!ReadyLocked(mask)) {
    const std::int64_t now = NowMs();
    const std::int64_t displayDue = display ? DisplayDeadline() : INT64_MAX;
    if (now >= deadline || now >= displayDue || (poll && now - start >= kDisplayPollMs))
      break;
    std::int64_t wake = std::min(deadline, displayDue);
    if (mask & QS_TIMER)
      wake = std::min(wake, nextTimer.load());
    if (poll)
      wake = std::min(wake, start + kDisplayPollMs);
    if (wake == INT64_MAX)
      WaitCondition().wait(lock);
    else
      WaitCondition().wait_for(lock, std::chrono::milliseconds(std::max<std::int64_t>(wake - now, 1)));
  }
  waiting.fetch_sub(1);
}

void MessageQueue::ProcessSent()
{
  if (!(status.load() & QS_SENDMESSAGE))
    return;
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (sent.empty())
        return;
      sm = sent.front();
      sent.pop_front();
      if (sent.empty())
        status.fetch_and(~static_cast<DWORD>(QS_SENDMESSAGE));
    }
    inSend.push_back(sm.get());
    const LRESULT result = CallProcOf(sm->hwnd, sm->msg, sm->wParam, sm->lParam);
    inSend.pop_back();
    ReplySent(*sm, result);
  }
}

HANDLE MessageQueue::WaitHandle(DWORD mask)
{
  if (!m_waitHandle)
    m_waitHandle = RegisterHandle(std::make_shared<QueueWaitObject>(this));
  if (auto object = LookupHandleAs<QueueWaitObject>(m_waitHandle))
    object->mask.store(mask);
  return m_waitHandle;
}

void ReplySent(SentMessage& sm, LRESULT result)
{
  std::lock_guard<std::mutex> lock(WaitLock());
  if (sm.done)
    return;
  sm.result = result;
  sm.done = true;
  NotifyWaitersLocked();
}

void AdjustPaintCount(MessageQueue& queue, int delta)
{
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.paintCount += delta;
    if (queue.paintCount > 0)
      queue.status.fetch_or(QS_PAINT);
    else
      queue.status.fetch_and(~static_cast<DWORD>(QS_PAINT));
  }
  if (delta > 0)
    queue.Wake();
}

bool SameMessage(const MSG& a, const MSG& b)
{
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
         a.time == b.time && a.pt.x == b.pt.x && a.pt.y == b.pt.y;
}

void DropCapturedRecord(MessageQueue& queue, const MSG& m)
{
  auto& records = queue.capturedInput;
  const auto it = std::find_if(records.begin(), records.end(), [&](const MSG& r) { return SameMessage(r, m); });
  if (it != records.end())
    records.erase(it);
}

void PostInput(HWND hwnd, const MSG& msg, bool byCapture)
{
  std::shared_ptr<MessageQueue> queue;
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    if (Window* w = Win(hwnd))
      queue = w->queue;
  }
  if (!queue)
    return;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (queue->dead)
      return;
    // Pointer moves coalesce: a move still waiting for the same window is replaced, and with it
    // its record of being aimed at the capture (the replacement carries its own).
    bool coalesced = false;
    if (IsInputMouseMove(msg.message) && !queue->input.empty()) {
      MSG& back = queue->input.back();
      if (back.message == msg.message && back.hwnd == msg.hwnd && back.wParam == msg.wParam) {
        DropCapturedRecord(*queue, back);
        back = msg;
        coalesced = true;
      }
    }
    if (!coalesced)
      queue->input.push_back(msg);
    if (byCapture) {
      constexpr size_t kMaxCapturedInput = 256; // records of messages taken by other paths age out
      if (queue->capturedInput.size() >= kMaxCapturedInput)
        queue->capturedInput.pop_front();
      queue->capturedInput.push_back(msg);
    }
    if (coalesced)
      return;
    queue->RefreshLocked();
  }
  queue->Wake();
}

} // namespace platform::gui
