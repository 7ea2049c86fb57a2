// Binds signal handlers to an object that may be destroyed while another thread fires the
// signal: disconnecting a connection does not wait for a call already under way, so such a call
// could run on a destroyed object. A wrapped handler runs under the guard's lock and only while
// the guard is open; Close waits for a running one and stops every later one. The wrapped
// function keeps the guard's state alive, so a late call finds it closed.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace vendrak {

class HandlerGuard {
public:
  HandlerGuard() : m_state(std::make_shared<State>()) {}
  ~HandlerGuard() { Close(); }
  HandlerGuard(const HandlerGuard&) = delete;
  HandlerGuard& operator=(const HandlerGuard&) = delete;

  std::function<void()> Wrap(std::function<void()> handler) const
  {
    return [state = m_state, handler = std::move(handler)] {
      std::lock_guard hold(state->lock);
      if (state->open)
        handler();
    };
  }

  // From now on no wrapped handler runs, and none is running when this returns.
  void Close()
  {
    std::lock_guard hold(m_state->lock);
    m_state->open = false;
  }

private:
  struct State {
    std::mutex lock;
    bool open = true;
  };
  std::shared_ptr<State> m_state;
};

} // namespace vendrak
