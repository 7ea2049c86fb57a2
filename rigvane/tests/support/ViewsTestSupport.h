// What the machine view tests share: a frame window on the headless screen that hosts the views
// and the template controls buttons are built over, and a manual clock for the views' throttles.
#pragma once

#include "platform/mfc/Afx.h"

#include <atomic>
#include <gtest/gtest.h>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace viewstest {

class ViewHost : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1600, 1200);
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Views", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1500, 1100)));
  }
  void TearDown() override
  {
    if (::IsWindow(frame->m_hWnd))
      frame->DestroyWindow();
  }
  // A template push button of the frame at (x, y), w x h pixels; its control id.
  UINT Placeholder(int x, int y, int w, int h)
  {
    const UINT id = m_nextId++;
    ::CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, y, w, h, frame->GetSafeHwnd(),
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    return id;
  }

  CFrameWnd* frame = nullptr;
  UINT m_nextId = 31000;
};

} // namespace viewstest
