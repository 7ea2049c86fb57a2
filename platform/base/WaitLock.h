// The one lock and condition variable every waitable kernel object shares (see Handle.h).
// Only the layer's own wait code (handles, sync objects, threads, processes, message queues)
// needs them; kept out of Handle.h so that code using handles does not parse the standard
// threading headers.
#pragma once

#include <condition_variable>
#include <mutex>

namespace platform {

// The lock under which every waitable object's state changes.
std::mutex& WaitLock();
// Wakes every waiter; call with the wait lock held, after changing a waitable state.
void NotifyWaitersLocked();
// The condition variable waiters sleep on (used by the wait functions and message queues).
std::condition_variable& WaitCondition();

} // namespace platform
