// Retrieving, posting, sending and dispatching messages.
#include "platform/base/MessageServingWait.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/WaitLock.h"
#include "platform/base/WinTime.h"
#include "platform/gui/Display.h"
#include "platform/gui/Input.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/WindowInternal.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <map>
#include <shared_mutex>

using namespace platform::gui;

namespace {

HWND const kThreadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

bool InRange(UINT message, UINT lo, UINT hi)
{
  if (lo == 0 && hi == 0)
    return true;
  if (lo > hi) // an inverted range asks for everything outside it
    return message >= lo || message <= hi;
  return message >= lo && message <= hi;
}

// The windows a window filter accepts: the window and its descendants.
std::vector<HWND> FilterSet(HWND filter)
{
  std::vector<HWND> out;
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  std::vector<HWND> todo{filter};
  while (!todo.empty()) {
    HWND h = todo.back();
    todo.pop_back();
    if (Window* w = Win(h)) {
      out.push_back(h);
      todo.insert(todo.end(), w->children.begin(), w->children.end());
    }
  }
  return out;
}

bool HwndAccepted(HWND hwnd, HWND filter, const std::vector<HWND>& set)
{
  if (!filter)
    return true;
  if (filter == kThreadOnly)
    return hwnd == nullptr;
  return std::find(set.begin(), set.end(), hwnd) != set.end();
}

bool TakeFrom(std::deque<MSG>& list, HWND filter, const std::vector<HWND>& set, UINT lo, UINT hi, MSG* out,
              bool remove)
{
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (InRange(it->message, lo, hi) && HwndAccepted(it->hwnd, filter, set)) {
      *out = *it;
      if (remove)
        list.erase(it);
      return true;
    }
  }
  return false;
}

// The window keyboard input goes to when it is retrieved: the focus, when it is one of this
// queue's windows. A key is aimed when it is taken out, not when it arrived, so keys typed after
// a click go where the click put the focus even when both were read in before the click was
// handled.
HWND KeyTarget(const std::shared_ptr<MessageQueue>& queue)
{
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  const HWND focus = Manager::Get().focus;
  const Window* w = focus ? Win(focus) : nullptr;
  return w && w->queue == queue ? focus : nullptr;
}

void AimKeys(std::deque<MSG>& input, HWND target)
{
  if (!target)
    return;
  for (MSG& m : input)
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
      m.hwnd = target;
}

bool IsInputMessage(UINT m)
{
  return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
         (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// Routes the pointer message next in the input again as the program takes it, by the capture as
// it is then (see RoutePointerMessage). One that now belongs to a window of another thread moves
// to that thread's queue. True when the message left the front (moved away or eaten), so that the
// one behind it is next and must be routed too.
bool AimPointer(const std::shared_ptr<MessageQueue>& queue)
{
  MSG front{};
  bool byCapture = false;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (queue->input.empty()) {
      queue->capturedInput.clear();
      return false;
    }
    if (!IsRoutedPointerMessage(queue->input.front().message))
      return false;
    front = queue->input.front();
    const auto& records = queue->capturedInput;
    byCapture = std::any_of(records.begin(), records.end(), [&](const MSG& r) { return SameMessage(r, front); });
  }
  MSG aimed = front;
  const PointerRoute route = RoutePointerMessage(aimed, byCapture);
  if (route == PointerRoute::Keep)
    return false;
  const bool aimedByCapture = route == PointerRoute::Aimed && GetCapture() == aimed.hwnd;
  std::shared_ptr<MessageQueue> owner;
  if (route == PointerRoute::Aimed) {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    if (Window* w = Win(aimed.hwnd))
      owner = w->queue;
  }
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    // Taken or coalesced meanwhile (a move replaced by a later one): routed at its own turn.
    if (queue->input.empty() || !SameMessage(queue->input.front(), front))
      return false;
    DropCapturedRecord(*queue, front);
    if (owner == queue) {
      queue->input.front() = aimed;
      if (aimedByCapture)
        queue->capturedInput.push_back(aimed);
      return false;
    }
    queue->input.pop_front();
    queue->RefreshLocked();
  }
  if (owner)
    PostInput(aimed.hwnd, aimed, aimedByCapture);
  return true;
}

// One attempt at a message in Windows' order: sent messages are processed, then posted,
// input, quit, paint and timer messages are looked at.
bool Retrieve(MSG* msg, HWND filter, UINT lo, UINT hi, UINT flags)
{
  auto queue = CurrentQueue();
  if (DisplayThreadId() == queue->threadId)
    ServiceDisplay();
  queue->ProcessSent();
  const DWORD mask = (flags >> 16) ? (flags >> 16) : QS_ALLINPUT;
  // A message that left the front (eaten, or moved to another thread) lets the next one come
  // up: that one is routed too, so a release behind an eaten press does not reach the former
  // capture unrouted. Bounded, as the queue can be refilled meanwhile.
  if (mask & QS_MOUSE)
    for (int routed = 0; routed < 64 && AimPointer(queue); ++routed) {
    }
  const bool remove = (flags & PM_REMOVE) != 0;
  std::vector<HWND> set;
  if (filter && filter != kThreadOnly)
    set = FilterSet(filter);
  bool found = false;
  const HWND keyTarget = KeyTarget(queue);
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    AimKeys(queue->input, keyTarget);
    if (mask & QS_POSTMESSAGE)
      found = TakeFrom(queue->posted, filter, set, lo, hi, msg, remove);
    if (!found && (mask & QS_INPUT))
      found = TakeFrom(queue->input, filter, set, lo, hi, msg, remove);
    if (!found && queue->quit && (mask & QS_POSTMESSAGE) && InRange(WM_QUIT, lo, hi)) {
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0, GetTickCount(), {}};
      if (remove)
        queue->quit = false;
      found = true;
    }
    if (found && remove)
      queue->RefreshLocked();
  }
  if (!found && (mask & QS_PAINT) && InRange(WM_PAINT, lo, hi) && filter != kThreadOnly) {
    if (HWND h = FindPaintWindow(queue->threadId, filter ? &set : nullptr)) {
      *msg = MSG{h, WM_PAINT, 0, 0, GetTickCount(), {}};
      found = true;
    }
  }
  if (!found && (mask & QS_TIMER) && (InRange(WM_TIMER, lo, hi)))
    found = TakeTimerMessage(*queue, filter && filter != kThreadOnly ? &set : nullptr, filter == kThreadOnly,
                             msg, remove);
  if (!found)
    return false;
  if (msg->message == WM_PAINT || msg->message == WM_TIMER) {
    const std::uint64_t p = PackedCursorPos();
    msg->pt = POINT{static_cast<LONG>(static_cast<std::int32_t>(p >> 32)),
                    static_cast<LONG>(static_cast<std::int32_t>(p & 0xFFFFFFFFu))};
  }
  if (remove) {
    queue->last = *msg;
    if (IsInputMessage(msg->message))
      ApplyInputToKeyState(*msg);
  }
  return true;
}

bool PostTo(MessageQueue& queue, const MSG& m)
{
  std::lock_guard<std::mutex> lock(queue.mutex);
  if (queue.dead)
    return false;
  queue.posted.push_back(m);
  queue.status.fetch_or(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  return true;
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  const std::uint64_t p = PackedCursorPos();
  return MSG{hwnd,
             message,
             wParam,
             lParam,
             GetTickCount(),
             {static_cast<LONG>(static_cast<std::int32_t>(p >> 32)),
              static_cast<LONG>(static_cast<std::int32_t>(p & 0xFFFFFFFFu))}};
}

std::vector<HWND> TopLevelWindows()
{
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  Window* d = Win(Manager::Get().desktop);
  return d ? d->children : std::vector<HWND>{};
}

struct Target {
  DWORD threadId = 0;
  std::shared_ptr<MessageQueue> queue;
  bool valid = false;
};

Target TargetOf(HWND hwnd)
{
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  Window* w = Win(hwnd);
  if (!w)
    return {};
  return Target{w->threadId, w->queue, true};
}

// Sends to a window of another thread and waits, processing messages sent to this thread
// meanwhile. False when the time ran out or the receiver is gone.
bool SendAcross(MessageQueue& target, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout,
                LRESULT* result)
{
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = hwnd;
  sm->msg = message;
  sm->wParam = wParam;
  sm->lParam = lParam;
  sm->senderThread = GetCurrentThreadId();
  {
    std::lock_guard<std::mutex> lock(target.mutex);
    if (target.dead)
      return false;
    target.sent.push_back(sm);
    target.status.fetch_or(QS_SENDMESSAGE);
  }
  target.Wake();
  auto own = CurrentQueue();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(platform::WaitLock());
      own->waiting.fetch_add(1);
      auto ready = [&] { return sm->done || (own->status.load() & QS_SENDMESSAGE); };
      if (timeout == INFINITE)
        platform::WaitCondition().wait(lock, ready);
      else
        platform::WaitCondition().wait_until(lock, deadline, ready);
      own->waiting.fetch_sub(1);
      if (sm->done) {
        *result = sm->result;
        return true;
      }
      if (timeout != INFINITE && std::chrono::steady_clock::now() >= deadline) {
        sm->done = true; // the receiver still runs it; nobody waits for the answer
        return false;
      }
    }
    own->ProcessSent();
  }
}

// The calling thread's id, asked of the system once per thread.
DWORD Tid()
{
  thread_local const DWORD id = GetCurrentThreadId();
  return id;
}

std::mutex& AtomLock()
{
  static std::mutex m;
  return m;
}

} // namespace

namespace platform::gui {

LRESULT CallProcOf(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    Window* w = Win(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// Registered message names and clipboard formats share one table, as on Windows.
UINT RegisterAtomName(LPCWSTR name)
{
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  static std::map<std::wstring, UINT> table;
  static UINT next = 0xC000;
  std::lock_guard<std::mutex> lock(AtomLock());
  auto [it, added] = table.emplace(LowerName(name), next);
  if (added) {
    if (next == 0xFFFF) {
      table.erase(it);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    ++next;
  }
  return it->second;
}

} // namespace platform::gui

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
  if (!msg || (hwnd && hwnd != kThreadOnly && !IsWindow(hwnd))) {
    SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto queue = CurrentQueue();
  while (!Retrieve(msg, hwnd, filterMin, filterMax, PM_REMOVE)) {
    AnswerQuietWhenIdle();
    // What an idle hook posted is taken before the thread waits.
    if (CallForegroundIdleHooks() && Retrieve(msg, hwnd, filterMin, filterMax, PM_REMOVE))
      break;
    queue->WaitFor(QS_ALLINPUT, INT64_MAX);
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove)
{
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Retrieve(msg, hwnd, filterMin, filterMax, remove) ? TRUE : FALSE;
}

BOOL WaitMessage()
{
  AnswerQuietWhenIdle();
  auto queue = CurrentQueue();
  // What an idle hook posted ends the wait before it begins.
  if (CallForegroundIdleHooks() && queue->HasMessages(QS_ALLINPUT | QS_SENDMESSAGE))
    return TRUE;
  queue->WaitFor(QS_ALLINPUT, INT64_MAX);
  return TRUE;
}

DWORD GetQueueStatus(UINT flags)
{
  auto queue = CurrentQueue();
  DWORD s = queue->status.load();
  if (NowMs() >= queue->nextTimer.load())
    s |= QS_TIMER;
  s &= flags;
  return (s << 16) | s;
}

BOOL GetInputState()
{
  return (CurrentQueue()->status.load() & (QS_KEY | QS_MOUSEBUTTON)) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
  if (!msg)
    return FALSE;
  const UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN)
    return (m == WM_KEYUP || m == WM_SYSKEYUP) ? TRUE : FALSE;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  const bool control = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
  const wchar_t ch = CharOfKey(static_cast<int>(msg->wParam), shift, caps, control);
  if (ch) {
    auto queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    // The character comes next, before anything posted meanwhile.
    queue->posted.push_front(MSG{msg->hwnd, m == WM_KEYDOWN ? static_cast<UINT>(WM_CHAR) : WM_SYSCHAR,
                                 static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt});
    queue->status.fetch_or(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
  if (!msg)
    return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only the callback of a live timer is called, never an address someone posted.
    if (!IsTimerCallback(msg->hwnd, msg->wParam, msg->lParam))
      return 0;
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd)
    return 0;
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    Window* w = Win(msg->hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->threadId != Tid()) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return 0;
    }
    proc = w->proc;
  }
  return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (!hwnd)
    return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : TopLevelWindows())
      PostMessageW(h, message, wParam, lParam);
    return TRUE;
  }
  const MSG m = MakeMsg(hwnd, message, wParam, lParam);
  MessageQueue* queue = nullptr;
  {
    Manager& mgr = Manager::Get();
    std::shared_lock<std::shared_mutex> lock(mgr.tableLock);
    auto it = mgr.windows.find(hwnd);
    if (it == mgr.windows.end() || !it->second->queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    queue = it->second->queue.get();
    if (!PostTo(*queue, m)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // Waking under the shared table lock keeps the queue alive without a reference count.
    queue->Wake();
  }
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto queue = threadId == GetCurrentThreadId() ? CurrentQueue() : QueueOfThread(threadId);
  if (!queue || !PostTo(*queue, MakeMsg(nullptr, message, wParam, lParam))) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  queue->Wake();
  return TRUE;
}

void PostQuitMessage(int exitCode)
{
  auto queue = CurrentQueue();
  std::lock_guard<std::mutex> lock(queue->mutex);
  queue->quit = true;
  queue->quitCode = exitCode;
  queue->status.fetch_or(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return static_cast<LRESULT>(result);
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT /*flags*/,
                            UINT timeout, DWORD_PTR* result)
{
  if (result)
    *result = 0;
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : TopLevelWindows())
      SendMessageTimeoutW(h, message, wParam, lParam, SMTO_NORMAL, timeout, nullptr);
    return 1;
  }
  const Target t = TargetOf(hwnd);
  if (!t.valid) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!t.queue) // the desktop window answers nothing
    return 1;
  LRESULT r = 0;
  if (t.threadId == Tid()) {
    r = CallProcOf(hwnd, message, wParam, lParam);
  } else if (!SendAcross(*t.queue, hwnd, message, wParam, lParam, timeout, &r)) {
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  if (result)
    *result = static_cast<DWORD_PTR>(r);
  return 1;
}

BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  const Target t = TargetOf(hwnd);
  if (!t.valid || !t.queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (t.threadId == Tid()) {
    CallProcOf(hwnd, message, wParam, lParam);
    return TRUE;
  }
  auto sm = std::make_shared<SentMessage>();
  *sm = SentMessage{hwnd, message, wParam, lParam, 0, false, false, false, GetCurrentThreadId()};
  {
    std::lock_guard<std::mutex> lock(t.queue->mutex);
    if (t.queue->dead)
      return FALSE;
    t.queue->sent.push_back(sm);
    t.queue->status.fetch_or(QS_SENDMESSAGE);
  }
  t.queue->Wake();
  return TRUE;
}

BOOL ReplyMessage(LRESULT result)
{
  auto queue = CurrentQueue();
  if (queue->inSend.empty())
    return FALSE;
  SentMessage* sm = queue->inSend.back();
  if (sm->replied || !sm->wantReply)
    return FALSE;
  sm->replied = true;
  ReplySent(*sm, result);
  return TRUE;
}

BOOL InSendMessage()
{
  return CurrentQueue()->inSend.empty() ? FALSE : TRUE;
}

DWORD InSendMessageEx(LPVOID)
{
  auto queue = CurrentQueue();
  if (queue->inSend.empty())
    return ISMEX_NOSEND;
  const SentMessage* sm = queue->inSend.back();
  DWORD r = sm->wantReply ? ISMEX_SEND : ISMEX_NOTIFY;
  if (sm->replied)
    r |= ISMEX_REPLIED;
  return r;
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
  return RegisterAtomName(name);
}

DWORD GetMessagePos()
{
  const MSG& m = CurrentQueue()->last;
  return MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y));
}

LONG GetMessageTime()
{
  return static_cast<LONG>(CurrentQueue()->last.time);
}

LPARAM GetMessageExtraInfo()
{
  return static_cast<LPARAM>(CurrentQueue()->lastExtra);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags)
{
  if (count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  auto queue = CurrentQueue();
  const bool all = (flags & MWMO_WAITALL) != 0;
  const std::int64_t deadline = milliseconds == INFINITE ? INT64_MAX : NowMs() + milliseconds;
  std::vector<HANDLE> set(handles, handles + count);
  set.push_back(queue->WaitHandle(wakeMask));
  const bool display = DisplayThreadId() == queue->threadId && Display().NeedsPolling();
  // A back end that cannot say when its events wait is looked at every few milliseconds.
  const bool poll = display && !Display().SignalsEvents();
  for (;;) {
    if (display)
      ServiceDisplay();
    std::int64_t wake = deadline;
    if (wakeMask & QS_TIMER)
      wake = std::min(wake, queue->nextTimer.load());
    if (display)
      wake = std::min(wake, poll ? NowMs() + 10 : DisplayDeadline());
    const std::int64_t now = NowMs();
    const DWORD slice =
        wake == INT64_MAX ? INFINITE : static_cast<DWORD>(std::max<std::int64_t>(wake - now, 0));
    if (display)
      AnswerQuietWhenIdle();
    queue->waiting.fetch_add(1);
    const DWORD r =
        WaitForMultipleObjects(static_cast<DWORD>(set.size()), set.data(), all ? TRUE : FALSE, slice);
    queue->waiting.fetch_sub(1);
    // Display events alone wake the queue's handle: they are pumped above, and the wait goes on
    // unless they made messages.
    if (display && !all && r == WAIT_OBJECT_0 + count && !queue->HasMessages(wakeMask | QS_SENDMESSAGE)) {
      ServiceDisplay();
      if (!queue->HasMessages(wakeMask | QS_SENDMESSAGE))
        continue;
    }
    if (r != WAIT_TIMEOUT)
      return r;
    if (NowMs() >= deadline)
      return WAIT_TIMEOUT;
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask)
{
  return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, waitAll ? MWMO_WAITALL : 0);
}

namespace {

// The wait that serves the thread's messages for the layers below this one (a COM wait): every
// message that arrives during the wait is dispatched, and the wait goes on until a handle is
// signalled or the time is up. A WM_QUIT met on the way ends the serving; it is posted again
// when the wait ends, so the thread's own loop still sees it.
DWORD WaitServingMessages(DWORD count, const HANDLE* handles, DWORD milliseconds)
{
  const std::int64_t deadline = milliseconds == INFINITE ? INT64_MAX : NowMs() + milliseconds;
  auto left = [&] {
    return deadline == INT64_MAX ? INFINITE
                                 : static_cast<DWORD>(std::max<std::int64_t>(deadline - NowMs(), 0));
  };
  bool quit = false;
  WPARAM quitCode = 0;
  DWORD r = WAIT_TIMEOUT;
  for (;;) {
    if (quit) {
      r = count ? WaitForMultipleObjects(count, handles, FALSE, left()) : WAIT_TIMEOUT;
      break;
    }
    r = MsgWaitForMultipleObjectsEx(count, handles, left(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r != WAIT_OBJECT_0 + count)
      break;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        quit = true;
        quitCode = m.wParam;
        break;
      }
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (!quit && left() == 0) {
      // Messages served to the end of the time: the handles are looked at once more.
      r = count ? WaitForMultipleObjects(count, handles, FALSE, 0) : WAIT_TIMEOUT;
      break;
    }
  }
  if (quit)
    PostQuitMessage(static_cast<int>(quitCode));
  return r;
}

[[maybe_unused]] const bool g_messageServingWaitInstalled =
    (platform::SetMessageServingWait(&WaitServingMessages), true);

} // namespace

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
