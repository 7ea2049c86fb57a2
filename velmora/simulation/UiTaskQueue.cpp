/*
 * Each task travels as a heap-allocated function whose address is the message parameter: Post
 * hands ownership to the message, and Run or Close takes it back and frees it.
 */
#include "velmora/simulation/UiTaskQueue.h"

#include "platform/gui/WinUser.h"

namespace {

using Task = std::function<void()>;

} // namespace

UINT UiTaskQueue::Message()
{
  static const UINT message = ::RegisterWindowMessageW(L"Velmora.UiTask");
  return message;
}

bool UiTaskQueue::Post(std::function<void()> task)
{
  auto held = std::make_unique<Task>(std::move(task));
  // The lock covers the post too, so Close cannot clear the window between the check and the post.
  std::lock_guard hold(m_lock);
  if (!m_window || !::PostMessageW(m_window, Message(), 0, reinterpret_cast<LPARAM>(held.get())))
    return false;
  held.release(); // the message owns it now
  return true;
}

void UiTaskQueue::Run(LPARAM task)
{
  std::unique_ptr<Task> held(reinterpret_cast<Task*>(task));
  if (held && *held)
    (*held)();
}

void UiTaskQueue::Close()
{
  HWND window = nullptr;
  {
    std::lock_guard hold(m_lock);
    window = m_window;
    m_window = nullptr;
  }
  if (!window)
    return;
  MSG msg;
  while (::PeekMessageW(&msg, window, Message(), Message(), PM_REMOVE))
    delete reinterpret_cast<Task*>(msg.lParam);
}
