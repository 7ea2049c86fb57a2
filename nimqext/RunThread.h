// RunThread: the thread of one query object's runs. Start begins a run on a new thread, which
// enters COM, reads every selected machine's results from the site database and hands them to
// the object's hooks in the documented order; the owner's destructor ends a going run (cancel,
// then join). Abort from another thread cancels the database query under the lock that guards
// it; Abort from a hook on the run thread ends the run once that hook returns.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Nimbrel {
class cTarvelloQuery;
}

namespace nimq_ext {

class QueryObject;

class RunThread {
public:
  explicit RunThread(QueryObject& owner);
  // Cancels a going run and joins its thread.
  ~RunThread();
  RunThread(const RunThread&) = delete;
  RunThread& operator=(const RunThread&) = delete;

  // Cancels a going run and joins its thread (the object stays usable for the next run).
  void CancelAndJoin();
  // Starts one run; false when a run is going or the thread cannot be started.
  bool Start();
  // See QueryObject::Abort. False when no run is going.
  bool Abort();
  bool Running() const;
  // True when no run is going once this returns (at most `limit`).
  bool WaitIdle(std::chrono::milliseconds limit);
  // Whether the caller is the run thread.
  bool OnRunThread() const;

private:
  void Run();
  // One machine's query and results; false when the run ends here.
  bool RunMachine(int index);
  bool Ending() const;
  // The user's cancel; m_lock held.
  void CancelLocked();

  QueryObject& m_owner;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_running = false;                     // under m_lock
  bool m_cancelled = false;                   // under m_lock: the user's cancel
  bool m_endAfterHook = false;                // under m_lock: a hook asked the run to end
  Nimbrel::cTarvelloQuery* m_query = nullptr; // under m_lock: the query being read
  std::thread m_thread;
  std::thread::id m_threadId; // under m_lock
};

} // namespace nimq_ext
