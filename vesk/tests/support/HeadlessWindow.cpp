/*
 * Creates a plain window whose posted messages stay in the thread's queue until a test takes them
 * by number.
 */
#include "vesk/tests/support/HeadlessWindow.h"

#include "platform/gui/WinUser.h"

namespace vesk_test {

HeadlessWindow::HeadlessWindow()
{
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"VeskNotifiedWindow";
  RegisterClassW(&wc); // a class registered before is kept
  m_hwnd = CreateWindowExW(0, L"VeskNotifiedWindow", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
}

HeadlessWindow::~HeadlessWindow()
{
  DestroyWindow(m_hwnd);
}

std::vector<WPARAM> HeadlessWindow::TakeParams(UINT message)
{
  std::vector<WPARAM> params;
  MSG m;
  // Equal bounds limit the filter to one message number; others stay queued for a later call.
  while (PeekMessageW(&m, m_hwnd, message, message, PM_REMOVE))
    params.push_back(m.wParam);
  return params;
}

} // namespace vesk_test
