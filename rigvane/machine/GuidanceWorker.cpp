/*
 * Runs a caller's check on a separate thread, once per wake-up signal. Start creates the events
 * and the thread, Wake signals it, Run loops on the wait, and Stop joins the thread before
 * releasing what Run uses. Stop holds m_lock while it waits, so a check must not call its own
 * worker's Start, Stop, Wake or Running.
 */
#include "rigvane/machine/GuidanceWorker.h"

#include "platform/base/Sync.h"
#include "platform/mfc/WinThread.h"

#include <Poco/Logger.h>

#include <utility>

namespace {

Poco::Logger& WorkerLog()
{
  return Poco::Logger::get("Rigvane.Machine");
}

} // namespace

CGuidanceWorker::CGuidanceWorker(std::string name) : m_name(std::move(name)) {}

CGuidanceWorker::~CGuidanceWorker()
{
  Stop();
}

void CGuidanceWorker::SetTiming(const GuidanceWorkerTiming& timing)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_timing = timing;
}

bool CGuidanceWorker::Running()
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_thread != nullptr;
}

unsigned long CGuidanceWorker::Checks() const
{
  return m_checks.load();
}

void CGuidanceWorker::Start(std::function<void()> check)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_thread)
    return;
  WorkerLog().debug("Start %s thread", m_name);
  // Auto-reset: wake-ups arriving while a check runs merge into one further check.
  m_calcEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_stopEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_check = std::move(check);
  // Run reads this copy without the lock; a later SetTiming changes the wait only from the next
  // Start.
  m_runTimeout = m_timing.WaitTimeout;
  CWinThread* thread = AfxBeginThread(&CGuidanceWorker::ThreadProc, this, THREAD_PRIORITY_BELOW_NORMAL, 0,
                                      CREATE_SUSPENDED, nullptr);
  if (!thread) {
    ::CloseHandle(m_calcEvent);
    ::CloseHandle(m_stopEvent);
    m_calcEvent = m_stopEvent = nullptr;
    return;
  }
  // Set while the thread is still suspended: otherwise MFC could delete the object at thread end,
  // before Stop has waited on its handle and deleted it.
  thread->m_bAutoDelete = FALSE;
  m_thread = thread;
  thread->ResumeThread();
}

bool CGuidanceWorker::Stop()
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_thread)
    return false;
  WorkerLog().debug("Stop %s thread", m_name);
  ::SetEvent(m_stopEvent);
  // A check in progress finishes first; the thread is never terminated.
  if (::WaitForSingleObject(m_thread->m_hThread, m_timing.StopWarningTime) == WAIT_TIMEOUT) {
    WorkerLog().warning("The %s thread did not stop within %u ms; waiting for it", m_name,
                        unsigned(m_timing.StopWarningTime));
    ::WaitForSingleObject(m_thread->m_hThread, INFINITE);
  }
  delete m_thread;
  m_thread = nullptr;
  ::CloseHandle(m_calcEvent);
  ::CloseHandle(m_stopEvent);
  m_calcEvent = m_stopEvent = nullptr;
  m_check = nullptr;
  return true;
}

void CGuidanceWorker::Wake()
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_thread)
    ::SetEvent(m_calcEvent);
}

UINT CGuidanceWorker::ThreadProc(void* worker)
{
  static_cast<CGuidanceWorker*>(worker)->Run();
  return 0;
}

void CGuidanceWorker::Run()
{
  // Written by Start before the thread began and by Stop only after it ended.
  HANDLE handles[2] = {m_stopEvent, m_calcEvent};
  const DWORD timeout = m_runTimeout;
  for (;;) {
    // With both events signalled the lowest index wins, so a stop goes ahead of a pending wake-up.
    const DWORD result = ::WaitForMultipleObjects(2, handles, FALSE, timeout);
    if (result == WAIT_OBJECT_0 + 1) {
      m_check();
      // Counted after the check returns, so one in progress is not included.
      m_checks.fetch_add(1);
    } else if (result != WAIT_TIMEOUT) {
      // The stop event, an abandoned or a failed wait end the thread.
      return;
    }
  }
}
