// A sensor's name or type as the hub lists it: the control thread replaces it when a new list
// entry differs, while consumers hold the reference GetName or GetType gave them. Every text it
// has held stays alive with it, so such a reference never dangles and is never written to; a
// rename (rare: the hub's list changed) costs one more string.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

namespace vendrak {

class SensorText {
public:
  explicit SensorText(const std::string& text) : m_values{text}, m_current(&m_values.front()) {}
  SensorText(const SensorText&) = delete;
  SensorText& operator=(const SensorText&) = delete;

  const std::string& Get() const { return *m_current.load(std::memory_order_acquire); }

  // Whether the text changed.
  bool Set(const std::string& text)
  {
    std::lock_guard hold(m_lock);
    if (*m_current.load(std::memory_order_relaxed) == text)
      return false;
    m_values.push_back(text); // a deque keeps its elements where they are
    m_current.store(&m_values.back(), std::memory_order_release);
    return true;
  }

private:
  std::mutex m_lock;
  std::deque<std::string> m_values;
  std::atomic<const std::string*> m_current;
};

} // namespace vendrak
