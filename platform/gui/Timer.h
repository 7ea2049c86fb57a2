// Timers beyond what SetTimer gives.
#pragma once

#include "platform/gui/WinUser.h"

namespace platform::gui {

// A thread timer, as SetTimer(nullptr, 0, ms, proc) makes, whose interval is not raised to
// USER_TIMER_MINIMUM (at least 1 ms): for a script of test steps, each run once the queue is
// empty, which would otherwise wait the minimum between its steps. The program's own timers keep
// the minimum. Killed with KillTimer.
UINT_PTR SetThreadTimerExact(UINT ms, TIMERPROC proc);

} // namespace platform::gui
