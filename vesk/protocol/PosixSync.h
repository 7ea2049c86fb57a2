// The locking and waiting wrappers of the site-connectivity library, on POSIX threads.
//
// cPosixMutex owns one mutex of the kind its owner picks: recursive for the locks of the
// protocol engine, the transport and the message producer; error-checking for the engine's
// wake condition. cPosixCondition adds a condition variable that waits on the monotonic clock,
// so a change of the wall clock neither stretches nor cuts a wait. cPosixLock is the scoped
// guard.
#pragma once

#include <cstdint>
#include <pthread.h>

namespace qelv_util {

class cPosixMutex {
public:
  enum Kind { Normal, Recursive, ErrorChecking };
  explicit cPosixMutex(Kind kind = Recursive);
  virtual ~cPosixMutex();
  cPosixMutex(const cPosixMutex&) = delete;
  cPosixMutex& operator=(const cPosixMutex&) = delete;

  // 0 or the pthread error (an error-checking mutex reports a relock or a foreign unlock).
  int Lock();
  int Unlock();
  pthread_mutex_t* Native() { return &m_mutex; }

private:
  pthread_mutex_t m_mutex;
};

class cPosixCondition : public cPosixMutex {
public:
  cPosixCondition();
  ~cPosixCondition() override;

  // With the mutex held: waits until signalled or until `milliseconds` have passed on the
  // monotonic clock. Returns 0 when signalled (or woken spuriously), ETIMEDOUT at the time-out.
  int WaitFor(std::uint32_t milliseconds);
  // With the mutex held: waits until the absolute monotonic time `deadline`.
  int WaitUntil(const timespec& deadline);
  // Locks the mutex, signals one waiter and unlocks.
  void Signal();
  // The same, waking every waiter.
  void Broadcast();
  // The monotonic time `milliseconds` from now.
  static timespec DeadlineAfter(std::uint32_t milliseconds);

private:
  pthread_cond_t m_condition;
};

class cPosixLock {
public:
  explicit cPosixLock(cPosixMutex* mutex);
  ~cPosixLock();
  cPosixLock(const cPosixLock&) = delete;
  cPosixLock& operator=(const cPosixLock&) = delete;

private:
  cPosixMutex* m_mutex;
  bool m_owns;
};

} // namespace qelv_util
