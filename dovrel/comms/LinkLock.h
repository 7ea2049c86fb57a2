// CLinkLock: the lock of a link that one thread reads without pause (a receiver's or a station's
// read thread, a monitor) and other threads take now and then (an exchange, a pipe's reads, a
// drain, a purge). Under a plain mutex the reader, which gives the lock up after each short read
// and asks for it again at once, could win that race over and over and keep the others waiting
// for many reads. Here the lock is handed out in the order it was asked for, so a thread that
// asks while the reader reads is next; and a reader that asks through ForReader while another
// thread waits steps aside for it: another thread waits at most for the read in progress.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class CLinkLock {
public:
  // In turn, for any thread (a BasicLockable, so std::lock_guard takes it).
  void lock()
  {
    std::unique_lock<std::mutex> hold(m_lock);
    AwaitTurn(hold);
  }
  void unlock()
  {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      ++m_serving;
    }
    m_turn.notify_all();
  }

  // For the reader: the lock taken, or not taken while another thread waits for it. Then the
  // reader only passes through the lock in its turn, reading nothing under it: it waits there
  // while a third thread holds the lock instead of spinning, and lets the waiting thread go first.
  std::unique_lock<CLinkLock> ForReader()
  {
    {
      std::unique_lock<std::mutex> hold(m_lock);
      // Tickets beyond the one being served belong to threads that wait.
      const bool othersWait = m_next - m_serving > 1;
      AwaitTurn(hold);
      if (!othersWait)
        return std::unique_lock<CLinkLock>(*this, std::adopt_lock);
    }
    unlock();
    std::this_thread::yield();
    return {};
  }

  // Whether some thread holds the lock now (for tests).
  bool Held() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_next != m_serving;
  }

  // The threads that wait for the lock now (for tests).
  unsigned long Waiting() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_next - m_serving > 1 ? m_next - m_serving - 1 : 0;
  }

private:
  // Takes the next ticket and waits until it is served (m_lock held).
  void AwaitTurn(std::unique_lock<std::mutex>& hold)
  {
    const unsigned long turn = m_next++;
    m_turn.wait(hold, [&] { return m_serving == turn; });
  }

  mutable std::mutex m_lock;
  std::condition_variable m_turn;
  unsigned long m_next = 0;    // the next ticket handed out, under m_lock
  unsigned long m_serving = 0; // the ticket that holds the lock, under m_lock
};
