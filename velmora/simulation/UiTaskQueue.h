// Tasks handed to the user-interface thread from other threads: each is posted to a window of
// that thread as a registered message and runs when its message loop takes the message. A
// machine's event thread hands its questions to the user this way, so that it never waits for the
// user inside its own locks. Closed with its window: a task posted later, or still queued then,
// is dropped without running.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <memory>
#include <mutex>

class UiTaskQueue {
public:
  // The registered message the window handles with Run.
  static UINT Message();

  explicit UiTaskQueue(HWND window) : m_window(window) {}
  UiTaskQueue(const UiTaskQueue&) = delete;
  UiTaskQueue& operator=(const UiTaskQueue&) = delete;

  // Any thread: queues the task for the window's thread; false (the task dropped) once closed or
  // when the window takes no more messages.
  bool Post(std::function<void()> task);
  // The window's thread, for the message's parameter: runs the task and frees it.
  static void Run(LPARAM task);
  // The window's thread, as the window goes: no more tasks, and those still queued are dropped.
  void Close();

private:
  std::mutex m_lock;
  HWND m_window; // null once closed; under m_lock
};
