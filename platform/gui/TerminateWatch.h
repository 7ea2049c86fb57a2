// The end of a desktop program asked for by the session (SIGTERM, as at log-out or when the
// session manager closes the program): the signal becomes a quit of one thread's message loop, so
// that the program ends the way its own Exit command ends it instead of dying where it stands.
#pragma once

#include "platform/gui/WinUser.h"

#include <atomic>
#include <thread>

namespace platform::gui {

// While it lives, SIGTERM posts WM_QUIT to the message queue of `threadId` (whose queue must exist)
// and sets Requested(). The signal handler only writes a byte into a pipe; a thread of the watch
// posts the quit. One watch is active in a process at a time: a second one made meanwhile does
// nothing (Active() is false). The destructor gives SIGTERM back its earlier handling.
class TerminateWatch {
public:
  explicit TerminateWatch(DWORD threadId);
  ~TerminateWatch();
  TerminateWatch(const TerminateWatch&) = delete;
  TerminateWatch& operator=(const TerminateWatch&) = delete;

  bool Active() const { return m_active; }
  // True once SIGTERM arrived while the active watch lived; cleared when a watch becomes active.
  static bool Requested();

private:
  void Watch();

  DWORD m_threadId;
  bool m_active = false;
  int m_signalRead = -1;
  int m_stop = -1;
  std::thread m_thread;
};

} // namespace platform::gui
