// A wait on handles that serves the calling thread's window messages while it waits. This layer
// knows no messages: the window layer installs the wait when it is loaded, and the layers that
// wait for their callers (a COM wait) use it when it is there. Without it, no wait serves
// messages, since a program without windows has none to serve.
#pragma once

#include "platform/base/WinTypes.h"

namespace platform {

// Waits for any of the handles (WaitForMultipleObjects' arguments and results, wait-any only)
// and dispatches every message that reaches the thread's queue meanwhile.
using MessageServingWaitFunction = DWORD (*)(DWORD count, const HANDLE* handles, DWORD milliseconds);

void SetMessageServingWait(MessageServingWaitFunction wait);
// The installed wait, or null.
MessageServingWaitFunction MessageServingWait();

} // namespace platform
