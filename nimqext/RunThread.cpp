// The run thread of a query object.
#include "nimqext/RunThread.h"

#include "nimqext/HostErrors.h"
#include "nimqext/QueryObject.h"

#include "nimqext/HostText.h"

namespace nimq_ext {

RunThread::RunThread(QueryObject& owner) : m_owner(owner) {}

RunThread::~RunThread()
{
  if (m_thread.joinable())
    m_thread.join();
}

bool RunThread::Start()
{
  // The run itself is not built yet: a start fails rather than report a run that never happened.
  HostLog().error("query run: the run thread is not available in this build");
  return false;
}

bool RunThread::Abort()
{
  return false;
}

bool RunThread::Running() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_running;
}

bool RunThread::WaitIdle(std::chrono::milliseconds limit)
{
  std::unique_lock<std::mutex> hold(m_lock);
  return m_changed.wait_for(hold, limit, [this] { return !m_running; });
}

bool RunThread::OnRunThread() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_running && m_threadId == std::this_thread::get_id();
}

} // namespace nimq_ext
