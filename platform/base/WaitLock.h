// The one lock and condition variable every waitable kernel object shares (see Handle.h).
// Only the layer's own wait code (handles, sync objects, threads, processes, message queues)
// needs them; kept out of Handle.h so that code using handles does not parse the standard
// threading headers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// The lock under which every waitable object's state changes.
std::mutex& WaitLock();
// Wakes every waiter; call with the wait lock held, after changing a waitable state.
void NotifyWaitersLocked();
// The condition variable waiters sleep on (used by the wait functions and message queues).
std::condition_variable& WaitCondition();

// A word bumped (with the wait lock held) on every change that wakes the condition's waiters,
// for a wait that must sleep on in-process changes and on other processes' named objects at
// once: it reads the word under the wait lock, registers, and sleeps on the word together with
// the named objects' own words. Registered sleepers are woken through the word as well.
std::uint32_t* LocalChangeWord();
// Counts a sleeper on the change word in (+1) or out (-1); call with the wait lock held.
void CountChangeSleeperLocked(int delta);

} // namespace platform
