// Serving the test thread's window-message queue until a condition holds: for results that
// arrive as posted messages (a site notification, a control's report to its parent).
#pragma once

#include "platform/gui/WinUser.h"
#include "testsupport/WaitFor.h"

namespace testsupport {

// Serves the queue until `done` holds; false after `timeoutMs` without it. The condition and the
// time-out are looked at again at least every 20 ms of serving, so a queue that fills as fast as
// it is served (a peer posting faster than a slowed-down test thread handles) cannot keep it
// serving for good. Like the other waits, the time-out is stretched in sanitized builds.
template <class F> bool ServeUntil(F done, DWORD timeoutMs = 10000)
{
  const DWORD start = ::GetTickCount();
  const DWORD patience = timeoutMs * kTimeoutScale;
  while (!done()) {
    if (::GetTickCount() - start > patience)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    const DWORD round = ::GetTickCount();
    MSG msg;
    while (::GetTickCount() - round <= 20 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return true;
}

} // namespace testsupport
