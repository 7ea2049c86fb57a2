// Nested message loops for modal windows (dialogs, menus, message boxes).
#pragma once

#include "platform/gui/WinUser.h"

#include <functional>

namespace platform::gui {

// Runs messages until End() is called (by a handler) or WM_QUIT arrives; WM_QUIT is posted
// again so that the outer loop ends too. The owner, when given and enabled, is disabled for
// the time of the loop and enabled again after it.
class ModalLoop {
public:
  explicit ModalLoop(HWND owner = nullptr) : m_owner(owner) {}
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  // `preTranslate` sees each message first and returns true when it handled it (the
  // dialog manager's IsDialogMessage, accelerators). `idle` runs when the queue is empty.
  INT_PTR Run(const std::function<bool(MSG&)>& preTranslate = {}, const std::function<void()>& idle = {});
  void End(INT_PTR result);
  bool Ended() const { return m_ended; }
  bool QuitSeen() const { return m_quit; }
  INT_PTR Result() const { return m_result; }

private:
  HWND m_owner;
  bool m_ended = false;
  bool m_quit = false;
  INT_PTR m_result = 0;
};

} // namespace platform::gui
