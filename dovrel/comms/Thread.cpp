#include "dovrel/comms/Thread.h"

#include <chrono>

namespace {

constexpr DWORD kDestructorStopWait = 5000;

} // namespace

CriticalSection::CriticalSection() : m_section(std::make_unique<std::mutex>()) {}

CriticalSection::~CriticalSection() = default;

void CriticalSection::Lock()
{
  m_section->lock();
}

void CriticalSection::Unlock()
{
  m_section->unlock();
}

Thread::Thread(std::string name) : m_name(std::move(name)) {}

Thread::~Thread()
{
  Stop(kDestructorStopWait);
}

bool Thread::Start()
{
  if (m_thread.joinable())
    return false;
  {
    std::lock_guard lock(m_wakeLock);
    m_ended = false;
  }
  m_running = true;
  try {
    m_thread = std::thread([this] { Proc(); });
  } catch (const std::system_error&) {
    m_running = false;
    std::lock_guard lock(m_wakeLock);
    m_ended = true;
    return false;
  }
  return true;
}

void Thread::Proc()
{
  if (Open())
    while (m_running)
      Iterate();
  Close();
  std::lock_guard lock(m_wakeLock);
  m_ended = true;
  m_wake.notify_all();
}

void Thread::Finish()
{
  std::lock_guard lock(m_wakeLock);
  m_running = false;
  m_wake.notify_all();
}

bool Thread::Stop(DWORD milliseconds)
{
  Finish();
  if (!m_thread.joinable())
    return true;
  bool inTime = false;
  {
    std::unique_lock lock(m_wakeLock);
    inTime = m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_ended; });
  }
  m_thread.join();
  return inTime;
}

void Thread::Sleep(DWORD milliseconds)
{
  std::unique_lock lock(m_wakeLock);
  m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !m_running.load(); });
}
