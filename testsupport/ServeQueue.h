// Serving the test thread's window-message queue until a condition holds: for results that
// arrive as posted messages (a site notification, a control's report to its parent).
#pragma once

#include "platform/gui/WinUser.h"

namespace testsupport {

// Serves the queue until `done` holds; false after `timeoutMs` without it.
template <class F> bool ServeUntil(F done, DWORD timeoutMs = 10000)
{
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeoutMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return true;
}

} // namespace testsupport
