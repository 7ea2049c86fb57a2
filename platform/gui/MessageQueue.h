// The message queue of one thread (internal to the layer).
//
// Posted and input messages, messages sent by other threads, the quit flag and the timers
// live under the queue's own lock. `status` mirrors what is waiting (QS_* bits) so that a
// waiter can test it under the kernel wait lock without taking the queue lock; a poster
// only takes the wait lock to wake the owner when the owner is actually waiting.
#pragma once

#include "platform/gui/WinUser.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::gui {

class MessageQueue;

// A message sent from another thread; `done` and `result` change under the wait lock.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
  bool replied = false;
  bool wantReply = true;
  DWORD senderThread = 0;
};

struct TimerEntry {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  std::int64_t due = 0; // milliseconds of the steady clock
  std::uint64_t order = 0;
  // A one-shot entry of the pointer-hover tracking gives this message instead of WM_TIMER,
  // with these parameters.
  UINT message = WM_TIMER;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Milliseconds of the steady clock.
std::int64_t NowMs();

class MessageQueue {
public:
  explicit MessageQueue(DWORD threadId) : threadId(threadId) {}
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  const DWORD threadId;
  std::mutex mutex;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  // Copies of the pointer messages of `input` that were aimed at the capture (routed again when
  // the capture has ended by the time they are taken); bounded, cleared when `input` empties.
  std::deque<MSG> capturedInput;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<TimerEntry> timers;
  bool quit = false;
  int quitCode = 0;
  int paintCount = 0;
  bool dead = false;

  std::atomic<DWORD> status{0};
  std::atomic<int> waiting{0};
  std::atomic<std::int64_t> nextTimer{INT64_MAX};

  // Owner-thread state.
  std::vector<SentMessage*> inSend;
  MSG last{};
  DWORD lastExtra = 0;

  // Recomputes `status` and `nextTimer`; call with `mutex` held.
  void RefreshLocked();
  // Wakes the owner when it waits (call without `mutex` held, after RefreshLocked).
  void Wake();
  // Is a message of `mask` there now (or a timer due)?
  bool HasMessages(DWORD mask) const;
  // Under the wait lock: is something of `mask` there now, display events included?
  bool ReadyLocked(DWORD mask) const;
  // Sleeps until something of `mask` is there, or the time is up (deadline in NowMs, or
  // INT64_MAX). Also returns when a pumping display back end needs attention.
  void WaitFor(DWORD mask, std::int64_t deadline);
  // Processes messages other threads sent to this one (owner thread only).
  void ProcessSent();
  // The waitable handle that MsgWaitForMultipleObjects adds to its set.
  HANDLE WaitHandle(DWORD mask);

private:
  HANDLE m_waitHandle = nullptr;
};

// Answers a sent message (once); the sender wakes.
void ReplySent(SentMessage& sm, LRESULT result);

} // namespace platform::gui
