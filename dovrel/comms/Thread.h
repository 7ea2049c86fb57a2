// Thread and CriticalSection: the small worker-thread and lock classes the library exports for
// the drivers' own workers. A worker derives from Thread, does one pass of its work in Iterate,
// and may set itself up and down in Open and Close; Start runs Open, then Iterate while the
// running flag is set, then Close, on a thread of its own.
//
// A derived worker stops its thread in its own destructor (Stop), before its members go: the
// base destructor's stop comes too late for an Iterate that uses them. Stop always joins the
// thread: one that outlives the given wait is still waited for (the result says it was late),
// never left running on its own.
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CriticalSection {
public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Lock();
  void Unlock();

private:
  std::unique_ptr<std::mutex> m_section;
};

class Thread {
public:
  explicit Thread(std::string name);
  // Stops the thread, waiting 5 s before it reports a late end.
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread; false when it is running already or could not be made.
  bool Start();
  // Clears the running flag and joins the thread; true when it ended within `milliseconds`.
  bool Stop(DWORD milliseconds);
  // The thread's work: Open, Iterate while running, Close.
  void Proc();

  const std::string& Name() const { return m_name; }

protected:
  virtual bool Open() { return true; }
  virtual void Close() {}
  // One pass of the thread's work.
  virtual void Iterate() = 0;
  // Clears the running flag: the thread ends after this pass.
  void Finish();
  bool Running() const { return m_running.load(); }
  // Waits `milliseconds`, ending early when the running flag is cleared.
  void Sleep(DWORD milliseconds);

  CriticalSection m_lock;

private:
  std::string m_name;
  std::atomic<bool> m_running{false};
  std::thread m_thread;
  // Wakes a Sleep when the running flag is cleared, and Stop when the thread has ended.
  std::mutex m_wakeLock;
  std::condition_variable m_wake;
  bool m_ended = true;
};
