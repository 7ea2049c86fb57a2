// Steps run one at a time while a modal dialog's loop runs: each once the queue is empty (as the
// thread is about to wait for messages, or on a thread timer's tick), so everything the previous
// step caused has been handled, and each from a message the loop dispatches, as input comes.
// When the steps are done and a modal dialog is still up, the script cancels it (and says so)
// rather than let the test hang. One script runs at a time on a thread.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

namespace testsupport {

class ModalScript {
public:
  // What a step waits for besides an empty queue.
  enum class Start {
    Idle,   // nothing more: the first step may run in a message loop of the test itself
    Dialog, // a window other than the one active at Run is active (the modal dialog is up)
  };
  // `idleTicksBeforeGivingUp`: timer ticks with nothing left to do before a dialog still up
  // is cancelled.
  explicit ModalScript(int idleTicksBeforeGivingUp = 500, Start start = Start::Idle);
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  void Run(std::initializer_list<std::function<void()>> steps)
  {
    Run(std::vector<std::function<void()>>(steps));
  }
  void Run(const std::vector<std::function<void()>>& steps);
  void Stop();
  // A step that waits for `ready` before it runs `step`: for a step whose window comes only once
  // something outside the queue has happened (a peer's answer, a worker's upload), which an empty
  // queue does not show. It is looked at again once another message has come in, and at each
  // tick; once the script's idle limit in ticks has passed since its first look it runs anyway
  // (and the test sees what it finds).
  static std::function<void()> When(std::function<bool()> ready, std::function<void()> step);
  bool Done() const;
  bool GaveUp() const;

private:
  int m_idleLimit;
  Start m_start;
};

} // namespace testsupport
