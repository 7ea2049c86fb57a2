// A window of the test's thread that a site client's engine posts its notifications to; the
// test takes the posted messages from the thread's queue.
#pragma once

#include "platform/base/WinTypes.h"

#include <vector>

namespace vesk_test {

class HeadlessWindow {
public:
  HeadlessWindow();
  ~HeadlessWindow();
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;
  HWND Handle() const { return m_hwnd; }
  // Takes every waiting message of `message`; how many there were.
  int Take(UINT message) { return static_cast<int>(TakeParams(message).size()); }
  // Takes every waiting message of `message`; the wParam of each, in posting order.
  std::vector<WPARAM> TakeParams(UINT message);

private:
  HWND m_hwnd = nullptr;
};

} // namespace vesk_test
