/*
 * Wraps POSIX mutexes and a monotonic-clock condition variable, with a scoped guard on top. The
 * condition inherits its mutex, so the guard can lock it before a wait.
 */
#include "vesk/protocol/PosixSync.h"

#include <cerrno>
#include <ctime>

namespace qelv_util {

cPosixMutex::cPosixMutex(Kind kind)
{
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, kind == Recursive       ? PTHREAD_MUTEX_RECURSIVE
                                         : kind == ErrorChecking ? PTHREAD_MUTEX_ERRORCHECK
                                                                 : PTHREAD_MUTEX_NORMAL);
  pthread_mutex_init(&m_mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

cPosixMutex::~cPosixMutex()
{
  pthread_mutex_destroy(&m_mutex);
}

int cPosixMutex::Lock()
{
  return pthread_mutex_lock(&m_mutex);
}

int cPosixMutex::Unlock()
{
  return pthread_mutex_unlock(&m_mutex);
}

cPosixCondition::cPosixCondition() : cPosixMutex(ErrorChecking)
{
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  // Must match the clock used in DeadlineAfter, or deadlines would be compared with a different
  // time base.
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&m_condition, &attributes);
  pthread_condattr_destroy(&attributes);
}

cPosixCondition::~cPosixCondition()
{
  pthread_cond_destroy(&m_condition);
}

timespec cPosixCondition::DeadlineAfter(std::uint32_t milliseconds)
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += milliseconds / 1000;
  t.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  // Both parts are below one second, so one carry is enough: 1500 ms from 10.7 s gives 11 s plus
  // 1.2 billion ns, which becomes 12.2 s.
  if (t.tv_nsec >= 1000000000L) {
    t.tv_nsec -= 1000000000L;
    ++t.tv_sec;
  }
  return t;
}

int cPosixCondition::WaitUntil(const timespec& deadline)
{
  // The mutex is released while waiting and held again on return, also after a time-out.
  return pthread_cond_timedwait(&m_condition, Native(), &deadline);
}

int cPosixCondition::WaitFor(std::uint32_t milliseconds)
{
  return WaitUntil(DeadlineAfter(milliseconds));
}

void cPosixCondition::Signal()
{
  Lock();
  pthread_cond_signal(&m_condition);
  Unlock();
}

void cPosixCondition::Broadcast()
{
  Lock();
  pthread_cond_broadcast(&m_condition);
  Unlock();
}

cPosixLock::cPosixLock(cPosixMutex* mutex) : m_mutex(mutex), m_owns(false)
{
  // Ownership is recorded only if locking succeeded, so the destructor never releases a lock this
  // guard did not take.
  if (m_mutex)
    m_owns = m_mutex->Lock() == 0;
}

cPosixLock::~cPosixLock()
{
  if (m_owns)
    m_mutex->Unlock();
}

} // namespace qelv_util
