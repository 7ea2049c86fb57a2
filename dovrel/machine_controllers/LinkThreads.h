// What the machine controllers on a serial line share in running their link: a reader and a
// writer thread that end on one stop flag and one manual-reset stop event (a reader's pause
// cannot consume it), started together or not at all, and joined within a limit on close: a
// thread still in a transfer then has its port closed under it, is logged, and is joined. The
// controllers' bounded list of the lines a debugger would have shown sits beside it.
//
// Threads: Start and Stop run on the caller's thread, under the controller's open lock; the two
// link threads read Stopping and wait on StopEvent.
#pragma once

#include "platform/base/Sync.h"
#include "platform/mfc/WinThread.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CLinkThreads {
public:
  CLinkThreads() : m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~CLinkThreads() { CloseHandle(m_stopEvent); }
  CLinkThreads(const CLinkThreads&) = delete;
  CLinkThreads& operator=(const CLinkThreads&) = delete;

  bool Running() const { return m_read || m_write; }
  bool Stopping() const { return m_stop.load(); }
  HANDLE StopEvent() const { return m_stopEvent; }

  // Takes back the stop of the last close and starts both threads on `owner`; false, with
  // neither left running, when either could not be made.
  bool Start(AFX_THREADPROC read, AFX_THREADPROC write, void* owner)
  {
    m_stop.store(false);
    ResetEvent(m_stopEvent);
    m_read = AfxBeginThread(read, owner, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    m_write = AfxBeginThread(write, owner, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    for (CWinThread* thread : {m_read, m_write})
      if (thread)
        thread->m_bAutoDelete = FALSE;
    if (!m_read || !m_write) {
      AskToStop();
      for (CWinThread** thread : {&m_read, &m_write}) {
        if (!*thread)
          continue;
        (*thread)->ResumeThread();
        WaitForSingleObject((*thread)->m_hThread, INFINITE);
        delete *thread;
        *thread = nullptr;
      }
      return false;
    }
    m_read->ResumeThread();
    m_write->ResumeThread();
    return true;
  }

  // Asks both threads to stop and joins each within `limitMs`. One still running then is told to
  // `late` (with `readName` or `writeName`), `endTransfers` closes its port so the transfer in
  // progress ends, and it is joined.
  void Stop(DWORD limitMs, const char* readName, const char* writeName,
            const std::function<void(const char* name)>& late, const std::function<void()>& endTransfers)
  {
    AskToStop();
    Join(m_read, readName, limitMs, late, endTransfers);
    Join(m_write, writeName, limitMs, late, endTransfers);
  }

private:
  void AskToStop()
  {
    m_stop.store(true);
    SetEvent(m_stopEvent);
  }
  static void Join(CWinThread*& thread, const char* name, DWORD limitMs,
                   const std::function<void(const char*)>& late, const std::function<void()>& endTransfers)
  {
    if (!thread)
      return;
    if (WaitForSingleObject(thread->m_hThread, limitMs) != WAIT_OBJECT_0) {
      late(name);
      endTransfers();
      WaitForSingleObject(thread->m_hThread, INFINITE);
    }
    delete thread;
    thread = nullptr;
  }

  HANDLE m_stopEvent;
  std::atomic<bool> m_stop{false};
  CWinThread* m_read = nullptr;
  CWinThread* m_write = nullptr;
};

// The last lines a controller would have written to a debugger, 200 at most.
class CBoundedTraces {
public:
  static constexpr std::size_t kLines = 200;
  void Add(const std::string& line)
  {
    std::lock_guard hold(m_lock);
    m_lines.push_back(line);
    while (m_lines.size() > kLines)
      m_lines.pop_front();
  }
  std::vector<std::string> Lines() const
  {
    std::lock_guard hold(m_lock);
    return {m_lines.begin(), m_lines.end()};
  }

private:
  mutable std::mutex m_lock;
  std::deque<std::string> m_lines;
};
