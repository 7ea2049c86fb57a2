// Nested message loops.
#include "platform/gui/MessageLoop.h"

namespace platform::gui {

INT_PTR ModalLoop::Run(const std::function<bool(MSG&)>& preTranslate, const std::function<void()>& idle)
{
  const bool disableOwner = m_owner && IsWindow(m_owner) && IsWindowEnabled(m_owner);
  if (disableOwner)
    EnableWindow(m_owner, FALSE);
  MSG msg{};
  while (!m_ended) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (idle)
        idle();
      if (m_ended)
        break;
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      m_quit = true;
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (preTranslate && preTranslate(msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (disableOwner && IsWindow(m_owner))
    EnableWindow(m_owner, TRUE);
  return m_result;
}

void ModalLoop::End(INT_PTR result)
{
  m_result = result;
  m_ended = true;
}

} // namespace platform::gui
