// The lock of a link that one thread reads without pause (a receiver's read thread, a monitor)
// and other threads take now and then (a pipe's reads, a drain, a purge). With a plain mutex the
// reader, which takes it back at once after each read, wins nearly every time and keeps the
// others waiting for many reads. Here a thread that takes the lock counts itself as waiting
// until it holds it, and the reader stays out while any does: another thread waits at most for
// the read in progress.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class CLinkLock {
public:
  // For every thread but the reader (a BasicLockable, so std::lock_guard takes it).
  void lock()
  {
    m_waiting.fetch_add(1);
    m_lock.lock();
    m_waiting.fetch_sub(1);
  }
  void unlock() { m_lock.unlock(); }

  // For the reader: the lock taken, or not taken while another thread waits for it. Then the
  // reader only passes through the lock, reading nothing under it: it waits there while a third
  // thread holds the lock instead of spinning, and lets the waiting thread have it next.
  std::unique_lock<std::mutex> ForReader()
  {
    if (m_waiting.load() > 0) {
      {
        std::lock_guard pass(m_lock);
      }
      std::this_thread::yield();
      return {};
    }
    return std::unique_lock(m_lock);
  }

private:
  std::mutex m_lock;
  std::atomic<int> m_waiting{0};
};
